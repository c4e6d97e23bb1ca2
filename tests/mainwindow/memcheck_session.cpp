// A short scripted session at the program's window, every input sent through
// the window system as a user's goes: projects picked from File > Recent
// Projects with the mouse (saving the changed one first), the task pages,
// a calculation, and File > Exit. The suite runs it under valgrind's memcheck
// (tests/memcheck/run_memcheck.cmake), which sees memory errors inside Qt's
// own code that the sanitizers cannot.
//   memcheck_session [--data DIR] [--keep]
// Exits 0 when every step did what it should.

#include "SessionHome.h"

#include "digitizing/frmEarth_Main.h"
#include "dialogs/dlgSavePhase.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "mainwindow/MRUList.h"
#include "mainwindow/OverviewPage.h"
#include "platform/core/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/QtUserInterface.h"
#include "platform/ui/SettingsLocation.h"
#include "platform/ui/UiServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <string>

namespace {

int gFailures = 0;

void step(const char* what) { fprintf(stderr, "memcheck session: %s\n", what); }

bool expect(bool ok, const QString& what)
{
    if (!ok) {
        fprintf(stderr, "MEMCHECK SESSION FAILURE: %s\n", qPrintable(what));
        ++gFailures;
    }
    return ok;
}

// Everything is slow under valgrind: generous waits.
constexpr int kWaitMs = 120000;

void clickAt(QWidget* widget, QPoint pos)
{
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, pos));
}

QMenu* openPopup()
{
    QMenu* open = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return open != nullptr;
        },
        kWaitMs);
    return open;
}

QAction* actionNamed(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (QString(a->text()).remove(QLatin1Char('&')) == text)
            return a;
    return nullptr;
}

// Opens a menu of the menu bar with the mouse; the open menu, or null.
QMenu* openMenu(TfrmEarthMain& w, const QString& title)
{
    QMenuBar* bar = w.menuBar();
    for (QAction* a : bar->actions())
        if (QString(a->text()).remove(QLatin1Char('&')) == title) {
            clickAt(bar, bar->actionGeometry(a).center());
            return openPopup();
        }
    return nullptr;
}

// Answers the boxes and dialogs the script leads to, as a user clicks.
class Answerer : public QObject {
public:
    QMessageBox::StandardButton saveAnswer = QMessageBox::Yes;
    int answered = 0;
    Answerer()
    {
        connect(&fTimer, &QTimer::timeout, this, [this] { poll(); });
        fTimer.start(50);
    }

private:
    void poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        QAbstractButton* b = box->text().contains(QStringLiteral("Save changes")) ? box->button(saveAnswer) : nullptr;
        if (!b)
            b = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
        if (!b)
            return;
        fprintf(stderr, "memcheck session: answer \"%s\" to \"%s\"\n", qPrintable(b->text()),
                qPrintable(box->text().left(60)));
        ++answered;
        clickAt(b, b->rect().center());
    }
    QTimer fTimer;
};

QString fileName(const TfrmEarthMain& w) { return QString::fromStdString(w.dmDirt->FileName()); }

// The pages a project offers depend on what it holds: one not offered is skipped.
void clickTask(TfrmEarthMain& w, int page)
{
    QAbstractButton* b = w.rgTask()->Buttons().value(page);
    if (b && b->isEnabled())
        clickAt(b, b->rect().center());
    QTest::qWait(50);
}

// Changes the project as a user does: a digit typed into the highest
// elevation on the Overview page.
void changeProject(TfrmEarthMain& w)
{
    clickTask(w, 0);
    QLineEdit* edit = w.OverviewPage()->neMaxElevation();
    clickAt(edit, edit->rect().center());
    QTest::keyClick(edit->window()->windowHandle(), Qt::Key_End);
    QTest::keyClick(edit->window()->windowHandle(), Qt::Key_1);
}

// File > Recent Projects > the entry of index, all with the mouse.
bool pickRecent(TfrmEarthMain& w, int index)
{
    const QString wanted = w.MRUFileList()->Items().value(index);
    if (!expect(!wanted.isEmpty(), QStringLiteral("no recent project %1").arg(index)))
        return false;
    QMenu* file = openMenu(w, QStringLiteral("File"));
    if (!expect(file != nullptr, QStringLiteral("the File menu did not open")))
        return false;
    QAction* recent = actionNamed(file, QStringLiteral("Recent Projects"));
    if (!expect(recent && recent->menu(), QStringLiteral("no Recent Projects submenu")))
        return false;
    clickAt(file, file->actionGeometry(recent).center());
    QMenu* sub = recent->menu();
    if (!expect(QTest::qWaitFor([&] { return sub->isVisible(); }, kWaitMs),
                QStringLiteral("Recent Projects did not open")))
        return false;
    QAction* entry = sub->actions().value(index);
    if (!expect(entry != nullptr, QStringLiteral("no entry %1 in Recent Projects").arg(index)))
        return false;
    clickAt(sub, sub->actionGeometry(entry).center());
    return expect(QTest::qWaitFor([&] { return fileName(w) == wanted; }, kWaitMs),
                  QStringLiteral("%1 was not opened from Recent Projects").arg(wanted));
}

void runScript(TfrmEarthMain& w, const QStringList& projects)
{
    Answerer answers;
    step("start on a project");
    w.resize(1100, 750);
    w.show();
    w.activateWindow();
    expect(QTest::qWaitForWindowActive(&w, kWaitMs), QStringLiteral("the window was not shown"));
    expect(QTest::qWaitFor([&] { return w.StartupHandled(); }, kWaitMs), QStringLiteral("start-up did not end"));
    expect(fileName(w) == projects[0], QStringLiteral("the command line's project was not opened"));

    // Three picks from Recent Projects, each after a change that is saved first.
    for (int i = 0; i < 3; ++i) {
        step("change the project and pick a recent project");
        changeProject(w);
        const int before = answers.answered;
        pickRecent(w, 0);
        expect(answers.answered > before, QStringLiteral("no question to save the changed project"));
    }

    step("calculate and look at the pages");
    clickTask(w, 2);
    auto* calculate = w.findChild<QAbstractButton*>(QStringLiteral("btnCalculate"));
    if (calculate && calculate->isVisible() && calculate->isEnabled())
        clickAt(calculate, calculate->rect().center());
    for (int page = 1; page < 6; ++page)
        clickTask(w, page);
    clickTask(w, 0);

    step("exit");
    answers.saveAnswer = QMessageBox::No;
    QMenu* file = openMenu(w, QStringLiteral("File"));
    QAction* exit = file ? actionNamed(file, QStringLiteral("Exit")) : nullptr;
    if (expect(exit != nullptr, QStringLiteral("no File > Exit")))
        clickAt(file, file->actionGeometry(exit).center());
    expect(QTest::qWaitFor([&] { return !w.isVisible(); }, kWaitMs), QStringLiteral("the window did not close"));
}

} // namespace

int main(int argc, char* argv[])
{
    QString fixtures = QStringLiteral(GRAVELON_CALC_DATA);
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--data" && i + 1 < argc)
            fixtures = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--keep")
            keep = true;
        else {
            fprintf(stderr, "usage: %s [--data DIR] [--keep]\n", argv[0]);
            return 2;
        }
    }
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/memcheck-session-XXXXXX"));
    if (!root.isValid())
        return 2;
    root.setAutoRemove(!keep);
    UseSessionHome(root.path());

    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    gv::Application app(argc, argv);
    gv::Application::setApplicationName(QStringLiteral("Gravelon"));
    gv::Application::setOrganizationName(QStringLiteral("Hollenbrak"));
    QApplication::setQuitOnLastWindowClosed(false);
    if (auto* qtUi = dynamic_cast<gv::QtUserInterface*>(&gv::userInterface()))
        InstallSavePhaseDialog(*qtUi);
    const gv::SettingsFile settings = gv::prepareSettingsFile();
    (void)settings;

    // Four projects: the one the program starts on and three the last runs
    // left in the recent list.
    QStringList projects;
    for (const char* name : {"level_fill.ewd", "auto_grid.ewd", "flat_boundary.ewd", "topsoil_trench.ewd"}) {
        const QString to = root.path() + QLatin1Char('/') + QLatin1String(name);
        if (!QFile::copy(fixtures + QLatin1Char('/') + QLatin1String(name), to)) {
            fprintf(stderr, "memcheck session: no fixture %s in %s\n", name, qPrintable(fixtures));
            return 2;
        }
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        projects << to;
    }
    {
        auto ini = gv::IniFile::open(gv::settingsFilePath().toStdString());
        ini->WriteInteger("Project Files", "Project Count", 3);
        for (int i = 1; i <= 3; ++i)
            ini->WriteString("Project Files", "Project " + std::to_string(i), projects[i].toStdString());
    }

    {
        TfrmEarthMain w({projects[0]});
        runScript(w, projects);
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fprintf(stderr, "memcheck session: %s\n", gFailures ? "FAILED" : "passed");
    return gFailures ? 1 : 0;
}
