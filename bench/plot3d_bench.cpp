// Painting the 3-D view of a 500 x 500 matrix into a 1280 x 800 image, at
// full detail and as the coarse frame shown while the user drags.

#include "BenchApplication.h"
#include "platform/plot3d/Plot3DWidget.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kNodes = 500;

void ensureApplication() { ensureApplicationOf<QApplication>(); }

// Rolling ground with a cut running across it, as a calculated site looks.
gv::plot3d::ElevationMatrix site()
{
    gv::plot3d::ElevationMatrix m(kNodes, kNodes);
    for (int r = 1; r <= kNodes; ++r)
        for (int c = 1; c <= kNodes; ++c)
            m.set(c, r, 20.0 + 8.0 * std::sin(c / 37.0) * std::cos(r / 23.0) + (std::abs(c - r) < 40 ? -6.0 : 0.0));
    return m;
}

struct Scene {
    gv::plot3d::Plot3DWidget plot;
    QImage image{kWidth, kHeight, QImage::Format_RGB32};

    Scene()
    {
        plot.resize(kWidth, kHeight);
        plot.setGridMat(site());
        plot.setColorScaleLow(12.0);
        plot.setColorScaleHigh(28.0);
        plot.setMagnification(0.9 * kHeight / 300.0);
        plot.setViewAngleX(50.0);
        plot.setViewAngleZ(45.0);
    }
};

void paintFrames(benchmark::State& state, bool dragging)
{
    ensureApplication();
    Scene s;
    const int step = dragging ? gv::plot3d::decimationStep(s.plot.GridMat()) : 1;
    for (auto _ : state) {
        QPainter g(&s.image);
        s.plot.paint(g, s.image.rect(), step);
        g.end();
        benchmark::DoNotOptimize(s.image.constBits());
    }
    state.counters["step"] = step;
}

void BM_Plot3DFull(benchmark::State& state) { paintFrames(state, false); }
void BM_Plot3DDragFrame(benchmark::State& state) { paintFrames(state, true); }

} // namespace

BENCHMARK(BM_Plot3DFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plot3DDragFrame)->Unit(benchmark::kMillisecond);
