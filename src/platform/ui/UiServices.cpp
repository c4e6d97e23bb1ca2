/*
 * Hands out the process-wide user interface and help: an object put in place by a setter wins,
 * otherwise a Qt one is built on first use.
 */
#include "platform/ui/UiServices.h"

#include "platform/ui/HelpWindow.h"
#include "platform/ui/QtUserInterface.h"

namespace gv {

namespace {
IUserInterface* g_ui = nullptr;
IHelp* g_help = nullptr;
} // namespace

IUserInterface& userInterface()
{
    if (g_ui)
        return *g_ui;
    static QtUserInterface qtUi;
    return qtUi;
}

void setUserInterface(IUserInterface* ui)
{
    g_ui = ui;
}

IHelp& help()
{
    if (g_help)
        return *g_help;
    static QtHelp qtHelp;
    return qtHelp;
}

void setHelp(IHelp* h)
{
    g_help = h;
}

} // namespace gv
