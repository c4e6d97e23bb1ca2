/*
 * Checks the file helpers on real files, links, FIFOs and devices in a temporary folder. Most
 * helpers answer with a text that is empty on success and otherwise gives the reason, while
 * results such as the bytes read or the resolved path come back through reference parameters. The
 * tests therefore compare the reason first and then look at the outputs and at what is left in the
 * folder.
 */
#include "platform/core/FileAccess.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

#include <filesystem>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// TempFolder supplies the folder and the helpers path, contents and names. It is a protected base,
// so the test bodies, which are derived classes, can still use them.
class FileAccessTest : public ::testing::Test, protected TempFolder {
protected:
    static void write(const std::string& p, const std::string& text) { put(p, text); }
};

} // namespace

// A FIFO with no writer, a device and a folder are refused at once: opening
// the FIFO would wait for ever, reading the device would never end.
TEST_F(FileAccessTest, ReadingRefusesWhatIsNotARegularFileWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    // The link itself is harmless to open, so the refusal has to judge what it points to.
    fs::create_symlink("/dev/zero", path("zero"));
    fs::create_directory(path("folder"));
    for (const char* name : {"pipe", "zero", "folder"}) {
        // Both outputs start with the wrong value, which proves that a refused read clears the
        // bytes and resets the flag instead of leaving them alone.
        std::string bytes = "left over";
        bool missing = true;
        EXPECT_EQ(gv::readRegularFile(path(name), bytes, 1 << 20, &missing), "it is not a regular file") << name;
        EXPECT_TRUE(bytes.empty());
        EXPECT_FALSE(missing);
    }
    std::string bytes;
    bool missing = false;
    // Only a missing file sets the flag, so a caller can tell "not there yet" from "there but
    // unusable". The wording of the reason is left open.
    EXPECT_NE(gv::readRegularFile(path("none"), bytes, 1 << 20, &missing), "");
    EXPECT_TRUE(missing);
}

TEST_F(FileAccessTest, ReadingStopsAtTheLimit)
{
    write(path("a"), std::string(1024, 'x'));
    std::string bytes;
    EXPECT_EQ(gv::readRegularFile(path("a"), bytes, 1024), "");
    EXPECT_EQ(bytes.size(), 1024u);
    // The limit is inclusive: 1024 bytes pass with a limit of 1024 and fail with 1023. The bytes
    // of the earlier successful read must not survive the failure.
    EXPECT_EQ(gv::readRegularFile(path("a"), bytes, 1023), "it is larger than 1023 bytes");
    EXPECT_TRUE(bytes.empty());
    // One byte over 4 << 20 = 4194304. A limit of whole megabytes is named in MB, the odd one
    // above in bytes.
    write(path("b"), std::string((4 << 20) + 1, 'x'));
    EXPECT_EQ(gv::readRegularFile(path("b"), bytes, 4 << 20), "it is larger than 4 MB");
}

// The temporary file takes a name nobody has: a user's "out.part" and a
// link planted where a temporary file might go stay as they were.
TEST_F(FileAccessTest, ReplacingTouchesNothingButTheTarget)
{
    write(path("out.csv"), "previous");
    write(path("out.csv.part"), "the user's own");
    // The link dangles until the next line creates its target. Writing through it would replace
    // "keep me".
    fs::create_symlink(path("victim"), path("out.csv.tmp"));
    write(path("victim"), "keep me");
    EXPECT_EQ(gv::replaceFile(path("out.csv"), "new", ".part"), "");
    EXPECT_EQ(contents(path("out.csv")), "new");
    EXPECT_EQ(contents(path("out.csv.part")), "the user's own");
    EXPECT_EQ(contents(path("victim")), "keep me");
    EXPECT_EQ(names(), (std::vector<std::string>{"out.csv", "out.csv.part", "out.csv.tmp", "victim"}));
}

TEST_F(FileAccessTest, ReplacingKeepsThePermissionsOfThePreviousFile)
{
    write(path("out.txt"), "previous");
    fs::permissions(path("out.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(gv::replaceFile(path("out.txt"), "new", ".part"), "");
    EXPECT_EQ(fs::status(path("out.txt")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A write that fails (here past a file-size limit, as on a full disk)
// leaves the previous file and no temporary file.
TEST_F(FileAccessTest, AFailedWriteKeepsThePreviousFile)
{
    write(path("out.csv"), "previous");
    std::string why;
    {
        // The limit holds only inside this block, so the checks below run without it. 1000 bytes
        // against 100 make the write fail part of the way.
        const FileSizeLimit limit(100);
        why = gv::replaceFile(path("out.csv"), std::string(1000, 'x'), ".part");
    }
    EXPECT_EQ(why, "File too large");
    EXPECT_EQ(contents(path("out.csv")), "previous");
    EXPECT_EQ(names(), std::vector<std::string>{"out.csv"});
}

TEST_F(FileAccessTest, SaveTargetsFollowLinksAndRefuseTheRest)
{
    write(path("real"), "x");
    // A relative link counts from the folder it lies in, not from the working directory. link2
    // leads to link1 and that to real, so two steps have to be followed.
    fs::create_symlink("real", path("link1"));
    fs::create_symlink(path("link1"), path("link2"));
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    fs::create_directory(path("folder"));
    fs::create_symlink("/dev/null", path("null"));
    std::string target;
    EXPECT_EQ(gv::resolveSaveTarget(path("link2"), target), "");
    EXPECT_EQ(target, path("real"));
    // A name that does not exist yet is a valid target, since saving creates it.
    EXPECT_EQ(gv::resolveSaveTarget(path("new"), target), "");
    EXPECT_EQ(target, path("new"));
    EXPECT_EQ(gv::resolveSaveTarget(path("pipe"), target), "it is not a regular file");
    EXPECT_EQ(gv::resolveSaveTarget(path("null"), target), "it is not a regular file");
    EXPECT_EQ(gv::resolveSaveTarget(path("folder"), target), "it is a folder");
    // A link to itself never reaches a file, so following it has to end with a reason.
    fs::create_symlink("loop", path("loop"));
    EXPECT_NE(gv::resolveSaveTarget(path("loop"), target), "");
}

TEST_F(FileAccessTest, SameFileAndReadOnly)
{
    write(path("a"), "x");
    // The same text as in a, so equal contents alone must not count as the same file.
    write(path("b"), "x");
    fs::create_hard_link(path("a"), path("hard"));
    fs::create_symlink(path("a"), path("soft"));
    EXPECT_TRUE(gv::sameFile(path("a"), path("hard")));
    EXPECT_TRUE(gv::sameFile(path("soft"), path("a")));
    EXPECT_TRUE(gv::sameFile(path("a"), (dir / "." / "a").string()));
    EXPECT_FALSE(gv::sameFile(path("a"), path("b")));
    // Without a file there is nothing to compare, so even two equal paths give false.
    EXPECT_FALSE(gv::sameFile(path("none"), path("none")));

    EXPECT_FALSE(gv::isReadOnlyFile(path("a")));
    fs::permissions(path("a"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(gv::isReadOnlyFile(path("a")));
    EXPECT_FALSE(gv::isReadOnlyFile(path("none")));
}

TEST_F(FileAccessTest, LibrariesMustBeRegularFiles)
{
    ASSERT_EQ(::mkfifo(path("libwintab32.so.1").c_str(), 0600), 0);
    EXPECT_EQ(gv::libraryFileProblem(path("libwintab32.so.1")), "it is not a regular file");
    EXPECT_EQ(gv::libraryFileProblem("/dev/zero"), "it is not a regular file");
    EXPECT_NE(gv::libraryFileProblem(path("missing.so")), "");
    EXPECT_EQ(gv::libraryFileProblem("libwintab32.so.1"), ""); // searched for by the loader
}
