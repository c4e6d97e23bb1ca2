/*
 * Estimates a calculation's peak memory in floating point, so that huge grids cannot overflow on
 * the way, and compares it as whole bytes with what the process may use. CalcMemoryRefusal joins
 * the two and words the message; nothing here allocates the grid itself.
 */
#include "document/CalcMemory.h"

#include "geometry/QMVGridArrayBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Per node: the grid's node record and its in-bounds byte, the search and
// fill codes beside it, and the cached answers of the region sets (measured
// on large builds).
constexpr double GridBytesPerNode = sizeof(TViewGridPoint) + 1.0;
constexpr double SurfaceBytesPerNode = GridBytesPerNode + 16.0;
constexpr double StratumBytesPerNode = sizeof(double);

std::string Size(double bytes)
{
    // Units are decimal, and the fraction goes from 10 MB up: 9.5e6 gives "9.5 MB", 2.5e7 gives
    // "25 MB".
    char buf[32];
    if (bytes >= 1e9)
        std::snprintf(buf, sizeof buf, "%.1f GB", bytes / 1e9);
    else
        std::snprintf(buf, sizeof buf, bytes >= 1e7 ? "%.0f MB" : "%.1f MB", bytes / 1e6);
    return buf;
}

} // namespace

std::uint64_t CalcBytesNeeded(double cols, double rows, std::int32_t strata)
{
    // One is added to each count, so 100 x 50 gives 101 * 51 = 5151 nodes; a negative count is
    // taken as 0.
    const double nodes = (std::max(cols, 0.0) + 1) * (std::max(rows, 0.0) + 1);
    double perNode = SurfaceBytesPerNode;
    if (strata > 0)
        perNode += 2 * GridBytesPerNode + strata * StratumBytesPerNode;
    const double bytes = nodes * perNode;
    // Converting a double above the 64-bit range is undefined, so values from just below 2^64
    // become the largest one.
    return bytes >= 1.8e19 ? UINT64_MAX : static_cast<std::uint64_t>(bytes);
}

std::uint64_t MachineMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf answers -1 when it does not know; the machine then sets no limit and only the
    // process limits below can lower it.
    std::uint64_t limit = pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * pageSize : UINT64_MAX;
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit r{};
        if (::getrlimit(resource, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
            limit = std::min<std::uint64_t>(limit, r.rlim_cur);
    }
    return limit;
}

std::string CalcMemoryRefusal(double cols, double rows, std::int32_t strata, std::uint64_t available)
{
    const std::uint64_t needed = CalcBytesNeeded(cols, rows, strata);
    if (needed <= available)
        return {};
    char grid[64];
    std::snprintf(grid, sizeof grid, "%.0f x %.0f", cols, rows);
    std::string text = "The calculation grid of " + std::string(grid) + " nodes";
    if (strata > 0)
        text += " with " + std::to_string(strata) + " soil strata";
    return text + " needs about " + Size(double(needed)) + " of memory, more than this computer has for it (" +
           Size(double(available)) + "). Use a larger grid size.";
}
