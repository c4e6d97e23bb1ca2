// The tables' own rules: numbers and defaults of new records, the checks
// before a record is stored, the cascades of a deletion, and the strata of a
// boring.

#include "ProjectFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gvtest;

namespace {

// Works the document's tables by append, set fields and post, and checks what the tables fill in,
// correct or refuse on their own. A detail record goes to the object its master stands on, so a
// test moves the master first and then adds points, layers or strata. Results are read back from
// the stored fields, the change messages and the message boxes. Messages and boxes pile up during
// a test, so they are emptied before a step whose own output is to be judged.
class TableRules : public ProjectFixture {
protected:
    // Every record of a table, past its filter and its master.
    static std::size_t AllRecords(gv::Dataset& t)
    {
        // Filter and master are kept and put back, because the tests go on using the table. With
        // the master left on, only the current object's records would be counted and leftovers of
        // a deleted object would go unseen.
        gv::DataSource* master = t.masterSource();
        const bool filtered = t.filtered();
        t.setMasterSource(nullptr);
        t.setFiltered(false);
        const std::size_t n = t.recordCount();
        t.setFiltered(filtered);
        t.setMasterSource(master);
        return n;
    }

    // A field of the records the table shows, in order.
    static std::vector<std::int32_t> Numbers(gv::Dataset& t, const char* field)
    {
        // Reads what the table shows at the moment, so the master's current record and the filter
        // decide what is listed. The walk ends past the last record, and a test that needs a
        // certain record must move to it again.
        std::vector<std::int32_t> out;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.fieldByName(field).asInteger());
        return out;
    }
    static std::vector<double> Reals(gv::Dataset& t, const char* field)
    {
        std::vector<double> out;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.fieldByName(field).asFloat());
        return out;
    }

    // A new object taken off as the capture does: numbered by its table.
    std::int32_t NewObject(TQMVMemTableDirt& t)
    {
        t.setFiltered(false);
        t.append();
        // Read between append and post: the number is given when the record is opened, not when it
        // is stored.
        const std::int32_t n = t.IndexField->asInteger();
        t.post();
        return n;
    }
    void NewPoint(TQMVwwMemTableXY& xy, double x, double y)
    {
        // Neither the object's number nor the point's is set here. Both have to come from the
        // table, which takes the object from the master's current record.
        xy.append();
        xy.FldX->setAsFloat(x);
        xy.FldY->setAsFloat(y);
        xy.post();
    }

    // A new stratum of the current boring, entered by its bottom.
    void NewStratum(std::int32_t material, double bottom)
    {
        // The stratum lands relative to the current one, so a caller that wants it at the bottom
        // goes to the last stratum first. Its number and top are left to the table.
        auto& s = doc.tblBoringLogs;
        s.append();
        s.MaterialIDField->setAsInteger(material);
        s.fieldByName("BottomElevation").setAsFloat(bottom);
        s.post();
    }
};

} // namespace

TEST_F(TableRules, NewObjectsTakeTheNextNumberOfTheirKindAndTheirDefaults)
{
    struct Case {
        TQMVMemTableDirt* table;
        std::int32_t first;
        const char* nameField;
        const char* name;
    };
    // Borings count from 0 while the other kinds in this list count from 1, so 0 is a real object
    // number and cannot stand for "none".
    for (const Case& c : std::initializer_list<Case>{{&doc.tblContour, 1, nullptr, ""},
                                                     {&doc.tblPoint, 1, nullptr, ""},
                                                     {&doc.tblPoly, 1, "Area_Name", "Area 1"},
                                                     {&doc.tblRegion, 1, "Area_Name", "Region 1"},
                                                     {&doc.tblTrench, 1, "Trench_Name", "Number 1"},
                                                     {&doc.tblDes_Line, 1, "Line_Name", "Line 1"},
                                                     {&doc.tblLength, 1, nullptr, ""},
                                                     {&doc.tblBorings, 0, nullptr, ""}}) {
        SCOPED_TRACE(c.table->name());
        EXPECT_EQ(NewObject(*c.table), c.first);
        if (c.nameField) {
            EXPECT_EQ(c.table->fieldByName(c.nameField).asString(), c.name);
        }
        // The second record shows the counter going up by one. It also leaves two objects in each
        // table, and the default checks below read the second.
        EXPECT_EQ(NewObject(*c.table), c.first + 1);
    }
    EXPECT_EQ(doc.AddMaterial("Sand"), 0);
    EXPECT_EQ(doc.AddMaterial("Clay"), 1);

    // Defaults of the kinds that have more than a number.
    auto& area = doc.tblPoly;
    ASSERT_TRUE(area.GoToObject(2));
    EXPECT_FALSE(area.ProposedField->asBoolean());
    EXPECT_EQ(area.TypeField->asInteger(), at_Surface);
    EXPECT_FALSE(area.NegativeField->asBoolean());
    EXPECT_EQ(area.OffsetField->asFloat(), 0.0);
    EXPECT_FALSE(area.OffsetAreaField->isNull());
    EXPECT_FALSE(area.fieldByName("Completed").asBoolean());
    EXPECT_EQ(area.fieldByName("Area_Type").asString(), "Surface");
    EXPECT_TRUE(area.fieldByName("Signed_Area").isNull());
    auto& region = doc.tblRegion;
    EXPECT_TRUE(region.IncExcField->asBoolean());
    EXPECT_EQ(region.TypeField->asInteger(), rt_IncludeExclude);
    EXPECT_EQ(region.fieldByName("LastPoint").asInteger(), 0);
    EXPECT_TRUE(doc.tblTrench.ProposedField->asBoolean());
    EXPECT_EQ(doc.tblTrench.TrenchTypeField->asInteger(), 0);
    EXPECT_EQ(doc.tblPoint.FldX->asFloat(), -1.0);
    EXPECT_EQ(doc.tblPoint.FldY->asFloat(), -1.0);
    EXPECT_FALSE(doc.tblBorings.ProposedField->asBoolean());
    EXPECT_TRUE(doc.tblBorings.fieldByName("CheckAccept").asBoolean());

    auto& soil = doc.tblMaterial;
    ASSERT_TRUE(soil.locate("Material_Id", {std::int32_t(1)}));
    EXPECT_EQ(soil.FillStyleField->asInteger(), 1);
    EXPECT_EQ(soil.ColorField->asInteger(), 0xC0C0C0);
    EXPECT_EQ(soil.LineWidthField->asInteger(), 2);
    EXPECT_FALSE(soil.TopsoilField->asBoolean());
    EXPECT_TRUE(soil.UsableField->asBoolean()); // the header's "use for fill"
}

TEST_F(TableRules, NumbersAreNeverTakenTwice)
{
    // A deleted area's number is not given again.
    EXPECT_EQ(NewObject(doc.tblPoly), 1);
    // The new area is still the current record, so this deletes number 1 and empties the table.
    // The next number comes from a counter, not from the highest number present, which would give
    // 1 again.
    doc.tblPoly.deleteRecord();
    EXPECT_EQ(NewObject(doc.tblPoly), 2);
    EXPECT_EQ(doc.tblPoly.NameField->asString(), "Area 2");

    // Objects brought in with their own numbers keep the counters past them.
    AddContour({false, 1.0, {{0, 0}}});
    AddContour({false, 2.0, {{1, 1}}});
    EXPECT_EQ(NewObject(doc.tblContour), 3);

    // With the numbering suspended a record keeps the number it is given and
    // a point leaves its master's counter alone.
    {
        TdmDirt_Base::NumberingSuspension keep(doc);
        auto& t = doc.tblContour;
        t.append();
        EXPECT_TRUE(t.IndexField->isNull());
        EXPECT_FALSE(t.ProposedField->isNull()); // the defaults still come
        t.IndexField->setAsInteger(40);
        t.post();
        auto& xy = doc.tblContourXY;
        xy.append();
        EXPECT_TRUE(xy.PointNoField->isNull());
        xy.PointNoField->setAsInteger(1);
        xy.post();
        EXPECT_EQ(t.fieldByName("LastPoint").asInteger(), 0);
        // The contour brought in as 40 needs the counter raised to match. Once numbering is back
        // the next contour gets 41 and cannot meet the stored one.
        doc.Counter(TdmDirt_Base::ctContour) = 40;
    }
    EXPECT_EQ(NewObject(doc.tblContour), 41);
}

TEST_F(TableRules, PointsAndLayersAreNumberedFromTheirObjectsCounter)
{
    const std::int32_t c = NewObject(doc.tblContour);
    ASSERT_TRUE(doc.tblContour.GoToObject(c));
    for (int i = 0; i < 3; ++i)
        NewPoint(doc.tblContourXY, i, i);
    EXPECT_EQ(Numbers(doc.tblContourXY, "Contour_Point_No"), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(Numbers(doc.tblContourXY, "Contour_No"), (std::vector<std::int32_t>{c, c, c}));
    EXPECT_EQ(doc.tblContour.fieldByName("LastPoint").asInteger(), 3);
    // Dropping the last point does not lower the counter: the next point is 4.
    TQMVRealPoint at;
    doc.setTakeoffMode(3);
    // False comes back although the point is removed, as the list below shows, so the answer is
    // not a sign of failure.
    EXPECT_FALSE(doc.DeleteLastPoint(3, at));
    NewPoint(doc.tblContourXY, 9, 9);
    // The gap at 3 stays: LastPoint still stood at 3, so the new point got 4.
    EXPECT_EQ(Numbers(doc.tblContourXY, "Contour_Point_No"), (std::vector<std::int32_t>{1, 2, 4}));

    // Corners and layers of an area; their counting is no change of the area.
    const std::int32_t a = NewObject(doc.tblPoly);
    ASSERT_TRUE(doc.tblPoly.GoToObject(a));
    doc.tblPoly.edit();
    doc.tblPoly.fieldByName("Completed").setAsBoolean(true);
    doc.tblPoly.post();
    // Completing the area sends messages of its own. They are emptied here so that one found later
    // can only come from the corners and layers.
    messages.take();
    NewPoint(doc.tblPolyXY, 0, 0);
    NewPoint(doc.tblPolyXY, 5, 0);
    auto& layers = doc.tblPolyLayer;
    for (int i = 0; i < 2; ++i) {
        layers.append();
        layers.DepthField->setAsFloat(0.5);
        layers.post();
    }
    EXPECT_TRUE(messages.empty()) << "counting corners posts no area change";
    EXPECT_EQ(Numbers(doc.tblPolyXY, "Poly_Point_No"), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(Numbers(layers, "Poly_Layer_No"), (std::vector<std::int32_t>{1, 2}));
    layers.first();
    EXPECT_FALSE(layers.IncludeOffsetField->isNull());
    EXPECT_FALSE(layers.IncludeOffsetField->asBoolean());
    EXPECT_FALSE(layers.fieldByName("CutAll").asBoolean());
    EXPECT_FALSE(layers.BackFillField->asBoolean());
    EXPECT_EQ(doc.tblPoly.fieldByName("LastLayer").asInteger(), 2);

    // The overcut outline counts from 0 over the whole table.
    auto& outline = doc.tblPolyOffsetXY;
    NewPoint(outline, 1, 1);
    NewPoint(outline, 2, 2);
    EXPECT_EQ(Numbers(outline, "Poly_Point_No"), (std::vector<std::int32_t>{0, 1}));

    // A point needs its object.
    doc.tblTrench.setFiltered(false);
    EXPECT_TRUE(doc.tblTrench.isEmpty());
    EXPECT_THROW(NewPoint(doc.tblTrenchXY, 1, 1), gv::DatasetError);
    // The refused point leaves the table browsing, with no half-entered record open to disturb the
    // next append.
    EXPECT_EQ(doc.tblTrenchXY.state(), gv::DatasetState::Browse);
}

TEST_F(TableRules, ValuesAreCheckedBeforeTheyAreStored)
{
    // Each case enters an overcut of 3.0. The surface and the basement keep it, and the other two
    // types are put to 0 at the post without an error.
    struct AreaCase {
        std::int32_t type;
        double kept;
    };
    for (const AreaCase& c : std::initializer_list<AreaCase>{
             {at_Surface, 3.0}, {at_Other, 0.0}, {at_ElevationAdj, 0.0}, {at_Basement, 3.0}}) {
        auto& a = doc.tblPoly;
        a.append();
        a.TypeField->setAsInteger(c.type);
        a.OffsetField->setAsFloat(3.0);
        a.post();
        EXPECT_EQ(a.OffsetField->asFloat(), c.kept) << "type " << c.type;
    }
    {
        // An area brought in with its stored values (a project read) keeps
        // its number but, being no surface or basement, no overcut.
        TdmDirt_Base::NumberingSuspension stored(doc);
        auto& a = doc.tblPoly;
        a.append();
        a.IndexField->setAsInteger(9);
        a.TypeField->setAsInteger(at_ElevationAdj);
        a.OffsetField->setAsFloat(3.0);
        a.post();
        EXPECT_EQ(a.IndexField->asInteger(), 9);
        EXPECT_EQ(a.OffsetField->asFloat(), 0.0);
    }

    // A rise of 1.5 over a run of 0 is stored as 0 and the user is warned. With a run of 2 the
    // rise is kept, and 0 over 0 passes silently.
    struct TrenchCase {
        double rise, run, storedRise;
        bool warned;
    };
    for (const TrenchCase& c : std::initializer_list<TrenchCase>{
             {1.5, 0.0, 0.0, true}, {1.5, 2.0, 1.5, false}, {0.0, 0.0, 0.0, false}}) {
        ui.boxes.clear();
        auto& t = doc.tblTrench;
        t.append();
        t.fieldByName("Slope_Wall_Rise").setAsFloat(c.rise);
        t.fieldByName("Slope_Wall_Run").setAsFloat(c.run);
        t.post();
        EXPECT_EQ(t.fieldByName("Slope_Wall_Rise").asFloat(), c.storedRise);
        ASSERT_EQ(ui.boxes.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(ui.boxes[0].title, "");
            EXPECT_EQ(ui.boxes[0].icon, gv::MsgIcon::Warning);
            EXPECT_EQ(ui.boxes[0].text,
                      "Slope Wall Run can only be 0 if Slope Wall Rise is 0. Setting Slope Wall Rise to 0");
        }
    }

    // Differs from the 1.4 entered below, so the stored swell shows which of the two was used.
    doc.HeaderInfo()->BoringTopsoilSwell = 1.15;
    struct SoilCase {
        bool topsoil;
        std::int32_t width, storedWidth;
        double storedSwell;
        bool usable;
    };
    // A topsoil takes the header's 1.15 over the entered 1.4 and loses its use as fill. Widths of
    // 0 and 9 both become 1 while 8 stays, so a width out of range falls back to 1 and not to the
    // nearest limit.
    for (const SoilCase& c : std::initializer_list<SoilCase>{{true, 3, 3, 1.15, false},
                                                             {false, 0, 1, 1.4, true},
                                                             {false, 9, 1, 1.4, true},
                                                             {false, 8, 8, 1.4, true}}) {
        auto& m = doc.tblMaterial;
        m.append();
        m.TopsoilField->setAsBoolean(c.topsoil);
        m.UsableField->setAsBoolean(true);
        m.SwellFactorField->setAsFloat(1.4);
        m.LineWidthField->setAsInteger(c.width);
        m.post();
        EXPECT_EQ(m.LineWidthField->asInteger(), c.storedWidth);
        EXPECT_EQ(m.SwellFactorField->asFloat(), c.storedSwell);
        EXPECT_EQ(m.UsableField->asBoolean(), c.usable);
    }
}

TEST_F(TableRules, DeletingAnObjectDeletesItsPointsLayersAndOutline)
{
    BuildSampleProject();
    // A second object of each kind keeps its points.
    AddContour({false, 5.0, {{1, 1}, {2, 2}}});
    AddArea({true, {{0, 0, 1}, {5, 0, 1}, {5, 5, 1}}, {{1.0, "Sand"}}, {{-1, -1}, {6, -1}, {6, 6}}, 1.0});
    AddArea({true, {{10, 10, 1}, {15, 10, 1}, {15, 15, 1}}, {{1.0, "Clay"}}, {{9, 9}, {16, 9}, {16, 16}}, 1.0});
    doc.LoadAreas();
    // Area 2 has to be in the proposed set now, or not finding it after the deletion would prove
    // nothing.
    ASSERT_GE(doc.aaProposed.AreaIndex(2), 0);

    struct Case {
        std::int32_t kind;
        std::int32_t object;
        std::vector<std::pair<gv::Dataset*, std::size_t>> left; // records each detail keeps
    };
    // The sums show what each remaining object keeps. With area 2 gone, 4 corners of area 1 and 3
    // of area 3 are left, and one layer of each. The 3 outline points are those of area 3.
    const std::vector<Case> cases{
        {3, 1, {{&doc.tblContourXY, 2 + 2}}},
        {6, 1, {{&doc.tblTrenchXY, 0}}},
        {7, 1, {{&doc.tblDes_LineXY, 0}}},
        {9, 1, {{&doc.tblLengthXY, 0}}},
        {8, 0, {{&doc.tblBoringLogs, 0}}},
        {1, 2, {{&doc.tblRegionXY, 4}}},
        {5, 2, {{&doc.tblPolyXY, 4 + 3}, {&doc.tblPolyLayer, 1 + 1}, {&doc.tblPolyOffsetXY, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        // DeleteObject is not told what to delete: it takes the kind from the takeoff mode and the
        // object from the record that kind's table stands on. Mode, filter and GoToObject
        // therefore come first.
        doc.setTakeoffMode(c.kind);
        TQMVMemTableDirt& t = *doc.KindTable(c.kind);
        t.setFiltered(false);
        ASSERT_TRUE(t.GoToObject(c.object));
        doc.DeleteObject();
        EXPECT_FALSE(t.GoToObject(c.object));
        for (const auto& [detail, n] : c.left)
            EXPECT_EQ(AllRecords(*detail), n) << detail->name();
    }
    // The deleted area left its set; the other areas stay.
    EXPECT_EQ(doc.aaProposed.AreaIndex(2), -1);
    EXPECT_GE(doc.aaProposed.AreaIndex(1), 0);
    EXPECT_GE(doc.aaProposed.AreaIndex(3), 0);
}

TEST_F(TableRules, ASoilTypeInUseIsKept)
{
    const std::int32_t clay = AddMaterial("Clay");
    const std::int32_t sand = AddMaterial("Sand");
    AddBoring({"B-1", {5, 5}, 100.0, {{clay, 100, 95, 5}}});
    // Clay lies in one stratum of each boring, which makes the 2 in the message below. Sand lies
    // in this one only.
    AddBoring({"B-2", {9, 9}, 100.0, {{sand, 100, 97, 3}, {clay, 97, 90, 10}}});
    // Finding the uses of clay involves both borings. Standing on boring 0 first lets the check
    // below see that the position is put back.
    ASSERT_TRUE(doc.tblBorings.GoToObject(0));

    auto& m = doc.tblMaterial;
    ASSERT_TRUE(m.locate("Material_Id", {clay}));
    // The user is told by a box and the deletion is then broken off with gv::Abort, so a caller
    // has to expect the exception.
    EXPECT_THROW(m.deleteRecord(), gv::Abort);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Delete Soil Type");
    EXPECT_EQ(ui.boxes[0].icon, gv::MsgIcon::Error);
    EXPECT_EQ(ui.boxes[0].text, "This soil type can not be deleted because it is used in 2 boring log strata. "
                                "Change or delete the usages before deleting the soil type.");
    EXPECT_EQ(AllRecords(m), 2u);
    EXPECT_EQ(doc.tblBorings.IndexField->asInteger(), 0) << "back on the boring that was current";

    // Once unused it goes.
    ASSERT_TRUE(doc.tblBorings.GoToObject(1));
    // The first stratum of B-2 is the only one of sand. With it gone the sand is unused, while
    // clay is still used twice.
    doc.tblBoringLogs.first();
    doc.tblBoringLogs.deleteRecord();
    ASSERT_TRUE(m.locate("Material_Id", {sand}));
    m.deleteRecord();
    EXPECT_EQ(AllRecords(m), 1u);
}

TEST_F(TableRules, RefreshBoringsChainsAndRenumbersTheStrata)
{
    const std::int32_t clay = AddMaterial("Clay");
    AddBoring({"B-1", {5, 5}, 100.0});
    ASSERT_TRUE(doc.tblBorings.GoToObject(0));
    NewStratum(clay, 95);
    NewStratum(clay, 90);
    NewStratum(clay, 80);
    EXPECT_EQ(messages.count(gv::WM_BORINGSCHANGED), 3u);
    messages.take();

    doc.RefreshBorings();
    auto& s = doc.tblBoringLogs;
    // Numbers go up in steps of 2, which leaves one free between two neighbours for a stratum
    // inserted later.
    EXPECT_EQ(Numbers(s, "Strata_No"), (std::vector<std::int32_t>{2, 4, 6}));
    // Depths are measured from the surface at 100, not from the stratum above: bottoms of 95, 90
    // and 80 give 5, 10 and 20.
    EXPECT_EQ(Reals(s, "Depth"), (std::vector<double>{5, 10, 20}));
    EXPECT_EQ(Reals(s, "TopElevation"), (std::vector<double>{100, 95, 90}));
    // This is the number waiting for the next stratum, the last number 6 plus 2.
    EXPECT_EQ(doc.LastSoilLayer(), 8);
    EXPECT_EQ(doc.LastElevation(), 80.0);
    EXPECT_TRUE(messages.empty()) << "a rebuild posts no boring change";
    // The bottoms are the entered values here, so the columns worked out from them are locked.
    EXPECT_TRUE(s.StrataNoField->readOnly());
    EXPECT_TRUE(s.fieldByName("TopElevation").readOnly());
    EXPECT_TRUE(s.DepthField->readOnly());
    EXPECT_FALSE(s.fieldByName("BottomElevation").readOnly());

    // Entered by depth: the bottoms follow from the surface.
    doc.setBoringProperties(true, 0, false);
    // Only the first depth changes, and 100 - 2 gives a bottom of 98. The others keep their depths
    // of 10 and 20 and so their bottoms, but the second top moves from 95 to 98 to stay joined to
    // the stratum above.
    s.first();
    s.edit();
    s.DepthField->setAsFloat(2.0);
    s.post();
    doc.RefreshBorings();
    EXPECT_EQ(Reals(s, "BottomElevation"), (std::vector<double>{98, 90, 80}));
    EXPECT_EQ(Reals(s, "TopElevation"), (std::vector<double>{100, 98, 90}));
    EXPECT_TRUE(s.fieldByName("BottomElevation").readOnly());
}

TEST_F(TableRules, ANewStratumNeverTakesTheNumberOfAnExistingOne)
{
    const std::int32_t clay = AddMaterial("Clay");
    AddBoring({"B-1", {5, 5}, 100.0, {{clay, 100, 95, 5}, {clay, 95, 90, 10}}});
    AddBoring({"B-2", {9, 9}, 100.0, {{clay, 100, 97, 3}}});
    auto& b = doc.tblBorings;
    auto& s = doc.tblBoringLogs;

    // Scrolling to a boring, and selecting one by a hit, both put the next
    // stratum after the last.
    b.first();
    EXPECT_EQ(doc.LastSoilLayer(), 6);
    EXPECT_EQ(doc.LastElevation(), 90.0);
    // From the last stratum a new one goes below it. From an earlier one it would be inserted, as
    // further down.
    s.last();
    NewStratum(clay, 85);
    EXPECT_EQ(Numbers(s, "Strata_No"), (std::vector<std::int32_t>{2, 4, 6}));
    EXPECT_EQ(Reals(s, "TopElevation"), (std::vector<double>{100, 95, 90}));

    TQMVRealPoint p{9, 9};
    ASSERT_TRUE(b.SelectTestReal(p, 1.0));
    ASSERT_EQ(b.IndexField->asInteger(), 1);
    EXPECT_EQ(doc.LastSoilLayer(), 4);
    NewStratum(clay, 92);
    EXPECT_EQ(Numbers(s, "Strata_No"), (std::vector<std::int32_t>{2, 4}));

    // A counter left behind by other work is moved past the last stratum.
    doc.Counter(TdmDirt_Base::ctSoilLayer) = 2;
    s.last();
    // The counter was put back to 2, the number of the first stratum. The new one takes 6, past
    // the last number 4.
    NewStratum(clay, 90);
    EXPECT_EQ(Numbers(s, "Strata_No"), (std::vector<std::int32_t>{2, 4, 6}));

    // Inserted with the second stratum current: it goes above it, with the
    // top of the stratum it is put over; a rebuild renumbers them in order.
    b.first();
    s.first();
    s.next();
    // The current stratum is number 4 and the one above it is 2, so the new one takes the free 3
    // between them.
    NewStratum(clay, 93);
    EXPECT_EQ(Numbers(s, "Strata_No"), (std::vector<std::int32_t>{2, 3, 4, 6}));
    EXPECT_EQ(Reals(s, "BottomElevation"), (std::vector<double>{95, 93, 90, 85}));
    s.first();
    s.next();
    EXPECT_EQ(s.fieldByName("TopElevation").asFloat(), 95.0);
    // The end is still past the last.
    s.last();
    NewStratum(clay, 80);
    EXPECT_EQ(Numbers(s, "Strata_No"), (std::vector<std::int32_t>{2, 3, 4, 6, 8}));
    doc.RefreshBorings();
    EXPECT_EQ(Numbers(s, "Strata_No"), (std::vector<std::int32_t>{2, 4, 6, 8, 10}));
    EXPECT_EQ(Reals(s, "TopElevation"), (std::vector<double>{100, 95, 93, 90, 85}));

    // Two inserts at one place before a rebuild: no number is free above the
    // first one, so the second goes to the end.
    s.first();
    s.next();
    NewStratum(clay, 94);
    // The stratum just entered took 3 and is now current, with 2 directly above it. No whole
    // number lies between them, so this one gets 12, the last number 10 plus 2.
    NewStratum(clay, 94.5);
    EXPECT_EQ(Numbers(s, "Strata_No"), (std::vector<std::int32_t>{2, 3, 4, 6, 8, 10, 12}));
}
