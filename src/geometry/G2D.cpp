/*
 * Solves small plane-geometry problems: directions, quadrants, lines, distances, incentres,
 * circles and polygon areas. A routine that can fail clears the shared error code, works, then
 * leaves through Fail, Done or Status, which put that code in its result. Directions go through a
 * pseudo-angle first, which PseudoAngleToAngle turns into degrees or radians. CircleEquation
 * builds on IntBisectTriangle and DistPntLine, and DistPntLine on LineEquation, so the error code
 * and the normalise and absolute-distance flags set in one routine reach the others.
 */
#include "geometry/G2D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Records the code module-wide and in the result, so GetGeomError() and the caller's object agree.
template <typename T>
TGeomResult<T> Fail(std::uint8_t code, T value)
{
    SetGeomError(code);
    return TGeomResult<T>(value, code);
}

// Takes the code from the module state instead of assuming 0, which is right only because the
// routines clear it on entry.
template <typename T>
TGeomResult<T> Done(T value)
{
    return TGeomResult<T>(value, GetGeomError());
}

TGeomStatus Status() { return TGeomStatus(GetGeomError()); }

// Axes belong to a fixed neighbour: +X, +Y and the zero vector give 1, -X gives 2 and -Y gives 4.
std::int32_t QuadrantOfVector(double x, double y)
{
    if (x >= 0 && y >= 0)
        return 1;
    if (x < 0 && y >= 0)
        return 2;
    if (x < 0 && y < 0)
        return 3;
    return 4;
}

// The tangent of half the angle whose tangent is m.
double HalfTangent(double m)
{
    // The formula below would divide 0 by 0 here.
    if (m == 0)
        return 0.0;
    return (std::hypot(m, 1.0) - 1.0) / m;
}

// Quadrant of an angle by its period (360 or 2 pi).
std::int32_t QuadrantOfAngle(double value, double fullTurn)
{
    // Boundaries count to the lower quadrant: 90 degrees gives 1 and 180 gives 2. A full turn or
    // more is reduced first, so 450 becomes 90 and gives 1.
    if (value >= fullTurn)
        value = std::fmod(value, fullTurn);
    if (value <= fullTurn / 4)
        return 1;
    if (value <= fullTurn / 2)
        return 2;
    if (value <= fullTurn * 3 / 4)
        return 3;
    return 4;
}

} // namespace

void MidPoint(const TQMVRealPoint& P1, const TQMVRealPoint& P2, TQMVRealPoint& M)
{
    // Steps half the distance from a towards b and so never forms a + b. From 10 to 4 the half is
    // 3, giving 10 - 3 = 7.
    auto mid = [](double a, double b) {
        const double half = std::fabs(b - a) / 2;
        return b >= a ? a + half : a - half;
    };
    M.X = mid(P1.X, P2.X);
    M.Y = mid(P1.Y, P2.Y);
}

TGeomResult<double> PseudoAngleToAngle(std::uint8_t Kind, double p)
{
    SetGeomError(geNoError);
    // Zero is answered before Kind is looked at, so it succeeds with any Kind.
    if (p <= 0) {
        if (p == 0)
            return Done(0.0);
        return Fail(geNegativeValue, 0.0);
    }
    if (Kind != 0 && Kind != 1)
        return Fail(geKindOutOfRange, 0.0);
    // Written as a negation so that NaN is refused too.
    if (!(p < 4))
        return Fail(geValueOutOfRange, 0.0);
    // The whole part counts quarter turns and the fraction is the tangent of half the angle within
    // the quarter. For p = 2.41421, q is 2 and 2 * atan(0.41421) is 45 degrees, giving 225.
    const double q = std::trunc(p);
    const double inQuadrant = 2 * std::atan(p - q);
    if (Kind == 0)
        return Done(RadToDeg(inQuadrant) + 90 * q);
    return Done(inQuadrant + q * std::numbers::pi / 2);
}

TGeomResult<double> VectorDirection(std::uint8_t Kind, const TQMVRealPoint& P1,
                                    const TQMVRealPoint& P2)
{
    SetGeomError(geNoError);
    const double dx = P2.X - P1.X;
    const double dy = P2.Y - P1.Y;
    if (GeomIsZero(dx) && GeomIsZero(dy))
        return Fail(geCoincidentPoints, 0.0);

    // Each quadrant measures from its starting axis, so the ratio is not negative and its half
    // tangent lies between 0 and 1. The vector (-1, 1) gives 1 + 0.41421, which becomes 135
    // degrees. Vectors on the +Y and -X axes take the fixed values 1 and 2, as their ratio would
    // divide by zero.
    double p = 0;
    switch (QuadrantOfVector(dx, dy)) {
    case 1:
        p = dx > 0 ? HalfTangent(dy / dx) : 1.0;
        break;
    case 2:
        p = dy > 0 ? 1 + HalfTangent(-dx / dy) : 2.0;
        break;
    case 3:
        p = dx < 0 ? 2 + HalfTangent(dy / dx) : 3.0;
        break;
    default:
        p = dy < 0 ? 3 + HalfTangent(-dx / dy) : 0.0;
        break;
    }
    switch (Kind) {
    case 0:
        return Done(p);
    case 1:
        return PseudoAngleToAngle(0, p);
    case 2:
        return PseudoAngleToAngle(1, p);
    default:
        return Fail(geKindOutOfRange, 0.0);
    }
}

TGeomResult<std::int32_t> Quadrant(std::uint8_t Kind, const TQMVRealPoint& V, double Value)
{
    SetGeomError(geNoError);
    switch (Kind) {
    case 0:
        return Done(QuadrantOfVector(V.X, V.Y));
    case 1: {
        // The whole part of a pseudo-angle is the quadrant less one: 2.4 gives 3.
        const double q = std::trunc(Value);
        if (q >= 0 && q <= 3)
            return Done(static_cast<std::int32_t>(q) + 1);
        return Fail<std::int32_t>(geValueOutOfRange, 0);
    }
    case 2:
    case 3:
        if (Value < 0)
            return Fail<std::int32_t>(geNegativeValue, 0);
        return Done(QuadrantOfAngle(Value, Kind == 2 ? 360.0 : 2 * std::numbers::pi));
    default:
        return Fail<std::int32_t>(geKindOutOfRange, 0);
    }
}

TGeomStatus LineEquation(std::uint8_t Kind, const TQMVRealPoint& P1, const TQMVRealPoint& P2,
                         TGeomLinePD& LinePD, TGeomLineCoef& LineCoef)
{
    SetGeomError(geNoError);
    if (PointsEqual(P1, P2)) {
        SetGeomError(geCoincidentPoints);
        return Status();
    }
    // The direction runs from P2 to P1, which settles the signs of both forms. For P1 = (0, 0) and
    // P2 = (4, 0) without normalising, A = 0, B = -4 and C = 0, so points to the left of P1 -> P2
    // give negative values.
    const double dx = P1.X - P2.X;
    const double dy = P1.Y - P2.Y;
    // Scaling makes A, B or DX, DY a unit vector. The coincident-point test above keeps the root
    // from being zero.
    const double s = GetGeomNormalize() ? 1 / std::sqrt(SumOfSquares(dx, dy)) : 1.0;
    switch (Kind) {
    case 0:
        LineCoef.A = -dy * s;
        LineCoef.B = dx * s;
        LineCoef.C = s * (P2.X * P1.Y - P1.X * P2.Y);
        break;
    case 1:
        LinePD.X = P1.X;
        LinePD.Y = P1.Y;
        LinePD.DX = dx * s;
        LinePD.DY = dy * s;
        break;
    default:
        SetGeomError(geKindOutOfRange);
        break;
    }
    return Status();
}

TGeomResult<double> DistPntLine(std::uint8_t Kind, const TQMVRealPoint& Pt,
                                const TQMVRealPoint& P1, const TQMVRealPoint& P2,
                                const TGeomLineCoef& LineCoef, const TGeomLinePD& LinePD)
{
    SetGeomError(geNoError);
    double d = 0;
    switch (Kind) {
    case 0:
        d = LineCoef.A * Pt.X + LineCoef.B * Pt.Y + LineCoef.C;
        break;
    case 1: {
        const double u = LinePD.DX;
        const double v = LinePD.DY;
        if (GeomIsZero(SumOfSquares(u, v)))
            return Fail(geZeroDirection, 1.0);
        // Divides by the length of the direction itself, so the result does not depend on the
        // normalise flag.
        d = std::fabs(v * (Pt.X - LinePD.X) - u * (Pt.Y - LinePD.Y)) /
            std::sqrt(SumOfSquares(u, v));
        break;
    }
    case 2: {
        if (PointsEqual(P1, P2))
            return Fail(geCoincidentPoints, 1.0);
        TGeomLinePD unusedPD;
        TGeomLineCoef coef;
        // The coefficients follow the current normalise flag, so a caller that needs a real length
        // sets it first, as CircleEquation does.
        if (!LineEquation(0, P1, P2, unusedPD, coef))
            return Fail(GetGeomError(), 1.0);
        d = coef.A * Pt.X + coef.B * Pt.Y + coef.C;
        break;
    }
    default:
        return Fail(geKindOutOfRange, 1.0);
    }
    return Done(GetGeomAbsoluteDistance() ? std::fabs(d) : d);
}

TGeomStatus IntBisectTriangle(const TQMVRealPoint& P1, const TQMVRealPoint& P2,
                              const TQMVRealPoint& P3, TQMVRealPoint& Centre)
{
    SetGeomError(geNoError);
    // Each side is named after the corner opposite it, and the centre is the average of the
    // corners weighted by these lengths. For (0, 0), (4, 0), (0, 3) the sides are 5, 3, 4 and the
    // centre is (12 / 12, 12 / 12) = (1, 1).
    const double a = DistPntPnt(P2, P3);
    const double b = DistPntPnt(P3, P1);
    const double c = DistPntPnt(P1, P2);
    if (GeomNotZero(a) && GeomNotZero(b) && GeomNotZero(c)) {
        const double k = SafeReciprocal(a + b + c);
        Centre.X = (a * P1.X + b * P2.X + c * P3.X) * k;
        Centre.Y = (a * P1.Y + b * P2.Y + c * P3.Y) * k;
    } else {
        SetGeomError(geDegenerateTriangle);
    }
    return Status();
}

void CircleCoefficients(TGeomCircle& Circle)
{
    // Centre (1, 1) with radius 1 gives D = -2, E = -2, F = 1.
    Circle.D = -2 * Circle.X;
    Circle.E = -2 * Circle.Y;
    Circle.F = Circle.X * Circle.X + Circle.Y * Circle.Y - Circle.R * Circle.R;
}

TGeomStatus CircleEquation(std::uint8_t Kind, const TQMVRealPoint& P1, const TQMVRealPoint& P2,
                           const TQMVRealPoint& P3, TGeomCircle& Circle)
{
    // The radius of Kind 2 must not come out negative, so absolute distances are switched on for
    // the call and the caller's setting is kept for the end.
    const bool savedAbsolute = GetGeomAbsoluteDistance();
    SetGeomAbsoluteDistance();
    SetGeomError(geNoError);

    // Work goes into a copy, so a failure leaves the caller's circle untouched.
    TGeomCircle c = Circle;
    switch (Kind) {
    case 0:
        if (PointsEqual(P1, P2)) {
            SetGeomError(geNoCircle);
        } else {
            c.R = DistPntPnt(P1, P2) / 2;
            TQMVRealPoint m;
            MidPoint(P1, P2, m);
            c.X = m.X;
            c.Y = m.Y;
        }
        break;
    case 1: {
        // Measures from P1. det is twice the signed area of the triangle, so it is 0 when the
        // points lie on one line or coincide. For (0, 0), (4, 0), (0, 3) det is 12, the offset of
        // the centre (2, 1.5) and the radius 2.5.
        const double a = P2.X - P1.X;
        const double b = P2.Y - P1.Y;
        const double cx = P3.X - P1.X;
        const double d = P3.Y - P1.Y;
        const double det = d * a - cx * b;
        if (GeomIsZero(det)) {
            SetGeomError(geNoCircle);
        } else {
            const double k = SafeReciprocal(2 * det);
            const double s1 = SumOfSquares(a, b);
            const double s2 = SumOfSquares(cx, d);
            const double ux = (s1 * d - s2 * b) * k;
            const double uy = (s2 * a - s1 * cx) * k;
            c.R = std::sqrt(SumOfSquares(ux, uy));
            c.X = P1.X + ux;
            c.Y = P1.Y + uy;
        }
        break;
    }
    case 2: {
        TQMVRealPoint centre;
        if (IntBisectTriangle(P1, P2, P3, centre)) {
            // The inscribed radius is the distance from the centre to a side, which needs unit
            // coefficients. The flag remains set after the call.
            SetGeomNormalize();
            const auto r = DistPntLine(2, centre, P1, P2, TGeomLineCoef{}, TGeomLinePD{});
            if (r.ok()) {
                c.X = centre.X;
                c.Y = centre.Y;
                c.R = r.value();
            }
        }
        break;
    }
    case 3: {
        const double dx = P1.X - P2.X;
        const double dy = P1.Y - P2.Y;
        if (GeomIsZero(dx) && GeomIsZero(dy)) {
            SetGeomError(geNoCircle);
        } else if (!GeomEqual(dx, dy)) {
            SetGeomError(geBoxNotSquare);
        } else {
            c.X = P1.X + std::fabs(dx / 2);
            c.Y = P1.Y + std::fabs(dy / 2);
            c.R = std::fabs(dx / 2);
        }
        break;
    }
    default:
        SetGeomError(geKindOutOfRange);
        break;
    }

    // Written to the state directly because SetGeomAbsoluteDistance() can only switch the flag on.
    gkernel_detail::ModuleState().AbsoluteDistance = savedAbsolute;
    // Failures inside the nested routines show up here too, through the shared code.
    if (GetGeomError() == geNoError) {
        CircleCoefficients(c);
        Circle = c;
    }
    return Status();
}

TGeomResult<double> AreaPoly(std::span<const TQMVRealPoint> Points)
{
    SetGeomError(geNoError);
    const std::size_t n = Points.size();
    if (n < 3)
        return Fail(geTooFewPoints, 0.0);
    if (!PointsEqual(Points.front(), Points.back()))
        return Fail(geNotClosed, 0.0);

    // A local origin keeps the products small for rings far from (0, 0).
    double minX = Points[0].X;
    double minY = Points[0].Y;
    for (const auto& p : Points) {
        minX = std::min(minX, p.X);
        minY = std::min(minY, p.Y);
    }
    // Adds up, edge by edge, twice the area between the edge and the Y axis. A 4 by 3 rectangle
    // from (10, 10) gets -24 from its right side and 0 from the others, so the area is 12. The
    // absolute value at the end removes the direction of travel; loops running opposite ways
    // cancel each other.
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = Points[i];
        // The wrap from last to first adds nothing, because the two points are equal.
        const auto& b = Points[i + 1 < n ? i + 1 : 0];
        sum += ((a.X - minX) + (b.X - minX)) * ((a.Y - minY) - (b.Y - minY));
    }
    return Done(std::fabs(sum) / 2);
}
