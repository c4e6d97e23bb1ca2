#pragma once

// A seeded random user at the program's window: menu commands, clicks, keys,
// typed text and answers to every dialog, all sent through the window
// system's event path as a user's input goes. The same seed gives the same
// choices, so a failure replays.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <set>
#include <thread>

class QFileDialog;
class QMenu;
class QMessageBox;
class QWidget;
class QWindow;
class TfrmEarthMain;

struct RandomSessionOptions {
    std::uint64_t seed = 1;
    double seconds = 60;      // the session's length
    std::int64_t maxSteps = -1; // stop after this many inputs (a replay), -1: no limit
    QString fixtures;         // folder of the projects the session starts from
    QString root;             // the session's own folder (projects, home, settings)
    // No event handled for this long is a hang. A window built again under
    // the sanitizers on a loaded machine took over 10 s.
    int hangSeconds = 30;
    // An input that has not returned for this long, while events still run
    // (a loop of the program's own that never ends), is a hang too.
    int stuckSeconds = 120;
    bool trace = false;       // every input to stderr as it is sent
    // The simulated tablet driver the program loads; empty: no tablet, and
    // no puck inputs.
    QString simDriver;
    // Saves and autosaves far more often than a user makes them, for runs
    // that are killed at random (scripts/random-session.sh --kills).
    bool saveOften = false;
    // The session's folder is root itself, kept, and a folder that already
    // holds projects is used as it stands (a run after a kill goes on there).
    bool ownRoot = false;
};

// The session's result.
enum class SessionResult { Passed = 0, Damaged = 4, Stuck = 5, Escaped = 6 };

// Project files under dir that the core's reader refuses and that are not
// byte for byte the original of the same path (originals: path -> bytes).
QStringList damagedProjects(const QString& dir, const QHash<QString, QByteArray>& originals);

// Damaged projects a user may be handed, written beside the good project
// `good` in dir: truncated, a wrong checksum, fields at their limits, a huge
// count, a byte-order mark, a FIFO. None of them is a project to keep whole.
QStringList writeHostileProjects(const QString& dir, const QString& good);
bool isHostileProject(const QString& path);

// After a run that was killed: every project the folder's list of originals
// names is there and is its original or a complete project, and each can be
// saved again where it is. Answers what is wrong, empty when nothing is.
QStringList checkAfterKill(const QString& root);
// Records the projects whole at the start, for that check; a session that
// recorded them has begun, and a later run goes on with its folder.
bool sessionBegun(const QString& root);
void writeOriginalsList(const QString& root, const QHash<QString, QByteArray>& originals);

class RandomSession {
public:
    explicit RandomSession(RandomSessionOptions options);
    ~RandomSession();
    RandomSession(const RandomSession&) = delete;
    RandomSession& operator=(const RandomSession&) = delete;

    // Copies the projects, runs the event loop for the session and checks
    // the project files left behind. The application must exist.
    SessionResult run();

    std::int64_t steps() const { return fStep; }
    struct Counts {
        std::int64_t puckPackets = 0, puckPoints = 0, filesOpened = 0, hostileOpened = 0, saves = 0,
                     tabletLosses = 0;
    };
    const Counts& counts() const { return fCounts; }
    // An exception reached the application from an event handler: the
    // handler failed to keep it, and Qt's frames were unwound without cleanup.
    void exceptionEscaped(const std::string& what);
    // The last inputs and the seed, to stderr (also when the sanitizers end the run).
    void dumpRecent(const char* why);

private:
    // ---- the session's folder
    void prepareFolder();
    QString projectsDir() const;

    // ---- the inputs
    void schedule();
    void step();
    void finishStep();
    void restartWindow();
    void actOnPopup(QWidget* popup);
    void actOnModal(QWidget* modal);
    void actOnWindows();
    void answerFileDialog(QFileDialog* dialog);
    void answerMessageBox(QMessageBox* box);
    void triggerMenuAction();

    void click(QWidget* target, Qt::MouseButton button, bool twice);
    void clickAt(QWidget* widget, QPoint pos, Qt::MouseButton button, bool twice);
    void drag(QWidget* target);
    void wheel(QWidget* target);
    void key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void randomKey(QWidget* window);
    void typeText(QWidget* window, const QString& text);
    void typeRandomText(QWidget* window);
    void closeWindow(QWidget* window);

    // ---- the puck and the tablet (RandomSessionPuck.cpp)
    void loadTablet();
    void puck();
    void takeoffCommand();
    void tabletComesAndGoes();
    void saveNow();
    void hostileToRecent();

    QWidget* randomChild(QWidget* window);
    QString randomText();
    QString randomPath(QFileDialog* dialog);

    int pick(int n); // 0..n-1
    bool chance(double p);
    void note(const QString& what);

    // ---- the watchdog
    void beat();
    void watch();

    RandomSessionOptions fOpt;
    std::mt19937_64 fRandom;
    QPointer<TfrmEarthMain> fWindow;
    QObject* fDriver = nullptr;
    QHash<QString, QByteArray> fOriginals;
    QElapsedTimer fClock;
    std::atomic<std::int64_t> fStep{0};
    int fDepth = 0;        // steps running, one inside the other
    int fSendingLevel = 0; // the event loop the innermost step sends its input from
    bool fFinishing = false;
    std::int64_t fFinishStarted = 0;
    int fFinishTries = 0;
    SessionResult fResult = SessionResult::Passed;
    std::set<QString> fErrorsSeen;
    Counts fCounts;
    QStringList fHostile;

    // The simulated driver's controls, when there is a tablet.
    void* fSim = nullptr;
    std::uint32_t fHeld = 0; // puck buttons held now
    int fPuckX = 12000, fPuckY = 9000;
    bool fTabletGone = false;

    std::mutex fRecentLock;
    std::deque<std::string> fRecent;
    std::atomic<std::int64_t> fLastBeat{0};
    std::atomic<std::int64_t> fLastInput{0}; // when a step last got past the input under way
    std::atomic<bool> fStop{false};
    std::thread fWatchdog;
};
