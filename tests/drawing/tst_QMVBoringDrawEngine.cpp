/*
 * Checks the section and locator drawing pixel by pixel. A test builds a small surface, hands its
 * address and a few callbacks to an engine, paints into an off-screen image and then looks for
 * exact colours at positions worked out by hand. The arithmetic rests on the plot taking the
 * middle 80% of the image each way, so 400 x 200 gives a 320 x 160 plot from (40, 20), with
 * elevations scaled over the grid's recorded minimum and maximum. Surfaces must therefore be
 * filled, and their range recorded, before anything is drawn. The last two tests replace the
 * hand-written surface with a calculated project and with strata from a boring.
 */
#include "drawing/QMVBoringDrawEngine.h"

#include "document/CalcGridSizing.h"
#include "document/ProjectFile.h"
#include "document/dm_Dirt.h"
#include "geometry/QMVBoundsArray.h"
#include "geometry/QMVGridArrayBase.h"
#include "geometry/QMVViewArray.h"
#include "SoilTables.h"
#include "platform/core/Fakes.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Engine colours are given as TColor, with red in the low byte, while QImage::pixel returns alpha,
// red, green, blue. The two ends swap, so 0x00C0C0 is read back as 0xFFC0C000, and an RGB32 image
// reports alpha as FF.
constexpr QRgb White = 0xFFFFFFFFu;
constexpr QRgb Black = 0xFF000000u;
constexpr QRgb Red = 0xFFFF0000u;   // TColor 0x0000FF
constexpr QRgb Green = 0xFF008000u; // TColor 0x008000
constexpr QRgb Blue = 0xFF0000FFu;  // TColor 0xFF0000
constexpr QRgb Sand = 0xFFC0C000u;  // TColor 0x00C0C0

// A surface model written node by node.
class Grid : public TQMVBaseGridArray {
public:
    // The node counts are set before the allocation that uses them, and nodes are written only
    // after it.
    Grid(int cols, int rows)
    {
        setNumCols(cols);
        setNumRows(rows);
        setGridFactor(1.0);
        AllocateViewArray();
    }
    // GridPoints[0] holds the existing surface and [1] the proposed one. The recorded elevation
    // range is left alone here; fill() takes care of it.
    void set(int c, int r, double existing, double proposed)
    {
        NodeRef(c, r).GridPoints[0].Elevation = existing;
        NodeRef(c, r).GridPoints[1].Elevation = proposed;
        SetNodeInBounds(c, r, true);
    }
    // Writes both surfaces and records the range over the two together, which is what the
    // section's vertical scale is worked out from. A test wanting another scale must override the
    // range after this call, as it would be overwritten here.
    void fill(const std::function<double(int c, int r)>& existing, const std::function<double(int c, int r)>& proposed)
    {
        // Starting far outside real elevations lets the first node replace both. A grid without
        // nodes would keep this reversed range.
        double lo = 1e300, hi = -1e300;
        for (int c = 0; c < NumCols(); ++c)
            for (int r = 0; r < NumRows(); ++r) {
                set(c, r, existing(c, r), proposed(c, r));
                lo = std::min({lo, existing(c, r), proposed(c, r)});
                hi = std::max({hi, existing(c, r), proposed(c, r)});
            }
        setMinimumElevation(lo);
        setMaximumElevation(hi);
    }
};

// The canvas of a test. It starts out magenta, a colour none of the drawings uses, so a magenta
// pixel left afterwards is one the engine did not paint.
struct Image {
    QImage img;
    explicit Image(int w = 400, int h = 200) : img(w, h, QImage::Format_RGB32) { img.fill(Qt::magenta); }
    // A pixel of the colour within one pixel of (x, y).
    bool near(int x, int y, QRgb colour) const
    {
        // Searches the 3 x 3 block around the point, which absorbs rounding of half pixels and the
        // width of a pen. Positions off the image are skipped, so a point on the border can be
        // asked for.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (img.valid(x + dx, y + dy) && img.pixel(x + dx, y + dy) == colour)
                    return true;
        return false;
    }
    // Counts exact matches, so blended edge pixels of text or smoothed lines are not included.
    int count(QRgb colour) const
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == colour;
        return n;
    }
};

// Grid lines every 5 nodes, drawing units equal to nodes.
void FiveNodesASquare(TQMVXSectionDrawEngine& e, Grid& grid)
{
    // The engine gets a pointer to the grid, so callers declare the grid before the engine and it
    // outlives it.
    e.setCalcArray(&grid);
    e.setCalcPerGrid(5);
    // Whole squares: a grid of 20 x 10 nodes becomes 4 columns and 2 rows.
    e.setNumCols(grid.NumCols() / 5);
    e.setNumRows(grid.NumRows() / 5);
    e.setExistingColor(0x008000);
    e.setProposedColor(0x0000FF);
    // Takes a grid line to drawing units. With the callback below it turns a chosen line into a
    // node: column 3 becomes x = 15.0, which is node column 15.
    e.OnColRowToXY = [](std::int32_t c, std::int32_t r, double& x, double& y, double&, double&, QObject*) {
        x = c * 5.0;
        y = r * 5.0;
    };
    // The answer is in nodes, not in grid lines, and is cut towards zero.
    e.OnXYtoColRow = [](double x, double y, std::int32_t& c, std::int32_t& r, QObject*) {
        c = static_cast<std::int32_t>(x);
        r = static_cast<std::int32_t>(y);
    };
}

// A topsoil region set over columns 0 to 9 of every row, 2 deep.
struct LeftHalf : TQMVBoundsArray {
    // Loads one region through the same call a project's sources go through, in a coordinate
    // system where one unit is one node. The point conversion and the factor are set before the
    // load.
    explicit LeftHalf(TRegionType type) : TQMVBoundsArray(type)
    {
        OnMakeRXYReal = [](const TQMVRealPoint& p, RXYCoord& rxy, void*) { rxy = RXYCoord{p.X, p.Y}; };
        setAdjFactor(1.0);
        TBoundsLoadSettings settings;
        settings.TicPerGrid = 1.0;
        settings.ProjectWidth = 20;
        settings.ProjectHeight = 10;
        TAreaPolySource region;
        region.Object_No = 1;
        region.Type = type;
        region.Depth = 2;
        // The corners lie half a node outside the covered nodes, so no node falls on an edge:
        // column 9 is inside the side at 9.5 and column 10 is outside it.
        region.Points = {{-0.5, -0.5}, {9.5, -0.5}, {9.5, 10.5}, {-0.5, 10.5}};
        LoadFromSources(settings, std::vector{region});
    }
};

// The host whose grid size comes from the window's sizing.
class Host : public gv::FakeDocumentHost {
public:
    // Replaceable because the sizing that answers it needs the document, and the document needs
    // this host first. Until it is replaced the size is 0.
    std::function<double()> tic = [] { return 0.0; };
    double gridSizeTic() const override { return tic(); }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. The tests share no members, so each builds its own engine and images.
class TestQMVBoringDrawEngine : public QObject {
    Q_OBJECT

private slots:
    void locationNames_data()
    {
        // Column names are base 26 numbers with A as the digit zero, unlike a spreadsheet's, where
        // AA follows Z. Column 26 is 1 x 26 + 0, giving BA, and 676 is 26 x 26, giving BAA.
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("cad");
        QTest::addColumn<QString>("name");
        QTest::newRow("first") << 0 << 0 << false << "A1";
        QTest::newRow("Z10") << 25 << 9 << false << "Z10";
        QTest::newRow("BA1") << 26 << 0 << false << "BA1";
        QTest::newRow("BB1") << 27 << 0 << false << "BB1";
        QTest::newRow("past two letters") << 676 << 0 << false << "BAA1";
        QTest::newRow("CAD counts from the bottom") << 0 << 0 << true << "A12";
        QTest::newRow("CAD last row") << 1 << 11 << true << "B1";
    }
    void locationNames()
    {
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(bool, cad);
        // The number of rows matters only to the CAD cases, which count from the far end: with 12
        // rows, row 0 is named 12 and row 11 is named 1.
        TQMVXSectionDrawEngine e;
        e.setNumRows(12);
        e.setCADScaling(cad);
        QTEST(e.MakeLocation(col, row), "name");
    }

    void strataSwatchStaysInsideItsRectangle()
    {
        Image im(50, 30);
        im.img.fill(Qt::white);
        QPainter g(&im.img);
        // Fill style 0 paints the rectangle solid. It must cover exactly 800 pixels, so the pen of
        // 3 may not widen it: x = 40 and y = 20 are the first positions outside.
        TQMVBoringDrawEngine::PaintStrata(QRect(0, 0, 40, 20), g, 0x0000FF, 0, 3);
        g.end();
        QCOMPARE(im.count(Red), 40 * 20);
        QCOMPARE(im.img.pixel(40, 10), White);
        QCOMPARE(im.img.pixel(10, 20), White);

        // Outline only: the pen of 3 about the rectangle (1, 1)-(38, 18).
        im.img.fill(Qt::white);
        // The painter was ended above because begin() fails on one that is still active.
        g.begin(&im.img);
        TQMVBoringDrawEngine::PaintStrata(QRect(0, 0, 40, 20), g, 0x0000FF, 1, 3);
        g.end();
        QCOMPARE(im.img.pixel(0, 0), Red);
        QCOMPARE(im.img.pixel(39, 19), Red);
        // A pen of 3 centred on x = 1 covers 0 to 2, so 2 is the last coloured pixel and 3 the
        // first of the empty inside.
        QCOMPARE(im.img.pixel(2, 10), Red);
        QCOMPARE(im.img.pixel(3, 10), White);
        QCOMPARE(im.img.pixel(20, 10), White);
        QCOMPARE(im.img.pixel(40, 19), White);
    }

    void rowSectionDrawsBothProfilesAtTheirElevations()
    {
        // 20 x 10 nodes: the proposed ground at 110 on the left, 105 on the right.
        Grid grid(20, 10);
        // The range is 100 to 110 over 160 pixels. The proposed 110 falls on the plot's top at y =
        // 20, 105 on 180 - 5 x 16 = 100 and the existing 100 on its foot at 180.
        grid.fill([](int, int) { return 100.0; }, [](int c, int) { return c < 10 ? 110.0 : 105.0; });
        TQMVXSectionDrawEngine e;
        FiveNodesASquare(e, grid);
        e.setRow(1);
        Image im;
        QPainter g(&im.img);
        e.DrawHorizontal(g, im.img.rect());
        g.end();
        QCOMPARE(e.CalcRow(), 5);
        // Plot 320 x 160 from (40, 20); 16 pixels a node, 16 per elevation unit.
        for (int c : {2, 5, 8}) {
            QVERIFY2(im.near(40 + 16 * c, 20, Red), qPrintable(QString::number(c)));
            QVERIFY(im.near(40 + 16 * c, 180, Green));
            QVERIFY(!im.near(40 + 16 * c, 100, Red));
        }
        // The columns looked at stay away from the step between nodes 9 and 10, where the proposed
        // line drops from one level to the other.
        for (int c : {12, 15, 18}) {
            QVERIFY(im.near(40 + 16 * c, 100, Red));
            QVERIFY(im.near(40 + 16 * c, 180, Green));
        }
        QVERIFY(im.count(0xFFFF00FFu) == 0); // the whole rectangle was cleared
    }

    void columnSectionRunsRightToLeftAndIsCentred()
    {
        Grid grid(20, 10);
        // The section drawn has nothing above 109, yet the scale still reaches 110 because the
        // range belongs to the whole grid. That keeps 16 pixels a unit, with the proposed 105 at y
        // = 100.
        grid.fill([](int, int r) { return 100.0 + r; }, [](int c, int) { return c < 10 ? 110.0 : 105.0; });
        TQMVXSectionDrawEngine e;
        FiveNodesASquare(e, grid);
        e.setCol(3); // calculation column 15: proposed at 105
        Image im;
        QPainter g(&im.img);
        e.DrawVertical(g, im.img.rect());
        g.end();
        QCOMPARE(e.CalcCol(), 15);
        // Ten rows on a plot made for twenty columns: 80 pixels in from the
        // right, row 0 at x = 280 and each row 16 pixels further left.
        for (int r : {0, 4, 9}) {
            // The existing ground climbs one unit a row, so row 9 at 109 is found at x = 280 - 144
            // = 136 and y = 180 - 144 = 36.
            QVERIFY(im.near(280 - 16 * r, 100, Red));
            QVERIFY(im.near(280 - 16 * r, 180 - 16 * r, Green));
        }
    }

    void flatSiteGetsAScaleAroundItsElevation()
    {
        Grid grid(20, 10);
        // Equal minimum and maximum leave no height to divide the plot by, so the scale has to be
        // widened before elevations can be turned into pixels.
        grid.fill([](int, int) { return 100.0; }, [](int, int) { return 100.0; });
        TQMVXSectionDrawEngine e;
        FiveNodesASquare(e, grid);
        Image im;
        QPainter g(&im.img);
        e.DrawHorizontal(g, im.img.rect());
        g.end();
        // 99 to 101 over the plot: the ground runs across its middle.
        for (int c : {2, 10, 18})
            QVERIFY(im.near(40 + 16 * c, 100, Green));
        const auto [lo, hi] = SectionElevationRange(100.0, 100.0);
        QCOMPARE(lo, 99.0);
        QCOMPARE(hi, 101.0);
        QVERIFY(SectionElevationRange(5000.0, 5000.0).second - 5000.0 > 1.0); // millimetres get more room
        // A range that has some height, even half a unit, is passed through unchanged.
        QCOMPARE(SectionElevationRange(99.5, 100.0), std::make_pair(99.5, 100.0));
    }

    void topsoilRegionsShiftTheirProfilesWhenAsked()
    {
        Grid grid(20, 10);
        grid.fill([](int, int) { return 106.0; }, [](int, int) { return 110.0; });
        // Must follow fill(), which recorded 106 as the minimum. With 100 to 110 the proposed 110
        // is at y = 20 and the existing 106 at 180 - 6 x 16 = 84.
        grid.setMinimumElevation(100); // 16 pixels a unit from y 180 up
        LeftHalf respread(rt_TopsoilSpread), strip(rt_TopsoilStrip);
        // Checks the region set itself first, so that a wrong profile further down cannot be
        // blamed on a region that failed to load.
        QVERIFY(respread.InCalculation(3, 3));
        QVERIFY(!respread.InCalculation(15, 3));
        TQMVXSectionDrawEngine e;
        FiveNodesASquare(e, grid);
        e.setRespreadArray(&respread);
        e.setStripArray(&strip);
        e.setRow(1);
        // Every call paints a fresh image, so no line of the plain drawing can be mistaken for one
        // of the shifted drawing.
        auto draw = [&] {
            Image im;
            QPainter g(&im.img);
            e.DrawHorizontal(g, im.img.rect());
            return im;
        };
        // Node columns 5 and 15, one on either side of the regions' edge at 9.5.
        const int inside = 40 + 16 * 5, outside = 40 + 16 * 15;
        // Off: both profiles are the surfaces themselves.
        const Image plain = draw();
        QVERIFY(plain.near(inside, 20, Red));
        QVERIFY(plain.near(inside, 84, Green));
        // On: 2 units (32 pixels) lower inside the regions only.
        e.setBeforeRespread(true);
        // Inside, the proposed ground goes from 110 to 108, y = 20 + 32 = 52, and the existing
        // from 106 to 104, y = 84 + 32 = 116.
        e.setAfterStrip(true);
        const Image shifted = draw();
        QVERIFY(shifted.near(inside, 52, Red));
        QVERIFY(!shifted.near(inside, 20, Red));
        QVERIFY(shifted.near(inside, 116, Green));
        QVERIFY(!shifted.near(inside, 84, Green));
        QVERIFY(shifted.near(outside, 20, Red));
        QVERIFY(shifted.near(outside, 84, Green));
    }

    // On a narrow section the left side label would cover the elevation
    // scale's middle label: it stands right of the scale's labels, clear of
    // the plot, or is left out where there is no room for it.
    void sideLabelKeepsClearOfTheScale_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("alongRow");
        QTest::addColumn<bool>("labelled");
        QTest::newRow("row, as on an 800 x 600 window") << QSize(660, 150) << true << true;
        QTest::newRow("column, as on an 800 x 600 window") << QSize(660, 150) << false << true;
        QTest::newRow("row, wide") << QSize(1240, 250) << true << true;
        QTest::newRow("column, wide") << QSize(1240, 250) << false << true;
        QTest::newRow("row, no room") << QSize(400, 150) << true << false;
    }
    void sideLabelKeepsClearOfTheScale()
    {
        QFETCH(QSize, size);
        QFETCH(bool, alongRow);
        QFETCH(bool, labelled);
        Grid grid(20, 10);
        // Both surfaces climb from 99 at column 0 to 105 at column 19, which gives the scale three
        // different labels.
        grid.fill([](int c, int) { return 99.0 + 6.0 * c / 19; }, [](int c, int) { return 99.0 + 6.0 * c / 19; });
        TQMVXSectionDrawEngine e;
        FiveNodesASquare(e, grid);
        Image im(size.width(), size.height());
        QPainter g(&im.img);
        QFont font = g.font();
        // The font is fixed in pixels and set before drawing, since the bands below are worked out
        // from the height of this same font.
        font.setPixelSize(12);
        g.setFont(font);
        if (alongRow)
            e.DrawHorizontal(g, im.img.rect());
        else
            e.DrawVertical(g, im.img.rect());
        const int th = QFontMetrics(font).height();
        g.end();
        // For 660 x 150 the plot starts at x = 66 and runs from y = 15 to 135, with the middle
        // label at 75.
        const int left = int(std::lround(0.1 * size.width()));
        const int top = int(std::lround(0.1 * size.height()));
        const int bottom = top + int(std::lround(0.8 * size.height()));
        // The bands the scale's three labels stand in.
        const auto band = [&](int y, int tick) { return y >= tick - th / 2 - 1 && y <= tick - th / 2 + th + 1; };
        const auto inBand = [&](int y) { return band(y, top) || band(y, bottom) || band(y, (top + bottom) / 2); };
        int labelsRight = -1, sideLeft = size.width(), sideRight = -1;
        // Sorts the ink left of the plot by height. Rows level with the top or bottom label give
        // the scale's right edge, and rows outside all three bands give the side label's extent.
        // Ink level with the middle label is credited to neither, because the side label can cross
        // that band too.
        for (int y = 0; y < size.height(); ++y)
            for (int x = left / 8 + 6; x < left; ++x) {
                if (im.img.pixel(x, y) == White)
                    continue;
                if (band(y, top) || band(y, bottom)) {
                    labelsRight = std::max(labelsRight, x);
                } else if (!inBand(y)) {
                    sideLeft = std::min(sideLeft, x);
                    sideRight = std::max(sideRight, x);
                }
            }
        QVERIFY(labelsRight > left / 8 + 6);
        // sideRight is still -1 if no ink was found outside the bands, which is how a label left
        // out is recognised.
        QCOMPARE(sideRight >= 0, labelled);
        if (!labelled)
            return;
        QVERIFY2(sideLeft > labelsRight, qPrintable(QStringLiteral("the side label from x %1, the scale's labels to %2")
                                                        .arg(sideLeft)
                                                        .arg(labelsRight)));
        // Its whole height stands before the plot.
        QVERIFY2(sideRight - sideLeft >= th - 6, qPrintable(QStringLiteral("the side label from x %1 to %2").arg(sideLeft).arg(sideRight)));
    }

    void scaleLabelDecimalsFollowTheRange_data()
    {
        QTest::addColumn<double>("range");
        QTest::addColumn<int>("decimals");
        // The middle label stands half the range above the lowest, which shows why the decimals
        // are needed: 0.25 takes two, 2.5 takes one and 6 takes none.
        QTest::newRow("half a unit") << 0.5 << 2;
        QTest::newRow("five units") << 5.0 << 1;
        QTest::newRow("twelve units") << 12.0 << 0;
    }
    void scaleLabelDecimalsFollowTheRange()
    {
        QFETCH(double, range);
        QTEST(TQMVXSectionDrawEngine::ScaleDecimals(range), "decimals");
    }

    void drawingIsNotReentered()
    {
        Grid grid(20, 10);
        grid.fill([](int, int) { return 100.0; }, [](int, int) { return 101.0; });
        TQMVXSectionDrawEngine e;
        FiveNodesASquare(e, grid);
        e.setGridSizeTic(5);
        Image inner;
        // This handler runs while DrawControl is still at work. The nested call must return before
        // it even clears its rectangle, so all 80000 pixels of the inner image stay magenta.
        e.OnDrawBoundary = [&](QObject*) {
            QPainter g(&inner.img);
            e.DrawHorizontal(g, inner.img.rect());
        };
        Image locator(200, 120);
        QPainter g(&locator.img);
        e.DrawControl(g, locator.img.rect());
        g.end();
        QCOMPARE(inner.count(0xFFFF00FFu), 400 * 200); // untouched
        // Once done, it draws again.
        QPainter g2(&inner.img);
        // The block has to be lifted when DrawControl ends. The same call on the same image now
        // clears the whole rectangle, leaving no magenta.
        e.DrawHorizontal(g2, inner.img.rect());
        g2.end();
        QCOMPARE(inner.count(0xFFFF00FFu), 0);
    }

    // Covers the locator's layout, the click that picks a grid line, coordinates far out of range
    // and a project without rows, all on one engine whose settings carry over from step to step.
    void locatorLaysOutItsSquaresAndFindsGridLines()
    {
        TQMVXSectionDrawEngine e;
        e.setNumCols(10);
        e.setNumRows(5);
        e.setGridSizeTic(100);
        e.setGridColor(0x808080);
        e.setCol(2);
        e.setRow(1);
        int boundaryRequests = 0;
        // The outline is handed over from inside the callback, in drawing units. The engine puts
        // it on the locator's scale: 250 units x 0.2 + 4 = 54.
        e.OnDrawBoundary = [&](QObject*) {
            ++boundaryRequests;
            TQMVRealPoint pts[] = {{0, 0}, {250, 250}};
            e.TakeoffDrawRegion(1, 0, 0xFF0000, 1, 0, zrpsCross, 1, nullptr, false, pts, 2, false, nullptr);
        };
        // A margin of 4 on each side leaves 200 x 100 pixels for 10 x 5 squares, so a square is 20
        // pixels, or 0.2 pixels for each of its 100 units.
        Image im(208, 108);
        QPainter g(&im.img);
        e.DrawControl(g, im.img.rect());
        g.end();
        QCOMPARE(boundaryRequests, 1);
        QCOMPARE(e.LocatorGridSize(), 20.0);
        QCOMPARE(e.LocatorOrigin(), QPoint(4, 4));
        QVERIFY(im.near(4 + 40, 60, Black));  // column line 2
        QVERIFY(im.near(150, 4 + 20, Black)); // row line 1
        // The region's diagonal, 0.2 pixels a drawing unit: (4, 4) to (54, 54).
        QVERIFY(im.count(Blue) > 40);
        // The far end is checked from both sides: blue just before (54, 54) and none beyond it.
        QVERIFY(im.near(52, 52, Blue));
        QVERIFY(!im.near(60, 60, Blue));

        struct Click {
            int x, y, col, row;
        };
        for (const Click& c : {Click{0, 0, 0, 0}, Click{300, 200, 10, 5}, Click{4 + 12, 4 + 12, 1, 1},
                               Click{4 + 30, 4 + 70, 2, 4}}) {
            // Neither -1 is a possible answer, so a click that left its outputs unwritten would
            // show.
            std::int32_t col = -1, row = -1;
            e.TextClick(c.x, c.y, col, row);
            QCOMPARE(col, c.col);
            QCOMPARE(row, c.row);
        }

        // Far-off lines and outlines are clipped, not overflowed.
        e.setCol(std::numeric_limits<std::int32_t>::max());
        // The extremes of the integer type: multiplying either by the size of a square goes beyond
        // what a 32-bit pixel position can hold.
        e.setRow(std::numeric_limits<std::int32_t>::min());
        e.OnDrawBoundary = [&](QObject*) {
            ++boundaryRequests;
            TQMVRealPoint pts[] = {{1e300, -1e300}, {-1e300, 1e300}};
            e.TakeoffDrawRegion(1, 0, 0xFF0000, 1, 0, zrpsCross, 1, nullptr, false, pts, 2, false, nullptr);
        };
        g.begin(&im.img);
        e.DrawControl(g, im.img.rect());
        g.end();
        // The count going from 1 to 2 shows that the second drawing got as far as the boundary and
        // came back.
        QCOMPARE(boundaryRequests, 2);

        // Without rows there is no square to scale by. The locator is still cleared to white over
        // its whole area, but the boundary is not asked for.
        e.setNumRows(0);
        boundaryRequests = 0;
        im.img.fill(Qt::magenta);
        g.begin(&im.img);
        e.DrawControl(g, im.img.rect());
        g.end();
        QCOMPARE(boundaryRequests, 0);
        QCOMPARE(im.count(White), 208 * 108);
    }

    // A region's outline on the locator is closed, as on the plan: the
    // boundary shows its last edge, back to its first corner.
    void locatorClosesARegionsOutline()
    {
        TQMVXSectionDrawEngine e;
        e.setNumCols(10);
        e.setNumRows(5);
        e.setGridSizeTic(100);
        e.setGridColor(0x808080);
        // At -10 and -5 the black current lines would fall outside the image, so they cannot cover
        // a blue edge.
        e.setCol(-10); // the current lines off the grid
        e.setRow(-5);
        // 0.2 pixels a drawing unit from (4, 4): corners at (34, 34), (114, 34), (114, 74) and (34, 74).
        TQMVRealPoint pts[] = {{150, 150}, {550, 150}, {550, 350}, {150, 350}};
        e.OnDrawBoundary = [&](QObject*) {
            // Four corners are passed, without repeating the first, so the edge from (34, 74) back
            // to (34, 34) has to come from the engine. The corners lie half way between grid
            // lines, such as x = 34 between 24 and 44, which keeps the edges clear of the grid.
            e.TakeoffDrawRegion(1, 0, 0xFF0000, 1, 0, zrpsCross, 1, nullptr, false, pts, 4, false, nullptr);
        };
        Image im(208, 108);
        QPainter g(&im.img);
        e.DrawControl(g, im.img.rect());
        g.end();
        QVERIFY(im.near(74, 34, Blue));  // the first edge
        QVERIFY(im.near(114, 54, Blue)); // the second
        QVERIFY(im.near(74, 74, Blue));  // the third
        QVERIFY(im.near(34, 50, Blue));  // the closing edge
    }

    // The locator's square names never run into each other: a crowded
    // locator draws them smaller, a very crowded one leaves them out.
    void locatorNamesFitTheirSquares_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("named"); // 0 left out, 1 smaller, 2 in the given font
        // The squares of the three cases come to about 97, 20 and 5 pixels, against a given font
        // of 13.
        QTest::newRow("a few large squares") << 4 << 3 << QSize(400, 300) << 2;
        QTest::newRow("crowded") << 30 << 20 << QSize(600, 400) << 1;
        QTest::newRow("too crowded to name") << 80 << 60 << QSize(400, 300) << 0;
    }
    void locatorNamesFitTheirSquares()
    {
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(QSize, size);
        QFETCH(int, named);
        TQMVXSectionDrawEngine e;
        e.setNumCols(cols);
        e.setNumRows(rows);
        e.setGridSizeTic(100);
        // Grid lines in red and names alike count as ink, so the lines are left out by position
        // below and not by colour.
        e.setGridColor(0x0000FF);
        e.setCol(-cols); // the current lines off the grid, out of the count below
        e.setRow(-rows);
        Image im(size.width(), size.height());
        QPainter g(&im.img);
        QFont given = g.font();
        given.setPixelSize(13);
        g.setFont(given);
        e.DrawControl(g, im.img.rect());
        g.end();
        const double square = e.LocatorGridSize();
        // Asks for the font the names were drawn in, starting from the same given font. An empty
        // result means that the names are left out.
        const std::optional<QFont> font = e.LocatorNameFont(given);
        QCOMPARE(font.has_value(), named > 0);
        // Ink inside the squares, off the grid's lines, is the names'.
        const QPoint o = e.LocatorOrigin();
        const auto px = [](double v) { return int(std::nearbyint(v)); }; // halves to even, as drawn
        // Squares need not be whole pixels, so each line is rounded from its own multiple and not
        // stepped from the last. At 19.6 the lines fall at 0, 20, 39 and 59.
        QSet<int> lineX, lineY;
        for (int c = 0; c <= cols; ++c)
            lineX.insert(o.x() + px(c * square));
        for (int r = 0; r <= rows; ++r)
            lineY.insert(o.y() + px(r * square));
        int ink = 0;
        for (int y = o.y(); y < o.y() + px(rows * square); ++y)
            for (int x = o.x(); x < o.x() + px(cols * square); ++x)
                ink += !lineX.contains(x) && !lineY.contains(y) && im.img.pixel(x, y) != White;
        // Compares the picture with LocatorNameFont's answer: names must be painted exactly when a
        // font is offered.
        QCOMPARE(ink > 0, named > 0);
        if (!font)
            return;
        // QFontInfo reports the font really in use, which can differ from the one requested.
        QCOMPARE(QFontInfo(*font).pixelSize() == 13, named == 2);
        const QFontMetrics m(*font);
        QVERIFY(m.height() <= square);
        // Letters differ in width, so the last name is not necessarily the widest, and all of them
        // are measured. Two pixels of each square must stay free.
        for (int c = 0; c < cols; ++c)
            for (int r = 0; r < rows; ++r)
                QVERIFY2(m.horizontalAdvance(e.MakeLocation(c, r)) <= square - 2, qPrintable(e.MakeLocation(c, r)));
    }

    // Takes a project from its file to a calculated surface and then draws both sections through
    // its middle. The steps depend on each other: the file is read, its extents found and the grid
    // size settled before regions and areas are loaded and the grid is created.
    void calculatedProjectShowsItsGroundInProfile()
    {
        Host host;
        gv::FakeUserInterface ui;
        gv::FakeBusyDialog busy(&ui);
        gv::FakeMessageSink messages;
        TdmDirt doc(host, ui, busy, messages);
        TCalcGridSizing sizing(doc);
        // Connected before Initialize(), so from then on the document is answered by the sizing
        // and not by the default of 0.
        host.tic = [&] { return sizing.GridSizeTic(); };
        doc.Initialize();
        const QString file = QFINDTESTDATA("data/calc/level_fill.ewd");
        // QFINDTESTDATA returns an empty string if the file is not found; stopping here keeps that
        // apart from a failure to read the project.
        QVERIFY(!file.isEmpty());
        doc.SetFileName(file.toStdString());
        TProjectFile project(doc);
        QVERIFY(project.OpenFile(false));
        QVERIFY(sizing.FindProjectExtents());
        sizing.setInhibitGridMessage(true);
        // A grid size stored in the project is selected and computed; otherwise one is chosen
        // automatically.
        if (doc.GridSize() > 0) {
            sizing.SelectGridSizeButton(doc.GridSize());
            sizing.ComputeGridSize();
        } else {
            QVERIFY(sizing.SetAutoGridSize(true));
        }
        doc.LoadRegions();
        doc.LoadAreas();
        // The calculating state is held only while the grid is created and is dropped before the
        // result is used.
        doc.SetCalculating(true);
        doc.createGrid(doc.HeaderInfo()->CalcRes);
        doc.SetCalculating(false);
        TQMVCalcArray& calc = *doc.CalcArray();
        QVERIFY(calc.Allocated());

        // Existing ground at 100 and proposed at 102 inside the boundary.
        TQMVXSectionDrawEngine e;
        e.setCalcArray(&calc);
        e.setCalcPerGrid(calc.CalcPerGrid());
        e.setNumCols(doc.HeaderInfo()->NumCols);
        e.setNumRows(doc.HeaderInfo()->NumRows);
        e.setExistingColor(0x008000);
        e.setProposedColor(0x0000FF);
        // The engine counts in grid lines and the calculated array in nodes, so lines are
        // multiplied on the way in. On the way back the node numbers are what the engine wants, so
        // nothing is divided.
        const std::int32_t per = calc.CalcPerGrid();
        e.OnColRowToXY = [&](std::int32_t c, std::int32_t r, double& x, double& y, double&, double&, QObject*) {
            calc.ColRowToXY(c * per, r * per, x, y);
        };
        e.OnXYtoColRow = [&](double x, double y, std::int32_t& c, std::int32_t& r, QObject*) {
            calc.XYtoColRow(x, y, c, r);
        };
        e.setRow(e.NumRows() / 2);
        e.setCol(e.NumCols() / 2);
        // These two fix the pixels expected below: 2 units over 240 pixels put 102 at y = 30 and
        // 100 at y = 270.
        QCOMPARE(calc.MinimumElevation(), 100.0);
        QCOMPARE(calc.MaximumElevation(), 102.0);
        for (bool alongRow : {true, false}) {
            Image im(500, 300);
            QPainter g(&im.img);
            if (alongRow)
                e.DrawHorizontal(g, im.img.rect());
            else
                e.DrawVertical(g, im.img.rect());
            g.end();
            // Plot 400 x 240 from (50, 30): the proposed line on top, the
            // existing line at the bottom, at the middle of the section.
            const int cols = calc.NumCols(), rows = calc.NumRows();
            // One step serves both directions and is set by the longer one, so the shorter section
            // fills only part of the plot.
            const double step = 400.0 / std::max(cols, rows);
            const int mid = alongRow ? cols / 2 : rows / 2;
            // Half the unused width, which centres the shorter section; the longer one gets 0.
            // With 20 columns and 10 rows the step would be 20 and the column section would move
            // in by 10 x 20 / 2 = 100.
            const int offset = alongRow ? std::max(0, int(std::nearbyint((rows - cols) * step / 2)))
                                        : std::max(0, int(std::nearbyint((cols - rows) * step / 2)));
            // A row section is measured from the plot's left edge at 50, a column section back
            // from its right edge at 450.
            const int x = alongRow ? int(std::nearbyint(mid * step)) + 50 + offset
                                   : 450 - int(std::nearbyint(mid * step)) - offset;
            QVERIFY2(im.near(x, 30, Red), alongRow ? "row" : "column");
            QVERIFY(im.near(x, 270, Green));
        }
    }

    // Runs the whole chain from a boring log to painted layers: the analysis supplies the strata,
    // the strata are calculated against the surface, and the engine joins them with the material
    // styles and the boring's position.
    void boringSectionPaintsStrataUnderTheGroundAndTheCutLine()
    {
        gvtest::SoilTables soil;
        gv::FakeUserInterface ui;
        TQMVBoringLog analysis;
        analysis.UserInterface = &ui;
        soil.Bind(analysis);
        TQMVStrataArray strata;
        soil.Bind(strata);
        strata.UserInterface = &ui;
        strata.setGridFactor(1.0);
        strata.setUnits(1);
        strata.setSquareSize(27.0);
        strata.setCalcPerGrid(5);
        const std::int32_t sand = soil.AddMaterial("Sand");
        const std::int32_t clay = soil.AddMaterial("Clay");
        soil.AddBoring({10, 10}, 100.0, gvtest::SoilTables::Log(100.0, {{sand, 2}, {clay, 4}}));

        // Their styles: sand solid, clay solid blue.
        gv::Dataset styles{"tblMaterial"};
        styles.addIntegerField("Material_Id");
        styles.addIntegerField("Color");
        styles.addIntegerField("LineWidth");
        styles.addIntegerField("Fill");
        styles.open();
        // The rows are keyed by the numbers AddMaterial returned, which is how a layer finds its
        // colour. Fill 0 is the solid style, so single pixels inside a layer can be compared
        // exactly.
        for (auto [id, colour] : {std::pair{sand, 0x00C0C0}, std::pair{clay, 0xFF0000}}) {
            styles.append();
            styles.fieldByName("Material_Id").setAsInteger(id);
            styles.fieldByName("Color").setAsInteger(colour);
            styles.fieldByName("LineWidth").setAsInteger(1);
            styles.fieldByName("Fill").setAsInteger(0);
            styles.post();
        }

        TQMVGridArray surface;
        surface.setNumCols(40);
        surface.setNumRows(30);
        surface.setGridFactor(1.0);
        surface.AllocateViewArray();
        // Reports every point as inside, so the whole 40 x 30 surface takes part. The strata are
        // given the same answer further down.
        surface.OnInCalculation = [](const TXYPoint&, bool& isOut, void*) { isOut = false; };
        surface.InitializeArray();
        // Makes both surfaces flat and records their range by hand, so the scale changes along
        // with the levels.
        auto level = [&](double existing, double proposed) {
            for (int c = 0; c < 40; ++c)
                for (int r = 0; r < 30; ++r) {
                    // The first flag after the elevation picks the surface: false writes the
                    // existing one, true the proposed one.
                    surface.setPoint(c, r, 0, 0, existing, false, false);
                    surface.setPoint(c, r, 0, 0, proposed, true, false);
                }
            surface.setMinimumElevation(std::min(existing, proposed));
            surface.setMaximumElevation(std::max(existing, proposed));
        };
        level(100, 97);
        // The strata take their topsoil layer from this analysis, so it has to run before
        // CalcStrata().
        QVERIFY(analysis.Execute());
        strata.CalcArray = &surface;
        strata.OnInCalculation = surface.OnInCalculation;
        strata.setTopsoilStrata(analysis.TopsoilStrata());
        strata.setCalcRes(2);
        strata.CalcStrata();
        QCOMPARE(strata.StrataCount(), 2);

        TQMVBoringDrawEngine e;
        e.setCalcArray(&surface);
        e.setCalcPerGrid(5);
        // 8 x 6 squares of 5 nodes match the surface's 40 x 30 nodes.
        e.setNumCols(8);
        e.setNumRows(6);
        e.setStrataArray(&strata);
        e.setStrataTable(&soil.strata);
        e.setMaterialTable(&styles);
        e.setBoringTable(&soil.borings);

        // Plot 320 x 160 from (40, 20), bottom 96.7, 160 / 3.3 pixels a unit:
        // ground at y 20, sand to 117, clay beyond the plot's foot at 180,
        // the cut line at 97 (y 165), the boring's column 10 at x 120.
        for (bool alongRow : {true, false}) {
            Image im;
            QPainter g(&im.img);
            if (alongRow)
                e.DrawHorizontal(g, im.img.rect());
            else
                e.DrawVertical(g, im.img.rect());
            g.end();
            // Both sections use 320 / 40 = 8 pixels a node. The 30 rows fill 240 of the 320 pixels
            // and are moved in by 40, so row 0 is at x = 320 and row 5 at 280.
            const int x = alongRow ? 40 + 8 * 25 : 320 - 8 * 5; // a column, a row away from the boring
            // y = 60 lies between the ground at 20 and the foot of the sand at 117, and y = 150
            // between there and the plot's foot at 180.
            QCOMPARE(im.img.pixel(x, 60), Sand);
            QCOMPARE(im.img.pixel(x, 150), Blue);
            QVERIFY(im.near(x, 165, Red));
            // The clay goes deeper than the plot shows; below the foot it must be cut off and
            // leave the margin white.
            QCOMPARE(im.img.pixel(x, 190), White);
            QVERIFY(im.near(alongRow ? 120 : 320 - 80, 100, Black)); // the boring's position
        }

        // Proposed above the ground: the cut line lies on the ground.
        level(100, 103);
        Image im;
        QPainter g(&im.img);
        e.DrawHorizontalColRow(g, im.img.rect(), 10, 10);
        g.end();
        // The scale now runs from 99.7 to 103, so the ground at 100 falls on y = 165 and the
        // proposed 103 on y = 20. Red at the first and not at the second shows that the line
        // follows the lower of the two surfaces.
        QVERIFY(im.near(240, 165, Red));
        QVERIFY(!im.near(240, 20, Red));
    }
};

// Supplies main() with the application object that fonts and painting need. The generated source
// is included after it because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestQMVBoringDrawEngine)
#include "tst_QMVBoringDrawEngine.moc"
