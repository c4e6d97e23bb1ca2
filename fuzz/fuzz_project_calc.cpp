// libFuzzer entry: any bytes as a project file (its checksum line made to
// match), opened, laid out, calculated, balanced and calculated again as
// gravelon-calc does. Whatever the file, the run ends in a refusal or in
// figures, never in a crash, a hang or a sanitizer report; a grid too large
// for the memory given here is refused before it is allocated.
#include "document/CalcRunner.h"
#include "document/ProjectFileSystem.h"
#include "document/QMV_crc.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace {

constexpr std::uint64_t MemoryPerInput = 16ull << 20;

// One file, in memory.
class OneFile : public IProjectFileSystem {
public:
    std::string bytes;
    std::string readFile(const std::string&, std::string& out) override
    {
        out = bytes;
        return {};
    }
    std::string writeFileSynced(const std::string&, std::string_view) override { return "read-only"; }
    std::string rename(const std::string&, const std::string&) override { return "read-only"; }
    std::string remove(const std::string&) override { return "read-only"; }
    bool fileExists(const std::string&) override { return true; }
    void syncFolder(const std::string&) override {}
};

// The lines up to the checksum line, CR LF ended, and the checksum line that matches them.
std::string WithChecksum(std::string_view in)
{
    TQMVCRC_16 crc;
    std::string out;
    while (!in.empty()) {
        const std::size_t end = in.find('\n');
        std::string_view line = in.substr(0, end);
        in = end == std::string_view::npos ? std::string_view() : in.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.substr(0, 4) == "[X]=")
            break;
        crc.Generate(line);
        out.append(line);
        out += "\r\n";
    }
    return out + "[X]=" + crc.AsText() + "\r\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    OneFile fs;
    fs.bytes = WithChecksum(std::string_view(reinterpret_cast<const char*>(data), size));
    headless::Calculator calc;
    calc.doc.setMemoryLimit(MemoryPerInput);
    try {
        calc.Open("fuzz.ewd", fs);
        calc.LayOutGrid();
        calc.Calculate();
        (void)calc.Json();
        calc.Balance();
        calc.Calculate();
        (void)calc.Json();
    } catch (const std::exception&) {
        // A refusal, with the reason the program would show.
    }
    return 0;
}
