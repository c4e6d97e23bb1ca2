// The command template of the digitizing window: its creation, its commands
// bound to the take-off actions, the Command Template menu, its settings,
// and elevation entry from the template's keypad and from the puck.

#include "frmEarth_Main.h"

#include "dialogframework/PosSaver.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "digitizing/qmv_Template_Dirt.h"
#include "digitizing/qmvbutton.h"
#include "digitizing/tablet_if.h"
#include "drawing/QMVPanZoom.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/TakeoffPage.h"
#include "platform/ui/GuardedCall.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <cmath>

namespace {

// The 'f' format never switches to an exponent, and the clamp keeps the decimals within 0 to 15:
// 101.5 with 2 decimals gives "101.50", and a negative count gives no decimals at all.
QString FixedElevation(double value, int decimals)
{
    return QString::number(value, 'f', std::clamp(decimals, 0, 15));
}

// The edit gets a full keystroke instead of a changed text, so its own caret and selection
// handling applies: a digit replaces selected text, otherwise it goes in at the caret. sendEvent
// delivers before it returns and takes no ownership, which is why both events can live on the
// stack.
void SendKey(QLineEdit* edit, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &release);
}

// A key code of the template's keypad as the edit takes it.
void SendKeyCode(QLineEdit* edit, std::int32_t keyCode)
{
    // Backspace and End have no character and are sent as keys alone. Codes 33 to 126 are sent
    // with their own character, so 48 types "0"; for digits and punctuation the Qt key value
    // equals the character code. Code 35 is taken by End, so "#" cannot be typed this way, and
    // other codes, 13 among them, are dropped.
    switch (keyCode) {
    case 8:
        SendKey(edit, Qt::Key_Backspace);
        break;
    case 35:
        SendKey(edit, Qt::Key_End);
        break;
    default:
        if (keyCode > 32 && keyCode < 127)
            SendKey(edit, keyCode, QString(QChar(keyCode)));
        break;
    }
}

} // namespace

// The tablet interface must exist before this runs. The button handler is made first because the
// template interface is given it, and the handler and the tablet interface are each told of the
// other. The position saver's hooks are set at the end, when the template interface they use is
// there.
void TfrmEarthMain::CreateTemplate()
{
    ButtonHandler = new TQMVButtonHandler_Dirt(this);
    ButtonHandler->SetINIFile(IniFile());
    ButtonHandler->SetUseRegistry(false);
    ButtonHandler->setFont(font());
    ButtonHandler->SetTabletInterface(TabletInterface);
    TabletInterface->SetButtonHandler(ButtonHandler);
    if (TabletInterface->LibHandle() != 0)
        ButtonHandler->LoadButtonInfo();

    auto* t = TemplateInterface = new TQMVTemplateInterfaceDirt(this);
    t->SetINISection(QStringLiteral("Locate Template"));
    t->SetINIFile(IniFile());
    t->SetUseRegistry(false);
    t->SetButtonHandler(ButtonHandler);
    t->SetTabletInterface(TabletInterface);
    t->RegisterMsg1Horiz = QStringLiteral("Please digitize the lower left corner of the \"Stop Digitizing\" button.");
    t->RegisterMsg2Horiz = QStringLiteral("Please digitize the upper right corner of the numeric pad \"-\" button.");
    t->RegisterMsg1Vert = QStringLiteral("Please digitize the lower left corner of the numeric pad \"0\" button.");
    t->RegisterMsg2Vert = QStringLiteral("Please digitize the upper right corner of the \"Save\" button.");

    // Every command runs as its menu action would, never throwing into the tablet's call.
    const auto action = [this](QAction* a) {
        // The returned closure outlives this call, so it holds the action's pointer by value.
        // trigger() does nothing on a disabled action, so a template command obeys the same
        // enabling as the menu.
        return [this, a] { gv::guardedCall([&] { a->trigger(); }); };
    };
    TMainMenus& m = Menus();
    t->OnStopDigitizing = action(m.actStopTakeoff);
    t->OnDeleteLastPoint = action(m.actDeleteLastPoint);
    t->OnProjectBoundary = action(m.actProjectBoundary);
    t->OnTopsoilStrip = action(m.actTopsoilStrip);
    t->OnTopsoilRespread = action(m.actTopsoilRespread);
    t->OnContourLine = action(m.actContourLine);
    t->OnPointElevation = action(m.actPointElevation);
    t->OnAreaElevation = action(m.actAreaElevation);
    t->OnIncreaseElevation = action(m.actIncreaseElevation);
    t->OnDecreaseElevation = action(m.actDecreaseElevation);
    t->OnSaveFile = action(m.actProjSave);
    t->OnInclude = action(m.actInclude);
    t->OnExclude = action(m.actExclude);
    t->OnExisting = action(m.actExisting);
    t->OnProposed = action(m.actProposed);
    t->OnSelect = [this] { gv::guardedCall([&] { TemplateInterfaceSelect(); }); };
    t->OnSetElevation = [this] { gv::guardedCall([&] { TemplateInterfaceSetElevation(); }); };
    t->OnNumericPad = [this](std::int32_t key) { gv::guardedCall([&] { TemplateInterfaceNumericPad(key); }); };

    TabletInterface->OnTestCommand = [this](const TMyPacket& packet, bool changed, bool& isCommand,
                                            TQMVTabletInterface*) {
        // Set before the guarded call, so the flag has a definite value even if that call ends
        // early with an exception.
        isCommand = false;
        gv::guardedCall([&] { TabletInterfaceTestCommand(packet, changed, isCommand); });
    };
    BindTemplateMenu();
    // Each assignment sets the whole hook, so the form's own step has to be called from here along
    // with the template's and the plan's.
    FormPosSaver1()->Restoring = [this](TQMVSaver*) {
        FormPosSaver1Restoring();
        TemplateSettingsRestoring();
        PlanSettingsRestoring();
    };
    FormPosSaver1()->Saving = [this](TQMVSaver*) {
        FormPosSaver1Saving();
        TemplateSettingsSaving();
        PlanSettingsSaving();
    };
}

void TfrmEarthMain::BindTemplateMenu()
{
    TMainMenus& m = Menus();
    // The ticks are read from the template interface at each opening, because locating and
    // restoring also change its state. Capturing m by reference refers to the menus object itself,
    // not to the local name, so it holds after this method returns.
    connect(m.mnuOptCommandTemplate, &QMenu::aboutToShow, this, [this, &m] {
        m.mnuOptCommandTemplateVertical->setCheckable(true);
        m.mnuOptCommandTemplateHorizontal->setCheckable(true);
        m.mnuOptCommandTemplateVertical->setChecked(TemplateInterface->VerticalTemplate());
        m.mnuOptCommandTemplateHorizontal->setChecked(!TemplateInterface->VerticalTemplate());
        // The two enabling items exclude each other: a template that is on because the tablet is
        // open under the other item does not tick this one.
        m.mnuOptCommandTemplateEnabled->setChecked(TemplateInterface->Enabled() &&
                                                   !m.mnuOptCommandTemplateEnableWhile->isChecked());
    });
    m.commands->bind(m.mnuOptCommandTemplateHorizontal, [this] { RunGuarded([&] { LocateTemplate(false); }); });
    m.commands->bind(m.mnuOptCommandTemplateVertical, [this] { RunGuarded([&] { LocateTemplate(true); }); });
    m.commands->bind(m.mnuOptCommandTemplateEnableWhile, [this, &m] {
        // The item ticks itself when triggered.
        TemplateInterface->SetEnabled(false);
        // The template has just been switched off, so unticking the item leaves it off. Ticking it
        // makes the template follow whether the tablet is open at this moment.
        if (m.mnuOptCommandTemplateEnableWhile->isChecked())
            TemplateInterface->SetEnabled(TabletInterface->TabletOpen());
    });
    m.commands->bind(m.mnuOptCommandTemplateEnabled, [this, &m] {
        m.mnuOptCommandTemplateEnableWhile->setChecked(false);
        TemplateInterface->SetUseTabletInterface(true);
        // The new state is the opposite of the interface's own, not of the tick, and the tick is
        // then set from the result so that the two cannot drift apart.
        TemplateInterface->SetEnabled(!TemplateInterface->Enabled());
        m.mnuOptCommandTemplateEnabled->setChecked(TemplateInterface->Enabled());
    });
}

// The tablet interface, the font and the dialog runner are handed over before each locating run.
// PositionTemplate is called only after a successful run, to apply the corners found.
void TfrmEarthMain::LocateTemplate(bool vertical)
{
    if (!TabletReadyFor(tr("Locating the command template")))
        return;
    TemplateInterface->SetTabletInterface(TabletInterface);
    TemplateInterface->setFont(font());
    TemplateInterface->RunDialog = RunPuckDialog;
    if (TemplateInterface->LocateCommandTemplate(vertical))
        PositionTemplate();
}

// Applies the orientation and corners the interface already holds, together with the two menu
// ticks. Without a library handle nothing is changed.
void TfrmEarthMain::PositionTemplate()
{
    if (!fLibHandle)
        return;
    TMainMenus& m = Menus();
    TQMVTemplateInterfaceDirt& t = *TemplateInterface;
    const bool enabled = m.mnuOptCommandTemplateEnabled->isChecked();
    t.PositionCommandTemplate(t.VerticalTemplate(), enabled, t.LowerLeft(), t.UpperRight());
    const bool whileDigitizing = m.mnuOptCommandTemplateEnableWhile->isChecked();
    // The positioning call is given only the plain tick, so the other rule is added afterwards.
    // With "while digitizing" ticked and the tablet open, the call gets false and this line then
    // switches the template on.
    t.SetEnabled(enabled || (whileDigitizing && TabletInterface->TabletOpen()));
}

void TfrmEarthMain::TemplateSettingsRestoring()
{
    TFormPosSaver& s = *FormPosSaver1();
    TMainMenus& m = Menus();
    TQMVTemplateInterfaceDirt& t = *TemplateInterface;
    // The names here must match those in TemplateSettingsSaving. A corner coordinate that was
    // never stored comes back as -1, the mark of a template not located.
    const bool vertical = s.restoreBool(QStringLiteral("Vertical Template"), false);
    const TQMVRealPoint lowerLeft{double(s.restoreInteger(QStringLiteral("Template Left"), -1)),
                                  double(s.restoreInteger(QStringLiteral("Template Bottom"), -1))};
    const TQMVRealPoint upperRight{double(s.restoreInteger(QStringLiteral("Template Right"), -1)),
                                   double(s.restoreInteger(QStringLiteral("Template Top"), -1))};
    const bool whileDigitizing = s.restoreBool(QStringLiteral("Template Enabled while Digitizing"), false);
    m.mnuOptCommandTemplateEnableWhile->setChecked(whileDigitizing);
    // The "while digitizing" setting wins: when it is on, the plain setting is not even read, and
    // both ticks can never be restored together.
    m.mnuOptCommandTemplateEnabled->setChecked(!whileDigitizing &&
                                               s.restoreBool(QStringLiteral("Template Enabled"), false));
    t.SetEnabled(false);
    t.PositionCommandTemplate(vertical, false, lowerLeft, upperRight);
    // The stored corners are the located ones: a card never located stays so.
    if (lowerLeft.X == -1 || lowerLeft.Y == -1 || upperRight.X == -1 || upperRight.Y == -1) {
        // One missing coordinate voids both corners. A left of 500 with a bottom of -1 becomes
        // (-1, -1) for each corner, and saving then writes -1 four times.
        t.SetLowerLeft({-1, -1});
        t.SetUpperRight({-1, -1});
    }
    // Runs last because it reads the ticks and corners set above. If it returns early for want of
    // a library handle, the template stays switched off.
    PositionTemplate();
}

void TfrmEarthMain::TemplateSettingsSaving()
{
    TFormPosSaver& s = *FormPosSaver1();
    TMainMenus& m = Menus();
    const TQMVTemplateInterfaceDirt& t = *TemplateInterface;
    const bool whileDigitizing = m.mnuOptCommandTemplateEnableWhile->isChecked();
    s.saveBool(QStringLiteral("Vertical Template"), t.VerticalTemplate());
    // Corners are stored as whole numbers, rounded to the nearest: 1234.6 is kept as 1235. The -1
    // of an unlocated corner survives the round trip unchanged.
    s.saveInteger(QStringLiteral("Template Left"), int(std::lround(t.LowerLeft().X)));
    s.saveInteger(QStringLiteral("Template Bottom"), int(std::lround(t.LowerLeft().Y)));
    s.saveInteger(QStringLiteral("Template Right"), int(std::lround(t.UpperRight().X)));
    s.saveInteger(QStringLiteral("Template Top"), int(std::lround(t.UpperRight().Y)));
    s.saveBool(QStringLiteral("Template Enabled while Digitizing"), whileDigitizing);
    // A template that is on only because the tablet is open must not be stored as permanently
    // enabled.
    s.saveBool(QStringLiteral("Template Enabled"), t.Enabled() && !whileDigitizing);
}

void TfrmEarthMain::TabletInterfaceTestCommand(const TMyPacket& packet, bool changed, bool& isCommand)
{
    isCommand = false;
    // With no template or a disabled one the flag stays false, so the packet is not taken as a
    // command.
    if (TemplateInterface && TemplateInterface->Enabled())
        TemplateInterface->IsCommand(packet, changed, isCommand);
}

void TfrmEarthMain::TemplateInterfaceSelect() { ToggleSelectMode(); }

void TfrmEarthMain::TemplateInterfaceSetElevation()
{
    // Copying an area ends even when the mode turns out below to accept no elevation.
    EndCopyArea();
    const TTakeoffMode mode = TakeoffMode();
    switch (mode) {
    case tm_ContourLine:
    case tm_PointElev:
    case tm_AreaElev:
    case tm_SetElev:
    case tm_Trench:
        break;
    default:
        return;
    }
    QLineEdit* edit = TakeoffPage()->edtElevation();
    // Already in elevation entry, the command starts the entry over: the typed text gives way to
    // the current elevation and the mode stays as it is.
    if (mode == tm_SetElev) {
        edit->setText(FixedElevation(fElevation, fNumberDecimals_L));
    } else {
        // An area or trench goes on at the new elevation; a contour ends.
        if (mode != tm_AreaElev && mode != tm_Trench)
            CloseCurrentObject();
        SetTakeoffMode(tm_SetElev);
    }
    edit->setFocus();
    // With everything selected, the first digit from the keypad or puck replaces the old elevation
    // instead of being added to it.
    edit->selectAll();
}

// Keeps what the entry needs to finish or be undone: the mode to go back to, and the text that
// puck button 12 puts back. Tracing is off during the entry, and EndSetElevation decides whether
// it comes on again.
void TfrmEarthMain::ElevationEntryBegins(TTakeoffMode from)
{
    fTakeoffState->SetOldMode(from);
    fOldElevation = TakeoffPage()->edtElevation()->text();
    TabletInterface->SetAllowTrace(false);
}

void TfrmEarthMain::TemplateInterfaceNumericPad(std::int32_t keyCode) { fTakeoffState->Tool().Keypad(keyCode); }

void TfrmEarthMain::ElevationKeypad(std::int32_t keyCode)
{
    // Enter ends the entry and must be caught here, since SendKeyCode drops codes below 33 other
    // than backspace.
    if (keyCode == 13) {
        EndSetElevation();
        return;
    }
    SendKeyCode(TakeoffPage()->edtElevation(), keyCode);
}

// Does nothing outside elevation entry, so a stray Enter cannot bring back an old mode. The edit
// is announced before the mode changes, so a directly connected slot still runs in tm_SetElev.
void TfrmEarthMain::EndSetElevation()
{
    if (TakeoffMode() != tm_SetElev)
        return;
    emit TakeoffPage()->elevationEdited();
    SetTakeoffMode(fTakeoffState->OldMode());
    // Asks for the mode after it has been put back: tracing is allowed in every mode but point
    // elevation.
    TabletInterface->SetAllowTrace(TakeoffMode() != tm_PointElev);
}

void TfrmEarthMain::DoSetElevationKey(std::int32_t action, std::int32_t buttonNo)
{
    if (action == daNoAction)
        return;
    QLineEdit* edit = TakeoffPage()->edtElevation();
    // Buttons 0 to 9 type their own digit: button 7 gives '0' + 7 = 55, the code of "7".
    if (buttonNo >= 0 && buttonNo <= 9) {
        SendKeyCode(edit, '0' + buttonNo);
    } else if (buttonNo == 10) {
        // The sign change works on fElevation and rewrites the text from it: 12.5 with two
        // decimals becomes "-12.50".
        fElevation = -fElevation;
        edit->setText(FixedElevation(fElevation, fNumberDecimals_L));
        SendKey(edit, Qt::Key_End);
    } else if (buttonNo == 11) {
        SendKeyCode(edit, 8);
    } else if (buttonNo == 12) {
        // Puts back the text saved when the entry began and selects it, so the next digit starts a
        // new number. The entry itself goes on.
        edit->setText(fOldElevation);
        edit->selectAll();
    } else if (buttonNo == 13) {
        SendKeyCode(edit, '.');
    } else if (buttonNo == 14) {
        SendKeyCode(edit, 35);
    } else if (buttonNo == 15) {
        emit TakeoffPage()->elevationEdited();
        SetTakeoffMode(fTakeoffState->OldMode());
    }
    // Sounds for any action other than daNoAction, also when the button number has no branch
    // above.
    TemplateInterface->PlaySound("SystemAsterisk");
}
