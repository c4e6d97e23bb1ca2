#include "platform/ui/QMV_Base_Paint.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QVarLengthArray>
#include <QVector>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace gv {

namespace {

using Rows = std::array<std::uint8_t, 8>;

// Ordered-dither rank of a pixel in the 8 x 8 cell (0..63): the percent
// patterns set the pixels whose rank is below their share of 64, so each
// denser pattern contains the lighter ones and the dots spread evenly.
constexpr int ditherRank(int x, int y)
{
    int v = 0;
    for (int bit = 0; bit < 3; ++bit) {
        const int xb = (x >> bit) & 1;
        const int yb = (y >> bit) & 1;
        v |= ((xb ^ yb) << 1 | yb) << (2 * (2 - bit));
    }
    return v;
}

constexpr Rows percent(int pixels)
{
    Rows r{};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (ditherRank(x, y) < pixels)
                r[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
    return r;
}

// Our own 8 x 8 designs, one per hatch style, in the order of their names.
constexpr std::array<Rows, HatchStyleCount> kPatterns = {{
    // 0 horizontal
    {0xFF, 0, 0, 0, 0, 0, 0, 0},
    // 1 vertical
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
    // 2 forward diagonal: top left to bottom right
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    // 3 backward diagonal: bottom left to top right
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    // 4 cross
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
    // 5 diagonal cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
    // 6..17: 5, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80 and 90 percent
    percent(3), percent(6), percent(13), percent(16), percent(19), percent(26),
    percent(32), percent(38), percent(45), percent(48), percent(51), percent(58),
    // 18 light downward diagonal
    {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11},
    // 19 light upward diagonal
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},
    // 20 dark downward diagonal
    {0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99},
    // 21 dark upward diagonal
    {0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99},
    // 22 wide downward diagonal
    {0xE0, 0x70, 0x38, 0x1C, 0x0E, 0x07, 0x83, 0xC1},
    // 23 wide upward diagonal
    {0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1, 0x83},
    // 24 light vertical
    {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88},
    // 25 light horizontal
    {0xFF, 0, 0, 0, 0xFF, 0, 0, 0},
    // 26 narrow vertical
    {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},
    // 27 narrow horizontal
    {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0},
    // 28 dark vertical
    {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC},
    // 29 dark horizontal
    {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0},
    // 30 dashed downward diagonal
    {0x88, 0x44, 0x22, 0x11, 0, 0, 0, 0},
    // 31 dashed upward diagonal
    {0x11, 0x22, 0x44, 0x88, 0, 0, 0, 0},
    // 32 dashed horizontal
    {0xF0, 0, 0, 0, 0x0F, 0, 0, 0},
    // 33 dashed vertical
    {0x80, 0x80, 0x80, 0x80, 0x08, 0x08, 0x08, 0x08},
    // 34 small confetti: one dot per row and column, scattered
    {0x40, 0x04, 0x10, 0x01, 0x80, 0x08, 0x20, 0x02},
    // 35 large confetti: scattered 2 x 2 blots
    {0xC0, 0xC6, 0x06, 0x30, 0x33, 0x03, 0x60, 0x60},
    // 36 zig zag
    {0x81, 0x42, 0x24, 0x18, 0, 0, 0, 0},
    // 37 wave
    {0x60, 0x90, 0x09, 0x06, 0, 0, 0, 0},
    // 38 diagonal brick: a rising course with short joints across it
    {0x01, 0x02, 0x04, 0x08, 0x18, 0x24, 0x42, 0x81},
    // 39 horizontal brick
    {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08},
    // 40 weave: 4 x 4 blocks of crossing strands
    {0xFA, 0x0A, 0xFA, 0x0A, 0xAF, 0xA0, 0xAF, 0xA0},
    // 41 plaid: a solid band each way with a dotted stripe between
    {0xFF, 0xFF, 0xC0, 0xC0, 0xD5, 0xC0, 0xC0, 0xEA},
    // 42 divot
    {0, 0x10, 0x08, 0x10, 0, 0x01, 0x80, 0x01},
    // 43 dotted grid
    {0xAA, 0, 0x80, 0, 0x80, 0, 0x80, 0},
    // 44 dotted diamond
    {0x80, 0, 0x22, 0, 0x08, 0, 0x22, 0},
    // 45 shingle
    {0x03, 0x0C, 0x30, 0xC0, 0x80, 0x80, 0x80, 0x80},
    // 46 trellis
    {0xFF, 0x66, 0xFF, 0x99, 0xFF, 0x66, 0xFF, 0x99},
    // 47 sphere: a ball with a highlight and a shaded lower edge
    {0x38, 0x44, 0xA2, 0x82, 0x82, 0x46, 0x3C, 0},
    // 48 small grid
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},
    // 49 small checker board
    {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33},
    // 50 large checker board
    {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F},
    // 51 outlined diamond: small separate outlines
    {0, 0x10, 0x28, 0x44, 0x28, 0x10, 0, 0},
    // 52 solid diamond
    {0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18},
}};

QColor paletteColor(const QPalette& pal, int index)
{
    using R = QPalette::ColorRole;
    struct Entry {
        QPalette::ColorGroup group;
        R role;
    };
    static constexpr Entry kRoles[] = {
        {QPalette::Active, R::Button},          // 0 scroll bar
        {QPalette::Active, R::Dark},            // 1 desktop
        {QPalette::Active, R::Highlight},       // 2 active caption
        {QPalette::Inactive, R::Mid},           // 3 inactive caption
        {QPalette::Active, R::Window},          // 4 menu
        {QPalette::Active, R::Base},            // 5 window
        {QPalette::Active, R::WindowText},      // 6 window frame
        {QPalette::Active, R::WindowText},      // 7 menu text
        {QPalette::Active, R::Text},            // 8 window text
        {QPalette::Active, R::HighlightedText}, // 9 caption text
        {QPalette::Active, R::Window},          // 10 active border
        {QPalette::Inactive, R::Window},        // 11 inactive border
        {QPalette::Active, R::Mid},             // 12 application workspace
        {QPalette::Active, R::Highlight},       // 13 highlight
        {QPalette::Active, R::HighlightedText}, // 14 highlight text
        {QPalette::Active, R::Button},          // 15 button face
        {QPalette::Active, R::Dark},            // 16 button shadow
        {QPalette::Disabled, R::Text},          // 17 grey text
        {QPalette::Active, R::ButtonText},      // 18 button text
        {QPalette::Inactive, R::WindowText},    // 19 inactive caption text
        {QPalette::Active, R::Light},           // 20 button highlight
        {QPalette::Active, R::Shadow},          // 21 3-D dark shadow
        {QPalette::Active, R::Midlight},        // 22 3-D light
        {QPalette::Active, R::ToolTipText},     // 23 info text
        {QPalette::Active, R::ToolTipBase},     // 24 info background
        {QPalette::Active, R::Window},          // 25 (unused index)
        {QPalette::Active, R::Link},            // 26 hot light
        {QPalette::Active, R::Highlight},       // 27 active caption gradient
        {QPalette::Inactive, R::Mid},           // 28 inactive caption gradient
        {QPalette::Active, R::Highlight},       // 29 menu highlight
        {QPalette::Active, R::Window},          // 30 menu bar
    };
    if (index < 0 || index >= static_cast<int>(std::size(kRoles)))
        return pal.color(QPalette::Active, R::WindowText);
    const Entry& e = kRoles[index];
    return pal.color(e.group, e.role);
}

} // namespace

QColor systemColor(int index)
{
    QColor c = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                   ? paletteColor(QGuiApplication::palette(), index)
                   : paletteColor(QPalette(Qt::black, Qt::lightGray, Qt::white, Qt::darkGray,
                                           Qt::gray, Qt::black, Qt::white, Qt::white,
                                           Qt::lightGray),
                                  index);
    c.setAlpha(255);
    return c;
}

QColor toQColor(TColor color)
{
    if (IsSystemColor(color))
        return systemColor(color & 0xFF);
    const auto v = static_cast<std::uint32_t>(color);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

TColor fromQColor(const QColor& color)
{
    const QRgb rgb = color.rgb();
    return static_cast<TColor>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

std::array<std::uint8_t, 8> hatchPattern(int hatchStyle)
{
    if (hatchStyle < 0 || hatchStyle >= HatchStyleCount)
        hatchStyle = 0;
    return kPatterns[static_cast<std::size_t>(hatchStyle)];
}

QImage hatchImage(int hatchStyle, const QColor& foreground)
{
    const Rows rows = hatchPattern(hatchStyle);
    QImage img(8, 8, QImage::Format_ARGB32_Premultiplied);
    const QRgb fg = qPremultiply(foreground.rgba());
    for (int y = 0; y < 8; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < 8; ++x)
            line[x] = (rows[static_cast<std::size_t>(y)] & (0x80 >> x)) ? fg : 0u;
    }
    return img;
}

QBrush hatchBrush(int hatchStyle, const QColor& foreground)
{
    return QBrush(hatchImage(hatchStyle, foreground));
}

void drawLineTo(QPainter& g, const QPoint& from, const QPoint& to)
{
    const QPen pen = g.pen();
    // Pixels far off the canvas may lie at both ends of the int range.
    const std::int64_t dx = std::int64_t{to.x()} - from.x();
    const std::int64_t dy = std::int64_t{to.y()} - from.y();
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const bool reversed = xMajor ? dx < 0 : dy < 0;
    // Wide and dashed pens cover the segment itself; Qt leaves out the right
    // or lower end of a thin line, which is the end wanted when it runs that way.
    if (!reversed || pen.widthF() > 1.0 || pen.style() != Qt::SolidLine) {
        g.drawLine(from, to);
        return;
    }
    const QPoint u((dx < 0) - (dx > 0), (dy < 0) - (dy > 0)); // one step back toward from
    if (dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy)) {
        // the same pixels run the other way, one step on
        const auto on = [&u](const QPoint& p) {
            const auto clip = [](std::int64_t v) {
                return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
            };
            return QPoint(clip(std::int64_t{p.x()} + u.x()), clip(std::int64_t{p.y()} + u.y()));
        };
        g.drawLine(on(to), on(from));
        return;
    }
    if (std::abs(dx) + std::abs(dy) > 4096) {
        g.drawLine(from, to);
        return;
    }
    const int adx = static_cast<int>(std::abs(dx));
    const int ady = -static_cast<int>(std::abs(dy));
    const int sx = -u.x();
    const int sy = -u.y();
    QVarLengthArray<QPoint, 64> pts;
    int err = adx + ady;
    for (int x = from.x(), y = from.y(); x != to.x() || y != to.y();) {
        pts.append(QPoint(x, y));
        const int e2 = 2 * err;
        if (e2 >= ady) {
            err += ady;
            x += sx;
        }
        if (e2 <= adx) {
            err += adx;
            y += sy;
        }
    }
    QPen dot = pen;
    dot.setCapStyle(Qt::SquareCap);
    g.setPen(dot);
    g.drawPoints(pts.data(), static_cast<int>(pts.size()));
    g.setPen(pen);
}

} // namespace gv

QPen MakeGPPen(TColor color, std::int32_t width, std::int32_t penStyle)
{
    QPen pen(gv::toQColor(color));
    pen.setWidthF(width > 0 ? static_cast<qreal>(width) : 0.0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    const auto dashes = DashPattern(penStyle);
    if (!dashes.empty()) {
        QVector<qreal> pattern;
        pattern.reserve(static_cast<qsizetype>(dashes.size()));
        for (float d : dashes)
            pattern.append(static_cast<qreal>(d));
        pen.setDashPattern(pattern);
    }
    return pen;
}

QBrush MakeGPHatchBrush(TColor color, std::int32_t fillStyle, bool white)
{
    return gv::hatchBrush(FillStyleToHatchStyle(fillStyle),
                          white ? QColor(Qt::white) : gv::toQColor(color));
}

QBrush MakeGPSolidBrush(TColor color, bool white)
{
    return QBrush(white ? QColor(Qt::white) : gv::toQColor(color));
}

QPointF MakeGPPointF(std::int32_t X, std::int32_t Y)
{
    return QPointF(X, Y);
}

namespace {

void prepare(QPainter& g, const QPen& pen)
{
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(pen);
}

void stroke(QPainter& g, int x0, int y0, int x1, int y1)
{
    gv::drawLineTo(g, QPoint(x0, y0), QPoint(x1, y1));
}

// Whether a symbol about the centre can be reckoned in ints; one that
// cannot lies far off any canvas and is left out.
bool fits(const QPoint& c, int a, int b)
{
    const std::int64_t room = std::int64_t{INT_MAX} - 2 * (std::abs(std::int64_t{a}) + std::abs(std::int64_t{b})) - 2;
    return std::abs(std::int64_t{c.x()}) <= room && std::abs(std::int64_t{c.y()}) <= room;
}

} // namespace

void GPDrawCross(const QPoint& c, int a, int b, QPainter& g, const QPen& pen)
{
    prepare(g, pen);
    if (!fits(c, a, b))
        return;
    const int x = c.x();
    const int y = c.y();
    stroke(g, x - a, y, x + a + 1, y);
    stroke(g, x, y - b, x, y + b + 1);
}

void GPDrawX(const QPoint& c, int a, int b, QPainter& g, const QPen& pen)
{
    prepare(g, pen);
    if (!fits(c, a, b))
        return;
    const int x = c.x();
    const int y = c.y();
    stroke(g, x - a, y - b, x + a + 1, y + b + 1);
    stroke(g, x + a, y - b, x - a - 1, y + b + 1);
}

void GPDrawBox(const QPoint& c, int a, int b, QPainter& g, const QPen& pen)
{
    prepare(g, pen);
    if (!fits(c, a, b))
        return;
    g.setBrush(Qt::NoBrush);
    g.drawRect(c.x() - a, c.y() - b, 2 * a, 2 * b);
}

void GPDrawCircle(const QPoint& c, int a, int b, QPainter& g, const QPen& pen)
{
    prepare(g, pen);
    if (!fits(c, a, b))
        return;
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(c.x() - a, c.y() - b, 2 * a, 2 * b);
}

void GPDrawTriangle(const QPoint& c, int a, int b, QPainter& g, const QPen& pen)
{
    prepare(g, pen);
    if (!fits(c, a, b))
        return;
    const int x = c.x();
    const int y = c.y();
    stroke(g, x, y - b, x + a, y + b);
    stroke(g, x + a, y + b, x - a, y + b);
    stroke(g, x - a, y + b, x, y - b);
}

void GPDrawDiamond(const QPoint& c, int a, int b, QPainter& g, const QPen& pen)
{
    prepare(g, pen);
    if (!fits(c, a, b))
        return;
    const int x = c.x();
    const int y = c.y();
    stroke(g, x, y + b, x + a, y);
    stroke(g, x + a, y, x, y - b);
    stroke(g, x, y - b, x - a, y);
    stroke(g, x - a, y, x, y + b);
}

int ScaledBorderWidth()
{
    qreal dpi = 96.0;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* s = QGuiApplication::primaryScreen())
            dpi = s->logicalDotsPerInch();
    return static_cast<int>(dpi / 24.0);
}
