/*
 * Checks the drawing helpers by comparing results with fixed tables of expected values: scale
 * names, dash patterns, hatch styles, cell names, rectangles, distances, colour flags and the
 * copy-area buffers. The tests share no state, so they can run in any order. Many cases sit on
 * edges such as ties, negative input and the ends of the 32-bit range, where a small change in a
 * helper shows first.
 */
#include "geometry/QMV_Base_Const.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

struct ScaleCase {
    std::int32_t kind;
    // For kind 2 the factor is the ratio itself (1000 is 1:1000); for engineering it is twelve
    // times the ratio (1200 is 1:100).
    double factor;
    // Expected table index, or -1 when no row is near enough.
    std::int32_t row;
    const char* name;
};

TEST(ScaleName, NearestStandardScaleWithinTenPercent)
{
    const std::vector<ScaleCase> cases = {
        {1, 12.0, 2, "1\""},
        {1, 12.2, 2, "1\""},
        {1, 12.5, 3, "15/16\""},  // 12.8 is nearer than 12
        {1, 13.25, 3, "15/16\""}, // outside 10 % of 12, nearer 12.8 than 13.71
        {1, 8.0, 1, "1 1/2\"\""}, // the one name with two inch marks
        {1, 6144.0, 26, "1/512\""},
        {3, 1200.0, 11, "1:100"},
        {0, 1200.0, 11, "1:100"}, // any kind but 1 and 2 is engineering
        {2, 1000.0, 11, "1:1000"},
        {2, 50000.0, 21, "1:50000"},
        {3, 1.0, -1, "Nonstandard"},
        {3, -5.0, -1, "Nonstandard"},
        {1, -12.0, -1, "Nonstandard"},
        {3, 0.0, 23, ""}, // the first empty row matches 0
        {2, 0.0, 22, ""},
    };
    for (const auto& c : cases) {
        // No case expects 99, so a call that leaves the row unset fails.
        std::int32_t row = 99;
        const std::string name = GetScaleName(c.kind, c.factor, row);
        EXPECT_EQ(row, c.row) << "kind " << c.kind << " factor " << c.factor;
        EXPECT_EQ(name, c.name) << "kind " << c.kind << " factor " << c.factor;
    }
}

TEST(ScaleName, TieBetweenTwoCandidatesTakesTheEarlierRow)
{
    // 1:70 (840) and 1:75 (900) are both within 10 % of 870 and equally near
    std::int32_t row = 0;
    // 870 is 30 away from both 840 and 900, so a later row must be strictly nearer to win.
    EXPECT_EQ(GetScaleName(3, 870, row), "1:70");
    EXPECT_EQ(row, 8);
    // metric 1:1250 and 1:1500 around 1375
    EXPECT_EQ(GetScaleName(2, 1375, row), "1:1250");
    EXPECT_EQ(row, 12);
}

TEST(ScaleName, TablesHoldShortNames)
{
    for (std::int32_t kind : {1, 2, 3})
        for (const auto& r : ScaleTable(kind))
            EXPECT_LE(std::strlen(r.Name), 15u);
}

TEST(DashPatterns, ByPenStyle)
{
    // Copies the pattern into a vector so it can be compared by value; an empty one means a solid
    // line.
    auto vec = [](std::int32_t style) {
        auto s = DashPattern(style);
        return std::vector<float>(s.begin(), s.end());
    };
    EXPECT_EQ(vec(1), (std::vector<float>{6, 2, 6, 2}));
    EXPECT_EQ(vec(2), (std::vector<float>{2, 2, 2, 2}));
    EXPECT_EQ(vec(3), (std::vector<float>{6, 2, 2, 2}));
    EXPECT_EQ(vec(4), (std::vector<float>{6, 2, 2, 2, 2, 2}));
    for (std::int32_t solid : {0, 5, 7, -1})
        EXPECT_TRUE(vec(solid).empty()) << solid;
}

TEST(FillStyles, MapToHatchStyles)
{
    // Mostly the result is one less than the fill, but 2 gives 0, 9 gives 7 and 255 gives 8.
    // INT32_MIN stays as it is, since subtracting one would overflow.
    const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {
        {0, 0}, {1, 0}, {2, 0}, {9, 7}, {10, 9}, {53, 52}, {255, 8}, {54, 53}, {-3, -4},
        {INT32_MIN, INT32_MIN},
    };
    for (auto [fill, hatch] : cases)
        EXPECT_EQ(FillStyleToHatchStyle(fill), hatch) << fill;
}

TEST(CellNames, LettersThenRowNumber)
{
    EXPECT_EQ(ColRowToCellName(0, 0), "A1");
    EXPECT_EQ(ColRowToCellName(25, 9), "Z10");
    // Letters are base 26 digits with A as zero, so 26 is BA, not AA, and 701 = 1*676 + 0*26 + 25
    // is BAZ.
    EXPECT_EQ(ColRowToCellName(26, 0), "BA1");
    EXPECT_EQ(ColRowToCellName(27, 4), "BB5");
    EXPECT_EQ(ColRowToCellName(701, 0), "BAZ1");
    // The row number is one more than the index, which here no longer fits 32 signed bits.
    EXPECT_EQ(ColRowToCellName(0, INT32_MAX), "A2147483648");
    EXPECT_EQ(ColRowToCellName(-1, 0), "");
    EXPECT_EQ(ColRowToCellName(0, -1), "");
}

TEST(Rects, GrowAndShrink)
{
    EXPECT_EQ(GrowRect(TRect{10, 10, 20, 20}, -2), (TRect{12, 12, 18, 18}));
    EXPECT_EQ(GrowRect(TRect{10, 10, 20, 20}, 3), (TRect{7, 7, 23, 23}));
    // Growing by 1 would move Left below INT32_MIN; the next case pushes Right past INT32_MAX.
    EXPECT_THROW(GrowRect(TRect{INT32_MIN, 0, 0, 0}, 1), std::range_error);
    EXPECT_THROW(GrowRect(TRect{0, 0, INT32_MAX, 0}, 1), std::range_error);
}

TEST(RealPoints, BuildAndMeasure)
{
    const TQMVRealPoint a = RealPoint(1.5, -2.0);
    EXPECT_EQ(a.X, 1.5);
    EXPECT_EQ(a.Y, -2.0);
    EXPECT_DOUBLE_EQ(RealDistance(RealPoint(0, 0), RealPoint(3, 4)), 5.0);
    EXPECT_EQ(RealDistance(a, a), 0.0);
}

TEST(Colors, SystemColourFlag)
{
    EXPECT_TRUE(IsSystemColor(static_cast<TColor>(0xFF00000F)));
    EXPECT_FALSE(IsSystemColor(0x00FFFFFF));
    // Bits set in the top byte are not enough to make a system colour.
    EXPECT_FALSE(IsSystemColor(0x1FFFFFFF));
}

TEST(CopyAreaCursor, AllocateAndFree)
{
    TCopyAreaCursor c;
    EXPECT_FALSE(c.Allocated);
    c.Allocate(3);
    EXPECT_TRUE(c.Allocated);
    EXPECT_EQ(c.Count, 3);
    EXPECT_EQ(c.Cursor.size(), 3u);
    EXPECT_EQ(c.Elevations.size(), 3u);
    EXPECT_EQ(c.RealPoints.size(), 3u);
    c.Free();
    EXPECT_FALSE(c.Allocated);
    EXPECT_EQ(c.Count, 0);
    EXPECT_TRUE(c.Cursor.empty() && c.Elevations.empty() && c.RealPoints.empty());
    // A refused count must leave the cursor marked as unallocated.
    EXPECT_THROW(c.Allocate(-1), std::length_error);
    EXPECT_FALSE(c.Allocated);
}

} // namespace
