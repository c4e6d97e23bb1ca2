// Plain, literal forms of the surface build's phases, run beside the model
// on random small projects: both must give the same grid, bit for bit.

#include "SurfaceFixture.h"

#include "geometry/QMVGridArray.h"
#include "platform/core/Abort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace surface_test;

namespace {

// Inherits the model's storage, scans and drawing calls (DrawSegment, RasterLine, setPoint) and
// replaces only the searches and phases above them. A difference between the two grids therefore
// points to a phase, not to the primitives, which both sides share.
struct Literal : TQMVGridArray {
    // Each node holds two slots: 0 for the existing surface and 1 for the proposed one. The flag
    // p, passed through all the phases, picks between them.
    std::size_t S(bool p) const { return p ? 1 : 0; }
    // Returns a reference into the grid, so callers write through it. It does not check the range
    // itself; callers that can step off the grid test InGrid first.
    TViewGridSlot& Sl(std::int32_t c, std::int32_t r, bool p) { return NodeRef(c, r).GridPoints[S(p)]; }

    // Every ring to the grid's reach, corners twice, the last of equals wins.
    TNearestNode FindKnown(const TXYPoint& O, bool p, bool acceptAny)
    {
        TNearestNode best;
        // The search must not answer with a node of the line that O itself lies on, so that line's
        // number is excluded. pn_PointElevation is shared by all spot elevations and names no
        // line; excluding it would hide the other spots from a spot.
        const std::int32_t own = InGrid(O.X, O.Y) ? Sl(O.X, O.Y, p).PointNo : pn_None;
        const std::int32_t line = own == pn_PointElevation ? pn_None : own;
        // The farthest side decides how many rings are needed. On a 12 by 12 grid with O at (3, 5)
        // this is max(3, 9, 5, 7) = 9.
        const std::int32_t maxR = std::max({O.X, NumCols() - O.X, O.Y, NumRows() - O.Y});
        auto look = [&](std::int32_t c, std::int32_t w) {
            if (!InGrid(c, w) || (c == O.X && w == O.Y))
                return;
            const TViewGridPoint& n = ViewPoint(c, w);
            const TViewGridSlot& s = n.GridPoints[S(p)];
            // On the proposed surface, nodes out of bounds are not candidates, not even with
            // acceptAny.
            if (p && !InBounds(c, w))
                return;
            // A normal candidate carries a surveyed or designed elevation and is not yet marked as
            // a segment end. acceptAny waives this test, so filled-in nodes count as well.
            const bool carries = (s.FlagBits & (fb_PointElevation | fb_ContourVertex | fb_DesignLineVertex)) != 0 &&
                                 (s.FlagBits & fb_SegmentEnd) == 0;
            if (!carries && !acceptAny)
                return;
            // These three exclusions hold with acceptAny too: an empty node has no elevation to
            // give, and neither wire frame nodes nor nodes of O's own line may be the answer.
            if (s.PointNo == pn_None || s.PointNo == pn_WireFrame || s.PointNo == line)
                return;
            const double d = std::sqrt(double(c - O.X) * (c - O.X) + double(w - O.Y) * (w - O.Y));
            // The comparison must stay "less or equal", because the model's ties depend on it. A
            // node 5 straight along a row lies in ring 5 and replaces one at offset (3, 4), found
            // in ring 4 at the same distance.
            if (d <= best.Distance) {
                best.Node = {c, w};
                best.Elevation = s.Elevation;
                best.Distance = d;
            }
        };
        // Rings are squares, so a later ring can hold a nearer node: the corner of ring 3 is 4.24
        // away, the middle of ring 4's side only 4. That is why a hit does not end the loop. Each
        // ring starts and ends at its top left corner, which thus wins a tie among the four
        // corners.
        for (std::int32_t r = 1; r <= maxR; ++r) {
            if (O.Y - r >= 0)
                for (std::int32_t c = O.X - r; c <= O.X + r; ++c)
                    look(c, O.Y - r);
            if (O.X + r < NumCols())
                for (std::int32_t w = O.Y - r; w <= O.Y + r; ++w)
                    look(O.X + r, w);
            if (O.Y + r < NumRows())
                for (std::int32_t c = O.X + r; c >= O.X - r; --c)
                    look(c, O.Y + r);
            if (O.X - r >= 0)
                for (std::int32_t w = O.Y + r; w >= O.Y - r; --w)
                    look(O.X - r, w);
        }
        return best;
    }

    // Joins O to its nearest known nodes, with at most n tries. Each try asks FindKnown again,
    // whose answer changes as nodes become segment ends.
    void Connect(const TXYPoint& O, std::int32_t n, bool p)
    {
        if (p && !InBounds(O.X, O.Y))
            return;
        // Segment ends matter only within one call: marks left from another node's segments would
        // hide good candidates here. The loops include column NumCols() and row NumRows(), so the
        // storage has one more of each than the grid.
        for (std::int32_t c = 0; c <= NumCols(); ++c)
            for (std::int32_t r = 0; r <= NumRows(); ++r)
                Sl(c, r, p).FlagBits &= ~fb_SegmentEnd;
        // A try is used up whether or not the line of sight is clear, so fewer than n segments may
        // be drawn. When nothing is found, the remaining tries are dropped.
        for (std::int32_t k = 0; k < n; ++k) {
            const TNearestNode f = FindKnown(O, p, false);
            if (!f.Found())
                return;
            if (LineOfSight(O, f.Node, p))
                DrawSegment(O.X, O.Y, Sl(O.X, O.Y, p).Elevation, f.Node.X, f.Node.Y, f.Elevation, pn_WireFrame, p);
        }
    }

    // Joins the spots first, then the contour vertices, then closes long gaps along the border.
    // The order counts, since each segment drawn changes which nodes the later searches and sight
    // lines meet.
    void WireFrame(bool p)
    {
        {
            // The inner block ends this guard before the contour walk opens its own.
            TSurfaceWalkGuard g(*Source, TSurfaceTable::Points, SurfaceView(p));
            Source->Walk(TSurfaceTable::Points, [&](const TSurfaceObject& o) {
                std::int32_t c, r;
                XYtoColRow(o.Points[0].X, o.Points[0].Y, c, r);
                // A spot gets up to eight connections, a contour vertex below only two, as it
                // already has neighbours along its line.
                if (InGrid(c, r))
                    Connect({c, r}, 8, p);
                return true;
            });
        }
        {
            TSurfaceWalkGuard g(*Source, TSurfaceTable::Contours, SurfaceView(p));
            // These two stand outside the walk, so the thinning carries over from one contour to
            // the next: the first vertex of a contour is also skipped if it lies beside the last
            // one taken.
            bool have = false;
            TXYPoint last;
            Source->Walk(TSurfaceTable::Contours, [&](const TSurfaceObject& o) {
                for (const auto& pt : o.Points) {
                    std::int32_t c, r;
                    XYtoColRow(pt.X, pt.Y, c, r);
                    // Vertices within one node of the last one taken, in both directions, are
                    // skipped. After (10, 10), the vertex (11, 9) is passed over and (12, 10) is
                    // taken.
                    if (!InGrid(c, r) || (have && std::abs(c - last.X) <= 1 && std::abs(r - last.Y) <= 1))
                        continue;
                    // Another object may have taken this node since the contours were scanned;
                    // then the vertex is not connected. It still becomes the last one taken, which
                    // affects the thinning of the vertices after it.
                    if (Sl(c, r, p).PointNo == o.Object_No)
                        Connect({c, r}, 2, p);
                    last = {c, r};
                    have = true;
                }
                return true;
            });
        }
        // Looks for runs of seven empty nodes along one side and ties the middle of each run to
        // the nearest known node. The count starts at zero for each side, so a run does not
        // continue round a corner.
        auto border = [&](std::vector<TXYPoint> walk) {
            int empty = 0;
            for (std::size_t k = 0; k < walk.size(); ++k) {
                if (Sl(walk[k].X, walk[k].Y, p).PointNo != pn_None) {
                    empty = 0;
                } else if (++empty == 7) {
                    // The middle of the seven: when the count reaches 7 at k = 6, the run is nodes
                    // 0 to 6 and this is node 3.
                    const TXYPoint b = walk[k - 3];
                    const TNearestNode f = FindKnown(b, p, true);
                    if (f.Found()) {
                        // The border node has no elevation of its own, so the segment is level, at
                        // the found node's elevation from end to end.
                        DrawSegment(b.X, b.Y, f.Elevation, f.Node.X, f.Node.Y, f.Elevation, pn_WireFrame, p);
                        Sl(b.X, b.Y, p).PointNo = pn_WireFrame;
                    }
                    // The count restarts even if no node was found, so the next attempt comes
                    // seven empty nodes later.
                    empty = 0;
                }
            }
        };
        // The sides are walked as left column, last row, right column, first row. Segments drawn
        // for one side can fill nodes of the next, so another order would give another grid.
        std::vector<TXYPoint> w;
        for (std::int32_t r = 0; r < NumRows(); ++r)
            w.push_back({0, r});
        border(w);
        w.clear();
        for (std::int32_t c = 0; c < NumCols(); ++c)
            w.push_back({c, NumRows() - 1});
        border(w);
        w.clear();
        for (std::int32_t r = NumRows() - 1; r >= 0; --r)
            w.push_back({NumCols() - 1, r});
        border(w);
        w.clear();
        for (std::int32_t c = NumCols() - 1; c >= 0; --c)
            w.push_back({c, 0});
        border(w);
    }

    bool Empty(bool p) const { return p ? ProposedEmpty() : ExistingEmpty(); }

    // Fills an empty node by drawing a straight segment across it, between two known nodes on
    // opposite sides. The pass number loosens the rules step by step, so that short spans between
    // real data are drawn before long ones or those resting on smoothed nodes.
    void Examine(std::int32_t col, std::int32_t row, bool p, int pass)
    {
        if (!InBounds(col, row) || Empty(p) || Sl(col, row, p).PointNo != pn_None)
            return;
        // Smoothed nodes may serve as ends from pass 2 on. On the proposed surface an end must
        // also be in bounds.
        auto usable = [&](std::int32_t c, std::int32_t r) {
            const std::int32_t no = Sl(c, r, p).PointNo;
            return no != pn_None && (!p || InBounds(c, r)) && (pass >= 2 || no != pn_Smoothed);
        };
        auto ray = [&](int dc, int dr, TXYPoint& hit) {
            for (std::int32_t c = col + dc, r = row + dr; InGrid(c, r); c += dc, r += dr) {
                // A smoothed node stops the ray even when it may not serve as an end, so in passes
                // 0 and 1 it blocks the known nodes behind it. Other nodes that are not usable are
                // stepped over.
                if (Sl(c, r, p).PointNo == pn_Smoothed || usable(c, r)) {
                    hit = {c, r};
                    return usable(c, r);
                }
            }
            return false;
        };
        // Half of the eight directions; each is paired with its opposite below. Of equally long
        // spans the first in this order wins, because the length comparison is strict.
        const int dirs[4][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}};
        double best = 1e300;
        TXYPoint A, B;
        for (const auto& d : dirs) {
            TXYPoint a, b;
            if (!ray(d[0], d[1], a) || !ray(-d[0], -d[1], b))
                continue;
            // Up to pass 3 at least one end must be something other than a smoothed node, which
            // keeps interpolated values from being built on interpolated values alone.
            const bool both = Sl(a.X, a.Y, p).PointNo == pn_Smoothed && Sl(b.X, b.Y, p).PointNo == pn_Smoothed;
            if (pass <= 3 && both)
                continue;
            const double len = std::sqrt(double(a.X - b.X) * (a.X - b.X) + double(a.Y - b.Y) * (a.Y - b.Y));
            if (len < best) {
                best = len;
                A = a;
                B = b;
            }
        }
        // Until pass 4 a span may be no longer than an eighth of the grid's shorter side. On a 48
        // by 40 grid that is 5.0: five nodes along a row are drawn at once, while four diagonal
        // steps, 5.66 long, wait for pass 4.
        if (best < 1e300 && (best <= std::min(NumCols(), NumRows()) / 8.0 || pass >= 4))
            DrawSegment(A.X, A.Y, Sl(A.X, A.Y, p).Elevation, B.X, B.Y, Sl(B.X, B.Y, p).Elevation, pn_Smoothed, p);
    }

    // Runs Examine over the grid in rings from the centre outwards, nine times. Passes 0 and 1 use
    // no smoothed ends, 2 and 3 allow one, and from 4 on both ends may be smoothed and the length
    // is free.
    void Interpolate(bool p)
    {
        const std::int32_t cx = NumCols() / 2, cy = NumRows() / 2, rmax = std::max(NumCols(), NumRows()) / 2 + 2;
        for (int i = 0; i <= 8; ++i) {
            Examine(cx, cy, p, i);
            for (std::int32_t r = 1; r <= rmax; ++r) {
                // The ring is cut to the grid, but a side is walked only if its uncut position
                // lies on the grid. Otherwise the same border nodes would be examined again for
                // each larger ring.
                const std::int32_t left = std::max(cx - r, 0), right = std::min(cx + r, NumCols() - 1);
                const std::int32_t top = std::max(cy - r, 0), bottom = std::min(cy + r, NumRows() - 1);
                // Each side begins one node past its corner and leaves that corner to the side
                // that ends there. Only columns or rows of the pass's parity are examined, so two
                // passes in a row are needed to cover both the even and the odd ones.
                if (cy - r >= 0)
                    for (std::int32_t c = right - 1; c >= left; --c)
                        if (c % 2 == i % 2)
                            Examine(c, top, p, i);
                if (cx - r >= 0)
                    for (std::int32_t w = top + 1; w <= bottom; ++w)
                        if (w % 2 == i % 2)
                            Examine(left, w, p, i);
                if (cy + r < NumRows())
                    for (std::int32_t c = left + 1; c <= right; ++c)
                        if (c % 2 == i % 2)
                            Examine(c, bottom, p, i);
                if (cx + r < NumCols())
                    for (std::int32_t w = bottom - 1; w >= top; --w)
                        if (w % 2 == i % 2)
                            Examine(right, w, p, i);
            }
        }
    }

    int boxes = 0;
    // Gives each node that is still empty the elevation of a direct neighbour, sweeping outwards
    // and then inwards until an outward sweep leaves nothing open or no progress is made.
    void FinalFill(bool p)
    {
        const std::int32_t cx = NumCols() / 2, cy = NumRows() / 2, rmax = std::max(NumCols(), NumRows()) / 2 + 2;
        // filledAtStart begins at -1 so that the first round cannot be taken for one without
        // progress, even though filled is still 0.
        long unfilled = 0, filled = 0, filledAtStart = -1;
        // On an empty surface no node counts as known, so nothing is copied and the loop ends for
        // lack of progress.
        auto known = [&](std::int32_t c, std::int32_t r) { return !Empty(p) && Sl(c, r, p).PointNo != pn_None; };
        // Tries to fill (c, r) from the neighbour at the given offset. A node already known, or a
        // neighbour off the grid, is neither filled nor counted as open.
        auto from = [&](std::int32_t c, std::int32_t r, int oc, int orr) {
            if (known(c, r) || !InGrid(c + oc, r + orr))
                return;
            if (known(c + oc, r + orr)) {
                Sl(c, r, p).Elevation = Sl(c + oc, r + orr, p).Elevation;
                Sl(c, r, p).PointNo = pn_FromNeighbour;
                ++filled;
                return;
            }
            // Proposed nodes outside the calculation area are not counted as open; otherwise they
            // could keep the sweeps going for nothing.
            bool out = false;
            if (p)
                OnInCalculation(TXYPoint{c, r}, out, this);
            if (!out)
                ++unfilled;
        };
        // With k = 1 each side copies from the ring inside it, with k = -1 from the ring outside
        // it. As the rings are taken in the same direction, one value can travel across many rings
        // in a single sweep.
        auto ring = [&](std::int32_t r, int k) {
            const std::int32_t left = std::max(cx - r, 0), right = std::min(cx + r, NumCols() - 1);
            const std::int32_t top = std::max(cy - r, 0), bottom = std::min(cy + r, NumRows() - 1);
            for (std::int32_t c = right; c >= left; --c)
                from(c, top, 0, k);
            for (std::int32_t w = bottom; w >= top; --w)
                from(left, w, k, 0);
            for (std::int32_t c = left; c <= right; ++c)
                from(c, bottom, 0, -k);
            for (std::int32_t w = top; w <= bottom; ++w)
                from(right, w, -k, 0);
        };
        for (int i = 1;; ++i) {
            // Ends after 19 rounds, or when the round before filled nothing, since a further round
            // would then fare the same.
            if (i > 19 || filled == filledAtStart) {
                ++boxes;
                return;
            }
            filledAtStart = filled;
            unfilled = 0;
            // Each failed try adds one to unfilled, so the thresholds 0, 1 and 2 mean that all the
            // tries so far have failed. Once the centre is filled, the conditions that follow stay
            // false.
            from(cx, cy, 0, 1);
            if (unfilled > 0)
                from(cx, cy, 0, -1);
            if (unfilled > 1)
                from(cx, cy, 1, 0);
            if (unfilled > 2)
                from(cx, cy, -1, 0);
            for (std::int32_t r = 1; r <= rmax; ++r)
                ring(r, 1);
            // The count covers the centre and the outward sweep only. The inward sweep adds to it
            // as well, but the reset at the top of the next round discards that.
            if (unfilled == 0)
                return;
            // Starts one ring inside the last, since each ring here copies from the one beyond it.
            for (std::int32_t r = rmax - 1; r >= 1; --r)
                ring(r, -1);
        }
    }

    // Replaces elevations by the mean of the square around them. It works in place, so a node's
    // mean takes in neighbours that are already smoothed; changing the loop order would change the
    // result.
    void Smooth(bool p)
    {
        if (CalcRes() <= 1)
            return;
        // Resolution 2 averages 3 by 3 nodes, a higher one 5 by 5. Resolutions 0 and 1 have
        // already returned without smoothing.
        const int k = CalcRes() == 2 ? 1 : 2;
        // The margin keeps the square inside the storage. With 48 columns and k = 2 the loop runs
        // from 3 to 45, so the square reaches from column 1 to 47.
        for (std::int32_t c = k + 1; c <= NumCols() - k - 1; ++c)
            for (std::int32_t r = k + 1; r <= NumRows() - k - 1; ++r) {
                // Proposed nodes outside the calculation area keep their elevation, though they
                // still enter the means of nodes beside them.
                bool out = false;
                if (p)
                    OnInCalculation(TXYPoint{c, r}, out, this);
                if (out)
                    continue;
                double sum = 0;
                for (int dc = -k; dc <= k; ++dc)
                    for (int dr = -k; dr <= k; ++dr)
                        sum += Sl(c + dc, r + dr, p).Elevation;
                Sl(c, r, p).Elevation = sum / ((2 * k + 1) * (2 * k + 1));
            }
    }

    // --- areas
    struct Work {
        TQMVPolyOffset poly;
        // N is the area's number, written to the nodes of its lines; D is the depth taken off its
        // elevations; spots holds the nodes of its spot elevations that lie on the grid.
        std::int32_t N = 0;
        double D = 0;
        bool p = false;
        std::vector<TXYPoint> spots;
        std::span<const TPolyPoint> Ring() const
        {
            // The offset outline serves as the ring only if it has at least three vertices;
            // otherwise the plain vertices are used.
            if (poly.UsesOffset() && poly.OffsetVertices().size() >= 3)
                return poly.OffsetVertices();
            return poly.Vertices();
        }
    };
    bool Inside(const Work& w, double x, double y) const
    {
        return w.poly.PolyCount() >= 3 && PointInRingWinding(w.Ring(), TQMVRealPoint{x, y});
    }
    // Tells whether the line between two nodes stays within the outline, by testing one point per
    // step along the longer axis. The ends are not tested, since they often lie on the outline
    // itself.
    bool LineInside(const Work& w, TXYPoint A, TXYPoint B) const
    {
        const std::int32_t dc = B.X - A.X, dr = B.Y - A.Y;
        const bool rowsAxis = std::abs(dr) >= std::abs(dc);
        const std::int32_t steps = rowsAxis ? std::abs(dr) : std::abs(dc);
        // A line of fewer than three steps passes untested. This also keeps two equal nodes from
        // causing a division by zero below.
        if (steps < 3)
            return true;
        const int dir = (rowsAxis ? dr : dc) > 0 ? 1 : -1;
        const double step = double(rowsAxis ? dc : dr) / steps;
        for (std::int32_t k = 1; k < steps; ++k) {
            // The second coordinate is not rounded to a node. From (10, 10) to (14, 12) there are
            // four steps of 0.5, so the points tested are (11, 10.5), (12, 11) and (13, 11.5).
            const double main = (rowsAxis ? A.Y : A.X) + k * dir;
            const double other = (rowsAxis ? A.X : A.Y) + k * step;
            if (!(rowsAxis ? Inside(w, other, main) : Inside(w, main, other)))
                return false;
        }
        return true;
    }
    // Leaves out column 0 and row 0 but accepts the last column and row. Chords and sweep lines
    // need both ends to pass this.
    bool Interior(TXYPoint q) const { return q.X >= 1 && q.X <= NumCols() - 1 && q.Y >= 1 && q.Y <= NumRows() - 1; }
    void Join(Work& w, TXYPoint a, TXYPoint b)
    {
        // The end elevations are read from the grid at the time of the call, so both nodes must
        // have been written before they are joined.
        if (InGrid(a.X, a.Y) && InGrid(b.X, b.Y) && LineInside(w, a, b))
            RasterLine(a.X, a.Y, b.X, b.Y, Sl(a.X, a.Y, w.p).Elevation, Sl(b.X, b.Y, w.p).Elevation, w.N, w.p, true);
    }
    double Dist(TXYPoint a, TXYPoint b)
    {
        // Distances are measured between the coordinates MakeRXY gives, not between node numbers,
        // so the choice of the nearest spot follows that conversion.
        RXYCoord ra, rb;
        MakeRXY(a.X, a.Y, ra);
        MakeRXY(b.X, b.Y, rb);
        return std::sqrt((ra.X - rb.X) * (ra.X - rb.X) + (ra.Y - rb.Y) * (ra.Y - rb.Y));
    }

    // Works one area into a surface. An elevation adjustment only shifts the nodes inside. The
    // other types draw their edges, then spot connections for at_Surface, then chords, and last
    // the sweeps, each step reading elevations the earlier ones wrote.
    void Area(TAreaRecord& rec, bool p)
    {
        Work w;
        w.N = rec.Poly_No;
        w.D = rec.LayerDepth();
        w.p = p;
        // The sweeps at the end accept only nodes with this flag, so marks left by the area before
        // have to go first.
        for (std::int32_t c = 0; c <= NumCols(); ++c)
            for (std::int32_t r = 0; r <= NumRows(); ++r)
                Sl(c, r, p).PFlag = false;
        // The polygon needs the grid's units, factors and conversion handler before it is loaded;
        // the inside tests and PolyPoint calls below all rest on the result.
        w.poly.setAdjFactor(AdjFactor());
        w.poly.setUnits(Units());
        w.poly.setMetric_Units(Metric_Units());
        w.poly.setCalculating(true);
        w.poly.OnMakeRXYReal = OnMakeRXYReal;
        w.poly.SetTicsPerGrid(GridFactor());
        w.poly.LoadAreaPolyReal(rec, 2147483647.0, 2147483647.0);
        if (rec.Type == at_Other)
            return;
        const auto& outline = rec.Type == at_ElevationAdj ? rec.Corners
                                                          : (rec.UseOffsetOutline() ? rec.OffsetCorners : rec.Corners);
        // Starting from the opposite extremes, an outline without corners leaves c0 above c1 and
        // r0 above r1, so the loops over the box do not run.
        std::int32_t c0 = INT32_MAX, c1 = INT32_MIN, r0 = INT32_MAX, r1 = INT32_MIN;
        for (const auto& v : outline) {
            std::int32_t c, r;
            XYtoColRow(v.X, v.Y, c, r);
            c0 = std::min(c0, c);
            c1 = std::max(c1, c);
            r0 = std::min(r0, r);
            r1 = std::max(r1, r);
        }
        c0 = std::max(c0, 0);
        r0 = std::max(r0, 0);
        // The box may reach column NumCols() and row NumRows(), one past the grid, so code that
        // uses it still has to test InGrid.
        c1 = std::min(c1, NumCols());
        r1 = std::min(r1, NumRows());
        // Subtracts the depth from whatever elevation is there: with a depth of 0.5, 102.0 becomes
        // 101.5. Point numbers stay as they are and no lines are drawn.
        if (rec.Type == at_ElevationAdj) {
            for (std::int32_t r = r0; r <= r1; ++r)
                for (std::int32_t c = c0; c <= c1; ++c)
                    if (InGrid(c, r) && Inside(w, c, r))
                        Sl(c, r, p).Elevation -= w.D;
            return;
        }
        // Every edge, an edge with an end outside the box only on the grid:
        // each step of its line at its own elevation.
        auto edge = [&](TXYPoint a, TXYPoint b, double ea, double eb) {
            auto in = [&](TXYPoint q) { return q.X >= c0 && q.X <= c1 && q.Y >= r0 && q.Y <= r1; };
            if (in(a) && in(b)) {
                RasterLine(a.X, a.Y, b.X, b.Y, ea, eb, w.N, p, true);
                return;
            }
            // The differences are taken in double, because corners far off the site could overflow
            // a 32-bit subtraction.
            const double dc = double(b.X) - a.X, dr = double(b.Y) - a.Y;
            const double steps = std::max(std::abs(dc), std::abs(dr));
            // The elevation follows the whole line, not just the part on the grid. From (-4, 10)
            // at 100 to (6, 10) at 110 there are ten steps, and column 0 is reached at k = 4 with
            // 104. For two equal ends steps is 0, the division gives NaN, and the grid test
            // rejects the point.
            for (double k = 0; k <= steps; ++k) {
                const double c = std::abs(dc) >= std::abs(dr) ? a.X + k * (dc > 0 ? 1 : -1) : std::nearbyint(a.X + k * dc / steps);
                const double r = std::abs(dc) >= std::abs(dr) ? std::nearbyint(a.Y + k * dr / steps) : a.Y + k * (dr > 0 ? 1 : -1);
                if (c >= 0 && c < NumCols() && r >= 0 && r < NumRows())
                    setPoint(std::int32_t(c), std::int32_t(r), w.N, 0, ea + k * (eb - ea) / steps, p, true);
            }
        };
        // Draws the edges in corner order and closes the ring from the last corner to the first.
        // The depth comes off each corner before its edges are drawn.
        auto walk = [&](const std::vector<TAreaVertex>& vs) {
            bool started = false;
            TXYPoint first, prev;
            double fe = 0, pe = 0;
            for (const auto& v : vs) {
                TXYPoint q;
                XYtoColRow(v.X, v.Y, q.X, q.Y);
                if (!started) {
                    started = true;
                    first = q;
                    fe = v.Elevation - w.D;
                } else {
                    edge(prev, q, pe, v.Elevation - w.D);
                }
                prev = q;
                pe = v.Elevation - w.D;
            }
            if (started)
                edge(prev, first, pe, fe);
        };
        // The offset outline goes first, so the lines of the actual corners are drawn after it.
        if (rec.UseOffsetOutline())
            walk(rec.OffsetCorners);
        walk(rec.Corners);
        if (rec.Type == at_Surface) {
            TSurfaceWalkGuard g(*Source, TSurfaceTable::Points, SurfaceView(p));
            // The filter is set before the walk and reset only after the joins, while the walk
            // guard of this block is still alive.
            OnSetPIPFilter(this);
            std::vector<TXYPoint> pts;
            Source->Walk(TSurfaceTable::Points, [&](const TSurfaceObject& o) {
                TXYPoint q;
                XYtoColRow(o.Points[0].X, o.Points[0].Y, q.X, q.Y);
                // All the spots are written, with the depth taken off, before any is joined,
                // because Join takes its end elevations from the grid.
                setPoint(q.X, q.Y, w.N, 0, o.Elevations[0] - w.D, p, true);
                pts.push_back(q);
                // pts keeps spots off the grid too, since they take part in the nearest searches.
                // spots is later used to read and restore slots, so it may hold only nodes on the
                // grid.
                if (InGrid(q.X, q.Y))
                    w.spots.push_back(q);
                return true;
            });
            // Marks the spots chosen by some polygon vertex. Only the others are linked to their
            // neighbours afterwards.
            std::vector<bool> used(pts.size());
            if (!pts.empty())
                for (std::int32_t k = 1; k <= w.poly.PolyCount(); ++k) {
                    // Polygon points count from 1. Each vertex goes to its nearest spot, and of
                    // equally near ones the first in the walk wins. The spot counts as used even
                    // if Join declines to draw because the line would leave the outline.
                    const TXYPoint v = w.poly.PolyPoint(k);
                    std::size_t best = 0;
                    for (std::size_t i = 1; i < pts.size(); ++i)
                        if (Dist(v, pts[i]) < Dist(v, pts[best]))
                            best = i;
                    Join(w, v, pts[best]);
                    used[best] = true;
                }
            if (pts.size() >= 2)
                for (std::size_t r = 0; r < pts.size(); ++r) {
                    if (used[r])
                        continue;
                    // An index of pts.size() means none found yet. The second search leaves out
                    // the first result, so with only two spots it finds nothing and a single line
                    // is drawn.
                    std::size_t c1i = pts.size(), c2i = pts.size();
                    for (std::size_t i = 0; i < pts.size(); ++i)
                        if (i != r && (c1i == pts.size() || Dist(pts[r], pts[i]) < Dist(pts[r], pts[c1i])))
                            c1i = i;
                    Join(w, pts[r], pts[c1i]);
                    for (std::size_t i = 0; i < pts.size(); ++i)
                        if (i != r && i != c1i && (c2i == pts.size() || Dist(pts[r], pts[i]) < Dist(pts[r], pts[c2i])))
                            c2i = i;
                    if (c2i < pts.size())
                        Join(w, pts[r], pts[c2i]);
                }
            OnResetPIPFilter(this);
        }
        // Chords, leaving the spot elevations on them alone.
        const std::int32_t n = w.poly.PolyCount();
        // Pairs vertices that are not next to each other, and leaves out the last vertex. With n =
        // 5 the pairs are (1, 3), (1, 4) and (2, 4); below four vertices there are none.
        for (std::int32_t i = 1; i <= n - 3; ++i)
            for (std::int32_t j = i + 2; j <= n - 1; ++j) {
                const TXYPoint a = w.poly.PolyPoint(i), b = w.poly.PolyPoint(j);
                if (!Interior(a) || !Interior(b) || !LineInside(w, a, b))
                    continue;
                // Saves the whole slots, not just the elevations, and puts them back after each
                // chord, so that the next chord already sees the spots unchanged.
                std::vector<std::pair<TXYPoint, TViewGridSlot>> keep;
                for (const auto& s : w.spots)
                    keep.emplace_back(s, Sl(s.X, s.Y, p));
                // Chords carry the negative area number. The sweeps look for the positive one, so
                // nodes that a chord has numbered do not serve as their ends.
                RasterLine(a.X, a.Y, b.X, b.Y, Sl(a.X, a.Y, p).Elevation, Sl(b.X, b.Y, p).Elevation, -w.N, p, true);
                for (const auto& [q, slot] : keep)
                    Sl(q.X, q.Y, p) = slot;
            }
        // Goes along one row or column and joins each flagged node of this area to the next one it
        // can reach within the outline. If a node cannot be reached, prev stays and is tried
        // against the nodes after it.
        auto sweep = [&](std::vector<TXYPoint> line) {
            bool have = false;
            TXYPoint prev;
            double pe = 0;
            for (const auto& q : line) {
                if (!InGrid(q.X, q.Y) || !Sl(q.X, q.Y, p).PFlag || Sl(q.X, q.Y, p).PointNo != w.N)
                    continue;
                const double e = Sl(q.X, q.Y, p).Elevation;
                if (!have) {
                    have = true;
                    prev = q;
                    pe = e;
                } else if (Interior(prev) && Interior(q) && LineInside(w, prev, q)) {
                    RasterLine(prev.X, prev.Y, q.X, q.Y, pe, e, w.N, p, true);
                    prev = q;
                    pe = e;
                }
            }
        };
        for (std::int32_t r = r0; r <= r1; ++r) {
            std::vector<TXYPoint> l;
            for (std::int32_t c = c0; c <= c1; ++c)
                l.push_back({c, r});
            sweep(l);
            // The way back is no mere repeat. With flagged nodes at columns 0, 5 and 9, the
            // forward sweep is stuck at column 0, which Interior rejects; the reverse one starts
            // at 9 and can draw 9 to 5.
            std::reverse(l.begin(), l.end());
            sweep(l);
        }
        // The columns come after the rows and run from right to left, each upwards through falling
        // row numbers first. They can start from nodes that the row sweeps have just filled, so
        // this order is part of the result.
        for (std::int32_t c = c1; c >= c0; --c) {
            std::vector<TXYPoint> l;
            for (std::int32_t r = r1; r >= r0; --r)
                l.push_back({c, r});
            sweep(l);
            std::reverse(l.begin(), l.end());
            sweep(l);
        }
    }

    void Areas(bool p)
    {
        // Areas are applied in the order of the walk, so where two overlap, the later one works on
        // what the earlier one left.
        TSurfaceWalkGuard g(*Source, TSurfaceTable::Areas, SurfaceView(p));
        Source->Walk(TSurfaceTable::Areas, [&](const TSurfaceObject& o) {
            if (o.Area->Type >= at_Surface && o.Area->Type <= at_Basement)
                Area(*o.Area, p);
            return true;
        });
    }

    // --- boundary
    TXYPoint NearestMarked(TXYPoint O, bool& found)
    {
        // Looks at the whole grid instead of searching in rings, and settles ties by explicit
        // keys: distance first, then the ring, then the place along the ring. O itself is never
        // the answer.
        found = false;
        TXYPoint best{};
        std::int64_t bd = 0, bcheb = 0, bpos = 0;
        for (std::int32_t c = 0; c < NumCols(); ++c)
            for (std::int32_t r = 0; r < NumRows(); ++r) {
                if ((Sl(c, r, true).FlagBits & fb_ProjectBoundary) == 0 || (c == O.X && r == O.Y))
                    continue;
                const std::int32_t dx = c - O.X, dy = r - O.Y;
                // Squared distances in 64-bit integers compare exactly, so a tie is a true tie and
                // not a matter of rounding.
                const std::int64_t d = std::int64_t(dx) * dx + std::int64_t(dy) * dy;
                const std::int64_t cheb = std::max(std::abs(dx), std::abs(dy));
                std::int64_t pos;
                // Numbers the ring clockwise from its top left corner. In ring 1 the top row gets
                // 0, 1, 2, the right side 3, the bottom row 4, 5, 6 from right to left, and the
                // left side 7.
                if (dy == -cheb)
                    pos = dx + cheb;
                else if (dx == cheb)
                    pos = 2 * cheb + dy + cheb;
                else if (dy == cheb)
                    pos = 4 * cheb + cheb - dx;
                else
                    pos = 6 * cheb + cheb - dy;
                // Here the earlier candidate wins, the reverse of FindKnown: of offsets (3, 4) and
                // (5, 0), both at 25, the one in ring 4 is chosen.
                if (!found || d < bd || (d == bd && (cheb < bcheb || (cheb == bcheb && pos < bpos)))) {
                    found = true;
                    best = {c, r};
                    bd = d;
                    bcheb = cheb;
                    bpos = pos;
                }
            }
        return best;
    }

    // Ties the proposed surface to the existing one along the project boundary, then flattens
    // proposed nodes that would climb or fall too steeply from it. The marks must all be set
    // before the first nearest search.
    void Slopes()
    {
        {
            TSurfaceWalkGuard g(*Source, TSurfaceTable::Regions, TSurfaceView::Boundary);
            Source->Walk(TSurfaceTable::Regions, [&](const TSurfaceObject& o) {
                // Lines run only between consecutive points, so a ring is closed only if its last
                // point repeats the first.
                for (std::size_t v = 1; v < o.Points.size(); ++v) {
                    TXYPoint a, b;
                    XYtoColRow(o.Points[v - 1].X, o.Points[v - 1].Y, a.X, a.Y);
                    XYtoColRow(o.Points[v].X, o.Points[v].Y, b.X, b.Y);
                    // Equal nodes would give zero steps and a division by zero.
                    if (a == b)
                        continue;
                    const bool cols = std::abs(b.Y - a.Y) < std::abs(b.X - a.X);
                    const std::int32_t steps = cols ? std::abs(b.X - a.X) : std::abs(b.Y - a.Y);
                    const int dir = (cols ? b.X - a.X : b.Y - a.Y) >= 0 ? 1 : -1;
                    const double st = double(cols ? b.Y - a.Y : b.X - a.X) / steps;
                    for (std::int32_t k = 0; k <= steps; ++k) {
                        const TXYPoint q = cols ? TXYPoint{a.X + k * dir, RoundToInt32(a.Y + k * st)}
                                                : TXYPoint{RoundToInt32(a.X + k * st), a.Y + k * dir};
                        if (!InGrid(q.X, q.Y))
                            continue;
                        // On the boundary the proposed surface takes the existing elevation. The
                        // flag is what NearestMarked looks for.
                        Sl(q.X, q.Y, true).Elevation = Sl(q.X, q.Y, false).Elevation;
                        Sl(q.X, q.Y, true).PointNo = pn_BoundaryMatch;
                        Sl(q.X, q.Y, true).FlagBits |= fb_ProjectBoundary;
                    }
                }
                return true;
            });
        }
        const std::int32_t cx = NumCols() / 2, cy = NumRows() / 2, R = std::max(cx, cy) + 1;
        auto slope = [&](std::int32_t c, std::int32_t r) {
            // Rings larger than the grid are pressed onto its border, so a border node can come up
            // more than once. A node already numbered pn_BoundarySlope is not worked on again.
            c = std::clamp(c, 0, NumCols() - 1);
            r = std::clamp(r, 0, NumRows() - 1);
            if (!InBounds(c, r) || Sl(c, r, true).PointNo == pn_BoundarySlope)
                return;
            const double p0 = Sl(c, r, true).Elevation;
            bool found;
            const TXYPoint B = NearestMarked({c, r}, found);
            if (!found)
                return;
            const double d = std::sqrt(double(B.X - c) * (B.X - c) + double(B.Y - r) * (B.Y - r));
            const double E = Sl(B.X, B.Y, false).Elevation;
            // Converts the distance from nodes to ground units, so that it can be set against a
            // height difference.
            const double h = d * (AdjFactor() * GridFactor());
            if (h == 0)
                return;
            const double diff = p0 - E;
            // The pitch is run over rise, so a smaller value is steeper; nodes at the limit or
            // flatter stay. With a run of 4 and a pitch of 2, a rise of 1 gives 4 and stays, a
            // rise of 5 gives 0.8 and is reshaped.
            if (diff == 0 || h / std::fabs(diff) >= BoundaryPitch())
                return;
            // The height the pitch allows at this distance, on the same side of the boundary
            // elevation as before. With a run of 4, a pitch of 2 and a boundary at 100, a node at
            // 105 comes down to 102.
            const double ne = (diff > 0 ? 1.0 : -1.0) * h / BoundaryPitch() + E;
            bool clear = !(B.X == c && B.Y == r);
            // Direct neighbours have no nodes between them. Otherwise each node on the way must
            // differ from p0 and be no flatter than the pitch as seen from (c, r); the first one
            // that fails stops the slope from being drawn.
            if (clear && (std::abs(B.X - c) > 1 || std::abs(B.Y - r) > 1)) {
                const bool cols = std::abs(B.Y - r) < std::abs(B.X - c);
                const std::int32_t steps = cols ? std::abs(B.X - c) : std::abs(B.Y - r);
                const int dir = (cols ? B.X - c : B.Y - r) >= 0 ? 1 : -1;
                const double st = double(cols ? B.Y - r : B.X - c) / steps;
                for (std::int32_t k = 1; k < steps && clear; ++k) {
                    const TXYPoint q = cols ? TXYPoint{c + k * dir, RoundToInt32(r + k * st)}
                                            : TXYPoint{RoundToInt32(c + k * st), r + k * dir};
                    const double e = Sl(q.X, q.Y, true).Elevation;
                    const double dq = std::sqrt(double(q.X - c) * (q.X - c) + double(q.Y - r) * (q.Y - r));
                    clear = e != p0 && dq * (AdjFactor() * GridFactor()) / std::fabs(e - p0) <= BoundaryPitch();
                }
            }
            // If the way is not clear, the node keeps its elevation and only takes the number,
            // which keeps later visits from trying it again.
            if (clear)
                RasterLine(B.X, B.Y, c, r, E, ne, pn_BoundarySlope, true, false);
            else
                Sl(c, r, true).PointNo = pn_BoundarySlope;
        };
        // Works from the centre outwards, the top and bottom rows by turns, then the two sides
        // without their corners. Each slope changes elevations that later checks read, so the
        // order affects the grid.
        for (std::int32_t j = 0; j < R; ++j) {
            for (std::int32_t c = cx - j; c <= cx + j; ++c) {
                slope(c, cy - j);
                if (j > 0)
                    slope(c, cy + j);
            }
            if (j >= 1)
                for (std::int32_t r = cy - j + 1; r <= cy + j - 1; ++r) {
                    slope(cx - j, r);
                    slope(cx + j, r);
                }
        }
    }

    // The counterpart of createViewGrid, phase by phase. The existing surface is finished first
    // because Slopes copies its elevations to the boundary. Areas come after smoothing on both
    // surfaces, so their edges are not averaged away.
    void Build()
    {
        AllocateViewArray();
        fProposedEmpty = fExistingEmpty = true;
        // The limits start far beyond the opposite ends, so that the first real elevation can
        // replace them.
        setMinimumElevation(1e37);
        setMaximumElevation(-1e37);
        setMaximumDelta(0);
        InitializeArray();
        ScanContours();
        ScanPointElevations();
        ScanDesignLines();
        ScanAreaCorners();
        WireFrame(false);
        Interpolate(false);
        FinalFill(false);
        Smooth(false);
        Areas(false);
        WireFrame(true);
        Interpolate(true);
        FinalFill(true);
        if (MatchAtBoundary())
            Slopes();
        Smooth(true);
        Areas(true);
        ProcessOutOfBounds(EquateOB());
        FindMinMax();
    }

    using TQMVGridArray::NearestMarkedNodes;
};

// The model itself, with nothing overridden; it only opens NearestMarkedNodes to the tests.
struct Fast : TQMVGridArray {
    using TQMVGridArray::NearestMarkedNodes;
};

} // namespace

TEST(SurfaceLiteral, RandomProjectsGiveTheSameGridBitForBit)
{
    // A fixed seed keeps the projects the same from run to run, so a failing round can be
    // repeated.
    std::mt19937 rng(20240611);
    int areasApplied = 0, slopes = 0;
    for (int round = 0; round < 60; ++round) {
        std::uniform_int_distribution<int> size(12, 48);
        const std::int32_t cols = size(rng), rows = size(rng);
        const double gf = round % 3 == 0 ? 2.5 : 1.0;
        TQMVSurfaceData fastData = RandomProject(rng, cols, rows, gf);
        // Copied before either build runs, since a build gets its areas by non-const reference and
        // could alter them. Comparing the areas afterwards shows whether both left the same
        // records.
        TQMVSurfaceData literalData = fastData;
        Owner owner1, owner2;
        Fast fast;
        Literal literal;
        Bind(fast, fastData, owner1, cols, rows, gf);
        Bind(literal, literalData, owner2, cols, rows, gf);
        const bool match = round % 2 == 0;
        for (TQMVGridArray* g : {static_cast<TQMVGridArray*>(&fast), static_cast<TQMVGridArray*>(&literal)}) {
            g->setMatchAtBoundary(match);
            // Goes through resolutions 0 to 3, which covers no smoothing as well as the 3 by 3 and
            // 5 by 5 squares. The steep and the flat pitch take effect only in rounds that match
            // at the boundary.
            g->setCalcRes(round % 4);
            g->setBoundaryPitch(round % 5 == 0 ? 0.2 : 2.0);
        }
        fast.createViewGrid();
        literal.Build();
        ASSERT_FALSE(fast.Cancelled());
        const std::string diff = FirstDifference(fast, literal);
        ASSERT_EQ(diff, "") << "round " << round << " (" << cols << " x " << rows << ")";
        EXPECT_EQ(fast.MinimumElevation(), literal.MinimumElevation());
        EXPECT_EQ(fast.MaximumDelta(), literal.MaximumDelta());
        EXPECT_EQ(fastData.Areas, literalData.Areas);
        EXPECT_EQ(fastData.OpenWalks(), 0);
        areasApplied += static_cast<int>(fastData.Areas.size());
        slopes += match;
    }
    // Guards against a test that passes because the random projects hold hardly any areas. slopes
    // counts the rounds with boundary matching, not the slopes drawn.
    EXPECT_GT(areasApplied, 30);
    EXPECT_GT(slopes, 10);
}

// A curb strip winding across the site, hundreds of corners about a node
// apart, with spot elevations inside it: the chords are many, long and
// overlapping, and those the spots stand on must leave them alone.
TEST(SurfaceLiteral, WindingManyCorneredStripGivesTheSameGridBitForBit)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> u(0, 1);
    for (int round = 0; round < 3; ++round) {
        const std::int32_t cols = 70, rows = 60;
        TQMVSurfaceData fastData = RandomProject(rng, cols, rows, 1.0);
        // The random areas are dropped, so the strip is the only area and any difference comes
        // from it or from the ground below.
        fastData.Areas.clear();
        // Gives 50, 75 and 100 points on each side, so 100, 150 and 200 corners in all.
        const int half = 50 + 25 * round;
        const double width = 1.5 + u(rng) * 3, waves = 1 + round;
        auto centre = [&](double t) { return TQMVRealPoint{8 + 54 * t, 30 + 18 * std::sin(waves * 3.14159 * t)}; };
        std::vector<TAreaVertex> left, right;
        for (int k = 0; k < half; ++k) {
            const double t = k / (half - 1.0);
            // A second point slightly further along gives the direction of the centre line. Turned
            // by a right angle and scaled to width, it places one corner on each side.
            const TQMVRealPoint p = centre(t), q = centre(t + 1e-4);
            const double len = std::hypot(q.X - p.X, q.Y - p.Y);
            const double nx = -(q.Y - p.Y) / len * width, ny = (q.X - p.X) / len * width;
            left.push_back({p.X + nx, p.Y + ny, 102 + 3 * u(rng)});
            right.push_back({p.X - nx, p.Y - ny, 102 + 3 * u(rng)});
            // Spots sit on the centre line at k = 5, 22, 39 and so on, at 99 to 100. The corners
            // lie at 102 to 105, so a chord that overwrote a spot would show clearly.
            if (k % 17 == 5)
                fastData.Points.push_back({p.X, p.Y, 99 + u(rng), round % 2 == 0});
        }
        std::vector<TAreaVertex> corners = left;
        // The right side is added backwards so that the outline runs up one side and down the
        // other without crossing itself at the ends.
        corners.insert(corners.end(), right.rbegin(), right.rend());
        fastData.Areas.push_back(MakeArea(500, at_Surface, round % 2 == 0, false, 0.0, corners));
        TQMVSurfaceData literalData = fastData;
        Owner owner1, owner2;
        Fast fast;
        Literal literal;
        Bind(fast, fastData, owner1, cols, rows, 1.0);
        Bind(literal, literalData, owner2, cols, rows, 1.0);
        fast.createViewGrid();
        literal.Build();
        ASSERT_FALSE(fast.Cancelled());
        ASSERT_EQ(FirstDifference(fast, literal), "") << "round " << round;
    }
}

TEST(SurfaceLiteral, NearestBoundaryNodeForEveryNodeKeepsTheRingSearchTies)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 41; ++round) {
        std::uniform_int_distribution<int> size(1, 30);
        Fast g;
        // The last round has more boundary nodes than a 16-bit list entry holds.
        g.setNumCols(round == 40 ? 300 : size(rng));
        g.setNumRows(round == 40 ? 300 : size(rng));
        g.setGridFactor(1);
        g.AllocateViewArray();
        g.OnInCalculation = [](const TXYPoint&, bool& out, void*) { out = false; };
        g.InitializeArray();
        // Sparse, symmetric-ish marks make many equally near candidates.
        std::bernoulli_distribution mark(round == 40 ? 0.8 : round % 2 ? 0.02 : 0.15);
        std::vector<std::int32_t> none(static_cast<std::size_t>(g.NumCols()) * g.NumRows(), -1);
        for (std::int32_t c = 0; c < g.NumCols(); ++c)
            for (std::int32_t r = 0; r < g.NumRows(); ++r)
                if (mark(rng) || (round % 3 == 0 && (c == 3 || r == 3) && (c + r) % 4 == 0))
                    g.setPoint(c, r, 0, fb_ProjectBoundary, 0, true, false);
        // The batch result is checked against FindNearestMarked, which searches for one node at a
        // time.
        const auto nearest = g.NearestMarkedNodes();
        for (std::int32_t c = 0; c < g.NumCols(); ++c)
            for (std::int32_t r = 0; r < g.NumRows(); ++r) {
                const TNearestNode f = g.FindNearestMarked({c, r});
                // A node's index is its row plus its column times the number of rows, with -1 for
                // none. Entries from Get are positions in Marked and have to be turned into this
                // form before they can be compared.
                const std::int32_t expect = f.Found() ? f.Node.Y + f.Node.X * g.NumRows() : -1;
                const std::int32_t e = nearest.Get(static_cast<std::size_t>(r + c * g.NumRows()));
                const std::int32_t got = e < 0 ? -1 : nearest.Marked[e].Y + nearest.Marked[e].X * g.NumRows();
                ASSERT_EQ(got, expect)
                    << "round " << round << " node (" << c << ", " << r << ")";
            }
    }
}

TEST(SurfaceLiteral, NearestKnownNodeFromTheIndexKeepsTheRingSearchTies)
{
    struct Index : TQMVGridArray {
        using TQMVGridArray::ForgetIndexes;
        using TQMVGridArray::NearestKnownIndexed;
    };
    std::mt19937 rng(11);
    for (int round = 0; round < 30; ++round) {
        std::uniform_int_distribution<int> size(20, 150);
        Index g;
        g.setNumCols(size(rng));
        g.setNumRows(size(rng));
        g.setGridFactor(1);
        g.AllocateViewArray();
        std::bernoulli_distribution outside(0.1);
        g.OnInCalculation = [&](const TXYPoint&, bool& out, void*) { out = outside(rng); };
        g.InitializeArray();
        const bool proposed = round % 2 == 1;
        // Sparse flagged nodes on a coarse lattice (many equal distances),
        // some already segment ends, some with their line's number.
        std::uniform_int_distribution<int> pick(0, 9);
        const int flags[3] = {fb_PointElevation, fb_ContourVertex, fb_DesignLineVertex};
        for (std::int32_t c = 0; c < g.NumCols(); c += 3)
            for (std::int32_t r = 0; r < g.NumRows(); r += 3) {
                // Keeps about a fifth of the lattice nodes, so that searches often have to go past
                // several rings.
                if (pick(rng) > 1)
                    continue;
                // Either a spot or one of three line numbers. With so few lines, many searches
                // start on a node whose own line has to be left out.
                const int no = pick(rng) < 2 ? pn_PointElevation : 1 + pick(rng) % 3;
                g.setPoint(c, r, no, flags[pick(rng) % 3] | (pick(rng) == 0 ? fb_SegmentEnd : 0), 1.0 * c, proposed,
                           false);
            }
        // Every third round one long line winds through the rest, so that
        // its own nodes fill whole parts of the index.
        if (round % 3 == 0)
            for (std::int32_t c = 1; c < g.NumCols(); c += 2)
                for (std::int32_t r = (c / 2) % 6; r < g.NumRows(); r += 6)
                    g.setPoint(c, r, 2, fb_ContourVertex, 5.0, proposed, false);
        // Known nodes without a flag are not candidates.
        g.setPoint(g.NumCols() / 2, g.NumRows() / 2, 7, 0, 1.0, proposed, false);
        // Known nodes of no line, without a flag: candidates with accept-any only.
        for (int k = 0; k < 5; ++k)
            g.setPoint(pick(rng) * g.NumCols() / 10, pick(rng) * g.NumRows() / 10, pn_FromNeighbour, 0, 2.0, proposed,
                       false);
        // The nodes were set directly, so any index made before must be dropped for the next
        // search to see them.
        g.ForgetIndexes();
        for (bool any : {false, true})
            for (std::int32_t c = 0; c < g.NumCols(); c += 1 + round % 3)
                for (std::int32_t r = 0; r < g.NumRows(); r += 2) {
                    const TNearestNode a = g.FindNearestKnown({c, r}, proposed, any);
                    const TNearestNode b = g.NearestKnownIndexed({c, r}, proposed, any);
                    ASSERT_EQ(a.Node, b.Node) << "round " << round << " at (" << c << ", " << r << ") " << any;
                    ASSERT_EQ(a.Elevation, b.Elevation);
                }
    }
}

// One line holding every candidate (a contour running back and forth over
// the site): a search from it finds nothing, and at once; with a spot
// besides, the spot. Dense enough for the ring search, or sparse enough for
// the tree of boxes, the answers are those of the plain search.
TEST(SurfaceLiteral, NearestKnownNodeWhenOneLineHoldsEveryCandidate)
{
    struct Index : TQMVGridArray {
        using TQMVGridArray::ForgetIndexes;
        using TQMVGridArray::NearestKnownIndexed;
    };
    // Row step 2 puts the line on 30 rows, 1740 of the 3600 nodes; step 9 puts it on 7 rows, 406
    // nodes.
    for (const std::int32_t rowStep : {2, 9})
        for (const bool spot : {false, true}) {
            SCOPED_TRACE(testing::Message() << "rows " << rowStep << (spot ? ", a spot" : ""));
            Index g;
            g.setNumCols(60);
            g.setNumRows(60);
            g.setGridFactor(1);
            g.AllocateViewArray();
            g.OnInCalculation = [](const TXYPoint&, bool& out, void*) { out = false; };
            g.InitializeArray();
            for (std::int32_t r = 1; r < g.NumRows(); r += rowStep)
                for (std::int32_t c = 1; c < g.NumCols() - 1; ++c)
                    g.setPoint(c, r, 3, fb_ContourVertex, 100.0, false, false);
            // The line leaves column 0 free, so the spot in the corner replaces none of its nodes.
            if (spot)
                g.setPoint(0, 59, pn_PointElevation, fb_PointElevation, 90.0, false, false);
            g.ForgetIndexes();
            for (bool any : {false, true})
                for (std::int32_t c = 0; c < g.NumCols(); ++c)
                    for (std::int32_t r = 0; r < g.NumRows(); ++r) {
                        const TNearestNode a = g.FindNearestKnown({c, r}, false, any);
                        const TNearestNode b = g.NearestKnownIndexed({c, r}, false, any);
                        ASSERT_EQ(a.Found(), b.Found()) << "at (" << c << ", " << r << ") " << any;
                        ASSERT_EQ(a.Node, b.Node) << "at (" << c << ", " << r << ") " << any;
                        ASSERT_EQ(a.Elevation, b.Elevation);
                    }
            // Node (5, 1) lies on the line, whose number is therefore excluded; only the spot can
            // be found from there.
            const TNearestNode fromLine = g.NearestKnownIndexed({5, 1}, false, false);
            EXPECT_EQ(fromLine.Found(), spot);
        }
}
