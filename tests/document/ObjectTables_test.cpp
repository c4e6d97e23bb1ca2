// The drawable object tables: visits and the attributes of each object
// event, the selection highlight, restyling and hit tests.

#include "ProjectFixture.h"

#include <gtest/gtest.h>

using namespace gvtest;

namespace {

// GoogleTest builds a new fixture object for each test, so the recorder starts without records and
// no handler of one test is left for the next.
class ObjectTables : public ProjectFixture {
protected:
    ObjectRecorder recorder;
};

// Turns a braced list of points into a vector that can be compared with the recorded ones. The
// call's parentheses also keep the commas of the list from splitting the arguments of the EXPECT
// macros, which is why bare vectors elsewhere stand in an extra pair of parentheses.
std::vector<TQMVRealPoint> Pts(std::initializer_list<TQMVRealPoint> p)
{
    return p;
}

} // namespace

// The first argument of ScanContour picks the section and the second asks for both. With contours
// 1 and 3 existing and 2 proposed, (false, false) visits 1 and 3, (true, false) visits 2, and
// (true, true) visits all three.
TEST_F(ObjectTables, ContourVisitRaisesTheSectionsLinesWithTheirAttributes)
{
    // Numbers are handed out from 1 in the order of adding, across both sections, so the proposed
    // contour in the middle becomes number 2 and leaves a gap in the existing ones.
    AddContour({false, 100.0, {{0, 0}, {500, 10}, {1000, 0}}, 0x0000FF, 2, 3});
    AddContour({true, 101.0, {{0, 50}, {1000, 50}}, 0x00FF00});
    AddContour({false, 99.0, {{7, 7}, {8, 8}}, 0x123456, 1, 1});
    recorder.attach(doc.OnContourEvent());

    doc.ScanContour(false, false);
    // An ASSERT rather than an EXPECT: the lines below index into the records and would read past
    // the end if the visit had raised nothing.
    ASSERT_EQ(recorder.numbers(), (std::vector<std::int32_t>{1, 3}));
    const ObjectRecord& r = recorder.records[0];
    EXPECT_EQ(r.Object_Type, 0);
    EXPECT_EQ(r.Color, 0x0000FF);
    EXPECT_EQ(r.LineWidth, 2);
    EXPECT_EQ(r.LineStyle, 3);
    EXPECT_EQ(r.PointStyle, zrpsCross);
    EXPECT_EQ(r.FillStyle, 0);
    EXPECT_EQ(r.Count, 3);
    EXPECT_EQ(r.Points, Pts({{0, 0}, {500, 10}, {1000, 0}}));
    EXPECT_EQ(r.Elevations[0], 100.0);
    EXPECT_FALSE(r.Proposed);
    EXPECT_FALSE(r.Negative);
    // The sender is the table that was walked, not the document whose ScanContour started the
    // visit.
    EXPECT_EQ(r.Sender, static_cast<void*>(&doc.tblContour));

    // The recorder appends, so without clearing it the numbers of this visit would follow those of
    // the last one.
    recorder.clear();
    doc.ScanContour(true, false);
    EXPECT_EQ(recorder.numbers(), (std::vector<std::int32_t>{2}));
    EXPECT_TRUE(recorder.records[0].Proposed);

    recorder.clear();
    doc.ScanContour(true, true);
    // A visit of both sections keeps table order instead of grouping by section: the proposed
    // contour 2 comes between the existing 1 and 3.
    EXPECT_EQ(recorder.numbers(), (std::vector<std::int32_t>{1, 2, 3}));
}

// All kinds share one handler signature, so the same parameter means different things from kind to
// kind: the elevations carry a depth for a region and a measured length for a length. One recorder
// per event keeps the kinds apart, and a size of one shows that each visit raised a single object.
TEST_F(ObjectTables, EveryKindRaisesItsOwnAttributes)
{
    BuildSampleProject();

    ObjectRecorder regions, points, areas, trenches, lines, borings, lengths;
    regions.attach(doc.OnRegionEvent());
    points.attach(doc.OnPointEvent());
    areas.attach(doc.OnAreaEvent());
    trenches.attach(doc.OnTrenchEvent());
    lines.attach(doc.OnDesignLineEvent());
    borings.attach(doc.OnBoringEvent());
    lengths.attach(doc.OnLengthEvent());

    // The arguments are the region type, the included side, both sides, and outlines only. For
    // regions the included flag plays the part that the proposed flag plays elsewhere, and it
    // comes back in Proposed.
    doc.ScanRegion(rt_TopsoilStrip, true, false, false);
    ASSERT_EQ(regions.records.size(), 1u);
    {
        const ObjectRecord& r = regions.records[0];
        EXPECT_EQ(r.Object_No, 2);
        EXPECT_EQ(r.Object_Type, rt_TopsoilStrip);
        EXPECT_EQ(r.Color, 0x008080);
        EXPECT_EQ(r.LineWidth, 2);
        EXPECT_EQ(r.LineStyle, 1);
        EXPECT_EQ(r.FillStyle, 5);
        EXPECT_EQ(r.Count, 4);
        EXPECT_EQ(r.Elevations[0], 0.5); // the depth
        EXPECT_TRUE(r.Proposed);         // included
        EXPECT_FALSE(r.Negative);
    }
    regions.clear();
    doc.ScanRegion(rt_TopsoilStrip, true, false, true); // outlines only
    ASSERT_EQ(regions.records.size(), 1u);
    // Outlines only changes what the handler is told, not the region: the fill style arrives as 1
    // instead of the 5 seen in the visit before.
    EXPECT_EQ(regions.records[0].FillStyle, 1);

    doc.ScanPoint(true, false);
    ASSERT_EQ(points.records.size(), 1u);
    {
        const ObjectRecord& r = points.records[0];
        EXPECT_EQ(r.Object_No, 2);
        EXPECT_EQ(r.Color, 0x00AAAA);
        EXPECT_EQ(r.PointStyle, zrpsBox);
        EXPECT_EQ(r.LineStyle, 0);
        EXPECT_EQ(r.Count, 1);
        EXPECT_EQ(r.Points, Pts({{260, 260}}));
        EXPECT_EQ(r.Elevations, std::vector<double>{100.5});
        EXPECT_TRUE(r.Proposed);
    }

    doc.ScanArea(true, false);
    ASSERT_EQ(areas.records.size(), 1u);
    {
        const ObjectRecord& r = areas.records[0];
        EXPECT_EQ(r.Object_Type, at_Surface);
        EXPECT_EQ(r.PointStyle, 0);
        EXPECT_EQ(r.FillStyle, 1);
        EXPECT_EQ(r.Count, 4);
        // An area hands over one elevation for each corner, four here, where the region above was
        // checked for a single depth in the first element.
        EXPECT_EQ(r.Elevations, (std::vector<double>{98, 98, 98, 98}));
        EXPECT_TRUE(r.Proposed);
    }

    // Trenches have no section to choose, so the visit takes no arguments, yet the event still
    // reports them as proposed.
    doc.ScanTrench();
    ASSERT_EQ(trenches.records.size(), 1u);
    {
        const ObjectRecord& r = trenches.records[0];
        EXPECT_EQ(r.FillStyle, 1); // the trench type
        EXPECT_EQ(r.Color, 0x808080);
        EXPECT_EQ(r.Elevations, (std::vector<double>{95, -99999, 94}));
        EXPECT_TRUE(r.Proposed);
    }

    doc.ScanDesignLine(true, false);
    ASSERT_EQ(lines.records.size(), 1u);
    EXPECT_EQ(lines.records[0].Elevations, (std::vector<double>{102, 103}));
    EXPECT_EQ(lines.records[0].Color, 0x00FFFF);

    doc.ScanBoringLogs(true, false); // borings are all existing
    ASSERT_EQ(borings.records.size(), 1u);
    // A boring is raised with object number 0, so a handler cannot tell borings apart by this
    // parameter.
    EXPECT_EQ(borings.records[0].Object_No, 0);
    EXPECT_EQ(borings.records[0].PointStyle, zrpsCircle);
    EXPECT_EQ(borings.records[0].Elevations, std::vector<double>{100.0});
    EXPECT_FALSE(borings.records[0].Proposed);

    doc.tblLength.Scan();
    ASSERT_EQ(lengths.records.size(), 1u);
    EXPECT_EQ(lengths.records[0].Elevations[0], 50.0); // the measured length
}

// An excluded region sets Negative and clears Proposed, the reverse of the included strip in the
// test above. The fill style 7 arrives unchanged because outlines only is off.
TEST_F(ObjectTables, AnExcludedRegionIsNegative)
{
    AddRegion({rt_IncludeExclude, false, Square(0, 0, 10), 0.0, 0x000000, 1, 0, 7});
    recorder.attach(doc.OnRegionEvent());
    doc.ScanRegion(rt_IncludeExclude, false, false, false);
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_FALSE(recorder.records[0].Proposed);
    EXPECT_TRUE(recorder.records[0].Negative);
    EXPECT_EQ(recorder.records[0].FillStyle, 7);
}

// An area with an overcut raises two events under the same number: first the overcut outline with
// PointStyle 1, then the area itself with PointStyle 0. A handler has to use PointStyle to tell
// them apart.
TEST_F(ObjectTables, AreaWithOvercutRaisesItsOutlineFirst)
{
    AddArea({false,
             {{0, 0, 10}, {10, 0, 11}, {10, 10, 12}},
             {},
             {{-1, -1, 20}, {11, -1, 21}, {11, 11, 22}},
             1.0,
             at_Basement,
             true});
    // This area has offset corners too, but its overcut is 0.0 and it raises no outline. The
    // distance decides, not the presence of the points, so the visit gives two events for area 1
    // and one for area 2, three in all.
    AddArea({false, {{50, 50, 1}, {60, 50, 1}, {60, 60, 1}}, {}, {{49, 49, 5}, {61, 49, 5}, {61, 61, 5}}, 0.0});
    recorder.attach(doc.OnAreaEvent());
    doc.ScanArea(false, false);

    ASSERT_EQ(recorder.records.size(), 3u);
    const ObjectRecord& outline = recorder.records[0];
    const ObjectRecord& area = recorder.records[1];
    EXPECT_EQ(outline.Object_No, 1);
    EXPECT_EQ(outline.PointStyle, 1);
    EXPECT_EQ(outline.Points, Pts({{-1, -1}, {11, -1}, {11, 11}}));
    EXPECT_EQ(outline.Object_Type, at_Basement);
    EXPECT_TRUE(outline.Negative);
    EXPECT_EQ(area.Object_No, 1);
    EXPECT_EQ(area.PointStyle, 0);
    EXPECT_EQ(area.Points, Pts({{0, 0}, {10, 0}, {10, 10}}));
    // The area's own corners are 10, 11 and 12 high. After an outline event the area event still
    // carries the outline's 20, 21 and 22, although its points are its own again.
    EXPECT_EQ(area.Elevations, (std::vector<double>{20, 21, 22})); // as the outline left them
    EXPECT_EQ(area.Count, 3);
    // No overcut: one event with the area's own corners.
    EXPECT_EQ(recorder.records[2].Object_No, 2);
    EXPECT_EQ(recorder.records[2].PointStyle, 0);

    recorder.clear();
    // Holding back the offset outline leaves one event per area, so the numbers go from 1, 1, 2 to
    // 1, 2.
    doc.tblPoly.setInhibitOffsetPaint(true);
    doc.ScanArea(false, false);
    EXPECT_EQ(recorder.numbers(), (std::vector<std::int32_t>{1, 2}));
    // With no outline raised before it, area 1 now arrives with the elevations of its own corners.
    EXPECT_EQ(recorder.records[0].Elevations, (std::vector<double>{10, 11, 12}));
}

// Contour 1 has no points and is passed over, while contour 2 is raised with a single point: one
// point is enough for an event, even though it makes no line.
TEST_F(ObjectTables, ObjectsWithoutPointsAndUnassignedEventsRaiseNothing)
{
    AddContour({false, 1.0, {}});
    AddContour({false, 2.0, {{1, 1}}});
    doc.ScanContour(false, false); // no handler: nothing to see, nothing breaks
    recorder.attach(doc.OnContourEvent());
    doc.ScanContour(false, false);
    EXPECT_EQ(recorder.numbers(), (std::vector<std::int32_t>{2}));
}

// The highlight must differ from the object's own colour or the selection could not be seen. So
// 0xFF00FF is used for most colours, and an object that already has that colour gets 0xFFFF00
// instead.
TEST_F(ObjectTables, SelectionIsHighlightedOnlyWhileExamining)
{
    struct Case {
        TColor own;
        TColor selected;
    };
    // The list type is spelled out because a braced list of braced lists gives the range-for
    // nothing to deduce the element type from.
    for (const Case& c : std::initializer_list<Case>{{0x0000FF, 0xFF00FF}, {0xFF00FF, 0xFFFF00}, {0xFFFF00, 0xFF00FF}}) {
        EXPECT_EQ(SelectionColor(c.own, true), c.selected);
        EXPECT_EQ(SelectionColor(c.own, false), c.own);
    }

    AddContour({false, 1.0, {{0, 0}, {1, 1}}, 0xFF00FF});
    AddContour({false, 2.0, {{2, 2}, {3, 3}}, 0x0000FF});
    AddContour({false, 3.0, {{4, 4}, {5, 5}}, 0x00FF00});
    recorder.attach(doc.OnContourEvent());
    // Contour 1 is selected before examining is switched on, so the first visit must still give it
    // its own colour.
    doc.tblContour.setSelected(1);
    doc.ScanContour(false, false);
    EXPECT_EQ(recorder.records[0].Color, 0xFF00FF); // not examining

    recorder.clear();
    doc.tblContour.setExamine(true);
    doc.ScanContour(false, false);
    ASSERT_EQ(recorder.records.size(), 3u);
    // Contour 1 is itself 0xFF00FF, so its highlight is the second colour. Contour 2, not
    // selected, keeps 0x0000FF.
    EXPECT_EQ(recorder.records[0].Color, 0xFFFF00);
    EXPECT_EQ(recorder.records[1].Color, 0x0000FF);

    recorder.clear();
    doc.tblContour.setSelected(2);
    doc.ScanContour(false, false);
    // Both records now show 0xFF00FF for different reasons: contour 1 is back to its own colour,
    // and contour 2 is highlighted from 0x0000FF.
    EXPECT_EQ(recorder.records[0].Color, 0xFF00FF);
    EXPECT_EQ(recorder.records[1].Color, 0xFF00FF);
    EXPECT_EQ(recorder.records[2].Color, 0x00FF00);

    // PaintObject paints the current record as asked.
    recorder.clear();
    ASSERT_TRUE(doc.tblContour.GoToObject(3));
    // The argument alone decides the highlight here. Contour 3 is the current record while the
    // selection is still contour 2, and it is painted in 0xFF00FF all the same.
    doc.tblContour.PaintObject(true);
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].Color, 0xFF00FF);
}

// A visit moves the table through its records, so it has to put it back afterwards: on the
// selected object if the table shows it, otherwise on the last record.
TEST_F(ObjectTables, AfterAVisitTheTableStandsOnTheSelection)
{
    AddContour({false, 1.0, {{0, 0}, {1, 1}}});
    AddContour({false, 2.0, {{2, 2}, {3, 3}, {4, 4}}});
    AddContour({false, 3.0, {{5, 5}, {6, 6}}});
    AddContour({true, 4.0, {{7, 7}, {8, 8}}});
    auto& t = doc.tblContour;

    doc.ScanContour(false, false);
    EXPECT_FALSE(t.Scanning());
    // Contour 4 is proposed and hidden from an existing visit, so the last record is 3 and not 4.
    EXPECT_EQ(t.IndexField->asInteger(), 3); // nothing selected: the last record

    t.setSelected(2);
    ASSERT_TRUE(t.GoToObject(2));
    // The point table has a position of its own that the walk also moves. Standing on the last
    // point rather than the first shows that the visit brings back both the contour and its point.
    doc.tblContourXY.last(); // point 3 of contour 2
    doc.ScanContour(false, false);
    EXPECT_EQ(t.IndexField->asInteger(), 2);
    EXPECT_EQ(doc.tblContourXY.PointNoField->asInteger(), 3);

    // A selection from the other section sends the table to its end.
    t.setSelected(4);
    doc.ScanContour(false, true);
    // With both sections shown, the proposed contour 4 can be reached even though the visit asks
    // for the existing section.
    t.setShowBoth(true);
    doc.ScanContour(false, true);
    EXPECT_EQ(t.IndexField->asInteger(), 4);
    doc.ScanContour(true, true);
    EXPECT_EQ(t.IndexField->asInteger(), 4);
    t.setSelected(1);
    doc.ScanContour(true, true);
    EXPECT_EQ(t.IndexField->asInteger(), 4); // contour 1 is existing, the table shows proposed
}

TEST_F(ObjectTables, AVisitTellsTheViewsOnceOfTheRecordItComesBackTo)
{
    // A repaint walks every object and its points: their edit boxes and
    // grids would otherwise follow each record.
    AddContour({false, 1.0, {{0, 0}, {1, 1}}});
    AddContour({false, 2.0, {{2, 2}, {3, 3}, {4, 4}}});
    AddContour({false, 3.0, {{5, 5}, {6, 6}}});
    auto& t = doc.tblContour;
    auto& xy = doc.tblContourXY;
    // The selection and the point are set before the listeners are added, so that the moves made
    // here are not counted as notices.
    t.setSelected(2);
    ASSERT_TRUE(t.GoToObject(2));
    xy.last();
    std::vector<std::int32_t> objectsTold, pointsTold;
    // The listeners read the table's position at the moment they are told. The recorded number
    // therefore shows where the table stood then, not just that a notice came.
    const auto objects = t.addListener(
        [&](gv::DataChange, gv::Field*, gv::Dataset&) { objectsTold.push_back(t.IndexField->asInteger()); });
    const auto points = xy.addListener(
        [&](gv::DataChange, gv::Field*, gv::Dataset&) { pointsTold.push_back(xy.PointNoField->asInteger()); });

    doc.ScanContour(false, false);
    // The lambdas refer to vectors that live in this test body while the tables belong to the
    // fixture, so the listeners have to go before the body ends.
    t.removeListener(objects);
    xy.removeListener(points);
    // One entry means the steps of the walk stayed silent. Its value, 2 for the contour and 3 for
    // the point, means the notice came after the position had been restored.
    EXPECT_EQ(objectsTold, std::vector<std::int32_t>{2});
    EXPECT_EQ(pointsTold, std::vector<std::int32_t>{3});
}

// The exception reaches the caller of ScanContour, but the scanning mark and the position must be
// put right on the way out. Otherwise the table would be left on contour 1 and still marked as
// being walked.
TEST_F(ObjectTables, AVisitRestoresTheTableWhenAHandlerFails)
{
    AddContour({false, 1.0, {{0, 0}, {1, 1}}});
    AddContour({false, 2.0, {{2, 2}, {3, 3}}});
    doc.OnContourEvent() = [](std::int32_t no, std::int32_t, TColor, std::int32_t, std::int32_t, TZRPointStyle,
                              std::int32_t, pElevationArray, bool, pXYRealArray, std::int32_t, bool, void*) {
        // It fails at the first contour, before the walk has come to the selected contour 2, so
        // ending on 2 cannot be where the walk happened to stop.
        if (no == 1)
            throw std::runtime_error("painter failed");
    };
    doc.tblContour.setSelected(2);
    EXPECT_THROW(doc.ScanContour(false, false), std::runtime_error);
    EXPECT_FALSE(doc.tblContour.Scanning());
    EXPECT_EQ(doc.tblContour.IndexField->asInteger(), 2);
}

// ChangeStyles copies the colour, line width and line style of the current record to the other
// objects of its kind, then returns to the selected object. For contours a kind is a section.
TEST_F(ObjectTables, ChangeStylesRestylesOneKindAndKeepsTheSelection)
{
    AddContour({false, 1.0, {{0, 0}, {1, 1}}, 0x111111, 1, 0});
    AddContour({false, 2.0, {{2, 2}, {3, 3}}, 0x222222, 2, 1});
    AddContour({true, 3.0, {{4, 4}, {5, 5}}, 0x333333, 3, 2});
    auto& t = doc.tblContour;
    t.setShowBoth(true);
    t.refresh();
    t.setSelected(1);
    // Moving to contour 2 makes it the pattern without selecting it; contour 1 stays selected, and
    // that is where the table must end up.
    ASSERT_TRUE(t.GoToObject(2));
    t.ChangeStyles();
    EXPECT_EQ(t.Selected(), 1);
    EXPECT_EQ(t.IndexField->asInteger(), 1);
    recorder.attach(doc.OnContourEvent());
    doc.ScanContour(false, true);
    ASSERT_EQ(recorder.records.size(), 3u);
    // Contour 1 has taken over the style of contour 2, and contour 2 has kept its own.
    for (int i : {0, 1}) {
        EXPECT_EQ(recorder.records[i].Color, 0x222222);
        EXPECT_EQ(recorder.records[i].LineWidth, 2);
        EXPECT_EQ(recorder.records[i].LineStyle, 1);
    }
    EXPECT_EQ(recorder.records[2].Color, 0x333333); // proposed: another kind

    // Regions restyle by region type, fill style included.
    AddRegion({rt_TopsoilStrip, true, Square(0, 0, 5), 0.0, 0x010101, 1, 0, 3});
    AddRegion({rt_TopsoilStrip, false, Square(9, 9, 5), 0.0, 0x020202, 2, 1, 4});
    AddRegion({rt_TopsoilSpread, true, Square(20, 20, 5), 0.0, 0x030303, 3, 2, 5});
    auto& r = doc.tblRegion;
    r.setFiltered(false);
    // Region 1 is the pattern. Region 2 is of the same type but excluded, and it is restyled too,
    // so the included flag does not split a region type into two kinds.
    ASSERT_TRUE(r.GoToObject(1));
    r.ChangeStyles();
    ObjectRecorder regions;
    regions.attach(doc.OnRegionEvent());
    doc.ScanRegion(rt_TopsoilStrip, true, true, false);
    // The second visit adds to the same recorder: records 0 and 1 are the two strip regions and
    // record 2 is the spread region, which keeps its colour.
    doc.ScanRegion(rt_TopsoilSpread, true, true, false);
    ASSERT_EQ(regions.records.size(), 3u);
    EXPECT_EQ(regions.records[1].Color, 0x010101);
    EXPECT_EQ(regions.records[1].FillStyle, 3);
    EXPECT_EQ(regions.records[2].Color, 0x030303);
}

// SelectTestReal takes the point by reference. On a hit it moves the point to the object's nearest
// corner and selects the object; a repaint and a selection notice follow only if the selection
// changes.
TEST_F(ObjectTables, HitTestOnPointTables)
{
    AddContour({false, 1.0, {{0, 0}, {10, 0}}});
    AddContour({false, 2.0, {{20, 20}, {30, 20}, {40, 20}}});
    AddContour({true, 3.0, {{30, 21}}});
    doc.ResetSelections(-1); // posting selected the last contour added
    auto& t = doc.tblContour;
    int selectionChanges = 0;
    doc.OnSelectionChange = [&](void* sender) {
        // The change is made in the contour table, but the handler set on the document is given
        // the document as sender.
        EXPECT_EQ(sender, &doc);
        ++selectionChanges;
    };
    recorder.attach(doc.OnContourEvent());
    t.setProposed(false);

    // A point on the edge of the box is no hit, nor one as far from the line.
    TQMVRealPoint p{32, 22};
    EXPECT_FALSE(t.SelectTestReal(p, 2.0));
    EXPECT_EQ(t.Selected(), -1);

    // The proposed point at 30, 21 is just as near as the existing corner at 30, 20. The table is
    // set to the existing section, so the existing one is taken.
    p = {31, 20.5};
    ASSERT_TRUE(t.SelectTestReal(p, 2.0));
    EXPECT_EQ(p, (TQMVRealPoint{30, 20}));
    EXPECT_EQ(t.Selected(), 2);
    EXPECT_EQ(t.SelectedXY(), 2);
    EXPECT_EQ(selectionChanges, 1);
    // Nothing was selected before, so there is no old object to repaint and one event is enough.
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(recorder.records[0].Object_No, 2);
    EXPECT_EQ(recorder.records[0].Color, 0xFF00FF);
    // The table is no longer marked as walking.
    EXPECT_FALSE(t.Scanning());
    // The selection box is laid around the point that was picked, not around the corner it moved
    // to: 31 - 2 = 29 and 20.5 + 2 = 22.5.
    EXPECT_EQ(t.SelectionXMinus(), 29.0);
    EXPECT_EQ(t.SelectionYPlus(), 22.5);

    // A second hit on the selected object changes nothing.
    p = {39.5, 20};
    EXPECT_TRUE(t.SelectTestReal(p, 2.0));
    EXPECT_EQ(p, (TQMVRealPoint{40, 20}));
    EXPECT_EQ(selectionChanges, 1);
    EXPECT_EQ(recorder.records.size(), 1u);
    // The point has moved to the third corner, but SelectedXY stays on the second because the
    // selected object did not change.
    EXPECT_EQ(t.SelectedXY(), 2);

    // Another object: the old one repainted plain, the new one highlighted.
    p = {0, 0.5};
    EXPECT_TRUE(t.SelectTestReal(p, 1.0));
    EXPECT_EQ(t.Selected(), 1);
    EXPECT_EQ(t.SelectedXY(), 1);
    // One event from the first hit and two from this one: the old selection first, in its own
    // colour, then the new one highlighted.
    ASSERT_EQ(recorder.records.size(), 3u);
    EXPECT_EQ(recorder.records[1].Object_No, 2);
    EXPECT_EQ(recorder.records[1].Color, 0x0000FF);
    EXPECT_EQ(recorder.records[2].Object_No, 1);
    EXPECT_EQ(recorder.records[2].Color, 0xFF00FF);
    EXPECT_EQ(selectionChanges, 2);

    // A miss keeps the selection; the other section's objects are not hit.
    p = {30, 21};
    EXPECT_FALSE(t.SelectTestReal(p, 0.5));
    EXPECT_EQ(t.Selected(), 1);
    EXPECT_EQ(selectionChanges, 2);
    EXPECT_FALSE(t.Scanning());
}

// Away from every corner a pick finds the nearest line within the radius,
// else the smallest outline that holds the point; the point then becomes
// the object's corner nearest it. Lines are not outlines.
TEST_F(ObjectTables, APickFindsLinesAndInsides)
{
    AddArea({false, {{0, 0, 1}, {100, 0, 1}, {100, 100, 1}, {0, 100, 1}}});
    // The pad lies wholly inside the lot, so a point within it is held by both outlines and the
    // smaller one has to win.
    AddArea({false, {{40, 40, 2}, {60, 40, 2}, {60, 60, 2}, {40, 60, 2}}});
    AddRegion({rt_IncludeExclude, true, Square(200, 0, 100), 0.0, 0x000000, 1, 0, 1});
    AddContour({false, 5.0, {{0, 300}, {100, 300}, {100, 400}}});
    doc.ResetSelections(-1);
    // The corner is looked at only for a hit, so the cases that miss leave it empty.
    struct Case {
        const char* what;
        std::int32_t kind;
        TQMVRealPoint at;
        std::int32_t selected; // -1: no hit
        TQMVRealPoint corner;
    };
    // The point 1, 70 is near the edge from the last corner back to the first, which is part of an
    // outline though no pair of neighbouring points describes it. A contour has no such edge: 80,
    // 380 lies right on the line that would close it, 20 away from the nearest real line, and is
    // no hit.
    const Case cases[] = {
        {"on the lot's south edge", 5, {30, 1}, 1, {0, 0}},
        {"on the lot's closing edge", 5, {1, 70}, 1, {0, 100}},
        {"inside the pad", 5, {52, 55}, 2, {60, 60}},
        {"inside the lot only", 5, {20, 80}, 1, {0, 100}},
        {"outside both", 5, {150, 50}, -1, {}},
        {"on the region's closing edge", 0, {201, 30}, 1, {200, 0}},
        {"on the contour's first line", 3, {60, 301}, 1, {100, 300}},
        {"in the bend of the contour", 3, {80, 380}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TQMVMemTableDirt& t = *doc.KindTable(c.kind);
        // A miss must leave the selection as it was. The cases run on the same tables, so "outside
        // both" still expects the lot that the case before it selected.
        const std::int32_t before = t.Selected();
        TQMVRealPoint p = c.at;
        // The second argument is the side to search. The region was added as included and needs
        // true; the areas and the contour are existing and need false.
        EXPECT_EQ(doc.SelectTest(c.kind, c.kind == 0, p, 2.0), c.selected != -1);
        EXPECT_EQ(t.Selected(), c.selected == -1 ? before : c.selected);
        if (c.selected != -1) {
            EXPECT_EQ(p, c.corner);
        }
    }
}

// While the plan shows both sides a pick still finds the side asked for alone.
TEST_F(ObjectTables, APickUnderBothFindsTheChosenSide)
{
    AddContour({false, 1.0, {{0, 0}, {100, 0}}});
    AddContour({true, 2.0, {{0, 50}, {100, 50}}});
    doc.ResetSelections(-1);
    // Visiting both sections first is what puts the table in the state under test, with the other
    // side's contours in view.
    doc.ScanContour(false, true);
    TQMVRealPoint p{100, 50};
    EXPECT_FALSE(doc.SelectTest(3, false, p, 2.0));
    EXPECT_EQ(doc.tblContour.Selected(), -1);
    // The point is passed by reference and a hit rewrites it, so the second pick is given its own
    // starting value.
    p = {100, 50};
    EXPECT_TRUE(doc.SelectTest(3, true, p, 2.0));
    EXPECT_EQ(doc.tblContour.Selected(), 2);
}

TEST_F(ObjectTables, AfterAHitTheDocumentReportsTheSelection)
{
    AddContour({false, 1.0, {{0, 0}, {10, 0}}});
    std::vector<void*> states;
    doc.OnStateChange = [&](void* sender) { states.push_back(sender); };
    doc.setTakeoffMode(3);
    // Changing the takeoff mode may report states of its own; they are dropped so that what
    // follows counts the hit and GoToSelection alone.
    states.clear();
    TQMVRealPoint p{10, 0.5};
    ASSERT_TRUE(doc.tblContour.SelectTestReal(p, 1.0));
    doc.GoToSelection();
    // One report in all, with the contour data source as sender rather than the table or the
    // document.
    EXPECT_EQ(states, std::vector<void*>{&doc.dsContour});
}

// Single points are picked much like the corners of a contour, with one difference to keep in
// mind: a miss here clears the selection, while the contour table keeps it.
TEST_F(ObjectTables, HitTestOnPointElevations)
{
    AddPoint({false, 1.0, {10, 10}});
    // The first two points share one place, so only the section set on the table can decide which
    // of them is hit.
    AddPoint({true, 2.0, {10, 10}});
    AddPoint({false, 3.0, {20, 20}, 0xFF00FF});
    doc.ResetSelections(-1);
    auto& t = doc.tblPoint;
    int selectionChanges = 0;
    t.OnSelectionChange = [&](void*) { ++selectionChanges; };
    recorder.attach(doc.OnPointEvent());
    const bool wasFiltered = t.filtered();

    t.setProposed(true);
    TQMVRealPoint p{10.5, 9.5};
    ASSERT_TRUE(t.SelectTestReal(p, 1.0));
    EXPECT_EQ(t.Selected(), 2);
    EXPECT_EQ(p, (TQMVRealPoint{10, 10}));
    EXPECT_EQ(selectionChanges, 1);
    // The hit test must hand the table back with its filter as it found it and without the mark of
    // a scan or test.
    EXPECT_EQ(t.filtered(), wasFiltered);
    EXPECT_FALSE(t.Scan_or_Test());

    t.setProposed(false);
    p = {19.5, 20};
    ASSERT_TRUE(t.SelectTestReal(p, 1.0));
    EXPECT_EQ(t.Selected(), 3);
    // The first hit raised one event and the second two. Point 2 is repainted plain although the
    // table has since been switched to the existing section.
    ASSERT_EQ(recorder.records.size(), 3u);
    EXPECT_EQ(recorder.records[1].Object_No, 2); // old one plain
    EXPECT_EQ(recorder.records[1].Color, 0x008000);
    // Point 3 has 0xFF00FF as its own colour, so its highlight is the other one.
    EXPECT_EQ(recorder.records[2].Color, 0xFFFF00);

    // Edges do not count; a miss deselects.
    p = {21, 20};
    EXPECT_FALSE(t.SelectTestReal(p, 1.0));
    EXPECT_EQ(t.Selected(), -1);
    // Two hits and the deselection make three changes.
    EXPECT_EQ(selectionChanges, 3);
    EXPECT_EQ(recorder.records.back().Color, 0xFF00FF); // repainted as itself
    // A miss with nothing selected says nothing.
    EXPECT_FALSE(t.SelectTestReal(p, 1.0));
    EXPECT_EQ(selectionChanges, 3);
}

TEST_F(ObjectTables, SelectedAreaOutlineForCopying)
{
    AddArea({false, {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}}});
    doc.ResetSelections(-1);
    auto& t = doc.tblPoly;
    TCopyAreaCursor cursor;
    // Without a selected area there is nothing to copy, and the call throws instead of returning
    // an empty cursor.
    EXPECT_THROW(t.GetSelectedAreaReal(cursor), eSelectionError);

    TQMVRealPoint p{10, 0.2};
    ASSERT_TRUE(t.SelectTestReal(p, 1.0));
    EXPECT_EQ(t.SelectedXY(), 2);
    t.GetSelectedAreaReal(cursor);
    EXPECT_TRUE(cursor.Allocated);
    EXPECT_EQ(cursor.Count, 3);
    // The origin is the corner that was hit, number 2 at 10, 0, and not the first corner of the
    // outline.
    EXPECT_EQ(cursor.RealOrigin, (TQMVRealPoint{10, 0}));
    EXPECT_EQ(cursor.RealPoints, Pts({{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(cursor.Elevations, (std::vector<double>{1, 2, 3}));
    try {
        t.GetSelectedAreaReal(cursor);
        // Reached only when the second call did not throw. The cursor is still marked as allocated
        // from the first call, so filling it again has to be refused.
        FAIL();
    } catch (const eSelectionError& e) {
        EXPECT_STREQ(e.what(), "Attempt to double allocate memory for CopyAreaCursor");
    }
}
