/*
 * Holds a settings file in memory as ordered sections of entries and rewrites the whole file
 * whenever something changes. open() turns a path into a canonical key and shares one instance per
 * key; a new instance goes through load() and parse() before anyone else can see it. Lookups use
 * hash indexes from lower-cased names to vector positions, so code that erases must rebuild the
 * index. Public readers and writers lock mutex_, while findSection(), findEntry(), textLocked()
 * and save() take no lock and rely on the caller. Changes are made in memory first and then saved,
 * so a failed save leaves the new state in memory with unsaved_ set.
 */
#include "platform/core/IniFile.h"

#include "platform/core/Cp1252.h"
#include "platform/core/FileAccess.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace gv {

// The base class is initialised first, so the message is built from path and reason before they
// are moved into the members.
IniFileError::IniFileError(const std::string& action, std::string path, std::string reason)
    : std::runtime_error(action + " \"" + path + "\": " + reason), path_(std::move(path)),
      reason_(std::move(reason))
{
}

namespace {

const char* const kCannotWrite = "Cannot write the settings file";

// CR is not a blank here, which is why parse() strips it from line ends itself.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    // Text made only of blanks leaves b equal to e after the first loop, so this one does not run
    // and the result is empty.
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

char lowerAscii(char c)
{
    // Bytes of multi-byte UTF-8 characters lie outside A to Z and stay as they are, so accented
    // letters that differ in case count as different.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

std::string lowerAsciiText(std::string s)
{
    for (char& c : s)
        c = lowerAscii(c);
    return s;
}

bool hasLineBreak(const std::string& s)
{
    return s.find_first_of("\r\n") != std::string::npos;
}

// parse() trims names and works line by line, so a name with outer blanks or a line break could
// not be found again after a reload.
void checkName(const std::string& name, const char* what)
{
    if (name.empty() || trim(name) != name || hasLineBreak(name))
        throw std::invalid_argument(std::string("Invalid settings ") + what + " name \"" + name +
                                    "\": it must be one line of text without leading or trailing blanks.");
}

// checkName() has to come first: it refuses an empty key, which key.front() needs. parse() splits
// at the first "=", takes a leading "[" for a section header and a leading ";" for a comment, so
// such keys would not read back as keys.
void checkKey(const std::string& key)
{
    checkName(key, "key");
    if (key.find('=') != std::string::npos || key.front() == '[' || key.front() == ';')
        throw std::invalid_argument("Invalid settings key name \"" + key +
                                    "\": it must not contain \"=\" or begin with \"[\" or \";\".");
}

// True when the bare value would be altered by the trim() and unquote() that parse() applies. A
// value that already has a quote at both ends needs a second pair, because reading strips one: "a"
// is written as ""a"" and comes back as "a" with its own quotes.
bool needsQuotes(const std::string& v)
{
    if (v.empty())
        return false;
    if (isBlank(v.front()) || isBlank(v.back()))
        return true;
    return v.size() >= 2 && v.front() == '"' && v.back() == '"';
}

std::string unquote(const std::string& v)
{
    // The length test keeps a value that is a single quote character, which is both first and
    // last.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        return v.substr(1, v.size() - 2);
    return v;
}

// Whole-text integer parse: optional sign, decimal or "0x"/"$" hexadecimal.
bool parseInteger(const std::string& text, long long& out)
{
    std::string s = trim(text);
    if (s.empty())
        return false;
    bool negative = false;
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    int base = 10;
    // A lone sign leaves i equal to s.size(), a position compare() still accepts; the check after
    // the prefix then refuses it. The prefix is skipped by hand because from_chars does not take
    // "0x".
    if (s.compare(i, 2, "0x") == 0 || s.compare(i, 2, "0X") == 0) {
        base = 16;
        i += 2;
    } else if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    }
    if (i >= s.size())
        return false;
    unsigned long long mag = 0;
    const char* first = s.data() + i;
    const char* last = s.data() + s.size();
    // Reading into an unsigned type makes from_chars refuse a second sign, as in "+-5". Requiring
    // ptr to reach the end refuses trailing text such as "12 px".
    auto [ptr, ec] = std::from_chars(first, last, mag, base);
    if (ec != std::errc() || ptr != last)
        return false;
    // With the magnitude capped at LLONG_MAX the negation below cannot overflow; the price is that
    // the lowest long long value is refused. "-0x10" gives magnitude 16 and then -16.
    if (mag > static_cast<unsigned long long>(LLONG_MAX))
        return false;
    out = negative ? -static_cast<long long>(mag) : static_cast<long long>(mag);
    return true;
}

bool parseDouble(std::string s, double& out)
{
    s = trim(s);
    // from_chars accepts a leading minus but no plus.
    if (!s.empty() && s.front() == '+')
        s.erase(0, 1);
    if (s.empty())
        return false;
    // Succeeds only if the whole text is a number, and leaves out alone otherwise.
    auto attempt = [&out](const std::string& t) {
        double v = 0;
        auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (ec != std::errc() || ptr != t.data() + t.size())
            return false;
        out = v;
        return true;
    };
    if (attempt(s))
        return true;
    // "1,5" fails the first attempt at the comma and is then read as 1.5. A single comma is a
    // decimal separator, so "1,234" gives 1.234, while "1.234,5" and "1,2,3" are refused.
    if (s.find('.') == std::string::npos && std::count(s.begin(), s.end(), ',') == 1) {
        std::replace(s.begin(), s.end(), ',', '.');
        return attempt(s);
    }
    return false;
}

fs::path canonicalFor(const std::string& path)
{
    std::error_code ec;
    fs::path abs = fs::absolute(fs::path(path), ec);
    if (ec)
        abs = fs::path(path);
    // weakly_canonical also works when the file does not exist yet, so a new file gets a key too.
    // Links in the existing part are resolved, which lets different spellings of a path meet in
    // one instance.
    fs::path canon = fs::weakly_canonical(abs, ec);
    if (ec)
        return abs.lexically_normal();
    return canon;
}

// Guards registry(); hold it for every access to the map.
std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

// Weak pointers let an instance die with its last handle; the dead entries are swept out by the
// next open().
std::map<std::string, std::weak_ptr<IniFile>>& registry()
{
    static std::map<std::string, std::weak_ptr<IniFile>> r;
    return r;
}

// Writes content to path through a temporary file in the same folder.
void writeAtomically(const fs::path& path, const std::string& content)
{
    const std::string shown = path.string();
    std::error_code ec;
    const fs::path dir = path.parent_path();
    // A path without a folder part has nothing to create. Only a failure of create_directories()
    // is reported, since the ec left by is_directory() is overwritten.
    if (!dir.empty() && !fs::is_directory(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec)
            throw IniFileError(kCannotWrite, shown, "cannot create the folder: " + ec.message());
    }
    if (fs::is_directory(path, ec))
        throw IniFileError(kCannotWrite, shown, "a folder of that name is in the way");

    // An empty result from replaceFile() means success; other text is the reason passed on in the
    // exception.
    if (const std::string why = replaceFile(path.string(), content, ".tmp"); !why.empty())
        throw IniFileError(kCannotWrite, shown, why);
}

} // namespace

std::shared_ptr<IniFile> IniFile::open(const std::string& path)
{
    if (path.empty())
        throw std::invalid_argument("No settings file named.");
    const std::string key = canonicalFor(path).string();
    // Held until the new instance is registered, so two threads opening the same file cannot each
    // load a copy.
    std::lock_guard lock(registryMutex());
    auto& reg = registry();
    for (auto it = reg.begin(); it != reg.end();)
        it = it->second.expired() ? reg.erase(it) : std::next(it);
    // The last handle may be dropped between the sweep and this lookup. lock() then gives null,
    // and a fresh instance replaces the entry below.
    if (auto it = reg.find(key); it != reg.end())
        if (auto existing = it->second.lock())
            return existing;
    // The constructor is private, so std::make_shared cannot call it.
    std::shared_ptr<IniFile> ini(new IniFile(key));
    ini->load();
    // Registered only after load() has returned: if reading throws, no entry is left behind and
    // the next open() tries again.
    reg[key] = ini;
    return ini;
}

IniFile::IniFile(std::string canonicalPath) : path_(std::move(canonicalPath)) {}

IniFile::~IniFile()
{
    // One last attempt to store changes whose earlier write failed. An exception leaving a
    // destructor would end the program, so it is swallowed.
    if (unsaved_) {
        try {
            save();
        } catch (...) {
            // Reported when the write first failed.
        }
    }
}

// Runs without mutex_ because open() calls it before the instance is shared.
void IniFile::load()
{
    std::string content;
    bool missing = false;
    const std::string why = readRegularFile(path_, content, kMaxFileBytes, &missing);
    if (missing)
        return; // a missing file reads as empty
    if (!why.empty())
        throw IniFileError("Cannot read the settings file", path_, why);
    parse(content);
}

void IniFile::parse(const std::string& raw)
{
    std::string content = raw;
    // With the byte order mark left in place, a header on the first line would not begin with "["
    // and would be missed.
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0)
        content.erase(0, 3);
    if (!IsValidUtf8(content))
        content = Cp1252ToUtf8(content);

    // Points into sections_, which may reallocate when a section is added; it stays valid because
    // it is reassigned at each header.
    Section* current = nullptr;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t nl = content.find('\n', pos);
        std::string line = content.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        // A last line without a line end is still read, and a final line end does not produce an
        // extra empty line.
        pos = nl == std::string::npos ? content.size() : nl + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();

        const std::string t = trim(line);
        if (!t.empty() && t.front() == '[') {
            std::size_t close = t.rfind(']');
            // The last "]" closes the name, so "[a]b]" names "a]b". Without any "]" the rest of
            // the line is the name, and text after the closing one is dropped.
            std::string name = trim(close == std::string::npos || close == 0 ? t.substr(1) : t.substr(1, close - 1));
            // A header that repeats an earlier name, in whatever case, continues that section, so
            // the next save writes them as one.
            current = findSection(name);
            if (!current)
                current = &addSection(name);
            continue;
        }
        Entry e;
        std::size_t eq = t.find('=');
        if (!t.empty() && t.front() != ';' && t.front() != '#' && eq != std::string::npos && eq > 0) {
            e.key = trim(t.substr(0, eq));
            e.value = unquote(trim(t.substr(eq + 1)));
            e.isValue = true;
            // The later duplicate is not stored at all and disappears from the file at the next
            // save.
            if (current && findEntry(*current, e.key))
                continue; // the first of a repeated key counts
        } else {
            e.value = line;
        }
        // Lines before the first header go to the preamble as plain text: they are written back,
        // but the Read methods do not find keys there.
        if (current)
            current->add(std::move(e));
        else
            preamble_.push_back(e.isValue ? e.key + "=" + e.value : line);
    }
    // Blank lines at the end of a section are written again by textLocked().
    for (auto& s : sections_)
        while (!s.entries.empty() && !s.entries.back().isValue && trim(s.entries.back().value).empty())
            s.entries.pop_back();
    // textLocked() puts its own blank line after the preamble; keeping the old ones would add one
    // more with each load and save.
    while (!preamble_.empty() && trim(preamble_.back()).empty())
        preamble_.pop_back();
}

void IniFile::Section::add(Entry e)
{
    // Must run before the push_back: entries.size() is the position the new entry will get, and
    // the key is still there to copy. emplace does not replace an existing key.
    if (e.isValue)
        index.emplace(lowerAsciiText(e.key), entries.size());
    entries.push_back(std::move(e));
}

// Needed after an erase, because the positions of later entries have moved.
void IniFile::Section::reindex()
{
    index.clear();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].isValue)
            index.emplace(lowerAsciiText(entries[i].key), i);
}

// The reference, like other pointers into sections_, is good only until the next section is added
// or erased.
IniFile::Section& IniFile::addSection(const std::string& name)
{
    sectionIndex_.emplace(lowerAsciiText(name), sections_.size());
    sections_.push_back(Section{name, {}, {}});
    return sections_.back();
}

void IniFile::reindexSections()
{
    sectionIndex_.clear();
    for (std::size_t i = 0; i < sections_.size(); ++i)
        sectionIndex_.emplace(lowerAsciiText(sections_[i].name), i);
}

IniFile::Section* IniFile::findSection(const std::string& name)
{
    const auto it = sectionIndex_.find(lowerAsciiText(name));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

const IniFile::Section* IniFile::findSection(const std::string& name) const
{
    const auto it = sectionIndex_.find(lowerAsciiText(name));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

IniFile::Entry* IniFile::findEntry(Section& s, const std::string& key)
{
    const auto it = s.index.find(lowerAsciiText(key));
    return it == s.index.end() ? nullptr : &s.entries[it->second];
}

const IniFile::Entry* IniFile::findEntry(const Section& s, const std::string& key)
{
    const auto it = s.index.find(lowerAsciiText(key));
    return it == s.index.end() ? nullptr : &s.entries[it->second];
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const
{
    std::lock_guard lock(mutex_);
    const Section* s = findSection(section);
    if (!s)
        return defaultValue;
    // A key that exists with an empty value returns the empty text, not the default.
    const Entry* e = findEntry(*s, key);
    return e ? e->value : defaultValue;
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const
{
    long long v = 0;
    // A missing key reads as empty text, which parseInteger() refuses. Whole numbers beyond int
    // also give the default: "0xFFFFFFFF" parses as 4294967295 and does not wrap to -1.
    if (!parseInteger(ReadString(section, key), v) || v < INT_MIN || v > INT_MAX)
        return defaultValue;
    return static_cast<int>(v);
}

double IniFile::ReadFloat(const std::string& section, const std::string& key, double defaultValue) const
{
    double v = 0;
    return parseDouble(ReadString(section, key), v) ? v : defaultValue;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    const std::string text = trim(ReadString(section, key));
    long long v = 0;
    // Tried before the words, so "2", "-1" and "$1" are true and "0x0" is false.
    if (parseInteger(text, v))
        return v != 0;
    static const char* const yes[] = {"true", "yes", "on"};
    static const char* const no[] = {"false", "no", "off"};
    for (const char* w : yes)
        if (equalNoCase(text, w))
            return true;
    for (const char* w : no)
        if (equalNoCase(text, w))
            return false;
    return defaultValue;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    // All checks come before the first change, so a refused call leaves both memory and file as
    // they were.
    checkName(section, "section");
    checkKey(key);
    if (hasLineBreak(value))
        throw std::invalid_argument("The value of settings key \"" + key + "\" must be one line of text.");
    // std::mutex is not recursive: below this point use findSection() and findEntry(), not the
    // public methods that lock.
    std::lock_guard lock(mutex_);
    Section* s = findSection(section);
    if (!s)
        s = &addSection(section);
    if (Entry* e = findEntry(*s, key)) {
        // With unsaved changes even an equal value goes on to save(), which retries the failed
        // write.
        if (e->value == value && !unsaved_)
            return; // the file holds it already
        e->value = value;
    } else {
        s->add(Entry{key, value, true});
    }
    save();
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteFloat(const std::string& section, const std::string& key, double value)
{
    WriteString(section, key, formatFloat(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

std::string IniFile::formatFloat(double value)
{
    char buf[64];
    // Without a precision to_chars gives the shortest text that reads back as the same double, so
    // 0.1 stays "0.1".
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}

bool IniFile::SectionExists(const std::string& section) const
{
    std::lock_guard lock(mutex_);
    return findSection(section) != nullptr;
}

bool IniFile::ValueExists(const std::string& section, const std::string& key) const
{
    std::lock_guard lock(mutex_);
    const Section* s = findSection(section);
    return s && findEntry(*s, key);
}

std::vector<std::string> IniFile::ReadSections() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& s : sections_)
        out.push_back(s.name);
    return out;
}

std::vector<std::string> IniFile::ReadSection(const std::string& section) const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    if (const Section* s = findSection(section))
        for (const auto& e : s->entries)
            if (e.isValue)
                out.push_back(e.key);
    return out;
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSectionValues(const std::string& section) const
{
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, std::string>> out;
    if (const Section* s = findSection(section))
        for (const auto& e : s->entries)
            if (e.isValue)
                out.emplace_back(e.key, e.value);
    return out;
}

void IniFile::EraseSection(const std::string& section)
{
    std::lock_guard lock(mutex_);
    // Searches the vector because erase needs an iterator; equalNoCase() folds case exactly as the
    // index does.
    auto it = std::find_if(sections_.begin(), sections_.end(),
                           [&](const Section& s) { return equalNoCase(s.name, section); });
    if (it == sections_.end())
        return;
    sections_.erase(it);
    // Must come before save(), which may throw and would leave stale positions behind.
    reindexSections();
    save();
}

void IniFile::DeleteKey(const std::string& section, const std::string& key)
{
    std::lock_guard lock(mutex_);
    Section* s = findSection(section);
    if (!s)
        return;
    // Comment and blank lines have an empty key, so without the isValue test an empty key argument
    // would delete one of them.
    auto it = std::find_if(s->entries.begin(), s->entries.end(),
                           [&](const Entry& e) { return e.isValue && equalNoCase(e.key, key); });
    if (it == s->entries.end())
        return;
    s->entries.erase(it);
    s->reindex();
    save();
}

void IniFile::create()
{
    std::lock_guard lock(mutex_);
    std::error_code ec;
    // Without unsaved changes an existing file is left alone. If it has been removed since it was
    // loaded, it is written again from memory.
    if (!fs::exists(fs::path(path_), ec) || unsaved_)
        save();
}

void IniFile::flush()
{
    std::lock_guard lock(mutex_);
    if (unsaved_)
        save();
}

bool IniFile::hasUnsavedChanges() const
{
    std::lock_guard lock(mutex_);
    return unsaved_;
}

std::string IniFile::text() const
{
    std::lock_guard lock(mutex_);
    return textLocked();
}

// Separate from text() because save() runs with mutex_ already held and locking again would
// deadlock.
std::string IniFile::textLocked() const
{
    std::string out;
    for (const auto& l : preamble_) {
        out += l;
        out += "\r\n";
    }
    if (!preamble_.empty() && !sections_.empty())
        out += "\r\n";
    bool first = true;
    for (const auto& s : sections_) {
        // One blank line goes between sections and none after the last, matching the trailing
        // blanks that parse() removes.
        if (!first)
            out += "\r\n";
        first = false;
        out += '[';
        out += s.name;
        out += "]\r\n";
        for (const auto& e : s.entries) {
            if (e.isValue) {
                out += e.key;
                out += '=';
                if (needsQuotes(e.value)) {
                    out += '"';
                    out += e.value;
                    out += '"';
                } else {
                    out += e.value;
                }
            } else {
                out += e.value;
            }
            out += "\r\n";
        }
    }
    return out;
}

void IniFile::save()
{
    try {
        writeAtomically(fs::path(path_), textLocked());
        // Reached only when the write did not throw. Since the text covers the whole state, one
        // success also stores what earlier failures left behind.
        unsaved_ = false;
    } catch (...) {
        unsaved_ = true;
        throw;
    }
}

} // namespace gv
