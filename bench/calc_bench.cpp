// The whole calculation of a project document, phase by phase, on the
// synthetic projects of the surface benchmark put into the document's
// tables (a drawing unit per foot, one calculation node per drawing unit):
//   Typical  707 x 707 nodes, 20 nodes per square, no boundary matching
//   Large    1732 x 1732 nodes, 50 nodes per square, boundary matching
//   Limit    4500 x 4500 nodes, 50 per square (the grid with its margins
//            stays within the largest grid the model takes)
// Counters: seconds per phase (the region and area sets with the surface
// model's node allocation and in-bounds marking, each step of the surface
// build by its caption, the grid-node table, the grid squares with
// the totals), the whole calculation, the calculation nodes and the grid
// squares.

#include "SyntheticDocument.h"
#include "document/CalcRunner.h"
#include "geometry/QMVViewArray.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

void Calculate(benchmark::State& state, synthetic::Size size, bool match, std::int32_t calcRes, std::int32_t gridSize)
{
    auto calc = std::make_unique<headless::Calculator>();
    THeaderInfo& h = *calc->doc.HeaderInfo();
    h.Units = 3;
    h.Factor = 1200;
    h.Resolution = 100;
    h.TabletFactor = 1;
    h.CalcRes = calcRes;
    h.Match_at_Boundary = match;
    h.BoundaryPitch = 3.0;
    calc->doc.setGridSize(gridSize);
    synthetic::Fill(calc->doc, synthetic::Make(size));
    calc->LayOutGrid();

    std::map<std::string, double> seconds;
    std::string step;
    Clock::time_point mark;
    auto next = [&](const std::string& name) {
        const auto now = Clock::now();
        if (!step.empty())
            seconds[step] += std::chrono::duration<double>(now - mark).count();
        step = name;
        mark = now;
    };
    calc->busy.onCaption = [&](const std::string& caption) {
        // Before the first surface caption: the region and area sets (loaded
        // by Calculate and again by the run), their per-node answers, and the
        // model's nodes allocated and marked in or out of the project.
        if (caption == "Calculating Cut/Fill for Grid Squares")
            next("Grid squares and totals");
        else if (caption != "Calculating Project")
            next(caption);
    };
    calc->doc.OnSurfaceReady = [&] { next("Grid-node table"); };
    for (auto _ : state) {
        calc->doc.setDataChangedAfterCalc(true);
        next("Sets, node allocation, in-bounds marking");
        calc->Calculate();
        next("");
    }
    for (const auto& [name, s] : seconds)
        state.counters[name] = s / state.iterations();
    state.counters["whole calculation"] = calc->timings.Total / 1000;
    state.counters["nodes"] = double(calc->doc.CalcArray()->NumCols()) * calc->doc.CalcArray()->NumRows();
    state.counters["squares"] = double(h.NumCols) * h.NumRows;
}

const synthetic::Size Typical{707, 707, 15000, 40, 400, 20};
const synthetic::Size Large{1732, 1732, 240000, 160, 2000, 80};
const synthetic::Size Limit{4500, 4500, 240000, 300, 4000, 150};

void Typical_Calculate(benchmark::State& s) { Calculate(s, Typical, false, 2, 20); }
void Large_Calculate(benchmark::State& s) { Calculate(s, Large, true, 3, 50); }
void Limit_Calculate(benchmark::State& s) { Calculate(s, Limit, true, 3, 50); }

} // namespace

BENCHMARK(Typical_Calculate)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Large_Calculate)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Limit_Calculate)->Iterations(1)->Unit(benchmark::kMillisecond);
