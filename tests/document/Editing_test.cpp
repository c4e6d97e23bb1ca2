// Selecting, stepping, closing, changing and deleting objects of the kind
// taken off, and the checking filters that pick out objects failing a check.

#include "ProjectFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace gvtest;

namespace {

// Drives a project document through the edits a user makes and reads its in-memory tables back to
// see what changed. Tests add objects through the fixture's helpers, call the document's stepping,
// closing, deleting, copying or filtering methods, and check the rows, the selection, the messages
// and the boxes shown. The tables carry state between calls: a current record, a selection, and a
// filter by section, type or check. Tests therefore often go to an object before acting on it and
// lift the filter before counting what is stored. The checking tests reuse the same helpers on a
// project with known faults.
class Editing : public ProjectFixture {
protected:
    // The numbers a table shows now, in order; its cursor comes back to the start.
    static std::vector<std::int32_t> Shown(TQMVMemTableDirt& t)
    {
        std::vector<std::int32_t> out;
        // The walk meets only the rows that pass the table's filter, so a test that wants to know
        // what is stored has to switch the filter off first.
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.IndexField->asInteger());
        return out;
    }
    using Numbers = std::vector<std::int32_t>;
};

} // namespace

// Up moves to the next higher number and down to the next lower one. At either end the step
// answers the same object again, and an empty table answers -1.
TEST_F(Editing, SteppingStopsAtBothEndsOfEveryTable)
{
    using Step = std::int32_t (TdmDirt_Base::*)(TUpDownDirection);
    // Pairs a table with the document method that steps through it, so that one loop can hold all
    // kinds to the same behaviour.
    struct Case {
        TQMVMemTableDirt* table;
        Step step;
        std::function<void()> add; // adds one object of the kind, in the section shown
        std::int32_t first;
    };
    // The last value is the number the first added object gets: borings count from 0, the other
    // kinds from 1.
    const std::vector<Case> cases{
        {&doc.tblPoly, &TdmDirt_Base::stepArea, [this] { AddArea({false, {{0, 0, 1}}}); }, 1},
        {&doc.tblBorings, &TdmDirt_Base::StepBoring, [this] { AddBoring({"", {1, 1}}); }, 0},
        {&doc.tblContour, &TdmDirt_Base::StepContour, [this] { AddContour({false, 1.0, {{0, 0}}}); }, 1},
        {&doc.tblLength, &TdmDirt_Base::StepLength, [this] { AddLength({{{0, 0}}}); }, 1},
        {&doc.tblPoint, &TdmDirt_Base::StepPoint, [this] { AddPoint({false, 1.0, {0, 0}}); }, 1},
        {&doc.tblRegion, &TdmDirt_Base::StepRegion, [this] { AddRegion({rt_IncludeExclude, false, {{0, 0}}}); }, 1},
        {&doc.tblTrench, &TdmDirt_Base::StepTrench, [this] { AddTrench({{{0, 0, 1}}}); }, 1},
        {&doc.tblDes_Line, &TdmDirt_Base::StepDesignLine, [this] { AddDesignLine({false, {{0, 0, 1}}}); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table->name());
        EXPECT_EQ((doc.*c.step)(updUp), -1) << "an empty table";
        EXPECT_EQ((doc.*c.step)(updDown), -1);
        for (int i = 0; i < 3; ++i)
            c.add();
        // Stepping starts from the current record, so the third object is made current first;
        // updNone then answers it without moving.
        c.table->last();
        // Three objects were added, so the last is 2 for borings and 3 for the other kinds.
        const std::int32_t last = c.first + 2;
        EXPECT_EQ((doc.*c.step)(updNone), last);
        EXPECT_EQ((doc.*c.step)(updUp), last) << "the last stays selected";
        EXPECT_EQ((doc.*c.step)(updDown), c.first + 1);
        EXPECT_EQ((doc.*c.step)(updDown), c.first);
        EXPECT_EQ((doc.*c.step)(updDown), c.first) << "the first stays selected";
        EXPECT_EQ((doc.*c.step)(updUp), c.first + 1);
        EXPECT_EQ(c.table->Selected(), c.first + 1);
    }
}

// DeleteLastPoint drops the last point of the current object of the given kind and hands back the
// point that is now last. It answers true when no point is left, with 0,0 as the point.
TEST_F(Editing, DeleteLastPoint)
{
    AddContour({false, 1.0, {{1, 2}, {3, 4}}});
    // Starts at a position that occurs nowhere in the contour, so the checks show that the call
    // really wrote to it.
    TQMVRealPoint at{9, 9};
    EXPECT_FALSE(doc.DeleteLastPoint(3, at));
    EXPECT_EQ(at, (TQMVRealPoint{1, 2}));
    EXPECT_TRUE(doc.DeleteLastPoint(3, at));
    EXPECT_EQ(at, (TQMVRealPoint{0, 0}));
    EXPECT_TRUE(doc.tblContourXY.isEmpty());
    EXPECT_TRUE(doc.DeleteLastPoint(3, at)) << "nothing left to drop";

    // A length loses its last segment from its total first.
    AddLength({{{0, 0}, {3, 4}, {3, 10}}});
    auto& xy = doc.tblLengthXY;
    // Each point stores the length of the segment that leads to it: 0 for the first, 5 from 0,0 to
    // 3,4 and 6 from there to 3,10.
    for (const double segment : {0.0, 5.0, 6.0}) {
        xy.edit();
        xy.fieldByName("Length").setAsFloat(segment);
        xy.post();
        xy.next();
    }
    EXPECT_FALSE(doc.DeleteLastPoint(9, at));
    // The length's elevation field holds its total. With the 6 of the dropped segment gone, 0 + 5
    // remain.
    EXPECT_EQ(doc.tblLength.ElevationField->asFloat(), 5.0);
    EXPECT_EQ(at, (TQMVRealPoint{3, 4}));

    // A point elevation is its own point.
    AddPoint({false, 1.0, {1, 1}});
    AddPoint({false, 2.0, {2, 2}});
    EXPECT_TRUE(doc.DeleteLastPoint(4, at));
    // The filter is lifted so that the missing number 2 proves the point was deleted and not just
    // hidden.
    doc.tblPoint.setFiltered(false);
    EXPECT_EQ(Shown(doc.tblPoint), Numbers{1});
    // 10 is not a kind with points to delete, so the call answers false.
    EXPECT_FALSE(doc.DeleteLastPoint(10, at));
}

// Closing takes two steps for an area: CloseArea adds the corner that completes the ring, and
// CloseAreaEndLine marks the area completed and puts it in its set. For a region CloseRegion does
// both.
TEST_F(Editing, ClosingAreasAndRegions)
{
    // An area closes on its first corner, once.
    AddArea({false, {{0, 0, 7}, {5, 0, 7}, {5, 5, 7}}, {}, {}, 0.0, at_Surface, false, false});
    double x = -1, y = -1;
    EXPECT_TRUE(doc.CloseArea(x, y));
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    doc.tblPolyXY.last();
    // The three corners get a fourth at 0,0, which also takes over the first corner's elevation of
    // 7.
    EXPECT_EQ(doc.tblPolyXY.PointNoField->asInteger(), 4);
    EXPECT_EQ(doc.tblPolyXY.ElevationField->asFloat(), 7.0);

    // Empties the queue of what the earlier steps posted, so the count below belongs to the ending
    // alone.
    messages.take();
    doc.CloseAreaEndLine();
    EXPECT_TRUE(doc.tblPoly.fieldByName("Completed").asBoolean());
    EXPECT_EQ(messages.count(gv::WM_AREASCHANGED), 1u);
    // An index of 0 or more means that the area is in the set.
    EXPECT_GE(doc.aaExisting.AreaIndex(1), 0);
    EXPECT_TRUE(doc.CloseArea(x, y)) << "a completed area";
    doc.tblPolyXY.last();
    EXPECT_EQ(doc.tblPolyXY.PointNoField->asInteger(), 4) << "no further corner";

    // An area without corners answers its Completed; ending it drops it.
    AddArea({false, {}, {}, {}, 0.0, at_Surface, false, false});
    ASSERT_TRUE(doc.tblPoly.GoToObject(2));
    EXPECT_FALSE(doc.CloseArea(x, y));
    doc.CloseAreaEndLine();
    // Without the filter a kept area 2 would show up here, so the list proves it was removed.
    doc.tblPoly.setFiltered(false);
    EXPECT_EQ(Shown(doc.tblPoly), Numbers{1});

    // A topsoil region joins its set; an included boundary asks for the grid
    // size and rebuilds every set.
    doc.tblRegion.setFiltered(false); // the new region stays current
    AddRegion({rt_TopsoilStrip, true, Square(10, 10, 5)});
    EXPECT_TRUE(doc.CloseRegion(x, y));
    EXPECT_EQ(x, 10.0);
    // The square's four corners and the closing point, which repeats the first.
    EXPECT_EQ(doc.tblRegionXY.recordCount(), 5u);
    EXPECT_GE(doc.baTopsoilStrip.AreaIndex(1), 0);
    int gridSize = 0;
    // Counts the requests for a grid size. The topsoil region was closed before this is set; the
    // boundary closed next has to raise the count to exactly 1.
    doc.OnCalcGridSize = [&gridSize](void*) { ++gridSize; };
    AddRegion({rt_IncludeExclude, true, Square(0, 0, 100)});
    EXPECT_TRUE(doc.CloseRegion(x, y));
    EXPECT_EQ(gridSize, 1);
    EXPECT_GE(doc.baProject.AreaIndex(2), 0);
    // Closing the boundary rebuilds the sets, so the topsoil region and the area that joined
    // earlier must be found in them again.
    EXPECT_GE(doc.baTopsoilStrip.AreaIndex(1), 0);
    EXPECT_GE(doc.aaExisting.AreaIndex(1), 0);
    // A region without points is dropped.
    AddRegion({rt_IncludeExclude, true, {}});
    EXPECT_FALSE(doc.CloseRegion(x, y));
    // The third region had no points and is gone, while the two closed ones keep their numbers.
    EXPECT_EQ(Shown(doc.tblRegion), (Numbers{1, 2}));
}

// Closing an area of one corner: the user is told once that it cannot be
// measured, by the set it was to join, and the closing stops there.
TEST_F(Editing, ClosingAnAreaThatCannotBeMeasuredSaysSoOnce)
{
    AddArea({false, {{5, 5, 7}}, {}, {}, 0.0, at_Surface, false, false});
    double x = -1, y = -1;
    // CloseArea does not measure, so it succeeds without a box even for one corner. The failure
    // comes with CloseAreaEndLine, which shows the box and then throws Abort.
    EXPECT_TRUE(doc.CloseArea(x, y));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_THROW(doc.CloseAreaEndLine(), gv::Abort);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Area Error");
    EXPECT_EQ(ui.boxes[0].text, "Error 41 calculating area and perimeter of area 1 - Area 1.\n\n"
                                "Not enough points to calculate area.");
    // The reload of the sets that the closing queued stays quiet about it;
    // a later load, as Calculate's, says it again.
    EXPECT_THROW(doc.LoadAreas(), gv::Abort);
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_THROW(doc.LoadAreas(), gv::Abort);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text, ui.boxes[0].text);
}

// Closing a region cleans its points as its ring keeps them: a point taken
// twice in a row (or again within 4 decimals) is stored once, and the points
// are numbered afresh.
TEST_F(Editing, ClosingARegionDropsItsRepeatedPoints)
{
    doc.tblRegion.setFiltered(false);
    int gridSize = 0;
    doc.OnCalcGridSize = [&gridSize](void*) { ++gridSize; };
    // Six points shrink to four: the second 50,10 is an exact repeat, and 50.00001 equals 50 when
    // rounded to 4 decimals. The closing point then brings the ring to five.
    const std::vector<TQMVRealPoint> strip{{10, 10}, {50, 10}, {50, 10}, {50, 50}, {50.00001, 50}, {10, 50}};
    const std::vector<TQMVRealPoint> boundary{{0, 0}, {100, 0}, {100, 0}, {100, 100}, {0, 100}};
    const std::vector<TQMVRealPoint> kept[] = {{{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10}},
                                               {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}};
    // Values in a braced list are evaluated from left to right, so the strip is added first and
    // the boundary second, in the same order as in kept. Both exist before either is closed, which
    // is why the loop has to go to each by number.
    const std::int32_t regions[] = {AddRegion({rt_TopsoilStrip, true, strip}),
                                    AddRegion({rt_IncludeExclude, true, boundary})};
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(doc.tblRegion.GoToObject(regions[k]));
        double x = -1, y = -1;
        EXPECT_TRUE(doc.CloseRegion(x, y));
        // The points table shows the points of the current region, so the region is made current
        // again before they are read.
        ASSERT_TRUE(doc.tblRegion.GoToObject(regions[k]));
        auto& xy = doc.tblRegionXY;
        ASSERT_EQ(xy.recordCount(), kept[k].size());
        std::int32_t n = 0;
        for (xy.first(); !xy.eof(); xy.next()) {
            EXPECT_EQ((TQMVRealPoint{xy.FldX->asFloat(), xy.FldY->asFloat()}), kept[k][static_cast<std::size_t>(n)]);
            // n is used as an index from 0 on the line before and raised here, so it is also the
            // point number expected from 1.
            EXPECT_EQ(xy.PointNoField->asInteger(), ++n);
        }
        // A point added later gets a number of its own.
        xy.append();
        xy.FldX->setAsFloat(1);
        xy.FldY->setAsFloat(1);
        xy.post();
        // The new number must lie past the renumbered points. If the counter lagged behind them,
        // two points could share a number.
        EXPECT_GT(xy.PointNoField->asInteger(), n);
        xy.deleteRecord();
    }
    // Two regions were closed, but only the boundary asks for a grid size.
    EXPECT_EQ(gridSize, 1);
    EXPECT_GE(doc.baTopsoilStrip.AreaIndex(regions[0]), 0);
    EXPECT_GE(doc.baProject.AreaIndex(regions[1]), 0);
}

TEST_F(Editing, ChangingAreaElevationsAndStyles)
{
    AddArea({false, {{0, 0, 1}, {5, 0, 2}, {5, 5, 3}}});
    AddArea({false, {{0, 0, 1}, {5, 0, 2}}, {}, {}, 0.0, at_Other});
    messages.take();
    // The area is both selected and made current, so the test does not depend on which of the two
    // the change goes by.
    doc.tblPoly.setSelected(1);
    ASSERT_TRUE(doc.tblPoly.GoToObject(1));
    doc.ChangeAreaElevation(99.0);
    for (doc.tblPolyXY.first(); !doc.tblPolyXY.eof(); doc.tblPolyXY.next())
        EXPECT_EQ(doc.tblPolyXY.ElevationField->asFloat(), 99.0);
    EXPECT_TRUE(messages.empty()) << "corner edits post no area change";

    doc.tblPoly.setSelected(2);
    ASSERT_TRUE(doc.tblPoly.GoToObject(2));
    doc.ChangeAreaElevation(50.0);
    doc.tblPolyXY.first();
    // The call for 50 left the corner at 1, because an area of type at_Other takes no new
    // elevation.
    EXPECT_EQ(doc.tblPolyXY.ElevationField->asFloat(), 1.0) << "not a surface or basement area";

    // Restyling: the current object's attributes go to its kind.
    doc.setTakeoffMode(5);
    doc.tblPoly.edit();
    doc.tblPoly.ColorField->setAsInteger(0x123456);
    doc.tblPoly.post();
    doc.ChangeObject();
    ASSERT_TRUE(doc.tblPoly.GoToObject(1));
    // Area 1 takes the colour of area 2 although their area types differ: the restyling goes by
    // the kind taken off.
    EXPECT_EQ(doc.tblPoly.ColorField->asInteger(), 0x123456);
}

// Copied layers keep gaps in their numbering, so the target's LastLayer has to follow the highest
// number copied and not the number of layers.
TEST_F(Editing, CopyingLayersKeepsTheirNumbersAndTheCounterPastThem)
{
    AddArea({false, {{0, 0, 1}}, {{0.5, "Sand"}, {1.0, "Clay"}, {2.0, "Rock"}}});
    doc.tblPolyLayer.first();
    doc.tblPolyLayer.next();
    doc.tblPolyLayer.deleteRecord(); // layers 1 and 3 are left
    AddArea({false, {{9, 9, 1}}});
    doc.CopyPolyLayers(1, 2);
    auto& l = doc.tblPolyLayer;
    std::vector<std::pair<std::int32_t, std::string>> got;
    for (l.first(); !l.eof(); l.next())
        got.emplace_back(l.LayerNoField->asInteger(), l.MaterialField->asString());
    EXPECT_EQ(got, (std::vector<std::pair<std::int32_t, std::string>>{{1, "Sand"}, {3, "Rock"}}));
    // The copy leaves the target area current, which the layer and point steps below rely on.
    EXPECT_EQ(doc.tblPoly.IndexField->asInteger(), 2);
    // Two layers were copied, but the highest number is 3. With a counter of 2 the next layer
    // would get 3 a second time.
    EXPECT_EQ(doc.tblPoly.fieldByName("LastLayer").asInteger(), 3);
    l.append();
    l.post();
    EXPECT_EQ(l.LayerNoField->asInteger(), 4) << "the next layer comes after the copies";

    TCopyAreaCursor cursor;
    cursor.Allocate(2);
    cursor.RealPoints = {{10, 10}, {20, 10}};
    cursor.Elevations = {5, 6};
    // Each point is moved by its distance from this origin: 20,10 lies 10,0 away from it, so with
    // the target 100,200 it lands on 110,200.
    cursor.RealOrigin = {10, 10};
    doc.CopyPolyPoints(2, cursor, {100, 200});
    auto& xy = doc.tblPolyXY;
    xy.last();
    EXPECT_EQ(xy.FldX->asFloat(), 110.0);
    EXPECT_EQ(xy.FldY->asFloat(), 200.0);
    EXPECT_EQ(xy.ElevationField->asFloat(), 6.0);
    // Area 2 already had a corner of its own, so the two copied points become 2 and 3.
    EXPECT_EQ(xy.PointNoField->asInteger(), 3);
}

// SelectTest looks for an object of the given kind and section within the tolerance of the point.
// On a hit it selects the object and moves the point onto it.
TEST_F(Editing, HitTestsSetTheKindsFilter)
{
    AddRegion({rt_TopsoilStrip, true, Square(0, 0, 10)});
    AddRegion({rt_IncludeExclude, true, Square(0, 0, 10)});
    TQMVRealPoint p{10.2, 0};
    ASSERT_TRUE(doc.SelectTest(0, true, p, 1.0));
    // Both regions have the same square, so only the type filter can decide between them.
    EXPECT_EQ(doc.tblRegion.Selected(), 2) << "only the kind's regions";
    EXPECT_EQ(p, (TQMVRealPoint{10, 0}));
    // The hit moved the point to 10,0, so it is set back to ask the same question of the other
    // section.
    p = {10.2, 0};
    EXPECT_FALSE(doc.SelectTest(0, false, p, 1.0)) << "no excluded boundary there";

    AddContour({true, 1.0, {{50, 50}, {60, 60}}});
    p = {50, 50.5};
    EXPECT_FALSE(doc.SelectTest(3, false, p, 1.0));
    // The same point misses in one section and hits in the other, 0.5 away from the contour's
    // first point and within the tolerance of 1.
    EXPECT_TRUE(doc.SelectTest(3, true, p, 1.0));
    EXPECT_EQ(doc.tblContour.Selected(), 1);
    EXPECT_FALSE(doc.SelectTest(10, true, p, 1.0));
}

TEST_F(Editing, DisplayAndExamineFilters)
{
    BuildSampleProject();
    doc.setTakeoffMode(3);
    doc.DisplayFilter(3, true, false);
    EXPECT_EQ(Shown(doc.tblContour), Numbers{2});
    doc.DisplayFilter(3, false, true);
    EXPECT_EQ(Shown(doc.tblContour), (Numbers{1, 2}));

    // Regions show the type of the kind taken off.
    doc.setTakeoffMode(1);
    // Mode 1 shows region 2 alone, so the type filter follows the kind taken off as well as the
    // section.
    doc.DisplayFilter(1, true, false);
    EXPECT_EQ(Shown(doc.tblRegion), Numbers{2});

    doc.DisplayFilter(3, false, false);
    // Examining narrows the table to one object and selects it. Ending it must undo both, so the
    // filter is off and the selection is -1 afterwards.
    doc.setExamine(true, 3, 1);
    EXPECT_TRUE(doc.tblContour.Examine());
    EXPECT_EQ(Shown(doc.tblContour), Numbers{2});
    EXPECT_EQ(doc.tblContour.Selected(), 2);
    doc.setExamine(false, 3, 1);
    EXPECT_FALSE(doc.tblContour.Examine());
    EXPECT_FALSE(doc.tblContour.filtered());
    EXPECT_EQ(doc.tblContour.Selected(), -1);
}

// ---------------------------------------------------------------------------
// Checking filters, on a small project with something wrong in every kind

namespace {

// Fills the document with sound and faulty objects of each checked kind. The tests refer to them
// by number, so adding one or changing the order shifts the expected lists.
class Checks : public Editing {
protected:
    // Numbers of the two materials, kept because the strata refer to their soil by them.
    std::int32_t clay = 0, top = 0;

    void SetUp() override
    {
        Editing::SetUp();
        THeaderInfo& h = *doc.HeaderInfo();
        // The limits are text and are parsed when a check is switched on. Elevations from 100 to
        // 110 are in range for the checks below.
        h.MinElevation = "100";
        h.MaxElevation = "110";
        AddContour({false, 95.0, {{0, 0}, {1, 1}}});  // 1 below
        AddContour({false, 105.0, {{0, 0}, {1, 1}}}); // 2 in range
        AddContour({false, 120.0, {{0, 0}, {1, 1}}}); // 3 above
        AddContour({true, 90.0, {{0, 0}, {1, 1}}});   // 4 below, proposed
        AddPoint({false, 99.0, {10, 10}});            // 1 below, inside area 1
        AddPoint({false, 111.0, {40, 40}});           // 2 above, outside
        AddPoint({true, 105.0, {12, 12}});            // 3 proposed, inside
        AddArea({false, {{0, 0, 105}, {20, 0, 105}, {20, 20, 99}, {0, 20, 105}}});  // 1 a corner below
        AddArea({false, {{0, 0, 105}, {5, 0, 105}, {5, 5, 105}}});                 // 2 three corners
        AddArea({false, {{0, 0, 120}, {5, 0, 120}, {5, 5, 120}, {0, 5, 120}}, {}, {}, 0.0, at_Other}); // 3
        AddRegion({rt_IncludeExclude, true, Square(0, 0, 100)});
        // Four points are stored, but at only two positions, so a plain count of the points would
        // miss the fault.
        AddRegion({rt_IncludeExclude, true, {{1, 1}, {1, 1}, {1, 1}, {2, 2}}}); // two distinct points
        AddRegion({rt_IncludeExclude, false, {{1, 1}, {2, 2}}});
        AddTrench({{{0, 0, 1}, {5, 0, 1}}});
        AddTrench({{{0, 0, 1}}}); // 2 one point
        AddDesignLine({false, {{0, 0, 105}, {9, 9, 111}}}); // 1 above
        AddDesignLine({false, {{0, 0, 105}, {9, 9, 106}}}); // 2 in range
        // The materials come before the borings, whose strata need their numbers.
        clay = AddMaterial("Clay");
        top = AddMaterial("Topsoil", true);
        // Each stratum gives soil, top, bottom and depth, with the depth measured from the
        // surface: 100 - 5 = 95 and 100 - 10 = 90. Borings count from 0, so B-0 is number 0.
        AddBoring({"B-0", {0, 0}, 100.0, {{clay, 100, 95, 5}, {clay, 95, 90, 10}}});          // sound
        AddBoring({"B-1", {1, 1}, 100.0, {{top, 100, 99, 1}, {top, 99, 90, 10}}});            // two topsoils
        // The first stratum ends at 95 and the next starts at 96, while each bottom still agrees
        // with its depth. Only the chain is broken.
        AddBoring({"B-2", {2, 2}, 100.0, {{clay, 100, 95, 5}, {clay, 96, 90, 10}}});          // a gap
        AddBoring({"B-3", {3, 3}, 100.0, {{77, 100, 95, 5}}});                                // unknown soil
        // Leaves the tests with an empty list, so that they count only their own boxes.
        ui.boxes.clear();
    }
};

} // namespace

TEST_F(Checks, ElevationChecksOfContoursPointsAreasAndDesignLines)
{
    struct Case {
        std::int32_t kind;
        bool min, max;
        bool proposed;
        Numbers shown;
    };
    // The flags pick the check: min alone finds values below 100, max alone values above 110, and
    // both together areas with too few corners. Area 3 lies at 120 but is of type at_Other, so the
    // maximum check of areas shows nothing.
    const std::vector<Case> cases{
        {3, true, false, false, {1}},    {3, false, true, false, {3}},    {3, true, false, true, {4}},
        {4, true, false, false, {1}},    {4, false, true, false, {2}},    {5, true, false, false, {1}},
        {5, false, true, false, {}},     {7, false, true, false, {1}},    {7, true, false, false, {}},
        {5, true, true, false, {2}}, // one to three corners
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.min ? " min" : "") + (c.max ? " max" : ""));
        TQMVMemTableDirt& t = *doc.KindTable(c.kind);
        t.setProposed(c.proposed);
        doc.setCheckFilters(c.kind, c.min, c.max, false);
        EXPECT_EQ(Shown(t), c.shown);
        // Each check is switched off again so that its filter does not carry over into the next
        // case.
        doc.setCheckFilters(c.kind, false, false, false);
    }
    EXPECT_TRUE(doc.CheckBelow() == false && doc.CheckAbove() == false && doc.CheckCount() == false);
    // Switched off, the normal section filters are back.
    doc.tblContour.setProposed(false);
    doc.tblContour.refresh();
    EXPECT_EQ(Shown(doc.tblContour), (Numbers{1, 2, 3}));
}

TEST_F(Checks, CountChecksOfRegionsAndTrenches)
{
    doc.tblRegion.setRegionType(rt_IncludeExclude);
    doc.tblRegion.setProposed(true);
    // A selection is set so that the next check can show that switching the filters drops it.
    doc.tblRegion.setSelected(1);
    doc.setCheckFilters(0, true, true, false);
    EXPECT_EQ(doc.tblRegion.Selected(), -1);
    // Region 3 has two points as well, but it is not in the section shown.
    EXPECT_EQ(Shown(doc.tblRegion), Numbers{2}) << "repeated positions count once";

    // For trenches the first flag alone asks for the count check; trench 2 has a single point.
    doc.setCheckFilters(6, true, false, false);
    EXPECT_EQ(Shown(doc.tblTrench), Numbers{2});
    doc.setCheckFilters(6, false, false, false);
    EXPECT_EQ(Shown(doc.tblTrench), (Numbers{1, 2}));
}

// The check needs a selected area to test against. Without one the user is told so; with one the
// table shows the points of the current section inside it.
TEST_F(Checks, PointsInTheSelectedArea)
{
    doc.tblPoint.setProposed(false);
    doc.tblPoly.setSelected(-1);
    doc.setCheckFilters(4, false, false, true);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Select Area");
    EXPECT_EQ(ui.boxes[0].text, "Select an area before performing this test.");

    doc.tblPoly.setSelected(1);
    doc.setCheckFilters(4, false, false, true);
    EXPECT_TRUE(doc.CheckPoint());
    // Of the two existing points, 10,10 lies inside the square of area 1 and 40,40 outside.
    EXPECT_EQ(Shown(doc.tblPoint), Numbers{1});
    doc.tblPoint.setProposed(true);
    // The check stays on while the section changes, so the refresh applies it to the proposed
    // points and finds 12,12.
    doc.tblPoint.refresh();
    EXPECT_EQ(Shown(doc.tblPoint), Numbers{3});
}

TEST_F(Checks, BoringChecks)
{
    // Starts on the last boring, so that showing boring 1 below needs a move of the cursor, which
    // the scroll handler has to hear of.
    doc.tblBorings.last();
    // Clears the change flag and the queue first, so that whatever is found at the end came from
    // the checks.
    doc.ResetChanged();
    messages.take();
    int scrolls = 0;
    doc.OnAfterBoringScroll = [&scrolls](void*) { ++scrolls; };
    doc.setCheckFilters(8, true, false, false); // the soil-type check
    EXPECT_TRUE(doc.CheckInvalidSoilTypes());
    EXPECT_GE(scrolls, 1) << "the window hears of the boring shown";
    EXPECT_EQ(doc.tblBorings.IndexField->asInteger(), 1);
    EXPECT_EQ(doc.LastSoilLayer(), 6) << "the next stratum of the boring shown";
    // B-1 has topsoil twice and B-3 names soil 77, which is no known material. B-2 has valid soils
    // and is left to the strata check.
    EXPECT_EQ(Shown(doc.tblBorings), (Numbers{1, 3}));
    doc.setCheckFilters(8, false, true, false); // the strata check
    EXPECT_TRUE(doc.CheckInvalidStrata());
    EXPECT_EQ(Shown(doc.tblBorings), Numbers{2});
    EXPECT_FALSE(doc.Changed()) << "a check is no change of the project";
    EXPECT_TRUE(messages.empty());

    doc.setCheckFilters(8, false, false, false);
    EXPECT_FALSE(doc.tblBorings.filtered());
    // With the checks off, the strata table follows the current boring.
    EXPECT_EQ(doc.tblBoringLogs.masterSource(), &doc.dsBorings);

    // Counted over all borings: B-1's two topsoils, B-2's broken chain and
    // B-3's unknown soil type; then a bottom that is not the surface less the depth.
    doc.tblBorings.GoToObject(2);
    // The count covers all borings wherever the cursor stands, and the last line checks that the
    // cursor is still on boring 2 afterwards.
    EXPECT_EQ(doc.CheckLogs(), 3);
    auto& s = doc.tblBoringLogs;
    s.first();
    s.edit();
    dmdirt::WritableField depth(*s.DepthField);
    // The first stratum of B-2 ends at 95, but 100 - 4 is 96, which adds one fault to the three.
    s.DepthField->setAsFloat(4.0);
    s.post();
    EXPECT_EQ(doc.CheckLogs(), 4);
    EXPECT_EQ(doc.tblBorings.IndexField->asInteger(), 2);
}

TEST_F(Checks, AMalformedLimitIsToldAndChangesNothing)
{
    // The middle character is the letter O, so the text is not a number. The exception must come
    // before the check is switched on, or the flag below would be true.
    doc.HeaderInfo()->MaxElevation = "1O0";
    EXPECT_THROW(doc.setCheckFilters(3, false, true, false), std::invalid_argument);
    EXPECT_FALSE(doc.CheckAbove());
}

TEST_F(Checks, PresenceAndExtentQueries)
{
    EXPECT_TRUE(doc.HaveElevations(false));
    EXPECT_TRUE(doc.HaveElevations(true)); // a proposed contour and point
    // Narrows the contours to one section, so the test can tell whether the search for the extent
    // gets past a filter and puts it back.
    doc.tblContour.setProposed(true);
    ASSERT_TRUE(doc.tblContour.filtered());
    double minX, maxX, minY, maxY;
    ASSERT_TRUE(doc.FindBoundsMinMax(minX, maxX, minY, maxY));
    EXPECT_EQ(minX, 0.0);
    // The value of 100 comes from the boundary square; the other objects reach no further than 40.
    EXPECT_EQ(maxX, 100.0);
    EXPECT_EQ(minY, 0.0);
    EXPECT_EQ(maxY, 100.0);
    EXPECT_TRUE(doc.tblContour.Proposed()) << "other tables keep their state";
}

TEST_F(Editing, ElevationsOfASectionComeFromContoursPointsAndSurfaceAreas)
{
    AddArea({true, {{0, 0, 1}, {5, 0, 1}, {5, 5, 1}}, {}, {}, 0.0, at_Other});
    // An area of type at_Other has corner elevations, but they do not count as elevations of the
    // section.
    EXPECT_FALSE(doc.HaveElevations(true));
    AddArea({true, {{0, 0, 1}, {5, 0, 1}, {5, 5, 1}}, {}, {}, 0.0, at_Basement});
    EXPECT_TRUE(doc.HaveElevations(true));
    EXPECT_FALSE(doc.HaveElevations(false));
    double minX, maxX, minY, maxY;
    // Both areas have corners from 0 to 5, yet areas alone give no extent. The call answers false
    // and leaves the minimum at its starting value of 1e300.
    EXPECT_FALSE(doc.FindBoundsMinMax(minX, maxX, minY, maxY));
    EXPECT_EQ(minX, 1e300);
}
