#pragma once

// The settings file: Windows INI semantics, written through at once.
//
// - Section and key names are compared without regard to ASCII case and are
//   kept exactly as first written (spaces, colons, brackets and all:
//   "[Main Form]", "Boundary Include: Object Color=255").
// - Sections and keys keep their order; new ones go at the end.
// - Values are text. Integers are decimal, reals use "." whatever the
//   locale, booleans are written as 1 and 0.
// - Files with CR LF or LF line ends are read; CR LF is written. A file that
//   is not valid UTF-8 is taken as Windows-1252 (a copy made on Windows).
// - Every write rewrites the file at once through a temporary file in the
//   same folder, flushed and then renamed over the file, so the file on disk
//   is always either the old or the new content.
// - One instance per file: IniFile::open() hands every caller asking for the
//   same file (by its canonical path) the same shared object.
//
// Write failures: a write that cannot reach the disk throws IniFileError
// naming the file and the reason, and leaves the old file untouched. The
// value written stays in memory, so the program goes on with what the user
// chose for this run; hasUnsavedChanges() is true until a later write (or
// flush()) succeeds, which then stores everything.
//
// Names and values must be single lines; a key must not contain "=" and a
// name must not be empty: such input throws std::invalid_argument.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gv {

class IniFileError : public std::runtime_error {
public:
    // what() reads: <action> "<path>": <reason>
    IniFileError(const std::string& action, std::string path, std::string reason);
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    std::string path_;
    std::string reason_;
};

class IniFile {
public:
    // A settings file is a few kilobytes; a longer one (a device, a crafted
    // file) is refused rather than read without end.
    static constexpr std::uint64_t kMaxFileBytes = 4u << 20;

    // The shared instance for a file. The file is read when the first handle
    // opens it; a missing file reads as empty and is not created until the
    // first write (or create()). Throws IniFileError when an existing file
    // cannot be read.
    static std::shared_ptr<IniFile> open(const std::string& path);

    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;
    ~IniFile();

    // The canonical path of the file.
    const std::string& FileName() const { return path_; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue = {}) const;
    // Decimal, with an optional sign; "0x" or "$" for hexadecimal. Text that
    // is not an integer in range answers the default.
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue = 0) const;
    // "." as the decimal separator; a "," is accepted when there is no ".".
    double ReadFloat(const std::string& section, const std::string& key, double defaultValue = 0.0) const;
    // Any integer: non-zero is true. Also true/false, yes/no, on/off in any
    // case. Other text answers the default.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue = false) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteFloat(const std::string& section, const std::string& key, double value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    std::vector<std::string> ReadSections() const;
    // The keys of a section, in file order.
    std::vector<std::string> ReadSection(const std::string& section) const;
    // Key and value pairs of a section, in file order.
    std::vector<std::pair<std::string, std::string>> ReadSectionValues(const std::string& section) const;

    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);

    // Creates the file (and its folder) when it does not exist yet.
    void create();
    // Writes the file again when an earlier write failed.
    void flush();
    bool hasUnsavedChanges() const;
    // The whole text as it would be written (CR LF line ends).
    std::string text() const;

    // Formats a real the way WriteFloat does (shortest exact form, ".").
    static std::string formatFloat(double value);

private:
    struct Entry {
        std::string key;   // empty for a line that is not key=value
        std::string value; // or the raw line (comments, blank lines)
        bool isValue = false;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        // The position of each key's entry, by the key in lower case.
        std::unordered_map<std::string, std::size_t> index;
        void add(Entry e);
        void reindex();
    };

    explicit IniFile(std::string canonicalPath);
    void load();
    void parse(const std::string& content);
    Section& addSection(const std::string& name);
    void reindexSections();
    Section* findSection(const std::string& name);
    const Section* findSection(const std::string& name) const;
    static Entry* findEntry(Section& s, const std::string& key);
    static const Entry* findEntry(const Section& s, const std::string& key);
    void save(); // with mutex_ held
    std::string textLocked() const;

    std::string path_;
    std::vector<std::string> preamble_; // lines before the first section
    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> sectionIndex_; // by the name in lower case
    bool unsaved_ = false;
    mutable std::mutex mutex_;
};

} // namespace gv
