// Laying the grid of squares over a project: square sizes, the project
// extents, the grid's placement, the automatic size and the alignment.

#include "ProjectFixture.h"

#include "document/CalcGridSizing.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <string>

using namespace gvtest;

namespace {

class CalcGridSizingTest : public ProjectFixture {
protected:
    TCalcGridSizing sizing{doc};

    // An engineering project where a drawing unit is one foot.
    void EnglishFootScale()
    {
        DrawInFeet();
        doc.HeaderInfo()->CalcRes = 0;
    }

    void Boundary(double x, double y, double w, double hgt)
    {
        AddRegion({rt_IncludeExclude, true, {{x, y}, {x + w, y}, {x + w, y + hgt}, {x, y + hgt}}});
    }

    THeaderInfo& H() { return *doc.HeaderInfo(); }
};

TEST_F(CalcGridSizingTest, ASquareProjectIsLaidOutWithMarginsAndWholeSquares)
{
    EnglishFootScale();
    Boundary(0, 0, 200, 200);
    sizing.SelectGridSizeButton(20);
    EXPECT_EQ(sizing.SelectedButton(), 1);
    int found = 0, setUp = 0;
    sizing.OnExtentsFound = [&found] { ++found; };
    sizing.OnGridSetUp = [&setUp] { ++setUp; };
    sizing.ComputeGridSize();
    // one walk over the boundary serves the extents and the grid
    EXPECT_EQ(found, 1);
    EXPECT_EQ(setUp, 1);

    EXPECT_EQ(doc.GridSize(), 20);
    EXPECT_DOUBLE_EQ(sizing.GridSizeTic(), 20.0);
    EXPECT_DOUBLE_EQ(H().ProjectExtents.X, 200.0);
    EXPECT_DOUBLE_EQ(H().ProjectOrigin.X, -10.0);
    EXPECT_DOUBLE_EQ(H().ProjectView.Y, 220.0);
    EXPECT_DOUBLE_EQ(H().CalculationOrigin.X, -10.0);
    EXPECT_DOUBLE_EQ(H().CalculationOffset.Y, 10.0);
    // (200 + 10) x 1.05 = 220.5 drawing units: 11 whole squares and one more.
    EXPECT_EQ(H().NumCols, 12);
    EXPECT_EQ(H().NumRows, 12);
    EXPECT_DOUBLE_EQ(H().CalculationSize.X, 240.0);
    EXPECT_DOUBLE_EQ(doc.TicPerSquare(), 4.0); // Low: 5 nodes per side
    EXPECT_DOUBLE_EQ(doc.CADOriginY(), 210.0);
    EXPECT_EQ(sizing.ViewPerGrid(), 5);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(CalcGridSizingTest, AMetricSquareMeasuresAlikeOnAnInchAndACentimetreTablet)
{
    // 1 : 200 on paper; the inch tablet counts 1000 per inch, the centimetre
    // tablet 400 per centimetre. 10 m on the site are 5 cm of paper.
    struct Case {
        const char* name;
        std::int32_t resolution;
        double tabletFactor;
        double paperUnitsPerSquare;
    };
    for (const Case c : {Case{"inch tablet", 1000, 2.54, 5 / 2.54}, Case{"centimetre tablet", 400, 1.0, 5.0}}) {
        SCOPED_TRACE(c.name);
        doc.Initialize();
        TCalcGridSizing s(doc);
        THeaderInfo& h = H();
        h.Units = 2;
        h.Factor = 200;
        h.Resolution = c.resolution;
        h.TabletFactor = c.tabletFactor;
        AddRegion({rt_IncludeExclude, true, Square(0, 0, 20000)});
        s.SelectGridSizeButton(10);
        EXPECT_EQ(s.SelectedButton(), 2);
        s.ComputeGridSize();
        EXPECT_NEAR(s.GridSizeTic(), c.paperUnitsPerSquare * c.resolution, 1e-9);
        EXPECT_NEAR(DrawingToRealLength(s.GridSizeTic(), ProjectScaleOf(h)), 10.0, 1e-12);
    }
}

TEST_F(CalcGridSizingTest, TheAutomaticSizeRoundsToOneTwoOrFive)
{
    // A square project gets 6 x 6 squares before rounding: its side / 6.
    struct Case {
        double side;
        std::int32_t size;
    };
    for (const Case c : {Case{20.4, 2}, Case{21, 5}, Case{200, 20}, Case{408, 50}, Case{432, 100}}) {
        SCOPED_TRACE(c.side);
        doc.Initialize();
        EnglishFootScale();
        TCalcGridSizing s(doc);
        Boundary(0, 0, c.side, c.side);
        ASSERT_TRUE(s.SetAutoGridSize(true));
        EXPECT_EQ(doc.GridSize(), c.size);
        // The grid starts at the project's origin.
        EXPECT_DOUBLE_EQ(H().GridOffsetX, -c.side * 0.05);
    }
}

TEST_F(CalcGridSizingTest, ALongNarrowSiteGetsOneRowOfSquares)
{
    EnglishFootScale();
    // A road 4000 ft long and 50 ft wide: 80 to 1.
    Boundary(0, 0, 4000, 50);
    ASSERT_TRUE(sizing.SetAutoGridSize(true));
    // 56 columns of 71.4 ft and one row of 50 ft: about 60 ft, so 50.
    EXPECT_EQ(doc.GridSize(), 50);
    EXPECT_GE(H().NumRows, 1);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(CalcGridSizingTest, ABoundaryWithoutWidthOrHeightIsNamedNotSized)
{
    EnglishFootScale();
    AddRegion({rt_IncludeExclude, true, {{0, 10}, {300, 10}, {150, 10}}});
    EXPECT_FALSE(sizing.SetAutoGridSize(true));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Check Project Boundary");
    EXPECT_EQ(sizing.SelectedButton(), -1);
}

TEST_F(CalcGridSizingTest, NothingIsLaidWithoutBoundaryScaleOrReadyDrawing)
{
    EnglishFootScale();
    // No boundary.
    EXPECT_FALSE(sizing.SetAutoGridSize(true));
    sizing.SelectGridSizeButton(20);
    sizing.SetupCalculationGrid();
    EXPECT_EQ(H().NumCols, 0);
    EXPECT_FALSE(sizing.CanAlignGrid());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Project Boundary Undefined");

    // A boundary but no scale factor: no size in drawing units.
    Boundary(0, 0, 100, 100);
    for (const double factor : {0.0, -1200.0}) {
        H().Factor = factor;
        sizing.ComputeGridSize();
        EXPECT_EQ(sizing.GridSizeTic(), 0.0);
        EXPECT_EQ(H().NumCols, 0);
    }

    // A drawing not ready for take-off, or a size already chosen: no automatic size.
    TCalcGridSizing fresh(doc);
    H().Factor = 1200;
    EXPECT_FALSE(fresh.SetAutoGridSize(false));
    fresh.SelectGridSizeButton(50);
    EXPECT_FALSE(fresh.SetAutoGridSize(true));
}

TEST_F(CalcGridSizingTest, ChangingTheSizeOrResolutionLaysTheGridOutAgain)
{
    EnglishFootScale();
    Boundary(0, 0, 200, 200);
    doc.ResetChanged();
    EXPECT_FALSE(sizing.GridSizeChanged(false)); // nothing chosen yet
    sizing.SelectGridSizeButton(50);
    EXPECT_TRUE(sizing.GridSizeChanged(false));
    EXPECT_EQ(H().NumCols, 5);
    EXPECT_FALSE(doc.Changed());
    EXPECT_TRUE(sizing.ResolutionChanged(3));
    EXPECT_EQ(H().CalcRes, 3);
    EXPECT_DOUBLE_EQ(doc.TicPerSquare(), 1.0); // 50 nodes per square side
    EXPECT_EQ(sizing.ViewPerGrid(), 50);
    EXPECT_TRUE(doc.DataChanged());
}

TEST_F(CalcGridSizingTest, TheOtherSizeReadsWholeNumbersAndMillimetres)
{
    EnglishFootScale();
    sizing.SelectGridSizeButton(30);
    EXPECT_EQ(sizing.SelectedButton(), TCalcGridSizing::OtherButton);
    EXPECT_EQ(sizing.OtherText(), "30");
    EXPECT_EQ(sizing.ChosenGridSize(), 30);
    sizing.setOtherText("thirty");
    EXPECT_EQ(sizing.ChosenGridSize(), 100);

    H().Units = 2;
    H().Metric_Units = 0;
    sizing.SelectGridSizeButton(25);
    EXPECT_EQ(sizing.OtherText(), "25000");
    EXPECT_EQ(sizing.ChosenGridSize(), 25);
    sizing.setOtherText("");
    EXPECT_EQ(sizing.ChosenGridSize(), 100);
    sizing.SelectGridSizeButton(20);
    EXPECT_EQ(sizing.SelectedButton(), 3);
}

TEST_F(CalcGridSizingTest, TheLargeGridWarningShowsOncePerSize)
{
    EnglishFootScale();
    Boundary(0, 0, 8000, 8000);
    sizing.SelectGridSizeButton(10); // 883 x 883 squares of 25 view points
    sizing.ComputeGridSize();
    sizing.ComputeGridSize();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Check Grid Size");
    sizing.SelectGridSizeButton(1000); // 9 x 9 squares
    sizing.ComputeGridSize();
    EXPECT_FALSE(sizing.GridMessageDisplayed());
    sizing.SelectGridSizeButton(10);
    sizing.ComputeGridSize();
    EXPECT_EQ(ui.boxes.size(), 2u);

    // While a project loads the warning rests.
    TCalcGridSizing loading(doc);
    loading.setInhibitGridMessage(true);
    loading.SelectGridSizeButton(10);
    loading.ComputeGridSize();
    EXPECT_EQ(ui.boxes.size(), 2u);
}

TEST_F(CalcGridSizingTest, OffsetsWrapIntoOneSquare)
{
    const double T = 20;
    EXPECT_DOUBLE_EQ(TCalcGridSizing::WrapOffset(T, T), 0.0);
    EXPECT_DOUBLE_EQ(TCalcGridSizing::WrapOffset(-1.5 * T, T), -0.5 * T);
    EXPECT_DOUBLE_EQ(TCalcGridSizing::WrapOffset(2.25 * T, T), -0.75 * T);
    EXPECT_DOUBLE_EQ(TCalcGridSizing::WrapOffset(-7.0, T), -7.0);
    EXPECT_DOUBLE_EQ(TCalcGridSizing::WrapOffset(13.0, 0.0), 13.0);
    // Offsets from a damaged header: still one square, and no endless loop.
    const double huge = TCalcGridSizing::WrapOffset(4.34e33, T);
    EXPECT_TRUE(huge <= 0 && huge >= -T);
    EXPECT_DOUBLE_EQ(TCalcGridSizing::WrapOffset(std::numeric_limits<double>::infinity(), T), 0.0);

    EnglishFootScale();
    Boundary(0, 0, 200, 200);
    sizing.SelectGridSizeButton(20);
    sizing.ComputeGridSize();
    EXPECT_DOUBLE_EQ(sizing.ModGrid(45.5), 5.0);
    EXPECT_DOUBLE_EQ(sizing.ModGrid(40.0), 20.0);
    EXPECT_DOUBLE_EQ(sizing.ModGrid(1e9 + 0.5), 0.0);
    EXPECT_DOUBLE_EQ(sizing.ModGrid(-3.7), -3.0);
    const double hugeMod = sizing.ModGrid(4.34e33);
    EXPECT_TRUE(hugeMod >= 0 && hugeMod <= 20);
}

TEST_F(CalcGridSizingTest, AligningMovesTheGridToAPointOrTheBoundary)
{
    EnglishFootScale();
    Boundary(3, 7, 200, 200);
    sizing.SelectGridSizeButton(20);
    sizing.ComputeGridSize();
    ASSERT_TRUE(sizing.CanAlignGrid());
    doc.ResetChanged();

    TGridAlignment toPoint;
    toPoint.Kind = TGridAlignment::ToPoint;
    sizing.AlignGrid(toPoint, {50, 60}, false);
    EXPECT_DOUBLE_EQ(H().GridOffsetX, 50 - H().ProjectOrigin.X);
    // The grid then starts on the point's lines: 50 is a whole number of squares away.
    EXPECT_DOUBLE_EQ(std::fmod(50 - H().CalculationOrigin.X, 20.0), 0.0);
    EXPECT_TRUE(doc.Changed());

    TGridAlignment edges;
    edges.Kind = TGridAlignment::ToBoundary;
    edges.Horizontal = TGridAlignment::LeftOrTop;
    edges.Vertical = TGridAlignment::LeftOrTop;
    edges.HalfGrid = true;
    sizing.AlignGrid(edges, {}, true);
    EXPECT_DOUBLE_EQ(H().GridOffsetX, 3 - H().ProjectOrigin.X + 10);
    EXPECT_DOUBLE_EQ(H().GridOffsetY, 7 - H().ProjectOrigin.Y + 10); // top is min Y when Y grows down

    TGridAlignment reset;
    sizing.AlignGrid(reset, {}, false);
    EXPECT_DOUBLE_EQ(H().GridOffsetX, 0.0);
    EXPECT_DOUBLE_EQ(H().CalculationOrigin.X, H().ProjectOrigin.X);
}

} // namespace
