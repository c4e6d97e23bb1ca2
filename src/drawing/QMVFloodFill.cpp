/*
 * Finds the connected area of one exact colour around a seed pixel and paints it with a brush.
 * Each seed taken from a stack grows into a full horizontal run, which becomes one span and seeds
 * the rows above and below. Painting starts only once the spans are complete, so the brush's own
 * pixels cannot affect the search.
 */
#include "drawing/QMVFloodFill.h"

#include <QPainter>

#include <cstdint>

namespace gv {

namespace {

struct Seed {
    int x;
    int y;
};

} // namespace

std::vector<QRect> surfaceSpans(const QImage& source, QPoint seed)
{
    std::vector<QRect> spans;
    if (source.isNull() || !source.rect().contains(seed))
        return spans;
    // One pixel format to compare in; pixels keep their alpha.
    const QImage image = source.format() == QImage::Format_ARGB32 || source.format() == QImage::Format_RGB32
                             ? source
                             : source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    const QRgb target = image.pixel(seed);
    std::vector<std::uint8_t> visited(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    auto line = [&](int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y)); };
    auto open = [&](const QRgb* row, std::uint8_t* seen, int x) { return !seen[x] && row[x] == target; };

    std::vector<Seed> stack{{seed.x(), seed.y()}};
    while (!stack.empty()) {
        const Seed s = stack.back();
        stack.pop_back();
        const QRgb* row = line(s.y);
        std::uint8_t* seen = visited.data() + static_cast<std::size_t>(s.y) * static_cast<std::size_t>(w);
        // Different runs can seed the same stretch, so it may be covered already when its seed is
        // popped.
        if (!open(row, seen, s.x))
            continue;
        int l = s.x;
        while (l > 0 && open(row, seen, l - 1))
            --l;
        int r = s.x;
        while (r + 1 < w && open(row, seen, r + 1))
            ++r;
        // Marked pixels are never open again, so spans do not overlap and a translucent brush
        // blends once per pixel.
        for (int x = l; x <= r; ++x)
            seen[x] = 1;
        spans.emplace_back(l, s.y, r - l + 1, 1);
        // One seed per run of open pixels in the rows above and below.
        for (const int ny : {s.y - 1, s.y + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            const QRgb* nrow = line(ny);
            std::uint8_t* nseen = visited.data() + static_cast<std::size_t>(ny) * static_cast<std::size_t>(w);
            bool inRun = false;
            // Scanning just l to r leaves diagonal neighbours unjoined. With l = 2, r = 6 and open
            // pixels 2, 3 and 5, seeds go to 2 and 5.
            for (int x = l; x <= r; ++x) {
                const bool o = open(nrow, nseen, x);
                if (o && !inRun)
                    stack.push_back({x, ny});
                inRun = o;
            }
        }
    }
    return spans;
}

bool floodFillSurface(QImage& image, QPoint seed, const QBrush& brush)
{
    const std::vector<QRect> spans = surfaceSpans(image, seed);
    if (spans.empty())
        return false;
    QPainter p(&image);
    // Patterns are anchored to the image corner, so they continue unbroken from span to span.
    p.setBrushOrigin(0, 0);
    for (const QRect& s : spans)
        p.fillRect(s, brush);
    return true;
}

} // namespace gv
