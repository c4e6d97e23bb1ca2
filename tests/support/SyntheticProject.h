/*
 * Builds a repeatable project from a size and a seed. Two height formulas, Ground and Graded, give
 * the elevations; LevelLine traces contours on them, and Make adds points, design lines, areas and
 * regions in a fixed order of random draws. LoadBoundary hands the regions of such a project to a
 * bounds set and has it cache its answer per node.
 */
#pragma once

// Synthetic projects for the calculation benchmarks: a rolling existing
// ground traced by wavy contour lines, a graded proposed surface, spot
// elevations, design lines, areas of every type (some with an overcut), and
// a project boundary with a few excluded holes. Drawing units equal grid
// nodes (grid factor 1, no calculation offset).

#include "geometry/QMVBoundsArray.h"
#include "geometry/QMVSurfaceSource.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace synthetic {

struct Size {
    std::int32_t Cols = 0;
    std::int32_t Rows = 0;
    std::int32_t ContourVertices = 0; // both surfaces together
    std::int32_t Areas = 0;
    std::int32_t Points = 0;
    std::int32_t DesignLines = 0;
};

// The three waves add up to at most 17, so heights stay between 83 and 117.
inline double Ground(double x, double y)
{
    return 100 + 8 * std::sin(x / 97.0) + 6 * std::cos(y / 131.0) + 3 * std::sin((x + y) / 53.0);
}

// A tilted plane: 1000 columns raise it by 10, 1000 rows lower it by 5.
inline double Graded(double x, double y) { return 104 + 0.01 * x - 0.005 * y; }

// A level line of f near the row y0, walked across the grid with a vertex
// every `step` nodes: the row of each vertex follows f's gradient to the level.
template <typename F>
std::vector<TQMVRealPoint> LevelLine(F f, double level, double y0, double cols, double rows, double step)
{
    std::vector<TQMVRealPoint> pts;
    double y = y0;
    for (double x = 0; x <= cols - 1; x += step) {
        // Newton steps along the column, starting from the previous vertex's row so that the line
        // stays connected. With f = y, level 10 and y = 4, the slope is 1 and one step lands on
        // 10.
        for (int k = 0; k < 6; ++k) {
            const double g = (f(x, y + 0.5) - f(x, y - 0.5));
            // On nearly flat ground the division would throw the row far away, so the row reached
            // so far is kept.
            if (std::fabs(g) < 1e-6)
                break;
            // A level that the column does not reach leaves the vertex on the first or last row.
            y = std::clamp(y - (f(x, y) - level) / g, 0.0, rows - 1);
        }
        pts.push_back({x, y});
    }
    return pts;
}

inline TQMVSurfaceData Make(const Size& s, std::uint32_t seed = 1)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    TQMVSurfaceData d;
    const double cols = s.Cols, rows = s.Rows;
    std::int32_t no = 1;
    // Contours: lines across the grid, 60 % existing, 40 % proposed.
    const double step = 3.0;
    // Matches the number of vertices LevelLine produces: 301 columns give 100 + 1 = 101, at x = 0,
    // 3, ... 300.
    const std::int32_t perLine = static_cast<std::int32_t>(cols / step) + 1;
    // Whole lines only: 1000 vertices at 101 a line make 9. At least two are made, however small
    // the request.
    const std::int32_t lines = std::max(2, s.ContourVertices / perLine);
    for (std::int32_t i = 0; i < lines; ++i) {
        const bool proposed = i % 5 >= 3;
        const double y0 = (i + 0.5) * rows / lines;
        TQMVSurfaceData::Contour c;
        c.Contour_No = no++;
        c.Proposed = proposed;
        c.Elevation = proposed ? Graded(cols / 2, y0) : Ground(cols / 2, y0);
        // The added tilt turns the graded plane's row slope from -0.005 to 0.015. Raising the
        // level by 0.02 * y0 makes the line still pass through the middle column at y0.
        auto f = [&](double x, double y) { return (proposed ? Graded(x, y) : Ground(x, y)) + 0.02 * y; };
        c.Points = LevelLine(f, c.Elevation + 0.02 * y0, y0, cols, rows, step);
        d.Contours.push_back(std::move(c));
    }
    for (std::int32_t i = 0; i < s.Points; ++i) {
        const double x = u(rng) * (cols - 1), y = u(rng) * (rows - 1);
        const bool proposed = i % 2 == 1;
        d.Points.push_back({x, y, (proposed ? Graded(x, y) : Ground(x, y)) + u(rng) - 0.5, proposed});
    }
    for (std::int32_t i = 0; i < s.DesignLines; ++i) {
        TQMVSurfaceData::DesignLine l;
        l.Line_No = no++;
        l.Proposed = true;
        double x = u(rng) * (cols - 1), y = u(rng) * (rows - 1);
        for (int k = 0; k < 8; ++k) {
            l.Points.push_back({x, y});
            // Taken before the move below, so each elevation belongs to the vertex just stored,
            // one unit under the graded surface.
            l.Elevations.push_back(Graded(x, y) - 1);
            x = std::clamp(x + (u(rng) - 0.5) * 60, 0.0, cols - 1);
            y = std::clamp(y + (u(rng) - 0.5) * 60, 0.0, rows - 1);
        }
        d.DesignLines.push_back(std::move(l));
    }
    for (std::int32_t i = 0; i < s.Areas; ++i) {
        const double cx = (0.1 + 0.8 * u(rng)) * cols, cy = (0.1 + 0.8 * u(rng)) * rows;
        // Radii run from 10 to 50 nodes and corners are not clamped, so on a small grid an area
        // can reach past the edge.
        const double radius = 10 + 40 * u(rng);
        const int n = 6 + static_cast<int>(u(rng) * 14);
        TAreaRecord a;
        a.Poly_No = no++;
        a.Name = "Area " + std::to_string(a.Poly_No);
        const double r = u(rng);
        a.Type = r < 0.5 ? at_Surface : r < 0.7 ? at_Basement : r < 0.9 ? at_ElevationAdj : at_Other;
        a.Proposed = i % 4 != 0;
        a.Offset = u(rng) < 0.3 ? 1 + 2 * u(rng) : 0.0;
        for (int k = 0; k < n; ++k) {
            const double ang = 2 * std::numbers::pi * k / n;
            const double rr = radius * (0.7 + 0.3 * u(rng));
            const double x = cx + rr * std::cos(ang), y = cy + rr * std::sin(ang);
            // The surface depends on Proposed, which therefore has to be set before this loop.
            a.Corners.push_back({x, y, (a.Proposed ? Graded(x, y) : Ground(x, y)) - 0.5});
        }
        a.Layers.push_back({0.5, u(rng) < 0.5, false, 0, "Stone"});
        TQMVPolyOffset poly;
        poly.OnMakeRXYReal = [](const TQMVRealPoint& p, RXYCoord& rx, void*) { rx = RXYCoord{p.X, p.Y}; };
        poly.setAdjFactor(1.0);
        poly.setUnits(3);
        // Works on the record in place, so it follows the corners and offset and precedes the move
        // into the project.
        poly.LoadAreaPolyReal(a, 1e9, 1e9);
        d.Areas.push_back(std::move(a));
    }
    // The boundary: a wobbly ring inside the grid, 240 vertices, and 3 holes.
    TQMVSurfaceData::Region b;
    b.Region_No = no++;
    for (int k = 0; k <= 240; ++k) {
        // The modulo gives the last vertex the angle 0 again, so it equals the first exactly; the
        // sine of a full turn would be slightly off.
        const double ang = 2 * std::numbers::pi * (k % 240) / 240;
        // Stays between 0.45 and 0.49 of the grid, which leaves at least a hundredth of it free on
        // each side.
        const double w = 0.47 + 0.02 * std::sin(7 * ang);
        b.Points.push_back({cols / 2 + w * cols * std::cos(ang), rows / 2 + w * rows * std::sin(ang)});
    }
    d.Regions.push_back(std::move(b));
    for (int h = 0; h < 3; ++h) {
        TQMVSurfaceData::Region hole;
        hole.Region_No = no++;
        hole.Include = false;
        // The centres step diagonally from (0.3, 0.35) to (0.7, 0.65) of the grid. The radius is
        // taken from the columns for both axes, so the holes are round.
        const double hx = cols * (0.3 + 0.2 * h), hy = rows * (0.35 + 0.15 * h), hr = 0.03 * cols;
        for (int k = 0; k <= 24; ++k) {
            const double ang = 2 * std::numbers::pi * (k % 24) / 24;
            hole.Points.push_back({hx + hr * std::cos(ang), hy + hr * std::sin(ang)});
        }
        d.Regions.push_back(std::move(hole));
    }
    return d;
}

// The project boundary set of a project, answering per node.
inline void LoadBoundary(TQMVBoundsArray& set, const TQMVSurfaceData& d, std::int32_t cols, std::int32_t rows)
{
    set.OnMakeRXYReal = [](const TQMVRealPoint& p, RXYCoord& r, void*) { r = RXYCoord{p.X, p.Y}; };
    set.setAdjFactor(1.0);
    TBoundsLoadSettings settings;
    settings.TicPerGrid = 1.0;
    settings.ProjectWidth = cols;
    settings.ProjectHeight = rows;
    std::vector<TAreaPolySource> sources;
    for (const auto& r : d.Regions) {
        TAreaPolySource s;
        s.Object_No = r.Region_No;
        // The bounds set marks exclusion where the project marks inclusion, so the flag is
        // inverted.
        s.Negative = !r.Include;
        s.Type = r.Type;
        s.Points = r.Points;
        sources.push_back(std::move(s));
    }
    set.LoadFromSources(settings, sources);
    // Comes last because the cached answers depend on the regions loaded just before.
    set.CacheGridNodes(cols, rows);
}

} // namespace synthetic
