/*
 * Checks that the parts of grid cells covered by a set of regions add up to the set's exact area,
 * and that a node's height difference is split correctly into cut, fill, strip and respread. A set
 * is loaded from rings, a coverage is built from it, and the tests read either the listed share of
 * a cell or, where none is listed, the set's own answer at the node. Cells are one unit wide and
 * centred on their nodes, so node 2 owns 1.5 to 2.5. The coverage is built after the set is
 * loaded.
 */
#include "geometry/QMVNodeShares.h"

#include "geometry/QMVBoundsArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ring corners reach the grid unchanged, so the areas below can be worked out straight from the
// corner numbers.
void Identity(const TQMVRealPoint& p, RXYCoord& rxy, void*) { rxy = RXYCoord{p.X, p.Y}; }

struct Set : TQMVBoundsArray {
    explicit Set(TRegionType t = rt_IncludeExclude) : TQMVBoundsArray(t)
    {
        OnMakeRXYReal = Identity;
        setAdjFactor(1.0);
    }
};

// The corners are passed on as given; unlike the stored rings of some other tests, the first one
// is not repeated at the end.
TAreaPolySource Ring(std::int32_t no, std::vector<TQMVRealPoint> points, bool negative = false,
                     std::int32_t type = rt_IncludeExclude, double depth = 0)
{
    TAreaPolySource s;
    s.Object_No = no;
    s.Name = "R" + std::to_string(no);
    s.Negative = negative;
    s.Type = type;
    s.Depth = depth;
    s.Points = std::move(points);
    return s;
}

std::vector<TQMVRealPoint> Rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TBoundsLoadSettings Settings()
{
    TBoundsLoadSettings s;
    s.TicPerGrid = 1.0;
    // The project size matches Cols and Rows, so the loops over the grid cover the whole project.
    s.ProjectWidth = 40;
    s.ProjectHeight = 40;
    return s;
}

constexpr std::int32_t Cols = 40, Rows = 40;

// The whole grid's part of the set (area) and its depth times area, cell by
// cell as the volumes take them.
std::pair<double, double> Sums(Set& set, const TCellCoverage& cov)
{
    double area = 0, depth = 0;
    for (std::int32_t c = 0; c < Cols; ++c)
        for (std::int32_t r = 0; r < Rows; ++r) {
            // A listed share comes first. A null one means that the cell is whole, and the node
            // then decides between all and nothing. Depth() takes no cell, so it is read right
            // after InCalculation for the same node.
            if (const TCellShare* s = cov.Partial(c, r)) {
                area += s->Area;
                depth += s->DepthArea;
            } else if (set.InCalculation(c, r)) {
                area += 1;
                depth += set.Depth();
            }
        }
    return {area, depth};
}

struct CoverageCase {
    const char* Name;
    TRegionType Type;
    std::vector<TAreaPolySource> Regions;
    double Area;      // the set's area, worked out by hand
    double DepthArea; // depth times area over the set
};

TEST(CellCoverage, TheCellsAddUpToTheSetWhereverItsEdgesLie)
{
    // Where strips overlap, the later one's depth replaces the earlier one's and the area counts
    // once: 10.6 x 9.7 = 102.82 lies at 0.25 and the other 681.18 at 0.5, which gives 366.295 over
    // an area of 784.
    const std::vector<CoverageCase> cases = {
        {"edges on node lines", rt_IncludeExclude, {Ring(1, Rect(2, 3, 26, 21))}, 24.0 * 18, 0},
        {"edges between nodes", rt_IncludeExclude, {Ring(1, Rect(2.3, 3.7, 15.1, 9.45))}, 12.8 * 5.75, 0},
        {"edges on cell sides", rt_IncludeExclude, {Ring(1, Rect(1.5, 2.5, 14.5, 9.5))}, 13.0 * 7, 0},
        {"clockwise", rt_IncludeExclude, {Ring(1, {{2, 3}, {2, 21}, {26, 21}, {26, 3}})}, 24.0 * 18, 0},
        {"triangle", rt_IncludeExclude, {Ring(1, {{1.2, 1.7}, {30.4, 5.1}, {11.9, 33.3}})}, 0, 0},
        {"diamond", rt_IncludeExclude, {Ring(1, {{20, 2}, {38, 20}, {20, 38}, {2, 20}})}, 18.0 * 18 * 2, 0},
        {"a hole", rt_IncludeExclude,
         {Ring(1, Rect(2, 2, 30, 30)), Ring(2, Rect(10.25, 10.25, 20, 20.5), true)},
         28.0 * 28 - 9.75 * 10.25, 0},
        {"strips of two depths", rt_TopsoilStrip,
         {Ring(1, Rect(2, 2, 30, 30), false, rt_TopsoilStrip, 0.5),
          Ring(2, Rect(10, 10.3, 20.6, 20), false, rt_TopsoilStrip, 0.25)},
         28.0 * 28, 0.5 * (28.0 * 28 - 10.6 * 9.7) + 0.25 * 10.6 * 9.7},
    };
    for (const CoverageCase& k : cases) {
        SCOPED_TRACE(k.Name);
        Set set(k.Type);
        set.LoadFromSources(Settings(), k.Regions);
        TCellCoverage cov;
        cov.Build(set, Cols, Rows);
        const auto [area, depth] = Sums(set, cov);
        // An Area of 0 in the table means that no figure was worked out by hand; the sum is then
        // held against the set's own area.
        const double want = k.Area != 0 ? k.Area : set.Area();
        EXPECT_NEAR(area, want, 1e-9);
        EXPECT_NEAR(depth, k.DepthArea, 1e-9);
    }
}

TEST(CellCoverage, ANodeOnAnEdgeStandsForTheHalfOfItsCellInside)
{
    Set set;
    set.LoadFromSources(Settings(), std::vector<TAreaPolySource>{Ring(1, Rect(2, 3, 26, 21))});
    TCellCoverage cov;
    cov.Build(set, Cols, Rows);
    struct Node {
        std::int32_t Col, Row;
        double Part; // -1: not listed, whole as the node is
    };
    // An edge at x = 2 halves the cell from 1.5 to 2.5. At the corner (2, 3) both directions are
    // halved, which leaves 0.5 x 0.5 = 0.25.
    const Node nodes[] = {{2, 10, 0.5}, {26, 10, 0.5}, {10, 3, 0.5}, {10, 21, 0.5}, {2, 3, 0.25},
                          {26, 21, 0.25}, {10, 10, -1}, {1, 10, -1}, {27, 10, -1}};
    for (const Node& n : nodes) {
        SCOPED_TRACE(std::to_string(n.Col) + "," + std::to_string(n.Row));
        const TCellShare* s = cov.Partial(n.Col, n.Row);
        if (n.Part < 0) {
            // Null covers both (10, 10), wholly inside, and (1, 10), wholly outside, so it does
            // not tell a caller which of them applies.
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        EXPECT_NEAR(s->Area, n.Part, 1e-12);
    }
}

TEST(CellCoverage, EdgesOnTheCellsSidesLeaveEveryCellWhole)
{
    Set set;
    set.LoadFromSources(Settings(), std::vector<TAreaPolySource>{Ring(1, Rect(1.5, 2.5, 14.5, 9.5))});
    TCellCoverage cov;
    cov.Build(set, Cols, Rows);
    EXPECT_TRUE(cov.Cells().empty());
}

TEST(NodeShares, EachPartOfACellTakesItsOwnDifference)
{
    struct Case {
        const char* Name;
        TNodeShare Share;
        double Difference;
        bool StripAll;
        double StripDepth;
        TNodeVolumes Want; // in cubic units, node area 4
    };
    // A positive difference is fill, a negative one cut. In "strip over half" the bare half gives
    // 0.5 x 0.25 x 4 = 0.5 of cut; the stripped half moves from -0.25 to +0.25 and gives 0.5 of
    // fill. Respread works the other way: its quarter drops from 0.25 to -0.25 and turns into cut.
    const Case cases[] = {
        {"half a cell of fill", {0.5, 0, 0, 0, 0, 0}, 2.0, false, 0, {0, 4, 0, 0}},
        {"a whole cell of cut", {1, 0, 0, 0, 0, 0}, -1.5, false, 0, {6, 0, 0, 0}},
        // Half the cell stripped 0.5: that half's subgrade lies 0.5 lower.
        {"strip over half", {1, 0.5, 0.25, 0, 0, 0}, -0.25, false, 0, {0.5, 0.5, 1, 0}},
        {"respread over a quarter", {1, 0, 0, 0.25, 0.125, 0}, 0.25, false, 0, {0.25, 0.75, 0, 0.5}},
        {"strata strip over the share", {0.75, 0, 0, 0, 0, 0}, 1.0, true, 0.5, {0, 4.5, 1.5, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        const TNodeVolumes v = ShareVolumes(k.Share, k.Difference, 4.0, k.StripAll, k.StripDepth);
        EXPECT_DOUBLE_EQ(v.Cut, k.Want.Cut);
        EXPECT_DOUBLE_EQ(v.Fill, k.Want.Fill);
        EXPECT_DOUBLE_EQ(v.Strip, k.Want.Strip);
        EXPECT_DOUBLE_EQ(v.Respread, k.Want.Respread);
    }
}

} // namespace
