/*
 * Turns typed text into an optional number with the elevation dialog's parser, adds a
 * greater-than-zero test on top of that, and shows refused values in an error box with a single OK
 * button.
 */
#include "dialogs/DialogInput.h"

#include "dialogs/dlgElevation.h"
#include "platform/core/IUserInterface.h"
#include "platform/ui/UiServices.h"

std::optional<double> ReadNumber(const QString& text)
{
    double v = 0;
    if (!Tdlg_Elevation::ParseElevation(text, v))
        return std::nullopt;
    return v;
}

std::optional<double> ReadPositiveNumber(const QString& text)
{
    const auto v = ReadNumber(text);
    if (!v || *v <= 0)
        return std::nullopt;
    return v;
}

void RefuseInput(const std::string& text)
{
    gv::MessageBoxRequest req;
    req.icon = gv::MsgIcon::Error;
    req.text = text;
    req.buttons = gv::MsgButton::Ok;
    gv::userInterface().messageBox(req);
}
