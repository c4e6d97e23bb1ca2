/*
 * Pins down how text gets into and out of a project file. Strings are UTF-8 in the program and
 * Windows-1252 on disk, so the reader decodes each line it hands out and the writer encodes each
 * line it takes. Both run a CRC over the line's disk bytes without the line end, which is why
 * reader and writer can agree on it. The value tests cover the layer above, where fields are
 * formatted and parsed and unusable input mostly turns into the caller's default.
 */
#include "platform/core/Cp1252.h"
#include "document/ProjectFileLines.h"
#include "geometry/QMVwwMemTable.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace {

TEST(Cp1252, EveryByteReadsAndWritesBackUnchanged)
{
    // The zero byte and the bytes Windows-1252 leaves unassigned, such as 0x81, are in here too; a
    // file holding them must survive load and save.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    bool replaced = false;
    EXPECT_EQ(Utf8ToCp1252(utf8, &replaced), all);
    EXPECT_FALSE(replaced);
}

TEST(Cp1252, ConvertsTheSpecialRangeAndReplacesWhatItLacks)
{
    EXPECT_EQ(Cp1252ToUtf8("\x80 \xE9 \x9F"), "\u20AC \u00E9 \u0178");
    bool replaced = false;
    EXPECT_EQ(Utf8ToCp1252("Caf\u00E9 \u20AC5 \u2014", &replaced), "Caf\xE9 \x80" "5 \x97");
    EXPECT_FALSE(replaced);

    // CJK, an emoji, a C1 control 1252 assigns elsewhere, broken UTF-8.
    EXPECT_EQ(Utf8ToCp1252("a\u6C34b\U0001F600c\u0085d\xC3", &replaced), "a?b?c?d?");
    // One question mark stands for one character, not one byte: the three-byte CJK letter and the
    // four-byte emoji each give a single mark, as does the cut-off \xC3 at the end.
    EXPECT_TRUE(replaced);

    bool untouched = true;
    Utf8ToCp1252("plain", &untouched);
    EXPECT_TRUE(untouched) << "the flag collects; a clean text leaves it alone";
}

TEST(ProjectLineReader, SplitsCrLfAndLfLinesAndChecksumsTheFileBytes)
{
    TProjectLineReader r(std::string("[A]=\xE9\r\n\r\nb\nlast"));
    std::string line;
    ASSERT_TRUE(r.NextLine(line));
    EXPECT_EQ(line, "[A]=\u00E9");
    // NextLine leaves the checksum to the caller, while ReadLine adds its line itself. Adding here
    // as well as in NextLine would count the first line twice.
    r.AddLastLineToChecksum();
    ASSERT_TRUE(r.NextLine(line));
    EXPECT_EQ(line, "");
    EXPECT_EQ(r.ReadLine(), "b");
    EXPECT_EQ(r.ReadLine(), "last");
    // The blank line counts, and so does the last one although no line end follows it.
    EXPECT_EQ(r.LineNo(), 4);
    EXPECT_FALSE(r.NextLine(line));

    TQMVCRC_16 expected;
    expected.Initialize();
    expected.Generate("[A]=\xE9");
    expected.Generate("b");
    expected.Generate("last");
    EXPECT_EQ(r.Checksum().Value(), expected.Value());

    try {
        r.ReadLine();
        FAIL() << "reading past the end must fail";
    } catch (const EProjectFileError& e) {
        EXPECT_NE(std::string(e.what()).find("truncated"), std::string::npos);
    }
}

TEST(ProjectLineWriter, WritesCrLfWindows1252AndTheChecksumLine)
{
    TProjectLineWriter w;
    w.WriteLine("abc");
    w.WriteLine("\u00E9\u4E00");
    w.WriteChecksumLine();
    EXPECT_TRUE(w.CharactersReplaced());
    TQMVCRC_16 c;
    c.Initialize();
    c.Generate("abc");
    EXPECT_EQ(c.AsText(), "9738");
    // The sum goes on from "abc" and takes the bytes as written, so the replaced character enters
    // as its question mark.
    c.Generate("\xE9?");
    EXPECT_EQ(w.Bytes(), "abc\r\n\xE9?\r\n[X]=" + c.AsText() + "\r\n");
}

TEST(FileValues, RealsAreGeneralFormWithPointInEveryLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // A copy is needed because the next setlocale call may overwrite the text the pointer refers
    // to.
    const std::string saved = old ? old : "C";
    // A comma locale where one exists; the texts must not change.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct Case {
        double v;
        const char* text;
    } cases[] = {{1e300, "1E300"},  {-1e300, "-1E300"}, {1.31, "1.31"},      {100, "100"},
                 {0.5, "0.5"},      {1.5e-7, "1.5E-7"}, {0.0001, "0.0001"}, {-2.25, "-2.25"},
                 {123456789012345.0, "123456789012345"}, {1e16, "1E16"}, {0.1 + 0.2, "0.3"}};
    // Fifteen significant digits are kept: 0.1 + 0.2 comes out as 0.3 and 123456789012345 stays
    // plain, while 1e16 needs an exponent.
    for (const auto& c : cases) {
        EXPECT_EQ(FileReal(c.v), c.text);
        EXPECT_EQ(ReadFloatField(FileReal(c.v), -7), std::stod(c.text)) << c.text;
    }
    EXPECT_EQ(FileReal(std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(FileReal(std::numeric_limits<double>::infinity()), "");
    // A field must parse as a whole. Stopping at the comma would give 1 instead of the default 9.
    EXPECT_EQ(ReadFloatField("1,5", 9), 9);
    EXPECT_EQ(ReadFloatField("", 1.31), 1.31);
    EXPECT_EQ(ReadFloatField("nan", 2), 2);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(FileValues, TextsCannotBreakTheLineLayout)
{
    EXPECT_EQ(FileText("a\tb\r\nc\nd"), "a b  c d");
    EXPECT_EQ(FileNote("one\ntwo\r\nthree\rfour"), "\"one/ntwo/nthree/nfour\"");
    // A line break of any kind is stored as /n and comes back as CR LF.
    EXPECT_EQ(DecodeNote(FileNote("one\r\ntwo")), "one\r\ntwo");
    EXPECT_EQ(FileNote("say \"hi\""), "\"say \"\"hi\"\"\"");
}

TEST(FileValues, IntegersAndPaths)
{
    EXPECT_EQ(ReadIntField("12", 1), 12);
    EXPECT_EQ(ReadIntField("12a", 1), 1);
    EXPECT_EQ(ReadIntField("99999999999", 1), 1);
    EXPECT_EQ(ReadStrictInt("-3", "count"), -3);
    EXPECT_THROW(ReadStrictInt("x", "count"), EProjectFileError);

    EXPECT_EQ(ChangeFileExt("/a/b.c/proj.ewd", ".e~~"), "/a/b.c/proj.e~~");
    // The dot in the folder b.c is not an extension; with none in the file name, the new one is
    // appended.
    EXPECT_EQ(ChangeFileExt("/a/b.c/proj", ".~ewd"), "/a/b.c/proj.~ewd");
    EXPECT_EQ(ExtractFileName("/a/b/proj.ewd"), "proj.ewd");
    EXPECT_EQ(ExtractFileDir("/a/b/proj.ewd"), "/a/b");
    EXPECT_EQ(ExtractFileDir("proj.ewd"), "");
}

} // namespace
