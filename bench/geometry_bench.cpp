// In-bounds answers for every node of a 2,000 x 2,000 grid against a
// project boundary of 10,000 vertices with 20 exclude regions.
//
//   PlainWinding   the winding-angle test of every polygon per node (sampled rows)
//   PointWalk      InCalculation per node: box reject and crossing count (sampled rows)
// The "nodes" counter is nodes per second; a whole grid is 4,004,001 nodes.
//   LoadAndNest    loading the 21 polygons, their nesting and the net area
//   CacheGrid      the row scan of the whole grid, once per calculation
//   Initialize     the grid's node reset asking the cached set for each node

#include "geometry/QMVBoundsArray.h"
#include "geometry/QMVGridArray.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int GridSide = 2000;
constexpr int SampleRows = 4; // rows measured by the per-node benchmarks

std::vector<TAreaPolySource> Regions()
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<TAreaPolySource> out;
    TAreaPolySource boundary;
    boundary.Object_No = 1;
    const int n = MaxPolyPoints - 1; // the ring's closing vertex makes 10,000
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        const double r = 900 + 60 * std::sin(37 * a) + 8 * u(rng);
        boundary.Points.push_back(TQMVRealPoint{1000 + r * std::cos(a), 1000 + r * std::sin(a)});
    }
    out.push_back(boundary);
    for (int h = 0; h < 20; ++h) {
        TAreaPolySource hole;
        hole.Object_No = 2 + h;
        hole.Negative = true;
        const double cx = 1000 + 500 * std::cos(h * 0.9), cy = 1000 + 500 * std::sin(h * 1.3);
        const double radius = 20 + 40 * u(rng);
        for (int i = 0; i < 40; ++i) {
            const double a = 2 * std::numbers::pi * i / 40;
            hole.Points.push_back(TQMVRealPoint{cx + radius * std::cos(a), cy + radius * std::sin(a)});
        }
        out.push_back(hole);
    }
    return out;
}

struct Project {
    TQMVBoundsArray set;
    Project()
    {
        set.OnMakeRXYReal = [](const TQMVRealPoint& p, RXYCoord& r, void*) { r = RXYCoord{p.X, p.Y}; };
        TBoundsLoadSettings s;
        s.TicPerGrid = 1.0;
        s.ProjectWidth = GridSide;
        s.ProjectHeight = GridSide;
        set.LoadFromSources(s, Regions());
    }
};

Project& Shared()
{
    static Project p;
    return p;
}

// The walk with the winding-angle test of every polygon, no box reject.
bool PlainInCalculation(const TQMVBoundsArray& set, const TQMVRealPoint& p)
{
    auto holds = [&](std::int32_t i) { return PointInRingWinding(set.AreaPoly(i)->Vertices(), p); };
    bool answer = false;
    std::int32_t current = -1;
    for (std::int32_t i = 0; i < set.Count(); ++i)
        if (set.AreaPoly(i)->ParentIdx() == -1)
            current = i; // one boundary: it is the outer region
    if (holds(current))
        answer = set.AreaPoly(current)->Include();
    for (std::int32_t i = 0; i < set.Count();) {
        if (set.AreaPoly(i)->ParentIdx() == current && holds(i)) {
            answer = set.AreaPoly(i)->Include();
            current = i;
            i = 0;
            continue;
        }
        ++i;
    }
    return answer;
}

void RowSample(benchmark::State& state, auto&& inCalc)
{
    std::int64_t nodes = 0, inside = 0;
    for (auto _ : state) {
        for (int k = 0; k < SampleRows; ++k) {
            const int row = 200 + k * 500;
            for (int c = 0; c <= GridSide; ++c)
                inside += inCalc(c, row);
            nodes += GridSide + 1;
        }
    }
    benchmark::DoNotOptimize(inside);
    state.counters["nodes"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

void BM_PlainWinding(benchmark::State& state)
{
    auto& set = Shared().set;
    RowSample(state, [&](int c, int r) {
        return PlainInCalculation(set, TQMVRealPoint{static_cast<double>(c), static_cast<double>(r)});
    });
}
BENCHMARK(BM_PlainWinding)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PointWalk(benchmark::State& state)
{
    auto& set = Shared().set;
    RowSample(state, [&](int c, int r) { return set.InCalculation(c, r); });
}
BENCHMARK(BM_PointWalk)->Unit(benchmark::kMillisecond);

void BM_LoadAndNest(benchmark::State& state)
{
    for (auto _ : state) {
        Project p;
        benchmark::DoNotOptimize(p.set.Area());
    }
}
BENCHMARK(BM_LoadAndNest)->Unit(benchmark::kMillisecond);

void BM_CacheGrid(benchmark::State& state)
{
    Project p;
    for (auto _ : state)
        p.set.CacheGridNodes(GridSide, GridSide);
    state.counters["nodes"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * (GridSide + 1.0) * (GridSide + 1.0),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CacheGrid)->Unit(benchmark::kMillisecond);

void BM_InitializeWithCache(benchmark::State& state)
{
    Project p;
    p.set.CacheGridNodes(GridSide, GridSide);
    TQMVGridArray grid;
    grid.setNumCols(GridSide);
    grid.setNumRows(GridSide);
    grid.AllocateViewArray();
    grid.OnInCalculation = [&](const TXYPoint& n, bool& isOut, void*) { isOut = !p.set.InCalculation(n.X, n.Y); };
    for (auto _ : state)
        grid.InitializeArray();
    std::int64_t in = 0;
    for (int c = 0; c <= GridSide; ++c)
        for (int r = 0; r <= GridSide; ++r)
            in += grid.InBounds(c, r);
    state.counters["nodes_in"] = static_cast<double>(in);
}
BENCHMARK(BM_InitializeWithCache)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
