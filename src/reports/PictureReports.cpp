#include "PictureReports.h"

#include "BorrowedEvents.h"

#include "drawing/QMVPanZoom.h"
#include "platform/core/Dataset.h"
#include "platform/ui/QMV_Base_Paint.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

using gv::report::Align;
using gv::plot3d::ViewSettings;

namespace {

// The surface is drawn as an image at this resolution whatever the device.
constexpr double kPictureDpi = 150;

QString fixed2(double v)
{
    const double r = std::round(v * 100) / 100;
    return QString::number(r == 0.0 ? 0.0 : r, 'f', 2);
}

} // namespace

ViewSettings PrintView(const ViewSettings& preview, const QSizeF& previewSize, const QSizeF& pictureSize)
{
    ViewSettings v = preview;
    if (!(previewSize.width() > 0) || !(pictureSize.width() > 0))
        return v;
    const double k = pictureSize.width() / previewSize.width();
    v.centre = QPointF(pictureSize.width() / 2 + k * (preview.centre.x() - previewSize.width() / 2),
                       pictureSize.height() / 2 + k * (preview.centre.y() - previewSize.height() / 2));
    v.magnification = preview.magnification * k;
    return v;
}

ViewSettings FittedView(const QSizeF& size, int gridCols, int gridRows, double angleX, double angleZ)
{
    ViewSettings v;
    v.magnification = 0.9 * std::min(size.width(), size.height()) / 300.0;
    const double c = gridCols, r = gridRows;
    double down = 0, right = 0;
    if (c > r)
        down = std::nearbyint((c - r) / (2 * c) * size.height());
    else if (r > c && r > 0)
        right = std::nearbyint((r - c) / (2 * r) * size.width());
    v.centre = QPointF(std::floor(size.width() / 2) + right, std::floor(size.height() / 2) + down);
    v.viewAngleX = angleX;
    v.viewAngleZ = angleZ;
    v.frameVisible = false;
    v.meshVisible = true;
    return v;
}

std::vector<TNodeLabel> NodeLabels(gv::Dataset& squares)
{
    std::vector<TNodeLabel> labels;
    if (!squares.active())
        return labels;
    const gv::Bookmark bookmark = squares.bookmark();
    const gv::ControlsDisabled quiet(squares);
    for (squares.first(); !squares.eof(); squares.next()) {
        const std::string stake = squares.fieldByName("Stake_NW").asString();
        if (stake == "O.B." || stake == "N.F.")
            continue;
        TNodeLabel l;
        l.Col = squares.fieldByName("Array_Col").asInteger();
        l.Row = squares.fieldByName("Array_Row").asInteger();
        const double prop = squares.fieldByName("Prop_NW").asFloat();
        const double exist = squares.fieldByName("Exist_NW").asFloat();
        l.Z = prop - exist;
        l.Name = QString::fromStdString(squares.fieldByName("Location").asString());
        l.Depth = prop >= exist ? QStringLiteral("F") + fixed2(prop - exist) : QStringLiteral("C") + fixed2(exist - prop);
        l.Proposed = fixed2(prop);
        l.Existing = fixed2(exist);
        labels.push_back(std::move(l));
    }
    if (squares.bookmarkValid(bookmark))
        squares.gotoBookmark(bookmark);
    return labels;
}

void PaintSurfacePicture(QPainter& p, const QRectF& target, const TSurfacePicture& picture)
{
    if (!(target.width() >= 1) || !(target.height() >= 1))
        return;
    // The surface at a fixed resolution: its size in pixels from the
    // target's size in points (the report paints at 72 per inch on PDF) is
    // not known here, so the device's own resolution decides.
    const double dpi = p.device() ? p.device()->logicalDpiX() : 72.0;
    const double scale = std::clamp(kPictureDpi / std::max(dpi, 1.0), 0.05, 4.0);
    const QSize size(std::max(1, int(std::lround(target.width() * scale))),
                     std::max(1, int(std::lround(target.height() * scale))));
    const ViewSettings view = PrintView(picture.View, picture.Preview, QSizeF(size));
    QImage image(size, QImage::Format_RGB32);
    image.fill(view.colorBackground);
    {
        QPainter g(&image);
        g.setRenderHint(QPainter::Antialiasing, false);
        gv::plot3d::paintHeightField(g, QSizeF(size), picture.Matrix, view, picture.Skip);
    }
    // Lossless: the colour bands keep sharp edges under the labels, and the
    // print needs no JPEG encoder.
    p.save();
    p.setRenderHint(QPainter::LosslessImageRendering);
    p.drawImage(target, image);
    p.restore();

    // The labels and crosses where the renderer puts the nodes, in the
    // report's own coordinates so the text stays text.
    const gv::plot3d::Projection projection(picture.Matrix, PrintView(picture.View, picture.Preview, target.size()));
    PaintPlanOverlay(
        p, [&](double c, double r, double z) { return target.topLeft() + projection.project(c, r, z); },
        picture.Nodes, picture.Skip, picture.Outlines, picture.Labels, picture.PrintElevations, target);
}

QRectF PlanMapFrame(const std::function<QPointF(double, double)>& at, const QSize& nodes,
                    const gv::plot3d::SkipCell& skip, const std::vector<TPlanOutline>& outlines)
{
    QPolygonF corners;
    for (int r = 1; r < nodes.height(); ++r)
        for (int c = 1; c < nodes.width(); ++c)
            if (!skip || !skip(c, r))
                corners << at(c, r) << at(c + 1, r + 1);
    for (const TPlanOutline& o : outlines)
        for (const QPointF& n : o.Nodes)
            corners << at(n.x(), n.y());
    return corners.isEmpty() ? QRectF() : corners.boundingRect();
}

void PaintPlanOverlay(QPainter& p, const std::function<QPointF(double, double, double)>& at, const QSize& nodes,
                      const gv::plot3d::SkipCell& skip, const std::vector<TPlanOutline>& outlines, const std::vector<TNodeLabel>& labels,
                      bool elevations, const QRectF& bound)
{
    if (labels.empty() && outlines.empty())
        return;
    const auto flat = [&at](double c, double r) { return at(c, r, 0); };
    // The labels of the outer nodes move in to stay on the map, whose frame
    // the picture may cut.
    const QRectF map = PlanMapFrame(flat, nodes, skip, outlines);
    const QRectF frame = map.isNull() ? bound : bound.isNull() ? map : map.intersected(bound);
    p.save();
    if (!bound.isNull())
        p.setClipRect(bound, Qt::IntersectClip);
    PaintOutlines(p, flat, outlines);
    PaintNodeLabels(
        p, [&at](int c, int r, double z) { return at(c, r, z); }, labels, elevations, frame);
    p.restore();
}

std::vector<TPlanOutline> PlanObjects(TdmDirt_Base& doc, int display, bool contours, bool points)
{
    std::vector<TPlanOutline> out;
    const double per = doc.TicPerSquare();
    if (!(per > 0) || !std::isfinite(per))
        return out;
    const TQMVRealPoint origin = doc.HeaderInfo()->CalculationOrigin;
    TBorrowedEvents borrowed(doc);
    const auto collect = [&](TPlanShape shape, std::int32_t least) {
        return [&, shape, least](std::int32_t, std::int32_t, TColor color, std::int32_t width, std::int32_t style,
                                 TZRPointStyle point, std::int32_t fill, pElevationArray, bool, pXYRealArray pts,
                                 std::int32_t n, bool, void*) {
            if (!pts || n < least)
                return;
            TPlanOutline o;
            o.Color = gv::toQColor(color);
            o.Shape = shape;
            o.LineWidth = width;
            // A spot is drawn with a solid pen; a contour has no fill.
            o.LineStyle = shape == TPlanShape::Spot ? 0 : style;
            o.FillStyle = shape == TPlanShape::Region ? fill : 1;
            o.PointStyle = static_cast<std::int32_t>(point);
            for (std::int32_t i = 0; i < n; ++i)
                o.Nodes.emplace_back((pts[i].X - origin.X) / per + 1, (pts[i].Y - origin.Y) / per + 1);
            out.push_back(std::move(o));
        };
    };
    doc.OnRegionEvent() = collect(TPlanShape::Region, 2);
    doc.OnContourEvent() = collect(TPlanShape::Line, 2);
    doc.OnPointEvent() = collect(TPlanShape::Spot, 1);
    // The boundary last: drawn on top, and the region table is left on the
    // boundaries, where the calculation looks for the project's extent.
    doc.ScanRegion(2, false, true, false);
    doc.ScanRegion(1, false, true, false);
    doc.ScanRegion(0, false, true, true);
    if (display != 0 && display != 1)
        return out;
    if (contours)
        doc.ScanContour(display == 1, false);
    if (points)
        doc.ScanPoint(display == 1, false);
    return out;
}

void PaintOutlines(QPainter& p, const std::function<QPointF(double, double)>& at,
                   const std::vector<TPlanOutline>& outlines)
{
    if (outlines.empty())
        return;
    p.save();
    // The plan's own drawing engine, so that a hatch, a dash or a symbol
    // prints as the plan shows it; the drawing points are matrix points.
    TQMVDirtDrawEngine e;
    e.SetCanvas(&p);
    e.SetPointUnitLength(5);
    e.SetScale(100);
    e.OnDrawingToScreen = [&at](const TQMVRealPoint& pt, QPoint& s, QObject*) {
        const QPointF f = at(pt.X, pt.Y);
        s = QPoint(RoundClipped(f.x()), RoundClipped(f.y()));
    };
    std::vector<TQMVRealPoint> pts;
    for (const TPlanOutline& o : outlines) {
        if (o.Nodes.empty())
            continue;
        pts.clear();
        for (const QPointF& n : o.Nodes)
            pts.push_back(TQMVRealPoint{n.x(), n.y()});
        const auto n = static_cast<std::int32_t>(pts.size());
        e.SetLineColor(gv::fromQColor(o.Color));
        e.SetLineWidth(o.LineWidth);
        e.SetLineStyle(o.LineStyle);
        e.SetFillStyle(o.FillStyle);
        if (o.Shape == TPlanShape::Region && n >= 3) {
            e.Polygon(pts.data(), n, false);
        } else if (o.Shape == TPlanShape::Spot) {
            e.SetPointStyle(static_cast<TZRPointStyle>(o.PointStyle));
            for (const TQMVRealPoint& c : pts)
                e.PointAt(c);
        } else {
            e.PolyLine(pts.data(), n);
        }
    }
    e.SetCanvas(nullptr);
    p.restore();
}

void PaintNodeLabels(QPainter& p, const std::function<QPointF(int, int, double)>& at,
                     const std::vector<TNodeLabel>& labels, bool elevations, const QRectF& frame)
{
    if (labels.empty())
        return;
    p.save();
    // The label block of a node fits the space to the next labelled node: a
    // dense grid prints smaller text than the report font.
    int step = 0;
    for (const TNodeLabel& l : labels)
        if (const int d = std::abs(l.Col - labels.front().Col); d > 0 && (step == 0 || d < step))
            step = d;
    const double spacing = QLineF(at(1, 1, 0), at(1 + std::max(step, 1), 1, 0)).length();
    const double lines = elevations ? 4.8 : 2.6;
    const double dpiY = p.device() ? std::max(1, p.device()->logicalDpiY()) : 72.0;
    QFont font = p.font();
    double points = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    const double fitting = spacing / lines * 72.0 / dpiY / 1.2;
    if (fitting < points)
        points = std::max(fitting, 2.0);
    font.setPointSizeF(points);
    const bool framed = !frame.isNull();
    const auto textsOf = [elevations](const TNodeLabel& l) {
        QStringList texts{l.Name, l.Depth};
        if (elevations)
            texts << l.Proposed << l.Existing;
        return texts;
    };
    const auto crossOf = [spacing](double line) { return std::max(1.0, std::min(line * 0.6, spacing * 0.2)); };
    const auto gapOf = [](double line) { return std::max(1.0, line * 0.15); };
    {
        // One size for every block: the largest at which each fits its
        // room (up to the next node's cross, or the frame's right edge), so
        // that none runs into the next and none prints smaller than the
        // rest. A node on the frame's edge has its block left of it, in half
        // the way back to the node before: then every block fits in half.
        const QFontMetricsF m(font, p.device());
        const double cross = crossOf(m.height()), gap = gapOf(m.height());
        const double half = spacing / 2 - 2 * gap;
        std::vector<std::pair<double, double>> blocks; // width and room
        bool leftward = false;
        for (const TNodeLabel& l : labels) {
            double width = 0;
            for (const QString& t : textsOf(l))
                width = std::max(width, m.horizontalAdvance(t));
            double room = spacing - cross - 2 * gap;
            if (framed) {
                const double right = frame.right() - at(l.Col + 1, l.Row + 1, l.Z).x() - gap;
                if (right < width)
                    room = std::min(room, std::max(right, half));
                leftward = leftward || (right < width && right < half);
            }
            blocks.emplace_back(width, room);
        }
        double k = 1.0;
        for (const auto& [width, room] : blocks)
            if (width > 0)
                k = std::min(k, (leftward ? std::min(room, half) : room) / width);
        if (k < 1.0)
            font.setPointSizeF(std::max(points * k, 2.0));
    }
    p.setFont(font);
    const QFontMetricsF m(p.font(), p.device());
    const double line = m.height();
    const double cross = crossOf(line);
    const double gap = gapOf(line);
    if (framed)
        p.setClipRect(frame, Qt::IntersectClip);
    p.setPen(QPen(Qt::black, 0));
    for (const TNodeLabel& l : labels) {
        const QPointF node = at(l.Col + 1, l.Row + 1, l.Z);
        p.drawLine(QPointF(node.x() - cross, node.y()), QPointF(node.x() + cross, node.y()));
        p.drawLine(QPointF(node.x(), node.y() - cross), QPointF(node.x(), node.y() + cross));
        const QStringList texts = textsOf(l);
        // The block right of the node, the name over it and the rest under
        // it. Where the frame's right edge leaves it too little room, it is
        // printed smaller to fit there, or, with the node on the edge, left
        // of the node in half the way back to the node before. At the top
        // and bottom it moves in as far as the space to the next node
        // allows, and the frame cuts what still sticks out.
        double width = 0;
        for (const QString& t : texts)
            width = std::max(width, m.horizontalAdvance(t));
        double x = node.x() + gap;
        double k = 1.0; // the block's size against the others'
        if (framed && x + width > frame.right() && width > 0) {
            const double right = frame.right() - x, left = spacing / 2 - 2 * gap;
            if (right >= left) {
                k = right / width;
            } else {
                k = std::min(1.0, left / width);
                x = node.x() - gap - width * k;
            }
        }
        const QFont whole = p.font();
        if (k < 1.0) {
            QFont smaller = whole;
            smaller.setPointSizeF(std::max(whole.pointSizeF() * k, 2.0));
            p.setFont(smaller);
        }
        const QFontMetricsF mk(p.font(), p.device());
        const double lineK = mk.height();
        double y = node.y(); // the line between the name and the rest
        const double above = gap + lineK, below = gap + (texts.size() - 1) * lineK;
        if (framed) {
            const double slack = std::max(0.0, spacing - above - below);
            y += std::clamp(frame.top() - (y - above), 0.0, slack);
            y -= std::clamp(y + below - frame.bottom(), 0.0, slack);
        }
        p.drawText(QPointF(x, y - gap - mk.descent()), texts[0]);
        for (qsizetype i = 1; i < texts.size(); ++i)
            p.drawText(QPointF(x, y + gap + (i - 1) * lineK + mk.ascent()), texts[i]);
        p.setFont(whole);
    }
    p.restore();
}

// ---------------------------------------------------------------------------

Tfrm3D_Rpt::Tfrm3D_Rpt()
{
    QuickRep1.title = QStringLiteral("3D View");
    const double w = Width();
    lblPlotCaption = &DetailBand1->addLabel(QString(), {0, 0, w, 6}, Align::Center);
    gv::report::TextStyle bold = QuickRep1.font;
    bold.bold = true;
    bold.pointSize = 12;
    lblPlotCaption->style = bold;
    QRImagePlot->paint = [this](QPainter& p, const QRectF& target) { PaintSurfacePicture(p, target, fPicture); };
    QRImageScale = &DetailBand1->addImage({0, 0, w, 5}, [this](QPainter& p, const QRectF& target) {
        // Low to middle on the left half, middle to high on the right half.
        const ViewSettings& v = fPicture.View;
        const double half = target.width() / 2;
        QLinearGradient left(target.left(), 0, target.left() + half, 0);
        left.setColorAt(0, v.colorLow);
        left.setColorAt(1, v.colorMid);
        QLinearGradient right(target.left() + half, 0, target.right(), 0);
        right.setColorAt(0, v.colorMid);
        right.setColorAt(1, v.colorHigh);
        p.fillRect(QRectF(target.left(), target.top(), half, target.height()), left);
        p.fillRect(QRectF(target.left() + half, target.top(), target.width() - half, target.height()), right);
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(target);
    });
    lblMinElevation = &DetailBand1->addLabel(QString(), {0, 0, w / 3, 5}, Align::Left);
    lblCtrElevation = &DetailBand1->addLabel(QString(), {0, 0, w / 3, 5}, Align::Center);
    lblMaxElevation = &DetailBand1->addLabel(QString(), {0, 0, w / 3, 5}, Align::Right);
    AlignImages();
}

QString Tfrm3D_Rpt::PlotCaption() const { return lblPlotCaption->caption; }

void Tfrm3D_Rpt::setPlotCaption(const QString& caption)
{
    lblPlotCaption->setCaption(caption);
    QuickRep1.title = caption;
}

QString Tfrm3D_Rpt::MinElevation() const { return lblMinElevation->caption; }
QString Tfrm3D_Rpt::CtrElevation() const { return lblCtrElevation->caption; }
QString Tfrm3D_Rpt::MaxElevation() const { return lblMaxElevation->caption; }
void Tfrm3D_Rpt::setMinElevation(const QString& v) { lblMinElevation->setCaption(v); }
void Tfrm3D_Rpt::setCtrElevation(const QString& v) { lblCtrElevation->setCaption(v); }
void Tfrm3D_Rpt::setMaxElevation(const QString& v) { lblMaxElevation->setCaption(v); }

void Tfrm3D_Rpt::setPicture(TSurfacePicture picture) { fPicture = std::move(picture); }

QSizeF Tfrm3D_Rpt::PictureSize() const { return {QRImagePlot->rect.width, QRImagePlot->rect.height}; }

void Tfrm3D_Rpt::AlignImages()
{
    // Caption above, the picture, then the colour bar and its captions.
    const double w = Width(), h = DetailBand1->height;
    const double left = 2;
    QRImagePlot->rect = {left, 8, std::max(0.0, w - 2 * left), std::max(0.0, h - 30)};
    lblPlotCaption->rect = {0, 0, w, 6};
    QRImageScale->rect = {left, std::max(0.0, h - 19), QRImagePlot->rect.width, 5};
    const double labels = QRImageScale->rect.top + 7;
    const double third = QRImagePlot->rect.width / 3;
    lblMinElevation->rect = {left, labels, third, 5};
    lblCtrElevation->rect = {(w - third) / 2, labels, third, 5};
    lblMaxElevation->rect = {w - left - third, labels, third, 5};
}
