// The Grid Data page's table of a large project with the squares outside
// the project hidden (the table's record filter on): exporting it, and
// painting its grid scrolled to the last row. Row access under the filter
// costs what it costs without one, so both grow with the rows, not with
// their square.

#include "BenchApplication.h"

#include "document/CalcRunner.h"
#include "platform/report/TableExport.h"
#include "platform/ui/DBGrid.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<headless::Calculator> large;

// The large fixture project, calculated, its grid table filtered as the
// Grid Data page shows it without the squares outside the project.
headless::Calculator& Large()
{
    if (!large) {
        large = std::make_unique<headless::Calculator>();
        large->Open(GRAVELON_CALC_DATA "/placed_large.ewd");
        large->LayOutGrid();
        large->Calculate();
        large->doc.setGridShowOB(true);
        large->doc.setGridShowOB(false);
    }
    return *large;
}

void FilteredGrid_Export(benchmark::State& s)
{
    gv::Dataset& grid = Large().doc.tblGrid;
    std::size_t rows = 0;
    for (auto _ : s) {
        const gv::report::ExportTable t = gv::report::tableOf(grid);
        rows = t.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    s.counters["rows"] = double(rows);
    s.counters["filtered"] = grid.filtered() ? 1 : 0;
}

void FilteredGrid_PaintLastRow(benchmark::State& s)
{
    gv::Dataset& grid = Large().doc.tblGrid;
    gv::DBGrid view;
    view.resize(800, 600);
    view.setDataSet(&grid);
    view.show();
    QApplication::processEvents();
    for (auto _ : s) {
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        const QPixmap shot = view.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
        view.verticalScrollBar()->setValue(0);
        QApplication::processEvents();
    }
    s.counters["rows"] = double(grid.recordCount());
}

} // namespace

// The project ends with the application, before the program's static objects.
int main(int argc, char** argv)
{
    return runBenchmarksWith<QApplication>(argc, argv, {}, [] { large.reset(); });
}

BENCHMARK(FilteredGrid_Export)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FilteredGrid_PaintLastRow)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
