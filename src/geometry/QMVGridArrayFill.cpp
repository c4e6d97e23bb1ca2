#include "geometry/QMVGridArray.h"

#include "geometry/QMVGridArrayShared.h"

#include "platform/core/Abort.h"
#include "platform/core/Parallel.h"
#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using gvgrid::MostCandidates;
using gvgrid::NodeDistance;
using gvgrid::SlotIndex;
using gvgrid::TNodeSet;

namespace {

std::string SmoothingText(std::int32_t phase, bool proposed)
{
    return "Smoothing (phase " + std::to_string(phase) + ") " + TQMVBaseGridArray::SurfaceName(proposed) +
           " elevations - ";
}

} // namespace

// ---------------------------------------------------------------------------
// Phase 1: interpolation between known nodes on opposite sides

namespace {
constexpr std::uint8_t rc_Known = 1;    // PointNo is not -1
constexpr std::uint8_t rc_Smoothed = 2; // PointNo is -15
constexpr std::uint8_t rc_InBounds = 4;
} // namespace

// Each of the four ray directions (1,0), (1,1), (0,1), (-1,1) lays the nodes
// out line by line, a bit a node, so that a ray reads 64 nodes a word
// instead of one node a cache line across the columns.
class TQMVGridArray::TRayStops {
public:
    // The words the stops of this grid take beside the set to fill.
    static std::size_t Words(std::int32_t numCols, std::int32_t numRows) { return 2 * TNodeSet::Words(numCols, numRows); }

    // On scratch words: Words() for the stops, then TNodeSet::Words() for Todo.
    TRayStops(std::int32_t numCols, std::int32_t numRows, std::uint64_t* words)
        : Todo(numCols, numRows, words + Words(numCols, numRows)), fC(numCols), fR(numRows)
    {
        const std::size_t n = Words(fC, fR) / 4;
        std::fill_n(words, 4 * n, std::uint64_t{0});
        for (std::size_t k = 0; k < 4; ++k)
            fBits[k] = words + k * n;
        fDiagStart.resize(static_cast<std::size_t>(fC + fR + 1));
        fAntiStart.resize(static_cast<std::size_t>(fC + fR + 1));
        std::int64_t d = 0, a = 0;
        for (std::int32_t k = 0; k <= fC + fR; ++k) {
            fDiagStart[static_cast<std::size_t>(k)] = d; // the line c - r = k - R
            const std::int32_t off = k - fR;
            d += std::min(fC, fR + off) - std::max(0, off) + 1;
            fAntiStart[static_cast<std::size_t>(k)] = a; // the line c + r = k
            a += std::min(fR, k) - std::max(0, k - fC) + 1;
        }
    }

    void Set(std::int32_t c, std::int32_t r, bool stop)
    {
        const std::int64_t g[4] = {Bit<0>(c, r), Bit<1>(c, r), Bit<2>(c, r), Bit<3>(c, r)};
        for (std::size_t dir = 0; dir < 4; ++dir) {
            std::uint64_t& w = fBits[dir][static_cast<std::size_t>(g[dir] >> 6)];
            const std::uint64_t m = std::uint64_t{1} << (g[dir] & 63);
            w = stop ? (w | m) : (w & ~m);
        }
    }

    // The `count` nodes from (c, r) on, a step (sc, sr) along direction Dir
    // apart, now stop every ray and need no filling. Their bits along the
    // rows, the columns and Dir itself are stepped, not found node by node.
    template <std::int32_t Dir>
    void StopLine(std::int32_t c, std::int32_t r, std::int32_t sc, std::int32_t sr, std::int32_t count)
    {
        auto put = [this](std::size_t dir, std::int64_t g) {
            fBits[dir][static_cast<std::size_t>(g >> 6)] |= std::uint64_t{1} << (g & 63);
        };
        std::int64_t g0 = Bit<0>(c, r), g2 = Bit<2>(c, r), gd = Bit<Dir>(c, r);
        const std::int64_t s0 = static_cast<std::int64_t>(sr) * (fC + 1) + sc;
        const std::int64_t s2 = static_cast<std::int64_t>(sc) * (fR + 1) + sr;
        // Along its own direction a layout's bits run one by one.
        const std::int64_t sd = (Dir == 0 ? sc : sr) > 0 ? 1 : -1;
        for (std::int32_t k = 0; k < count; ++k) {
            put(0, g0);
            put(2, g2);
            if constexpr (Dir == 1) {
                put(1, gd);
                put(3, Bit<3>(c, r));
            } else if constexpr (Dir == 3) {
                put(1, Bit<1>(c, r));
                put(3, gd);
            } else {
                put(1, Bit<1>(c, r));
                put(3, Bit<3>(c, r));
            }
            Todo.ClearAt(g0, g2);
            g0 += s0;
            g2 += s2;
            gd += sd;
            c += sc;
            r += sr;
        }
    }

    // Steps from the node at bit g of direction dir (Bit) to the first stop,
    // forward or backward, within `room` steps; 0 for none. The room must
    // stay on the grid.
    template <bool Forward>
    [[gnu::always_inline]] std::int32_t First(std::int32_t dir, std::int64_t g, std::int64_t room) const
    {
        if (room <= 0)
            return 0;
        const std::uint64_t* bits = fBits[static_cast<std::size_t>(dir)];
        if constexpr (Forward) {
            const std::int64_t from = g + 1, to = g + room;
            std::int64_t i = from >> 6;
            std::uint64_t w = bits[i] & (~std::uint64_t{0} << (from & 63));
            for (;;) {
                if (w != 0) {
                    const std::int64_t f = i * 64 + std::countr_zero(w);
                    return f <= to ? static_cast<std::int32_t>(f - g) : 0;
                }
                if (++i * 64 > to)
                    return 0;
                w = bits[i];
            }
        } else {
            const std::int64_t from = g - 1, to = g - room;
            std::int64_t i = from >> 6;
            std::uint64_t w = bits[i] & (~std::uint64_t{0} >> (63 - (from & 63)));
            for (;;) {
                if (w != 0) {
                    const std::int64_t f = i * 64 + 63 - std::countl_zero(w);
                    return f >= to ? static_cast<std::int32_t>(g - f) : 0;
                }
                if (i * 64 <= to)
                    return 0;
                w = bits[--i];
            }
        }
    }

    // The bit of node (c, r) in the layout of direction Dir.
    template <std::int32_t Dir>
    std::int64_t Bit(std::int32_t c, std::int32_t r) const
    {
        if constexpr (Dir == 0) // along a row
            return static_cast<std::int64_t>(r) * (fC + 1) + c;
        else if constexpr (Dir == 1) // c - r constant, r rising
            return fDiagStart[static_cast<std::size_t>(c - r + fR)] + std::min(c, r);
        else if constexpr (Dir == 2) // along a column
            return static_cast<std::int64_t>(c) * (fR + 1) + r;
        else // c + r constant, r rising
            return fAntiStart[static_cast<std::size_t>(c + r)] + r - std::max(0, c + r - fC);
    }

    // The most steps a pair may take to be drawn in the capped passes, along
    // a row or column (0) and along a diagonal (1).
    std::int64_t CapSteps[2] = {0, 0};
    // The nodes still to fill (inside the calculation, no elevation yet).
    TNodeSet Todo;

private:
    std::int32_t fC, fR;
    std::uint64_t* fBits[4];
    std::vector<std::int64_t> fDiagStart, fAntiStart;
};

std::size_t TQMVGridArray::InterpolationWords(std::int32_t numCols, std::int32_t numRows)
{
    const std::size_t count = static_cast<std::size_t>(numCols + 1) * static_cast<std::size_t>(numRows + 1);
    return TRayStops::Words(numCols, numRows) + TNodeSet::Words(numCols, numRows) + (count + 7) / 8;
}

std::size_t TQMVGridArray::WorkingRoomWords() const
{
    const std::size_t index = ((MostCandidates(NumCols(), NumRows()) + 1) * sizeof(KnownIndex::Candidate) + 7) / 8;
    return std::max(InterpolationWords(NumCols(), NumRows()), 2 * index);
}

TQMVGridArray::TQMVGridArray() = default;
TQMVGridArray::~TQMVGridArray() = default;

namespace {
// Whether a node of this code stops a ray in every pass: anything with an
// elevation, but on the proposed surface not an unfilled node outside the
// calculation.
bool StopsRay(std::uint8_t code, bool Proposed)
{
    return (code & rc_Known) != 0 && (!Proposed || (code & (rc_InBounds | rc_Smoothed)) != 0);
}
// Whether the node is one interpolation fills: inside, no elevation yet.
bool ToFill(std::uint8_t code) { return (code & (rc_InBounds | rc_Known)) == rc_InBounds; }
} // namespace

// Inline: the interpolation's set-up asks it for every node.
inline std::uint8_t TQMVGridArray::RayCode(const TViewGridPoint& n, bool inBounds, bool Proposed) const
{
    const std::int32_t no = n.GridPoints[SlotIndex(Proposed)].PointNo;
    return static_cast<std::uint8_t>((no != pn_None ? rc_Known : 0) | (no == pn_Smoothed ? rc_Smoothed : 0) |
                                     (inBounds ? rc_InBounds : 0));
}

// The pair of nearest usable nodes on opposite sides of a node, over four
// directions; the shortest pair wins, the earlier direction on equal length.
// A ray stops early once its pair can no longer win, or, in the passes that
// draw only short pairs, no longer be drawn; the pair found is the one a
// full cast of every ray finds. Rays read the node codes, not the nodes.
void TQMVGridArray::InterpolateNode(std::int32_t col, std::int32_t row, bool Proposed, std::int32_t pass)
{
    const std::int32_t numCols = NumCols();
    const std::int32_t numRows = NumRows();
    const std::ptrdiff_t colStride = numRows + 1;
    const std::uint8_t* codes = fRayCodes;
    const std::ptrdiff_t at = row + col * colStride;
    if (!ToFill(codes[at]))
        return;
    const bool capped = pass <= 3;
    const double cap = std::min(numCols, numRows) / 8.0;
    // What makes a node usable, and what stops a ray without a hit.
    const std::uint8_t usableMask = static_cast<std::uint8_t>(rc_Known | (Proposed ? rc_InBounds : 0) |
                                                              (pass >= 2 ? 0 : rc_Smoothed));
    const std::uint8_t usableWant = static_cast<std::uint8_t>(rc_Known | (Proposed ? rc_InBounds : 0));
    std::int64_t best2 = 0;
    bool have = false;
    TXYPoint bestA, bestB;
    std::int32_t bestDir = 0;
    auto length = [](std::int64_t steps, std::int64_t norm2) {
        return std::sqrt(static_cast<double>(steps * steps * norm2));
    };
    // Steps to the node that stops the ray with a hit, or 0 when it leaves
    // the grid, stops without a hit, or passes `limit` steps. A ray passes
    // nodes without an elevation and, on the proposed surface, nodes outside
    // the calculation that were not filled here; any other node stops it
    // (fRayStops), with a hit when the node is usable. g: the node's bit in
    // the layout of dir.
    auto ray = [&]<std::int32_t DC, std::int32_t DR>(std::int32_t dir, std::int64_t g,
                                                     std::int64_t limit) -> std::int32_t {
        // Steps left before the ray leaves the grid.
        std::int64_t room = limit;
        if constexpr (DC > 0)
            room = std::min<std::int64_t>(room, numCols - 1 - col);
        else if constexpr (DC < 0)
            room = std::min<std::int64_t>(room, col);
        if constexpr (DR > 0)
            room = std::min<std::int64_t>(room, numRows - 1 - row);
        else if constexpr (DR < 0)
            room = std::min<std::int64_t>(room, row);
        constexpr bool forward = DR > 0 || (DR == 0 && DC > 0);
        const std::int32_t t = fRayStops->First<forward>(dir, g, room);
        if (t == 0)
            return 0;
        const std::uint8_t code = codes[at + static_cast<std::ptrdiff_t>(t) * (DR + DC * colStride)];
        return (code & usableMask) == usableWant ? t : 0;
    };
    // The directions (1,0), (1,1), (0,1), (-1,1) in this order.
    auto direction = [&]<std::int32_t Dir, std::int32_t DC, std::int32_t DR>() {
        constexpr std::int64_t norm2 = DC * DC + DR * DR;
        // The most steps a pair may take to be drawn, and to be strictly shorter than the best.
        std::int64_t most = std::numeric_limits<std::int32_t>::max();
        if (capped)
            most = fRayStops->CapSteps[norm2 - 1];
        if (have)
            most = std::min(most, static_cast<std::int64_t>(std::sqrt(static_cast<double>(best2) / norm2)) + 1);
        if (most - 1 <= 0)
            return;
        const std::int64_t g = fRayStops->Bit<Dir>(col, row);
        const std::int32_t ta = ray.template operator()<DC, DR>(Dir, g, most - 1);
        if (ta == 0)
            return;
        const std::int32_t tb = ray.template operator()<-DC, -DR>(Dir, g, most - ta);
        if (tb == 0)
            return;
        const TXYPoint a{col + ta * DC, row + ta * DR};
        const TXYPoint b{col - tb * DC, row - tb * DR};
        // The pair drawn reads both ends' elevations: start fetching them now.
        __builtin_prefetch(&NodeAt(a.X, a.Y));
        __builtin_prefetch(&NodeAt(b.X, b.Y));
        if (pass <= 3 && (codes[a.Y + a.X * colStride] & codes[b.Y + b.X * colStride] & rc_Smoothed) != 0)
            return;
        const std::int64_t steps = ta + tb;
        if (capped && length(steps, norm2) > cap)
            return;
        const std::int64_t len2 = steps * steps * norm2;
        if (!have || len2 < best2) {
            have = true;
            best2 = len2;
            bestA = a;
            bestB = b;
            bestDir = Dir;
        }
    };
    direction.template operator()<0, 1, 0>();
    direction.template operator()<1, 1, 1>();
    direction.template operator()<2, 0, 1>();
    direction.template operator()<3, -1, 1>();
    if (!have)
        return;
    const double bestLength = NodeDistance(bestA.X, bestA.Y, bestB.X, bestB.Y);
    if (bestLength <= cap || pass >= 4) {
        // The segment runs along one of the four directions, node by node:
        // DrawSegment's line, walked here without its rounding, as every
        // step moves one node exactly. The same elevations, added up in the
        // same order; the ends keep their point numbers.
        const std::size_t s = SlotIndex(Proposed);
        const std::int32_t n = std::max(std::abs(bestB.X - bestA.X), std::abs(bestB.Y - bestA.Y));
        const std::int32_t sc = (bestB.X > bestA.X) - (bestB.X < bestA.X);
        const std::int32_t sr = (bestB.Y > bestA.Y) - (bestB.Y < bestA.Y);
        TViewGridPoint* node = &NodeAt(bestA.X, bestA.Y);
        const std::ptrdiff_t stride = sr + sc * colStride;
        const double EA = node->GridPoints[s].Elevation;
        const double EB = node[n * stride].GridPoints[s].Elevation;
        const double elevStep = (EB - EA) / n;
        double elev = EA;
        for (std::int32_t k = 0; k <= n; ++k) {
            TViewGridSlot& slot = node[k * stride].GridPoints[s];
            slot.PFlag = false;
            slot.Elevation = elev;
            elev += elevStep;
            if (k == 0 || k == n) {
                if (slot.PointNo == pn_None)
                    slot.PointNo = pn_Smoothed;
                continue;
            }
            slot.PointNo = pn_Smoothed;
            std::uint8_t& code = fRayCodes[bestA.Y + bestA.X * colStride + k * stride];
            code = static_cast<std::uint8_t>(rc_Known | rc_Smoothed | (code & rc_InBounds));
        }
        // The nodes between now hold interpolated elevations, which stop
        // every ray and need no filling.
        const std::int32_t c1 = bestA.X + sc, r1 = bestA.Y + sr;
        switch (bestDir) {
        case 0:
            fRayStops->StopLine<0>(c1, r1, sc, sr, n - 1);
            break;
        case 1:
            fRayStops->StopLine<1>(c1, r1, sc, sr, n - 1);
            break;
        case 2:
            fRayStops->StopLine<2>(c1, r1, sc, sr, n - 1);
            break;
        default:
            fRayStops->StopLine<3>(c1, r1, sc, sr, n - 1);
            break;
        }
        node[n * stride].GridPoints[s].FlagBits |= fb_SegmentEnd;
        (Proposed ? fProposedEmpty : fExistingEmpty) = false;
    }
}

void TQMVGridArray::interpolation(bool Proposed)
{
    if (!Allocated())
        return;
    const std::int32_t numCols = NumCols(), numRows = NumRows();
    const std::int32_t cx = numCols / 2, cy = numRows / 2;
    const std::int32_t rmax = std::max(numCols, numRows) / 2 + 2;
    // An empty surface fills nothing; its rays would only run to the edges.
    const bool empty = Proposed ? fProposedEmpty : fExistingEmpty;
    gv::ScopeGuard freeCodes([this] {
        fRayCodes = nullptr;
        fRayStops.reset();
        fScratch.Release();
        if (!fKeepScratch)
            FreeScratch();
    });
    if (!empty) {
        const std::size_t stopWords = TRayStops::Words(numCols, numRows) + TNodeSet::Words(numCols, numRows);
        std::uint64_t* words = TakeScratch(InterpolationWords(numCols, numRows));
        fRayStops = std::make_unique<TRayStops>(numCols, numRows, words);
        fRayCodes = reinterpret_cast<std::uint8_t*>(words + stopWords);
        const TViewGridPoint* nodes = &NodeAt(0, 0);
        // A column's codes first, then its stops and nodes to fill from them.
        for (std::int32_t c = 0; c <= numCols; ++c) {
            const std::size_t base = NodeIndex(c, 0);
            std::uint8_t* codes = fRayCodes + base;
            for (std::int32_t r = 0; r <= numRows; ++r)
                codes[r] = RayCode(nodes[base + r], NodeInBoundsAt(base + r), Proposed);
            for (std::int32_t r = 0; r <= numRows; ++r) {
                if (StopsRay(codes[r], Proposed))
                    fRayStops->Set(c, r, true);
                if (ToFill(codes[r]))
                    fRayStops->Todo.Set(c, r, true);
            }
        }
        const double cap = std::min(numCols, numRows) / 8.0;
        for (std::int64_t norm2 = 1; norm2 <= 2; ++norm2)
            fRayStops->CapSteps[norm2 - 1] = static_cast<std::int64_t>(cap / std::sqrt(static_cast<double>(norm2))) + 2;
    }
    const std::string text = SmoothingText(1, Proposed);
    for (std::int32_t pass = 0; pass <= 8; ++pass) {
        const std::int32_t parity = pass % 2;
        if (cx < numCols && cy < numRows && !empty)
            InterpolateNode(cx, cy, Proposed, pass);
        for (std::int32_t r = 1; r <= rmax; ++r) {
            const std::int32_t step = pass * rmax + r;
            if (Progress(text + std::to_string(step) + " of " + std::to_string(9 * rmax), step, 9 * rmax))
                return;
            if (empty)
                continue;
            const std::int32_t left = std::max(cx - r, 0), right = std::min(cx + r, numCols - 1);
            const std::int32_t top = std::max(cy - r, 0), bottom = std::min(cy + r, numRows - 1);
            // Only the nodes still to fill: the others would return at once.
            const TNodeSet& todo = fRayStops->Todo;
            if (cy - r >= 0)
                todo.ForEach(true, top, right - 1, left, false, parity,
                             [&](std::int32_t c) { InterpolateNode(c, top, Proposed, pass); });
            if (cx - r >= 0)
                todo.ForEach(false, left, top + 1, bottom, true, parity,
                             [&](std::int32_t w) { InterpolateNode(left, w, Proposed, pass); });
            if (cy + r < numRows)
                todo.ForEach(true, bottom, left + 1, right, true, parity,
                             [&](std::int32_t c) { InterpolateNode(c, bottom, Proposed, pass); });
            if (cx + r < numCols)
                todo.ForEach(false, right, bottom - 1, top, false, parity,
                             [&](std::int32_t w) { InterpolateNode(right, w, Proposed, pass); });
        }
    }
}

// ---------------------------------------------------------------------------
// Phase 2: copying from neighbours

void TQMVGridArray::Final_Fill(bool Proposed)
{
    if (!Allocated())
        return;
    const std::int32_t numCols = NumCols(), numRows = NumRows();
    const std::int32_t cx = numCols / 2, cy = numRows / 2;
    const std::int32_t rmax = std::max(numCols, numRows) / 2 + 2;
    const std::size_t s = SlotIndex(Proposed);
    const bool surfaceEmpty = Proposed ? fProposedEmpty : fExistingEmpty;
    std::int64_t unfilled = 0;
    std::int64_t filled = 0;
    // The nodes without an elevation, the only ones a sweep fills; a
    // surface without elevations fills none and counts every node.
    std::optional<TNodeSet> unknown;
    gv::ScopeGuard release([this] {
        fScratch.Release();
        if (!fKeepScratch)
            FreeScratch();
    });
    if (!surfaceEmpty) {
        unknown.emplace(numCols, numRows, TakeScratch(TNodeSet::Words(numCols, numRows)));
        for (std::int32_t c = 0; c < numCols; ++c)
            for (std::int32_t r = 0; r < numRows; ++r)
                if (NodeAt(c, r).GridPoints[s].PointNo == pn_None)
                    unknown->Set(c, r, true);
    }
    // Whether a node has no elevation is what `unknown` holds, kept as each
    // node is filled: its bits answer, and a node's own memory is read only
    // when it is filled, not for every visit that finds nothing to copy.
    auto fillFrom = [&](std::int32_t c, std::int32_t r, std::int32_t oc, std::int32_t orow) {
        if (!surfaceEmpty && !unknown->Has(c, r))
            return;
        const std::int32_t mc = c + oc, mr = r + orow;
        if (!InGrid(mc, mr))
            return;
        if (!surfaceEmpty && !unknown->Has(mc, mr)) {
            TViewGridSlot& n = NodeAt(c, r).GridPoints[s];
            const TViewGridSlot& m = NodeAt(mc, mr).GridPoints[s];
            n.Elevation = m.Elevation;
            n.PointNo = pn_FromNeighbour;
            unknown->Set(c, r, false);
            ++filled;
            return;
        }
        // The proposed surface's nodes outside the calculation (the owner's
        // answer taken by InitializeArray) never count as unfilled.
        if (Proposed && !NodeInBounds(c, r))
            return;
        ++unfilled;
    };
    // The four sides of a ring; outward each node copies from the neighbour
    // one step nearer the centre, inward from the one farther out.
    // A side of a ring along a row or a column, from `from` to `to`.
    auto side = [&](bool alongRow, std::int32_t line, std::int32_t from, std::int32_t to, bool rising,
                    std::int32_t oc, std::int32_t orow) {
        auto visit = [&](std::int32_t k) {
            if (alongRow)
                fillFrom(k, line, oc, orow);
            else
                fillFrom(line, k, oc, orow);
        };
        if (unknown)
            unknown->ForEach(alongRow, line, from, to, rising, -1, visit);
        else if (rising)
            for (std::int32_t k = from; k <= to; ++k)
                visit(k);
        else
            for (std::int32_t k = from; k >= to; --k)
                visit(k);
    };
    auto sweep = [&](std::int32_t r, bool outward) {
        const std::int32_t left = std::max(cx - r, 0), right = std::min(cx + r, numCols - 1);
        const std::int32_t top = std::max(cy - r, 0), bottom = std::min(cy + r, numRows - 1);
        const std::int32_t k = outward ? 1 : -1;
        side(true, top, right, left, false, 0, k);
        side(false, left, bottom, top, false, k, 0);
        side(true, bottom, left, right, true, 0, -k);
        side(false, right, top, bottom, true, -k, 0);
    };
    const std::string text = SmoothingText(2, Proposed);
    std::int64_t filledBefore = -1;
    for (std::int32_t pass = 1;; ++pass) {
        // A whole pass that filled nothing will not fill anything next time.
        if (pass > 19 || filled == filledBefore) {
            ShowBox(gv::MsgIcon::Warning, "Modeling Error",
                    "Gravelon has detected an error modeling the surface of this project. Please call "
                    "Hollenbrak technical support for further instructions.",
                    gv::MsgButton::Ok);
            return;
        }
        filledBefore = filled;
        unfilled = 0;
        if (cx < numCols && cy < numRows) {
            fillFrom(cx, cy, 0, 1);
            if (unfilled > 0)
                fillFrom(cx, cy, 0, -1);
            if (unfilled > 1)
                fillFrom(cx, cy, 1, 0);
            if (unfilled > 2)
                fillFrom(cx, cy, -1, 0);
        }
        for (std::int32_t r = 1; r <= rmax; ++r) {
            if (Progress("Pass " + std::to_string(pass) + " " + text + std::to_string(r) + " of " +
                             std::to_string(rmax),
                         r, rmax))
                return;
            sweep(r, true);
        }
        if (unfilled == 0)
            return;
        for (std::int32_t r = rmax - 1; r >= 1; --r)
            sweep(r, false);
    }
}

// ---------------------------------------------------------------------------
// Phase 3: the moving mean, in place

void TQMVGridArray::SmoothSurface(bool Proposed)
{
    if (fCalcRes <= 1 || !Allocated())
        return;
    const std::int32_t k = fCalcRes == 2 ? 1 : 2;
    const double cells = (2 * k + 1) * (2 * k + 1);
    const std::int32_t first = k + 1;
    const std::int32_t lastCol = NumCols() - first, lastRow = NumRows() - first;
    const std::int32_t max = NumCols() - 2 * first;
    const std::size_t s = SlotIndex(Proposed);
    const std::string text = SmoothingText(3, Proposed);
    // A node's mean is a chain of dependent additions and a division, and
    // each node waits for the one above it: a column alone leaves the
    // processor idle. So up to Group columns run side by side, each Lag
    // rows behind the one on its left, which by then has written the K rows
    // below that the next one reads, and has read the K rows that it writes.
    // Every node still adds the same values in the same order.
    constexpr std::int32_t Group = 4;
    // The k nodes above each node in its own column hold what this column
    // has just written: they are kept at hand instead of read back from
    // memory, the same values added in the same order.
    auto smoothColumns = [&]<std::int32_t K>(std::integral_constant<std::int32_t, K>, std::int32_t c0,
                                             std::int32_t count) {
        constexpr std::int32_t Lag = K + 1;
        double above[Group][K];
        for (std::int32_t g = 0; g < count; ++g)
            for (std::int32_t j = 0; j < K; ++j)
                above[g][j] = NodeAt(c0 + g, first - K + j).GridPoints[s].Elevation;
        auto smoothNode = [&](std::int32_t c, std::int32_t r, double (&up)[K]) {
            double& own = NodeAt(c, r).GridPoints[s].Elevation;
            // Outside the calculation by the owner's answer to InitializeArray.
            if (!Proposed || NodeInBounds(c, r)) {
                double sum = 0;
                for (std::int32_t dc = -K; dc < 0; ++dc) {
                    const TViewGridPoint* column = &NodeAt(c + dc, r - K);
                    for (std::int32_t dr = 0; dr <= 2 * K; ++dr)
                        sum += column[dr].GridPoints[s].Elevation;
                }
                for (std::int32_t j = 0; j < K; ++j)
                    sum += up[j];
                const TViewGridPoint* below = &NodeAt(c, r);
                for (std::int32_t dr = 0; dr <= K; ++dr)
                    sum += below[dr].GridPoints[s].Elevation;
                for (std::int32_t dc = 1; dc <= K; ++dc) {
                    const TViewGridPoint* column = &NodeAt(c + dc, r - K);
                    for (std::int32_t dr = 0; dr <= 2 * K; ++dr)
                        sum += column[dr].GridPoints[s].Elevation;
                }
                own = sum / cells;
            }
            for (std::int32_t j = 0; j + 1 < K; ++j)
                up[j] = up[j + 1];
            up[K - 1] = own;
        };
        for (std::int32_t t = first; t <= lastRow + (count - 1) * Lag; ++t)
            for (std::int32_t g = 0; g < count; ++g) {
                const std::int32_t r = t - g * Lag;
                if (r >= first && r <= lastRow)
                    smoothNode(c0 + g, r, above[g]);
            }
    };
    for (std::int32_t c = first; c <= lastCol;) {
        // The progress of each column in the group, in order; a cancel
        // leaves the columns before it done, as column by column did.
        std::int32_t count = 0;
        bool cancelled = false;
        while (count < Group && c + count <= lastCol) {
            if (Progress(text + std::to_string(c + count) + " of " + std::to_string(max), c + count, max)) {
                cancelled = true;
                break;
            }
            ++count;
        }
        if (count > 0) {
            if (k == 1)
                smoothColumns(std::integral_constant<std::int32_t, 1>{}, c, count);
            else
                smoothColumns(std::integral_constant<std::int32_t, 2>{}, c, count);
        }
        if (cancelled)
            return;
        c += count;
    }
}

// ---------------------------------------------------------------------------
// Out of bounds and the elevation range

void TQMVGridArray::ProcessOutOfBounds(bool equateOB)
{
    if (!OnInCalculation)
        return;
    for (std::int32_t i = 0; i < NumCols(); ++i) {
        if (Progress("Scanning column - " + std::to_string(i + 1) + " of " + std::to_string(NumCols()), i,
                     NumCols()))
            return;
        for (std::int32_t r = 0; r < NumRows(); ++r) {
            // The answer InitializeArray had from the owner for this node.
            const bool isOut = !NodeInBounds(i, r);
            TViewGridPoint& n = NodeAt(i, r);
            if (isOut && equateOB) {
                n.GridPoints[1].Elevation = n.GridPoints[0].Elevation;
                n.GridPoints[1].PointNo = pn_EquatedOutside;
            }
        }
    }
}

void TQMVGridArray::FindMinMax()
{
    double lo = MinimumElevation(), hi = MaximumElevation(), delta = MaximumDelta();
    gv::ScopeGuard store([&] {
        setMinimumElevation(lo);
        setMaximumElevation(hi);
        setMaximumDelta(delta);
    });
    // A column on its own, out of line: across the progress calls the totals
    // live in memory, and inline they stayed there, a store and a load in
    // the chain from node to node. lower and higher compare exactly as
    // std::min and std::max (of a list too) do.
    auto column = [this](std::int32_t i, double colLo, double colHi,
                         double colDelta) __attribute__((noinline)) -> std::array<double, 3> {
        auto lower = [](double a, double b) { return b < a ? b : a; };
        auto higher = [](double a, double b) { return a < b ? b : a; };
        for (std::int32_t r = 0; r < NumRows(); ++r) {
            const TViewGridPoint& n = NodeAt(i, r);
            if (!NodeInBounds(i, r) && !EquateOB())
                continue;
            const double e = n.GridPoints[0].Elevation, p = n.GridPoints[1].Elevation;
            colLo = lower(lower(colLo, e), p);
            colHi = higher(higher(colHi, e), p);
            colDelta = higher(colDelta, std::fabs(e - p));
        }
        return {colLo, colHi, colDelta};
    };
    for (std::int32_t i = 0; i < NumCols(); ++i) {
        if (Progress("Scanning column - " + std::to_string(i + 1) + " of " + std::to_string(NumCols()), i + 1,
                     NumCols()))
            return;
        const std::array<double, 3> totals = column(i, lo, hi, delta);
        lo = totals[0];
        hi = totals[1];
        delta = totals[2];
    }
}
