/*
 * Checks that a save which fails or is cut short leaves the project's name with a whole file, old
 * or new. The sequence under test writes a temporary file beside the project, links the old
 * project to the backup name, renames the temporary over the project and syncs the folder. The
 * SaveOnDisk tests run it through TPosixFileSystem in a temporary folder, where links,
 * permissions, limits and kills are real. The SaveSequence tests use a scripted file system
 * instead, which can refuse a chosen step and logs the order of the steps. Reading is covered as
 * well, mainly what is refused before its content is loaded.
 */
#include "document/ProjectFileSystem.h"
#include "document/ProjectFileLines.h"

#include "ScriptedFileSystem.h"
#include "support/StoppingFileSystem.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// gtest builds a new fixture for each test, so files left by one test are not in the way of the
// next.
class SaveOnDisk : public ::testing::Test, protected TempFolder {
protected:
    SaveOnDisk() : TempFolder("gv_save_") {}
    void save(const std::string& p, const std::string& bytes)
    {
        SaveFileThroughTemporary(TPosixFileSystem::instance(), p, bytes, kBackupExt,
                                 "Unable to create output file - ");
    }
};

TEST_F(SaveOnDisk, NewFileThenBackupOfThePrevious)
{
    const std::string p = path("site.ewd");
    save(p, "one\r\n");
    EXPECT_EQ(contents(p), "one\r\n");
    // The first save has no earlier file to keep, so no backup may appear.
    EXPECT_FALSE(fs::exists(path("site.~ewd")));

    save(p, "two\r\n");
    save(p, "three\r\n");
    EXPECT_EQ(contents(p), "three\r\n");
    // Only one generation is kept: the third save replaces the backup "one" with "two".
    EXPECT_EQ(contents(path("site.~ewd")), "two\r\n");
    EXPECT_FALSE(fs::exists(path("site.e~~")));
}

TEST_F(SaveOnDisk, FailuresLeaveThePreviousFileAndSayWhy)
{
    const std::string p = path("site.ewd");
    put(p, "previous");

    // A folder where the temporary file belongs.
    fs::create_directory(path("site.e~~"));
    try {
        save(p, "new");
        FAIL();
    } catch (const EProjectFileSaveError& e) {
        // Unlike a file or link at this name, a folder is not moved aside; the save gives up, and
        // the message must name the path and the system's reason.
        EXPECT_NE(std::string(e.what()).find("site.e~~"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("directory"), std::string::npos) << e.what();
    }
    EXPECT_EQ(contents(p), "previous");
    fs::remove(path("site.e~~"));

    // A folder where the backup belongs: the previous file cannot move aside.
    fs::create_directory(path("site.~ewd"));
    // An entry inside keeps the folder from being removed as an empty one, so the backup name
    // stays blocked.
    fs::create_directory(path("site.~ewd/keep"));
    try {
        save(p, "new");
        FAIL();
    } catch (const EProjectFileSaveError& e) {
        // rfind with position 0 can match only at the start, so this tests for a prefix. The rest
        // of the message depends on the system.
        EXPECT_EQ(std::string(e.what()).rfind("Unable to create backup file.", 0), 0u) << e.what();
    }
    EXPECT_EQ(contents(p), "previous");
    EXPECT_FALSE(fs::exists(path("site.e~~")));

    // A project path whose parent is a file.
    try {
        // The earlier steps left site.ewd as a regular file, so the system cannot look up a name
        // below it.
        save(path("site.ewd/inner.ewd"), "new");
        FAIL();
    } catch (const EProjectFileSaveError& e) {
        EXPECT_NE(std::string(e.what()).find("Not a directory"), std::string::npos) << e.what();
    }
    EXPECT_EQ(contents(p), "previous");
}

// The saved project keeps who may read and write it: a private project
// stays private, a shared one shared.
TEST_F(SaveOnDisk, TheProjectKeepsItsPermissions)
{
    // Under the common umask 022 a newly created file would not come out as 0664, so the mode has
    // to be carried over from the old project. 0444 can be saved too, because a rename needs write
    // permission on the folder and not on the file it replaces.
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0664), fs::perms(0444)}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // The project and backup of the previous round go first, so each mode starts from a single
        // old file.
        for (const char* name : {"p.ewd", "p.~ewd"})
            if (fs::exists(path(name))) {
                fs::permissions(path(name), fs::perms(0600));
                fs::remove(path(name));
            }
        put(path("p.ewd"), "old project");
        fs::permissions(path("p.ewd"), mode);
        SaveFileThroughTemporary(TPosixFileSystem::instance(), path("p.ewd"), "new project", kBackupExt,
                                 "Unable to create output file - ");
        EXPECT_EQ(contents(path("p.ewd")), "new project");
        EXPECT_EQ(fs::status(path("p.ewd")).permissions() & fs::perms::mask, mode);
    }
}

TEST_F(SaveOnDisk, AFolderInPlaceOfTheProjectIsNotReplaced)
{
    const std::string p = path("site.ewd");
    fs::create_directory(p);
    try {
        save(p, "new");
        FAIL();
    } catch (const EProjectFileSaveError& e) {
        // The refusal has to come under the caller's own message followed by the project path, not
        // as a backup error.
        EXPECT_EQ(std::string(e.what()).rfind("Unable to create output file - " + p, 0), 0u) << e.what();
    }
    EXPECT_TRUE(fs::is_directory(p));
    EXPECT_FALSE(fs::exists(path("site.e~~")));
}

TEST_F(SaveOnDisk, SomethingNotARegularFileIsRefusedUntouched)
{
    const std::string fifo = path("pipe.ewd");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/null", path("null.ewd"));
    // Opening a FIFO for writing can wait for a reader that never comes, and a rename would
    // replace the FIFO or device by a plain file. The type therefore has to be known before
    // anything is opened or moved.
    for (const std::string& p : {fifo, path("null.ewd")}) {
        try {
            save(p, "new");
            ADD_FAILURE() << p;
        } catch (const EProjectFileSaveError& e) {
            // For the link, the message gives the name the user chose and not /dev/null behind it.
            EXPECT_EQ(std::string(e.what()), "Unable to create output file - " + p + "\nit is not a regular file");
        }
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(path("null.ewd")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // Just the FIFO and the link remain, so the refusal came without leaving a temporary file or a
    // backup.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(SaveOnDisk, ATargetNamedLikeTheTemporaryIsWritten)
{
    // Swapping the extension for .e~~ would give the project's own name here, and the save would
    // write straight into the file it must protect. SaveTemporaryName appends a second .e~~ in
    // that case.
    const std::string p = path("site.e~~");
    put(p, "previous");
    save(p, "new");
    EXPECT_EQ(contents(p), "new");
    EXPECT_EQ(contents(path("site.~ewd")), "previous");
    EXPECT_EQ(SaveTemporaryName("/p/site.ewd"), "/p/site.e~~");
    EXPECT_EQ(SaveTemporaryName("/p/site.e~~"), "/p/site.e~~.e~~");
}

TEST_F(SaveOnDisk, SavingThroughALinkWritesItsTargetAndKeepsTheLink)
{
    fs::create_directory(path("real"));
    put(path("real/site.ewd"), "previous");
    // The link text is relative and counts from the folder of the link, not from the working
    // directory.
    fs::create_symlink("real/site.ewd", path("link.ewd"));
    fs::create_symlink("link.ewd", path("link2.ewd"));
    // Two links have to be followed, link2.ewd to link.ewd to real/site.ewd. Renaming over the
    // name as given would replace link2.ewd by a file and leave the real project old.
    save(path("link2.ewd"), "new");
    EXPECT_TRUE(fs::is_symlink(path("link.ewd")));
    EXPECT_TRUE(fs::is_symlink(path("link2.ewd")));
    EXPECT_EQ(contents(path("real/site.ewd")), "new");
    // The backup lies beside the real file, not beside the link.
    EXPECT_EQ(contents(path("real/site.~ewd")), "previous");

    // A link to a file not yet there creates it.
    fs::create_symlink("real/new.ewd", path("fresh.ewd"));
    save(path("fresh.ewd"), "first");
    EXPECT_TRUE(fs::is_symlink(path("fresh.ewd")));
    EXPECT_EQ(contents(path("real/new.ewd")), "first");
}

// Whatever stands at the temporary file's name is neither followed nor
// truncated nor waited on: it is moved aside whole, the save says where,
// and the project is a file of its own again.
TEST_F(SaveOnDisk, NothingAtTheTemporaryNameIsWrittenThrough)
{
    // Each case puts something else at p.e~~ and names a file whose content would change if the
    // save opened that name and wrote to it.
    struct Case {
        const char* name;
        std::function<void()> plant;
        const char* untouched; // a file that keeps its content
    } cases[] = {
        {"a link to another file",
         [this] { fs::create_symlink(path("victim.txt"), path("p.e~~")); }, "victim.txt"},
        {"another name of a file", [this] { fs::create_hard_link(path("notes.txt"), path("p.e~~")); }, "notes.txt"},
        {"a FIFO", [this] { ASSERT_EQ(::mkfifo(path("p.e~~").c_str(), 0600), 0); }, "notes.txt"},
        {"an unfinished save's file", [this] { put(path("p.e~~"), "[Header]=12\r\nhalf"); }, "notes.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove takes away a link itself and not the file it points to, so this also clears what
        // the earlier case planted.
        for (const char* name : {"p.ewd", "p.e~~", "p.~ewd"})
            fs::remove(path(name));
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("p.e~~.kept-", 0) == 0)
                fs::remove(e.path());
        // The kept entry of the hard link case is a second name of notes.txt, so it has to be gone
        // before the files are written afresh.
        put(path("victim.txt"), "the victim");
        put(path("notes.txt"), "the notes");
        put(path("p.ewd"), "old project");
        // Planting comes after the files are written, because a hard link can only be made to a
        // file that exists.
        c.plant();
        std::string kept;
        SaveFileThroughTemporary(TPosixFileSystem::instance(), path("p.ewd"), "new project", kBackupExt,
                                 "Unable to create output file - ", &kept);
        EXPECT_EQ(contents(path(c.untouched)), c.untouched == std::string("victim.txt") ? "the victim" : "the notes");
        // Renaming a planted link into place would make the project a link to another file.
        EXPECT_FALSE(fs::is_symlink(path("p.ewd")));
        EXPECT_EQ(contents(path("p.ewd")), "new project");
        EXPECT_EQ(contents(path("p.~ewd")), "old project");
        // symlink_status looks at the name itself. A plain exists follows links and would report a
        // dangling one as absent.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path("p.e~~"))));
        // The caller learns the new place through the last argument; the name is the temporary one
        // with .kept- and a further part.
        ASSERT_EQ(kept.rfind(path("p.e~~.kept-"), 0), 0u) << kept;
        EXPECT_TRUE(fs::exists(fs::symlink_status(kept)));
    }
}

// The program stopped at any step of a save (killed, the power gone):
// the project's name holds the old or the new project, whole, and the next
// save and open go on from there.
TEST_F(SaveOnDisk, AStopAtAnyStepLeavesTheOldOrTheNewProject)
{
    // Both contents are 100012 bytes long and differ from the first byte on, so a file cut short
    // or mixed equals neither.
    const std::string p = path("site.ewd");
    const std::string oldProject = "old project " + std::string(100000, 'o');
    const std::string newProject = "new project " + std::string(100000, 'n');
    bool finished = false;
    // The stop moves one step later each round until a child reaches the end of the save. 40 is
    // only a bound that keeps the loop finite.
    for (int step = 0; !finished && step < 40; ++step) {
        SCOPED_TRACE("stopped at step " + std::to_string(step));
        // An emptied folder keeps the leftovers of one stop from deciding the outcome of the next.
        fs::remove_all(dir);
        fs::create_directories(dir);
        put(p, oldProject);
        put(path("site.~ewd"), "older backup");
        // The save runs in a child because the kill is real and would otherwise end the test
        // program.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            StoppingFileSystem stopping(TPosixFileSystem::instance(), step, StoppingFileSystem::killProcess);
            try {
                // The child must leave through _exit on both ways out. A normal return would run
                // the rest of this test a second time, and the fixture's cleanup with it.
                SaveFileThroughTemporary(stopping, p, newProject, kBackupExt, "Unable to create output file - ");
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A normal exit means the step number lay past the last step, so the save was complete; a
        // stopped child shows up as killed by a signal instead.
        finished = WIFEXITED(status);
        if (finished) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        } else {
            EXPECT_EQ(WTERMSIG(status), SIGKILL);
        }
        const std::string now = contents(p);
        // Either content is right after a stop, since the kill may fall before or after the final
        // rename. Once the child has finished, only the new one is.
        EXPECT_TRUE(now == oldProject || now == newProject) << now.substr(0, 20);
        EXPECT_FALSE(fs::is_symlink(p));
        if (finished) {
            EXPECT_EQ(now, newProject);
        }
        // Whatever the stop left, the next save goes through and keeps a backup.
        SaveFileThroughTemporary(TPosixFileSystem::instance(), p, "third", kBackupExt, "Unable to create output file - ");
        EXPECT_EQ(contents(p), "third");
        // The backup must be what the project held just before this save, not the "older backup"
        // from the start of the round.
        EXPECT_EQ(contents(path("site.~ewd")), now);
    }
    EXPECT_TRUE(finished) << "the save never ran to its end";
}

// A name as long as the folder takes still saves: the temporary file and
// the backup take shorter names of their own.
TEST_F(SaveOnDisk, ANameAsLongAsTheFolderTakesSaves)
{
    const std::size_t most = gv::maxNameBytes(dir.string());
    // With a limit of 255 the first stem is 251 bytes, which .ewd fills up to exactly 255. The
    // second is 252 bytes and is cut to 251 below, so the cut falls inside its two-byte last
    // letter.
    for (const std::string& stem : {std::string(most - 4, 'a'), std::string(most - 5, 'a') + "\xC3\xA9"}) {
        SCOPED_TRACE(stem.size());
        const std::string p = path(stem.substr(0, most - 4) + ".ewd");
        save(p, "one");
        save(p, "two");
        EXPECT_EQ(contents(p), "two");
        // The backup extension .~ewd is one byte longer than .ewd, so a plain swap would give
        // limit + 1 bytes and the system would refuse the name.
        const std::string backup = SaveBackupName(p, kBackupExt);
        EXPECT_EQ(contents(backup), "one");
        EXPECT_LE(fs::path(backup).filename().string().size(), most);
        // The shortened name has to depend on the path alone. If it changed between calls, each
        // save would leave one more backup and nobody could find the latest.
        EXPECT_EQ(backup, SaveBackupName(p, kBackupExt)) << "the same name every time";
        // Two long names in one folder must not share a backup, or saving one project would
        // overwrite the other's.
        EXPECT_NE(backup, SaveBackupName(path(std::string(most - 4, 'b') + ".ewd"), kBackupExt));
        // A stale temporary file under the short name is moved aside as well.
        put(SaveTemporaryName(p), "stale");
        std::string kept;
        SaveFileThroughTemporary(TPosixFileSystem::instance(), p, "three", kBackupExt, "Unable - ", &kept);
        EXPECT_EQ(contents(kept), "stale");
        EXPECT_EQ(contents(p), "three");
        fs::remove(p);
        fs::remove(backup);
        fs::remove(kept);
    }
}

// A file that does not begin as a project, and one far larger than any
// project, are refused before they are read.
TEST_F(SaveOnDisk, ReadingRefusesFarTooLargeAndHeaderlessFiles)
{
    std::string bytes;
    // Sparse: no disk space taken.
    {
        // The stream creates the empty file and closes it at the end of the statement; resize_file
        // then only sets its length.
        std::ofstream(path("huge.ewd"));
        fs::resize_file(path("huge.ewd"), 40ull << 30);
    }
    EXPECT_EQ(TPosixFileSystem::instance().readFile(path("huge.ewd"), bytes),
              "it is larger than 256 MB, far larger than any project file (half a million points take about 9 MB)");
    // An empty result shows that the size was judged before any content was handed over.
    EXPECT_TRUE(bytes.empty());
    {
        std::ofstream(path("zeros.ewd"));
        // 200 MB stays under the size limit, so this file has to be turned down for its missing
        // header.
        fs::resize_file(path("zeros.ewd"), 200ull << 20);
    }
    // A header further down does not count when other text stands before it.
    put(path("text.ewd"), "Dear site manager,\r\n[Header]=12\r\n");
    for (const char* name : {"zeros.ewd", "text.ewd"}) {
        EXPECT_EQ(TPosixFileSystem::instance().readFile(path(name), bytes),
                  "it is not a project file: it has no header line at its start")
            << name;
        EXPECT_TRUE(bytes.empty());
    }
    // A byte order mark or blank lines may come before the header. A file shorter than the header
    // passes as long as it agrees as far as it goes, as "[H" does; judging the rest is left to the
    // parser.
    for (const std::string& start : {std::string("[Header]=12\r\n"), std::string("\xEF\xBB\xBF[Header]=12\r\n"),
                                     std::string("\r\n\r\n[Header]=7\r\n"), std::string("[H")}) {
        put(path("ok.ewd"), start);
        EXPECT_EQ(TPosixFileSystem::instance().readFile(path("ok.ewd"), bytes), "") << start;
        // The bytes come back as they are on disk, with the mark and the blank lines still in
        // place.
        EXPECT_EQ(bytes, start);
    }
}

// Past the file-size limit the save fails like a full disk, the temporary
// file goes and the program goes on.
TEST_F(SaveOnDisk, AFileSizeLimitIsAFailedWrite)
{
    const std::string p = path("site.ewd");
    put(p, "previous");
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again afterwards.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The message is kept and checked only once the limit is back, because a test report written
    // to a file would fall under the limit too.
    std::string message;
    try {
        // 5000 bytes cross the limit of 1000 partway through the write. The system then also
        // raises SIGXFSZ, which by default ends the process, so reaching the checks below shows
        // the signal did not do so.
        save(p, std::string(5000, 'x'));
    } catch (const EProjectFileSaveError& e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(message.rfind("Unable to write the temporary file " + path("site.e~~"), 0), 0u) << message;
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_EQ(contents(p), "previous");
    EXPECT_FALSE(fs::exists(path("site.e~~")));
}

TEST_F(SaveOnDisk, ReadingReportsMissingAndFolders)
{
    std::string bytes;
    EXPECT_NE(TPosixFileSystem::instance().readFile(path("none.ewd"), bytes).find("No such file"),
              std::string::npos);
    // Opening a folder for reading can succeed on POSIX, so the type is checked rather than left
    // to a failing read.
    EXPECT_EQ(TPosixFileSystem::instance().readFile(dir.string(), bytes), "it is not a regular file");
}

// Every step of the sequence failing in turn: the project file keeps its
// content, no temporary file is left behind, and the message says why.
TEST(SaveSequence, EachFailingStepKeepsThePreviousFile)
{
    struct Case {
        const char* name;
        // Sets up which step fails and with what system text. The backup case refuses both the
        // link and a write to the backup name, so that a copy cannot stand in for the link.
        std::function<void(ScriptedFileSystem&)> arm;
        const char* messageStart;
    } cases[] = {
        {"disk full", [](ScriptedFileSystem& f) { f.failWrite = "No space left on device"; },
         "Unable to write the temporary file /p/site.e~~"},
        {"backup cannot be made", [](ScriptedFileSystem& f) { f.failLinkFrom["/p/site.ewd"] = "Device or resource busy"; f.failWriteOf["/p/site.~ewd"] = "Device or resource busy"; },
         "Unable to create backup file."},
        {"final rename", [](ScriptedFileSystem& f) { f.failRenameFrom["/p/site.e~~"] = "Read-only file system"; },
         "Unable to create output file - /p/site.ewd"},
    };
    for (const auto& c : cases) {
        ScriptedFileSystem f;
        f.files["/p/site.ewd"] = "previous";
        f.files["/p/site.~ewd"] = "older";
        c.arm(f);
        try {
            SaveFileThroughTemporary(f, "/p/site.ewd", "new", kBackupExt, "Unable to create output file - ");
            ADD_FAILURE() << c.name;
        } catch (const EProjectFileSaveError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.messageStart, 0), 0u) << c.name << ": " << e.what();
        }
        // This holds even when the last rename fails with the backup already made: a link leaves
        // the project's own name in place, so there is nothing to move back.
        EXPECT_EQ(f.files["/p/site.ewd"], "previous") << c.name;
        // count is used because operator[] would add the entry it is asked about.
        EXPECT_EQ(f.files.count("/p/site.e~~"), 0u) << c.name;
    }
}

TEST(SaveSequence, WritesFlushedTemporaryBeforeAnyRename)
{
    ScriptedFileSystem f;
    f.files["/p/site.ewd"] = "previous";
    SaveFileThroughTemporary(f, "/p/site.ewd", "new", kPhaseBackupExt, "Unable to create output file.");
    EXPECT_EQ(f.files["/p/site.ewd"], "new");
    EXPECT_EQ(f.files["/p/site.~ews"], "previous");
    // The order is the guarantee. The new bytes are complete before the project is touched, the
    // link adds the backup name without taking the old one away, and one rename swaps in the new
    // file. The folder is synced last so that the rename itself survives a power cut.
    const std::vector<std::string> expected = {"write /p/site.e~~", "link /p/site.ewd /p/site.~ews",
                                               "rename /p/site.e~~ /p/site.ewd", "sync /p"};
    EXPECT_EQ(f.log, expected);
}

} // namespace
