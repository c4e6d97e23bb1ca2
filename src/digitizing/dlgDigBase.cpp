/*
 * Gives modal dialogs the tablet for as long as they are open. When shown, the base takes over the
 * interface's button callback and opens the tablet; packets then go to the derived dialog, and
 * done gives the callback back and closes the tablet. The derived dialogs count accepted presses
 * in fState, change the instruction and close with mrOk, except the scale dialog, which first
 * waits for a typed distance. The interface must be set before the dialog is shown, otherwise no
 * points arrive.
 */
#include "digitizing/dlgDigBase.h"

#include "digitizing/DrawingRegistration.h"
#include "digitizing/qmvbutton.h"
#include "platform/core/IUserInterface.h"
#include "platform/ui/UiServices.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

// ---- base ----

Tdlg_Digitizer_Base::Tdlg_Digitizer_Base(QWidget* parent) : TdlgBase(parent)
{
    setObjectName(QStringLiteral("dlg_Digitizer_Base"));
    setWindowTitle(QStringLiteral("Locate Command Template"));
    pnlInstructions = new QFrame(this);
    static_cast<QFrame*>(pnlInstructions)->setFrameShape(QFrame::StyledPanel);
    lblInstruction = new QLabel(pnlInstructions);
    lblInstruction->setWordWrap(true);
    lblInstruction->setMinimumSize(300, 60);
    lblInstruction->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* instructions = new QVBoxLayout(pnlInstructions);
    instructions->addWidget(lblInstruction);
    fBody = new QWidget(this);
    // Hidden until a derived dialog has content to show, so the plain ones consist of instruction
    // and buttons.
    fBody->hide();
    pnlButtons = new QWidget(this);
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(8, 8, 8, 0);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(pnlInstructions, 1);
    main->addWidget(fBody);
    main->addWidget(pnlButtons);
    resize(380, 200);
}

TQMVButtonHandler* Tdlg_Digitizer_Base::ButtonHandler() const
{
    // Handler and resolution live in the interface, not in the dialog. Without an interface the
    // getters answer null or 0 and the setters drop their value.
    return fTabletInterface ? fTabletInterface->ButtonHandler() : nullptr;
}

void Tdlg_Digitizer_Base::SetButtonHandler(TQMVButtonHandler* handler)
{
    if (fTabletInterface)
        fTabletInterface->SetButtonHandler(handler);
}

int Tdlg_Digitizer_Base::Resolution() const { return fTabletInterface ? fTabletInterface->Resolution() : 0; }

void Tdlg_Digitizer_Base::SetResolution(int value)
{
    if (fTabletInterface)
        fTabletInterface->SetResolution(value);
}

QString Tdlg_Digitizer_Base::Instruction() const { return lblInstruction->text(); }

void Tdlg_Digitizer_Base::SetInstruction(const QString& text) { lblInstruction->setText(text); }

void Tdlg_Digitizer_Base::showEvent(QShowEvent* event)
{
    TdlgBase::showEvent(event);
    // A dialog can be shown more than once before it closes. Borrowing again would save the
    // dialog's own callback as the old one, and done could no longer restore the window's.
    if (fBorrowed)
        return;
    // Runs before the callback is taken, so a derived dialog has its instruction and handlers in
    // place when the first packet arrives. It also runs without a tablet.
    FormShow();
    if (!fTabletInterface)
        return;
    fBorrowed = true;
    fOldDigitizerButton = fTabletInterface->OnDigitizerButton;
    fTabletInterface->OnDigitizerButton = [this](const TMyPacket& p, bool moved, std::int32_t action,
                                                 std::int32_t last, std::int32_t button, TQMVTabletInterface*) {
        TabletInterfaceDigitizerButton(p, moved, action, last, button);
    };
    try {
        fTabletInterface->OpenTablet();
    } catch (const std::exception& e) {
        // The dialog stays open after a failure and still counts as borrowing, so done restores
        // the callback.
        gv::userInterface().showException(e.what());
    }
}

void Tdlg_Digitizer_Base::done(int r)
{
    if (fBorrowed && fTabletInterface) {
        fBorrowed = false;
        // Restored before the closing calls, so an exception from them cannot leave the window
        // without its handler.
        fTabletInterface->OnDigitizerButton = fOldDigitizerButton;
        try {
            // A tablet unplugged meanwhile has no context left to close.
            if (fTabletInterface->LibHandle() != 0) {
                fTabletInterface->CloseTablet();
                fTabletInterface->CloseTabletContext();
            }
        } catch (const std::exception& e) {
            gv::userInterface().showException(e.what());
        }
    }
    TdlgBase::done(r);
}

TQMVRealPoint Tdlg_Digitizer_Base::TakePoint(const TMyPacket& packet)
{
    // The next point counts only once the puck has moved on from this one.
    if (fTabletInterface)
        fTabletInterface->setOld(packet.pkX, packet.pkY);
    return RealPoint(packet.pkX, packet.pkY);
}

// ---- register ----

namespace {

QString cornerInstruction(const char* corner)
{
    return QStringLiteral("Please locate the drawing on the digitizer using the borders of the drawing.\n\n"
                          "Digitize the %1 corner of the drawing border.")
        .arg(QLatin1String(corner));
}

} // namespace

TdlgRegister_1::TdlgRegister_1(QWidget* parent) : Tdlg_Digitizer_Base(parent)
{
    setObjectName(QStringLiteral("dlgRegister_1"));
    setWindowTitle(QStringLiteral("Register Drawing"));
    // The third press closes the dialog by itself, which leaves Cancel as the only button.
    btnOK->hide();
}

void TdlgRegister_1::FormShow() { SetInstruction(cornerInstruction("upper left")); }

void TdlgRegister_1::TabletInterfaceDigitizerButton(const TMyPacket& MyPacket, bool bMoved, std::int32_t Action,
                                                    std::int32_t, std::int32_t)
{
    if (!IsPointPress(bMoved, Action))
        return;
    // The presses give the upper-left, lower-left and lower-right corners, the order in which
    // RegisterDrawing takes its arguments. A press that IsPointPress rejects leaves the state
    // alone.
    switch (fState) {
    case 0:
        fRegisterPoint0 = TakePoint(MyPacket);
        SetInstruction(cornerInstruction("lower left"));
        fState = 1;
        break;
    case 1:
        fRegisterPoint1 = TakePoint(MyPacket);
        SetInstruction(cornerInstruction("lower right"));
        fState = 2;
        break;
    // Handles state 2, the last corner.
    default:
        fRegisterPoint2 = TakePoint(MyPacket);
        fState = 3;
        done(mrOk);
        break;
    }
}

TdlgRegister_2::TdlgRegister_2(QWidget* parent) : Tdlg_Digitizer_Base(parent)
{
    setObjectName(QStringLiteral("dlgRegister_2"));
    setWindowTitle(QStringLiteral("Align Drawing"));
    btnOK->hide();
}

namespace {
const char* const alignIntro = "Please digitize two points common to all drawings.For example, two diagonally opposite "
                               "corners fo the project boundary.\n\n";
}

void TdlgRegister_2::FormShow() { SetInstruction(QString::fromLatin1(alignIntro) + "Digitize the first point."); }

void TdlgRegister_2::TabletInterfaceDigitizerButton(const TMyPacket& MyPacket, bool bMoved, std::int32_t Action,
                                                    std::int32_t, std::int32_t)
{
    if (!IsPointPress(bMoved, Action))
        return;
    if (fState == 0) {
        fRegisterPoint0 = TakePoint(MyPacket);
        SetInstruction(QString::fromLatin1(alignIntro) + "Digitize the second point.");
        fState = 1;
        return;
    }
    // The points are not compared here; AlignDrawing refuses a horizontal pair after the dialog
    // has closed.
    fRegisterPoint1 = TakePoint(MyPacket);
    fState = 2;
    done(mrOk);
}

// ---- scale ----

TdlgScale_2::TdlgScale_2(QWidget* parent) : Tdlg_Digitizer_Base(parent)
{
    setObjectName(QStringLiteral("dlgScale_2"));
    setWindowTitle(QStringLiteral("Scale Drawing"));
    btnOK->hide();
    // Stays off until two points are taken and the distance is above zero; UpdateOK decides.
    btnOK->setEnabled(false);

    pnlCalc = body();
    pnlDistance = new QWidget(pnlCalc);
    auto* distanceLabel = new QLabel(QStringLiteral("&Distance:"), pnlDistance);
    numDistance = new QDoubleSpinBox(pnlDistance);
    // Zero stands for a distance not yet entered, and UpdateOK does not accept it.
    numDistance->setRange(0.0, 1e9);
    numDistance->setDecimals(3);
    distanceLabel->setBuddy(numDistance);
    auto* distanceRow = new QHBoxLayout(pnlDistance);
    distanceRow->setContentsMargins(0, 0, 0, 0);
    distanceRow->addWidget(distanceLabel);
    distanceRow->addWidget(numDistance, 1);

    pnlFraction = new QWidget(pnlCalc);
    auto* fractionLabel = new QLabel(QStringLiteral("&Fraction calculator:"), pnlFraction);
    numNumerator = new QSpinBox(pnlFraction);
    numNumerator->setRange(0, 9999);
    numNumerator->setAccessibleName(QStringLiteral("Numerator"));
    fractionLabel->setBuddy(numNumerator);
    auto* slash = new QLabel(QStringLiteral("/"), pnlFraction);
    numDenominator = new QSpinBox(pnlFraction);
    numDenominator->setRange(0, 9999);
    // With 12 as the denominator the numerator reads as inches of a foot: 6 / 12 adds 0.5.
    numDenominator->setValue(12);
    numDenominator->setAccessibleName(QStringLiteral("Denominator"));
    auto* fractionRow = new QHBoxLayout(pnlFraction);
    fractionRow->setContentsMargins(0, 0, 0, 0);
    fractionRow->addWidget(fractionLabel);
    fractionRow->addWidget(numNumerator);
    fractionRow->addWidget(slash);
    fractionRow->addWidget(numDenominator);
    fractionRow->addStretch();

    auto* calc = new QVBoxLayout(pnlCalc);
    calc->addWidget(pnlDistance);
    calc->addWidget(pnlFraction);

    connect(numNumerator, &QSpinBox::valueChanged, this, &TdlgScale_2::numNumeratorChange);
    connect(numDistance, &QDoubleSpinBox::valueChanged, this, &TdlgScale_2::UpdateOK);
    // OK computes the scale first; the base's own handler closes afterwards.
    disconnect(btnOK, &QPushButton::clicked, nullptr, nullptr);
    // Has to follow the disconnect, which drops every receiver of clicked. The button then closes
    // the dialog only through btnOKClick, once the scale is valid.
    connect(btnOK, &QPushButton::clicked, this, &TdlgScale_2::btnOKClick);
}

// The interface's units take precedence; fUnits answers only when there is no interface.
int TdlgScale_2::GetUnits() const { return TabletInterface() ? TabletInterface()->Units() : fUnits; }

void TdlgScale_2::SetUnits(int units)
{
    fUnits = units;
    if (TabletInterface())
        TabletInterface()->SetUnits(units);
}

void TdlgScale_2::FormShow()
{
    SetInstruction(QStringLiteral("Please digitize two points a known distance apart."));
    pnlCalc->hide();
}

void TdlgScale_2::TabletInterfaceDigitizerButton(const TMyPacket& MyPacket, bool bMoved, std::int32_t Action,
                                                 std::int32_t, std::int32_t)
{
    // Presses after the second point are ignored, so the points stay fixed while the distance is
    // typed.
    if (!IsPointPress(bMoved, Action) || fState >= 2)
        return;
    if (fState == 0) {
        fScalePoint0 = TakePoint(MyPacket);
        fState = 1;
        return;
    }
    // Read straight from the packet because this point may still be turned down; TakePoint would
    // already mark its position as used.
    const TQMVRealPoint second = RealPoint(MyPacket.pkX, MyPacket.pkY);
    if (gv::tablet::PointDistance(fScalePoint0, second) == 0.0) {
        // No distance between the points gives no scale: take another.
        gv::MessageBoxRequest box;
        box.icon = gv::MsgIcon::Warning;
        box.title = "Scale Drawing";
        box.text = "The second point lies on the first. Digitize a second point a known distance from the first.";
        gv::userInterface().messageBox(box);
        // fState stays 1, so the first point is kept and the next press is tried as the second.
        return;
    }
    fScalePoint1 = TakePoint(MyPacket);
    fState = 2;
    // Units other than 2 count as feet, the same split ScaleFromPoints makes when it multiplies by
    // 12 or 100.
    const bool feet = GetUnits() != 2;
    SetInstruction(QStringLiteral("Enter the distance in ") + (feet ? "feet." : "meters."));
    pnlCalc->show();
    pnlFraction->setVisible(feet);
    btnOK->show();
    btnOK->setDefault(true);
    UpdateOK();
    try {
        if (TabletInterface()) {
            // No more points are needed, so the tablet is closed ahead of the dialog. fBorrowed
            // stays set, and done still puts the callback back.
            TabletInterface()->CloseTablet();
            TabletInterface()->CloseTabletContext();
        }
    } catch (const std::exception& e) {
        gv::userInterface().showException(e.what());
    }
    numDistance->setFocus();
}

void TdlgScale_2::numNumeratorChange()
{
    // A zero denominator leaves the typed distance as it is.
    if (numDenominator->value() == 0)
        return;
    // Only the fraction is replaced: 25.25 with 6 / 12 becomes 25.5, and 9 / 12 after that gives
    // 25.75. The box keeps three decimals, so 1 / 3 is entered as 0.333. Changing the denominator
    // alone does not start the calculation.
    const double whole = std::trunc(numDistance->value());
    numDistance->setValue(whole + static_cast<double>(numNumerator->value()) / numDenominator->value());
}

void TdlgScale_2::UpdateOK()
{
    btnOK->setEnabled(fState >= 2 && numDistance->value() > 0.0);
}

void TdlgScale_2::btnOKClick()
{
    const double factor = TabletInterface() ? TabletInterface()->GetTabletFactor() : 1.0;
    // Without an interface Resolution answers 0, which makes the scale invalid and keeps the
    // dialog open.
    const gv::tablet::DigitizedScale scale = gv::tablet::ScaleFromPoints(
        GetUnits(), numDistance->value(), fScalePoint0, fScalePoint1, factor, Resolution());
    if (!scale.valid) {
        UpdateOK();
        return;
    }
    // Stored before done, because the caller reads both after the modal run returns.
    fFactor = scale.factor;
    fScale = QString::fromStdString(scale.name);
    done(mrOk);
}

// ---- command template ----

TdlgLocateTemplate::TdlgLocateTemplate(QWidget* parent) : Tdlg_Digitizer_Base(parent)
{
    setObjectName(QStringLiteral("dlgLocateTemplate"));
    setWindowTitle(QStringLiteral("Locate Command Template"));
    btnOK->hide();
    // Both layouts ask for a lower-left corner first and an upper-right one second; only the
    // buttons named differ.
    fRegisterMsg1Horiz = QStringLiteral("Please digitize the lower left corner of the \"Stop Digitizing\" button.");
    fRegisterMsg2Horiz = QStringLiteral("Please digitize the upper right corner of the numeric pad \"-\" button.");
    fRegisterMsg1Vert = QStringLiteral("Please digitize the lower left corner of the numeric pad \"0\" button.");
    fRegisterMsg2Vert = QStringLiteral("Please digitize the upper right corner of the \"Save\" button.");
}

void TdlgLocateTemplate::FormShow()
{
    // The template being located must not swallow the packets.
    if (TabletInterface()) {
        fOldOnTestCommand = TabletInterface()->OnTestCommand;
        TabletInterface()->OnTestCommand = nullptr;
        // The flag, not the saved handler, tells done that there is something to give back, since
        // the saved handler may itself be empty.
        fTookTestCommand = true;
    }
    SetInstruction(fVerticalTemplate ? fRegisterMsg1Vert : fRegisterMsg1Horiz);
}

void TdlgLocateTemplate::TabletInterfaceDigitizerButton(const TMyPacket& MyPacket, bool bMoved, std::int32_t Action,
                                                        std::int32_t, std::int32_t)
{
    if (!IsPointPress(bMoved, Action))
        return;
    if (fState == 0) {
        fLocatePoint0 = TakePoint(MyPacket);
        // The layout is read again for each message, so fVerticalTemplate has to be set before the
        // dialog runs.
        SetInstruction(fVerticalTemplate ? fRegisterMsg2Vert : fRegisterMsg2Horiz);
        fState = 1;
        return;
    }
    fLocatePoint1 = TakePoint(MyPacket);
    fState = 2;
    done(mrOk);
}

void TdlgLocateTemplate::done(int r)
{
    // Runs for OK and Cancel alike. Clearing the flag afterwards keeps a second call from
    // overwriting a handler set in the meantime.
    if (fTookTestCommand && TabletInterface())
        TabletInterface()->OnTestCommand = fOldOnTestCommand;
    fTookTestCommand = false;
    Tdlg_Digitizer_Base::done(r);
}
