/*
 * Checks the fill style swatch, the lookup control that shows it and the glyph of its button by
 * comparing rendered pixels, sizes and signals with exact expected values. The free painting
 * function is tested first on plain images, including its clipping and the hatch bits. The control
 * is then tested for layout, for which setters raise which signal, and for showing the same swatch
 * when it is grabbed. Each test builds its own images and widgets, so they share no state and may
 * run in any order.
 */
#include "dialogframework/FillStyleLookup.h"

#include "platform/ui/QMV_Base_Paint.h"

#include <QPainter>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// With blue in the high byte and red in the low one, this is red 0, green 0xC0, blue 0, which the
// tests write as QColor(0, 0xC0, 0).
const TColor green = 0x0000C000; // 0x00BBGGRR

QImage swatch(std::int32_t fillStyle, TColor colour, QSize size = QSize(32, 24))
{
    QImage img(size, QImage::Format_RGB32);
    // A background that is neither white nor a colour under test, so a pixel the painter leaves
    // out fails the comparison instead of passing as white.
    img.fill(Qt::darkMagenta);
    QPainter p(&img);
    PaintFillSwatch(p, TRect{0, 0, size.width(), size.height()}, fillStyle, colour);
    return img;
}

bool patternBit(int hatch, int x, int y)
{
    // The pattern repeats every 8 pixels both ways and the leftmost pixel is the highest bit: x =
    // 0 shifts by 7, and x = 9 wraps to column 1 and shifts by 6.
    return (gv::hatchPattern(hatch)[y % 8] >> (7 - x % 8)) & 1;
}

} // namespace

class TestFillStyleLookup : public QObject {
    Q_OBJECT

private slots:
    void swatchOfEachKind()
    {
        const QImage outline = swatch(1, green);
        const QImage solid = swatch(0, green);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) {
                QCOMPARE(outline.pixelColor(x, y), QColor(Qt::white));
                QCOMPARE(solid.pixelColor(x, y), QColor(0, 0xC0, 0));
            }
        // Fill style 2 is the first hatch, in the colour over white.
        const QImage hatch = swatch(2, green);
        int set = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) {
                const QColor want = patternBit(0, x, y) ? QColor(0, 0xC0, 0) : QColor(Qt::white);
                QCOMPARE(hatch.pixelColor(x, y), want);
                set += patternBit(0, x, y);
            }
        // Guards the loop above: with an empty pattern an all-white swatch would pass every
        // comparison.
        QVERIFY(set > 0);
    }

    void swatchStaysInsideItsRectangle()
    {
        QImage img(20, 20, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QPainter p(&img);
        // Right and bottom are exclusive: {5, 6, 15, 12} covers x 5 to 14 and y 6 to 11, so (14,
        // 11) is the last red pixel while (15, 11) and (14, 12) stay blue.
        PaintFillSwatch(p, TRect{5, 6, 15, 12}, 0, 0x000000FF);
        p.end();
        QCOMPARE(img.pixelColor(5, 6), QColor(Qt::red));
        QCOMPARE(img.pixelColor(14, 11), QColor(Qt::red));
        QCOMPARE(img.pixelColor(15, 11), QColor(Qt::blue));
        QCOMPARE(img.pixelColor(14, 12), QColor(Qt::blue));
        QCOMPARE(img.pixelColor(4, 6), QColor(Qt::blue));
        // An empty or inverted rectangle paints nothing.
        QImage other(10, 10, QImage::Format_RGB32);
        other.fill(Qt::blue);
        QPainter q(&other);
        // Left 8 is greater than right 2. Pixel (5, 5) lies between the swapped edges, so a
        // painter that normalised the rectangle would fail here.
        PaintFillSwatch(q, TRect{8, 8, 2, 2}, 0, 0);
        q.end();
        QCOMPARE(other.pixelColor(5, 5), QColor(Qt::blue));
    }

    void systemColourSolidSwatchDoesNotFail()
    {
        const QImage img = swatch(0, static_cast<TColor>(0xFF000005));
        // The expected value comes from the same conversion, so the test does not depend on the
        // desktop's colours.
        QCOMPARE(img.pixelColor(3, 3), gv::toQColor(static_cast<TColor>(0xFF000005)));
    }

    void buttonAndSwatchLayout()
    {
        TFillStyleDisplay d;
        d.SetBorderWidth(0);
        d.SetBevelWidth(1);
        d.resize(120, 21);
        d.show(); // a hidden widget gets its resize when shown
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QToolButton* b = d.Button();
        // Border 0 plus bevel 1 insets the button by 1 on each side: 21 - 2 = 19 high, and square
        // at this height. The swatch rectangle keeps one more pixel of distance, hence 2 and 19.
        QCOMPARE(b->size(), QSize(19, 19));
        QCOMPARE(b->y(), 1);
        QCOMPARE(b->x() + b->width(), 120 - 1);
        QCOMPARE(d.DisplayRect(), (TRect{2, 2, b->x() - 1, 19}));

        d.resize(120, 60);
        QCoreApplication::processEvents();
        // The button stops being square on a tall control: its width is 22 while its height
        // follows the control, 60 - 2 = 58.
        QCOMPARE(b->width(), 22);
        QCOMPARE(b->height(), 58);
        d.SetBorderWidth(3);
        // The inset is now 3 + 1 = 4 on each side, so the height is 52 and the swatch starts at 5.
        // No events are processed in between, so the setter itself must redo the layout.
        QCOMPARE(b->height(), 60 - 8);
        QCOMPARE(b->x() + b->width(), 120 - 4);
        QCOMPARE(d.DisplayRect().Left, 5);
        QVERIFY(d.minimumHeight() >= 21);
    }

    void settingValuesAndEvents()
    {
        TFillStyleDisplay d;
        QSignalSpy change(&d, &TFillStyleDisplay::OnChange);
        QSignalSpy lookup(&d, &TFillStyleDisplay::OnLookup);
        d.SetFillPattern(7);
        d.SetFillPattern(7); // the same value still tells
        QCOMPARE(change.count(), 2);
        QCOMPARE(change.at(0).at(0).value<QObject*>(), &d);
        d.SetLineColor(0x00FF0000);
        // The count is still 2: a new line colour does not raise OnChange, only the fill pattern
        // does.
        QCOMPARE(change.count(), 2);
        QCOMPARE(d.FillPattern(), 7);
        QCOMPARE(d.LineColor(), 0x00FF0000);

        d.Button()->click();
        QCOMPARE(lookup.count(), 1);
        QCOMPARE(lookup.at(0).at(0).value<QObject*>(), &d);

        d.SetGlyph(QPixmap(4, 4));
        QVERIFY(d.Glyph().isNull());
        d.SetEnabled(false);
        QVERIFY(!d.Button()->isEnabled());
        QVERIFY(!d.isEnabled());
    }

    void displayShowsTheSwatch()
    {
        TFillStyleDisplay d;
        d.resize(120, 24);
        d.SetLineColor(0x000000FF);
        d.SetFillPattern(0);
        QImage img = d.grab().toImage();
        // Read after grab(), which delivers the resize event that a widget never shown still has
        // pending.
        const TRect r = d.DisplayRect();
        QCOMPARE(img.pixelColor(r.Left + 3, r.Top + 2), QColor(Qt::red));
        QCOMPARE(img.pixelColor(r.Right - 1, r.Bottom - 1), QColor(Qt::red));
        d.SetFillPattern(1);
        img = d.grab().toImage();
        QCOMPARE(img.pixelColor(r.Left + 3, r.Top + 2), QColor(Qt::white));
        d.SetFillPattern(2);
        img = d.grab().toImage();
        int red = 0;
        for (int x = r.Left; x < r.Right; ++x)
            for (int y = r.Top; y < r.Bottom; ++y)
                red += img.pixelColor(x, y) == QColor(Qt::red);
        QVERIFY(red > 0);
        img.save(QStringLiteral("/tmp/fillstyle_display.png"));
    }

    void glyphIsAnEllipsis()
    {
        const QImage g = FillStyleButtonGlyph().toImage();
        QCOMPARE(g.size(), QSize(16, 16));
        int black = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                black += g.pixelColor(x, y) == QColor(Qt::black);
        // Only exact black is counted, so drawing the dots with antialiasing would change the
        // total.
        QCOMPARE(black, 12);
        QCOMPARE(g.pixelColor(12, 7), QColor(Qt::black));
        QCOMPARE(g.pixelColor(4, 7), QColor(Qt::white));
    }
};

// Supplies main() with an application object and runs the private slots as tests. The .moc include
// below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestFillStyleLookup)
#include "tst_FillStyleLookup.moc"
