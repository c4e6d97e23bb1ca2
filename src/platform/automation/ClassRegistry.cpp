/*
 * Keeps the class registry in memory as an ordered list of named sections, and reads and writes it
 * as INI text. A ProgID's section leads to a class identifier, and the section named by that
 * identifier leads to the library, so a lookup by ProgID takes two steps through the same list.
 * fIndex gives the position of a section name in fSections and has to agree with that list after
 * every change. RegisterClassInFile and UnregisterClassInFile run the full cycle of load, change
 * and save, and reach the save only when the change answered Ok.
 */
#include "platform/automation/ClassRegistry.h"

#include "platform/core/FileAccess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unordered_map>

namespace gv {

namespace {

// The set includes \r so that a file with CRLF line ends reads like one with LF; getline has
// already taken the \n. Text of blanks alone gives an empty string.
std::string trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// A null error means the caller wants no message; the failure then shows in the return value
// alone.
void setError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }


// The pointer leads into the vector itself, so it holds only until the values or the section list
// change. Null tells a missing key from one with an empty value.
const std::string* valueOf(const std::vector<std::pair<std::string, std::string>>& values, const std::string& key)
{
    for (const auto& [k, v] : values)
        if (k == key)
            return &v;
    return nullptr;
}

} // namespace

std::string OneLine(const std::string& text)
{
    std::string out;
    for (const char c : text)
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// The text is 38 characters and a terminator, 39 of the 40 bytes. The hex digits are upper case,
// and class sections are named and searched by exactly this spelling.
std::string GuidToString(const Guid& g)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.data1), static_cast<unsigned>(g.data2), static_cast<unsigned>(g.data3),
                  g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return buffer;
}

std::optional<Guid> GuidFromString(const std::string& text)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    std::uint8_t bytes[16];
    int n = 0;
    // Positions 1 to 36 lie between the braces: four dashes and 32 digits, so 16 pairs fill bytes
    // exactly. Each group has an even number of digits, hence no pair straddles a dash, and i + 1
    // never passes the closing brace.
    for (std::size_t i = 1; i < 37; ++i) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (text[i] != '-')
                return std::nullopt;
            continue;
        }
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const int hi = hex(text[i]);
        const int lo = hex(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // For "5E" this is 5 * 16 + 14 = 94. The extra step below moves past the second digit of
        // the pair.
        bytes[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
        ++i;
    }
    Guid g{};
    // The text is read most significant byte first and put together by shifts, so the result does
    // not depend on the machine's byte order: 5E 1A 3C 23 becomes 0x5E1A3C23.
    g.data1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) | bytes[3];
    g.data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    g.data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.data4[i] = bytes[8 + i];
    return g;
}

std::string ClassRegistryPath()
{
    // A variable that is set but empty counts as unset. This one names the file itself, while the
    // two below name a directory to which the rest of the path is added.
    if (const char* named = std::getenv("HOLLENBRAK_CLASSES"); named && *named)
        return named;
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".config";
    else
        return {};
    return (base / "hollenbrak" / "classes.ini").string();
}

bool ClassRegistry::load(const std::string& path, std::string* error)
{
    // Emptied before the file is read, so a failed load never leaves entries of an earlier one
    // behind.
    fSections.clear();
    fIndex.clear();
    std::string content;
    bool missing = false;
    if (const std::string why = readRegularFile(path, content, kMaxFileBytes, &missing); !why.empty()) {
        // fSections stays empty here, which lets the first registration start from nothing and
        // create the file on saving.
        if (missing)
            return true;
        setError(error, "The class registry " + path + " cannot be read: " + why + ".");
        return false;
    }
    // Drops what was read so far, so that half a registry is not used. The number counts from 1
    // and includes blank lines and comments.
    auto damaged = [&](int number) {
        setError(error, "The class registry " + path + " is damaged at line " + std::to_string(number) + ".");
        fSections.clear();
        fIndex.clear();
        return false;
    };
    // The position of each key in its section, so that a long file is read
    // in one pass.
    std::vector<std::unordered_map<std::string, std::size_t>> keys;
    std::istringstream in(content);
    std::string line;
    int number = 0;
    std::size_t current = std::string::npos;
    while (std::getline(in, line)) {
        ++number;
        const std::string text = trim(line);
        if (text.empty() || text[0] == ';' || text[0] == '#')
            continue;
        if (text.front() == '[') {
            // "[]" has no room for a name and is refused, as is a header without its closing
            // bracket.
            if (text.back() != ']' || text.size() < 3)
                return damaged(number);
            const std::string name = trim(text.substr(1, text.size() - 2));
            // A name met before gives its existing section, so a section split over two places in
            // the file is merged. The position is kept rather than the reference, since adding a
            // later section may move the vector's elements.
            section(name);
            current = fIndex.at(name);
            keys.resize(fSections.size());
            continue;
        }
        const auto eq = text.find('=');
        // A line needs a key before its "=" and a section above it. Only the first "=" divides, so
        // "a=b=c" gives the key "a" and the value "b=c".
        if (eq == std::string::npos || eq == 0 || current == std::string::npos)
            return damaged(number);
        const std::string key = trim(text.substr(0, eq));
        const std::string value = trim(text.substr(eq + 1));
        auto& values = fSections[current].values;
        // The position offered is that of the next free place. If the key is already known,
        // emplace changes nothing and "at" gives the old position, so a repeated key keeps its
        // place in the order and takes the new value.
        const auto [at, added] = keys[current].emplace(key, values.size());
        if (added)
            values.emplace_back(key, value);
        else
            values[at->second].second = value; // the last of a repeated key counts
    }
    return true;
}

bool ClassRegistry::save(const std::string& path, std::string* error) const
{
    const std::filesystem::path named(path);
    if (named.has_parent_path()) {
        std::error_code ec;
        // The error code form keeps this from throwing. Its result is not looked at, because a
        // directory that is still missing makes the write below fail with a message.
        std::filesystem::create_directories(named.parent_path(), ec);
    }
    // The whole text is built in memory first, so an entry that cannot be kept ends the save
    // before the registry file is touched.
    std::ostringstream out;
    for (const auto& s : fSections) {
        out << '[' << s.name << "]\n";
        for (const auto& [k, v] : s.values) {
            // A line break would start a section or key of its own.
            if (hasLineBreak(s.name) || hasLineBreak(k) || hasLineBreak(v)) {
                setError(error, "The class registry " + path + " was not written: the entry \"" + OneLine(k) + "\" of \"" +
                                    OneLine(s.name) + "\" holds a line break.");
                return false;
            }
            out << k << '=' << v << '\n';
        }
    }
    // Through the file's links, by a temporary file of a fresh name renamed
    // over it: a failed write leaves the old registry whole, and nothing
    // planted beside it is written through.
    std::string target;
    std::string why = resolveSaveTarget(path, target);
    if (why.empty())
        why = replaceFile(target, out.str(), ".tmp");
    if (!why.empty()) {
        setError(error, "The class registry " + path + " cannot be written: " + why + ".");
        return false;
    }
    return true;
}

ClassRegistry::Section* ClassRegistry::find(const std::string& name)
{
    const auto it = fIndex.find(name);
    return it == fIndex.end() ? nullptr : &fSections[it->second];
}

const ClassRegistry::Section* ClassRegistry::find(const std::string& name) const
{
    const auto it = fIndex.find(name);
    return it == fIndex.end() ? nullptr : &fSections[it->second];
}

// Finds or appends. The reference holds until the next section is added or removed, as both may
// move the elements.
ClassRegistry::Section& ClassRegistry::section(const std::string& name)
{
    if (Section* s = find(name))
        return *s;
    // The size before the append is the position the new section gets.
    fIndex.emplace(name, fSections.size());
    fSections.push_back(Section{name, {}});
    return fSections.back();
}

void ClassRegistry::remove(const std::string& name)
{
    // Removal moves the later sections down, so the index is rebuilt: with three sections, taking
    // out position 1 brings the last from 2 to 1.
    if (std::erase_if(fSections, [&](const Section& s) { return s.name == name; }) == 0)
        return;
    fIndex.clear();
    for (std::size_t i = 0; i < fSections.size(); ++i)
        fIndex.emplace(fSections[i].name, i);
}

void ClassRegistry::registerClass(const ClassEntry& entry)
{
    const std::string id = GuidToString(entry.clsid);
    // Any earlier entry of the class is dropped whole and a new section appended, so no old key
    // survives.
    remove(id);
    Section& cls = section(id);
    // Filled before section() is called again below, since that call may append and leave cls
    // dangling.
    cls.values = {{"ProgID", entry.progId}, {"Library", entry.library}, {"ThreadingModel", entry.threadingModel}};
    if (!entry.progId.empty()) {
        Section& prog = section(entry.progId);
        // Replaces the section's values, so a ProgID that named another class now leads to this
        // one.
        prog.values = {{"CLSID", id}};
    }
}

bool ClassRegistry::unregisterClass(const Guid& clsid)
{
    const std::string id = GuidToString(clsid);
    const Section* cls = find(id);
    if (!cls)
        return false;
    // Only the ProgID that still points at this class goes with it.
    if (const std::string* progId = valueOf(cls->values, "ProgID")) {
        // Copied because remove() destroys or moves the strings that progId and cls point to;
        // neither is used after it.
        const std::string name = *progId;
        if (const Section* prog = find(name)) {
            const std::string* target = valueOf(prog->values, "CLSID");
            // Compared as identifiers, not text, so a CLSID written in lower case still matches.
            if (target && GuidFromString(*target) == std::optional<Guid>(clsid))
                remove(name);
        }
    }
    remove(id);
    return true;
}

std::optional<ClassEntry> ClassRegistry::lookup(const std::string& progId, std::string* error) const
{
    const Section* prog = find(progId);
    const std::string* id = prog ? valueOf(prog->values, "CLSID") : nullptr;
    if (!id) {
        setError(error, "The class \"" + progId + "\" is not registered.");
        return std::nullopt;
    }
    const auto clsid = GuidFromString(*id);
    if (!clsid) {
        setError(error, "The class \"" + progId + "\" has an invalid class identifier \"" + *id + "\".");
        return std::nullopt;
    }
    // The identifier is turned back into text there, so the case of the CLSID value does not
    // matter, but the class section's own name must be in upper case.
    return lookup(*clsid, error);
}

std::optional<ClassEntry> ClassRegistry::lookup(const Guid& clsid, std::string* error) const
{
    const std::string id = GuidToString(clsid);
    const Section* cls = find(id);
    const std::string* library = cls ? valueOf(cls->values, "Library") : nullptr;
    // The library is the one value a class cannot do without; a missing ProgID or threading model
    // just stays empty in the entry.
    if (!library || library->empty()) {
        setError(error, "The class " + id + " has no server library registered.");
        return std::nullopt;
    }
    ClassEntry entry;
    entry.clsid = clsid;
    entry.library = *library;
    if (const std::string* p = valueOf(cls->values, "ProgID"))
        entry.progId = *p;
    if (const std::string* t = valueOf(cls->values, "ThreadingModel"))
        entry.threadingModel = *t;
    return entry;
}

namespace {

// Loads the registry file, lets change() alter it, and writes it back when
// change() answers Ok.
template <class F>
HResult changeRegistryFile(std::string* error, F&& change)
{
    const std::string path = ClassRegistryPath();
    if (path.empty()) {
        setError(error, "No place for the class registry: neither HOLLENBRAK_CLASSES, XDG_CONFIG_HOME nor HOME is set.");
        return status::Fail;
    }
    ClassRegistry registry;
    if (!registry.load(path, error))
        return status::RegistryDamaged;
    const HResult hr = change(registry);
    // False also stops here, so unregistering an unknown class leaves the file unwritten and hands
    // False to the caller.
    if (hr != status::Ok)
        return hr;
    return registry.save(path, error) ? status::Ok : status::Fail;
}

} // namespace

HResult RegisterClassInFile(const ClassEntry& entry, std::string* error)
{
    // Checked before the file is loaded, so the message can name the argument at fault. The save
    // makes the same test on every entry it writes.
    for (const auto& [what, text] : {std::pair<const char*, const std::string&>{"library path", entry.library},
                                     {"ProgID", entry.progId}, {"threading model", entry.threadingModel}})
        if (hasLineBreak(text)) {
            setError(error, std::string("The ") + what + " \"" + OneLine(text) +
                                "\" holds a line break, which the class registry cannot keep; nothing was registered.");
            return status::InvalidArgument;
        }
    return changeRegistryFile(error, [&](ClassRegistry& registry) {
        registry.registerClass(entry);
        return status::Ok;
    });
}

HResult UnregisterClassInFile(const Guid& clsid, std::string* error)
{
    return changeRegistryFile(error, [&](ClassRegistry& registry) {
        return registry.unregisterClass(clsid) ? status::Ok : status::False;
    });
}

} // namespace gv
