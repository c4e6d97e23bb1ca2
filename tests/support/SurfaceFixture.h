/*
 * Wires a grid model to plain surface data through callbacks, so a build runs without a document,
 * and supplies random projects to feed it. RandomProject draws the objects from the caller's
 * generator and passes its areas through MakeArea. Bind then leaves pointers and references to the
 * data and the owner in the model, so both must outlive it. RandomProject and Bind need the same
 * gridFactor, or shapes and nodes no longer line up. After a build, FirstDifference compares two
 * models and returns an empty string when they agree.
 */
#pragma once

// A surface model wired to a plain project: identity coordinate events, the
// point-in-area filter of the plain source, and the calculation area given
// by the project's boundary regions (include minus exclude).

#include "geometry/QMVGridArray.h"
#include "geometry/QMVSurfaceSource.h"
#include "platform/core/Fakes.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace surface_test {

// Every message of a build, and Cancel from the given message on (1-based; 0 never).
struct Owner {
    std::vector<std::string> messages;
    int cancelFrom = 0;
    bool onMessage(const std::string& text)
    {
        messages.push_back(text);
        // The message is stored before the count is compared: with cancelFrom 3 the third call
        // answers true, and so does each later one.
        return cancelFrom > 0 && static_cast<int>(messages.size()) >= cancelFrom;
    }
};

// Closes an outline by repeating its first point, unless it already ends there. Three distinct
// corners give four entries, an already closed outline keeps its length, and an empty one stays
// empty.
inline std::vector<TPolyPoint> Ring(const std::vector<TQMVRealPoint>& pts)
{
    std::vector<TPolyPoint> ring;
    for (const auto& p : pts)
        ring.push_back(TPolyPoint{p, 0});
    if (!ring.empty() && ring.front().Point != ring.back().Point)
        ring.push_back(ring.front());
    return ring;
}

// Binds a model to a plain project. Drawing units are node units times
// GridFactor (no calculation offset).
inline void Bind(TQMVGridArray& g, TQMVSurfaceData& data, Owner& owner, std::int32_t cols,
                 std::int32_t rows, double gridFactor = 1.0)
{
    g.setNumCols(cols);
    g.setNumRows(rows);
    g.setGridFactor(gridFactor);
    g.setAdjFactor(1.0);
    g.setUnits(3);
    g.setMetric_Units(1);
    g.setEquateOB(true);
    g.setBoundaryPitch(3.0);
    g.setName("CalcArray");
    g.Source = &data;
    // The filter callbacks act on the same object that Source points to, so the model reads its
    // points through the filter they switch.
    g.OnSetPIPFilter = [&data](void*) { data.SetPIPFilter(); };
    g.OnResetPIPFilter = [&data](void*) { data.ResetPIPFilter(); };
    g.OnMakeRXY = [](std::int32_t x, std::int32_t y, RXYCoord& r, void*) { r = RXYCoord{double(x), double(y)}; };
    g.OnMakeRXYReal = [](const TQMVRealPoint& p, RXYCoord& r, void*) { r = RXYCoord{p.X, p.Y}; };
    // Status and caption messages share one list, so cancelFrom counts both kinds together. The
    // flag is written on each message, also when the answer is false.
    g.OnStatusMessage = [&owner](const std::string& m, std::int32_t, std::int32_t, bool, bool& cancel, void*) {
        cancel = owner.onMessage(m);
    };
    g.OnCaptionMessage = [&owner](const std::string& m, bool& cancel, void*) { cancel = owner.onMessage(m); };
    // Inside when the innermost boundary region holding the node includes;
    // every node is inside without a boundary.
    g.OnInCalculation = [&data, gridFactor](const TXYPoint& p, bool& isOut, void*) {
        bool any = false, inside = false;
        // Regions are kept in drawing units, so the node is scaled first: with factor 2, node (10,
        // 5) is tested at (20, 10).
        const TQMVRealPoint q{p.X * gridFactor, p.Y * gridFactor};
        for (const auto& r : data.Regions) {
            if (r.Type != rt_IncludeExclude)
                continue;
            // Set even when the region does not hold the node: one boundary region is enough to
            // put everything outside it out of the calculation.
            any = true;
            // The last region in list order that holds the node decides, so a hole must come after
            // the region around it. A node in both gets true from the boundary, then false from
            // the hole.
            if (PointInRingWinding(Ring(r.Points), q))
                inside = r.Include;
        }
        isOut = any && !inside;
    };
}

// Bit-for-bit equality of two grids over every node they hold.
inline std::string FirstDifference(const TQMVBaseGridArray& a, const TQMVBaseGridArray& b)
{
    // Both grids are read with the limits of the first, so the sizes must agree before any node is
    // touched.
    if (a.NumCols() != b.NumCols() || a.NumRows() != b.NumRows())
        return "sizes differ";
    // Both limits are inclusive: a grid with NumCols 10 is compared at columns 0 to 10.
    for (std::int32_t c = 0; c <= a.NumCols(); ++c)
        for (std::int32_t r = 0; r <= a.NumRows(); ++r) {
            const TViewGridPoint& x = a.ViewPoint(c, r);
            const TViewGridPoint& y = b.ViewPoint(c, r);
            if (a.InBounds(c, r) != b.InBounds(c, r))
                return "InBounds at (" + std::to_string(c) + ", " + std::to_string(r) + ")";
            for (int s = 0; s < 2; ++s) {
                const TViewGridSlot& u = x.GridPoints[s];
                const TViewGridSlot& v = y.GridPoints[s];
                // Comparing bytes tells 0.0 from -0.0 and accepts identical NaNs, which == would
                // not. The text prints six decimals, so elevations differing only in their last
                // bits can look alike in it.
                if (std::memcmp(&u.Elevation, &v.Elevation, sizeof(double)) != 0 || u.PointNo != v.PointNo ||
                    u.FlagBits != v.FlagBits || u.PFlag != v.PFlag)
                    return "slot " + std::to_string(s) + " at (" + std::to_string(c) + ", " + std::to_string(r) +
                           "): " + std::to_string(u.Elevation) + "/" + std::to_string(u.PointNo) + "/" +
                           std::to_string(u.FlagBits) + "/" + std::to_string(u.PFlag) + " vs " +
                           std::to_string(v.Elevation) + "/" + std::to_string(v.PointNo) + "/" +
                           std::to_string(v.FlagBits) + "/" + std::to_string(v.PFlag);
            }
        }
    return {};
}

// An area record with its offset outline computed as the document computes it.
inline TAreaRecord MakeArea(std::int32_t no, std::int32_t type, bool proposed, bool negative, double offset,
                            const std::vector<TAreaVertex>& corners, std::vector<TAreaLayer> layers = {})
{
    TAreaRecord a;
    a.Poly_No = no;
    a.Name = "Area " + std::to_string(no);
    a.Type = type;
    a.Proposed = proposed;
    a.Negative = negative;
    a.Offset = offset;
    a.Corners = corners;
    a.Layers = std::move(layers);
    // The record is filled before this point because LoadAreaPolyReal gets corners and offset from
    // it alone. Conversion, factor and units repeat those in Bind and must stay in step with them.
    TQMVPolyOffset poly;
    poly.OnMakeRXYReal = [](const TQMVRealPoint& p, RXYCoord& r, void*) { r = RXYCoord{p.X, p.Y}; };
    poly.setAdjFactor(1.0);
    poly.setUnits(3);
    poly.LoadAreaPolyReal(a, 1e9, 1e9);
    return a;
}

// A small random project on a grid of cols x rows nodes, drawing units =
// nodes x gridFactor.
inline TQMVSurfaceData RandomProject(std::mt19937& rng, std::int32_t cols, std::int32_t rows,
                                     double gridFactor)
{
    // Each value comes from this one stream, so adding or moving a draw changes everything after
    // it for a given seed.
    std::uniform_real_distribution<double> u(0, 1);
    // Maps a fraction of the grid to drawing units: with 41 columns and factor 2, X(0.25, 0.25) is
    // 0.25 * 40 * 2 = 20. Equal bounds give a fixed place but still use up a draw.
    auto X = [&](double lo, double hi) { return (lo + (hi - lo) * u(rng)) * (cols - 1) * gridFactor; };
    auto Y = [&](double lo, double hi) { return (lo + (hi - lo) * u(rng)) * (rows - 1) * gridFactor; };
    TQMVSurfaceData d;
    std::int32_t no = 1;
    for (int proposed = 0; proposed < 2; ++proposed) {
        const int contours = 2 + static_cast<int>(u(rng) * 4);
        for (int i = 0; i < contours; ++i) {
            TQMVSurfaceData::Contour c;
            c.Contour_No = no++;
            c.Elevation = 100 + 10 * u(rng);
            c.Proposed = proposed;
            const int n = 2 + static_cast<int>(u(rng) * 6);
            // The start may lie a tenth of the grid outside, and steps of up to a quarter of it
            // are not clamped, so contours can leave the grid.
            double x = X(-0.1, 1.1), y = Y(-0.1, 1.1);
            for (int k = 0; k < n; ++k) {
                c.Points.push_back({x, y});
                x += (u(rng) - 0.5) * 0.5 * cols * gridFactor;
                y += (u(rng) - 0.5) * 0.5 * rows * gridFactor;
            }
            d.Contours.push_back(c);
        }
        const int points = static_cast<int>(u(rng) * 6);
        for (int i = 0; i < points; ++i)
            d.Points.push_back({X(0, 1), Y(0, 1), 95 + 20 * u(rng), proposed != 0});
        if (u(rng) < 0.6) {
            TQMVSurfaceData::DesignLine l;
            l.Line_No = no++;
            l.Proposed = proposed;
            // One to three vertices, so a line of a single point does occur. Elevations runs
            // parallel to Points.
            const int n = 1 + static_cast<int>(u(rng) * 3);
            for (int k = 0; k < n; ++k) {
                l.Points.push_back({X(0, 1), Y(0, 1)});
                l.Elevations.push_back(98 + 10 * u(rng));
            }
            d.DesignLines.push_back(l);
        }
        const int areas = static_cast<int>(u(rng) * 4);
        for (int i = 0; i < areas; ++i) {
            const double cx = X(0.2, 0.8), cy = Y(0.2, 0.8);
            const double rad = (0.08 + 0.25 * u(rng)) * std::min(cols, rows) * gridFactor;
            const int n = 3 + static_cast<int>(u(rng) * 6);
            std::vector<TAreaVertex> corners;
            for (int k = 0; k < n; ++k) {
                // The product is a double before the division, so k / n is not cut to an integer.
                // The first corner is not repeated at the end.
                const double a = 6.283185307179586 * k / n;
                const double rr = rad * (0.6 + 0.4 * u(rng)); // concave at times
                corners.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a), 100 + 5 * u(rng)});
            }
            std::vector<TAreaLayer> layers;
            if (u(rng) < 0.5)
                layers.push_back(TAreaLayer{0.5 * u(rng), u(rng) < 0.5, false, 0, "Stone"});
            const double r = u(rng);
            // One draw is split by rising limits: 0.7 fails the first two and gives
            // at_ElevationAdj.
            const std::int32_t type = r < 0.45 ? at_Surface : r < 0.65 ? at_Basement : r < 0.85 ? at_ElevationAdj : at_Other;
            const double offset = u(rng) < 0.4 ? 0.5 + 2 * u(rng) : 0.0;
            d.Areas.push_back(MakeArea(no++, type, proposed, u(rng) < 0.2, offset, corners, layers));
        }
    }
    // The project boundary, sometimes with a hole.
    TQMVSurfaceData::Region b;
    b.Region_No = no++;
    const double m = 0.05 + 0.1 * u(rng);
    // The fourth point pushes the far side out to the last row, and the sixth repeats the first to
    // close the ring.
    b.Points = {{X(m, m), Y(m, m)}, {X(1 - m, 1 - m), Y(m, m)}, {X(1 - m, 1 - m), Y(1 - m, 1 - m)},
                {X(0.5, 0.5), Y(1.0, 1.0)}, {X(m, m), Y(1 - m, 1 - m)}, {X(m, m), Y(m, m)}};
    d.Regions.push_back(b);
    // The hole lies between 0.4 and 0.6 of the grid, well within the margin of at most 0.15, and
    // is appended after the boundary it cuts.
    if (u(rng) < 0.5) {
        TQMVSurfaceData::Region h;
        h.Region_No = no++;
        h.Include = false;
        h.Points = {{X(0.4, 0.4), Y(0.4, 0.4)}, {X(0.55, 0.55), Y(0.4, 0.4)}, {X(0.5, 0.5), Y(0.6, 0.6)},
                    {X(0.4, 0.4), Y(0.4, 0.4)}};
        d.Regions.push_back(h);
    }
    return d;
}

} // namespace surface_test
