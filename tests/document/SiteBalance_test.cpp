// The site balance: every proposed elevation moved by one amount, recorded
// in the balance list, and taken back step by step.

#include "ProjectFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace gvtest;

namespace {

// Snapshots the elevations of six tables around a balance, so each test can compare what moved,
// what stayed and what an undo restored.
class SiteBalance : public ProjectFixture {
protected:
    // Fills each kind of object that can carry a section with an existing and a proposed example,
    // except the design line, which is proposed only, and the trench, which has no section.
    void TwoSections()
    {
        AddContour({false, 100.0, {{0, 0}, {10, 0}}});
        AddContour({true, 101.0, {{0, 5}, {10, 5}}});
        AddPoint({false, 99.5, {2, 2}});
        AddPoint({true, 100.25, {3, 3}});
        AddArea({false, {{0, 0, 98}, {4, 0, 98}, {4, 4, 98}}});
        AddArea({true,
                 {{0, 0, 102}, {4, 0, 102.5}, {4, 4, 103}},
                 {{0.5, "Stone"}},
                 {{-1, -1, 102}, {5, -1, 102.5}, {5, 5, 103}},
                 1.0});
        AddDesignLine({true, {{0, 9, 104}, {9, 9, 105}}});
        AddTrench({{{0, 0, 95}, {5, 0, 94}}});
        // Clears the change flags the additions may have set, so that a flag seen later comes from
        // the balance itself.
        doc.ResetChanged();
    }

    // Every elevation of a table's records, whatever the filters show.
    static std::vector<double> All(gv::Dataset& t, const char* field)
    {
        std::vector<double> out;
        gv::DataSource* master = t.masterSource();
        const bool filtered = t.filtered();
        // A detail table shows just the rows of its master's current record, so both the master
        // link and the filter must go before the loop can reach every row. Both are put back
        // afterwards, because some tests check the filter state.
        t.setMasterSource(nullptr);
        t.setFiltered(false);
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.fieldByName(field).asFloat());
        t.setFiltered(filtered);
        t.setMasterSource(master);
        return out;
    }

    static void ExpectNear(const std::vector<double>& got, const std::vector<double>& want)
    {
        // A size mismatch leaves this helper at once, which keeps the loop from reading past the
        // shorter list.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-12) << "at " << i;
    }

    std::vector<std::vector<double>> Elevations()
    {
        // The tests address these lists by position: 0 contours, 1 points, 2 area corners, 3
        // overcut outlines, 4 design lines, 5 trench inverts. A new table belongs at the end.
        return {All(doc.tblContour, "Elevation"), All(doc.tblPoint, "Elevation"),
                All(doc.tblPolyXY, "Elevation"), All(doc.tblPolyOffsetXY, "Elevation"),
                All(doc.tblDes_LineXY, "Elevation"), All(doc.tblTrenchXY, "Inverse_Elevation")};
    }
};

TEST_F(SiteBalance, OnlyProposedElevationsMoveAndUndoTakesThemBack)
{
    TwoSections();
    const auto before = Elevations();
    doc.BalanceProject(0.3);
    const auto after = Elevations();

    ExpectNear(after[0], {100.0, 101.3});
    ExpectNear(after[1], {99.5, 100.55});
    // Existing area corners stay; proposed corners and their overcut outline move.
    ExpectNear(after[2], {98, 98, 98, 102.3, 102.8, 103.3});
    ExpectNear(after[3], {102.3, 102.8, 103.3});
    ExpectNear(after[4], {104.3, 105.3});
    EXPECT_EQ(after[5], before[5]); // trenches keep their inverts
    EXPECT_EQ(doc.BalanceList(), (std::vector<std::string>{"0.3"}));
    EXPECT_EQ(doc.BalanceAdjustmentCount(), 1);
    EXPECT_TRUE(doc.DataChanged());
    EXPECT_TRUE(doc.DataChangedAfterCalc());
    EXPECT_EQ(busy.captions.back(), "Balancing Project");

    // With 0.3 already recorded, a second entry of -1.25 makes two steps, so it takes two undos to
    // empty the list. The comparison allows 1e-12 because adding and subtracting such amounts can
    // leave rounding behind.
    doc.BalanceProject(-1.25);
    doc.UndoBalanceProject();
    doc.UndoBalanceProject();
    const auto back = Elevations();
    for (std::size_t t = 0; t < before.size(); ++t)
        for (std::size_t i = 0; i < before[t].size(); ++i)
            EXPECT_NEAR(back[t][i], before[t][i], 1e-12);
    EXPECT_TRUE(doc.BalanceList().empty());
}

TEST_F(SiteBalance, AMillimetreProjectMovesByMillimetres)
{
    // These settings make the drawing unit a millimetre while the balance is given in metres: 0.25
    // is recorded as 250 and lifts 12000 to 12250.
    doc.HeaderInfo()->Units = 2;
    doc.HeaderInfo()->Metric_Units = 0;
    AddPoint({true, 12000.0, {1, 1}});
    doc.BalanceProject(0.25);
    EXPECT_EQ(doc.BalanceList(), (std::vector<std::string>{"250"}));
    EXPECT_EQ(All(doc.tblPoint, "Elevation"), (std::vector<double>{12250.0}));
    doc.UndoBalanceProject();
    EXPECT_EQ(All(doc.tblPoint, "Elevation"), (std::vector<double>{12000.0}));
}

TEST_F(SiteBalance, TheAmountAppliedIsTheAmountRecorded)
{
    AddPoint({true, 100.0, {1, 1}});
    // More digits than the list keeps: the point moves by what the list says.
    doc.BalanceProject(0.1234567890123456789);
    ASSERT_EQ(doc.BalanceList().size(), 1u);
    // Fifteen significant digits are kept. Undo has only this text to work from, so moving the
    // point by the unrounded amount could leave a remainder.
    EXPECT_EQ(doc.BalanceList()[0], "0.123456789012346");
    EXPECT_DOUBLE_EQ(All(doc.tblPoint, "Elevation")[0], 100.0 + 0.123456789012346);
    doc.UndoBalanceProject();
    EXPECT_EQ(All(doc.tblPoint, "Elevation")[0], 100.0);
}

TEST_F(SiteBalance, TheFiltersTheUserSeesStayAsTheyWere)
{
    TwoSections();
    doc.DisplayFilter(3, false, false); // existing contours
    doc.DisplayFilter(5, true, true);   // areas of both sections
    const bool contourFiltered = doc.tblContour.filtered();
    doc.BalanceProject(1);
    EXPECT_FALSE(doc.tblContour.Proposed());
    EXPECT_FALSE(doc.tblContour.ShowBoth());
    EXPECT_EQ(doc.tblContour.filtered(), contourFiltered);
    EXPECT_TRUE(doc.tblPoly.ShowBoth());
    // One of the two contours is visible, the existing one, so the rows shown match the restored
    // filter and not just its flags.
    EXPECT_EQ(doc.tblContour.recordCount(), 1u);
}

TEST_F(SiteBalance, UndoWithoutABalanceChangesNothing)
{
    TwoSections();
    const auto before = Elevations();
    EXPECT_THROW(doc.UndoBalanceProject(), std::out_of_range);
    EXPECT_EQ(Elevations(), before);
    // The refusal comes before the busy dialog starts, so no table has been touched.
    EXPECT_EQ(busy.runs, 0);
}

TEST_F(SiteBalance, AShiftThatFailsPartWayMovesEverythingBack)
{
    TwoSections();
    const auto before = Elevations();
    // The design line's points refuse to be stored.
    auto& xy = doc.tblDes_LineXY;
    // The table's own handler is saved and put back after the balance, so the failure is confined
    // to that one call.
    const auto rules = xy.beforePost;
    xy.beforePost = [](gv::Dataset&) { throw std::runtime_error("disk full"); };
    doc.BalanceProject(0.5);
    xy.beforePost = rules;
    // The error does not reach the caller as an exception; the cancelled dialog is the sign that
    // the balance failed.
    EXPECT_TRUE(busy.cancelled());
    EXPECT_EQ(Elevations(), before);
    EXPECT_TRUE(doc.BalanceList().empty());
}

} // namespace
