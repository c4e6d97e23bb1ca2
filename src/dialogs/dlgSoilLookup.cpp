/*
 * Shows soil types in a read-only grid with drawn swatches, next to the notes of the current
 * record, and returns the ID of the one chosen. InitDialog passes the data source and the display
 * callback to the form, which binds grid and notes to that same source. The selection is thus the
 * dataset's own current record, and Execute reads the ID from it after OK. The delegates fetch
 * their values by bookmark instead, so painting other rows does not depend on that position.
 */
#include "dialogs/dlgSoilLookup.h"

#include "dialogframework/FillStyleLookup.h"
#include "dialogs/DialogSupport.h"
#include "drawing/QMVBoringDrawEngine.h"
#include "platform/core/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSetModel.h"

#include "ui_dlgSoilLookup.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QPushButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>

namespace {
constexpr int kDefaultGridWidth = 185;
}

namespace {

// Paints the cell's background without its text; false for the insert row
// or without a dataset, else the row's integer fields are read by integer().
template <class Paint>
void paintRowCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, Paint&& paint)
{
    QStyleOptionViewItem plain = option;
    plain.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
    const auto* model = qobject_cast<const gv::DataSetModel*>(index.model());
    // The view must use the DataSetModel directly: with a proxy model in between the cast gives
    // null and only the background is drawn.
    gv::Dataset* ds = model ? model->dataSet() : nullptr;
    if (!ds || model->isInsertRow(index.row()))
        return;
    const gv::Bookmark at = model->bookmarkAt(index.row());
    const auto integer = [&](const char* name, std::int32_t fallback) {
        const gv::Field* f = ds->findField(name);
        const gv::Value v = f ? f->valueAt(at) : gv::Value();
        // A missing field or a value that is not an Integer gives the fallback, so a table without
        // "LineWidth" is drawn with width 1.
        return v.type() == gv::Value::Type::Integer ? v.integer() : fallback;
    };
    paint(integer);
}

} // namespace

void TStrataSwatchDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    paintRowCell(painter, option, index, [&](const auto& integer) {
        TQMVBoringDrawEngine::PaintStrata(option.rect.adjusted(2, 2, -2, -2), *painter,
                                          static_cast<TColor>(integer("Color", 0)), integer("Fill", 1),
                                          integer("LineWidth", 1));
    });
}

void TSoilStyleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const gv::DataSetModel*>(index.model());
    const gv::Field* field = model ? model->field(index.column()) : nullptr;
    // One delegate serves two sorts of column: "Fill" shows the row's own fill style, any other
    // column passes style 0 with the row's colour.
    const bool fill = field && field->fieldName() == "Fill";
    paintRowCell(painter, option, index, [&](const auto& integer) {
        const QRect r = option.rect.adjusted(3, 3, -3, -3);
        const TColor colour = static_cast<TColor>(integer("Color", 0));
        // The view paints its cells with one painter, so the pen and brush set below must not leak
        // into the next cell.
        painter->save();
        // QRect::right() is the last pixel inside, hence the + 1: left 3 and width 10 give right()
        // 12 and an edge of 13.
        PaintFillSwatch(*painter, TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}, fill ? integer("Fill", 1) : 0,
                        colour);
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
        painter->restore();
    });
}

// ------------------------------------------------------------ Tdlg_SoilLookup

Tdlg_SoilLookup::Tdlg_SoilLookup(QWidget* parent) : TdlgBase(parent), ui(std::make_unique<Ui::dlgSoilLookup>())
{
    ui->setupUi(this);
    PlaceBaseButtons(*this, *ui->buttons);
    ui->grdSoil->setReadOnly(true); // a lookup: the soil types are edited in the boring setup
    // The grid is the delegate's parent and so deletes it.
    ui->grdSoil->setFieldDelegate("Display", new TStrataSwatchDelegate(ui->grdSoil));
    ui->memNotes->setDataReadOnly(true);
    connect(ui->grdSoil, &QAbstractItemView::doubleClicked, this, [this] { done(mrOk); });
    PosSaver->Saving = [this](TQMVSaver* s) { s->saveInteger(QStringLiteral("Grid Width"), ui->grdSoil->width()); };
    // A missing entry gives -1. With a form 600 wide, a saved 250 leaves 350 for the notes, while
    // a saved 550 still asks for 100. A positive value also stops FitGrid from choosing a width.
    PosSaver->Restoring = [this](TQMVSaver* s) {
        fSavedGridWidth = s->restoreInteger(QStringLiteral("Grid Width"), -1);
        if (fSavedGridWidth > 0)
            ui->splitter->setSizes({fSavedGridWidth, std::max(100, width() - fSavedGridWidth)});
    };
    ui->splitter->setSizes({kDefaultGridWidth, 200});
}

// Defined here because unique_ptr needs the complete Ui::dlgSoilLookup to delete it.
Tdlg_SoilLookup::~Tdlg_SoilLookup() = default;

gv::DBGrid* Tdlg_SoilLookup::Grid() const
{
    return ui->grdSoil;
}

void Tdlg_SoilLookup::SetDataSource(gv::DataSource* source)
{
    if (source == fSource)
        return;
    fSource = source;
    ui->grdSoil->setDataSource(source);
    ui->memNotes->setDataSource(source);
    ui->memNotes->setDataField("Notes");
}

void Tdlg_SoilLookup::showEvent(QShowEvent* event)
{
    // Comes before FitGrid, which measures the columns as this callback leaves them.
    if (OnSetupMaterialDisplay)
        OnSetupMaterialDisplay(true); // the soil table in its lookup view
    FitGrid();
    TdlgBase::showEvent(event);
}

// Sizes the columns to their contents, then the grid to its visible columns unless the user's
// saved width applies.
void Tdlg_SoilLookup::FitGrid()
{
    gv::DBGrid* grid = ui->grdSoil;
    grid->resizeColumnsToContents();
    if (fSavedGridWidth > 0)
        return;
    // Room for the scroll bar is counted even while it is hidden, so its appearance does not cover
    // the last column.
    int needed = grid->verticalHeader()->sizeHint().width() + 2 * grid->frameWidth() +
                 grid->verticalScrollBar()->sizeHint().width();
    for (int c = 0; grid->model() && c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            needed += grid->columnWidth(c);
    const int w = std::max(kDefaultGridWidth, needed);
    // The notes keep a useful width beside it.
    const int notes = std::max(ui->splitter->width() - w, 200);
    // The form grows by just what the splitter lacks: for a grid of 300 in a splitter of 400,
    // notes becomes 200 and the form widens by 100.
    if (ui->splitter->width() < w + notes)
        resize(width() + w + notes - ui->splitter->width(), height());
    ui->splitter->setSizes({w, notes});
}

// ------------------------------------------------------------- TSoilLookupDlg

TSoilLookupDlg::TSoilLookupDlg(QObject* owner) : TQMVBaseDlg(owner) {}

void TSoilLookupDlg::InitDialog()
{
    TQMVBaseDlg::InitDialog();
    // The cast gives null if the dialog is some other form, which then gets none of these
    // settings.
    if (auto* f = qobject_cast<Tdlg_SoilLookup*>(dialog())) {
        f->SetINISection(QStringLiteral("Soil Lookup Dialog")); // the form's own place
        f->SetDataSource(SoilTypeDatasource);
        f->OnSetupMaterialDisplay = OnSetupMaterialDisplay;
    }
}

bool TSoilLookupDlg::Execute()
{
    return ExecuteForm<Tdlg_SoilLookup>([this](Tdlg_SoilLookup& form) {
        gv::Dataset* ds = form.DataSource() ? form.DataSource()->dataSet() : nullptr;
        // With no source, a closed dataset or an empty table, SoilType_ID keeps its former value,
        // even after OK.
        if (ds && ds->active() && !ds->isEmpty())
            SoilType_ID = ds->fieldByName(SoilIDField).asInteger();
    });
}
