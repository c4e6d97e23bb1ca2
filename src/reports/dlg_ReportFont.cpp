#include "reports/dlg_ReportFont.h"

#include "platform/ui/QMV_Base_Paint.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// The colours a font dialog offers, by name.
struct NamedColor {
    const char* name;
    TColor color;
};
constexpr NamedColor kColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000},   {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},   {"White", 0xFFFFFF},
};

QPixmap Swatch(TColor color)
{
    QPixmap p(16, 12);
    p.fill(gv::toQColor(color));
    return p;
}

// The chooser's captions ("Font", "Font style", "Size") head columns of an
// edit and a list; a screen reader finds neither by the caption unless each
// carries it as its name.
void NameByColumnCaption(QWidget& chooser)
{
    auto* grid = qobject_cast<QGridLayout*>(chooser.layout());
    if (!grid)
        return;
    for (int i = 0; i < grid->count(); ++i) {
        auto* caption = qobject_cast<QLabel*>(grid->itemAt(i)->widget());
        if (!caption || !caption->buddy())
            continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        const QString name = caption->text().remove(QLatin1Char('&'));
        for (int below = row + 1; below < grid->rowCount(); ++below) {
            QLayoutItem* item = grid->itemAtPosition(below, column);
            QWidget* w = item ? item->widget() : nullptr;
            if (w && (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractItemView*>(w)) && w->accessibleName().isEmpty())
                w->setAccessibleName(name);
        }
    }
}

} // namespace

TdlgReportFont::TdlgReportFont(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Report Font"));
    auto* layout = new QVBoxLayout(this);
    // The platform's font chooser, shown inside this dialog without its
    // own buttons, with the colour beside it.
    fFont = new QFontDialog(this);
    fFont->setWindowFlags(Qt::Widget);
    fFont->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fFont->setAccessibleName(QStringLiteral("Font"));
    NameByColumnCaption(*fFont);
    layout->addWidget(fFont);

    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Color:"), this);
    fColor = new QComboBox(this);
    fColor->setObjectName(QStringLiteral("cmbColor"));
    for (const NamedColor& c : kColors)
        fColor->addItem(QIcon(Swatch(c.color)), QString::fromLatin1(c.name), c.color);
    label->setBuddy(fColor);
    fColor->setAccessibleName(QStringLiteral("Color"));
    row->addWidget(label);
    row->addWidget(fColor);
    row->addStretch(1);
    layout->addLayout(row);

    fButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(fButtons);
    connect(fButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(fButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Escape (or Return) in the chooser ends the chooser as a dialog of its
    // own; it answers for this one instead, and stays in sight.
    connect(fFont, &QDialog::finished, this, [this](int result) {
        fFont->show();
        done(result == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected);
    });
    connect(fColor, &QComboBox::currentIndexChanged, this, [this] { ShowColorInSample(); });
    connect(fFont, &QFontDialog::currentFontChanged, this, [this] { ShowColorInSample(); });
}

QFont TdlgReportFont::SelectedFont() const { return fFont->currentFont(); }

void TdlgReportFont::setSelectedFont(const QFont& font) { fFont->setCurrentFont(font); }

TColor TdlgReportFont::Color() const { return static_cast<TColor>(fColor->currentData().toInt()); }

void TdlgReportFont::setColor(TColor color)
{
    int i = fColor->findData(color);
    if (i < 0) {
        // A colour of its own (or a system colour) stays as it is unless
        // the user picks another.
        fColor->addItem(QIcon(Swatch(color)), QStringLiteral("Custom"), color);
        i = fColor->count() - 1;
    }
    fColor->setCurrentIndex(i);
    ShowColorInSample();
}

void TdlgReportFont::ShowColorInSample()
{
    // The chooser's sample text takes the colour.
    for (QGroupBox* box : fFont->findChildren<QGroupBox*>())
        for (QLineEdit* sample : box->findChildren<QLineEdit*>()) {
            QPalette p = sample->palette();
            p.setColor(QPalette::Text, gv::toQColor(Color()));
            sample->setPalette(p);
        }
}

bool TdlgReportFont::Execute(QWidget* parent, QFont& font, TColor& color)
{
    TdlgReportFont dlg(parent);
    dlg.setSelectedFont(font);
    dlg.setColor(color);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    font = dlg.SelectedFont();
    color = dlg.Color();
    return true;
}
