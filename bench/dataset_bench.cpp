// The in-memory dataset under load: a point table of a large project.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "platform/core/Dataset.h"

namespace {

// Times appends, key lookups, master-detail stepping and filtered walks on a point table keyed by
// object and point number. The append benchmarks build a fresh table in each iteration, while the
// readers borrow one static table from sharedPoints. Because that table outlives a single
// benchmark, a reader that links or filters it has to undo this before it returns, or the next
// reader would walk only part of the records. Point i goes to object i / 100 + 1 as its point i %
// 100 + 1, so i = 250 is point 51 of object 3.
constexpr int kPointsPerObject = 100;

// The order in which the fields are added fixes the positions that fields and appendPoint count
// on: 0 and 1 are the key, 2 and 3 the coordinates.
std::unique_ptr<gv::Dataset> pointTable()
{
    auto t = std::make_unique<gv::Dataset>("tblPolyXY");
    t->addIntegerField("Poly_No");
    t->addIntegerField("Poly_Point_No");
    t->addFloatField("X");
    t->addFloatField("Y");
    t->setIndexFieldNames("Poly_No;Poly_Point_No");
    t->open();
    return t;
}

// f must hold the fields of this same t, in the order fields fills them, since the values are set
// through f while append and post act on t.
void appendPoint(gv::Dataset& t, gv::Field* f[4], int object, int point)
{
    t.append();
    f[0]->setAsInteger(object);
    f[1]->setAsInteger(point);
    f[2]->setAsFloat(object * 0.5 + point);
    f[3]->setAsFloat(point * 0.25);
    t.post();
}

// Fetches the fields once by position, so that the append loops do no lookup per record. The
// pointers belong to t and have to be fetched again for each new table.
void fields(gv::Dataset& t, gv::Field* f[4])
{
    for (int i = 0; i < 4; ++i)
        f[i] = &t.field(i);
}

// Peak resident set size of the process in bytes.
double peakRss()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    // The label "VmHWM:" is 6 characters long, and atof skips the blanks after it and stops at the
    // unit.
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::atof(line + 6);
    std::fclose(f);
    return kb * 1024;
}

// One shared table of n points (n / 100 objects of 100 points) for the readers.
gv::Dataset& sharedPoints(int n)
{
    static std::unique_ptr<gv::Dataset> table;
    static int size = 0;
    // Asking for another size destroys the previous table, so a reference from an earlier call
    // must not be used after that.
    if (size != n) {
        table = pointTable();
        gv::Field* f[4];
        fields(*table, f);
        for (int i = 0; i < n; ++i)
            appendPoint(*table, f, i / kPointsPerObject + 1, i % kPointsPerObject + 1);
        size = n;
    }
    return *table;
}

// The objects 1 to n that the points of sharedPoints belong to.
std::unique_ptr<gv::Dataset> objectTable(int n)
{
    auto t = std::make_unique<gv::Dataset>("tblPoly");
    t->addIntegerField("Poly_No");
    t->setIndexFieldNames("Poly_No");
    t->open();
    for (int o = 1; o <= n; ++o) {
        t->append();
        t->field(0).setAsInteger(o);
        t->post();
    }
    return t;
}

// n objects whose points (those of sharedPoints) follow them while it lives.
struct LinkedObjects {
    // The members are initialized in the order of their declaration, so master has to stay
    // declared before source, which is given its pointer.
    explicit LinkedObjects(int n)
        : points(sharedPoints(n * kPointsPerObject)), master(objectTable(n)), source(master.get())
    {
        points.setMasterLink(&source, "Poly_No", "Poly_No");
    }
    // This body runs before the members are destroyed, so the shared table lets go of source while
    // it still exists.
    ~LinkedObjects() { points.setMasterSource(nullptr); }
    LinkedObjects(const LinkedObjects&) = delete;
    LinkedObjects& operator=(const LinkedObjects&) = delete;

    gv::Dataset& points;
    std::unique_ptr<gv::Dataset> master;
    gv::DataSource source;
};

void BM_AppendInKeyOrder(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto t = pointTable();
        gv::Field* f[4];
        fields(*t, f);
        for (int i = 0; i < n; ++i)
            appendPoint(*t, f, i / kPointsPerObject + 1, i % kPointsPerObject + 1);
        bytes = t->storageBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["bytes_per_record"] = static_cast<double>(bytes) / n;
    // The peak is that of the whole process, so it also contains whatever benchmarks that ran
    // earlier needed.
    state.counters["peak_rss_MB"] = peakRss() / 1e6;
}
BENCHMARK(BM_AppendInKeyOrder)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AppendInRandomOrder(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // The fixed seed gives the same shuffled order in each run, which keeps the timings
    // comparable.
    std::shuffle(order.begin(), order.end(), std::mt19937(1));
    for (auto _ : state) {
        auto t = pointTable();
        gv::Field* f[4];
        fields(*t, f);
        for (int i : order)
            appendPoint(*t, f, i / kPointsPerObject + 1, i % kPointsPerObject + 1);
        benchmark::DoNotOptimize(t->recordCount());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AppendInRandomOrder)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FindKey(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    gv::Dataset& t = sharedPoints(n);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> pick(0, n - 1);
    int found = 0;
    for (auto _ : state) {
        const int i = pick(rng);
        // Each hit adds 1. The picked point lies between 0 and n - 1 and was therefore appended,
        // so found must equal the iteration count at the end.
        found += t.findKey({gv::Value(i / kPointsPerObject + 1), gv::Value(i % kPointsPerObject + 1)});
    }
    if (found != state.iterations())
        state.SkipWithError("a key was not found");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindKey)->Arg(10000)->Arg(100000)->Arg(1000000);

void BM_MasterStepsWithDetailFollowing(benchmark::State& state)
{
    constexpr int kObjects = 10000;
    LinkedObjects linked(kObjects);
    gv::Dataset& master = *linked.master;
    // The field belongs to the detail table. Nothing moves that table's cursor explicitly; it is
    // the link that brings it to the new object's points after each master step.
    gv::Field& x = linked.points.fieldByName("X");
    double sum = 0;
    for (auto _ : state) {
        for (master.first(); !master.eof(); master.next())
            sum += x.asFloat(); // the first point of each object
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_MasterStepsWithDetailFollowing)->Unit(benchmark::kMillisecond);

// The points of every object, X and Y, as a repaint of the plan reads them:
// 2,400 objects of 100 points, through the cursor (arg 0) or in bulk (arg 1).
void BM_EveryObjectsPoints(benchmark::State& state)
{
    constexpr int kObjects = 2400;
    LinkedObjects linked(kObjects);
    gv::Dataset& master = *linked.master;
    gv::Dataset& points = linked.points;
    const std::vector<const gv::Field*> xy{&points.fieldByName("X"), &points.fieldByName("Y")};
    const bool bulk = state.range(0) == 1;
    double sum = 0;
    std::vector<double> values;
    for (auto _ : state) {
        for (master.first(); !master.eof(); master.next()) {
            // Clearing keeps the vector's capacity, so allocation stops weighing on the timing
            // once the first object has been read.
            values.clear();
            if (bulk) {
                points.readFloats(xy, values);
            } else {
                for (points.first(); !points.eof(); points.next()) {
                    values.push_back(xy[0]->asFloat());
                    values.push_back(xy[1]->asFloat());
                }
            }
            // Needs at least one point per object, because back on an empty vector is undefined;
            // objectTable and sharedPoints give each object 100.
            sum += values.back();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kObjects * kPointsPerObject);
}
BENCHMARK(BM_EveryObjectsPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FilteredWalk(benchmark::State& state)
{
    gv::Dataset& t = sharedPoints(1000000);
    gv::Field& pointNo = t.fieldByName("Poly_Point_No");
    gv::Field& x = t.fieldByName("X");
    // Keeps the even point numbers, 50 of each object's 100, so one walk visits 500,000 of the
    // million records.
    t.onFilterRecord = [&](bool& accept, gv::Dataset&) { accept = pointNo.asInteger() % 2 == 0; };
    t.setFiltered(true);
    double sum = 0;
    std::size_t visited = 0;
    for (auto _ : state) {
        for (t.first(); !t.eof(); t.next()) {
            sum += x.asFloat();
            ++visited;
        }
    }
    // The table is shared and the filter refers to locals of this function, so both settings must
    // be gone before it returns.
    t.setFiltered(false);
    t.onFilterRecord = nullptr;
    benchmark::DoNotOptimize(sum);
    // visited already adds up over the iterations, so it isn't multiplied by their number.
    state.SetItemsProcessed(static_cast<std::int64_t>(visited));
}
BENCHMARK(BM_FilteredWalk)->Unit(benchmark::kMillisecond);

} // namespace
