// Proposed spot elevations on the project boundary, the grade an estimator
// most often gives at a site's corners.
//
// A 200 x 200 boundary at Low with 20-foot squares: the nodes lie 4 ft
// apart and 2 ft inside the boundary, so that a spot on the boundary lies
// as near a node outside as one inside.

#include "ProjectFixture.h"

#include "document/CalcGridSizing.h"
#include "document/CalcRunner.h"
#include "document/EarthworkTotals.h"
#include "geometry/QMVViewArray.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace gvtest;

namespace {

class SpotsOnBoundary : public ProjectFixture {
protected:
    TCalcGridSizing sizing{doc};

    void SetUp() override
    {
        ProjectFixture::SetUp();
        DrawInFeet();
        doc.HeaderInfo()->CalcRes = 0;
        AddRegion({rt_IncludeExclude, true, Square(0, 0, 200)});
        AddPoint({false, 100, {100, 100}});
    }

    void Calculate()
    {
        sizing.SelectGridSizeButton(20);
        sizing.ComputeGridSize();
        host.GridSizeTic = sizing.GridSizeTic();
        doc.createGrid(doc.HeaderInfo()->CalcRes);
        ASSERT_FALSE(busy.cancelled()) << (busy.caughtErrors.empty() ? "cancelled" : busy.caughtErrors.back());
    }

    // The proposed elevation at the node nearest (x, y) inside the project.
    double ProposedAt(double x, double y)
    {
        TQMVCalcArray& g = *doc.CalcArray();
        std::int32_t c, r;
        g.XYtoColRow(x, y, c, r);
        EXPECT_TRUE(g.InGrid(c, r) && g.InBounds(c, r)) << x << ", " << y;
        return g.Proposed(c, r);
    }

    std::vector<std::string> Warnings() const
    {
        std::vector<std::string> texts;
        for (const auto& b : ui.boxes)
            if (b.title == "Spot Elevations Outside the Project")
                texts.push_back(b.text);
        return texts;
    }
};

// A spot on the boundary, or within half a node outside it, grades the
// node inside nearest to it: with the rest of the site graded to 103.2 by a
// spot in the middle, the node 2 ft in from the spot carries the spot's
// own 113.2.
TEST_F(SpotsOnBoundary, ASpotOnOrJustOutsideTheBoundaryGradesTheNodeInside)
{
    struct Case {
        const char* name;
        TQMVRealPoint spot, node;
    };
    const Case cases[] = {
        {"corner (0, 0)", {0, 0}, {2, 2}},
        {"corner (200, 0)", {200, 0}, {198, 2}},
        {"corner (0, 200)", {0, 200}, {2, 198}},
        {"corner (200, 200)", {200, 200}, {198, 198}},
        {"on the south edge", {100, 0}, {102, 2}},
        {"1.9 ft outside the west edge", {-1.9, 100}, {2, 102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        AddPoint({true, 103.2, {100, 100}});
        AddPoint({true, 113.2, c.spot});
        Calculate();
        EXPECT_NEAR(ProposedAt(c.node.X, c.node.Y), 113.2, 1e-9);
        EXPECT_TRUE(Warnings().empty());
    }
}

// A spot farther out takes no part: the totals are those of the site
// without it (2 ft of fill over 40,000 ft²), and Calculate names it.
TEST_F(SpotsOnBoundary, ASpotFartherOutIsNamedAtCalculate)
{
    AddPoint({true, 102, {100, 100}});
    const std::int32_t far = AddPoint({true, 110, {-10, 100}});
    Calculate();
    EXPECT_NEAR(doc.GridTotalSubFill(), 2 * 40000.0 / 27, 1e-9);
    const std::vector<std::string> warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Proposed Point Elevation " + std::to_string(far) + " (110.00)"), std::string::npos)
        << warnings[0];
}

// Checking names the spots that take no part before anything is
// calculated, by the rule Calculate uses: only proposed spots farther than
// half a node outside; Calculate then names the same spots.
TEST_F(SpotsOnBoundary, CheckingShowsTheSpotsThatTakeNoPart)
{
    AddPoint({true, 102, {100, 100}});
    AddPoint({true, 104, {0, 100}});    // on the boundary
    AddPoint({true, 104, {-1.9, 100}}); // within half a node
    const std::int32_t far = AddPoint({true, 110, {-10, 100}});
    const std::int32_t corner = AddPoint({true, 110, {203, 203}}); // 3 ft out both ways
    AddPoint({false, 99, {-10, 50}});                            // an existing spot shapes the ground
    sizing.SelectGridSizeButton(20);
    sizing.ComputeGridSize();
    host.GridSizeTic = sizing.GridSizeTic();

    auto shown = [this](bool proposed) {
        TQMVMemTablePoint& t = doc.tblPoint;
        t.setShowBoth(false);
        t.setProposed(proposed);
        doc.setCheckFilters(4, false, false, false, true);
        std::vector<std::int32_t> numbers;
        for (t.first(); !t.eof(); t.next())
            numbers.push_back(t.IndexField->asInteger());
        return numbers;
    };
    EXPECT_EQ(shown(true), (std::vector<std::int32_t>{far, corner}));
    EXPECT_TRUE(doc.CheckOutside());
    EXPECT_TRUE(shown(false).empty());
    doc.setCheckFilters(-1, false, false, false);
    EXPECT_FALSE(doc.CheckOutside());
    doc.tblPoint.setProposed(true);
    doc.tblPoint.refresh();
    EXPECT_EQ(doc.tblPoint.recordCount(), 5u) << "every proposed spot back";
    EXPECT_TRUE(ui.boxes.empty());

    Calculate();
    std::vector<std::int32_t> named;
    for (const auto& s : doc.ProposedSpotsOutside())
        named.push_back(s.Object_No);
    EXPECT_EQ(named, (std::vector<std::int32_t>{far, corner}));
    const std::vector<std::string> warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    for (std::int32_t n : {far, corner})
        EXPECT_NE(warnings[0].find("Proposed Point Elevation " + std::to_string(n) + " "), std::string::npos)
            << warnings[0];
    EXPECT_EQ(warnings[0].find("Proposed Point Elevation 3 "), std::string::npos) << "the spot on the boundary";
}

// The shipped sample grades its four boundary corners with proposed spots:
// raising them 10 ft must move the quantities.
TEST(SampleSite, ItsCornerSpotsShapeTheQuantities)
{
    const std::string sample = std::string(GRAVELON_CALC_DATA) + "/../../../samples/sample-site.ewd";
    auto totals = [&](double raise) {
        headless::Calculator c;
        c.Open(sample);
        TQMVMemTablePoint& p = c.doc.tblPoint;
        p.setFiltered(false);
        std::int32_t corners = 0;
        for (p.first(); !p.eof(); p.next()) {
            const double x = p.FldX->asFloat(), y = p.FldY->asFloat();
            if (!p.ProposedField->asBoolean() || (x != 100 && x != 1300) || (y != 100 && y != 1000))
                continue;
            ++corners;
            p.edit();
            p.ElevationField->setAsFloat(p.ElevationField->asFloat() + raise);
            p.post();
        }
        EXPECT_EQ(corners, 4);
        c.LayOutGrid();
        c.Calculate();
        EXPECT_EQ(c.ui.boxes.size(), 0u) << c.ui.boxes.back().title;
        return std::pair{c.doc.GridTotalSubCut(), c.doc.GridTotalSubFill()};
    };
    const auto [cut, fill] = totals(0);
    const auto [cutRaised, fillRaised] = totals(10);
    EXPECT_LT(cutRaised, cut - 1);
    EXPECT_GT(fillRaised, fill + 1);
}

} // namespace
