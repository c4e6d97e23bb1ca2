// The quantities of the benchmarks' synthetic sites (smaller, as the suite
// runs them), saved to a file and calculated as gravelon-calc does, before
// and after a balance: a faster calculation must give every figure to the
// last digit. The expected lines are the tool's output with its timings left out.

#include "SyntheticDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct Site {
    const char* name;
    synthetic::Size size;
    std::int32_t gridSize, calcRes;
    bool match;
    const char* calculated;
    const char* balanced;
};

std::string WithoutTimings(std::string json)
{
    const std::size_t at = json.find(", \"timings_ms\"");
    return at == std::string::npos ? json : json.substr(0, at) + "}";
}

const Site kSites[] = {
    // some surface areas run past the grid, drawn where they lie on it
    {"small", {200, 150, 1500, 12, 60, 4}, 20, 1, false,
             R"({"units": 3, "grid": {"size": 20, "calc_res": 1, "cols": 11, "rows": 8, "origin": [-5.9991361410)"
             R"(11447, -5.6173885376689494]}, "project_area": 20500.0586911801, "subsoil": {"cut": 4556.64690987)"
             R"(63982, "fill": 0}, "topsoil": {"strip": 0, "respread": 0}, "trenches": {"cut": 0, "fill": 0, "be)"
             R"(dding": 0}, "strata": [], "balance": {"direction": "Raise", "depth": 6.0014202115233299}})",
             R"({"units": 3, "grid": {"size": 20, "calc_res": 1, "cols": 11, "rows": 8, "origin": [-5.9991361410)"
             R"(11447, -5.6173885376689494]}, "project_area": 20500.0586911801, "subsoil": {"cut": 860.418489910)"
             R"(00097, "fill": 860.41848991000006}, "topsoil": {"strip": 0, "respread": 0}, "trenches": {"cut": )"
             R"(0, "fill": 0, "bedding": 0}, "strata": [], "balance": {"direction": "Raise", "depth": 1.19786764)"
             R"(11513951e-15}})"},
    // a node a foot, the boundary matched, as the large site; no line leaves its grid
    {"matched", {300, 300, 6000, 20, 100, 8}, 50, 3, true,
             R"({"units": 3, "grid": {"size": 50, "calc_res": 3, "cols": 7, "rows": 7, "origin": [-8.99870421151)"
             R"(71967, -11.234777075337952]}, "project_area": 61751.748185379911, "subsoil": {"cut": 11098.69156)"
             R"(4008852, "fill": 100.4350518144244}, "topsoil": {"strip": 0, "respread": 0}, "trenches": {"cut":)"
             R"( 0, "fill": 0, "bedding": 0}, "strata": [], "balance": {"direction": "Raise", "depth": 4.8088181)"
             R"(234609149}})",
             R"({"units": 3, "grid": {"size": 50, "calc_res": 3, "cols": 7, "rows": 7, "origin": [-8.99870421151)"
             R"(71967, -11.234777075337952]}, "project_area": 61751.748185379911, "subsoil": {"cut": 2126.900251)"
             R"(3683713, "fill": 1762.0928828335377}, "topsoil": {"strip": 0, "respread": 0}, "trenches": {"cut")"
             R"(: 0, "fill": 0, "bedding": 0}, "strata": [], "balance": {"direction": "Raise", "depth": 0.159506)"
             R"(39844027129}})"},
};

} // namespace

TEST(SyntheticSites, QuantitiesStayTheSameToTheLastDigit)
{
    for (const Site& s : kSites) {
        const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                           ("gravelon-synthetic-" + std::to_string(::getpid()) + "-" + s.name + ".ewd");
        synthetic::SaveProject(file.string(), s.size, s.gridSize, s.calcRes, s.match);
        headless::Calculator c;
        c.Open(file.string());
        c.LayOutGrid();
        c.Calculate();
        EXPECT_EQ(WithoutTimings(c.Json()), s.calculated) << s.name;
        c.Balance();
        c.Calculate();
        EXPECT_EQ(WithoutTimings(c.Json()), s.balanced) << s.name << " balanced";
        std::filesystem::remove(file);
    }
}
