/*
 * Runs a puck dialog for each placement command and, once it closes with mrOk, hands the digitized
 * points to the registration functions, which write into the header and info held here by
 * reference. A command builds its dialog, prepares it with the window's settings, runs it through
 * RunDialog and then judges the result. A placement that the geometry refuses is shown as a
 * warning and answered false, just as a cancel is.
 */
#include "digitizing/DrawingPlacement.h"

#include "digitizing/DrawingRegistration.h"
#include "platform/core/IUserInterface.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/UiServices.h"

namespace {

gv::MsgButton ask(gv::MsgIcon icon, const char* title, const char* text, gv::MsgButtons buttons)
{
    gv::MessageBoxRequest box;
    box.icon = icon;
    box.title = title;
    box.text = text;
    box.buttons = buttons;
    return gv::userInterface().messageBox(box);
}

} // namespace

void TDrawingPlacement::Prepare(Tdlg_Digitizer_Base& dialog, const TPuckDialogSettings& settings,
                                const char* section) const
{
    if (settings.font)
        dialog.setFont(*settings.font);
    // The tablet goes in before the button handler, because the dialog passes the handler on to
    // its tablet interface and drops it while it has none.
    dialog.SetINIFile(settings.iniFile);
    dialog.SetINISection(QString::fromLatin1(section));
    dialog.setHelpContext(settings.helpContext);
    dialog.setHelpFile(gv::helpIndexFile());
    dialog.SetTabletInterface(settings.tablet);
    if (settings.buttons)
        dialog.SetButtonHandler(settings.buttons);
}

bool TDrawingPlacement::PositionDrawing(const TPuckDialogSettings& settings)
{
    // A drawing that is not aligned skips the question. Any answer but Yes stops before a dialog
    // is built.
    if (gv::tablet::IsAligned(fInfo) &&
        ask(gv::MsgIcon::Warning, "Use Alignment",
            "Positioning the drawing on the digitizer is not necessary. The drawing has been aligned. Use the "
            "alignment points to align the drawing to it's original location. Positioning the drawing will reset "
            "the alignment information. \n\nContinue with positioning the drawing?\n\nPress No to stop. Press Yes "
            "to continue.",
            gv::MsgButton::Yes | gv::MsgButton::No) != gv::MsgButton::Yes)
        return false;
    TdlgRegister_1 dialog(settings.parent);
    Prepare(dialog, settings, "Register Dialog");
    if (RunDialog(dialog) != mrOk)
        return false;
    // A cancel returns before this line, so the flag then still describes the previous completed
    // positioning.
    fFirstPositioned = false;
    const auto registered =
        gv::tablet::RegisterDrawing(fHeader, dialog.fRegisterPoint0, dialog.fRegisterPoint1, dialog.fRegisterPoint2);
    fFirstPositioned = registered == gv::tablet::RegisterResult::FirstPositioned;
    if (registered == gv::tablet::RegisterResult::Refused) {
        ask(gv::MsgIcon::Warning, "Register Drawing",
            "Two corners of the drawing border lie on the same spot. Position the drawing again.", gv::MsgButton::Ok);
        return false;
    }
    // Reached only after a successful registration; the old alignment points belong to the
    // placement just replaced.
    gv::tablet::ResetAlignment(fInfo);
    return true;
}

bool TDrawingPlacement::AlignDrawing(const TPuckDialogSettings& settings)
{
    TdlgRegister_2 dialog(settings.parent);
    Prepare(dialog, settings, "Alignment Dialog");
    if (RunDialog(dialog) != mrOk)
        return false;
    // Recorded and Aligned both count as success, so the first sheet answers true although only
    // its points were stored.
    if (gv::tablet::AlignDrawing(fHeader, fInfo, dialog.fRegisterPoint0, dialog.fRegisterPoint1) ==
        gv::tablet::AlignResult::HorizontalLine) {
        ask(gv::MsgIcon::Warning, "Alignment Error", "Alignment points can not be on a horizontal line.",
            gv::MsgButton::Ok);
        return false;
    }
    return true;
}

int TDrawingPlacement::DigitizeScale(const TPuckDialogSettings& settings, int& units, QString& scale, double& factor)
{
    TdlgScale_2 dialog(settings.parent);
    Prepare(dialog, settings, "Scale Dialog");
    // Follows Prepare so that the units also reach the tablet interface, whose value GetUnits
    // prefers.
    dialog.SetUnits(units);
    const int result = RunDialog(dialog);
    if (result == mrOk) {
        units = dialog.GetUnits();
        scale = dialog.fScale;
        factor = dialog.fFactor;
    }
    return result;
}
