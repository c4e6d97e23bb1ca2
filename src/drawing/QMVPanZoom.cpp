#include "drawing/QMVPanZoom.h"

#include "drawing/ThinLine.h"

#include "platform/ui/QMV_Base_Paint.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSemaphore>
#include <QThreadPool>
#include <QStyle>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::int32_t clip32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Keeps the canvas's pen, brush and antialiasing as they were: a primitive
// draws with its own pen and brush for the one call.
class CanvasState {
public:
    explicit CanvasState(QPainter* p)
        : fP(p), fPen(p->pen()), fBrush(p->brush()),
          fAntialias(p->testRenderHint(QPainter::Antialiasing))
    {
        p->setRenderHint(QPainter::Antialiasing, false);
    }
    ~CanvasState()
    {
        fP->setPen(fPen);
        fP->setBrush(fBrush);
        fP->setRenderHint(QPainter::Antialiasing, fAntialias);
    }
    CanvasState(const CanvasState&) = delete;
    CanvasState& operator=(const CanvasState&) = delete;

private:
    QPainter* fP;
    QPen fPen;
    QBrush fBrush;
    bool fAntialias;
};

// Also keeps the font and the text background, for the labels.
class TextState : public CanvasState {
public:
    explicit TextState(QPainter* p)
        : CanvasState(p), fP(p), fFont(p->font()), fMode(p->backgroundMode()),
          fBackground(p->background())
    {
    }
    ~TextState()
    {
        fP->setFont(fFont);
        fP->setBackgroundMode(fMode);
        fP->setBackground(fBackground);
    }

private:
    QPainter* fP;
    QFont fFont;
    Qt::BGMode fMode;
    QBrush fBackground;
};

// Label text in the font and colour on an opaque white box.
void setLabelStyle(QPainter* p, const QColor& colour, const QFont& font)
{
    p->setFont(font);
    p->setPen(QPen(colour));
    p->setBrush(QBrush(Qt::white));
    p->setBackgroundMode(Qt::OpaqueMode);
    p->setBackground(QBrush(Qt::white));
}

// The label style in the canvas's font at the given point size.
void setLabelFont(QPainter* p, const QColor& colour, int pointSize)
{
    QFont f = p->font();
    f.setPointSize(pointSize);
    setLabelStyle(p, colour, f);
}

// The part of the canvas's logical space that reaches the device.
QRectF visibleArea(const QPainter* p)
{
    const QPaintDevice* d = p->device();
    if (!d)
        return {};
    bool invertible = false;
    const QTransform inv = p->combinedTransform().inverted(&invertible);
    if (!invertible)
        return {};
    return inv.mapRect(QRectF(0, 0, d->width(), d->height()));
}

} // namespace

// ---------------------------------------------------------------------------
// TQMVDirtDrawEngine_Base

TQMVDirtDrawEngine_Base::TQMVDirtDrawEngine_Base(QObject* owner) : QObject(owner) {}

void TQMVDirtDrawEngine_Base::FlushPending()
{
    // the base engine keeps nothing back
}

void TQMVDirtDrawEngine_Base::SetCanvas(QPainter* canvas)
{
    FlushPending();
    fCanvas = canvas;
    if (!canvas || !canvas->isActive() || canvas->hasClipping() || !canvas->device() ||
        !canvas->paintEngine() || canvas->paintEngine()->type() != QPaintEngine::Raster ||
        !canvas->combinedTransform().isIdentity())
        return;
    const QPaintDevice* d = canvas->device();
    canvas->setClipRect(QRect(0, 0, d->width(), d->height()));
}

void TQMVDirtDrawEngine_Base::SaveParameters()
{
    fSavedLineColor = fLineColor;
    fSavedLineWidth = fLineWidth;
    fSavedLineStyle = fLineStyle;
    fSavedFillStyle = fFillStyle;
    fSavedPointStyle = fPointStyle;
}

void TQMVDirtDrawEngine_Base::RestoreParameters()
{
    fLineColor = fSavedLineColor;
    fLineWidth = fSavedLineWidth;
    fLineStyle = fSavedLineStyle;
    fFillStyle = fSavedFillStyle;
    fPointStyle = fSavedPointStyle;
}

void TQMVDirtDrawEngine_Base::SetZoom(double v)
{
    if (v == fZoom || std::isnan(v))
        return;
    fZoom = v;
    if (v < 0.01)
        fZoom = 0.01;
    if (v > fMaxZoom)
        fZoom = fMaxZoom;
}

int TQMVDirtDrawEngine_Base::GetPointSize() const
{
    switch (fLineWidth) {
    case 1:
        return 6;
    case 2:
        return 8;
    default:
        return 10;
    }
}

// ---------------------------------------------------------------------------
// TQMVDirtDrawEngine

TQMVDirtDrawEngine::TQMVDirtDrawEngine(QObject* owner) : TQMVDirtDrawEngine_Base(owner) {}

// What is kept back is dropped: the canvas may be gone.
TQMVDirtDrawEngine::~TQMVDirtDrawEngine() = default;

TQMVRealPoint TQMVDirtDrawEngine::PBoxtoBMP(const QPoint& px) const
{
    return TQMVRealPoint{px.x() * fZoom + fZoom / 2 + fOrigin.X,
                         px.y() * fZoom + fZoom / 2 + fOrigin.Y};
}

void TQMVDirtDrawEngine::SetOrigin(const TQMVRealPoint& request)
{
    fOrigin = TQMVRealPoint{0, 0};
    const QPoint req = BMPtoPBox(request);
    const QPoint far = BMPtoPBox(TQMVRealPoint{double(fBitmapWidth), double(fBitmapHeight)});
    std::int64_t rx = req.x();
    std::int64_t ry = req.y();
    if (rx > std::int64_t(far.x()) - fCanvasWidth)
        rx = std::int64_t(far.x()) - fCanvasWidth;
    if (rx < 0)
        rx = 0;
    if (ry > std::int64_t(far.y()) - fCanvasHeight)
        ry = std::int64_t(far.y()) - fCanvasHeight;
    if (ry < 0)
        ry = 0;
    // the origin always lies on a whole drawing unit
    fOrigin = TQMVRealPoint{double(RoundClipped(double(rx) * fZoom)),
                            double(RoundClipped(double(ry) * fZoom))};
    fOldCenter = PBoxtoBMP(QPoint(fCanvasWidth / 2, fCanvasHeight / 2));
    OnOriginChange(this);
}

void TQMVDirtDrawEngine::RequireDrawingToScreen() const
{
    if (!OnDrawingToScreen)
        throw e_MissingEventException(objectName().toStdString() +
                                      " OnDrawingToScreen event not assigned.");
}

QPoint TQMVDirtDrawEngine::ToScreen(const TQMVRealPoint& p)
{
    QPoint px;
    OnDrawingToScreen(p, px, this);
    return px;
}

QPoint TQMVDirtDrawEngine::GridToScreen(const TQMVRealPoint& p)
{
    QPoint px;
    OnDeskewGridPoint(p, px, this);
    return px;
}

void TQMVDirtDrawEngine::MoveTo(const TQMVRealPoint& thePoint)
{
    fCurrentPoint = thePoint;
}

void TQMVDirtDrawEngine::LineTo(const TQMVRealPoint& thePoint)
{
    RequireDrawingToScreen();
    const QPoint from = ToScreen(fCurrentPoint);
    const QPoint to = ToScreen(thePoint);
    fCurrentPoint = thePoint;
    if (!fCanvas)
        return;
    FlushBatch();
    ++fCanvasDraws;
    CanvasState keep(fCanvas);
    fCanvas->setPen(MakeGPPen(fLineColor, fLineWidth, fLineStyle));
    fCanvas->drawLine(from, to);
}

void TQMVDirtDrawEngine::PointAt(const TQMVRealPoint& thePoint)
{
    RequireDrawingToScreen();
    fCurrentPoint = thePoint;
    const QPoint at = ToScreen(thePoint);
    if (!fCanvas)
        return;
    FlushBatch();
    ++fCanvasDraws;
    CanvasState keep(fCanvas);
    DrawPointSymbol(at);
}

namespace {

using SymbolStroke = void (*)(const QPoint&, int, int, QPainter&, const QPen&);

// The strokes of each point style, in order; the custom style draws nothing.
constexpr std::array<std::array<SymbolStroke, 2>, 13> kSymbols = {{
    {GPDrawCross, nullptr},
    {GPDrawX, nullptr},
    {GPDrawBox, nullptr},
    {GPDrawCircle, nullptr},
    {GPDrawTriangle, nullptr},
    {GPDrawDiamond, nullptr},
    {GPDrawBox, GPDrawCross},
    {GPDrawBox, GPDrawX},
    {GPDrawCircle, GPDrawCross},
    {GPDrawCircle, GPDrawX},
    {GPDrawDiamond, GPDrawCross},
    {GPDrawDiamond, GPDrawX},
    {nullptr, nullptr},
}};

} // namespace

void TQMVDirtDrawEngine::DrawPointSymbol(const QPoint& at)
{
    if (fPointStyle >= kSymbols.size())
        return;
    const int s = GetPointSize();
    const QPen pen = MakeGPPen(fLineColor, fLineWidth, 0);
    for (SymbolStroke stroke : kSymbols[fPointStyle])
        if (stroke)
            stroke(at, s, s, *fCanvas, pen);
}

namespace {

// Converts the points and puts their pixels at the end of px; returns the
// first and last rows they reach.
std::pair<int, int> appendPixels(const TQMVRealPoint* pts, std::int32_t count,
                                 const TQMVOnDrawingToScreenEvent& ev,
                                 const TQMVOnDrawingToScreenManyEvent& many, QObject* sender,
                                 std::vector<QPoint>& px)
{
    const std::size_t first = px.size();
    px.resize(first + static_cast<std::size_t>(count));
    QPoint* out = px.data() + first;
    if (many) {
        many(pts, out, count, sender);
    } else {
        const auto convert = ev.handler();
        for (std::int32_t i = 0; i < count; ++i)
            convert(pts[i], out[i], sender);
    }
    int low = std::numeric_limits<int>::max();
    int high = std::numeric_limits<int>::min();
    for (std::int32_t i = 0; i < count; ++i) {
        low = std::min(low, out[i].y());
        high = std::max(high, out[i].y());
    }
    return {low, high};
}

// Steps a thin solid line (the outline of an area when closed) into the
// image, when the painter would draw it there: Qt's set-up of each segment
// costs more than its pixels on a whole plan. (Qt draws more than 65,535
// points another way.) False when the painter is to draw it.
bool steppedThin(const QPainter& p, const QPen& pen, const QPoint* px, int count, bool closed,
                 const std::optional<gv::ThinLineTarget>& image)
{
    if (!image || count < 2 || count > 0xffff || p.testRenderHint(QPainter::Antialiasing))
        return false;
    const std::optional<std::uint32_t> colour = gv::ThinPenColour(pen);
    if (!colour)
        return false;
    gv::ThinLineTarget t = *image;
    t.colour = *colour;
    gv::DrawThinPolyline(t, px, count, closed);
    return true;
}

// A polyline as the painter draws it.
void drawLine(QPainter& p, const QPen& pen, const QPoint* px, int count,
              const std::optional<gv::ThinLineTarget>& image)
{
    p.setPen(pen);
    if (!steppedThin(p, pen, px, count, false, image))
        p.drawPolyline(px, count);
}

// An area: its fill (when given), then its outline.
void drawArea(QPainter& p, const QPen& pen, const QBrush* fill, const QPoint* px, int count,
              const std::optional<gv::ThinLineTarget>& image)
{
    if (fill) {
        p.setPen(Qt::NoPen);
        p.setBrush(*fill);
        p.drawPolygon(px, count, Qt::OddEvenFill);
    }
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (!steppedThin(p, pen, px, count, true, image))
        p.drawPolygon(px, count, Qt::OddEvenFill);
}

// An elevation label: the text in the font and colour on an opaque white
// box, on the baseline at `at`; the painter's state stays as it was.
void drawLabel(QPainter& p, const QFont& font, const QColor& colour, const QPoint& at,
               const QString& text)
{
    TextState keep(&p);
    setLabelStyle(&p, colour, font);
    p.drawText(at, text);
}

constexpr int kMostThreads = 8;
// Fewer points are painted on the calling thread: waking the painting
// threads costs more than it gains.
constexpr std::size_t kPointsForBands = 50000;

} // namespace

struct TQMVDirtDrawEngine::TBatch {
    struct Item {
        enum Kind : std::uint8_t { Line, Area, Label };
        Kind kind = Line;
        bool filled = false;
        QPen pen;
        QBrush fill;
        // the item's points, or for a label its place in labels
        std::size_t first = 0;
        std::int32_t count = 0;
        // the rows the item can reach
        std::int64_t top = 0;
        std::int64_t bottom = 0;
    };
    struct Text {
        QFont font;
        QColor colour;
        QPoint at;
        QString text;
    };
    // the image and the painter's state every item is drawn with
    gv::ThinLineTarget image;
    QImage::Format format = QImage::Format_Invalid;
    std::array<int, 2> dotsPerMeter{};
    QPoint brushOrigin;
    Qt::BGMode backgroundMode = Qt::TransparentMode;
    QBrush background;
    QPainter::RenderHints hints;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    std::vector<Item> items;
    // The points of the lines and areas, converted straight into this store:
    // copying them from a buffer of their own cost a large plan a few ms.
    std::vector<QPoint> points;
    std::vector<Text> labels;
    // Qt strokes a wide dash that ends where it began as closed or open by
    // the last wide solid line the same painter stroked: only the canvas
    // itself gives its pixels.
    bool wideDashes = false;

    static QPainter::RenderHints HintsOf(const QPainter& p)
    {
        return p.renderHints() & ~QPainter::RenderHints(QPainter::Antialiasing);
    }
    // Whether the painter draws on the image with the state kept.
    bool Matches(const QPainter& p, const gv::ThinLineTarget& on) const
    {
        const auto* device = static_cast<const QImage*>(p.device());
        return image.pixels == on.pixels && image.device == on.device && image.clip == on.clip &&
               image.pixelsPerLine == on.pixelsPerLine && format == device->format() &&
               dotsPerMeter == std::array<int, 2>{device->dotsPerMeterX(), device->dotsPerMeterY()} &&
               brushOrigin == p.brushOrigin() && backgroundMode == p.backgroundMode() &&
               background == p.background() && hints == HintsOf(p) && direction == p.layoutDirection();
    }
    void Take(const QPainter& p, const gv::ThinLineTarget& on)
    {
        const auto* device = static_cast<const QImage*>(p.device());
        image = on;
        format = device->format();
        dotsPerMeter = {device->dotsPerMeterX(), device->dotsPerMeterY()};
        brushOrigin = p.brushOrigin();
        backgroundMode = p.backgroundMode();
        background = p.background();
        hints = HintsOf(p);
        direction = p.layoutDirection();
    }
    void Add(const QPen& pen, const QBrush* fill, bool area, std::size_t first, std::int32_t count,
             std::pair<int, int> rows)
    {
        Item item;
        item.kind = area ? Item::Area : Item::Line;
        item.pen = pen;
        // made here: a dashed pen computes its pattern when first asked
        (void)item.pen.dashPattern();
        if (fill) {
            item.fill = *fill;
            item.filled = true;
        }
        item.first = first;
        item.count = count;
        wideDashes = wideDashes || (pen.style() != Qt::SolidLine && pen.style() != Qt::NoPen &&
                                    pen.widthF() > 1);
        // a wide pen's miter reaches its limit times the width beyond the vertex
        const std::int64_t reach =
            2 + std::int64_t(std::ceil(std::max(pen.widthF(), 1.0) * std::max(pen.miterLimit(), 1.0)));
        item.top = std::int64_t(rows.first) - reach;
        item.bottom = std::int64_t(rows.second) + reach;
        items.push_back(std::move(item));
    }
    void AddLabel(Text label, const QFontMetrics& fm)
    {
        Item item;
        item.kind = Item::Label;
        item.first = labels.size();
        // the box and any glyph reaching out of it, with a line to spare
        item.top = std::int64_t(label.at.y()) - fm.ascent() - fm.height();
        item.bottom = std::int64_t(label.at.y()) + fm.descent() + fm.height();
        labels.push_back(std::move(label));
        items.push_back(std::move(item));
    }
    void Clear()
    {
        items.clear();
        points.clear();
        labels.clear();
        wideDashes = false;
    }
    void Draw(QPainter& p, const Item& item, const gv::ThinLineTarget& on) const
    {
        const QPoint* px = points.data() + item.first;
        switch (item.kind) {
        case Item::Line:
            drawLine(p, item.pen, px, item.count, on);
            break;
        case Item::Area:
            drawArea(p, item.pen, item.filled ? &item.fill : nullptr, px, item.count, on);
            break;
        case Item::Label: {
            const Text& t = labels[item.first];
            drawLabel(p, t.font, t.colour, t.at, t.text);
            break;
        }
        }
    }
};

void TQMVDirtDrawEngine::BeginBatch()
{
    fBatching = true;
}

void TQMVDirtDrawEngine::EndBatch()
{
    FlushBatch();
    fBatching = false;
}

void TQMVDirtDrawEngine::FlushPending()
{
    FlushBatch();
}

TQMVDirtDrawEngine::TBatch* TQMVDirtDrawEngine::Holding()
{
    if (!fBatching || !fCanvas)
        return nullptr;
    const std::optional<gv::ThinLineTarget> image = gv::ImageTargetOf(*fCanvas);
    if (!image) {
        FlushBatch();
        return nullptr;
    }
    if (!fBatch)
        fBatch = std::make_unique<TBatch>();
    TBatch& b = *fBatch;
    if (b.items.empty() || !b.Matches(*fCanvas, *image)) {
        FlushBatch();
        b.Clear();
        b.Take(*fCanvas, *image);
    }
    return &b;
}

void TQMVDirtDrawEngine::FlushBatch()
{
    if (!fBatch || fBatch->items.empty())
        return;
    TBatch& b = *fBatch;
    const QRect clip = b.image.clip;
    int threads = 1;
    if (b.points.size() >= kPointsForBands && !b.wideDashes)
        threads = std::clamp(int(std::thread::hardware_concurrency()), 1, kMostThreads);
    // A band for each thread, taken in turn; none when the items reach
    // across so many bands that each point would be stepped more than half
    // as many times again (a plan of tall closed lines).
    int bands = std::min(threads, clip.height() / 32);
    if (bands > 1) {
        const std::int64_t h = clip.height();
        const auto bandOf = [&clip, bands, h](std::int64_t row) {
            return std::clamp<std::int64_t>((row - clip.top()) * bands / h, 0, bands - 1);
        };
        std::size_t steps = 0;
        for (const TBatch::Item& item : b.items)
            if (item.bottom >= clip.top() && item.top <= clip.bottom())
                steps += std::size_t(item.count) * std::size_t(bandOf(item.bottom) - bandOf(item.top) + 1);
        if (2 * steps > 3 * b.points.size())
            bands = 1;
    }
    bands = std::max(bands, 1);
    threads = std::min(threads, bands);
    // Each band paints every item that can reach its rows, in order, on the
    // one image through a painter clipped to the band: Qt cuts lines and
    // areas to the whole image, so the clip only chooses the pixels written.
    const auto paint = [&b](const QRect& part) {
        QImage image(reinterpret_cast<uchar*>(b.image.pixels), b.image.device.width(),
                     b.image.device.height(), qsizetype(b.image.pixelsPerLine * 4), b.format);
        // the labels' fonts are sized for the canvas's resolution
        image.setDotsPerMeterX(b.dotsPerMeter[0]);
        image.setDotsPerMeterY(b.dotsPerMeter[1]);
        QPainter p(&image);
        p.setRenderHints(p.renderHints(), false);
        p.setRenderHints(b.hints);
        p.setLayoutDirection(b.direction);
        p.setBrushOrigin(b.brushOrigin);
        p.setBackgroundMode(b.backgroundMode);
        p.setBackground(b.background);
        p.setClipRect(part);
        gv::ThinLineTarget thin = b.image;
        thin.clip = part;
        for (const TBatch::Item& item : b.items)
            if (item.bottom >= part.top() && item.top <= part.bottom())
                b.Draw(p, item, thin);
    };
    const std::optional<gv::ThinLineTarget> canvas =
        fCanvas ? gv::ImageTargetOf(*fCanvas) : std::nullopt;
    if (bands == 1 && canvas && b.Matches(*fCanvas, *canvas)) {
        // a small batch is drawn through the canvas itself: a painter of
        // its own would cost more than the drawing
        CanvasState keep(fCanvas);
        for (const TBatch::Item& item : b.items)
            b.Draw(*fCanvas, item, b.image);
        b.Clear();
        return;
    }
    const auto band = [&clip, bands](int i) {
        const int top = clip.top() + int(std::int64_t(clip.height()) * i / bands);
        const int next = clip.top() + int(std::int64_t(clip.height()) * (i + 1) / bands);
        return QRect(clip.left(), top, clip.width(), next - top);
    };
    // Threads kept for the purpose, which live on between repaints, and this
    // one take the bands in turn.
    static QThreadPool pool;
    pool.setMaxThreadCount(kMostThreads - 1);
    std::atomic<int> next{0};
    const auto work = [&next, &paint, &band, bands] {
        for (int i = next++; i < bands; i = next++)
            paint(band(i));
    };
    QSemaphore done;
    int started = 0;
    for (int i = 1; i < threads; ++i) {
        const bool queued = pool.tryStart([&work, &done] {
            try {
                work();
            } catch (...) {
                // out of memory on a painting thread: its band stays as it was
            }
            done.release();
        });
        if (queued)
            ++started;
    }
    try {
        work();
    } catch (...) {
        done.acquire(started);
        throw;
    }
    done.acquire(started);
    b.Clear();
}

void TQMVDirtDrawEngine::PolyLine(const TQMVRealPoint* pPoints, std::int32_t Count)
{
    DrawPoints(pPoints, Count, false, false);
}

void TQMVDirtDrawEngine::Polygon(const TQMVRealPoint* pPoints, std::int32_t Count, bool bNegative)
{
    DrawPoints(pPoints, Count, true, bNegative);
}

void TQMVDirtDrawEngine::DrawPoints(const TQMVRealPoint* pPoints, std::int32_t Count, bool area,
                                    bool negative)
{
    RequireDrawingToScreen();
    if (Count < 1 || !pPoints)
        return;
    // a line kept for the batch is converted straight into its store
    TBatch* held = Holding();
    std::vector<QPoint>& px = held ? held->points : fScreenPoints;
    if (!held)
        px.clear();
    const std::size_t first = px.size();
    const std::pair<int, int> rows = appendPixels(pPoints, Count, OnDrawingToScreen, OnDrawingToScreenMany, this, px);
    fCurrentPoint = pPoints[Count - 1];
    fCurrentPointScreen = px.back();
    if (!fCanvas)
        return;
    ++fCanvasDraws;
    const QPen pen = MakeGPPen(fLineColor, fLineWidth, fLineStyle);
    std::optional<QBrush> fill;
    if (area && Count > 2 && fFillStyle != 1)
        fill = fFillStyle == 0 ? MakeGPSolidBrush(fLineColor, negative)
                               : MakeGPHatchBrush(fLineColor, fFillStyle, negative);
    const QBrush* fillOrNone = fill ? &*fill : nullptr;
    if (held) {
        held->Add(pen, fillOrNone, area, first, Count, rows);
        return;
    }
    CanvasState keep(fCanvas);
    const std::optional<gv::ThinLineTarget> image =
        gv::ThinPenColour(pen) ? gv::ImageTargetOf(*fCanvas) : std::nullopt;
    if (area)
        drawArea(*fCanvas, pen, fillOrNone, px.data(), Count, image);
    else
        drawLine(*fCanvas, pen, px.data(), Count, image);
}

void TQMVDirtDrawEngine::AlignPointAt(const TQMVRealPoint& thePoint, bool First)
{
    RequireDrawingToScreen();
    const QPoint p = ToScreen(thePoint);
    const QPoint q = ToScreen(TQMVRealPoint{thePoint.X + 30, thePoint.Y});
    if (!fCanvas)
        return;
    FlushBatch();
    ++fCanvasDraws;
    const int r = std::max(q.x() - p.x(), 3);
    const QColor colour = First ? QColor(Qt::red) : QColor(Qt::blue);
    CanvasState keep(fCanvas);
    QPen pen(colour);
    pen.setWidth(1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    fCanvas->setPen(pen);
    fCanvas->drawLine(p.x() - r, p.y() - r, p.x() + r, p.y() + r);
    fCanvas->drawLine(p.x() + r, p.y() - r, p.x() - r, p.y() + r);
    // the lower and the upper quarter of the circle, filled
    const QRect box(p.x() - r, p.y() - r, 2 * r, 2 * r);
    fCanvas->setPen(Qt::NoPen);
    fCanvas->setBrush(colour);
    fCanvas->drawPie(box, -45 * 16, -90 * 16);
    fCanvas->drawPie(box, -225 * 16, -90 * 16);
    fCanvas->setPen(pen);
    fCanvas->setBrush(Qt::NoBrush);
    fCanvas->drawEllipse(box);
}

void TQMVDirtDrawEngine::PrintElevation(const TQMVRealPoint& thePoint, const QString& theElevation)
{
    RequireDrawingToScreen();
    if (!fCanvas)
        return;
    TBatch* held = Holding();
    if (!held)
        FlushBatch();
    ++fCanvasDraws;
    TBatch::Text label;
    label.colour = gv::toQColor(fLineColor);
    std::optional<QFontMetrics> fm;
    {
        // the font and its metrics as the canvas takes them
        TextState keep(fCanvas);
        setLabelFont(fCanvas, label.colour, 8);
        label.font = fCanvas->font();
        fm.emplace(label.font);
    }
    const QPoint at = ToScreen(thePoint);
    label.at = QPoint(at.x() + 2, at.y() + 2 + fm->ascent());
    label.text = theElevation;
    // kept in the batch, in its place among the lines
    if (held)
        held->AddLabel(std::move(label), *fm);
    else
        drawLabel(*fCanvas, label.font, label.colour, label.at, label.text);
}

QRect TQMVDirtDrawEngine::ElevationRect(const TQMVRealPoint& thePoint, const QString& theElevation)
{
    RequireDrawingToScreen();
    if (!fCanvas)
        return {};
    QFont f = fCanvas->font();
    f.setPointSize(8);
    QPaintDevice* device = fCanvas->device();
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    std::optional<QFontMetrics> fm;
    if (f != fLabelFont || dpiX != fLabelDevice[0] || dpiY != fLabelDevice[1] || fLabelWidths.size() > 100000) {
        fm.emplace(f, device);
        fLabelWidths.clear();
        fLabelFont = f;
        fLabelDevice = {dpiX, dpiY, fm->height()};
    }
    auto width = fLabelWidths.constFind(theElevation);
    if (width == fLabelWidths.constEnd()) {
        if (!fm)
            fm.emplace(f, device);
        width = fLabelWidths.insert(theElevation, fm->horizontalAdvance(theElevation));
    }
    const QPoint at = ToScreen(thePoint);
    return {at.x() + 2, at.y() + 2, *width, fLabelDevice[2]};
}

int TQMVDirtDrawEngine::GridFrame(TGridFrame& frame) const
{
    // a negative or unusable size is no grid size either
    if (!(fGridSize > 0.0) || !std::isfinite(fGridSize))
        return -1;
    const double nxd = std::trunc(fCalculationExtent.X / fGridSize) + 1;
    const double nyd = std::trunc(fCalculationExtent.Y / fGridSize) + 1;
    // An extent from a damaged header can be hugely negative too: no count
    // beyond the range fits an int, and no such grid can be drawn.
    if (!(nxd <= 10000 && nyd <= 10000 && nxd >= -10000 && nyd >= -10000))
        return 1;
    frame.Columns = static_cast<int>(nxd);
    frame.Rows = static_cast<int>(nyd);
    frame.From = fProjectOrigin;
    frame.To = TQMVRealPoint{fProjectOrigin.X + frame.Columns * fGridSize, fProjectOrigin.Y + frame.Rows * fGridSize};
    return 0;
}

int TQMVDirtDrawEngine::DrawGrid(int GridFactor)
{
    if (!OnDeskewGridPoint)
        throw e_MissingEventException(objectName().toStdString() +
                                      " OnDeskewGridPoint event not assigned.");
    TGridFrame frame;
    if (const int result = GridFrame(frame); result != 0)
        return result;
    const int nx = frame.Columns;
    const int ny = frame.Rows;
    const TQMVRealPoint o = frame.From;
    const TQMVRealPoint f = frame.To;
    if (!fCanvas)
        return 0;
    FlushBatch();
    ++fCanvasDraws;

    TextState keep(fCanvas);
    setLabelFont(fCanvas, gv::toQColor(fGridColor), 10);
    QPen pen(gv::toQColor(fGridColor));
    pen.setWidth(1);
    pen.setCapStyle(Qt::FlatCap);
    fCanvas->setPen(pen);

    QPoint current = GridToScreen(o);
    auto lineTo = [&](const TQMVRealPoint& d) {
        const QPoint next = GridToScreen(d);
        gv::drawLineTo(*fCanvas, current, next);
        current = next;
    };
    auto moveTo = [&](const TQMVRealPoint& d) { current = GridToScreen(d); };

    lineTo(TQMVRealPoint{f.X, o.Y});
    lineTo(f);
    lineTo(TQMVRealPoint{o.X, f.Y});
    lineTo(o);
    for (int i = 0; i <= nx; ++i) {
        const double x = fCalculationOrigin.X + i * fGridSize;
        if (o.X < x && x < f.X) {
            moveTo(TQMVRealPoint{x, o.Y});
            lineTo(TQMVRealPoint{x, f.Y});
        }
    }
    for (int j = 0; j <= ny; ++j) {
        const double y = fCalculationOrigin.Y + j * fGridSize;
        if (o.Y < y && y < f.Y) {
            moveTo(TQMVRealPoint{o.X, y});
            lineTo(TQMVRealPoint{f.X - 1, y});
        }
    }

    const QFontMetrics fm(fCanvas->font());
    const QRectF visible = visibleArea(fCanvas);
    fCellNames.clear();
    // Every step-th column and row is named, so that no two names meet (a
    // blank's width and a third of a line kept between them).
    const QPoint at0 = GridToScreen(fCalculationOrigin);
    const QPoint alongX = GridToScreen(TQMVRealPoint{fCalculationOrigin.X + fGridSize, fCalculationOrigin.Y}) - at0;
    const QPoint alongY = GridToScreen(TQMVRealPoint{fCalculationOrigin.X, fCalculationOrigin.Y + fGridSize}) - at0;
    const int nameWidth = fm.horizontalAdvance(QString::fromStdString(
                              ColRowToCellName(std::max(0, fGridNumX - 1), std::max(0, fGridNumY - 1)))) +
                          fm.horizontalAdvance(QLatin1Char(' '));
    const int nameHeight = fm.height() + fm.height() / 3;
    const auto step = [&](const QPoint& along) {
        const int dx = std::abs(along.x());
        const int dy = std::abs(along.y());
        const int byX = dx > 0 ? (nameWidth + dx - 1) / dx : std::numeric_limits<int>::max();
        const int byY = dy > 0 ? (nameHeight + dy - 1) / dy : std::numeric_limits<int>::max();
        return std::max(1, std::min(byX, byY));
    };
    const int stepX = step(alongX);
    const int stepY = step(alongY);
    // The grid's squares only, each named at the middle of its part inside
    // the frame: a square the frame cuts keeps its name.
    const auto shown = [](double from, double size, double lo, double hi, double& a, double& b) {
        a = std::max(from, lo);
        b = std::min(from + size, hi);
        return a < b;
    };
    for (std::int32_t i = 0; i < fGridNumX; ++i) {
        double ax = 0, bx = 0;
        if (i % stepX != 0 || !shown(fCalculationOrigin.X + i * fGridSize, fGridSize, o.X, f.X, ax, bx))
            continue;
        for (std::int32_t j = 0; j < fGridNumY; ++j) {
            double ay = 0, by = 0;
            if (j % stepY != 0 || !shown(fCalculationOrigin.Y + j * fGridSize, fGridSize, o.Y, f.Y, ay, by))
                continue;
            QPoint c = GridToScreen(TQMVRealPoint{(ax + bx) / 2, (ay + by) / 2});
            if (!fGridNameArea.isEmpty()) {
                const QRect part = QRect(GridToScreen(TQMVRealPoint{ax, ay}), GridToScreen(TQMVRealPoint{bx, by}))
                                       .normalized() &
                                   fGridNameArea;
                // A sliver has no room for a name.
                if (part.width() < fm.height() || part.height() < fm.height())
                    continue;
                c = part.center();
            }
            const std::string cell = ColRowToCellName(i, j);
            const int h = fm.height();
            // Measuring a name costs far more than this bound on its box,
            // twice its letters at the font's widest: a name that cannot reach
            // the visible area is neither measured nor drawn.
            const double reach = 2.0 * (fm.maxWidth() + 1) * double(cell.size()) + 2;
            if (!visible.isEmpty() &&
                !visible.intersects(QRectF(c.x() - reach / 2, c.y() - h / 2 - 1, reach, h + 2)))
                continue;
            const QString name = QString::fromStdString(cell);
            const int w = fm.horizontalAdvance(name);
            QRect box(c.x() - w / 2, c.y() - h / 2, w, h);
            // A name wider than the part shown stays whole in the picture.
            if (!fGridNameArea.isEmpty()) {
                box.moveLeft(std::max(box.left(), fGridNameArea.left()));
                box.moveRight(std::min(box.right(), fGridNameArea.right()));
            }
            if (!visible.isEmpty() && !visible.intersects(box))
                continue;
            fCellNames.push_back(box);
            fCanvas->drawText(QPoint(box.left(), box.top() + fm.ascent()), name);
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// TQMVPaintBox

TQMVPaintBox::TQMVPaintBox(TQMVPanZoomPanel* panel) : QWidget(panel), fPanel(panel)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void TQMVPaintBox::paintEvent(QPaintEvent* e)
{
    fPanel->PaintBoxPaint(e);
}

void TQMVPaintBox::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    fPanel->EnsurePlan();
}

void TQMVPaintBox::mousePressEvent(QMouseEvent* e)
{
    fPanel->PaintBoxMouseDown(e->button(), e->modifiers(), e->position().toPoint());
}

void TQMVPaintBox::mouseMoveEvent(QMouseEvent* e)
{
    fPanel->PaintBoxMouseMove(e->modifiers(), e->position().toPoint());
}

void TQMVPaintBox::mouseReleaseEvent(QMouseEvent* e)
{
    fPanel->PaintBoxMouseUp(e->button(), e->modifiers(), e->position().toPoint());
}

void TQMVPaintBox::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    fPanel->PaintBoxEnter();
}

void TQMVPaintBox::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    fPanel->PaintBoxLeave();
}

// ---------------------------------------------------------------------------
// TQMVPanZoomPanel

TQMVPanZoomPanel::TQMVPanZoomPanel(QWidget* owner) : QFrame(owner)
{
    resize(81, 81);
    SetBorderStyle(bsSingle);

    fDrawEngine = new TQMVDirtDrawEngine(this);
    fDrawEngine->setObjectName(QStringLiteral("DrawEngine"));
    fDrawEngine->OnOriginChange = [this](QObject*) { FollowOrigin(); };

    fTimer = new QTimer(this); // kept for owners; never started
    fTimer->setInterval(50);

    fHorizScrollBar = new QScrollBar(Qt::Horizontal, this);
    fVertScrollBar = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {fHorizScrollBar, fVertScrollBar}) {
        bar->hide();
        bar->setEnabled(false); // they only show where the view is
        const bool horizontal = bar == fHorizScrollBar;
        connect(bar, &QScrollBar::valueChanged, this,
                [this, horizontal](int v) { ScrollBarMoved(horizontal, v); });
    }
    fPaintBox = new TQMVPaintBox(this);
    fModeCursors[zm_In] = fModeCursors[zm_Out] = QCursor(Qt::CrossCursor);
    fModeCursors[zm_Selection] = fModeCursors[zm_Zoom] = QCursor(Qt::CrossCursor);
    fModeCursors[zm_Pan] = QCursor(Qt::OpenHandCursor);

    LayoutChildren();
    setBitMapSize(1100, 850);
}

TQMVPanZoomPanel::~TQMVPanZoomPanel()
{
    fDrawEngine->SetCanvas(nullptr);
    fPlanPainter.reset();
}

void TQMVPanZoomPanel::SetBorderStyle(TBorderStyle v)
{
    fBorderStyle = v;
    if (v == bsSingle) {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    if (fPaintBox)
        LayoutChildren();
}

void TQMVPanZoomPanel::LayoutChildren()
{
    const QRect r = contentsRect();
    const int ext = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const bool h = !fHorizScrollBar->isHidden();
    const bool v = !fVertScrollBar->isHidden();
    const int w = std::max(0, r.width() - (v ? ext : 0));
    const int ht = std::max(0, r.height() - (h ? ext : 0));
    if (h)
        fHorizScrollBar->setGeometry(r.left(), r.top() + ht, w, ext);
    if (v)
        fVertScrollBar->setGeometry(r.left() + w, r.top(), ext, ht);
    fPaintBox->setGeometry(r.left(), r.top(), w, ht);
    fDrawEngine->SetCanvasWidth(w);
    fDrawEngine->SetCanvasHeight(ht);
}

void TQMVPanZoomPanel::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    LayoutChildren();
    if (const auto z = FitZoom(fDrawEngine->BitmapWidth(), fDrawEngine->BitmapHeight()))
        fDrawEngine->SetMaxZoom(*z);
    // keep the zoom and go back to the drawing space's top-left corner
    fDrawEngine->SetOrigin(TQMVRealPoint{0, 0});
    ZoomAt(fDrawEngine->OldCenter(), fDrawEngine->Zoom());
}

std::optional<double> TQMVPanZoomPanel::FitZoom(double extentX, double extentY) const
{
    // A hidden or minimised view has no size: there is nothing to fit then,
    // and dividing by it would poison the zoom.
    const int w = fPaintBox->width();
    const int h = fPaintBox->height();
    std::optional<double> z;
    if (h > 0)
        z = extentY / h;
    if (w > 0)
        z = z ? std::max(*z, extentX / w) : extentX / w;
    return z;
}

void TQMVPanZoomPanel::ZoomAt(const TQMVRealPoint& centre, double zoom)
{
    fDrawEngine->SetZoom(zoom);
    UpdateScrollBars();
    fDrawEngine->SetOrigin(TQMVRealPoint{0, 0});
    const TQMVRealPoint m =
        fDrawEngine->PBoxtoBMP(QPoint(fPaintBox->width() / 2, fPaintBox->height() / 2));
    fDrawEngine->SetOrigin(TQMVRealPoint{centre.X - m.X, centre.Y - m.Y});
    Invalidate();
}

void TQMVPanZoomPanel::ZoomAtPixel(const QPoint& px, double zoom)
{
    ZoomAt(fDrawEngine->PBoxtoBMP(px), zoom);
}

void TQMVPanZoomPanel::UpdateScrollBars()
{
    if (fUpdatingBars)
        return;
    fUpdatingBars = true;
    const TQMVRealPoint keep = fDrawEngine->Origin();
    fDrawEngine->SetOrigin(TQMVRealPoint{0, 0});
    fDrawEngine->SetBmpMax(fDrawEngine->PBoxtoBMP(QPoint(fPaintBox->width(), fPaintBox->height())));
    fDrawEngine->SetOrigin(keep);

    bool changed = false;
    auto setBar = [&](QScrollBar* bar, double farEdge, std::int32_t size) {
        const std::int32_t a = RoundClipped(farEdge);
        const bool visible = a < size && fShowScrollBars;
        if (visible) {
            fSettingBarPosition = true;
            bar->setRange(0, size - a);
            bar->setValue(0);
            bar->setPageStep(a / 2);
            fSettingBarPosition = false;
        }
        if (visible == bar->isHidden()) {
            bar->setVisible(visible);
            changed = true;
        }
    };
    setBar(fHorizScrollBar, fDrawEngine->BmpMax().X, fDrawEngine->BitmapWidth());
    setBar(fVertScrollBar, fDrawEngine->BmpMax().Y, fDrawEngine->BitmapHeight());
    if (changed)
        LayoutChildren();
    fUpdatingBars = false;
}

void TQMVPanZoomPanel::FollowOrigin()
{
    fSettingBarPosition = true;
    if (!fHorizScrollBar->isHidden())
        fHorizScrollBar->setValue(RoundClipped(fDrawEngine->Origin().X));
    if (!fVertScrollBar->isHidden())
        fVertScrollBar->setValue(RoundClipped(fDrawEngine->Origin().Y));
    fSettingBarPosition = false;
}

void TQMVPanZoomPanel::ScrollBarMoved(bool horizontal, int value)
{
    if (fSettingBarPosition || fPanning)
        return;
    TQMVRealPoint o = fDrawEngine->Origin();
    (horizontal ? o.X : o.Y) = value;
    fDrawEngine->SetOrigin(o);
    Invalidate();
}

void TQMVPanZoomPanel::SetShowScrollBars(bool v)
{
    fShowScrollBars = v;
    UpdateScrollBars();
}

void TQMVPanZoomPanel::setBitMapSize(std::int32_t iHeight, std::int32_t iWidth)
{
    if (iHeight == fDrawEngine->BitmapHeight() && iWidth == fDrawEngine->BitmapWidth()) {
        // The same drawing space again: a limit a fit lifted is dropped.
        if (const auto z = FitZoom(iWidth, iHeight))
            fDrawEngine->SetMaxZoom(*z);
        return;
    }
    fDrawEngine->SetBitmapHeight(iHeight);
    fDrawEngine->SetBitmapWidth(iWidth);
    if (const auto z = FitZoom(iWidth, iHeight)) {
        fDrawEngine->SetMaxZoom(*z);
        fDrawEngine->SetZoom(*z);
    }
    fDrawEngine->SetOrigin(TQMVRealPoint{0, 0});
    UpdateScrollBars();
    Invalidate();
}

void TQMVPanZoomPanel::ZoomDrawing()
{
    if (fDrawingExtent.X * fDrawingExtent.Y == 0)
        return;
    const auto z = FitZoom(std::fabs(fDrawingExtent.X), std::fabs(fDrawingExtent.Y));
    if (!z)
        return;
    SetCursorXY(QPoint(-1, -1));
    ZoomAt(TQMVRealPoint{fDrawingOrigin.X + fDrawingExtent.X / 2,
                         fDrawingOrigin.Y + fDrawingExtent.Y / 2},
           *z);
}

void TQMVPanZoomPanel::ZoomProject(const TQMVRealPoint& newCenter, double newZoom)
{
    SetCursorXY(QPoint(-1, -1));
    ZoomAt(newCenter, newZoom);
}

void TQMVPanZoomPanel::ZoomToShow(const TQMVRealPoint& lo, const TQMVRealPoint& hi, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // The view reaches past the drawing space only from its near edge: what
    // lies past the far edge shows once the view spans everything up to it.
    const auto span = [](double from, double to, double space) {
        return to > space ? std::max(to, to - from) : to - from;
    };
    const double zoom = std::max(span(lo.X, hi.X, fDrawEngine->BitmapWidth()) / width,
                                 span(lo.Y, hi.Y, fDrawEngine->BitmapHeight()) / height);
    // Beyond the whole drawing space only as far as this needs; the limit
    // comes back with the next size or drawing space.
    if (zoom > fDrawEngine->MaxZoom())
        fDrawEngine->SetMaxZoom(zoom);
    ZoomProject(TQMVRealPoint{(lo.X + hi.X) / 2, (lo.Y + hi.Y) / 2}, zoom);
}

void TQMVPanZoomPanel::MouseWheel(bool WheelUp)
{
    const double zoom = fDrawEngine->Zoom() * (WheelUp ? 0.9 : 1.1);
    ZoomAtPixel(QPoint(fPaintBox->width() / 2, fPaintBox->height() / 2), zoom);
}

void TQMVPanZoomPanel::KeyPressed(Qt::KeyboardModifiers Shift)
{
    const bool ctrl = Shift.testFlag(Qt::ControlModifier);
    const bool shift = Shift.testFlag(Qt::ShiftModifier);
    if (ctrl && !shift)
        SetZoomMode(zm_Pan);
    else if (shift && !ctrl)
        SetZoomMode(zm_Zoom);
    else
        SetZoomMode(zm_None);
}

void TQMVPanZoomPanel::SetZoomModeCursor(TQMVZoomMode mode, const QCursor& cursor)
{
    if (mode >= zm_None && mode <= zm_Zoom)
        fModeCursors[static_cast<std::size_t>(mode)] = cursor;
}

void TQMVPanZoomPanel::SetZoomMode(TQMVZoomMode mode)
{
    if (mode == fZoomMode)
        return;
    // Only leaving a zoom mode gives the saved cursor back: the owner may have
    // set its own cursor meanwhile, which entering a mode must not undo.
    if (fZoomMode != zm_None)
        fPaintBox->setCursor(fSavedCursor);
    fZoomMode = mode;
    // a drag begun in the old mode does not carry over
    fPanStart = fSelStart = fSelEnd = QPoint(-1, -1);
    if (mode == zm_None) {
        fCursorVisible = true;
    } else {
        fSavedCursor = fPaintBox->cursor();
        if (mode >= zm_In && mode <= zm_Zoom)
            fPaintBox->setCursor(fModeCursors[static_cast<std::size_t>(mode)]);
        SetCursorXY(QPoint(-1, -1));
        fCursorVisible = false;
    }
    fPaintBox->update();
    OnZoomModeChange(this);
}

void TQMVPanZoomPanel::SetCursorXY(const QPoint& p)
{
    if (p == fCursor || !fShowCursor)
        return;
    if (p.x() < 0 || p.y() < 0 || p.x() >= fPaintBox->width() || p.y() >= fPaintBox->height())
        fCursor = QPoint(-1, -1);
    else
        fCursor = p;
    UpdateView();
}

void TQMVPanZoomPanel::SetShowCursor(bool v)
{
    if (v == fShowCursor)
        return;
    fShowCursor = v;
    if (!v)
        fCursor = QPoint(-1, -1);
    UpdateView();
}

void TQMVPanZoomPanel::SetSelectionCursor(bool v)
{
    fSelectionCursor = v;
    UpdateView();
}

void TQMVPanZoomPanel::SetCopyArea(bool v)
{
    if (v == fCopyArea)
        return;
    fCopyArea = v;
    if (!v)
        fCopyAreaCursor.Free();
    UpdateView();
}

void TQMVPanZoomPanel::Clear()
{
    QPainter* p = fDrawEngine->Canvas();
    if (!p)
        return;
    fDrawEngine->FlushBatch();
    p->fillRect(fPlan.rect(), Qt::white);
    p->setBrush(gv::toQColor(fDrawEngine->LineColor()));
    fCleared = true;
    fDrawsAtClear = fDrawEngine->CanvasDraws();
    UpdateView();
}

void TQMVPanZoomPanel::Invalidate()
{
    // while the owner draws the plan, it is being made anew already
    if (fPainting)
        return;
    fPlanDirty = true;
    fPaintBox->update();
}

void TQMVPanZoomPanel::UpdateView()
{
    // a paint in progress shows the new state already
    if (!fPainting)
        fPaintBox->update();
}

void TQMVPanZoomPanel::EnsurePlan()
{
    if (fPlan.size() == fPaintBox->size())
        return;
    fDrawEngine->SetCanvas(nullptr);
    fPlanPainter.reset();
    fPlan = QImage();
    if (!fPaintBox->size().isEmpty()) {
        fPlan = QImage(fPaintBox->size(), QImage::Format_RGB32);
        fPlan.fill(Qt::white);
        fPlanPainter = std::make_unique<QPainter>(&fPlan);
        fDrawEngine->SetCanvas(fPlanPainter.get());
    }
    fPlanDirty = true;
}

void TQMVPanZoomPanel::PaintBoxPaint(QPaintEvent*)
{
    EnsurePlan();
    if (fPlanDirty && fPlanPainter) {
        fPlanDirty = false;
        fPainting = true;
        // the lines and areas are painted together, on several threads
        fDrawEngine->BeginBatch();
        try {
            OnPaint(this);
        } catch (const std::exception& e) {
            qWarning("Plan view: drawing the plan failed: %s", e.what());
        } catch (...) {
            qWarning("Plan view: drawing the plan failed");
        }
        fDrawEngine->EndBatch();
        fPainting = false;
    }
    QPainter p(fPaintBox);
    if (fPlan.isNull())
        p.fillRect(fPaintBox->rect(), Qt::white);
    else
        p.drawImage(0, 0, fPlan);
    PaintOverlays(p);
}

void TQMVPanZoomPanel::PaintOverlays(QPainter& p)
{
    // XOR with white inverts what lies beneath, so the shapes show on any
    // plan; they are painted from state over the cached plan each time.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::FlatCap));

    if (fShowCursor && fCursorVisible && fCursor.x() >= 0 && fCursor.y() >= 0) {
        const int x = fCursor.x();
        const int y = fCursor.y();
        const TCopyAreaCursor& c = fCopyAreaCursor;
        if (fCopyArea && c.Allocated && c.Count > 0) {
            const auto n = std::min<std::size_t>(static_cast<std::size_t>(c.Count), c.Cursor.size());
            std::vector<QPoint> pts;
            pts.reserve(n);
            for (std::size_t i = 0; i < n; ++i)
                pts.emplace_back(clip32(std::int64_t(c.Cursor[i].X) + x),
                                 clip32(std::int64_t(c.Cursor[i].Y) + y));
            p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
        } else if (fSelectionCursor) {
            p.drawRect(x - 8, y - 8, 15, 15);
        } else {
            p.drawLine(x, y - 7, x, y + 8);
            p.drawLine(x - 7, y, x + 8, y);
        }
    }

    if (fZoomMode == zm_Selection && fSelStart.x() >= 0 && fSelEnd != fSelStart) {
        QPen band(Qt::white, 1, Qt::DashLine, Qt::FlatCap);
        p.setPen(band);
        const int l = std::min(fSelStart.x(), fSelEnd.x());
        const int r = std::max(fSelStart.x(), fSelEnd.x());
        const int t = std::min(fSelStart.y(), fSelEnd.y());
        const int b = std::max(fSelStart.y(), fSelEnd.y());
        p.drawRect(l, t, std::max(r - l - 1, 0), std::max(b - t - 1, 0));
    }
}

void TQMVPanZoomPanel::PaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods,
                                         const QPoint& at)
{
    const double zoom = fDrawEngine->Zoom();
    switch (fZoomMode) {
    case zm_None:
        OnMouseDown(button, mods, at.x(), at.y(), this);
        break;
    case zm_In:
        ZoomAtPixel(at, zoom / 1.5);
        break;
    case zm_Out:
        ZoomAtPixel(at, zoom * 1.5);
        break;
    case zm_Selection:
        fSelStart = fSelEnd = at;
        break;
    case zm_Pan:
        fPanStart = at;
        break;
    case zm_Zoom:
        ZoomAtPixel(at, button == Qt::LeftButton ? zoom / 1.2 : zoom * 1.2);
        break;
    }
}

void TQMVPanZoomPanel::PaintBoxMouseMove(Qt::KeyboardModifiers mods, const QPoint& at)
{
    if (fZoomMode == zm_None) {
        OnMouseMove(Qt::NoButton, mods, at.x(), at.y(), this);
    } else if (fZoomMode == zm_Selection && fSelStart.x() >= 0 && at != fSelEnd) {
        fSelEnd = at;
        fPaintBox->update();
    }
}

void TQMVPanZoomPanel::PaintBoxMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods,
                                       const QPoint& at)
{
    if (fZoomMode == zm_None) {
        OnMouseUp(button, mods, at.x(), at.y(), this);
    } else if (fZoomMode == zm_Selection && fSelStart.x() >= 0) {
        fSelEnd = at;
        const QPoint start = fSelStart;
        fSelStart = fSelEnd = QPoint(-1, -1);
        const QPoint centre((at.x() + start.x()) / 2, (at.y() + start.y()) / 2);
        const TQMVRealPoint a = fDrawEngine->PBoxtoBMP(at);
        const TQMVRealPoint b = fDrawEngine->PBoxtoBMP(start);
        if (const auto z = FitZoom(std::fabs(a.X - b.X), std::fabs(a.Y - b.Y)))
            ZoomAtPixel(centre, *z);
        fPaintBox->update();
    } else if (fZoomMode == zm_Pan && !fPanning) {
        fPanning = true;
        if (fPanStart.x() >= 0 && at != fPanStart) {
            const QPoint c(RoundClipped(width() / 2.0 - (at.x() - fPanStart.x())),
                           RoundClipped(height() / 2.0 - (at.y() - fPanStart.y())));
            ZoomAtPixel(c, fDrawEngine->Zoom());
        }
        fPanStart = QPoint(-1, -1);
        fPanning = false;
    }
}

void TQMVPanZoomPanel::PaintBoxEnter()
{
    OnMouseEnter(this);
}

void TQMVPanZoomPanel::PaintBoxLeave()
{
    OnMouseLeave(this);
}

void TQMVPanZoomPanel::MoveTo(int X, int Y)
{
    MoveToPoint(TQMVRealPoint{double(X), double(Y)});
}

void TQMVPanZoomPanel::LineTo(int X, int Y)
{
    LineToPoint(TQMVRealPoint{double(X), double(Y)});
}

void TQMVPanZoomPanel::PointAt(int X, int Y)
{
    PointAtPoint(TQMVRealPoint{double(X), double(Y)});
}

void TQMVPanZoomPanel::MoveToPoint(const TQMVRealPoint& p)
{
    fDrawEngine->MoveTo(p);
    SetCursorXY(BmptoPBox(p));
}

void TQMVPanZoomPanel::LineToPoint(const TQMVRealPoint& p)
{
    EnsurePlan();
    fDrawEngine->LineTo(p);
    UpdateView();
    SetCursorXY(BmptoPBox(p));
}

void TQMVPanZoomPanel::PointAtPoint(const TQMVRealPoint& p)
{
    EnsurePlan();
    fDrawEngine->PointAt(p);
    UpdateView();
    SetCursorXY(BmptoPBox(p));
}

void TQMVPanZoomPanel::PrintElevation(const TQMVRealPoint& thePoint, const QString& theElevation)
{
    EnsurePlan();
    fDrawEngine->PrintElevation(thePoint, theElevation);
    UpdateView();
}

std::optional<TQMVPanZoomPanel::GridLayerKey> TQMVPanZoomPanel::GridKey(int GridFactor) const
{
    const QPainter* p = fPlanPainter.get();
    const TQMVDirtDrawEngine& e = *fDrawEngine;
    if (!p || p->clipBoundingRect() != QRectF(fPlan.rect()) || !p->combinedTransform().isIdentity() ||
        !e.OnDeskewGridPoint)
        return std::nullopt;
    GridLayerKey k;
    const TQMVRealPoint ext = e.CalculationExtent(), po = e.ProjectOrigin(), co = e.CalculationOrigin(),
                        origin = e.Origin();
    k.reals = {e.GridSize(), ext.X, ext.Y, po.X, po.Y, co.X, co.Y, e.Zoom(), origin.X, origin.Y,
               e.MaxZoom()};
    k.ints = {GridFactor,         e.GridNumX(),      e.GridNumY(),       std::int64_t(e.GridColor()),
              e.Pan().x(),        e.Pan().y(),       e.CanvasWidth(),    e.CanvasHeight(),
              e.BitmapWidth(),    e.BitmapHeight(),  e.InvertY(),        std::int64_t(p->renderHints()),
              std::int64_t(p->layoutDirection()), fPlan.width(),      fPlan.height()};
    // The grid's corners and first cell through the owner's conversion, in
    // case that conversion draws on more than the view's geometry.
    const double g = e.GridSize();
    const TQMVRealPoint probes[] = {po, {po.X + ext.X, po.Y}, {po.X, po.Y + ext.Y},
                                    {po.X + ext.X, po.Y + ext.Y}, {co.X + g / 2, co.Y + g / 2}};
    for (std::size_t i = 0; i < k.probes.size(); ++i)
        e.OnDeskewGridPoint(probes[i], k.probes[i], const_cast<TQMVDirtDrawEngine*>(&e));
    k.font = p->font();
    return k;
}

int TQMVPanZoomPanel::DrawGrid(int GridFactor)
{
    EnsurePlan();
    fDrawEngine->FlushBatch();
    // Only a grid drawn on the plain plan can be kept or reused.
    const bool onPlainPlan = fPlanPainter && fCleared && fDrawEngine->CanvasDraws() == fDrawsAtClear;
    fCleared = false;
    const std::optional<GridLayerKey> key = onPlainPlan ? GridKey(GridFactor) : std::nullopt;
    if (key && key == fGridLayerKey && fGridLayer.size() == fPlan.size()) {
        QPainter& p = *fPlanPainter;
        const QPainter::CompositionMode mode = p.compositionMode();
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, fGridLayer);
        p.setCompositionMode(mode);
        fDrawEngine->NoteCanvasDrawn();
        UpdateView();
        return 0;
    }
    const std::uint64_t before = fDrawEngine->CanvasDraws();
    const int result = fDrawEngine->DrawGrid(GridFactor);
    if (key && result == 0 && fDrawEngine->CanvasDraws() != before) {
        fGridLayer = fPlan.copy();
        fGridLayerKey = key;
    }
    UpdateView();
    return result;
}
