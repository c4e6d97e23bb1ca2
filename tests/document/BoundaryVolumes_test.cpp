// Volumes where a region's edges pass through the nodes' cells: a uniform
// depth over a region gives that depth times the region's area at every
// resolution, the grid squares add up to the totals, and the balance
// evens the site in one step.
//
// Drawn at a foot per drawing unit. The calculation grid starts 5 % of the
// site's width left of and below it, so a 240 x 180 boundary at the origin
// has its west and east edges on node lines at every resolution (12 ft from
// the grid's origin) and its south and north edges on them from Medium up
// (9 ft), between them at Low (4 ft steps).

#include "ProjectFixture.h"

#include "document/CalcGridSizing.h"
#include "document/EarthworkTotals.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace gvtest;

namespace {

class BoundaryVolumes : public ProjectFixture {
protected:
    TCalcGridSizing sizing{doc};

    void SetUp() override
    {
        ProjectFixture::SetUp();
        FootPerUnit();
    }

    void FootPerUnit()
    {
        DrawInFeet();
        doc.HeaderInfo()->CalcRes = 0;
    }

    static std::vector<TQMVRealPoint> Rect(double x0, double y0, double x1, double y1)
    {
        return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    }

    void Level(double existing, double proposed, TQMVRealPoint at)
    {
        AddPoint({false, existing, at});
        AddPoint({true, proposed, at});
    }

    void Calculate(std::int32_t res, std::int32_t gridSize = 20)
    {
        doc.HeaderInfo()->CalcRes = res;
        sizing.SelectGridSizeButton(gridSize);
        sizing.ComputeGridSize();
        host.GridSizeTic = sizing.GridSizeTic();
        doc.createGrid(res);
        ASSERT_FALSE(busy.cancelled()) << (busy.caughtErrors.empty() ? "cancelled" : busy.caughtErrors.back());
    }

    static double CY(double cubicFeet) { return cubicFeet / 27; }

    // Two borings, each with half a foot of topsoil over ten of clay, the
    // topsoil stripped by the logs: the soil types' ids.
    std::pair<std::int32_t, std::int32_t> LogTwoBorings()
    {
        THeaderInfo& h = *doc.HeaderInfo();
        h.BoringLogs = true;
        h.TopsoilStrip = true;
        const std::int32_t topsoil = AddMaterial("Topsoil", true);
        const std::int32_t clay = AddMaterial("Clay");
        const std::vector<StratumSpec> log{{topsoil, 100, 99.5, 0.5}, {clay, 99.5, 89.5, 10.5}};
        AddBoring({"B-1", {60, 45}, 100, log});
        AddBoring({"B-2", {180, 135}, 100, log});
        return {topsoil, clay};
    }

    double CutOf(std::int32_t material)
    {
        const gv::Value v = doc.tblMaterial.lookup("Material_Id", {gv::Value(material)}, "Cut");
        return v.isNull() ? -1.0 : v.real();
    }

    // The grid squares' columns, as the Grid Data page lists them.
    std::array<double, 4> SquareSums()
    {
        std::array<double, 4> s{};
        auto& t = doc.tblSquare;
        for (t.first(); !t.eof(); t.next()) {
            s[0] += t.fieldByName("Vol_Cut_2").asFloat();
            s[1] += t.fieldByName("Vol_Fill_2").asFloat();
            s[2] += t.fieldByName("Topsoil_Strip").asFloat();
            s[3] += t.fieldByName("Topsoil_Respread").asFloat();
        }
        return s;
    }
};

TEST_F(BoundaryVolumes, AUniformFillGivesItsDepthTimesTheAreaAtEveryResolution)
{
    AddRegion({rt_IncludeExclude, true, Rect(0, 0, 240, 180)});
    Level(100, 102, {120, 90});
    for (std::int32_t res = 0; res <= 3; ++res) {
        SCOPED_TRACE("resolution " + std::to_string(res));
        Calculate(res);
        EXPECT_NEAR(doc.GridTotalSubFill(), 3200.0, 1e-9); // 2 x 240 x 180 / 27
        EXPECT_EQ(doc.GridTotalSubCut(), 0.0);
        const auto squares = SquareSums();
        EXPECT_NEAR(squares[1], doc.GridTotalSubFill(), 1e-9);
    }
}

TEST_F(BoundaryVolumes, ABoxBetweenNodeLinesCutsItsOwnArea)
{
    AddRegion({rt_IncludeExclude, true, Rect(0, 0, 130, 70)});
    Level(100, 98, {65, 35});
    Calculate(0);
    EXPECT_NEAR(doc.GridTotalSubCut(), CY(2 * 130 * 70), 1e-9); // 674.07
    EXPECT_EQ(doc.GridTotalSubFill(), 0.0);
}

// Any outline: a slanted one and one with a hole, at a resolution where
// their edges pass through cells at every angle.
TEST_F(BoundaryVolumes, AnyOutlineGivesItsArea)
{
    struct Case {
        const char* Name;
        std::vector<RegionSpec> Regions;
        double Area;
    };
    const std::vector<Case> cases = {
        {"a slanted four-sided site", {{rt_IncludeExclude, true, {{3, 7}, {211, 31}, {187, 166}, {22, 143}}}}, 0},
        {"a site with a hole",
         {{rt_IncludeExclude, true, Rect(0, 0, 240, 180)}, {rt_IncludeExclude, false, Rect(50.5, 40.3, 90.1, 100)}},
         240.0 * 180 - 39.6 * 59.7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        doc.Initialize();
        FootPerUnit();
        regionNo = pointNo = 0;
        for (const RegionSpec& r : k.Regions)
            AddRegion(r);
        Level(100, 101.5, {120, 90});
        for (std::int32_t res : {0, 2}) {
            Calculate(res);
            const double area = k.Area != 0 ? k.Area : doc.baProject.Area();
            EXPECT_NEAR(doc.GridTotalSubFill(), CY(1.5 * area), 1e-6) << "resolution " << res;
        }
    }
}

// The strip over the whole site and a respread strip along its west side,
// both on node lines.
TEST_F(BoundaryVolumes, StripAndRespreadGiveTheirDepthTimesTheirArea)
{
    AddRegion({rt_IncludeExclude, true, Rect(0, 0, 240, 180)});
    AddRegion({rt_TopsoilStrip, true, Rect(0, 0, 240, 180), 0.5});
    AddRegion({rt_TopsoilSpread, true, Rect(0, 0, 40, 180), 0.33});
    Level(100, 100, {120, 90});
    for (std::int32_t res = 0; res <= 3; ++res) {
        SCOPED_TRACE("resolution " + std::to_string(res));
        Calculate(res);
        EXPECT_NEAR(doc.GridTotalStrip(), 800.0, 1e-9);                 // 0.5 x 240 x 180 / 27
        EXPECT_NEAR(doc.GridTotalRespread(), CY(0.33 * 40 * 180), 1e-9); // 88.0
        // The subgrade lies 0.5 below the stripped ground, 0.17 where the
        // respread comes back on it: both filled.
        EXPECT_NEAR(doc.GridTotalSubFill(), CY(0.5 * 200 * 180 + 0.17 * 40 * 180), 1e-9);
        EXPECT_EQ(doc.GridTotalSubCut(), 0.0);
        const auto squares = SquareSums();
        EXPECT_NEAR(squares[0], doc.GridTotalSubCut(), 1e-9);
        EXPECT_NEAR(squares[1], doc.GridTotalSubFill(), 1e-9);
        EXPECT_NEAR(squares[2], doc.GridTotalStrip(), 1e-9);
        EXPECT_NEAR(squares[3], doc.GridTotalRespread(), 1e-9);
    }
}

// The strata share the rule: the topsoil stripped by the logs and each
// stratum's cut are their thickness times the area. Where the respread
// comes back over the cut, the clay is cut down to the same subgrade as the
// site's cut, though the nodes on the respread's east edge stand for half
// their cell inside it.
TEST_F(BoundaryVolumes, EachStratumCutsItsThicknessTimesTheArea)
{
    for (double respread : {0.0, 0.33}) {
        SCOPED_TRACE("respread " + std::to_string(respread));
        SetUp();
        AddRegion({rt_IncludeExclude, true, Rect(0, 0, 240, 180)});
        if (respread > 0)
            AddRegion({rt_TopsoilSpread, true, Rect(0, 0, 40, 180), respread});
        Level(100, 98, {120, 90});
        const auto [topsoil, clay] = LogTwoBorings();
        const double cut = CY(1.5 * 240 * 180 + respread * 40 * 180);
        for (std::int32_t res : {0, 1}) {
            SCOPED_TRACE("resolution " + std::to_string(res));
            Calculate(res);
            ASSERT_TRUE(doc.BoringsCalculated());
            EXPECT_NEAR(doc.GridTotalStrip(), CY(0.5 * 240 * 180), 1e-9); // 800
            EXPECT_NEAR(doc.GridTotalSubCut(), cut, 1e-9);
            EXPECT_NEAR(CutOf(topsoil), CY(0.5 * 240 * 180), 1e-9);
            EXPECT_NEAR(CutOf(clay), cut, 1e-9);
        }
    }
}

TEST_F(BoundaryVolumes, BalanceEvensTheSiteInOneStep)
{
    AddRegion({rt_IncludeExclude, true, Rect(0, 0, 240, 180)});
    Level(100, 102, {120, 90});
    Calculate(0);
    TEarthworkTotals totals;
    totals.Calculate(doc);
    EXPECT_NEAR(totals.Balance, -2.0, 1e-12);
    EXPECT_EQ(totals.Rows(TEarthworkTotals::SiteOf(doc, false)).back().Bank, "2.00");

    doc.BalanceProject(totals.Balance);
    Calculate(0);
    totals.Calculate(doc);
    EXPECT_NEAR(doc.GridTotalSubFill(), 0.0, 1e-9);
    EXPECT_NEAR(doc.GridTotalSubCut(), 0.0, 1e-9);
    EXPECT_EQ(totals.Rows(TEarthworkTotals::SiteOf(doc, false)).back().Bank, "0.00");
    EXPECT_NEAR(totals.Balance, 0.0, 1e-12);
}

} // namespace
