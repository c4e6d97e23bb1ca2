// A basement whose ring the user closed a little off its first corner: its
// overcut lies outside it all the same, and the user is told which corner
// the program took out.
//
// A 100 x 100 ft basement, 2 ft deep with a 2 ft overcut, on a level
// 200 x 200 ft site, drawn at a foot per drawing unit.

#include "ProjectFixture.h"

#include "document/CalcGridSizing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gvtest;

namespace {

struct ClosingCase {
    const char* Name;
    std::vector<TQMVRealPoint> Last; // corners after the fourth; none: closed as drawn
    const char* Told;                // the distance the message gives; empty: nothing said
};

class BasementSite : public ProjectFixture {
protected:
    TCalcGridSizing sizing{doc};

    void SetUp() override
    {
        ProjectFixture::SetUp();
        DrawInFeet();
        doc.HeaderInfo()->CalcRes = 0;
        AddRegion({rt_IncludeExclude, true, Square(0, 0, 200)});
        AddPoint({false, 100, {100, 100}});
        AddPoint({true, 100, {100, 100}});
    }

    // The basement with its corners from (50, 50) anticlockwise, then the given ones.
    void Basement(const std::vector<TQMVRealPoint>& last)
    {
        std::vector<CornerSpec> corners{{50, 50, 100}, {150, 50, 100}, {150, 150, 100}, {50, 150, 100}};
        for (const TQMVRealPoint& p : last)
            corners.push_back({p.X, p.Y, 100});
        AddArea({true, corners, {{2.0, "Stone", true}}, {}, 2.0, at_Basement, false, true, 0xFF0000, 2, 0, 1,
                 "Basement"});
        doc.tblPoly.setFiltered(false);
        ASSERT_TRUE(doc.tblPoly.GoToObject(1));
        doc.CalculateOffset();
    }

    double Cut()
    {
        sizing.SelectGridSizeButton(20);
        sizing.ComputeGridSize();
        host.GridSizeTic = sizing.GridSizeTic();
        doc.createGrid(0);
        EXPECT_FALSE(busy.cancelled());
        return doc.GridTotalSubCut();
    }
};

class AreaClosing : public BasementSite, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(AreaClosing, TheOvercutLiesOutsideTheBasement)
{
    const ClosingCase& k = GetParam();
    Basement(k.Last);
    EXPECT_NEAR(doc.tblPoly.fieldByName("OffsetArea").asFloat(), 104.0 * 104, 1e-9);
    // The ring as kept: the four corners and the first again.
    EXPECT_EQ(doc.tblPolyXY.recordCount(), 5u);
    doc.tblPolyXY.last();
    EXPECT_EQ(doc.tblPolyXY.FldX->asFloat(), 50.0);
    EXPECT_EQ(doc.tblPolyXY.FldY->asFloat(), 50.0);
    if (*k.Told) {
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].title, "Area not closed");
        EXPECT_EQ(ui.boxes[0].text, std::string("Area 1 - Basement ended ") + k.Told +
                                        " from its first corner. The program took that last corner out and "
                                        "closed the area on its first corner. Please check this area.");
    } else {
        EXPECT_TRUE(ui.boxes.empty());
    }

    // The overcut's sides, at 48 and 152 ft, fall halfway between the node
    // lines at Low (4 ft apart from -10 ft); the outline takes the nodes it
    // rounds to, so that 27 x 27 nodes of 16 ft² are cut 2 ft, as when the
    // basement is closed as drawn. Turned inward, fewer than 25 x 25 would be.
    EXPECT_NEAR(Cut(), 27 * 27 * 16 * 2 / 27.0, 1e-9); // 864.0 yd³
}

INSTANTIATE_TEST_SUITE_P(
    ClosingErrors, AreaClosing,
    ::testing::Values(ClosingCase{"closed as drawn", {{50, 50}}, ""},
                      ClosingCase{"a hair past the start", {{50.00006, 50}}, "less than 0.01 ft"},
                      ClosingCase{"0.3 ft past the start", {{50.3, 50}}, "0.30 ft"},
                      ClosingCase{"1 ft past the start", {{51, 50}}, "1.00 ft"},
                      ClosingCase{"5 ft past the start", {{55, 50}}, "5.00 ft"},
                      ClosingCase{"0.3 ft before the start", {{49.7, 50}}, "0.30 ft"},
                      ClosingCase{"0.3 ft short on the last edge", {{50, 50.3}}, "0.30 ft"},
                      ClosingCase{"off the line near the start", {{50.2, 49.8}}, "0.28 ft"}),
    [](const ::testing::TestParamInfo<ClosingCase>& info) {
        std::string name = info.param.Name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// A narrow strip's corners lie close together on purpose: none is taken out.
TEST_F(BasementSite, ANarrowAreaKeepsItsCorners)
{
    AddArea({true, {{0, 0, 100}, {100, 0, 100}, {100, 0.8, 100}, {0, 0.8, 100}}, {{0.5, "Curb"}}, {}, 0.5,
             at_Basement});
    doc.tblPoly.setFiltered(false);
    ASSERT_TRUE(doc.tblPoly.GoToObject(1));
    doc.CalculateOffset();
    EXPECT_NEAR(doc.tblPoly.fieldByName("Area").asFloat(), 80.0, 1e-9);
    EXPECT_EQ(doc.tblPolyXY.recordCount(), 5u);
    EXPECT_TRUE(ui.boxes.empty());
}

} // namespace
