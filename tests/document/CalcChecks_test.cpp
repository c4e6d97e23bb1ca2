// Values that cannot give a finite quantity: refused before the calculation
// or after it, with the object and the field named, never calculated and
// reported as figures.

#include "document/CalcChecks.h"
#include "document/CalcRunner.h"
#include "geometry/QMVTableView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

std::string Fixture(const char* name) { return std::string(GRAVELON_CALC_DATA) + "/" + name; }

// What Calculate says of the project; empty when it calculated.
std::string Refusal(headless::Calculator& calc)
{
    try {
        calc.LayOutGrid();
        calc.Calculate();
    } catch (const headless::CalcError& e) {
        return e.what();
    }
    return {};
}

gv::Dataset& Table(TdmDirt& d, const std::string& name)
{
    for (gv::Dataset* t : std::initializer_list<gv::Dataset*>{&d.tblTrench, &d.tblTrenchXY, &d.tblBorings, &d.tblMaterial,
                                                               &d.tblPoint, &d.tblRegion, &d.tblRegionXY, &d.tblContour,
                                                               &d.tblContourXY})
        if (t->name() == name)
            return *t;
    throw std::invalid_argument(name);
}

// Sets a field of a table's record (among all of its records).
void SetField(gv::Dataset& t, int row, const char* field, double value)
{
    TTableAllRecords all(t);
    t.first();
    for (int i = 0; i < row; ++i)
        t.next();
    t.edit();
    t.fieldByName(field).setAsFloat(value);
    t.post();
}

} // namespace

// Each value the calculation reads is refused by name when it is no number
// or lies far beyond any site, whether read from the file or typed in.
TEST(CalcChecks, AValueThatGivesNoFiniteQuantityIsRefusedByObjectAndField)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct Case {
        const char* file;
        const char* table; // null: the file holds the value
        int row;
        const char* field;
        double value;
        const char* refusal;
    } cases[] = {
        {"unusable_trench_width.ewd", nullptr, 0, nullptr, 0,
         "Trench \"Sewer\": its Width (1E+308) is too large to calculate with. Enter a value between -1000000000 and "
         "1000000000."},
        {"topsoil_trench.ewd", nullptr, 0, nullptr, 0, ""},
        {"topsoil_trench.ewd", "tblTrench", 0, "Width", -1e308, "Trench \"Sewer\": its Width (-1E+308)"},
        {"topsoil_trench.ewd", "tblTrench", 0, "Pipe_Diameter", inf, "its Pipe Diameter (INF) is not a number"},
        {"topsoil_trench.ewd", "tblTrenchXY", 0, "Inverse_Elevation", 2e9,
         "Trench \"Sewer\": its Inverse Elevation of point 1 (2E+09)"},
        {"unusable_layer_depth.ewd", nullptr, 0, nullptr, 0, "Area \"Pad\": its Depth of layer 1 (-1E+308)"},
        {"unusable_boring_x.ewd", nullptr, 0, nullptr, 0, "Boring \"B-1\": its X (1E+308)"},
        {"report_totals.ewd", "tblBorings", 0, "Y", std::nan(""), "Boring \"B-1\": its Y (NAN) is not a number"},
        {"report_totals.ewd", "tblMaterial", 0, "SwellFactor", 1e300, "Soil type \"Clay\": its Swell Factor"},
        {"level_fill.ewd", "tblPoint", 0, "Elevation", -inf, "Point elevation 1: its Elevation (-INF)"},
        {"topsoil_trench.ewd", "tblRegion", 1, "Depth", 1e10, "Region \"Region\": its Depth (1E+10)"},
        // The project boundary's depth takes no part.
        {"topsoil_trench.ewd", "tblRegion", 0, "Depth", 1e10, ""},
        {"topsoil_trench.ewd", "tblRegionXY", 0, "X", 1e100, "Region \"Region\": its X of corner 1 (1E+100)"},
        {"contour_site.ewd", nullptr, 0, nullptr, 0, ""},
        {"contour_site.ewd", "tblContour", 0, "Elevation", 1e308, "Contour line 1: its Elevation (1E+308)"},
        {"contour_site.ewd", "tblContourXY", 1, "Y", -inf, "Contour line 1: its Y of point 2 (-INF) is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.field ? c.field : ""));
        headless::Calculator calc;
        calc.Open(Fixture(c.file));
        if (c.table)
            SetField(Table(calc.doc, c.table), c.row, c.field, c.value);
        const std::string refusal = Refusal(calc);
        if (*c.refusal == '\0') {
            EXPECT_EQ(refusal, "");
            continue;
        }
        EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        EXPECT_EQ(headless::AsSentence(refusal), refusal);
        // Nothing was worked out from it.
        EXPECT_EQ(calc.doc.GridTotalSubCut(), 0);
    }
}

// A value the calculation takes can still give a quantity beyond any
// number: the calculation is refused after the fact, naming the quantity.
TEST(CalcChecks, AQuantityThatIsNotFiniteRefusesTheCalculation)
{
    headless::Calculator calc;
    calc.Open(Fixture("unusable_trench_slope.ewd"));
    ASSERT_EQ(UnusableCalcValue(calc.doc), "");
    const std::string refusal = Refusal(calc);
    EXPECT_EQ(refusal, "Trench \"Sewer\"'s Cut is not a finite number, so the calculation cannot give it. Check the "
                       "values it is made of.");
    EXPECT_NE(calc.Json().find("null"), std::string::npos) << "the figure the tool would have printed";

    // The soil factors reach the totals only.
    headless::Calculator factor;
    factor.Open(Fixture("topsoil_trench.ewd"));
    factor.host.setTopsoilSwell("1e308");
    factor.host.setSubsoilSwell("1e308");
    const std::string total = Refusal(factor);
    EXPECT_EQ(total.rfind("The topsoil strip (loose) is not a finite number", 0), 0u) << total;
}

// A grid whose squares are so large that no node falls inside the project
// measures nothing: it is refused rather than give 0 everywhere.
TEST(CalcChecks, AGridWithNoNodeInsideTheProjectIsRefused)
{
    headless::Calculator calc;
    calc.Open(Fixture("grid_no_node_inside.ewd"));
    EXPECT_EQ(Refusal(calc), "The grid size of 2147483647 ft leaves no grid point inside the project boundary, so "
                             "nothing can be measured. Choose a smaller grid size on the Calculations page.");

    EXPECT_EQ(calc.doc.GridTotalSubFill(), 0);

    headless::Calculator level;
    level.Open(Fixture("level_fill.ewd"));
    EXPECT_EQ(Refusal(level), "");
}

// A grid size in the file that lays out no squares is named when the file
// is read; the project then has none, and Calculate picks one as for a
// project that never had one.
TEST(CalcChecks, AGridSizeThatLaysOutNoSquaresIsNamedWhenRead)
{
    headless::Calculator calc;
    calc.Open(Fixture("grid_size_negative.ewd"));
    ASSERT_EQ(calc.ui.boxes.size(), 1u);
    EXPECT_EQ(calc.ui.boxes[0].title, "Grid Size");
    EXPECT_NE(calc.ui.boxes[0].text.find("\"-20\""), std::string::npos) << calc.ui.boxes[0].text;
    EXPECT_EQ(calc.doc.GridSize(), 0);
    EXPECT_EQ(Refusal(calc), "");
    // As the same project saved without a size.
    headless::Calculator unsized;
    unsized.Open(Fixture("auto_grid.ewd"));
    EXPECT_EQ(Refusal(unsized), "");
    EXPECT_EQ(calc.doc.GridSize(), unsized.doc.GridSize());
    EXPECT_EQ(calc.doc.GridTotalSubFill(), unsized.doc.GridTotalSubFill());
    EXPECT_GT(calc.doc.GridTotalSubFill(), 0);
}
