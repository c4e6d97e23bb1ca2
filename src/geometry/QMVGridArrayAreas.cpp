/*
 * Lays each area of a project over the existing or the proposed surface. ApplyAreaElevations walks
 * the source's area table and hands every area of a known type to ApplyArea, which loads its ring,
 * then either lowers the nodes inside or draws outline, interior spots, chords and scan lines in
 * that order. Each drawing step reads elevations and marks left in the grid by the steps before
 * it, so the order matters. One AreaWork carries the ring, the box and the cached inside answers
 * through the steps. The marks (PFlag) belong to one area at a time, and fPFlagBox remembers where
 * they may lie so that the next area can clear them cheaply.
 */
#include "geometry/QMVGridArray.h"

#include "geometry/QMVGridArrayShared.h"
#include "geometry/QMVPolyLines.h"

#include "platform/core/Abort.h"
#include "platform/core/Parallel.h"
#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using gvgrid::SlotIndex;

namespace {

// Grows box to hold the nodes A and B.
void GrowBox(TNodeRange& box, const TXYPoint& A, const TXYPoint& B)
{
    // An empty box has no extents worth comparing, so the two nodes replace it instead of being
    // merged into it. A and B may come in either order and may be the same node.
    if (box.empty()) {
        box = TNodeRange{std::min(A.X, B.X), std::max(A.X, B.X), std::min(A.Y, B.Y), std::max(A.Y, B.Y)};
    } else {
        box.Col0 = std::min({box.Col0, A.X, B.X});
        box.Col1 = std::max({box.Col1, A.X, B.X});
        box.Row0 = std::min({box.Row0, A.Y, B.Y});
        box.Row1 = std::max({box.Row1, A.Y, B.Y});
    }
}

} // namespace

// What the steps of one area share. ApplyArea makes a fresh one per area, so the cached mask and
// line index never outlive the ring they were built from.
struct TQMVGridArray::AreaWork {
    TAreaRecord* Rec = nullptr;
    // The surface being worked on, true for proposed.
    bool S = false;
    // The area's number, written as the point number of outline, spot and scan lines; chords carry
    // it negated, which is how the scan fill tells them apart.
    std::int32_t N = 0;
    // The layer depth, taken off every elevation the area supplies: a corner at 102.5 with a depth
    // of 0.5 is drawn at 102.0.
    double D = 0;
    TQMVPolyOffset Poly;
    // Box of the outline's nodes cut to the grid; empty when the outline misses the grid
    // altogether.
    TNodeRange Box;
    // Inside answers of the box's integer nodes, built on first use.
    std::vector<std::uint8_t> Mask;
    bool MaskBuilt = false;
    // Nodes of the interior spot elevations, which chords must leave alone.
    std::vector<TXYPoint> SpotNodes;
    // Inside answers along whole rows and columns, built on first use
    // (none for a ring that holds nothing).
    std::unique_ptr<TPolyLineIndex> Lines;
    bool LinesBuilt = false;

    // May return null, when the ring has fewer than three points. The flag is separate from the
    // pointer so that such a ring is not examined again on each call; callers must then fall back
    // on the exact test.
    TPolyLineIndex* LineIndex()
    {
        if (!LinesBuilt) {
            LinesBuilt = true;
            const auto ring = Poly.TestedRing();
            if (ring.size() >= 3)
                Lines = std::make_unique<TPolyLineIndex>(ring);
        }
        return Lines.get();
    }

    // Stores the answers row by row, Col1 - Col0 + 1 bytes to a row; Inside has to index with the
    // same width. For columns 4 .. 9 the width is 6, so node (5, Row0 + 2) is entry 2 x 6 + 1 =
    // 13.
    void BuildMask()
    {
        MaskBuilt = true;
        if (Box.empty())
            return;
        const std::size_t w = static_cast<std::size_t>(Box.Col1 - Box.Col0 + 1);
        Mask.assign(w * static_cast<std::size_t>(Box.Row1 - Box.Row0 + 1), 0);
        for (std::int32_t r = Box.Row0; r <= Box.Row1; ++r)
            Poly.PointInPolyRow(r, Box.Col0, Box.Col1, Mask.data() + (r - Box.Row0) * w);
    }
    // Nodes outside the box are still answered, by the exact test, so callers need not check the
    // range. With an empty box that is the path every node takes, and the empty mask is never
    // indexed.
    bool Inside(std::int32_t c, std::int32_t r)
    {
        if (c >= Box.Col0 && c <= Box.Col1 && r >= Box.Row0 && r <= Box.Row1) {
            if (!MaskBuilt)
                BuildMask();
            const std::size_t w = static_cast<std::size_t>(Box.Col1 - Box.Col0 + 1);
            return Mask[static_cast<std::size_t>(r - Box.Row0) * w + (c - Box.Col0)] != 0;
        }
        return Poly.PointInPolyReal(TQMVRealPoint{static_cast<double>(c), static_cast<double>(r)});
    }
};

// ---------------------------------------------------------------------------
// Area elevations

void TQMVGridArray::ClearPFlags(bool Proposed)
{
    // The mark box can reach past the grid because it is grown with the ends of lines that were
    // clipped when drawn. It is therefore cut to the grid here before nodes are touched, then
    // emptied so the next area starts its own.
    const std::size_t s = SlotIndex(Proposed);
    TNodeRange& box = fPFlagBox[s];
    const std::int32_t c0 = std::max(box.Col0, 0), c1 = std::min(box.Col1, NumCols());
    const std::int32_t r0 = std::max(box.Row0, 0), r1 = std::min(box.Row1, NumRows());
    for (std::int32_t c = c0; c <= c1; ++c)
        for (std::int32_t r = r0; r <= r1; ++r)
            NodeAt(c, r).GridPoints[s].PFlag = false;
    box = TNodeRange{};
}

// Draws with the area mark set and records where. A step that sets marks by another route must
// grow fPFlagBox itself, as AreaOutline and AreaChords do; otherwise ClearPFlags would leave marks
// behind and the next area's scan could meet them.
void TQMVGridArray::AreaLine(AreaWork& w, const TXYPoint& A, const TXYPoint& B, double EA, double EB,
                             std::int32_t PointNo)
{
    RasterLine(A.X, A.Y, B.X, B.Y, EA, EB, PointNo, w.S, true);
    GrowBox(fPFlagBox[SlotIndex(w.S)], A, B);
}

// Samples the line once per step of its longer direction, ends left out, and fails at the first
// sample outside the ring. From (2, 3) to (10, 7) there are 8 steps along the columns, and the row
// moves 0.5 a step: the first sample is column 3, row 3.5. Between samples nothing is tested.
bool TQMVGridArray::LineInsidePolygon(AreaWork& w, const TXYPoint& A, const TXYPoint& B)
{
    const std::int32_t dc = B.X - A.X, dr = B.Y - A.Y;
    const bool alongRows = std::abs(dr) >= std::abs(dc);
    const std::int32_t steps = alongRows ? std::abs(dr) : std::abs(dc);
    // Lines of up to two steps have at most one node between their ends and are accepted unseen.
    // AreaChords relies on the same limit when it picks candidates.
    if (steps < 3)
        return true;
    const std::int32_t dir = (alongRows ? dr : dc) > 0 ? 1 : -1;
    const std::int32_t otherDiff = alongRows ? dc : dr;
    const double otherStep = static_cast<double>(otherDiff) / steps;
    TPolyLineIndex* lines = w.LineIndex();
    for (std::int32_t k = 1; k < steps; ++k) {
        const std::int32_t main = (alongRows ? A.Y : A.X) + k * dir;
        // A straight line along a row or column keeps its other coordinate exactly whole, so its
        // samples are nodes and can use the mask further down.
        const double other = otherDiff == 0 ? (alongRows ? A.X : A.Y) : (alongRows ? A.X : A.Y) + k * otherStep;
        // Clear of every edge the line's pieces answer; near one, the exact test.
        const TPolyLineIndex::Class c = lines ? lines->At(alongRows, main, other) : TPolyLineIndex::Near;
        if (c == TPolyLineIndex::In)
            continue;
        if (c == TPolyLineIndex::Out)
            return false;
        bool inside;
        // Reached only when the index could not decide or there is none. Samples on nodes come
        // from the cached mask; slanted ones fall between nodes and need the polygon itself.
        if (otherDiff == 0) {
            inside = alongRows ? w.Inside(A.X, main) : w.Inside(main, A.Y);
        } else {
            inside = alongRows ? w.Poly.PointInPolyReal(TQMVRealPoint{other, static_cast<double>(main)})
                               : w.Poly.PointInPolyReal(TQMVRealPoint{static_cast<double>(main), other});
        }
        if (!inside)
            return false;
    }
    return true;
}

// Takes the end elevations from the grid, so both nodes must have been drawn before the call. That
// is why the outline and the spots come first.
void TQMVGridArray::ConnectAreaNodes(AreaWork& w, const TXYPoint& P, const TXYPoint& Q)
{
    // An end off the grid has no elevation to carry.
    if (!InGrid(P.X, P.Y) || !InGrid(Q.X, Q.Y))
        return;
    if (LineInsidePolygon(w, P, Q))
        AreaLine(w, P, Q, Slot(P.X, P.Y, w.S).Elevation, Slot(Q.X, Q.Y, w.S).Elevation, w.N);
}

// Draws the vertices as a closed ring, the last joined back to the first. A single vertex gives
// one edge from the node to itself, and an empty list draws nothing.
void TQMVGridArray::AreaOutline(AreaWork& w, const std::vector<TAreaVertex>& vertices)
{
    auto inBox = [&](const TXYPoint& p) {
        return p.X >= w.Box.Col0 && p.X <= w.Box.Col1 && p.Y >= w.Box.Row0 && p.Y <= w.Box.Row1;
    };
    // An edge with an end past the grid is drawn where it lies on the grid.
    auto edge = [&](const TXYPoint& a, const TXYPoint& b, double ea, double eb) {
        // The box is already cut to the grid, so two ends inside it need no clipping. The other
        // branch also covers corners that lie on the grid but outside the box, as can happen when
        // the box was taken from the offset outline.
        if (inBox(a) && inBox(b)) {
            AreaLine(w, a, b, ea, eb, w.N);
        } else {
            RasterLineOnGrid(a, b, ea, eb, w.N, w.S, true);
            GrowBox(fPFlagBox[SlotIndex(w.S)], a, b);
        }
    };
    bool started = false;
    TXYPoint first, prev;
    double firstElev = 0, prevElev = 0;
    for (const TAreaVertex& v : vertices) {
        TXYPoint p;
        XYtoColRow(v.X, v.Y, p.X, p.Y);
        const double e = v.Elevation - w.D;
        if (!started) {
            started = true;
            first = p;
            firstElev = e;
        } else {
            edge(prev, p, prevElev, e);
        }
        prev = p;
        prevElev = e;
    }
    if (started)
        edge(prev, first, prevElev, firstElev);
}

// Draws the spot elevations found inside the area, then ties them into the surface: each ring
// corner to its nearest spot, and each spot no corner chose to its two nearest fellows.
void TQMVGridArray::AreaInteriorPoints(AreaWork& w)
{
    struct Spot {
        TXYPoint Node;
        RXYCoord Real;
    };
    std::vector<Spot> spots;
    {
        // The guards unwind in reverse, so the point filter is lifted before the walk of the table
        // is ended, also when a callback throws.
        TSurfaceWalkGuard walk(*Source, TSurfaceTable::Points, SurfaceView(w.S));
        OnSetPIPFilter(this);
        gv::ScopeGuard reset([this] { OnResetPIPFilter(this); });
        Source->Walk(TSurfaceTable::Points, [&](const TSurfaceObject& o) {
            if (o.Points.empty())
                return true;
            TXYPoint p;
            XYtoColRow(o.Points[0].X, o.Points[0].Y, p.X, p.Y);
            const double elev = (o.Elevations.empty() ? 0.0 : o.Elevations[0]) - w.D;
            AreaLine(w, p, p, elev, elev, w.N); // one node: setPoint
            // Only spots on the grid are kept for AreaChords, which uses them to protect nodes. A
            // spot off the grid stays in the local list, and ConnectAreaNodes turns down its
            // lines.
            if (InGrid(p.X, p.Y))
                w.SpotNodes.push_back(p);
            spots.push_back(Spot{p, RXYCoord{}});
            return true;
        });
        // Distances are measured between the nodes' converted positions, not between the points as
        // the source gave them, so two spots on one node are at distance zero.
        for (Spot& s : spots)
            MakeRXY(s.Node.X, s.Node.Y, s.Real);
        auto dist = [](const RXYCoord& a, const RXYCoord& b) {
            const double dx = a.X - b.X, dy = a.Y - b.Y;
            return std::sqrt(dx * dx + dy * dy);
        };
        std::vector<bool> used(spots.size(), false);
        if (!spots.empty()) {
            for (std::int32_t k = 1; k <= w.Poly.PolyCount(); ++k) {
                const TXYPoint v = w.Poly.PolyPoint(k);
                RXYCoord rv;
                MakeRXY(v.X, v.Y, rv);
                std::size_t best = 0;
                double bestD = dist(rv, spots[0].Real);
                for (std::size_t i = 1; i < spots.size(); ++i) {
                    const double d = dist(rv, spots[i].Real);
                    // The strict comparison keeps the earlier spot on a tie, so the result depends
                    // on the order of the walk.
                    if (d < bestD) {
                        bestD = d;
                        best = i;
                    }
                }
                ConnectAreaNodes(w, v, spots[best].Node);
                used[best] = true;
            }
        }
        if (spots.size() >= 2) {
            // Returns spots.size() when no candidate is left. To skip fewer than two spots,
            // callers pass an index twice.
            auto nearest = [&](std::size_t from, std::size_t skip1, std::size_t skip2) {
                std::size_t best = spots.size();
                double bestD = 0;
                for (std::size_t i = 0; i < spots.size(); ++i) {
                    if (i == from || i == skip1 || i == skip2)
                        continue;
                    const double d = dist(spots[from].Real, spots[i].Real);
                    if (best == spots.size() || d < bestD) {
                        bestD = d;
                        best = i;
                    }
                }
                return best;
            };
            for (std::size_t r = 0; r < spots.size(); ++r) {
                if (used[r])
                    continue;
                const std::size_t c1 = nearest(r, r, r);
                ConnectAreaNodes(w, spots[r].Node, spots[c1].Node);
                // With exactly two spots the first search finds the other one and this search
                // finds none, hence the test before the second line.
                const std::size_t c2 = nearest(r, c1, c1);
                if (c2 < spots.size())
                    ConnectAreaNodes(w, spots[r].Node, spots[c2].Node);
            }
        }
    }
}

namespace {

// The chords leaving one corner in one of four directions (along the rows
// or the columns, forwards or backwards), by their slope t: the other
// coordinate moves t per step. Step by step the cone keeps the slopes whose
// samples so far are not plainly outside the ring, and those whose samples
// are all plainly inside. A chord of s steps whose slope left the first at
// step s - 1 or before leaves the ring; one whose slope is still in the
// second stays inside; only the rest need the test sample by sample.
class TChordCone {
public:
    enum Verdict { Leaves, Stays, Test };

    TChordCone(TPolyLineIndex& lines, bool alongRows, std::int32_t dir, std::int32_t main, std::int32_t other)
        : fLines(lines), fAlongRows(alongRows), fDir(dir), fMain(main), fOther(other)
    {
        // Entry 0 stands before any sample. The direction is the longer one, so the other
        // coordinate moves at most one per step and the slopes start as -1 .. 1, widened a little
        // for rounding.
        fMay.push_back({{-1 - Widen, 1 + Widen}});
        fSure.push_back({{-1 - Widen, 1 + Widen}});
    }

    // The most steps a chord in this direction can take and not leave the
    // ring, looking no further than `limit` steps.
    std::int32_t Reach(std::int32_t limit)
    {
        while (static_cast<std::int32_t>(fMay.size()) <= limit && !fMay.back().empty())
            Extend();
        // If the cone first empties at step 5, the list has 6 entries and 5 is returned: a chord
        // of 5 steps is sampled at steps 1 to 4 only and may still pass, while one of 6 steps is
        // also sampled at step 5 and cannot.
        return fMay.back().empty() ? static_cast<std::int32_t>(fMay.size()) - 1 : limit;
    }

    Verdict Judge(std::int32_t steps, double t)
    {
        const std::int32_t k = steps - 1;
        while (static_cast<std::int32_t>(fMay.size()) <= k && !fMay.back().empty())
            Extend();
        // Once the cone is empty no further steps are added, so a longer chord is judged by the
        // last, empty entry and comes out as Leaves.
        if (!Holds(fMay[std::min(static_cast<std::size_t>(k), fMay.size() - 1)], t))
            return Leaves;
        // The sure list stops growing when it empties, so a step beyond its end means nothing is
        // certain, not that the chord leaves.
        if (static_cast<std::size_t>(k) < fSure.size() && Holds(fSure[static_cast<std::size_t>(k)], t))
            return Stays;
        return Test;
    }

private:
    // Rounding of a sample's place, in slope units per step.
    static constexpr double Widen = 1e-9;
    using Cone = std::vector<std::pair<double, double>>;

    // Relies on the ranges being sorted by their start: the last one starting at or before t is
    // the one to check. With -0.5 .. -0.2 and 0.1 .. 0.4, a slope of 0.3 is checked against the
    // second and held; 0.0 is checked against the first and not.
    static bool Holds(const Cone& cone, double t)
    {
        const auto it = std::upper_bound(cone.begin(), cone.end(), t,
                                         [](double v, const std::pair<double, double>& p) { return v < p.first; });
        return it != cone.begin() && std::prev(it)->second >= t;
    }

    // The slopes of `before` whose sample at step k lies in one of the parts.
    Cone Narrow(const Cone& before, std::int32_t k, double widen) const
    {
        Cone cone;
        std::size_t j = 0;
        for (const auto& [x0, x1] : fParts) {
            // Turns a stretch of the sampled line into slopes seen from the corner. With the
            // corner at 10 and step 4, the stretch 8 .. 12 gives -0.5 .. 0.5. A positive widen
            // keeps doubtful slopes, a negative one drops them, so rounding errs towards the exact
            // test.
            const double t0 = (x0 - fOther) / k - widen, t1 = (x1 - fOther) / k + widen;
            // Ranges ending before this stretch cannot meet a later one either, as both lists
            // ascend, so j never moves back. The inner loop works on a copy because one range may
            // span several stretches.
            while (j < before.size() && before[j].second < t0)
                ++j;
            for (std::size_t i = j; i < before.size() && before[i].first <= t1; ++i) {
                const double a = std::max(t0, before[i].first), b = std::min(t1, before[i].second);
                if (a <= b)
                    cone.emplace_back(a, b);
            }
        }
        return cone;
    }

    void Extend()
    {
        const auto k = static_cast<std::int32_t>(fMay.size());
        const std::int32_t line = fMain + k * fDir;
        // At slopes of -1 and 1 the sample has moved k to either side; one more unit gives room
        // for the widening. For a corner at 10 and step 3 the stretches are asked for within 6 ..
        // 14.
        const double lo = fOther - k - 1.0, hi = fOther + k + 1.0;
        fLines.Parts(fAlongRows, line, lo, hi, false, fParts);
        fMay.push_back(Narrow(fMay.back(), k, Widen));
        // The sure slopes only while they are any.
        if (static_cast<std::size_t>(k) == fSure.size() && !fSure.back().empty()) {
            // fParts is reused, so the wider cone must have been narrowed before this call
            // overwrites it.
            fLines.Parts(fAlongRows, line, lo, hi, true, fParts);
            fSure.push_back(Narrow(fSure.back(), k, -Widen));
        }
    }

    TPolyLineIndex& fLines;
    bool fAlongRows;
    std::int32_t fDir, fMain, fOther;
    std::vector<Cone> fMay, fSure; // by step, from 0
    std::vector<std::pair<double, double>> fParts;
};

} // namespace

// Joins pairs of ring corners by chords that stay inside the ring. A pair is met once and direct
// neighbours are left out: with 6 corners the pairs are 1-3, 1-4, 1-5, 2-4, 2-5 and 3-5. Later
// chords start from elevations that earlier ones may have changed, so the order of the pairs is
// part of the result.
void TQMVGridArray::AreaChords(AreaWork& w)
{
    const std::int32_t n = w.Poly.PolyCount();
    // At least one node away from the grid's border.
    auto interior = [&](const TXYPoint& p) {
        return p.X >= 1 && p.X <= NumCols() - 1 && p.Y >= 1 && p.Y <= NumRows() - 1;
    };
    // Corner numbers start at 1; entry 0 is unused.
    std::vector<TXYPoint> vertices(static_cast<std::size_t>(std::max(n, 0)) + 1);
    for (std::int32_t i = 1; i <= n; ++i)
        vertices[static_cast<std::size_t>(i)] = w.Poly.PolyPoint(i);
    TPolyLineIndex* lines = w.LineIndex();
    // The interior corners by square of buckets, each in corner order: a
    // corner's chords go only as far as its cones reach, so only the corners
    // that near are looked at, and in the order the whole walk would take.
    constexpr std::int32_t bucket = 16;
    // Only interior corners draw chords, so the box (and the canvas over it)
    // leaves out corners off the grid: one far away must not size it.
    TNodeRange box{0, -1, 0, -1};
    for (std::int32_t j = 1; j <= n; ++j) {
        const TXYPoint& p = vertices[static_cast<std::size_t>(j)];
        if (!interior(p))
            continue;
        box = box.empty() ? TNodeRange{p.X, p.X, p.Y, p.Y}
                          : TNodeRange{std::min(box.Col0, p.X), std::max(box.Col1, p.X), std::min(box.Row0, p.Y),
                                       std::max(box.Row1, p.Y)};
    }
    const std::int32_t bucketCols = box.empty() ? 0 : (box.Col1 - box.Col0) / bucket + 1;
    const std::int32_t bucketRows = box.empty() ? 0 : (box.Row1 - box.Row0) / bucket + 1;
    std::vector<std::vector<std::int32_t>> buckets;
    // after[j]: the box of the interior corners j .. n - 1 (empty past them).
    std::vector<TNodeRange> after(static_cast<std::size_t>(std::max(n, 0)) + 2, TNodeRange{0, -1, 0, -1});
    if (lines) {
        // Filled from the back so each entry extends the one after it. The entry for i + 2 then
        // bounds the partners corner i can still have.
        for (std::int32_t j = n - 1; j >= 1; --j) {
            const TXYPoint& p = vertices[static_cast<std::size_t>(j)];
            TNodeRange& r = after[static_cast<std::size_t>(j)];
            r = after[static_cast<std::size_t>(j + 1)];
            if (!interior(p))
                continue;
            r = r.empty() ? TNodeRange{p.X, p.X, p.Y, p.Y}
                          : TNodeRange{std::min(r.Col0, p.X), std::max(r.Col1, p.X), std::min(r.Row0, p.Y),
                                       std::max(r.Row1, p.Y)};
        }
        buckets.resize(static_cast<std::size_t>(bucketCols) * static_cast<std::size_t>(bucketRows));
        for (std::int32_t j = 1; j <= n - 1; ++j) {
            const TXYPoint& p = vertices[static_cast<std::size_t>(j)];
            if (interior(p))
                buckets[static_cast<std::size_t>((p.X - box.Col0) / bucket) * static_cast<std::size_t>(bucketRows) +
                        static_cast<std::size_t>((p.Y - box.Row0) / bucket)]
                    .push_back(j);
        }
    }
    std::vector<std::int32_t> near;
    // The chords are drawn on a plain canvas over the corners' box and put
    // on the grid once at the end: a many-cornered area draws millions of
    // chords over the same few nodes. Spot elevations are never drawn over.
    enum : std::uint8_t { Untouched, Drawn, Spot };
    const std::size_t height = box.empty() ? 0 : static_cast<std::size_t>(box.Row1 - box.Row0 + 1);
    const std::size_t width = box.empty() ? 0 : static_cast<std::size_t>(box.Col1 - box.Col0 + 1);
    std::vector<double> canvas(width * height);
    std::vector<std::uint8_t> state(width * height, Untouched);
    auto cell = [&](std::int32_t c, std::int32_t r) {
        return static_cast<std::size_t>(c - box.Col0) * height + static_cast<std::size_t>(r - box.Row0);
    };
    // Marked before the first chord is drawn, since the drawing loop decides by this state alone.
    for (const TXYPoint& p : w.SpotNodes)
        if (p.X >= box.Col0 && p.X <= box.Col1 && p.Y >= box.Row0 && p.Y <= box.Row1)
            state[cell(p.X, p.Y)] = Spot;
    // A chord's end takes the elevation the latest chord left on the canvas, else the one on the
    // grid. Chords reach the grid only at the end, so reading the grid alone would miss them.
    auto elevation = [&](const TXYPoint& p) {
        const std::size_t k = cell(p.X, p.Y);
        return state[k] == Drawn ? canvas[k] : Slot(p.X, p.Y, w.S).Elevation;
    };
    TNodeRange drawn{0, -1, 0, -1};
    for (std::int32_t i = 1; i <= n - 3; ++i) {
        const TXYPoint a = vertices[static_cast<std::size_t>(i)];
        if (!interior(a))
            continue;
        // The cones of this corner, made as chords ask for them.
        std::unique_ptr<TChordCone> cones[4];
        auto coneOf = [&](bool alongRows, std::int32_t dir) -> TChordCone& {
            // Cones are numbered 0 and 1 for rows forwards and backwards, 2 and 3 for columns. The
            // reach table below is indexed the same way and must stay in step.
            auto& cone = cones[(alongRows ? 0 : 2) + (dir > 0 ? 0 : 1)];
            if (!cone)
                cone = std::make_unique<TChordCone>(*lines, alongRows, dir, alongRows ? a.Y : a.X,
                                                    alongRows ? a.X : a.Y);
            return *cone;
        };
        auto inside = [&](const TXYPoint& b) {
            const std::int32_t dc = b.X - a.X, dr = b.Y - a.Y;
            const bool alongRows = std::abs(dr) >= std::abs(dc);
            const std::int32_t steps = alongRows ? std::abs(dr) : std::abs(dc);
            if (steps < 3 || !lines)
                return LineInsidePolygon(w, a, b);
            const std::int32_t dir = (alongRows ? dr : dc) > 0 ? 1 : -1;
            switch (coneOf(alongRows, dir).Judge(steps, static_cast<double>(alongRows ? dc : dr) / steps)) {
            case TChordCone::Leaves: return false;
            case TChordCone::Stays: return true;
            default: return LineInsidePolygon(w, a, b);
            }
        };
        near.clear();
        if (lines && i + 2 <= n - 1) {
            // A corner further in steps than its direction's cone reaches
            // leaves the ring (the cone says Leaves), unless it is near
            // enough for the exact test. The cones look no further than the
            // corners still to come.
            const TNodeRange& rest = after[static_cast<std::size_t>(i + 2)];
            const std::int32_t reach[4] = {coneOf(true, 1).Reach(rest.Row1 - a.Y), coneOf(true, -1).Reach(a.Y - rest.Row0),
                                           coneOf(false, 1).Reach(rest.Col1 - a.X), coneOf(false, -1).Reach(a.X - rest.Col0)};
            // Never below 2, because chords that short are accepted without asking a cone. A
            // chord's steps are the larger of its two differences, so a square of this half-width
            // holds every possible partner.
            const std::int32_t far = std::max({2, reach[0], reach[1], reach[2], reach[3]});
            const std::int32_t c0 = std::max(a.X - far, rest.Col0), c1 = std::min(a.X + far, rest.Col1);
            const std::int32_t r0 = std::max(a.Y - far, rest.Row0), r1 = std::min(a.Y + far, rest.Row1);
            // The range tests inside the loop conditions matter when no partner is left: the box
            // is then empty, and a bucket number worked out from it must not be used.
            for (std::int32_t bc = (c0 - box.Col0) / bucket; c0 <= c1 && bc <= (c1 - box.Col0) / bucket; ++bc)
                for (std::int32_t br = (r0 - box.Row0) / bucket; r0 <= r1 && br <= (r1 - box.Row0) / bucket; ++br)
                    for (const std::int32_t j : buckets[static_cast<std::size_t>(bc) * static_cast<std::size_t>(bucketRows) +
                                                        static_cast<std::size_t>(br)]) {
                        // The buckets hold corners before i as well; those pairs were dealt with
                        // on their own turn.
                        if (j < i + 2)
                            continue;
                        const TXYPoint& b = vertices[static_cast<std::size_t>(j)];
                        const std::int32_t dc = b.X - a.X, dr = b.Y - a.Y;
                        const bool alongRows = std::abs(dr) >= std::abs(dc);
                        const std::int32_t steps = alongRows ? std::abs(dr) : std::abs(dc);
                        if (steps < 3 || steps <= reach[(alongRows ? 0 : 2) + ((alongRows ? dr : dc) > 0 ? 0 : 1)])
                            near.push_back(j);
                    }
            // The buckets give corners by place. Sorting restores corner order, on which the final
            // elevations depend where chords cross.
            std::sort(near.begin(), near.end());
        } else {
            // Without a line index there are no cones to narrow the choice, so every later corner
            // is tried with the sampled test.
            for (std::int32_t j = i + 2; j <= n - 1; ++j)
                near.push_back(j);
        }
        for (const std::int32_t j : near) {
            const TXYPoint b = vertices[static_cast<std::size_t>(j)];
            if (!interior(b) || !inside(b))
                continue;
            WalkLine(a.X, a.Y, b.X, b.Y, elevation(a), elevation(b), [&](std::int32_t c, std::int32_t r, double e) {
                const std::size_t k = cell(c, r);
                if (state[k] != Spot) {
                    state[k] = Drawn;
                    canvas[k] = e;
                }
            });
            GrowBox(drawn, a, b);
        }
    }
    // With no chord drawn, the marks, the mark box and the surface's empty flag stay as they were.
    if (drawn.empty())
        return;
    for (std::int32_t c = drawn.Col0; c <= drawn.Col1; ++c)
        for (std::int32_t r = drawn.Row0; r <= drawn.Row1; ++r)
            if (const std::size_t k = cell(c, r); state[k] == Drawn) {
                TViewGridSlot& slot = Slot(c, r, w.S);
                slot.PFlag = true;
                slot.Elevation = canvas[k];
                // The negated number keeps these nodes from serving as ends in AreaScanFill, which
                // looks for the number itself. An outline node crossed by a chord changes over as
                // well.
                slot.PointNo = -w.N;
            }
    // What drawing them one by one would have marked besides the nodes.
    GrowBox(fPFlagBox[SlotIndex(w.S)], {drawn.Col0, drawn.Row0}, {drawn.Col1, drawn.Row1});
    (w.S ? fProposedEmpty : fExistingEmpty) = false;
}

// Fills the area with lines between its marked nodes, along each row in both directions and then
// along each column. Nodes filled by one sweep carry the area's number and are ends for the sweeps
// after it.
void TQMVGridArray::AreaScanFill(AreaWork& w)
{
    if (w.Box.empty())
        return;
    const std::size_t s = SlotIndex(w.S);
    auto interior = [&](const TXYPoint& p) {
        return p.X >= 1 && p.X <= NumCols() - 1 && p.Y >= 1 && p.Y <= NumRows() - 1;
    };
    // When a line would leave the ring, prev stays where it is, so the part beyond is left to the
    // opposite sweep. With marks at columns 2, 5, 9 and 12 and the ring open between 5 and 9, the
    // forward sweep draws 2-5 and the backward one 12-9.
    auto sweep = [&](TXYPoint start, TXYPoint step, std::int32_t count) {
        bool havePrev = false;
        TXYPoint prev;
        double prevElev = 0;
        for (std::int32_t k = 0; k < count; ++k) {
            const TXYPoint p{start.X + k * step.X, start.Y + k * step.Y};
            if (!InGrid(p.X, p.Y))
                continue;
            // Both tests are needed: the mark shows the node was drawn for this area, and the
            // number leaves out the nodes set by chords.
            const TViewGridSlot& slot = NodeAt(p.X, p.Y).GridPoints[s];
            if (!slot.PFlag || slot.PointNo != w.N)
                continue;
            const double elev = slot.Elevation;
            if (!havePrev) {
                havePrev = true;
                prev = p;
                prevElev = elev;
            } else if (interior(prev) && interior(p) && LineInsidePolygon(w, prev, p)) {
                AreaLine(w, prev, p, prevElev, elev, w.N);
                prev = p;
                prevElev = elev;
            }
        }
    };
    const TNodeRange& b = w.Box;
    const std::int32_t width = b.Col1 - b.Col0 + 1, height = b.Row1 - b.Row0 + 1;
    for (std::int32_t r = b.Row0; r <= b.Row1; ++r) {
        sweep({b.Col0, r}, {1, 0}, width);
        sweep({b.Col1, r}, {-1, 0}, width);
    }
    for (std::int32_t c = b.Col1; c >= b.Col0; --c) {
        sweep({c, b.Row1}, {0, -1}, height);
        sweep({c, b.Row0}, {0, 1}, height);
    }
}

// Shifts the nodes inside the ring by the layer depth and draws nothing, so point numbers and
// marks are unchanged. A depth of 0.5 turns 100.0 into 99.5, and a second such area over the same
// node makes it 99.0.
void TQMVGridArray::AreaAdjustment(AreaWork& w)
{
    if (w.Box.empty())
        return;
    // The grid's last column, and its last row in the loop below, are left out.
    const std::int32_t c0 = w.Box.Col0, c1 = std::min(w.Box.Col1, NumCols() - 1);
    if (c1 < c0)
        return;
    const std::size_t s = SlotIndex(w.S);
    std::vector<std::uint8_t> inside(static_cast<std::size_t>(c1 - c0 + 1));
    for (std::int32_t r = w.Box.Row0; r <= std::min(w.Box.Row1, NumRows() - 1); ++r) {
        w.Poly.PointInPolyRow(r, c0, c1, inside.data());
        for (std::int32_t c = c0; c <= c1; ++c)
            if (inside[static_cast<std::size_t>(c - c0)])
                NodeAt(c, r).GridPoints[s].Elevation -= w.D;
    }
}

void TQMVGridArray::ApplyArea(TAreaRecord& rec, bool Proposed)
{
    auto w = std::make_unique<AreaWork>();
    w->Rec = &rec;
    w->S = Proposed;
    w->N = rec.Poly_No;
    w->D = rec.LayerDepth();
    // Comes before the type is looked at, so the marks of the area before are gone even when this
    // one draws nothing.
    ClearPFlags(Proposed);

    TQMVPolyOffset& poly = w->Poly;
    // The polygon converts coordinates by itself; it needs the grid's own settings and conversion
    // event for its corners to land on the same nodes as XYtoColRow gives here.
    poly.setCalculationOffset(CalculationOffset());
    poly.setCADOriginY(CADOriginY());
    poly.setCADCoordinates(CADCoordinates());
    poly.setAdjFactor(AdjFactor());
    poly.setUnits(Units());
    poly.setMetric_Units(Metric_Units());
    poly.setCalculating(true);
    poly.setIsRegion(false);
    if (!OnMakeRXYReal)
        throw e_MakeRXYException(Name() + " - OnMakeRXYReal is not assigned!");
    poly.OnMakeRXYReal = OnMakeRXYReal;
    try {
        poly.SetTicsPerGrid(GridFactor());
        poly.LoadAreaPolyReal(rec, 2147483647.0, 2147483647.0);
    } catch (const e_AreaCalcException& e) {
        // The user may have the faulty area deleted, but the build is abandoned whatever the
        // answer. Without a user interface the question counts as No and the area is kept.
        const std::string text = "Error creating area - " + std::to_string(w->N) + ": " + e.what() +
                                 ".\n\nDo you want to delete this area?";
        if (ShowBox(gv::MsgIcon::Error, "Invalid Area", text, gv::MsgButton::Yes | gv::MsgButton::No) ==
            gv::MsgButton::Yes)
            Source->DeleteArea(w->N);
        gv::abortSilently();
    } catch (const e_AreaPolyError& e) {
        ShowBox(gv::MsgIcon::Error, e_AreaPolyError::Title(), e.what(), gv::MsgButton::Ok);
        gv::abortSilently();
    }
    // Done once the ring has loaded and before the early returns, so areas that change no
    // elevation are posted too.
    Source->PostArea(rec);

    const std::int32_t type = rec.Type;
    if (type == at_Other)
        return;
    // The box of the outline's vertex nodes.
    const auto& outline =
        type == at_ElevationAdj ? rec.Corners : (rec.UseOffsetOutline() ? rec.OffsetCorners : rec.Corners);
    // Adjustments go by the area's own corners even if it has an offset outline; other types use
    // the offset outline when there is one.
    TNodeRange box;
    bool any = false;
    for (const TAreaVertex& v : outline) {
        std::int32_t c, r;
        XYtoColRow(v.X, v.Y, c, r);
        if (!any) {
            box = TNodeRange{c, c, r, r};
            any = true;
        } else {
            box.Col0 = std::min(box.Col0, c);
            box.Col1 = std::max(box.Col1, c);
            box.Row0 = std::min(box.Row0, r);
            box.Row1 = std::max(box.Row1, r);
        }
    }
    if (any) {
        // An outline wholly off the grid ends up with its limits crossed, columns -8 .. -3
        // becoming 0 .. -3, which leaves the box empty.
        box.Col0 = std::max(box.Col0, 0);
        box.Row0 = std::max(box.Row0, 0);
        box.Col1 = std::min(box.Col1, NumCols());
        box.Row1 = std::min(box.Row1, NumRows());
    }
    w->Box = box;

    if (type == at_ElevationAdj) {
        AreaAdjustment(*w);
        return;
    }
    if (rec.UseOffsetOutline())
        AreaOutline(*w, rec.OffsetCorners);
    AreaOutline(*w, rec.Corners);
    // Must run before the chords, which skip the spot nodes collected here. Other types never read
    // the point table.
    if (type == at_Surface)
        AreaInteriorPoints(*w);
    AreaChords(*w);
    AreaScanFill(*w);
}

void TQMVGridArray::ApplyAreaElevations(bool Proposed)
{
    // Tested once up front because AreaInteriorPoints calls the event without checking, in the
    // middle of a walk.
    if (!OnSetPIPFilter)
        throw e_GridArrayException("TQMVGridArray - OnSetPIPFilter not assigned.");
    const std::string label = Proposed ? "Proposed" : "Exisiting";
    // The first area clears every mark of the surface; later ones only what
    // the area before them marked.
    fPFlagBox[SlotIndex(Proposed)] = TNodeRange{0, NumCols(), 0, NumRows()};
    // Stays open for the whole loop; an area's walk of the point table is nested inside it.
    TSurfaceWalkGuard walk(*Source, TSurfaceTable::Areas, SurfaceView(Proposed));
    const std::int32_t n = Source->WalkCount(TSurfaceTable::Areas);
    std::int32_t i = 0;
    Source->Walk(TSurfaceTable::Areas, [&](const TSurfaceObject& o) {
        // Returning false ends the walk on Cancel. Areas already applied stay in the surface.
        if (Progress("Processing " + label + " Area Elevations", i, n))
            return false;
        ++i;
        if (!o.Area)
            return true;
        TAreaRecord& rec = *o.Area;
        // Relies on at_Surface and at_Basement being the lowest and highest type values; a type
        // added outside them would be reported and skipped here.
        if (rec.Type < at_Surface || rec.Type > at_Basement) {
            ShowBox(gv::MsgIcon::Warning, "Invalid Area",
                    "Area " + std::to_string(rec.Poly_No) + " has an unknown type (" + std::to_string(rec.Type) +
                        ") and is left out of the calculation.",
                    gv::MsgButton::Ok);
            return true;
        }
        // Areas take effect in walk order, so an adjustment lowers what earlier areas have drawn,
        // but not what later ones draw.
        ApplyArea(rec, Proposed);
        return true;
    });
}
