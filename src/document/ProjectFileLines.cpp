/*
 * Turns the bytes of a project file into UTF-8 lines and values, and values back into bytes. The
 * reader holds the whole file and keeps a view of the last line's raw bytes for the checksum; the
 * writer converts a line, counts it and appends it. Both count a line without its line end, so a
 * file whose CR LF became LF still matches its checksum. IsCompleteProjectFile makes the same
 * count over a whole buffer without a reader. The path functions at the end split at "/" alone.
 */
#include "document/ProjectFileLines.h"

#include "platform/core/Cp1252.h"
#include "geometry/QMVwwMemTable.h"
#include "platform/core/NumberFormat.h"

#include <cmath>
#include <limits>
#include <cstring>

TProjectLineReader::TProjectLineReader(std::string fileBytes) : fBytes(std::move(fileBytes))
{
    fCRC.Initialize();
}

// For "ab\r\ncd" the first call finds LF at 3, moves fPos to 4 and drops the CR, giving "ab"; the
// second finds no LF and takes "cd" up to the end. A final LF does not produce an extra empty
// line.
bool TProjectLineReader::NextLine(std::string& text)
{
    if (AtEnd())
        return false;
    const char* base = fBytes.data() + fPos;
    const std::size_t left = fBytes.size() - fPos;
    const void* lf = std::memchr(base, '\n', left);
    std::size_t len = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - base) : left;
    fPos += lf ? len + 1 : len;
    if (len > 0 && base[len - 1] == '\r')
        --len;
    // A view, not a copy: it holds because fBytes is not changed while lines are being read.
    fLast = std::string_view(base, len);
    ++fLineNo;
    text = Cp1252ToUtf8(fLast);
    return true;
}

std::string TProjectLineReader::ReadLine()
{
    std::string text;
    // The number given is that of the last line that could be read.
    if (!NextLine(text))
        throw EProjectFileError("the file ends at line " + std::to_string(fLineNo) +
                                " where more lines were expected (the file is truncated or a count is wrong)");
    AddLastLineToChecksum();
    return text;
}

void TProjectLineWriter::WriteLine(std::string_view text)
{
    const std::string bytes = Utf8ToCp1252(text, &fReplaced);
    // Counted after the conversion and before the line end is added, to match what the reader
    // counts.
    fCRC.Generate(bytes);
    fBytes += bytes;
    fBytes += "\r\n";
}

void TProjectLineWriter::WriteChecksumLine()
{
    // Appended directly, because WriteLine would count this line too.
    fBytes += "[X]=";
    fBytes += fCRC.AsText();
    fBytes += "\r\n";
}

std::string FileReal(double value)
{
    if (!std::isfinite(value))
        return std::string();
    return gv::formatFloatGeneral(value);
}

std::string FileHeaderReal(double value)
{
    // NaN is not caught here and ends up empty through FileReal.
    if (std::isinf(value))
        return value > 0 ? "1E999" : "-1E999";
    return FileReal(value);
}

std::string FileInt(std::int64_t value)
{
    return std::to_string(value);
}

std::string FileBool10(bool value)
{
    return value ? "1" : "0";
}

std::string FileTrueFalse(bool value)
{
    return value ? "True" : "False";
}

std::string FileText(std::string_view text)
{
    std::string out(text);
    // Going byte by byte is sound in UTF-8, where these three values never occur inside a longer
    // character. A CR LF pair becomes two blanks.
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return out;
}

std::string FileNote(std::string_view note)
{
    std::string pairs;
    pairs.reserve(note.size());
    for (std::size_t i = 0; i < note.size(); ++i) {
        const char c = note[i];
        if (c == '\r') {
            pairs += "\r\n";
            // Skips the LF of a pair so that it is not written twice: "a\nb\r\nc\rd" becomes four
            // lines parted by three CR LF pairs.
            if (i + 1 < note.size() && note[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            pairs += "\r\n";
        } else {
            pairs += c;
        }
    }
    return EncodeNote(pairs);
}

double ReadFloatField(std::string_view text, double defaultValue)
{
    double v = 0;
    return gv::parseFloat(text, v) ? v : defaultValue;
}

double ReadHeaderReal(std::string_view text, double defaultValue)
{
    double v = 0;
    if (gv::parseFloat(text, v))
        return v;
    // A well-formed number that is only too large: the digits, then a positive exponent.
    const std::size_t e = text.find_first_of("eE");
    // "-1E999" splits into the exponent 999 and the mantissa "-1", which is parsed as "-1E0"; its
    // sign picks the negative infinity. A zero mantissa, or an exponent that is not positive,
    // gives the default.
    std::int32_t exponent = 0;
    if (e == std::string_view::npos || !gv::parseInt32(text.substr(e + 1), exponent) || exponent <= 0 ||
        !gv::parseFloat(std::string(text.substr(0, e)) + "E0", v) || v == 0)
        return defaultValue;
    return v > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
}

std::int32_t ReadIntField(std::string_view text, std::int32_t defaultValue)
{
    std::int32_t v = 0;
    return gv::parseInt32(text, v) ? v : defaultValue;
}

std::int32_t ReadStrictInt(std::string_view text, std::string_view what)
{
    std::int32_t v = 0;
    if (!gv::parseInt32(text, v))
        throw EProjectFileError(std::string(what) + " \"" + std::string(text) + "\" is not a valid integer");
    return v;
}

// The first "[X]=" line decides: its checksum must match the lines before it, and only line ends
// may follow. A file cut off earlier has no such line and gives false.
bool IsCompleteProjectFile(std::string_view bytes)
{
    TQMVCRC_16 crc;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.substr(0, 4) == "[X]=")
            return crc.Compare(line.substr(4)) && bytes.find_first_not_of("\r\n") == std::string_view::npos;
        crc.Generate(line);
    }
    return false;
}

std::string ProjectFileStartProblem(std::string_view head)
{
    if (head.substr(0, 3) == "\xEF\xBB\xBF")
        head.remove_prefix(3);
    const std::size_t start = head.find_first_not_of("\r\n \t");
    if (start == std::string_view::npos)
        return {}; // nothing yet to judge by: the reader says what is missing
    head.remove_prefix(start);
    // The head may be just the first bytes of a file, so a lone "[" passes, as an "H" may still
    // follow.
    if (head.size() < 2 && std::string_view("[H").substr(0, head.size()) == head)
        return {};
    if (head.substr(0, 2) == "[H")
        return {};
    return "it is not a project file: it has no header line at its start";
}

std::string ChangeFileExt(std::string_view path, std::string_view ext)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot counts only after the last slash: "/a.b/plan" has no extension and gets `ext`
    // appended. "/p/plan.ewd" with "-phase.ewd" becomes "/p/plan-phase.ewd".
    const bool hasExt = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    std::string out(hasExt ? path.substr(0, dot) : path);
    out += ext;
    return out;
}

std::string ExtractFileName(std::string_view path)
{
    const auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFileDir(std::string_view path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string_view::npos)
        return std::string();
    // Keeps the root folder apart from a bare name, which gives "".
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}
