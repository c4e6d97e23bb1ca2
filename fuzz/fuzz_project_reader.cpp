// libFuzzer entry: any bytes as a project file.
#include "document/ProjectFileLines.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TProjectLineReader reader(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    while (reader.NextLine(line)) {
        reader.AddLastLineToChecksum();
        (void)ReadFloatField(line, 0);
    }
    return 0;
}
