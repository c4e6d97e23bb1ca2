/*
 * Fits the elevation in GridPoints[1] to the one in GridPoints[0] along the region outlines, then
 * eases the nodes around them towards that height. ProcessBoundarySlopes draws each outline with
 * GridLine and flags the nodes it meets, NearestMarkedNodes finds the nearest flagged node for
 * every grid node, and SlopeNode uses that answer node by node, in square rings from the middle
 * outwards. All flags must be set before the search runs. Its result may lie in the grid's scratch
 * room, so that room must stay untouched until the last node is sloped.
 */
#include "geometry/QMVGridArray.h"

#include "geometry/QMVGridArrayShared.h"

#include "platform/core/Abort.h"
#include "platform/core/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

using gvgrid::NodeDistance;
using gvgrid::SlotIndex;
using gvgrid::TNodeSet;

namespace {

// The straight grid line from A to B: stepped along columns when
// |drow| < |dcol|, else along rows; the other coordinate is rounded to the
// nearest node, halves to even.
struct GridLine {
    TXYPoint A;
    bool AlongCols = false;
    std::int64_t Steps = 0; // nodes far off the grid on both sides need more than 32 bits
    std::int32_t Dir = 1;
    double OtherStep = 0;

    GridLine(const TXYPoint& a, const TXYPoint& b) : A(a)
    {
        const std::int64_t dc = static_cast<std::int64_t>(b.X) - a.X;
        const std::int64_t dr = static_cast<std::int64_t>(b.Y) - a.Y;
        // A tie goes along the rows, so an exact diagonal has |OtherStep| = 1 and hits a node at
        // each step.
        AlongCols = std::abs(dr) < std::abs(dc);
        Steps = AlongCols ? std::abs(dc) : std::abs(dr);
        Dir = (AlongCols ? dc : dr) >= 0 ? 1 : -1;
        // Two equal ends give no steps, and the test keeps 0 / 0 out of the slope. From (0, 0) to
        // (4, -2) there are 4 steps along the columns with OtherStep -0.5.
        OtherStep = Steps == 0 ? 0.0 : static_cast<double>(AlongCols ? dr : dc) / static_cast<double>(Steps);
    }
    TXYPoint At(std::int64_t k) const
    {
        // Multiplied out from A instead of summed up step by step, so rounding errors do not pile
        // up and a walk can begin at any k.
        const double other = static_cast<double>(k) * OtherStep;
        if (AlongCols)
            return TXYPoint{static_cast<std::int32_t>(A.X + k * Dir), RoundToInt32(A.Y + other)};
        return TXYPoint{RoundToInt32(A.X + other), static_cast<std::int32_t>(A.Y + k * Dir)};
    }
    // The steps from `from` to `to` whose node lies in columns 0 .. cols - 1
    // and rows 0 .. rows - 1 along the line's main axis; empty when none.
    void StepsOnGrid(std::int32_t cols, std::int32_t rows, std::int64_t& from, std::int64_t& to) const
    {
        // Start -5 going up on 10 columns gives steps 5 to 14; start 12 going down gives 3 to 12.
        // Only the main axis is cut, so the caller still has to test the other coordinate.
        const std::int64_t start = AlongCols ? A.X : A.Y;
        const std::int64_t last = (AlongCols ? cols : rows) - 1;
        // start + k * Dir within 0 .. last
        const std::int64_t lo = Dir > 0 ? -start : start - last;
        const std::int64_t hi = Dir > 0 ? last - start : start;
        from = std::max<std::int64_t>(from, lo);
        to = std::min<std::int64_t>(to, hi);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Boundary slopes

namespace {

// A breakpoint of the lower envelope: Num / Den with Den > 0, or an infinity
// (Den 0, the sign in Num).
struct Breakpoint {
    std::int64_t Num = 0;
    std::int64_t Den = 0;
};

// Compares by cross-multiplying, which is exact where a division would round; it holds only
// because Den is positive. Two infinities of the same sign count as equal.
bool Less(const Breakpoint& a, const Breakpoint& b)
{
    if (a.Den == 0 || b.Den == 0) {
        const int ka = a.Den == 0 ? (a.Num < 0 ? -1 : 1) : 0;
        const int kb = b.Den == 0 ? (b.Num < 0 ? -1 : 1) : 0;
        return ka < kb;
    }
    return a.Num * b.Den < b.Num * a.Den;
}

bool LessThanInt(const Breakpoint& a, std::int64_t x)
{
    if (a.Den == 0)
        return a.Num < 0;
    return a.Num < x * a.Den;
}

bool EqualsInt(const Breakpoint& a, std::int64_t x) { return a.Den != 0 && a.Num == x * a.Den; }

// Position of the offset (dx, dy) in the ring search around a node: the
// ring's radius, then the place on the ring (top row left to right, right
// column down, bottom row right to left, left column up).
std::int64_t RingPlace(std::int32_t dx, std::int32_t dy)
{
    // The ring's radius is the larger of the two offsets, so diagonal neighbours belong to ring 1
    // as well.
    const std::int64_t r = std::max(std::abs(dx), std::abs(dy));
    std::int64_t pos;
    if (dy == -r)
        pos = dx + r;
    else if (dx == r)
        pos = 2 * r + (dy + r);
    else if (dy == r)
        pos = 4 * r + (r - dx);
    else
        pos = 6 * r + (r - dy);
    // Ring r has places 0 to 8r - 1, and this base keeps the rings apart: ring 1 gives 9 to 16,
    // ring 2 starts at 34. The node above (0, -1) gives 10, right 12, below 14 and left 16, so a
    // tie among them goes in that order.
    return r * (8 * r + 1) + pos;
}

} // namespace

// Marked must be filled first, since its size decides the width of the entries. Each entry starts
// as "none". When room is used it stays the caller's, and the entries are valid only as long as
// nobody else writes there.
void TQMVGridArray::TNearestMarked::Resize(std::size_t nodes, std::uint64_t* room, std::size_t roomWords)
{
    fSmall = nullptr;
    fOwnSmall.clear();
    fLarge.clear();
    // 0xFFFF stands for "none" in the 16-bit form, so a list this long needs the 32-bit entries
    // with -1.
    if (Marked.size() >= 0xFFFF) {
        fLarge.assign(nodes, -1);
    } else if (room && (nodes + 3) / 4 <= roomWords) {
        // Four 16-bit entries go into one 64-bit word, rounded up: 10 nodes need 3 words.
        fSmall = reinterpret_cast<std::uint16_t*>(room);
        std::fill_n(fSmall, nodes, std::uint16_t{0xFFFF});
    } else {
        fOwnSmall.assign(nodes, 0xFFFF);
        fSmall = fOwnSmall.data();
    }
}

void TQMVGridArray::TNearestMarked::Set(std::size_t node, std::int32_t entry)
{
    if (fSmall)
        fSmall[node] = entry < 0 ? 0xFFFF : static_cast<std::uint16_t>(entry);
    else
        fLarge[node] = entry;
}

// Works row by row: first the vertical distance from the row to the nearest marked node in each
// column, then the lower envelope of the parabolas these distances give across the columns. That
// yields exact nearest nodes without searching around each one. Nodes are numbered r + c *
// numRows, as SlopeNode reads them.
TQMVGridArray::TNearestMarked TQMVGridArray::NearestMarkedNodes() const
{
    const std::int32_t numCols = NumCols(), numRows = NumRows();
    TNearestMarked nearest;
    // The marked rows of every column, and the marked nodes as bits along
    // the rows: the rows below are walked across the columns.
    std::vector<std::int32_t> colStart(static_cast<std::size_t>(numCols) + 1, 0);
    // Column c owns the entries colStart[c] up to but not including colStart[c + 1], in ascending
    // order. The binary searches rely on that order, and nearest.Marked follows it too, so an
    // index here is also an index there.
    std::vector<std::int32_t> rows;
    // The room is free: the boundary slopes come after the last step that
    // takes the scratch. The set at its end, the nearest entries at its start.
    std::uint64_t* room = fScratch.Taken() ? nullptr : RoomWords();
    std::size_t roomWords = room ? RoomWordCount() : 0;
    const std::size_t setWords = TNodeSet::Words(numCols, numRows);
    std::uint64_t* setRoom = nullptr;
    if (setWords <= roomWords) {
        // Taking the set's words off the total keeps the nearest entries from growing into it.
        roomWords -= setWords;
        setRoom = room + roomWords;
    }
    TNodeSet markedSet(numCols, numRows, setRoom);
    for (std::int32_t c = 0; c < numCols; ++c) {
        colStart[static_cast<std::size_t>(c)] = static_cast<std::int32_t>(rows.size());
        for (std::int32_t r = 0; r < numRows; ++r)
            if ((NodeAt(c, r).GridPoints[1].FlagBits & fb_ProjectBoundary) != 0) {
                rows.push_back(r);
                markedSet.Set(c, r, true);
            }
    }
    auto marked = [&](std::int32_t c, std::int32_t r) { return markedSet.Has(c, r); };
    colStart[static_cast<std::size_t>(numCols)] = static_cast<std::int32_t>(rows.size());
    for (std::int32_t c = 0; c < numCols; ++c)
        for (std::int32_t k = colStart[static_cast<std::size_t>(c)]; k < colStart[static_cast<std::size_t>(c) + 1]; ++k)
            nearest.Marked.push_back(TXYPoint{c, rows[static_cast<std::size_t>(k)]});
    // Comes before the early return, so that even a grid without marks has an entry for each node.
    nearest.Resize(static_cast<std::size_t>(numCols) * numRows, room, roomWords);
    if (rows.empty())
        return nearest;
    // The list entry of the boundary node (c, r).
    auto entry = [&](std::int32_t c, std::int32_t r) {
        // The node must be marked; for any other row the search would land on a different entry.
        const auto first = rows.begin() + colStart[static_cast<std::size_t>(c)];
        const auto last = rows.begin() + colStart[static_cast<std::size_t>(c) + 1];
        return static_cast<std::int32_t>(std::lower_bound(first, last, r) - rows.begin());
    };

    // Every row on its own (each writes only its own entries): rows in pieces on several threads.
    auto pieceOfRows = [&](std::int32_t firstRow, std::int32_t endRow) {
        // The binary search below lets a piece begin at any row; from there each cursor only moves
        // forward as r grows.
        std::vector<std::int32_t> next(static_cast<std::size_t>(numCols)); // first marked row >= r
        for (std::int32_t c = 0; c < numCols; ++c) {
            const auto first = rows.begin() + colStart[static_cast<std::size_t>(c)];
            const auto last = rows.begin() + colStart[static_cast<std::size_t>(c) + 1];
            next[static_cast<std::size_t>(c)] =
                static_cast<std::int32_t>(std::lower_bound(first, last, firstRow) - rows.begin());
        }
        std::vector<std::int32_t> h(static_cast<std::size_t>(numCols));
        std::vector<std::int32_t> env(static_cast<std::size_t>(numCols));
        std::vector<Breakpoint> z(static_cast<std::size_t>(numCols) + 1);
        for (std::int32_t r = firstRow; r < endRow; ++r) {
            // Vertical distance to the nearest marked node of each column.
            for (std::int32_t c = 0; c < numCols; ++c) {
                // With marks in rows 2 and 9 and r = 5, k stops at row 9, 4 below; the entry
                // before it is 3 above, so h becomes 3. A column without marks keeps -1 and takes
                // no part in the envelope.
                std::int32_t& k = next[static_cast<std::size_t>(c)];
                const std::int32_t end = colStart[static_cast<std::size_t>(c) + 1];
                while (k < end && rows[static_cast<std::size_t>(k)] < r)
                    ++k;
                std::int32_t best = -1;
                if (k < end)
                    best = rows[static_cast<std::size_t>(k)] - r;
                if (k > colStart[static_cast<std::size_t>(c)]) {
                    const std::int32_t up = r - rows[static_cast<std::size_t>(k) - 1];
                    if (best < 0 || up < best)
                        best = up;
                }
                h[static_cast<std::size_t>(c)] = best;
            }
            // Lower envelope of (x - c)^2 + h(c)^2, keeping pieces that only
            // touch it, so that every column tied at a node is seen.
            auto F = [&](std::int32_t c) {
                // The x^2 term is the same for all columns and cancels when two parabolas are
                // compared, so only the constant part is needed.
                const std::int64_t hc = h[static_cast<std::size_t>(c)];
                return hc * hc + static_cast<std::int64_t>(c) * c;
            };
            // Index of the last piece: column env[m] is nearest from z[m] to z[m + 1].
            std::int32_t m = -1;
            for (std::int32_t q = 0; q < numCols; ++q) {
                if (h[static_cast<std::size_t>(q)] < 0)
                    continue;
                if (m < 0) {
                    m = 0;
                    env[0] = q;
                    z[0] = Breakpoint{-1, 0};
                    z[1] = Breakpoint{1, 0};
                    continue;
                }
                Breakpoint s;
                for (;;) {
                    const std::int32_t p = env[static_cast<std::size_t>(m)];
                    // The x where p and q are equally far. Column 0 with h 3 and column 4 with h 1
                    // give (17 - 9) / 8 = 1, and both squared distances there are 10. Since q > p,
                    // Den is positive as Less requires.
                    s = Breakpoint{F(q) - F(p), 2 * static_cast<std::int64_t>(q - p)};
                    // Column p is dropped when q overtakes it before its own piece begins. The
                    // strict comparison keeps a piece that shrinks to one point, which is a tie.
                    // The first piece is never dropped.
                    if (m > 0 && Less(s, z[static_cast<std::size_t>(m)]))
                        --m;
                    else
                        break;
                }
                ++m;
                env[static_cast<std::size_t>(m)] = q;
                z[static_cast<std::size_t>(m)] = s;
                // The open end at plus infinity stops the forward walk over the pieces below.
                z[static_cast<std::size_t>(m) + 1] = Breakpoint{1, 0};
            }
            std::int32_t j = 0;
            for (std::int32_t x = 0; x < numCols; ++x) {
                const std::size_t out = static_cast<std::size_t>(r) + static_cast<std::size_t>(x) * numRows;
                // The envelope would give a marked node itself at distance 0, so it is asked for
                // separately. If nothing is found, the entry stays at "none".
                if (marked(x, r)) {
                    const TNearestNode found = FindNearestMarked(TXYPoint{x, r});
                    if (found.Found())
                        nearest.Set(out, entry(found.Node.X, found.Node.Y));
                    continue;
                }
                while (LessThanInt(z[static_cast<std::size_t>(j) + 1], x))
                    ++j;
                std::int64_t bestD = 0, bestPlace = 0;
                std::int32_t best = -1;
                // A node exactly on a breakpoint belongs to the pieces on both sides. Columns 0
                // and 4, both with h 1, meet at x = 2, and each has to be looked at.
                for (std::int32_t e = j; e <= m; ++e) {
                    if (e > j && !EqualsInt(z[static_cast<std::size_t>(e)], x))
                        break;
                    const std::int32_t c = env[static_cast<std::size_t>(e)];
                    const std::int32_t hc = h[static_cast<std::size_t>(c)];
                    const std::int64_t d = static_cast<std::int64_t>(c - x) * (c - x) +
                                           static_cast<std::int64_t>(hc) * hc;
                    // h holds only a distance, so the mark may be above, below or both. With h 0
                    // both sites are the same node, and the second changes nothing.
                    for (const std::int32_t site : {r - hc, r + hc}) {
                        if (site < 0 || site >= numRows || !marked(c, site))
                            continue;
                        const std::int64_t place = RingPlace(c - x, site - r);
                        // Equal distances are settled by the place in the ring search, so the
                        // result does not depend on the order of the columns or on how the rows
                        // are split among threads.
                        if (best < 0 || d < bestD || (d == bestD && place < bestPlace)) {
                            best = entry(c, site);
                            bestD = d;
                            bestPlace = place;
                        }
                    }
                }
                nearest.Set(out, best);
            }
        }
    };
    // The cursors and envelope arrays are made anew in each piece, so threads share only data they
    // read and entries that belong to different rows.
    gv::ForEachPiece(static_cast<std::size_t>(numRows), 64, [&](std::size_t begin, std::size_t end) {
        pieceOfRows(static_cast<std::int32_t>(begin), static_cast<std::int32_t>(end));
    });
    return nearest;
}

// Moves a node that is too steep towards its nearest boundary node onto the pitch line. A node
// that is already flat enough, or level with the boundary, is left alone.
void TQMVGridArray::SlopeNode(std::int32_t c, std::int32_t r, const TNearestMarked& nearest, double scale)
{
    // The rings reach past the grid, and positions outside fold onto its edge, so an edge node can
    // come up several times. The PointNo test ends this once the node has been dealt with.
    c = std::clamp(c, 0, NumCols() - 1);
    r = std::clamp(r, 0, NumRows() - 1);
    TViewGridPoint& node = NodeAt(c, r);
    if (!NodeInBounds(c, r) || node.GridPoints[1].PointNo == pn_BoundarySlope)
        return;
    const std::int32_t idx = nearest.Get(static_cast<std::size_t>(r) + static_cast<std::size_t>(c) * NumRows());
    if (idx < 0)
        return;
    const TXYPoint B = nearest.Marked[static_cast<std::size_t>(idx)];
    const double p0 = node.GridPoints[1].Elevation;
    const double d = NodeDistance(c, r, B.X, B.Y);
    const double E = NodeAt(B.X, B.Y).GridPoints[0].Elevation;
    const double h = d * scale;
    if (h == 0)
        return;
    // h / |diff| is the run per unit of rise. With pitch 3, h 6 and diff 4 it is 1.5, too steep,
    // and the new height is E + 2; for diff -4 it is E - 2. A diff of 0 must leave before the
    // division.
    const double diff = p0 - E;
    if (diff == 0 || h / std::fabs(diff) >= BoundaryPitch())
        return;
    const double newElev = (diff > 0 ? 1.0 : -1.0) * h / BoundaryPitch() + E;
    bool clear = !(B.X == c && B.Y == r);
    // Neighbours, diagonal ones included, have no node between them to test.
    if (clear && (std::abs(B.X - c) > 1 || std::abs(B.Y - r) > 1)) {
        const GridLine line(TXYPoint{c, r}, B);
        // Both ends are left out. They lie in the grid, so the nodes between them do too and need
        // no bounds test.
        for (std::int64_t k = 1; k < line.Steps; ++k) {
            const TXYPoint p = line.At(k);
            const double e = NodeAt(p.X, p.Y).GridPoints[1].Elevation;
            // A node in between blocks the line when it is level with this one or the run per rise
            // between them exceeds the pitch. Testing for equal heights first avoids dividing by
            // zero.
            if (e == p0 || NodeDistance(p.X, p.Y, c, r) * scale / std::fabs(e - p0) > BoundaryPitch()) {
                clear = false;
                break;
            }
        }
    }
    // A blocked node keeps its elevation and only receives the number, so a later visit passes it
    // over.
    if (clear)
        RasterLine(B.X, B.Y, c, r, E, newElev, pn_BoundarySlope, true, false);
    else
        node.GridPoints[1].PointNo = pn_BoundarySlope;
}

void TQMVGridArray::ProcessBoundarySlopes()
{
    // The pitch is a divisor in SlopeNode, so zero is refused before any node is changed.
    if (BoundaryPitch() == 0)
        throw e_BoundaryCalcException("Boundary Pitch is 0. Unable to calculate.");
    {
        TSurfaceWalkGuard walk(*Source, TSurfaceTable::Regions, TSurfaceView::Boundary);
        const std::int32_t n = Source->WalkCount(TSurfaceTable::Regions);
        std::int32_t i = 0;
        Source->Walk(TSurfaceTable::Regions, [&](const TSurfaceObject& o) {
            ++i;
            if (Progress("Processing boundary " + std::to_string(o.Object_No), i, n))
                return false;
            // Starting at 1 pairs each point with the one before it, and an outline with fewer
            // than two points draws nothing.
            for (std::size_t v = 1; v < o.Points.size(); ++v) {
                TXYPoint a, b;
                XYtoColRow(o.Points[v - 1].X, o.Points[v - 1].Y, a.X, a.Y);
                XYtoColRow(o.Points[v].X, o.Points[v].Y, b.X, b.Y);
                if (a == b)
                    continue;
                const GridLine line(a, b);
                std::int64_t first = 0, last = line.Steps;
                // Without this cut, a segment reaching far off the grid would be walked step by
                // step over its whole length. InGrid below still tests the other axis.
                line.StepsOnGrid(NumCols(), NumRows(), first, last);
                for (std::int64_t k = first; k <= last; ++k) {
                    const TXYPoint p = line.At(k);
                    if (!InGrid(p.X, p.Y))
                        continue;
                    TViewGridPoint& node = NodeAt(p.X, p.Y);
                    // The boundary node takes the height of GridPoints[0], which SlopeNode later
                    // reads as its target E. The flag is what NearestMarkedNodes collects.
                    node.GridPoints[1].Elevation = node.GridPoints[0].Elevation;
                    node.GridPoints[1].PointNo = pn_BoundaryMatch;
                    node.GridPoints[1].FlagBits |= fb_ProjectBoundary;
                }
            }
            return true;
        });
    }
    if (fCancelled)
        return;
    const TNearestMarked nearest = NearestMarkedNodes();
    // Without a boundary node there is nothing to slope towards.
    if (nearest.Marked.empty())
        return;
    // Node steps to site units by the one length rule (the tablet factor included).
    const double scale = AdjFactor() * GridFactor() * CoordinateDistance(OnMakeRXYReal, {0, 0}, {1, 0}, this);
    const std::int32_t cx = NumCols() / 2, cy = NumRows() / 2;
    // The last ring, R - 1, reaches the farther edge. A 10 by 6 grid has its middle at (5, 3) and
    // R = 6, so ring 5 spans columns 0 to 10 and rows -2 to 8.
    const std::int32_t R = std::max(cx, cy) + 1;
    for (std::int32_t j = 0; j < R; ++j) {
        if (Progress("Sloping boundaries: " + std::to_string(j) + " of " + std::to_string(R), j, R))
            return;
        // The top and bottom rows include the corners, and the side loop below leaves them out.
        // Ring 0 is a single node, hence the test on j.
        for (std::int32_t c = cx - j; c <= cx + j; ++c) {
            SlopeNode(c, cy - j, nearest, scale);
            if (j > 0)
                SlopeNode(c, cy + j, nearest, scale);
        }
        if (j >= 1)
            for (std::int32_t r = cy - j + 1; r <= cy + j - 1; ++r) {
                SlopeNode(cx - j, r, nearest, scale);
                SlopeNode(cx + j, r, nearest, scale);
            }
    }
}
