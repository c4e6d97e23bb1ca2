#pragma once

// Thin solid polylines written straight into a 32-bit image. Qt's raster
// engine sets up each segment of a polyline at a cost that dominates a whole
// plan's repaint; this steps the segments the same way (26.6 fixed point,
// the same rounding, joins and drop-out rules) and gives the very pixels Qt
// gives, so it stands in for QPainter::drawPolyline where it applies.

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <optional>

class QPainter;
class QPen;

namespace gv {

struct ThinLineTarget {
    std::uint32_t* pixels = nullptr;
    std::int64_t pixelsPerLine = 0;
    QRect device; // the whole image: segments are cut to it as Qt cuts them
    QRect clip;   // the pixels that may change
    std::uint32_t colour = 0;
};

// The image under a raster painter that draws on it without transform or
// opacity, over what is there, clipped to one rectangle: an RGB32 or
// premultiplied ARGB32 image. The colour is left 0.
std::optional<ThinLineTarget> ImageTargetOf(const QPainter& p);

// The colour of an opaque solid pen of width 0 or 1.
std::optional<std::uint32_t> ThinPenColour(const QPen& pen);

// Where and how the painter's current pen would draw a polyline when it can
// be drawn here with Qt's pixels: an image target as above, no
// antialiasing, a thin pen. Otherwise nothing, and the painter draws.
std::optional<ThinLineTarget> ThinLineTargetOf(const QPainter& p);

// What p.drawPolyline(points, count) draws, for a target of p; count >= 2.
// Closed, the outline p.drawPolygon(points, count) draws without a brush.
void DrawThinPolyline(const ThinLineTarget& t, const QPoint* points, int count, bool closed = false);

} // namespace gv
