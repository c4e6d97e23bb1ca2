#include "dialogs/dlgSavePhase.h"
#include "frmEarth_Main.h"
#include "gravelon_version.h"
#include "platform/ui/Application.h"
#include "platform/ui/QtUserInterface.h"
#include "platform/ui/SettingsLocation.h"
#include "platform/ui/UiServices.h"

#include <QStringList>

int main(int argc, char* argv[])
{
    gv::Application app(argc, argv);
    gv::Application::setApplicationName(QStringLiteral("Gravelon"));
    gv::Application::setOrganizationName(QStringLiteral("Hollenbrak"));
    gv::Application::setApplicationVersion(QStringLiteral(GRAVELON_VERSION_STRING));

    if (auto* qtUi = dynamic_cast<gv::QtUserInterface*>(&gv::userInterface()))
        InstallSavePhaseDialog(*qtUi);

    // Without a writable settings file the program runs on defaults (the user is told once).
    const gv::SettingsFile settings = gv::prepareSettingsFile();
    (void)settings;

    // The start-up message opens the command line's project or offers the start-up dialog.
    TfrmEarthMain window(gv::Application::arguments().mid(1));
    window.OfferStartupDialog = true;
    window.show();
    return app.exec();
}
