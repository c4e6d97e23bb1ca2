// The whole calculation on small projects whose quantities are known
// without the program: flat and sloping ground, topsoil regions, strata
// from identical borings, a trench, and the balance that evens a site.
//
// The projects are drawn at one drawing unit per foot (or metre) on a
// 200 x 200 boundary with 20-unit squares at 5 nodes per side: the nodes
// fall 2 units inside the boundary and 4 units apart, so that each node
// stands for 16 square units of the site and none lies on an edge.

#include "ProjectFixture.h"

#include "document/CalcGridSizing.h"
#include "document/CalcMemory.h"
#include "document/EarthworkTotals.h"
#include "document/ProjectFile.h"
#include "geometry/QMVViewArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace gvtest;

namespace {

class Calculation : public ProjectFixture {
protected:
    TCalcGridSizing sizing{doc};

    void SetUp() override
    {
        ProjectFixture::SetUp();
        DrawInFeet();
        doc.HeaderInfo()->CalcRes = 0;
    }

    void Boundary(double side = 200) { AddRegion({rt_IncludeExclude, true, Square(0, 0, side)}); }

    // Level existing and proposed ground from one spot elevation each.
    void Level(double existing, double proposed)
    {
        AddPoint({false, existing, {100, 100}});
        AddPoint({true, proposed, {100, 100}});
    }

    // The main window's Calculate: the grid laid out, then the document's run.
    void Calculate(std::int32_t gridSize = 20)
    {
        sizing.SelectGridSizeButton(gridSize);
        sizing.ComputeGridSize();
        host.GridSizeTic = sizing.GridSizeTic();
        doc.createGrid(doc.HeaderInfo()->CalcRes);
        ASSERT_FALSE(busy.cancelled()) << (busy.caughtErrors.empty() ? "cancelled" : busy.caughtErrors.back());
    }

    static double CY(double cubicFeet) { return cubicFeet / 27; }

    double TrenchField(const char* name)
    {
        doc.tblTrench.first();
        return doc.tblTrench.fieldByName(name).asFloat();
    }
};

TEST_F(Calculation, TwoFeetOfFillOverTheWholeSiteAndTheBalanceThatTakesItAway)
{
    Boundary();
    Level(100, 102);
    Calculate();
    EXPECT_NEAR(doc.GridTotalSubFill(), 2 * 40000.0 / 27, 1e-9); // 2,962.963 yd³
    EXPECT_EQ(doc.GridTotalSubCut(), 0.0);
    EXPECT_EQ(doc.GridTotalStrip(), 0.0);
    EXPECT_NEAR(doc.baProject.Area(), 40000.0, 1e-9);

    TEarthworkTotals totals;
    totals.Calculate(doc);
    EXPECT_NEAR(totals.Balance, -2.0, 1e-12);
    const std::vector<TTotalsRow> rows = totals.Rows(TEarthworkTotals::SiteOf(doc, false));
    EXPECT_EQ(rows.back().Label, "   Lower proposed elevations by ");
    EXPECT_EQ(rows.back().Bank, "2.00");

    doc.BalanceProject(totals.Balance);
    EXPECT_EQ(doc.BalanceList(), (std::vector<std::string>{"-2"}));
    Calculate();
    EXPECT_NEAR(doc.GridTotalSubFill(), 0.0, 1e-9);
    EXPECT_NEAR(doc.GridTotalSubCut(), 0.0, 1e-9);
}

TEST_F(Calculation, AProjectTooLargeForTheMachineIsRefusedBeforeItAllocates)
{
    Boundary();
    Level(100, 102);
    doc.setMemoryLimit(100000);
    sizing.SelectGridSizeButton(20);
    sizing.ComputeGridSize();
    host.GridSizeTic = sizing.GridSizeTic();
    doc.createGrid(doc.HeaderInfo()->CalcRes);
    EXPECT_TRUE(busy.cancelled());
    ASSERT_FALSE(busy.caughtErrors.empty());
    EXPECT_EQ(busy.caughtErrors.back(), "The calculation grid of 61 x 61 nodes needs about 0.2 MB of memory, more than "
                                        "this computer has for it (0.1 MB). Use a larger grid size.");
    EXPECT_FALSE(doc.CalcArray()->Allocated());

    // With the machine's own memory it goes on.
    doc.setMemoryLimit(0);
    Calculate();
    EXPECT_TRUE(doc.CalcArray()->Allocated());
    EXPECT_NEAR(doc.GridTotalSubFill(), CY(2 * 40000), 1e-6);
}

TEST(CalcMemory, RefusalNamesTheGridAndBothSizes)
{
    EXPECT_EQ(CalcMemoryRefusal(4500, 4500, 0, 4'000'000'000), "");
    EXPECT_EQ(CalcMemoryRefusal(20000, 20000, 0, 2'000'000'000),
              "The calculation grid of 20000 x 20000 nodes needs about 19.6 GB of memory, more than this computer "
              "has for it (2.0 GB). Use a larger grid size.");
    // Strata add a thickness per node and stratum beside two whole grids.
    EXPECT_GT(CalcBytesNeeded(200, 200, 255), CalcBytesNeeded(200, 200, 0) + 201 * 201 * 255 * 8);
    EXPECT_LT(CalcBytesNeeded(200, 200, 255), CalcBytesNeeded(200, 200, 0) + 201 * 201 * 255 * 9);
    EXPECT_GT(MachineMemoryBytes(), 0u);
}

TEST_F(Calculation, RowsCountingDownFromTheTopGiveTheSameFill)
{
    host.CADScaling = true;
    Boundary();
    Level(100, 102);
    Calculate();
    EXPECT_TRUE(doc.CalcArray()->CADCoordinates());
    EXPECT_NEAR(doc.GridTotalSubFill(), 2 * 40000.0 / 27, 1e-9);
}

TEST_F(Calculation, ASlopingSiteUnderALevelGradeCutsAsMuchAsItFills)
{
    Boundary();
    // Existing ground rising 1 ft per 100 ft eastwards, traced by contours
    // on the node columns; the grade is level at 101.
    for (double x = -10; x <= 230; x += 40)
        AddContour({false, 100 + 0.01 * x, {{x, -10}, {x, 230}}});
    AddPoint({true, 101, {100, 100}});
    Calculate();
    // West half in fill, east half in cut: each a wedge of 1 ft x 100 ft x 200 ft / 2.
    EXPECT_NEAR(doc.GridTotalSubFill(), CY(10000), 1e-9);
    EXPECT_NEAR(doc.GridTotalSubCut(), CY(10000), 1e-9);
}

TEST_F(Calculation, TopsoilIsStrippedAndRespreadWhereItsRegionsLie)
{
    Boundary();
    Level(100, 100);
    AddRegion({rt_TopsoilStrip, true, {{0, 0}, {100, 0}, {100, 200}, {0, 200}}, 0.5});
    AddRegion({rt_TopsoilSpread, true, {{100, 0}, {200, 0}, {200, 200}, {100, 200}}, 0.25});
    Calculate();
    // Stripping 6" off the west half leaves that much to fill back to grade;
    // respreading 3" on the east half takes that much subsoil away first.
    EXPECT_NEAR(doc.GridTotalStrip(), CY(0.5 * 20000), 1e-9);
    EXPECT_NEAR(doc.GridTotalSubFill(), CY(0.5 * 20000), 1e-9);
    EXPECT_NEAR(doc.GridTotalRespread(), CY(0.25 * 20000), 1e-9);
    EXPECT_NEAR(doc.GridTotalSubCut(), CY(0.25 * 20000), 1e-9);
    EXPECT_NEAR(doc.GridTotalCut(), doc.GridTotalSubCut() + doc.GridTotalStrip(), 1e-9);
    EXPECT_NEAR(doc.GridTotalFill(), doc.GridTotalSubFill() + doc.GridTotalRespread(), 1e-9);
}

TEST_F(Calculation, TwoIdenticalBoringsGiveTheCutOfEachStratum)
{
    THeaderInfo& h = *doc.HeaderInfo();
    h.BoringLogs = true;
    h.TopsoilStrip = true;
    Boundary();
    Level(100, 98);
    const std::int32_t topsoil = AddMaterial("Topsoil", true);
    const std::int32_t clay = AddMaterial("Clay");
    // Depths run from the surface down to each layer's bottom.
    const std::vector<StratumSpec> log{{topsoil, 100, 99.5, 0.5}, {clay, 99.5, 89.5, 10.5}};
    AddBoring({"B-1", {50, 50}, 100, log});
    AddBoring({"B-2", {150, 150}, 100, log});
    Calculate();
    ASSERT_TRUE(doc.BoringsCalculated());
    // 6" of topsoil stripped; the other 1.5 ft of the 2 ft cut is clay.
    EXPECT_NEAR(doc.GridTotalStrip(), CY(0.5 * 40000), 1e-9);
    EXPECT_NEAR(doc.GridTotalSubCut(), CY(1.5 * 40000), 1e-9);
    auto cutOf = [this](std::int32_t id) {
        const gv::Value v = doc.tblMaterial.lookup("Material_Id", {gv::Value(id)}, "Cut");
        return v.isNull() ? -1.0 : v.real();
    };
    EXPECT_NEAR(cutOf(topsoil), CY(0.5 * 40000), 1e-9);
    EXPECT_NEAR(cutOf(clay), CY(1.5 * 40000), 1e-9);
    // Every boring has both strata, each as thick as its log says.
    doc.tblStrata.setMasterSource(nullptr);
    EXPECT_EQ(doc.tblStrata.recordCount(), 4u);
    for (doc.tblStrata.first(); !doc.tblStrata.eof(); doc.tblStrata.next())
        EXPECT_DOUBLE_EQ(doc.tblStrata.fieldByName("Depth").asFloat(),
                         doc.tblStrata.fieldByName("Material_id").asInteger() == topsoil ? 0.5 : 10.0);

    // The totals take the loose and usable cut from the strata (clay swells 1.31).
    double cut, fill, strip, respread, subCut, subFill, cutLoose, available, availableLoose;
    doc.getTotals(cut, fill, strip, respread, subCut, subFill, cutLoose, available, availableLoose);
    EXPECT_NEAR(cutLoose, CY(1.5 * 40000) * 1.31, 1e-9);
    EXPECT_NEAR(available, CY(1.5 * 40000), 1e-9);
}

TEST_F(Calculation, BoringLogErrorsAreReportedOnceAndTheRunGoesOnWithoutStrata)
{
    doc.HeaderInfo()->BoringLogs = true;
    Boundary();
    Level(100, 98);
    AddBoring({"B-1", {50, 50}, 100, {{7, 100, 99, 1}}}); // a soil type that does not exist
    Calculate();
    EXPECT_FALSE(doc.BoringsCalculated());
    const auto boxes = std::count_if(ui.boxes.begin(), ui.boxes.end(),
                                     [](const gv::MessageBoxRequest& b) { return b.title == "Boring Log Errors"; });
    EXPECT_EQ(boxes, 1);
    EXPECT_NEAR(doc.GridTotalSubCut(), CY(2 * 40000), 1e-9);
}

TEST_F(Calculation, AFlatBottomedTrenchCutsItsWidthTimesDepthTimesLength)
{
    Boundary();
    Level(102, 102);
    // 100 ft long, 4 ft below the grade at both ends.
    AddTrench({{{50, 100, 98}, {150, 100, 98}}, 1});
    auto& t = doc.tblTrench;
    t.edit();
    t.fieldByName("Width").setAsFloat(24); // inches
    t.fieldByName("Slope_Wall_Rise").setAsFloat(0);
    t.fieldByName("Slope_Wall_Run").setAsFloat(0);
    t.post();
    Calculate();
    EXPECT_NEAR(TrenchField("Length"), 100.0, 1e-9);
    EXPECT_NEAR(TrenchField("Cut"), CY(800), 1e-9);
}

TEST_F(Calculation, AMetricProjectStoresCubicMetresInMetresAndMillimetres)
{
    THeaderInfo& h = *doc.HeaderInfo();
    for (const std::int32_t metricUnits : {1, 0}) {
        SCOPED_TRACE(metricUnits);
        doc.Initialize();
        h.Units = 2;
        h.Factor = 10000; // a metre per point
        h.Resolution = 100;
        h.Metric_Units = metricUnits;
        const double unit = metricUnits == 0 ? 1000.0 : 1.0;
        AddRegion({rt_IncludeExclude, true, Square(0, 0, 50)});
        AddPoint({false, 100 * unit, {25, 25}});
        AddPoint({true, 101 * unit, {25, 25}});
        Calculate(5); // nodes a metre apart, half a metre inside the boundary
        EXPECT_NEAR(doc.GridTotalSubFill(), 2500.0, 1e-9);
    }
}

TEST_F(Calculation, ResolutionsSquareNamesAndConversions)
{
    struct Case {
        std::int32_t res;
        double perSide;
    };
    for (const Case c : {Case{0, 5}, Case{1, 10}, Case{2, 20}, Case{3, 50}, Case{7, 5}}) {
        EXPECT_DOUBLE_EQ(doc.calculationResolution(c.res, 100.0), 100.0 / c.perSide);
        EXPECT_DOUBLE_EQ(doc.CalcPerGrid(), c.perSide);
    }
    EXPECT_EQ(TdmDirt_Base::MakeLocation(0, 0), "A1");
    EXPECT_EQ(TdmDirt_Base::MakeLocation(25, 0), "Z1");
    EXPECT_EQ(TdmDirt_Base::MakeLocation(26, 9), "BA10");

    Boundary();
    Level(100, 101);
    Calculate();
    double X, Y, XD, YD;
    doc.ColRowToXY(3, 2, X, Y, XD, YD);
    EXPECT_DOUBLE_EQ(X, 60.0);
    EXPECT_DOUBLE_EQ(Y, 40.0);
    EXPECT_DOUBLE_EQ(XD, 50.0); // the grid starts 10 units before the boundary
    std::int32_t C, R;
    doc.XYtoColRow(XD, YD, C, R);
    EXPECT_EQ(C, 15);
    EXPECT_EQ(R, 10);
    EXPECT_DOUBLE_EQ(doc.GetRes(), 4.0);
}

TEST_F(Calculation, TheResultTablesShowStakesAndSquareTotals)
{
    Boundary();
    Level(100, 101.5);
    AddRegion({rt_TopsoilStrip, true, Square(0, 0, 200), 0.5});
    Calculate();
    // A node inside the project: the stake is the fill to the stripped ground.
    ASSERT_TRUE(doc.tblGrid.findKey({gv::Value(3), gv::Value(3)}));
    EXPECT_EQ(doc.tblGrid.fieldByName("Location").asString(), "D4");
    EXPECT_EQ(doc.tblGrid.fieldByName("Stake").asString(), "2.00");
    host.StakeBeforeStrip = true;
    ASSERT_TRUE(doc.tblGrid.findKey({gv::Value(3), gv::Value(4)}));
    EXPECT_EQ(doc.tblGrid.fieldByName("Stake").asString(), "1.50");
    host.StakeBeforeStrip = false;

    // The first square's NW corner lies outside the boundary.
    ASSERT_TRUE(doc.tblSquare.locate("Row;Col", {gv::Value(0), gv::Value(0)}));
    EXPECT_EQ(doc.tblSquare.fieldByName("Stake_NW").asString(), "O.B.");
    EXPECT_EQ(doc.tblSquare.fieldByName("Stake_SE").asString(), "2.00");
    const double sub = doc.tblSquare.fieldByName("Vol_Fill_2").asFloat();
    const double strip = doc.tblSquare.fieldByName("Topsoil_Strip").asFloat();
    EXPECT_GT(strip, 0.0);
    EXPECT_DOUBLE_EQ(doc.tblSquare.fieldByName("Vol_Cut").asFloat(), strip);
    EXPECT_DOUBLE_EQ(doc.tblSquare.fieldByName("Vol_Fill").asFloat(), sub);
    EXPECT_EQ(doc.tblSquare.fieldByName("Width").asFloat(), 20.0);

    // The grid page can hide the nodes outside the project: 10 x 10 of 12 x 12 stay.
    const std::size_t all = doc.tblGrid.recordCount();
    doc.setGridShowOB(false);
    EXPECT_EQ(all, 144u);
    EXPECT_EQ(doc.tblGrid.recordCount(), 100u);
    doc.setGridShowOB(true);
    EXPECT_EQ(doc.tblGrid.recordCount(), all);
}

TEST_F(Calculation, TheCutAndFillOfOneArea)
{
    Boundary();
    Level(100, 102);
    const std::int32_t area =
        AddArea({false, {{52, 52, 0}, {148, 52, 0}, {148, 148, 0}, {52, 148, 0}}, {}, {}, 0.0, at_Other});
    Calculate();
    double cut = -1, fill = -1;
    std::string name;
    doc.PolyCutFill(area, cut, fill, name);
    EXPECT_EQ(name, "Area 1");
    EXPECT_EQ(cut, 0.0);
    EXPECT_NEAR(fill, 24 * 24 * 16 * 2.0, 1e-9); // cubic feet

    std::string unchanged = "kept";
    doc.PolyCutFill(99, cut, fill, unchanged);
    EXPECT_EQ(cut, 0.0);
    EXPECT_EQ(fill, 0.0);
    EXPECT_EQ(unchanged, "kept");
}

// A 100 x 100 ft basement with a 2 ft overcut under a 2 ft layer: the
// band's midline runs 1 ft out, 4 x 102 ft, 2 ft wide and 2 ft deep, so the
// backfill is 2 x 408 x 2 = 1632 ft³, whether a corner was taken twice or
// the corners were never closed.
TEST_F(Calculation, BackfillPairsEachCornerWithItsOvercutCorner)
{
    Boundary(400);
    Level(100, 100);
    auto square = [](TQMVRealPoint at) {
        const double x = at.X, y = at.Y;
        return std::vector<CornerSpec>{{x, y, 100}, {x + 100, y, 100}, {x + 100, y + 100, 100}, {x, y + 100, 100},
                                       {x, y, 100}};
    };
    struct Case {
        const char* what;
        TQMVRealPoint at;
        std::vector<CornerSpec> corners;
        std::int32_t no = 0;
    };
    Case cases[] = {{"as drawn", {50, 50}, {}}, {"second corner twice", {250, 50}, {}}, {"not closed", {50, 250}, {}}};
    for (Case& c : cases)
        c.corners = square(c.at);
    cases[1].corners.insert(cases[1].corners.begin() + 1, cases[1].corners[1]);
    cases[2].corners.pop_back();
    for (Case& c : cases)
        c.no = AddArea({true, c.corners, {{2.0, "Stone"}}, {}, 2.0, at_Basement});
    Calculate();
    auto& a = doc.tblPoly;
    a.setFiltered(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(a.GoToObject(c.no));
        double backfill = -1;
        for (doc.tblPolyLayer.first(); !doc.tblPolyLayer.eof(); doc.tblPolyLayer.next())
            if (doc.tblPolyLayer.BackFillField->asBoolean())
                backfill = doc.tblPolyLayer.VolumeField->asFloat();
        EXPECT_NEAR(backfill, CY(2 * 408 * 2), 1e-9);
        // The corners as the ring keeps them: no repeat, closed, numbered afresh.
        const std::vector<CornerSpec> kept = square(c.at);
        auto& xy = doc.tblPolyXY;
        ASSERT_EQ(xy.recordCount(), kept.size());
        std::int32_t n = 0;
        for (xy.first(); !xy.eof(); xy.next()) {
            const CornerSpec& k = kept[static_cast<std::size_t>(n)];
            EXPECT_EQ(xy.PointNoField->asInteger(), ++n);
            EXPECT_EQ(xy.FldX->asFloat(), k.X);
            EXPECT_EQ(xy.FldY->asFloat(), k.Y);
        }
        EXPECT_GE(a.fieldByName("LastPoint").asInteger(), n) << "the next corner gets a number of its own";
        EXPECT_EQ(doc.tblPolyOffsetXY.recordCount(), kept.size());
    }
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(Calculation, AnUnchangedProjectReusesItsSurface)
{
    Boundary();
    Level(100, 101);
    Calculate();
    auto builds = [this] {
        return std::count(busy.statusHistory.begin(), busy.statusHistory.end(), std::string("Loading Elevations"));
    };
    EXPECT_EQ(builds(), 1);
    Calculate();
    EXPECT_EQ(builds(), 1);
    doc.BalanceProject(0.5);
    Calculate();
    EXPECT_EQ(builds(), 2);
    EXPECT_NEAR(doc.GridTotalSubFill(), CY(1.5 * 40000), 1e-9);
}

TEST_F(Calculation, ACancelledBuildIsBuiltAgainNextTime)
{
    Boundary();
    Level(100, 101);
    sizing.SelectGridSizeButton(20);
    sizing.ComputeGridSize();
    host.GridSizeTic = sizing.GridSizeTic();
    busy.cancelAtStep(3);
    doc.createGrid(0);
    EXPECT_TRUE(busy.cancelled());
    EXPECT_FALSE(doc.CalcArray()->Allocated());
    busy.cancelAtStep(0);
    Calculate();
    EXPECT_NEAR(doc.GridTotalSubFill(), CY(40000), 1e-9);
}

TEST_F(Calculation, WithoutALaidOutGridTheRunSaysSo)
{
    Boundary();
    Level(100, 101);
    host.GridSizeTic = 0;
    doc.createGrid(0);
    EXPECT_TRUE(busy.cancelled());
    ASSERT_EQ(busy.caughtErrors.size(), 1u);
    EXPECT_NE(busy.caughtErrors[0].find("grid"), std::string::npos);
}

TEST_F(Calculation, ANewProjectForgetsTheLastResults)
{
    Boundary();
    Level(100, 101);
    Calculate();
    ASSERT_TRUE(doc.CalcArray()->Allocated());
    doc.Initialize();
    EXPECT_FALSE(doc.CalcArray()->Allocated());
    EXPECT_FALSE(doc.tblSquare.active());
    EXPECT_EQ(doc.GridTotalSubFill(), 0.0);
}

TEST_F(Calculation, AnOpenedProjectIsCalculatedAfresh)
{
    doc.HeaderInfo()->Units = 2;
    doc.HeaderInfo()->Factor = 10000;
    doc.HeaderInfo()->Resolution = 100;
    doc.HeaderInfo()->Metric_Units = 1;
    Boundary(50);
    Level(100, 101);
    Calculate(5);
    ASSERT_TRUE(doc.CalcArray()->Allocated());

    const std::string path =
        (std::filesystem::temp_directory_path() / ("calc-open-" + std::to_string(getpid()) + ".ewd")).string();
    doc.SetFileName(path);
    TProjectFile file(doc);
    ASSERT_TRUE(file.SaveFile());
    doc.ConvertMetric(0);
    EXPECT_EQ(doc.CalcArray()->Metric_Units(), 0);
    ASSERT_TRUE(file.OpenFile(false));
    std::filesystem::remove(path);
    std::filesystem::remove(path.substr(0, path.size() - 4) + ".~ewd");
    EXPECT_FALSE(doc.CalcArray()->Allocated());
    EXPECT_EQ(doc.CalcArray()->Metric_Units(), 1);
}

// The same metric site traced on a tablet counting 1000 per inch and on one
// counting 400 per centimetre, both at 1 : 200: every length, area and volume
// the calculation gives must agree.
TEST_F(Calculation, ASiteMeasuresAlikeOnAnInchAndACentimetreTablet)
{
    struct Result {
        double fill, trenchLength, trenchCut, overcutArea, backfill;
    };
    auto run = [this](std::int32_t resolution, double tabletFactor) {
        doc.Initialize();
        THeaderInfo& h = *doc.HeaderInfo();
        h.Units = 2;
        h.Metric_Units = 1;
        h.Factor = 200;
        h.Resolution = resolution;
        h.TabletFactor = tabletFactor;
        h.CalcRes = 1;
        const double perUnit = RealLengthPerDrawingUnit(ProjectScaleOf(h)); // metres per drawing unit
        auto at = [perUnit](double x, double y) { return TQMVRealPoint{x / perUnit, y / perUnit}; };
        AddRegion({rt_IncludeExclude, true, {at(0, 0), at(40, 0), at(40, 40), at(0, 40)}});
        AddPoint({false, 100, at(20, 20)});
        AddPoint({true, 100.5, at(20, 20)});
        AddTrench({{{at(10, 5).X, at(10, 5).Y, 98}, {at(30, 5).X, at(30, 5).Y, 98}}, 1});
        auto& t = doc.tblTrench;
        t.edit();
        t.fieldByName("Width").setAsFloat(0.6);
        t.post();
        const TQMVRealPoint c[] = {at(15, 15), at(25, 15), at(25, 25), at(15, 25)};
        AddArea({true, {{c[0].X, c[0].Y, 100.5}, {c[1].X, c[1].Y, 100.5}, {c[2].X, c[2].Y, 100.5}, {c[3].X, c[3].Y, 100.5}},
                 {{0.3, "Stone"}}, {}, 1.0, at_Basement});
        doc.CalculateOffset();
        Calculate(10);
        Result r{doc.GridTotalSubFill(), TrenchField("Length"), TrenchField("Cut"), 0, 0};
        doc.tblPoly.setFiltered(false);
        doc.tblPoly.first();
        r.overcutArea = doc.tblPoly.fieldByName("OffsetArea").asFloat();
        for (doc.tblPolyLayer.first(); !doc.tblPolyLayer.eof(); doc.tblPolyLayer.next())
            if (doc.tblPolyLayer.BackFillField->asBoolean())
                r.backfill = doc.tblPolyLayer.VolumeField->asFloat();
        return r;
    };
    const Result inch = run(1000, 2.54);
    const Result centimetre = run(400, 1.0);
    EXPECT_NEAR(inch.trenchLength, 20.0, 1e-9);
    EXPECT_NEAR(centimetre.trenchLength, 20.0, 1e-9);
    EXPECT_NEAR(inch.trenchCut, centimetre.trenchCut, 1e-9);
    EXPECT_NEAR(inch.overcutArea, 12.0 * 12.0, 1e-9); // 10 m square, 1 m overcut all round
    EXPECT_NEAR(centimetre.overcutArea, 12.0 * 12.0, 1e-9);
    EXPECT_GT(inch.backfill, 0.0);
    EXPECT_NEAR(inch.backfill, centimetre.backfill, 1e-9);
    EXPECT_NEAR(inch.fill, centimetre.fill, 1e-9);
}

} // namespace
