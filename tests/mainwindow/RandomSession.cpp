/*
 * Drives the program's main window with seeded random clicks, keys, menu commands, puck moves and
 * file names, and reports hangs, escaped exceptions and projects that no longer open. run()
 * prepares a folder, starts a watchdog thread and enters the event loop, where each step books the
 * next one before it acts on the popup, dialog or window in front. Steps may nest inside a
 * dialog's loop, which fDepth and fSendingLevel keep track of. The main thread stores the times of
 * its last beat and last input, and the watchdog compares them with the clock.
 */
#include "RandomSession.h"

#include "digitizing/frmEarth_Main.h"
#include "document/CalcRunner.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QClipboard>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <dlfcn.h>
#include <cstdio>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// The steady clock does not jump when the system time is set, so differences taken on two threads
// hold.
std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A signal handler and the sanitizers' callback get no pointer to the session, so they reach it
// through these globals. The constructor sets both, which means one session at a time, built on
// the thread that runs the event loop.
pthread_t gMainThread;
RandomSession* gSession = nullptr;

#if defined(__SANITIZE_ADDRESS__)
void onSanitizerDeath()
{
    // Null once the session is destroyed; a death after that prints no inputs.
    if (gSession)
        gSession->dumpRecent("the sanitizers stopped the program");
}
#endif

// The hung main thread prints where it is.
extern "C" void printMainStack(int)
{
    // write() goes straight to descriptor 2. The signal may interrupt the main thread while it
    // holds a stdio lock, and fprintf would then wait for it without end. The "- 1" leaves out the
    // closing zero byte.
    static const char head[] = "---- main thread\n";
    (void)!write(2, head, sizeof head - 1);
    // The plain frames first: the sanitizers' symbolized trace starts a
    // symbolizer, which a loaded machine may not finish in time.
    void* frames[64];
    // backtrace_symbols_fd writes the names itself, without the malloc that backtrace_symbols
    // needs, so it works even when the thread was stopped inside the allocator.
    backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
#if defined(__SANITIZE_ADDRESS__)
    static const char symbolized[] = "---- main thread, symbolized\n";
    (void)!write(2, symbolized, sizeof symbolized - 1);
    __sanitizer_print_stack_trace();
#endif
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool isProject(const QString& path) { return path.endsWith(QLatin1String(".ewd"), Qt::CaseInsensitive); }

// A large widget that draws for itself (the plan, a graph, a grid's cells).
bool isCanvas(QWidget* w)
{
    // A widget of 200 x 200 is exactly 40000 pixels and does not count yet; 201 x 200 does, if it
    // has no child widgets.
    return w->inherits("TQMVPanZoomPanel") ||
           (w->width() * w->height() > 40000 && w->findChildren<QWidget*>().isEmpty());
}

// Widgets a user aims at; the rest are hit only now and then.
bool isControl(QWidget* w)
{
    // For item views the parent is tested, because the cells are drawn and clicked on the
    // viewport, a child of the view. A widget without a parent passes null, which qobject_cast
    // answers with null.
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTabBar*>(w) || qobject_cast<QMenuBar*>(w) ||
           qobject_cast<QAbstractItemView*>(w->parentWidget()) || qobject_cast<QTextEdit*>(w) ||
           qobject_cast<QPlainTextEdit*>(w) || isCanvas(w);
}

bool isEditor(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
}

// Builds the name used in the log, such as QPushButton#btnOk "OK", with the title in brackets for
// a window. Null is accepted, since callers pass QApplication::focusWidget(), which may be null.
QString describe(QWidget* w)
{
    if (!w)
        return QStringLiteral("(none)");
    QString s = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        s += QLatin1Char('#') + w->objectName();
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty())
        s += QStringLiteral(" \"%1\"").arg(b->text());
    else if (!w->accessibleName().isEmpty())
        s += QStringLiteral(" \"%1\"").arg(w->accessibleName());
    if (w->isWindow() && !w->windowTitle().isEmpty())
        s += QStringLiteral(" [%1]").arg(w->windowTitle());
    return s;
}

} // namespace

// Returns "path: reason" for each project under dir, hidden files and subfolders included, that
// differs from its recorded bytes and makes the reader throw.
QStringList damagedProjects(const QString& dir, const QHash<QString, QByteArray>& originals)
{
    QStringList damaged;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!isProject(path))
            continue;
        // Files that were broken on purpose would not open either, so a file still equal to its
        // recorded bytes is passed over. A project the session created has no record and goes on
        // to the reader.
        if (auto o = originals.constFind(path); o != originals.cend() && *o == bytesOf(path))
            continue;
        try {
            // A new reader for each file, so that one failed load leaves no state for the next.
            headless::Calculator reader;
            reader.Open(path.toStdString());
        } catch (const std::exception& e) {
            damaged << path + QStringLiteral(": ") + QString::fromStdString(e.what());
        }
    }
    return damaged;
}

// fRandom takes its seed from fOpt, not from the moved-from argument, so fOpt must stay declared
// before fRandom. The signal handler is installed here, ahead of the watchdog: without it, SIGUSR2
// would end the process before a stack was printed.
RandomSession::RandomSession(RandomSessionOptions options) : fOpt(std::move(options)), fRandom(fOpt.seed)
{
    gMainThread = pthread_self();
    struct sigaction sa = {};
    sa.sa_handler = printMainStack;
    sigaction(SIGUSR2, &sa, nullptr);
    gSession = this;
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(onSanitizerDeath);
#endif
}

RandomSession::~RandomSession()
{
    gSession = nullptr;
    // Set before the join, as watch() loops until it sees fStop. After a finished run() the thread
    // is already joined and joinable() is false.
    fStop = true;
    if (fWatchdog.joinable())
        fWatchdog.join();
}

QString RandomSession::projectsDir() const { return fOpt.root + QStringLiteral("/projects"); }

// Fills the projects folder unless an earlier run is being continued, then notes the hostile files
// and the bytes of the files it finds. The recording comes last so that it covers the files made
// here as well as the copied ones.
void RandomSession::prepareFolder()
{
    // A run after a kill goes on with the folder as the killed run left it.
    const bool goOn = fOpt.ownRoot && sessionBegun(fOpt.root);
    QDir().mkpath(projectsDir());
    if (!goOn) {
        const QDir from(fOpt.fixtures);
        for (const QString& name : from.entryList({QStringLiteral("*.ewd")}, QDir::Files, QDir::Name)) {
            const QString to = projectsDir() + QLatin1Char('/') + name;
            // The copy takes over the fixture's permissions; a read-only fixture would make later
            // saves fail, so the owner's write permission is set afterwards. QFile::copy does not
            // replace a file that exists.
            QFile::copy(from.filePath(name), to);
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        }
        // A damaged project, a file that is no project, and a folder that
        // cannot be written, for the file dialogs to be pointed at.
        const QStringList names = QDir(projectsDir()).entryList({QStringLiteral("*.ewd")}, QDir::Files, QDir::Name);
        if (!names.isEmpty()) {
            const QByteArray whole = bytesOf(projectsDir() + QLatin1Char('/') + names.first());
            QFile cut(projectsDir() + QStringLiteral("/truncated.ewd"));
            // The first third of the first project by name: 900 bytes leave 300.
            if (cut.open(QIODevice::WriteOnly))
                cut.write(whole.left(whole.size() / 3));
            const QString good = names.contains(QStringLiteral("placed_fill.ewd")) ? QStringLiteral("placed_fill.ewd")
                                                                                     : names.first();
            writeHostileProjects(projectsDir(), projectsDir() + QLatin1Char('/') + good);
        }
        QFile notes(projectsDir() + QStringLiteral("/notes.txt"));
        if (notes.open(QIODevice::WriteOnly))
            notes.write("not a project\n");
        QDir().mkpath(projectsDir() + QStringLiteral("/locked"));
    }
    // Repeated when a run is continued, since the folder may have been left writable. Read and
    // execute permission stay, so a dialog can still enter and list it.
    QFile::setPermissions(projectsDir() + QStringLiteral("/locked"), QFile::ReadOwner | QFile::ExeOwner);
    // QDir::System adds entries that are not regular files, such as FIFOs and broken links, which
    // QDir::Files alone would leave out.
    for (const QString& name : QDir(projectsDir()).entryList(QDir::Files | QDir::System, QDir::Name))
        if (isHostileProject(name))
            fHostile << projectsDir() + QLatin1Char('/') + name;

    QDirIterator it(projectsDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // In a continued run these are the bytes as the killed run left them; the list on disk is
        // written for a new folder and not replaced here.
        fOriginals.insert(path, bytesOf(path));
    }
    if (fOpt.ownRoot && !goOn)
        writeOriginalsList(fOpt.root, fOriginals);
}

SessionResult RandomSession::run()
{
    prepareFolder();
    loadTablet();
    // A run to be killed inside its saves is killed only from here on.
    if (auto arm = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "gravelon_kill_in_save_arm")))
        arm();
    // The session closes the main window and opens another; without this line, closing the last
    // window would end exec() early.
    QApplication::setQuitOnLastWindowClosed(false);
    fClock.start();
    // Both times are set before the thread starts, so the watchdog's first look does not compare
    // the clock with an unset value.
    beat();
    fLastInput = nowMs();
    fWatchdog = std::thread([this] { watch(); });

    // Timers also fire in the loops of dialogs and menus, so an open dialog is no hang. The beats
    // stop when a handler keeps the main thread from its event loop.
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [this] { beat(); });
    heartbeat.start(100);
    // The single shots use this object as their context: one still pending when it is destroyed is
    // dropped instead of calling into a finished run.
    QObject driver; // the inputs end with it
    fDriver = &driver;
    schedule();

    fprintf(stderr, "random session: seed %llu for %.0f s\n", static_cast<unsigned long long>(fOpt.seed),
            fOpt.seconds);
    restartWindow();
    QApplication::exec();
    fDriver = nullptr;
    heartbeat.stop();
    // The window may be gone already, in which case the pointer is null and delete does nothing.
    // Windows replaced during the run may still wait for deleteLater(), so their deletion is
    // forced before the files are read.
    delete fWindow.data();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The watchdog ends before the projects are checked: that check handles no events, and a long
    // one would look like a hang and abort the program.
    fStop = true;
    fWatchdog.join();

    // Whatever the session did, every project opens or is untouched.
    QFile::setPermissions(projectsDir() + QStringLiteral("/locked"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList damaged = damagedProjects(fOpt.root, fOriginals);
    for (const QString& d : damaged)
        fprintf(stderr, "RANDOM SESSION FAILURE seed %llu: project left damaged: %s\n",
                static_cast<unsigned long long>(fOpt.seed), qPrintable(d));
    // An earlier result, such as a hang, is kept; the damaged files are still printed.
    if (!damaged.isEmpty() && fResult == SessionResult::Passed)
        fResult = SessionResult::Damaged;
    fprintf(stderr,
            "random session: seed %llu, %lld inputs, %lld puck packets, %lld puck points, %lld files opened "
            "(%lld damaged), %lld saves, %lld tablet losses, %s\n",
            static_cast<unsigned long long>(fOpt.seed), static_cast<long long>(fStep.load()),
            static_cast<long long>(fCounts.puckPackets), static_cast<long long>(fCounts.puckPoints),
            static_cast<long long>(fCounts.filesOpened), static_cast<long long>(fCounts.hostileOpened),
            static_cast<long long>(fCounts.saves), static_cast<long long>(fCounts.tabletLosses),
            fResult == SessionResult::Passed ? "passed" : "FAILED");
    return fResult;
}

// ---- inputs

int RandomSession::pick(int n) { return n <= 1 ? 0 : static_cast<int>(fRandom() % static_cast<unsigned>(n)); }

// The draw lies in [0, 1), so 0 never succeeds and 1 always does. Each call uses up a number of
// the seeded sequence: one more or one fewer changes the inputs that follow for the same seed.
bool RandomSession::chance(double p) { return std::uniform_real_distribution<double>(0, 1)(fRandom) < p; }

void RandomSession::note(const QString& what)
{
    const std::string line = QStringLiteral("#%1 %2").arg(fStep.load()).arg(what).toStdString();
    if (fOpt.trace)
        fprintf(stderr, "%s\n", line.c_str());
    // The watchdog thread reads fRecent in dumpRecent while this thread adds to it. The oldest
    // line goes once there are more than 40.
    std::lock_guard lock(fRecentLock);
    fRecent.push_back(line);
    if (fRecent.size() > 40)
        fRecent.pop_front();
}

// A new single shot each time: a repeating timer would not fire again while
// an input it sent runs a dialog's event loop.
void RandomSession::schedule()
{
    // A null fDriver ends the chain of steps; run() and finishStep() clear it.
    if (fDriver)
        QTimer::singleShot(2, fDriver, [this] { step(); });
}

void RandomSession::step()
{
    beat();
    // Booked before acting, because the input below may open a dialog and not return until a later
    // step closes it. The early returns keep the chain going for the same reason.
    schedule();
    // QTest lets events run after each input it sends. A step run there would
    // give the next input while the last one is still being sent, one inside
    // the other without end on a busy machine, where every input outlasts the
    // timer. A step goes inside another only in an event loop the program
    // opened (a dialog, a menu, a wait of its own), as a user's input would.
    const int level = QThread::currentThread()->loopLevel();
    // Say the outer step sends its click at loop level 1. Events run during the sending are still
    // at level 1, so a step there returns; a dialog the click opens runs its loop at level 2, and
    // 2 > 1 lets the step go on.
    if (fDepth > 0 && level <= fSendingLevel)
        return;
    const int outerLevel = std::exchange(fSendingLevel, level);
    // Restores the depth and the outer level on each way out, exceptions included. A depth left
    // too high would keep finishStep() from ending the session.
    struct Nested {
        RandomSession& s;
        int outerLevel;
        Nested(RandomSession& session, int outer) : s(session), outerLevel(outer) { ++s.fDepth; }
        ~Nested()
        {
            --s.fDepth;
            s.fSendingLevel = outerLevel;
        }
    } nested(*this, outerLevel);
    // Set after the level check, so steps that turn back do not count as input. That is how the
    // watchdog notices an input that never returns although timers still fire.
    fLastInput = nowMs();
    if (fFinishing) {
        finishStep();
        return;
    }
    // A negative maxSteps means no limit on the number. With maxSteps 3, inputs 1 to 3 are given
    // and the next step starts the finish.
    if (fClock.elapsed() >= fOpt.seconds * 1000 || (fOpt.maxSteps >= 0 && fStep >= fOpt.maxSteps)) {
        fFinishing = true;
        fFinishStarted = fClock.elapsed();
        note(QStringLiteral("session over: closing dialogs"));
        return;
    }
    ++fStep;
    // Popups come first: a menu or a drop-down list can be open on top of a modal dialog, and it
    // takes the input.
    if (QWidget* popup = QApplication::activePopupWidget())
        actOnPopup(popup);
    else if (QWidget* modal = QApplication::activeModalWidget())
        actOnModal(modal);
    else if (!fWindow || !fWindow->isVisible()) {
        // At a greater depth an outer input may still be running in the old window's code, so
        // replacing it waits for the outermost step.
        if (fDepth == 1)
            restartWindow();
    } else
        actOnWindows();
}

// The dialogs open at the end are dismissed, then the loop ends.
void RandomSession::finishStep()
{
    // The inputs under way when the time ran out (a long text typed key by
    // key, in a dialog's loop inside another input) finish first, slowly on a
    // busy machine; beyond that, a loop left open with nothing in front is a
    // hang of the program's.
    if (fClock.elapsed() - fFinishStarted > 6 * fOpt.hangSeconds * 1000) {
        // Reached after six times hangSeconds: with 10, a minute after the finish began.
        QWidget* open = QApplication::activePopupWidget();
        if (!open)
            open = QApplication::activeModalWidget();
        // fDepth counts this step too, so one is taken off to give the number of inputs still open
        // beneath it.
        const std::string why = "dialogs would not close at the end of the session: "
                                + (open ? describe(open).toStdString() : std::string("none in front"))
                                + ", nested loops " + std::to_string(fDepth - 1);
        dumpRecent(why.c_str());
        printMainStack(0); // what the loops still open are waiting in
        fResult = SessionResult::Stuck;
        fDriver = nullptr;
        QApplication::exit(1);
        return;
    }
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    else if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // Keeps nothing: "No" to saving, else the box's escape.
            for (QAbstractButton* b : box->buttons())
                if (box->standardButton(b) == QMessageBox::No) {
                    b->click();
                    return;
                }
        }
        // Odd tries send Escape, even ones reject or close the dialog directly, for one that does
        // not react to the key.
        if (++fFinishTries % 2)
            key(modal, Qt::Key_Escape);
        else if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
        else
            modal->close();
    } else if (fDepth == 1) { // no input of the session's is under way
        fDriver = nullptr;
        QApplication::exit(0);
    }
}

void RandomSession::restartWindow()
{
    if (fWindow) {
        // Hidden at once but deleted from the event loop, so that events already on their way to
        // the old window do not meet a destroyed object.
        fWindow->hide();
        fWindow->deleteLater();
    }
    // The program started as the user does: on a project, or on nothing
    // with the start-up dialog.
    QStringList args;
    // When both lists have entries, 10% of the starts get a hostile file, 72% (0.9 x 0.8) one from
    // the folder and 18% no file. The folder's list goes by suffix and is read anew, so projects
    // saved by the session can be started on too.
    const QStringList projects = QDir(projectsDir()).entryList({QStringLiteral("*.ewd")}, QDir::Files, QDir::Name);
    if (!fHostile.isEmpty() && chance(0.1))
        args << fHostile[pick(fHostile.size())];
    else if (!projects.isEmpty() && chance(0.8))
        args << projectsDir() + QLatin1Char('/') + projects[pick(projects.size())];
    if (!args.isEmpty()) {
        ++fCounts.filesOpened;
        if (isHostileProject(args.first()))
            ++fCounts.hostileOpened;
    }
    note(QStringLiteral("start the program %1").arg(args.join(QLatin1Char(' '))));
    fWindow = new TfrmEarthMain(args);
    fWindow->OfferStartupDialog = args.isEmpty();
    fWindow->resize(1100, 750);
    fWindow->show();
}

void RandomSession::actOnWindows()
{
    // Mostly the main window; now and then another window the program shows.
    QList<QWidget*> others;
    // Popups are left to step(), and a window without a handle could not be sent clicks or keys.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != fWindow && w->isVisible() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) &&
            w->windowHandle())
            others << w;
    QWidget* target = fWindow;
    if (!others.isEmpty() && chance(0.12))
        target = others[pick(others.size())];

    if (target == fWindow) {
        // One draw against rising limits. With a tablet, 22% of the steps move the puck and 5%
        // give a take-off command, and saves get what is left below 36. Without one, saveOften
        // takes the full 36%. A draw that matches nothing goes on to the general inputs below.
        const int p = pick(100);
        if (fSim && p < 22) {
            puck();
            return;
        }
        if (fSim && p < 27) {
            takeoffCommand();
            return;
        }
        if (fSim && p < 28 && chance(0.3)) {
            tabletComesAndGoes();
            return;
        }
        if (fOpt.saveOften && p < 36) {
            saveNow();
            return;
        }
        if (p < 37 && chance(0.2)) {
            hostileToRecent();
            return;
        }
    }
    // A window other than the main one has no menu share, so its left clicks cover 0 to 54. It is
    // closed on 96 to 99, 4%, but the main window on 96 alone, as each of its closings costs a
    // restart.
    const int r = pick(100);
    if (target == fWindow && r < 25)
        triggerMenuAction();
    else if (r < 55)
        click(target, Qt::LeftButton, false);
    else if (r < 60)
        click(target, Qt::LeftButton, true);
    else if (r < 65)
        click(target, Qt::RightButton, false);
    else if (r < 69)
        drag(target);
    else if (r < 71)
        wheel(target);
    else if (r < 85)
        randomKey(target);
    else if (r < 96)
        typeRandomText(target);
    else if (target != fWindow || r < 97)
        closeWindow(target);
    else
        click(target, Qt::LeftButton, false);
}

void RandomSession::triggerMenuAction()
{
    // Every command the menus offer now, as the user reaches it.
    QList<QAction*> offered;
    // Goes down into submenus. A hidden or disabled entry is passed over before its submenu is
    // looked at, so nothing beneath it is offered.
    std::function<void(QMenu*)> collect = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->isSeparator() || !a->isVisible() || !a->isEnabled())
                continue;
            if (a->menu())
                collect(a->menu());
            else
                offered << a;
        }
    };
    for (QAction* a : fWindow->menuBar()->actions())
        if (a->menu() && a->isVisible() && a->isEnabled())
            collect(a->menu());
    if (offered.isEmpty())
        return;
    QAction* a = offered[pick(offered.size())];
    // Logged before the trigger, which may not return for a long time if the command opens a
    // dialog, or at all if it hangs.
    note(QStringLiteral("menu %1").arg(a->text()));
    a->trigger();
}

void RandomSession::actOnPopup(QWidget* popup)
{
    if (auto* menu = qobject_cast<QMenu*>(popup); menu && chance(0.6)) {
        QList<QAction*> items;
        // Disabled items stay in the choice, unlike in triggerMenuAction, since a user can click
        // them. An item without an area has no point to click.
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->isVisible() && !menu->actionGeometry(a).isEmpty())
                items << a;
        if (!items.isEmpty()) {
            QAction* a = items[pick(items.size())];
            note(QStringLiteral("menu item %1").arg(a->text()));
            clickAt(menu, menu->actionGeometry(a).center(), Qt::LeftButton, false);
            return;
        }
    }
    static const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Right,
                                   Qt::Key_Left};
    if (chance(0.75))
        key(popup, keys[pick(std::size(keys))]);
    else
        click(popup, Qt::LeftButton, false);
}

void RandomSession::actOnModal(QWidget* modal)
{
    // Errors the program shows go to the log once each, for reading after the run.
    if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->icon() == QMessageBox::Critical &&
                                                        fErrorsSeen.insert(box->text()).second)
        fprintf(stderr, "error shown: %s\n", qPrintable(box->text().left(200)));
    // File dialogs are sent off before the puck and the random clicks get a turn, so the path
    // typed into them comes from randomPath().
    if (auto* d = qobject_cast<QFileDialog*>(modal)) {
        answerFileDialog(d);
        return;
    }
    // Dialogs that take points from the puck (the drawing's corners, the
    // template's place) are answered with it too.
    if (fSim && chance(0.15)) {
        puck();
        return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal); box && chance(0.7)) {
        answerMessageBox(box);
        return;
    }
    // Return (7%) and Escape (8%) have shares of their own besides the random keys, so that
    // dialogs tend to end and the session moves on.
    const int r = pick(100);
    if (r < 45)
        click(modal, Qt::LeftButton, false);
    else if (r < 50)
        click(modal, Qt::LeftButton, true);
    else if (r < 53)
        click(modal, Qt::RightButton, false);
    else if (r < 56)
        drag(modal);
    else if (r < 70)
        typeRandomText(modal);
    else if (r < 82)
        randomKey(modal);
    else if (r < 89)
        key(modal, Qt::Key_Return);
    else if (r < 97)
        key(modal, Qt::Key_Escape);
    else
        closeWindow(modal);
}

void RandomSession::answerMessageBox(QMessageBox* box)
{
    const QList<QAbstractButton*> buttons = box->buttons();
    // With no button to choose from, pick() would return 0 and index an empty list.
    if (buttons.isEmpty()) {
        key(box, Qt::Key_Escape);
        return;
    }
    QAbstractButton* b = buttons[pick(buttons.size())];
    note(QStringLiteral("answer \"%1\" to \"%2\"").arg(b->text(), box->text().left(80)));
    clickAt(b, b->rect().center(), Qt::LeftButton, false);
}

QString RandomSession::randomPath(QFileDialog* dialog)
{
    // Names with the dialog's own kind of file; a project name only where
    // the dialog is about projects, so that a report is never saved over one.
    const QString filters = dialog->nameFilters().join(QLatin1Char(' '));
    const bool projects = filters.contains(QLatin1String("*.ewd"), Qt::CaseInsensitive) || filters.isEmpty();
    // The dialog's default suffix comes first, then the first pattern of its filters: "CSV (*.csv)
    // Text (*.txt)" gives csv. With neither it is ewd for projects and out for the rest, and ewd
    // is turned into out where the dialog is not about projects.
    QString suffix = dialog->defaultSuffix();
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    if (const auto m = pattern.match(filters); m.hasMatch() && suffix.isEmpty())
        suffix = m.captured(1);
    if (suffix.isEmpty())
        suffix = projects ? QStringLiteral("ewd") : QStringLiteral("out");
    if (!projects && suffix.compare(QLatin1String("ewd"), Qt::CaseInsensitive) == 0)
        suffix = QStringLiteral("out");

    const QString dir = projectsDir();
    QStringList existing;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        if (projects || !isProject(p))
            existing << p;
    }
    // The folder iterator promises no order; sorted, the same draw gives the same file for the
    // same seed and folder.
    existing.sort();
    // Offered for opening alone, so this branch never picks a hostile file as the target of a
    // save.
    if (projects && dialog->acceptMode() == QFileDialog::AcceptOpen && !fHostile.isEmpty() && chance(0.25))
        return fHostile[pick(fHostile.size())];
    switch (pick(8)) {
    // Two of eight draws take an existing file; in a folder without a suitable one they fall
    // through to a new name.
    case 0:
    case 1:
        if (!existing.isEmpty())
            return existing[pick(existing.size())];
        [[fallthrough]];
    case 2: return dir + QStringLiteral("/new%1.%2").arg(pick(4)).arg(suffix);
    case 3: return dir + QStringLiteral("/sub dir/new.%1").arg(suffix); // a folder that is not there
    case 4: return dir + QStringLiteral("/locked/new.%1").arg(suffix);  // not writable
    case 5: return dir;
    case 6: return dir + QStringLiteral("/n%1").arg(pick(3)); // the dialog adds its suffix
    default: return dir + QStringLiteral("/missing.%1").arg(suffix);
    }
}

void RandomSession::answerFileDialog(QFileDialog* dialog)
{
    // Never out of the session's folder: a user who browses elsewhere is
    // brought back before anything is chosen.
    if (!QDir(dialog->directory()).absolutePath().startsWith(fOpt.root))
        dialog->setDirectory(projectsDir());
    if (chance(0.2)) {
        key(dialog, Qt::Key_Escape);
        return;
    }
    // The name field of Qt's own file dialog, found by its object name. If it is missing or
    // hidden, Escape leaves the dialog rather than typing somewhere else.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name || !name->isVisible()) {
        key(dialog, Qt::Key_Escape);
        return;
    }
    const QString path = randomPath(dialog);
    note(QStringLiteral("file dialog \"%1\": %2").arg(dialog->windowTitle(), path));
    // Counts a file as opened when the dialog is for opening and the project exists; a made-up or
    // missing name is not counted.
    if (dialog->acceptMode() == QFileDialog::AcceptOpen && isProject(path) && QFileInfo::exists(path)) {
        ++fCounts.filesOpened;
        if (isHostileProject(path))
            ++fCounts.hostileOpened;
    }
    // Pasted, as typing would race the dialog's completer.
    clickAt(name, name->rect().center(), Qt::LeftButton, false);
    key(dialog, Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(path);
    key(dialog, Qt::Key_V, Qt::ControlModifier);
    // The completer's list may have opened on the pasted text and would take the Return meant for
    // the dialog.
    if (QApplication::activePopupWidget())
        key(QApplication::activePopupWidget(), Qt::Key_Escape);
    // The keys above run events, and the dialog may have closed meanwhile. The pointers are
    // compared first, so Return goes to it only while it is in front.
    if (QApplication::activeModalWidget() == dialog)
        key(dialog, Qt::Key_Return);
}

QWidget* RandomSession::randomChild(QWidget* window)
{
    QList<QWidget*> all, controls;
    // findChildren also returns the widgets of dialogs owned by this window. Their window() is
    // another one, and a position in them cannot be mapped into this one.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->width() <= 0 || w->height() <= 0 || w->window() != window)
            continue;
        all << w;
        if (isControl(w))
            controls << w;
    }
    // Four times in five a control is chosen; otherwise one of the visible widgets, controls among
    // them, or the window itself when there are none.
    if (!controls.isEmpty() && chance(0.8))
        return controls[pick(controls.size())];
    return all.isEmpty() ? window : all[pick(all.size())];
}

void RandomSession::click(QWidget* target, Qt::MouseButton button, bool twice)
{
    QWidget* w = randomChild(target);
    // pick() returns 0 to width - 1 and 0 to height - 1, so the point lies inside the widget.
    const QPoint pos(pick(w->width()), pick(w->height()));
    note(QStringLiteral("%1click %2 at %3,%4 of %5")
             .arg(twice ? QStringLiteral("double ") : QString(),
                  button == Qt::RightButton ? QStringLiteral("right") : QStringLiteral("left"))
             .arg(pos.x())
             .arg(pos.y())
             .arg(describe(w)));
    clickAt(w, pos, button, twice);
}

void RandomSession::clickAt(QWidget* widget, QPoint pos, Qt::MouseButton button, bool twice)
{
    QWidget* top = widget->window();
    QWindow* win = top->windowHandle();
    if (!win)
        return;
    // The click is sent to the whole window in its coordinates, and Qt finds the widget under the
    // point. A widget covered by another is therefore not hit, as with a real mouse.
    const QPoint at = widget->mapTo(top, pos);
    QPointer<QWidget> guard(top);
    if (twice)
        QTest::mouseDClick(win, button, {}, at);
    else
        QTest::mouseClick(win, button, {}, at);
}

void RandomSession::drag(QWidget* target)
{
    QWidget* w = randomChild(target);
    QWidget* top = w->window();
    // The handlers run by the press and the moves may destroy the window; the pointer then turns
    // null and the rest of the drag is left out.
    QPointer<QWindow> win = top->windowHandle();
    if (!win)
        return;
    const QPoint from = w->mapTo(top, QPoint(pick(w->width()), pick(w->height())));
    const QPoint to = w->mapTo(top, QPoint(pick(w->width()), pick(w->height())));
    note(QStringLiteral("drag in %1 from %2,%3 to %4,%5").arg(describe(w)).arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y()));
    QTest::mousePress(win, Qt::LeftButton, {}, from);
    // Four equal parts ending on the target: from 0 to 100 the moves go to 25, 50, 75 and 100.
    for (int i = 1; i <= 4 && win; ++i)
        QTest::mouseMove(win, from + (to - from) * i / 4);
    if (win)
        QTest::mouseRelease(win, Qt::LeftButton, {}, to);
}

void RandomSession::wheel(QWidget* target)
{
    QWidget* w = randomChild(target);
    const QPoint pos(pick(w->width()), pick(w->height()));
    // From -3 to 3 notches of 120 units each, so -360 to 360; 0 sends a wheel event without
    // movement.
    const int steps = (pick(7) - 3) * 120;
    note(QStringLiteral("wheel %1 at %2,%3 of %4").arg(steps).arg(pos.x()).arg(pos.y()).arg(describe(w)));
    // Posted rather than sent, so it must be on the heap: the event queue takes ownership and
    // deletes it.
    QCoreApplication::postEvent(w, new QWheelEvent(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, steps), Qt::NoButton,
                                                   Qt::NoModifier, Qt::NoScrollPhase, false));
}

void RandomSession::key(QWidget* window, Qt::Key k, Qt::KeyboardModifiers mods)
{
    QWindow* win = window->window()->windowHandle();
    if (!win)
        return;
    // The key goes to the window and Qt hands it to the focus widget, which is why the log names
    // that one.
    note(QStringLiteral("key %1 to %2").arg(QKeySequence(k | mods).toString(), describe(QApplication::focusWidget())));
    QTest::keyClick(win, k, mods);
}

void RandomSession::randomKey(QWidget* window)
{
    static const Qt::Key plain[] = {Qt::Key_Tab,      Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space,
                                    Qt::Key_Up,       Qt::Key_Down,    Qt::Key_Left,   Qt::Key_Right,  Qt::Key_PageUp,
                                    Qt::Key_PageDown, Qt::Key_Home,    Qt::Key_End,    Qt::Key_Delete, Qt::Key_Backspace,
                                    Qt::Key_Insert,   Qt::Key_F1,      Qt::Key_F2,     Qt::Key_F3,     Qt::Key_F4,
                                    Qt::Key_F5,       Qt::Key_F6,      Qt::Key_F7,     Qt::Key_F8,     Qt::Key_F9,
                                    Qt::Key_F10,      Qt::Key_F11,     Qt::Key_F12,    Qt::Key_Plus,   Qt::Key_Minus};
    static const Qt::Key letters[] = {Qt::Key_A, Qt::Key_C, Qt::Key_E, Qt::Key_F, Qt::Key_H, Qt::Key_N,
                                      Qt::Key_O, Qt::Key_P, Qt::Key_R, Qt::Key_S, Qt::Key_T, Qt::Key_V,
                                      Qt::Key_X, Qt::Key_Z, Qt::Key_D, Qt::Key_G, Qt::Key_Q, Qt::Key_W};
    // 60% plain keys, 20% letters with Ctrl, 10% letters with Alt, 10% plain keys with Shift.
    const int r = pick(10);
    if (r < 6)
        key(window, plain[pick(std::size(plain))]);
    else if (r < 8)
        key(window, letters[pick(std::size(letters))], Qt::ControlModifier);
    else if (r < 9)
        key(window, letters[pick(std::size(letters))], Qt::AltModifier);
    else
        key(window, plain[pick(std::size(plain))], Qt::ShiftModifier);
}

QString RandomSession::randomText()
{
    // Texts for the edges of number parsing: 1e308 is close to the largest double, 1e-320 is below
    // the smallest normal one, and others are empty, blank, or numbers followed by something else.
    // The bytes are UTF-8, hence fromUtf8 below.
    static const char* const texts[] = {"0",     "-1",   "1",    "12.5",      "-0",       "1e308", "-1e308",
                                        "abc",   "",     "  ",   "999999999", "3,5",      "nan",   "inf",
                                        "1/0",   "0.0001", "-25", "100000",   "2.5.1",    "x y",   "%s%n",
                                        "'\";--", "é\xE4\xB8\xAD", "1e-320", "0x10", "12 ", "+7"};
    // One to 400 nines; from 309 digits on, the number is beyond what a double can hold.
    if (chance(0.05))
        return QString(pick(400) + 1, QLatin1Char('9'));
    return QString::fromUtf8(texts[pick(std::size(texts))]);
}

void RandomSession::typeText(QWidget* window, const QString& text)
{
    QWindow* win = window->window()->windowHandle();
    for (const QChar c : text) {
        if (!win)
            return;
        // QTest's keyClick takes a plain ASCII character. For the others the event carries the
        // text itself with an unknown key code.
        if (c.unicode() < 128)
            QTest::keyClick(win, c.toLatin1());
        else {
            QTest::sendKeyEvent(QTest::Click, win, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

void RandomSession::typeRandomText(QWidget* window)
{
    // Into an editor the user clicks first, mostly replacing what it holds.
    QList<QWidget*> editors;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisible() && w->isEnabled() && w->window() == window && isEditor(w))
            editors << w;
    const QString text = randomText();
    // With no editor in the window, the text goes to whatever has the focus.
    if (!editors.isEmpty()) {
        QWidget* e = editors[pick(editors.size())];
        clickAt(e, QPoint(e->width() / 2, e->height() / 2), Qt::LeftButton, false);
        // Selects the old content so that typing replaces it; in the other 30% the text is
        // inserted where the click put the cursor.
        if (chance(0.7))
            key(window, Qt::Key_A, Qt::ControlModifier);
    }
    note(QStringLiteral("type \"%1\" into %2").arg(text.left(40), describe(QApplication::focusWidget())));
    typeText(window, text);
    if (chance(0.4))
        key(window, chance(0.5) ? Qt::Key_Tab : Qt::Key_Return);
}

void RandomSession::closeWindow(QWidget* window)
{
    note(QStringLiteral("close window %1").arg(describe(window)));
    // As the window system asks: the window's close event, through the queue.
    if (QWindow* win = window->windowHandle())
        QCoreApplication::postEvent(win, new QCloseEvent);
}

// Records the failure and returns, so the session goes on. The first failure decides the result;
// later ones are still printed.
void RandomSession::exceptionEscaped(const std::string& what)
{
    dumpRecent(("an exception left an event handler: " + what).c_str());
    if (fResult == SessionResult::Passed)
        fResult = SessionResult::Escaped;
}

// ---- the watchdog

void RandomSession::beat() { fLastBeat = nowMs(); }

// Called from the watchdog, from the main thread and from the sanitizers' callback, so the list is
// read under its lock. The output is flushed because the process may be about to abort.
void RandomSession::dumpRecent(const char* why)
{
    std::lock_guard lock(fRecentLock);
    fprintf(stderr, "RANDOM SESSION FAILURE seed %llu at input %lld: %s\nlast inputs:\n",
            static_cast<unsigned long long>(fOpt.seed), static_cast<long long>(fStep.load()), why);
    for (const std::string& line : fRecent)
        fprintf(stderr, "  %s\n", line.c_str());
    fflush(stderr);
}

void RandomSession::watch()
{
    while (!fStop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::int64_t now = nowMs();
        // Two separate tests: either no beat came for hangSeconds, so the main thread handles no
        // events, or beats go on but no step got past its level check for stuckSeconds. With
        // hangSeconds 10, the first reports after 10000 ms, plus up to about 200 for the sleep.
        const bool noEvents = now - fLastBeat > fOpt.hangSeconds * 1000;
        const bool stuck = fLastInput > 0 && now - fLastInput > std::int64_t(fOpt.stuckSeconds) * 1000;
        if (noEvents || stuck) {
            dumpRecent(noEvents ? "no event handled for too long (hang)"
                                : "an input has not returned for too long, though events run (hang)");
            // Sent to the main thread itself, so that the handler runs there and prints its stack
            // rather than the watchdog's.
            pthread_kill(gMainThread, SIGUSR2);
            // Gives the handler time to print. A hung thread cannot be joined or asked to quit, so
            // abort() then ends the process.
            std::this_thread::sleep_for(std::chrono::seconds(20));
            std::abort();
        }
    }
}
