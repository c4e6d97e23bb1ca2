// Reading and writing a project file of 200,000 contour vertices, 20,000
// spot elevations and 500 areas; the same project at a quarter and a half
// of that size shows how the time grows with it. Also reading a settings
// file of many keys.

#include "document/ProjectFileLines.h"
#include "document/ProjectFileReader.h"
#include "document/ProjectFileWriter.h"
#include "document/dm_Dirt.h"
#include "platform/core/Fakes.h"
#include "platform/core/IniFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace {

// Builds a synthetic project file in memory, times loading it into a document and writing the
// document out again, and separately times opening a large settings file. MakeFile supplies the
// bytes for both project benchmarks: reading parses a fresh copy into a reset document each time,
// while writing loads once and then serializes repeatedly. In this struct the fakes are declared
// before doc, which is constructed from them, so they exist first and are destroyed after it.
struct Project {
    gv::FakeUserInterface ui;
    gv::FakeBusyDialog busy{&ui};
    gv::FakeMessageSink messages;
    gv::FakeDocumentHost host;
    TdmDirt doc{host, ui, busy, messages};
    Project() { doc.Initialize(); }
};

// A project file of `percent` % of the full size: contours of 100 vertices,
// spot elevations, and areas of 12 corners and 2 layers each.
std::string MakeFile(int percent)
{
    // Integer arithmetic: 25 percent gives 500 contours, 5000 points and 125 areas.
    const int contours = 2000 * percent / 100;
    const int points = 20000 * percent / 100;
    const int areas = 500 * percent / 100;
    TProjectLineWriter w;
    w.WriteLine("[Header]=12");
    for (int i = 1; i <= 8; ++i)
        w.WriteLine("0=" + std::to_string(i) + "\t\t\t0");
    for (const char* l : {"92=0\t0\t0\t1.31\t0\t1.31\t1", "94=0", "95=20\t1\t1\t1\t1", "96=100\t0\t1\t0\t0\t2\t2",
                          "97=3\t\t0\t1000\t0\t1\t1", "98=0\t0\t0\t0\t\t\t",
                          "99=11000\t8500\t0\t0\t0\t0\t0\t0\t0\t0\t0\t-1\t-1\t-1\t-1",
                          "93=0\t0\t0\t0\t1E300\t-1E300\t1E300\t-1E300\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0"})
        w.WriteLine(l);
    w.WriteLine("[Existing]");
    for (int c = 1; c <= contours; ++c) {
        w.WriteLine("[Contour Line]=" + std::to_string(c) + "\t" + FileReal(90 + c * 0.25) +
                    "\t255\t0\t1\t100\t\"\"\tPoints");
        std::string line;
        for (int p = 1; p <= 100; ++p) {
            line += std::to_string(p) + "\t" + FileReal(p * 120.5) + "\t" +
                    FileReal(c * 6.75 + 40 * std::sin(p * 0.1)) + "\t";
            // Vertices go out four to a line. The count has to be a multiple of 4, as 100 is here
            // and 12 is for the areas, because what remains in line after the loop is never
            // written.
            if (p % 4 == 0) {
                w.WriteLine(line);
                line.clear();
            }
        }
    }
    // Lays the points out in rows of 150: point 151 has column 1 and row 1, so X is 80.25 and Y is
    // 80.5.
    for (int p = 1; p <= points; ++p)
        w.WriteLine("[Point Elevation]=" + std::to_string(p) + "\t" + FileReal(95 + (p % 97) * 0.1) + "\t32768\t1\t1\t" +
                    FileReal((p % 150) * 80.25) + "\t" + FileReal((p / 150) * 80.5) + "\t\"\"");
    w.WriteLine("[Proposed]");
    for (int a = 1; a <= areas; ++a) {
        w.WriteLine("[Area Elevation]=" + std::to_string(a) + "\t16711680\t0\t2\t1\t2\t12\tArea " +
                    std::to_string(a) + "\tFalse\t0\t\tFalse\t\"\"\tPoints\t0\t1");
        w.WriteLine("1\t0.5\tGravel\t0\t\"\"");
        w.WriteLine("2\t1.5\tClay\t0\t\"\"");
        std::string line;
        // Area 26 is centred at 900, 700. The centres are at least 700 apart and the radius is
        // 300, so the areas don't overlap.
        const double cx = (a % 25) * 900.0, cy = (a / 25) * 700.0;
        for (int k = 1; k <= 12; ++k) {
            // Corner 12 takes the angle of corner 1 and so closes the ring; the 11 distinct
            // corners are 2 pi / 11 apart.
            const double angle = (k == 12 ? 0 : k - 1) * 2 * M_PI / 11;
            line += std::to_string(k) + "\t" + FileReal(cx + 300 * std::cos(angle)) + "\t" +
                    FileReal(cy + 300 * std::sin(angle)) + "\t" + FileReal(100 + a * 0.01) + "\t";
            if (k % 4 == 0) {
                w.WriteLine(line);
                line.clear();
            }
        }
    }
    w.WriteChecksumLine();
    return w.TakeBytes();
}

void BM_ReadProject(benchmark::State& state)
{
    const std::string bytes = MakeFile(static_cast<int>(state.range(0)));
    Project p;
    for (auto _ : state) {
        // Resetting the document and copying the bytes stay out of the measured time. Read is
        // handed the copy by move, so each iteration needs its own.
        state.PauseTiming();
        p.doc.Initialize();
        std::string copy = bytes;
        state.ResumeTiming();
        TProjectFileReader reader(p.doc, "bench.ewd");
        // A refused file ends the run, since the time of a failed read would pass for a fast one.
        if (!reader.Read(std::move(copy)))
            throw std::runtime_error("the bench file was refused");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size()) * state.iterations());
    // Counts contour vertices alone, without the area corners: 25 gives 500 contours of 100, or
    // 50,000.
    state.counters["vertices"] = 2000.0 * state.range(0);
}
BENCHMARK(BM_ReadProject)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_WriteProject(benchmark::State& state)
{
    Project p;
    TProjectFileReader reader(p.doc, "bench.ewd");
    // Loading happens once before the loop, so only the writing is timed.
    if (!reader.Read(MakeFile(static_cast<int>(state.range(0)))))
        throw std::runtime_error("the bench file was refused");
    std::size_t size = 0;
    for (auto _ : state) {
        TProjectFileWriter w(p.doc);
        w.WriteProject([](const std::string&) { return true; });
        size = w.Lines().Bytes().size();
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(size) * state.iterations());
}
BENCHMARK(BM_WriteProject)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

// Reading a settings file of 10,000 and 100,000 keys: keys are found by an
// index, so the time grows with the file, not with its square.
void BM_ReadSettings(benchmark::State& state)
{
    // The process id in the name keeps benchmark programs running at the same time out of each
    // other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("gv_bench_ini_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "Gravelon.ini").string();
    {
        // The enclosing block destroys the stream, which flushes and closes the file before the
        // loop opens it.
        std::ofstream out(path, std::ios::binary);
        out << "[Project Files]\r\nProject Count=2147483647\r\n";
        for (std::int64_t i = 0; i < state.range(0); ++i)
            out << "Key" << i << '=' << i << "\r\n";
    }
    for (auto _ : state) {
        const auto ini = gv::IniFile::open(path);
        // Reading one key puts a lookup into the timing as well as the opening.
        benchmark::DoNotOptimize(ini->ReadInteger("Project Files", "Key1"));
    }
    state.counters["keys"] = static_cast<double>(state.range(0));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadSettings)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
