/*
 * Moves an area's outline sideways by its overcut, measures the moved ring and turns layer depths
 * into volumes. LoadAreaPolyReal drives the work: it cleans the corners, computes the plain area,
 * then either builds the ring through CreatePolyOffset or, while Calculating, reads the stored
 * one, and finally writes areas and volumes back. CalculateBackfill is a separate step that needs
 * the outline already in the record and a grid factor other than 0. The point tests choose their
 * ring by TestsOffsetRing and share one scanner, which must be dropped whenever the offset ring
 * changes.
 */
#include "geometry/QMVPolyOffset.h"

#include "geometry/GKernel.h"
#include "platform/core/IUserInterface.h"
#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

double Sign(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

// Takes off one turn at most, which is enough for BuildOffsetRing: it adds a quarter turn to an
// atan2 result.
double WrapAngle(double a)
{
    if (a > Pi)
        a -= 2 * Pi;
    else if (a < -Pi)
        a += 2 * Pi;
    return a;
}

// Cubic project units to the stored volume units.
double ToVolumeUnits(double v, std::int32_t units, std::int32_t metricUnits)
{
    if (units != 2)
        return v / 27.0;
    if (metricUnits == 0)
        return v / 1000.0;
    return v;
}

} // namespace

double TAreaRecord::LayerDepth() const
{
    double d = 0;
    for (const TAreaLayer& l : Layers)
        d += l.Depth;
    return Negative ? -d : d;
}

TQMVPolyOffset::TQMVPolyOffset() = default;
TQMVPolyOffset::~TQMVPolyOffset() = default;

void TQMVPolyOffset::setGridFactor(double v)
{
    fGridFactor = v;
    if (v == 0)
        throw e_AreaCalcException("Grid factor is 0. Unable to calculate offset areas and perimeters.");
}

void TQMVPolyOffset::SetPolyCount(std::int32_t count)
{
    // A count of 0 leaves both rings as they are. An equal count returns early only while an
    // outline exists, so an area that gains an overcut at the same count still gets one allocated.
    if ((count == PolyCount() && !fPolyOffset.empty()) || count == 0)
        return;
    fPolyOffset.clear();
    TQMVAreaPoly::SetPolyCount(count);
    // One place more than the count holds the closing vertex. fUsesOffset must be set before this
    // call, as LoadAreaPolyReal does.
    if (fUsesOffset && count > 0)
        fPolyOffset.assign(static_cast<std::size_t>(std::min(count, MaxPolyPoints)) + 1, TPolyPoint{});
    OffsetChanged();
}

void TQMVPolyOffset::initialize()
{
    TQMVAreaPoly::initialize();
    fPolyOffset.clear();
    OffsetChanged();
}

void TQMVPolyOffset::LoadAreaPolyReal(TAreaRecord& theRecord, double ProjWidth, double ProjHeight)
{
    if (fBusy)
        return;
    fBusy = true;
    gv::ScopeGuard notBusy([this] { fBusy = false; });
    setArea(0);
    setPerimeter(0);
    fOffsetArea = 0;
    fOffsetPerimeter = 0;
    fNegative = theRecord.Negative;
    fOffset = theRecord.Offset;
    fType = theRecord.Type;
    fUsesOffset = theRecord.UsesOffset();
    SetPolyCount(static_cast<std::int32_t>(theRecord.Corners.size()));

    // The corners, cleaned as every polygon load cleans them.
    fPolyNo = theRecord.Poly_No;
    setPolyName(theRecord.Name);
    setParentIdx(-1);
    const auto& corners = theRecord.Corners;
    const TAreaVertex first = corners.empty() ? TAreaVertex{} : corners.front();
    const TQMVRealPoint firstPoint{first.X, first.Y};
    BeginLoad(ProjWidth, ProjHeight, firstPoint);
    if (!corners.empty()) {
        for (std::size_t i = 0; i < corners.size(); ++i)
            AddSourceVertex(i, corners[i].X, corners[i].Y, corners[i].Elevation);
        const TAreaVertex& last = corners.back();
        FinishLoad(firstPoint, first.Elevation, first.X == last.X && first.Y == last.Y);
    }
    // The cleaned ring goes back as the corners it kept, to the last digit:
    // a ring that needed no cleaning comes back unchanged.
    if (!Calculating() && !KeptEverySourcePoint(corners.size())) {
        std::vector<TAreaVertex> kept;
        kept.reserve(KeptSource().size());
        for (const std::size_t i : KeptSource())
            kept.push_back(corners[i]);
        theRecord.Corners = std::move(kept);
    }
    // CreatePolyOffset compares its ring with this area to tell outward from inward, so the area
    // must be known first.
    CalcArea();

    bool fromRecord = false;
    if (fUsesOffset) {
        // While Calculating, the record's figures are taken as already scaled by AdjFactor;
        // fromRecord keeps UpdateAreaRecord from scaling them again.
        if (Calculating()) {
            LoadOffsetFromTable(theRecord);
            setArea(theRecord.Area);
            setPerimeter(theRecord.Perimeter);
            fOffsetArea = theRecord.OffsetArea;
            fOffsetPerimeter = theRecord.OffsetPerimeter;
            fromRecord = true;
        } else {
            CreatePolyOffset();
            const std::size_t n = std::min(fPolyOffset.size(), static_cast<std::size_t>(PolyCount()));
            theRecord.OffsetCorners = ToDrawing(std::span<const TPolyPoint>(fPolyOffset.data(), n));
        }
    }
    UpdateAreaRecord(theRecord, fromRecord);
}

std::vector<TAreaVertex> TQMVPolyOffset::ToDrawing(std::span<const TPolyPoint> ring) const
{
    std::vector<TAreaVertex> out;
    out.reserve(ring.size());
    for (const TPolyPoint& p : ring) {
        const double x = p.Point.X * TicsPerGrid() - CalculationOffset().X;
        const double y = CADCoordinates() ? CADOriginY() - p.Point.Y * TicsPerGrid()
                                          : p.Point.Y * TicsPerGrid() - CalculationOffset().Y;
        out.push_back(TAreaVertex{x, y, p.Elevation});
    }
    return out;
}

void TQMVPolyOffset::LoadOffsetFromTable(const TAreaRecord& theRecord)
{
    // The outline keeps its own count: a stored outline whose length differs
    // from the cleaned corners must not resize the corner ring.
    fPolyOffset.clear();
    for (const TAreaVertex& v : theRecord.OffsetCorners) {
        const double x = (v.X + CalculationOffset().X) / TicsPerGrid();
        const double y = CADCoordinates() ? (CADOriginY() - v.Y) / TicsPerGrid()
                                          : (v.Y + CalculationOffset().Y) / TicsPerGrid();
        fPolyOffset.push_back(TPolyPoint{TQMVRealPoint{x, y}, v.Elevation});
    }
    OffsetChanged();
}

void TQMVPolyOffset::UpdateAreaRecord(TAreaRecord& theRecord, bool fromRecord)
{
    // Areas scale with the square of the length factor: a factor of 2 turns an area of 50 into
    // 200, and a layer 0.5 deep then has 100 before ToVolumeUnits.
    const double adj2 = AdjFactor() * AdjFactor();
    const double area = fromRecord ? Area() : Area() * adj2;
    const double offsetArea = fromRecord ? fOffsetArea : fOffsetArea * adj2;
    double depthSum = 0;
    for (TAreaLayer& layer : theRecord.Layers) {
        if (layer.Backfill)
            continue;
        depthSum += layer.Depth;
        double volume;
        if (fUsesOffset && layer.IncludeOffset)
            volume = layer.Depth * offsetArea;
        else
            volume = fNegative ? -layer.Depth * area : layer.Depth * area;
        volume = ToVolumeUnits(volume, Units(), fMetric_Units);
        if (volume != layer.Volume)
            layer.Volume = volume;
    }
    theRecord.Depth = depthSum;
    theRecord.Area = area;
    theRecord.Perimeter = fromRecord ? Perimeter() : Perimeter() * AdjFactor();
    theRecord.OffsetArea = offsetArea;
    theRecord.OffsetPerimeter = fromRecord ? fOffsetPerimeter : fOffsetPerimeter * AdjFactor();
}

// Describes the endless line through an edge, with its direction. For vertical and horizontal
// edges Slope holds just the sign of the direction, not a gradient, so Intersect works with MidX
// or MidY for them.
TQMVPolyOffset::EdgeLine TQMVPolyOffset::MakeEdgeLine(const TQMVRealPoint& P, const TQMVRealPoint& Q)
{
    EdgeLine l;
    const double dx = Q.X - P.X;
    const double dy = Q.Y - P.Y;
    l.MidX = (P.X + Q.X) / 2;
    l.MidY = (P.Y + Q.Y) / 2;
    l.Vertical = dx == 0;
    l.Horizontal = dy == 0;
    l.Angle = l.Vertical ? (dy > 0 ? Pi / 2 : -Pi / 2) : std::atan2(dy, dx);
    if (l.Vertical) {
        l.Slope = Sign(dy);
    } else if (l.Horizontal) {
        l.Slope = Sign(dx);
        l.Intercept = l.MidY;
    } else {
        l.Slope = dy / dx;
        l.Intercept = l.MidY - l.Slope * l.MidX;
    }
    return l;
}

// The corner between two moved edge lines. Lines that run in opposite
// directions (a spike, or a corner that doubles back) never meet: the ring
// then goes round the tip, at the overcut's distance beyond the corner.
TQMVRealPoint TQMVPolyOffset::Intersect(const EdgeLine& L1, const EdgeLine& L2,
                                        const TQMVRealPoint& corner, double d)
{
    const TQMVRealPoint between{(L1.MidX + L2.MidX) / 2, (L1.MidY + L2.MidY) / 2};
    // Edges that run on straight move onto one line, where the point halfway between their
    // midpoints also lies: edges from 0 to 4 and 4 to 10 along X have midpoints 2 and 7 and give
    // 4.5.
    if (L1.Angle == L2.Angle)
        return between;
    const bool plain1 = !L1.Vertical && !L1.Horizontal;
    const bool plain2 = !L2.Vertical && !L2.Horizontal;
    const bool opposite = (L1.Vertical && L2.Vertical) || (L1.Horizontal && L2.Horizontal) ||
                          (plain1 && plain2 && L1.Slope == L2.Slope);
    if (opposite)
        return TQMVRealPoint{corner.X + d * std::cos(L1.Angle), corner.Y + d * std::sin(L1.Angle)};
    double x, y;
    if (L1.Horizontal) {
        y = L1.MidY;
        x = L2.Vertical ? L2.MidX : (y - L2.Intercept) / L2.Slope;
    } else if (L2.Horizontal) {
        y = L2.MidY;
        x = L1.Vertical ? L1.MidX : (y - L1.Intercept) / L1.Slope;
    } else if (L1.Vertical) {
        x = L1.MidX;
        y = x * L2.Slope + L2.Intercept;
    } else {
        // This is (b2 - b1) / (m1 - m2), divided through by m1: y = x and y = -x + 4 give 4 / 1 /
        // (1 + 1) = 2. Slopes that differ by a rounding step can still lead to a division by 0,
        // which the finite test below catches.
        x = L2.Vertical ? L2.MidX : (L2.Intercept - L1.Intercept) / L1.Slope / (1 - L2.Slope / L1.Slope);
        y = x * L1.Slope + L1.Intercept;
    }
    // Lines all but parallel can meet beyond any number.
    if (!std::isfinite(x) || !std::isfinite(y))
        return between;
    return TQMVRealPoint{x, y};
}

// Moves each edge along its normal and puts the corners where neighbouring edges meet. Right is
// seen along the edge with Y pointing up. For a counter-clockwise square of side 10 at the origin
// and d = 1, the bottom edge moves to Y = -1 and the right one to X = 11, so corner (10, 0)
// becomes (11, -1).
void TQMVPolyOffset::BuildOffsetRing(bool rightSide, double d)
{
    const auto ring = Vertices();
    const std::size_t n = ring.size();
    fPolyOffset.assign(n, TPolyPoint{});
    OffsetChanged();
    if (n < 3)
        return;
    std::vector<EdgeLine> lines(n);
    for (std::size_t i = 1; i < n; ++i) {
        const TQMVRealPoint& P = ring[i - 1].Point;
        const TQMVRealPoint& Q = ring[i].Point;
        EdgeLine l = MakeEdgeLine(P, Q);
        double normal;
        if (l.Vertical) {
            const bool up = Q.Y - P.Y >= 0;
            normal = (up == rightSide) ? 0.0 : Pi;
        } else if (l.Horizontal) {
            const bool forward = Q.X - P.X >= 0;
            normal = (forward == rightSide) ? -Pi / 2 : Pi / 2;
        } else {
            normal = WrapAngle(l.Angle + (rightSide ? -Pi / 2 : Pi / 2));
        }
        l.MidX += d * std::cos(normal);
        l.MidY += d * std::sin(normal);
        // Moving the edge changes its intercept. For a horizontal line the value has no meaning,
        // as its Slope is a sign, but Intersect does not read it there.
        if (!l.Vertical)
            l.Intercept = l.MidY - l.Slope * l.MidX;
        lines[i - 1] = l;
    }
    // The first edge follows the last one again, so the closing corner n - 1 finds both its edges;
    // vertex 0 is then copied from it.
    lines[n - 1] = lines[0];
    for (std::size_t i = 1; i < n; ++i) {
        fPolyOffset[i].Point = Intersect(lines[i - 1], lines[i], ring[i].Point, d);
        fPolyOffset[i].Elevation = ring[i].Elevation;
    }
    fPolyOffset[0] = fPolyOffset[n - 1];
    fPolyOffset[0].Elevation = ring[0].Elevation;
}

void TQMVPolyOffset::CreatePolyOffset()
{
    // The overcut on the site back to polygon units by the project's one
    // length rule: the coordinate answer's tablet factor times AdjFactor.
    const double realPerUnit = CoordinateDistance(OnMakeRXYReal, {0, 0}, {1, 0}, this) * AdjFactor();
    if (realPerUnit == 0)
        throw e_AreaCalcException("Scale adjustment is 0. Unable to calculate offset areas and perimeters.");
    const double d = fOffset / realPerUnit / TicsPerGrid();
    fOffsetArea = 0;
    fOffsetPerimeter = 0;
    BuildOffsetRing(true, d);
    if (fPolyOffset.size() < 3)
        return;
    const TGeomStatus status = CalcAreaAndPerimeter(fPolyOffset, fOffsetArea, fOffsetPerimeter);
    if (!status.ok())
        return;
    // The ring's direction is not known, so the right side is tried first and judged by its area.
    // A clockwise square of area 100 shrinks to 64 with d = 1, which fails unless the area is
    // negative, and the left side gives 144. The negated comparisons also send equal areas and NaN
    // to the other side.
    const bool wrongSide = fNegative ? !(fOffsetArea < Area()) : !(fOffsetArea > Area());
    if (wrongSide) {
        BuildOffsetRing(false, d);
        (void)CalcAreaAndPerimeter(fPolyOffset, fOffsetArea, fOffsetPerimeter);
    }
}

// Volume of one slice of the band, width times length times height: width 2, length 5, bottom 100
// and top 103 give 30. Surface areas use the top passed in; other types ask the elevation event at
// the slice's middle, with 0 as the value if the event sets none.
double TQMVPolyOffset::BackfillSlice(const TAreaRecord& rec, double bottom, double top,
                                     const TQMVRealPoint& A, const TQMVRealPoint& B, bool& warned)
{
    const double length = CoordinateDistance(OnMakeRXYReal, A, B, this) * AdjFactor();
    if (rec.Type != at_Surface) {
        std::int32_t col = 1, row = 1;
        OnXYtoColRow((A.X + B.X) / 2, (A.Y + B.Y) / 2, col, row, this);
        top = 0;
        OnGetElevation(col, row, true, top, this);
    }
    const double v = rec.Offset * length * (top - bottom);
    if (v >= 0)
        return v;
    // warned is shared by the slices of one calculation, so the message shows once at most. A
    // slice with a negative volume counts as 0 and takes nothing off the others.
    if (!warned && UserInterface) {
        gv::showMessage(*UserInterface, gv::MsgIcon::Warning, "Negative Backfill",
                        "Negative backfill was detected at Area " + std::to_string(rec.Poly_No) +
                            " - " + rec.Name + ". Press F1 for more information.",
                        gv::MsgButton::Ok, gv::MsgButton::None, 2160);
    }
    warned = true;
    return 0;
}

void TQMVPolyOffset::CalculateBackfill(TAreaRecord& theRecord)
{
    // Old backfill goes even when the overcut is no longer used, so a new calculation neither
    // stacks layers nor leaves a stale one.
    std::erase_if(theRecord.Layers, [](const TAreaLayer& l) { return l.Backfill; });
    if (!theRecord.UsesOffset())
        return;
    if (fGridFactor == 0)
        throw e_AreaCalcException("Grid factor is 0. Unable to calculate offset areas and perimeters.");
    // Adds up the layers that do not extend into the overcut band. This depth sets the bottom of
    // the backfill: elevations of 100 at both ends of an edge and k = 1.5 put it at 98.5.
    double k = 0;
    for (const TAreaLayer& l : theRecord.Layers)
        if (!l.IncludeOffset)
            k += l.Depth;
    const auto& outline = theRecord.OffsetCorners;
    const auto& corners = theRecord.Corners;
    const std::size_t pairs = std::min(outline.size(), corners.size());
    double total = 0;
    bool warned = false;
    if (pairs > 0) {
        // Lengths are taken along the middle of the band, halfway between outline and corner.
        auto mid = [&](std::size_t j) {
            return TQMVRealPoint{(outline[j].X + corners[j].X) / 2, (outline[j].Y + corners[j].Y) / 2};
        };
        TQMVRealPoint M0 = mid(0);
        double e0 = outline[0].Elevation;
        for (std::size_t j = 1; j < pairs; ++j) {
            const TQMVRealPoint M1 = mid(j);
            const double e1 = outline[j].Elevation;
            const double bottom = (e0 + e1) / 2 - k;
            const double length = RealDistance(M0, M1);
            // A grid holds at most some hundred thousand steps across: an edge
            // from a stray corner far beyond it is cut into no more slices
            // than that, or the walk would take hours.
            constexpr double kMostSlices = 1 << 20;
            // A length of 12.4 with a grid factor of 5 gives 2.48 steps, so 2 slices of 6.2.
            const double steps = length / fGridFactor;
            std::int32_t n = std::isfinite(steps) && steps > kMostSlices ? static_cast<std::int32_t>(kMostSlices)
                                                                          : RoundToInt32(steps);
            // An edge shorter than half a step is still part of the band.
            if (n == 0 && length > 0)
                n = 1;
            for (std::int32_t w = 0; w < n; ++w) {
                // Both ends come from the index, not from a running sum, so a slice starts exactly
                // where the one before it ended.
                const double t0 = static_cast<double>(w) / n;
                const double t1 = static_cast<double>(w + 1) / n;
                const TQMVRealPoint A{M0.X + (M1.X - M0.X) * t0, M0.Y + (M1.Y - M0.Y) * t0};
                const TQMVRealPoint B{M0.X + (M1.X - M0.X) * t1, M0.Y + (M1.Y - M0.Y) * t1};
                total += BackfillSlice(theRecord, bottom, e1, A, B, warned);
            }
            M0 = M1;
            e0 = e1;
        }
    }
    TAreaLayer backfill;
    backfill.Backfill = true;
    backfill.Volume = ToVolumeUnits(total, Units(), fMetric_Units);
    backfill.Material = "Backfill";
    theRecord.Layers.push_back(backfill);
}

// Built at the first query after a change; OffsetChanged drops it so that it cannot answer for an
// earlier ring.
TPolyRingScanner& TQMVPolyOffset::OffsetScanner() const
{
    if (!fOffsetScanner)
        fOffsetScanner = std::make_unique<TPolyRingScanner>(fPolyOffset);
    return *fOffsetScanner;
}

std::span<const TPolyPoint> TQMVPolyOffset::TestedRing() const
{
    // Must pick the same ring as the point tests below, or callers would work with a different
    // outline from the one being tested.
    if (TestsOffsetRing())
        return fPolyOffset;
    if (PolyCount() < 3)
        return {};
    return Vertices();
}

bool TQMVPolyOffset::PointInPolyReal(const TQMVRealPoint& p0) const
{
    if (!TestsOffsetRing())
        return TQMVAreaPoly::PointInPolyReal(p0);
    return OffsetScanner().Contains(p0);
}

bool TQMVPolyOffset::PointInPoly(const TXYPoint& p0) const
{
    return PointInPolyReal(TQMVRealPoint{static_cast<double>(p0.X), static_cast<double>(p0.Y)});
}

void TQMVPolyOffset::PointInPolyRow(std::int32_t Row, std::int32_t Col0, std::int32_t Col1,
                                    std::uint8_t* Inside) const
{
    if (!TestsOffsetRing()) {
        TQMVAreaPoly::PointInPolyRow(Row, Col0, Col1, Inside);
        return;
    }
    OffsetScanner().ScanRow(Row, Col0, Col1, Inside);
}

TNodeRange TQMVPolyOffset::InsideNodeRange() const
{
    // Makes the same choice of ring as PointInPolyRow; if the two differed, a caller that scans
    // just this range could miss inside nodes.
    if (!TestsOffsetRing())
        return TQMVAreaPoly::InsideNodeRange();
    return OffsetScanner().InsideNodes();
}
