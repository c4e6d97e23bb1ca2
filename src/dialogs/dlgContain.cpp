/*
 * Lists the members of a containment set in a table, each with its style swatch and the member
 * that contains it. On each show, Prepare() has ContainmentRows() collect the rows into fRows and
 * then fills the grid from them. The style delegate reads the same fRows while painting, so grid
 * rows and fRows must stay in step, offset by the two heading rows.
 */
#include "dialogs/dlgContain.h"

#include "dialogs/DialogSupport.h"
#include "geometry/QMVBoundsArray.h"
#include "platform/core/Dataset.h"

#include "ui_dlgContain.h"

#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

constexpr int kStyleColumn = 2;
// The headings are ordinary table rows, so fRows[i] sits in grid row i + 2.
constexpr int kFixedRows = 2;

// Floats are cut toward zero, so 2.9 gives 2; null and types not listed here give the fallback.
std::int32_t IntegerOf(const gv::Value& v, std::int32_t fallback)
{
    switch (v.type()) {
    case gv::Value::Type::Integer: return v.integer();
    case gv::Value::Type::Boolean: return v.boolean() ? 1 : 0;
    case gv::Value::Type::Float: return static_cast<std::int32_t>(v.real());
    default: return fallback;
    }
}

// The swatch of a member's style in its cell.
class StyleDelegate : public QStyledItemDelegate {
public:
    // Keeps a reference, not a copy: rows newly assigned to fRows are seen without telling the
    // delegate, but the vector has to outlive its painting.
    StyleDelegate(const std::vector<TContainRow>& rows, QObject* parent) : QStyledItemDelegate(parent), rows_(rows) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // Heading rows come out negative and are skipped; grid row 5 paints rows_[3].
        const int at = index.row() - kFixedRows;
        if (at < 0 || at >= static_cast<int>(rows_.size()) || !rows_[static_cast<std::size_t>(at)].Found)
            return;
        const TContainRow& r = rows_[static_cast<std::size_t>(at)];
        PaintStyleSwatch(*painter, option.rect, r.Color, r.LineWidth, r.LineStyle, r.FillStyle);
    }

private:
    const std::vector<TContainRow>& rows_;
};

} // namespace

Tdlg_Contain::Tdlg_Contain(QWidget* parent) : TdlgBase(parent), ui(std::make_unique<Ui::dlgContain>())
{
    ui->setupUi(this);
    PlaceBaseButtons(*this, *ui->buttons);
    ui->grdContain->setItemDelegateForColumn(kStyleColumn, new StyleDelegate(fRows, ui->grdContain));
}

Tdlg_Contain::~Tdlg_Contain() = default;

QTableWidget* Tdlg_Contain::Grid() const
{
    return ui->grdContain;
}

std::vector<TContainRow> Tdlg_Contain::ContainmentRows(const TQMVCustomBoundsArray& set, gv::Dataset* table,
                                                        bool regions)
{
    std::vector<TContainRow> rows;
    const char* key = regions ? "Region_No" : "Poly_No";
    // Every member's record, whatever the table shows now; its filter and
    // current record come back afterwards.
    struct Unfiltered {
        gv::Dataset* t;
        bool was = false;
        gv::Bookmark at;
        // A missing or closed table is stored as null, which turns both constructor and destructor
        // into no-ops.
        explicit Unfiltered(gv::Dataset* table) : t(table && table->active() ? table : nullptr)
        {
            if (!t)
                return;
            t->disableControls();
            was = t->filtered();
            // Taken before the filter is switched off, while the user's record is still the
            // current one.
            at = t->bookmark();
            if (was)
                t->setFiltered(false);
        }
        // Runs on an exception too. The filter returns first and the bookmark after it, so the
        // position is set last; controls are enabled once both are back, which keeps the steps
        // between off the screen.
        ~Unfiltered()
        {
            if (!t)
                return;
            if (was)
                t->setFiltered(true);
            if (at.valid())
                t->gotoBookmark(at);
            t->enableControls();
        }
    } unfiltered(table);
    for (std::int32_t i = 0; i < set.Count(); ++i) {
        TContainRow r;
        r.No = set.Region_No(i);
        if (r.No < 0)
            continue; // the outer polygon the set adds around its members
        r.Name = QString::fromStdString(set.Region_Name(i));
        r.ParentNo = set.Parent_No(i);
        r.ParentName = QString::fromStdString(set.Parent_Name(i));
        if (table && table->active()) {
            const std::vector<gv::Value> no{gv::Value(r.No)};
            const gv::Value color = table->lookup(key, no, "Color");
            // The colour also serves as the test for a record: without one the member keeps its
            // row, but the delegate paints no swatch.
            r.Found = !color.isNull();
            if (r.Found) {
                r.Color = static_cast<TColor>(IntegerOf(color, 0));
                r.LineWidth = IntegerOf(table->lookup(key, no, "LineWidth"), 1);
                r.LineStyle = IntegerOf(table->lookup(key, no, "LineStyle"), 0);
                r.FillStyle = IntegerOf(table->lookup(key, no, "FillStyle"), 1);
                // The two kinds store this the opposite way round: a region counts with Include 0,
                // an area with Negative other than 0. An empty field counts as not outlined in
                // both. A region with Include 0 and FillStyle 4 ends with FillStyle 1.
                const bool outline = regions ? IntegerOf(table->lookup(key, no, "Include"), 1) == 0
                                             : IntegerOf(table->lookup(key, no, "Negative"), 0) != 0;
                if (outline)
                    r.FillStyle = 1;
            }
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

void Tdlg_Contain::Prepare()
{
    setWindowTitle(FRegionDisplay ? QStringLiteral("Region Containment") : QStringLiteral("Area Containment"));
    // Without a set the rows are empty and the grid shows just its headings.
    fRows = FContainArray ? ContainmentRows(*FContainArray, FContainTable, FRegionDisplay) : std::vector<TContainRow>{};
    QTableWidget* g = ui->grdContain;
    g->clearContents();
    g->setRowCount(static_cast<int>(fRows.size()) + kFixedRows);
    auto put = [g](int row, int col, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        if (row < kFixedRows) {
            // Enabled alone, without the selectable and editable flags, so headings cannot be
            // picked or typed into.
            item->setFlags(Qt::ItemIsEnabled);
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            item->setBackground(g->palette().button());
        }
        // The table takes ownership of the item, so nothing here deletes it.
        g->setItem(row, col, item);
    };
    const QString kind = FRegionDisplay ? QStringLiteral("Region") : QStringLiteral("Area");
    put(0, 1, kind);
    put(0, 4, QStringLiteral("Contained by ") + kind);
    const char* const heads[] = {"No", "Name", "Style", "No", "Name"};
    for (int c = 0; c < 5; ++c)
        put(1, c, QString::fromLatin1(heads[c]));
    for (std::size_t i = 0; i < fRows.size(); ++i) {
        const TContainRow& r = fRows[i];
        const int row = static_cast<int>(i) + kFixedRows;
        put(row, 0, QString::number(r.No));
        put(row, 1, r.Name);
        // Left without text because the delegate draws the swatch in this cell.
        put(row, 2, QString());
        // Number 0 is a real parent; a negative one, such as the outer polygon's, reads "Not
        // Contained".
        const bool contained = r.ParentNo >= 0;
        put(row, 3, contained ? QString::number(r.ParentNo) : QString());
        put(row, 4, contained ? r.ParentName : QStringLiteral("Not Contained"));
    }
    SizeColumns();
}

void Tdlg_Contain::SizeColumns()
{
    QTableWidget* g = ui->grdContain;
    const int w = g->fontMetrics().horizontalAdvance(QStringLiteral(" Region ")) + 8;
    // The fixed columns take 4 * w and the two name columns share the rest. With w = 60 and a
    // viewport of 600, each gets (600 - 240) / 2 - 4 = 176, for a total of 592. In a narrow window
    // they stop shrinking at w.
    const int rest = std::max(w, (g->viewport()->width() - 4 * w) / 2 - 4);
    g->setColumnWidth(0, w);
    g->setColumnWidth(1, rest);
    g->setColumnWidth(2, 2 * w);
    g->setColumnWidth(3, w);
    g->setColumnWidth(4, rest);
}

void Tdlg_Contain::showEvent(QShowEvent* event)
{
    // Filled before the base class handles the event, and again on each show, so changes to the
    // set or table since the last one appear.
    Prepare();
    TdlgBase::showEvent(event);
}

void Tdlg_Contain::resizeEvent(QResizeEvent* event)
{
    TdlgBase::resizeEvent(event);
    // Column widths depend on the viewport, so they are worked out again after each resize.
    SizeColumns();
}
