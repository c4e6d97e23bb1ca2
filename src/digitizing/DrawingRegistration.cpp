/*
 * Works out how a sheet lies on the tablet and converts tablet points with the result.
 * RegisterDrawing sets the header's Origin, Skew and Shrink from three corners, AlignDrawing
 * corrects the same three values for a further sheet, and TabletToDrawing reads them. A coordinate
 * of -1 marks an origin or alignment point as not set. The diagonal kept from the first
 * registration gives later ones their shrink.
 */
#include "digitizing/DrawingRegistration.h"

#include <cmath>

namespace gv::tablet {

namespace {

double angleOf(const TQMVRealPoint& from, const TQMVRealPoint& to) { return std::atan2(to.Y - from.Y, to.X - from.X); }

constexpr std::int32_t Metric = 2;
// Tablet axis units.
constexpr std::int32_t Inches = 1;
constexpr std::int32_t Centimetres = 2;

} // namespace

double PointDistance(const TQMVRealPoint& A, const TQMVRealPoint& B) { return std::hypot(B.X - A.X, B.Y - A.Y); }

std::int32_t ScaleTabletCoordinate(std::int32_t coordinate, std::int32_t resolution)
{
    // The product is formed in double because it can exceed 32 bits. Coordinate 12345 at
    // resolution 300 gives 3703.5, which becomes 3704.
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(coordinate) * resolution / 1000.0));
}

double TabletFactor(std::int32_t projectUnits, std::int32_t tabletAxisUnits)
{
    if (projectUnits != Metric && tabletAxisUnits == Centimetres)
        return 0.3937;
    if (projectUnits == Metric && tabletAxisUnits == Inches)
        return 2.54;
    return 1.0;
}

bool IsPositioned(const THeaderInfo& header)
{
    return header.Shrink != 0.0 && header.Origin.X != -1.0 && header.Origin.Y != -1.0;
}

bool IsAligned(const THeaderInfo_GV& info) { return info.AlignPoint0.X != -1.0 && info.AlignPoint0.Y != -1.0; }

TQMVRealPoint TabletToDrawing(const THeaderInfo& header, const TQMVRealPoint& tablet)
{
    const double d = PointDistance(tablet, header.Origin) * header.Shrink;
    const double alpha = angleOf(header.Origin, tablet) + header.Skew;
    // With Origin (100, 100), Shrink 2, Skew 0 and DrawingExtent.Y 500, tablet point (103, 104)
    // has d = 10 and comes out as (6, 492).
    return RealPoint(std::nearbyint(d * std::cos(alpha)), header.DrawingExtent.Y - std::nearbyint(d * std::sin(alpha)));
}

RegisterResult RegisterDrawing(THeaderInfo& header, const TQMVRealPoint& UL, const TQMVRealPoint& LL,
                               const TQMVRealPoint& LR)
{
    const double diagonal = PointDistance(UL, LR);
    const double height = PointDistance(UL, LL);
    const double width = PointDistance(LL, LR);
    // Tested before the first write to the header; a zero diagonal would otherwise make Shrink
    // infinite.
    if (diagonal == 0.0 || height == 0.0 || width == 0.0)
        return RegisterResult::Refused;
    header.Origin = LL;
    // The left border's lean from the tablet's Y axis, positive when the top
    // leans right; atan2 also takes a border lying along the X axis.
    header.Skew = std::atan2(UL.X - LL.X, UL.Y - LL.Y);
    if (header.OriginalDistance != 0.0) {
        // A first diagonal of 500 digitized again as 250 gives Shrink 2, so the smaller copy
        // yields the same drawing coordinates.
        header.Shrink = header.OriginalDistance / diagonal;
        return RegisterResult::Registered;
    }
    header.Shrink = 1.0;
    header.OriginalDistance = diagonal;
    // The extent is a whole number greater than the measured length: 300.7 and 300.0 both become
    // 301.
    header.DrawingExtent = RealPoint(std::trunc(width) + 1, std::trunc(height) + 1);
    header.DrawingOrigin = header.Origin;
    header.GridOffsetX = 0.0;
    header.GridOffsetY = 0.0;
    return RegisterResult::FirstPositioned;
}

AlignResult AlignDrawing(THeaderInfo& header, THeaderInfo_GV& info, const TQMVRealPoint& P0, const TQMVRealPoint& P1)
{
    if (P0.Y == P1.Y)
        return AlignResult::HorizontalLine;
    const double d1 = PointDistance(P0, P1);
    AlignResult result = AlignResult::Recorded;
    const TQMVRealPoint A0 = info.AlignPoint0;
    const TQMVRealPoint A1 = info.AlignPoint1;
    const double d2 = PointDistance(A0, A1);
    // Stored points that coincide have no direction to compare, so the new points are then merely
    // recorded.
    if (IsAligned(info) && d2 != 0.0) {
        // The same two drawing points must come out of both sheets: the
        // shrink grows as the sheet's points lie closer together, and the
        // rotation turns the stored line onto the new one.
        const double oldShrink = header.Shrink;
        const double turn = angleOf(A0, A1) - angleOf(P0, P1);
        header.Shrink = oldShrink * d2 / d1;
        header.Skew += turn;
        // The origin lies from P0 as it lay from A0, turned and rescaled.
        const double d3 = PointDistance(A0, header.Origin) * oldShrink / header.Shrink;
        const double phi = angleOf(header.Origin, A0) - turn;
        // Take Shrink 1, Origin (0, 0), stored points (10, 10) and (10, 30), new points (20, 10)
        // and (20, 20). Shrink becomes 2, turn is 0 and Origin moves to (15, 5), so the new first
        // point still lies 10 drawing units from the origin on both axes.
        header.Origin = RealPoint(P0.X - d3 * std::cos(phi), P0.Y - d3 * std::sin(phi));
        result = AlignResult::Aligned;
    }
    // Stored in both cases, so the next sheet is aligned against this one.
    info.AlignPoint0 = P0;
    info.AlignPoint1 = P1;
    return result;
}

void ResetAlignment(THeaderInfo_GV& info)
{
    info.AlignPoint0 = RealPoint(-1, -1);
    info.AlignPoint1 = RealPoint(-1, -1);
}

DigitizedScale ScaleFromPoints(std::int32_t units, double distance, const TQMVRealPoint& P0, const TQMVRealPoint& P1,
                               double tabletFactor, std::int32_t resolution)
{
    DigitizedScale scale;
    const double paper = resolution > 0 ? tabletFactor * PointDistance(P0, P1) / resolution : 0.0;
    // Written as negated comparisons so that NaN is refused too.
    if (!(paper > 0.0) || !(distance > 0.0) || !std::isfinite(distance))
        return scale;
    // Points 2 inches apart for 100 feet give 100 / 2 * 12 = 600; 5 centimetres for 50 metres give
    // 1000.
    scale.factor = distance / paper * (units == Metric ? 100.0 : 12.0);
    std::int32_t row = -1;
    scale.name = GetScaleName(units, scale.factor, row);
    scale.valid = true;
    return scale;
}

} // namespace gv::tablet
