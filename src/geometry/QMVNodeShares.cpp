#include "geometry/QMVNodeShares.h"

#include "geometry/QMVBoundsArray.h"
#include "geometry/QMVGridArrayBase.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace {

// A cell's sums while the edges are walked: the signed area right of the
// edge pieces in the cell, and the height of the pieces in the cells to its
// left (each of those adds its full width to every cell right of it).
struct CellSums {
    double Area = 0.0;
    double DepthArea = 0.0;
    double Cover = 0.0;
    double DepthCover = 0.0;
    bool Touched = false;
};

using SumMap = std::unordered_map<std::int64_t, CellSums>;

// The grid's cells, in calculation units: the rows and columns whose parts
// are wanted; an edge left of them still adds its height to each of them.
struct Window {
    double Left, Right, Bottom, Top;
    std::int32_t Cols, Rows;
};

// A point where an edge enters a row or a column of cells.
struct Break {
    double T, X, Y;
};

// One edge of a polygon, weighted by what its region adds (or takes away)
// inside it: coef for the area, depthCoef for the depth.
void AddEdge(SumMap& sums, const Window& w, TQMVRealPoint a, TQMVRealPoint b, double coef, double depthCoef)
{
    if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(b.X) || !std::isfinite(b.Y))
        return;
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    if (dy == 0.0) {
        // No height, so no part of any cell; its cells are looked at all the same.
        if (a.Y < w.Bottom || a.Y > w.Top)
            return;
        const auto row = static_cast<std::int32_t>(std::floor(a.Y + 0.5));
        const double x0 = std::max(std::min(a.X, b.X), w.Left), x1 = std::min(std::max(a.X, b.X), w.Right);
        if (row < 0 || row >= w.Rows || x0 > x1)
            return;
        for (auto c = static_cast<std::int32_t>(std::floor(x0 + 0.5)); c <= std::floor(x1 + 0.5) && c < w.Cols; ++c)
            sums[TCellCoverage::Key(std::max(c, 0), row)].Touched = true;
        return;
    }
    // The part within the rows.
    double t0 = (w.Bottom - a.Y) / dy, t1 = (w.Top - a.Y) / dy;
    if (t0 > t1)
        std::swap(t0, t1);
    t0 = std::max(t0, 0.0);
    t1 = std::min(t1, 1.0);
    if (!(t0 < t1))
        return;
    auto at = [&](double t) { return Break{t, a.X + t * dx, a.Y + t * dy}; };
    std::vector<Break> breaks{t0 == 0.0 ? Break{0.0, a.X, a.Y} : at(t0), t1 == 1.0 ? Break{1.0, b.X, b.Y} : at(t1)};
    const double yLo = std::min(breaks[0].Y, breaks[1].Y), yHi = std::max(breaks[0].Y, breaks[1].Y);
    for (double k = std::ceil(yLo - 0.5); k + 0.5 < yHi; ++k) {
        const double y = k + 0.5;
        if (y > yLo)
            breaks.push_back(Break{(y - a.Y) / dy, a.X + (y - a.Y) / dy * dx, y});
    }
    if (dx != 0.0) {
        const double xLo = std::max(std::min(a.X, b.X), w.Left - 1), xHi = std::min(std::max(a.X, b.X), w.Right + 1);
        for (double k = std::ceil(xLo - 0.5); k + 0.5 < xHi; ++k) {
            const double x = k + 0.5;
            const double t = (x - a.X) / dx;
            if (x > xLo && t > t0 && t < t1)
                breaks.push_back(Break{t, x, a.Y + t * dy});
        }
    }
    std::sort(breaks.begin(), breaks.end(), [](const Break& p, const Break& q) { return p.T < q.T; });
    for (std::size_t i = 1; i < breaks.size(); ++i) {
        const Break& p = breaks[i - 1];
        const Break& q = breaks[i];
        const double h = q.Y - p.Y;
        const double xm = (p.X + q.X) / 2, ym = (p.Y + q.Y) / 2;
        const auto row = static_cast<std::int32_t>(std::floor(ym + 0.5));
        if (row < 0 || row >= w.Rows || xm > w.Right)
            continue;
        if (xm < w.Left) {
            // Left of every cell: its height counts in each of them.
            CellSums& s = sums[TCellCoverage::Key(0, row)];
            s.Cover += coef * h;
            s.DepthCover += depthCoef * h;
            continue;
        }
        const auto col = static_cast<std::int32_t>(std::floor(xm + 0.5));
        CellSums& s = sums[TCellCoverage::Key(col, row)];
        const double right = (col + 0.5) - xm;
        s.Area += coef * h * right;
        s.DepthArea += depthCoef * h * right;
        s.Touched = true;
        if (col + 1 < w.Cols) {
            CellSums& next = sums[TCellCoverage::Key(col + 1, row)];
            next.Cover += coef * h;
            next.DepthCover += depthCoef * h;
        }
    }
}

double SignedArea(std::span<const TPolyPoint> v)
{
    double a = 0;
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
        a += v[i].Point.X * v[i + 1].Point.Y - v[i + 1].Point.X * v[i].Point.Y;
    return a / 2;
}

bool Whole(double v) { return std::abs(v - std::round(v)) <= 1e-9; }

} // namespace

void TCellCoverage::Build(TQMVBoundsArray& set, std::int32_t NumCols, std::int32_t NumRows)
{
    fCells.clear();
    if (NumCols <= 0 || NumRows <= 0)
        return;
    const Window w{-0.5, NumCols - 0.5, -0.5, NumRows - 0.5, NumCols, NumRows};
    SumMap sums;
    // A region counts inside itself and its parent no longer does: what a
    // polygon adds is its own answer less its parent's, and the same for depth.
    for (std::int32_t k = 0; k < set.Count(); ++k) {
        const TQMVAreaPoly& poly = *set.AreaPoly(k);
        const auto v = poly.Vertices();
        const double signedArea = v.size() >= 4 ? SignedArea(v) : 0.0;
        if (signedArea == 0.0 || !std::isfinite(signedArea))
            continue;
        const TQMVAreaPoly* parent = set.AreaPoly(poly.ParentIdx());
        const double in = poly.Include() ? 1.0 : 0.0;
        const double parentIn = parent && parent->Include() ? 1.0 : 0.0;
        const double coef = in - parentIn;
        const double depthCoef = in * poly.Depth() - (parent ? parentIn * parent->Depth() : 0.0);
        if (coef == 0.0 && depthCoef == 0.0)
            continue;
        // A point inside a ring that runs anticlockwise has its edges on the
        // way down to its left.
        const double orient = signedArea > 0 ? -1.0 : 1.0;
        for (std::size_t i = 0; i + 1 < v.size(); ++i)
            AddEdge(sums, w, v[i].Point, v[i + 1].Point, orient * coef, orient * depthCoef);
    }

    std::vector<std::int64_t> keys;
    keys.reserve(sums.size());
    for (const auto& [key, s] : sums)
        keys.push_back(key);
    auto rowOf = [](std::int64_t key) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(key)); };
    auto colOf = [](std::int64_t key) { return static_cast<std::int32_t>(key >> 32); };
    std::sort(keys.begin(), keys.end(), [&](std::int64_t p, std::int64_t q) {
        return rowOf(p) != rowOf(q) ? rowOf(p) < rowOf(q) : colOf(p) < colOf(q);
    });
    std::int32_t row = -1;
    double cover = 0, depthCover = 0;
    for (const std::int64_t key : keys) {
        if (rowOf(key) != row) {
            row = rowOf(key);
            cover = depthCover = 0;
        }
        const CellSums& s = sums[key];
        cover += s.Cover;
        depthCover += s.DepthCover;
        if (!s.Touched)
            continue;
        const std::int32_t col = colOf(key);
        const double area = std::clamp(cover + s.Area, 0.0, 1.0);
        const double depthArea = depthCover + s.DepthArea;
        const bool in = set.InCalculation(col, row);
        const double depth = in ? set.Depth() : 0.0;
        const bool whole = Whole(area) && std::round(area) == (in ? 1.0 : 0.0) &&
                           std::abs(depthArea - depth * area) <= 1e-9 * std::max(1.0, std::abs(depth));
        if (!whole)
            fCells[key] = TCellShare{area, depthArea};
    }
}

const TCellShare* TCellCoverage::Partial(std::int32_t Col, std::int32_t Row) const
{
    const auto it = fCells.find(Key(Col, Row));
    return it == fCells.end() ? nullptr : &it->second;
}

void TNodeShares::Build(TQMVBoundsArray& project, TQMVBoundsArray& strip, TQMVBoundsArray& respread,
                        const TQMVBaseGridArray& grid)
{
    fNodes.clear();
    const std::int32_t cols = grid.NumCols(), rows = grid.NumRows();
    if (!grid.Allocated() || cols <= 0 || rows <= 0)
        return;
    TCellCoverage p, s, r;
    p.Build(project, cols, rows);
    s.Build(strip, cols, rows);
    r.Build(respread, cols, rows);

    // A set's part of a cell: listed, or the node's own answer.
    auto part = [](const TCellCoverage& cov, TQMVBoundsArray& set, std::int32_t c, std::int32_t rr) {
        if (const TCellShare* sh = cov.Partial(c, rr))
            return *sh;
        if (set.Count() == 0 || !set.InCalculation(c, rr))
            return TCellShare{};
        return TCellShare{1.0, set.Depth()};
    };
    auto own = [&](std::int32_t c, std::int32_t rr) {
        TNodeShare n;
        const TCellShare* pp = p.Partial(c, rr);
        n.Project = pp ? pp->Area : (grid.InBounds(c, rr) ? 1.0 : 0.0);
        const TCellShare ss = part(s, strip, c, rr);
        const TCellShare rs = part(r, respread, c, rr);
        // Where two boundaries cross one cell, the smaller part is taken to
        // lie within the larger, as regions drawn along the project's edge do.
        n.Strip = std::min(ss.Area, n.Project);
        n.StripDepth = ss.Area > 0 ? ss.DepthArea * (n.Strip / ss.Area) : 0.0;
        n.Respread = std::min(rs.Area, n.Project);
        n.RespreadDepth = rs.Area > 0 ? rs.DepthArea * (n.Respread / rs.Area) : 0.0;
        n.Both = std::min(n.Strip, n.Respread);
        return n;
    };

    std::vector<std::int64_t> candidates;
    for (const TCellCoverage* cov : {&p, &s, &r})
        for (const auto& [key, share] : cov->Cells())
            candidates.push_back(key);
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    auto colOf = [](std::int64_t key) { return static_cast<std::int32_t>(key >> 32); };
    auto rowOf = [](std::int64_t key) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(key)); };
    std::vector<std::pair<std::int64_t, TNodeShare>> donors;
    for (const std::int64_t key : candidates) {
        const std::int32_t c = colOf(key), rr = rowOf(key);
        const TNodeShare n = own(c, rr);
        if (grid.InBounds(c, rr))
            fNodes[key] = n;
        else if (n.Project > 0)
            donors.emplace_back(key, n);
    }
    // A cell whose node lies outside goes to its neighbours inside, those
    // beside it before those across a corner.
    static constexpr std::int32_t side[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    static constexpr std::int32_t corner[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& [key, n] : donors) {
        const std::int32_t c = colOf(key), rr = rowOf(key);
        std::vector<std::int64_t> to;
        for (const auto* steps : {side, corner}) {
            for (std::size_t i = 0; i < 4; ++i) {
                const std::int32_t nc = c + steps[i][0], nr = rr + steps[i][1];
                if (grid.InGrid(nc, nr) && grid.InBounds(nc, nr))
                    to.push_back(TCellCoverage::Key(nc, nr));
            }
            if (!to.empty())
                break;
        }
        const double f = to.empty() ? 0.0 : 1.0 / static_cast<double>(to.size());
        for (const std::int64_t t : to) {
            auto it = fNodes.find(t);
            if (it == fNodes.end())
                it = fNodes.emplace(t, own(colOf(t), rowOf(t))).first;
            TNodeShare& m = it->second;
            m.Project += n.Project * f;
            m.Strip += n.Strip * f;
            m.StripDepth += n.StripDepth * f;
            m.Respread += n.Respread * f;
            m.RespreadDepth += n.RespreadDepth * f;
            m.Both += n.Both * f;
        }
    }
}

const TNodeShare* TNodeShares::Find(std::int32_t Col, std::int32_t Row) const
{
    if (fNodes.empty())
        return nullptr;
    const auto it = fNodes.find(TCellCoverage::Key(Col, Row));
    return it == fNodes.end() ? nullptr : &it->second;
}

TNodeVolumes ShareVolumes(const TNodeShare& share, double proposedLessExisting, double nodeArea, bool stripAll,
                          double stripDepth)
{
    TNodeShare n = share;
    if (stripAll) {
        n.Strip = n.Project;
        n.StripDepth = stripDepth * n.Project;
        n.Both = n.Respread;
    }
    const double s = n.Strip > 0 ? n.StripDepth / n.Strip : 0.0;
    const double r = n.Respread > 0 ? n.RespreadDepth / n.Respread : 0.0;
    const double b = proposedLessExisting;
    // The parts of the cell: in both sets, the strip only, the respread
    // only, neither; each with the difference of its subgrade, written as
    // for a whole node so that a whole part gives the same bits.
    const double parts[4][2] = {{n.Both, b - r + s},
                                {n.Strip - n.Both, b - 0.0 + s},
                                {n.Respread - n.Both, b - r + 0.0},
                                {n.Project - n.Strip - n.Respread + n.Both, b}};
    TNodeVolumes v;
    for (const auto& [weight, d] : parts) {
        if (!(weight > 0))
            continue;
        if (d >= 0)
            v.Fill += d * weight * nodeArea;
        else
            v.Cut -= d * weight * nodeArea;
    }
    v.Strip = n.StripDepth * nodeArea;
    v.Respread = n.RespreadDepth * nodeArea;
    return v;
}
