/*
 * Asks for an elevation, with optional rows for an area type and a calculate option, and wraps the
 * form in a component that other code can run. The form keeps the number in fElevation apart from
 * the text in the edit: typing updates the number when it parses, while stepping and setting write
 * the number and then its rounded text. The fSettingText flag stops the second path from feeding
 * back into the first. The component copies its fields into the form in InitDialog and takes the
 * results back in Execute.
 */
#include "dialogs/dlgElevation.h"

#include "platform/core/IUserInterface.h"
#include "platform/ui/UiServices.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// List index -> TAreaType.
constexpr std::array<std::int32_t, 4> AreaTypeOfItem = {at_Surface, at_ElevationAdj, at_Basement, at_Other};

} // namespace

Tdlg_Elevation::Tdlg_Elevation(QWidget* parent) : TdlgBase(parent)
{
    setObjectName(QStringLiteral("dlg_Elevation"));
    setWindowTitle(QStringLiteral("Elevation"));

    pnlAreaType = new QWidget(this);
    auto* la = new QHBoxLayout(pnlAreaType);
    la->setContentsMargins(0, 0, 0, 0);
    auto* lblArea = new QLabel(QStringLiteral("Area Type:"), pnlAreaType);
    cmbAreaType = new QComboBox(pnlAreaType);
    // The order must match AreaTypeOfItem, which turns the list index into the stored type.
    cmbAreaType->addItems({QStringLiteral("Surface"), QStringLiteral("Subgrade Only"), QStringLiteral("Basement"),
                           QStringLiteral("Other")});
    cmbAreaType->setCurrentIndex(0);
    lblArea->setBuddy(cmbAreaType);
    la->addWidget(lblArea);
    la->addWidget(cmbAreaType, 1);

    pnlCalculate = new QWidget(this);
    auto* lc = new QHBoxLayout(pnlCalculate);
    lc->setContentsMargins(0, 0, 0, 0);
    cbCalculate = new QCheckBox(QStringLiteral("Calculate Inverse Elevation"), pnlCalculate);
    lc->addWidget(cbCalculate);

    pnlElevation = new QWidget(this);
    auto* le = new QHBoxLayout(pnlElevation);
    le->setContentsMargins(0, 0, 0, 0);
    le->setSpacing(2);
    auto* lblElev = new QLabel(QStringLiteral("Elevation:"), pnlElevation);
    edtElevation = new QLineEdit(pnlElevation);
    edtElevation->setObjectName(QStringLiteral("edtElevation"));
    lblElev->setBuddy(edtElevation);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    btnUp = new QToolButton(pnlElevation);
    btnUp->setArrowType(Qt::UpArrow);
    btnUp->setToolTip(QStringLiteral("Increase Elevation"));
    btnUp->setAccessibleName(btnUp->toolTip());
    btnDown = new QToolButton(pnlElevation);
    btnDown->setArrowType(Qt::DownArrow);
    btnDown->setToolTip(QStringLiteral("Decrease Elevation"));
    btnDown->setAccessibleName(btnDown->toolTip());
    for (QToolButton* b : {btnUp, btnDown}) {
        b->setFixedSize(16, 11);
        // Without focus of their own, the arrows leave the cursor in the edit while the value is
        // stepped.
        b->setFocusPolicy(Qt::NoFocus);
        arrows->addWidget(b);
    }
    le->addWidget(lblElev);
    le->addWidget(edtElevation, 1);
    le->addLayout(arrows);
    btnUp->hide();
    btnDown->hide();

    // The two labels sit in separate panels with separate layouts, so a shared minimum width is
    // what lines up the fields beside them.
    const int labelWidth = std::max(lblArea->sizeHint().width(), lblElev->sizeHint().width());
    lblArea->setMinimumWidth(labelWidth);
    lblElev->setMinimumWidth(labelWidth);

    cbShowAgain = new QCheckBox(QStringLiteral("Do not show dialog again"), this);

    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        bool callHelp = false;
        FormHelp(HelpContext(), callHelp);
    });
    btnOK->setDefault(true);
    btnCancel->setDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(pnlAreaType);
    outer->addWidget(pnlCalculate);
    outer->addWidget(pnlElevation);
    outer->addWidget(cbShowAgain);
    outer->addStretch(1);
    outer->addLayout(buttons);
    setTabOrder(edtElevation, cbShowAgain);
    setTabOrder(cbShowAgain, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, btnHelp);

    actIncrease = new QAction(QStringLiteral("Increase  Elevation"), this);
    actIncrease->setShortcut(QKeySequence(Qt::Key_F11));
    actDecrease = new QAction(QStringLiteral("Decrease Elevation"), this);
    actDecrease->setShortcut(QKeySequence(Qt::Key_F12));
    // A shortcut works only once its action belongs to a widget, hence addAction. F11 and F12 are
    // starting values that InitDialog replaces.
    for (QAction* a : {actIncrease, actDecrease}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(actIncrease, &QAction::triggered, this, [this] { StepElevation(+1); });
    connect(actDecrease, &QAction::triggered, this, [this] { StepElevation(-1); });
    connect(btnUp, &QToolButton::clicked, this, [this] { StepElevation(+1); });
    connect(btnDown, &QToolButton::clicked, this, [this] { StepElevation(-1); });
    connect(edtElevation, &QLineEdit::textChanged, this, &Tdlg_Elevation::EditChanged);

    pnlAreaType->hide();
    pnlCalculate->hide();
    SetElevation(0);
    // The height of 10 is only a start: FitHeight sets the real one, after the optional rows are
    // hidden so that they take no space.
    resize(300, 10);
    FitHeight();
}

// Decimals are held between 0 and 15: 12.5 with 2 gives "12.50", and a negative count gives whole
// numbers.
QString Tdlg_Elevation::FormatElevation(double value, int decimals)
{
    return QString::number(value, 'f', std::clamp(decimals, 0, 15));
}

// The plain form with a decimal point is tried first and the user's locale second. So "1.234" is
// read as 1.234 even where the point groups thousands, while "12,5" is read as 12.5 only under a
// locale with a decimal comma. Words such as "inf" and "nan" convert but are refused as not
// finite. On failure value is left untouched.
bool Tdlg_Elevation::ParseElevation(const QString& text, double& value)
{
    const QString t = text.trimmed();
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok)
        v = QLocale().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

void Tdlg_Elevation::ReportInvalidElevation()
{
    gv::MessageBoxRequest req;
    req.icon = gv::MsgIcon::Error;
    req.text = "Invalid elevation value.";
    req.buttons = gv::MsgButton::Ok;
    gv::userInterface().messageBox(req);
}

// The number keeps its full precision and only the text is rounded. With 2 decimals, 12.3456 shows
// as "12.35"; without the flag, textChanged would read that back and fElevation would become
// 12.35.
void Tdlg_Elevation::SetElevation(double value)
{
    fElevation = value;
    fSettingText = true;
    edtElevation->setText(FormatElevation(value, fNumberDecimals_L));
    fSettingText = false;
}

void Tdlg_Elevation::SetNumberDecimals_L(int value)
{
    fNumberDecimals_L = value;
    // Formats again from the kept number, so going from 2 decimals to 4 brings back digits that
    // the text had lost.
    SetElevation(fElevation);
}

void Tdlg_Elevation::EditChanged(const QString& text)
{
    if (fSettingText)
        return;
    // An empty edit means 0, in line with done, which accepts it.
    if (text.trimmed().isEmpty()) {
        fElevation = 0;
        return;
    }
    double v = 0;
    // Half-typed text such as "-" leaves the last good value in place.
    if (ParseElevation(text, v))
        fElevation = v;
}

// Steps from the stored number, not the text, so unreadable text is replaced by the last good
// value plus or minus one step.
void Tdlg_Elevation::StepElevation(int direction)
{
    SetElevation(fElevation + direction * fElevationStep);
}

std::int32_t Tdlg_Elevation::AreaType() const
{
    const int i = cmbAreaType->currentIndex();
    // No selection is index -1, which counts as a surface.
    return i >= 0 && i < int(AreaTypeOfItem.size()) ? AreaTypeOfItem[i] : at_Surface;
}

void Tdlg_Elevation::SetAreaType(std::int32_t value)
{
    for (int i = 0; i < int(AreaTypeOfItem.size()); ++i)
        if (AreaTypeOfItem[i] == value) {
            cmbAreaType->setCurrentIndex(i);
            return;
        }
    // A type that is not in the list selects the first item, Surface.
    cmbAreaType->setCurrentIndex(0);
}

bool Tdlg_Elevation::CalculateInverse() const
{
    return cbCalculate->isChecked();
}

void Tdlg_Elevation::SetCalculateInverse(bool value)
{
    cbCalculate->setChecked(value);
}

bool Tdlg_Elevation::ShowAgain() const
{
    return !cbShowAgain->isChecked();
}

void Tdlg_Elevation::SetShowAgain(bool value)
{
    cbShowAgain->setChecked(!value);
}

void Tdlg_Elevation::SetShowCalculate(bool value)
{
    pnlCalculate->setVisible(value);
    FitHeight();
}

void Tdlg_Elevation::SetShowUpDown(bool value)
{
    btnUp->setVisible(value);
    btnDown->setVisible(value);
}

void Tdlg_Elevation::SetShowAreaType(bool value)
{
    pnlAreaType->setVisible(value);
    FitHeight();
}

// The layout is recalculated first because a row has usually just been shown or hidden. The width
// is kept.
void Tdlg_Elevation::FitHeight()
{
    layout()->activate();
    resize(width(), layout()->sizeHint().height());
}

void Tdlg_Elevation::done(int r)
{
    if (r == mrOk) {
        // Text that is no number would otherwise close with the last good
        // value while the edit shows something else.
        const QString text = edtElevation->text();
        double v = 0;
        if (!text.trimmed().isEmpty() && !ParseElevation(text, v)) {
            ReportInvalidElevation();
            // Puts the last good value back in the edit and selects it, ready to be typed over;
            // the return keeps the form open.
            SetElevation(fElevation);
            edtElevation->setFocus();
            edtElevation->selectAll();
            return;
        }
    }
    TdlgBase::done(r);
}

TQMVElevationDlg::TQMVElevationDlg(QObject* owner) : TQMVBaseDlg(owner) {}

void TQMVElevationDlg::InitDialog()
{
    TQMVBaseDlg::InitDialog();
    auto* f = qobject_cast<Tdlg_Elevation*>(dialog());
    // With a dialog of another class only the base set-up applies.
    if (!f)
        return;
    f->actIncrease->setShortcut(IncreaseElevationShortcut);
    f->actDecrease->setShortcut(DecreaseElevationShortcut);
    f->SetCalculateInverse(CalculateInverse);
    if (!Caption.isEmpty())
        f->setWindowTitle(Caption);
    f->SetElevationStep(ElevationStep);
    f->SetNumberDecimals_L(NumberDecimals_L);
    f->SetElevation(Elevation);
    // The "do not show" box starts clear on each set-up, whatever ShowAgain held from the run
    // before.
    f->SetShowAgain(true);
    f->SetShowCalculate(ShowCalculate);
    f->SetShowUpDown(ShowUpDown);
    f->SetShowAreaType(ShowAreaType);
    if (ShowAreaType)
        f->SetAreaType(AreaType);
}

bool TQMVElevationDlg::Execute()
{
    // Elevation, AreaType and CalculateInverse return to the fields that InitDialog reads, so the
    // next run can start from the values copied here.
    return ExecuteForm<Tdlg_Elevation>([this](Tdlg_Elevation& f) {
        CalculateInverse = f.CalculateInverse();
        Elevation = f.Elevation();
        ShowAgain = f.ShowAgain();
        AreaType = f.AreaType();
    });
}
