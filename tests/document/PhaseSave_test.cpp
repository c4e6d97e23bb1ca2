/*
 * Checks saving part of a project as a phase file, from the choice in the dialog to the bytes on
 * disk. The fixture fills a document with objects of both sections; one group of tests writes a
 * choice straight to bytes and reads them into a fresh document, where a short text for each
 * object is compared. The other group queues answers for the two dialogs, runs the save and looks
 * at the file operations, the messages and the state of the open project. Answers and planned
 * failures have to be set before the save starts, because it asks for them as it runs. The
 * scripted file system stands in for the disk in all but the last test.
 */
#include "document/PhaseSave.h"
#include "document/ProjectFile.h"
#include "document/ProjectFileLines.h"
#include "document/ProjectFileWriter.h"

#include "ProjectFixture.h"
#include "ScriptedFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <random>
#include <sstream>

namespace {

const std::string kProject = "/p/site.ewd";
const std::string kPhase = "/p/phase2.ewd";

// A new choice starts with the four proposed kinds ticked, so these are the boxes that have to be
// cleared by hand. The three flags set the mode, and callers turn on one of them.
gv::SavePhaseChoice NothingTicked(bool proposedAsExisting, bool existingAsProposed, bool normal)
{
    gv::SavePhaseChoice c;
    c.SaveProposedAsExisting = proposedAsExisting;
    c.SaveExistingAsProposed = existingAsProposed;
    c.SaveNormal = normal;
    c.SaveProposedContourLines = c.SaveProposedPoints = c.SaveProposedAreas = c.SaveProposedDesignLines = false;
    return c;
}

gv::SavePhaseChoice EverythingTicked()
{
    gv::SavePhaseChoice c = NothingTicked(false, false, true);
    // Walking pointers to the members sets every kind in one place; a kind added to the choice has
    // to be added here too, or the comparison with the full file would no longer cover it.
    for (bool* b : {&c.SaveExistingContourLines, &c.SaveExistingPoints, &c.SaveExistingAreas,
                    &c.SaveExistingDesignLines, &c.SaveProposedContourLines, &c.SaveProposedPoints,
                    &c.SaveProposedAreas, &c.SaveProposedDesignLines, &c.SaveTopsoilStrip, &c.SaveTopsoilRespread,
                    &c.SaveTrenches, &c.SaveBoringLogs})
        *b = true;
    return c;
}

// Splits at each CR LF and leaves out whatever follows the last one, so "a\r\nb\r\n" gives a and b
// with no empty line at the end.
std::vector<std::string> LinesOf(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(bytes.substr(from, at - from));
    return lines;
}

// Every object of a document in table order, one short text each: kind,
// section (E or P) and what tells it apart.
std::vector<std::string> Summary(TdmDirt& d)
{
    std::vector<std::string> out;
    // The filter is lifted for the walk because it would hide the objects of the section not
    // shown, and is then put back as it was. The callback reads the current record, which is why
    // it needs no argument.
    auto each = [](gv::Dataset& t, const std::function<void()>& f) {
        const bool was = t.filtered();
        t.setFiltered(false);
        for (t.first(); !t.eof(); t.next())
            f();
        t.setFiltered(was);
    };
    auto side = [](gv::Dataset& t) { return t.fieldByName("Proposed").asBoolean() ? " P " : " E "; };
    auto text = [](gv::Dataset& t, const char* name) { return t.fieldByName(name).asString(); };
    // Numbers go through the formatter of the project file, so 101.0 reads "101" in the expected
    // lists.
    auto real = [](gv::Dataset& t, const char* name) { return FileReal(t.fieldByName(name).asFloat()); };
    each(d.tblRegion, [&] {
        out.push_back("region " + std::to_string(d.tblRegion.fieldByName("Type").asInteger()) +
                      (d.tblRegion.fieldByName("Include").asBoolean() ? " in" : " out"));
    });
    each(d.tblContour, [&] { out.push_back(std::string("contour") + side(d.tblContour) + real(d.tblContour, "Elevation")); });
    each(d.tblPoint, [&] { out.push_back(std::string("point") + side(d.tblPoint) + real(d.tblPoint, "Elevation")); });
    each(d.tblPoly, [&] { out.push_back(std::string("area") + side(d.tblPoly) + text(d.tblPoly, "Area_Name")); });
    each(d.tblDes_Line,
         [&] { out.push_back(std::string("line") + side(d.tblDes_Line) + text(d.tblDes_Line, "Line_Name")); });
    each(d.tblTrench, [&] { out.push_back("trench " + text(d.tblTrench, "Trench_Name")); });
    each(d.tblMaterial, [&] { out.push_back("soil " + text(d.tblMaterial, "Description")); });
    each(d.tblBorings, [&] { out.push_back("boring " + text(d.tblBorings, "Boring_id")); });
    each(d.tblLength, [&] { out.push_back("length"); });
    // The balance list is no table; a single entry stands for it when it holds anything.
    if (!d.BalanceList().empty())
        out.push_back("balance");
    return out;
}

class PhaseSaveTest : public gvtest::ProjectFixture {
protected:
    ScriptedFileSystem fs;
    // Built from fs, so fs has to be declared above it: members are constructed in the order of
    // their declaration.
    TPhaseSave phase{doc, fs};

    // Two sections of every kind, the four region kinds, a trench, a
    // boring, a length and the balance list.
    void BuildTwoPhaseProject()
    {
        AddRegion({rt_IncludeExclude, true, Square(0, 0, 1000)});
        AddRegion({rt_IncludeExclude, false, Square(600, 600, 100)});
        AddRegion({rt_TopsoilStrip, true, Square(100, 100, 200), 0.5});
        AddRegion({rt_TopsoilSpread, true, Square(700, 100, 200), 0.25});
        AddContour({false, 100.0, {{0, 0}, {500, 10}, {1000, 0}}});
        AddContour({true, 101.0, {{0, 50}, {1000, 50}}});
        AddPoint({false, 99.5, {250, 250}});
        AddPoint({true, 100.5, {260, 260}});
        AddArea({false, {{10, 10, 97}, {90, 10, 97}, {90, 90, 97}}, {}});
        // Four corners without a repeat of the first, and one layer. A later test relies on both,
        // on the ring being closed when read and on the layer coming along.
        AddArea({true, {{300, 300, 98}, {400, 300, 98}, {400, 400, 98}, {300, 400, 98}}, {{0.5, "Gravel"}}});
        AddDesignLine({false, {{0, 800, 50}, {900, 800, 51}}});
        AddDesignLine({true, {{0, 900, 102}, {900, 900, 103}}});
        AddTrench({{{10, 10, 95}, {30, 10, 94}}});
        // The number returned by AddMaterial links the boring's layer to its soil, so the material
        // has to exist before the boring.
        const std::int32_t clay = AddMaterial("Clay");
        AddBoring({"B-1", {500, 500}, 100.0, {{clay, 100, 95, 5}}});
        AddLength({{{0, 0}, {30, 40}}});
        // The length and the balance list are there to be left out: no phase file should bring
        // them back.
        doc.BalanceList() = {"0.25"};
    }

    // The phase file's lines for a choice.
    std::string PhaseBytes(const gv::SavePhaseChoice& c)
    {
        TProjectFileWriter w(doc);
        // The callback is asked at each step whether to go on; returning true throughout lets the
        // writer run to the end.
        EXPECT_TRUE(TPhaseSave::WritePartial(w, c, [](const std::string&) { return true; }));
        return w.Lines().Bytes();
    }

    // Reads a file of the scripted file system into a fresh project.
    std::vector<std::string> ReadBack(const std::string& path)
    {
        // A second document, so that nothing seen in the summary can come from the project being
        // saved. It shares the fixture's user interface, which is why a failed read can show the
        // text of the last message box.
        TdmDirt fresh{host, ui, busy, messages};
        fresh.Initialize();
        fresh.SetFileName(path);
        TProjectFile file(fresh, fs);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(file.OpenFile(false)) << (ui.boxes.empty() ? "" : ui.boxes.back().text);
        return Summary(fresh);
    }

    // A phase save through both dialogs.
    bool Save(const gv::SavePhaseChoice& c, const std::string& path = kPhase)
    {
        // The answers are queued in the order in which the save asks for them: first what to save,
        // then the file name.
        ui.answerSavePhase(c);
        ui.answerSaveFile(path);
        return phase.SavePartial();
    }

    // The base has to be set up before objects can be added. The name comes last, so the document
    // stands as a named project that a phase save must not rename.
    void SetUp() override
    {
        ProjectFixture::SetUp();
        BuildTwoPhaseProject();
        doc.SetFileName(kProject);
    }
};

// ---------------------------------------------------------------------------
// What a phase file holds

struct ModeCase {
    const char* name;
    gv::SavePhaseChoice choice;
    std::vector<std::string> readBack;
};

// The boundary regions, type 0, come back in every case, even with all boxes cleared. The section
// letter shows the mode at work: contour 100 is existing in the project and reads back as P when
// existing is saved as proposed, while its number and the object names stay the same.
TEST_F(PhaseSaveTest, APhaseFileReadsBackWithJustTheChosenParts)
{
    gv::SavePhaseChoice proposedAsExisting; // the dialog as it opens
    gv::SavePhaseChoice existingAsProposed = NothingTicked(false, true, false);
    existingAsProposed.SaveExistingContourLines = existingAsProposed.SaveExistingPoints =
        existingAsProposed.SaveExistingAreas = existingAsProposed.SaveExistingDesignLines = true;
    gv::SavePhaseChoice withOthers = NothingTicked(true, false, false);
    withOthers.SaveProposedContourLines = withOthers.SaveProposedAreas = true;
    withOthers.SaveTopsoilStrip = withOthers.SaveTopsoilRespread = withOthers.SaveTrenches =
        withOthers.SaveBoringLogs = true;
    gv::SavePhaseChoice normalSome = NothingTicked(false, false, true);
    normalSome.SaveExistingPoints = normalSome.SaveProposedDesignLines = normalSome.SaveBoringLogs = true;
    gv::SavePhaseChoice boringsIntoProposed = NothingTicked(false, true, false);
    // Boring logs are the only box ticked, yet the soil comes along, since the boring's layers
    // refer to it.
    boringsIntoProposed.SaveBoringLogs = true;

    const ModeCase cases[] = {
        {"proposed as existing",
         proposedAsExisting,
         {"region 0 in", "region 0 out", "contour E 101", "point E 100.5", "area E Area 2", "line E Line 2"}},
        {"existing as proposed",
         existingAsProposed,
         {"region 0 in", "region 0 out", "contour P 100", "point P 99.5", "area P Area 1", "line P Line 1"}},
        {"proposed as existing with the other kinds",
         withOthers,
         {"region 0 in", "region 0 out", "region 1 in", "region 2 in", "contour E 101", "area E Area 2",
          "trench Number 1", "soil Clay", "boring B-1"}},
        {"normal, some kinds",
         normalSome,
         {"region 0 in", "region 0 out", "point E 99.5", "line P Line 2", "soil Clay", "boring B-1"}},
        {"boring logs go along into the proposed section", boringsIntoProposed,
         {"region 0 in", "region 0 out", "soil Clay", "boring B-1"}},
        {"every box cleared", NothingTicked(true, false, false), {"region 0 in", "region 0 out"}},
        {"normal, every box cleared", NothingTicked(false, false, true), {"region 0 in", "region 0 out"}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs.files["/p/x.ewd"] = PhaseBytes(c.choice);
        EXPECT_EQ(ReadBack("/p/x.ewd"), c.readBack);
    }
}

TEST_F(PhaseSaveTest, ProposedObjectsBecomeExistingOnesWithTheirPointsAndLayers)
{
    fs.files[kPhase] = PhaseBytes(gv::SavePhaseChoice{});
    // Reads the file here instead of through ReadBack because the test needs the tables
    // themselves, with their points and layers, and not the summary.
    TdmDirt fresh{host, ui, busy, messages};
    fresh.Initialize();
    fresh.SetFileName(kPhase);
    TProjectFile file(fresh, fs);
    ASSERT_TRUE(file.OpenFile(false));

    fresh.tblPoly.setFiltered(false);
    ASSERT_EQ(fresh.tblPoly.recordCount(), 1u);
    // The point and layer tables follow the current area, so the area table has to stand on its
    // record before they are read.
    fresh.tblPoly.first();
    EXPECT_FALSE(fresh.tblPoly.fieldByName("Proposed").asBoolean());
    std::vector<double> elevations;
    for (fresh.tblPolyXY.first(); !fresh.tblPolyXY.eof(); fresh.tblPolyXY.next())
        elevations.push_back(fresh.tblPolyXY.ElevationField->asFloat());
    // Four corners were saved and five come back, the fifth being the first one again, all at 98.
    EXPECT_EQ(elevations, std::vector<double>(5, 98.0)) << "the open ring closed when read";
    ASSERT_EQ(fresh.tblPolyLayer.recordCount(), 1u);
    EXPECT_EQ(fresh.tblPolyLayer.fieldByName("Material").asString(), "Gravel");

    fresh.tblContour.setFiltered(false);
    fresh.tblContour.first();
    EXPECT_EQ(fresh.tblContourXY.recordCount(), 2u);
}

// Builds the expected file from the full one: its lines up to the lengths, then a new checksum.
// The old checksum covers the lines that were dropped and could not match.
TEST_F(PhaseSaveTest, NormalWithEverythingTickedIsTheFullFileWithoutLengthsAndBalance)
{
    TProjectFileWriter full(doc);
    ASSERT_TRUE(full.WriteProject([](const std::string&) { return true; }));
    TProjectLineWriter expected;
    for (const std::string& line : LinesOf(full.Lines().Bytes())) {
        // rfind with position 0 tests only the start of the line. The [X] line is the checksum,
        // and stopping there as well keeps it out even if the project had neither lengths nor a
        // balance list.
        if (line.rfind("[Length]", 0) == 0 || line.rfind("[Balance]", 0) == 0 || line.rfind("[X]", 0) == 0)
            break; // lengths and the balance list come last
        expected.WriteLine(line);
    }
    expected.WriteChecksumLine();
    EXPECT_EQ(PhaseBytes(EverythingTicked()), expected.Bytes());
}

TEST_F(PhaseSaveTest, EveryBoxClearedStillWritesHeaderBoundariesAndChecksum)
{
    const std::vector<std::string> lines = LinesOf(PhaseBytes(NothingTicked(true, false, false)));
    // 17 header lines, two lines for each of the two boundary regions, the section line and the
    // checksum make 23. So the regions start at 17 and 19, the section is at 21 and the checksum
    // at 22.
    ASSERT_EQ(lines.size(), 17u + 2 * 2 + 1 + 1);
    EXPECT_EQ(lines[0], "[Header]=12");
    EXPECT_EQ(lines[17].rfind("[Region]=1\t0\tTrue", 0), 0u) << lines[17];
    EXPECT_EQ(lines[19].rfind("[Region]=2\t0\tFalse", 0), 0u) << lines[19];
    EXPECT_EQ(lines[21], "[Existing]");
    EXPECT_EQ(lines[22].rfind("[X]=", 0), 0u);
}

// Trenches belong to no section and are written after whichever section comes last, here
// [Proposed]. Counted from the end, the file closes with the section line, two lines for the
// trench and the checksum.
TEST_F(PhaseSaveTest, TrenchesFollowTheSectionWrittenLast)
{
    gv::SavePhaseChoice c = NothingTicked(false, true, false);
    c.SaveTrenches = true;
    const std::vector<std::string> lines = LinesOf(PhaseBytes(c));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 4], "[Proposed]");
    EXPECT_EQ(lines[lines.size() - 3].rfind("[Trench]=1", 0), 0u);
}

// ---------------------------------------------------------------------------
// The save

TEST_F(PhaseSaveTest, SavingKeepsTheProjectsNameAndChangeFlagsAndMovesThePreviousPhaseFile)
{
    // A file already under the phase name is what makes the save take a backup.
    fs.files[kPhase] = "previous phase";
    for (bool changed : {true, false}) {
        SCOPED_TRACE(changed ? "changed project" : "unchanged project");
        // Both flags are set to the same known value in each round, so a save that set or cleared
        // them would show in one of the two.
        doc.ResetChanged();
        doc.setChanged(changed, changed);
        fs.log.clear();
        ASSERT_TRUE(Save(gv::SavePhaseChoice{}));
        EXPECT_EQ(doc.FileName(), kProject);
        EXPECT_EQ(doc.dlgSave.fileName, kProject);
        EXPECT_EQ(doc.DataChanged(), changed);
        EXPECT_EQ(doc.HeaderChanged(), changed);
        // The order protects the old file. The new data is written in full under a temporary name,
        // the old file gets a second name as backup, and only then does the rename put the new
        // file in place, so the phase name refers to a whole file throughout. The folder is synced
        // last.
        const std::vector<std::string> expected = {"write /p/phase2.e~~", "link /p/phase2.ewd /p/phase2.~ews",
                                                   "rename /p/phase2.e~~ /p/phase2.ewd", "sync /p"};
        EXPECT_EQ(fs.log, expected);
        EXPECT_EQ(fs.files[kPhase], PhaseBytes(gv::SavePhaseChoice{}));
    }
    EXPECT_EQ(fs.files.count("/p/phase2.~ewd"), 0u);
    EXPECT_EQ(fs.files.count(kProject), 0u) << "the project file is not written";

    EXPECT_EQ(busy.captions.back(), "Saving Data to phase2.ewd");
    EXPECT_EQ(busy.statusHistory.back(), "Backing up old data.");
    EXPECT_TRUE(busy.cancelVisible());
    EXPECT_FALSE(busy.progressVisible());
    // One close for each of the two rounds.
    EXPECT_EQ(busy.closeDialogCalls, 2);
    EXPECT_EQ(ui.cursor(), gv::Cursor::Default);
    ASSERT_EQ(ui.savePhaseRequests.size(), 2u);
    EXPECT_EQ(ui.savePhaseRequests[0].first, host.IniFileName);
    EXPECT_EQ(ui.savePhaseRequests[0].second, host.Font);
}

// Replacing the open project with a part of it would lose the rest, so the name is refused before
// anything is written.
TEST_F(PhaseSaveTest, APhaseSaveNeverReplacesTheProjectsOwnFile)
{
    // The project's name is refused with a word and the name asked again;
    // a marked name beside the project is offered each time.
    for (const bool cancelAfter : {false, true}) {
        SCOPED_TRACE(cancelAfter ? "cancelled after the refusal" : "another name after the refusal");
        // Files, log and requests are reset because the first round saves a phase file and leaves
        // a message that the second would otherwise count.
        fs.files = {{kProject, "the project"}};
        fs.log.clear();
        ui.boxes.clear();
        ui.saveRequests.clear();
        ui.answerSavePhase(gv::SavePhaseChoice{});
        ui.answerSaveFile(kProject);
        // An empty optional stands for a cancelled dialog.
        ui.answerSaveFile(cancelAfter ? std::optional<std::string>() : kPhase);
        EXPECT_EQ(phase.SavePartial(), !cancelAfter);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].title, "Save Phase");
        EXPECT_NE(ui.boxes[0].text.find("cannot replace the open project, site.ewd"), std::string::npos);
        ASSERT_EQ(ui.saveRequests.size(), 2u);
        // The second request offers the marked name again and not the refused one.
        for (const gv::FileDialogRequest& r : ui.saveRequests)
            EXPECT_EQ(r.fileName, "/p/site-phase.ewd");
        EXPECT_EQ(fs.files[kProject], "the project");
        EXPECT_EQ(fs.files.count("/p/site.~ews"), 0u);
        EXPECT_EQ(fs.files.count(kPhase), cancelAfter ? 0u : 1u);
        EXPECT_EQ(doc.FileName(), kProject);
        EXPECT_EQ(doc.dlgSave.fileName, kProject);
    }
}

TEST_F(PhaseSaveTest, CancellingEitherDialogWritesNothing)
{
    doc.setChanged(true, false);
    // No answer has been queued, which the scripted dialog treats as a cancel. The save dialog
    // must then not be opened at all.
    EXPECT_FALSE(phase.SavePartial()) << "the Save Phase dialog was cancelled";
    EXPECT_TRUE(ui.saveRequests.empty());
    ui.answerSavePhase(gv::SavePhaseChoice{});
    EXPECT_FALSE(phase.SavePartial()) << "the save dialog was cancelled";
    EXPECT_EQ(ui.saveRequests.size(), 1u);
    EXPECT_TRUE(fs.log.empty());
    // The progress window is not started until both dialogs have been answered.
    EXPECT_EQ(busy.runs, 0);
    EXPECT_EQ(doc.FileName(), kProject);
    EXPECT_TRUE(doc.DataChanged());
    EXPECT_EQ(ui.cursor(), gv::Cursor::Default);
}

TEST_F(PhaseSaveTest, CancelAtAnyStepLeavesEveryFileAsItWas)
{
    // Header, drawing, three region steps, four kinds, trenches, backup.
    const int steps = 11;
    for (int at = 1; at <= steps; ++at) {
        SCOPED_TRACE(at);
        fs.files = {{kPhase, "previous phase"}};
        fs.log.clear();
        busy.cancelAtStep(at);
        EXPECT_FALSE(Save(gv::SavePhaseChoice{}));
        // Not even a temporary file is written when the cancel comes at step 11, so the lines are
        // held in memory until the last question has been answered.
        EXPECT_TRUE(fs.log.empty());
        const std::map<std::string, std::string> untouched = {{kPhase, "previous phase"}};
        EXPECT_EQ(fs.files, untouched);
        EXPECT_EQ(doc.FileName(), kProject);
    }
    // The last round reached the backup step, which shows that 11 really is the final one.
    EXPECT_EQ(busy.statusHistory.back(), "Backing up old data.");
}

TEST_F(PhaseSaveTest, AFailedRenameIsToldKeepsThePreviousFileAndLeavesNoTemporaryFile)
{
    fs.files[kPhase] = "previous phase";
    // The rename is the last change to the files, so by now the temporary file exists and has to
    // be removed after the failure.
    fs.failRenameFrom["/p/phase2.e~~"] = "Read-only file system";
    EXPECT_FALSE(Save(gv::SavePhaseChoice{}));
    ASSERT_EQ(ui.exceptions.size(), 1u);
    EXPECT_EQ(ui.exceptions[0], "Unable to create output file.\n/p/phase2.ewd\nRead-only file system");
    EXPECT_EQ(fs.files[kPhase], "previous phase");
    EXPECT_EQ(fs.files.count("/p/phase2.e~~"), 0u);
    EXPECT_EQ(doc.FileName(), kProject);
    EXPECT_EQ(ui.cursor(), gv::Cursor::Default);

    fs.failRenameFrom.clear();
    // The backup is refused both as a link and as a written file. Without a backup the save stops,
    // and the previous phase file stays in place.
    fs.failLinkFrom[kPhase] = "Permission denied";
    fs.failWriteOf["/p/phase2.~ews"] = "Permission denied";
    EXPECT_FALSE(Save(gv::SavePhaseChoice{}));
    ASSERT_EQ(ui.exceptions.size(), 2u);
    EXPECT_EQ(ui.exceptions[1].rfind("Unable to create backup file.", 0), 0u) << ui.exceptions[1];
    EXPECT_EQ(fs.files[kPhase], "previous phase");
    EXPECT_EQ(fs.files.count("/p/phase2.e~~"), 0u);
}

// On the real disk: the backup beside the new file, and no temporary file
// after a save or a cancelled one.
TEST_F(PhaseSaveTest, OnDisk)
{
    // A random folder name keeps test runs at the same time from meeting in one folder.
    std::random_device rd;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("gv_phase_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "phase2.ewd").string();
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // save looks at it.
    std::ofstream(path, std::ios::binary) << "previous phase";
    // Read in binary, so that the CR LF line ends compare byte for byte with what the writer made.
    auto content = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    auto names = [&] {
        std::vector<std::string> n;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            n.push_back(e.path().filename().string());
        // A directory iterator gives no fixed order; sorting makes the list comparable.
        std::sort(n.begin(), n.end());
        return n;
    };
    // Without a file system argument the save works on the real disk.
    TPhaseSave onDisk(doc);

    // Cancels at the last of the 11 steps, after all lines have been made, where leftovers would
    // be most likely.
    busy.cancelAtStep(11);
    ui.answerSavePhase(gv::SavePhaseChoice{});
    ui.answerSaveFile(path);
    EXPECT_FALSE(onDisk.SavePartial());
    EXPECT_EQ(names(), std::vector<std::string>{"phase2.ewd"});
    EXPECT_EQ(content(path), "previous phase");

    // Steps count from 1, so 0 matches none of them and the save runs through.
    busy.cancelAtStep(0);
    ui.answerSavePhase(gv::SavePhaseChoice{});
    ui.answerSaveFile(path);
    EXPECT_TRUE(onDisk.SavePartial());
    EXPECT_EQ(names(), (std::vector<std::string>{"phase2.ewd", "phase2.~ews"}));
    EXPECT_EQ(content(dir / "phase2.~ews"), "previous phase");
    EXPECT_EQ(content(path), PhaseBytes(gv::SavePhaseChoice{}));
    std::filesystem::remove_all(dir);
}

} // namespace
