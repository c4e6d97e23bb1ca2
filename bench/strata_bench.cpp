// The soil strata of the large synthetic project (1732 x 1732 nodes, its
// surfaces built once): 40 borings of 6 soil types, the boring-log
// analysis, the stratum grids (filled from one shared record of the first
// fill phase, and each on its own for comparison) and the cut distribution.
// Then 255 strata: two borings of 255 soil types on a 200 x 200 node site,
// with the bytes the model holds per node and stratum.

#include "ProcessMemory.h"
#include "SyntheticProject.h"
#include "SoilTables.h"

#include "geometry/QMVBoringLog.h"
#include "geometry/QMVGridArray.h"
#include "geometry/QMVStrataArray.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const synthetic::Size Large{1732, 1732, 240000, 160, 2000, 80};
const synthetic::Size Small{200, 200, 3000, 4, 40, 4};
constexpr std::int32_t GridNodes = 1732; // per side
constexpr std::int32_t Borings = 40;
constexpr std::int32_t SoilTypes = 6;

// A project with its soil tables, surface and strata model.
struct StrataProject : gvtest::SoilTables {
    synthetic::Size size;
    TQMVGridArray surface;
    TQMVBoringLog analysis;
    TQMVStrataArray model;
    TQMVSurfaceData data;
    TQMVBoundsArray boundary;

    explicit StrataProject(const synthetic::Size& s = Large, bool manyStrata = false) : size(s), data(synthetic::Make(s))
    {
        BuildSurface();
        if (manyStrata) {
            // Two borings, each with 255 soil types, a foot of each.
            for (std::int32_t id = 0; id < 255; ++id)
                AddMaterial("Soil " + std::to_string(id), false, 1.2, true);
            for (const TQMVRealPoint at : {TQMVRealPoint{60, 70}, TQMVRealPoint{140, 120}}) {
                const double top = surface.Existing(static_cast<std::int32_t>(at.X), static_cast<std::int32_t>(at.Y));
                std::vector<std::pair<std::int32_t, double>> layers;
                for (std::int32_t k = 0; k < 255; ++k)
                    layers.emplace_back(k, 1.0 + 0.01 * k);
                AddBoring(at, top, Log(top, layers));
            }
            BindModel();
            return;
        }
        for (std::int32_t id = 0; id < SoilTypes; ++id)
            AddMaterial("Soil " + std::to_string(id), id == 0, 1.2, id != 0);
        // Borings on a jittered 8 x 5 pattern; every boring lists the six
        // soil types from the top, with thicknesses that vary across the site.
        for (std::int32_t i = 0; i < Borings; ++i) {
            const double x = (i % 8 + 0.5) * GridNodes / 8.0 + 37.0 * std::sin(i * 1.7);
            const double y = (i / 8 + 0.5) * GridNodes / 5.0 + 29.0 * std::cos(i * 2.3);
            const double top = surface.Existing(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            std::vector<std::pair<std::int32_t, double>> layers;
            for (std::int32_t k = 0; k < SoilTypes; ++k)
                layers.emplace_back(k, k == 0 ? 0.5 : 1.0 + 0.8 * std::fabs(std::sin(i * 0.9 + k)));
            AddBoring({x, y}, top, Log(top, layers));
        }
        BindModel();
    }

    void BindModel()
    {
        Bind(analysis);
        Bind(model);
        model.CalcArray = &surface;
        model.OnInCalculation = surface.OnInCalculation;
        model.setGridFactor(1.0);
        model.setUnits(1);
        model.setSquareSize(1.0);
        model.setCalcPerGrid(20);
        model.setCalcRes(3);
    }

    void BuildSurface()
    {
        synthetic::LoadBoundary(boundary, data, size.Cols, size.Rows);
        surface.setNumCols(size.Cols);
        surface.setNumRows(size.Rows);
        surface.setGridFactor(1.0);
        surface.setAdjFactor(1.0);
        surface.setUnits(3);
        surface.setMetric_Units(1);
        surface.setEquateOB(true);
        surface.setMatchAtBoundary(true);
        surface.setBoundaryPitch(3.0);
        surface.setCalcRes(3);
        surface.Source = &data;
        surface.OnSetPIPFilter = [this](void*) { data.SetPIPFilter(); };
        surface.OnResetPIPFilter = [this](void*) { data.ResetPIPFilter(); };
        surface.OnMakeRXY = [](std::int32_t x, std::int32_t y, RXYCoord& r, void*) {
            r = RXYCoord{double(x), double(y)};
        };
        surface.OnMakeRXYReal = [](const TQMVRealPoint& p, RXYCoord& r, void*) { r = RXYCoord{p.X, p.Y}; };
        surface.OnInCalculation = [this](const TXYPoint& p, bool& out, void*) {
            out = !boundary.InCalculation(p.X, p.Y);
        };
        surface.createViewGrid();
    }
};

StrataProject& Project()
{
    static std::unique_ptr<StrataProject> p = [] {
        auto q = std::make_unique<StrataProject>();
        if (!q->analysis.Execute())
            throw std::runtime_error("the analysis failed");
        q->model.setTopsoilStrata(q->analysis.TopsoilStrata());
        return q;
    }();
    return *p;
}

void BM_BoringLogAnalysis(benchmark::State& state)
{
    StrataProject& p = Project();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.analysis.Execute());
    state.counters["strata"] = static_cast<double>(p.strata.recordCount());
}
BENCHMARK(BM_BoringLogAnalysis)->Unit(benchmark::kMillisecond);

void CalcStrata(benchmark::State& state, bool shared)
{
    StrataProject& p = Project();
    p.model.ShareFillPlan = shared;
    for (auto _ : state)
        p.model.CalcStrata();
    state.counters["strata"] = p.model.StrataCount();
    state.counters["nodes"] = static_cast<double>(GridNodes) * GridNodes;
}

void BM_CalcStrata_SharedFill(benchmark::State& state)
{
    CalcStrata(state, true);
}
BENCHMARK(BM_CalcStrata_SharedFill)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CalcStrata_EachGridAlone(benchmark::State& state)
{
    CalcStrata(state, false);
}
BENCHMARK(BM_CalcStrata_EachGridAlone)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CalcCuts(benchmark::State& state)
{
    StrataProject& p = Project();
    if (p.model.StrataCount() == 0)
        p.model.CalcStrata();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.model.CalcCuts());
}
BENCHMARK(BM_CalcCuts)->Unit(benchmark::kMillisecond);

// 255 strata: the bytes the model holds, and the growth of the process's
// peak, per node and stratum.
void BM_CalcStrata_255(benchmark::State& state)
{
    auto p = std::make_unique<StrataProject>(Small, true);
    if (!p->analysis.Execute())
        throw std::runtime_error("the analysis failed");
    p->model.setTopsoilStrata(p->analysis.TopsoilStrata());
    bench::ResetPeak();
    const long before = bench::StatusKiB("VmRSS");
    for (auto _ : state)
        p->model.CalcStrata();
    const double cells = double(Small.Cols + 1) * (Small.Rows + 1) * p->model.StrataCount();
    state.counters["strata"] = p->model.StrataCount();
    state.counters["held B/node/stratum"] = double(p->model.HeldBytes()) / cells;
    state.counters["peak B/node/stratum"] = (bench::StatusKiB("VmHWM") - before) * 1024.0 / cells;
}
BENCHMARK(BM_CalcStrata_255)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
