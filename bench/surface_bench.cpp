// The whole surface build on synthetic projects of three sizes:
//   Typical  707 x 707 nodes (about 500,000), 15,000 contour vertices
//   Large    1732 x 1732 nodes (about 3,000,000), 240,000 vertices, boundary matching on
//   Limit    5000 x 5000 nodes
//   LongContour  1000 x 1000 nodes, one existing contour of 200,000 vertices
//            (a spiral), a ring of another elevation around it
//   ManyCorners  1000 x 1000 nodes, one surface area of 9,999 corners (a
//            winding curb strip) on a plane
//   Zigzag/K  1000 x 1000 nodes, one existing contour running back and forth
//            over the site in K rows of K vertices two nodes apart, nothing
//            else existing and one proposed spot in the middle (K 100 and 400:
//            10,000 and 160,000 vertices)
// Counters: seconds per step of the build (timed from caption to caption),
// the peak memory of the build over what the process held before it, in
// bytes per node, the grid's own bytes per node, and a checksum of the
// finished grid (equal from build to build while the numbers stay the same).

#include "ProcessMemory.h"
#include "SyntheticProject.h"

#include "geometry/QMVGridArray.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <numbers>
#include <string>

namespace {

// A hash of every slot of every node, so that a faster build can be shown
// to give the same grid to the bit.
double Checksum(const TQMVGridArray& g)
{
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            h ^= static_cast<const unsigned char*>(data)[i];
            h *= 1099511628211ull;
        }
    };
    for (std::int32_t c = 0; c < g.NumCols(); ++c)
        for (std::int32_t r = 0; r < g.NumRows(); ++r)
            for (const TViewGridSlot& s : g.ViewPoint(c, r).GridPoints) {
                // the slot's fields as they were before they shared a word
                const std::int32_t flags = static_cast<std::int32_t>(s.FlagBits);
                const bool pflag = s.PFlag;
                mix(&s.Elevation, sizeof s.Elevation);
                mix(&s.PointNo, sizeof s.PointNo);
                mix(&flags, sizeof flags);
                mix(&pflag, sizeof pflag);
            }
    return static_cast<double>(h >> 12); // exact in a double
}

void Build(benchmark::State& state, synthetic::Size size, bool match, std::int32_t calcRes,
           TQMVSurfaceData data)
{
    TQMVBoundsArray boundary;
    synthetic::LoadBoundary(boundary, data, size.Cols, size.Rows);
    std::map<std::string, double> seconds;
    double peakPerNode = 0;
    double checksum = 0;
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
        g.OnInCalculationColumn = [&](std::int32_t col, std::int32_t lastRow, std::uint8_t* in, void*) {
            boundary.InCalculationColumn(col, lastRow, in);
        };
        std::string step = "Allocate";
        auto mark = std::chrono::steady_clock::now();
        g.OnCaptionMessage = [&](const std::string& caption, bool&, void*) {
            const auto now = std::chrono::steady_clock::now();
            seconds[step] += std::chrono::duration<double>(now - mark).count();
            step = caption;
            mark = now;
        };
        bench::ResetPeak();
        const long before = bench::StatusKiB("VmRSS");
        g.createViewGrid();
        seconds[step] += std::chrono::duration<double>(std::chrono::steady_clock::now() - mark).count();
        peakPerNode = (bench::StatusKiB("VmHWM") - before) * 1024.0 / (double(size.Cols) * size.Rows);
        benchmark::DoNotOptimize(g.MaximumElevation());
        state.PauseTiming();
        checksum = Checksum(g);
        state.ResumeTiming();
    }
    for (const auto& [name, s] : seconds)
        state.counters[name] = s / state.iterations();
    state.counters["peak B/node"] = peakPerNode;
    state.counters["checksum"] = checksum;
    // the nodes and their in-bounds bytes
    state.counters["grid B/node"] =
        double(size.Cols + 1) * (size.Rows + 1) * (sizeof(TViewGridPoint) + 1) / (double(size.Cols) * size.Rows);
}

void Build(benchmark::State& state, synthetic::Size size, bool match, std::int32_t calcRes)
{
    Build(state, size, match, calcRes, synthetic::Make(size));
}

// A ring of contour vertices around the centre of the grid.
TQMVSurfaceData::Contour Ring(std::int32_t no, bool proposed, double elevation, double cx, double cy, double r)
{
    TQMVSurfaceData::Contour c;
    c.Contour_No = no;
    c.Proposed = proposed;
    c.Elevation = elevation;
    for (int k = 0; k <= 720; ++k) {
        const double a = 2 * std::numbers::pi * (k % 720) / 720;
        c.Points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return c;
}

// A square boundary from (lo, lo) to (hi, hi).
TQMVSurfaceData::Region Square(std::int32_t no, double lo, double hi)
{
    TQMVSurfaceData::Region b;
    b.Region_No = no;
    for (int k = 0; k <= 4; ++k)
        b.Points.push_back({k % 4 < 2 ? lo : hi, (k + 1) % 4 < 2 ? lo : hi});
    return b;
}

void LongContour(benchmark::State& state)
{
    const synthetic::Size size{1000, 1000, 0, 0, 0, 0};
    TQMVSurfaceData d;
    // A spiral of 200,000 vertices 0.4 nodes apart, its turns 8 nodes apart.
    TQMVSurfaceData::Contour spiral;
    spiral.Contour_No = 1;
    spiral.Elevation = 100;
    double a = 0;
    for (int k = 0; k < 200000; ++k) {
        const double r = 8 + 8 * a / (2 * std::numbers::pi);
        spiral.Points.push_back({500 + r * std::cos(a), 500 + r * std::sin(a)});
        a += 0.4 / r;
    }
    d.Contours.push_back(std::move(spiral));
    d.Contours.push_back(Ring(2, false, 90, 500, 500, 490));
    d.Contours.push_back(Ring(3, true, 101, 500, 500, 200));
    d.Contours.push_back(Ring(4, true, 99, 500, 500, 480));
    d.Regions.push_back(Square(5, 5, 995));
    Build(state, size, false, 0, std::move(d));
}

void ManyCorners(benchmark::State& state)
{
    const synthetic::Size size{1000, 1000, 0, 0, 0, 0};
    TQMVSurfaceData d;
    d.Contours.push_back(Ring(1, false, 100, 500, 500, 480));
    d.Contours.push_back(Ring(2, false, 110, 500, 500, 100));
    d.Contours.push_back(Ring(3, true, 100, 500, 500, 480));
    d.Contours.push_back(Ring(4, true, 105, 500, 500, 100));
    // A curb strip 6 nodes wide winding across the site: 9,999 corners,
    // about a node apart along its two sides.
    TAreaRecord area;
    area.Poly_No = 10;
    area.Name = "Curb";
    area.Type = at_Surface;
    area.Proposed = true;
    auto centre = [](double t) { return TQMVRealPoint{100 + 800 * t, 500 + 250 * std::sin(6 * std::numbers::pi * t)}; };
    std::vector<TAreaVertex> left, right;
    for (int k = 0; k < 5000; ++k) {
        const double t = k / 4999.0;
        const TQMVRealPoint p = centre(t), q = centre(t + 1e-4);
        const double dx = q.X - p.X, dy = q.Y - p.Y, len = std::hypot(dx, dy);
        const double nx = -dy / len * 3, ny = dx / len * 3;
        left.push_back({p.X + nx, p.Y + ny, 102 + 0.001 * k});
        right.push_back({p.X - nx, p.Y - ny, 102 + 0.001 * k});
    }
    area.Corners = left;
    area.Corners.insert(area.Corners.end(), right.rbegin(), right.rend() - 1); // the most a ring holds
    area.Layers.push_back({0.5, false, false, 0, "Stone"});
    TQMVPolyOffset poly;
    poly.OnMakeRXYReal = [](const TQMVRealPoint& p, RXYCoord& r, void*) { r = RXYCoord{p.X, p.Y}; };
    poly.setAdjFactor(1.0);
    poly.setUnits(3);
    poly.LoadAreaPolyReal(area, 1e9, 1e9);
    d.Areas.push_back(std::move(area));
    d.Regions.push_back(Square(11, 10, 990));
    Build(state, size, false, 0, std::move(d));
}

void Zigzag(benchmark::State& state)
{
    const synthetic::Size size{1000, 1000, 0, 0, 0, 0};
    const auto K = static_cast<std::int32_t>(state.range(0));
    TQMVSurfaceData d;
    TQMVSurfaceData::Contour zigzag;
    zigzag.Contour_No = 1;
    zigzag.Elevation = 100;
    const double x0 = 500 - K, y0 = 500 - K;
    for (std::int32_t row = 0; row < K; ++row)
        for (std::int32_t k = 0; k < K; ++k) {
            const std::int32_t col = row % 2 == 0 ? k : K - 1 - k;
            zigzag.Points.push_back({x0 + 2.0 * col, y0 + 2.0 * row});
        }
    d.Contours.push_back(std::move(zigzag));
    d.Points.push_back({500.5, 500.5, 101, true});
    d.Regions.push_back(Square(2, 5, 995));
    Build(state, size, false, 0, std::move(d));
}

const synthetic::Size Typical{707, 707, 15000, 40, 400, 20};
const synthetic::Size Large{1732, 1732, 240000, 160, 2000, 80};
const synthetic::Size Limit{5000, 5000, 240000, 300, 4000, 150};

void Typical_Build(benchmark::State& s) { Build(s, Typical, false, 2); }
void Large_Build(benchmark::State& s) { Build(s, Large, true, 3); }
void Limit_Build(benchmark::State& s) { Build(s, Limit, true, 3); }

} // namespace

// Processor time of the whole process: parts of the build run on several threads.
BENCHMARK(Typical_Build)->Iterations(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Large_Build)->Iterations(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Limit_Build)->Iterations(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LongContour)->Iterations(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ManyCorners)->Iterations(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Zigzag)->Arg(100)->Arg(400)->Iterations(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
