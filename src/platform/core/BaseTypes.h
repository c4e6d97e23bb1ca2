#pragma once

// The colour and point types every layer shares, and the pen and fill style
// tables the painters read. Plain C++.

#include <array>
#include <cstdint>
#include <span>

// A colour as 0x00BBGGRR (red in the low byte). A value whose top byte is
// 0xFF names a system colour by the index in its low byte.
using TColor = std::int32_t;

constexpr TColor SystemColorFlag = static_cast<TColor>(0xFF000000u);

constexpr bool IsSystemColor(TColor c)
{
    return (static_cast<std::uint32_t>(c) & 0xFF000000u) == 0xFF000000u;
}

// A point in drawing units.
struct TQMVRealPoint {
    double X = 0.0;
    double Y = 0.0;
    friend bool operator==(const TQMVRealPoint&, const TQMVRealPoint&) = default;
};

// A point in real-world units.
struct RXYCoord {
    double X = 0.0;
    double Y = 0.0;
    friend bool operator==(const RXYCoord&, const RXYCoord&) = default;
};

// An integer point (screen pixels, tablet counts).
struct TXYPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const TXYPoint&, const TXYPoint&) = default;
};

// Point and elevation lists travel as a pointer with a separate count;
// element 0 is the first point.
using pXYArray = TXYPoint*;
using pXYRealArray = TQMVRealPoint*;
using pElevationArray = double*;

// The largest count a point or elevation list may have.
constexpr std::int32_t MaxXYArrayCount = 100'000'000;

// Dash lengths in multiples of the pen width for a pen style (1 dash, 2 dot,
// 3 dash-dot, 4 dash-dot-dot); empty for solid (0 and any other value).
std::span<const float> DashPattern(std::int32_t penStyle);

// The hatch style (0 to 52) for a fill style: 0 and 1 give 0, 2 to 9 give
// fill style - 2, 255 gives 8, any other value fill style - 1. The result is
// outside 0..52 for fill styles that name no hatch.
std::int32_t FillStyleToHatchStyle(std::int32_t fillStyle);
