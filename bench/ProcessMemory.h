#pragma once

// The process's memory as Linux reports it, for the memory counters of the benchmarks.

#include <fstream>
#include <string>

namespace bench {

// A "/proc/self/status" value in KiB (VmRSS, VmHWM), 0 when missing.
inline long StatusKiB(const char* key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(f, line))
        if (line.rfind(k, 0) == 0)
            return std::stol(line.substr(k.size()));
    return 0;
}

// Starts the peak (VmHWM) again from what the process holds now.
inline void ResetPeak()
{
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}

} // namespace bench
