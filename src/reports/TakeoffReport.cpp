/*
 * Draws the take-off as one picture scaled to fit the report's image area. TakeoffDrawingOf
 * collects the extents, grid and decimals, and TakeoffChoicesOf reads the wanted layers from a
 * list of names. When the image is painted, PaintTakeoff asks FitTakeoff for scale and rotation,
 * installs handlers on the document's object events and then runs a scan for each chosen layer;
 * the handlers draw the objects the scan reports. The document's event slots and region table are
 * shared state, so after a strip or respread scan the table is put back on the boundaries.
 */
#include "TakeoffReport.h"

#include "BorrowedEvents.h"

#include "document/dm_Dirt_Base.h"
#include "drawing/QMVPanZoom.h"
#include "platform/core/IDocumentHost.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <utility>

const char* const kEmptyTakeoffNote = "The take-off has no extent yet: there is nothing to draw.";

namespace {

// Marks a point without an elevation; labelEach skips it.
constexpr double kNoElevation = -99999.0;

// What a painter draws of one object of a visit.
struct Painted {
    // elev and pts are the pointers handed to the event, not copies of the arrays, so a painter
    // must finish with them before it returns.
    TZRPointStyle point;
    std::int32_t fill;
    pElevationArray elev;
    pXYRealArray pts;
    std::int32_t n;
};

} // namespace

namespace {

// The layers by name, in the order of the "Print Takeoff" dialog's boxes.
struct LayerName {
    const char* name;
    bool TTakeoffChoices::*box;
};
constexpr LayerName kLayers[] = {
    {"grid", &TTakeoffChoices::Grid},
    {"boundaries", &TTakeoffChoices::ProjectBoundaries},
    {"topsoil-strip", &TTakeoffChoices::TopsoilStrip},
    {"topsoil-respread", &TTakeoffChoices::TopsoilRespread},
    {"existing-contours", &TTakeoffChoices::ExContours},
    {"existing-points", &TTakeoffChoices::ExPoints},
    {"existing-areas", &TTakeoffChoices::ExAreas},
    {"existing-design-lines", &TTakeoffChoices::ExDesignLines},
    {"borings", &TTakeoffChoices::ExBorings},
    {"proposed-contours", &TTakeoffChoices::PrContours},
    {"proposed-points", &TTakeoffChoices::PrPoints},
    {"proposed-areas", &TTakeoffChoices::PrAreas},
    {"trenches", &TTakeoffChoices::PrTrenches},
    {"proposed-design-lines", &TTakeoffChoices::PrDesignLines},
    {"contour-elevations", &TTakeoffChoices::ElContours},
    {"point-elevations", &TTakeoffChoices::ElPoints},
    {"area-elevations", &TTakeoffChoices::ElAreas},
    {"trench-elevations", &TTakeoffChoices::ElTrenches},
    {"design-line-elevations", &TTakeoffChoices::ElDesignLines},
};

} // namespace

// choices is written only when every name is known; on an unknown one it keeps its contents and
// unknown holds that name. An empty list succeeds with all layers off.
bool TakeoffChoicesOf(const std::string& list, TTakeoffChoices& choices, std::string& unknown)
{
    TTakeoffChoices c;
    for (const LayerName& l : kLayers)
        c.*l.box = false;
    std::size_t from = 0;
    // With "grid,,borings" from runs 0, 5, 6 and then 14, one past the length of 13, which ends
    // the loop; the empty name between the commas is skipped. Clamping comma to the length lets
    // the last name end without a comma.
    while (from <= list.size()) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        const std::string name = list.substr(from, comma - from);
        from = comma + 1;
        if (name.empty())
            continue;
        bool known = name == "all";
        for (const LayerName& l : kLayers)
            if (name == "all" || name == l.name) {
                c.*l.box = true;
                known = true;
            }
        if (!known) {
            unknown = name;
            return false;
        }
    }
    choices = c;
    return true;
}

std::string TakeoffLayerNames()
{
    std::string out;
    for (const LayerName& l : kLayers)
        out += (out.empty() ? "" : ",") + std::string(l.name);
    return out;
}

TTakeoffFit FitTakeoff(const TQMVRealPoint& extent, double W, double H)
{
    TTakeoffFit f;
    const double X = extent.X, Y = extent.Y;
    // Written as negations so that a NaN side is refused as well as zero and negative ones; the
    // finite test catches infinite sides. Empty is then left at its default.
    if (!(X > 0) || !(Y > 0) || !(W > 0) || !(H > 0) || !std::isfinite(X * Y))
        return f;
    f.Empty = false;
    f.Rotate = X > Y && W < H;
    // The drawing's across and down as it lies on the page.
    const double across = f.Rotate ? Y : X, down = f.Rotate ? X : Y;
    // Zoom is drawing units per page unit, taken from the tighter direction with 5 percent to
    // spare. An extent of 200 by 100 on a page of 100 by 200 is turned: across 100, down 200, Zoom
    // 1.05, about 95.2 by 190.5 on the page, offsets 2 and 5.
    f.Zoom = across / W >= down / H ? across * 1.05 / W : down * 1.05 / H;
    f.OffsetY = static_cast<int>(std::lround(H - down / f.Zoom)) / 2;
    f.OffsetX = static_cast<int>(std::lround(W - across / f.Zoom)) / 2;
    f.Area = QRectF(f.OffsetX, f.OffsetY, across / f.Zoom, down / f.Zoom);
    return f;
}

TTakeoffDrawing TakeoffDrawingOf(TdmDirt_Base& doc, const gv::IDocumentHost& host)
{
    // The document must have a header. The drawing's own extent and the calculation's are kept
    // apart because the grid is laid out on the latter.
    const THeaderInfo& h = *doc.HeaderInfo();
    TTakeoffDrawing d;
    d.Origin = h.ProjectOrigin;
    d.Extent = h.ProjectView;
    d.CalculationOrigin = h.CalculationOrigin;
    d.CalculationExtent = h.CalculationSize;
    d.GridSizeTic = host.gridSizeTic();
    d.GridNumX = h.NumCols;
    d.GridNumY = h.NumRows;
    d.NumberDecimals_E = host.numberDecimalsL();
    return d;
}

TfrmTakeoff_Rpt::TfrmTakeoff_Rpt(TdmDirt_Base& doc) : fDoc(doc)
{
    QuickRep1.title = QStringLiteral("Takeoff Report");
    QRImagePlot->paint = [this](QPainter& p, const QRectF& target) { PaintTakeoff(p, target); };
    AlignImages();
}

void TfrmTakeoff_Rpt::AlignImages()
{
    // Leaves 2 mm on each side. The rectangle comes from the current page width and band height,
    // so this has to be called again when either changes.
    QRImagePlot->rect = {2, 2, std::max(0.0, Width() - 4), std::max(0.0, DetailBand1->height - 4)};
}

void TfrmTakeoff_Rpt::PaintTakeoff(QPainter& p, const QRectF& target)
{
    p.save();
    // The frame a quarter of a millimetre wide, drawn inside the picture:
    // a line on its edge would lose its outer half to the picture's clip.
    const double perMm = QRImagePlot->rect.width > 0 ? target.width() / QRImagePlot->rect.width : 1.0;
    // 1800 units over 150 mm are 12 per millimetre, giving a frame 3 wide; below 4 per millimetre
    // the frame stays 1.
    const double frame = std::max(1.0, 0.25 * perMm);
    p.setPen(QPen(Qt::black, frame));
    p.setBrush(Qt::white);
    p.drawRect(target.adjusted(frame / 2, frame / 2, -frame / 2, -frame / 2));
    p.setPen(QPen(Qt::black, 0));
    const TTakeoffFit fit = FitTakeoff(fDrawing.Extent, target.width(), target.height());
    if (fit.Empty) {
        p.drawText(target, Qt::AlignCenter | Qt::TextWordWrap, QString::fromUtf8(kEmptyTakeoffNote));
        p.restore();
        return;
    }
    p.setClipRect(target);
    p.translate(target.topLeft());

    const TTakeoffDrawing d = fDrawing;
    const TTakeoffChoices& c = d.Choices;
    TQMVDirtDrawEngine e;
    e.SetCanvas(&p);
    e.SetPointUnitLength(5);
    e.SetGridColor(0x808080);
    e.SetMaxZoom(fit.Zoom);
    e.SetZoom(fit.Zoom);
    e.SetScale(100);
    // Turned, the drawing's x runs down the page and its y from right to left: with an extent of
    // 200 by 100 and a Zoom of 1.05 the origin lands near 95 across and 0 down, before the
    // offsets.
    const TQMVOnDrawingToScreenEvent toPage = [&](const TQMVRealPoint& pt, QPoint& s, QObject*) {
        const double x = pt.X - d.Origin.X, y = pt.Y - d.Origin.Y;
        if (fit.Rotate)
            s = QPoint(RoundClipped((d.Extent.Y - y) / fit.Zoom), RoundClipped(x / fit.Zoom));
        else
            s = QPoint(RoundClipped(x / fit.Zoom), RoundClipped(y / fit.Zoom));
        s += QPoint(fit.OffsetX, fit.OffsetY);
    };
    e.OnDrawingToScreen = toPage;
    e.OnDeskewGridPoint = toPage;

    const auto label = [&](const TQMVRealPoint& at, double value) {
        e.PrintElevation(at, QString::number(value, 'f', std::clamp(d.NumberDecimals_E, 0, 10)));
    };
    TBorrowedEvents borrowed(fDoc);
    // The kinds differ only in what they draw of an object.
    const auto painter = [&](std::function<void(const Painted&)> draw) -> TObjectChangeEvent {
        // The handler holds e by reference, and the painters below refer to other locals, so none
        // may run after PaintTakeoff has returned.
        return [&e, draw = std::move(draw)](std::int32_t, std::int32_t, TColor color, std::int32_t width,
                                            std::int32_t style, TZRPointStyle point, std::int32_t fill,
                                            pElevationArray elev, bool, pXYRealArray pts, std::int32_t n, bool,
                                            void*) {
            // Guarantees the painters that indexes 0 and n / 2 exist: n = 1 gives 0, n = 5 gives
            // 2.
            if (!pts || n <= 0)
                return;
            e.SetLineColor(color);
            e.SetLineWidth(width);
            e.SetLineStyle(style);
            draw(Painted{point, fill, elev, pts, n});
        };
    };
    const auto outline = [&](const Painted& o, bool negative) {
        e.SetFillStyle(o.fill);
        if (o.n < 3)
            e.PolyLine(o.pts, o.n);
        else
            e.Polygon(o.pts, o.n, negative);
    };
    // Every point's elevation at its point, but for points without one.
    const auto labelEach = [&](const Painted& o) {
        for (std::int32_t i = 0; i < o.n; ++i)
            if (o.elev[i] != kNoElevation)
                label(o.pts[i], o.elev[i]);
    };
    // The first elevation labels the whole contour at its middle point; a design line is labelled
    // with the elevation of that middle point itself.
    fDoc.OnContourEvent() = painter([&](const Painted& o) {
        e.PolyLine(o.pts, o.n);
        if (c.ElContours && o.elev)
            label(o.pts[o.n / 2], o.elev[0]);
    });
    fDoc.OnDesignLineEvent() = painter([&](const Painted& o) {
        e.PolyLine(o.pts, o.n);
        if (c.ElDesignLines && o.elev)
            label(o.pts[o.n / 2], o.elev[o.n / 2]);
    });
    fDoc.OnPointEvent() = painter([&](const Painted& o) {
        e.SetLineStyle(0);
        e.SetPointStyle(o.point);
        e.PointAt(o.pts[0]);
        if (c.ElPoints && o.elev)
            label(o.pts[0], o.elev[0]);
    });
    fDoc.OnAreaEvent() = painter([&](const Painted& o) {
        outline(o, true);
        if (c.ElAreas && o.elev)
            labelEach(o);
    });
    fDoc.OnRegionEvent() = painter([&](const Painted& o) { outline(o, false); });
    fDoc.OnTrenchEvent() = painter([&](const Painted& o) {
        e.SetFillStyle(1);
        e.PolyLine(o.pts, o.n);
        if (c.ElTrenches && o.elev)
            labelEach(o);
    });
    // Read before the first scan, as the point handler changes the engine's point style; borings
    // ignore the style their event brings.
    const TZRPointStyle borings = e.PointStyle();
    fDoc.OnBoringEvent() = painter([&](const Painted& o) {
        e.SetPointStyle(borings);
        e.PointAt(o.pts[0]);
        e.PrintElevation(o.pts[0], QString::fromStdString(fDoc.Boring_ID()));
    });

    // Drawn before the visits so that the objects lie over the grid.
    if (c.Grid && d.GridSizeTic > 0) {
        e.SetGridSize(d.GridSizeTic);
        e.SetGridNumX(d.GridNumX);
        e.SetGridNumY(d.GridNumY);
        e.SetProjectOrigin(d.CalculationOrigin);
        e.SetCalculationOrigin(d.CalculationOrigin);
        e.SetCalculationExtent(d.CalculationExtent);
        // The calculation grid reaches past the drawing: only the drawing's
        // part of it is printed.
        p.save();
        p.setClipRect(fit.Area, Qt::IntersectClip);
        e.SetGridNameArea(fit.Area.toAlignedRect());
        e.DrawGrid(1);
        p.restore();
    }
    TdmDirt_Base& doc = fDoc;
    // The order here is the painting order: later layers cover earlier ones, existing before
    // proposed.
    const std::pair<bool, std::function<void()>> visits[] = {
        {c.ProjectBoundaries, [&doc] { doc.ScanRegion(0, false, true, true); }},
        {c.TopsoilStrip, [&doc] { doc.ScanRegion(1, false, true, false); }},
        {c.TopsoilRespread, [&doc] { doc.ScanRegion(2, false, true, false); }},
        {c.ExContours, [&doc] { doc.ScanContour(false, false); }},
        {c.ExAreas, [&doc] { doc.ScanArea(false, false); }},
        {c.ExPoints, [&doc] { doc.ScanPoint(false, false); }},
        {c.ExDesignLines, [&doc] { doc.ScanDesignLine(false, false); }},
        {c.ExBorings, [&doc] { doc.ScanBoringLogs(false, false); }},
        {c.PrContours, [&doc] { doc.ScanContour(true, false); }},
        {c.PrAreas, [&doc] { doc.ScanArea(true, false); }},
        {c.PrPoints, [&doc] { doc.ScanPoint(true, false); }},
        {c.PrDesignLines, [&doc] { doc.ScanDesignLine(true, false); }},
        {c.PrTrenches, [&doc] { doc.ScanTrench(); }},
    };
    for (const auto& [wanted, visit] : visits)
        if (wanted)
            visit();
    // The region table is left on the boundaries, where the calculation
    // looks for the project's extent.
    if (c.TopsoilStrip || c.TopsoilRespread) {
        // The handler has to go first, or the scan below would draw the boundaries a second time,
        // or draw them although their box is off.
        fDoc.OnRegionEvent() = nullptr;
        fDoc.ScanRegion(0, false, true, true);
    }
    e.SetCanvas(nullptr);
    p.restore();
}
