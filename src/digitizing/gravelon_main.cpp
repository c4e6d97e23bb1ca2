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

    const gv::SettingsFile settings = gv::prepareSettingsFile();
    (void)settings;

    // The project named on the command line: the first argument that is not an option.
    QString startupFile;
    const QStringList args = gv::Application::arguments();
    for (qsizetype i = 1; i < args.size(); ++i)
        if (!args[i].startsWith(QLatin1Char('-'))) {
            startupFile = args[i];
            break;
        }

    TfrmEarthMain window(startupFile);
    window.show();
    return app.exec();
}
