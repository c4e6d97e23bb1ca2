/*
 * Draws with the pens, brushes, symbols and colour helpers into small images and compares the
 * pixels with what is expected. Most tests follow one path: a blank image is painted, the painter
 * ends, and the inked pixels are read back as a set or as run lengths. Expected pixels come from
 * addLine() for straight shapes and from hatchPattern() for hatches. The colour test changes the
 * application's palette, and the border width test depends on the screen's resolution.
 */
#include "platform/ui/QMV_Base_Paint.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QtTest>

#include <bit>
#include <functional>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// The fill is opaque white, so an untouched pixel reads 0xFFFFFFFF, the value that inked() and
// runsAlongRow() take as blank.
QImage whiteImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

// Whatever is not pure white counts as ink, so a grey pixel from smoothed edges would also show up
// as a difference.
PixelSet inked(const QImage& img)
{
    PixelSet s;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != 0xFFFFFFFFu)
                s.insert({x, y});
    return s;
}

// Pixels of a one-pixel line from p to q, q itself left out; only for
// horizontal, vertical and 45-degree lines, whose pixels are unambiguous.
void addLine(PixelSet& s, int x0, int y0, int x1, int y1)
{
    // Each step is -1, 0 or 1 per axis: from (10, 10) to (4, 16) it is -1 and +1, giving (10, 10)
    // to (5, 15). With another slope x and y would not reach the end together, and the loop would
    // run past it.
    const int dx = (x1 > x0) - (x1 < x0);
    const int dy = (y1 > y0) - (y1 < y0);
    for (int x = x0, y = y0; x != x1 || y != y1; x += dx, y += dy)
        s.insert({x, y});
}

using Symbol = void (*)(const QPoint&, int, int, QPainter&, const QPen&);

QImage drawSymbol(Symbol f, int a, int b, int width = 1)
{
    // With 41 pixels a side, the centre at (20, 20) has 20 pixels of room in each direction.
    QImage img = whiteImage(41, 41);
    QPainter p(&img);
    f(QPoint(20, 20), a, b, p, MakeGPPen(0, width, 0));
    return img;
}

// Lengths of the stretches of equal state along a row, ink or blank. The first stretch has the
// state of pixel 0, so a row that starts blank gives a blank run first; the last one ends at the
// image's edge. A fully inked row of 32 gives {32}.
std::vector<int> runsAlongRow(const QImage& img, int y)
{
    std::vector<int> runs;
    bool ink = img.pixel(0, y) != 0xFFFFFFFFu;
    int len = 0;
    for (int x = 0; x < img.width(); ++x) {
        const bool now = img.pixel(x, y) != 0xFFFFFFFFu;
        if (now == ink) {
            ++len;
        } else {
            runs.push_back(len);
            ink = now;
            len = 1;
        }
    }
    runs.push_back(len);
    return runs;
}

} // namespace

class TestQMVBasePaint : public QObject {
    Q_OBJECT
private slots:
    void symbolsStrokeTheirEndPoints();
    void triangleAndCircleStayInTheirBox();
    void lineToLeavesOutItsEndWhicheverWayItRuns();
    void lineToFromTheEndsOfTheIntRange();
    void symbolsAtTheEndsOfTheIntRangeAreLeftOut();
    void dashPatternsScaleWithTheWidth();
    void penIsFlatMiteredAndCosmeticAtWidthZero();
    void hatchPatternsTileFromTheOrigin();
    void hatchStylesFollowFillStyles();
    void hatchPatternsAreDistinctAndPercentsAreDenser();
    void whiteHatchOnTransparentBackground();
    void coloursConvertAndSystemColoursResolve();
    void borderWidthFollowsScreenResolution();
};

void TestQMVBasePaint::symbolsStrokeTheirEndPoints()
{
    const int x = 20, y = 20, a = 5;
    PixelSet cross;
    // addLine() leaves out its end, so the + 1 brings in the far tip: x runs from 15 to 25, eleven
    // pixels.
    addLine(cross, x - a, y, x + a + 1, y);
    addLine(cross, x, y - a, x, y + a + 1);
    QCOMPARE(inked(drawSymbol(GPDrawCross, a, a)), cross);

    PixelSet diag;
    addLine(diag, x - a, y - a, x + a + 1, y + a + 1);
    // The other diagonal runs leftwards, so its end lies one further down and left, at (14, 26),
    // and (15, 25) is the last pixel.
    addLine(diag, x + a, y - a, x - a - 1, y + a + 1);
    QCOMPARE(inked(drawSymbol(GPDrawX, a, a)), diag);
    QCOMPARE(inked(drawSymbol(GPDrawX, a, a, 0)), diag); // width 0 is one pixel too

    PixelSet box;
    // The sides run head to tail: each leaves out the corner where the next one starts. That
    // closes the outline with 4 * 10 = 40 pixels.
    addLine(box, x - a, y - a, x + a, y - a);
    addLine(box, x + a, y - a, x + a, y + a);
    addLine(box, x + a, y + a, x - a, y + a);
    addLine(box, x - a, y + a, x - a, y - a);
    QCOMPARE(inked(drawSymbol(GPDrawBox, a, a)), box);

    PixelSet diamond;
    addLine(diamond, x, y + a, x + a, y);
    addLine(diamond, x + a, y, x, y - a);
    addLine(diamond, x, y - a, x - a, y);
    addLine(diamond, x - a, y, x, y + a);
    QCOMPARE(inked(drawSymbol(GPDrawDiamond, a, a)), diamond);

    // a cross with different half sizes
    PixelSet wide;
    // Half sizes 6 and 2 give x from 14 to 26 and y from 18 to 22, which would show the two being
    // swapped.
    addLine(wide, x - 6, y, x + 7, y);
    addLine(wide, x, y - 2, x, y + 3);
    QCOMPARE(inked(drawSymbol(GPDrawCross, 6, 2)), wide);
}

void TestQMVBasePaint::triangleAndCircleStayInTheirBox()
{
    // Unequal half sizes again: the box spans 14 to 26 across and 16 to 24 down.
    const int a = 6, b = 4;
    for (Symbol f : {GPDrawTriangle, GPDrawCircle}) {
        const PixelSet s = inked(drawSymbol(f, a, b));
        for (const auto& [px, py] : s) {
            QVERIFY(px >= 20 - a && px <= 20 + a);
            QVERIFY(py >= 20 - b && py <= 20 + b);
        }
        // The outline must touch the top middle and, for the circle, the bottom middle too. The
        // triangle's bottom is checked by the loop over its base. An inked centre would mean the
        // shape was filled.
        QVERIFY(s.count({20, 20 - b}));
        QVERIFY(s.count({20, 20 + b}) || f == GPDrawTriangle);
        QVERIFY(!s.count({20, 20}));
    }
    // the triangle's base runs the full width; its apex is up
    const PixelSet t = inked(drawSymbol(GPDrawTriangle, a, b));
    for (int px = 20 - a; px <= 20 + a; ++px)
        QVERIFY(t.count({px, 20 + b}));
    QVERIFY(!t.count({20 - a, 20 - b}));
}

void TestQMVBasePaint::lineToLeavesOutItsEndWhicheverWayItRuns()
{
    struct Case {
        QPoint from, to;
    };
    // Each line appears in both directions, because the pixel left out has to be the end given
    // last, not the right or lower one.
    const Case straight[] = {
        {{10, 10}, {2, 10}}, {{2, 10}, {10, 10}}, {{10, 10}, {10, 3}}, {{10, 3}, {10, 10}},
        {{10, 10}, {4, 16}}, {{4, 16}, {10, 10}}, {{10, 10}, {3, 3}}, {{3, 3}, {10, 10}},
    };
    for (const Case& c : straight) {
        QImage img = whiteImage(20, 20);
        {
            // The inner block ends the painter before the image is read.
            QPainter p(&img);
            p.setPen(MakeGPPen(0, 1, 0));
            gv::drawLineTo(p, c.from, c.to);
        }
        PixelSet want;
        addLine(want, c.from.x(), c.from.y(), c.to.x(), c.to.y());
        QCOMPARE(inked(img), want);
    }
    // any slope: the first point is drawn, the last is not
    for (auto [from, to] : {std::pair{QPoint(20, 20), QPoint(10, 15)}, {QPoint(3, 18), QPoint(9, 2)},
                            {QPoint(15, 2), QPoint(2, 8)}}) {
        QImage img = whiteImage(25, 25);
        {
            QPainter p(&img);
            p.setPen(MakeGPPen(0, 1, 0));
            gv::drawLineTo(p, from, to);
        }
        const PixelSet s = inked(img);
        QVERIFY(s.count({from.x(), from.y()}));
        QVERIFY(!s.count({to.x(), to.y()}));
        // One pixel for each step along the longer axis: (20, 20) to (10, 15) spans 10 and 5, so
        // 10 pixels, the start included and the end not.
        QCOMPARE(int(s.size()), std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())));
    }
}

void TestQMVBasePaint::lineToFromTheEndsOfTheIntRange()
{
    // Pixels of points far off the canvas, as far as an int goes, each way.
    const int far = std::numeric_limits<int>::max(), near = std::numeric_limits<int>::min();
    // The distance between such points does not fit an int: from near to far it is 2^32 - 1. Each
    // line passes right across the canvas, so a whole row or column of 20 pixels must be inked.
    for (auto [from, to] : {std::pair{QPoint(far, 5), QPoint(-10, 5)}, {QPoint(5, far), QPoint(5, -10)},
                            {QPoint(near, 5), QPoint(far, 5)}, {QPoint(far, 5), QPoint(near, 5)}}) {
        QImage img = whiteImage(20, 20);
        {
            QPainter p(&img);
            p.setPen(MakeGPPen(0, 1, 0));
            gv::drawLineTo(p, from, to);
        }
        const PixelSet s = inked(img);
        QCOMPARE(int(s.size()), 20);
        // Lines along row 5 are probed at (7, 5), those along column 5 at (5, 7).
        QVERIFY(s.count(from.y() == 5 ? std::pair{7, 5} : std::pair{5, 7}));
    }
}

void TestQMVBasePaint::symbolsAtTheEndsOfTheIntRangeAreLeftOut()
{
    // With half size 3, far + 3 and near - 3 leave the int range. The symbols must then draw
    // nothing, rather than wrap round onto the canvas.
    const int far = std::numeric_limits<int>::max(), near = std::numeric_limits<int>::min();
    for (Symbol f : {Symbol(GPDrawCross), Symbol(GPDrawX), Symbol(GPDrawBox), Symbol(GPDrawCircle),
                     Symbol(GPDrawTriangle), Symbol(GPDrawDiamond)})
        for (const QPoint c : {QPoint(far, 5), QPoint(5, near), QPoint(near, far)}) {
            QImage img = whiteImage(20, 20);
            {
                QPainter p(&img);
                f(c, 3, 3, p, MakeGPPen(0, 1, 0));
            }
            QVERIFY(inked(img).empty());
        }
}

void TestQMVBasePaint::dashPatternsScaleWithTheWidth()
{
    struct Case {
        int style;
        int width;
        std::vector<int> runs; // ink, gap, ink, ... from x = 0
    };
    // Dash lengths grow with the pen: style 1 is 6 on and 2 off at width 1, and 12 on and 4 off at
    // width 2. Style 4 has a dash and two dots, 6 2 2 2 2 2, before the next dash starts.
    const std::vector<Case> cases = {
        {1, 1, {6, 2, 6, 2, 6, 2, 6, 2}},
        {2, 1, {2, 2, 2, 2, 2, 2, 2, 2}},
        {3, 1, {6, 2, 2, 2, 6, 2, 2, 2}},
        {4, 1, {6, 2, 2, 2, 2, 2, 6, 2}},
        {1, 2, {12, 4, 12, 4}},
        {4, 2, {12, 4, 4, 4, 4, 4}},
        {7, 1, {32}}, // not a dashed style: solid
    };
    for (const Case& c : cases) {
        QImage img = whiteImage(32, 6);
        {
            QPainter p(&img);
            p.setPen(MakeGPPen(0x000000, c.width, c.style));
            // The line runs on past the right edge at 32, so its own end cannot shorten a run.
            p.drawLine(0, 3, 40, 3);
        }
        const std::vector<int> runs = runsAlongRow(img, 3);
        // Compares just the runs that the case lists, as later ones may be cut by the image's
        // edge. The min() keeps the range valid when the row has fewer runs, and the comparison
        // then fails.
        std::vector<int> head(runs.begin(), runs.begin() + std::min(runs.size(), c.runs.size()));
        QVERIFY2(head == c.runs, qPrintable(QStringLiteral("style %1 width %2").arg(c.style).arg(c.width)));
    }
}

void TestQMVBasePaint::penIsFlatMiteredAndCosmeticAtWidthZero()
{
    // Red is the low byte of a TColor, so 0x0000FF is pure red.
    const QPen pen = MakeGPPen(0x0000FF, 3, 0);
    QCOMPARE(pen.color(), QColor(255, 0, 0));
    QCOMPARE(pen.widthF(), 3.0);
    QCOMPARE(pen.capStyle(), Qt::FlatCap);
    QCOMPARE(pen.joinStyle(), Qt::MiterJoin);
    QCOMPARE(pen.style(), Qt::SolidLine);
    // Zero and negative widths both give a cosmetic pen, whose width does not scale with the
    // painter.
    QVERIFY(MakeGPPen(0, 0, 1).isCosmetic());
    QVERIFY(MakeGPPen(0, -4, 0).isCosmetic());
    // QPen counts dashes in pen widths, so the same list serves any width above zero.
    QCOMPARE(MakeGPPen(0, 1, 4).dashPattern(), (QList<qreal>{6, 2, 2, 2, 2, 2}));
}

void TestQMVBasePaint::hatchPatternsTileFromTheOrigin()
{
    // The rectangle starts off the 8 x 8 grid on purpose: the pattern must line up with the
    // image's origin, not with the corner of the filled area.
    const QRect area(3, 5, 37, 29);
    for (int style = 0; style < gv::HatchStyleCount; ++style) {
        QImage img(48, 40, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            p.fillRect(area, gv::hatchBrush(style, QColor(0, 0, 255)));
        }
        const auto rows = gv::hatchPattern(style);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // The high bit is the leftmost pixel. At (11, 13) the row is 13 % 8 = 5 and the
                // mask 0x80 >> 3 = 0x10. Blank bits must leave the image transparent.
                const bool bit = area.contains(x, y) && (rows[y % 8] & (0x80 >> (x % 8)));
                const QRgb want = bit ? 0xFF0000FFu : 0u;
                if (img.pixel(x, y) != want)
                    QFAIL(qPrintable(QStringLiteral("style %1 at (%2, %3)").arg(style).arg(x).arg(y)));
            }
    }
}

// In these pairs the hatch index is the fill style less 2 up to 9, and less 1 from 10 on. Index 8,
// which that skips, is reached by 255.
void TestQMVBasePaint::hatchStylesFollowFillStyles()
{
    // the brush of a fill style paints the pattern of its hatch style
    for (auto [fill, hatch] : {std::pair{2, 0}, {9, 7}, {10, 9}, {53, 52}, {255, 8}}) {
        QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            p.fillRect(img.rect(), MakeGPHatchBrush(0x00FF00, fill, false));
        }
        const auto rows = gv::hatchPattern(hatch);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                QCOMPARE(img.pixel(x, y) != 0u, bool(rows[y % 8] & (0x80 >> (x % 8))));
    }
    // styles that name no hatch fall back to the first pattern
    QCOMPARE(gv::hatchPattern(-1), gv::hatchPattern(0));
    QCOMPARE(gv::hatchPattern(53), gv::hatchPattern(0));
}

void TestQMVBasePaint::hatchPatternsAreDistinctAndPercentsAreDenser()
{
    for (int i = 0; i < gv::HatchStyleCount; ++i) {
        // The extra parentheses keep the macro from splitting its argument at the comma inside
        // std::array<..., 8>.
        QVERIFY((gv::hatchPattern(i) != std::array<std::uint8_t, 8>{}));
        // Starting at i + 1 compares each pair once and no pattern with itself.
        for (int j = i + 1; j < gv::HatchStyleCount; ++j)
            QVERIFY2(gv::hatchPattern(i) != gv::hatchPattern(j),
                     qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
    }
    auto inkCount = [](int style) {
        int n = 0;
        for (auto r : gv::hatchPattern(style))
            n += std::popcount(r);
        return n;
    };
    const int percents[] = {5, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90};
    // The percentages belong to hatch styles 6 to 17, in this order. A tile has 64 pixels, so 5
    // percent is 3.2, rounded to 3, and 70 percent is 44.8, rounded to 45.
    for (int k = 0; k < 12; ++k)
        QCOMPARE(inkCount(6 + k), qRound(percents[k] * 64 / 100.0));
}

void TestQMVBasePaint::whiteHatchOnTransparentBackground()
{
    QImage img(8, 8, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        // The last argument asks for white and overrides the red passed in. Fill style 2 is the
        // first hatch, which inks row 0 and leaves row 1 clear.
        p.fillRect(img.rect(), MakeGPHatchBrush(0x0000FF, 2, true));
    }
    for (int x = 0; x < 8; ++x) {
        QCOMPARE(img.pixel(x, 0), 0xFFFFFFFFu); // horizontal: top row
        QCOMPARE(img.pixel(x, 1), 0u);
    }
    QImage solid(4, 4, QImage::Format_ARGB32_Premultiplied);
    // A black start shows that the white was really painted.
    solid.fill(Qt::black);
    {
        QPainter p(&solid);
        p.fillRect(solid.rect(), MakeGPSolidBrush(0x0000FF, true));
    }
    QCOMPARE(solid.pixel(1, 1), 0xFFFFFFFFu);
    QCOMPARE(MakeGPSolidBrush(0x0000FF, false).color(), QColor(255, 0, 0));
    QCOMPARE(MakeGPPointF(3, -4), QPointF(3, -4));
}

void TestQMVBasePaint::coloursConvertAndSystemColoursResolve()
{
    // The bytes run blue, green, red from the top: 0xFF, 0x80, 0x40.
    QCOMPARE(gv::toQColor(0x00FF8040), QColor(0x40, 0x80, 0xFF));
    QCOMPARE(gv::fromQColor(QColor(0x40, 0x80, 0xFF)), TColor(0x00FF8040));
    // a top byte other than 0xFF is not a system colour: the low bytes count
    QCOMPARE(gv::toQColor(0x1FFFFFFF), QColor(Qt::white));

    QPalette pal = QGuiApplication::palette();
    // Odd, nearly black colours, so that a match is unlikely to come from a default palette.
    pal.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
    pal.setColor(QPalette::Active, QPalette::Button, QColor(4, 5, 6));
    QGuiApplication::setPalette(pal);
    // A top byte of 0xFF marks a system colour and the low byte picks it: 5 is the palette's Base
    // here, 0x0F its Button.
    const TColor window = static_cast<TColor>(0xFF000005);
    const TColor buttonFace = static_cast<TColor>(0xFF00000F);
    QCOMPARE(gv::toQColor(window), QColor(1, 2, 3));
    QCOMPARE(gv::toQColor(buttonFace), QColor(4, 5, 6));
    QCOMPARE(MakeGPPen(window, 1, 0).color(), QColor(1, 2, 3));
    QCOMPARE(MakeGPSolidBrush(buttonFace, false).color(), QColor(4, 5, 6));
    // The first pattern inks its top row, so pixel (0, 0) carries the hatch colour.
    QCOMPARE(gv::hatchImage(0, gv::toQColor(window)).pixel(0, 0), qRgb(1, 2, 3));
    // an index beyond the table still gives a colour
    QVERIFY(gv::toQColor(static_cast<TColor>(0xFF0000FE)).isValid());
}

void TestQMVBasePaint::borderWidthFollowsScreenResolution()
{
    // The expected width of 4 holds at 96 dots per inch, so the test skips on a screen with
    // another value.
    const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    if (dpi != 96.0)
        QSKIP("screen is not at 96 pixels per inch");
    QCOMPARE(ScaledBorderWidth(), 4);
}

QTEST_MAIN(TestQMVBasePaint)
#include "tst_QMV_Base_Paint.moc"
