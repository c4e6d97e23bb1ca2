#include "document/ProjectFileSystem.h"
#include "document/ProjectFileLines.h"

#include "ScriptedFileSystem.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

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
    EXPECT_FALSE(fs::exists(path("site.~ewd")));

    save(p, "two\r\n");
    save(p, "three\r\n");
    EXPECT_EQ(contents(p), "three\r\n");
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
        EXPECT_NE(std::string(e.what()).find("site.e~~"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("directory"), std::string::npos) << e.what();
    }
    EXPECT_EQ(contents(p), "previous");
    fs::remove(path("site.e~~"));

    // A folder where the backup belongs: the previous file cannot move aside.
    fs::create_directory(path("site.~ewd"));
    fs::create_directory(path("site.~ewd/keep"));
    try {
        save(p, "new");
        FAIL();
    } catch (const EProjectFileSaveError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Unable to create backup file.", 0), 0u) << e.what();
    }
    EXPECT_EQ(contents(p), "previous");
    EXPECT_FALSE(fs::exists(path("site.e~~")));

    // A project path whose parent is a file.
    try {
        save(path("site.ewd/inner.ewd"), "new");
        FAIL();
    } catch (const EProjectFileSaveError& e) {
        EXPECT_NE(std::string(e.what()).find("Not a directory"), std::string::npos) << e.what();
    }
    EXPECT_EQ(contents(p), "previous");
}

TEST_F(SaveOnDisk, AFolderInPlaceOfTheProjectIsNotReplaced)
{
    const std::string p = path("site.ewd");
    fs::create_directory(p);
    try {
        save(p, "new");
        FAIL();
    } catch (const EProjectFileSaveError& e) {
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
    for (const std::string& p : {fifo, path("null.ewd")}) {
        try {
            save(p, "new");
            ADD_FAILURE() << p;
        } catch (const EProjectFileSaveError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to create output file - " + p + "\nit is not a regular file");
        }
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(path("null.ewd")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(SaveOnDisk, ATargetNamedLikeTheTemporaryIsWritten)
{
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
    fs::create_symlink("real/site.ewd", path("link.ewd"));
    fs::create_symlink("link.ewd", path("link2.ewd"));
    save(path("link2.ewd"), "new");
    EXPECT_TRUE(fs::is_symlink(path("link.ewd")));
    EXPECT_TRUE(fs::is_symlink(path("link2.ewd")));
    EXPECT_EQ(contents(path("real/site.ewd")), "new");
    EXPECT_EQ(contents(path("real/site.~ewd")), "previous");

    // A link to a file not yet there creates it.
    fs::create_symlink("real/new.ewd", path("fresh.ewd"));
    save(path("fresh.ewd"), "first");
    EXPECT_TRUE(fs::is_symlink(path("fresh.ewd")));
    EXPECT_EQ(contents(path("real/new.ewd")), "first");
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
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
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
    EXPECT_EQ(TPosixFileSystem::instance().readFile(dir.string(), bytes), "it is not a regular file");
}

// Every step of the sequence failing in turn: the project file keeps its
// content, no temporary file is left behind, and the message says why.
TEST(SaveSequence, EachFailingStepKeepsThePreviousFile)
{
    struct Case {
        const char* name;
        std::function<void(ScriptedFileSystem&)> arm;
        const char* messageStart;
    } cases[] = {
        {"disk full", [](ScriptedFileSystem& f) { f.failWrite = "No space left on device"; },
         "Unable to write the temporary file /p/site.e~~"},
        {"file locked", [](ScriptedFileSystem& f) { f.failRenameFrom["/p/site.ewd"] = "Device or resource busy"; },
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
        EXPECT_EQ(f.files["/p/site.ewd"], "previous") << c.name;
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
    const std::vector<std::string> expected = {"write /p/site.e~~", "rename /p/site.ewd /p/site.~ews",
                                               "rename /p/site.e~~ /p/site.ewd", "sync /p"};
    EXPECT_EQ(f.log, expected);
}

} // namespace
