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

#include "SyntheticProject.h"
#include "document/CalcRunner.h"
#include "geometry/QMVViewArray.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The objects of a synthetic project in the document's tables.
void Fill(TdmDirt& doc, const TQMVSurfaceData& d)
{
    for (TQMVMemTableDirt* t : doc.KindTables())
        t->setFiltered(false);
    auto style = [](gv::Dataset& t, const char* color) {
        t.fieldByName(color).setAsInteger(0);
        t.fieldByName("LineWidth").setAsInteger(1);
        if (gv::Field* s = t.findField("LineStyle"))
            s->setAsInteger(0);
    };
    auto points = [](TQMVwwMemTableXY& xy, const std::vector<TQMVRealPoint>& pts, const std::vector<double>* elev) {
        for (std::size_t i = 0; i < pts.size(); ++i) {
            xy.append();
            xy.FldX->setAsFloat(pts[i].X);
            xy.FldY->setAsFloat(pts[i].Y);
            if (elev)
                xy.ElevationField->setAsFloat((*elev)[i]);
            xy.post();
        }
    };
    for (const auto& c : d.Contours) {
        auto& t = doc.tblContour;
        t.append();
        t.fieldByName("Proposed").setAsBoolean(c.Proposed);
        t.fieldByName("Elevation").setAsFloat(c.Elevation);
        style(t, "Color");
        t.post();
        points(doc.tblContourXY, c.Points, nullptr);
    }
    for (const auto& p : d.Points) {
        auto& t = doc.tblPoint;
        t.append();
        t.fieldByName("Proposed").setAsBoolean(p.Proposed);
        t.fieldByName("Elevation").setAsFloat(p.Elevation);
        style(t, "Color");
        t.fieldByName("PointStyle").setAsInteger(0);
        t.fieldByName("X").setAsFloat(p.X);
        t.fieldByName("Y").setAsFloat(p.Y);
        t.post();
    }
    for (const auto& l : d.DesignLines) {
        auto& t = doc.tblDes_Line;
        t.append();
        t.fieldByName("Proposed").setAsBoolean(l.Proposed);
        t.fieldByName("Line_Name").setAsString("Line");
        style(t, "Color");
        t.post();
        points(doc.tblDes_LineXY, l.Points, &l.Elevations);
    }
    for (const TAreaRecord& a : d.Areas) {
        auto& t = doc.tblPoly;
        t.append();
        t.fieldByName("Proposed").setAsBoolean(a.Proposed);
        style(t, "Color");
        t.fieldByName("FillStyle").setAsInteger(1);
        t.fieldByName("Type").setAsInteger(a.Type);
        t.fieldByName("Area_Name").setAsString(a.Name);
        t.fieldByName("Negative").setAsBoolean(a.Negative);
        t.fieldByName("Offset").setAsFloat(a.Offset);
        t.fieldByName("Completed").setAsBoolean(false);
        t.post();
        std::vector<TQMVRealPoint> corners;
        std::vector<double> elevations;
        for (const TAreaVertex& v : a.Corners) {
            corners.push_back({v.X, v.Y});
            elevations.push_back(v.Elevation);
        }
        points(doc.tblPolyXY, corners, &elevations);
        for (const TAreaLayer& l : a.Layers) {
            auto& layers = doc.tblPolyLayer;
            layers.append();
            layers.DepthField->setAsFloat(l.Depth);
            layers.MaterialField->setAsString(l.Material);
            layers.IncludeOffsetField->setAsBoolean(l.IncludeOffset);
            layers.post();
        }
        t.edit();
        t.fieldByName("Completed").setAsBoolean(true);
        t.post(); // the overcut outline and the layer volumes follow
    }
    for (const auto& r : d.Regions) {
        auto& t = doc.tblRegion;
        t.append();
        t.fieldByName("Type").setAsInteger(r.Type);
        t.fieldByName("Include").setAsBoolean(r.Include);
        t.fieldByName("Area_Name").setAsString("Boundary");
        t.fieldByName("Depth").setAsFloat(0);
        style(t, "Color");
        t.fieldByName("FillStyle").setAsInteger(1);
        t.post();
        points(doc.tblRegionXY, r.Points, nullptr);
    }
    doc.ResetChanged();
}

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
    Fill(calc->doc, synthetic::Make(size));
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
