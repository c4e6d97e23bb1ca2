// The document's change flags, events, posted messages, pending edits and
// post errors.

#include "ProjectFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gvtest;

namespace {

// Records the document's notifications in the order they come.
class DocumentEvents : public ProjectFixture {
protected:
    // Collects one short text per notification, oldest first. Tests compare it as a whole, so an
    // extra, lost or reordered event fails them.
    std::vector<std::string> log;

    // The base fixture prepares the document first and the handlers are attached afterwards, so
    // what its setup raises stays out of the log. Each handler turns its arguments into a text.
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // Data changes are sent with the document itself as sender, whereas state changes carry a
        // data source, which SourceName reads.
        doc.OnDataChange = [this](void* sender) {
            EXPECT_EQ(sender, &doc);
            log.push_back("data");
        };
        doc.OnStateChange = [this](void* sender) { log.push_back("state " + SourceName(sender)); };
        doc.OnSelectionChange = [this](void*) { log.push_back("selection"); };
        doc.OnRegionDataChange = [this](bool include, void*) {
            log.push_back(include ? "region include" : "region exclude");
        };
        doc.OnAreaDataChange = [this](bool negative, void*) {
            log.push_back(negative ? "area negative" : "area positive");
        };
        doc.OnAfterBoringScroll = [this](void*) { log.push_back("boring scroll"); };
    }

    // Casts the untyped sender to a data source, so it may be used just for state events. A null
    // sender, or a source without a table, gives "?" and no null access.
    std::string SourceName(void* sender)
    {
        auto* ds = static_cast<gv::DataSource*>(sender);
        return ds && ds->dataSet() ? ds->dataSet()->name() : "?";
    }

    // Takes the waiting messages and returns their numbers in order, so a test sees what was
    // posted since the last call. Calling it without using the result discards earlier messages.
    // The zero parameters show that a message says that something changed, not which record.
    std::vector<std::uint32_t> Posted()
    {
        std::vector<std::uint32_t> out;
        for (const gv::WindowMessage& m : messages.take()) {
            EXPECT_EQ(m.wParam, 0u);
            EXPECT_EQ(m.lParam, 0);
            out.push_back(m.msg);
        }
        return out;
    }

    // Swapping with an empty vector returns the entries and clears the log in one step, so the
    // next call reports later events alone.
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    using Log = std::vector<std::string>;
    using Messages = std::vector<std::uint32_t>;
};

} // namespace

// The first argument of setChanged is the data flag, the second the header flag. A header change
// leaves the data flags down, while a data change raises the header flag too, even with false
// passed for it.
TEST_F(DocumentEvents, ChangeFlags)
{
    EXPECT_FALSE(doc.Changed());
    doc.setChanged(false, true);
    EXPECT_TRUE(doc.Changed());
    EXPECT_FALSE(doc.DataChanged());
    EXPECT_FALSE(doc.DataChangedAfterCalc());

    doc.ResetChanged();
    doc.setChanged(true, false);
    EXPECT_TRUE(doc.DataChanged());
    EXPECT_TRUE(doc.HeaderChanged());
    EXPECT_TRUE(doc.DataChangedAfterCalc());

    // Saving clears the project's flags, not the calculation's.
    doc.ResetChanged();
    EXPECT_FALSE(doc.Changed());
    EXPECT_TRUE(doc.DataChangedAfterCalc());
    // Setting or clearing flags directly raises no event; events come from the tables.
    EXPECT_TRUE(log.empty());
}

// Compares the same kinds of edits outside and during a calculation. While calculating, posts must
// neither raise the change flags nor send data events, so that results written by the calculation
// do not mark the project as edited.
TEST_F(DocumentEvents, PostingAndDeletingReportDataChangesExceptWhileCalculating)
{
    AddContour({false, 1.0, {{0, 0}, {1, 1}}});
    EXPECT_TRUE(doc.DataChanged());
    EXPECT_TRUE(doc.DataChangedAfterCalc());
    EXPECT_EQ(TakeLog(), (Log{"data", "data", "data"})); // the contour and its two points

    // Two calls are needed because ResetChanged leaves the after-calculation flag up.
    doc.ResetChanged();
    doc.setDataChangedAfterCalc(false);
    doc.SetCalculating(true);
    AddPoint({false, 5.0, {3, 3}});
    AddArea({false, {{0, 0, 1}, {5, 0, 1}, {5, 5, 1}}, {{1.0, "Sand"}}});
    // The field changes themselves are reported: the new area's default and the edit.
    EXPECT_EQ(TakeLog(), (Log{"area positive", "area positive"}));
    // An edit of a record that existed before the calculation is kept quiet as well, not just new
    // ones.
    ASSERT_TRUE(doc.tblContour.GoToObject(1));
    doc.tblContour.edit();
    doc.tblContour.fieldByName("Elevation").setAsFloat(2.0);
    doc.tblContour.post();
    EXPECT_FALSE(doc.Changed());
    EXPECT_FALSE(doc.DataChangedAfterCalc());
    EXPECT_TRUE(log.empty());

    // Reporting resumes at once: deleting the point that was added during the calculation sends
    // one data event and raises the flag again.
    doc.SetCalculating(false);
    doc.tblPoint.setFiltered(false);
    ASSERT_TRUE(doc.tblPoint.GoToObject(1));
    doc.tblPoint.deleteRecord();
    EXPECT_TRUE(doc.DataChanged());
    EXPECT_EQ(TakeLog(), Log{"data"});
}

// Posting a record makes it the selected one, and deleting the selected one leaves -1, not a
// neighbour. With two contours added, the selection is the second.
TEST_F(DocumentEvents, PostingSelectsAndDeletingDeselects)
{
    AddContour({false, 1.0, {{0, 0}}});
    AddContour({false, 2.0, {{1, 1}}});
    EXPECT_EQ(doc.tblContour.Selected(), 2);
    AddDesignLine({true, {{0, 0, 1}, {5, 5, 2}, {9, 9, 3}}});
    doc.tblDes_Line.setFiltered(false);
    ASSERT_TRUE(doc.tblDes_Line.GoToObject(1));
    // Puts the point table on the third point before the line is posted. The post takes the
    // selected point from there, which is why SelectedXY is 3.
    doc.tblDes_LineXY.last();
    doc.tblDes_Line.edit();
    doc.tblDes_Line.fieldByName("Note").setAsString("kerb");
    doc.tblDes_Line.post();
    EXPECT_EQ(doc.tblDes_Line.Selected(), 1);
    EXPECT_EQ(doc.tblDes_Line.SelectedXY(), 3);
    ASSERT_TRUE(doc.tblContour.GoToObject(2));
    doc.tblContour.deleteRecord();
    EXPECT_EQ(doc.tblContour.Selected(), -1);
}

// Switching to another kind reports the data source of that kind's table, once. Kind 0 is already
// current on a fresh project, so setting it again reports nothing.
TEST_F(DocumentEvents, TakeoffModeReportsTheKindsDataSource)
{
    doc.setTakeoffMode(0); // the current kind
    EXPECT_TRUE(log.empty());
    struct Case {
        std::int32_t kind;
        const char* table;
    };
    for (const Case& c : std::initializer_list<Case>{{3, "tblContour"},
                                                     {1, "tblRegion"},
                                                     {4, "tblPoint"},
                                                     {5, "tblPoly"},
                                                     {6, "tblTrench"},
                                                     {7, "tblDes_Line"}}) {
        doc.setTakeoffMode(c.kind);
        EXPECT_EQ(TakeLog(), Log{std::string("state ") + c.table}) << c.kind;
    }
    // These kinds are stored as the mode without a state report. The value 9 comes twice to show
    // that it is accepted again after the -1.
    for (std::int32_t kind : {8, 9, 10, -1, 9}) {
        doc.setTakeoffMode(kind);
        EXPECT_EQ(doc.TakeoffMode(), kind);
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(DocumentEvents, DataSourcesReportTheirStateOnlyForTheCurrentKind)
{
    // With points as the current kind, adding a contour changes that table's state, but just the
    // data event gets through.
    doc.setTakeoffMode(4);
    TakeLog();
    AddContour({false, 1.0, {}});
    EXPECT_EQ(TakeLog(), (Log{"data"}));

    doc.setTakeoffMode(3);
    TakeLog();
    ASSERT_TRUE(doc.tblContour.GoToObject(1));
    // Two entries are due, one for entering the edit and one for leaving it. Cancelling stores
    // nothing, so there is no data event.
    doc.tblContour.edit();
    doc.tblContour.cancel();
    EXPECT_EQ(TakeLog(), (Log{"state tblContour", "state tblContour"}));

    // Any region kind follows the region table.
    doc.setTakeoffMode(2);
    TakeLog();
    // The mode is 2, yet the reports come from the shared region table, one for the append and one
    // for the post. They are counted because the log holds other events as well.
    AddRegion({rt_TopsoilSpread, true, {}});
    const Log got = TakeLog();
    EXPECT_EQ(std::count(got.begin(), got.end(), "state tblRegion"), 2);
    EXPECT_EQ(std::count(got.begin(), got.end(), "state tblContour"), 0);
}

// Asks for a state report without changing anything. It follows the current kind and reaches the
// length table for kind 9, although switching to 9 reports nothing itself.
TEST_F(DocumentEvents, GoToSelectionReportsTheCurrentKind)
{
    doc.GoToSelection(); // kind 0: the region table
    EXPECT_EQ(TakeLog(), Log{"state tblRegion"});
    doc.setTakeoffMode(9);
    doc.GoToSelection();
    EXPECT_EQ(TakeLog(), Log{"state tblLength"});
    doc.setTakeoffMode(10);
    doc.GoToSelection();
    EXPECT_TRUE(log.empty());

    // Not while the table is walked.
    doc.setTakeoffMode(3);
    TakeLog();
    // A table being walked moves through many records, so a report now would describe a passing
    // one.
    doc.tblContour.setScanning(true);
    doc.GoToSelection();
    EXPECT_TRUE(log.empty());
    doc.tblContour.setScanning(false);
    // Closing changes the state and is reported by itself. After that the table has no current
    // record, and GoToSelection stays silent.
    doc.tblContour.close();
    EXPECT_EQ(TakeLog(), Log{"state tblContour"});
    doc.GoToSelection();
    EXPECT_TRUE(log.empty());
}

// Gives every table the selection 4 and checks which ones a kind number clears. No record 4 is
// needed, as setSelected just stores the number.
TEST_F(DocumentEvents, ResetSelectionsClearsEveryKind)
{
    for (TQMVMemTableDirt* t : doc.KindTables())
        t->setSelected(4);
    // Design lines and borings included.
    doc.ResetSelections(7);
    EXPECT_EQ(doc.tblDes_Line.Selected(), -1);
    doc.ResetSelections(8);
    EXPECT_EQ(doc.tblBorings.Selected(), -1);
    // Kind 10 has no table behind it, so the call must leave the selections alone.
    doc.ResetSelections(10);
    EXPECT_EQ(doc.tblContour.Selected(), 4);
    // A single kind clears its own table: regions drop to -1 while contours keep 4.
    doc.ResetSelections(1);
    EXPECT_EQ(doc.tblRegion.Selected(), -1);
    EXPECT_EQ(doc.tblContour.Selected(), 4);

    for (TQMVMemTableDirt* t : doc.KindTables())
        t->setSelected(4);
    // As a kind, -1 stands for all tables at once.
    doc.ResetSelections(-1);
    for (TQMVMemTableDirt* t : doc.KindTables())
        EXPECT_EQ(t->Selected(), -1) << t->name();
    doc.tblDes_Line.setSelected(2);
    // Borings are numbered from 0, so 0 is a real selection and -1 alone means none.
    doc.tblBorings.setSelected(0);
    doc.Initialize();
    EXPECT_EQ(doc.tblDes_Line.Selected(), -1);
    EXPECT_EQ(doc.tblBorings.Selected(), -1);
}

// Decides by field whether posting a region sends WM_REGIONSCHANGED. The fill style is not tracked
// and stays silent; the eight fields in the table below each send one message.
TEST_F(DocumentEvents, RegionsPostTheirChangeWhenATrackedFieldChanged)
{
    AddRegion({rt_IncludeExclude, true, Square(0, 0, 10)});
    EXPECT_TRUE(Posted().empty()); // a new region is not an edit
    auto& t = doc.tblRegion;
    t.setFiltered(false);
    ASSERT_TRUE(t.GoToObject(1));

    t.edit();
    t.FillStyleField->setAsInteger(9);
    t.post();
    EXPECT_TRUE(Posted().empty());

    struct Case {
        const char* field;
        gv::Value value;
    };
    // Each value has to differ from what the region holds, or the post is no change. The
    // std::int32_t casts make the variant hold an integer of the type the field expects.
    for (const Case& c : std::initializer_list<Case>{{"Type", std::int32_t(1)},
                                                     {"Include", false},
                                                     {"Area_Name", "North"},
                                                     {"Depth", 0.5},
                                                     {"Color", std::int32_t(255)},
                                                     {"LineWidth", std::int32_t(3)},
                                                     {"LineStyle", std::int32_t(2)},
                                                     {"Note", "n"}}) {
        t.edit();
        t.fieldByName(c.field).setValue(c.value);
        t.post();
        EXPECT_EQ(Posted(), Messages{gv::WM_REGIONSCHANGED}) << c.field;
    }
    // Deleting needs no changed field, and the region's four points add no messages of their own.
    t.deleteRecord();
    EXPECT_EQ(Posted(), Messages{gv::WM_REGIONSCHANGED});
}

// Areas notify once they are completed. The last argument of the first area is false, so it posts
// nothing; the second uses the default and posts one message.
TEST_F(DocumentEvents, CompletedAreasPostTheirChange)
{
    AddArea({false, {{0, 0, 1}, {5, 0, 1}, {5, 5, 1}}, {}, {}, 0.0, at_Surface, false, false});
    EXPECT_TRUE(Posted().empty()); // still being traced
    AddArea({false, {{10, 10, 1}, {15, 10, 1}, {15, 15, 1}}});
    EXPECT_EQ(Posted(), Messages{gv::WM_AREASCHANGED});

    // Writing an area figure is what a calculation does. Even for a completed area it must not
    // send a message while the calculation runs.
    doc.SetCalculating(true);
    auto& t = doc.tblPoly;
    ASSERT_TRUE(t.GoToObject(2));
    t.edit();
    t.AreaField->setAsFloat(25.0);
    t.post();
    EXPECT_TRUE(Posted().empty());
    doc.SetCalculating(false);

    // Done after the calculation has ended, so the deletion is reported again and clears the
    // selection.
    t.deleteRecord();
    EXPECT_EQ(Posted(), Messages{gv::WM_AREASCHANGED});
    EXPECT_EQ(t.Selected(), -1);
}

TEST_F(DocumentEvents, BoringLogChangesPostTheirMessage)
{
    const std::int32_t clay = AddMaterial("Clay");
    AddBoring({"B-1", {5, 5}, 100.0});
    // Drops whatever the first boring and the material posted, so the next check counts the second
    // boring alone.
    Posted();
    // Two strata give two messages. The boring record itself adds none, because it has no strata
    // yet when it is posted.
    AddBoring({"B-2", {9, 9}, 100.0, {{clay, 100, 95, 5}, {clay, 95, 90, 10}}});
    EXPECT_EQ(Posted(), (Messages{gv::WM_BORINGSCHANGED, gv::WM_BORINGSCHANGED}));

    auto& logs = doc.tblBoringLogs;
    logs.first();
    // Even an edit that is cancelled sends the message, so a receiver must not take it as proof
    // that stored data differ.
    logs.edit();
    logs.cancel();
    EXPECT_EQ(Posted(), Messages{gv::WM_BORINGSCHANGED});
    logs.deleteRecord();
    EXPECT_EQ(Posted(), Messages{gv::WM_BORINGSCHANGED});

    // A boring with strata passes its post on to them; one without takes its
    // surface as the next stratum's top.
    ASSERT_TRUE(doc.tblBorings.GoToObject(1));
    doc.tblBorings.edit();
    doc.tblBorings.ElevationField->setAsFloat(101.0);
    doc.tblBorings.post();
    EXPECT_EQ(Posted(), Messages{gv::WM_BORINGSCHANGED});
    // Borings count from 0, so this is B-1, the one without strata. Its new elevation has no log
    // record to pass on to, and no message goes out.
    ASSERT_TRUE(doc.tblBorings.GoToObject(0));
    doc.tblBorings.edit();
    doc.tblBorings.ElevationField->setAsFloat(102.0);
    doc.tblBorings.post();
    EXPECT_TRUE(Posted().empty());
}

// Follows one area through edit and delete, with areas as the current kind so that state events
// appear too. Clearing both records first leaves just the steps under test.
TEST_F(DocumentEvents, EventsAndMessagesOfOneEditingSession)
{
    doc.setTakeoffMode(5);
    TakeLog();
    AddArea({false, {{0, 0, 1}, {5, 0, 1}, {5, 5, 1}, {0, 0, 1}}});
    auto& t = doc.tblPoly;
    ASSERT_TRUE(t.GoToObject(1));
    TakeLog();
    Posted();

    // The expected order is the order of the steps: edit reports the state, setting the field
    // reports the area, post reports the state again, and the data event comes last, after the
    // record is stored.
    t.edit();
    t.NegativeField->setAsBoolean(true);
    t.post();
    EXPECT_EQ(TakeLog(), (Log{"state tblPoly", "area negative", "state tblPoly", "data"}));
    EXPECT_EQ(Posted(), Messages{gv::WM_AREASCHANGED});

    t.deleteRecord();
    // Its four corners and the area; the area sets are rebuilt when the message is handled.
    EXPECT_EQ(TakeLog(), (Log{"data", "data", "data", "data", "data"}));
    // Five records go, but one message is enough, since it tells the receiver to rebuild the sets
    // and not which record went.
    EXPECT_EQ(Posted(), Messages{gv::WM_AREASCHANGED});
}

TEST_F(DocumentEvents, RegionAndBoringScrollsAreReported)
{
    AddRegion({rt_IncludeExclude, true, Square(0, 0, 10)});
    AddRegion({rt_IncludeExclude, false, Square(2, 2, 3)});
    AddBoring({"B-1", {5, 5}});
    AddBoring({"B-2", {7, 7}});
    TakeLog();

    auto& r = doc.tblRegion;
    r.setFiltered(false);
    // The event carries the include flag of the region moved to: the first record is included, the
    // next one excluded.
    r.first();
    r.next();
    EXPECT_EQ(TakeLog(), (Log{"region include", "region exclude"}));

    doc.tblBorings.first();
    EXPECT_EQ(TakeLog(), Log{"boring scroll"});
    // Not during a hit test.
    TQMVRealPoint p{7, 7.5};
    ASSERT_TRUE(doc.tblBorings.SelectTestReal(p, 1.0));
    const Log got = TakeLog();
    EXPECT_EQ(std::count(got.begin(), got.end(), "boring scroll"), 0);
    EXPECT_EQ(std::count(got.begin(), got.end(), "selection"), 1);
}

// A failed post shows a message, cancels the edit and then throws gv::Abort instead of the
// dataset's own error, so a caller can tell that the user has been informed.
TEST_F(DocumentEvents, PostErrorsShowTheTablesTextAndAbandonTheEdit)
{
    auto& t = doc.tblContour;
    t.beforePost = [](gv::Dataset&) { throw gv::DatasetError("Field 'Elevation' must have a value"); };
    t.append();
    t.IndexField->setAsInteger(1);
    EXPECT_THROW(t.post(), gv::Abort);
    // The table is back in browse state and the appended record is gone, so no half-filled contour
    // is left to post itself later.
    EXPECT_EQ(t.state(), gv::DatasetState::Browse);
    EXPECT_TRUE(t.isEmpty());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Data Error");
    EXPECT_EQ(ui.boxes[0].icon, gv::MsgIcon::Error);
    EXPECT_EQ(ui.boxes[0].buttons, gv::MsgButtons(gv::MsgButton::Ok));
    // The text is a sentence for the kind of record, an empty line, and the message of the
    // original exception.
    EXPECT_EQ(ui.boxes[0].text,
              "An error occurred saving a contour. Please check your takeoff.\n\nField 'Elevation' must have a value");

    // Points and layers belong to an object.
    AddArea({false, {{0, 0, 1}}});
    AddDesignLine({false, {{0, 0, 1}}}); // the section the table shows
    AddLength({{{0, 0}}});
    struct Case {
        gv::Dataset* table;
        const char* text;
    };
    for (const Case& c : std::initializer_list<Case>{
             {&doc.tblPolyLayer, "An error occurred saving layer information for an area. Please check your takeoff."},
             {&doc.tblDes_LineXY, "An error occurred saving an area corner. Please check your takeoff."},
             {&doc.tblLengthXY, "An error occurred saving a length point. Please check your takeoff."}}) {
        // Each case reads boxes[0], so the box of the case before has to go first.
        ui.boxes.clear();
        // Set after the parent objects were added, since from here on any post to this table
        // fails.
        c.table->beforePost = [](gv::Dataset&) { throw gv::DatasetError("bad"); };
        c.table->append();
        EXPECT_THROW(c.table->post(), gv::Abort);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, std::string(c.text) + "\n\nbad");
    }
    // The trench table's errors reach the caller.
    doc.tblTrench.beforePost = [](gv::Dataset&) { throw gv::DatasetError("bad"); };
    doc.tblTrench.append();
    // The original error type arrives here, not gv::Abort, so a caller that posts trenches has to
    // handle it.
    EXPECT_THROW(doc.tblTrench.post(), gv::DatasetError);
}

TEST_F(DocumentEvents, PendingEditsOfTheCurrentKind)
{
    AddArea({false, {{0, 0, 1}, {5, 0, 1}, {5, 5, 1}}});
    AddContour({false, 1.0, {{0, 0}}});
    auto& area = doc.tblPoly;
    ASSERT_TRUE(area.GoToObject(1));

    doc.setTakeoffMode(5);
    EXPECT_FALSE(doc.CheckEdit());
    // The edit is in the corner table while the area itself is still browsing. CheckEdit has to
    // find it there, so it looks at the detail table as well.
    doc.tblPolyXY.first();
    doc.tblPolyXY.edit();
    doc.tblPolyXY.ElevationField->setAsFloat(7.0);
    EXPECT_TRUE(doc.CheckEdit());
    area.edit();
    area.fieldByName("Note").setAsString("pad");

    // Cancelling the area's changes cancels its pending corner too: left
    // behind, the corner would post itself at the next move.
    doc.CancelChanges();
    EXPECT_EQ(area.state(), gv::DatasetState::Browse);
    EXPECT_EQ(doc.tblPolyXY.state(), gv::DatasetState::Browse);
    EXPECT_FALSE(doc.CheckEdit());
    // Moves both tables, which would post an edit still pending. The corner then reads its old 1.0
    // and not 7.0, so the edit is really gone.
    area.last();
    doc.tblPolyXY.first();
    EXPECT_EQ(doc.tblPolyXY.ElevationField->asFloat(), 1.0);
    EXPECT_EQ(area.fieldByName("Note").asString(), "");

    doc.tblPolyXY.edit();
    doc.tblPolyXY.ElevationField->setAsFloat(7.0);
    // Kind 10 has no table to ask, so the corner's pending edit does not show. It is not lost:
    // back in mode 5, SaveChanges posts it and the corner reads 7.0.
    doc.setTakeoffMode(10);
    EXPECT_FALSE(doc.CheckEdit());
    doc.setTakeoffMode(5);
    doc.SaveChanges();
    EXPECT_FALSE(doc.CheckEdit());
    doc.tblPolyXY.first();
    EXPECT_EQ(doc.tblPolyXY.ElevationField->asFloat(), 7.0);

    // The same pair of calls for a contour, where the edit is in the object's own record and not
    // in a point.
    doc.setTakeoffMode(3);
    doc.tblContour.setFiltered(false);
    ASSERT_TRUE(doc.tblContour.GoToObject(1));
    doc.tblContour.edit();
    doc.tblContour.fieldByName("Elevation").setAsFloat(3.0);
    EXPECT_TRUE(doc.CheckEdit());
    doc.SaveChanges();
    EXPECT_EQ(doc.tblContour.fieldByName("Elevation").asFloat(), 3.0);
}

// The document's event accessors return the tables' own event objects by reference. A handler
// attached through one is seen on the table, assigning nullptr removes it there, and the addresses
// are equal.
TEST_F(DocumentEvents, ObjectEventsAreTheTablesHandlers)
{
    ObjectRecorder recorder;
    recorder.attach(doc.OnAreaEvent());
    EXPECT_TRUE(doc.tblPoly.OnObjectChange.assigned());
    EXPECT_TRUE(static_cast<bool>(doc.OnAreaEvent().handler()));
    doc.OnTrenchEvent() = nullptr;
    EXPECT_FALSE(doc.tblTrench.OnObjectChange.assigned());
    EXPECT_EQ(&doc.OnLengthEvent(), &doc.tblLength.OnObjectChange);
    EXPECT_EQ(&doc.OnBoringEvent(), &doc.tblBorings.OnObjectChange);
    EXPECT_EQ(&doc.OnRegionEvent(), &doc.tblRegion.OnObjectChange);
}

TEST_F(DocumentEvents, SelectedAreaType)
{
    // Number 5 is selected but no such area exists, so the answer is at_None, as it is for -1
    // further down.
    doc.tblPoly.setSelected(5);
    EXPECT_EQ(doc.SelectedAreaType(), at_None);
    AddArea({false, {{0, 0, 1}}, {}, {}, 0.0, at_Basement});
    AddArea({true, {{0, 0, 1}}, {}, {}, 0.0, at_ElevationAdj});
    doc.tblPoly.setSelected(1);
    EXPECT_EQ(doc.SelectedAreaType(), at_Basement);
    doc.tblPoly.setSelected(-1);
    EXPECT_EQ(doc.SelectedAreaType(), at_None);
}

// The extent covers the include and exclude regions and leaves out the topsoil strip: its point
// (-50, -50) would otherwise be the minimum. The excluded region still counts, so (10, 20) and
// (30, -5) give X from 10 to 30 and Y from -5 to 20.
TEST_F(DocumentEvents, ProjectBoundaryPointsWidenTheCalculationExtent)
{
    AddRegion({rt_TopsoilStrip, true, {{-50, -50}}});
    AddRegion({rt_IncludeExclude, false, {{10, 20}, {30, -5}}});
    const THeaderInfo& h = *doc.HeaderInfo();
    EXPECT_EQ(h.Calc_Min_X, 10.0);
    EXPECT_EQ(h.Calc_Max_X, 30.0);
    EXPECT_EQ(h.Calc_Min_Y, -5.0);
    EXPECT_EQ(h.Calc_Max_Y, 20.0);
}

TEST_F(DocumentEvents, UserDefinedFields)
{
    doc.setFieldInfo("Client", "Acme", true, 8);
    std::string caption, text;
    bool visible = false;
    doc.getFieldInfo(caption, text, visible, 8);
    EXPECT_EQ(caption, "Client");
    EXPECT_EQ(text, "Acme");
    EXPECT_TRUE(visible);
    // Field numbers run from 1 to 8. Both neighbours, 9 and 0, must throw, for reading and for
    // writing.
    EXPECT_THROW(doc.getFieldInfo(caption, text, visible, 9), std::out_of_range);
    EXPECT_THROW(doc.setFieldInfo("", "", false, 0), std::out_of_range);
}

// SetCalculating works the scale out anew on every call here, with true and with false. For units
// 3 it is 240 / 12 / 1000 = 0.02, for units 2 it is 240 / 100 / 1000 = 0.0024, and the three
// boundary sets get the same value.
TEST_F(DocumentEvents, CalculatingGivesTheBoundarySetsTheirScale)
{
    THeaderInfo& h = *doc.HeaderInfo();
    h.Factor = 240.0;
    h.Resolution = 1000;
    h.Units = 3;
    doc.SetCalculating(true);
    EXPECT_TRUE(doc.Calculating());
    EXPECT_DOUBLE_EQ(doc.baProject.AdjFactor(), 240.0 / 12.0 / 1000.0);
    EXPECT_DOUBLE_EQ(doc.baTopsoilStrip.AdjFactor(), doc.baProject.AdjFactor());
    EXPECT_DOUBLE_EQ(doc.baTopsoilSpread.AdjFactor(), doc.baProject.AdjFactor());
    h.Units = 2;
    doc.SetCalculating(false);
    EXPECT_DOUBLE_EQ(doc.baProject.AdjFactor(), 240.0 / 100.0 / 1000.0);
    h.Resolution = 0; // no tablet resolution yet: no scale rather than a division by zero
    doc.SetCalculating(false);
    EXPECT_EQ(doc.baProject.AdjFactor(), 0.0);
}

TEST_F(DocumentEvents, ViewsOfTheSoilTypesAndLayers)
{
    gv::Field& cutAll = doc.tblPolyLayer.fieldByName("CutAll");
    // The CutAll column is offered for layers of the existing section and hidden for the proposed
    // one.
    doc.setTakeoffProposed(true);
    EXPECT_FALSE(cutAll.visible());
    doc.setTakeoffProposed(false);
    EXPECT_TRUE(cutAll.visible());

    auto& m = doc.tblMaterial;
    // True selects the view used with borings: Display moves up to column 1, editing is locked for
    // Topsoil, and the strata and work tables are tied to the current boring. False puts Display
    // last and hidden, unlocks Usable and unties the strata.
    doc.SetupMaterialDisplay(true);
    EXPECT_EQ(m.fieldByName("Display").index(), 1);
    EXPECT_TRUE(m.fieldByName("Display").visible());
    EXPECT_FALSE(m.fieldByName("Color").visible());
    EXPECT_TRUE(m.fieldByName("Topsoil").readOnly());
    EXPECT_EQ(doc.tblStrata.masterSource(), &doc.dsBorings);
    EXPECT_EQ(doc.tblBoringLogs_Work.masterSource(), &doc.dsBorings);
    doc.SetupMaterialDisplay(false);
    EXPECT_EQ(m.fieldByName("Display").index(), m.fieldCount() - 1);
    EXPECT_FALSE(m.fieldByName("Display").visible());
    EXPECT_TRUE(m.fieldByName("SwellFactor").visible());
    EXPECT_FALSE(m.fieldByName("Usable").readOnly());
    EXPECT_EQ(doc.tblStrata.masterSource(), nullptr);
}

TEST_F(DocumentEvents, ContentQueries)
{
    // HaveAreas looks past the section on show: the one area added is proposed while the table
    // shows the existing section, and it still counts.
    EXPECT_FALSE(doc.HaveAreas());
    AddArea({true, {{0, 0, 1}}});
    ASSERT_FALSE(doc.tblPoly.Proposed()); // the table shows the existing section
    EXPECT_TRUE(doc.HaveAreas());

    AddBoring({"B-1", {1, 1}});
    AddMaterial("Sand");
    // The records are there, but both queries also depend on the header's BoringLogs flag. Setting
    // it is enough to turn the answers to true.
    EXPECT_FALSE(doc.HaveBorings()); // the project uses no boring logs
    EXPECT_FALSE(doc.HaveSoils());
    doc.HeaderInfo()->BoringLogs = true;
    EXPECT_TRUE(doc.HaveBorings());
    EXPECT_TRUE(doc.HaveSoils());
    // Entering a boring makes no strata, so these two stay false without a calculation.
    EXPECT_FALSE(doc.HaveStrata());
    EXPECT_FALSE(doc.BoringsCalculated());
    EXPECT_EQ(doc.Boring_ID(), "B-1");
    EXPECT_TRUE(doc.DisplayBoringElevation());
}
