#pragma once

// Flood fill of a surface on an image, span by span: the pixels of the seed's
// colour connected to the seed (four ways) are found one row span at a time
// with a stack of spans to visit, never by recursion over single pixels, so a
// full-image region takes no deeper stack than a few spans.

#include <QBrush>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <vector>

namespace gv {

// The spans of the surface of the seed's colour around the seed, each one
// row high; empty when the seed lies outside the image.
std::vector<QRect> surfaceSpans(const QImage& image, QPoint seed);

// Paints the surface of the seed's colour around the seed with the brush;
// a pattern brush is laid from the image's (0, 0), as a screen's brush
// origin is, so neighbouring fills line up. False when the seed lies
// outside the image (nothing changes then).
bool floodFillSurface(QImage& image, QPoint seed, const QBrush& brush);

} // namespace gv
