// The sample project the README and the help name: a 240 x 180 ft office
// lot with a building pad, a parking lot, a 15 in storm drain and two
// borings, and the quantities it calculates to.

#include "document/CalcRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(SampleProject, CalculatesToItsQuantities)
{
    headless::Calculator calc;
    calc.Open(GRAVELON_SAMPLE_PROJECT);
    EXPECT_TRUE(calc.ui.boxes.empty());
    calc.LayOutGrid();
    calc.Calculate();
    EXPECT_TRUE(calc.ui.boxes.empty());
    TdmDirt& d = calc.doc;
    EXPECT_NEAR(d.baProject.Area(), 240.0 * 180.0, 1e-6);

    // The site's figures, to the tenth of a cubic yard the reports print,
    // with the proposed corner spots grading the lot's corners.
    // The strip is 6 in over the whole lot, 240 x 180 x 0.5 / 27, and the
    // respread 4 in over the lawn, 40 x 180 x 0.33 / 27.
    struct Figure {
        const char* name;
        double got, want;
    };
    for (const Figure& f : {Figure{"topsoil strip", d.GridTotalStrip(), 800.0},
                            Figure{"topsoil respread", d.GridTotalRespread(), 88.0},
                            Figure{"subsoil cut", d.GridTotalSubCut(), 658.7},
                            Figure{"subsoil fill", d.GridTotalSubFill(), 384.2}})
        EXPECT_NEAR(f.got, f.want, 0.05) << f.name;

    // The storm drain: a 15 in pipe in a trench 3 ft wide and 72 ft long,
    // 3.7 ft deep at the pad and 4.6 ft at the east line, vertical walls up
    // to 5 ft. Its bedding, 6 in below the pipe, the pipe and 12 in above
    // it across the trench, less the pipe, and the pipe itself are worked
    // out by hand; the backfill is the rest of the cut.
    gv::Dataset& t = d.tblTrench;
    t.setFiltered(false);
    ASSERT_EQ(t.recordCount(), 1u);
    t.first();
    const double pipe = std::numbers::pi * 1.25 * 1.25 / 4 * 72 / 27;
    const double bedding = 3.0 * (0.5 + 1.25 + 1.0) * 72 / 27 - pipe;
    EXPECT_NEAR(t.fieldByName("Length").asFloat(), 72.0, 1e-9);
    EXPECT_NEAR(t.fieldByName("Bedding").asFloat(), bedding, 1e-9);
    EXPECT_NEAR(t.fieldByName("Cut").asFloat(), 32.3, 0.05);
    EXPECT_NEAR(t.fieldByName("Fill").asFloat(), t.fieldByName("Cut").asFloat() - bedding - pipe, 1e-9);

    // The borings sort the cut by soil type; a site with boring logs shows
    // no site balance.
    EXPECT_TRUE(d.BoringsCalculated());
    EXPECT_NE(calc.Json().find("\"balance\": {\"none\": "), std::string::npos);
}
