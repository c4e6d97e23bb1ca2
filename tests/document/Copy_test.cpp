// Copying an area or a region into each kind it may become: the records and
// points the copy leaves, its styles and layers, and the sets it joins.

#include "ProjectFixture.h"
#include "TableRows.h"
#include "platform/core/ScopeGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gvtest;

namespace {

// Builds a source area or region, copies it with CopyAreaToContour, CopyAreaToDesignLine,
// CopyRegion or CopyArea, and compares the resulting table rows as text with the expected ones.
// CopyArea is given a cursor that GetSelectedAreaReal filled; the other copy calls name no source
// and depend on what is selected, so a helper has to select the record and move its table there
// first. Rows are field values joined by spaces, and a space inside a text shows as an underscore,
// so "from area" reads from_area. Where a copy should also join a boundary or area set, the test
// looks its number up there with AreaIndex.
class Copy : public ProjectFixture {
protected:
    // Area 7: a proposed surface area with two layers and an overcut outline.
    void AddSourceArea(double offset)
    {
        doc.DisplayFilter(5, true, false);
        // AddArea takes the number after this one, so the source becomes area 7 even when a test
        // calls the helper again after Initialize. It also keeps the source's number apart from
        // the 1 that a first contour, line or region gets.
        areaNo = 6;
        // The overcut outline lies one unit outside the plain one and the four elevations differ,
        // so an expected row shows which outline and which corner a value came from. The color
        // 0x123456 appears in the rows as 1193046.
        AddArea({true,
                 {{0, 0, 98}, {100, 0, 99}, {100, 100, 100}, {0, 100, 101}},
                 {{0.5, "Sand"}, {1.5, "Clay"}},
                 {{-1, -1, 98}, {101, -1, 99}, {101, 101, 100}, {-1, 101, 101}},
                 offset,
                 at_Surface,
                 false,
                 true,
                 0x123456,
                 3,
                 2,
                 9});
        // Selection and current record are two separate things: setSelected stores the number,
        // GoToObject moves the table. Both are set to area 7 before a copy.
        doc.tblPoly.setSelected(7);
        doc.tblPoly.setSelectedXY(1); // picked at its first corner
        ASSERT_TRUE(doc.tblPoly.GoToObject(7));
    }

    // Takes the record filter off first, because the region table's type and include flags could
    // otherwise hide the region from GoToObject. It returns void, as ASSERT_TRUE requires of the
    // function it stands in.
    void SelectRegion(std::int32_t no)
    {
        doc.tblRegion.setFiltered(false);
        doc.tblRegion.setSelected(no);
        ASSERT_TRUE(doc.tblRegion.GoToObject(no));
    }
};

// Runs the same copy with and without an overcut. Offset 0 gives the plain corners from 0 to 100,
// offset 0.5 the ones from -1 to 101. A contour has a single elevation, so of 98, 99, 100 and 101
// it gets 98, that of the first corner, which is the one picked.
TEST_F(Copy, AreaToContourTakesTheOvercutOutlineWhenThereIsOne)
{
    struct Case{
        double offset;
        Rows points;
    };
    for (const Case& c : {Case{0.0, {"1 1 0 0", "1 2 100 0", "1 3 100 100", "1 4 0 100"}},
                          Case{0.5, {"1 1 -1 -1", "1 2 101 -1", "1 3 101 101", "1 4 -1 101"}}}) {
        SCOPED_TRACE(c.offset);
        // Empties the tables between the cases. Without it the first case's contour would still be
        // listed and the second copy would not be contour 1.
        doc.Initialize();
        AddSourceArea(c.offset);
        doc.CopyAreaToContour();
        EXPECT_EQ(
            AllRows(doc.tblContour,
                    {"Contour_No", "Proposed", "Elevation", "Color", "LineWidth", "LineStyle", "Note", "LastPoint"}),
            Rows{"1 1 98 1193046 3 2 Copied_from_area_7 4"});
        EXPECT_EQ(AllRows(doc.tblContourXY, {"Contour_No", "Contour_Point_No", "X", "Y"}), c.points);
    }
}

// Unlike a contour, a design line stores an elevation per point, so 98 to 101 must all arrive in
// corner order. The style fields come from the area, and the name is made from the new line's
// number.
TEST_F(Copy, AreaToDesignLineKeepsEachPointsElevation)
{
    AddSourceArea(0.0);
    doc.CopyAreaToDesignLine();
    EXPECT_EQ(AllRows(doc.tblDes_Line, {"Line_No", "Proposed", "Color", "LineWidth", "LineStyle", "Note", "Line_Name"}),
              Rows{"1 1 1193046 3 2 Copied_from_area_7 Design_Line_1"});
    EXPECT_EQ(AllRows(doc.tblDes_LineXY, {"Line_No", "Line_Point_No", "X", "Y", "Elevation"}),
              (Rows{"1 1 0 0 98", "1 2 100 0 99", "1 3 100 100 100", "1 4 0 100 101"}));
}

TEST_F(Copy, AreaToRegionJoinsTheSetOfItsType)
{
    AddSourceArea(0.0);
    // Style, name, note and depth are arguments here, so the row must show these and not the
    // area's own: 0x00FF00 reads 65280 where the source has 1193046.
    doc.CopyRegion(rt_TopsoilStrip, 0x00FF00, 2, 1, 6, true, true, "strip", "from area", 0.3);
    EXPECT_EQ(AllRows(doc.tblRegion,
                      {"Region_No", "Type", "Include", "Area_Name", "Color", "LineWidth", "LineStyle", "FillStyle",
                       "Note", "Depth"}),
              Rows{"1 1 1 strip 65280 2 1 6 from_area 0.3"});
    EXPECT_EQ(AllRows(doc.tblRegionXY, {"Region_No", "Region_Point_No", "X", "Y"}),
              (Rows{"1 1 0 0", "1 2 100 0", "1 3 100 100", "1 4 0 100"}));
    // AreaIndex gives a position of 0 or more for a number in the set and -1 for one that is not.
    // The new region must be in the topsoil strip set and absent from the project boundary.
    EXPECT_GE(doc.baTopsoilStrip.AreaIndex(1), 0);
    EXPECT_EQ(doc.baProject.AreaIndex(1), -1);
}

TEST_F(Copy, RegionToRegionOfAnotherType)
{
    AddRegion({rt_IncludeExclude, true, Square(0, 0, 50), 0.0, 0x000000, 1, 0, 1});
    // A second region that is not copied. It makes the copy number 3 and shows below that another
    // region's points are left as they were.
    AddRegion({rt_IncludeExclude, true, Square(10, 10, 5)});
    {
        // Stores 2500, the area of the 50 by 50 square, in the source record; the copy's row is
        // expected to show the same figure.
        auto& r = doc.tblRegion;
        r.setFiltered(false);
        ASSERT_TRUE(r.GoToObject(1));
        r.edit();
        r.fieldByName("Area").setAsFloat(2500);
        r.post();
    }
    SelectRegion(1);
    doc.CopyRegion(rt_TopsoilSpread, 0x0000FF, 3, 2, 8, false, false, "respread", "n", 0.5);
    EXPECT_EQ(AllRows(doc.tblRegion,
                      {"Region_No", "Type", "Include", "Area_Name", "Color", "LineWidth", "FillStyle", "Depth", "Area",
                       "LastPoint"})
                  .back(),
              "3 2 0 respread 255 3 8 0.5 2500 4");
    // Twelve points in three groups: the source's four, the bystander's four, and the four new
    // ones that repeat the source's coordinates under region 3.
    EXPECT_EQ(AllRows(doc.tblRegionXY, {"Region_No", "Region_Point_No", "X", "Y"}),
              (Rows{"1 1 0 0", "1 2 50 0", "1 3 50 50", "1 4 0 50", "2 1 10 10", "2 2 15 10", "2 3 15 15", "2 4 10 15",
                     "3 1 0 0", "3 2 50 0", "3 3 50 50", "3 4 0 50"}));
    EXPECT_GE(doc.baTopsoilSpread.AreaIndex(3), 0);
    EXPECT_EQ(doc.tblRegion.Selected(), 1) << "the source stays selected";

    // Nothing is selected: nothing is copied.
    doc.tblRegion.setSelected(-1);
    // With -1 as the selection the call has no source, so the count must stay at the three regions
    // present before it.
    doc.CopyRegion(rt_TopsoilStrip, 0, 1, 0, 1, false, true, "", "", 0);
    EXPECT_EQ(AllRows(doc.tblRegion, {"Region_No"}).size(), 3u);
}

// Copies one region twice, changing just the include argument. True gives Proposed 0, an existing
// area, and false gives Proposed 1. A region has no elevations, so the last argument, 97.5,
// becomes the elevation of every corner.
TEST_F(Copy, RegionToAreaIsExistingWhenIncluded)
{
    AddRegion({rt_IncludeExclude, true, Square(0, 0, 50)});
    SelectRegion(1);
    doc.CopyRegion(5, 0x00AA00, 2, 1, 4, false, true, "pad", "note", 97.5);
    doc.CopyRegion(5, 0x00AA00, 2, 1, 4, false, false, "pad", "note", 97.5);
    EXPECT_EQ(AllRows(doc.tblPoly,
                      {"Poly_No", "Proposed", "Type", "Area_Name", "Color", "LineWidth", "LineStyle", "FillStyle",
                       "Note", "Group", "Negative", "Offset", "Completed", "LastPoint"}),
              (Rows{"1 0 0 pad 43520 2 1 4 note 0 0 0 1 5", "2 1 0 pad 43520 2 1 4 note 0 0 0 1 5"}));
    // The region's open outline: each area's ring closed on its first corner.
    EXPECT_EQ(AllRows(doc.tblPolyXY, {"Poly_No", "Poly_Point_No", "X", "Y", "Elevation"}),
              (Rows{"1 1 0 0 97.5", "1 2 50 0 97.5", "1 3 50 50 97.5", "1 4 0 50 97.5", "1 5 0 0 97.5",
                     "2 1 0 0 97.5", "2 2 50 0 97.5", "2 3 50 50 97.5", "2 4 0 50 97.5", "2 5 0 0 97.5"}));
    // The same choice decides the set: area 1 joins the existing areas and area 2 the proposed
    // ones.
    EXPECT_GE(doc.aaExisting.AreaIndex(1), 0);
    EXPECT_GE(doc.aaProposed.AreaIndex(2), 0);
    EXPECT_EQ(doc.tblPoly.Selected(), 2) << "the new area is selected";
}

TEST_F(Copy, AreaPlacedElsewhereCarriesItsLayersAndStaysSelected)
{
    AddSourceArea(0.0);
    TCopyAreaCursor cursor;
    doc.tblPoly.GetSelectedAreaReal(cursor);
    // The second argument is the place where the cursor's origin should land. Adding 500 and 200
    // to that origin shifts the outline by as much, so corner (0, 0) arrives at (500, 200).
    doc.CopyArea(cursor, {cursor.RealOrigin.X + 500, cursor.RealOrigin.Y + 200});
    EXPECT_EQ(AllRows(doc.tblPoly,
                      {"Poly_No", "Proposed", "Color", "LineWidth", "LineStyle", "FillStyle", "Type", "Completed",
                       "LastPoint", "LastLayer"}),
              (Rows{"7 1 1193046 3 2 9 0 1 4 2", "8 1 1193046 3 2 9 0 1 5 2"}));
    // The source's open ring, closed on the copy's first corner.
    EXPECT_EQ(AllRows(doc.tblPolyXY, {"Poly_No", "Poly_Point_No", "X", "Y", "Elevation"}).back(), "8 5 500 200 98");
    // The source keeps its two layers, and the copy gets layers of the same depth and material,
    // numbered from 1 under area 8.
    EXPECT_EQ(AllRows(doc.tblPolyLayer, {"Poly_No", "Poly_Layer_No", "Depth", "Material"}),
              (Rows{"7 1 0.5 Sand", "7 2 1.5 Clay", "8 1 0.5 Sand", "8 2 1.5 Clay"}));
    EXPECT_GE(doc.aaProposed.AreaIndex(8), 0);
    // Selection and current record both have to be back on the source, in contrast to a region
    // copied to an area, where the new area ends up selected.
    EXPECT_EQ(doc.tblPoly.Selected(), 7);
    EXPECT_EQ(doc.tblPoly.IndexField->asInteger(), 7);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(Copy, AnAreaTypeWithoutOvercutDropsItAndSaysSo)
{
    // An "Other" area with an overcut, which no table rule lets in any more:
    // the copy still drops it.
    AddSourceArea(0.5);
    {
        // The block ends before the copy starts, so the rule is lifted for this one post and
        // CopyArea runs with the table's own handler back in place.
        gv::ScopedValue noRule(doc.tblPoly.beforePost, nullptr);
        doc.tblPoly.edit();
        doc.tblPoly.TypeField->setAsInteger(at_Other);
        doc.tblPoly.post();
    }
    // Posting the edit can change which corner is picked, so the first one is picked again before
    // the cursor is read.
    doc.tblPoly.setSelectedXY(1);
    TCopyAreaCursor cursor;
    doc.tblPoly.GetSelectedAreaReal(cursor);
    // Passing the cursor's own origin gives a shift of zero, which leaves the type and the overcut
    // as the point of the test.
    doc.CopyArea(cursor, cursor.RealOrigin);
    // The source keeps its 0.5; the overcut is dropped in the copy alone.
    EXPECT_EQ(AllRows(doc.tblPoly, {"Poly_No", "Type", "Offset"}), (Rows{"7 1 0.5", "8 1 0"}));
    // Has to be fatal: the next line reads boxes[0], which does not exist if no message was shown.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("Overcut: 0.5 is now 0"), std::string::npos) << ui.boxes[0].text;
}

} // namespace
