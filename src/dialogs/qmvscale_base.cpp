/*
 * Keeps a drawing's units, scale name and factor in step with a list, radio buttons and a label.
 * The form's setters load values quietly, while the click handlers apply a user's choice and may
 * replace several values at once. fInhibitChanges separates the two, since setting a radio button
 * in code raises the same signal as a click. The component class holds the values between runs,
 * loads them into a fresh form and copies them back on OK.
 */
#include "dialogs/qmvscale_base.h"

#include "dialogs/DialogSupport.h"
#include "dialogs/dlgGetFactor.h"
#include "geometry/QMV_Base_Const.h"
#include "platform/core/IUserInterface.h"
#include "platform/ui/UiServices.h"

#include "ui_qmvscale_base.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kManualHelpContext = 5430;
const QString kNonstandard = QStringLiteral("Nonstandard");

// The manual factor dialog of the units, as the form runs it.
std::optional<double> AskManualFactor(TdlgScale_base& form)
{
    // The pointer frees the factor dialog on either return, rather than leaving it to its parent
    // form.
    std::unique_ptr<TdlgGetFactor> dlg(form.Units() == 1 ? new TdlgGetFactor(&form) : new TdlgGetFactorCAD(&form));
    dlg->setFont(form.font());
    dlg->SetINIFile(form.INIFile());
    dlg->SetINISection(QStringLiteral("Manual Factor"));
    dlg->SetUseINI(true);
    dlg->setHelpContext(kManualHelpContext);
    dlg->setHelpFile(form.HelpFile());
    dlg->SetUnits(form.Units());
    if (dlg->exec() != mrOk)
        return std::nullopt;
    return dlg->Factor();
}

} // namespace

TdlgScale_base::TdlgScale_base(QWidget* parent) : TdlgBase(parent), ui(std::make_unique<Ui::dlgScale>())
{
    ui->setupUi(this);
    PlaceBaseButtons(*this, *ui->buttons);
    OnManualFactor = AskManualFactor;
    // The button turned on, whether clicked or toggled by a screen reader.
    for (QRadioButton* b : {ui->rbEnglish, ui->rbMetric, ui->rbArchitectural, ui->rbEngineering})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // A change of units also toggles the old button off; acting on that signal too would
            // run UnitsClicked twice.
            if (on)
                UnitsClicked();
        });
    connect(ui->cmbScale, &QComboBox::activated, this, &TdlgScale_base::cmbScaleSelect);
    connect(ui->btnManual, &QPushButton::clicked, this, &TdlgScale_base::ManualClick);
    connect(ui->btnDigitize, &QPushButton::clicked, this, &TdlgScale_base::DigitizeClick);
    connect(ui->btnHelp, &QPushButton::clicked, this, [this] {
        bool callHelp = false;
        FormHelp(HelpContext(), callHelp);
    });
    setTabOrder(ui->btnDigitize, ui->cmbScale);
    setTabOrder(ui->cmbScale, ui->rbEnglish);
    setTabOrder(ui->rbEnglish, ui->rbArchitectural);
    setTabOrder(ui->rbArchitectural, ui->btnManual);
    setTabOrder(ui->btnManual, btnOK);
}

TdlgScale_base::~TdlgScale_base() = default;

QComboBox* TdlgScale_base::ScaleList() const { return ui->cmbScale; }
QLabel* TdlgScale_base::FactorLabel() const { return ui->lblFactor; }
QPushButton* TdlgScale_base::ManualButton() const { return ui->btnManual; }
QPushButton* TdlgScale_base::DigitizeButton() const { return ui->btnDigitize; }

QRadioButton* TdlgScale_base::UnitsButton(int units) const
{
    switch (units) {
    case 2: return ui->rbMetric;
    case 3: return ui->rbEngineering;
    default: return ui->rbArchitectural;
    }
}

int TdlgScale_base::ValidUnits(int units)
{
    return units >= 1 && units <= 3 ? units : 1;
}

// These are the values for a change of units, distinct from DefaultScaleName and DefaultFactor,
// which fill in for missing ones: metric gives 1:1000 here but 1:250 there. Engineering factors
// are twelve times the number in the name, so 1:100 goes with 1200.
TScaleChoice TdlgScale_base::UnitsDefault(int units)
{
    switch (ValidUnits(units)) {
    case 2: return {QStringLiteral("1:1000"), 1000};
    case 3: return {QStringLiteral("1:100"), 1200};
    default: return {QStringLiteral("1/8\""), 96};
    }
}

QString TdlgScale_base::DefaultScaleName(int units)
{
    switch (ValidUnits(units)) {
    case 2: return QStringLiteral("1:250");
    case 3: return QStringLiteral("1:20");
    default: return QStringLiteral("1/8\"");
    }
}

double TdlgScale_base::DefaultFactor(int units)
{
    switch (ValidUnits(units)) {
    case 2: return 250;
    case 3: return 240;
    default: return 96;
    }
}

// Table rows with a null or empty name are left out, so a list index can't be used as a table row;
// callers match by name instead.
QStringList TdlgScale_base::ScaleNames(int units, bool nonstandard)
{
    const TQMVScaleTable& table = ScaleTable(ValidUnits(units));
    QStringList names;
    for (auto row = table.rbegin(); row != table.rend(); ++row)
        if (row->Name && *row->Name)
            names << QString::fromLatin1(row->Name);
    if (nonstandard)
        names << kNonstandard;
    return names;
}

// Rebuilds the list for fUnits and then selects fScale, so both must be set before the call.
// Signals are blocked because clearing and refilling would otherwise report passing selections.
void TdlgScale_base::FillList(bool nonstandard)
{
    const QSignalBlocker quiet(ui->cmbScale);
    ui->cmbScale->clear();
    ui->cmbScale->addItems(ScaleNames(fUnits, nonstandard));
    SelectName(fScale);
}

void TdlgScale_base::SelectName(const QString& name)
{
    const QSignalBlocker quiet(ui->cmbScale);
    const int at = ui->cmbScale->findText(name);
    // An unknown name falls to the last item, which is "Nonstandard" when the list was filled with
    // it. For an empty list this gives -1, no selection.
    ui->cmbScale->setCurrentIndex(at >= 0 ? at : ui->cmbScale->count() - 1);
}

void TdlgScale_base::ShowFactor(char format)
{
    ui->lblFactor->setText(format == 'f' ? QString::number(fFactor, 'f', 2) : QString::number(fFactor, 'g', 15));
}

void TdlgScale_base::SetUnits(int units)
{
    fUnits = ValidUnits(units);
    FillList(true);
    // Without the guard, setChecked would reach UnitsClicked and replace the scale and factor by
    // the units' defaults. The former value is put back, so a caller's own guard survives.
    const bool inhibit = fInhibitChanges;
    fInhibitChanges = true;
    (fUnits == 2 ? ui->rbMetric : ui->rbEnglish)->setChecked(true);
    ui->pnlEnglish->setVisible(fUnits != 2);
    if (fUnits != 2)
        UnitsButton(fUnits)->setChecked(true);
    fInhibitChanges = inhibit;
}

void TdlgScale_base::SetScale(const QString& name)
{
    // An empty name gets past this test even when fScale is empty too, so that the default is
    // filled in.
    if (name == fScale && !fScale.isEmpty())
        return;
    fScale = name.isEmpty() ? DefaultScaleName(fUnits) : name;
    FillList(true);
}

void TdlgScale_base::SetFactor(double factor)
{
    // The second condition lets a repeated 0 through, so an unset factor still gets its default.
    if (factor == fFactor && fFactor > 0)
        return;
    fFactor = factor > 0 ? factor : DefaultFactor(fUnits);
    ShowFactor('f');
    std::int32_t row = -1;
    const QString name = QString::fromStdString(GetScaleName(fUnits, fFactor, row));
    // The list moves only when the factor belongs to a table row; otherwise the selection stays.
    // fScale isn't touched here.
    if (row >= 0) {
        const QSignalBlocker quiet(ui->cmbScale);
        const int at = ui->cmbScale->findText(name);
        ui->cmbScale->setCurrentIndex(at >= 0 ? at : 0);
    }
}

void TdlgScale_base::SetDualScales(bool v)
{
    fDualScales = v;
    UpdateCaption();
}

void TdlgScale_base::SetXScale(bool v)
{
    fXScale = v;
    UpdateCaption();
}

void TdlgScale_base::UpdateCaption()
{
    // With dual scales the units can be changed only in the horizontal dialog; the vertical one
    // shows them disabled.
    const bool units = !fDualScales || fXScale;
    for (QWidget* w : {static_cast<QWidget*>(ui->rgUnits), static_cast<QWidget*>(ui->pnlEnglish)})
        w->setEnabled(units);
    setWindowTitle(!fDualScales ? QStringLiteral("Scale")
                   : fXScale    ? QStringLiteral("Horizontal Scale")
                                : QStringLiteral("Vertical Scale"));
}

void TdlgScale_base::SetShowHelpButton(bool v)
{
    ui->btnHelp->setVisible(v);
}

void TdlgScale_base::UnitsClicked()
{
    if (fInhibitChanges)
        return;
    // Choosing units discards the old scale, factor and skew. Choosing metric, for example, sets
    // units 2, scale 1:1000 and factor 1000. fScale is set before FillList, which selects it.
    fScaleSkew = 0;
    fUnits = ui->rbMetric->isChecked() ? 2 : ui->rbArchitectural->isChecked() ? 1 : 3;
    const TScaleChoice d = UnitsDefault(fUnits);
    fScale = d.Scale;
    FillList(true);
    fFactor = 0; // so that SetFactor takes the default even when equal
    SetFactor(d.Factor);
    // No list index equals -1, so the next pick from the list applies without a question.
    fOldIndex = -1;
    ui->pnlEnglish->setVisible(fUnits != 2);
    if (OnChangeUnits)
        OnChangeUnits(this, fUnits);
}

void TdlgScale_base::cmbScaleSelect(int index)
{
    const QString name = ui->cmbScale->itemText(index);
    const TQMVScaleTable& table = ScaleTable(fUnits);
    const TQMVScaleRow* row = nullptr;
    for (const TQMVScaleRow& r : table)
        if (r.Name && name == QString::fromLatin1(r.Name))
            row = &r;
    if (!row)
        return; // "Nonstandard" carries no factor: the scale stays as it is
    fScaleSkew = 0;
    auto apply = [&] {
        fScale = name;
        fFactor = row->Factor;
        ShowFactor('f');
    };
    // fOldIndex is the row selected when the form was shown. Another row applies at once; picking
    // that same row again asks first if the factor has since changed. If its factor is 96 and a
    // manual entry made it 100, the question offers 96.00.
    if (index != fOldIndex) {
        apply();
        return;
    }
    if (row->Factor == fFactor)
        return;
    gv::MessageBoxRequest req;
    req.icon = gv::MsgIcon::Question;
    req.title = "Change Factor";
    req.text = "Change scale factor to " + QString::number(row->Factor, 'f', 2).toStdString() + "?";
    req.buttons = gv::MsgButton::Yes | gv::MsgButton::No;
    if (gv::userInterface().messageBox(req) == gv::MsgButton::Yes)
        apply();
}

void TdlgScale_base::ManualClick()
{
    if (!OnManualFactor)
        return;
    const std::optional<double> factor = OnManualFactor(*this);
    // Written as a negated comparison so that NaN is refused along with zero and negative factors.
    if (!factor || !(*factor > 0))
        return; // cancelled, or refused by the factor dialog: nothing changes
    fFactor = *factor;
    ShowFactor('g');
    std::int32_t row = -1;
    fScale = QString::fromStdString(GetScaleName(fUnits, fFactor, row));
    if (ui->cmbScale->count() == 0)
        FillList(true);
    // A factor that matches no table row shows as "Nonstandard", while the label keeps its full
    // digits.
    SelectName(row >= 0 ? fScale : kNonstandard);
}

void TdlgScale_base::DigitizeClick()
{
    if (!OnDigitizeScale)
        return;
    const int result = OnDigitizeScale(*this);
    // OK keeps the scale dialog open, so the user can still check or change the measured scale.
    if (result != mrOk)
        done(result);
}

void TdlgScale_base::showEvent(QShowEvent* event)
{
    TdlgBase::showEvent(event);
    Prepare();
}

void TdlgScale_base::Prepare()
{
    fInhibitChanges = true;
    if (ui->cmbScale->count() == 0)
        FillList(true);
    // Taken after the list is filled, since cmbScaleSelect compares later picks with this row.
    fOldIndex = ui->cmbScale->currentIndex();
    ShowFactor('f');
    fInhibitChanges = false;
}

// --------------------------------------------------------- TQMVScaleDlg_base

TQMVScaleDlg_base::TQMVScaleDlg_base(QObject* owner) : TQMVBaseDlg(owner) {}

// While a form is running its live value is returned, so a handler called during the run sees the
// user's current choice; otherwise the stored one is. GetScale and GetFactor work the same way.
int TQMVScaleDlg_base::GetUnits() const
{
    if (auto* f = qobject_cast<TdlgScale_base*>(dialog()))
        return f->Units();
    return fUnits;
}

void TQMVScaleDlg_base::SetUnits(int v)
{
    fUnits = TdlgScale_base::ValidUnits(v);
}

QString TQMVScaleDlg_base::GetScale() const
{
    if (auto* f = qobject_cast<TdlgScale_base*>(dialog()))
        return f->Scale();
    return fScale;
}

double TQMVScaleDlg_base::GetFactor() const
{
    if (auto* f = qobject_cast<TdlgScale_base*>(dialog()))
        return f->Factor();
    return fFactor;
}

void TQMVScaleDlg_base::InitDialog()
{
    if (auto* f = qobject_cast<TdlgScale_base*>(dialog())) {
        f->OnDigitizeScale = OnDigitizeScale;
        f->OnChangeUnits = OnChangeUnits;
        // The form starts with its own manual factor dialog; an unset handler must not overwrite
        // it.
        if (OnManualFactor)
            f->OnManualFactor = OnManualFactor;
        // Units come first because the scale list and the defaults depend on them: units 2 with an
        // empty scale and factor 0 end as 1:250 and 250.
        f->SetUnits(fUnits);
        f->SetScale(fScale);
        f->SetFactor(fFactor);
        f->SetScaleSkew(ScaleSkew);
        f->SetDualScales(DualScales);
        f->SetXScale(XScale);
        f->SetShowHelpButton(ShowHelpButton);
    }
    TQMVBaseDlg::InitDialog();
}

int TQMVScaleDlg_base::Execute_Int()
{
    return Run(false);
}

TdlgScale_base* TQMVScaleDlg_base::NewForm(bool)
{
    return new TdlgScale_base(dialogParent());
}

int TQMVScaleDlg_base::Run(bool phase2)
{
    std::unique_ptr<TdlgScale_base> form(NewForm(phase2));
    fDialog = form.get();
    // Declared after form, so it is destroyed first: fDialog is cleared before the form is
    // deleted, also when an exception leaves the function.
    struct Forget {
        QPointer<TdlgBase>& d;
        ~Forget() { d = nullptr; }
    } forget{fDialog};
    const int result = TQMVBaseDlg::Execute_Int();
    // On any other result the stored values stay as they were and OnChangeScale isn't raised. The
    // values are copied before the call, so a handler finds the component up to date.
    if (result == mrOk) {
        fScale = form->Scale();
        fUnits = form->Units();
        fFactor = form->Factor();
        ScaleSkew = form->ScaleSkew();
        if (OnChangeScale)
            OnChangeScale(this, fScale, fFactor, fUnits);
    }
    return result;
}
