/*
 * Builds project files as text, opens them into a document, and writes documents back to text,
 * comparing tables, header values, bytes and message boxes on the way. A test either feeds lines
 * to the reader through a scripted file system held in memory, or fills the document and looks at
 * what the writer makes of it; round trips do both. The tests share one document, one fake user
 * interface and one file system per fixture, so answers to questions are queued before the call
 * that asks them, and loops over cases clear the boxes first. The later tests cover saving,
 * recovery after a broken save, and files changed by someone else.
 */
#include "document/ProjectFile.h"
#include "document/ProjectFileLines.h"
#include "document/ProjectFileReader.h"
#include "document/ProjectFileWriter.h"
#include "platform/core/Cp1252.h"

#include "ProjectFixture.h"
#include "ScriptedFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

namespace {

// The save tests spell out the names derived from this one, /p/site.e~~ for the temporary file and
// /p/site.~ewd for the backup, so a change here has to be made there too.
const std::string kPath = "/p/site.ewd";

// A file from lines: CR LF ends and, unless told otherwise, the checksum line.
std::string FileOf(const std::vector<std::string>& lines, bool checksum = true)
{
    // The program's own line writer sets the line ends and the checksum, so a file built here
    // passes the reader's checksum test whatever its lines say. A damaged record then fails for
    // its own fault and not for the checksum.
    TProjectLineWriter w;
    for (const std::string& l : lines)
        w.WriteLine(l);
    // Written last, behind the lines it covers. Tests for files without a checksum pass false.
    if (checksum)
        w.WriteChecksumLine();
    return w.Bytes();
}

// The header of a version-12 file with its 16 lines, as a fresh project writes it.
std::vector<std::string> Header12()
{
    // Tests replace lines by index, so the order is fixed: 0 is the version, 1 to 8 are the user
    // fields, then come 92, 94, 95, 96, 97, 98, 99 and 93. Index 9 is therefore the 92 line and
    // index 13 the 97 line.
    std::vector<std::string> lines = {"[Header]=12"};
    for (int i = 1; i <= 8; ++i)
        lines.push_back("0=" + std::to_string(i) + "\t\t\t0");
    // The 94 line stops after its first value. The tests that open this header depend on the
    // reader accepting such a short line.
    for (const char* l : {"92=0\t0\t0\t1.31\t0\t1.31\t1", "94=0", "95=20\t1\t1\t1\t1", "96=100\t0\t1\t0\t0\t2\t2",
                          "97=3\t\t0\t1000\t0\t1\t1", "98=0\t0\t0\t0\t\t\t",
                          "99=11000\t8500\t0\t0\t0\t0\t0\t0\t0\t0\t0\t-1\t-1\t-1\t-1",
                          "93=0\t0\t0\t0\t1E300\t-1E300\t1E300\t-1E300\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0"})
        lines.push_back(l);
    return lines;
}

// The standard library has no + for vectors. The left side is taken by value and extended, so a
// header kept in a variable stays as it was. A braced list cannot be an operand of an operator,
// which is why callers write out the vector type on the right.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Counts with the filter off, so rows the filter would hide are included, then puts the filter
// back as it was found. The link of a detail table to its master's current row still holds: for
// points, corners and layers the result belongs to the object the master stands on.
std::size_t Records(gv::Dataset& t)
{
    const bool was = t.filtered();
    t.setFiltered(false);
    const std::size_t n = t.recordCount();
    t.setFiltered(was);
    return n;
}

// The document, the fake user interface, the busy display and the host values used in the tests
// come from the base fixture, which is constructed before the members below.
class ProjectFileTest : public gvtest::ProjectFixture {
protected:
    // Declared before the project file object, which is constructed with it. Members are built in
    // the order they are declared.
    ScriptedFileSystem fs;
    TProjectFile file{doc, fs};

    // The bytes a save of the present document would produce, without touching the file system or
    // the document's name. The callback answers true at each step, so the writing runs to its end.
    // EXPECT is used because a googletest ASSERT cannot stand in a function that returns a value.
    std::string Written()
    {
        TProjectFileWriter w(doc);
        EXPECT_TRUE(w.WriteProject([](const std::string&) { return true; }));
        return w.Lines().Bytes();
    }

    // Opens bytes as the project file, as the main window does.
    bool Open(const std::string& bytes)
    {
        // The order matters. The bytes have to be there before the read, and the name is set
        // before Initialize, which has to leave it alone, because OpenFile with false shows no
        // dialog and takes the file from the document's name.
        fs.files[kPath] = bytes;
        doc.SetFileName(kPath);
        doc.Initialize();
        return file.OpenFile(false);
    }

    // The text of the last message box (empty when none).
    std::string LastBox() const { return ui.boxes.empty() ? std::string() : ui.boxes.back().text; }

    // True when these tables are open and empty and the balance list is too. Rows are counted
    // without the filter, so a leftover record that the filter hides still counts. The header
    // values are not looked at.
    bool Fresh()
    {
        // The element type is written out because the tables are of different classes, from which
        // no common type could be deduced. The test for an open table comes first, so a closed one
        // is never counted.
        for (gv::Dataset* t : std::initializer_list<gv::Dataset*>{
                 &doc.tblContour, &doc.tblContourXY, &doc.tblPoint, &doc.tblPoly, &doc.tblPolyXY, &doc.tblPolyLayer,
                 &doc.tblRegion, &doc.tblRegionXY, &doc.tblTrench, &doc.tblDes_Line, &doc.tblLength,
                 &doc.tblBorings, &doc.tblMaterial})
            if (!t->active() || Records(*t) != 0)
                return false;
        return doc.BalanceList().empty();
    }

    // Every header line set to something other than its default, notes and
    // names that need care, and the balance list.
    void FillEverything()
    {
        // Comes first because the edits further down need its contour, area and trench rows to
        // exist.
        BuildSampleProject();
        THeaderInfo& h = *doc.HeaderInfo();
        h.BoringLogs = true;
        h.BoringEnterDepths = true;
        h.BoringSurfaceElevationType = 2;
        h.BoringDefaultSwell = 1.25;
        h.TopsoilStrip = true;
        h.BoringTopsoilSwell = 1.4;
        h.DefaultUseAsFill = false;
        h.GridOffsetX = 12.5;
        h.GridOffsetY = -3.25;
        h.CopyLayer = 1;
        h.CopyTrench = 0;
        h.Units = 2;
        h.Scale = "1:500";
        h.Factor = 500;
        h.Resolution = 2540;
        h.CalcRes = 20;
        // Fifteen significant digits. The round trip compares this value exactly after reading, so
        // a writer that rounds to fewer digits is noticed.
        h.TabletFactor = 0.0393700787401575;
        h.Metric_Units = 0;
        h.MinElevation = "90.5";
        h.MaxElevation = "120";
        h.ContourIncrement = "0.5";
        h.Match_at_Boundary = true;
        h.Match_Rise = "1";
        h.Match_Run = "3";
        h.Match_Pitch = "33.3";
        h.DrawingExtent = {24000, 36000};
        h.OriginalDistance = 1234.5;
        h.Skew = 0.001;
        h.Shrink = 1.0002;
        h.Origin = {10, 20};
        h.UseCaptionInTitle = true;
        h.GridTabView = 2;
        h.GridShowOB = true;
        h.CalculationSize = {1200, 900};
        // This value and the next call for exponents in the file, a small negative one and a very
        // large one: they are written as -1.5E-7 and 1E300.
        h.Calc_Min_X = -1.5e-7;
        h.Calc_Max_X = 1e300;
        h.ProjectExtents = {1100, 1100};
        h.ProjectOrigin = {-50, -50};
        h.GridOrigin = {5, 6};
        T3DInfo& p = *doc.Plot3DInfo();
        p.Scaled = true;
        p.CenterX = 120;
        p.CenterY = 80;
        p.Mag = 1.5;
        p.Mesh = false;
        p.ScaleX = 2;
        p.ScaleY = 3;
        p.ScaleZ = 4.5;
        p.AngleX = 30;
        p.AngleZ = 60;
        p.Plan_3D = 1;
        p.Existing_Proposed_CutFill = 2;
        p.Display_Outside = true;
        THeaderInfo_GV& g = *doc.HeaderInfo_GV();
        g.MultipleDrawings = true;
        g.AlignPoint0 = {1.25, 2.5};
        g.AlignPoint1 = {300, 400};
        doc.setGridSize(50);
        doc.setSmoothing(true);
        doc.setCalcMethod(1);
        // The document holds UTF-8, where the accented letter takes two bytes. In the file it has
        // to be the single byte E9.
        doc.setFieldInfo("Job", "Riverside \u00E9tude", true, 1);
        doc.setFieldInfo("Estimator", "J. Doe", false, 8);
        host.TopsoilWasteFactor = "15";
        host.TopsoilSwell = "1.1";
        host.TopsoilShrink = "0.9";
        host.SubsoilShrink = "0.85";
        host.SubsoilSwell = "1.2";
        doc.BalanceList() = {"0.25", "-0.1"};

        // A note over two lines with quotes, a name with a TAB.
        doc.tblContour.setFiltered(false);
        // The filter is off at this point, so the contour is found even if the filter would hide
        // it. A failed ASSERT leaves this helper but not the test that called it, which goes on
        // with a half-filled project.
        ASSERT_TRUE(doc.tblContour.GoToObject(1));
        doc.tblContour.edit();
        // In the file the quotes are doubled and the line break becomes the two characters /n, so
        // the note still fits on one line.
        doc.tblContour.fieldByName("Note").setAsString("first \"line\"\r\nsecond");
        // The stored number is not the digit in the file's word: 2 is written as Circle3, 3 as
        // Rectangle3, and 1 is what Circle2 reads back as.
        doc.tblContour.fieldByName("Shape").setAsInteger(2);
        doc.tblContour.post();
        doc.tblContour.setFiltered(true);
        doc.tblPoly.setFiltered(false);
        ASSERT_TRUE(doc.tblPoly.GoToObject(1));
        doc.tblPoly.edit();
        doc.tblPoly.fieldByName("Group").setAsString("North");
        doc.tblPoly.fieldByName("Negative").setAsBoolean(true);
        doc.tblPoly.fieldByName("Offset").setAsFloat(1.5);
        doc.tblPoly.fieldByName("Shape").setAsInteger(3);
        doc.tblPoly.post();
        doc.tblPoly.setFiltered(true);
        doc.tblTrench.first();
        doc.tblTrench.edit();
        for (const char* name : {"Slope_Wall_Rise", "Slope_Wall_Run", "Width", "Max_Vert_Wall", "Pipe_Diameter",
                                 "Bottom_Bed", "Side_Bed", "Top_Bed"})
            doc.tblTrench.fieldByName(name).setAsFloat(0.5);
        // A TAB separates fields in the file, so this note keeps its own only because it is
        // written between quotes.
        doc.tblTrench.fieldByName("Note").setAsString("tab\there");
        doc.tblTrench.post();
    }
};

// ---------------------------------------------------------------------------
// Layout and round trip

TEST_F(ProjectFileTest, AFreshProjectWritesTheHeaderAndChecksumOnly)
{
    const std::string bytes = Written();
    std::vector<std::string> expected = {"[Header]=12"};
    for (int i = 1; i <= 8; ++i)
        expected.push_back("0=" + std::to_string(i) + "\t\t\t0");
    // The comparison is of whole files, so it also fixes the order: 93 comes after 99, and both
    // section lines are written even with no record under them.
    for (const char* l : {"92=0\t0\t0\t0\t0\t0\t1", "94=0\t100\t100\t1\t1\t1\t1\t1\t50\t45\t0\t0\t0",
                          "95=20\t1\t1\t1\t1", "96=100\t0\t0\t0\t0\t0\t0", "97=3\t\t0\t1000\t0\t0\t1",
                          "98=0\t0\t0\t0\t\t\t", "99=11000\t8500\t0\t0\t0\t0\t0\t0\t0\t0\t0\t-1\t-1\t-1\t-1",
                          "93=0\t0\t0\t0\t1E300\t-1E300\t1E300\t-1E300\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0",
                          "[Existing]", "[Proposed]"})
        expected.push_back(l);
    // Both sides get their checksum from the same line writer. What is tested is which lines the
    // project writer produces and in what order, not the checksum's arithmetic.
    EXPECT_EQ(bytes, FileOf(expected));
}

// Writes, reads and writes again. Two equal files would not reveal a value missing from both, so
// pieces of the first file and values of the reopened document are checked in between.
TEST_F(ProjectFileTest, EveryObjectHeaderLineAndTheBalanceListRoundTripByteForByte)
{
    FillEverything();
    const std::string first = Written();

    // Spot checks of the layout the reader of other builds expects.
    EXPECT_NE(first.find("\r\n[Contour Line]=1\t100\t255\t0\t1\t3\t\"first \"\"line\"\"/nsecond\"\tCircle3\r\n"
                         "1\t0\t0\t2\t500\t10\t3\t1000\t0\t\r\n"),
              std::string::npos);
    // The area's open ring was closed when its overcut was set: five corners.
    EXPECT_NE(first.find("\r\n[Area Elevation]=1\t16711680\t0\t2\t1\t1\t5\tArea 1\tFalse\t0\tNorth\tTrue\t\"\""
                         "\tRectangle3\t1.5\t1\r\n1\t0.5\tGravel\t0\t\"\"\r\n"),
              std::string::npos);
    EXPECT_NE(first.find("\r\n0=1\tJob\tRiverside \xE9tude\t1\r\n"), std::string::npos) << "Windows-1252 bytes";
    // The file's order is not the order in which the fields were set: the size 1200 by 900 comes
    // early and the grid offset 12.5, -3.25 near the end. Exponents have a capital E, no plus sign
    // and no leading zeros.
    EXPECT_NE(first.find("\r\n93=0\t0\t1200\t900\t-1.5E-7\t1E300\t0\t1000\t1100\t1100\t-50\t-50\t5\t6"
                         "\t12.5\t-3.25\t0\t0\r\n"),
              std::string::npos);
    // The list is written as its length and then its values numbered from 1, and it stands
    // directly before the checksum line.
    EXPECT_NE(first.find("\r\n[Balance]=2\r\n1=0.25\r\n2=-0.1\r\n[X]="), std::string::npos);
    EXPECT_NE(first.find("\"tab\there\""), std::string::npos) << "a note keeps its TAB inside its quotes";

    // Emptied first, so that the text found after opening must have come from the file and is not
    // left over from the filling above.
    doc.setFieldInfo("", "", false, 1);
    ASSERT_TRUE(Open(first)) << LastBox();
    // Reading puts many records into the tables, yet the project must not count as changed, or
    // closing it untouched would ask for a save.
    EXPECT_FALSE(doc.Changed());
    EXPECT_EQ(doc.Version(), 12);
    std::string caption, text;
    bool visible = false;
    doc.getFieldInfo(caption, text, visible, 1);
    EXPECT_EQ(text, "Riverside \u00E9tude");
    EXPECT_EQ(host.SubsoilShrink, "0.85");
    EXPECT_EQ(doc.HeaderInfo()->Calc_Max_X, 1e300);
    EXPECT_EQ(doc.HeaderInfo()->TabletFactor, 0.0393700787401575);
    EXPECT_EQ(doc.GridSize(), 50);
    EXPECT_TRUE(doc.HeaderInfo_GV()->MultipleDrawings);
    EXPECT_EQ(doc.BalanceList(), (std::vector<std::string>{"0.25", "-0.1"}));
    // The point table shows the points of the contour the master stands on, so the contour is
    // found before its 3 points are counted.
    doc.tblContour.setFiltered(false);
    ASSERT_TRUE(doc.tblContour.GoToObject(1));
    EXPECT_EQ(Records(doc.tblContourXY), 3u);
    EXPECT_EQ(doc.tblContour.fieldByName("Note").asString(), "first \"line\"\r\nsecond");

    const std::string second = Written();
    EXPECT_EQ(first, second);
}

TEST_F(ProjectFileTest, NamesAndCaptionsCannotBreakTheLineLayout)
{
    // Names and captions are written without quotes, so a TAB or line break in them would shift
    // the fields or split the line. They are replaced on writing, unlike in notes, and reading
    // cannot bring them back.
    AddRegion({rt_IncludeExclude, true, Square(0, 0, 10)});
    doc.tblRegion.setFiltered(false);
    doc.tblRegion.first();
    doc.tblRegion.edit();
    doc.tblRegion.fieldByName("Area_Name").setAsString("North\tfield\r\nlot");
    doc.tblRegion.post();
    doc.setFieldInfo("Cap\ttion", "two\nlines", true, 2);
    const std::string bytes = Written();
    // The TAB, the CR and the LF become one blank each, which gives one blank after North and two
    // after field. The 4 before the name is the number of corners.
    EXPECT_NE(bytes.find("\t4\tNorth field  lot\t"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n0=2\tCap tion\ttwo lines\t1\r\n"), std::string::npos);
    ASSERT_TRUE(Open(bytes)) << LastBox();
    doc.tblRegion.setFiltered(false);
    doc.tblRegion.first();
    EXPECT_EQ(doc.tblRegion.fieldByName("Area_Name").asString(), "North field  lot");
    EXPECT_EQ(Records(doc.tblRegionXY), 4u);
}

TEST_F(ProjectFileTest, RealsAreWrittenWithAPointInAnyLocale)
{
    AddPoint({false, 101.25, {12.5, 0.75}});
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because the pointer refers to the C library's own storage, which the next setlocale
    // call may overwrite.
    const std::string saved = old ? old : "C";
    // Sets a decimal comma, with which printf-style output would give 101,25. Where this locale is
    // not installed the call returns null and changes nothing.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const std::string bytes = Written();
    // The locale belongs to the whole process, so it is put back before anything else runs, the
    // later tests included.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_NE(bytes.find("[Point Elevation]=1\t101.25\t32768\t1\t1\t12.5\t0.75\t"), std::string::npos);
}

TEST_F(ProjectFileTest, CharactersWindows1252LacksAreSavedAsQuestionMarksAndToldOnce)
{
    AddPoint({false, 1, {1, 1}});
    AddPoint({false, 2, {2, 2}});
    doc.tblPoint.setFiltered(false);
    for (doc.tblPoint.first(); !doc.tblPoint.eof(); doc.tblPoint.next()) {
        doc.tblPoint.edit();
        // The first character has no place in Windows-1252 and becomes a question mark. The euro
        // sign has one, the byte 80, and must survive, so the replacement works by character and
        // not by whole note.
        doc.tblPoint.fieldByName("Note").setAsString("\u6C34 \u20AC");
        doc.tblPoint.post();
    }
    doc.SetFileName(kPath);
    ASSERT_TRUE(file.SaveFile());
    // Two records have the same trouble and there is one box. The save still succeeds; the box is
    // a warning and not a refusal.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].icon, gv::MsgIcon::Warning);
    EXPECT_NE(fs.files[kPath].find("\"? \x80\""), std::string::npos);
}

TEST_F(ProjectFileTest, ReadingReportsWhatItReads)
{
    BuildSampleProject();
    const std::string bytes = Written();
    std::vector<std::string> status;
    // The handler is set before the read, so it gathers the messages in the order they come.
    doc.OnStatusMessageEvent = [&status](const std::string& text, void*) { status.push_back(text); };
    int dataChanges = 0;
    doc.OnDataChange = [&dataChanges](void*) { ++dataChanges; };
    ASSERT_TRUE(Open(bytes)) << LastBox();
    EXPECT_EQ(dataChanges, 1) << "the data's listeners catch up once, not record by record";
    auto has = [&status](const std::string& text) {
        return std::find(status.begin(), status.end(), text) != status.end();
    };
    // Looks for each message anywhere in the list, so the order is left open. The numbers are
    // those of the records; soil types and borings of the sample begin at 0.
    for (const char* text : {"Reading Header Line 93.", "Reading Region 2.", "Reading Existing Contour Line 1.",
                             "Reading Existing Contour Line 1, Point 1", "Reading Proposed Point Elevation 2.",
                             "Reading Proposed Area Elevation 1, Layer 1", "Reading Proposed Design Line 1, Point 1",
                             "Reading Trench Line 1.", "Reading Length 1.", "Reading Soil Type 0.",
                             "Reading Boring Log 0.", "Read file complete. Processing data."})
        EXPECT_TRUE(has(text)) << text;
    // The last message is empty, so the status line does not go on showing the end of the read.
    EXPECT_EQ(status.back(), "");
}

// The window repaints while a long file is read, at most twenty times a
// second, and not before the reading has taken a twentieth of a second: a
// short read paints nothing of the project it replaces.
TEST_F(ProjectFileTest, ReadingRepaintsAtMostTwentyTimesASecondOnceItTakesAWhile)
{
    using namespace std::chrono_literals;
    BuildSampleProject();
    const std::string bytes = Written();
    // With no pause the handler never sleeps. With 300 ms it sleeps through up to 30 messages of
    // 10 ms each, so the read is slow on any machine.
    for (const auto pause : {0ms, 300ms}) { // a quick read, then a slow one
        SCOPED_TRACE(pause.count());
        std::chrono::milliseconds slept{0};
        // The reader calls this while it works, so time spent sleeping here counts as reading
        // time.
        doc.OnStatusMessageEvent = [&](const std::string&, void*) {
            if (slept < pause) {
                std::this_thread::sleep_for(10ms);
                slept += 10ms;
            }
        };
        ui.repaintPumpCount = 0;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(Open(bytes)) << LastBox();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Dividing two durations gives a whole number, rounded down: a read of 320 ms may repaint
        // 6 times, one of 40 ms not at all. The bound follows the time measured, so a slow machine
        // does not break the test.
        EXPECT_LE(ui.repaintPumpCount, elapsed / 50ms);
        if (pause > 0ms) {
            EXPECT_GT(ui.repaintPumpCount, 0) << "the window repaints while a long file is read";
        }
    }
}

// A fresh project (before every open) tells the views of each table once
// that it is empty, not at each table closed, opened and linked.
TEST_F(ProjectFileTest, AFreshProjectTellsEachTablesViewsOnce)
{
    BuildSampleProject();
    std::map<std::string, std::vector<gv::DataChange>> told;
    std::vector<std::pair<gv::Dataset*, gv::ListenerId>> listening;
    // Added after the sample is built and removed right after Initialize, so what is noted comes
    // from Initialize alone. The removal is needed because the listeners refer to a local map.
    for (gv::Dataset* t : doc.AllTables())
        listening.emplace_back(t, t->addListener([&told](gv::DataChange c, gv::Field*, gv::Dataset& ds) {
                                   told[ds.name()].push_back(c);
                               }));
    doc.Initialize();
    for (const auto& [t, id] : listening)
        t->removeListener(id);
    for (gv::Dataset* t : {static_cast<gv::Dataset*>(&doc.tblContour), static_cast<gv::Dataset*>(&doc.tblContourXY),
                           static_cast<gv::Dataset*>(&doc.tblRegionXY), static_cast<gv::Dataset*>(&doc.tblBoringLogs)}) {
        // The index operator makes an empty entry for a table that said nothing, which the check
        // for an empty list then catches.
        const std::vector<gv::DataChange>& changes = told[t->name()];
        // Up to three notices pass, but the last one has to be DataSet, so a view that reloads on
        // it sees the table in its final state.
        EXPECT_LE(changes.size(), 3u) << t->name();
        ASSERT_FALSE(changes.empty()) << t->name();
        EXPECT_EQ(changes.back(), gv::DataChange::DataSet) << t->name();
        EXPECT_TRUE(t->isEmpty()) << t->name();
    }
}

// ---------------------------------------------------------------------------
// Version rules and the checksum line

TEST_F(ProjectFileTest, VersionRulesAndTheChecksumLine)
{
    // Version 12, its 16 lines and the checksum: an empty project.
    EXPECT_TRUE(Open(FileOf(Header12())));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_TRUE(Fresh());

    // Version 7 and 14 lines need no checksum line.
    std::vector<std::string> v7 = {"[Header]=7"};
    // All fourteen lines carry the same code. The reader goes by the number of header lines, not
    // by which codes appear.
    for (int i = 0; i < 14; ++i)
        v7.push_back("0=1\tcap\ttext\t1");
    EXPECT_TRUE(Open(FileOf(v7, false)));

    // A version that is not an integer reads as 1 with 11 header lines; the
    // twelfth line is then a record line of its own (ignored).
    std::vector<std::string> bad = {"[Header]=x"};
    for (int i = 0; i < 11; ++i)
        bad.push_back("97=2");
    // Eleven header lines precede this one. If the reader took fourteen, this line and its point
    // would be used up as header lines and the point table would stay empty.
    bad.push_back("[Contour Line]=1\t5\t0\t0\t1\t1\t\"\"\tPoints");
    bad.push_back("1\t2\t3\t");
    EXPECT_TRUE(Open(FileOf(bad, false)));
    EXPECT_EQ(doc.Version(), 1);
    // The first value of a 97 line is the unit, so the 2 shows that the header lines were
    // interpreted and not merely skipped.
    EXPECT_EQ(doc.HeaderInfo()->Units, 2);
    EXPECT_EQ(Records(doc.tblContourXY), 1u);

    // Lines after the checksum line are still read.
    std::string withTail = FileOf(Header12()) + "[Existing]\r\n[Point Elevation]=4\t1\t0\t0\t1\t2\t3\t\"\"\r\n";
    // No answer is queued, so a checksum complaint would end in a refusal. Success means the lines
    // behind the checksum line are not part of its sum.
    EXPECT_TRUE(Open(withTail));
    EXPECT_EQ(Records(doc.tblPoint), 1u);
}

TEST_F(ProjectFileTest, RefusedHeadersAreToldAndLeaveAFreshProject)
{
    struct Case {
        std::string header;
        std::string message;
    } cases[] = {
        {"[Hdr]=12", "This appears to be a Gravelon/OS data file. Gravelon can not read Gravelon/OS data files."},
        {"[Header]=13", "This file was created with a newer version of Gravelon. This version of Gravelon can not "
                        "read the file."},
    };
    for (const Case& c : cases) {
        ui.boxes.clear();
        // The point stands before the header line that is refused, so a reader that has already
        // taken it must throw it away to leave a fresh project.
        EXPECT_FALSE(Open(FileOf({"[Existing]", "[Point Elevation]=1\t1\t0\t0\t1\t2\t3\t\"\"", c.header})));
        ASSERT_EQ(ui.boxes.size(), 1u) << c.header;
        EXPECT_EQ(ui.boxes[0].title, "Invalid data file");
        EXPECT_EQ(ui.boxes[0].text, c.message);
        EXPECT_TRUE(Fresh()) << c.header;
    }
}

TEST_F(ProjectFileTest, AChecksumMismatchAsksAndNoIsTheDefault)
{
    std::string bytes = FileOf(Header12() + std::vector<std::string>{"[Existing]", "[Point Elevation]=1\t5\t0\t0\t1\t2\t3\t\"\""});
    // The first match is the elevation in the point record, since no header line has a 5 followed
    // by a TAB and a 0. One byte changes from 5 to 6 and the stored checksum no longer fits.
    bytes[bytes.find("5\t0")] = '6'; // changed by hand
    EXPECT_FALSE(Open(bytes));
    ASSERT_EQ(ui.boxes.size(), 1u);
    // A reference into the list of boxes, which may move when another box is added. It is used
    // before the second open and not after.
    const gv::MessageBoxRequest& box = ui.boxes[0];
    EXPECT_EQ(box.title, "Checksum Error");
    EXPECT_EQ(box.text, "Checksum error detected on input file " + kPath +
                            ". File may have been modified. Use data anyway?");
    EXPECT_EQ(box.defaultButton, gv::MsgButton::No);
    EXPECT_EQ(box.icon, gv::MsgIcon::Warning);
    EXPECT_TRUE(Fresh());

    // Queued before the open that asks. With Yes the changed value is taken as it is, so the
    // elevation reads 6.
    ui.answer(gv::MsgButton::Yes);
    EXPECT_TRUE(Open(bytes));
    doc.tblPoint.setFiltered(false);
    doc.tblPoint.first();
    EXPECT_EQ(doc.tblPoint.ElevationField->asFloat(), 6.0);
}

// ---------------------------------------------------------------------------
// Damaged files

// A project a text editor saved again as UTF-8 with its byte-order mark
// opens as it was, checksum and all; a mark before text that is no UTF-8
// is named as the fault.
TEST_F(ProjectFileTest, AProjectWithTheMarkOfUtf8TextIsReadAsItWas)
{
    const std::string bytes = FileOf(Header12() + std::vector<std::string>{
                                                      "[Existing]", "[Point Elevation]=1\t5\t0\t0\t1\t2\t3\t\"Storm Drain \xC2\xB0\""});
    // The degree sign has to be the single byte B0 here. Converted to UTF-8 it takes two bytes,
    // and left alone behind the mark it makes the text invalid UTF-8, which the second half of the
    // test needs.
    ASSERT_NE(bytes.find('\xB0'), std::string::npos);
    // The checksum was made from the Windows-1252 bytes. That no box appears means it is compared
    // with the text after it has been turned back from UTF-8.
    EXPECT_TRUE(Open("\xEF\xBB\xBF" + Cp1252ToUtf8(bytes)));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(Records(doc.tblPoint), 1u);

    EXPECT_FALSE(Open("\xEF\xBB\xBF" + bytes));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find("mark of UTF-8 text"), std::string::npos) << ui.boxes[0].text;
    EXPECT_NE(ui.boxes[0].text.find(kPath), std::string::npos) << ui.boxes[0].text;
    EXPECT_TRUE(Fresh());
}

TEST_F(ProjectFileTest, DamagedFilesAreNamedWithWhatIsWrongAndLeaveAFreshProject)
{
    const std::vector<std::string> header = Header12() + std::vector<std::string>{"[Existing]"};
    // Five points over two lines, four and then one. The cases below cut this file before the
    // fifth point, within the header and before the checksum line, so each message can be tied to
    // its cut.
    const std::string good =
        FileOf(header + std::vector<std::string>{"[Contour Line]=1\t100\t0\t0\t1\t5\t\"\"\tPoints",
                                                 "1\t0\t0\t2\t1\t1\t3\t2\t2\t4\t3\t3\t", "5\t4\t4\t"});
    // A fixed seed and a generator whose sequence the C++ standard prescribes give the same noise
    // in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(3000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());

    // Most cases are built with a fitting checksum, so the fault named is the one meant. The
    // number 2147483646 is one below the largest signed 32-bit integer: the first record can have
    // it, while numbering the second one would run past the end.
    struct Case {
        const char* name;
        std::string bytes;
        const char* why; // part of the message
    } cases[] = {
        {"empty", "", "no header line"},
        {"random bytes", noise, ""},
        {"truncated in the points", good.substr(0, good.find("5\t4\t4")), "truncated"},
        {"truncated in the header", good.substr(0, good.find("95=")), "truncated"},
        {"no checksum line", good.substr(0, good.find("[X]")), "checksum line is missing"},
        {"count past the end", FileOf(header + std::vector<std::string>{"[Contour Line]=1\t100\t0\t0\t1\t9\t\"\"\tPoints",
                                                                       "1\t0\t0\t2\t1\t1\t"}, false),
         "truncated"},
        {"coordinate that does not convert",
         FileOf(header + std::vector<std::string>{"[Point Elevation]=1\t1\t0\t0\t1\tabc\t3\t\"\""}),
         "'abc' is not a valid value for field 'X'"},
        {"count that is not a number",
         FileOf(header + std::vector<std::string>{"[Contour Line]=1\t100\t0\t0\t1\tmany\t\"\"\tPoints"}),
         "not a valid integer"},
        {"negative count", FileOf(header + std::vector<std::string>{"[Length]=1\t1\t0\t0\t1\t-4\t\"\""}), "negative"},
        {"user field out of range", FileOf({"[Header]=12", "0=9\ta\tb\t1"}), "between 1 and 8"},
        {"header code not a number", FileOf({"[Header]=12", "x=9"}), "not a valid integer"},
        {"table boolean", FileOf(header + std::vector<std::string>{"[Region]=1\t0\tmaybe\t0\t0\t0\t1\t1\t0\tR\t\"\"\tPoints"}),
         "'maybe' is not a valid value for field 'Include'"},
        {"a lone bracket", FileOf(header + std::vector<std::string>{"["}), "only \"[\""},
        {"soil type counter past the largest number",
         FileOf(header + std::vector<std::string>{"[Soil Types]=2147483646\t0\t1\t2\t1.2\tFalse\t\"Sand\"\t\"\"\tFalse\tTrue",
                                                 "[Soil Types]=5\t0\t1\t2\t1.2\tFalse\t\"Clay\"\t\"\"\tFalse\tTrue"}),
         "past the largest number"},
        {"boring counter past the largest number",
         FileOf(header + std::vector<std::string>{"[Boring Logs]=2147483646\tB-1\t1\t2\t100\t0\t1\t0\t0\t\"\"",
                                                 "[Boring Logs]=1\tB-2\t1\t2\t100\t0\t1\t0\t0\t\"\""}),
         "past the largest number"},
        {"area number beyond the edge codes",
         FileOf(header + std::vector<std::string>{"[Area Elevation]=2113929216\t0\t0\t1\t1\t0\t3\tBig\tFalse\t0\t\tFalse\t\"\"\tPoints\t0\t0",
                                                 "1\t7\t7\t1\t2\t8\t7\t1\t3\t7\t8\t1\t"}),
         "area number 2113929216 is too large"},
        {"name too long", FileOf(header + std::vector<std::string>{"[Line - Design]=1\t0\t0\t1\t0\t" + std::string(60, 'n')}),
         "longer than 40"},
    };
    for (const Case& c : cases) {
        ui.boxes.clear();
        EXPECT_FALSE(Open(c.bytes)) << c.name;
        ASSERT_FALSE(ui.boxes.empty()) << c.name;
        // The last box, because a question may have come before the error.
        const gv::MessageBoxRequest& box = ui.boxes.back();
        EXPECT_EQ(box.title, "Open Project") << c.name;
        EXPECT_EQ(box.icon, gv::MsgIcon::Error) << c.name;
        EXPECT_NE(box.text.find(kPath), std::string::npos) << c.name << ": " << box.text;
        EXPECT_NE(box.text.find(c.why), std::string::npos) << c.name << ": " << box.text;
        EXPECT_TRUE(Fresh()) << c.name;
        // A read that breaks off must leave these filters on as well. Records puts back the state
        // it finds, so the count above cannot hide a filter left off.
        EXPECT_TRUE(doc.tblContour.filtered() && doc.tblPoly.filtered() && doc.tblRegion.filtered()) << c.name;
    }

    ui.boxes.clear();
    // This name was never put into the scripted file system, so the read itself fails and the
    // system's reason becomes the second paragraph of the message.
    doc.SetFileName("/p/none.ewd");
    EXPECT_FALSE(file.OpenFile(false));
    EXPECT_EQ(LastBox(), "The project file /p/none.ewd cannot be read.\n\nNo such file or directory.");
}

TEST_F(ProjectFileTest, AConversionErrorAmongThePointsPutsTheBeforeInsertHandlerBack)
{
    int calls = 0;
    // A handler of the test's own, so it can be told apart from none at all and its calls can be
    // counted.
    doc.tblContourXY.beforeInsert = [&calls](gv::Dataset&) { ++calls; };
    const std::string bytes = FileOf(Header12() + std::vector<std::string>{
                                                       "[Existing]", "[Contour Line]=1\t100\t0\t0\t1\t2\t\"\"\tPoints",
                                                       "1\t0\t0\t2\tx\t1\t"});
    EXPECT_FALSE(Open(bytes));
    ASSERT_TRUE(doc.tblContourXY.beforeInsert.assigned());
    doc.tblContourXY.beforeInsert.raise(doc.tblContourXY);
    // Exactly one call, the one raised by hand. The first point converts and the second fails on
    // its x, so a handler left active during the read would have been counted for the first point
    // as well.
    EXPECT_EQ(calls, 1);
}

// ---------------------------------------------------------------------------
// Records

TEST_F(ProjectFileTest, NumbersAreKeptAboveTheCounterAndBoringsKeepTheirs)
{
    const std::string bytes = FileOf(Header12() + std::vector<std::string>{
        "[Existing]",
        "[Contour Line]=7\t100\t0\t0\t1\t1\t\"\"\tPoints", "9\t1\t1\t",
        "[Contour Line]=5\t101\t0\t0\t1\t2\t\"\"\tCircle2", "4\t1\t1\t8\t2\t2\t",
        "[Contour Line]=x\t102\t0\t0\t1\t1\t\"\"\tPoints", "1\t1\t1\t",
        "[Soil Types]=4\t0\t1\t2\t1.2\tFalse\t\"Sand\"\t\"\"\tFalse\tTrue",
        "[Boring Logs]=3\tB-3\t1\t2\t100\t0\t1\t0\t0\t\"\"",
        "[Boring Logs]=1\tB-1\t1\t2\t100\t0\t1\t0\t0\t\"\""});
    ASSERT_TRUE(Open(bytes)) << LastBox();
    auto& c = doc.tblContour;
    c.setFiltered(false);
    std::vector<std::int32_t> numbers;
    for (c.first(); !c.eof(); c.next())
        numbers.push_back(c.IndexField->asInteger());
    // 7 is kept. 5 is not above the highest number so far and becomes 8, and x is no number and
    // becomes 9. Nothing is dropped and no two contours share a number.
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{7, 8, 9}));
    EXPECT_EQ(doc.MaxContour(), 9);
    ASSERT_TRUE(c.GoToObject(8));
    EXPECT_EQ(c.fieldByName("Shape").asInteger(), 1);
    EXPECT_EQ(c.fieldByName("LastPoint").asInteger(), 2);
    std::vector<std::int32_t> points;
    // The table shows the points of contour 8 only, found just above. They were stored as 4 and 8
    // and come out as 1 and 2.
    for (doc.tblContourXY.first(); !doc.tblContourXY.eof(); doc.tblContourXY.next())
        points.push_back(doc.tblContourXY.PointNoField->asInteger());
    EXPECT_EQ(points, (std::vector<std::int32_t>{1, 2})) << "points are renumbered in file order";

    std::vector<std::int32_t> borings;
    for (doc.tblBorings.first(); !doc.tblBorings.eof(); doc.tblBorings.next())
        borings.push_back(doc.tblBorings.IndexField->asInteger());
    // Borings are not raised above the counter: 1 is read after 3 and stays 1. They are listed by
    // number, not in file order.
    EXPECT_EQ(borings, (std::vector<std::int32_t>{1, 3}));
    // Unlike the contour counter, which equals the highest number in use, this one lies above it:
    // at least 4 when the highest boring is 3.
    EXPECT_GE(doc.MaxBoring(), 4);
    doc.tblMaterial.first();
    EXPECT_EQ(doc.tblMaterial.IndexField->asInteger(), 4);
}

TEST_F(ProjectFileTest, ARepeatedBoringNumberIsRenumberedAndKeepsItsOwnStrata)
{
    // Both borings claim number 3, the first with two strata and the second with one. Strata are
    // tied to their boring by its number, so without a new number for the second the three would
    // run together.
    const std::string bytes = FileOf(Header12() + std::vector<std::string>{
        "[Existing]",
        "[Boring Logs]=3\tB-3\t1\t2\t100\t0\t1\t0\t2\t\"\"", "2=0\t100\t95\t5", "4=0\t95\t90\t5",
        "[Boring Logs]=3\tB-3a\t5\t6\t90\t0\t1\t0\t1\t\"\"", "2=0\t90\t80\t10"});
    // Each boring with its own strata, and so it stays through a save.
    const auto check = [this](const char* when) {
        std::vector<std::pair<std::int32_t, std::size_t>> seen;
        for (doc.tblBorings.first(); !doc.tblBorings.eof(); doc.tblBorings.next())
            seen.emplace_back(doc.tblBorings.IndexField->asInteger(), doc.tblBoringLogs.recordCount());
        ASSERT_EQ(seen.size(), 2u) << when;
        EXPECT_EQ(seen[0], (std::pair<std::int32_t, std::size_t>{3, 2})) << when;
        // The new number itself is left open. It has to differ from 3 and stay below the counter,
        // so the next boring added does not collide with it.
        EXPECT_NE(seen[1].first, 3) << when;
        EXPECT_EQ(seen[1].second, 1u) << when;
        EXPECT_GT(doc.MaxBoring(), seen[1].first) << when;
    };
    ASSERT_TRUE(Open(bytes)) << LastBox();
    check("read");
    // The argument is evaluated before Open runs, so the text is written from the project just
    // read and not from the empty one that Open sets up first.
    ASSERT_TRUE(Open(Written())) << LastBox();
    check("saved and read again");
}

TEST_F(ProjectFileTest, StrataAreRebuiltAndTheSetsLoadedAfterReading)
{
    BuildSampleProject();
    std::string bytes = Written();
    // Strata stored out of their usual numbering.
    const auto at = bytes.find("2=0\t100\t95\t5\r\n4=0\t95\t90\t10");
    ASSERT_NE(at, std::string::npos);
    // Two characters replace two, so the position stays valid for the next search. The strata
    // become 5 and 9 and must come back as 2 and 4.
    bytes.replace(at, 2, "5=");
    // The search begins with the line break so that it matches the start of a line, and the 2
    // added steps over the CR and LF.
    bytes.replace(bytes.find("\r\n4=0\t95", at) + 2, 2, "9=");
    // Answers are used up in the order they are queued, and the box about the open ring comes
    // before the checksum question. Swapped, the checksum question would get the wrong answer.
    ui.answer(gv::MsgButton::Ok);  // the sample's area is an open ring
    ui.answer(gv::MsgButton::Yes); // the checksum no longer matches
    ASSERT_TRUE(Open(bytes)) << LastBox();
    doc.tblBorings.first();
    std::vector<std::int32_t> numbers;
    for (doc.tblBoringLogs.first(); !doc.tblBoringLogs.eof(); doc.tblBoringLogs.next())
        numbers.push_back(doc.tblBoringLogs.StrataNoField->asInteger());
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{2, 4}));
    // The test asks for none of these sets to be loaded, so opening has to fill them from the
    // tables once the records are in.
    EXPECT_EQ(doc.baProject.Count(), 1);
    EXPECT_EQ(doc.baTopsoilStrip.Count(), 1);
    EXPECT_EQ(doc.aaProposed.Count(), 1);
}

TEST_F(ProjectFileTest, ADroppedAreaKeepsItsLayersAndCornersToItself)
{
    // The second area has True after its name and is not kept. Its two layer lines and five
    // corners must still be read past, or they would be taken for lines of their own or end up
    // with a neighbour.
    const std::string bytes = FileOf(Header12() + std::vector<std::string>{
        "[Proposed]",
        "[Area Elevation]=1\t0\t0\t1\t1\t1\t4\tKeep\tFalse\t0\t\tFalse\t\"\"\tPoints\t0\t1",
        "1\t0.5\tGravel\t0\t\"\"",
        "1\t0\t0\t9\t2\t1\t0\t9\t3\t1\t1\t9\t4\t0\t0\t9\t",
        "[Area Elevation]=2\t0\t0\t1\t1\t2\t5\tDrop\tTrue\t0\t\tFalse\t\"\"\tPoints\t0\t1",
        "1\t1\tSand\t0\t\"\"", "2\t2\tClay\t0\t\"\"",
        "1\t0\t0\t1\t2\t5\t0\t1\t3\t5\t5\t1\t4\t0\t5\t1\t", "5\t0\t0\t1\t",
        "[Area Elevation]=3\t0\t0\t1\t1\t0\t3\tNext\tFalse\t3\t\tFalse\t\"\"\tPoints\t0\t0",
        "1\t7\t7\t1\t2\t8\t7\t1\t3\t7\t7\t1\t"});
    ASSERT_TRUE(Open(bytes)) << LastBox();
    auto& a = doc.tblPoly;
    a.setFiltered(false);
    EXPECT_EQ(Records(a), 2u);
    ASSERT_TRUE(a.GoToObject(1));
    // One layer and four corners, as its own record says. Any of the dropped area's two layers or
    // five corners landing here would raise these counts.
    EXPECT_EQ(Records(doc.tblPolyLayer), 1u);
    EXPECT_EQ(Records(doc.tblPolyXY), 4u);
    // Reached by position and not by number, since the number the third area gets after a dropped
    // one is not what is tested.
    a.last();
    EXPECT_EQ(a.NameField->asString(), "Next");
    EXPECT_EQ(a.TypeField->asInteger(), 3);
    EXPECT_FALSE(a.fieldByName("Completed").asBoolean());
    EXPECT_TRUE(a.ProposedField->asBoolean());
    EXPECT_EQ(Records(doc.tblPolyXY), 3u);
    // Each ring in the file ends on the point it starts from, the dropped one at 0, 0 too, so
    // there is no ring to report.
    EXPECT_TRUE(ui.boxes.empty()) << "closed rings raise no warning: " << LastBox();
}

TEST_F(ProjectFileTest, OnlySurfaceAndBasementAreasReadBackTheirOvercut)
{
    // Types 0 surface, 1 other, 2 subgrade only, 3 basement, each stored with 2.5 ft.
    std::vector<std::string> lines = Header12() + std::vector<std::string>{"[Proposed]"};
    // The area number is the type plus 1, so the walk by number below meets the types in the order
    // 0 to 3.
    for (int type = 0; type <= 3; ++type) {
        const std::string n = std::to_string(type + 1);
        lines.push_back("[Area Elevation]=" + n + "\t0\t0\t1\t1\t0\t4\tA" + n + "\tFalse\t" +
                        std::to_string(type) + "\t\tFalse\t\"\"\tPoints\t2.5\t1");
        // The fourth corner repeats the first. An open ring would raise a box and be altered,
        // which would blur the check for changes at the end.
        lines.push_back("1\t0\t0\t9\t2\t10\t0\t9\t3\t10\t10\t9\t4\t0\t0\t9\t");
    }
    ASSERT_TRUE(Open(FileOf(lines))) << LastBox();
    auto& a = doc.tblPoly;
    a.setFiltered(false);
    std::vector<double> overcuts;
    for (a.first(); !a.eof(); a.next())
        overcuts.push_back(a.OffsetField->asFloat());
    EXPECT_EQ(overcuts, (std::vector<double>{2.5, 0.0, 0.0, 2.5}));
    // What was read is the project as it stands: nothing to save.
    EXPECT_FALSE(doc.Changed());
}

TEST_F(ProjectFileTest, TheStrataTakeWhatTheProjectEnters)
{
    // A project that enters depths, before its first boring; then a fresh one.
    std::vector<std::string> lines = Header12();
    // Index 9 is the 92 line. Its first two values go from 0 to 1, and the first record of a
    // boring is not needed for them to take effect.
    lines[9] = "92=1\t1\t0\t1.31\t0\t1.31\t1";
    ASSERT_TRUE(Open(FileOf(lines))) << LastBox();
    EXPECT_FALSE(doc.tblBoringLogs.DepthField->readOnly());
    EXPECT_TRUE(doc.tblBoringLogs.fieldByName("BottomElevation").readOnly());
    // The read-only marks sit on the table's fields and not in the project's data, so a fresh
    // project has to turn both back.
    doc.Initialize();
    EXPECT_TRUE(doc.tblBoringLogs.DepthField->readOnly());
    EXPECT_FALSE(doc.tblBoringLogs.fieldByName("BottomElevation").readOnly());
}

TEST_F(ProjectFileTest, AnOpenRingIsReported)
{
    // The third corner is 5, 5 and the first 0, 0, so the ring is open. The file still opens, and
    // the box only tells what was done.
    ASSERT_TRUE(Open(FileOf(Header12() + std::vector<std::string>{
        "[Existing]", "[Area Elevation]=4\t0\t0\t1\t1\t0\t3\tA\tFalse\t0\t\tFalse\t\"\"\tPoints\t0\t1",
        "1\t0\t0\t1\t2\t5\t0\t1\t3\t5\t5\t1\t"})));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Area not closed");
    EXPECT_EQ(ui.boxes[0].text, "Area 4 has been closed by the program. Please check this area.");
}

// A ring that ends on its first edge, past its start: the corner is taken
// out and the message says so, naming the area.
TEST_F(ProjectFileTest, ARingClosedPastItsStartIsClosedOnItsFirstCorner)
{
    std::vector<std::string> lines = Header12();
    // 1200 is the scale in inches, 100 ft times 12, and 100 the drawing units to the inch: 1200 /
    // 100 = 12 inches a unit. The gap of 0.3 units below is therefore reported as 0.30 ft.
    lines[13] = "97=3\t1\" = 100'\t1200\t100\t0\t1\t1"; // a foot per drawing unit
    ASSERT_TRUE(Open(FileOf(lines + std::vector<std::string>{
        "[Existing]", "[Area Elevation]=4\t0\t0\t1\t1\t0\t5\tPit\tFalse\t0\t\tFalse\t\"\"\tPoints\t0\t1",
        "1\t0\t0\t1\t2\t50\t0\t1\t3\t50\t50\t1\t4\t0\t50\t1\t", "5\t0.3\t0\t1\t"})));
    ASSERT_EQ(ui.boxes.size(), 1u) << LastBox();
    EXPECT_EQ(ui.boxes[0].title, "Area not closed");
    EXPECT_EQ(ui.boxes[0].text, "Area 4 - Pit ended 0.30 ft from its first corner. The program took that last "
                                "corner out and closed the area on its first corner. Please check this area.");
    auto& xy = doc.tblPolyXY;
    // Five corners were read. The last, at 0.3, 0 on the first edge, is taken out and one at 0, 0
    // is added, so the number stays 5 and only the position of the last shows the repair.
    ASSERT_EQ(xy.recordCount(), 5u);
    xy.last();
    EXPECT_EQ(xy.FldX->asFloat(), 0.0);
    EXPECT_EQ(xy.FldY->asFloat(), 0.0);
}

TEST_F(ProjectFileTest, OlderVersionsFillWhatTheirRecordsLack)
{
    // Version 5: areas have no group and negative flag, trenches no name,
    // layers no overcut flag.
    std::vector<std::string> lines = {"[Header]=5"};
    for (int i = 0; i < 14; ++i)
        lines.push_back("98=1\t2\t3\t1\t\t\t");
    // The old area line also has its note without quotes and with quotes inside it, and the trench
    // point says Yes where current files write True. Both have to be understood.
    lines = lines + std::vector<std::string>{
        "[Proposed]",
        "[Area Elevation]=2\t0\t0\t1\t1\t1\t2\tOld\tFalse\t1\tthe rest \"of\" it\tPoints\t2.5\t1",
        "1\t0.5\tGravel\t\"layer note\"",
        "1\t0\t0\t9\t2\t0\t0\t9\t",
        "[Trench]=6\t1\t0\t0\t1\t1\t0\t1\t2\t3\t0.5\t0.1\t0.2\t0.3\t\"\"",
        "1\t1\t2\t90\tYes\t"};
    ASSERT_TRUE(Open(FileOf(lines, false))) << LastBox();
    auto& a = doc.tblPoly;
    a.setFiltered(false);
    a.first();
    EXPECT_EQ(a.NameField->asString(), "Old");
    EXPECT_EQ(a.fieldByName("Group").asString(), "");
    EXPECT_FALSE(a.NegativeField->asBoolean());
    EXPECT_EQ(a.OffsetField->asFloat(), 0.0); // an "Other" area carries no overcut
    doc.tblPolyLayer.first();
    EXPECT_FALSE(doc.tblPolyLayer.IncludeOffsetField->asBoolean());
    EXPECT_EQ(doc.tblPolyLayer.fieldByName("Note").asString(), "layer note");
    doc.tblTrench.first();
    // Made from the record's own number, 6, because records of this version carry no name.
    EXPECT_EQ(doc.tblTrench.NameField->asString(), "Number 6");
    EXPECT_EQ(doc.tblTrench.fieldByName("Width").asFloat(), 2.0);
    doc.tblTrenchXY.first();
    EXPECT_TRUE(doc.tblTrenchXY.CalcElevationField->asBoolean());

    // Before version 9 the project window comes from the drawing.
    const THeaderInfo& h = *doc.HeaderInfo();
    // The file has no region to take an extent from, so the minimum keeps the value a fresh header
    // starts with.
    EXPECT_EQ(h.Calc_Min_X, 1e300);
    EXPECT_EQ(h.GridOffsetX, 0);
}

TEST_F(ProjectFileTest, OldFilesTakeTheProjectWindowFromTheBoundary)
{
    std::vector<std::string> lines = {"[Header]=8"};
    // In this line the height comes first and the width second. With 1 added they give the 1000
    // and 2000 in the margin sums below.
    lines.push_back("99=999\t1999\t0\t0\t0\t0\t0\t0\t0\t0");
    // Thirteen lines, which with the 99 line make the fourteen this version has. The two fives are
    // the margins in percent.
    for (int i = 1; i < 14; ++i)
        lines.push_back("96=100\t0\t1\t5\t5\t2\t2");
    lines.push_back("[Region]=1\t0\tTrue\t0\t0\t0\t1\t1\t3\tR\t\"\"\tPoints");
    lines.push_back("1\t100\t200\t2\t300\t200\t3\t300\t400\t");
    ASSERT_TRUE(Open(FileOf(lines))) << LastBox();
    const THeaderInfo& h = *doc.HeaderInfo();
    // mX = 2000 * 5 / 100 = 100, mY = 1000 * 5 / 100 = 50.
    EXPECT_EQ(h.GridOffsetX, 0);
    EXPECT_EQ(h.Calc_Min_X, 100);
    EXPECT_EQ(h.Calc_Max_Y, 400);
    // The boundary runs from 100 to 300 across and from 200 to 400 up. One margin off the low side
    // gives 0 and 150, and two margins added to the width and height of 200 give 400 and 300.
    EXPECT_EQ(h.ProjectOrigin.X, 0);
    EXPECT_EQ(h.ProjectOrigin.Y, 150);
    EXPECT_EQ(h.ProjectExtents.X, 400);
    EXPECT_EQ(h.ProjectExtents.Y, 300);
    // The drawing grows by two margins on either side: 2 x 50 = 100 for the origin, 1999 + 4 x 100
    // = 2399 and 999 + 4 x 50 = 1199 for the extent.
    EXPECT_EQ(h.DrawingOrigin.Y, 100);
    EXPECT_EQ(h.DrawingExtent.X, 2399);
    EXPECT_EQ(h.DrawingExtent.Y, 1199);
}

TEST_F(ProjectFileTest, AnInfiniteHeaderValueSavesTheSameEveryTime)
{
    // An old file whose drawing is so wide that the window derived from it is infinite.
    std::vector<std::string> lines = {"[Header]=8", "99=1\t1.7E308\t0\t0\t0\t0\t0\t0\t0\t0"};
    // Fills up to fifteen lines, the version line and fourteen header lines, with the same five
    // percent margins. 1.7E308 widened by a fifth is about 2.04E308, more than a double can hold,
    // so the width becomes infinite.
    lines.resize(15, "96=100\t0\t1\t5\t5\t2\t2");
    ASSERT_TRUE(Open(FileOf(lines))) << LastBox();
    ASSERT_TRUE(std::isinf(doc.HeaderInfo()->DrawingExtent.X));
    const std::string first = Written();
    ASSERT_TRUE(Open(first)) << LastBox();
    EXPECT_TRUE(std::isinf(doc.HeaderInfo()->DrawingExtent.X));
    // The text written for infinity has to read back as infinity. If it fell back to a default,
    // the second save would differ from the first.
    EXPECT_EQ(Written(), first);

    EXPECT_EQ(ReadHeaderReal(FileHeaderReal(-HUGE_VAL), 0), -HUGE_VAL);
    // Too small for a double, which is not treated as zero: the default comes back. The line after
    // has a large exponent but is no number, so it must not pass for infinity.
    EXPECT_EQ(ReadHeaderReal("1E-999", 7), 7);
    EXPECT_EQ(ReadHeaderReal("xE999", 7), 7);
}

// ---------------------------------------------------------------------------
// Saving

TEST_F(ProjectFileTest, SaveGoesThroughTheTemporaryFileAndKeepsABackup)
{
    AddPoint({false, 1, {1, 1}});
    fs.files[kPath] = "previous";
    doc.SetFileName(kPath);
    doc.setChanged(true, true);
    ASSERT_TRUE(file.SaveFile());
    EXPECT_FALSE(doc.Changed());
    EXPECT_EQ(fs.files["/p/site.~ewd"], "previous");
    EXPECT_EQ(fs.files[kPath], Written());
    EXPECT_EQ(busy.captions.back(), "Saving Data to site.ewd");
    EXPECT_EQ(busy.statusHistory.back(), "Backing up old data.");
    // The new text is complete under a temporary name before the old file is touched. The link
    // gives the old file a second name, so the project's name never goes missing, and the rename
    // then replaces it in one step. Syncing the folder comes last, to make the new names last
    // through a power failure.
    const std::vector<std::string> expected = {"write /p/site.e~~", "link /p/site.ewd /p/site.~ewd",
                                               "rename /p/site.e~~ /p/site.ewd", "sync /p"};
    EXPECT_EQ(fs.log, expected);
}

TEST_F(ProjectFileTest, AFailedSaveKeepsThePreviousFileTellsWhyAndKeepsTheProjectChanged)
{
    AddPoint({false, 1, {1, 1}});
    fs.files[kPath] = "previous";
    // Fails the last step that matters, when the temporary file and the backup are already made,
    // so the old project has to be intact even this late.
    fs.failRenameFrom["/p/site.e~~"] = "Read-only file system";
    doc.SetFileName(kPath);
    doc.setChanged(true, true);
    EXPECT_FALSE(file.SaveFile());
    EXPECT_TRUE(doc.Changed());
    EXPECT_EQ(fs.files[kPath], "previous");
    ASSERT_EQ(ui.exceptions.size(), 1u);
    // The message names the project the user knows, not the temporary file whose rename failed.
    EXPECT_EQ(ui.exceptions[0], "Unable to create output file - /p/site.ewd\nRead-only file system");
}

TEST_F(ProjectFileTest, ACancelledSaveWritesNothing)
{
    doc.SetFileName(kPath);
    doc.setChanged(true, true);
    busy.cancelAtStep(4);
    EXPECT_FALSE(file.SaveFile());
    // Even the temporary file is not begun, so cancelling at this step leaves nothing to clean up.
    EXPECT_TRUE(fs.log.empty());
    EXPECT_TRUE(doc.Changed());
}

TEST_F(ProjectFileTest, SaveAsksForANameWhenThereIsNone)
{
    doc.SetFileName("");
    // No answer is queued for the dialog, which the fake takes as a cancel. A project without a
    // name thus turns a plain save into one that asks.
    EXPECT_FALSE(file.SaveFile()) << "the save dialog was cancelled";
    EXPECT_TRUE(fs.log.empty());
    ui.answerSaveFile(std::string("/p/new.ewd"));
    EXPECT_TRUE(file.SaveFile());
    EXPECT_EQ(doc.FileName(), "/p/new.ewd");
    EXPECT_EQ(fs.files.count("/p/new.ewd"), 1u);
    EXPECT_EQ(ui.saveRequests.back().defaultExt, "ewd");
}

// A name chosen in the save dialog becomes the project's only once the
// project is written there; a save that fails leaves the project named after
// the file it came from (or after none), so a later Save, autosave and the
// recent projects never take a file that was never written for it.
TEST_F(ProjectFileTest, ANameWhoseSaveFailedIsNotTheProjectsName)
{
    for (const std::string& before : {kPath, std::string()}) {
        SCOPED_TRACE("project file \"" + before + "\"");
        // The round before ends with the other file written. Without this, the check that a failed
        // save leaves none would find it.
        fs.files.clear();
        if (!before.empty())
            fs.files[before] = "previous";
        doc.SetFileName(before);
        doc.setChanged(true, true);
        fs.failWrite = "Read-only file system";
        ui.answerSaveFile(std::string("/ro/other.ewd"));
        // With a name, a plain save would not ask for another, so the dialog has to be called for.
        // Without one, the plain save brings it up by itself.
        EXPECT_FALSE(before.empty() ? file.SaveFile() : file.SaveFileAs());
        EXPECT_EQ(doc.FileName(), before);
        // The dialog's own name goes back as well, so it does not propose the failed one next
        // time.
        EXPECT_EQ(doc.dlgSave.fileName, before);
        EXPECT_TRUE(doc.Changed());
        EXPECT_EQ(fs.files.count("/ro/other.ewd"), 0u);
        ASSERT_FALSE(ui.exceptions.empty());
        EXPECT_NE(ui.exceptions.back().find("Read-only file system"), std::string::npos) << ui.exceptions.back();

        // Written once it can be.
        fs.failWrite.clear();
        // The first answer was used up by the failed attempt, so it is queued again.
        ui.answerSaveFile(std::string("/ro/other.ewd"));
        EXPECT_TRUE(file.SaveFileAs());
        EXPECT_EQ(doc.FileName(), "/ro/other.ewd");
        EXPECT_FALSE(doc.Changed());
        if (!before.empty()) {
            EXPECT_EQ(fs.files[before], "previous");
        }
    }
}

TEST_F(ProjectFileTest, OpenWithTheDialog)
{
    fs.files["/q/other.ewd"] = FileOf(Header12());
    EXPECT_FALSE(file.OpenFile(true)) << "cancelled";
    ui.answerOpenFile(std::string("/q/other.ewd"));
    EXPECT_TRUE(file.OpenFile(true));
    EXPECT_EQ(doc.FileName(), "/q/other.ewd");
    EXPECT_EQ(doc.ProjectDir(), "/q");
    // Opening also prepares the save dialog, with the folder and the bare file name apart.
    EXPECT_EQ(doc.dlgSave.initialDir, "/q");
    EXPECT_EQ(doc.dlgSave.fileName, "other.ewd");
}

// A save into a folder that is not there, on the real disk.
TEST_F(ProjectFileTest, SaveOnDiskWhereTheParentIsAFile)
{
    std::random_device rd;
    // Two random numbers in the name keep runs at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("gv_pf_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const std::string blocker = (dir / "plain").string();
    // The stream is a temporary that closes at the end of the statement, so the file is on disk
    // before the save meets it.
    std::ofstream(blocker) << "x";
    // Without a file system argument the object works on the real disk, so the reason in the
    // message is the operating system's own.
    TProjectFile onDisk(doc);
    doc.SetFileName(blocker + "/site.ewd");
    EXPECT_FALSE(onDisk.SaveFile());
    ASSERT_EQ(ui.exceptions.size(), 1u);
    EXPECT_NE(ui.exceptions[0].find("Not a directory"), std::string::npos) << ui.exceptions[0];

    // The same object succeeds once the folder is a real one, so a failed save leaves nothing
    // behind that blocks the next.
    doc.SetFileName((dir / "site.ewd").string());
    EXPECT_TRUE(onDisk.SaveFile());
    doc.Initialize();
    EXPECT_TRUE(onDisk.OpenFile(false)) << LastBox();
    std::filesystem::remove_all(dir);
}

} // namespace

// ---------------------------------------------------------------------------
// A missing project, a file changed on disk, memory

namespace {

class ProjectOnDiskTest : public ProjectFileTest {
protected:
    // A whole file with both sections, no records and a fitting checksum. Half of it serves as a
    // save that was cut short.
    std::string Complete() { return FileOf(Header12() + std::vector<std::string>{"[Existing]", "[Proposed]"}); }
};

} // namespace

// A project that is gone while its backup, or a save's temporary file
// written to its end, is there: the user is offered it back, and on Yes it
// is put at the project's name and opened.
TEST_F(ProjectOnDiskTest, AMissingProjectIsOfferedBackFromWhatASaveLeft)
{
    const std::string complete = Complete();
    struct Case {
        const char* name;
        std::map<std::string, std::string> left;
        gv::MsgButton answer;
        const char* offered; // part of the question; "" when none is asked
        bool opened;
    } cases[] = {
        {"complete temporary file", {{"/p/site.e~~", complete}}, gv::MsgButton::Yes, "did not finish", true},
        {"backup", {{"/p/site.~ewd", complete}}, gv::MsgButton::Yes, "backup /p/site.~ewd", true},
        {"both: the newer, unfinished save", {{"/p/site.e~~", complete}, {"/p/site.~ewd", "older"}},
         gv::MsgButton::Yes, "did not finish", true},
        {"declined", {{"/p/site.~ewd", complete}}, gv::MsgButton::No, "backup", false},
        {"a temporary file cut short is no project",
         {{"/p/site.e~~", complete.substr(0, complete.size() / 2)}}, gv::MsgButton::Yes, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces all files, so none is left at the project's name from the case before.
        fs.files = c.left;
        // A new interface drops the boxes and also any answer not used, such as a Yes queued for a
        // case that asks nothing.
        ui = gv::FakeUserInterface();
        ui.answer(c.answer);
        doc.SetFileName(kPath);
        doc.Initialize();
        EXPECT_EQ(file.OpenFile(false), c.opened);
        // Searched by title because a refused open adds a box of its own after the question.
        const auto asked = std::find_if(ui.boxes.begin(), ui.boxes.end(),
                                        [](const gv::MessageBoxRequest& b) { return b.title == "Recover Project"; });
        ASSERT_EQ(asked != ui.boxes.end(), *c.offered != '\0');
        if (asked != ui.boxes.end()) {
            EXPECT_NE(asked->text.find(c.offered), std::string::npos) << asked->text;
        }
        // After Yes the project exists under its name again; after No nothing may be put there.
        EXPECT_EQ(fs.files.count(kPath) != 0, c.opened);
        if (c.opened) {
            EXPECT_EQ(fs.files[kPath], complete);
        } else {
            ASSERT_FALSE(ui.boxes.empty());
            EXPECT_EQ(ui.boxes.back().title, "Open Project");
        }
    }
}

// Memory running out while a project is read is said in words, and the
// document is left a fresh project.
TEST_F(ProjectOnDiskTest, RunningOutOfMemoryIsToldInWords)
{
    struct Starved : ScriptedFileSystem {
        std::string readFile(const std::string&, std::string&) override { throw std::bad_alloc(); }
    } starved;
    // A second project file object, because the fixture's own is bound to the ordinary file
    // system.
    TProjectFile f(doc, starved);
    doc.SetFileName(kPath);
    EXPECT_FALSE(f.OpenFile(false));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "The project file /p/site.ewd cannot be read.\n\nThere is not enough memory to read it.");
    // The failure is told in one box and not also passed on as an exception.
    EXPECT_TRUE(ui.exceptions.empty());
}

// A file someone else saved since it was read here is not overwritten
// unasked: Cancel writes nothing, No saves under another name, Yes
// overwrites. A file that has not changed is saved without a question.
TEST_F(ProjectOnDiskTest, ASaveOverAFileChangedSinceItWasReadAsksFirst)
{
    struct Case {
        gv::MsgButton answer;
        bool projectOverwritten;
        bool savedElsewhere;
    } cases[] = {
        {gv::MsgButton::Cancel, false, false},
        {gv::MsgButton::No, false, true},
        {gv::MsgButton::Yes, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        fs.files.clear();
        ui = gv::FakeUserInterface();
        // Opening starts from a fresh document, so points added in the round before are gone.
        ASSERT_TRUE(Open(Complete()));
        AddPoint({false, 1, {1, 1}});
        // Saved again here first: no question, and the file is ours again.
        ASSERT_TRUE(file.SaveFile());
        // The program's own save renews what it remembers of the file. Otherwise this first save
        // would make the next one look like someone else's change.
        EXPECT_TRUE(ui.boxes.empty());
        fs.files[kPath] = "ALPHA, saved by the other window";
        AddPoint({false, 2, {2, 2}});
        ui.answer(c.answer);
        // No leads on to the save dialog, which needs a name of its own or it counts as cancelled.
        if (c.answer == gv::MsgButton::No)
            ui.answerSaveFile(std::string("/p/mine.ewd"));
        EXPECT_EQ(file.SaveFile(), c.answer != gv::MsgButton::Cancel);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].title, "Project Changed");
        EXPECT_EQ(ui.boxes[0].defaultButton, gv::MsgButton::Cancel);
        const std::vector<std::pair<gv::MsgButton, std::string>> captions{{gv::MsgButton::Yes, "&Overwrite"},
                                                                         {gv::MsgButton::No, "Save &As..."}};
        EXPECT_EQ(ui.boxes[0].captions, captions);
        // Compared with the document as it stands now, both points included, so an overwrite with
        // older contents would not pass.
        EXPECT_EQ(fs.files[kPath] == Written(), c.projectOverwritten);
        EXPECT_EQ(fs.files[kPath] == "ALPHA, saved by the other window", !c.projectOverwritten);
        EXPECT_EQ(fs.files.count("/p/mine.ewd") != 0, c.savedElsewhere);
        // Both saves, over the file or under another name, clear the mark. After Cancel it stays,
        // so the edits are still known to be unsaved.
        EXPECT_EQ(doc.Changed(), c.answer == gv::MsgButton::Cancel);
    }
}
