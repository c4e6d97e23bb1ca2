/*
 * Turns a list of source points into a closed ring in grid units, measures its area and perimeter,
 * and tells which points or grid nodes lie inside. Loading runs through BeginLoad, AddSourceVertex
 * for each point, FinishLoad and CalcArea, and needs the scale, offsets and OnMakeRXYReal set
 * beforehand. Inside tests go to a TPolyRingScanner built from the vertices on first need. Its
 * edges and bounds go stale when vertices change, so changes to the ring must end in
 * VerticesChanged().
 */
#include "geometry/QMVAreaPoly.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

// The point (0, 0) has no direction, so the caller must rule out a vertex equal to the tested
// point first.
double VertexAngle(double x, double y)
{
    if (x == 0)
        return y > 0 ? Pi / 2 : -Pi / 2;
    return std::atan2(y, x);
}

// Whether p0 lies on the segment B-A; the equalities are exact on purpose.
bool OnSegment(const TQMVRealPoint& p0, const TQMVRealPoint& B, const TQMVRealPoint& A)
{
    if (p0.X < std::min(A.X, B.X) || p0.X > std::max(A.X, B.X))
        return false;
    if (p0.Y < std::min(A.Y, B.Y) || p0.Y > std::max(A.Y, B.Y))
        return false;
    // Level and upright edges are settled before the slope is formed; an upright one would divide
    // by zero.
    if (std::fabs(A.Y - B.Y) <= 1e-100)
        return p0.Y == B.Y;
    if (std::fabs(A.X - B.X) <= 1e-100)
        return p0.X == B.X;
    // Solves for the coordinate that changes faster along the edge, so the division or product
    // does not enlarge rounding. From (0, 0) to (2, 4) the slope is 2, and at Y = 2 the expected X
    // is 0 + 2 / 2 = 1.
    const double s = (A.Y - B.Y) / (A.X - B.X);
    if (std::fabs(s) > 1)
        return p0.X == B.X + (p0.Y - B.Y) / s;
    return p0.Y == B.Y + s * (p0.X - B.X);
}

// Converting a double beyond the 32-bit range would be undefined, so the value is limited first.
// Callers have already applied ceil or floor.
std::int32_t ClampToRow(double v)
{
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

} // namespace

// Where the edge from -> to crosses the line at height y, counted half-open in
// Y so that a vertex on the line counts once. Dir: +1 upward, -1 downward.
bool RowCrossing(const TQMVRealPoint& from, const TQMVRealPoint& to, double y, double& x,
                 std::int32_t& dir)
{
    // A level edge meets neither condition, so the division below never sees equal heights.
    const bool up = from.Y <= y && y < to.Y;
    const bool down = to.Y <= y && y < from.Y;
    if (!up && !down)
        return false;
    // Interpolates from the lower end whichever way the edge runs, so an edge shared by two rings
    // gives the same x in both. From (0, 0) to (4, 2) at y = 1 this is x = 2.
    const TQMVRealPoint& lo = up ? from : to;
    const TQMVRealPoint& hi = up ? to : from;
    x = lo.X + (y - lo.Y) / (hi.Y - lo.Y) * (hi.X - lo.X);
    dir = up ? 1 : -1;
    return true;
}

// Gives the X range at height y that can lie close to the edge: its box widened by the margin,
// narrowed around the point where its line meets the row. A level edge keeps the whole box.
void EdgeNearRange(const TQMVRealPoint& from, const TQMVRealPoint& to, double length, double y, double margin,
                   double& xl, double& xr)
{
    const double m = margin;
    xl = std::min(from.X, to.X) - m;
    xr = std::max(from.X, to.X) + m;
    const double dy = to.Y - from.Y;
    if (dy != 0) {
        const double xLine = from.X + (y - from.Y) * (to.X - from.X) / dy;
        // A point within 2 * m of a slanted line can be 2 * m * length / |dy| away from it along
        // the row. With m = 0.001 and the edge (0, 0) to (3, 4), w is 0.002 * 5 / 4 + 0.001 =
        // 0.0035.
        const double w = 2 * m * length / std::fabs(dy) + m;
        xl = std::max(xl, xLine - w);
        xr = std::min(xr, xLine + w);
    }
}

// Adds up the angles under which p0 sees the edges: a full turn or more in total means inside,
// none means outside. Points on an edge or vertex count as inside. The ring must repeat its first
// vertex at the end.
bool PointInRingWinding(std::span<const TPolyPoint> ring, const TQMVRealPoint& p0)
{
    const std::size_t n = ring.size();
    if (n < 3)
        return false;
    double sum = 0;
    // The last entry repeats the first, so the one before it starts the closing edge.
    TQMVRealPoint prev = ring[n - 2].Point;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const TQMVRealPoint& cur = ring[i].Point;
        if (cur == prev)
            continue;
        if (OnSegment(p0, prev, cur))
            return true;
        // OnSegment can miss an end point through rounding, and the angle of a zero vector would
        // mean nothing.
        if (p0 == prev || p0 == cur)
            return true;
        double d = VertexAngle(prev.X - p0.X, prev.Y - p0.Y) - VertexAngle(cur.X - p0.X, cur.Y - p0.Y);
        // Takes the short way round: from 170 to -170 degrees the difference of 340 becomes -20.
        if (d > Pi)
            d -= 2 * Pi;
        else if (d < -Pi)
            d += 2 * Pi;
        sum += d;
        prev = cur;
    }
    // Half a turn lies midway between the two possible outcomes, 0 and a full turn, so rounding
    // cannot tip the answer.
    return std::fabs(sum) >= Pi;
}

// Away from the edges the winding sum is a multiple of 2 pi up to rounding far
// below pi, so it agrees with the crossing count of a row. Close to an edge
// (within fMargin, far above that rounding and far below any node spacing)
// the exact test decides.
TPolyRingScanner::TPolyRingScanner(std::span<const TPolyPoint> ring) : fRing(ring)
{
    const std::size_t n = ring.size();
    if (n < 3)
        return;
    fMinX = fMaxX = ring[0].Point.X;
    fMinY = fMaxY = ring[0].Point.Y;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const auto& p = ring[i].Point;
        fMinX = std::min(fMinX, p.X);
        fMaxX = std::max(fMaxX, p.X);
        fMinY = std::min(fMinY, p.Y);
        fMaxY = std::max(fMaxY, p.Y);
    }
    const double extent = std::max({1.0, std::fabs(fMinX), std::fabs(fMaxX), std::fabs(fMinY),
                                    std::fabs(fMaxY)});
    // Grows with the coordinates, as rounding does: a ring reaching to 500 gets 5e-7.
    fMargin = 1e-9 * extent;

    TQMVRealPoint prev = ring[n - 2].Point;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const TQMVRealPoint& cur = ring[i].Point;
        if (cur == prev)
            continue;
        Edge e;
        e.From = prev;
        e.To = cur;
        e.YLo = std::min(prev.Y, cur.Y);
        e.YHi = std::max(prev.Y, cur.Y);
        e.XLo = std::min(prev.X, cur.X);
        e.XHi = std::max(prev.X, cur.X);
        e.Length = std::hypot(cur.X - prev.X, cur.Y - prev.Y);
        // The whole-numbered rows the edge can touch. An edge from 2.3 to 5.7 has rows 3 to 5; one
        // from 2.3 to 2.7 gets 3 to 2, an empty range that ScanRow drops at once.
        e.RowLo = ClampToRow(std::ceil(e.YLo - fMargin));
        e.RowHi = ClampToRow(std::floor(e.YHi + fMargin));
        fEdges.push_back(e);
        prev = cur;
    }
    if (fEdges.empty())
        return; // every vertex the same point: nothing is inside
    // ScanRow takes edges in with a single forward index, which needs them ordered by first row.
    std::stable_sort(fEdges.begin(), fEdges.end(),
                     [](const Edge& a, const Edge& b) { return a.RowLo < b.RowLo; });
    fEmpty = false;
    // The margin keeps nodes lying right on the outline in range despite rounding. A ring from 1.5
    // to 4 in X gives columns 2 to 4.
    fInsideNodes.Col0 = ClampToRow(std::ceil(fMinX - fMargin));
    fInsideNodes.Col1 = ClampToRow(std::floor(fMaxX + fMargin));
    fInsideNodes.Row0 = ClampToRow(std::ceil(fMinY - fMargin));
    fInsideNodes.Row1 = ClampToRow(std::floor(fMaxY + fMargin));
    // The highest possible row makes the first ScanRow call start its sweep from the beginning.
    fLastRow = std::numeric_limits<std::int32_t>::max();
}

bool TPolyRingScanner::Contains(const TQMVRealPoint& p0) const
{
    if (fEmpty)
        return false;
    const double m = fMargin;
    if (p0.X < fMinX - m || p0.X > fMaxX + m || p0.Y < fMinY - m || p0.Y > fMaxY + m)
        return false;
    // Crossings of the ray to +X; a point close to any edge goes to the exact test.
    std::int32_t wind = 0;
    for (const Edge& e : fEdges) {
        if (p0.Y < e.YLo - m || p0.Y > e.YHi + m)
            continue;
        if (p0.X >= e.XLo - m && p0.X <= e.XHi + m) {
            // The cross product is the distance from the edge's line times the edge length, so
            // comparing it with 2 * m * Length tests the distance without a division.
            const double cross = (e.To.X - e.From.X) * (p0.Y - e.From.Y) -
                                 (e.To.Y - e.From.Y) * (p0.X - e.From.X);
            if (std::fabs(cross) <= 2 * m * e.Length)
                return PointInRingWinding(fRing, p0);
        }
        double x;
        std::int32_t dir;
        if (RowCrossing(e.From, e.To, p0.Y, x, dir) && x > p0.X)
            wind += dir;
    }
    // Parts the ring goes round twice in the same direction still count as inside, as they do in
    // the exact test.
    return wind != 0;
}

// Writes one byte per column, Inside[0] for Col0, so the buffer needs Col1 - Col0 + 1 entries.
// Crossings settle most columns, and those near an edge are then overwritten by the exact test.
// Rows are best asked for in rising order, because the list of active edges carries over from call
// to call.
void TPolyRingScanner::ScanRow(std::int32_t Row, std::int32_t Col0, std::int32_t Col1,
                               std::uint8_t* Inside)
{
    if (Col1 < Col0)
        return;
    std::fill(Inside, Inside + (static_cast<std::size_t>(Col1) - Col0 + 1), std::uint8_t{0});
    if (fEmpty || Row < fInsideNodes.Row0 || Row > fInsideNodes.Row1)
        return;

    // Edges that ended above an earlier row have been dropped from the list, so going back means
    // starting again.
    if (Row < fLastRow) {
        fNextEdge = 0;
        fActive.clear();
    }
    fLastRow = Row;
    while (fNextEdge < fEdges.size() && fEdges[fNextEdge].RowLo <= Row)
        fActive.push_back(fNextEdge++);
    // Safe to forget while rows rise, since an edge that ended before this row cannot touch a
    // later one.
    std::erase_if(fActive, [&](std::size_t i) { return fEdges[i].RowHi < Row; });

    const double y = Row;
    const double m = fMargin;
    fCrossings.clear();
    fNear.clear();
    for (std::size_t i : fActive) {
        const Edge& e = fEdges[i];
        double x;
        std::int32_t dir;
        if (RowCrossing(e.From, e.To, y, x, dir))
            fCrossings.push_back({x, dir});
        // Nodes of this row within the margin of the edge.
        if (y < e.YLo - m || y > e.YHi + m)
            continue;
        double xl, xr;
        EdgeNearRange(e.From, e.To, e.Length, y, m, xl, xr);
        // Limits the range while still in double, so the casts below stay within 32 bits.
        const double cl = std::max(static_cast<double>(Col0), std::ceil(xl));
        const double cr = std::min(static_cast<double>(Col1), std::floor(xr));
        if (cl <= cr)
            fNear.emplace_back(static_cast<std::int32_t>(cl), static_cast<std::int32_t>(cr));
    }

    std::sort(fCrossings.begin(), fCrossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.X < b.X; });
    std::size_t k = 0;
    std::int32_t wind = 0;
    // The end test sits at the bottom, so c is never raised past Col1. With crossings at 1.5 (+1)
    // and 4.2 (-1), columns 2, 3 and 4 are marked.
    for (std::int32_t c = Col0;; ++c) {
        const double x = c;
        while (k < fCrossings.size() && fCrossings[k].X <= x)
            wind += fCrossings[k++].Dir;
        // The remaining bytes are already 0 from the fill above.
        if (k == fCrossings.size() && wind == 0)
            break; // nothing further to the right is inside
        Inside[c - Col0] = wind != 0;
        if (c == Col1)
            break;
    }

    std::sort(fNear.begin(), fNear.end());
    // Overlapping ranges are tested once: after 3 to 5, the range 4 to 7 continues at 6.
    std::int32_t done = Col0 - 1; // last column already decided exactly
    for (const auto& [lo, hi] : fNear) {
        for (std::int32_t c = std::max(lo, done + 1); c <= hi; ++c)
            Inside[c - Col0] = PointInRingWinding(fRing, TQMVRealPoint{static_cast<double>(c), y});
        done = std::max(done, hi);
    }
}

// ---------------------------------------------------------------------------

TQMVAreaPoly::TQMVAreaPoly() = default;
TQMVAreaPoly::~TQMVAreaPoly() = default;

// Replaces the vertices with blank ones and leaves two spare slots. A count below 1 or equal to
// the present one changes nothing. Storage stops at MaxPolyPoints + 2 even if the count is larger,
// so readers must limit themselves to both, as Vertices() does.
void TQMVAreaPoly::SetPolyCount(std::int32_t count)
{
    if (count == fPolyCount || count < 1)
        return;
    fPoly.assign(static_cast<std::size_t>(std::min(count, MaxPolyPoints)) + 2, TPolyPoint{});
    fPolyCount = count;
    VerticesChanged();
}

// Zero is refused because source coordinates are divided by this value. Vertices already loaded
// keep their old scale until the next load.
void TQMVAreaPoly::SetTicsPerGrid(double v)
{
    fTicsPerGrid = v;
    if (v == 0)
        throw e_AreaCalcException("Tics per Grid is 0. Unable to calculate areas and perimeters.");
}

// Index counts from 1 and is checked against the storage, not fPolyCount.
TQMVRealPoint TQMVAreaPoly::PolyPointReal(std::int32_t Index) const
{
    if (Index < 1 || Index > MaxPolyPoints || static_cast<std::size_t>(Index) > fPoly.size())
        throw std::out_of_range("Polygon vertex " + std::to_string(Index) + " is out of range");
    return fPoly[static_cast<std::size_t>(Index) - 1].Point;
}

// Drops the scanner but leaves area, perimeter and extents alone; CalcArea() brings the first two
// up to date.
void TQMVAreaPoly::setPolyPointReal(std::int32_t Index, const TQMVRealPoint& p)
{
    if (Index < 1 || Index > MaxPolyPoints || static_cast<std::size_t>(Index) > fPoly.size())
        throw std::out_of_range("Polygon vertex " + std::to_string(Index) + " is out of range");
    fPoly[static_cast<std::size_t>(Index) - 1].Point = p;
    VerticesChanged();
}

TXYPoint TQMVAreaPoly::PolyPoint(std::int32_t Index) const
{
    const TQMVRealPoint p = PolyPointReal(Index);
    // Halves go to the even number, so 2.5 gives 2 and 3.5 gives 4. Coordinates beyond 32 bits
    // throw.
    return TXYPoint{RoundToInt32(p.X), RoundToInt32(p.Y)};
}

// The span points into fPoly and ends its life with the next change to the vertex storage.
std::span<const TPolyPoint> TQMVAreaPoly::Vertices() const
{
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(fPolyCount, 0)), fPoly.size());
    return std::span<const TPolyPoint>(fPoly.data(), n);
}

// True only when vertex i came from source point i throughout. An open source answers false,
// because its added closing vertex carries index 0: four points are kept as 0, 1, 2, 3, 0.
bool TQMVAreaPoly::KeptEverySourcePoint(std::size_t sourceCount) const
{
    if (fKeptSource.size() != sourceCount)
        return false;
    for (std::size_t i = 0; i < sourceCount; ++i)
        if (fKeptSource[i] != i)
            return false;
    return true;
}

void TQMVAreaPoly::initialize()
{
    fMinX = fMinY = fMaxX = fMaxY = 0.0;
    fPoly.clear();
    fKeptSource.clear();
    fNearlyClosed = false;
    fInclude = false;
    fParentIdx = -1;
    fDepth = 0.0;
    fPolyCount = 0;
    VerticesChanged();
}

void TQMVAreaPoly::BeginLoad(double ProjWidth, double ProjHeight, const TQMVRealPoint& first)
{
    fParentIdx = -1;
    // The extents start inside out so that the first vertex replaces both ends. This works for
    // coordinates within plus or minus the project's width and height.
    fMinX = ProjWidth;
    fMaxX = -ProjWidth;
    fMinY = ProjHeight;
    fMaxY = -ProjHeight;
    fPoly.clear();
    fKeptSource.clear();
    fNearlyClosed = false;
    fClosedOnFirst = false;
    fClosingGap = 0.0;
    fPolyCount = 0;
    // Differs from the first point, so that the first point is always kept.
    fPrevRounded = TQMVRealPoint{RoundTo4Decimals(first.X - 1), RoundTo4Decimals(first.Y - 1)};
    VerticesChanged();
}

void TQMVAreaPoly::AddSourceVertex(std::size_t Source, double X, double Y, double Elevation)
{
    const TQMVRealPoint rounded{RoundTo4Decimals(X), RoundTo4Decimals(Y)};
    // Compares with the last vertex kept, so a run of points equal to 4 decimals leaves one vertex
    // and no zero-length edges.
    if (rounded == fPrevRounded)
        return;
    // The closing vertex counts towards the limit as well. The count is still 0 when this throws,
    // as FinishLoad sets it.
    if (fPoly.size() >= static_cast<std::size_t>(MaxPolyPoints)) {
        std::string what = std::string(fIsRegion ? "Region " : "Area ") + std::to_string(fPolyNo);
        if (!fPolyName.empty())
            what += " - " + fPolyName;
        throw std::out_of_range(what +
                                ": Too many points to calculate area. Break area into several sub areas.");
    }
    fPrevRounded = rounded;
    // Source units become grid units: X = 250 with no offset and 10 tics per grid gives 25. CAD
    // heights run the other way, so with an origin of 1000 a Y of 400 gives 60, and the Y offset
    // plays no part.
    const double x = (X + fCalculationOffset.X) / fTicsPerGrid;
    const double y = fCADCoordinates ? (fCADOriginY - Y) / fTicsPerGrid
                                     : (Y + fCalculationOffset.Y) / fTicsPerGrid;
    fPoly.push_back(TPolyPoint{TQMVRealPoint{x, y}, Elevation});
    fKeptSource.push_back(Source);
    // The extents stay in source units, unlike the stored vertices.
    fMinX = std::min(fMinX, X);
    fMaxX = std::max(fMaxX, X);
    fMinY = std::min(fMinY, Y);
    fMaxY = std::max(fMaxY, Y);
}

void TQMVAreaPoly::FinishLoad(const TQMVRealPoint& first, double firstElevation, bool sourceClosed)
{
    fPolygonClosed = sourceClosed;
    if (!sourceClosed) {
        // Has to come before the closing vertex is added, because it compares the last real corner
        // with the first.
        TakeOutClosingCorners();
        AddSourceVertex(0, first.X, first.Y, firstElevation);
    }
    // A last point that equals the first only to 4 decimals made the closing
    // vertex a duplicate; close the ring on the first vertex itself.
    if (fPoly.size() >= 2 && fPoly.back().Point != fPoly.front().Point) {
        fPoly.back() = fPoly.front();
        fKeptSource.back() = fKeptSource.front();
        fNearlyClosed = !sourceClosed;
    }
    fPolyCount = static_cast<std::int32_t>(fPoly.size());
    VerticesChanged();
}

// Converts a distance between grid points to site units. It returns 0 when there is no conversion
// or no positive factor, which makes TakeOutClosingCorners leave the ring alone.
double TQMVAreaPoly::SiteLength(const TQMVRealPoint& A, const TQMVRealPoint& B) const
{
    if (!OnMakeRXYReal || !(fAdjFactor > 0))
        return 0.0;
    return CoordinateDistance(OnMakeRXYReal, A, B, const_cast<TQMVAreaPoly*>(this)) * fTicsPerGrid * fAdjFactor;
}

void TQMVAreaPoly::TakeOutClosingCorners()
{
    // A last corner just short of the first, or past it along the first
    // edge, would close the ring with an edge that turns back on itself, and
    // the overcut built around such a ring lies inside it.
    while (fPoly.size() >= 4) {
        const TQMVRealPoint a = fPoly[0].Point, b = fPoly[1].Point, last = fPoly.back().Point;
        const double edge = std::hypot(b.X - a.X, b.Y - a.Y);
        // Site length per grid unit, measured on the first edge and applied to the whole ring.
        const double perUnit = edge > 0 ? SiteLength(a, b) / edge : 0.0;
        if (!(perUnit > 0) || !std::isfinite(perUnit))
            return;
        // A ring of short sides (a narrow curb) has corners that close to
        // each other on purpose.
        double shortest = std::numeric_limits<double>::infinity();
        // The edge from the last corner to the first is not among these, being the gap under test.
        for (std::size_t i = 1; i < fPoly.size(); ++i)
            shortest = std::min(shortest, std::hypot(fPoly[i].Point.X - fPoly[i - 1].Point.X,
                                                     fPoly[i].Point.Y - fPoly[i - 1].Point.Y));
        // With a shortest side of 2 site units, the limit is at most 0.2.
        const double limit = std::min(ClosingDistance(), shortest * perUnit / 10);
        const double gap = std::hypot(last.X - a.X, last.Y - a.Y) * perUnit;
        // The distance from the first edge, where the corner lies beside it.
        const double t = ((last.X - a.X) * (b.X - a.X) + (last.Y - a.Y) * (b.Y - a.Y)) / (edge * edge);
        // The cross product divided by the edge length is the distance from the edge's line. For a
        // first edge (0, 0) to (10, 0) and a last corner (5, 0.05), t is 0.5 and off is 0.05 at
        // one site unit per grid unit.
        const double off = std::abs((last.X - a.X) * (b.Y - a.Y) - (last.Y - a.Y) * (b.X - a.X)) / edge * perUnit;
        if (!(gap <= limit || (t >= 0 && t <= 1 && off <= limit)))
            return;
        // Keeps the gap of the first corner removed, which is the source's own last one; later
        // passes do not replace it.
        if (!fClosedOnFirst)
            fClosingGap = gap;
        fClosedOnFirst = true;
        fPoly.pop_back();
        fKeptSource.pop_back();
        // The first point closes the ring whatever it rounds to.
        fPrevRounded = TQMVRealPoint{std::numeric_limits<double>::quiet_NaN(), 0.0};
    }
}

void TQMVAreaPoly::LoadFromArray(std::span<const TQMVRealPoint> Points,
                                 std::span<const double> Elevations, double ProjWidth,
                                 double ProjHeight, const std::string& sName)
{
    // Number and name are set first because the error messages of the load use them.
    fPolyNo = fRegion_No;
    fPolyName = sName;
    auto elevation = [&](std::size_t i) {
        // Regions carry no elevations, and points beyond the end of the list get 0.
        return !fIsRegion && i < Elevations.size() ? Elevations[i] : 0.0;
    };
    const TQMVRealPoint first = Points.empty() ? TQMVRealPoint{} : Points.front();
    BeginLoad(ProjWidth, ProjHeight, first);
    if (Points.empty()) {
        fPolygonClosed = false;
    } else {
        for (std::size_t i = 0; i < Points.size(); ++i)
            AddSourceVertex(i, Points[i].X, Points[i].Y, elevation(i));
        // Closed means exactly equal here; ends that agree only to 4 decimals count as open and
        // are joined in FinishLoad.
        FinishLoad(first, elevation(0), Points.front() == Points.back());
    }
    CalcArea();
}

void TQMVAreaPoly::CalcArea()
{
    if (!OnMakeRXYReal)
        throw e_MakeRXYException("TQMVAreaPolyReal.OnMakeRXYReal is not assigned!");
    // A load never keeps more; a count set by hand beyond it has nothing to measure.
    if (fPolyCount > MaxPolyPoints || fPolyCount <= 0)
        return;
    double area = 0;
    double perimeter = 0;
    const TGeomStatus status = CalcAreaAndPerimeter(Vertices(), area, perimeter);
    if (!status.ok()) {
        // Clears the old figures before throwing, so they cannot be taken for those of the new
        // ring.
        fArea = 0;
        fPerimeter = 0;
        std::string msg = "Error " + std::to_string(status.code()) +
                          " calculating area and perimeter of " + (fIsRegion ? "region" : "area") +
                          " " + std::to_string(fPolyNo);
        if (!fPolyName.empty())
            msg += " - " + fPolyName;
        msg += ".\n\n";
        switch (status.code()) {
        case geTooFewPoints:
            msg += "Not enough points to calculate area.";
            break;
        case geNotClosed:
            msg += "Polygon not closed - can't calculate area.";
            break;
        default:
            msg += "Unknown error.";
            break;
        }
        throw e_AreaPolyError(status.code(), msg);
    }
    fArea = area;
    fPerimeter = perimeter;
}

// Sends each vertex through OnMakeRXYReal and measures the converted points. The perimeter is
// worked out even when the area fails.
TGeomStatus TQMVAreaPoly::CalcAreaAndPerimeter(std::span<const TPolyPoint> vertices, double& area,
                                               double& perimeter)
{
    if (!OnMakeRXYReal)
        throw e_MakeRXYException("TQMVAreaPolyReal.OnMakeRXYReal is not assigned!");
    std::vector<TQMVRealPoint> real;
    real.reserve(vertices.size());
    for (const auto& v : vertices) {
        RXYCoord rxy{};
        OnMakeRXYReal(v.Point, rxy, this);
        real.push_back(TQMVRealPoint{rxy.X, rxy.Y});
    }
    double sum = 0;
    // The last vertex repeats the first, so the closing edge is already among these.
    for (std::size_t i = 0; i + 1 < real.size(); ++i)
        sum += DistPntPnt(real[i], real[i + 1]);
    perimeter = sum * fTicsPerGrid;
    const auto a = AreaPoly(real);
    // Lengths scale once and areas twice: at 10 tics per grid a unit square has perimeter 40 and
    // area 100.
    area = a.valueOr(0.0) * fTicsPerGrid * fTicsPerGrid;
    return TGeomStatus(a.code());
}

bool TQMVAreaPoly::PointInPolyReal(const TQMVRealPoint& p0) const
{
    if (fPolyCount < 3)
        return false;
    return Scanner().Contains(p0);
}

bool TQMVAreaPoly::PointInPoly(const TXYPoint& p0) const
{
    return PointInPolyReal(TQMVRealPoint{static_cast<double>(p0.X), static_cast<double>(p0.Y)});
}

// Takes the same buffer and gains from the same rising row order as ScanRow.
void TQMVAreaPoly::PointInPolyRow(std::int32_t Row, std::int32_t Col0, std::int32_t Col1,
                                  std::uint8_t* Inside) const
{
    Scanner().ScanRow(Row, Col0, Col1, Inside);
}

TNodeRange TQMVAreaPoly::InsideNodeRange() const { return Scanner().InsideNodes(); }

void TQMVAreaPoly::VerticesChanged() { fScanner.reset(); }

// Builds the scanner on first use after a change. Queries are const yet create it and move its
// sweep, so calls on one polygon must not overlap.
TPolyRingScanner& TQMVAreaPoly::Scanner() const
{
    if (!fScanner)
        fScanner = std::make_unique<TPolyRingScanner>(Vertices());
    return *fScanner;
}

// Measures between the converted points, or between the points as given when there is no
// conversion.
double CoordinateDistance(const TOnMakeRXYReal& toReal, const TQMVRealPoint& A, const TQMVRealPoint& B,
                          void* Sender)
{
    if (!toReal)
        return RealDistance(A, B);
    RXYCoord a, b;
    toReal(A, a, Sender);
    toReal(B, b, Sender);
    return std::hypot(b.X - a.X, b.Y - a.Y);
}
