#include "drawing/QMVBoringDrawEngine.h"

#include "drawing/QMVPanZoom.h"
#include "geometry/QMVBoundsArray.h"
#include "geometry/QMVGridArrayBase.h"
#include "geometry/QMVStrataArray.h"
#include "geometry/QMVTableView.h"
#include "platform/core/Dataset.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/QMV_Base_Paint.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// The painter's state for one drawing, translated to the rectangle, so a
// section can be drawn anywhere on a page.
class RectPainter {
public:
    RectPainter(QPainter& g, const QRect& rect) : g_(g)
    {
        g_.save();
        g_.translate(rect.topLeft());
        g_.setRenderHint(QPainter::Antialiasing, false);
    }
    ~RectPainter() { g_.restore(); }
    RectPainter(const RectPainter&) = delete;
    RectPainter& operator=(const RectPainter&) = delete;

private:
    QPainter& g_;
};

// A pixel offset, clipped to a range far beyond any canvas so that sums of
// a few stay inside int whatever the elevations are.
int Pixels(double v)
{
    constexpr std::int32_t FarOff = 1 << 24;
    return std::clamp(RoundClipped(v), -FarOff, FarOff);
}

void TextAt(QPainter& g, const QString& text, int x, int y)
{
    g.drawText(QPoint(x, y + QFontMetrics(g.font()).ascent()), text);
}

int TextWidth(const QPainter& g, const QString& text)
{
    return QFontMetrics(g.font()).horizontalAdvance(text);
}

int TextHeight(const QPainter& g)
{
    return QFontMetrics(g.font()).height();
}

void Clear(QPainter& g, const QRect& rect)
{
    g.fillRect(QRect(0, 0, rect.width(), rect.height()), Qt::white);
}

// A legend entry: the text in its colour and a 10-pixel line after it.
void LegendLine(QPainter& g, TColor color, int x, int y, int width)
{
    g.setPen(MakeGPPen(color, width, 0));
    g.drawLine(x, y, x + 10, y);
}

} // namespace

std::pair<double, double> SectionElevationRange(double minimum, double maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return {0.0, 1.0};
    if (maximum < minimum)
        std::swap(minimum, maximum);
    const double mid = (minimum + maximum) / 2;
    if (maximum - minimum > 1e-9 * std::max(1.0, std::abs(mid)))
        return {minimum, maximum};
    const double half = std::max(1.0, 0.005 * std::abs(mid));
    return {mid - half, mid + half};
}

// ---------------------------------------------------------------- section base

TQMVSectionDrawEngine::TQMVSectionDrawEngine(QObject* owner) : QObject(owner) {}

QString TQMVSectionDrawEngine::ColumnLetters(std::int32_t col)
{
    QString name = QString::fromStdString(ColRowToCellName(std::max(0, col), 0));
    name.chop(1); // the row number 1
    return name;
}

QString TQMVSectionDrawEngine::MakeLocation(std::int32_t Col, std::int32_t Row) const
{
    return ColumnLetters(Col) + QString::number(RowNumber(Row));
}

std::int32_t TQMVSectionDrawEngine::CalcCols() const
{
    return fCalcArray && fCalcArray->Allocated() ? fCalcArray->NumCols() : 0;
}

std::int32_t TQMVSectionDrawEngine::CalcRows() const
{
    return fCalcArray && fCalcArray->Allocated() ? fCalcArray->NumRows() : 0;
}

void TQMVSectionDrawEngine::CalcLayout(const QRect& rect, int& PlotWidth, double&, double&, double&, int& LeftMargin,
                                       int& PlotHeight)
{
    PlotWidth = RoundClipped(0.8 * rect.width());
    PlotHeight = RoundClipped(0.8 * rect.height());
    LeftMargin = RoundClipped(0.1 * rect.width());
    fMarginTop = RoundClipped(0.1 * rect.height());
}

void TQMVSectionDrawEngine::VerticalText(QPainter& g, const QString& text, int x, int y) const
{
    g.save();
    QFont f = g.font();
    f.setBold(true);
    g.setFont(f);
    g.setPen(Qt::black);
    g.setBackgroundMode(Qt::OpaqueMode);
    g.setBackground(Qt::white);
    g.translate(x, y);
    g.rotate(-90);
    TextAt(g, text, 0, 0);
    g.restore();
}

void TQMVSectionDrawEngine::SideLabel(QPainter& g, const QString& text, int x, int h) const
{
    QFont f = g.font();
    f.setBold(true);
    const int tw = QFontMetrics(f).horizontalAdvance(text);
    VerticalText(g, text, x, (tw + h) / 2);
}

void TQMVSectionDrawEngine::GridLineCaption(QPainter& g, const QString& text, int w, int h) const
{
    QFont f = g.font();
    f.setBold(true);
    VerticalText(g, QStringLiteral("Grid Line: ") + text, w - QFontMetrics(f).height() - 8, h - fMarginTop);
}

void TQMVSectionDrawEngine::LabelDrawingColRow(QPainter& g, const QRect& rect, std::int32_t Col, std::int32_t Row)
{
    RectPainter scope(g, rect);
    QFont f = g.font();
    f.setBold(true);
    VerticalText(g, QStringLiteral("Northwest Corner: ") + MakeLocation(Col, Row),
                 rect.width() - QFontMetrics(f).height() - 8, rect.height() - 8);
}

void TQMVSectionDrawEngine::ProfileLine(QPainter& g, const std::vector<QPoint>& points, TColor color, int width)
{
    if (points.empty())
        return;
    g.setBrush(Qt::NoBrush);
    g.setPen(MakeGPPen(color, width, 0));
    g.drawPolyline(points.data(), static_cast<int>(points.size()));
}

void TQMVSectionDrawEngine::PositionLine(QPainter& g, int x, int h) const
{
    g.setPen(MakeGPPen(0x000000, 2, 0));
    g.drawLine(x, fMarginTop, x, h - fMarginTop);
}

void TQMVSectionDrawEngine::GridRuler(QPainter& g, int h, bool columns, int PlotWidth, int Offset, int LeftMargin,
                                      int Highlight, int Count) const
{
    const int cols = CalcCols();
    const int rows = CalcRows();
    const int n = std::max(cols, rows);
    if (n <= 0)
        return;
    const int y0 = h - fMarginTop;
    const int y1 = y0 - TextHeight(g);
    int start = 0;
    int length = 0;
    double step = 0;
    int highlight = Highlight;
    if (columns) {
        start = Offset + LeftMargin;
        length = Pixels(double(PlotWidth) * cols / n);
        step = cols > 0 ? length * fCalcPerGrid / cols : 0;
    } else {
        start = PlotWidth + LeftMargin - Offset;
        length = -Pixels(double(PlotWidth) * rows / n);
        step = rows > 0 ? length * fCalcPerGrid / rows : 0;
        highlight = fCADScaling ? Highlight : fNumRows - Highlight;
    }
    const QPen grid = MakeGPPen(fGridColor, 1, 0);
    g.setPen(grid);
    g.drawLine(start, y0, start + length, y0);
    for (int i = 0; i <= Count; ++i) {
        const int x = start + Pixels(i * step);
        if (i == highlight) {
            g.setPen(MakeGPPen(0x000000, 1, 0));
            g.drawLine(x, y0, x, fMarginTop);
            g.setPen(grid);
        } else {
            g.drawLine(x, y0, x, y1);
        }
    }
    g.setPen(gv::toQColor(fGridColor));
    for (int i = 0; i < Count; ++i) {
        const QString label = columns ? ColumnLetters(i) : QString::number(fCADScaling ? fNumRows - i : i + 1);
        TextAt(g, label, start + Pixels(step / 2) + Pixels(i * step), y1);
    }
}

int TQMVSectionDrawEngine::SectionLayout::x(int i) const
{
    return alongRow ? Pixels(i * Step) + LeftMargin + Offset
                    : PlotWidth + LeftMargin - Pixels(i * Step) - Offset;
}

int TQMVSectionDrawEngine::SectionLayout::y(double elevation) const
{
    return PlotBottom() - Pixels((elevation - Bottom) * Scale);
}

bool TQMVSectionDrawEngine::LayOutSection(const QRect& rect, bool alongRow, SectionLayout& s)
{
    s.alongRow = alongRow;
    s.W = rect.width();
    s.H = rect.height();
    CalcLayout(rect, s.PlotWidth, s.Step, s.Scale, s.Bottom, s.LeftMargin, s.PlotHeight);
    s.MarginTop = fMarginTop;
    const int cols = CalcCols();
    const int rows = CalcRows();
    if (cols <= 0 || rows <= 0)
        return false;
    s.Count = alongRow ? cols : rows;
    s.Lines = alongRow ? rows : cols;
    s.Line = 0;
    const int across = alongRow ? rows - cols : cols - rows;
    s.Offset = across > 0 ? Pixels(across * s.Step / 2) : 0;
    return true;
}

void TQMVSectionDrawEngine::DrawOnce(QPainter& g, const QRect& rect, const std::function<void()>& draw)
{
    if (fPaintingCrossSections)
        return;
    fPaintingCrossSections = true;
    gv::ScopeGuard done([this] { fPaintingCrossSections = false; });
    RectPainter scope(g, rect);
    try {
        Clear(g, rect);
        draw();
    } catch (const std::exception&) {
        // A model that changed under the drawing leaves it as far as it got.
    }
}

void TQMVSectionDrawEngine::SideLabels(QPainter& g, const SectionLayout& s, int clearOf) const
{
    QFont bold = g.font();
    bold.setBold(true);
    const int th = QFontMetrics(bold).height();
    // On a narrow section the scale's labels reach where the left label
    // stands: it moves right of them, or is left out rather than cover them.
    const int left = std::max(s.LeftMargin * 7 / 8 - th, clearOf);
    if (left + th <= s.LeftMargin)
        SideLabel(g, s.alongRow ? QStringLiteral("Left") : QStringLiteral("Bottom"), left, s.H);
    SideLabel(g, s.alongRow ? QStringLiteral("Right") : QStringLiteral("Top"), s.W - s.LeftMargin * 7 / 8, s.H);
}

// ---------------------------------------------------------------- borings

TQMVBoringDrawEngine::TQMVBoringDrawEngine(QObject* owner) : TQMVSectionDrawEngine(owner)
{
    setPrinting(false);
}

void TQMVBoringDrawEngine::CalcLayout(const QRect& rect, int& PlotWidth, double& Step, double& Scale, double& Bottom,
                                      int& LeftMargin, int& PlotHeight)
{
    TQMVSectionDrawEngine::CalcLayout(rect, PlotWidth, Step, Scale, Bottom, LeftMargin, PlotHeight);
    const TQMVBaseGridArray* grid = CalcArray();
    const auto [lo, hi] = SectionElevationRange(grid ? grid->MinimumElevation() : 0.0,
                                                grid ? grid->MaximumElevation() : 0.0);
    Bottom = hi - 1.1 * (hi - lo);
    Scale = PlotHeight / (hi - Bottom);
    const int n = std::max(CalcCols(), CalcRows());
    Step = n > 0 ? double(PlotWidth) / n : 0.0;
}

bool TQMVBoringDrawEngine::CurrentBoringNode(std::int32_t& col, std::int32_t& row) const
{
    if (!fBoringTable || !fStrataArray || !fBoringTable->active() || fBoringTable->isEmpty())
        return false;
    const gv::Field* x = fBoringTable->findField("X");
    const gv::Field* y = fBoringTable->findField("Y");
    if (!x || !y)
        return false;
    fStrataArray->XYtoColRow(x->asFloat(), y->asFloat(), col, row);
    return true;
}

void TQMVBoringDrawEngine::DrawHorizontal(QPainter& g, const QRect& rect)
{
    std::int32_t c = 0, r = 0;
    if (fPaintingCrossSections || !CurrentBoringNode(c, r))
        return;
    DrawSection(g, rect, c, r, true);
}

void TQMVBoringDrawEngine::DrawHorizontalColRow(QPainter& g, const QRect& rect, std::int32_t Col, std::int32_t Row)
{
    DrawSection(g, rect, Col, Row, true);
}

void TQMVBoringDrawEngine::DrawVertical(QPainter& g, const QRect& rect)
{
    std::int32_t c = 0, r = 0;
    if (fPaintingCrossSections || !CurrentBoringNode(c, r))
        return;
    DrawSection(g, rect, c, r, false);
}

void TQMVBoringDrawEngine::DrawVerticalColRow(QPainter& g, const QRect& rect, std::int32_t Col, std::int32_t Row)
{
    DrawSection(g, rect, Col, Row, false);
}

TQMVBoringDrawEngine::Style TQMVBoringDrawEngine::StratumStyle(std::int32_t stratum) const
{
    Style style;
    if (!fStrataTable || !fMaterialTable || !fStrataTable->active() || !fMaterialTable->active())
        return style;
    const gv::Field* number = fStrataTable->findField("Strata_No");
    const gv::Field* material = fStrataTable->findField("Material_id");
    if (!number || !material)
        return style;
    std::int32_t id = -1;
    ForEachRecord(*fStrataTable, [&](gv::Bookmark b) {
        if (id < 0 && IntAt(*number, b) == stratum)
            id = IntAt(*material, b);
    });
    const gv::Field* key = fMaterialTable->findField("Material_Id");
    const gv::Field* color = fMaterialTable->findField("Color");
    const gv::Field* width = fMaterialTable->findField("LineWidth");
    const gv::Field* fill = fMaterialTable->findField("Fill");
    if (id < 0 || !key || !color || !width || !fill)
        return style;
    bool found = false;
    ForEachRecord(*fMaterialTable, [&](gv::Bookmark b) {
        if (found || IntAt(*key, b) != id)
            return;
        found = true;
        style.Color = static_cast<TColor>(IntAt(*color, b));
        style.Width = IntAt(*width, b);
        style.Fill = IntAt(*fill, b);
    });
    return style;
}

void TQMVBoringDrawEngine::PaintStrata(const QRect& rect, QPainter& g, TColor StrataColor, std::int32_t StrataStyle,
                                       std::int32_t StrataWidth)
{
    const int h = StrataWidth / 2;
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    const QRect inner(QPoint(rect.left() + h, rect.top() + h), QPoint(right - 1 - h, bottom - 1 - h));
    g.save();
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setBrushOrigin(0, 0);
    if (StrataStyle == 0)
        g.fillRect(inner, MakeGPSolidBrush(StrataColor, false));
    else if (StrataStyle >= 2)
        g.fillRect(inner, MakeGPHatchBrush(StrataColor, StrataStyle, false));
    g.setBrush(Qt::NoBrush);
    g.setPen(MakeGPPen(StrataColor, StrataWidth, 0));
    // The pen is centred on the inner rectangle's edges, so a wide outline
    // ends at the swatch's own edges.
    g.drawRect(QRectF(inner.left(), inner.top(), inner.width() - 1, inner.height() - 1));
    g.restore();
}

void TQMVBoringDrawEngine::DrawSection(QPainter& g, const QRect& rect, std::int32_t Col, std::int32_t Row,
                                       bool alongRow)
{
    DrawOnce(g, rect, [&] {
        SectionLayout s;
        if (!LayOutSection(rect, alongRow, s))
            return;
        s.setLine(alongRow ? Row : Col);
        TQMVBaseGridArray& grid = *CalcArray();
        const int n = s.Count;
        if (Printing()) {
            if (alongRow)
                GridRuler(g, s.H, true, s.PlotWidth, s.Offset, s.LeftMargin, 0, NumCols());
            else
                GridRuler(g, s.H, false, s.PlotWidth, s.Offset, s.LeftMargin, NumRows(), NumRows());
        }

        std::vector<QPoint> ground(static_cast<std::size_t>(n));
        std::vector<QPoint> cut(static_cast<std::size_t>(n));
        const bool strip = fStrataArray && fStrataArray->StripTopsoil();
        for (int i = 0; i < n; ++i) {
            const auto [c, r] = s.node(i);
            const double existing = grid.Existing(c, r);
            ground[i] = QPoint(s.x(i), s.y(existing));
            const bool inside = fBoundsArray ? fBoundsArray->InCalculation(c, r) : grid.InBounds(c, r);
            double e = existing;
            if (inside) {
                e = grid.Proposed(c, r);
                if (fRespreadArray && fRespreadArray->InCalculation(c, r))
                    e -= fRespreadArray->Depth();
                if (strip)
                    e = std::min(e, existing - fStrataArray->getTopsoilDepth(c, r));
            }
            cut[i] = QPoint(s.x(i), std::max(s.y(e), ground[i].y()));
        }
        PaintStrataUnder(g, s, ground);

        ProfileLine(g, cut, 0x0000FF, 2);
        const int th = TextHeight(g);
        g.setPen(Qt::red);
        TextAt(g, QStringLiteral("Cut Line"), 4, 2);
        LegendLine(g, 0x0000FF, TextWidth(g, QStringLiteral("Cut Line")) + 6, th / 2 + 2, 1);
        if (!Printing()) {
            g.setPen(Qt::black);
            TextAt(g, QStringLiteral("Boring Log"), 4, s.H - th - 2);
            LegendLine(g, 0x000000, TextWidth(g, QStringLiteral("Boring Log")) + 6, s.H - th / 2 - 2, 1);
            PositionLine(g, s.x(alongRow ? Col : Row), s.H);
        }
        SideLabels(g, s);
        if (Printing())
            GridLineCaption(g, alongRow ? QString::number(RowNumber(this->Row())) : ColumnLetters(this->Col()), s.W,
                            s.H);
    });
}

void TQMVBoringDrawEngine::PaintStrataUnder(QPainter& g, const SectionLayout& s, std::vector<QPoint> top) const
{
    const int n = s.Count;
    const int strata = fStrataArray ? fStrataArray->StrataCount() : 0;
    const int plotBottom = s.PlotBottom();
    std::vector<QPoint> polygon(static_cast<std::size_t>(2 * n + 1));
    for (int k = 0; k < strata; ++k) {
        bool thick = false;
        for (int i = 0; i < n; ++i) {
            const auto [c, r] = s.node(i);
            const QPoint upper(top[i].x(), std::min(top[i].y(), plotBottom));
            const int depth = Pixels(fStrataArray->getDepth(k, c, r) * s.Scale);
            const QPoint lower(upper.x(), std::min(upper.y() + depth, plotBottom));
            polygon[i] = upper;
            polygon[2 * n - 1 - i] = lower;
            thick = thick || lower.y() != upper.y();
            top[i] = lower;
        }
        polygon[2 * n] = polygon[0];
        if (!thick)
            continue;
        const Style st = StratumStyle(k);
        g.setBrushOrigin(0, 0);
        if (st.Fill == 0)
            g.setBrush(MakeGPSolidBrush(st.Color, false));
        else if (st.Fill >= 2)
            g.setBrush(MakeGPHatchBrush(st.Color, st.Fill, false));
        else
            g.setBrush(Qt::NoBrush);
        g.setPen(MakeGPPen(st.Color, std::max(1, st.Width), 0));
        g.drawPolygon(polygon.data(), static_cast<int>(polygon.size()));
    }
}

// ---------------------------------------------------------------- cross sections

TQMVXSectionDrawEngine::TQMVXSectionDrawEngine(QObject* owner) : TQMVSectionDrawEngine(owner) {}

void TQMVXSectionDrawEngine::CalcLayout(const QRect& rect, int& PlotWidth, double& Step, double& Scale,
                                        double& Bottom, int& LeftMargin, int& PlotHeight)
{
    TQMVSectionDrawEngine::CalcLayout(rect, PlotWidth, Step, Scale, Bottom, LeftMargin, PlotHeight);
    const TQMVBaseGridArray* grid = CalcArray();
    const auto [lo, hi] = SectionElevationRange(grid ? grid->MinimumElevation() : 0.0,
                                                grid ? grid->MaximumElevation() : 0.0);
    Bottom = lo;
    Scale = PlotHeight / (hi - lo);
    const int n = std::max(CalcCols(), CalcRows());
    Step = n > 0 ? double(PlotWidth) / n : 0.0;
    double X = 0, Y = 0, XD = 0, YD = 0;
    if (OnColRowToXY)
        OnColRowToXY(Col(), Row(), X, Y, XD, YD, this);
    if (OnXYtoColRow)
        OnXYtoColRow(X, Y, fCalcCol, fCalcRow, this);
}

void TQMVXSectionDrawEngine::DrawHorizontal(QPainter& g, const QRect& rect)
{
    DrawSection(g, rect, true);
}

void TQMVXSectionDrawEngine::DrawVertical(QPainter& g, const QRect& rect)
{
    DrawSection(g, rect, false);
}

void TQMVXSectionDrawEngine::DrawSection(QPainter& g, const QRect& rect, bool alongRow)
{
    DrawOnce(g, rect, [&] {
        SectionLayout s;
        // The layout asks the owner for the calculation column and row.
        if (!LayOutSection(rect, alongRow, s))
            return;
        s.setLine(alongRow ? fCalcRow : fCalcCol);
        TQMVBaseGridArray& grid = *CalcArray();
        const int n = s.Count;
        if (alongRow)
            GridRuler(g, s.H, true, s.PlotWidth, s.Offset, s.LeftMargin, Col(), NumCols());
        else
            GridRuler(g, s.H, false, s.PlotWidth, s.Offset, s.LeftMargin, NumRows() - Row(), NumRows());

        std::vector<QPoint> proposed(static_cast<std::size_t>(n));
        std::vector<QPoint> existing(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const auto [c, r] = s.node(i);
            double respread = 0;
            if (fBeforeRespread && fRespreadArray && fRespreadArray->InCalculation(c, r))
                respread = fRespreadArray->Depth();
            proposed[i] = QPoint(s.x(i), s.y(grid.Proposed(c, r) - respread));
            double strip = 0;
            if (fAfterStrip && fStripArray && fStripArray->InCalculation(c, r))
                strip = fStripArray->Depth();
            existing[i] = QPoint(s.x(i), s.y(grid.Existing(c, r) - strip));
        }
        const QString prop = QStringLiteral("Proposed");
        const QString exist = QStringLiteral("Existing");
        const int m = std::max(TextWidth(g, prop), TextWidth(g, exist));
        const int th = TextHeight(g);
        ProfileLine(g, proposed, fProposedColor, 2);
        g.setPen(gv::toQColor(fProposedColor));
        TextAt(g, prop, s.W - m - 16, th + 6);
        LegendLine(g, fProposedColor, s.W - 12, th + 6 + th / 2, 1);
        ProfileLine(g, existing, fExistingColor, 2);
        g.setPen(gv::toQColor(fExistingColor));
        TextAt(g, exist, s.W - m - 16, 2);
        LegendLine(g, fExistingColor, s.W - 12, th / 2 + 2, 1);

        SideLabels(g, s, ScaleLabelsRight(g, s.LeftMargin, s.PlotHeight, s.Bottom, s.Scale));
        ElevationScale(g, s.LeftMargin, s.PlotHeight, s.Bottom, s.Scale);
        if (Printing())
            GridLineCaption(g, alongRow ? QString::number(RowNumber(Row())) : ColumnLetters(Col()), s.W, s.H);
    });
}

std::array<TQMVXSectionDrawEngine::ScaleTick, 3> TQMVXSectionDrawEngine::ScaleTicks(int PlotHeight, double Bottom,
                                                                                   double Scale) const
{
    const int top = fMarginTop;
    const int bottom = fMarginTop + PlotHeight;
    const double minimum = Bottom;
    const double maximum = Scale > 0 ? Bottom + PlotHeight / Scale : Bottom;
    const int decimals = ScaleDecimals(maximum - minimum);
    const auto label = [decimals](double e) { return QString::number(e, 'f', decimals); };
    return {ScaleTick{bottom, label(minimum)}, ScaleTick{top, label(maximum)},
            ScaleTick{(top + bottom) / 2, label((minimum + maximum) / 2)}};
}

int TQMVXSectionDrawEngine::ScaleLabelsRight(const QPainter& g, int LeftMargin, int PlotHeight, double Bottom,
                                             double Scale) const
{
    int right = 0;
    for (const ScaleTick& t : ScaleTicks(PlotHeight, Bottom, Scale))
        right = std::max(right, ScaleX(LeftMargin) + 7 + TextWidth(g, t.text));
    return right + 2;
}

void TQMVXSectionDrawEngine::ElevationScale(QPainter& g, int LeftMargin, int PlotHeight, double Bottom,
                                            double Scale) const
{
    const int x = ScaleX(LeftMargin);
    g.setPen(MakeGPPen(0x000000, 1, 0));
    g.drawLine(x, fMarginTop, x, fMarginTop + PlotHeight);
    const int half = QFontMetrics(g.font()).height() / 2;
    for (const ScaleTick& t : ScaleTicks(PlotHeight, Bottom, Scale)) {
        g.setPen(MakeGPPen(0x000000, 1, 0));
        g.drawLine(x, t.y, x + 5, t.y);
        g.setPen(Qt::black);
        TextAt(g, t.text, x + 7, t.y - half);
    }
}

void TQMVXSectionDrawEngine::DrawControl(QPainter& g, const QRect& rect)
{
    DrawOnce(g, rect, [&] {
        fScaleFactor = 0;
        const int W = rect.width();
        const int H = rect.height();
        if (NumCols() <= 0 || NumRows() <= 0 || !(fGridSizeTic > 0))
            return;
        fScaleFactor = std::min(double(H - 8) / NumRows(), double(W - 8) / NumCols()) / fGridSizeTic;
        fGridSize = fScaleFactor * fGridSizeTic;
        const int gridWidth = Pixels(NumCols() * fGridSize);
        fGridHeight = Pixels(NumRows() * fGridSize);
        fOrigin = QPoint(std::max(4, Pixels(W - NumCols() * fGridSize) / 2),
                         std::max(4, Pixels(H - NumRows() * fGridSize) / 2));

        fPBCanvas = &g;
        gv::ScopeGuard noCanvas([this] { fPBCanvas = nullptr; });
        OnDrawBoundary(this);

        g.setBrush(Qt::NoBrush);
        g.setPen(MakeGPPen(GridColor(), 1, 0));
        g.drawRect(fOrigin.x(), fOrigin.y(), gridWidth, fGridHeight);
        for (int c = 1; c < NumCols(); ++c) {
            const int x = fOrigin.x() + Pixels(c * fGridSize);
            g.drawLine(x, fOrigin.y(), x, fOrigin.y() + fGridHeight);
        }
        for (int r = 1; r < NumRows(); ++r) {
            const int y = fOrigin.y() + Pixels(r * fGridSize);
            g.drawLine(fOrigin.x(), y, fOrigin.x() + gridWidth, y);
        }
        // Each name centred in its square, in a font small enough that no
        // two run into each other.
        if (const std::optional<QFont> font = LocatorNameFont(g.font())) {
            g.save();
            g.setFont(*font);
            g.setPen(gv::toQColor(GridColor()));
            const int th = TextHeight(g);
            for (int c = 0; c < NumCols(); ++c)
                for (int r = 0; r < NumRows(); ++r) {
                    const QString name = MakeLocation(c, r);
                    TextAt(g, name, fOrigin.x() + Pixels(c * fGridSize + (fGridSize - TextWidth(g, name)) / 2),
                           fOrigin.y() + Pixels(r * fGridSize + (fGridSize - th) / 2));
                }
            g.restore();
        }

        g.setPen(MakeGPPen(0x000000, 2, 0));
        const int cx = fOrigin.x() + Pixels(Col() * fGridSize);
        const int ry = fOrigin.y() + Pixels(Row() * fGridSize);
        g.drawLine(cx, fOrigin.y(), cx, fOrigin.y() + fGridHeight);
        g.drawLine(fOrigin.x(), ry, fOrigin.x() + gridWidth, ry);
    });
}

std::optional<QFont> TQMVXSectionDrawEngine::LocatorNameFont(const QFont& font) const
{
    if (!(fGridSize > 0) || NumCols() <= 0 || NumRows() <= 0)
        return std::nullopt;
    // The widest name: the widest column letters with the widest row number.
    const auto widest = [this](const QFontMetrics& m) {
        int letters = 0;
        for (int c = 0; c < NumCols(); ++c)
            letters = std::max(letters, m.horizontalAdvance(ColumnLetters(c)));
        int digits = 0;
        for (int r = 0; r < NumRows(); ++r)
            digits = std::max(digits, m.horizontalAdvance(QString::number(RowNumber(r))));
        return letters + digits;
    };
    constexpr int Smallest = 6; // pixels; smaller names cannot be read
    const double room = fGridSize - 2;
    QFont f = font;
    for (;;) {
        const QFontMetrics m(f);
        const int w = widest(m);
        if (w <= room && m.height() <= fGridSize)
            return f;
        const int now = QFontInfo(f).pixelSize();
        const double ratio = std::min(room / std::max(1, w), fGridSize / std::max(1, m.height()));
        const int next = std::min(now - 1, int(std::floor(now * ratio)));
        if (next < Smallest)
            return std::nullopt;
        f.setPixelSize(next);
    }
}

void TQMVXSectionDrawEngine::TextClick(int X, int Y, std::int32_t& Col, std::int32_t& Row) const
{
    auto nearest = [this](int p, int origin, std::int32_t count) {
        if (p < origin)
            return 0;
        if (p > origin + Pixels(count * fGridSize))
            return count;
        return fGridSize > 0 ? Pixels((p - origin) / fGridSize) : 0;
    };
    Col = nearest(X, fOrigin.x(), NumCols());
    Row = nearest(Y, fOrigin.y(), NumRows());
}

void TQMVXSectionDrawEngine::TakeoffDrawRegion(std::int32_t, std::int32_t, TColor Object_Color, std::int32_t,
                                               std::int32_t, TZRPointStyle, std::int32_t, pElevationArray, bool,
                                               pXYRealArray Points, std::int32_t Count, bool, void*)
{
    if (!fPBCanvas || !Points || Count <= 0 || !(fScaleFactor > 0))
        return;
    const TQMVRealPoint offset = CalcArray() ? CalcArray()->CalculationOffset() : TQMVRealPoint{};
    std::vector<QPoint> pixels(static_cast<std::size_t>(Count));
    for (int i = 0; i < Count; ++i) {
        const int x = Pixels((Points[i].X + offset.X) * fScaleFactor) + fOrigin.x();
        const int y = Pixels((Points[i].Y + offset.Y) * fScaleFactor);
        pixels[i] = QPoint(x, CADScaling() ? fOrigin.y() + fGridHeight - y : y + fOrigin.y());
    }
    // An outline is closed here as on the plan.
    if (Count >= 3 && pixels.front() != pixels.back())
        pixels.push_back(pixels.front());
    ProfileLine(*fPBCanvas, pixels, Object_Color, 2);
}
