/*
 * Exercises the settings file class against real files in a folder made for each test. A write
 * changes the values in memory and then stores the whole file at once, so many tests write through
 * the object and read the raw bytes back. Objects come from IniFile::open, which hands out one
 * shared instance per path while somebody holds it; a test that wants to see the disk contents
 * must let go of that instance first. Failures to store throw but keep the value in memory for a
 * later flush.
 */
#include "platform/core/IniFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using gv::IniFile;
using gv::IniFileError;

namespace {

// Gives each test a folder of its own, named with two random numbers, so that tests running at the
// same time share neither files nor IniFile instances.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("gv_ini_" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // With an error code, a failed removal does not throw out of the clean-up.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Binary mode keeps CR LF as it is on disk. A missing file reads as an empty string, so a test
    // that cares about the difference has to check for existence as well.
    static std::string readFile(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The stream is closed when the function returns, so the text is in the file before IniFile
    // opens it.
    static void writeFile(const std::string& p, const std::string& text)
    {
        std::ofstream out(p, std::ios::binary);
        out << text;
    }
    std::vector<std::string> filesInDir() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        // The directory iterator promises no order, so the names are sorted to compare them with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
};

} // namespace

TEST_F(IniFileTest, WritesOddNamesInOrderWithCrLfAtOnce)
{
    auto ini = IniFile::open(path("Gravelon.ini"));
    ini->WriteInteger("Main Form", "Top", 10);
    // Each write is on disk before the next one.
    EXPECT_EQ(readFile(path("Gravelon.ini")), "[Main Form]\r\nTop=10\r\n");
    ini->WriteInteger("Defaults", "Boundary Include: Object Color", 255);
    ini->WriteBool("Main Form", "Show Startup Dialog", true);
    ini->WriteFloat("Defaults", "Elevation Step [ft]", 0.5);
    // The key belongs to a section that is no longer the last one. It has to go to the end of that
    // section, before the blank line that separates the next.
    ini->WriteBool("Main Form", "Takeoff Grid", false);
    EXPECT_EQ(readFile(path("Gravelon.ini")),
              "[Main Form]\r\nTop=10\r\nShow Startup Dialog=1\r\nTakeoff Grid=0\r\n"
              "\r\n[Defaults]\r\nBoundary Include: Object Color=255\r\nElevation Step [ft]=0.5\r\n");
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"Gravelon.ini"}); // no temporary left
}

TEST_F(IniFileTest, NamesAreCaseInsensitiveAndKeepTheirFirstSpelling)
{
    auto ini = IniFile::open(path("a.ini"));
    ini->WriteString("Main Form", "Theme", "Fusion");
    // Finds the entry written above and replaces its value. A second line or a changed spelling
    // would show in the file text checked below.
    ini->WriteString("MAIN FORM", "theme", "Windows");
    EXPECT_EQ(ini->ReadString("main form", "THEME"), "Windows");
    EXPECT_TRUE(ini->SectionExists("mAIN fORM"));
    EXPECT_TRUE(ini->ValueExists("main form", "Theme"));
    // A mere beginning of a stored name does not match.
    EXPECT_FALSE(ini->ValueExists("main form", "Them"));
    EXPECT_EQ(readFile(path("a.ini")), "[Main Form]\r\nTheme=Windows\r\n");
}

TEST_F(IniFileTest, ReadsLfAndCrLfFilesWithCommentsQuotesAndAnsiText)
{
    // The text mixes a byte order mark, both kinds of line end, a comment, blanks around key and
    // value, quotes, a line without "=" and a section that returns in other letters. Its second
    // File1 must lose to the first, while File2 joins the first section.
    writeFile(path("seed.ini"),
              "\xEF\xBB\xBF; seeded copy\n[Project Files]\nFile1=C:\\Jobs\\Caf\xC3\xA9.ewd\n"
              "  Spaced Key  =  value with spaces  \n\n[Quoted]\r\nA=\"  padded  \"\r\nB=x=y\r\n"
              "junk line\r\n[project files]\r\nFile2=second\r\nFile1=ignored duplicate\r\n");
    auto ini = IniFile::open(path("seed.ini"));
    EXPECT_EQ(ini->ReadString("Project Files", "File1"), "C:\\Jobs\\Caf\xC3\xA9.ewd");
    EXPECT_EQ(ini->ReadString("Project Files", "Spaced Key"), "value with spaces");
    EXPECT_EQ(ini->ReadString("Project Files", "File2"), "second"); // repeated section merged
    EXPECT_EQ(ini->ReadString("Quoted", "A"), "  padded  ");
    // Only the first "=" separates key and value; later ones belong to the value.
    EXPECT_EQ(ini->ReadString("Quoted", "B"), "x=y");
    EXPECT_EQ(ini->ReadSection("Project Files"), (std::vector<std::string>{"File1", "Spaced Key", "File2"}));
    EXPECT_EQ(ini->ReadSections(), (std::vector<std::string>{"Project Files", "Quoted"}));

    // A rewrite keeps comments and other lines, and values round-trip exactly.
    ini->WriteString("Quoted", "C", " lead");
    // Reading trims blanks and strips one pair of quotes, so these two values survive only if the
    // writer adds quotes around them.
    ini->WriteString("Quoted", "D", "\"both\"");
    const std::string text = readFile(path("seed.ini"));
    EXPECT_NE(text.find("; seeded copy\r\n"), std::string::npos);
    EXPECT_NE(text.find("junk line\r\n"), std::string::npos);
    // Lines that came in with a bare LF are converted as well, so the rewritten file has one kind
    // of line end.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        }
    }
    // The last owner must be gone before the file is opened again. Otherwise open would return the
    // living instance and the checks would see its memory, not the disk.
    std::weak_ptr<IniFile> weak = ini;
    ini.reset();
    ASSERT_TRUE(weak.expired());
    auto again = IniFile::open(path("seed.ini")); // read back from disk
    EXPECT_EQ(again->ReadString("Quoted", "A"), "  padded  ");
    EXPECT_EQ(again->ReadString("Quoted", "C"), " lead");
    EXPECT_EQ(again->ReadString("Quoted", "D"), "\"both\"");
}

TEST_F(IniFileTest, Windows1252FileIsReadAsUtf8)
{
    // The byte E9 followed by a blank is not valid UTF-8, so the text is taken as Windows-1252.
    // There E9 is é, which becomes C3 A9, and 80 is the euro sign, which becomes E2 82 AC.
    writeFile(path("w.ini"), "[S]\r\nName=Caf\xE9 \x80\r\n");
    auto ini = IniFile::open(path("w.ini"));
    EXPECT_EQ(ini->ReadString("S", "Name"), "Caf\xC3\xA9 \xE2\x82\xAC");
}

TEST_F(IniFileTest, TypedReads)
{
    writeFile(path("t.ini"), "[T]\n");
    auto ini = IniFile::open(path("t.ini"));
    // One stored text and what each typed read makes of it. The defaults 7 and -1 differ from the
    // numbers in the table, so a fallback can be told from a parsed value.
    struct Case {
        const char* text;
        int asInt;      // default 7
        double asFloat; // default -1
        bool asBool;    // default true
    };
    // Hexadecimal counts for integers only: $1F is 1 * 16 + 15 = 31, while the float read falls
    // back to -1. A single comma is taken as the decimal sign, but "1,000.5" is ambiguous and
    // gives the default. 99999999999 does not fit a 32-bit integer, yet it is a valid float.
    const Case cases[] = {
        {"0", 0, 0.0, false},        {"1", 1, 1.0, true},          {" -12 ", -12, -12.0, true},
        {"$1F", 31, -1, true},        {"0x10", 16, -1, true},       {"2.5", 7, 2.5, true},
        {"2,5", 7, 2.5, true},        {"1e300", 7, 1e300, true},    {"abc", 7, -1, true},
        {"", 7, -1, true},            {"false", 7, -1, false},      {"Yes", 7, -1, true},
        {"off", 7, -1, false},        {"99999999999", 7, 99999999999.0, true},
        {"1,000.5", 7, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ini->WriteString("T", "V", c.text);
        EXPECT_EQ(ini->ReadInteger("T", "V", 7), c.asInt);
        EXPECT_EQ(ini->ReadFloat("T", "V", -1), c.asFloat);
        EXPECT_EQ(ini->ReadBool("T", "V", true), c.asBool);
    }
    EXPECT_EQ(ini->ReadInteger("T", "Missing", 42), 42);
    EXPECT_EQ(ini->ReadString("Nope", "V", "dflt"), "dflt");

    // The comparison is exact on purpose: a stored double has to come back with the same bits, and
    // with a point whatever the decimal sign of the locale.
    for (double v : {0.1, -1234.5678, 1e-7, 1e300, 100.0}) {
        ini->WriteFloat("T", "F", v);
        EXPECT_EQ(ini->ReadFloat("T", "F"), v);
        EXPECT_EQ(ini->ReadString("T", "F").find(','), std::string::npos);
    }
    ini->WriteFloat("T", "F", 100.0);
    EXPECT_EQ(ini->ReadString("T", "F"), "100");
}

TEST_F(IniFileTest, SectionsKeysAndErasing)
{
    auto ini = IniFile::open(path("e.ini"));
    ini->WriteString("A", "k1", "v1");
    ini->WriteString("A", "k2", "v2");
    ini->WriteString("B", "k", "v");
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ini->ReadSectionValues("a"), (Pairs{{"k1", "v1"}, {"k2", "v2"}}));
    ini->DeleteKey("A", "K1");
    EXPECT_EQ(ini->ReadSection("A"), std::vector<std::string>{"k2"});
    // Once the first section is gone, the file must start with [B] and not with the blank line
    // that stood between the two.
    ini->EraseSection("a");
    EXPECT_FALSE(ini->SectionExists("A"));
    EXPECT_EQ(readFile(path("e.ini")), "[B]\r\nk=v\r\n");
    ini->DeleteKey("None", "k"); // absent: nothing happens
    ini->EraseSection("None");
    EXPECT_TRUE(ini->ReadSection("None").empty());
}

TEST_F(IniFileTest, OneInstancePerFile)
{
    fs::create_directories(dir / "sub");
    auto a = IniFile::open(path("shared.ini"));
    // A different spelling of the same path, opened before the file exists, so the instance has to
    // be found by the normalised path.
    auto b = IniFile::open((dir / "sub" / ".." / "shared.ini").string());
    EXPECT_EQ(a.get(), b.get());
    a->WriteInteger("Main Form", "Left", 5);
    EXPECT_EQ(b->ReadInteger("Main Form", "Left"), 5);
    b->WriteInteger("Main Form", "Left", 6);
    EXPECT_EQ(a->ReadInteger("Main Form", "Left"), 6);
    EXPECT_EQ(a->FileName(), fs::weakly_canonical(dir / "shared.ini").string());
    EXPECT_NE(IniFile::open(path("other.ini")).get(), a.get());
}

TEST_F(IniFileTest, FolderIsCreatedOnFirstWrite)
{
    const std::string p = (dir / "Hollenbrak" / "Gravelon" / "Gravelon.ini").string();
    // Neither of the two parent folders exists. Opening accepts that and starts empty; the folders
    // are made when the file is stored.
    auto ini = IniFile::open(p);
    EXPECT_FALSE(fs::exists(p)); // reading creates nothing
    ini->create();
    EXPECT_TRUE(fs::exists(p));
    EXPECT_EQ(readFile(p), "");
}

TEST_F(IniFileTest, UnwritablePlaceFailsClearlyAndKeepsTheValueInMemory)
{
    writeFile(path("blocker"), "a plain file");
    // A folder cannot be created below a plain file, whatever rights the user has, so this fails
    // for root too.
    const std::string p = (dir / "blocker" / "Gravelon.ini").string(); // parent is a file
    auto ini = IniFile::open(p);
    try {
        ini->WriteInteger("Main Form", "Top", 1);
        FAIL() << "expected IniFileError";
    } catch (const IniFileError& e) {
        EXPECT_NE(std::string(e.what()).find("Gravelon.ini"), std::string::npos) << e.what();
        EXPECT_FALSE(e.reason().empty());
    }
    // The value is set in memory before storing is tried, so the program can go on with it
    // although the exception was thrown.
    EXPECT_EQ(ini->ReadInteger("Main Form", "Top"), 1);
    EXPECT_TRUE(ini->hasUnsavedChanges());
    EXPECT_EQ(readFile(path("blocker")), "a plain file");

    // A folder standing where the file should be.
    fs::create_directories(dir / "Folder.ini");
    // Here open itself throws, since something is there that cannot be read as a file.
    EXPECT_THROW(IniFile::open(path("Folder.ini")), IniFileError);
}

TEST_F(IniFileTest, FailedWriteLeavesTheOldFileIntactAndRetriesLater)
{
    auto ini = IniFile::open(path("full.ini"));
    ini->WriteString("S", "a", "1");
    const std::string before = readFile(path("full.ini"));

    // Simulate a full disk: a file-size limit makes the write fail (root
    // ignores permissions, but not this).
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Passing the limit raises SIGXFSZ, which ends the process by default. When it is ignored, the
    // write returns an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // The file so far, "[S]\r\na=1\r\n", has 10 bytes and fits; the 200 new ones do not. Only the
    // soft limit is lowered, because an ordinary process could not raise the hard one again.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(ini->WriteString("S", "b", std::string(200, 'x')), IniFileError);
    // Restored before the checks, so that output of the test program itself is not cut off by the
    // limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(readFile(path("full.ini")), before);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"full.ini"}); // temporary removed
    EXPECT_EQ(ini->ReadString("S", "b"), std::string(200, 'x'));
    EXPECT_TRUE(ini->hasUnsavedChanges());

    ini->flush(); // room again: everything reaches the file
    EXPECT_FALSE(ini->hasUnsavedChanges());
    EXPECT_NE(readFile(path("full.ini")).find(std::string(200, 'x')), std::string::npos);
}

TEST_F(IniFileTest, RejectsNamesThatCannotBeStored)
{
    auto ini = IniFile::open(path("bad.ini"));
    // Each of these would be read back as something else: a key with "=" would be split early, a
    // leading blank would be trimmed and a line feed would start a new line. They are refused
    // before the file is touched, so none exists at the end.
    EXPECT_THROW(ini->WriteString("", "k", "v"), std::invalid_argument);
    EXPECT_THROW(ini->WriteString("S", "a=b", "v"), std::invalid_argument);
    EXPECT_THROW(ini->WriteString("S", " k", "v"), std::invalid_argument);
    EXPECT_THROW(ini->WriteString("S", "k", "two\nlines"), std::invalid_argument);
    EXPECT_THROW(IniFile::open(""), std::invalid_argument);
    EXPECT_FALSE(fs::exists(path("bad.ini")));
}

// A FIFO, a link to a device and an oversized file are refused at once with
// the reason; none is waited on or read without end.
TEST_F(IniFileTest, RefusesFifosDevicesAndOversizedFiles)
{
    ASSERT_EQ(::mkfifo(path("pipe.ini").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", path("zero.ini"));
    // The section line adds 5 bytes to a filler of exactly the permitted size, which puts the file
    // just over the limit.
    writeFile(path("huge.ini"), "[S]\r\n" + std::string(IniFile::kMaxFileBytes, ';'));
    for (const auto& [name, reason] : std::vector<std::pair<std::string, std::string>>{
             {"pipe.ini", "it is not a regular file"},
             {"zero.ini", "it is not a regular file"},
             {"huge.ini", "it is larger than 4 MB"}}) {
        try {
            IniFile::open(path(name));
            ADD_FAILURE() << name;
        } catch (const IniFileError& e) {
            EXPECT_EQ(e.reason(), reason) << name;
            EXPECT_NE(std::string(e.what()).find("Cannot read the settings file"), std::string::npos);
        }
    }
}

// Keys are found by an index: a long file reads in one pass, the first of a
// repeated key (in any case) counts, and deleting keys and sections keeps
// every other one where it was.
TEST_F(IniFileTest, ManyKeysAndSectionsStayFoundThroughEdits)
{
    std::string text = "[Main Form]\r\n";
    const int n = 100000;
    for (int i = 0; i < n; ++i)
        text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    // KEY7 repeats a key within its section and Key8 repeats one from a later part of it, so both
    // are ignored. Only extra is new, which makes n + 1 keys.
    text += "KEY7=repeated\r\n[Other]\r\nx=1\r\n[main form]\r\nKey8=later section\r\nextra=2\r\n";
    for (int i = 0; i < 2000; ++i)
        text += "[S" + std::to_string(i) + "]\r\nv=" + std::to_string(i) + "\r\n";
    writeFile(path("many.ini"), text);
    auto ini = IniFile::open(path("many.ini"));
    EXPECT_EQ(ini->ReadInteger("Main Form", "key0"), 0);
    EXPECT_EQ(ini->ReadInteger("MAIN FORM", "Key99999"), 99999);
    EXPECT_EQ(ini->ReadString("Main Form", "Key7"), "7");
    EXPECT_EQ(ini->ReadString("Main Form", "Key8"), "8");
    EXPECT_EQ(ini->ReadString("Main Form", "extra"), "2"); // a repeated section adds to the first
    EXPECT_EQ(ini->ReadInteger("s1999", "V"), 1999);
    EXPECT_EQ(ini->ReadSection("Main Form").size(), static_cast<std::size_t>(n + 1));

    // Key0 is the first key, so removing it moves the lines of the others. An index that was not
    // updated would now give a neighbour's value.
    ini->DeleteKey("Main Form", "Key0");
    EXPECT_FALSE(ini->ValueExists("Main Form", "Key0"));
    EXPECT_EQ(ini->ReadInteger("Main Form", "Key1"), 1);
    EXPECT_EQ(ini->ReadInteger("Main Form", "Key99999"), 99999);
    // This section lies between Main Form and S0, so erasing it shifts the sections behind it,
    // which are looked up next.
    ini->EraseSection("Other");
    EXPECT_FALSE(ini->SectionExists("Other"));
    EXPECT_EQ(ini->ReadInteger("S0", "v"), 0);
    EXPECT_EQ(ini->ReadInteger("S1999", "v"), 1999);
    ini->WriteInteger("New", "k", 5);
    // A deleted key can be added again and is found under its new place.
    ini->WriteInteger("Main Form", "Key0", 10);
    EXPECT_EQ(ini->ReadInteger("new", "K"), 5);
    EXPECT_EQ(ini->ReadInteger("Main Form", "key0"), 10);
    EXPECT_EQ(ini->ReadSections().back(), "New");
}
