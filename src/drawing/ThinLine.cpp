#include "drawing/ThinLine.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace gv {

std::optional<ThinLineTarget> ImageTargetOf(const QPainter& p)
{
    if (!p.isActive() || !p.paintEngine() || p.paintEngine()->type() != QPaintEngine::Raster)
        return std::nullopt;
    QPaintDevice* d = p.device();
    if (!d || d->devType() != QInternal::Image)
        return std::nullopt;
    const auto* image = static_cast<const QImage*>(d);
    if ((image->format() != QImage::Format_RGB32 &&
         image->format() != QImage::Format_ARGB32_Premultiplied) ||
        image->devicePixelRatio() != 1.0)
        return std::nullopt;
    if (p.opacity() != 1.0 || p.compositionMode() != QPainter::CompositionMode_SourceOver ||
        !p.combinedTransform().isIdentity() || !p.hasClipping())
        return std::nullopt;
    const QRegion region = p.clipRegion();
    if (region.rectCount() != 1)
        return std::nullopt;
    ThinLineTarget t;
    t.device = image->rect();
    t.clip = region.boundingRect() & t.device;
    if (t.clip.isEmpty())
        return std::nullopt;
    // The painter writes into this very buffer: constBits() does not detach.
    t.pixels = reinterpret_cast<std::uint32_t*>(const_cast<uchar*>(image->constBits()));
    t.pixelsPerLine = image->bytesPerLine() / 4;
    return t;
}

std::optional<std::uint32_t> ThinPenColour(const QPen& pen)
{
    if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern ||
        (pen.widthF() != 0.0 && pen.widthF() != 1.0) || pen.color().alpha() != 255)
        return std::nullopt;
    return pen.color().rgba64().toArgb32();
}

std::optional<ThinLineTarget> ThinLineTargetOf(const QPainter& p)
{
    if (p.testRenderHint(QPainter::Antialiasing))
        return std::nullopt;
    const std::optional<std::uint32_t> colour = ThinPenColour(p.pen());
    if (!colour)
        return std::nullopt;
    std::optional<ThinLineTarget> t = ImageTargetOf(p);
    if (t)
        t->colour = *colour;
    return t;
}

namespace {

// The direction a segment was stepped in; a reversal joins differently.
enum Direction : int { NoDirection = 0, Down = 1, Up = 2, Right = 4, Left = 8 };
constexpr int kVertical = Down | Up;
constexpr int kHorizontal = Right | Left;
constexpr int kBegin = 1;
constexpr int kEnd = 2;
constexpr int kNoPixel = std::numeric_limits<int>::min();

// a / b in 16.16 fixed point, truncated
int fixedDiv(int a, int b)
{
    return static_cast<int>(std::int64_t(a) * 65536 / b);
}

int to26Dot6(double v)
{
    return static_cast<int>(v * 64.);
}

class Stepper {
public:
    explicit Stepper(const ThinLineTarget& t)
        : fPixels(t.pixels), fPerLine(t.pixelsPerLine), fLeft(t.clip.left()),
          fTop(t.clip.top()), fRight(t.clip.right()), fBottom(t.clip.bottom()),
          fColour(t.colour), fXMin(t.device.left() - 1), fXMax(t.device.right() + 2),
          fYMin(t.device.top() - 1), fYMax(t.device.bottom() + 2)
    {
    }

    // Draws one segment; returns whether the next segment starts at its end
    // (a segment too short to draw leaves the start where it was).
    bool Segment(double x1, double y1, double x2, double y2)
    {
        bool moved = std::abs(x2 - x1) + std::abs(y2 - y1) >= 1.0;
        if (CutToDevice(x1, y1, x2, y2))
            return true;
        const int fx1 = to26Dot6(x1), fy1 = to26Dot6(y1);
        const int fx2 = to26Dot6(x2), fy2 = to26Dot6(y2);
        const int dx = std::abs(fx2 - fx1), dy = std::abs(fy2 - fy1);
        if (dx < dy)
            return Step<true, false>(fy1, fx1, fy2, fx2) || moved;
        if (dx == 0)
            return true;
        return Step<false, false>(fx1, fy1, fx2, fy2) || moved;
    }

    // Sets the last pixel and direction as the closing segment of a closed
    // polyline leaves them, so that its first segment joins it.
    void EndOfClosingSegment(double x1, double y1, double x2, double y2)
    {
        fLastX = fLastY = kNoPixel;
        if (CutToDevice(x1, y1, x2, y2))
            return;
        const int fx1 = to26Dot6(x1), fy1 = to26Dot6(y1);
        const int fx2 = to26Dot6(x2), fy2 = to26Dot6(y2);
        const int dx = std::abs(fx2 - fx1), dy = std::abs(fy2 - fy1);
        if (dx < dy)
            Step<true, true>(fy1, fx1, fy2, fx2);
        else if (dx != 0)
            Step<false, true>(fx1, fy1, fx2, fy2);
    }

private:
    void Put(int x, int y)
    {
        if (x < fLeft || x > fRight || y < fTop || y > fBottom)
            return;
        fPixels[x + fPerLine * y] = fColour;
    }

    // Cuts the segment to the device and a pixel beyond; true when nothing is left.
    bool CutToDevice(double& x1, double& y1, double& x2, double& y2)
    {
        return CutAxis(x1, y1, x2, y2, fXMin, fXMax) || CutAxis(y1, x1, y2, x2, fYMin, fYMax);
    }

    // Cuts along axis a (b the other coordinate) to [lo, hi], in floating point.
    bool CutAxis(double& a1, double& b1, double& a2, double& b2, double lo, double hi)
    {
        if (a1 < lo) {
            if (a2 <= lo)
                return Gone();
            b1 += (b2 - b1) / (a2 - a1) * (lo - a1);
            a1 = lo;
        } else if (a1 > hi) {
            if (a2 >= hi)
                return Gone();
            b1 += (b2 - b1) / (a2 - a1) * (hi - a1);
            a1 = hi;
        }
        if (a2 < lo) {
            fLastX = kNoPixel;
            b2 += (b2 - b1) / (a2 - a1) * (lo - a2);
            a2 = lo;
        } else if (a2 > hi) {
            fLastX = kNoPixel;
            b2 += (b2 - b1) / (a2 - a1) * (hi - a2);
            a2 = hi;
        }
        return false;
    }

    bool Gone()
    {
        fLastX = kNoPixel;
        return true;
    }

    // Steps along the major axis (y when YMajor) in whole pixels, the minor
    // coordinate in 16.16; a and b are the major and minor ends in 26.6.
    // Returns whether a pixel was stepped. Measuring only sets the last pixel.
    template <bool YMajor, bool Measure>
    bool Step(int a1, int b1, int a2, int b2)
    {
        int dir = YMajor ? Down : Right;
        int ends = 0;
        bool swapped = false;
        if (a1 > a2) {
            swapped = true;
            std::swap(a1, a2);
            std::swap(b1, b2);
            dir = YMajor ? Up : Left;
        }
        const int inc = fixedDiv(b2 - b1, a2 - a1);
        int b = b1 * 1024;
        if (!Measure) {
            // a segment turning straight back starts and ends half a pixel further
            if ((fLastDir ^ (YMajor ? kVertical : kHorizontal)) == dir)
                ends |= swapped ? kEnd : kBegin;
            if (ends & kBegin) {
                a1 -= 32;
                b -= inc >> 1;
            }
            if (ends & kEnd)
                a2 += 32;
        }
        int a = (a1 + 32) >> 6;
        int aEnd = (a2 + 32) >> 6;
        const int round = inc > 0 ? 32 : 0;
        // the turned-back start stays on the pixel the segment before ended on
        if (!Measure && (ends & kBegin) && (YMajor ? fLastY : fLastX) == a + 1)
            ++a;
        if (a == aEnd)
            return false;
        b += ((a * 64) + round - a1) * inc >> 6;
        const auto xy = [](int major, int minor) {
            return YMajor ? QPoint(minor, major) : QPoint(major, minor);
        };
        QPoint first = xy(a, b >> 16);
        QPoint last = xy(aEnd - 1, (b + (aEnd - a - 1) * inc) >> 16);
        if (swapped)
            std::swap(first, last);
        const bool axisAligned = std::abs(inc) < (1 << 14);
        if (Measure) {
            fLastX = last.x();
            fLastY = last.y();
            fLastDir = dir;
            fLastAxisAligned = axisAligned;
            return true;
        }
        if (fLastX > kNoPixel) {
            if (first.x() == fLastX && first.y() == fLastY) {
                // the pixel the segment before ended on
                if (swapped) {
                    --aEnd;
                } else {
                    ++a;
                    b += inc;
                }
            } else if (fLastDir != dir &&
                       ((axisAligned && fLastAxisAligned && fLastX != first.x() &&
                         fLastY != first.y()) ||
                        std::abs(fLastX - first.x()) > 1 || std::abs(fLastY - first.y()) > 1)) {
                // a gap at the turn: one more pixel
                if (swapped) {
                    ++aEnd;
                } else {
                    --a;
                    b -= inc;
                }
            } else if (fLastDir == dir && std::abs(fLastX - first.x()) <= 1 &&
                     std::abs(fLastY - first.y()) > 1) {
                b += inc >> 1;
                const int m = swapped ? b >> 16 : (b + (aEnd - a - 1) * inc) >> 16;
                if (YMajor)
                    last.setX(m);
                else
                    last.setY(m);
            }
        }
        fLastDir = dir;
        fLastAxisAligned = axisAligned;
        do {
            if (YMajor)
                Put(b >> 16, a);
            else
                Put(a, b >> 16);
            b += inc;
        } while (++a < aEnd);
        fLastX = last.x();
        fLastY = last.y();
        return true;
    }

    std::uint32_t* fPixels;
    std::int64_t fPerLine;
    int fLeft, fTop, fRight, fBottom;
    std::uint32_t fColour;
    double fXMin, fXMax, fYMin, fYMax;
    int fLastX = kNoPixel;
    int fLastY = kNoPixel;
    int fLastDir = NoDirection;
    bool fLastAxisAligned = false;
};

} // namespace

void DrawThinPolyline(const ThinLineTarget& t, const QPoint* points, int count, bool closed)
{
    if (count < 2)
        return;
    Stepper s(t);
    const QPoint* end = points + count;
    const bool endsAtStart = points[0] == end[-1];
    if (closed || endsAtStart) {
        const QPoint before = endsAtStart && count > 2 ? end[-2] : end[-1];
        s.EndOfClosingSegment(before.x(), before.y(), points[0].x(), points[0].y());
    }
    QPoint from = points[0];
    for (int i = 1; i < count; ++i) {
        const QPoint to = points[i];
        if (s.Segment(from.x(), from.y(), to.x(), to.y()) || i == 1 || i == count - 1)
            from = to;
    }
    if (closed)
        s.Segment(from.x(), from.y(), points[0].x(), points[0].y());
}

} // namespace gv
