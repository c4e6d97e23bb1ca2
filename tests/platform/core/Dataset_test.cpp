/*
 * Drives gv::Dataset, a table with a cursor, through its contract: strict field values, index
 * order, filters, bookmarks, events, master-detail links, lookups, change notices and bulk reads.
 * All but two tests share a fixture of two open, empty tables, objects and their points, which
 * they fill with small helpers. A record is changed by append or edit, then field setters, then
 * post; after that the test compares the cursor, the visible rows or a log of events with exact
 * values. Much of the expected order comes from the index and not from the order of adding, so
 * changing a key or an index changes the expected lists too. The remaining two tests cover storage
 * growth and the scope guards.
 */
#include "platform/core/Dataset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/ScopeGuard.h"

using gv::Bookmark;
using gv::DataChange;
using gv::Dataset;
using gv::DatasetError;
using gv::DatasetState;
using gv::FieldType;
using gv::Value;

namespace {

// Objects and their points, as the project's object tables hold them.
struct Tables : ::testing::Test {
    Dataset obj{"tblObj"};
    Dataset pts{"tblObjXY"};
    // Declared after obj because it is built on obj's address. Tests that need the points to
    // follow the objects link pts to this source themselves; without that link pts shows its
    // records whatever object is current.
    gv::DataSource dsObj{&obj};
    // Shared by the handlers that logEvents installs. It is not cleared between steps by itself,
    // so a test clears it before each step it wants to see alone.
    std::vector<std::string> log;

    // Fields and indexes are set up before open, since adding a field to an open table throws. The
    // points sort by object and then by point number, which lets a key search on the object number
    // alone land on that object's first point.
    Tables()
    {
        obj.addIntegerField("Obj_No");
        obj.addStringField("Name", 10);
        obj.addBooleanField("Proposed");
        obj.addFloatField("Elevation");
        obj.setIndexFieldNames("Obj_No");
        pts.addIntegerField("Obj_No");
        pts.addIntegerField("Point_No");
        pts.addFloatField("X");
        pts.addFloatField("Y");
        pts.setIndexFieldNames("Obj_No;Point_No");
        obj.open();
        pts.open();
    }

    // Leaves Elevation null, and Name too unless one is given, but sets Proposed even when it is
    // false, so that field is not null. The cursor ends on the new record at its place in the
    // index order, and later steps rely on this.
    void addObj(int no, const char* name = nullptr, bool proposed = false)
    {
        obj.append();
        obj.fieldByName("Obj_No").setAsInteger(no);
        if (name)
            obj.fieldByName("Name").setAsString(name);
        obj.fieldByName("Proposed").setAsBoolean(proposed);
        obj.post();
    }
    // Leaves Y null. Obj_No is set explicitly, so on a table linked to a master it overrides the
    // number a new record takes from there, and a point can be stored for an object that is not
    // the current one.
    void addPoint(Dataset& t, int objNo, int pointNo, double x = 0)
    {
        t.append();
        t.fieldByName("Obj_No").setAsInteger(objNo);
        t.fieldByName("Point_No").setAsInteger(pointNo);
        t.fieldByName("X").setAsFloat(x);
        t.post();
    }
    // Moves the cursor and leaves it on the last visible record with eof set. A caller that needs
    // a certain record afterwards has to go to it again.
    std::vector<int> walk(Dataset& t, const char* field)
    {
        std::vector<int> out;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.fieldByName(field).asInteger());
        return out;
    }
    // Assigns the handlers, so records added before this call leave no trace in the log, and a
    // test may still replace a single handler afterwards while the others go on logging.
    void logEvents(Dataset& t)
    {
        t.beforeInsert = [this](Dataset&) { log.push_back("BeforeInsert"); };
        t.onNewRecord = [this](Dataset&) { log.push_back("OnNewRecord"); };
        t.afterInsert = [this](Dataset&) { log.push_back("AfterInsert"); };
        t.beforePost = [this](Dataset&) { log.push_back("BeforePost"); };
        t.afterPost = [this](Dataset&) { log.push_back("AfterPost"); };
        t.afterCancel = [this](Dataset&) { log.push_back("AfterCancel"); };
        t.beforeDelete = [this](Dataset&) { log.push_back("BeforeDelete"); };
        t.afterDelete = [this](Dataset&) { log.push_back("AfterDelete"); };
        t.afterScroll = [this](Dataset&) { log.push_back("AfterScroll"); };
    }
};

} // namespace

TEST_F(Tables, NullIsDistinctFromZeroAndValuesConvertStrictly)
{
    obj.append();
    auto& no = obj.fieldByName("obj_no"); // names ignore case
    auto& elev = obj.fieldByName("Elevation");
    auto& name = obj.fieldByName("Name");
    auto& prop = obj.fieldByName("Proposed");
    EXPECT_TRUE(elev.isNull());
    // Null reads as 0.0, so the value alone cannot tell it from a stored zero; isNull can.
    EXPECT_EQ(elev.asFloat(), 0.0);
    elev.setAsFloat(0);
    EXPECT_FALSE(elev.isNull());
    elev.setAsString("");
    EXPECT_TRUE(elev.isNull());

    no.setAsFloat(2.5); // halves to even
    EXPECT_EQ(no.asInteger(), 2);
    // Text for an integer field must be a whole number as written: even a zero fraction is
    // refused.
    EXPECT_THROW(no.setAsString("12.0"), DatasetError);
    // 3e9 is above 2,147,483,647, the largest 32-bit integer, and is refused instead of wrapping
    // round.
    EXPECT_THROW(no.setAsFloat(3e9), DatasetError);
    EXPECT_THROW(elev.setAsString("1,5"), DatasetError);
    elev.setAsString("1E300");
    EXPECT_EQ(elev.asString(), "1E300");

    EXPECT_THROW(name.setAsString("eleven char"), DatasetError); // text(10): refused, not cut
    // The limit counts characters: the two umlauts take two bytes each in UTF-8, so this is 12
    // bytes but 10 characters and fits.
    name.setAsString("Ärger über"); // ten characters, more bytes
    EXPECT_EQ(name.asString(), "Ärger über");
    name.setAsString("");
    EXPECT_TRUE(name.isNull());

    // Once display values are set they are the accepted texts: case is ignored on input, reading
    // gives the spelling set here, and "True" is no longer understood.
    prop.setDisplayValues("Yes;No");
    prop.setAsString("yes");
    EXPECT_TRUE(prop.asBoolean());
    EXPECT_EQ(prop.asString(), "Yes");
    EXPECT_THROW(prop.setAsString("True"), DatasetError);
    EXPECT_THROW(prop.setAsInteger(1), DatasetError);
    obj.post();

    EXPECT_THROW(no.setAsInteger(3), DatasetError); // browse state
    no.setReadOnly(true);
    // The same call failed above for want of an edit state. With that state given, the read-only
    // flag is what stops it.
    obj.edit();
    EXPECT_THROW(no.setAsInteger(3), DatasetError);
    obj.cancel();
}

TEST_F(Tables, MetadataChangesAtRunTimeReachListeners)
{
    auto& elev = obj.fieldByName("Elevation");
    std::vector<DataChange> seen;
    // The listener captures a local vector, while obj belongs to the fixture and outlives the test
    // body, hence the removal by id at the end.
    const auto id = obj.addListener([&](DataChange c, gv::Field*, Dataset&) { seen.push_back(c); });
    EXPECT_EQ(elev.displayLabel(), "Elevation");
    // The setters can be chained because each returns the field. The format groups thousands and
    // keeps two decimals, so 1234.5 shows as 1,234.50 further down.
    elev.setDisplayLabel("Surface~Elevation").setDisplayFormat("#,##0.00").setTag(2);
    addObj(1);
    obj.edit();
    elev.setAsFloat(1234.5);
    EXPECT_EQ(elev.displayText(), "1,234.50");
    obj.post();
    EXPECT_EQ(elev.displayLabel(), "Surface~Elevation");
    EXPECT_EQ(elev.tag(), 2);
    EXPECT_EQ(obj.fieldByName("Proposed").displayText(), "False");

    // Moving Elevation to the front pushes Obj_No to position 1. The reference taken before the
    // move still names the same field, which the address comparison proves.
    elev.setIndex(0);
    EXPECT_EQ(&obj.field(0), &elev);
    EXPECT_EQ(obj.field(1).fieldName(), "Obj_No");
    EXPECT_NE(std::find(seen.begin(), seen.end(), DataChange::Layout), seen.end());
    obj.removeListener(id);
}

TEST_F(Tables, EqualKeysKeepInsertionOrderAndTextKeysIgnoreCase)
{
    obj.setIndexFieldNames("Name");
    addObj(1, "clay");
    addObj(2, "Sand");
    addObj(3, "Clay");
    addObj(4, "CLAY");
    addObj(5, "ärger");
    addObj(6, "Ärger");
    addObj(7, "b");
    // Case is ignored, so clay, Clay and CLAY tie and stay in the order added: 1, 3, 4. The umlaut
    // words come after Sand, so the order is not a dictionary's, where ä would stand near a.
    EXPECT_EQ(walk(obj, "Obj_No"), (std::vector<int>{7, 1, 3, 4, 2, 5, 6}));

    // The second argument asks for a partial match. Three records start with CL in some case, and
    // the first of the ties in index order, object 1, is the one found.
    ASSERT_TRUE(obj.findKey({Value("CL")}, true));
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 1);
    ASSERT_TRUE(obj.findKey({Value("ÄR")}, true));
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 5);
    EXPECT_FALSE(obj.findKey({Value("cl")})); // without the partial option the whole text must match
    // Object 1 comes earlier in the index but is spelled "clay", so the exact comparison passes
    // over it.
    EXPECT_TRUE(obj.locate("Name", {Value("Clay")}));
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 3); // locate compares exactly...
    EXPECT_TRUE(obj.locate("Name", {Value("CLAY")}, {true, false}));
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 1); // ...unless told to ignore case

    // Switching the index keeps the current record and reorders.
    ASSERT_TRUE(obj.findKey({Value("sand")}));
    // In name order the record after Sand would be object 5. After the switch the cursor is still
    // on object 2, but its neighbour is now object 3.
    obj.setIndexFieldNames("Obj_No");
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 2);
    obj.next();
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 3);
}

TEST_F(Tables, FindKeyOnSeveralFieldsAndItsLimits)
{
    // X encodes the key as object times ten plus point, so object 2, point 3 holds 23 and one
    // number shows which record was found.
    for (int o = 1; o <= 3; ++o)
        for (int p = 1; p <= 4; ++p)
            addPoint(pts, o, p, o * 10 + p);
    ASSERT_TRUE(pts.findKey({Value(2), Value(3)}));
    EXPECT_EQ(pts.fieldByName("X").asFloat(), 23);
    ASSERT_TRUE(pts.findKey({Value(3)})); // a leading part of the key
    EXPECT_EQ(pts.fieldByName("X").asFloat(), 31);
    EXPECT_FALSE(pts.findKey({Value(2), Value(9)}));
    EXPECT_EQ(pts.fieldByName("X").asFloat(), 31); // a miss leaves the cursor
    // Three values for an index of two fields is an error by the caller, so it throws where a mere
    // miss returns false.
    EXPECT_THROW(pts.findKey({Value(1), Value(1), Value(1)}), DatasetError);
    EXPECT_TRUE(pts.findKey({Value("2"), Value(1.0)})); // values convert to the key's types

    // Hidden records are not found, the next visible tie is.
    pts.onFilterRecord = [](bool& accept, Dataset& t) { accept = t.fieldByName("Point_No").asInteger() != 1; };
    pts.setFiltered(true);
    ASSERT_TRUE(pts.findKey({Value(2)}));
    EXPECT_EQ(pts.fieldByName("Point_No").asInteger(), 2);
}

TEST_F(Tables, CursorFlagsAndStableBookmarks)
{
    // With no records, bof and eof are both true, so a walk from first until eof runs zero times.
    EXPECT_TRUE(obj.bof());
    EXPECT_TRUE(obj.eof());
    EXPECT_TRUE(obj.isEmpty());
    addObj(10);
    addObj(20);
    addObj(30);
    obj.first();
    EXPECT_TRUE(obj.bof());
    EXPECT_FALSE(obj.eof());
    obj.prior();
    EXPECT_TRUE(obj.bof());
    obj.last();
    // last() sets eof at once. Stepping onto the last record with next() does not, or the usual
    // walk would miss that record; there it takes one more next().
    EXPECT_TRUE(obj.eof());
    obj.next();
    EXPECT_TRUE(obj.eof());
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 30); // EOF stays on the last record

    ASSERT_TRUE(obj.findKey({Value(20)}));
    const Bookmark b20 = obj.bookmark();
    addObj(15);
    addObj(25);
    obj.first();
    ASSERT_TRUE(obj.gotoBookmark(b20));
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 20);
    // Rows count from 0 in index order: with 10, 15, 20, 25 and 30 stored, 20 has moved from row 1
    // to row 2 while its bookmark stayed the same.
    EXPECT_EQ(obj.rowOf(b20), 2u);
    EXPECT_EQ(obj.bookmarkAt(2), b20);
    EXPECT_EQ(obj.recordCount(), 5u);
    // valueAt reads another record through its bookmark without moving the cursor, which is why
    // the delete below still hits 20.
    EXPECT_EQ(obj.fieldByName("Obj_No").valueAt(obj.bookmarkAt(4)), Value(30));

    obj.deleteRecord();
    EXPECT_FALSE(obj.bookmarkValid(b20));
    EXPECT_FALSE(obj.gotoBookmark(b20));
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 25); // the next record
    addObj(20); // a new record never takes the deleted one's bookmark
    EXPECT_NE(obj.bookmark(), b20);
    EXPECT_FALSE(obj.bookmarkValid(b20));
}

TEST_F(Tables, DeleteMovesToTheNextRecordElseThePrevious)
{
    for (int n : {1, 2, 3})
        addObj(n);
    ASSERT_TRUE(obj.findKey({Value(3)}));
    obj.deleteRecord();
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 2);
    // Falling back to the previous record also sets eof. Loops that delete until eof depend on
    // this, as otherwise they would go on to delete records before their starting point.
    EXPECT_TRUE(obj.eof());
    obj.first();
    // There is no next() here because deleting already moves on: 1 goes and the cursor is on 2,
    // then 2 goes and the empty table reports eof. A next() would skip records.
    while (!obj.eof())
        obj.deleteRecord();
    EXPECT_TRUE(obj.isEmpty());
    EXPECT_TRUE(obj.bof());
    EXPECT_THROW(obj.deleteRecord(), DatasetError);
    EXPECT_THROW(obj.edit(), DatasetError);
}

TEST_F(Tables, InsertDeleteAndCancelRaiseTheirEventsInOrder)
{
    addObj(1);
    logEvents(obj);
    obj.append();
    // The AfterScroll comes last, once the new record is current, so a scroll handler sees the
    // blank record. The post below raises no scroll because the cursor stays where it is.
    EXPECT_EQ(log, (std::vector<std::string>{"BeforeInsert", "OnNewRecord", "AfterInsert", "AfterScroll"}));
    EXPECT_EQ(obj.state(), DatasetState::Insert);
    log.clear();
    obj.fieldByName("Obj_No").setAsInteger(2);
    obj.post();
    EXPECT_EQ(log, (std::vector<std::string>{"BeforePost", "AfterPost"}));
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 2);

    log.clear();
    obj.deleteRecord();
    EXPECT_EQ(log, (std::vector<std::string>{"BeforeDelete", "AfterDelete", "AfterScroll"}));

    log.clear();
    obj.append();
    obj.cancel();
    // The cancelled insert puts the cursor back on object 1 before AfterCancel, the last event
    // logged, so a handler for it can rely on the restored position.
    EXPECT_EQ(log.back(), "AfterCancel");
    EXPECT_EQ(obj.state(), DatasetState::Browse);
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 1); // back where it was
    EXPECT_EQ(obj.recordCount(), 1u);
}

TEST_F(Tables, AbortFromBeforeDeleteCancelsSilently)
{
    addObj(1);
    logEvents(obj);
    // Replaces the logging handler with one that logs and then aborts. The abort still reaches the
    // caller as gv::Abort; what does not happen is the removal, AfterDelete and AfterScroll.
    obj.beforeDelete = [this](Dataset&) {
        log.push_back("BeforeDelete");
        gv::abortSilently();
    };
    EXPECT_THROW(obj.deleteRecord(), gv::Abort);
    EXPECT_EQ(log, (std::vector<std::string>{"BeforeDelete"}));
    EXPECT_EQ(obj.recordCount(), 1u);
    EXPECT_EQ(obj.state(), DatasetState::Browse);
}

TEST_F(Tables, PostFromInsideAfterPostIsReentrant)
{
    int posts = 0;
    obj.afterPost = [&](Dataset& t) {
        ++posts;
        // This condition ends the recursion. addObj posts with Name null, the handler edits and
        // posts again, and the inner call finds Name set and returns: two posts, one record. The
        // edit works because the table is back in browse state before the handler runs.
        if (t.fieldByName("Name").isNull()) { // complete the record once more
            t.edit();
            t.fieldByName("Name").setAsString("second");
            t.post();
        }
    };
    addObj(1);
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(obj.state(), DatasetState::Browse);
    EXPECT_EQ(obj.fieldByName("Name").asString(), "second");
    EXPECT_EQ(obj.recordCount(), 1u);
}

TEST_F(Tables, PostErrorsGoToTheHandler)
{
    obj.beforePost = [](Dataset& t) {
        if (t.fieldByName("Elevation").asFloat() < 0)
            throw DatasetError("negative");
    };
    obj.append();
    obj.fieldByName("Obj_No").setAsInteger(1);
    obj.fieldByName("Elevation").setAsFloat(-1);
    EXPECT_THROW(obj.post(), DatasetError); // no handler: the error passes on
    // The failed post keeps the record in the insert state with its values, so the same record can
    // be posted again below once a handler is in place.
    EXPECT_EQ(obj.state(), DatasetState::Insert);

    std::string seen;
    obj.onPostError = [&](const DatasetError& e, gv::DataAction& action, Dataset& t) {
        seen = e.what();
        // The handler drops the record itself and then asks for Abort, which makes post throw
        // gv::Abort in place of the original error. Without this cancel the insert would still be
        // pending.
        t.cancel();
        action = gv::DataAction::Abort;
    };
    EXPECT_THROW(obj.post(), gv::Abort);
    EXPECT_EQ(seen, "negative");
    EXPECT_EQ(obj.state(), DatasetState::Browse);
    EXPECT_TRUE(obj.isEmpty());

    obj.onPostError = [](const DatasetError&, gv::DataAction& action, Dataset& t) {
        t.fieldByName("Elevation").setAsFloat(0); // repair and try again
        // Retry runs the post again, including beforePost. Elevation is 0 by then, so the second
        // attempt passes and the caller sees no error.
        action = gv::DataAction::Retry;
    };
    obj.append();
    obj.fieldByName("Elevation").setAsFloat(-5);
    obj.post();
    EXPECT_EQ(obj.recordCount(), 1u);
    EXPECT_EQ(obj.fieldByName("Elevation").asFloat(), 0);

    // A failure after the record is stored is not a post error.
    obj.afterPost = [](Dataset&) { throw DatasetError("after"); };
    // Elevation is left null and reads as 0, so beforePost accepts it. The record is therefore
    // already stored when afterPost throws, and the count rises to 2 despite the exception.
    obj.append();
    EXPECT_THROW(obj.post(), DatasetError);
    EXPECT_EQ(obj.recordCount(), 2u);
    EXPECT_EQ(obj.state(), DatasetState::Browse);
}

TEST_F(Tables, AnAbortInOnNewRecordLeavesNoRecord)
{
    addObj(1);
    obj.onNewRecord = [](Dataset&) { gv::abortSilently(); };
    // The handler runs inside append, after the insert has begun, so the abort has to undo the
    // insert and return the cursor to object 1.
    EXPECT_THROW(obj.append(), gv::Abort);
    EXPECT_EQ(obj.state(), DatasetState::Browse);
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 1);
}

TEST_F(Tables, APostThatHidesTheRecordMovesToTheNextVisibleOne)
{
    for (int n : {1, 2, 3})
        addObj(n);
    obj.onFilterRecord = [](bool& accept, Dataset& t) { accept = !t.fieldByName("Proposed").asBoolean(); };
    obj.setFiltered(true);
    int scrolls = 0;
    obj.afterScroll = [&](Dataset&) { ++scrolls; };
    ASSERT_TRUE(obj.findKey({Value(2)}));
    // findKey raises a scroll of its own; without this reset the count below would not show that
    // the post raised just one.
    scrolls = 0;
    obj.edit();
    obj.fieldByName("Proposed").setAsBoolean(true);
    obj.post();
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 3);
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(obj.recordCount(), 2u);
    obj.edit();
    obj.fieldByName("Proposed").setAsBoolean(true);
    obj.post(); // nothing after it: the last visible record
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 1);
    EXPECT_TRUE(obj.eof());

    obj.setFiltered(false); // off: stays
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 1);
    obj.last();
    // The cursor is on object 3, which the filter hides. Of the three objects just 1 is still
    // visible, so it is both the first record and the one landed on.
    obj.setFiltered(true); // on: goes to the first record
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 1);
    EXPECT_TRUE(obj.bof());
}

TEST_F(Tables, RefreshAppliesAChangedFilterCondition)
{
    for (int n : {1, 2, 3, 4})
        addObj(n);
    int below = 99;
    obj.onFilterRecord = [&](bool& accept, Dataset& t) { accept = t.fieldByName("Obj_No").asInteger() < below; };
    obj.setFiltered(true);
    ASSERT_TRUE(obj.findKey({Value(3)}));
    EXPECT_EQ(obj.rowOf(obj.bookmark()), 2u);
    // The filter reads a captured variable, and the table cannot notice that it changed. Until
    // refresh is called, nothing tells it to ask the filter again.
    below = 3; // the condition changed: record 3 is hidden now
    obj.refresh();
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 2); // nothing visible after it
    EXPECT_TRUE(obj.eof());
    EXPECT_EQ(obj.recordCount(), 2u);
    EXPECT_EQ(obj.bookmarkAt(1), obj.bookmark());
}

// What row access reads under a filter: every row's record, by bookmarkAt.
std::vector<int> rowsOf(Dataset& t, const char* field)
{
    std::vector<int> out;
    // Goes by row number and reads through bookmarks, not with first and next, so it tests the row
    // lookup itself and leaves the cursor out of it.
    for (std::size_t r = 0; r < t.recordCount(); ++r)
        out.push_back(t.fieldByName(field).valueAt(t.bookmarkAt(r)).integer());
    return out;
}

TEST_F(Tables, RowAccessUnderAFilterAsksTheFilterOncePerRecord)
{
    constexpr int n = 2000;
    for (int i = 1; i <= n; ++i)
        addObj(i);
    long asked = 0;
    obj.onFilterRecord = [&](bool& accept, Dataset& t) {
        ++asked;
        accept = t.fieldByName("Obj_No").asInteger() % 2 == 0;
    };
    obj.setFiltered(true);
    // Switching the filter on already asks it about records; the count starts afresh so that the
    // limit covers the row access alone.
    asked = 0;
    ASSERT_EQ(obj.recordCount(), std::size_t{n / 2});
    for (std::size_t r = 0; r < n / 2; ++r) {
        const Bookmark b = obj.bookmarkAt(r);
        // The even numbers from 2 to 2000 remain, so row r holds 2r + 2: row 0 is object 2 and row
        // 999 is object 2000.
        ASSERT_EQ(obj.fieldByName("Obj_No").valueAt(b), Value(static_cast<int>(2 * r + 2)));
    }
    // The row just past the end gives an invalid bookmark instead of throwing.
    EXPECT_FALSE(obj.bookmarkAt(n / 2).valid());
    EXPECT_LE(asked, n); // one walk, not one per row
    asked = 0;
    for (std::size_t r = 0; r < n / 2; r += 97)
        EXPECT_EQ(obj.rowOf(obj.bookmarkAt(r)), r);
    // The loop takes 11 steps, r from 0 to 970, and the limit is 2000 / 97 + 1 = 21 questions.
    // Going through the table again for even one of the rows would break it by far.
    EXPECT_LE(asked, n / 97 + 1); // only the record asked about
}

TEST_F(Tables, RowAccessUnderAFilterFollowsEveryChange)
{
    // The filter reads the current record of another table, as a boring's
    // log follows the boring shown.
    Dataset pick{"tblPick"};
    pick.addIntegerField("Below");
    pick.open();
    for (int below : {3, 5}) {
        pick.append();
        pick.fieldByName("Below").setAsInteger(below);
        pick.post();
    }
    pick.first();
    for (int i = 1; i <= 6; ++i)
        addObj(i, nullptr, i % 2 == 0);
    bool hideSix = false;
    // Reads the current record of pick, so the visible objects can change without obj itself being
    // touched. Row positions remembered from an earlier walk must not outlive such a change.
    auto belowPick = [&pick](bool& accept, Dataset& t) {
        accept = t.fieldByName("Obj_No").asInteger() < pick.fieldByName("Below").asInteger();
    };
    obj.onFilterRecord = belowPick;
    obj.setFiltered(true);
    ASSERT_EQ(rowsOf(obj, "Obj_No"), (std::vector<int>{1, 2}));

    struct Case {
        const char* change;
        std::function<void()> make;
        std::vector<int> rows;
    };
    // The cases build on each other and must run in this order. For example, the object 9 in the
    // later lists is object 2 renumbered by an earlier case, and it still has the Proposed flag
    // set when it was added.
    const std::vector<Case> cases{
        {"another table moves", [&] { pick.next(); }, {1, 2, 3, 4}},
        {"a hidden record is added", [&] { addObj(0); }, {0, 1, 2, 3, 4}},
        {"a record is deleted",
         [&] {
             obj.first();
             obj.deleteRecord();
         },
         {1, 2, 3, 4}},
        {"a record leaves the filter",
         [&] {
             ASSERT_TRUE(obj.findKey({Value(2)}));
             obj.edit();
             // Object 9 is not below the 5 that pick now shows, so the post hides it. It stays
             // stored and returns once the filter changes or is switched off.
             obj.fieldByName("Obj_No").setAsInteger(9);
             obj.post();
         },
         {1, 3, 4}},
        {"the other table is edited",
         [&] {
             pick.edit();
             pick.fieldByName("Below").setAsInteger(4);
             pick.post();
         },
         {1, 3}},
        {"the handler is replaced, then refreshed",
         [&] {
             obj.onFilterRecord = [&hideSix](bool& accept, Dataset& t) {
                 // Filters on Proposed instead of the number. Set at the start for even objects,
                 // it holds for 4, 6 and the former 2, now 9. hideSix is captured by reference so
                 // that a later case can change the condition.
                 accept = t.fieldByName("Proposed").asBoolean() && !(hideSix && t.fieldByName("Obj_No").asInteger() == 6);
             };
             obj.refresh();
         },
         {4, 6, 9}},
        {"the condition changes, and the table is filtered again",
         [&] {
             hideSix = true;
             // The filter is on already, yet setting it again makes the table apply the changed
             // condition, just as refresh does.
             obj.setFiltered(true);
         },
         {4, 9}},
        {"the filter is switched off", [&] { obj.setFiltered(false); }, {1, 3, 4, 5, 6, 9}},
        {"the filter is switched on", [&] { obj.setFiltered(true); }, {4, 9}},
        {"the table is emptied", [&] { obj.emptyTable(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.make();
        EXPECT_EQ(rowsOf(obj, "Obj_No"), c.rows);
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(obj.rowOf(obj.bookmarkAt(r)), r);
    }
}

TEST_F(Tables, MovingFinishesAPendingEdit)
{
    addObj(1);
    addObj(2);
    obj.first();
    obj.edit();
    obj.fieldByName("Name").setAsString("kept");
    // Leaving a changed record stores it. The insert below has no field set, so leaving it
    // discards it and the count stays at 2: whether a field was set decides between the two.
    obj.next(); // modified: posted
    obj.first();
    EXPECT_EQ(obj.fieldByName("Name").asString(), "kept");
    obj.append();
    obj.last(); // nothing set: cancelled
    EXPECT_EQ(obj.recordCount(), 2u);
}

TEST_F(Tables, HandlersSwappedWhileAWalkRunsAndRestoredByAGuard)
{
    for (int n = 1; n <= 6; ++n)
        addObj(n);
    obj.onFilterRecord = [](bool& accept, Dataset&) { accept = true; };
    obj.setFiltered(true);
    std::vector<int> seen;
    try {
        // Puts the even-only filter in place and restores the accept-all one when the exception
        // leaves this block, without any line in the catch having to do so.
        gv::ScopedValue evenOnly(obj.onFilterRecord, [](bool& accept, Dataset& t) {
            accept = t.fieldByName("Obj_No").asInteger() % 2 == 0;
        });
        // The walk's own AfterScroll handler replaces itself halfway.
        obj.afterScroll = [&](Dataset& t) {
            seen.push_back(t.fieldByName("Obj_No").asInteger());
            if (seen.size() == 2)
                t.afterScroll = [&](Dataset& u) { seen.push_back(-u.fieldByName("Obj_No").asInteger()); };
        };
        for (obj.first(); !obj.eof(); obj.next())
            if (obj.fieldByName("Obj_No").asInteger() == 4)
                throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 4}));
    // Removed before the check below, whose walk scrolls too and would add more entries to the
    // list.
    obj.afterScroll = nullptr;
    EXPECT_EQ(walk(obj, "Obj_No"), (std::vector<int>{1, 2, 3, 4, 5, 6})); // the filter is back

    seen.clear();
    obj.afterScroll = [&](Dataset& t) {
        seen.push_back(t.fieldByName("Obj_No").asInteger());
        if (seen.size() == 2)
            t.afterScroll = [&](Dataset& u) { seen.push_back(-u.fieldByName("Obj_No").asInteger()); };
    };
    for (obj.first(); !obj.eof(); obj.next()) {
    }
    // The first two records are noted by the original handler and the rest, negated, by its
    // replacement, so the change shows exactly after the second scroll.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, -3, -4, -5, -6}));
}

TEST_F(Tables, AWalkVisitsTheRecordsItAppends)
{
    for (int n : {1, 2, 3})
        addObj(n);
    std::vector<int> seen;
    for (obj.first(); !obj.eof(); obj.next()) {
        const int n = obj.fieldByName("Obj_No").asInteger();
        seen.push_back(n);
        // Bounds the growth: objects 1 to 3 add 11 to 13, which sort behind them and are visited
        // later but add nothing themselves. Without the limit the walk would never reach its end.
        if (n <= 3) {
            const Bookmark here = obj.bookmark();
            addObj(n + 10);
            // addObj leaves the cursor on the new record. Without going back, the next step would
            // start from there and skip the objects in between.
            ASSERT_TRUE(obj.gotoBookmark(here));
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 11, 12, 13}));
}

TEST_F(Tables, DetailFollowsItsMaster)
{
    // From here on, moving obj selects the points whose Obj_No equals the current object's and
    // puts pts on the first of them.
    pts.setMasterLink(&dsObj, "Obj_No", "Obj_No");
    for (int o : {1, 2, 3})
        addObj(o);
    for (int o : {1, 3})
        for (int p = 1; p <= 3; ++p)
            addPoint(pts, o, p, o * 10 + p);
    ASSERT_TRUE(obj.findKey({Value(1)}));
    EXPECT_EQ(walk(pts, "Point_No"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pts.recordCount(), 3u);
    obj.next();
    // Object 2 has no points, so the detail is empty; it does not keep showing the points of
    // object 1.
    EXPECT_TRUE(pts.isEmpty());
    obj.next();
    EXPECT_EQ(pts.fieldByName("X").asFloat(), 31);
    EXPECT_TRUE(pts.bof());

    // A new point takes the master's number; its range grows.
    pts.append();
    // The linked field is filled from the master when the record is created, which keeps the new
    // point inside the range shown.
    EXPECT_EQ(pts.fieldByName("Obj_No").asInteger(), 3);
    pts.fieldByName("Point_No").setAsInteger(4);
    pts.post();
    EXPECT_EQ(pts.recordCount(), 4u);

    // A pending point edit is finished when the master moves; the master's
    // disabled controls do not stop the detail.
    pts.edit();
    pts.fieldByName("X").setAsFloat(99);
    {
        gv::ControlsDisabled quiet(obj);
        // Moving the master has to post the point still being edited before its range goes away.
        // The 99 is found again below, when the cursor returns to object 3.
        obj.first();
        EXPECT_EQ(pts.fieldByName("X").asFloat(), 11);
    }
    ASSERT_TRUE(pts.locate("Point_No", {Value(4)}) == false); // not in object 1's points
    obj.last();
    ASSERT_TRUE(pts.locate("Point_No", {Value(4)}));
    EXPECT_EQ(pts.fieldByName("X").asFloat(), 99);

    // Closing the master empties the detail's view.
    obj.close();
    EXPECT_TRUE(pts.isEmpty());
    EXPECT_EQ(pts.recordCount(), 0u);
}

TEST_F(Tables, ADetailFollowsTheTableItsSourceShowsNow)
{
    Dataset other{"tblOther"};
    other.addIntegerField("Obj_No");
    other.setIndexFieldNames("Obj_No");
    other.open();
    gv::DataSource leads{&obj};
    pts.setMasterLink(&leads, "Obj_No", "Obj_No");
    for (int o : {1, 2})
        addObj(o);
    // The objects stand on 2 here, so this point of object 1 is stored but lies outside the range
    // shown until the master moves.
    addPoint(pts, 1, 1);
    addPoint(pts, 2, 1);
    addPoint(pts, 2, 2);
    other.append();
    other.fieldByName("Obj_No").setAsInteger(2);
    other.post();
    obj.first();
    EXPECT_EQ(pts.recordCount(), 1u);

    // The source now shows the other table: the points follow it, not the
    // objects any more.
    leads.setDataSet(&other);
    // The other table stands on the 2 just posted, so changing the source selects that object's
    // two points at once, without any move of a cursor.
    EXPECT_EQ(pts.recordCount(), 2u);
    obj.last();
    obj.first();
    EXPECT_EQ(pts.recordCount(), 2u);
    other.append();
    other.fieldByName("Obj_No").setAsInteger(1);
    other.post();
    // The new record 1 is current in the other table after its post, and object 1 has a single
    // point.
    EXPECT_EQ(pts.recordCount(), 1u);

    // Back on the objects, and then no master at all.
    leads.setDataSet(&obj);
    obj.last();
    EXPECT_EQ(pts.recordCount(), 2u);
    // With no master the restriction is lifted: the points of both objects show, and moving obj
    // has no further effect on them.
    pts.setMasterSource(nullptr);
    obj.first();
    EXPECT_EQ(pts.recordCount(), 3u);
}

TEST_F(Tables, ALinkThatDoesNotLeadTheIndexStillSelectsTheRange)
{
    pts.setIndexFieldNames("X");
    pts.setMasterLink(&dsObj, "Obj_No", "Obj_No");
    addObj(1);
    addObj(2);
    addPoint(pts, 1, 1, 5);
    addPoint(pts, 2, 1, 3);
    addPoint(pts, 1, 2, 1);
    ASSERT_TRUE(obj.findKey({Value(1)}));
    // By X the stored points run 1, 3, 5, with object 2's point between the two of object 1. The
    // matches are not neighbours in the index, so they must be picked out one by one, yet still
    // come in index order: point 2, then point 1.
    EXPECT_EQ(walk(pts, "Point_No"), (std::vector<int>{2, 1}));
    EXPECT_EQ(pts.recordCount(), 2u);
}

TEST_F(Tables, CalculatedAndLookupFields)
{
    Dataset soil("tblMaterial");
    soil.addIntegerField("Material_Id");
    soil.addStringField("Description", 50);
    soil.setIndexFieldNames("Description");
    soil.open();
    for (auto [id, name] : {std::pair{0, "Clay"}, std::pair{1, "Sand"}}) {
        soil.append();
        soil.fieldByName("Material_Id").setAsInteger(id);
        soil.fieldByName("Description").setAsString(name);
        soil.post();
    }
    Dataset logs("tblBoringLogs");
    logs.addIntegerField("Strata_No");
    logs.addIntegerField("Material_id");
    logs.addFloatField("Top");
    logs.addFloatField("Bottom");
    // Reads the soil row whose Material_Id equals this table's Material_id and shows its
    // Description. Setting the field goes the other way: the text is looked up and the key is
    // stored.
    logs.addLookupField("Material", FieldType::String, 30, soil, "Material_id", "Material_Id", "Description");
    logs.addCalculatedField("Depth", FieldType::Float);
    int calcs = 0;
    logs.onCalcFields = [&](Dataset& t) {
        ++calcs;
        t.fieldByName("Depth").setAsFloat(t.fieldByName("Top").asFloat() - t.fieldByName("Bottom").asFloat());
    };
    logs.setIndexFieldNames("Strata_No");
    logs.open();
    logs.append();
    logs.fieldByName("Strata_No").setAsInteger(2);
    logs.fieldByName("Material").setAsString("Sand"); // sets the key
    EXPECT_EQ(logs.fieldByName("Material_id").asInteger(), 1);
    logs.fieldByName("Top").setAsFloat(100);
    logs.fieldByName("Bottom").setAsFloat(95);
    EXPECT_EQ(logs.fieldByName("Depth").asFloat(), 5); // recalculated from the edit buffer
    logs.post();
    EXPECT_EQ(logs.fieldByName("Depth").asFloat(), 5);
    // Taken after Depth has been read, so the calculation for the posted record is already counted
    // and a further read must not add to it.
    const int before = calcs;
    EXPECT_EQ(logs.fieldByName("Material").asString(), "Sand");
    EXPECT_EQ(calcs, before); // one calculation serves every read of the record
    EXPECT_THROW(logs.fieldByName("Material").setAsString("Loam"), DatasetError);
    EXPECT_THROW(logs.fieldByName("Depth").setAsFloat(1), DatasetError);

    // The lookup follows changes of the soil table, also past its own size.
    ASSERT_TRUE(soil.findKey({Value("Sand")}));
    soil.edit();
    soil.fieldByName("Description").setAsString("Gravel");
    soil.post();
    EXPECT_EQ(logs.fieldByName("Material").asString(), "Gravel");
    soil.edit();
    // 40 characters fit the soil table's 50 but exceed the 30 declared for the lookup field. The
    // lookup passes them on uncut, and the log record needs no edit to show them.
    soil.fieldByName("Description").setAsString(std::string(40, 'g'));
    soil.post();
    EXPECT_EQ(logs.fieldByName("Material").asString(), std::string(40, 'g'));
}

TEST_F(Tables, DisabledControlsNestAndSendOneChangeAtTheEnd)
{
    std::vector<DataChange> seen;
    std::vector<bool> follows; // a listener may leave the record to the DataSet change that follows
    obj.addListener([&](DataChange c, gv::Field*, Dataset& t) {
        seen.push_back(c);
        follows.push_back(t.dataSetChangeFollows());
    });
    gv::DataSource ds(&obj);
    int dataChanges = 0, stateChanges = 0;
    ds.onDataChange = [&](gv::Field*, gv::DataSource&) { ++dataChanges; };
    ds.onStateChange = [&](gv::DataSource&) { ++stateChanges; };
    obj.disableControls();
    obj.disableControls();
    addObj(1);
    addObj(2);
    // Two calls to disable need two to enable; after this first one the table is still quiet and
    // nothing has been sent.
    obj.enableControls();
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(obj.controlsDisabled());
    obj.enableControls();
    EXPECT_EQ(seen, (std::vector<DataChange>{DataChange::State, DataChange::DataSet}));
    // The State notice comes while the DataSet notice is still to follow, so a view told of it can
    // wait and redraw once. The inserts, posts and moves between have been folded into these two.
    EXPECT_EQ(follows, (std::vector<bool>{true, false}));
    EXPECT_EQ(dataChanges, 1);
    EXPECT_EQ(stateChanges, 1);

    seen.clear();
    follows.clear();
    obj.first();
    obj.edit();
    obj.fieldByName("Name").setAsString("x");
    // Going first, editing and setting a field now each send their own notice, and none of them
    // announces a DataSet change to come.
    EXPECT_EQ(seen, (std::vector<DataChange>{DataChange::Scroll, DataChange::State, DataChange::Field}));
    EXPECT_EQ(follows, (std::vector<bool>{false, false, false}));
    obj.post();
    EXPECT_EQ(seen.back(), DataChange::Record); // in place: the same position
}

TEST_F(Tables, AWalkWithTheFamilyQuietTellsTheViewsOnceAtTheEnd)
{
    pts.setMasterLink(&dsObj, "Obj_No", "Obj_No");
    for (int o : {1, 2, 3})
        addObj(o);
    for (int o : {1, 2, 3})
        addPoint(pts, o, 1, o * 10);
    EXPECT_EQ(obj.details(), (std::vector<Dataset*>{&pts}));
    EXPECT_TRUE(pts.details().empty());
    std::vector<DataChange> objSeen, ptsSeen;
    obj.addListener([&](DataChange c, gv::Field*, Dataset&) { objSeen.push_back(c); });
    pts.addListener([&](DataChange c, gv::Field*, Dataset&) { ptsSeen.push_back(c); });
    std::vector<double> xs;
    {
        // Quiets obj and the details linked to it together. With obj alone quiet, pts would still
        // tell its views about a new range at each step of the walk.
        gv::FamilyControlsDisabled quiet(obj);
        EXPECT_TRUE(pts.controlsDisabled());
        for (obj.first(); !obj.eof(); obj.next())
            xs.push_back(pts.fieldByName("X").asFloat()); // the points still follow
        // The objects stood on 3 before the block and end on 1, so there is a real move to report.
        // The points go from object 3's range to object 1's, which is more than a move and so
        // gives a DataSet notice.
        obj.first();
    }
    EXPECT_EQ(xs, (std::vector<double>{10, 20, 30}));
    EXPECT_FALSE(obj.controlsDisabled());
    EXPECT_FALSE(pts.controlsDisabled());
    // the objects only moved; the points' range changed under them
    EXPECT_EQ(objSeen, (std::vector<DataChange>{DataChange::Scroll}));
    EXPECT_EQ(ptsSeen, (std::vector<DataChange>{DataChange::DataSet}));
}

TEST_F(Tables, LocateOnFieldsOutsideTheIndex)
{
    addObj(1, "North");
    addObj(2, "south");
    addObj(3, "South", true);
    // Takes one value for each field named, in the same order; the mismatch tested below, two
    // fields and one value, throws. Object 2 differs both in case and in Proposed, so 3 is the
    // match.
    EXPECT_TRUE(obj.locate("Name;Proposed", {Value("South"), Value(true)}));
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 3);
    // The options are, in order, ignoring case and accepting a partial text. With both, SO matches
    // objects 2 and 3 and the first is taken; with partial alone, neither begins with a capital S
    // and O.
    EXPECT_TRUE(obj.locate("Name", {Value("SO")}, {true, true}));
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 2);
    EXPECT_FALSE(obj.locate("Name", {Value("SO")}, {false, true}));
    EXPECT_FALSE(obj.locate("Elevation", {Value(0.0)})); // null is not zero
    // An empty Value searches for null. No object has an elevation, so the first record matches,
    // while the search for 0.0 above found nothing.
    EXPECT_TRUE(obj.locate("Elevation", {Value()}));
    EXPECT_THROW(obj.locate("Name;Obj_No", {Value("x")}), DatasetError);
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 1);
    EXPECT_EQ(obj.lookup("Name", {Value("south")}, "Obj_No"), Value(2));
    EXPECT_EQ(obj.fieldByName("Obj_No").asInteger(), 1); // lookup leaves the cursor
    // No match gives a null value, not an exception, so a caller cannot tell it from a match whose
    // result field is null.
    EXPECT_TRUE(obj.lookup("Name", {Value("West")}, "Obj_No").isNull());
}

TEST_F(Tables, CloseDropsTheRecordsAndEmptyTableKeepsTheTableOpen)
{
    addObj(1);
    const Bookmark b = obj.bookmark();
    obj.emptyTable();
    EXPECT_TRUE(obj.active());
    EXPECT_TRUE(obj.isEmpty());
    EXPECT_FALSE(obj.bookmarkValid(b));
    addObj(2);
    obj.close();
    // The record count may still be asked of a closed table and is 0, whereas moving its cursor
    // throws.
    EXPECT_EQ(obj.recordCount(), 0u);
    EXPECT_THROW(obj.first(), DatasetError);
    int opened = 0;
    obj.afterOpen = [&](Dataset&) { ++opened; };
    obj.open();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(obj.isEmpty());
    EXPECT_THROW(obj.addIntegerField("Late"), DatasetError);
}

TEST_F(Tables, ATableFilledAgainShowsOnlyItsNewValues)
{
    // Past one block of storage, so that a refill starts on storage used before.
    for (int no = 1; no <= 5000; ++no) {
        obj.append();
        obj.fieldByName("Obj_No").setAsInteger(no);
        obj.fieldByName("Name").setAsString("old " + std::to_string(no % 7));
        obj.fieldByName("Proposed").setAsBoolean(true);
        obj.fieldByName("Elevation").setAsFloat(no + 0.5);
        obj.post();
    }
    for (const bool reopen : {true, false}) {
        SCOPED_TRACE(reopen ? "closed and opened" : "emptied");
        if (reopen) {
            obj.close();
            obj.open();
        } else {
            obj.emptyTable();
        }
        // Sets just the key. The other fields must then read as null; any "old" text, true flag or
        // elevation showing through would come from the records stored before.
        obj.append();
        obj.fieldByName("Obj_No").setAsInteger(2);
        obj.post();
        addObj(1, "new");
        EXPECT_EQ(walk(obj, "Obj_No"), (std::vector<int>{1, 2}));
        obj.last();
        EXPECT_TRUE(obj.fieldByName("Name").isNull());
        EXPECT_TRUE(obj.fieldByName("Proposed").isNull());
        EXPECT_TRUE(obj.fieldByName("Elevation").isNull());
        obj.first();
        EXPECT_EQ(obj.fieldByName("Name").asString(), "new");
        EXPECT_FALSE(obj.fieldByName("Proposed").asBoolean());
        EXPECT_TRUE(obj.fieldByName("Elevation").isNull());
        // Both elevations are null, so they tie and the object number decides: 1, 2. An old
        // elevation left in either record could break the tie and show up in the order. The former
        // index is restored for the second round.
        obj.setIndexFieldNames("Elevation;Obj_No");
        EXPECT_EQ(walk(obj, "Obj_No"), (std::vector<int>{1, 2}));
        obj.setIndexFieldNames("Obj_No");
    }
}

TEST(TableStorage, ValuesOutliveItsGrowth)
{
    // Texts too long to be kept inline, so that a value moved to new storage
    // and one left behind differ; past the first block, and across each of
    // the sizes a small table's storage takes on the way.
    Dataset t{"tblNotes"};
    t.addIntegerField("No");
    t.addStringField("Text", 80);
    t.addFloatField("Z");
    t.setIndexFieldNames("No");
    t.open();
    const auto text = [](int no) { return "a text longer than any short string, number " + std::to_string(no); };
    constexpr int count = 4200;
    for (int no = 1; no <= count; ++no) {
        t.append();
        t.fieldByName("No").setAsInteger(no);
        t.fieldByName("Text").setAsString(text(no));
        // Quarters are exact in binary, so the values can be compared for equality without a
        // tolerance.
        t.fieldByName("Z").setAsFloat(no + 0.25);
        t.post();
    }
    int no = 0;
    for (t.first(); !t.eof(); t.next()) {
        ++no;
        ASSERT_EQ(t.fieldByName("No").asInteger(), no);
        ASSERT_EQ(t.fieldByName("Text").asString(), text(no));
        ASSERT_EQ(t.fieldByName("Z").asFloat(), no + 0.25);
    }
    // The checks inside the walk cannot notice one that stops early; this count does.
    EXPECT_EQ(no, count);
}

namespace {

// What a read of the points left: the values bit for bit and the cursor.
struct PointsRead {
    // Kept as bit patterns because comparing doubles would fail here both ways: a NaN is unequal
    // to itself, and -0.0 equals 0.0 although the stored bits differ.
    std::vector<std::uint64_t> bits;
    std::size_t read = 0;
    Bookmark at;
    bool bof = false;
    bool eof = false;
    friend bool operator==(const PointsRead&, const PointsRead&) = default;
};

// Takes the cursor's state at the moment of the call, so it has to be called right after the read,
// before anything moves the table.
PointsRead Bits(Dataset& t, const std::vector<double>& values, std::size_t read)
{
    PointsRead r;
    for (double v : values)
        r.bits.push_back(std::bit_cast<std::uint64_t>(v));
    r.read = read;
    r.at = t.bookmark();
    r.bof = t.bof();
    r.eof = t.eof();
    return r;
}

} // namespace

TEST_F(Tables, AReadInBulkGivesWhatTheCursorWalkGivesAndLeavesTheCursorWhereItDoes)
{
    // Reals as stored, a null, integers and a calculated field as asFloat converts them.
    pts.close();
    pts.addCalculatedField("Half", FieldType::Float);
    pts.onCalcFields = [](Dataset& t) { t.fieldByName("Half").setAsFloat(t.fieldByName("X").asFloat() / 2); };
    pts.open();
    for (int o : {1, 2, 3, 4})
        addObj(o);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Values that careless copying would alter: a sum that is not quite 0.3, a negative zero, the
    // smallest positive double, a NaN and a very large number.
    const std::vector<double> xs{0.1 + 0.2, -0.0, 4.9e-324, nan, 1e300};
    for (int p = 1; p <= 5; ++p) {
        addPoint(pts, 1, p, xs[static_cast<std::size_t>(p - 1)]);
        if (p != 3) { // Y stays null on point 3
            pts.edit();
            pts.fieldByName("Y").setAsFloat(-p * 1.1);
            pts.post();
        }
    }
    addPoint(pts, 3, 1, 7.25); // object 2 has no points, object 3 one
    // Added in reverse, so the case for object 4 shows whether the read follows the index and not
    // the order of storage.
    addPoint(pts, 4, 2, 1.0);
    addPoint(pts, 4, 1, 2.0);
    const std::vector<const gv::Field*> fields{&pts.fieldByName("X"), &pts.fieldByName("Y"),
                                               &pts.fieldByName("Point_No"), &pts.fieldByName("Half")};

    struct Case {
        const char* what;
        int object;           // 0: the points stand alone
        const char* index;    // the points' index
        bool oddPointsOnly;   // a filter
        std::size_t maxRecords;
    };
    const std::size_t all = SIZE_MAX;
    for (const Case& c : std::initializer_list<Case>{
             {"every point of a line", 1, "Obj_No;Point_No", false, all},
             {"none asked", 1, "Obj_No;Point_No", false, 0},
             {"the first", 1, "Obj_No;Point_No", false, 1},
             {"all but the last", 1, "Obj_No;Point_No", false, 4},
             {"exactly all", 1, "Obj_No;Point_No", false, 5},
             {"more than there are", 1, "Obj_No;Point_No", false, 6},
             {"an empty range", 2, "Obj_No;Point_No", false, all},
             {"a line of one point", 3, "Obj_No;Point_No", false, all},
             {"a line of one point, one asked", 3, "Obj_No;Point_No", false, 1},
             {"the last object's points", 4, "Obj_No;Point_No", false, all},
             {"filtered", 1, "Obj_No;Point_No", true, all},
             {"filtered, two asked", 1, "Obj_No;Point_No", true, 2},
             {"filtered to nothing", 3, "Obj_No;Point_No", true, all},
             {"a link that does not lead the index", 1, "Point_No", false, all},
             {"no master", 0, "Obj_No;Point_No", false, all},
             {"no master, filtered, three asked", 0, "Obj_No;Point_No", true, 3},
         }) {
        SCOPED_TRACE(c.what);
        pts.setMasterLink(c.object ? &dsObj : nullptr, "Obj_No", "Obj_No");
        pts.setIndexFieldNames(c.index);
        if (c.object) {
            ASSERT_TRUE(obj.findKey({Value(c.object)}));
        }
        pts.onFilterRecord = [&c](bool& accept, Dataset& t) {
            accept = !c.oddPointsOnly || t.fieldByName("Point_No").asInteger() % 2 == 1;
        };
        pts.setFiltered(c.oddPointsOnly);

        std::vector<double> walked;
        std::size_t n = 0;
        // Defines what the bulk read must match: records in view order and, within each, the
        // values in the order of the field list. Asked for 4 of 5 points, the cursor ends on the
        // fifth with eof false; asked for 5, it tries one step more and eof is true.
        for (pts.first(); !pts.eof() && n < c.maxRecords; pts.next(), ++n)
            for (const gv::Field* f : fields)
                walked.push_back(f->asFloat());
        const PointsRead expected = Bits(pts, walked, n);

        pts.last(); // the read starts from the first record wherever the cursor stands
        std::vector<DataChange> seen;
        const gv::ListenerId listener = pts.addListener([&](DataChange ch, gv::Field*, Dataset&) { seen.push_back(ch); });
        int scrolled = 0;
        pts.afterScroll = [&](Dataset&) { ++scrolled; };
        // A value already in the vector shows that the read appends and does not clear. It is
        // checked and taken out before the comparison.
        std::vector<double> values{42.0}; // appended to
        const std::size_t read = pts.readFloats(fields, values, c.maxRecords);
        pts.removeListener(listener);
        pts.afterScroll = nullptr;
        ASSERT_EQ(values.front(), 42.0);
        values.erase(values.begin());
        EXPECT_EQ(Bits(pts, values, read), expected);
        // However many records are read, and even when there are none, listeners get one Scroll
        // and the scroll handler runs once, where the walk reports its moves one by one.
        EXPECT_EQ(seen, std::vector<DataChange>{DataChange::Scroll});
        EXPECT_EQ(scrolled, 1);
        // Switched off before the handler is cleared, so the next case changes the link and index
        // of an unfiltered table.
        pts.setFiltered(false);
        pts.onFilterRecord = nullptr;
    }

    std::vector<double> values;
    const std::vector<const gv::Field*> objects{&obj.fieldByName("Elevation")};
    EXPECT_THROW(pts.readFloats(objects, values), DatasetError); // not the points' field
}

TEST(ScopeGuard, RunsOnEveryWayOutUnlessDismissed)
{
    int restored = 0;
    try {
        gv::ScopeGuard g([&] { ++restored; });
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    {
        gv::ScopeGuard g([&] { ++restored; });
        g.dismiss();
    }
    // The first guard ran during the exception and counted 1; the dismissed one added nothing.
    EXPECT_EQ(restored, 1);
    bool flag = false;
    {
        gv::ScopedValue set(flag, true);
        EXPECT_TRUE(flag);
    }
    EXPECT_FALSE(flag);
}

// A check of every record reads the records a filter or a master's range
// hides, and neither moves the cursor nor tells a listener.
TEST_F(Tables, StoredRecordsAreEveryRecordWhateverTheViewShows)
{
    // Added out of key order on purpose: the index shows 1, 2, 3, so the list 3, 1, 2 below can
    // come only from the order of storage.
    for (int n : {3, 1, 2})
        addObj(n, nullptr, n == 2);
    for (int n : {1, 2, 3})
        addPoint(pts, n, 1, 10.0 * n);
    obj.onFilterRecord = [](bool& accept, Dataset& t) { accept = !t.fieldByName("Proposed").asBoolean(); };
    obj.setFiltered(true);
    pts.setMasterLink(&dsObj, "Obj_No", "Obj_No");
    obj.first();
    ASSERT_EQ(obj.recordCount(), 2u);
    ASSERT_EQ(pts.recordCount(), 1u);
    const Bookmark here = obj.bookmark(), herePoint = pts.bookmark();
    int told = 0;
    // Added after the set-up moves, so the counter covers nothing but the reading of the stored
    // records.
    for (Dataset* t : {&obj, &pts})
        t->addListener([&told](DataChange, gv::Field*, Dataset&) { ++told; });

    std::vector<int> objects;
    for (const Bookmark b : obj.storedRecords())
        objects.push_back(obj.fieldByName("Obj_No").valueAt(b).integer());
    EXPECT_EQ(objects, (std::vector<int>{3, 1, 2})); // as stored
    std::vector<double> xs;
    for (const Bookmark b : pts.storedRecords())
        xs.push_back(pts.fieldByName("X").valueAt(b).real());
    // The master stands on object 1, so the view holds one point; the other two come from outside
    // its range.
    EXPECT_EQ(xs, (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(told, 0);
    EXPECT_EQ(obj.bookmark(), here);
    EXPECT_EQ(pts.bookmark(), herePoint);

    obj.close();
    EXPECT_TRUE(obj.storedRecords().empty());
}
