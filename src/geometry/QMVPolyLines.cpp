/*
 * Sorts points on whole grid rows and columns into inside, outside or too close to an edge to say,
 * without a ring test for each point. The constructor turns the closed ring into two edge
 * families, rows as given and columns with X and Y swapped, so the same routines serve both.
 * Prepare lists the edges that touch a line; Build turns that list into sorted pieces when At or
 * Parts first asks, and LineOf keeps the result. The ring must repeat its first vertex at the end,
 * since the loops leave the last one out.
 */
#include "geometry/QMVPolyLines.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Wider than any rounding of a sample's position, far narrower than a node.
constexpr double Slack = 1e-6;
// Edge-and-line pairs an index may hold (4 bytes each, the lines' pieces about as much again).
constexpr std::int64_t MaxEntries = 16 << 20;

std::int32_t ClampToLine(double v)
{
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

} // namespace

TPolyLineIndex::TPolyLineIndex(std::span<const TPolyPoint> ring)
{
    // With fewer than three vertices both families stay empty, and LineOf then gives an empty line
    // that reads as Out.
    if (ring.size() < 3)
        return;
    // The margin grows with the largest coordinate, as rounding does, but never falls below 1e-9:
    // an extent of 50000 gives 5e-5.
    double extent = 1.0;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        extent = std::max({extent, std::fabs(ring[i].Point.X), std::fabs(ring[i].Point.Y)});
    fMargin = 1e-9 * extent;
    Prepare(fRows, false, ring);
    Prepare(fCols, true, ring);
}

void TPolyLineIndex::Prepare(Family& f, bool swap, std::span<const TPolyPoint> ring)
{
    auto at = [swap](const TQMVRealPoint& p) { return swap ? TQMVRealPoint{p.Y, p.X} : p; };
    const std::size_t n = ring.size();
    // The last vertex repeats the first, so the edge into vertex 0 starts at the one before it.
    TQMVRealPoint prev = at(ring[n - 2].Point);
    std::int32_t lo = std::numeric_limits<std::int32_t>::max(), hi = std::numeric_limits<std::int32_t>::min();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const TQMVRealPoint cur = at(ring[i].Point);
        if (cur == prev)
            continue;
        Edge e{prev, cur, std::min(prev.X, cur.X), std::max(prev.X, cur.X), std::min(prev.Y, cur.Y),
               std::max(prev.Y, cur.Y), std::hypot(cur.X - prev.X, cur.Y - prev.Y)};
        f.Edges.push_back(e);
        lo = std::min(lo, ClampToLine(std::ceil(e.YLo - fMargin)));
        hi = std::max(hi, ClampToLine(std::floor(e.YHi + fMargin)));
        prev = cur;
    }
    if (f.Edges.empty() || hi < lo)
        return;
    std::int64_t entries = 0;
    // Counts the lines an edge touches: Y from 2.3 to 5.1 gives 5 - 3 + 1 = 3, and 2.3 to 2.7
    // gives 2 - 3 + 1 = 0. The count comes before the line tables are allocated.
    for (const Edge& e : f.Edges)
        entries += static_cast<std::int64_t>(std::floor(e.YHi + fMargin) - std::ceil(e.YLo - fMargin)) + 1;
    if (entries > MaxEntries) {
        f.Unindexed = true;
        return;
    }
    f.First = lo;
    f.Active.resize(static_cast<std::size_t>(static_cast<std::int64_t>(hi) - lo + 1));
    f.Lines.resize(f.Active.size());
    for (std::size_t k = 0; k < f.Edges.size(); ++k) {
        const Edge& e = f.Edges[k];
        for (std::int64_t y = std::ceil(e.YLo - fMargin); y <= std::floor(e.YHi + fMargin); ++y)
            f.Active[static_cast<std::size_t>(y - lo)].push_back(static_cast<std::int32_t>(k));
    }
}

TPolyLineIndex::Line TPolyLineIndex::Build(const Family& f, std::int32_t line) const
{
    Line out;
    const double y = line;
    const double m = fMargin;
    struct Crossing {
        double X;
        std::int32_t Dir;
    };
    std::vector<Crossing> crossings;
    std::vector<std::pair<double, double>> near;
    for (const std::int32_t k : f.Active[static_cast<std::size_t>(line - f.First)]) {
        const Edge& e = f.Edges[static_cast<std::size_t>(k)];
        double x;
        std::int32_t dir;
        if (RowCrossing(e.From, e.To, y, x, dir)) {
            crossings.push_back({x, dir});
            near.emplace_back(x - Slack, x + Slack);
        }
        // Where a point is close enough to the edge for the exact test.
        double xl, xr;
        EdgeNearRange(e.From, e.To, e.Length, y, m, xl, xr);
        if (xl <= xr)
            near.emplace_back(xl - Slack, xr + Slack);
    }
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.X < b.X; });
    // The near bands, merged.
    std::sort(near.begin(), near.end());
    std::vector<std::pair<double, double>> bands;
    for (const auto& band : near)
        if (!bands.empty() && band.first <= bands.back().second)
            bands.back().second = std::max(bands.back().second, band.second);
        else
            bands.push_back(band);
    // Between crossings a point is inside where the crossings to its right wind.
    std::vector<Class> after(crossings.size());
    // right starts as the sum of the directions and loses each crossing as it is passed. With +1
    // at 2 and -1 at 7 it goes 0, -1, 0: inside after 2, outside after 7. Crossings at the same X
    // may come in either order, because the sweep below reads the entry of the last of them.
    std::int32_t right = 0;
    for (const Crossing& c : crossings)
        right += c.Dir;
    for (std::size_t i = 0; i < crossings.size(); ++i) {
        right -= crossings[i].Dir;
        after[i] = right != 0 ? In : Out;
    }
    std::vector<double> breaks;
    for (const Crossing& c : crossings)
        breaks.push_back(c.X);
    for (const auto& band : bands) {
        breaks.push_back(band.first);
        breaks.push_back(band.second);
    }
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    // Both indices can only move forward because the breaks ascend. Near wins wherever a band
    // covers the break, and a band ends just before its second value. If no band is wider than
    // Slack, crossings at 2 and 7 give pieces from 1.999999 Near, 2.000001 In, 6.999999 Near and
    // 7.000001 Out.
    std::size_t c = 0, bi = 0;
    for (const double x : breaks) {
        while (c < crossings.size() && crossings[c].X <= x)
            ++c;
        while (bi < bands.size() && bands[bi].second <= x)
            ++bi;
        const Class k = bi < bands.size() && bands[bi].first <= x ? Near : (c == 0 ? Out : after[c - 1]);
        if (!out.Classes.empty() && out.Classes.back() == k)
            continue;
        out.Starts.push_back(x);
        out.Classes.push_back(k);
    }
    return out;
}

// Builds a line's pieces on first request, which is why At and Parts are not const. Lines beyond
// the ring share one empty Line, so callers must not write to the result.
TPolyLineIndex::Line& TPolyLineIndex::LineOf(Family& f, std::int32_t line)
{
    static Line none;
    if (f.Active.empty() || line < f.First ||
        static_cast<std::int64_t>(line) - f.First >= static_cast<std::int64_t>(f.Active.size()))
        return none;
    auto& slot = f.Lines[static_cast<std::size_t>(line - f.First)];
    if (!slot)
        slot = std::make_unique<Line>(Build(f, line));
    return *slot;
}

TPolyLineIndex::Class TPolyLineIndex::At(bool alongRows, std::int32_t line, double along)
{
    if ((alongRows ? fRows : fCols).Unindexed)
        return Near;
    const Line& l = LineOf(alongRows ? fRows : fCols, line);
    // Finds the first start beyond the point, so a point exactly on a start belongs to the piece
    // that begins there.
    const auto it = std::upper_bound(l.Starts.begin(), l.Starts.end(), along);
    if (it == l.Starts.begin())
        return Out;
    return l.Classes[static_cast<std::size_t>(it - l.Starts.begin()) - 1];
}

void TPolyLineIndex::Parts(bool alongRows, std::int32_t line, double lo, double hi, bool onlyIn,
                           std::vector<std::pair<double, double>>& out)
{
    out.clear();
    // Without an index nothing is known to be inside: onlyIn gives no parts, otherwise the whole
    // range is left to the exact test.
    if ((alongRows ? fRows : fCols).Unindexed) {
        if (!onlyIn && lo <= hi)
            out.emplace_back(lo, hi);
        return;
    }
    const Line& l = LineOf(alongRows ? fRows : fCols, line);
    std::size_t i = static_cast<std::size_t>(std::upper_bound(l.Starts.begin(), l.Starts.end(), lo) - l.Starts.begin());
    i = i == 0 ? 0 : i - 1;
    for (; i < l.Starts.size() && l.Starts[i] <= hi; ++i) {
        if (onlyIn ? l.Classes[i] != In : l.Classes[i] == Out)
            continue;
        const double a = std::max(lo, l.Starts[i]);
        const double b = i + 1 < l.Starts.size() ? std::min(hi, l.Starts[i + 1]) : hi;
        if (a > b)
            continue;
        // Neighbouring In and Near pieces share an end and join: Build's example gives one part
        // from 1.999999 to 7.000001 for the range 0 to 10, or 2.000001 to 6.999999 with onlyIn.
        if (!out.empty() && out.back().second >= a)
            out.back().second = std::max(out.back().second, b);
        else
            out.emplace_back(a, b);
    }
}
