/*
 * Two small forms that carry values between their callers and the widgets of their designer
 * layouts. In the first, the setters fill the controls before the form is shown and the getters
 * read them back afterwards, so most values live in the widgets themselves. The region type and
 * the two unit numbers are the exceptions: they are kept as fields because the depth caption is
 * rebuilt from all three whenever one changes. Closing with OK passes through done, which holds
 * the form open until the depth parses. The second form is a two-way question with a "don't show"
 * box.
 */
#include "dialogs/dlgCopyRegion.h"

#include "dialogframework/FillStyleLookup.h"
#include "dialogs/DialogSupport.h"
#include "document/HeaderInfo.h"
#include "platform/ui/DBControls.h"

#include "ui_dlgCopyInfo.h"
#include "ui_dlgCopyRegion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

// ----------------------------------------------------------- Tdlg_CopyRegion

Tdlg_CopyRegion::Tdlg_CopyRegion(QWidget* parent)
    : TdlgBase(parent), ui(std::make_unique<Ui::dlgCopyRegion>())
{
    // The widgets behind ui exist only after this call, so everything below, the colour helper
    // included, has to follow it.
    ui->setupUi(this);
    fColor = std::make_unique<TColorChoice>(*ui->cmbColor);
    PlaceBaseButtons(*this, *ui->buttons);
    FillLineStyles(*ui->cmbLineStyle);
    connect(ui->rbChoice0, &QRadioButton::toggled, this, &Tdlg_CopyRegion::ChoiceChanged);
    // The activated signal comes only from a choice by the user. A colour set from code reaches
    // the fill sample through SetLineColor instead.
    connect(ui->cmbColor, &QComboBox::activated, this, [this] { ui->dspFill->SetLineColor(LineColor()); });
    // An empty result from the picker leaves the present pattern alone.
    connect(ui->dspFill, &TFillStyleDisplay::OnLookup, this, [this] {
        if (const auto pattern = PickFillStyle(*this, LineColor(), FillStyle()))
            SetFillStyle(*pattern);
    });
    setTabOrder(ui->edtTarget, ui->rbChoice0);
    setTabOrder(ui->rbChoice0, ui->cmbColor);
    setTabOrder(ui->cmbColor, ui->cmbLineStyle);
    setTabOrder(ui->cmbLineStyle, ui->edtLineWidth);
    setTabOrder(ui->edtLineWidth, ui->dspFill->Button());
    setTabOrder(ui->dspFill->Button(), ui->edtName);
    setTabOrder(ui->edtName, ui->edtDepth);
    setTabOrder(ui->edtDepth, ui->memNotes);
    setTabOrder(ui->memNotes, btnOK);
    // Gives the choices and the depth label their texts at once: type 0 yields Existing, Proposed
    // and an "Elevation" caption in the default units.
    SetRegionType(0);
}

Tdlg_CopyRegion::~Tdlg_CopyRegion() = default;

QRadioButton* Tdlg_CopyRegion::Choice(int index) const
{
    // Any index but 0 or 1 gives null, so callers must check or stay in range.
    return index == 0 ? ui->rbChoice0 : index == 1 ? ui->rbChoice1 : nullptr;
}

QLineEdit* Tdlg_CopyRegion::DepthEdit() const { return ui->edtDepth; }
TFillStyleDisplay* Tdlg_CopyRegion::FillDisplay() const { return ui->dspFill; }

QString Tdlg_CopyRegion::DepthCaption(std::int32_t regionType, std::int32_t units, std::int32_t metricUnits)
{
    const QString word = regionType == 1 || regionType == 2 ? QStringLiteral("Depth") : QStringLiteral("Elevation");
    return word + QStringLiteral(" (") + DepthUnitText(units, metricUnits) + QStringLiteral(")");
}

QString Tdlg_CopyRegion::Target() const { return ui->edtTarget->text(); }
void Tdlg_CopyRegion::SetTarget(const QString& v) { ui->edtTarget->setText(v); }

void Tdlg_CopyRegion::SetRegionType(std::int32_t v)
{
    fRegionType = v;
    const bool topsoil = v == 1 || v == 2;
    ui->rbChoice0->setText(topsoil ? QStringLiteral("Include") : QStringLiteral("Existing"));
    ui->rbChoice1->setText(topsoil ? QStringLiteral("Exclude") : QStringLiteral("Proposed"));
    UpdateDepthCaption();
}

void Tdlg_CopyRegion::SetHeader(const THeaderInfo& header)
{
    fUnits = header.Units;
    fMetricUnits = header.Metric_Units;
    UpdateDepthCaption();
}

void Tdlg_CopyRegion::UpdateDepthCaption()
{
    ui->lblDepth->setText(DepthCaption(fRegionType, fUnits, fMetricUnits));
}

bool Tdlg_CopyRegion::Include() const { return ui->rbChoice1->isChecked(); }

// Checking a button that is already checked emits no toggled signal, so the fill controls are
// refreshed by hand as well.
void Tdlg_CopyRegion::SetInclude(bool v)
{
    (v ? ui->rbChoice1 : ui->rbChoice0)->setChecked(true);
    ChoiceChanged();
}

// The fill applies to the first choice only; with the second one its label and sample are hidden,
// though the pattern stays stored in the sample.
void Tdlg_CopyRegion::ChoiceChanged()
{
    const bool first = ui->rbChoice0->isChecked();
    ui->lblFill->setVisible(first);
    ui->dspFill->setVisible(first);
}

TColor Tdlg_CopyRegion::LineColor() const
{
    return fColor->Color();
}

void Tdlg_CopyRegion::SetLineColor(TColor v)
{
    fColor->SetColor(v);
    ui->dspFill->SetLineColor(v);
}

std::int32_t Tdlg_CopyRegion::LineStyle() const { return ui->cmbLineStyle->currentIndex(); }

// An index outside the list is ignored and the earlier style stays selected, where passing it on
// could leave the combo with no selection.
void Tdlg_CopyRegion::SetLineStyle(std::int32_t v)
{
    if (v >= 0 && v < ui->cmbLineStyle->count())
        ui->cmbLineStyle->setCurrentIndex(v);
}

std::int32_t Tdlg_CopyRegion::LineWidth() const { return ui->edtLineWidth->value(); }
void Tdlg_CopyRegion::SetLineWidth(std::int32_t v) { ui->edtLineWidth->setValue(v); }
std::int32_t Tdlg_CopyRegion::FillStyle() const { return ui->dspFill->FillPattern(); }
void Tdlg_CopyRegion::SetFillStyle(std::int32_t v) { ui->dspFill->SetFillPattern(v); }
QString Tdlg_CopyRegion::RegionName() const { return ui->edtName->text(); }
void Tdlg_CopyRegion::SetRegionName(const QString& v) { ui->edtName->setText(v); }
QString Tdlg_CopyRegion::Notes() const { return ui->memNotes->toPlainText(); }
void Tdlg_CopyRegion::SetNotes(const QString& v) { ui->memNotes->setPlainText(v); }

std::optional<double> Tdlg_CopyRegion::Depth() const
{
    return ReadNumber(ui->edtDepth->text());
}

// Up to 15 significant digits without trailing zeros: 2.50 is shown as "2.5", and 0.1 as "0.1"
// with no binary rounding tail.
void Tdlg_CopyRegion::SetDepth(double v)
{
    ui->edtDepth->setText(QString::number(v, 'g', 15));
}

// Only OK is checked; any other result closes with whatever text is there. Returning before the
// base call is what keeps the form open.
void Tdlg_CopyRegion::done(int r)
{
    if (r == mrOk && !Depth()) {
        const bool depth = fRegionType == 1 || fRegionType == 2;
        RefuseInput(depth ? "Invalid depth value." : "Invalid elevation value.");
        ui->edtDepth->setFocus();
        ui->edtDepth->selectAll();
        return;
    }
    TdlgBase::done(r);
}

void Tdlg_CopyRegion::showEvent(QShowEvent* event)
{
    UpdateDepthCaption();
    ChoiceChanged();
    TdlgBase::showEvent(event);
}

// ------------------------------------------------------------- Tdlg_CopyInfo

Tdlg_CopyInfo::Tdlg_CopyInfo(QWidget* parent) : TdlgBase(parent), ui(std::make_unique<Ui::dlgCopyInfo>())
{
    ui->setupUi(this);
    ui->buttons->insertWidget(0, btnOK);
    btnOK->setDefault(true);
    // The base's Cancel button is hidden because the question is answered with the two modes and
    // OK.
    btnCancel->setVisible(false);
    layout()->setSizeConstraint(QLayout::SetFixedSize); // a question, not a window to size
}

Tdlg_CopyInfo::~Tdlg_CopyInfo() = default;

QRadioButton* Tdlg_CopyInfo::Choice(int index) const
{
    return index == 0 ? ui->rbMode0 : index == 1 ? ui->rbMode1 : nullptr;
}

// The type is stored only after its title is set, so an unknown value leaves both the title and
// the stored type as they were.
void Tdlg_CopyInfo::SetInfoType(std::int32_t v)
{
    if (v == 0)
        ui->rgCopyMode->setTitle(QStringLiteral("Copy definition to new trench?"));
    else if (v == 1)
        ui->rgCopyMode->setTitle(QStringLiteral("Copy layers to new area?"));
    else
        return;
    fInfoType = v;
}

// Mode 0 also covers the case where neither button is checked.
int Tdlg_CopyInfo::CopyMode() const { return ui->rbMode1->isChecked() ? 1 : 0; }
void Tdlg_CopyInfo::SetCopyMode(int v) { (v == 1 ? ui->rbMode1 : ui->rbMode0)->setChecked(true); }
bool Tdlg_CopyInfo::ShowAgain() const { return !ui->cbDontShow->isChecked(); }
void Tdlg_CopyInfo::SetShowAgain(bool v) { ui->cbDontShow->setChecked(!v); }

void Tdlg_CopyInfo::showEvent(QShowEvent* event)
{
    TdlgBase::showEvent(event);
    CentreOnOwner(*this);
}
