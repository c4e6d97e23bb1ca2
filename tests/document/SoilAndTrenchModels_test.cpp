// The boring-log analysis, the strata model and the trench model on a
// project document's own tables, bound the way the calculation binds them.

#include "ProjectFixture.h"

#include "geometry/QMVBoringLog.h"
#include "geometry/QMVStrataArray.h"
#include "geometry/QMVTableView.h"
#include "geometry/QMVViewArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gvtest;

namespace {

// Holds the two soil models, wired to one document's tables. The boring analysis writes the strata
// that the strata model then reads, so a test has to run them in that order.
class SoilAndTrenchModels : public ProjectFixture {
protected:
    TQMVBoringLog analysis;
    TQMVStrataArray strata;

    // The models keep pointers to the document's tables, so the base set-up runs first and the
    // document must outlive their use.
    void SetUp() override
    {
        ProjectFixture::SetUp();
        analysis.BoringTable = &doc.tblBorings;
        analysis.BoringLogTable = &doc.tblBoringLogs;
        analysis.LogWorkTable = &doc.tblBoringLogs_Work;
        analysis.AnalysisTable = &doc.tblAnalysis;
        analysis.StrataTable = &doc.tblStrata;
        analysis.MaterialTable = &doc.tblMaterial;
        analysis.UserInterface = &ui;
        analysis.Initialize();
        strata.TableBorings = &doc.tblBorings;
        strata.TableStrata = &doc.tblStrata;
        strata.TableMaterial = &doc.tblMaterial;
        strata.TableAnalysis = &doc.tblAnalysis;
        strata.UserInterface = &ui;
    }

    // The calculation's set-up of the soil tables around the analysis.
    void BindForCalculation()
    {
        // Logs, strata and work rows become details of the borings, keyed by Point_No. Moving to a
        // boring then narrows each table to that boring's rows, which the loop over the strata in
        // the test below relies on.
        doc.tblStrata.close();
        analysis.setMaterial_Index(0);
        doc.SetupDetailTable(doc.tblBoringLogs, &doc.dsBorings, "tblBoringLogsPrimary", "Point_No;Strata_No",
                             "Point_No", "Point_No", false);
        doc.SetupDetailTable(doc.tblStrata, &doc.dsBorings, "tblStrataPrimary", "Point_No;Strata_No", "Point_No",
                             "Point_No", false);
        doc.SetupDetailTable(doc.tblBoringLogs_Work, &doc.dsBorings, "tblBoringLogs_WorkIdx", "Point_No;Strata_No",
                             "Point_No", "Point_No", false);
    }

    // Turns layer thicknesses into top, bottom and depth below the surface. From 100.0, sand 2 and
    // clay 4 become sand 100 to 98 at depth 2, then clay 98 to 94 at depth 6.
    static std::vector<StratumSpec> Log(double surface, const std::vector<std::pair<std::int32_t, double>>& layers)
    {
        std::vector<StratumSpec> out;
        double top = surface;
        for (const auto& [soil, thickness] : layers) {
            out.push_back({soil, top, top - thickness, surface - (top - thickness)});
            top -= thickness;
        }
        return out;
    }
};

TEST_F(SoilAndTrenchModels, StrataOfTheBoringsAndTheirCuts)
{
    const std::int32_t sand = AddMaterial("Sand");
    const std::int32_t clay = AddMaterial("Clay");
    // The two logs hold the same soils in opposite order. The shortest sequence that fits both has
    // three strata, Sand, Clay, Sand: A uses the first two and B the last two.
    AddBoring({"A", {10, 10}, 100.0, Log(100.0, {{sand, 2}, {clay, 4}})});
    AddBoring({"B", {30, 20}, 100.0, Log(100.0, {{clay, 1}, {sand, 2}})});
    BindForCalculation();
    ASSERT_TRUE(analysis.Execute());
    EXPECT_TRUE(ui.boxes.empty());

    // Each boring shows its three strata as the detail of the current boring.
    for (std::int32_t boring : {0, 1}) {
        ASSERT_TRUE(doc.tblBorings.GoToObject(boring));
        std::vector<std::string> soils;
        for (doc.tblStrata.first(); !doc.tblStrata.eof(); doc.tblStrata.next())
            soils.push_back(doc.tblStrata.fieldByName("Description").asString());
        EXPECT_EQ(soils, (std::vector<std::string>{"Sand", "Clay", "Sand"})) << boring;
    }

    // A flat cut of 3 ft over a grid of 40 x 30 nodes, a cubic yard a foot.
    TQMVGridArray surface;
    surface.setNumCols(40);
    surface.setNumRows(30);
    surface.setGridFactor(1.0);
    surface.AllocateViewArray();
    // No node is reported as outside, so all 1200 count towards the volumes.
    surface.OnInCalculation = [](const TXYPoint&, bool& isOut, void*) { isOut = false; };
    surface.InitializeArray();
    for (std::int32_t c = 0; c < 40; ++c)
        for (std::int32_t r = 0; r < 30; ++r) {
            // The flag after the elevation picks the surface: false stores the existing ground at
            // 100, true the proposed grade at 97.
            surface.setPoint(c, r, 0, 0, 100.0, false, false);
            surface.setPoint(c, r, 0, 0, 97.0, true, false);
        }
    strata.CalcArray = &surface;
    strata.OnInCalculation = surface.OnInCalculation;
    strata.setGridFactor(1.0);
    strata.setUnits(1);
    // 27 square feet a node makes one foot of depth exactly one cubic yard.
    strata.setSquareSize(27.0);
    strata.setCalcPerGrid(5);
    // Comes from the finished analysis, so Execute must have succeeded before this point.
    strata.setTopsoilStrata(analysis.TopsoilStrata());
    strata.CalcStrata();
    ASSERT_EQ(strata.StrataCount(), 3);
    EXPECT_NEAR(strata.getDepth(0, 10, 10), 2.0, 1e-9); // sand at A
    EXPECT_NEAR(strata.getDepth(1, 30, 20), 1.0, 1e-9); // clay at B
    ASSERT_TRUE(strata.CalcCuts());
    const double sandCut = doc.tblMaterial.lookup("Material_Id", {gv::Value(sand)}, "Cut").real();
    const double clayCut = doc.tblMaterial.lookup("Material_Id", {gv::Value(clay)}, "Cut").real();
    // Borings A and B differ, so the split between the soils varies over the grid; the sum does
    // not, at 3 ft x 1200 nodes = 3600. Sand occurs in two strata but has one material record,
    // which must collect both.
    EXPECT_NEAR(sandCut + clayCut, 3.0 * 40 * 30, 1e-6);
    EXPECT_DOUBLE_EQ(strata.AvailableFill(), sandCut + clayCut);
}

TEST_F(SoilAndTrenchModels, TrenchInvertsAndVolumes)
{
    TQMVCalcArray model;
    model.setTrenchTables(&doc.tblTrench, &doc.tblTrenchXY);
    model.UserInterface = &ui;
    model.setUnits(1);
    model.setAdjFactor(1.0);
    model.setNumCols(20);
    model.setNumRows(10);
    model.setGridFactor(4.0);
    model.AllocateViewArray();
    model.OnInCalculation = [](const TXYPoint&, bool& isOut, void*) { isOut = false; };
    model.InitializeArray();
    // A level proposed surface at 104 makes each expected depth simply 104 less the invert.
    for (std::int32_t c = 0; c < 20; ++c)
        for (std::int32_t r = 0; r < 10; ++r)
            model.setPoint(c, r, 0, 0, 104.0, true, false);
    // The middle corner is entered with elevation 0 and flagged to be worked out. It lies 10 ft
    // along a 20 ft run falling from 100 to 98, so it must come out as 99.
    const std::int32_t no = AddTrench({{{10, 10, 100}, {20, 10, 0, true}, {30, 10, 98}}, 1});
    ASSERT_TRUE(doc.tblTrench.GoToObject(no));
    doc.tblTrench.edit();
    // The width is in inches: 12 gives the one foot used in the expected cut.
    doc.tblTrench.fieldByName("Width").setAsFloat(12.0);
    doc.tblTrench.post();
    // Switched on so that the check after the calculation can tell whether the model leaves the
    // filter as it found it.
    doc.tblTrench.setFiltered(true);

    // The inverts come first, since the cut depends on the depth at the middle corner, which has
    // no usable elevation until then.
    model.CalcTrenchElevations();
    model.CalcTrenchCutFill();
    EXPECT_TRUE(doc.tblTrench.filtered());
    ASSERT_TRUE(doc.tblTrench.GoToObject(no));
    std::vector<double> inverts, depths;
    for (doc.tblTrenchXY.first(); !doc.tblTrenchXY.eof(); doc.tblTrenchXY.next()) {
        inverts.push_back(doc.tblTrenchXY.InverseElevationField->asFloat());
        depths.push_back(doc.tblTrenchXY.DepthField->asFloat());
    }
    EXPECT_EQ(inverts, (std::vector<double>{100, 99, 98}));
    EXPECT_EQ(depths, (std::vector<double>{4, 5, 6}));
    // Two stretches of 10 ft. The 4 ft grid splits each into 4, 4 and 2, and the pieces below add
    // up to 100.4 cubic feet, about 3.72 cubic yards.
    EXPECT_DOUBLE_EQ(doc.tblTrench.fieldByName("Length").asFloat(), 20.0);
    // One foot wide with vertical walls: pieces 4 + 4 + 2 ft a stretch at
    // depths 4.2, 4.6, 5 and 5.2, 5.6, 6.
    EXPECT_NEAR(doc.tblTrench.fieldByName("Cut").asFloat(),
                (4 * 4.2 + 4 * 4.6 + 2 * 5 + 4 * 5.2 + 4 * 5.6 + 2 * 6) / 27, 1e-9);
    EXPECT_TRUE(ui.boxes.empty());
}

} // namespace
