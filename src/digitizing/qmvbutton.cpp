/*
 * Keeps the action and sound of each puck button, stores them in the settings file and supplies
 * the captions and default assignments for setting them up. LoadButtonInfo fills the array that
 * the getters read; when the file has no button section it asks the virtual DefaultActions. The
 * earthwork handler answers that from the tablet in use through RecommendedActions. SaveButtonInfo
 * writes the array back, and SetupButtons runs the setup form.
 */
#include "digitizing/qmvbutton.h"

#include "digitizing/frmBtnSetup_Dirt.h"
#include "platform/core/IUserInterface.h"
#include "platform/core/IniFile.h"
#include "platform/ui/UiServices.h"

#include <algorithm>

namespace gv::tablet {

namespace {

struct ActionItem {
    const char* caption;
    std::int32_t action;
};
// A row's position is the item index that ActionOfItem and ItemOfAction translate. "No Action"
// must stay first, because ItemOfAction starts its search at row 1 and answers 0 when nothing
// matches.
const ActionItem actionItems[] = {
    {"No Action", daNoAction},         {"Point", daPoint},
    {"Toggle Subtype", daToggleSubtype}, {"Stop Digitizing", daStopDigitizing},
    {"New Object", daNewObject},       {"Delete Last Point", daDeleteLastPoint},
    {"Positive/Negative Area", daPositiveNegativeArea}, {"Arc", daArc},
    {"Circle", daCircle3Points},       {"Rectangle", daRectangle},
    {"Popup Menu", daPopupMenu},       {"Increase Elevation", daIncreaseElevation},
    {"Decrease Elevation", daDecreaseElevation}, {"Set Elevation", daSetElevation},
    {"Select Object", daSelect},
};

// The position in these lists is the button number and the value is its action code.
const std::vector<std::int32_t> generalActions = {1, 5, 4, 3, 0, 0, 10, 0, 0, 7, 2, 9, 0, 6, 0, 8};
const std::vector<std::int32_t> gtcoActions = {1, 5, 4, 2, 3, 0, 0, 9, 10, 13, 11, 14, 7, 8, 0, 6};

} // namespace

QStringList ActionItemCaptions()
{
    QStringList captions;
    for (const ActionItem& item : actionItems)
        captions << QString::fromLatin1(item.caption);
    return captions;
}

std::int32_t ActionOfItem(int item)
{
    // An index outside the list, such as -1, gives daNoAction.
    return item >= 0 && item < static_cast<int>(std::size(actionItems)) ? actionItems[item].action : daNoAction;
}

int ItemOfAction(std::int32_t action)
{
    // Item 0 stores "no action"; actions 0 and 12 have no item of their own.
    for (int i = 1; i < static_cast<int>(std::size(actionItems)); ++i)
        if (actionItems[i].action == action)
            return i;
    return 0;
}

QStringList SoundItemCaptions()
{
    return {"No Sound", "Asterisk", "Question", "Hand", "Exit", "Start", "Exclamation", "Default", "WAV File"};
}

std::vector<std::int32_t> RecommendedActions(bool virtualTablet, const std::string& wintabId, int buttons)
{
    std::vector<std::int32_t> list = generalActions;
    // The match is case-sensitive, and it is only used when the tablet is not virtual.
    const bool gtco = wintabId.find("GTCO") != std::string::npos || wintabId.find("Calcomp") != std::string::npos;
    if (virtualTablet) {
        if (buttons == 2)
            list = {1, 2};
        else if (buttons == 3)
            list = {1, 9, 2};
        else if (buttons == 4)
            list = {1, 9, 2, 5};
    } else if (gtco) {
        list = buttons == 3 ? std::vector<std::int32_t>{1, 2, 9} : gtcoActions;
    } else if (buttons == 2) {
        list = {1, 2};
    } else if (buttons == 4) {
        list = {1, 9, 2, 5};
    }
    // Cuts the list to the button count and never lengthens it: 6 buttons on the general list give
    // {1, 5, 4, 3, 0, 0}, a negative count gives an empty list, and 20 buttons still give 16
    // entries.
    const int n = std::clamp(std::min(buttons, 16), 0, static_cast<int>(list.size()));
    list.resize(static_cast<std::size_t>(n));
    return list;
}

QStringList ButtonTabCaptions(bool virtualTablet, int nameSource, int buttons, const QStringList& driverNames)
{
    QStringList tabs;
    if (virtualTablet) {
        static const char* const clicks[] = {"Four",     "Five",     "Six",       "Seven",    "Eight",
                                             "Nine",     "Ten",      "Eleven",    "Twelve",   "Thirteen",
                                             "Fourteen", "Fifteen",  "Sixteen"};
        tabs << "Left Click" << "Right Click";
        if (buttons > 2)
            tabs << "Middle Click";
        // From four buttons on all thirteen further captions are added, so the result holds
        // sixteen whatever the exact count.
        if (buttons >= 4)
            for (const char* c : clicks)
                tabs << QString::fromLatin1(c) + " Click";
        return tabs;
    }
    if (nameSource == 0) {
        // A button the driver has no name for gets an empty caption, which keeps each tab's index
        // equal to its button number.
        for (int b = 0; b < buttons; ++b)
            tabs << (b < driverNames.size() ? driverNames[b] : QString());
        return tabs;
    }
    if (buttons == 2)
        return {"Tip", "Barrel"};
    if (buttons == 3)
        return {"Tip", "Lower Barrel", "Upper Barrel"};
    // Up to 16 buttons are numbered with one hexadecimal digit, so button 10 shows as "A"; with
    // more buttons it shows as "10".
    for (int b = 0; b < buttons; ++b)
        tabs << (buttons <= 16 ? QString::number(b, 16).toUpper() : QString::number(b));
    return tabs;
}

QString CursorTypeCaption(const QString& name, int buttons)
{
    if (name.contains(QLatin1String("button")))
        return name;
    return name + QStringLiteral(" with %1 buttons").arg(buttons);
}

} // namespace gv::tablet

namespace {

const char* const section = "Buttons";

// Builds the entry name shared by loading and saving, for example "Button3_SoundAction". Changing
// it would orphan settings already stored.
std::string key(int button, const char* field) { return "Button" + std::to_string(button) + "_" + field; }

} // namespace

TQMVButtonHandler::TQMVButtonHandler(QObject* owner) : TQMVBaseDlg(owner) { fINISection = section; }

std::int32_t TQMVButtonHandler::getAction(int button) const
{
    return button >= 0 && button < ::ButtonCount ? fButtonInfo[static_cast<std::size_t>(button)].Action : daNone;
}

std::int32_t TQMVButtonHandler::getSoundAction(int button) const
{
    return button >= 0 && button < ::ButtonCount ? fButtonInfo[static_cast<std::size_t>(button)].SoundAction : 0;
}

std::string TQMVButtonHandler::getSound(int button) const
{
    return button >= 0 && button < ::ButtonCount ? fButtonInfo[static_cast<std::size_t>(button)].Sound : std::string();
}

void TQMVButtonHandler::LoadButtonInfo()
{
    // Everything is reset first, so nothing from an earlier load survives the early returns below.
    fButtonInfo = TButtonInfoArray{};
    fSource = 1;
    fVersion = 0;
    if (fINIFile.isEmpty())
        return;
    try {
        const auto ini = gv::IniFile::open(fINIFile.toStdString());
        // A missing section means the buttons were never set up, so the defaults are used. They
        // stay in memory until SaveButtonInfo writes them.
        if (!ini->SectionExists(section)) {
            const std::vector<std::int32_t> actions = DefaultActions();
            for (std::size_t b = 0; b < actions.size() && b < fButtonInfo.size(); ++b)
                fButtonInfo[b].Action = actions[b];
            return;
        }
        fSource = ini->ReadInteger(section, "NameSource", 1);
        fVersion = ini->ReadInteger(section, "Version", 0);
        for (int i = 0; i < ::ButtonCount; ++i) {
            TButtonInfo& e = fButtonInfo[static_cast<std::size_t>(i)];
            // Once the section exists, a missing entry reads as 0 and not as the recommended
            // action.
            e.Action = ini->ReadInteger(section, key(i, "Action"), 0);
            e.SoundAction = ini->ReadInteger(section, key(i, "SoundAction"), 0);
            e.Sound = ini->ReadString(section, key(i, "Sound"), "");
        }
    } catch (const std::exception&) {
        // A damaged settings file: every button does nothing, as if never set up.
        fButtonInfo = TButtonInfoArray{};
    }
}

void TQMVButtonHandler::SaveButtonInfo()
{
    if (fINIFile.isEmpty())
        return;
    try {
        const auto ini = gv::IniFile::open(fINIFile.toStdString());
        ini->WriteInteger(section, "NameSource", fSource);
        ini->WriteInteger(section, "Version", fVersion);
        // Only the buttons in fButtonCount are written, so this loop leaves entries of
        // higher-numbered buttons in the file untouched.
        for (int i = 0; i < std::min(fButtonCount, ::ButtonCount); ++i) {
            const TButtonInfo& e = fButtonInfo[static_cast<std::size_t>(i)];
            ini->WriteInteger(section, key(i, "Action"), e.Action);
            ini->WriteInteger(section, key(i, "SoundAction"), e.SoundAction);
            ini->WriteString(section, key(i, "Sound"), e.Sound);
        }
    } catch (const std::exception& e) {
        // The failure is shown to the user and goes no further; the caller gets no sign of it.
        gv::MessageBoxRequest box;
        box.icon = gv::MsgIcon::Error;
        box.title = "Digitizer Buttons";
        box.text = std::string("The button settings could not be saved.\n") + e.what();
        gv::userInterface().messageBox(box);
    }
}

TQMVButtonHandler_Dirt::TQMVButtonHandler_Dirt(QObject* owner) : TQMVButtonHandler(owner) {}

std::vector<std::int32_t> TQMVButtonHandler_Dirt::DefaultActions() const
{
    // Without a tablet library there is no puck to judge by; the empty list leaves each button as
    // the reset made it.
    if (!fTabletInterface || fTabletInterface->LibHandle() == 0)
        return {};
    // The puck in use: the active cursor type, else the first.
    int cursor = 0;
    const int cursors = fTabletInterface->NumCursors();
    for (int c = 0; c < cursors; ++c)
        if (fTabletInterface->CursorActive(c)) {
            cursor = c;
            break;
        }
    // A reported count of 0 or 1 is raised to 2, and a large one is held to the size of the button
    // table.
    const int buttons = std::clamp(fTabletInterface->NumButtons(cursor), 2, ::ButtonCount);
    return gv::tablet::RecommendedActions(fTabletInterface->VirtualTablet(), fTabletInterface->WintabID().toStdString(),
                                          buttons);
}

int TQMVButtonHandler_Dirt::SetupButtons()
{
    // The local pointer owns the form and destroys it on return. fDialog refers to it only while
    // Execute_Int runs and is cleared before the form goes.
    std::unique_ptr<TfrmBtnSetup_Dirt> form(new TfrmBtnSetup_Dirt(dialogParent()));
    fDialog = form.get();
    form->SetTabletInterface(fTabletInterface);
    const int result = Execute_Int();
    fDialog = nullptr;
    return result;
}
