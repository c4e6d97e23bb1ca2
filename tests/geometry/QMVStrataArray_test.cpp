// The soil strata model: stratum grids spread from the borings, the cut
// distributed over them from the top down, and the vector network.

#include "SoilTables.h"

#include "geometry/QMVBoringLog.h"
#include "geometry/QMVStrataArray.h"
#include "platform/core/Fakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

using namespace gvtest;

namespace {

using Inside = std::function<bool(std::int32_t col, std::int32_t row)>;

// A surface model with flat existing and proposed surfaces, one drawing
// unit per node.
struct FlatSurface {
    TQMVGridArray grid;
    Inside inside;

    // Without a predicate each node belongs to the project.
    FlatSurface(std::int32_t cols, std::int32_t rows, double existing, double proposed, Inside in = nullptr)
        : inside(in ? std::move(in) : [](std::int32_t, std::int32_t) { return true; })
    {
        grid.setNumCols(cols);
        grid.setNumRows(rows);
        grid.setGridFactor(1.0);
        grid.AllocateViewArray();
        // The flag is the reverse of the predicate: true leaves the node out. The lambda holds
        // this, so a FlatSurface must stay where it was built; the callback of a copy would still
        // read the first object.
        grid.OnInCalculation = [this](const TXYPoint& p, bool& isOut, void*) { isOut = !inside(p.X, p.Y); };
        grid.InitializeArray();
        for (std::int32_t c = 0; c < cols; ++c)
            for (std::int32_t r = 0; r < rows; ++r) {
                // The first flag picks the surface: false writes the existing elevation, true the
                // proposed one.
                grid.setPoint(c, r, 0, 0, existing, false, false);
                grid.setPoint(c, r, 0, 0, proposed, true, false);
            }
    }
};

// Holds the boring analysis and the strata model over shared soil tables. A test adds materials
// and borings, calls Build to run the analysis and spread the strata, then CalcCuts to share out
// the cut, and reads the stored result with CutOf. CalcCuts can be run again after a change of
// settings without a new Build.
class StrataModel : public ::testing::Test, public SoilTables {
protected:
    // Declared ahead of analysis and model, which keep its address, so it is destroyed after them.
    gv::FakeUserInterface ui;
    TQMVBoringLog analysis;
    TQMVStrataArray model;

    void SetUp() override
    {
        analysis.UserInterface = &ui;
        Bind(analysis);
        Bind(model);
        model.UserInterface = &ui;
        model.setGridFactor(1.0);
        model.setUnits(1);
        model.setSquareSize(27.0); // one cubic yard per foot of depth
        // The residual cut test depends on this 5, since it places columns 0 to 4 in square A1 and
        // 5 to 9 in B1.
        model.setCalcPerGrid(5);
    }

    // The analysis and the stratum grids over surface.
    void Build(FlatSurface& surface, std::int32_t calcRes = 2)
    {
        // Execute goes first because the topsoil stratum is read from its result. A failed ASSERT
        // here leaves only Build, and the calling test runs on. Exceptions do pass through to the
        // caller, which the test without borings on the grid needs.
        ASSERT_TRUE(analysis.Execute());
        // The model keeps a pointer to the caller's grid, so the surface must live until the last
        // calculation on it.
        model.CalcArray = &surface.grid;
        model.OnInCalculation = surface.grid.OnInCalculation;
        model.setTopsoilStrata(analysis.TopsoilStrata());
        model.setCalcRes(calcRes);
        model.CalcStrata();
    }

    // Whether every real node of a stratum has the thickness t.
    ::testing::AssertionResult Constant(std::int32_t stratum, double t)
    {
        const TStrataGridArray& g = model.FirstGrid();
        // The limits come from the stratum grid, not from the surface, as the two can differ in
        // size. The comparison is exact, so a thickness that is off by a rounding error fails and
        // the first such node is reported.
        for (std::int32_t c = 0; c < g.NumCols(); ++c)
            for (std::int32_t r = 0; r < g.NumRows(); ++r)
                if (model.getDepth(stratum, c, r) != t)
                    return ::testing::AssertionFailure()
                           << "stratum " << stratum << " node (" << c << ", " << r << ") is "
                           << model.getDepth(stratum, c, r) << ", not " << t;
        return ::testing::AssertionSuccess();
    }

    static std::int32_t InCount(const FlatSurface& s)
    {
        std::int32_t n = 0;
        for (std::int32_t c = 0; c < s.grid.NumCols(); ++c)
            for (std::int32_t r = 0; r < s.grid.NumRows(); ++r)
                n += s.grid.InBounds(c, r) ? 1 : 0;
        return n;
    }
};

TEST_F(StrataModel, TwoBoringsWithOneLogGiveConstantStrataAndSplitTheCutExactly)
{
    const std::int32_t sand = AddMaterial("Sand");
    const std::int32_t clay = AddMaterial("Clay");
    AddBoring({10, 10}, 100.0, Log(100.0, {{sand, 2}, {clay, 4}}));
    AddBoring({30, 20}, 100.0, Log(100.0, {{sand, 2}, {clay, 4}}));
    FlatSurface surface(40, 30, 100.0, 97.0);
    Build(surface, 3);

    ASSERT_EQ(model.StrataCount(), 2);
    EXPECT_TRUE(Constant(0, 2.0));
    EXPECT_TRUE(Constant(1, 4.0));
    // The cut is 100 - 97 = 3 feet. Sand takes its full 2 and clay the remaining 1 of its 4, which
    // over 1,200 nodes makes 2,400 and 1,200 cubic yards. What is left is 3 - 2 - 4 = -3, because
    // the full thickness of the last stratum is subtracted, not just the part that was cut.
    ASSERT_TRUE(model.CalcCuts());
    const double nodes = 40 * 30;
    EXPECT_EQ(CutOf(sand), 2.0 * nodes); // 27 ft² a node: a foot of depth is a cubic yard
    EXPECT_EQ(CutOf(clay), 1.0 * nodes);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(model.FirstGrid().Proposed(7, 7), -3.0); // the cut left over after both strata
}

TEST_F(StrataModel, ALoneBoringsStrataApplyEverywhere)
{
    const std::int32_t sand = AddMaterial("Sand");
    const std::int32_t clay = AddMaterial("Clay");
    AddBoring({12, 9}, 50.0, Log(50.0, {{sand, 1.5}, {clay, 2.25}}));
    // Both surfaces are level with the top of the boring, so there is no cut; only the spread
    // thicknesses are looked at.
    FlatSurface surface(33, 21, 50.0, 50.0);
    Build(surface, 3);

    ASSERT_EQ(model.StrataCount(), 2);
    EXPECT_TRUE(Constant(0, 1.5));
    EXPECT_TRUE(Constant(1, 2.25));
    // No vector from the boring to another one: the network is corners,
    // edges and midpoints (line numbers from 10 on with one boring).
    for (std::int32_t i = 0; i < model.PointVectors().Count(); ++i)
        EXPECT_GE(model.PointVectors().GetVector(i).Point0.LineNo, 10);
}

TEST_F(StrataModel, TheCutFillsEachStratumInTurnAndWhatIsLeftGoesNegative)
{
    const std::int32_t a = AddMaterial("A");
    const std::int32_t b = AddMaterial("B");
    const std::int32_t c = AddMaterial("C");
    for (TQMVRealPoint p : {TQMVRealPoint{3, 3}, TQMVRealPoint{16, 12}})
        AddBoring(p, 10.0, Log(10.0, {{a, 1}, {b, 1}, {c, 5}}));
    FlatSurface surface(20, 15, 10.0, 7.0);
    Build(surface);
    // Of 3 feet of cut A and B take 1 each, and C takes 1 of its 5. The remainder, 3 - 1 - 1 - 5 =
    // -4, is negative, which means that the logs reach below the cut, so no box is shown. A
    // positive remainder would be residual cut.
    ASSERT_TRUE(model.CalcCuts());
    const double nodes = 20 * 15;
    EXPECT_EQ(CutOf(a), nodes);
    EXPECT_EQ(CutOf(b), nodes);
    EXPECT_EQ(CutOf(c), nodes);
    EXPECT_EQ(model.FirstGrid().Proposed(10, 10), -4.0);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(StrataModel, FillTakesNothingButStrippedTopsoil)
{
    const std::int32_t top = AddMaterial("Topsoil", true);
    const std::int32_t sand = AddMaterial("Sand");
    for (TQMVRealPoint p : {TQMVRealPoint{2, 2}, TQMVRealPoint{12, 7}})
        AddBoring(p, 10.0, Log(10.0, {{top, 0.5}, {sand, 4}}));
    // The proposed surface lies above the existing one, so any cut that turns up can only come
    // from stripping.
    FlatSurface surface(16, 10, 10.0, 12.0); // two feet of fill everywhere
    Build(surface);
    ASSERT_EQ(model.TopsoilStrata(), 0);
    EXPECT_EQ(model.getTopsoilDepth(4, 4), 0.5);

    ASSERT_TRUE(model.CalcCuts());
    EXPECT_EQ(CutOf(top), 0.0);
    EXPECT_EQ(CutOf(sand), 0.0);

    // The strata stay as they were built; stripping only changes how CalcCuts shares them out.
    // Each of the 160 nodes then gives 0.5 cubic yards of topsoil, 80 in all, though the site is
    // in fill.
    model.setStripTopsoil(true);
    ASSERT_TRUE(model.CalcCuts());
    EXPECT_EQ(CutOf(top), 0.5 * 16 * 10);
    EXPECT_EQ(CutOf(sand), 0.0);
    // Stripped topsoil counts as loose fill only; the sand has no cut.
    EXPECT_EQ(model.AvailableFill(), 0.0);
    // The 80 cubic yards swell by 1.25 to 100 loose ones.
    EXPECT_EQ(model.AvailableFill_Loose(), 0.5 * 16 * 10 * 1.25);
    EXPECT_EQ(model.SubsoilCut_Loose(), 0.0);
}

TEST_F(StrataModel, ResidualCutIsReportedOncePerSquareThenTheLogsAreCalledTooShallow)
{
    const std::int32_t sand = AddMaterial("Sand");
    for (TQMVRealPoint p : {TQMVRealPoint{1, 1}, TQMVRealPoint{8, 3}})
        AddBoring(p, 10.0, Log(10.0, {{sand, 1}}));
    // Columns 0 to 9, rows 0 to 4: squares A1 and B1 of 5 nodes a side; the
    // project covers columns 0 to 6 only.
    FlatSurface surface(10, 5, 10.0, 8.5, [](std::int32_t c, std::int32_t) { return c <= 6; });
    // The cut is 1.5 feet and the sand is 1 foot thick, so 0.5 is left at each node of the
    // project. Square B1 has only columns 5 and 6 in the project, which is enough for it to be
    // named.
    Build(surface, 0);
    // True says that the run went to its end, not that the logs were deep enough; the error box
    // reports that.
    ASSERT_TRUE(model.CalcCuts());

    // One box for each square, however many of its nodes have residual cut, and then a single
    // error for the whole run.
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[0].title, "Residual Cut");
    EXPECT_EQ(ui.boxes[0].icon, gv::MsgIcon::Warning);
    EXPECT_EQ(ui.boxes[0].text, "There is 0.50 feet of residual cut in grid square A1. Check takeoff in the vicinity.");
    EXPECT_EQ(ui.boxes[1].text, "There is 0.50 feet of residual cut in grid square B1. Check takeoff in the vicinity.");
    EXPECT_EQ(ui.boxes[2].title, "Boring Log Error");
    EXPECT_EQ(ui.boxes[2].icon, gv::MsgIcon::Error);
    EXPECT_EQ(ui.boxes[2].text,
              "Boring logs are not deep enough to calculate all cuts. Soils calculations are invalid.");
    EXPECT_EQ(CutOf(sand), 7.0 * 5); // stored all the same: the nodes inside the project
}

TEST_F(StrataModel, MetricDepthsNameTheirUnitAndScaleTheVolume)
{
    const std::int32_t sand = AddMaterial("Sand");
    AddBoring({1, 1}, 10.0, Log(10.0, {{sand, 1}}));
    FlatSurface surface(5, 5, 10.0, 8.0);
    // The strata are built before the units change, so both passes below work on the same
    // thicknesses and only CalcCuts sees the metric settings.
    Build(surface, 0);
    model.setUnits(2);
    for (auto [metric, unit, cut] : {std::tuple{0, " mm ", 27.0 / 1000}, std::tuple{1, " m ", 27.0}}) {
        // Cleared so that the first box belongs to this pass. One unit of the 2 deep cut is left
        // over below the sand, hence the 1.00 in its text.
        ui.boxes.clear();
        model.setMetric_Units(metric);
        ASSERT_TRUE(model.CalcCuts());
        ASSERT_FALSE(ui.boxes.empty());
        EXPECT_NE(ui.boxes[0].text.find(std::string("1.00") + unit), std::string::npos) << ui.boxes[0].text;
        // There is no division by 27 in metric. Millimetres give 25 x 27 / 1000 = 0.675 and metres
        // 675; the second figure also shows that a new run replaces the stored cut and does not
        // add to it.
        EXPECT_DOUBLE_EQ(CutOf(sand), 25 * cut);
    }
}

TEST_F(StrataModel, RespreadDepthAddsToTheCutAndEverySoilTypeKeepsItsTotal)
{
    materialId = 299; // soil types numbered past 255 have totals too
    const std::int32_t sand = AddMaterial("Sand");
    AddBoring({2, 2}, 10.0, Log(10.0, {{sand, 5}}));
    FlatSurface surface(10, 10, 10.0, 9.0);
    Build(surface, 0);
    // Topsoil respread 0.5 deep over columns and rows 0 to 4 (25 nodes).
    TQMVBoundsArray respread(rt_TopsoilSpread);
    respread.OnMakeRXYReal = [](const TQMVRealPoint& p, RXYCoord& r, void*) { r = RXYCoord{p.X, p.Y}; };
    respread.setAdjFactor(1.0);
    TBoundsLoadSettings settings;
    settings.TicPerGrid = 1.0;
    settings.ProjectWidth = 10;
    settings.ProjectHeight = 10;
    TAreaPolySource region;
    region.Object_No = 1;
    region.Type = rt_TopsoilSpread;
    region.Depth = 0.5;
    // The edges run along cell sides, half a unit off the nodes, so the 25 nodes are covered whole
    // and no cell is split.
    region.Points = {{-0.5, -0.5}, {4.5, -0.5}, {4.5, 4.5}, {-0.5, 4.5}, {-0.5, -0.5}};
    respread.LoadFromSources(settings, std::vector<TAreaPolySource>{region});
    // The model holds only a pointer, so respread has to outlive CalcCuts.
    model.RespreadArray = &respread;
    ASSERT_EQ(sand, 300);
    ASSERT_TRUE(model.CalcCuts());
    // The cut is 1 foot everywhere and 1.5 under the respread, which makes 100 + 12.5 = 112.5. The
    // sand is 5 deep, so it can take all of it.
    EXPECT_DOUBLE_EQ(CutOf(sand), 100 * 1.0 + 25 * 0.5);
}

TEST_F(StrataModel, ProgressCancelEndsTheCutsWithFalse)
{
    const std::int32_t sand = AddMaterial("Sand");
    const std::int32_t clay = AddMaterial("Clay");
    AddBoring({1, 1}, 10.0, Log(10.0, {{sand, 1}, {clay, 1}}));
    FlatSurface surface(6, 6, 10.0, 9.0);
    Build(surface, 0);
    std::vector<std::int32_t> seen;
    // The first call already carries 1, so cancelling there must stop the run before the second
    // stratum is reported.
    model.OnProgress = [&](std::int32_t s, bool& cancel, void*) {
        seen.push_back(s);
        cancel = s == 1;
    };
    EXPECT_FALSE(model.CalcCuts());
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1}));
}

// The grids filled from one shared record of the first phase equal grids
// filled one by one, node for node.
TEST_F(StrataModel, SharedFillEqualsFillingEachGrid)
{
    const std::int32_t a = AddMaterial("A");
    const std::int32_t b = AddMaterial("B");
    const std::int32_t c = AddMaterial("C");
    const TQMVRealPoint at[] = {{9, 12}, {74, 15}, {41, 55}, {113, 81}, {15, 92}, {61, 33}, {87, 95}};
    // The three thicknesses change differently from boring to boring, so a value taken from the
    // wrong stratum's grid would show up.
    for (std::size_t i = 0; i < std::size(at); ++i)
        AddBoring(at[i], 100.0, Log(100.0, {{a, 0.5 + 0.25 * i}, {b, 3.0 - 0.3 * i}, {c, 1.0 + (i % 3)}}));
    // A project that leaves out a corner and a notch; lines longer than a
    // machine word every way.
    FlatSurface surface(130, 104, 100.0, 95.0, [](std::int32_t col, std::int32_t row) {
        // All seven borings lie inside what remains of the project; only the spreading has to find
        // its way around the gaps.
        return !(col + row < 20) && !(col > 55 && col < 66 && row > 40);
    });
    for (std::int32_t calcRes : {0, 2, 3}) {
        // This pass fills each grid by itself and its values are kept as the reference for the
        // shared fill further down.
        model.ShareFillPlan = false;
        Build(surface, calcRes);
        std::vector<std::vector<double>> single;
        const TStrataGridArray& g = model.FirstGrid();
        for (std::int32_t s = 0; s < model.StrataCount(); ++s) {
            single.emplace_back();
            for (std::int32_t col = 0; col < g.NumCols(); ++col)
                for (std::int32_t row = 0; row < g.NumRows(); ++row)
                    single.back().push_back(model.getDepth(s, col, row));
        }
        model.ShareFillPlan = true;
        // Only the strata are calculated again, from the same analysis, so the way of filling is
        // the only thing that differs.
        model.CalcStrata();
        for (std::int32_t s = 0; s < model.StrataCount(); ++s) {
            std::size_t k = 0;
            for (std::int32_t col = 0; col < g.NumCols(); ++col)
                for (std::int32_t row = 0; row < g.NumRows(); ++row, ++k) {
                    const double y = model.getDepth(s, col, row);
                    // Compares the bits, which is stricter than ==: 0.0 and -0.0 would count as
                    // different.
                    ASSERT_TRUE(std::memcmp(&single[s][k], &y, sizeof(double)) == 0)
                        << "res " << calcRes << " stratum " << s << " node " << col << "," << row << ": "
                        << single[s][k] << " / " << y;
                }
        }
    }
}

TEST_F(StrataModel, StrataCountLimit)
{
    strata.open();
    // 255 strata are the most that is accepted, and 256 is the first count refused.
    for (std::int32_t n : {255, 256}) {
        strata.emptyTable();
        borings.emptyTable();
        // Starts the numbering afresh in each pass, so that the new boring goes with the Point_No
        // 0 written into the strata rows.
        boringNo = -1;
        AddBoring({2, 2}, 10.0, {});
        for (std::int32_t s = 0; s < n; ++s) {
            strata.append();
            strata.fieldByName("Point_No").setAsInteger(0);
            strata.fieldByName("Strata_No").setAsInteger(s);
            strata.fieldByName("Material_id").setAsInteger(0);
            // Every row has the same top and bottom, 10 and 9, so even the last stratum, index
            // 254, must come out 1.0 thick.
            strata.fieldByName("TopElevation").setAsFloat(10.0);
            strata.fieldByName("BottomElevation").setAsFloat(9.0);
            strata.post();
        }
        FlatSurface surface(6, 5, 10.0, 10.0);
        // Build is not used here: the strata rows are written straight into the table and
        // CalcStrata reads them without an analysis run.
        model.CalcArray = &surface.grid;
        model.OnInCalculation = surface.grid.OnInCalculation;
        if (n == 255) {
            model.CalcStrata();
            EXPECT_EQ(model.StrataCount(), 255);
            EXPECT_EQ(model.getDepth(254, 5, 4), 1.0);
            // One thickness per node and stratum, beside two whole grids with their in-bounds bytes.
            const std::size_t nodes = 7 * 6;
            EXPECT_LE(model.HeldBytes(), 255 * nodes * sizeof(double) + 2 * nodes * (sizeof(TViewGridPoint) + 1) + nodes);
            // Done while this pass's surface still exists, since the model's CalcArray points into
            // it and it is destroyed when the pass ends.
            model.Clear();
        } else {
            try {
                model.CalcStrata();
                ADD_FAILURE() << "256 strata accepted";
            } catch (const eTooManyStrata& e) {
                EXPECT_STREQ(e.what(), "Strata count greater than 255");
            }
        }
    }
}

TEST_F(StrataModel, NoBoringOnTheGridMeansNoLogs)
{
    const std::int32_t sand = AddMaterial("Sand");
    // The only boring lies far outside the 6 x 5 grid, so the table has a log but none that can be
    // used.
    AddBoring({500, 500}, 10.0, Log(10.0, {{sand, 1}}));
    FlatSurface surface(6, 5, 10.0, 10.0);
    try {
        Build(surface);
        ADD_FAILURE() << "built without borings";
    } catch (const eNoLogPoints& e) {
        EXPECT_STREQ(e.what(), "No boring logs found");
    }
}

TEST_F(StrataModel, TwoBoringsNearestToEachOtherShareOneVector)
{
    const std::int32_t sand = AddMaterial("Sand");
    AddBoring({10, 10}, 10.0, Log(10.0, {{sand, 1}}));
    AddBoring({30, 20}, 10.0, Log(10.0, {{sand, 1}}));
    FlatSurface surface(40, 30, 10.0, 10.0);
    // Each boring is the nearest one to the other, so the same pair comes up from both ends and
    // has to be stored once.
    Build(surface);
    std::int32_t between = 0;
    for (std::int32_t i = 0; i < model.PointVectors().Count(); ++i) {
        const TQMVVector& v = model.PointVectors().GetVector(i);
        // Either boring may have been taken first, so both directions count as the same vector.
        const bool ab = v.Point0.Pnt == TXYPoint{10, 10} && v.Point1.Pnt == TXYPoint{30, 20};
        const bool ba = v.Point0.Pnt == TXYPoint{30, 20} && v.Point1.Pnt == TXYPoint{10, 10};
        between += (ab || ba) ? 1 : 0;
    }
    EXPECT_EQ(between, 1);
}

TEST(StrataVectorArray, FullListsRepeatsAndIndexes)
{
    TStrataVectorArray v;
    // The argument is the capacity, while Count() gives the vectors held. Index() is the position
    // of the last one added, or -1 in an empty list.
    v.Allocate(2);
    EXPECT_EQ(v.Index(), -1);
    v.AddVector({0, 0}, {3, 4}, 7);
    // A repeat is dropped without an exception while there is room. The direction makes no
    // difference, and neither does the new line number.
    v.AddVector({3, 4}, {0, 0}, 8); // the same two ends the other way
    EXPECT_EQ(v.Count(), 1);
    v.AddVector({1, 1}, {2, 2}, 9);
    EXPECT_EQ(v.Index(), 1);
    EXPECT_EQ(v.GetVector(1).Point1.LineNo, 9);
    // A full list refuses even a repeat.
    try {
        // The check for room thus comes before the search for repeats, so a caller must expect an
        // exception here even for a vector already in the list.
        v.AddVector({0, 0}, {3, 4}, 7);
        ADD_FAILURE();
    } catch (const eTooManyVectors& e) {
        // The same exception type serves for a full list and for a bad index; only the text tells
        // them apart.
        EXPECT_STREQ(e.what(), "Vector count exceeded");
    }
    try {
        (void)v.GetVector(2);
        ADD_FAILURE();
    } catch (const eTooManyVectors& e) {
        EXPECT_STREQ(e.what(), "Vector index exceeds count");
    }
    v.Deallocate();
    EXPECT_EQ(v.Count(), 0);
    EXPECT_EQ(v.NumVectors(), 0);
}

TEST(StrataGridArray, NegativeThicknessesBecomeZero)
{
    TStrataGridArray g;
    g.setNumCols(3);
    g.setNumRows(2);
    // Puts every node in bounds, so neither of the two values set below is left out of the
    // calculation.
    g.OnInCalculation = [](const TXYPoint&, bool& out, void*) { out = false; };
    g.Allocate();
    g.setExisting(1, 1, -0.25);
    g.setExisting(2, 0, 0.75);
    // Spreading between borings may need this clamp: -0.25 becomes 0, while 0.75 stays as it was.
    g.EliminateNegatives();
    EXPECT_EQ(g.Existing(1, 1), 0.0);
    EXPECT_EQ(g.Existing(2, 0), 0.75);
}

} // namespace
