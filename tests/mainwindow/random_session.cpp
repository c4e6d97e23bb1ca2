// A random user at the program's window for a while (see RandomSession.h).
//   random_session --seed N [--seconds S] [--steps K] [--trace] [--keep] [--data DIR]
//                  [--no-tablet] [--root DIR] [--saves]
//   random_session --check DIR
// Exits non-zero when the program crashed, hung, or left a project damaged;
// the seed and the last inputs are printed so that the run replays. With
// --root the session works in DIR and keeps it, going on with the projects
// a killed run left there; --saves saves often; --check tells whether a
// killed run left every project whole and saveable.

#include "RandomSession.h"
#include "SessionHome.h"

#include "dialogs/dlgSavePhase.h"
#include "platform/core/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/GuardedCall.h"
#include "platform/ui/QtUserInterface.h"
#include "platform/ui/SettingsLocation.h"
#include "platform/ui/UiServices.h"
#include "support/TabletTestRig.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

RandomSession* gRunning = nullptr;

// The program's application, telling the session of every exception that
// reaches it (the user still sees it, as in the program).
class SessionApplication : public gv::Application {
public:
    using gv::Application::Application;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const gv::Abort&) {
            escaped("an abort");
        } catch (const std::exception& e) {
            escaped(e.what());
            gv::reportHandlerFailure(e.what());
        } catch (...) {
            escaped("an unknown exception");
            gv::reportHandlerFailure(std::string());
        }
        return false;
    }

private:
    static void escaped(const std::string& what)
    {
        if (gRunning)
            gRunning->exceptionEscaped(what);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    RandomSessionOptions opt;
    opt.fixtures = QStringLiteral(GRAVELON_CALC_DATA);
    bool keep = false;
    bool tablet = true;
    QString ownRoot;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--seed" && hasValue)
            opt.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--seconds" && hasValue)
            opt.seconds = std::atof(argv[++i]);
        else if (a == "--steps" && hasValue)
            opt.maxSteps = std::atoll(argv[++i]);
        else if (a == "--data" && hasValue)
            opt.fixtures = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--trace")
            opt.trace = true;
        else if (a == "--keep")
            keep = true;
        else if (a == "--no-tablet")
            tablet = false;
        else if (a == "--saves")
            opt.saveOften = true;
        else if (a == "--root" && hasValue)
            ownRoot = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--check" && hasValue) {
            const QStringList wrong = checkAfterKill(QString::fromLocal8Bit(argv[++i]));
            for (const QString& w : wrong)
                fprintf(stderr, "RANDOM SESSION FAILURE after a kill: %s\n", qPrintable(w));
            return wrong.isEmpty() ? 0 : 4;
        } else {
            fprintf(stderr,
                    "usage: %s --seed N [--seconds S] [--steps K] [--trace] [--keep] [--data DIR] [--no-tablet] "
                    "[--root DIR] [--saves]\n       %s --check DIR\n",
                    argv[0], argv[0]);
            return 2;
        }
    }

    // The session's own home: the settings file, the documents folder and
    // every file the program writes stay in it.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/random-session-XXXXXX"));
    if (!root.isValid())
        return 2;
    root.setAutoRemove(!keep && ownRoot.isEmpty());
    opt.root = root.path();
    if (!ownRoot.isEmpty()) {
        QDir().mkpath(ownRoot);
        opt.root = QDir(ownRoot).absolutePath();
        opt.ownRoot = true;
    }
    UseSessionHome(opt.root);
    // The simulated tablet, found by the program as a user's driver is.
    if (tablet && tablettest::useSimulatedTablet(opt.root + QStringLiteral("/classes.ini")))
        opt.simDriver = QStringLiteral(GRAVELON_SIM_DRIVER);

    // Qt's own file dialogs, so that the session can answer them.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    SessionApplication app(argc, argv);
    gv::Application::setApplicationName(QStringLiteral("Gravelon"));
    gv::Application::setOrganizationName(QStringLiteral("Hollenbrak"));
    if (auto* qtUi = dynamic_cast<gv::QtUserInterface*>(&gv::userInterface()))
        InstallSavePhaseDialog(*qtUi);
    const gv::SettingsFile settings = gv::prepareSettingsFile();
    (void)settings;

    RandomSession session(opt);
    gRunning = &session;
    const SessionResult result = session.run();
    gRunning = nullptr;
    if (keep || opt.ownRoot)
        fprintf(stderr, "random session: files kept in %s\n", qPrintable(opt.root));
    return static_cast<int>(result);
}
