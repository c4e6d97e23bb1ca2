#pragma once

// Plane-geometry routines on 64-bit floating point: angles, quadrants, lines,
// incentres, circles and polygon areas. Each routine that can fail clears the
// module-wide error code (GKernel.h) on entry, sets it on failure and hands it
// back in its result as well. Kinds are the 8-bit selectors of each routine.

#include "geometry/GKernel.h"

#include <cstdint>
#include <span>

// The midpoint of P1 and P2.
void MidPoint(const TQMVRealPoint& P1, const TQMVRealPoint& P2, TQMVRealPoint& M);

// A pseudo-angle p in [0, 4) as degrees (Kind 0) or radians (Kind 1).
// Codes: 1 kind, 19 p >= 4, 20 p negative.
TGeomResult<double> PseudoAngleToAngle(std::uint8_t Kind, double p);

// The direction of P1 -> P2 counter-clockwise from +X: Kind 0 pseudo-angle,
// 1 degrees, 2 radians. Codes: 1 kind, 2 P1 = P2.
TGeomResult<double> VectorDirection(std::uint8_t Kind, const TQMVRealPoint& P1,
                                    const TQMVRealPoint& P2);

// Quadrant 1 to 4 of the vector V (Kind 0) or of Value as a pseudo-angle
// (1), degrees (2) or radians (3). Codes: 1 kind, 19 pseudo-angle out of
// range, 20 negative angle.
TGeomResult<std::int32_t> Quadrant(std::uint8_t Kind, const TQMVRealPoint& V, double Value);

// The line through P1 and P2 as coefficients (Kind 0, into LineCoef) or point
// and direction (Kind 1, into LinePD). Codes: 1 kind, 2 P1 = P2.
TGeomStatus LineEquation(std::uint8_t Kind, const TQMVRealPoint& P1, const TQMVRealPoint& P2,
                         TGeomLinePD& LinePD, TGeomLineCoef& LineCoef);

// The distance of Pt from a line given by coefficients (Kind 0), point and
// direction (1) or two points (2); signed unless the absolute-distance flag
// is set. 1 on failure. Codes: 1 kind, 2 P1 = P2, 4 zero direction.
TGeomResult<double> DistPntLine(std::uint8_t Kind, const TQMVRealPoint& Pt,
                                const TQMVRealPoint& P1, const TQMVRealPoint& P2,
                                const TGeomLineCoef& LineCoef, const TGeomLinePD& LinePD);

// The incentre of the triangle P1 P2 P3. Code 9 when a side has length 0.
TGeomStatus IntBisectTriangle(const TQMVRealPoint& P1, const TQMVRealPoint& P2,
                              const TQMVRealPoint& P3, TQMVRealPoint& Centre);

// D, E and F from the centre and radius.
void CircleCoefficients(TGeomCircle& Circle);

// A circle with P1-P2 as diameter (Kind 0), through P1, P2, P3 (1), inscribed
// in the triangle P1 P2 P3 (2) or in the square box with corners P1 and P2
// (3). Codes: 1 kind, 5 no circle, 9 degenerate triangle, 10 box not square.
TGeomStatus CircleEquation(std::uint8_t Kind, const TQMVRealPoint& P1, const TQMVRealPoint& P2,
                           const TQMVRealPoint& P3, TGeomCircle& Circle);

// The area enclosed by a ring whose last point repeats the first.
// Codes: 41 fewer than 3 points, 62 not closed; the area is 0 then.
TGeomResult<double> AreaPoly(std::span<const TQMVRealPoint> Points);
