#pragma once

// The line layer of project files: lines ended by CR LF in Windows-1252,
// the running checksum, and the texts of values as the file writes them
// (always "." whatever the user's locale).

#include "document/QMV_crc.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// A project file that cannot be read: what is wrong, and where.
class EProjectFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the lines of a whole file held in memory. A line ends at LF; a CR
// before it is dropped, so files with LF alone read as well. Texts come out
// as UTF-8; the checksum takes the file's own bytes.
class TProjectLineReader {
public:
    explicit TProjectLineReader(std::string fileBytes);
    // It hands out views into its own bytes.
    TProjectLineReader(const TProjectLineReader&) = delete;
    TProjectLineReader& operator=(const TProjectLineReader&) = delete;

    bool AtEnd() const { return fPos >= fBytes.size(); }
    // The next line, not added to the checksum (the reader loop decides);
    // false at the end of the file.
    bool NextLine(std::string& text);
    // Adds the bytes of the line last read to the checksum.
    void AddLastLineToChecksum() { fCRC.Generate(fLast); }
    // A continuation line: read and added to the checksum. A file that ends
    // where a record still expects lines is truncated: EProjectFileError.
    std::string ReadLine();

    // Number of the line last read, from 1.
    std::int64_t LineNo() const { return fLineNo; }
    TQMVCRC_16& Checksum() { return fCRC; }

private:
    std::string fBytes;
    std::size_t fPos = 0;
    std::string_view fLast;
    std::int64_t fLineNo = 0;
    TQMVCRC_16 fCRC;
};

// Collects the lines of a file in memory, in Windows-1252 with CR LF ends,
// and keeps the checksum of every line written.
class TProjectLineWriter {
public:
    TProjectLineWriter() { fCRC.Initialize(); }

    void WriteLine(std::string_view text);
    // "[X]=" and the checksum of everything before it (not itself counted).
    void WriteChecksumLine();

    const std::string& Bytes() const { return fBytes; }
    std::string TakeBytes() { return std::move(fBytes); }
    // Some character had no Windows-1252 form and was written as "?".
    bool CharactersReplaced() const { return fReplaced; }
    TQMVCRC_16& Checksum() { return fCRC; }

private:
    std::string fBytes;
    TQMVCRC_16 fCRC;
    bool fReplaced = false;
};

// ---- values as the file writes them ----

// Reals: the shortest general form, at most 15 significant digits, "E"
// notation for very small and very large magnitudes. A value that is not a
// finite number is written empty (it reads back as the field's default).
std::string FileReal(double value);
// Header reals: as FileReal, but an infinity is written as a number too
// large for a double ("1E999", "-1E999"), which ReadHeaderReal reads back
// as the same infinity, so that saving again writes the same line.
std::string FileHeaderReal(double value);
std::string FileInt(std::int64_t value);
// Header booleans: "1" or "0".
std::string FileBool10(bool value);
// Table booleans: "True" or "False".
std::string FileTrueFalse(bool value);
// Names, captions and other one-line texts: TAB, CR and LF become blanks so
// that the text cannot break the line's layout.
std::string FileText(std::string_view text);
// Notes: line breaks of any form are written as CR LF pairs and encoded
// (EncodeNote), so that a lone line feed from an editor cannot split a line.
std::string FileNote(std::string_view note);

// ---- values as the reader takes them ----

// A real with "." as separator; the default on any error.
double ReadFloatField(std::string_view text, double defaultValue);
// As ReadFloatField, but a number too large for a double is an infinity.
double ReadHeaderReal(std::string_view text, double defaultValue);
// An integer, or the default when the text is not one.
std::int32_t ReadIntField(std::string_view text, std::int32_t defaultValue);
// An integer that must be one: EProjectFileError naming `what` otherwise.
std::int32_t ReadStrictInt(std::string_view text, std::string_view what);

// The path with its extension (from the last "." of the file name) replaced
// by `ext` (given with its dot), or `ext` appended when it has none.
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// True when the bytes end in a checksum line that matches every line before
// it, as a save writes them: the file was written to its end.
bool IsCompleteProjectFile(std::string_view bytes);

// Why bytes that begin a file cannot begin a project file, "" when they
// can: after a byte-order mark and blank lines the first line must be a
// header line.
std::string ProjectFileStartProblem(std::string_view head);
// The file name without its folder.
std::string ExtractFileName(std::string_view path);
// The folder of a path without its trailing "/"; "" for a bare name.
std::string ExtractFileDir(std::string_view path);
