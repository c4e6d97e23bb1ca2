// The cut and fill by square report of a 200 x 200 grid (40,000 squares):
// preparing it, and writing the prepared pages as PDF. The counters give
// the pages and the primitives kept per page, which stay flat as the grid
// grows (memory grows with the pages). The cross-section report of a
// 200 x 200 grid (402 sections): preparing it, and writing it as PDF, which
// draws every section.

#include "document/dm_Dirt.h"
#include "platform/core/Fakes.h"
#include "platform/report/ReportOutput.h"
#include "geometry/QMVGridArrayBase.h"
#include "reports/CutFillReports.h"
#include "reports/SectionReports.h"

#include "SectionGrid.h"

#include <QDir>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {

// Returns the one QGuiApplication of the process. The first call builds it and later calls hand
// back the same object, so each benchmark can call this first, before it makes a form or a report;
// Qt needs the application object before fonts are used.
QGuiApplication& App()
{
    // Static because QGuiApplication keeps a reference to argc and uses argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "report_bench";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform plugin while the application is constructed, so this has to come
    // first. A platform already set in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(argc, argv);
    return app;
}

// A document whose square table holds side x side squares.
struct Squares {
    // The order of these members matters: busy takes the address of ui, and doc takes references
    // to all four, so doc is built last and destroyed first.
    gv::FakeUserInterface ui;
    gv::FakeBusyDialog busy{&ui};
    gv::FakeMessageSink messages;
    gv::FakeDocumentHost host;
    TdmDirt doc{host, ui, busy, messages};

    explicit Squares(int side)
    {
        doc.Initialize();
        gv::Dataset& t = doc.tblSquare;
        t.open();
        // Held until the constructor ends, so it covers every append and post below.
        gv::ControlsDisabled quiet(t);
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c) {
                t.append();
                t.fieldByName("Row").setAsInteger(r);
                t.fieldByName("Col").setAsInteger(c);
                // MakeLocation takes the column first, the reverse of the loop order.
                t.fieldByName("Location").setAsString(TdmDirt_Base::MakeLocation(c, r));
                // The remainder is taken before the scaling, giving repeatable values from 0 to 15
                // in steps of 1.25: row 2, column 3 gives 17 % 13 = 4, so 5.0.
                t.fieldByName("Vol_Cut_2").setAsFloat((r * 7 + c) % 13 * 1.25);
                t.fieldByName("Vol_Fill_2").setAsFloat((r + c * 3) % 11 * 0.75);
                t.fieldByName("Topsoil_Strip").setAsFloat(2.5);
                t.fieldByName("Topsoil_Respread").setAsFloat(0.5);
                t.fieldByName("Height").setAsFloat(20);
                t.fieldByName("Width").setAsFloat(20);
                t.post();
            }
    }
};

void Fill(TfrmCF_SQ_Rpt& form, TdmDirt& doc)
{
    form.SetDataset(&doc.tblSquare);
    form.LengthUnits = "ft";
    form.AreaUnits = "SF";
    form.VolumeUnits = "CY";
}

void CutFillBySquare_Prepare(benchmark::State& state)
{
    App();
    Squares squares(static_cast<int>(state.range(0)));
    TfrmCF_SQ_Rpt form;
    Fill(form, squares.doc);
    // Declared outside the loop so that the counters can read the last run's figures; items
    // restarts at 0 in each run and is not summed over runs.
    std::size_t pages = 0, items = 0;
    for (auto _ : state) {
        const gv::report::PreparedReport p = form.QuickRep1.prepare();
        pages = p.pages.size();
        items = 0;
        for (const auto& page : p.pages)
            items += page.items.size();
    }
    state.counters["pages"] = static_cast<double>(pages);
    // A report without pages gives 0 here instead of a division by zero.
    state.counters["items_per_page"] = pages ? static_cast<double>(items) / static_cast<double>(pages) : 0;
}

void CutFillBySquare_WritePdf(benchmark::State& state)
{
    App();
    Squares squares(static_cast<int>(state.range(0)));
    TfrmCF_SQ_Rpt form;
    Fill(form, squares.doc);
    // Prepared once, ahead of the timed loop, so that only the writing is measured.
    const gv::report::PreparedReport p = form.QuickRep1.prepare();
    const QString file = QDir::temp().filePath(QStringLiteral("report_bench.pdf"));
    for (auto _ : state)
        gv::report::writePdf(p, file);
    QFile::remove(file);
    state.counters["pages"] = static_cast<double>(p.pages.size());
}

// A side x side square grid of 5 x 5 calculation cells each, rolling ground
// under a graded surface, with the cross-section report over it.
struct Sections {
    static constexpr int kPer = 5;
    TQMVBaseGridArray grid;
    TfrmXSecRpt form;

    explicit Sections(int side)
    {
        // Neighbouring squares share their edge nodes, and one more closes the far side: 200
        // squares of 5 cells need 1001 nodes per side.
        const int nodes = side * kPer + 1;
        grid.setNumCols(nodes);
        grid.setNumRows(nodes);
        grid.setGridFactor(1.0);
        grid.AllocateViewArray();
        for (int c = 0; c < nodes; ++c)
            for (int r = 0; r < nodes; ++r) {
                grid.setPoint(c, r, 0, 0, 100 + 5 * std::sin(c / 50.0) * std::cos(r / 70.0), false, false);
                grid.setPoint(c, r, 0, 0, 100 + 0.002 * (c + r), true, false);
            }
        // These limits hold both surfaces: the rolling one stays within 100 ± 5, and the graded
        // one peaks at 100 + 0.02 * side, which is 104 for a side of 200. A side above 250 would
        // pass 105.
        grid.setMinimumElevation(95);
        grid.setMaximumElevation(105);
        // The form gets the address of grid, which is declared before it and so outlives it.
        form.setCalcArray(&grid);
        form.setCalcPerGrid(kPer);
        form.setNumCols(side);
        form.setNumRows(side);
        gvtest::BindSquaresToNodes(form.Engine(), kPer);
        form.ApplyPrinterSettings(gv::report::PrinterPage{});
        form.InitTable();
    }
};

void CrossSections_Prepare(benchmark::State& state)
{
    App();
    Sections s(static_cast<int>(state.range(0)));
    std::size_t pages = 0;
    for (auto _ : state)
        pages = s.form.QuickRep1.prepare().pages.size();
    state.counters["pages"] = static_cast<double>(pages);
}

void CrossSections_WritePdf(benchmark::State& state)
{
    App();
    Sections s(static_cast<int>(state.range(0)));
    // Declared after s, so the prepared report is destroyed before the form and grid it came from.
    const gv::report::PreparedReport p = s.form.QuickRep1.prepare();
    const QString file = QDir::temp().filePath(QStringLiteral("report_bench_sections.pdf"));
    for (auto _ : state)
        gv::report::writePdf(p, file);
    QFile::remove(file);
    state.counters["pages"] = static_cast<double>(p.pages.size());
}

} // namespace

BENCHMARK(CrossSections_Prepare)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CrossSections_WritePdf)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
// Each step quadruples the squares (2,500, 10,000, 40,000), which shows whether items_per_page
// stays flat. With one iteration, each time is that of a single run.
BENCHMARK(CutFillBySquare_Prepare)->Arg(50)->Arg(100)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CutFillBySquare_WritePdf)->Arg(50)->Arg(100)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
