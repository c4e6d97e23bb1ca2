// Trench elevations and volumes on the surface model, and the surface
// elevation under a point.

#include "geometry/QMVTableView.h"
#include "geometry/QMVViewArray.h"
#include "platform/core/Fakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

struct TrenchPointSpec {
    double X = 0.0, Y = 0.0;
    double Invert = 0.0;
    bool Calculate = false;
};

// A trench's cross section as entered (inches in English projects).
struct Section {
    std::int32_t Type = 1;
    double Width = 0, MaxVertWall = 0, PipeDiameter = 0, BottomBed = 0, TopBed = 0, SideBed = 0;
    double Rise = 0, Run = 0;
};

class TrenchModel : public ::testing::Test {
protected:
    TQMVwwMemTable trenches{"tblTrench"};
    TQMVwwMemTable points{"tblTrenchXY"};
    gv::DataSource dsTrench{&trenches};
    gv::FakeUserInterface ui;
    TQMVCalcArray model;
    std::int32_t trenchNo = 0;

    void SetUp() override
    {
        trenches.addIntegerField("Trench_No");
        trenches.addIntegerField("Trench_Type");
        trenches.addStringField("Trench_Name", 40);
        for (const char* f : {"Slope_Wall_Rise", "Slope_Wall_Run", "Width", "Max_Vert_Wall", "Pipe_Diameter",
                              "Bottom_Bed", "Side_Bed", "Top_Bed", "Length", "Cut", "Fill", "Bedding"})
            trenches.addFloatField(f);
        trenches.setIndexFieldNames("Trench_No");
        points.addIntegerField("Trench_Point_No");
        points.addFloatField("Inverse_Elevation");
        points.addBooleanField("Calculate _Elevation");
        points.addIntegerField("Trench_No");
        points.addFloatField("Depth");
        points.addFloatField("X");
        points.addFloatField("Y");
        points.setIndexFieldNames("Trench_No;Trench_Point_No");
        trenches.open();
        points.open();
        points.setMasterLink(&dsTrench, "Trench_No", "Trench_No");
        model.setTrenchTables(&trenches, &points);
        model.UserInterface = &ui;
        model.setUnits(1);
        model.setAdjFactor(1.0);
    }

    // A grid of cols x rows nodes, g drawing units apart, with the proposed
    // surface given per node (the existing surface 0).
    void Surface(std::int32_t cols, std::int32_t rows, double g, const std::function<double(std::int32_t, std::int32_t)>& proposed)
    {
        model.setNumCols(cols);
        model.setNumRows(rows);
        model.setGridFactor(g);
        model.setCalcPerGrid(1);
        model.AllocateViewArray();
        model.OnInCalculation = [](const TXYPoint&, bool& isOut, void*) { isOut = false; };
        model.InitializeArray();
        for (std::int32_t c = 0; c < cols; ++c)
            for (std::int32_t r = 0; r < rows; ++r)
                model.setPoint(c, r, 0, 0, proposed(c, r), true, false);
    }

    std::int32_t AddTrench(const Section& s, const std::vector<TrenchPointSpec>& pts, const std::string& name = "")
    {
        const std::int32_t no = ++trenchNo;
        trenches.append();
        trenches.fieldByName("Trench_No").setAsInteger(no);
        trenches.fieldByName("Trench_Type").setAsInteger(s.Type);
        trenches.fieldByName("Trench_Name").setAsString(name);
        trenches.fieldByName("Width").setAsFloat(s.Width);
        trenches.fieldByName("Max_Vert_Wall").setAsFloat(s.MaxVertWall);
        trenches.fieldByName("Pipe_Diameter").setAsFloat(s.PipeDiameter);
        trenches.fieldByName("Bottom_Bed").setAsFloat(s.BottomBed);
        trenches.fieldByName("Top_Bed").setAsFloat(s.TopBed);
        trenches.fieldByName("Side_Bed").setAsFloat(s.SideBed);
        trenches.fieldByName("Slope_Wall_Rise").setAsFloat(s.Rise);
        trenches.fieldByName("Slope_Wall_Run").setAsFloat(s.Run);
        trenches.post();
        std::int32_t n = 0;
        for (const TrenchPointSpec& p : pts) {
            points.append();
            points.fieldByName("Trench_No").setAsInteger(no);
            points.fieldByName("Trench_Point_No").setAsInteger(++n);
            points.fieldByName("X").setAsFloat(p.X);
            points.fieldByName("Y").setAsFloat(p.Y);
            points.fieldByName("Inverse_Elevation").setAsFloat(p.Invert);
            points.fieldByName("Calculate _Elevation").setAsBoolean(p.Calculate);
            points.post();
        }
        return no;
    }

    double TrenchValue(std::int32_t no, const char* field)
    {
        return trenches.lookup("Trench_No", {gv::Value(no)}, field).real();
    }

    // A field of every point of a trench, in point order.
    std::vector<double> PointValues(std::int32_t no, const char* field)
    {
        std::vector<double> out;
        TTableAllRecords all(points);
        ForEachRecord(points, [&](gv::Bookmark b) {
            if (IntAt(points.fieldByName("Trench_No"), b) == no)
                out.push_back(FloatAt(points.fieldByName(field), b));
        });
        return out;
    }

    void Calculate()
    {
        model.CalcTrenchElevations();
        model.CalcTrenchCutFill();
    }
};

const auto Flat = [](double e) { return [e](std::int32_t, std::int32_t) { return e; }; };

// Straight trenches of 27 ft, 4 ft below a flat surface, with a wall slope
// of 1 (run 1 ft per 12 in of rise) unless said otherwise.
struct Rectangular {
    const char* name;
    Section section;
    double cut, fill, bedding; // cubic yards
};

class RectangularTrenches : public TrenchModel, public ::testing::WithParamInterface<Rectangular> {};

TEST_P(RectangularTrenches, MatchTheirHandComputedVolumes)
{
    const Rectangular& p = GetParam();
    Surface(40, 20, 4.0, Flat(100.0));
    const std::int32_t no = AddTrench(p.section, {{10, 40, 96}, {37, 40, 96}});
    Calculate();
    EXPECT_NEAR(TrenchValue(no, "Cut"), p.cut, 1e-9);
    EXPECT_NEAR(TrenchValue(no, "Fill"), p.fill, 1e-9);
    EXPECT_NEAR(TrenchValue(no, "Bedding"), p.bedding, 1e-9);
    EXPECT_DOUBLE_EQ(TrenchValue(no, "Length"), 27.0);
    EXPECT_EQ(PointValues(no, "Depth"), (std::vector<double>{4.0, 4.0}));
}

constexpr double QuarterPi = std::numbers::pi / 4; // a 1 ft pipe's section

INSTANTIATE_TEST_SUITE_P(
    Types, RectangularTrenches,
    ::testing::Values(
        // s d² = 16 ft².
        Rectangular{"VBottom", {0, 0, 0, 0, 0, 0, 0, 12, 1}, 16.0, 0.0, 0.0},
        // The flat bottom 2 ft wide: s d² + W d = 16 + 8.
        Rectangular{"FlatBottom", {1, 24, 0, 0, 0, 0, 0, 12, 1}, 24.0, 0.0, 0.0},
        // A 1 ft pipe in a 3 ft trench with 2 ft of vertical wall, slope 0.5:
        // W d + s (d - V)² = 12 + 2; the bedding 6 in under the pipe alone is
        // W B = 1.5; the pipe's section leaves the backfill.
        Rectangular{"PipeOnBottomBed", {2, 36, 24, 12, 6, 0, 0, 12, 0.5}, 14.0, 14.0 - 1.5 - QuarterPi, 1.5},
        // Bedded around: B = 12 + 6 + 12 in = 2.5 ft, the pipe taken out of the
        // bedding and the slope above the vertical wall added:
        // 7.5 - pi/4 + 0.5 (0.5)².
        Rectangular{"PipeBeddedAround", {2, 36, 24, 12, 6, 12, 6, 12, 0.5}, 14.0,
                    14.0 - (7.625 - QuarterPi) - QuarterPi, 7.625 - QuarterPi}),
    [](const ::testing::TestParamInfo<Rectangular>& info) { return std::string(info.param.name); });

TEST_F(TrenchModel, MetricTrenchesKeepTheirDimensions)
{
    // 0.6 m wide, slope 1 m per 1 m, 1.2 m deep, 10 m long: (1.44 + 0.72) x 10.
    model.setUnits(2);
    model.setMetric_Units(1);
    Surface(40, 20, 1.0, Flat(10.0));
    const std::int32_t no = AddTrench({1, 0.6, 0, 0, 0, 0, 0, 1.0, 1.0}, {{5, 5, 8.8}, {15, 5, 8.8}});
    Calculate();
    EXPECT_NEAR(TrenchValue(no, "Cut"), 21.6, 1e-9);
    // With depths in millimetres the run is in metres and the rise in millimetres.
    model.setMetric_Units(0);
    Surface(40, 20, 1.0, Flat(10000.0));
    const std::int32_t mm = AddTrench({1, 600, 0, 0, 0, 0, 0, 1000, 1.0}, {{5, 5, 8800}, {15, 5, 8800}});
    Calculate();
    EXPECT_NEAR(TrenchValue(mm, "Cut"), 21.6, 1e-6);
}

TEST_F(TrenchModel, APitchedRunGetsItsMiddleInvertAndPiecesAtTheirMiddleInverts)
{
    Surface(40, 20, 4.0, Flat(105.0));
    // One foot wide, vertical walls.
    const std::int32_t no =
        AddTrench({1, 12, 0, 0, 0, 0, 0, 0, 0}, {{10, 10, 100}, {20, 10, 0, true}, {30, 10, 98}});
    Calculate();
    EXPECT_EQ(PointValues(no, "Inverse_Elevation"), (std::vector<double>{100, 99, 98}));
    EXPECT_EQ(PointValues(no, "Depth"), (std::vector<double>{5, 6, 7}));
    EXPECT_DOUBLE_EQ(TrenchValue(no, "Length"), 20.0);
    // Each 10 ft stretch: two 4 ft pieces at their middle inverts, then the
    // last 2 ft at the far invert. Depths 5.2, 5.6, 6 and 6.2, 6.6, 7.
    const double area = 4 * 5.2 + 4 * 5.6 + 2 * 6 + 4 * 6.2 + 4 * 6.6 + 2 * 7;
    EXPECT_NEAR(TrenchValue(no, "Cut"), area / 27, 1e-9);
}

TEST_F(TrenchModel, PiecesCoverTheRunExactlyOnce)
{
    Surface(60, 10, 4.0, Flat(100.0));
    // 102 ft at a 4 ft step: 25 whole pieces and half a piece, a foot deep.
    const std::int32_t straight = AddTrench({1, 12, 0, 0, 0, 0, 0, 0, 0}, {{10, 20, 99}, {112, 20, 99}});
    // The same length on a slant and in a vertical run.
    const std::int32_t slant = AddTrench({1, 12, 0, 0, 0, 0, 0, 0, 0}, {{10, 10, 99}, {10 + 61.2, 10 + 81.6, 99}});
    const std::int32_t down = AddTrench({1, 12, 0, 0, 0, 0, 0, 0, 0}, {{150, 130, 99}, {150, 28, 99}});
    Calculate();
    for (std::int32_t no : {straight, slant, down})
        EXPECT_NEAR(TrenchValue(no, "Cut"), 102.0 / 27, 1e-9) << no;
}

TEST_F(TrenchModel, InvertsBeyondTheKnownOnesFollowTheNearestStretch)
{
    Surface(40, 20, 4.0, Flat(110.0));
    // Known at 10 .. 30 (falling 0.1 a foot) and 30 .. 40 (level).
    const std::int32_t no = AddTrench({1, 12, 0, 0, 0, 0, 0, 0, 0},
                                      {{0, 10, 0, true}, {10, 10, 100}, {20, 10, 0, true}, {30, 10, 98},
                                       {40, 10, 98}, {50, 10, 0, true}});
    Calculate();
    EXPECT_EQ(PointValues(no, "Inverse_Elevation"), (std::vector<double>{101, 100, 99, 98, 98, 98}));
    EXPECT_DOUBLE_EQ(TrenchValue(no, "Length"), 50.0) << "the ends beyond the known inverts count";

    // Only the second and third of four known: both ends take that stretch's pitch.
    const std::int32_t two = AddTrench({1, 12, 0, 0, 0, 0, 0, 0, 0},
                                       {{0, 30, 0, true}, {5, 30, 100}, {15, 30, 101}, {35, 30, 0, true}});
    Calculate();
    const std::vector<double> inv = PointValues(two, "Inverse_Elevation");
    ASSERT_EQ(inv.size(), 4u);
    EXPECT_DOUBLE_EQ(inv[0], 99.5);
    EXPECT_DOUBLE_EQ(inv[3], 103.0);
}

TEST_F(TrenchModel, TheStartFollowsTheFirstStretchWhateverComesAfterIt)
{
    Surface(40, 20, 4.0, Flat(110.0));
    // Falling 0.1 a foot from 20 to 30, then 0.4 a foot to 40: the start at
    // 10 continues the first stretch (101), the end at 50 the last (91).
    const std::int32_t no = AddTrench({1, 12, 0, 0, 0, 0, 0, 0, 0}, {{10, 10, 0, true}, {20, 10, 100}, {30, 10, 99},
                                                                     {40, 10, 95}, {50, 10, 0, true}});
    // The same start with a steep drop far down the trench.
    const std::int32_t drop = AddTrench({1, 12, 0, 0, 0, 0, 0, 0, 0}, {{10, 20, 0, true}, {20, 20, 100}, {30, 20, 99},
                                                                       {140, 20, 98}, {150, 20, 88}});
    Calculate();
    const std::vector<double> inv = PointValues(no, "Inverse_Elevation");
    ASSERT_EQ(inv.size(), 5u);
    EXPECT_NEAR(inv[0], 101.0, 1e-12);
    EXPECT_NEAR(inv[4], 91.0, 1e-12);
    EXPECT_NEAR(PointValues(drop, "Inverse_Elevation")[0], 101.0, 1e-12);
    EXPECT_DOUBLE_EQ(TrenchValue(no, "Length"), 40.0);
    EXPECT_DOUBLE_EQ(TrenchValue(drop, "Length"), 140.0);
}

TEST_F(TrenchModel, ALengthMatchesTheRunItsVolumesCover)
{
    Surface(40, 20, 4.0, Flat(105.0));
    // 40 ft, known only between 10 and 30: one foot wide, 5 ft deep all along.
    const std::int32_t no = AddTrench({1, 12, 0, 0, 0, 0, 0, 0, 0},
                                      {{10, 10, 0, true}, {20, 10, 100}, {40, 10, 100}, {50, 10, 0, true}});
    Calculate();
    EXPECT_DOUBLE_EQ(TrenchValue(no, "Length"), 40.0);
    EXPECT_NEAR(TrenchValue(no, "Cut"), 40.0 * 5 / 27, 1e-9) << "the section, 1 ft x 5 ft, all along";
}

TEST_F(TrenchModel, TrenchesWithoutTwoKnownInvertsStopTheCalculation)
{
    Surface(10, 10, 1.0, Flat(100.0));
    struct Case {
        std::vector<TrenchPointSpec> pts;
        std::string message;
    };
    const Case cases[] = {
        {{{1, 1, 90}}, "has 1 points specified.\nUnable to calclulate pitch and other elevations."},
        {{{1, 1, 0, true}, {2, 1, 0, true}, {3, 1, 0, true}},
         "has fewer than two elevations specified.\nUnable to calclulate pitch and other elevations."},
        {{{1, 1, 90}, {2, 1, 0, true}}, "has fewer than two elevations specified.\nUnable to calclulate pitch and "
                                        "other elevations."},
    };
    for (const Case& c : cases) {
        trenches.emptyTable();
        points.emptyTable();
        trenches.setFiltered(true);
        const std::int32_t no = AddTrench({}, c.pts);
        try {
            model.CalcTrenchElevations();
            ADD_FAILURE() << c.message;
        } catch (const e_TrenchCalcException& e) {
            EXPECT_EQ(e.what(), "Trench " + std::to_string(no) + " " + c.message);
        }
        EXPECT_TRUE(trenches.filtered()); // put back on the way out
    }
}

TEST_F(TrenchModel, ARunFarBeyondTheGridStopsTheCalculationWithItsTrenchNamed)
{
    Surface(40, 20, 4.0, Flat(100.0));
    AddTrench({1, 12, 0, 0, 0, 0, 0, 0, 0}, {{10, 40, 96}, {37, 40, 96}});
    const std::int32_t stray = AddTrench({1, 12, 0, 0, 0, 0, 0, 0, 0}, {{10, 40, 96}, {20, 40, 96}, {4e9, 40, 96}});
    trenches.setFiltered(true);
    model.CalcTrenchElevations();
    try {
        model.CalcTrenchCutFill();
        ADD_FAILURE() << "no error";
    } catch (const e_TrenchCalcException& e) {
        EXPECT_EQ(e.what(), "Trench " + std::to_string(stray) +
                                " runs far beyond the calculation grid between its points 2 and 3.\n"
                                "Check the points of this trench.");
    }
    EXPECT_TRUE(trenches.filtered());
}

TEST_F(TrenchModel, ABottomAboveTheSurfaceIsReportedOncePerSquare)
{
    // One node per square: node (0, 11) is square A12, (0, 0) is A1.
    Surface(5, 15, 1.0, Flat(100.0));
    const std::int32_t named = AddTrench({1, 12}, {{0, 11, 101}, {0.2, 11, 101}, {0, 0, 101}, {2, 0, 99}}, "Main");
    AddTrench({1, 12}, {{3, 3, 100.5}, {4, 3, 99}});
    model.CalcTrenchElevations();
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[0].title, "Trench \"Main\"");
    EXPECT_EQ(ui.boxes[0].icon, gv::MsgIcon::Warning);
    EXPECT_EQ(ui.boxes[0].text, "Trench bottom is above proposed surface in square A12. Check takeoff in the vicinity.");
    EXPECT_EQ(ui.boxes[1].text, "Trench bottom is above proposed surface in square A1. Check takeoff in the vicinity.");
    EXPECT_EQ(ui.boxes[2].title, "Trench No 2");
    EXPECT_EQ(PointValues(named, "Depth"), (std::vector<double>{-1, -1, -1, 1}));
}

TEST_F(TrenchModel, DepthsRoundToCentsHalvesToEven)
{
    Surface(10, 10, 1.0, Flat(100.0));
    const std::int32_t no = AddTrench({1, 12}, {{1, 1, 99.125}, {2, 1, 99.375}});
    model.CalcTrenchElevations();
    EXPECT_EQ(PointValues(no, "Depth"), (std::vector<double>{0.88, 0.62}));
}

TEST_F(TrenchModel, CancelStopsAtTheTrenchAndPutsTheFilterBack)
{
    Surface(10, 10, 1.0, Flat(100.0));
    const std::int32_t first = AddTrench({1, 12}, {{1, 1, 99}, {2, 1, 99}});
    const std::int32_t second = AddTrench({1, 12}, {{1, 3, 99}, {2, 3, 99}});
    trenches.setFiltered(true);
    std::vector<std::string> seen;
    model.OnStatusMessage = [&](const std::string& text, std::int32_t pos, std::int32_t max, bool show, bool& cancel,
                                void*) {
        seen.push_back(text + " " + std::to_string(pos) + "/" + std::to_string(max) + (show ? "" : " hidden"));
        cancel = pos == 2;
    };
    model.CalcTrenchElevations();
    EXPECT_EQ(seen, (std::vector<std::string>{"Processing trench 1 of 2 1/2", "Processing trench 2 of 2 2/2"}));
    EXPECT_TRUE(trenches.filtered());
    EXPECT_DOUBLE_EQ(TrenchValue(first, "Length"), 1.0);
    EXPECT_TRUE(trenches.lookup("Trench_No", {gv::Value(second)}, "Length").isNull());
}

// The whole build on a small project: both surfaces from spot elevations,
// then the trench steps; a Cancel at a trench caption ends the build there.
TEST_F(TrenchModel, TheBuildEndsWithTheTrenches)
{
    TQMVSurfaceData data;
    for (bool proposed : {false, true})
        for (TQMVRealPoint p : {TQMVRealPoint{2, 2}, TQMVRealPoint{30, 20}})
            data.Points.push_back({p.X, p.Y, proposed ? 100.0 : 103.0, proposed});
    model.Source = &data;
    model.setNumCols(10);
    model.setNumRows(8);
    model.setGridFactor(4.0);
    model.OnInCalculation = [](const TXYPoint&, bool& isOut, void*) { isOut = false; };
    model.OnSetPIPFilter = [&](void*) { data.SetPIPFilter(); };
    model.OnResetPIPFilter = [&](void*) { data.ResetPIPFilter(); };
    const std::int32_t no = AddTrench({1, 12}, {{4, 4, 97}, {20, 4, 96}});
    for (const std::string stopAt : {"", "Calculating Trench Cut/Fill", "Calculating Trench Elevations"}) {
        std::vector<std::string> captions;
        model.OnCaptionMessage = [&](const std::string& caption, bool& cancel, void*) {
            captions.push_back(caption);
            cancel = caption == stopAt;
        };
        trenches.first();
        trenches.edit();
        for (const char* f : {"Length", "Cut"})
            trenches.fieldByName(f).clear();
        trenches.post();
        model.createViewGrid();
        if (stopAt.empty()) {
            ASSERT_GE(captions.size(), 2u);
            EXPECT_EQ(captions[captions.size() - 2], "Calculating Trench Elevations");
            EXPECT_EQ(captions.back(), "Calculating Trench Cut/Fill");
            EXPECT_EQ(PointValues(no, "Depth"), (std::vector<double>{3, 4}));
            EXPECT_NEAR(TrenchValue(no, "Cut"), 16 * 3.5 / 27, 1e-9);
        } else {
            EXPECT_EQ(captions.back(), stopAt);
            EXPECT_TRUE(trenches.lookup("Trench_No", {gv::Value(no)}, "Cut").isNull()) << stopAt;
        }
        EXPECT_EQ(trenches.lookup("Trench_No", {gv::Value(no)}, "Length").isNull(),
                  stopAt == "Calculating Trench Elevations");
    }
}

TEST_F(TrenchModel, SurfaceElevationBetweenNodes)
{
    // e(c, r) = 10 c² + r: curved along the columns, linear along the rows.
    Surface(6, 5, 2.0, [](std::int32_t c, std::int32_t r) { return 10.0 * c * c + r; });
    EXPECT_DOUBLE_EQ(model.SurfaceElevationAt(true, 4.0, 6.0), 43.0); // node (2, 3)
    // Halfway between columns 2 and 3 rounds to column 2: their mean.
    EXPECT_DOUBLE_EQ(model.SurfaceElevationAt(true, 5.0, 0.0), (40.0 + 90.0) / 2);
    // Halfway between 1 and 2 rounds to column 2, extending the cell 2 .. 3 back.
    EXPECT_DOUBLE_EQ(model.SurfaceElevationAt(true, 3.0, 0.0), 1.5 * 40 - 0.5 * 90);
    EXPECT_DOUBLE_EQ(model.SurfaceElevationAt(false, 4.0, 6.0), 0.0);
}

TEST_F(TrenchModel, SurfaceElevationOnTheLastColumnAndRowStaysOnTheGrid)
{
    Surface(6, 5, 2.0, [](std::int32_t c, std::int32_t r) { return 10.0 * c + r; });
    // The last column is 5 (X 10), the last row 4 (Y 8); the grid's spare
    // column and row beyond them hold nothing and are not read.
    EXPECT_DOUBLE_EQ(model.SurfaceElevationAt(true, 10.0, 8.0), 54.0);
    EXPECT_DOUBLE_EQ(model.SurfaceElevationAt(true, 10.5, 4.0), 54.5);  // the surface extended
    EXPECT_DOUBLE_EQ(model.SurfaceElevationAt(true, 9.5, 4.0), 49.5);   // between columns 4 and 5
    EXPECT_DOUBLE_EQ(model.SurfaceElevationAt(true, 4.0, 8.5), 24.25);
    EXPECT_DOUBLE_EQ(model.SurfaceElevationAt(true, 10.5, 8.5), 54 + 2.5 + 0.25);
    // Off the grid altogether the edge serves, extended half a step at most.
    EXPECT_DOUBLE_EQ(model.SurfaceElevationAt(true, 40.0, 4.0), 57.0);
    EXPECT_DOUBLE_EQ(model.SurfaceElevationAt(true, -40.0, 4.0), -5.0 + 2.0);
}

TEST_F(TrenchModel, SurfaceElevationWithCADCoordinatesFollowsTheRows)
{
    Surface(6, 5, 2.0, [](std::int32_t c, std::int32_t r) { return 10.0 * c + r; });
    model.setCADCoordinates(true);
    model.setCADOriginY(100.0);
    // Row r lies at Y = 100 - 2 r: half a step below row 2 is row 2.5.
    EXPECT_DOUBLE_EQ(model.SurfaceElevationAt(true, 4.0, 96.0), 22.0);
    EXPECT_DOUBLE_EQ(model.SurfaceElevationAt(true, 4.0, 95.5), 22.25);
    EXPECT_DOUBLE_EQ(model.SurfaceElevationAt(true, 4.0, 96.5), 21.75);
}

} // namespace
