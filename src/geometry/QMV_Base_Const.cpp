/*
 * Holds the buffers of a copy outline, the standard scale tables with the search through them, and
 * small helpers for distances, cell names and rectangles. Apart from the outline, which must be
 * sized with Allocate before its lists are filled, nothing here keeps state between calls.
 * GetScaleName picks its table through ScaleTable, so both read a units kind alike.
 */
#include "geometry/QMV_Base_Const.h"

#include <cmath>
#include <stdexcept>

void TCopyAreaCursor::Allocate(std::int32_t count)
{
    // Checked before anything changes, so a refused count leaves the outline as it was. Zero is
    // allowed and gives empty lists that still count as allocated.
    if (count < 0 || count > MaxXYArrayCount)
        throw std::length_error("Copy area outline: point count out of range");
    Cursor.assign(static_cast<std::size_t>(count), TXYPoint{});
    Elevations.assign(static_cast<std::size_t>(count), 0.0);
    RealPoints.assign(static_cast<std::size_t>(count), TQMVRealPoint{});
    Count = count;
    Allocated = true;
}

void TCopyAreaCursor::Free()
{
    // swap with empties so the memory really goes back
    std::vector<TXYPoint>().swap(Cursor);
    std::vector<double>().swap(Elevations);
    std::vector<TQMVRealPoint>().swap(RealPoints);
    // RealOrigin is left alone, and a second call does no harm.
    Count = 0;
    Allocated = false;
}

TQMVRealPoint RealPoint(double X, double Y)
{
    return TQMVRealPoint{X, Y};
}

double RealDistance(const TQMVRealPoint& A, const TQMVRealPoint& B)
{
    const double dx = B.X - A.X;
    const double dy = B.Y - A.Y;
    return std::sqrt(dx * dx + dy * dy);
}

// Each name is the paper length that stands for one foot, so the factor is 12 divided by it: 1/4"
// gives 12 / 0.25 = 48. Uneven results are cut to two decimals, as 13.71 for 7/8".
const TQMVScaleTable ArchitecturalScales = {{
    {"3\"", 4},          {"1 1/2\"\"", 8},   {"1\"", 12},       {"15/16\"", 12.8},
    {"7/8\"", 13.71},    {"13/16\"", 14.77}, {"3/4\"", 16},     {"11/16\"", 17.45},
    {"5/8\"", 19.2},     {"9/16\"", 21.33},  {"1/2\"", 24},     {"7/16\"", 27.43},
    {"3/8\"", 32},       {"5/16\"", 38.4},   {"1/4\"", 48},     {"3/16\"", 64},
    {"1/8\"", 96},       {"3/32\"", 128},    {"1/16\"", 192},   {"1/24\"", 288},
    {"1/32\"", 384},     {"1/48\"", 576},    {"1/64\"", 768},   {"1/96\"", 1152},
    {"1/128\"", 1536},   {"1/256\"", 3072},  {"1/512\"", 6144},
}};

// The names count feet to the paper inch, so the factor is twelve times the number: 1:20 gives
// 240. Rows with factor 0 fill the table up to ScaleRowCount and match no positive factor.
const TQMVScaleTable EngineeringScales = {{
    {"1:10", 120},       {"1:15", 180},       {"1:20", 240},     {"1:25", 300},
    {"1:30", 360},       {"1:40", 480},       {"1:50", 600},     {"1:60", 720},
    {"1:70", 840},       {"1:75", 900},       {"1:80", 960},     {"1:100", 1200},
    {"1:150", 1800},     {"1:200", 2400},     {"1:250", 3000},   {"1:500", 6000},
    {"1:750", 9000},     {"1:1000", 12000},   {"1:1500", 18000}, {"1:2000", 24000},
    {"1:5000", 60000},   {"1:7500", 90000},   {"1:10000", 120000}, {"", 0},
    {"", 0},             {"", 0},             {"", 0},
}};

// Paper and site use the same unit here, so the factor is the number in the name.
const TQMVScaleTable MetricScales = {{
    {"1:10", 10},        {"1:20", 20},        {"1:25", 25},      {"1:50", 50},
    {"1:100", 100},      {"1:150", 150},      {"1:200", 200},    {"1:250", 250},
    {"1:300", 300},      {"1:400", 400},      {"1:500", 500},    {"1:1000", 1000},
    {"1:1250", 1250},    {"1:1500", 1500},    {"1:2000", 2000},  {"1:2500", 2500},
    {"1:3000", 3000},    {"1:4000", 4000},    {"1:5000", 5000},  {"1:10000", 10000},
    {"1:20000", 20000},  {"1:50000", 50000},  {"", 0},           {"", 0},
    {"", 0},             {"", 0},             {"", 0},
}};

const TQMVScaleTable& ScaleTable(std::int32_t unitsKind)
{
    switch (unitsKind) {
    case 1:
        return ArchitecturalScales;
    case 2:
        return MetricScales;
    default:
        return EngineeringScales;
    }
}

std::string GetScaleName(std::int32_t unitsKind, double factor, std::int32_t& Row)
{
    // The 10 % is measured from each table factor, so several rows can fit. An architectural
    // factor of 14 fits 12.8, 13.71 and 14.77; the differences are 1.2, 0.29 and 0.77, so row 4,
    // 7/8", wins.
    const TQMVScaleTable& table = ScaleTable(unitsKind);
    std::string name = "Nonstandard";
    Row = -1;
    double best = 99999.0;
    bool taken = false;
    for (std::int32_t i = 0; i < ScaleRowCount; ++i) {
        const double f = table[static_cast<std::size_t>(i)].Factor;
        if (!(0.9 * f <= factor && factor <= 1.1 * f))
            continue;
        const double diff = std::fabs(factor - f);
        // The first row that fits is taken whatever its difference. After that only a strictly
        // smaller one replaces it, so the earlier row wins a tie.
        if (!taken || diff < best) {
            taken = true;
            name = table[static_cast<std::size_t>(i)].Name;
            Row = i;
            best = diff;
        }
    }
    return name;
}

std::string ColRowToCellName(std::int32_t col, std::int32_t row)
{
    if (col < 0 || row < 0)
        return {};
    std::string letters;
    std::int32_t c = col;
    // Plain base 26 with A as the digit zero, lowest digit first, each put in front of the last.
    // Column 701 gives Z, then A, then B, so BAZ. The test comes last so that column 0 still gets
    // its A.
    do {
        letters.insert(letters.begin(), static_cast<char>('A' + c % 26));
        c /= 26;
    } while (c != 0);
    // Widened before adding 1, so the highest 32-bit row does not overflow.
    return letters + std::to_string(static_cast<std::int64_t>(row) + 1);
}

TRect GrowRect(const TRect& rect, std::int32_t N)
{
    // The sides are worked out in 64 bits, where no 32-bit side and N can overflow, and are
    // narrowed only after the range check.
    auto checked = [](std::int64_t v) {
        if (v < INT32_MIN || v > INT32_MAX)
            throw std::range_error("GrowRect: rectangle out of range");
        return static_cast<std::int32_t>(v);
    };
    const std::int64_t n = N;
    return TRect{checked(rect.Left - n), checked(rect.Top - n), checked(rect.Right + n),
                 checked(rect.Bottom + n)};
}
