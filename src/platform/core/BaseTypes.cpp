/*
 * Turns pen and fill style numbers into dash lengths and hatch numbers through fixed tables and
 * simple rules, without any changing state.
 */
#include "platform/core/BaseTypes.h"

#include <climits>

namespace {
// The arrays have static storage, so the spans returned over them stay valid.
constexpr std::array<float, 4> kDash = {6, 2, 6, 2};
constexpr std::array<float, 4> kDot = {2, 2, 2, 2};
constexpr std::array<float, 4> kDashDot = {6, 2, 2, 2};
constexpr std::array<float, 6> kDashDotDot = {6, 2, 2, 2, 2, 2};
} // namespace

std::span<const float> DashPattern(std::int32_t penStyle)
{
    switch (penStyle) {
    case 1:
        return kDash;
    case 2:
        return kDot;
    case 3:
        return kDashDot;
    case 4:
        return kDashDotDot;
    default:
        return {};
    }
}

std::int32_t FillStyleToHatchStyle(std::int32_t fillStyle)
{
    if (fillStyle == 0 || fillStyle == 1)
        return 0;
    if (fillStyle >= 2 && fillStyle <= 9)
        return fillStyle - 2;
    // Tested ahead of the general rule, which would give 254.
    if (fillStyle == 255)
        return 8;
    // INT32_MIN - 1 must not wrap; it names no hatch either way
    return fillStyle == INT32_MIN ? INT32_MIN : fillStyle - 1;
}
