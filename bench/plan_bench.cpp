// Painting a full plan into a screen-sized image: 200,000 contour vertices
// and 500 hatched areas at the zoom that shows the whole drawing.

#include "BenchApplication.h"
#include "drawing/QMVPanZoom.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kSpaceX = 24000; // drawing units
constexpr double kSpaceY = 13500;

struct Plan {
    std::vector<std::vector<TQMVRealPoint>> contours;
    std::vector<std::vector<TQMVRealPoint>> areas;
};

Plan makePlan()
{
    Plan plan;
    // 1000 wavy contour lines of 200 vertices across the drawing
    for (int c = 0; c < 1000; ++c) {
        std::vector<TQMVRealPoint> line;
        line.reserve(200);
        const double y0 = (c + 0.5) * kSpaceY / 1000;
        for (int i = 0; i < 200; ++i) {
            const double x = i * kSpaceX / 199;
            line.push_back({x, y0 + 40 * std::sin(x / 900 + c * 0.37)});
        }
        plan.contours.push_back(std::move(line));
    }
    // 500 areas of 16 corners, 25 x 20 of them over the drawing
    std::uint32_t seed = 12345;
    auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1u << 24);
    };
    for (int a = 0; a < 500; ++a) {
        const double cx = (a % 25 + 0.5) * kSpaceX / 25;
        const double cy = (a / 25 + 0.5) * kSpaceY / 20;
        std::vector<TQMVRealPoint> ring;
        for (int k = 0; k < 16; ++k) {
            const double t = k * 2 * M_PI / 16;
            const double r = 200 + 200 * rnd();
            ring.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
        }
        plan.areas.push_back(std::move(ring));
    }
    return plan;
}

void BM_PaintFullPlan(benchmark::State& state)
{
    ensureGuiApplication();
    const Plan plan = makePlan();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);

    TQMVDirtDrawEngine engine;
    engine.SetCanvas(&painter);
    engine.SetBitmapWidth(int(kSpaceX));
    engine.SetBitmapHeight(int(kSpaceY));
    engine.SetCanvasWidth(kWidth);
    engine.SetCanvasHeight(kHeight);
    engine.SetMaxZoom(std::max(kSpaceX / kWidth, kSpaceY / kHeight));
    engine.SetZoom(engine.MaxZoom());
    engine.SetOrigin({0, 0});
    engine.OnDrawingToScreen = [&engine](const TQMVRealPoint& d, QPoint& s, QObject*) {
        s = engine.BMPtoPBox(d);
    };
    // as the plan view converts: a line at a time
    engine.OnDrawingToScreenMany = [&engine](const TQMVRealPoint* d, QPoint* s, std::int32_t n, QObject*) {
        engine.BMPtoPBox(d, s, n);
    };

    for (auto _ : state) {
        image.fill(Qt::white);
        // as the plan view paints: the lines and areas together
        engine.BeginBatch();
        engine.SetLineWidth(1);
        engine.SetLineStyle(0);
        for (std::size_t c = 0; c < plan.contours.size(); ++c) {
            engine.SetLineColor(c % 5 == 0 ? 0x0000FF : 0x008000);
            engine.PolyLine(plan.contours[c].data(), std::int32_t(plan.contours[c].size()));
        }
        engine.SetLineWidth(2);
        for (std::size_t a = 0; a < plan.areas.size(); ++a) {
            engine.SetLineColor(0x800000);
            engine.SetFillStyle(2 + std::int32_t(a % 52));
            engine.Polygon(plan.areas[a].data(), std::int32_t(plan.areas[a].size()), false);
        }
        engine.EndBatch();
        benchmark::DoNotOptimize(image.constBits());
        benchmark::ClobberMemory();
    }
    // Set PLAN_BENCH_IMAGE=file.png to look at what was painted.
    if (const QByteArray out = qgetenv("PLAN_BENCH_IMAGE"); !out.isEmpty())
        image.save(QString::fromLocal8Bit(out));
    state.counters["vertices"] = 200000;
    state.counters["areas"] = 500;
}
BENCHMARK(BM_PaintFullPlan)->Unit(benchmark::kMillisecond);

} // namespace
