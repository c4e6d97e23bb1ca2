// Drawing the sections of a 200 x 200 square grid (1000 x 1000 calculation
// nodes): every row and column line once, as a cross-section report does;
// and the trench sketch whose soil flood covers most of a large image.

#include "BenchApplication.h"
#include "drawing/QMVBoringDrawEngine.h"
#include "drawing/QMVTrenchDefPanel.h"
#include "geometry/QMVGridArrayBase.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Times two drawing engines that paint into images in memory: one draws a horizontal and a
// vertical section for each grid line through two synthetic surfaces, the other redraws a trench
// sketch at two image sizes. Both benchmarks create the application before they paint, and set up
// their engine once, outside the timed loop.
constexpr int kSquares = 200;
constexpr int kPerSquare = 5;
constexpr int kNodes = kSquares * kPerSquare;

void BM_EveryGridLineSection(benchmark::State& state)
{
    ensureGuiApplication();
    TQMVBaseGridArray grid;
    grid.setNumCols(kNodes);
    grid.setNumRows(kNodes);
    grid.setGridFactor(1.0);
    grid.AllocateViewArray();
    for (int c = 0; c < kNodes; ++c)
        for (int r = 0; r < kNodes; ++r) {
            // The first flag selects the surface: false gets waves between 95 and 105, true a
            // plane rising from 100 to 103.996. Both fit the elevation limits set below.
            grid.setPoint(c, r, 0, 0, 100 + 5 * std::sin(c / 50.0) * std::cos(r / 70.0), false, false);
            grid.setPoint(c, r, 0, 0, 100 + 0.002 * (c + r), true, false);
        }
    grid.setMinimumElevation(95);
    grid.setMaximumElevation(105);

    TQMVXSectionDrawEngine e;
    e.setCalcArray(&grid);
    e.setCalcPerGrid(kPerSquare);
    e.setNumCols(kSquares);
    e.setNumRows(kSquares);
    e.setPrinting(true);
    e.OnColRowToXY = [](std::int32_t c, std::int32_t r, double& x, double& y, double&, double&, QObject*) {
        x = c * kPerSquare;
        y = r * kPerSquare;
    };
    e.OnXYtoColRow = [](double x, double y, std::int32_t& c, std::int32_t& r, QObject*) {
        c = static_cast<std::int32_t>(x);
        r = static_cast<std::int32_t>(y);
    };
    QImage image(760, 250, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter g(&image);
        for (int line = 0; line < kSquares; ++line) {
            e.setRow(line);
            e.setCol(line);
            e.DrawHorizontal(g, image.rect());
            e.DrawVertical(g, image.rect());
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    // Sections per iteration, one row and one column for each of the 200 lines.
    state.counters["sections"] = 2 * kSquares;
}
BENCHMARK(BM_EveryGridLineSection)->Unit(benchmark::kMillisecond);

void BM_TrenchSketchFlood(benchmark::State& state)
{
    ensureGuiApplication();
    const int side = static_cast<int>(state.range(0));
    QImage image(side, side, QImage::Format_RGB32);
    TQMVTrenchDrawEngine e;
    e.setCanvas(&image);
    e.setCanvasWidth(side);
    e.setCanvasHeight(side);
    e.setTrenchType(2);
    e.setWidth(24);
    e.setWallMax(48);
    e.setPipeDia(12);
    e.setBedBottom(4);
    for (auto _ : state) {
        e.Draw();
        benchmark::DoNotOptimize(image.constBits());
    }
}
// The larger side has about 44 times the pixels, 4,000,000 against 90,000, which shows how the
// drawing time grows with the area.
BENCHMARK(BM_TrenchSketchFlood)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
