#pragma once

// QPainter helpers for the program's pens, fill styles and point symbols.
// Colours come in as TColor (0x00BBGGRR); a system colour (top byte 0xFF)
// is resolved through the application palette, so no helper fails on one.

#include "platform/core/BaseTypes.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QPointF>

#include <array>
#include <cstdint>

class QPainter;

namespace gv {

// The opaque colour of a TColor; a system colour is looked up in the
// application palette (a built-in palette when there is no application).
QColor toQColor(TColor color);

// The TColor of an opaque colour (alpha is dropped).
TColor fromQColor(const QColor& color);

// The colour of a system colour index (the low byte of a system TColor).
QColor systemColor(int index);

constexpr int HatchStyleCount = 53;

// The 8 x 8 pattern of a hatch style (0 to 52): one byte per row from the
// top, bit 7 the leftmost pixel. A style outside 0..52 gives style 0.
std::array<std::uint8_t, 8> hatchPattern(int hatchStyle);

// The pattern as an 8 x 8 image: foreground where a bit is set, transparent
// elsewhere.
QImage hatchImage(int hatchStyle, const QColor& foreground);

// A brush that tiles the pattern from the painter's brush origin.
QBrush hatchBrush(int hatchStyle, const QColor& foreground);

// A one-pixel line from 'from' up to, not including, 'to', whichever way it
// runs, as line-to drawing does; wide and dashed pens draw the segment.
void drawLineTo(QPainter& g, const QPoint& from, const QPoint& to);

} // namespace gv

// An opaque pen of the colour, width in pixels and the dash pattern of the
// pen style (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, others
// solid); flat caps and miter joins.
QPen MakeGPPen(TColor color, std::int32_t width, std::int32_t penStyle);

// The hatch brush of a fill style, in the colour (opaque white when white is
// set) on a transparent background.
QBrush MakeGPHatchBrush(TColor color, std::int32_t fillStyle, bool white);

// An opaque solid brush of the colour, or opaque white when white is set.
QBrush MakeGPSolidBrush(TColor color, bool white);

QPointF MakeGPPointF(std::int32_t X, std::int32_t Y);

// Point-symbol strokes about the centre pixel with half width a and half
// height b; each sets the pen on g and turns antialiasing off.
void GPDrawCross(const QPoint& centre, int a, int b, QPainter& g, const QPen& pen);
void GPDrawX(const QPoint& centre, int a, int b, QPainter& g, const QPen& pen);
void GPDrawBox(const QPoint& centre, int a, int b, QPainter& g, const QPen& pen);
void GPDrawCircle(const QPoint& centre, int a, int b, QPainter& g, const QPen& pen);
void GPDrawTriangle(const QPoint& centre, int a, int b, QPainter& g, const QPen& pen);
void GPDrawDiamond(const QPoint& centre, int a, int b, QPainter& g, const QPen& pen);

// The screen's pixels per inch divided by 24, truncated (4 at 96).
int ScaledBorderWidth();
