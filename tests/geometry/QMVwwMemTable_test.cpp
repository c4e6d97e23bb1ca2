/*
 * Checks two things: the helpers that cut and quote fields of tab-separated text, and an in-memory
 * table reached through keys, counts and lists. The splitters shorten the string they are given,
 * so the checks look at both the returned field and what is left behind. The soil tests share a
 * fixture that posts five records before each test and then moves the cursor over them. The copy
 * test sends one record out as "field position, tab, value" lines and reads those lines into a
 * second record.
 */
#include "geometry/QMVwwMemTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gv::Value;

TEST(TextFields, SplitHelpers)
{
    // The cut falls at the first separator, which is dropped. In "a\t\tb" the second tab stays in
    // front of the rest, so the next split would return an empty field. Without a separator the
    // whole text is the field and nothing is left.
    const struct {
        std::string (*split)(std::string&);
        std::string text, field, rest;
    } cases[] = {
        {SplitTab, "a\t\tb", "a", "\tb"},
        {SplitEquals, "[Header]=12", "[Header]", "12"},
        {SplitComma, "no comma", "no comma", ""},
        {SplitComma, "", "", ""},
        {SplitComma, ",x", "", "x"},
        {SplitDot, "1.2.3", "1", "2.3"},
        {SplitEquals, "a==b", "a", "=b"},
    };
    for (const auto& c : cases) {
        // The splitter changes its argument, and c.text is still needed for the failure message.
        std::string text = c.text;
        EXPECT_EQ(c.split(text), c.field) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
    std::string t = "x;y";
    EXPECT_EQ(SplitField(t, ';'), "x");
    EXPECT_EQ(t, "y");
}

TEST(TextFields, NotesEncodeAndDecode)
{
    EXPECT_EQ(EncodeNote("a\r\nb"), "\"a/nb\"");
    EXPECT_EQ(DecodeNote("\"a/nb\""), "a\r\nb");
    EXPECT_EQ(EncodeNote("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(DecodeNote(EncodeNote("say \"hi\"")), "say \"hi\"");
    EXPECT_EQ(EncodeNote(""), "\"\"");
    EXPECT_EQ(DecodeNote("\"\""), "");
    EXPECT_EQ(EncodeNote("a\rb\nc\td"), "\"a\rb\nc\td\""); // lone CR, LF and tabs pass
    // Just the CR LF pair in the middle turns into "/n"; the CR before it and the LF after it stay
    // as they are.
    EXPECT_EQ(EncodeNote("\r\r\n\n"), "\"\r/n\n\"");
    EXPECT_EQ(DecodeNote("\"path a/nb\""), "path a\r\nb"); // "/n" in a note reads as a break
    EXPECT_EQ(DecodeNote("no quote"), "");
    EXPECT_EQ(DecodeNote("\"open to the end"), "open to the end");
    EXPECT_EQ(DecodeNote("\"done\" trailing"), "done");
}

TEST(TextFields, ANoteWithATabStaysOneField)
{
    std::string line = EncodeNote("col1\tcol2") + "\tCircle2";
    // The cut skips the tab between the quotes and takes the one after the closing quote. The
    // field keeps its quotes, without which DecodeNote would return nothing.
    EXPECT_EQ(DecodeNote(SplitNoteField(line)), "col1\tcol2");
    EXPECT_EQ(line, "Circle2");
    std::string plain = "12\t34";
    EXPECT_EQ(SplitNoteField(plain), "12");
    EXPECT_EQ(plain, "34");
}

namespace {

struct SoilTable : ::testing::Test {
    TQMVwwMemTable soil{"tblMaterial"};
    SoilTable()
    {
        soil.addStringField("Description", 50);
        soil.addFloatField("SwellFactor");
        soil.addIntegerField("Material_Id");
        soil.setIndexFieldNames("Description");
        soil.open();
        // Ids follow the order of appending (Sand 0, Clay loam 1, Gravel 2, Clay 3, Topsoil 4),
        // which differs from the order of the descriptions, so a test can tell the two apart.
        int id = 0;
        for (const char* d : {"Sand", "Clay loam", "Gravel", "Clay", "Topsoil"}) {
            soil.append();
            soil.fieldByName("Description").setAsString(d);
            soil.fieldByName("SwellFactor").setAsFloat(1.1 + 0.1 * id);
            soil.fieldByName("Material_Id").setAsInteger(id++);
            soil.post();
        }
    }
};

} // namespace

TEST_F(SoilTable, FindKeyMatchesTheBeginningOfText)
{
    // Both "Clay loam" and "Clay" begin with "Cl"; the find lands on "Clay", first by description
    // though appended later.
    ASSERT_TRUE(soil.FindKey(Value("Cl")));
    EXPECT_EQ(soil.fieldByName("Description").asString(), "Clay");
    ASSERT_TRUE(soil.FindKey(Value("Gravel")));
    // A failed FindKey leaves the cursor on Gravel, whereas a failed FindPoint moves it to the
    // end.
    EXPECT_FALSE(soil.FindKey(Value("Loam")));
    EXPECT_EQ(soil.fieldByName("Description").asString(), "Gravel");
    EXPECT_THROW(soil.FindKey(std::vector<Value>{Value("Clay"), Value(1)}), gv::DatasetError);
}

TEST_F(SoilTable, FindPointLandsOnTheRecordOrPastTheEnd)
{
    gv::Field& id = soil.fieldByName("Material_Id");
    ASSERT_TRUE(soil.FindPoint(id, 2));
    EXPECT_EQ(soil.fieldByName("Description").asString(), "Gravel");
    EXPECT_FALSE(soil.FindPoint(id, 42));
    EXPECT_TRUE(soil.eof());
}

TEST_F(SoilTable, RecordCountLeavesTheCursorAlone)
{
    ASSERT_TRUE(soil.FindKey(Value("Sand")));
    EXPECT_EQ(soil.QMVRecordCount(), 5);
    EXPECT_EQ(soil.fieldByName("Description").asString(), "Sand");
    // Clay and Clay loam pass this filter, hence a count of 2 out of 5.
    soil.onFilterRecord = [](bool& accept, gv::Dataset& t) {
        accept = t.fieldByName("Description").asString().starts_with("Cl");
    };
    soil.setFiltered(true);
    EXPECT_EQ(soil.QMVRecordCount(), 2);
    soil.close();
    EXPECT_EQ(soil.QMVRecordCount(), 0);
}

TEST(QMVwwMemTable, CopyListsCarryExactValuesAndSkipOnlyTheIndexFields)
{
    TQMVwwMemTable t("tblRegion");
    t.addIntegerField("Region_No");
    // "No" is also the tail of "Region_No", the index field, so skipping by part of a name would
    // lose this value.
    t.addIntegerField("No");
    t.addFloatField("Depth");
    t.addStringField("Note", 1024);
    t.addBooleanField("Include");
    t.addCalculatedField("Elevation", gv::FieldType::Float);
    t.setIndexFieldNames("Region_No");
    t.open();
    t.append();
    t.fieldByName("Region_No").setAsInteger(1);
    t.fieldByName("No").setAsInteger(7);
    // This sum is not the double nearest to 0.3; it takes 17 digits in the list to get the same
    // value back.
    t.fieldByName("Depth").setAsFloat(0.1 + 0.2);
    t.fieldByName("Note").setAsString("tab\tinside");
    t.fieldByName("Include").setAsBoolean(true);
    t.post();

    // The old entry must be gone afterwards: CopyToList replaces the list's content.
    std::vector<std::string> list{"stale"};
    t.CopyToList(list);
    // The calculated Elevation, at position 5, has no line. A value starts after the first tab, so
    // the note's own tab survives.
    EXPECT_EQ(list, (std::vector<std::string>{"0\t1", "1\t7", "2\t0.30000000000000004", "3\ttab\tinside",
                                              "4\tTrue"}));

    t.CopyFromList(list); // browse state: nothing happens
    t.append();
    t.fieldByName("Region_No").setAsInteger(2);
    t.CopyFromList(list);
    EXPECT_EQ(t.fieldByName("Region_No").asInteger(), 2); // the index field is left alone
    EXPECT_EQ(t.fieldByName("No").asInteger(), 7);        // a field whose name is inside it is not
    EXPECT_EQ(t.fieldByName("Depth").asFloat(), 0.1 + 0.2);
    EXPECT_EQ(t.fieldByName("Note").asString(), "tab\tinside");
    EXPECT_TRUE(t.fieldByName("Include").asBoolean());
    // "x" is no position, and 9 lies beyond the last field, 5; both throw.
    EXPECT_THROW(t.CopyFromList({"x\t1"}), gv::DatasetError);
    EXPECT_THROW(t.CopyFromList({"9\t1"}), gv::DatasetError);
    t.CopyFromList({"2\t"}); // an empty value is null
    EXPECT_TRUE(t.fieldByName("Depth").isNull());
    t.post();
    EXPECT_EQ(t.QMVRecordCount(), 2);
}

TEST(QMVwwMemTable, GridSettingsAreStored)
{
    TQMVwwMemTable t;
    EXPECT_TRUE(t.ValidateWithMask());
    EXPECT_TRUE(t.ControlType().empty());
    EXPECT_TRUE(t.PictureMasks().empty());
    std::vector<std::string> lines{"Include;CheckBox;True;False"};
    t.setControlType(lines);
    lines.clear(); // the table keeps its own copy
    EXPECT_EQ(t.ControlType().size(), 1u);
    t.setLockCols(2);
    t.setIndexName("tblRegionPrimary");
    EXPECT_EQ(t.LockCols(), 2);
    EXPECT_EQ(t.IndexName(), "tblRegionPrimary");
}
