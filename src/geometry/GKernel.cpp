/*
 * Holds the error code and the two mode flags that the geometry routines share, and supplies their
 * comparisons, distances and rounding. The state is one object behind ModuleState(), so a code or
 * flag set by one routine is seen by the next. The flag setters only switch on; switching off
 * means writing to the state itself.
 */
#include "geometry/GKernel.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace gkernel_detail {
// Being a local static, the state is built on first use, whatever the order in which other globals
// are initialised.
TGeomModuleState& ModuleState()
{
    static TGeomModuleState state;
    return state;
}
} // namespace gkernel_detail

using gkernel_detail::ModuleState;

void SetGeomError(std::uint8_t code) { ModuleState().Error = code; }
std::uint8_t GetGeomError() { return ModuleState().Error; }
void SetGeomNormalize() { ModuleState().Normalize = true; }
bool GetGeomNormalize() { return ModuleState().Normalize; }
void SetGeomAbsoluteDistance() { ModuleState().AbsoluteDistance = true; }
bool GetGeomAbsoluteDistance() { return ModuleState().AbsoluteDistance; }

// The tolerance scales with the first argument, so with a nonzero tolerance swapping the arguments
// could change the answer.
bool GeomEqual(double a, double b) { return std::fabs(b - a) <= std::fabs(a) * GeomRelTolerance; }
bool GeomNotBelow(double a, double b) { return b >= a - std::fabs(a) * GeomRelTolerance; }
bool GeomAbove(double a, double b) { return b > a + std::fabs(a) * GeomRelTolerance; }
bool GeomNotAbove(double a, double b) { return b <= a + std::fabs(a) * GeomRelTolerance; }
bool GeomBelow(double a, double b) { return b < a - std::fabs(a) * GeomRelTolerance; }

double DistPntPnt(const TQMVRealPoint& P1, const TQMVRealPoint& P2)
{
    const double dx = P1.X - P2.X;
    const double dy = P1.Y - P2.Y;
    return std::sqrt(dx * dx + dy * dy);
}

double SumOfSquares(double a, double b) { return a * a + b * b; }

// Zero yields 0 instead of infinity.
double SafeReciprocal(double x) { return GeomIsZero(x) ? 0.0 : 1.0 / x; }

bool PointsEqual(const TQMVRealPoint& P1, const TQMVRealPoint& P2)
{
    return GeomIsZero(P1.X - P2.X) && GeomIsZero(P1.Y - P2.Y);
}

double RadToDeg(double x) { return x * 180.0 / std::numbers::pi; }

std::int32_t RoundToInt32(double x)
{
    // nearbyint rounds halves to even in the default rounding mode.
    const double r = std::nearbyint(x);
    // The negated test also catches NaN, which fails both comparisons. The cast below would be
    // undefined for such values.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", x);
        throw std::range_error(std::string("Range check error: ") + text + " does not fit a 32-bit integer");
    }
    return static_cast<std::int32_t>(r);
}

// For example 1.23456 becomes 12345.6, then 12346, then 1.2346.
double RoundTo4Decimals(double x) { return std::nearbyint(x * 10000.0) / 10000.0; }
