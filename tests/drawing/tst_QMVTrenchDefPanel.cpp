/*
 * Checks the flood fill, the trench drawing engine and the trench definition panel by their
 * visible results. The fill and sketch tests paint into in-memory images and probe pixels at
 * positions worked out by hand from the margins and the scale. The panel tests run on one shared
 * dataset record: they post a known starting state, let the panel change it, read the fields back
 * and cancel the edit. A fake user interface records message boxes, so no test waits for a user.
 */
#include "drawing/QMVFloodFill.h"
#include "drawing/QMVTrenchDefPanel.h"
#include "platform/core/Fakes.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/UiServices.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QtTest>

#include <functional>

namespace {

// QImage::pixel reports Format_RGB32 pixels with an alpha of 0xFF, so each constant carries it
// too; without it no comparison would match.
constexpr QRgb White = 0xFFFFFFFFu;
constexpr QRgb Black = 0xFF000000u;
constexpr QRgb Grey = 0xFF808080u;
constexpr QRgb Ochre = 0xFFAA8005u;
constexpr QRgb PipeRed = 0xFF800000u;

// A 200 x 200 canvas with an engine bound to it. The engine is given the address of img, so img is
// declared first and outlives it, and a copied Sketch would still refer to the first one's image.
// Rise unit 1 means rise and run share a unit, so their plain ratio is the slope.
struct Sketch {
    QImage img{200, 200, QImage::Format_RGB32};
    TQMVTrenchDrawEngine eng;
    Sketch()
    {
        img.fill(Qt::red); // Draw must clear it
        eng.setCanvas(&img);
        eng.setCanvasWidth(200);
        eng.setCanvasHeight(200);
        eng.setRiseUnits(1);
    }
    QRgb at(int x, int y) const { return img.pixel(x, y); }
    // Counts exact colour matches, both edges of r included, by adding each comparison as 0 or 1.
    // The rectangle has to lie inside the image, because QImage::pixel has no meaningful result
    // outside it.
    int count(QRgb colour, const QRect& r) const
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += img.pixel(x, y) == colour;
        return n;
    }
    // A pixel of the colour within one pixel of (x, y): a 2-pixel pen covers
    // one side of its line or the other.
    bool near(int x, int y, QRgb colour) const { return count(colour, QRect(x - 1, y - 1, 3, 3)) > 0; }
};

} // namespace

// The test functions share the record in trench_, so one that leaves an edit open can affect the
// next. Those that change fields through the panel therefore end with cancel().
class TestQMVTrenchDefPanel : public QObject {
    Q_OBJECT

    gv::FakeUserInterface ui_;
    gv::Dataset trench_{"tblTrench"};
    // Takes the address of trench_, so it must stay declared after it.
    gv::DataSource ds_{&trench_};

    // Posts the given values with both slope fields at zero, so a panel attached afterwards starts
    // from a stored record in Browse state. Fields not named here keep what they held.
    void setRecord(int type, double pipe, double side, double width)
    {
        // A failed check returns from its test before the closing cancel(), which leaves the
        // dataset in Edit. Dropping that edit here keeps one failure from spreading to later
        // tests.
        if (trench_.state() != gv::DatasetState::Browse)
            trench_.cancel();
        trench_.edit();
        trench_.fieldByName("Trench_Type").setAsInteger(type);
        trench_.fieldByName("Pipe_Diameter").setAsFloat(pipe);
        trench_.fieldByName("Side_Bed").setAsFloat(side);
        trench_.fieldByName("Width").setAsFloat(width);
        trench_.fieldByName("Slope_Wall_Rise").setAsFloat(0);
        trench_.fieldByName("Slope_Wall_Run").setAsFloat(0);
        trench_.post();
    }
    // Reads the current record, including edits not yet posted, which is how the rule tests see
    // the panel's changes before they cancel them.
    double value(const char* name) { return trench_.fieldByName(name).asFloat(); }

private slots:
    // Runs once before all tests. The fields are defined before open(), and the single record
    // appended here is the one that every panel test edits.
    void initTestCase()
    {
        gv::setUserInterface(&ui_);
        trench_.addIntegerField("Trench_No");
        trench_.addIntegerField("Trench_Type");
        trench_.addStringField("Trench_Name", 40);
        trench_.addIntegerField("LineColor");
        trench_.addIntegerField("LineStyle");
        trench_.addIntegerField("LineWidth");
        for (const char* f : {"Slope_Wall_Rise", "Slope_Wall_Run", "Width", "Max_Vert_Wall", "Pipe_Diameter",
                              "Bottom_Bed", "Side_Bed", "Top_Bed", "Lining_Depth"})
            trench_.addFloatField(f);
        trench_.addBooleanField("Lined");
        trench_.addStringField("Note", 1024);
        trench_.open();
        trench_.append();
        trench_.fieldByName("Trench_No").setAsInteger(1);
        trench_.fieldByName("Trench_Type").setAsInteger(0);
        trench_.post();
    }
    // The fake is a member of this object, so it is unhooked before it is destroyed.
    void cleanupTestCase() { gv::setUserInterface(nullptr); }
    // Runs before each test function and each data row, so slopeCheck can expect an exact number
    // of boxes.
    void init() { ui_.boxes.clear(); }

    // ---- flood fill

    void floodFillStaysInsideItsSurface()
    {
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            p.setPen(Qt::black);
            p.drawRect(10, 10, 20, 20); // a closed ring from 10 to 30
        }
        // The ring covers rows and columns 10 and 30, so the enclosed surface runs from 11 to 29.
        // The two corner pixels show that it is filled to its edges, the ring pixel and (5, 5)
        // that nothing leaks out.
        QVERIFY(gv::floodFillSurface(img, QPoint(20, 20), QBrush(Qt::blue)));
        QCOMPARE(img.pixel(11, 11), 0xFF0000FFu);
        QCOMPARE(img.pixel(29, 29), 0xFF0000FFu);
        QCOMPARE(img.pixel(10, 20), Black);
        QCOMPARE(img.pixel(5, 5), White);
        // Columns run from 0 to 39, so 40 is the first one past the right edge. A start point
        // outside the image gives false.
        QVERIFY(!gv::floodFillSurface(img, QPoint(40, 5), QBrush(Qt::blue)));
        QVERIFY(!gv::floodFillSurface(img, QPoint(-1, 5), QBrush(Qt::blue)));
    }

    void floodFillTakesAWholeLargeImageSpanBySpan()
    {
        // A single-pixel recursion would need millions of frames here.
        QImage img(2000, 2000, QImage::Format_RGB32);
        img.fill(Qt::white);
        // Starting in the top right corner makes the first span grow leftwards over the whole row.
        // One span of 2000 pixels for each of the 2000 rows means that no row is split up.
        const auto spans = gv::surfaceSpans(img, QPoint(1999, 0));
        QCOMPARE(int(spans.size()), 2000);
        for (const QRect& s : spans)
            QCOMPARE(s.width(), 2000);
    }

    // Black columns stand at odd x from 1 to 19, with their single gap alternately at the bottom
    // and at the top: x = 1 is open at y = 9, x = 3 at y = 0. The fill must go down column 0, up
    // column 2 and so on, entering column 20 at the top, so reaching (20, 9) proves the whole
    // path.
    void floodFillFollowsAWindingCorridor()
    {
        // A comb: the surface turns back on itself column after column.
        QImage img(21, 10, QImage::Format_RGB32);
        img.fill(Qt::white);
        for (int x = 1; x < 21; x += 2)
            for (int y = 0; y < 10; ++y)
                if ((x / 2) % 2 == 0 ? y < 9 : y > 0)
                    img.setPixel(x, y, Black);
        gv::floodFillSurface(img, QPoint(0, 0), QBrush(Qt::blue));
        QCOMPARE(img.pixel(20, 0), 0xFF0000FFu);
        QCOMPARE(img.pixel(20, 9), 0xFF0000FFu);
    }

    // ---- trench sketch

    void sketchDrawsNothingWithoutItsValues_data()
    {
        // Type 0 needs both rise and run, types 1 and 2 need a width, and type 3 draws nothing
        // even with all three values set.
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("rise");
        QTest::addColumn<double>("run");
        QTest::addColumn<double>("width");
        QTest::newRow("V, rise 0") << 0 << 0.0 << 1.0 << 0.0;
        QTest::newRow("V, run 0") << 0 << 1.0 << 0.0 << 0.0;
        QTest::newRow("flat, width 0") << 1 << 1.0 << 1.0 << 0.0;
        QTest::newRow("pipe, width 0") << 2 << 1.0 << 1.0 << 0.0;
        QTest::newRow("type 3") << 3 << 1.0 << 1.0 << 10.0;
    }
    void sketchDrawsNothingWithoutItsValues()
    {
        QFETCH(int, type);
        QFETCH(double, rise);
        QFETCH(double, run);
        QFETCH(double, width);
        Sketch s;
        s.eng.setTrenchType(type);
        s.eng.setWallRise(rise);
        s.eng.setWallRun(run);
        s.eng.setWidth(width);
        s.eng.Draw();
        QVERIFY(!s.eng.Drawn());
        // Every pixel being white, not the red the canvas started with, shows that the canvas is
        // cleared even when no trench is drawn.
        QCOMPARE(s.count(White, s.img.rect()), 200 * 200);
    }

    // At 1:1 the half width of 90 also gives a depth of 90, centred on the canvas: the top is at y
    // = 55 and the apex at y = 145. At 10:1 the height is the limit: 180 down needs only 18
    // across, hence x = 82 and 118 at the top.
    void vBottomFitsTheWidthOrTheHeight()
    {
        Sketch s;
        s.eng.setWallRise(1);
        s.eng.setWallRun(1);
        s.eng.Draw();
        QVERIFY(s.eng.Drawn());
        // Margins of 10; half of the usable 180 across and down from the apex.
        QVERIFY(s.near(100, 145, Black));
        QVERIFY(s.near(10, 55, Black));
        QVERIFY(s.near(190, 55, Black));
        QVERIFY(s.near(55, 100, Black));
        QVERIFY(!s.near(100, 100, Black));

        // Steep walls take the whole usable height.
        s.eng.setWallRise(10);
        s.eng.Draw();
        QVERIFY(s.near(100, 190, Black));
        QVERIFY(s.near(82, 10, Black));
        QVERIFY(s.near(118, 10, Black));
        // This point lay on the left wall of the first drawing, so it also shows that a second
        // Draw removes the previous picture.
        QVERIFY(!s.near(55, 100, Black));
    }

    // Each row is a slope of 1 once the units are settled: 1000 mm over 1 m, 2.5 over 2.5, and 12
    // in over 1 ft. All three must therefore give the same picture.
    void flatBottomOf45DegreesInEveryRiseUnit_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<double>("rise");
        QTest::addColumn<double>("run");
        QTest::newRow("mm over m") << 0 << 1000.0 << 1.0;
        QTest::newRow("same unit") << 1 << 2.5 << 2.5;
        QTest::newRow("in over ft") << 2 << 12.0 << 1.0;
    }
    // The bottom takes 60 of the 180 usable pixels, which leaves 60 on each side. Walls at 45
    // degrees use that up exactly and end on the margins at x = 10 and 190, so there is no room
    // for ground lines.
    void flatBottomOf45DegreesInEveryRiseUnit()
    {
        QFETCH(int, units);
        QFETCH(double, rise);
        QFETCH(double, run);
        Sketch s;
        s.eng.setTrenchType(1);
        s.eng.setRiseUnits(units);
        s.eng.setWallRise(rise);
        s.eng.setWallRun(run);
        s.eng.setWidth(3);
        s.eng.Draw();
        QVERIFY(s.eng.Drawn());
        // Walls of 60 across and 60 up from feet at (70, 130) and (130, 130).
        QVERIFY(s.near(10, 70, Black));
        QVERIFY(s.near(40, 100, Black));
        QVERIFY(s.near(100, 130, Black));
        QVERIFY(s.near(160, 100, Black));
        QVERIFY(s.near(190, 70, Black));
        QCOMPARE(s.count(Grey, s.img.rect()), 0); // no ground beside walls this wide
    }

    // With a slope of 2 the walls run from the feet at x = 70 and 130 out to x = 40 and 160 at y =
    // 70. The ground fills the rest up to the margins, and x = 25 and 175 are the middles of those
    // two stretches.
    void flatBottomWithSteepWallsShowsTheGround()
    {
        Sketch s;
        s.eng.setTrenchType(1);
        s.eng.setWallRise(2);
        s.eng.setWallRun(1);
        s.eng.setWidth(3);
        s.eng.Draw();
        // 30 across and 60 up; grey ground out to the margins.
        QVERIFY(s.near(25, 70, Grey));
        QVERIFY(s.near(175, 70, Grey));
        QVERIFY(s.near(55, 100, Black));
        QVERIFY(s.near(100, 130, Black));
    }

    // The 24 units of width become 60 pixels, which sets the scale of 2.5. The pipe is then 30
    // pixels wide with 15 of bedding on either side, filling the width, and stands 10 pixels above
    // the floor, so it spans about y = 150 to 180.
    void pipeTrenchWithVerticalWallsHatchesTheSoilAround()
    {
        Sketch s;
        s.eng.setTrenchType(2);
        s.eng.setWidth(24);
        s.eng.setWallMax(48);
        s.eng.setPipeDia(12);
        s.eng.setBedSide(6);
        s.eng.setBedBottom(4);
        s.eng.setBedTop(4);
        s.eng.Draw();
        QVERIFY(s.eng.Drawn());
        // 2.5 pixels a unit: walls 60 apart, 120 high, standing on y = 190.
        const int left = 100 - 30, right = 100 + 30, top = 190 - 120;
        QVERIFY(s.near(left, 130, Black));
        QVERIFY(s.near(right, 130, Black));
        QVERIFY(s.near(100, 190, Black));
        QVERIFY(s.count(PipeRed, QRect(85, 145, 30, 40)) > 0);
        // This strip lies between the left wall at x = 70 and the pipe's edge at x = 85, where
        // only side bedding can be.
        QVERIFY(s.count(Grey, QRect(left + 3, 150, 10, 30)) > 0); // bedding hatch
        // Soil all around the trench, none inside it.
        QVERIFY(s.count(Ochre, QRect(0, 0, 200, top - 2)) > 200);
        QVERIFY(s.count(Ochre, QRect(0, top, left - 2, 100)) > 100);
        QVERIFY(s.count(Ochre, QRect(right + 3, top, 200 - right - 3, 100)) > 100);
        // The rectangle ends at y = 131, above the bedding, which at this scale starts 50 pixels
        // over the floor at y = 140. It is inset by 2 pixels to keep clear of the pen.
        QCOMPARE(s.count(Ochre, QRect(left + 2, top + 2, right - left - 4, 60)), 0);
    }

    // The hatching is the reverse of the vertical case: with sloped walls the soil colour fills
    // the opening and the trench itself, and the ground outside stays blank. The blank areas stop
    // about 6 pixels short of the walls at x = 70 and 130, so pen width cannot upset the zero
    // counts.
    void pipeTrenchWithSlopedWallsHatchesOnlyTheSlopes()
    {
        Sketch s;
        s.eng.setTrenchType(2);
        s.eng.setWidth(24);
        s.eng.setWallMax(24);
        s.eng.setPipeDia(12);
        s.eng.setWallRise(1);
        s.eng.setWallRun(1);
        s.eng.Draw();
        // Walls 60 high up to y = 130, slopes of 60 across and up to y = 70.
        QVERIFY(s.near(40, 70, Black) || s.near(40, 70, Ochre));
        QVERIFY(s.near(55, 115, Black));
        QVERIFY(s.count(Ochre, QRect(60, 80, 80, 40)) > 50);
        // The excavation above the bedding is soil too; the ground beside the
        // trench is not.
        QVERIFY(s.count(Ochre, QRect(75, 140, 50, 40)) > 50);
        QCOMPARE(s.count(Ochre, QRect(0, 140, 65, 60)), 0);
        QCOMPARE(s.count(Ochre, QRect(136, 140, 64, 60)), 0);
        QCOMPARE(s.count(Ochre, QRect(0, 0, 200, 60)), 0);
    }

    // Giving the width its usual 60 pixels would mean 6 pixels a unit and a wall of 600. The
    // height limit decides instead: 0.75 of 200 is 150 pixels for 100 units, and the width shrinks
    // with it to 15 pixels, from about x = 93 to 107.
    void deepPipeTrenchIsScaledToThreeQuartersOfTheHeight()
    {
        Sketch s;
        s.eng.setTrenchType(2);
        s.eng.setWidth(10);
        s.eng.setWallMax(100);
        s.eng.Draw();
        // 1.5 pixels a unit: a wall of 150 from y = 190 up to 40, 15 wide.
        QVERIFY(s.near(93, 45, Black));
        QVERIFY(s.near(93, 185, Black));
        QVERIFY(!s.near(93, 30, Black));
        QVERIFY(s.near(107, 100, Black));
    }

    void pipeTrenchWithoutAWallHeightStaysOnTheCanvas()
    {
        Sketch s;
        // Assigning to img keeps the object at the same address, so the pointer given to the
        // engine stays valid. The engine holds the canvas size separately, so the new height has
        // to be set as well.
        s.img = QImage(200, 100, QImage::Format_RGB32);
        s.eng.setCanvasHeight(100);
        s.eng.setTrenchType(2);
        s.eng.setWidth(10);
        s.eng.Draw();
        QVERIFY(s.eng.Drawn());
        // The default wall (0.9 of the width) is cut to 0.75 of the height.
        QVERIFY(s.near(70, 30, Black));
        // The two probes bracket the top of the left wall: it reaches y = 30 but stops below y =
        // 15.
        QVERIFY(!s.near(70, 15, Black));
    }

    // The values are chosen so that a quotient leaves the range of a double: 1e300 / 1e-300
    // becomes infinite and 1e-300 / 1e300 becomes 0. Each row must still produce a drawing.
    void absurdValuesStayOnTheCanvas_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("big");
        QTest::addColumn<double>("small");
        QTest::newRow("V") << 0 << 1e300 << 1e-300;
        QTest::newRow("V flat") << 0 << 1e-300 << 1e300;
        QTest::newRow("flat") << 1 << 1e300 << 1e-300;
        QTest::newRow("pipe") << 2 << 1e300 << 1e-300;
        QTest::newRow("pipe thin") << 2 << 1e-300 << 1e300;
    }
    void absurdValuesStayOnTheCanvas()
    {
        QFETCH(int, type);
        QFETCH(double, big);
        QFETCH(double, small);
        Sketch s;
        s.eng.setTrenchType(type);
        s.eng.setWallRise(big);
        s.eng.setWallRun(small);
        s.eng.setWidth(big);
        s.eng.setWallMax(small);
        s.eng.setPipeDia(big);
        s.eng.setBedBottom(big);
        s.eng.setBedTop(big);
        s.eng.setBedSide(big);
        s.eng.Draw();
        QVERIFY(s.eng.Drawn());
        // A cleared canvas with nothing on it would be all white, so a lower count means that some
        // of the drawing landed on it.
        QVERIFY(s.count(White, s.img.rect()) < 200 * 200);
    }

    // ---- panel

    void typeShowsItsEditors_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("shown");
        const QStringList common = {"Name", "Line Color", "Line Width", "Line Style", "Sloped Wall Rise",
                                    "Sloped Wall Run", "Notes"};
        QTest::newRow("V bottom") << 0 << common;
        QTest::newRow("flat bottom") << 1 << (common + QStringList{"Trench Width"});
        QTest::newRow("pipe") << 2
                              << (common + QStringList{"Trench Width", "Max. Vertical Wall", "Pipe Diameter",
                                                       "Bottom Bedding", "Side Bedding", "Top Bedding"});
    }
    // The panel is never shown, so isVisible() would be false for every child; isHidden() tells
    // which ones were hidden explicitly. Labels are matched to editors through their buddy, and
    // both must be hidden or shown together. The last character, the colon, is cut off before the
    // names are compared as sets, so layout order does not matter.
    void typeShowsItsEditors()
    {
        QFETCH(int, type);
        QFETCH(QStringList, shown);
        setRecord(type, 0, 0, 0);
        TQMVTrenchDefPanel panel;
        panel.setDataSource(&ds_);
        panel.ChangeType();
        QCOMPARE(panel.TrenchType(), type);
        QStringList visible;
        for (QWidget* w : panel.widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) {
                QCOMPARE(l->isHidden(), l->buddy()->isHidden());
                if (!l->isHidden())
                    visible << l->text().chopped(1);
            }
        }
        QCOMPARE(QSet<QString>(visible.begin(), visible.end()), QSet<QString>(shown.begin(), shown.end()));
        QVERIFY(panel.LinedBox()->isHidden());
        QVERIFY(!panel.TypeGroup()->isHidden());
    }

    // setTrenchType writes straight into the record, which stays unposted until the closing
    // cancel() restores type 0. The number of redraws is left open; there only has to be one.
    void choosingATypeRedrawsAndShowsItsEditors()
    {
        setRecord(0, 0, 0, 0);
        TQMVTrenchDefPanel panel;
        panel.setDataSource(&ds_);
        int draws = 0;
        panel.OnDrawTrench = [&](QObject*) { ++draws; };
        panel.setTrenchType(2);
        QCOMPARE(trench_.fieldByName("Trench_Type").asInteger(), 2);
        QVERIFY(draws > 0);
        QVERIFY(!panel.PipeDiameterEdit()->isHidden());
        QCOMPARE(panel.BottomBedLabel()->text(), QStringLiteral("Bottom Bedding:"));
        trench_.cancel();
    }

    // Leaving pipe or side bedding sets the width to pipe + 2 x side: 12 + 2 x 6 = 24. Without
    // side bedding the width only grows to fit the pipe: 18 raises 12, while 10 leaves it. Leaving
    // the width adjusts the others: 10 below a pipe of 12 cuts the pipe to 10 and the bedding to
    // 0, otherwise the side becomes (20 - 12) / 2 = 4. For a flat bottom nothing changes.
    void widthRules_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("left");
        QTest::addColumn<double>("pipe");
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("newPipe");
        QTest::addColumn<double>("newSide");
        QTest::addColumn<double>("newWidth");
        QTest::newRow("pipe, side bedding") << 2 << "pipe" << 12.0 << 6.0 << 10.0 << 12.0 << 6.0 << 24.0;
        QTest::newRow("side, side bedding") << 2 << "side" << 12.0 << 6.0 << 10.0 << 12.0 << 6.0 << 24.0;
        QTest::newRow("pipe wider, no bedding") << 2 << "pipe" << 18.0 << 0.0 << 12.0 << 18.0 << 0.0 << 18.0;
        QTest::newRow("pipe narrower, no bedding") << 2 << "pipe" << 10.0 << 0.0 << 12.0 << 10.0 << 0.0 << 12.0;
        QTest::newRow("width below the pipe") << 2 << "width" << 12.0 << 2.0 << 10.0 << 10.0 << 0.0 << 10.0;
        QTest::newRow("width below pipe and bedding") << 2 << "width" << 12.0 << 6.0 << 20.0 << 12.0 << 4.0 << 20.0;
        QTest::newRow("width above pipe and bedding") << 2 << "width" << 12.0 << 2.0 << 20.0 << 12.0 << 4.0 << 20.0;
        QTest::newRow("width, flat bottom") << 1 << "width" << 12.0 << 2.0 << 10.0 << 12.0 << 2.0 << 10.0;
    }
    // The handlers are called directly, so no focus or window is needed. Pipe and side bedding
    // share one handler, which is why their first two rows expect the same result.
    void widthRules()
    {
        QFETCH(int, type);
        QFETCH(QString, left);
        QFETCH(double, pipe);
        QFETCH(double, side);
        QFETCH(double, width);
        setRecord(type, pipe, side, width);
        TQMVTrenchDefPanel panel;
        panel.setDataSource(&ds_);
        if (left == QLatin1String("width"))
            panel.WidthLeft();
        else
            panel.PipeOrSideBedLeft();
        QTEST(value("Pipe_Diameter"), "newPipe");
        QTEST(value("Side_Bed"), "newSide");
        QTEST(value("Width"), "newWidth");
        trench_.cancel();
    }

    // Runs the same rules through real focus changes, which arrive only in an active window, hence
    // the wait. The window owns the panel, and seen is declared before the window so that the
    // callback's target outlives both.
    void leavingAnEditorAppliesItsRuleAndEnteringOneNamesIt()
    {
        setRecord(2, 12, 6, 10);
        std::vector<TQMVTrenchDefEdit> seen;
        QWidget window;
        auto* panel = new TQMVTrenchDefPanel(&window);
        panel->setColumns(2);
        panel->setDataSource(&ds_);
        window.resize(400, 500);
        panel->resize(400, 500);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Set only after the window is up, so redraws caused by attaching the data and by resizing
        // are not counted.
        panel->OnDrawTrench = [&](QObject*) { seen.push_back(panel->TrenchDefEdit()); };

        // Focus by Tab makes a line edit select its text, so typing 14 replaces the old 12 instead
        // of being added to it.
        panel->PipeDiameterEdit()->setFocus(Qt::TabFocusReason);
        QCOMPARE(panel->TrenchDefEdit(), qmv_te_PipeDiameter);
        QTest::keyClicks(panel->PipeDiameterEdit(), "14");
        // Moving on must store the typed value before the rule runs: 14 + 2 x 6 = 26. With the old
        // diameter the width would be 24.
        panel->SlopeRiseEdit()->setFocus(Qt::TabFocusReason);
        QCOMPARE(value("Pipe_Diameter"), 14.0);
        QCOMPARE(value("Width"), 26.0);
        QCOMPARE(panel->TrenchDefEdit(), qmv_te_SlopeRise);
        QVERIFY(seen.size() >= 3);
        // The last redraw must already report the newly entered editor, not the one just left.
        QCOMPARE(seen.back(), qmv_te_SlopeRise);
        trench_.cancel();
    }

    // Only a rise with a zero run is refused. Both at zero is accepted, and so is a run without a
    // rise.
    void slopeCheck_data()
    {
        QTest::addColumn<double>("rise");
        QTest::addColumn<double>("run");
        QTest::addColumn<bool>("ok");
        QTest::newRow("rise without run") << 1.0 << 0.0 << false;
        QTest::newRow("neither") << 0.0 << 0.0 << true;
        QTest::newRow("both") << 1.0 << 2.0 << true;
        QTest::newRow("run without rise") << 0.0 << 2.0 << true;
    }
    void slopeCheck()
    {
        QFETCH(double, rise);
        QFETCH(double, run);
        QFETCH(bool, ok);
        TQMVTrenchDefPanel panel;
        panel.setDataSource(&ds_);
        trench_.edit();
        trench_.fieldByName("Slope_Wall_Rise").setAsFloat(rise);
        trench_.fieldByName("Slope_Wall_Run").setAsFloat(run);
        QCOMPARE(panel.CheckTrenchDef(), ok);
        QCOMPARE(int(ui_.boxes.size()), ok ? 0 : 1);
        if (!ok)
            QCOMPARE(ui_.boxes[0].text, std::string("Slope Wall Run can not be 0 if Slope Wall Rise is not 0"));
        QCOMPARE(trench_.state(), gv::DatasetState::Edit); // the owner decides about posting
        trench_.cancel();
    }

    // Type 2 is used because it shows the pipe editors, whose place depends on the number of
    // columns: beside the slope editors with two, below the maximum wall with one. The exception
    // caption goes in before the label's colon.
    void captionsAndColumns()
    {
        setRecord(2, 0, 0, 0);
        TQMVTrenchDefPanel panel;
        panel.setDataSource(&ds_);
        panel.resize(420, 700);
        panel.setExceptionCaption(QStringLiteral(" (ft)"));
        panel.setDimensionCaption(QStringLiteral("All dimensions are in inches."));
        QCOMPARE(panel.SlopeRunLabel()->text(), QStringLiteral("Sloped Wall Run (ft):"));
        QCOMPARE(panel.DimensionsLabel()->text(), QStringLiteral("All dimensions are in inches."));

        panel.setColumns(2);
        QCOMPARE(panel.TypeGroup()->height(), 65);
        QLabel* pipe = panel.LabelOf(panel.PipeDiameterEdit());
        QLabel* rise = panel.LabelOf(panel.SlopeRiseEdit());
        QCOMPARE(pipe->y(), rise->y());
        QVERIFY(pipe->x() > rise->x());

        // The label pointers fetched above are used again, so changing the columns has to move the
        // existing labels, not recreate them.
        panel.setColumns(1);
        QCOMPARE(panel.TypeGroup()->height(), 95);
        QCOMPARE(pipe->x(), rise->x());
        QVERIFY(pipe->y() > panel.LabelOf(panel.MaxVertEdit())->y());
        QVERIFY(panel.NotesMemo()->y() > panel.TopBedEdit()->geometry().bottom());
    }
};

// The class has Q_OBJECT and lives in a .cpp file, so its moc output must be included after the
// definition.
QTEST_MAIN(TestQMVTrenchDefPanel)
#include "tst_QMVTrenchDefPanel.moc"
