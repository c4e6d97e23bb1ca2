// The whole surface build on synthetic projects of three sizes:
//   Typical  707 x 707 nodes (about 500,000), 15,000 contour vertices
//   Large    1732 x 1732 nodes (about 3,000,000), 240,000 vertices, boundary matching on
//   Limit    5000 x 5000 nodes
// Counters: seconds per step of the build (timed from caption to caption),
// the peak memory of the build over what the process held before it, in
// bytes per node, and the grid's own bytes per node.

#include "SyntheticProject.h"

#include "geometry/QMVGridArray.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>

namespace {

long StatusKiB(const char* key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(f, line))
        if (line.rfind(k, 0) == 0)
            return std::stol(line.substr(k.size()));
    return 0;
}

void ResetPeak()
{
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}

void Build(benchmark::State& state, synthetic::Size size, bool match, std::int32_t calcRes)
{
    TQMVSurfaceData data = synthetic::Make(size);
    TQMVBoundsArray boundary;
    synthetic::LoadBoundary(boundary, data, size.Cols, size.Rows);
    std::map<std::string, double> seconds;
    double peakPerNode = 0;
    for (auto _ : state) {
        TQMVGridArray g;
        g.setNumCols(size.Cols);
        g.setNumRows(size.Rows);
        g.setGridFactor(1.0);
        g.setAdjFactor(1.0);
        g.setUnits(3);
        g.setMetric_Units(1);
        g.setEquateOB(true);
        g.setMatchAtBoundary(match);
        g.setBoundaryPitch(3.0);
        g.setCalcRes(calcRes);
        g.Source = &data;
        g.OnSetPIPFilter = [&](void*) { data.SetPIPFilter(); };
        g.OnResetPIPFilter = [&](void*) { data.ResetPIPFilter(); };
        g.OnMakeRXY = [](std::int32_t x, std::int32_t y, RXYCoord& r, void*) { r = RXYCoord{double(x), double(y)}; };
        g.OnMakeRXYReal = [](const TQMVRealPoint& p, RXYCoord& r, void*) { r = RXYCoord{p.X, p.Y}; };
        g.OnInCalculation = [&](const TXYPoint& p, bool& out, void*) { out = !boundary.InCalculation(p.X, p.Y); };
        std::string step = "Allocate";
        auto mark = std::chrono::steady_clock::now();
        g.OnCaptionMessage = [&](const std::string& caption, bool&, void*) {
            const auto now = std::chrono::steady_clock::now();
            seconds[step] += std::chrono::duration<double>(now - mark).count();
            step = caption;
            mark = now;
        };
        ResetPeak();
        const long before = StatusKiB("VmRSS");
        g.createViewGrid();
        seconds[step] += std::chrono::duration<double>(std::chrono::steady_clock::now() - mark).count();
        peakPerNode = (StatusKiB("VmHWM") - before) * 1024.0 / (double(size.Cols) * size.Rows);
        benchmark::DoNotOptimize(g.MaximumElevation());
    }
    for (const auto& [name, s] : seconds)
        state.counters[name] = s / state.iterations();
    state.counters["peak B/node"] = peakPerNode;
    state.counters["grid B/node"] =
        double(size.Cols + 1) * (size.Rows + 1) * sizeof(TViewGridPoint) / (double(size.Cols) * size.Rows);
}

const synthetic::Size Typical{707, 707, 15000, 40, 400, 20};
const synthetic::Size Large{1732, 1732, 240000, 160, 2000, 80};
const synthetic::Size Limit{5000, 5000, 240000, 300, 4000, 150};

void Typical_Build(benchmark::State& s) { Build(s, Typical, false, 2); }
void Large_Build(benchmark::State& s) { Build(s, Large, true, 3); }
void Limit_Build(benchmark::State& s) { Build(s, Limit, true, 3); }

} // namespace

BENCHMARK(Typical_Build)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Large_Build)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Limit_Build)->Iterations(1)->Unit(benchmark::kMillisecond);
