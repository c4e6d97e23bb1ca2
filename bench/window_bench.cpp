// The program's window against the calculation tool on the same project
// files: the synthetic projects of the calculation benchmark saved as files
//   Typical  707 x 707 feet, 15,000 contour vertices, squares of 20 feet,
//            a node a foot (about 630,000 nodes with the margins)
//   Large    1732 x 1732 feet, 240,000 contour vertices, squares of 50
//            feet, a node a foot, the boundary matched (about 3.6 million)
//   Small    200 x 200 feet, 1,000 contour vertices, squares of 20 feet:
//            read in about a millisecond, so its open is mostly what the
//            window does to show any project, whatever its size
// Each run: the tool's read (as gravelon-calc reads) against File > Open in
// the window until the window answers the next event, and the tool's
// calculation against the window's Calculate command; the window runs on
// the window as it opens (the Overview page). scripts/window-timing.sh runs it on
// a virtual display with the accessibility bus on, as a screen-reader user
// runs the program.
// Counters: seconds of each, window / tool for each, and how many times a
// second the status bar and the busy window's status line and progress bar
// were painted (each change painted is one a screen reader is told).
// *_CalculateAgainstTool: the calculation alone, the window's between two of
// the tool's, for medians and the spread of single runs
// (scripts/window-timing.sh build/rel CalculateAgainstTool --benchmark_repetitions=15).
// *_OpenAgainstRead: the open alone, into a fresh window and again over the
// project it shows, for medians of repeated runs
// (scripts/window-timing.sh build/rel OpenAgainstRead --benchmark_repetitions=7).
//
// The steps of a session, at two sizes (Typical and Large, with squares of
// 5 feet: 20,000 and 120,000 squares), to show how each grows: the Takeoff
// page shown with the whole plan, the plan repainted after a change (as
// every edit, selection, step and undo repaints it), Next Object on the
// contours, a contour's point taken with the simulated puck and taken back
// with Delete Last Point, and the Grid Data page shown after the
// calculation.
// Counters: milliseconds of each.

#include "BenchApplication.h"
#include "PaintCounter.h"
#include "SyntheticDocument.h"
#include "TabletTestRig.h"

#include "digitizing/frmEarth_Main.h"
#include "digitizing/qmvbutton.h"
#include "mainwindow/MainMenus.h"
#include "drawing/QMVPanZoom.h"
#include "mainwindow/TakeoffPage.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "dialogframework/dlg_Busy.h"
#include "platform/ui/QtUserInterface.h"
#include "platform/ui/SettingsLocation.h"
#include "platform/ui/UiServices.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace {

// The user: opens the file asked for and answers every box with its default.
class BenchUser : public gv::QtUserInterface {
public:
    explicit BenchUser(std::string f) : file(std::move(f)) { gv::setUserInterface(this); }
    ~BenchUser() override { gv::setUserInterface(nullptr); }
    const std::string file;
    gv::MsgButton messageBox(const gv::MessageBoxRequest& r) override
    {
        return r.defaultButton != gv::MsgButton::None ? r.defaultButton : gv::MsgButton::Ok;
    }
    std::optional<std::string> chooseOpenFile(const gv::FileDialogRequest&) override { return file; }
};

struct Site {
    synthetic::Size size;
    std::int32_t gridSize;
    std::int32_t calcRes;
    bool match;
};

// The project file of a site, saved once per run of the benchmarks.
std::string FileOf(const char* name, const Site& site)
{
    static QTemporaryDir dir;
    static std::map<std::string, std::string> saved;
    auto& path = saved[name];
    if (path.empty()) {
        path = QDir(dir.path()).filePath(QString::fromLatin1(name) + QStringLiteral(".ewd")).toStdString();
        synthetic::SaveProject(path, site.size, site.gridSize, site.calcRes, site.match);
    }
    return path;
}

double Seconds(QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// Processor seconds of the whole process so far, its threads included.
double ProcessorSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// Runs the events until the window answers one posted after them.
void UntilAnswering()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window shown and past its start-up, waiting for the user.
void Started(TfrmEarthMain& w)
{
    w.resize(1400, 1000);
    w.show();
    while (!w.StartupHandled())
        QCoreApplication::processEvents();
    UntilAnswering();
}

// The tool's read, as gravelon-calc reads: seconds.
double ReadInTool(headless::Calculator& tool, const std::string& file)
{
    QElapsedTimer t;
    t.start();
    tool.Open(file);
    return Seconds(t);
}

// File > Open in the window until the window answers the next event:
// seconds, and status lines painted a second.
std::pair<double, double> OpenInWindow(TfrmEarthMain& w)
{
    PaintCounter updates;
    auto* status = w.statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
    QElapsedTimer t;
    t.start();
    w.alProject().execute(w.Menus().actProjOpen);
    UntilAnswering();
    const double seconds = Seconds(t);
    return {seconds, updates.of(status) / seconds};
}

struct Run {
    double seconds = 0;
    double processor = 0; // seconds
};

// Calculate in the window until the window answers the next event, and
// progress lines or bars painted a second.
std::pair<Run, double> CalculateInWindow(TfrmEarthMain& w, benchmark::State& state)
{
    PaintCounter updates;
    const double cpu = ProcessorSeconds();
    QElapsedTimer t;
    t.start();
    w.alProject().execute(w.Menus().actProjCalculate);
    UntilAnswering();
    const Run run{Seconds(t), ProcessorSeconds() - cpu};
    int busyUpdates = 0;
    for (const TdlgBusy* busy : w.findChildren<TdlgBusy*>())
        busyUpdates = std::max(busyUpdates, std::max(updates.of(busy->Label3), updates.of(busy->Gauge1)));
    if (!w.GetCalculated())
        state.SkipWithError("the window did not calculate the project");
    return {run, busyUpdates / run.seconds};
}

void WindowAgainstTool(benchmark::State& state, const char* name, const Site& site)
{
    BenchUser user(FileOf(name, site));

    double toolRead = 0, toolCalc = 0, windowOpen = 0, windowCalc = 0;
    double statusPerSecond = 0, busyPerSecond = 0;
    for (auto _ : state) {
        {
            headless::Calculator tool;
            toolRead = ReadInTool(tool, user.file);
            QElapsedTimer t;
            t.start();
            tool.LayOutGrid();
            tool.Calculate();
            toolCalc = Seconds(t);
        }
        TfrmEarthMain w;
        Started(w);
        std::tie(windowOpen, statusPerSecond) = OpenInWindow(w);

        Run run;
        std::tie(run, busyPerSecond) = CalculateInWindow(w, state);
        windowCalc = run.seconds;
    }
    state.counters["tool read s"] = toolRead;
    state.counters["window open s"] = windowOpen;
    state.counters["open window/tool"] = windowOpen / toolRead;
    state.counters["tool calculate s"] = toolCalc;
    state.counters["window calculate s"] = windowCalc;
    state.counters["calculate window/tool"] = windowCalc / toolCalc;
    state.counters["status lines/s"] = statusPerSecond;
    state.counters["progress/s"] = busyPerSecond;
}

// The tool's calculation, from a fresh read.
Run CalculateInTool(const std::string& file)
{
    headless::Calculator tool;
    ReadInTool(tool, file);
    const double cpu = ProcessorSeconds();
    QElapsedTimer t;
    t.start();
    tool.LayOutGrid();
    tool.Calculate();
    return {Seconds(t), ProcessorSeconds() - cpu};
}

// Only the calculation, the window's between two of the tool's: cheap enough
// to repeat (--benchmark_repetitions) for a median and the spread of single
// runs. The tool's second run against its first shows how far two runs of
// the same calculation part on the machine as it is loaded.
void CalculateAgainstTool(benchmark::State& state, const char* name, const Site& site)
{
    BenchUser user(FileOf(name, site));
    Run before, window, after;
    double busyPerSecond = 0;
    for (auto _ : state) {
        before = CalculateInTool(user.file);
        {
            TfrmEarthMain w;
            Started(w);
            OpenInWindow(w);
            std::tie(window, busyPerSecond) = CalculateInWindow(w, state);
        }
        after = CalculateInTool(user.file);
    }
    const double tool = (before.seconds + after.seconds) / 2;
    const double toolProcessor = (before.processor + after.processor) / 2;
    state.counters["tool calculate s"] = tool;
    state.counters["window calculate s"] = window.seconds;
    state.counters["calculate window/tool"] = window.seconds / tool;
    state.counters["tool again/tool"] = after.seconds / before.seconds;
    // the processor time of the window's process against the tool's
    state.counters["processor window/tool"] = window.processor / toolProcessor;
    state.counters["progress/s"] = busyPerSecond;
}

// Only the open, into a fresh window and again over the project it shows:
// cheap enough to repeat (--benchmark_repetitions) for a median.
void OpenAgainstRead(benchmark::State& state, const char* name, const Site& site)
{
    BenchUser user(FileOf(name, site));
    double toolRead = 0, windowOpen = 0, windowReopen = 0, statusPerSecond = 0, unused = 0;
    for (auto _ : state) {
        {
            headless::Calculator tool;
            toolRead = ReadInTool(tool, user.file);
        }
        TfrmEarthMain w;
        Started(w);
        std::tie(windowOpen, statusPerSecond) = OpenInWindow(w);
        std::tie(windowReopen, unused) = OpenInWindow(w);
    }
    state.counters["tool read s"] = toolRead;
    state.counters["window open s"] = windowOpen;
    state.counters["open window/tool"] = windowOpen / toolRead;
    state.counters["window reopen s"] = windowReopen;
    state.counters["reopen window/tool"] = windowReopen / toolRead;
    // what the window adds to the read, which hardly grows with the project
    state.counters["open beyond read ms"] = (windowOpen - toolRead) * 1e3;
    state.counters["reopen beyond read ms"] = (windowReopen - toolRead) * 1e3;
    state.counters["status lines/s"] = statusPerSecond;
}

double Milliseconds(QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Milliseconds of an action and the events it leaves, the mean of `times`.
template <typename F>
double Timed(int times, F action)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < times; ++i) {
        action();
        UntilAnswering();
    }
    return Milliseconds(t) / times;
}

// Every contour vertex of the window's project.
std::size_t ContourVertices(TfrmEarthMain& w)
{
    std::size_t n = 0;
    for (const auto& contour : tablettest::objects(w.dmDirt->OnContourEvent(), [&] { w.dmDirt->ScanContour(false, true); }))
        n += contour.size();
    return n;
}

void SessionSteps(benchmark::State& state, const char* name, const Site& site)
{
    BenchUser user(FileOf(name, site));
    QTemporaryDir tablet;
    tablettest::isolate(user);
    if (!tablettest::useSimulatedTablet(tablet.filePath(QStringLiteral("classes.ini")))) {
        state.SkipWithError("no simulated tablet");
        return;
    }
    PaintCounter updates;
    std::map<std::string, double> ms;
    for (auto _ : state) {
        TfrmEarthMain w;
        Started(w);
        w.alProject().execute(w.Menus().actProjOpen);
        UntilAnswering();
        ms["takeoff page ms"] = Timed(1, [&] { w.rgTask()->SetItemIndex(tpTakeoff); });
        // the contours: the kind with the most vertices
        QComboBox* kind = w.TakeoffPage()->cmbTakeoff();
        kind->setCurrentIndex(3);
        w.cmbTakeoffSelect();
        UntilAnswering();
        QAction* elevations = w.Menus().mnuViewTakeoffElevations;
        ms["plan repaint ms"] = Timed(4, [&] { elevations->trigger(); });
        // zoomed in on the middle of the plan: a new view each time
        TQMVPanZoomPanel* plan = w.PlanView();
        const double whole = plan->Zoom();
        const TQMVRealPoint middle = plan->PBoxtoBmp(QPoint(plan->PaintBox()->width() / 2, plan->PaintBox()->height() / 2));
        int zooms = 0;
        ms["zoomed repaint ms"] = Timed(4, [&] { plan->ZoomProject(middle, whole / (6 + 2 * (zooms++ % 2))); });
        plan->ZoomProject(middle, whole);
        UntilAnswering();
        if (!w.Menus().mnuCheckingExamine->isChecked())
            w.Menus().mnuCheckingExamine->trigger();
        UntilAnswering();
        auto* next = w.findChild<QToolButton*>(QStringLiteral("btnStepUp"));
        if (!next) {
            state.SkipWithError("no Next Object button");
            break;
        }
        ms["next object ms"] = Timed(10, [&] { next->click(); });
        w.Menus().mnuCheckingExamine->trigger();
        UntilAnswering();
        // A new contour taken with the puck, point by point, and its points
        // taken back with Delete Last Point, as an edit and its undo.
        const std::size_t vertices = ContourVertices(w);
        TQMVButtonHandler buttons;
        buttons.entry(0) = TButtonInfo{daPoint, 0, {}};
        w.Tablet()->SetButtonHandler(&buttons);
        w.Menus().mnuOptShowElevDlg->setChecked(false);
        tablettest::SimPuck puck(*w.Tablet());
        w.Menus().actContourLine->trigger();
        w.TakeoffPage()->edtElevation()->setText(QStringLiteral("100"));
        int taken = 0;
        ms["puck point ms"] = Timed(10, [&] { taken += puck.tap(100 + 40 * taken, 300 + 20 * (taken % 2)); });
        const bool tookAll = taken == 10 && ContourVertices(w) == vertices + 10;
        ms["delete last point ms"] = Timed(10, [&] { w.Menus().actDeleteLastPoint->trigger(); });
        w.Menus().actStopTakeoff->trigger();
        UntilAnswering();
        if (!tookAll || ContourVertices(w) != vertices) {
            state.SkipWithError("the puck's points were not taken and taken back");
            break;
        }
        w.rgTask()->SetItemIndex(tpCalculations);
        UntilAnswering();
        w.alProject().execute(w.Menus().actProjCalculate);
        UntilAnswering();
        if (!w.GetCalculated()) {
            state.SkipWithError("the window did not calculate the project");
            break;
        }
        ms["grid data page ms"] = Timed(1, [&] { w.rgTask()->SetItemIndex(tpGridData); });
        ms["squares"] = double(w.dmDirt->HeaderInfo()->NumCols) * w.dmDirt->HeaderInfo()->NumRows;
    }
    for (const auto& [k, v] : ms)
        state.counters[k] = v;
}

const Site Typical{{707, 707, 15000, 40, 400, 20}, 20, 2, false};
const Site Large{{1732, 1732, 240000, 160, 2000, 80}, 50, 3, true};
const Site Small{{200, 200, 1000, 10, 100, 5}, 20, 2, false};

// Squares of 5 feet, a node a foot.
const Site TypicalFine{{707, 707, 15000, 40, 400, 20}, 5, 0, false};
const Site LargeFine{{1732, 1732, 240000, 160, 2000, 80}, 5, 0, true};

void Typical_WindowAgainstTool(benchmark::State& s) { WindowAgainstTool(s, "typical", Typical); }
void Large_WindowAgainstTool(benchmark::State& s) { WindowAgainstTool(s, "large", Large); }
void Typical_OpenAgainstRead(benchmark::State& s) { OpenAgainstRead(s, "typical", Typical); }
void Large_OpenAgainstRead(benchmark::State& s) { OpenAgainstRead(s, "large", Large); }
void Small_OpenAgainstRead(benchmark::State& s) { OpenAgainstRead(s, "small", Small); }
void Typical_CalculateAgainstTool(benchmark::State& s) { CalculateAgainstTool(s, "typical", Typical); }
void Large_CalculateAgainstTool(benchmark::State& s) { CalculateAgainstTool(s, "large", Large); }
void Typical_SessionSteps(benchmark::State& s) { SessionSteps(s, "typical-fine", TypicalFine); }
void Large_SessionSteps(benchmark::State& s) { SessionSteps(s, "large-fine", LargeFine); }

} // namespace

int main(int argc, char** argv)
{
    // As the program runs: its settings file read once and kept open, not
    // read again by every part of the window that saves or restores.
    return runBenchmarksWith<QApplication>(argc, argv, [] { gv::prepareSettingsFile(); });
}

BENCHMARK(Typical_WindowAgainstTool)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Large_WindowAgainstTool)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Typical_OpenAgainstRead)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Large_OpenAgainstRead)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Small_OpenAgainstRead)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Typical_CalculateAgainstTool)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Large_CalculateAgainstTool)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Typical_SessionSteps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Large_SessionSteps)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
