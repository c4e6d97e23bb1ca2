/*
 * Checks the drawing engine by painting small scenes into images held in memory and reading the
 * pixels back. A scene is judged in one of three ways: by named pixels, by a second image that
 * plain Qt paints from the same points, or by a second engine that takes another route to the same
 * picture. Drawing points reach the engine as doubles and become pixels through conversion
 * callbacks that the tests install, so a callback has to be in place before a drawing call. Random
 * scenes start from fixed seeds and repeat exactly from run to run. The last tests compare a batch
 * with single drawing calls, a window on the grid with the whole grid, and conversion by the line
 * with conversion by the point.
 */
#include "drawing/LabelSpace.h"
#include "drawing/QMVPanZoom.h"
#include "platform/ui/QMV_Base_Paint.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QtTest>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// QRgb is laid out as alpha, red, green, blue, and an RGB32 image reports full alpha, so the
// constants carry 0xFF on top. A TColor has red in its low byte instead: 0x0000FF given to the
// engine reads back as 0xFFFF0000.
constexpr QRgb White = 0xFFFFFFFFu;
constexpr QRgb Red = 0xFFFF0000u; // TColor 0x0000FF
constexpr QRgb Black = 0xFF000000u;

// Collects the coordinates of the pixels that are no longer pure white. White ink on a white image
// is therefore not counted, and antialiased edges are. An empty set means that nothing visible was
// drawn.
PixelSet inked(const QImage& img)
{
    PixelSet s;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != White)
                s.insert({x, y});
    return s;
}

// An engine drawing on a white image; drawing units are pixels unless a test
// routes the conversion through the engine's own view.
struct Canvas {
    // The image is declared before the painter that draws on it and the engine that uses the
    // painter, because members are destroyed in reverse order and the image has to outlive both.
    QImage img;
    QPainter painter;
    TQMVDirtDrawEngine engine;

    // RGB32 has no transparency, so pixels compare directly with the constants above. The fill
    // comes before the painter begins, since a new QImage holds undefined pixels.
    explicit Canvas(int w = 100, int h = 100) : img(w, h, QImage::Format_RGB32)
    {
        img.fill(Qt::white);
        painter.begin(&img);
        // The object name is the first word of the message in the engine's missing-event
        // exception, and missingConversionThrowsBeforeDrawing compares that text.
        engine.setObjectName(QStringLiteral("Plan"));
        engine.SetCanvas(&painter);
        engine.SetLineColor(0x0000FF);
        engine.SetLineWidth(1);
        // Takes a drawing point as a pixel after rounding and clipping, with no zoom, origin or
        // pan. This lets a test state its expected pixels in the same numbers as its drawing
        // points.
        engine.OnDrawingToScreen = [](const TQMVRealPoint& d, QPoint& s, QObject*) {
            s = QPoint(RoundClipped(d.X), RoundClipped(d.Y));
        };
        // The grid is converted by this separate event and not by OnDrawingToScreen. Grid tests
        // can replace it alone, and throughView leaves it as it is.
        engine.OnDeskewGridPoint = engine.OnDrawingToScreen;
    }
    ~Canvas() { painter.end(); }
    // Routes points through the engine's zoom, origin and pan. The callback keeps a pointer to
    // this Canvas, so the Canvas must stay where it is while the engine can still call it.
    void throughView()
    {
        engine.OnDrawingToScreen = [this](const TQMVRealPoint& d, QPoint& s, QObject*) {
            s = engine.BMPtoPBox(d);
        };
    }
    // Passes the four corners in order around the square without repeating the first one. The
    // engine closes the outline itself, which is why the left edge can be tested too.
    void square(double l, double t, double r, double b, bool negative = false)
    {
        const TQMVRealPoint pts[] = {{l, t}, {r, t}, {r, b}, {l, b}};
        engine.Polygon(pts, 4, negative);
    }
};

} // namespace

// Qt Test runs the private slots in the order of this list, and a slot ending in _data supplies
// the rows for the slot it is named after. As the class is declared in a source file, its moc
// output has to be included at the end, after the class is known.
class TestQMVDirtDrawEngine : public QObject {
    Q_OBJECT
private slots:
    void conversionsRoundHalvesToEven();
    void zoomIsClampedToItsRange();
    void originStaysInsideTheDrawingSpace();
    void polygonFillsByFillStyle();
    void negativePolygonCoversWithWhite();
    void missingConversionThrowsBeforeDrawing();
    void pointSymbolsAreComposedOfStrokes();
    void alignmentTargetHasAMinimumRadius();
    void gridFrameLinesAndLimits();
    void gridNamesOnlyTheGridsSquaresAndACutOne();
    void labelsAndGridKeepTheCanvasState();
    void farPointsAreClippedNotWrapped();
    void systemColourIsResolved();
    void withoutCanvasNothingIsDrawn();
    void labelSpaceLeavesOutWhatMeetsABoxTaken();
    void linesAndAreasGiveThePixelsQtDrawsForAllTheirPoints();
    void thinLinesGiveQtsPixelsAtEveryTurnAndEdge();
    void aBatchPaintsInBandsThePixelsOfOneByOne();
    void wideDashesInABatchGiveThePixelsOfOneByOne();
    void aWindowOnTheGridShowsThePartOfTheWholeGrid();
    void anOwnerConvertingManyGetsEachLineInOneCallAndThePixelsOfOneByOne();
    void cellNamesThatWouldMeetAreLeftOut_data();
    void cellNamesThatWouldMeetAreLeftOut();
    void squaresAPictureCutsAreNamedInThePartShown();
};

// Covers the path from drawing units to pixels: subtract the origin, divide by the zoom, round,
// subtract the pan, and clip to 32 bits. The second half tests the rounding function alone on
// about twenty thousand values.
void TestQMVDirtDrawEngine::conversionsRoundHalvesToEven()
{
    TQMVDirtDrawEngine e;
    e.SetOrigin(TQMVRealPoint{0, 0});
    // zoom 0: the drawing point rounded, no origin, no pan
    e.SetPan(QPoint(7, 7));
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding halves upwards would
    // give 3 and 4. The pan of 7 must leave no trace at zoom 0.
    QCOMPARE(e.BMPtoPBox({2.5, 3.5}), QPoint(2, 4));
    QCOMPARE(e.BMPtoPBox({-2.5, 0.49}), QPoint(-2, 0));

    // The order matters. The maximum goes first because a new zoom is clamped to it, and the sizes
    // go before the origin because the origin is limited by them: here to 1000 - 10 * 2 = 980, so
    // 10 and 20 are kept.
    e.SetMaxZoom(10);
    e.SetZoom(2);
    e.SetBitmapWidth(1000);
    e.SetBitmapHeight(1000);
    e.SetCanvasWidth(10);
    e.SetCanvasHeight(10);
    e.SetPan(QPoint(0, 0));
    e.SetOrigin(TQMVRealPoint{10, 20});
    QCOMPARE(e.Origin(), (TQMVRealPoint{10, 20}));
    e.SetPan(QPoint(1, -1));
    // Both coordinates are 5 units from the origin, 5 / 2 = 2.5, which rounds to 2. The pan is
    // subtracted after the rounding, giving 1 and 3.
    QCOMPARE(e.BMPtoPBox({15, 25}), QPoint(2 - 1, 2 + 1));
    // 7 / 2 = 3.5 rounds to 4 and 1 / 2 = 0.5 rounds to 0, so this pair catches rounding that
    // merely cuts off.
    QCOMPARE(e.BMPtoPBox({17, 21}), QPoint(4 - 1, 0 + 1));
    // back to drawing units: the centre of the pixel, without the pan
    QCOMPARE(e.PBoxtoBMP(QPoint(1, 3)), (TQMVRealPoint{13, 27}));
    // nothing outside the 32-bit range, NaN lands on 0
    e.SetPan(QPoint(0, 0));
    QCOMPARE(e.BMPtoPBox({1e300, -1e300}),
             QPoint(std::numeric_limits<int>::max(), std::numeric_limits<int>::min()));
    // The y of 10 is still converted normally next to the NaN: (10 - 20) / 2 = -5.
    QCOMPARE(e.BMPtoPBox({std::nan(""), 10}), QPoint(0, -5));

    // the rounding is nearbyint's, halves and the ends of the range included
    std::uint32_t seed = 5;
    // A linear congruential generator in wrapping unsigned arithmetic. The low bits of such a
    // generator repeat after short periods, so the lowest eight are dropped and 24 bits remain.
    const auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // 0.49999999999999994 is the largest double below one half: adding 0.5 and cutting off would
    // turn it into 1. 2147483646.5 lies between two values that both fit and must go to the even
    // 2147483646, while 2147483647.5 must be clipped.
    std::vector<double> values{0.5,           -0.5,          1.5,          -1.5,
                               2.5,           -2.5,          0.49999999999999994,
                               -0.0,          4503599627370495.5,         2147483646.5,
                               2147483647.4,  2147483647.5,  -2147483647.5, -2147483648.5,
                               -2147483648.4, 1e18,          -1e18};
    for (int i = 0; i < 20000; ++i) {
        // Whole numbers from -2000000 to 1999999, and one value in three gets an exact half on
        // top. Those with an even index are then scaled by a thousandth, to cover small numbers
        // with long fractions as well.
        const double whole = double(int(rnd() % 4000000) - 2000000);
        const double part = i % 3 == 0 ? 0.5 : double(rnd()) / double(1u << 24);
        values.push_back((whole + part) * (i % 2 ? 1.0 : 1e-3));
    }
    for (const double v : values) {
        // nearbyint follows the current rounding mode, which by default sends halves to the even
        // neighbour.
        const double r = std::nearbyint(v);
        // The limits are compared while the value is still a double, because converting a double
        // outside the range of the integer type is undefined in C++.
        const std::int32_t expected =
            r <= -2147483648.0 ? std::numeric_limits<std::int32_t>::min()
            : r >= 2147483647.0 ? std::numeric_limits<std::int32_t>::max()
                                : static_cast<std::int32_t>(r);
        // Seventeen significant digits identify a double uniquely, so a failing value can be
        // copied from the message into a new case.
        QVERIFY2(RoundClipped(v) == expected, qPrintable(QString::number(v, 'g', 17)));
    }
}

void TestQMVDirtDrawEngine::zoomIsClampedToItsRange()
{
    TQMVDirtDrawEngine e;
    e.SetMaxZoom(5);
    e.SetZoom(0.001);
    // 0.01 is the lower end of the range, whatever the maximum is.
    QCOMPARE(e.Zoom(), 0.01);
    e.SetZoom(7);
    QCOMPARE(e.Zoom(), 5.0);
    // the current value again changes nothing, even above a lowered maximum
    e.SetMaxZoom(2);
    // Lowering the maximum to 2 did not touch the zoom of 5. Setting 5 again counts as no change
    // and so is not clamped to 2, whereas another value would be.
    e.SetZoom(5);
    QCOMPARE(e.Zoom(), 5.0);
    // NaN compares false with everything, so it could slip through a clamp made of comparisons.
    // The zoom has to keep its last value.
    e.SetZoom(std::nan(""));
    QCOMPARE(e.Zoom(), 5.0);
}

// The origin may run from 0 to the drawing's size less the part in view, which is the canvas size
// times the zoom. Each axis is limited for itself.
void TestQMVDirtDrawEngine::originStaysInsideTheDrawingSpace()
{
    TQMVDirtDrawEngine e;
    int changes = 0;
    // The handler counts calls and checks that the engine names itself as the sender. The count of
    // 2 further down covers everything since here, so setting zoom and sizes must not raise the
    // event.
    e.OnOriginChange = [&](QObject* sender) {
        QCOMPARE(sender, &e);
        ++changes;
    };
    e.SetMaxZoom(10);
    e.SetZoom(1);
    e.SetBitmapWidth(1000);
    e.SetBitmapHeight(800);
    e.SetCanvasWidth(400);
    e.SetCanvasHeight(300);
    e.SetOrigin(TQMVRealPoint{900, 100});
    // The view is 400 units wide at zoom 1, so x stops at 1000 - 400 = 600. The limit for y is 800
    // - 300 = 500, and 100 passes unchanged.
    QCOMPARE(e.Origin(), (TQMVRealPoint{600, 100}));
    // The centre belongs to the limited origin, not to the one asked for, and lies in the middle
    // of a pixel: 600 + 200.5 and 100 + 150.5.
    QCOMPARE(e.OldCenter(), (TQMVRealPoint{800.5, 250.5}));
    e.SetOrigin(TQMVRealPoint{-50, -10});
    QCOMPARE(e.Origin(), (TQMVRealPoint{0, 0}));
    QCOMPARE(changes, 2);
    // the origin lies on whole drawing units
    e.SetZoom(2.5);
    e.SetCanvasWidth(100);
    // The limit is 1000 - 100 * 2.5 = 750, so it is not the clamp that moves 101. The result of
    // 100 is exactly 40 pixels of 2.5 units.
    e.SetOrigin(TQMVRealPoint{101, 0});
    QCOMPARE(e.Origin().X, 100.0);
    // a drawing space narrower than the view keeps the origin at 0
    e.SetZoom(1);
    e.SetCanvasWidth(400);
    e.SetBitmapWidth(300);
    // 300 - 400 would make the upper limit negative. Zero has to win then, or the drawing would
    // start away from the canvas edge.
    e.SetOrigin(TQMVRealPoint{50, 0});
    QCOMPARE(e.Origin().X, 0.0);
}

// Goes through the fill styles: 0 is solid, 1 leaves the inside alone, and 2 onwards are hatches.
// The outline is drawn in each of them.
void TestQMVDirtDrawEngine::polygonFillsByFillStyle()
{
    {
        // two points: outlined only, even with a solid fill
        Canvas c;
        c.engine.SetFillStyle(0);
        const TQMVRealPoint pts[] = {{10, 10}, {50, 10}};
        c.engine.Polygon(pts, 2, false);
        for (const auto& [x, y] : inked(c.img))
            QVERIFY(y == 10 && x >= 10 && x <= 50);
        // The current point becomes the last point passed in, although the closed outline returns
        // to the first.
        QCOMPARE(c.engine.CurrentPoint(), (TQMVRealPoint{50, 10}));
    }
    {
        Canvas c;
        c.engine.SetFillStyle(0);
        c.square(10, 10, 40, 40);
        QCOMPARE(c.img.pixel(25, 25), Red);
        QCOMPARE(c.img.pixel(10, 25), Red);
        QCOMPARE(c.img.pixel(45, 25), White);
    }
    {
        Canvas c;
        c.engine.SetFillStyle(1);
        c.square(10, 10, 40, 40);
        QCOMPARE(c.img.pixel(25, 25), White);
        QCOMPARE(c.img.pixel(10, 25), Red);
        QCOMPARE(c.img.pixel(40, 25), Red);
    }
    {
        // fill style 2 is the first hatch: horizontal lines every 8 rows
        Canvas c;
        c.engine.SetFillStyle(2);
        c.engine.SetLineStyle(0);
        c.square(10, 10, 40, 40);
        // The loops stay one pixel inside the outline at 10 and 40. The hatch is counted from the
        // canvas and not from the square: its lines fall on rows 16, 24 and 32, where counting
        // from the square would give 18, 26 and 34.
        for (int y = 11; y < 40; ++y)
            for (int x = 11; x < 40; ++x)
                QCOMPARE(c.img.pixel(x, y), y % 8 == 0 ? Red : White);
    }
}

// A negative polygon fills in white and keeps the outline in the line colour. The ground is
// painted black first, as white on white could not be seen.
void TestQMVDirtDrawEngine::negativePolygonCoversWithWhite()
{
    Canvas c;
    c.painter.fillRect(0, 0, 100, 100, Qt::black);
    c.engine.SetFillStyle(2);
    c.square(10, 10, 40, 40, true);
    // Just the hatch lines turn white. The gaps between them stay black, so a hatch does not clear
    // the ground beneath it.
    for (int y = 11; y < 40; ++y)
        for (int x = 11; x < 40; ++x)
            QCOMPARE(c.img.pixel(x, y), y % 8 == 0 ? White : Black);
    QCOMPARE(c.img.pixel(10, 20), Red); // outline in its own colour
    QCOMPARE(c.img.pixel(5, 20), Black);

    c.engine.SetFillStyle(0);
    c.square(50, 50, 80, 80, true);
    QCOMPARE(c.img.pixel(65, 65), White);
    QCOMPARE(c.img.pixel(50, 65), Red);
}

void TestQMVDirtDrawEngine::missingConversionThrowsBeforeDrawing()
{
    Canvas c;
    c.engine.OnDrawingToScreen = nullptr;
    const TQMVRealPoint pts[] = {{10, 10}, {50, 10}, {50, 50}};
    // Each call is wrapped in a function so that one loop can apply the same check to all of them.
    const std::vector<std::function<void()>> calls = {
        [&] { c.engine.LineTo({50, 50}); },
        [&] { c.engine.PointAt({50, 50}); },
        [&] { c.engine.PolyLine(pts, 3); },
        [&] { c.engine.Polygon(pts, 3, false); },
        [&] { c.engine.AlignPointAt({50, 50}, true); },
        [&] { c.engine.PrintElevation({50, 50}, QStringLiteral("12.5")); },
    };
    for (const auto& call : calls) {
        try {
            call();
            // QFAIL leaves the test function at once, so a call that returns without throwing ends
            // the test here.
            QFAIL("no exception");
        } catch (const e_MissingEventException& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Plan OnDrawingToScreen event not assigned."));
        }
    }
    // OnDrawingToScreen is still unset at this point, and the message must nevertheless name the
    // grid's own event. The grid size is set because a size of zero makes DrawGrid return -1.
    c.engine.OnDeskewGridPoint = nullptr;
    c.engine.SetGridSize(10);
    try {
        c.engine.DrawGrid(1);
        QFAIL("no exception");
    } catch (const e_MissingEventException& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Plan OnDeskewGridPoint event not assigned."));
    }
    // The exceptions have to come before the first stroke: a figure that was half drawn would
    // leave ink here.
    QVERIFY(inked(c.img).empty());
}

void TestQMVDirtDrawEngine::pointSymbolsAreComposedOfStrokes()
{
    using Stroke = void (*)(const QPoint&, int, int, QPainter&, const QPen&);
    // Indexed by the numeric value of the point style, so the order must follow the enumeration,
    // with an entry for each value up to zrpsCustom. Compound symbols list their strokes in
    // drawing order.
    const std::vector<std::vector<Stroke>> shapes = {
        {GPDrawCross},
        {GPDrawX},
        {GPDrawBox},
        {GPDrawCircle},
        {GPDrawTriangle},
        {GPDrawDiamond},
        {GPDrawBox, GPDrawCross},
        {GPDrawBox, GPDrawX},
        {GPDrawCircle, GPDrawCross},
        {GPDrawCircle, GPDrawX},
        {GPDrawDiamond, GPDrawCross},
        {GPDrawDiamond, GPDrawX},
        {}, // custom: nothing
    };
    for (int width : {1, 2, 3}) {
        for (int style = 0; style <= zrpsCustom; ++style) {
            Canvas c;
            c.engine.SetLineWidth(width);
            c.engine.SetLineStyle(1); // symbols are solid whatever the line style
            c.engine.SetPointStyle(static_cast<TZRPointStyle>(style));
            c.engine.PointAt({50, 50});
            QCOMPARE(c.engine.CurrentPoint(), (TQMVRealPoint{50, 50}));

            QImage want(100, 100, QImage::Format_RGB32);
            want.fill(Qt::white);
            {
                // The inner scope ends this painter before the two images are compared.
                QPainter p(&want);
                // The size grows with the line width: 6, 8 and 10 for widths 1, 2 and 3. The last
                // value is also the one for other widths, as the check with width 0 at the end
                // shows.
                const int s = width == 1 ? 6 : width == 2 ? 8 : 10;
                QCOMPARE(c.engine.GetPointSize(), s);
                for (Stroke f : shapes[static_cast<std::size_t>(style)])
                    f(QPoint(50, 50), s, s, p, MakeGPPen(0x0000FF, width, 0));
            }
            QVERIFY2(c.img == want, qPrintable(QStringLiteral("style %1 width %2").arg(style).arg(width)));
        }
    }
    TQMVDirtDrawEngine e;
    e.SetLineWidth(0);
    QCOMPARE(e.GetPointSize(), 10);
}

void TestQMVDirtDrawEngine::alignmentTargetHasAMinimumRadius()
{
    {
        // 30 drawing units are 2 pixels: the radius is raised to 3
        Canvas c;
        // The default maximum might cut the zoom of 15, so it is raised first. With 15 units to
        // the pixel, 750 lands on pixel 50.
        c.engine.SetMaxZoom(100);
        c.engine.SetZoom(15);
        c.throughView();
        c.engine.AlignPointAt({750, 750}, true); // pixel (50, 50)
        const PixelSet s = inked(c.img);
        QVERIFY(!s.empty());
        for (const auto& [x, y] : s) {
            QVERIFY(std::abs(x - 50) <= 3 && std::abs(y - 50) <= 3);
            QCOMPARE(c.img.pixel(x, y), Red);
        }
        // (47, 47) is the corner of the surrounding square, more than 4 pixels from the centre and
        // so outside a circle of radius 3: it proves that the diagonals reach the corners. The
        // other two points lie on the circle.
        QVERIFY(s.count({47, 47}) && s.count({53, 50}) && s.count({47, 50}));
    }
    {
        // 30 pixels at zoom 1, blue: diagonals, lower and upper quarters filled
        Canvas c;
        c.engine.AlignPointAt({50, 50}, false);
        const QRgb blue = 0xFF0000FFu;
        // The diagonals cut the circle into four quarters. These two points are 15 pixels below
        // and above the centre and are filled, while the points 15 pixels to either side must stay
        // white.
        QCOMPARE(c.img.pixel(50, 65), blue);
        QCOMPARE(c.img.pixel(50, 35), blue);
        QCOMPARE(c.img.pixel(65, 50), White);
        QCOMPARE(c.img.pixel(35, 50), White);
        QCOMPARE(c.img.pixel(30, 30), blue);
        QCOMPARE(c.img.pixel(70, 30), blue);
        QCOMPARE(c.img.pixel(80, 50), blue); // the circle
        QCOMPARE(c.img.pixel(82, 50), White);
    }
}

// An extent gives one more cell than its whole quotient: 250 / 10 + 1 = 26 columns and 100 / 10 +
// 1 = 11 rows. The frame therefore ends at 5 + 260 = 265 and 5 + 110 = 115.
void TestQMVDirtDrawEngine::gridFrameLinesAndLimits()
{
    Canvas c(300, 150);
    TQMVDirtDrawEngine& e = c.engine;
    e.SetGridColor(0x000000);
    e.SetGridSize(10);
    e.SetCalculationExtent({250, 100});
    e.SetCalculationOrigin({5, 5});
    e.SetProjectOrigin({5, 5});
    e.SetGridNumX(-1); // no labels
    e.SetGridNumY(-1);
    QCOMPARE(e.DrawGrid(7), 0);
    // 26 columns and 11 rows: the frame runs from (5, 5) to (265, 115)
    for (int x = 5; x <= 265; ++x) {
        QCOMPARE(c.img.pixel(x, 5), Black);
        QCOMPARE(c.img.pixel(x, 115), Black);
    }
    for (int y = 5; y <= 115; ++y) {
        QCOMPARE(c.img.pixel(5, y), Black);
        QCOMPARE(c.img.pixel(265, y), Black);
    }
    QCOMPARE(c.img.pixel(266, 50), White);
    QCOMPARE(c.img.pixel(50, 116), White);
    // column lines inside the frame, every 10 units
    for (int x = 15; x <= 255; x += 10)
        QCOMPARE(c.img.pixel(x, 60), Black);
    // Row 60 lies between the row lines at 55 and 65, so the black pixels just found belong to the
    // column lines. This pixel between two columns confirms it.
    QCOMPARE(c.img.pixel(20, 60), White);
    // row lines stop one unit before the far side
    QCOMPARE(c.img.pixel(263, 15), Black);
    QCOMPARE(c.img.pixel(264, 15), White);
    QCOMPARE(c.img.pixel(262, 105), Black);

    Canvas big(300, 150);
    // 200 / 0.01 asks for about 20000 cells each way, which is refused with 1. The huge negative
    // extents get the same answer, so they have to be caught before a cell count is made from
    // them.
    big.engine.SetGridSize(0.01);
    big.engine.SetCalculationExtent({200, 200});
    QCOMPARE(big.engine.DrawGrid(1), 1);
    big.engine.SetGridSize(10);
    big.engine.SetCalculationExtent({-1e300, 200});
    QCOMPARE(big.engine.DrawGrid(1), 1);
    big.engine.SetCalculationExtent({200, -1e300});
    QCOMPARE(big.engine.DrawGrid(1), 1);
    // The extent is still the refused one, yet the answer is -1 and not 1: the grid size is judged
    // before the extent.
    big.engine.SetGridSize(0);
    QCOMPARE(big.engine.DrawGrid(1), -1);
    big.engine.SetGridSize(-5);
    QCOMPARE(big.engine.DrawGrid(1), -1);
    QVERIFY(inked(big.img).empty());
}

void TestQMVDirtDrawEngine::gridNamesOnlyTheGridsSquaresAndACutOne()
{
    // Three columns and two rows of squares from (-20, 10); the frame from
    // the project's corner (10, 10) cuts the first column to 20 pixels and
    // reaches a column and a row past the squares.
    Canvas c(260, 200);
    TQMVDirtDrawEngine& e = c.engine;
    e.SetGridColor(0x000000);
    e.SetGridSize(50);
    e.SetCalculationExtent({150, 100});
    // The columns span -20 to 30, 30 to 80 and 80 to 130. The frame begins at 10, so 20 pixels
    // remain of the first. The extent yields 150 / 50 + 1 = 4 columns and 3 rows, one more each
    // way than the numbers of names set below.
    e.SetCalculationOrigin({-20, 10});
    e.SetProjectOrigin({10, 10});
    e.SetGridNumX(3);
    e.SetGridNumY(2);
    QCOMPARE(e.DrawGrid(1), 0);
    // Ink inside a cell, away from its lines: only a name puts it there.
    const auto named = [&c](int left, int top, int right, int bottom) {
        // A margin of two pixels keeps the cell's own grid lines out of the search.
        for (int y = top + 2; y <= bottom - 2; ++y)
            for (int x = left + 2; x <= right - 2; ++x)
                if (c.img.pixel(x, y) != White)
                    return true;
        return false;
    };
    struct Cell {
        const char* what;
        QRect box;
        bool named;
    };
    // The first cell is named although it is cut, while the last two are drawn cells beyond the
    // count of names and must stay blank.
    const Cell cells[] = {
        {"A1, cut by the frame", QRect(QPoint(10, 10), QPoint(30, 60)), true},
        {"B1", QRect(QPoint(30, 10), QPoint(80, 60)), true},
        {"C2", QRect(QPoint(80, 60), QPoint(130, 110)), true},
        {"the column after the last", QRect(QPoint(130, 10), QPoint(180, 60)), false},
        {"the row after the last", QRect(QPoint(30, 110), QPoint(80, 160)), false},
    };
    for (const Cell& cell : cells)
        QVERIFY2(named(cell.box.left(), cell.box.top(), cell.box.right(), cell.box.bottom()) == cell.named, cell.what);
}

// Both calls need pens, fonts and brushes of their own. The painter is the caller's, so it must
// come back with the settings it had.
void TestQMVDirtDrawEngine::labelsAndGridKeepTheCanvasState()
{
    Canvas c(300, 150);
    // Unusual values are chosen for pen, brush and font, so that a painter put back to its
    // defaults would be noticed.
    QPen pen(Qt::green, 3);
    c.painter.setPen(pen);
    c.painter.setBrush(Qt::yellow);
    QFont font = c.painter.font();
    font.setPointSize(20);
    c.painter.setFont(font);

    c.engine.SetGridSize(50);
    c.engine.SetCalculationExtent({180, 80});
    c.engine.SetGridNumX(3);
    c.engine.SetGridNumY(1);
    QCOMPARE(c.engine.DrawGrid(1), 0);
    c.engine.PrintElevation({200, 120}, QStringLiteral("101.25"));

    QCOMPARE(c.painter.pen(), pen);
    QCOMPARE(c.painter.brush().color(), QColor(Qt::yellow));
    QCOMPARE(c.painter.font().pointSize(), 20);
    QCOMPARE(c.painter.backgroundMode(), Qt::TransparentMode);

    // the label starts two pixels right of and below its point
    bool below = false;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 300; ++x)
            if (c.img.pixel(x, y) == Red) {
                QVERIFY(x >= 202 && y >= 122);
                below = true;
            }
    // Without this check the loop above would also pass if no label had been drawn at all.
    QVERIFY(below);
    // cell names sit inside their cells: nothing beyond the frame and label
    for (int y = 0; y < 150; ++y)
        QCOMPARE(c.img.pixel(290, y), White);
}

void TestQMVDirtDrawEngine::farPointsAreClippedNotWrapped()
{
    Canvas c;
    // 1e15 does not fit in 32 bits. It has to become the largest integer, which keeps the line
    // running to the right edge. A wrapped value could end anywhere.
    const TQMVRealPoint line[] = {{10, 50}, {1e15, 50}};
    c.engine.PolyLine(line, 2);
    for (int x = 10; x < 100; ++x)
        QCOMPARE(c.img.pixel(x, 50), Red);
    QCOMPARE(c.img.pixel(9, 50), White);

    c.engine.SetFillStyle(0);
    // After clipping, the far corners are (max, 60) and (max, max), so the slanting edge still
    // runs practically along x = y. (90, 70) is above it and inside, (70, 90) is below it and
    // outside.
    const TQMVRealPoint wedge[] = {{60, 60}, {1e18, 60}, {1e18, 1e18}};
    c.engine.Polygon(wedge, 3, false);
    QCOMPARE(c.img.pixel(90, 70), Red);
    QCOMPARE(c.img.pixel(70, 90), White);
}

// A TColor with 0xFF in its high byte holds the index of a system colour, not red, green and blue.
// The engine must look it up in the application's palette, both for lines and for fills.
void TestQMVDirtDrawEngine::systemColourIsResolved()
{
    QPalette pal = QGuiApplication::palette();
    pal.setColor(QPalette::Active, QPalette::Text, QColor(1, 2, 3));
    QGuiApplication::setPalette(pal);
    Canvas c;
    c.engine.SetLineColor(static_cast<TColor>(0xFF000008)); // window text
    c.engine.MoveTo({10, 10});
    c.engine.LineTo({50, 10});
    QCOMPARE(c.img.pixel(30, 10), qRgb(1, 2, 3));
    c.engine.SetFillStyle(0);
    c.square(20, 20, 40, 40);
    QCOMPARE(c.img.pixel(30, 30), qRgb(1, 2, 3));
}

void TestQMVDirtDrawEngine::withoutCanvasNothingIsDrawn()
{
    TQMVDirtDrawEngine e;
    // The conversions are set so that the exception for a missing event plays no part. Only the
    // painter is absent.
    e.OnDrawingToScreen = [](const TQMVRealPoint&, QPoint& s, QObject*) { s = QPoint(1, 1); };
    e.OnDeskewGridPoint = e.OnDrawingToScreen;
    const TQMVRealPoint pts[] = {{1, 2}, {3, 4}, {5, 6}};
    e.LineTo({1, 1});
    e.PointAt({2, 2});
    e.PolyLine(pts, 3);
    // The current point moves on even though nothing can be painted, so the engine's state does
    // not depend on having a canvas.
    QCOMPARE(e.CurrentPoint(), (TQMVRealPoint{5, 6}));
    e.Polygon(pts, 0, false); // no points: nothing, not even a current point
    QCOMPARE(e.CurrentPoint(), (TQMVRealPoint{5, 6}));
    e.AlignPointAt({1, 1}, true);
    e.PrintElevation({1, 1}, QStringLiteral("1"));
    e.SetGridSize(1);
    QCOMPARE(e.DrawGrid(1), 0);

    e.SetLineColor(1);
    e.SetFillStyle(5);
    // Colour and fill style are changed after saving and must both return to the saved values.
    e.SaveParameters();
    e.SetLineColor(2);
    e.SetFillStyle(6);
    e.RestoreParameters();
    QCOMPARE(e.LineColor(), TColor(1));
    QCOMPARE(e.FillStyle(), 5);
}

void TestQMVDirtDrawEngine::cellNamesThatWouldMeetAreLeftOut_data()
{
    // The grid is about 560 by 430 pixels in each row, so smaller squares mean more names
    // competing for the same room: 9 by 7 cells at size 60, but 186 by 143 at size 3.
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("everyCell");
    QTest::newRow("large squares: every name") << 60.0 << true;
    QTest::newRow("squares about a name wide") << 23.0 << false;
    QTest::newRow("small squares") << 9.0 << false;
    QTest::newRow("tiny squares") << 3.0 << false;
}

void TestQMVDirtDrawEngine::cellNamesThatWouldMeetAreLeftOut()
{
    QFETCH(double, size);
    QFETCH(bool, everyCell);
    Canvas c(600, 460);
    TQMVDirtDrawEngine& e = c.engine;
    e.SetGridColor(0x000000);
    e.SetGridSize(size);
    const int columns = int(560 / size), rows = int(430 / size);
    // The unit taken off offsets the extra cell that DrawGrid adds to the quotient. For size 60, 9
    // * 60 - 1 = 539 gives 8 + 1 = 9 columns, where 540 would give 10.
    e.SetCalculationExtent({columns * size - 1, rows * size - 1});
    e.SetGridNumX(columns);
    e.SetGridNumY(rows);
    QCOMPARE(e.DrawGrid(1), 0);
    // The boxes are those of the names really placed, so their number can be compared with the
    // number of cells.
    const std::vector<QRect>& names = e.CellNameBoxes();
    QVERIFY(!names.empty());
    if (everyCell)
        QCOMPARE(int(names.size()), columns * rows);
    else
        QVERIFY(int(names.size()) < columns * rows);
    // Compares each pair of boxes once. An overlap between names far apart in the list counts as
    // much as one between neighbours.
    for (std::size_t a = 0; a < names.size(); ++a)
        for (std::size_t b = a + 1; b < names.size(); ++b)
            QVERIFY2(!names[a].intersects(names[b]), qPrintable(QStringLiteral("names %1 and %2 meet").arg(a).arg(b)));
    // The first cell is always named, so the names can be counted from it.
    QVERIFY(std::abs(names.front().center().x() - size / 2) <= 2);
    QVERIFY(std::abs(names.front().center().y() - size / 2) <= 2);
}

void TestQMVDirtDrawEngine::squaresAPictureCutsAreNamedInThePartShown()
{
    // Squares of 40 on a picture showing x 55 to 363 and y 52 to 266: the
    // squares it cuts are named inside it, a sliver (x 360 to 363) is not.
    Canvas c(600, 460);
    TQMVDirtDrawEngine& e = c.engine;
    e.SetGridSize(40);
    e.SetCalculationExtent({399, 319});
    e.SetGridNumX(10);
    e.SetGridNumY(8);
    // A QRect built from two points includes both corners, so 363 and 266 are still shown.
    const QRect shown(QPoint(55, 52), QPoint(363, 266));
    e.SetGridNameArea(shown);
    QCOMPARE(e.DrawGrid(1), 0);
    const std::vector<QRect>& names = e.CellNameBoxes();
    // Column 0 lies left of x 55 and column 9 shows a mere sliver, leaving 1 to 8. Row 0 lies
    // above y 52 and row 7 begins at 280, leaving 1 to 6, the last one cut at 266.
    QCOMPARE(int(names.size()), 8 * 6);
    for (const QRect& n : names)
        QVERIFY2(shown.contains(n.center()), qPrintable(QStringLiteral("a name at %1,%2").arg(n.center().x()).arg(n.center().y())));
    // The first square cut, 55 to 80 by 52 to 80, is named in its middle.
    QVERIFY(std::abs(names.front().center().x() - 67) <= 1);
    // The middle of the part shown is (52 + 80) / 2 = 66, whereas the middle of the full square
    // would be 60.
    QVERIFY(std::abs(names.front().center().y() - 66) <= 1);
}

// Expands to a main function that creates the application object, which fonts and the palette
// need, and then runs the class. The tests defined below are included, since the class already
// declares them.
QTEST_MAIN(TestQMVDirtDrawEngine)

void TestQMVDirtDrawEngine::labelSpaceLeavesOutWhatMeetsABoxTaken()
{
    // Against every box taken before, as the labels were first tested: boxes
    // across cell borders, at negative and far coordinates, empty ones.
    std::uint32_t seed = 7;
    const auto rnd = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    for (const int spread : {300, 3000}) {
        // The offsets put the boxes around zero, across it, and close to both ends of the integer
        // range. The upper one leaves 4000 spare, enough for 2999 of spread and 59 of width
        // without overflow.
        for (const int offset : {0, -1500, std::numeric_limits<int>::max() - 4000,
                                 std::numeric_limits<int>::min() + 100}) {
            TLabelSpace space;
            std::vector<QRect> taken;
            int left = 0;
            for (int i = 0; i < 1500; ++i) {
                // Widths and heights may come out as 0. Whether such an empty box meets another is
                // decided by QRect::intersects in the reference, and Take has to agree.
                const QRect box(offset + rnd(spread), offset / 2 + rnd(spread), rnd(60), rnd(14));
                bool free = true;
                for (const QRect& t : taken)
                    free = free && !box.intersects(t);
                // Take both answers and records: it returns true and keeps the box if the box is
                // free, and otherwise leaves the stored boxes unchanged. The reference list below
                // follows the same rule.
                QCOMPARE(space.Take(box), free);
                if (free)
                    taken.push_back(box);
                else
                    ++left;
            }
            QCOMPARE(space.Boxes(), taken);
            // Guards against a run in which nearly all boxes were free or nearly all were refused,
            // which would test little.
            QVERIFY(left > 0 && taken.size() > 10);
            space.Clear();
            // This box was in the space a moment ago and would be refused if Clear had left
            // anything of it behind.
            QVERIFY(space.Take(taken.back()));
        }
    }
}

void TestQMVDirtDrawEngine::linesAndAreasGiveThePixelsQtDrawsForAllTheirPoints()
{
    // The engine steps thin solid lines itself and draws on a clipped canvas;
    // Qt drawing every point on a plain painter gives the same.
    std::uint32_t seed = 99;
    const auto rnd = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    for (const int width : {0, 1, 2}) {
        for (int style = 0; style <= 4; ++style) {
            Canvas c(120, 90);
            QImage reference(120, 90, QImage::Format_RGB32);
            reference.fill(Qt::white);
            QPainter plain(&reference);
            c.engine.SetLineWidth(width);
            c.engine.SetLineStyle(style);
            for (int line = 0; line < 40; ++line) {
                // a walk of small steps, often none, now and then a jump or a
                // point far off the canvas
                std::vector<TQMVRealPoint> pts;
                std::vector<QPoint> px;
                QPoint at(rnd(120), rnd(90));
                const int count = 1 + rnd(60);
                for (int i = 0; i < count; ++i) {
                    // Of twenty kinds, 0 jumps, 1 takes a large step, 13 to 19 move by at most a
                    // pixel, and 2 to 12 repeat the point. Repeated points are frequent on
                    // purpose, as they are where skipping points could change a line's ends or
                    // dashes.
                    const int kind = rnd(20);
                    if (kind == 0)
                        at = QPoint(rnd(400) - 140, rnd(300) - 100);
                    else if (kind == 1)
                        at += QPoint(rnd(41) - 20, rnd(41) - 20);
                    else if (kind > 12)
                        at += QPoint(rnd(3) - 1, rnd(3) - 1);
                    pts.push_back({double(at.x()), double(at.y())});
                    px.push_back(at);
                }
                const TColor colour = TColor(rnd(0x1000000));
                c.engine.SetLineColor(colour);
                // The reference takes its pen from the same function as the engine does, so a
                // difference in the images comes from the stepping and not from the pen.
                const QPen pen = MakeGPPen(colour, width, style);
                if (line % 4 == 3) {
                    const std::int32_t fill = rnd(3) == 0 ? 1 : rnd(10);
                    c.engine.SetFillStyle(fill);
                    c.engine.Polygon(pts.data(), std::int32_t(pts.size()), false);
                    // Follows the engine's rule that one or two points, or fill style 1, give an
                    // outline without a fill.
                    if (px.size() > 2 && fill != 1) {
                        // The fill is painted first and without a pen, and the outline then goes
                        // over it. With a dashed pen the fill shows through the gaps, so the order
                        // is visible.
                        plain.setPen(Qt::NoPen);
                        plain.setBrush(fill == 0 ? MakeGPSolidBrush(colour, false)
                                                 : MakeGPHatchBrush(colour, fill, false));
                        plain.drawPolygon(px.data(), int(px.size()), Qt::OddEvenFill);
                    }
                    plain.setPen(pen);
                    plain.setBrush(Qt::NoBrush);
                    plain.drawPolygon(px.data(), int(px.size()), Qt::OddEvenFill);
                } else {
                    c.engine.PolyLine(pts.data(), std::int32_t(pts.size()));
                    plain.setPen(pen);
                    plain.drawPolyline(px.data(), int(px.size()));
                }
            }
            plain.end();
            QVERIFY2(c.img == reference, qPrintable(QStringLiteral("width %1, style %2").arg(width).arg(style)));
        }
    }
}

void TestQMVDirtDrawEngine::thinLinesGiveQtsPixelsAtEveryTurnAndEdge()
{
    // Thin solid lines and outlines are stepped by the engine itself; Qt's
    // drawPolyline and drawPolygon of the same points on the same kind of
    // painter give the same image:
    // turns back and across, steps of a pixel, long runs, points far off
    // the canvas or on its edges, closed lines, both image formats, canvases
    // clipped to a part.
    struct Line {
        std::vector<QPoint> points;
        TColor colour;
        int width;
        bool area = false; // an outline, closed back to the first point
    };
    const auto sameAsQt = [](QSize size, QImage::Format format, std::optional<QRect> part,
                             const std::vector<Line>& lines) {
        QImage drawn(size, format);
        drawn.fill(Qt::white);
        // A deep copy made before either painter begins: both images start alike and share no
        // pixels.
        QImage reference = drawn.copy();
        QPainter onDrawn(&drawn);
        QPainter plain(&reference);
        if (part) {
            // Both painters get the same clip, so pixels the engine drew outside it would show as
            // a difference.
            onDrawn.setClipRect(*part);
            plain.setClipRect(*part);
        }
        TQMVDirtDrawEngine engine;
        engine.SetCanvas(&onDrawn);
        engine.OnDrawingToScreen = [](const TQMVRealPoint& d, QPoint& s, QObject*) {
            s = QPoint(RoundClipped(d.X), RoundClipped(d.Y));
        };
        for (const Line& line : lines) {
            std::vector<TQMVRealPoint> pts;
            for (const QPoint& p : line.points)
                pts.push_back({double(p.x()), double(p.y())});
            engine.SetLineColor(line.colour);
            engine.SetLineWidth(line.width);
            plain.setPen(MakeGPPen(line.colour, line.width, 0));
            if (line.area) {
                // Fill style 1 leaves just the outline, matching the reference painter, whose
                // brush is unset.
                engine.SetFillStyle(1);
                engine.Polygon(pts.data(), std::int32_t(pts.size()), false);
                plain.drawPolygon(line.points.data(), int(line.points.size()), Qt::OddEvenFill);
            } else {
                engine.PolyLine(pts.data(), std::int32_t(pts.size()));
                plain.drawPolyline(line.points.data(), int(line.points.size()));
            }
        }
        onDrawn.end();
        plain.end();
        return drawn == reference;
    };

    // lines turning straight back where the top edge cuts them
    for (const std::vector<QPoint>& points :
         {std::vector<QPoint>{{53, 1}, {47, -2}, {49, 0}, {47, -2}},
          std::vector<QPoint>{{24, 0}, {20, -3}, {23, 0}, {3, -16}}})
        QVERIFY(sameAsQt({125, 20}, QImage::Format_RGB32, std::nullopt, {{points, 0, 1}}));

    std::uint32_t seed = 2024;
    const auto rnd = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    for (int scene = 0; scene < 1500; ++scene) {
        const int w = 20 + rnd(200);
        const int h = 20 + rnd(150);
        std::optional<QRect> part;
        // One scene in three is clipped. The rectangle may reach past the image, so its edges fall
        // inside the canvas in some scenes and off it in others.
        if (scene % 3 == 0)
            part = QRect(rnd(w / 2), rnd(h / 2), 1 + rnd(w), 1 + rnd(h));
        std::vector<Line> lines;
        for (int line = 0; line < 10; ++line) {
            std::vector<QPoint> px;
            QPoint at(rnd(w), rnd(h));
            QPoint step(rnd(9) - 4, rnd(9) - 4);
            // Sets the character of the whole line: 0 takes large steps, 1 hops about the canvas
            // edges, 2 goes back and forth, and 3 and 4 creep by small steps.
            const int walk = rnd(5);
            const int count = 2 + rnd(40);
            for (int i = 0; i < count; ++i) {
                const int kind = rnd(20);
                if (kind == 0)
                    at = QPoint(rnd(3 * w) - w, rnd(3 * h) - h);
                else if (kind == 1)
                    at = QPoint(rnd(2000001) - 1000000, rnd(2000001) - 1000000);
                else if (walk == 0 || kind == 2)
                    at += QPoint(rnd(41) - 20, rnd(41) - 20);
                else if (walk == 1) // about the edges
                    at = QPoint(rnd(w + 4) - 2, rnd(h + 4) - 2);
                else if (walk == 2) { // back and forth
                    // Turning the step round sends the line back over itself. The random multiple
                    // below makes it stop short of the last turn or run past it, and the
                    // occasional nudge tilts it slightly.
                    step = -step;
                    if (rnd(3) == 0)
                        step += QPoint(rnd(3) - 1, rnd(3) - 1);
                    at += step * (1 + rnd(3));
                } else if (kind > 8)
                    at += QPoint(rnd(3) - 1, rnd(3) - 1);
                else
                    at += QPoint(rnd(7) - 3, rnd(7) - 3);
                px.push_back(at);
            }
            // One line in four ends on its first point, which closes it without being an area.
            if (rnd(4) == 0)
                px.push_back(px.front());
            const TColor colour = TColor(rnd(0x1000000));
            // Just widths 0 and 1, the thin lines that the engine steps itself.
            const int width = rnd(2);
            lines.push_back({std::move(px), colour, width, line % 3 == 2});
        }
        const QImage::Format format =
            scene % 2 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
        QVERIFY2(sameAsQt({w, h}, format, part, lines), qPrintable(QStringLiteral("scene %1").arg(scene)));
    }
}

void TestQMVDirtDrawEngine::aBatchPaintsInBandsThePixelsOfOneByOne()
{
    // The same lines, areas and labels, drawn one by one and in a batch
    // painted in bands on several threads: thin, wide and dashed lines,
    // solid, hatched and white fills, labels among them as a contour's
    // elevation follows its line, across the bands' borders and far off the
    // canvas, with symbols and single lines between them that the batch
    // must put down first; canvases clipped to a part, both image formats,
    // a shifted brush origin, antialiasing asked for, another font and text
    // without antialiasing. Wide dashed lines come in one scene only: the
    // batch that holds one is put down on the canvas itself.
    {
        // a label is held with the lines, not put down before them
        Canvas c(80, 40);
        c.engine.BeginBatch();
        const TQMVRealPoint line[] = {{5, 20}, {75, 22}};
        c.engine.PolyLine(line, 2);
        c.engine.PrintElevation({10, 10}, QStringLiteral("101.5"));
        // The batch has taken both calls, but the image must stay blank until EndBatch. A label
        // painted at once would leave ink here.
        QVERIFY(inked(c.img).empty());
        c.engine.EndBatch();
        QVERIFY(inked(c.img).size() > 20);
    }
    std::uint32_t seed = 4242;
    const auto rnd = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    for (int scene = 0; scene < 6; ++scene) {
        const int w = 200 + rnd(300);
        const int h = 700 + rnd(400);
        const QImage::Format format =
            scene % 2 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
        const QRect part = scene % 3 == 0 ? QRect(rnd(w / 3), rnd(h / 3), w / 2 + rnd(w), h / 2 + rnd(h))
                                          : QRect(0, 0, w, h);
        const QPoint origin(rnd(9), rnd(9));
        const bool antialias = scene % 4 == 1;
        // Same order of members as in Canvas, for the same reason: the image has to outlive its
        // painter.
        struct Drawn {
            QImage img;
            QPainter painter;
            TQMVDirtDrawEngine engine;
        };
        Drawn one, batch;
        // Both painters are prepared in one loop so that they cannot differ in anything but the
        // batch.
        for (Drawn* d : {&one, &batch}) {
            d->img = QImage(w, h, format);
            d->img.fill(Qt::white);
            d->painter.begin(&d->img);
            d->painter.setClipRect(part);
            // Hatches are anchored at the brush origin. A band painted separately has to keep that
            // anchor, or its hatch would not meet the hatch of the next band.
            d->painter.setBrushOrigin(origin);
            d->painter.setRenderHint(QPainter::Antialiasing, antialias);
            d->painter.setRenderHint(QPainter::TextAntialiasing, scene % 3 != 2);
            if (scene % 3 == 1) {
                QFont font(QStringLiteral("Serif"), 15, QFont::Bold);
                font.setItalic(true);
                d->painter.setFont(font);
            }
            d->engine.SetCanvas(&d->painter);
            d->engine.OnDrawingToScreen = [](const TQMVRealPoint& p, QPoint& s, QObject*) {
                s = QPoint(RoundClipped(p.X), RoundClipped(p.Y));
            };
        }
        batch.engine.BeginBatch();
        std::size_t run = 0;     // points since the last flush
        std::size_t longest = 0; // of such runs
        // Most items keep to a few rows, as a plan's lines do at its scale:
        // a batch of items reaching across the bands is painted on one thread.
        for (int item = 0; item < 400; ++item) {
            std::vector<TQMVRealPoint> pts;
            QPoint at(rnd(w), rnd(h));
            // One item in twenty may leave its rows and jump off the canvas. The rest drift
            // sideways and change rows slowly, so most of them touch few bands.
            const bool far = item % 20 == 0; // a short item with points anywhere
            const int count = 2 + rnd(far ? 60 : 1000);
            for (int i = 0; i < count; ++i) {
                const int kind = rnd(30);
                if (far && kind < 3)
                    at = QPoint(rnd(3 * w) - w, rnd(3 * h) - h);
                else if (far && kind == 3)
                    at = QPoint(rnd(200001) - 100000, rnd(200001) - 100000);
                else if (kind < 6)
                    at += QPoint(rnd(61) - 30, rnd(7) - 3);
                else
                    at += QPoint(rnd(7) - 3, rnd(6) == 0 ? rnd(3) - 1 : 0);
                pts.push_back({double(at.x()), double(at.y())});
            }
            const bool area = item % 3 == 0;
            // Counts the points actually sent, as an area is cut to its first 40 points further
            // down.
            run += area ? std::min<std::size_t>(pts.size(), 40) : pts.size();
            longest = std::max(longest, run);
            const TColor colour = TColor(rnd(0x1000000));
            const int style = rnd(3) == 0 ? rnd(5) : 0;
            // Dashed lines stay at width 0 or 1 except in scene 4, the one scene that may hold
            // wide dashes.
            const int width = style == 0 || scene == 4 ? rnd(4) : rnd(2);
            const int fill = rnd(12);
            const bool white = rnd(5) == 0;
            // now and then something the batch must put down first
            const int between = item % 200 > 196 ? rnd(2) : 2;
            // A symbol or single line forces out what the batch holds, so the count of waiting
            // points starts again. This can happen only in the last three of each 200 items, which
            // leaves long runs between.
            if (between < 2)
                run = 0;
            const bool labelled = item % 3 == 1 || rnd(8) == 0;
            // All random numbers are drawn before this loop, so both engines receive the same
            // item. Drawing one inside it would give them different pictures.
            for (Drawn* d : {&one, &batch}) {
                TQMVDirtDrawEngine& e = d->engine;
                e.SetLineColor(colour);
                e.SetLineWidth(width);
                e.SetLineStyle(style);
                e.SetFillStyle(fill);
                if (area)
                    e.Polygon(pts.data(), std::int32_t(std::min<std::size_t>(pts.size(), 40)), white);
                else
                    e.PolyLine(pts.data(), std::int32_t(pts.size()));
                if (labelled)
                    e.PrintElevation(pts[pts.size() / 2], QStringLiteral("%1.5").arg(item));
                if (between == 0)
                    e.PointAt(pts.back());
                else if (between == 1) {
                    // LineTo starts from the current point, so MoveTo has to set it first.
                    e.MoveTo(pts.front());
                    e.LineTo(pts.back());
                }
            }
        }
        batch.engine.EndBatch();
        // Shows that at least one run was long enough for painting in bands. Shorter runs would
        // let the test pass without trying the threads.
        QVERIFY(longest > 55000); // enough to be painted in bands
        one.painter.end();
        batch.painter.end();
        QVERIFY2(one.img == batch.img, qPrintable(QStringLiteral("scene %1").arg(scene)));
    }
}

void TestQMVDirtDrawEngine::wideDashesInABatchGiveThePixelsOfOneByOne()
{
    // Qt strokes a wide dash that ends where it began as closed or open by
    // what the painter stroked wide before it: a wide solid line near the
    // top, enough thin lines over the whole canvas for bands, then dotted
    // lines low down whose first dash turns back onto its start.
    std::uint32_t seed = 99;
    const auto rnd = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(n));
    };
    Canvas one(300, 1000), batch(300, 1000);
    batch.engine.BeginBatch();
    // Sends the same line to both canvases. Just the second one has a batch open, so it holds the
    // line while the first paints at once.
    const auto draw = [&](int width, int style, const std::vector<TQMVRealPoint>& pts) {
        for (Canvas* c : {&one, &batch}) {
            c->engine.SetLineColor(style == 0 ? 0x008000 : 0x0000FF);
            c->engine.SetLineWidth(width);
            c->engine.SetLineStyle(style);
            c->engine.PolyLine(pts.data(), std::int32_t(pts.size()));
        }
    };
    draw(2, 0, {{10, 5}, {290, 6}, {150, 8}});
    // 60 lines of 1000 points make 60000, above the 55000 that the previous test takes as enough
    // for bands.
    for (int line = 0; line < 60; ++line) {
        std::vector<TQMVRealPoint> pts;
        for (int i = 0; i < 1000; ++i)
            pts.push_back({i * 0.3, double(line * 16 + rnd(3))});
        draw(1, 0, pts);
    }
    for (int line = 0; line < 10; ++line) {
        const double x = 100 + 10 * line, y = 600 + 35 * line;
        // The path goes 3 pixels left, 1 back, then 2 more to its start before it leaves for good,
        // so a dash can end exactly where it began. Seen from the top, these lines lie far from
        // the wide solid line whose effect on them is tested.
        draw(3, 2, {{x, y}, {x - 3, y}, {x - 2, y}, {x, y}, {x - 60, y - 12}});
    }
    // Painting each band with a fresh painter would lose what the wide line at the top left behind
    // in the stroker, and the dots could then be closed differently.
    batch.engine.EndBatch();
    QVERIFY(one.img == batch.img);
}

void TestQMVDirtDrawEngine::aWindowOnTheGridShowsThePartOfTheWholeGrid()
{
    // The cell names cut by the edges of a small canvas are drawn as far as
    // they show; those beyond are left out without changing a pixel.
    const auto grid = [](Canvas& c, QPoint shift) {
        TQMVDirtDrawEngine& e = c.engine;
        // The shift is subtracted after rounding, so it moves the grid by whole pixels and cannot
        // change how a coordinate rounds.
        e.OnDeskewGridPoint = [shift](const TQMVRealPoint& d, QPoint& s, QObject*) {
            s = QPoint(RoundClipped(d.X), RoundClipped(d.Y)) - shift;
        };
        e.SetGridColor(0x000000);
        e.SetGridSize(23);
        // 560 / 23 gives 24 and one more makes 25 columns. 430 / 23 gives 18 and one more makes 19
        // rows. These are the numbers of names below, and the whole grid, ending at 578 and 441,
        // fits the large canvas.
        e.SetCalculationExtent({560, 430});
        e.SetCalculationOrigin({3, 4});
        e.SetProjectOrigin({3, 4});
        e.SetGridNumX(25);
        e.SetGridNumY(19);
        QCOMPARE(e.DrawGrid(1), 0);
    };
    Canvas whole(600, 460);
    grid(whole, {0, 0});
    for (const QPoint shift : {QPoint(37, 41), QPoint(250, 9), QPoint(401, 290), QPoint(-30, 120)}) {
        Canvas part(170, 130);
        grid(part, shift);
        QImage expected(part.img.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter p(&expected);
        // Copies the window from the whole picture. For the shift with x = -30 the source begins
        // left of the image, and the strip without a source stays white as filled.
        p.drawImage(QPoint(0, 0), whole.img, QRect(shift, part.img.size()));
        p.end();
        QVERIFY2(part.img == expected, qPrintable(QStringLiteral("at %1, %2").arg(shift.x()).arg(shift.y())));
    }
}

void TestQMVDirtDrawEngine::anOwnerConvertingManyGetsEachLineInOneCallAndThePixelsOfOneByOne()
{
    Canvas one(120, 90), many(120, 90);
    for (Canvas* c : {&one, &many}) {
        c->engine.SetBitmapWidth(700);
        c->engine.SetBitmapHeight(500);
        c->engine.SetCanvasWidth(120);
        c->engine.SetCanvasHeight(90);
        c->engine.SetMaxZoom(6);
        // A zoom of 3.7 with fractional origins makes nearly every point need rounding, so two
        // conversions that round differently would be told apart.
        c->engine.SetZoom(3.7);
        c->engine.SetOrigin(TQMVRealPoint{13.3, 7.1});
        c->engine.SetPan(QPoint(2, -3));
        c->throughView();
    }
    int single = 0, calls = 0, points = 0;
    // Stays assigned to show which event wins: with the event for many points present, this one
    // must not be called for lines and areas.
    many.engine.OnDrawingToScreen = [&](const TQMVRealPoint& d, QPoint& s, QObject*) {
        ++single;
        s = many.engine.BMPtoPBox(d);
    };
    many.engine.OnDrawingToScreenMany = [&](const TQMVRealPoint* d, QPoint* s, std::int32_t n, QObject* sender) {
        ++calls;
        points += n;
        // With a wrong sender the points stay unconverted and the final comparison of images
        // fails.
        if (sender == &many.engine)
            many.engine.BMPtoPBox(d, s, n);
    };
    // halves of a pixel, a point far outside and a closed wide outline
    const std::vector<TQMVRealPoint> line{{14.15, 8.95}, {200.5, 90.3}, {1e12, 40}, {320.2, 300.75}, {15, 290}};
    const std::vector<TQMVRealPoint> area{{60, 60}, {400, 80}, {380, 310}, {90, 280}};
    for (Canvas* c : {&one, &many}) {
        TQMVDirtDrawEngine& e = c->engine;
        e.PolyLine(line.data(), std::int32_t(line.size()));
        e.SetLineWidth(2);
        e.SetFillStyle(4);
        e.Polygon(area.data(), std::int32_t(area.size()), false);
        // The same holds inside a batch: the line is converted with one call, whether it is
        // painted at once or held.
        e.BeginBatch();
        e.SetLineColor(0x008000);
        e.SetLineWidth(1);
        e.PolyLine(area.data(), std::int32_t(area.size()));
        e.EndBatch();
    }
    QCOMPARE(single, 0);
    // One call each for the line, the area and the line in the batch.
    QCOMPARE(calls, 3);
    // 5 + 4 + 4 = 13 points. Closing the area's outline must not convert its first point a second
    // time.
    QCOMPARE(points, int(line.size() + 2 * area.size()));
    // Two blank images would be equal too, so a fair amount of ink is required first.
    QVERIFY(inked(one.img).size() > 200);
    QCOMPARE(many.img, one.img);
}

#include "tst_QMVDirtDrawEngine.moc"
