#pragma once

// Tolerance comparisons, distances and the shared state of the plane-geometry
// routines (G2D.h holds the routines that build on them).
//
// Error contract: a routine that can fail clears the module-wide code on
// entry and sets it when it fails; nothing raises. The routines also hand the
// code back in a [[nodiscard]] result, so that a caller cannot drop it
// without saying so:
//
//   auto dir = VectorDirection(1, P1, P2);
//   if (!dir.ok()) ...                 // or dir.code()
//   double deg = dir.value();          // debug builds stop here when the
//                                      // code was never looked at
//   double any = dir.valueOr(0.0);     // the caller accepts the fallback
//
// GetGeomError() still answers the code of the last routine that could fail.

#include "geometry/QMV_Base_Const.h"

#include <cassert>
#include <cstdint>
#include <stdexcept>

// Codes of the module-wide error.
constexpr std::uint8_t geNoError = 0;
constexpr std::uint8_t geKindOutOfRange = 1;
constexpr std::uint8_t geCoincidentPoints = 2;
constexpr std::uint8_t geZeroDirection = 4;
constexpr std::uint8_t geNoCircle = 5;
constexpr std::uint8_t geDegenerateTriangle = 9;
constexpr std::uint8_t geBoxNotSquare = 10;
constexpr std::uint8_t geValueOutOfRange = 19;
constexpr std::uint8_t geNegativeValue = 20;
constexpr std::uint8_t geTooFewPoints = 41;
constexpr std::uint8_t geNotClosed = 62;

// The outcome of a routine that can fail: its code and, for routines with a
// result, the value (the routine's failure value when the code is not 0).
template <typename T>
class [[nodiscard]] TGeomResult {
public:
    constexpr TGeomResult(T value, std::uint8_t code) noexcept : fValue(value), fCode(code) {}

    [[nodiscard]] bool ok() const noexcept
    {
        fChecked = true;
        return fCode == geNoError;
    }
    [[nodiscard]] std::uint8_t code() const noexcept
    {
        fChecked = true;
        return fCode;
    }
    explicit operator bool() const noexcept { return ok(); }

    // The value; read ok() or code() first.
    [[nodiscard]] T value() const noexcept
    {
        assert(fChecked && "geometry result read without looking at its error code");
        return fValue;
    }
    // The value, or fallback when the routine failed.
    [[nodiscard]] T valueOr(T fallback) const noexcept
    {
        fChecked = true;
        return fCode == geNoError ? fValue : fallback;
    }

private:
    T fValue;
    std::uint8_t fCode;
    mutable bool fChecked = false;
};

// The outcome of a routine whose results go to its output arguments; those are
// left as they were when the code is not 0.
class [[nodiscard]] TGeomStatus {
public:
    constexpr explicit TGeomStatus(std::uint8_t code) noexcept : fCode(code) {}
    [[nodiscard]] bool ok() const noexcept { return fCode == geNoError; }
    [[nodiscard]] std::uint8_t code() const noexcept { return fCode; }
    explicit operator bool() const noexcept { return ok(); }

private:
    std::uint8_t fCode;
};

// Records of the 2-D routines.
struct TGeomLineCoef { // A*x + B*y + C = 0
    double A = 0.0;
    double B = 0.0;
    double C = 0.0;
};

struct TGeomLinePD { // through (X, Y) with direction (DX, DY)
    double X = 0.0;
    double Y = 0.0;
    double DX = 0.0;
    double DY = 0.0;
};

struct TGeomCircle { // centre, radius, and x^2 + y^2 + D*x + E*y + F = 0
    double X = 0.0;
    double Y = 0.0;
    double R = 0.0;
    double D = 0.0;
    double E = 0.0;
    double F = 0.0;
};

// Both tolerances are 0, so every comparison is exact.
constexpr double GeomAbsTolerance = 0.0;
constexpr double GeomRelTolerance = 0.0;

// Module state.
void SetGeomError(std::uint8_t code);
std::uint8_t GetGeomError();
void SetGeomNormalize();        // stays set for the rest of the run
bool GetGeomNormalize();
void SetGeomAbsoluteDistance(); // only CircleEquation puts it back
bool GetGeomAbsoluteDistance();

namespace gkernel_detail {
// The whole module state, for saving and restoring it around tests.
struct TGeomModuleState {
    std::uint8_t Error = geNoError;
    bool Normalize = false;
    bool AbsoluteDistance = false;
};
TGeomModuleState& ModuleState();
} // namespace gkernel_detail

// Comparisons against the tolerances.
inline bool GeomIsZero(double x) { return (x < 0 ? -x : x) <= GeomAbsTolerance; }
inline bool GeomNotZero(double x) { return (x < 0 ? -x : x) > GeomAbsTolerance; }
inline bool GeomNotNegative(double x) { return x >= -GeomAbsTolerance; }
inline bool GeomPositive(double x) { return x > GeomAbsTolerance; }
inline bool GeomNotPositive(double x) { return x <= GeomAbsTolerance; }
inline bool GeomNegative(double x) { return x < -GeomAbsTolerance; }
bool GeomEqual(double a, double b);
bool GeomNotBelow(double a, double b);
bool GeomAbove(double a, double b);
bool GeomNotAbove(double a, double b);
bool GeomBelow(double a, double b);

double DistPntPnt(const TQMVRealPoint& P1, const TQMVRealPoint& P2);
double SumOfSquares(double a, double b);
double SafeReciprocal(double x);
bool PointsEqual(const TQMVRealPoint& P1, const TQMVRealPoint& P2);
double RadToDeg(double x);

// x rounded to the nearest integer, halves to even. Throws std::range_error
// when the result does not fit 32 bits (NaN included).
std::int32_t RoundToInt32(double x);
// x rounded to 4 decimal places, halves to even.
double RoundTo4Decimals(double x);
