/*
 * Clicks through the fill pattern dialog: a grid of 8 columns and 7 rows to choose from, a
 * preview, and OK and Cancel. A click at a pixel picks a cell, the cell maps to a style number,
 * and the tests read the result from FillPattern() or from grabbed pixels. Cell and style numbers
 * differ: the first cell is style 1, no fill, and cell 53 is style 0, solid. The dialog holds the
 * choice itself; a caller takes it over only when exec() answers mrOk.
 */
#include "dialogframework/dlg_FillStyle.h"

#include "platform/ui/QMV_Base_Paint.h"

#include <QFrame>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs the dialog modally; 'act' runs once it shows.
int runModal(TdlgFillStyle& dlg, const std::function<void()>& act)
{
    // The timer fires inside the event loop of exec(). Capturing by reference is sound because
    // exec() blocks until the dialog closes, so act has to click a button that ends it.
    QTimer::singleShot(0, &dlg, [&] {
        // Lets pending layout and paint events finish first, so that act finds the widgets at
        // their final size.
        QCoreApplication::processEvents();
        act();
    });
    return dlg.exec();
}

} // namespace

class TestDlgFillStyle : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Kept out of the private slots, since Qt Test would otherwise treat it as a test of its own.
    void setUp(TdlgFillStyle& dlg)
    {
        dlg.SetINIFile(dir_.filePath(QStringLiteral("gravelon.ini")));
        dlg.setHelpContext(840);
    }

private slots:
    void everyStyleHasOneCell()
    {
        QSet<int> styles;
        for (int cell = 0; cell <= 53; ++cell)
            styles.insert(TdlgFillStyle::FillStyleOfCell(cell));
        // 54 cells giving 54 different values, each of 0 to 53 among them, means that no style is
        // missing or offered twice.
        QCOMPARE(styles.size(), 54);
        for (int fs = 0; fs <= 53; ++fs)
            QVERIFY(styles.contains(fs));
        // The grid has 8 * 7 = 56 places, so 54 and 55 exist on screen but hold no style.
        QCOMPARE(TdlgFillStyle::FillStyleOfCell(54), -1);
        QCOMPARE(TdlgFillStyle::FillStyleOfCell(55), -1);
        QCOMPARE(TdlgFillStyle::FillStyleOfCell(-1), -1);
    }

    void clickSelects_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("expected");
        QTest::newRow("second cell") << QPoint(60, 10) << 2;
        QTest::newRow("first cell is no fill") << QPoint(10, 10) << 1;
        // Cells are 418 / 8 = 52 wide and 344 / 7 = 49 high. Column 5 of row 6 is cell 6 * 8 + 5 =
        // 53, the solid one.
        QTest::newRow("solid cell") << QPoint(5 * 52 + 3, 6 * 49 + 3) << 0;
        QTest::newRow("merged cell changes nothing") << QPoint(6 * 52 + 3, 6 * 49 + 3) << 9;
        QTest::newRow("last hatch") << QPoint(4 * 52 + 3, 6 * 49 + 3) << 53;
        // Eight columns of 52 end at 416, so x = 417 lies past the last one and must not be taken
        // for a ninth.
        QTest::newRow("slack right of the grid") << QPoint(417, 10) << 9;
    }
    void clickSelects()
    {
        QFETCH(QPoint, at);
        QFETCH(int, expected);
        TdlgFillStyle dlg;
        dlg.PaintBox1->setParent(nullptr); // free of the layout, at its designed size
        dlg.PaintBox1->resize(418, 344);
        // A style that no row expects from a click, so a 9 afterwards means that the click changed
        // nothing.
        dlg.SetFillPattern(9);
        QTest::mouseMove(dlg.PaintBox1, at);
        QTest::mouseClick(dlg.PaintBox1, Qt::LeftButton, {}, at);
        QCOMPARE(dlg.FillPattern(), expected);
        // Given back to the dialog, as a widget without a parent is not deleted along with it.
        dlg.PaintBox1->setParent(&dlg);
    }

    void paletteShowsTheStyles()
    {
        TdlgFillStyle dlg;
        setUp(dlg);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QImage img = dlg.PaintBox1->grab().toImage();
        // The layout sets the size of the box here, so the cell size is worked out from the box as
        // shown.
        const int cw = dlg.PaintBox1->width() / 8;
        const int ch = dlg.PaintBox1->height() / 7;
        // Cell 0 is white, cell 53 solid black.
        QCOMPARE(img.pixelColor(cw / 2, ch / 2), QColor(Qt::white));
        QCOMPARE(img.pixelColor(5 * cw + cw / 2, 6 * ch + ch / 2), QColor(Qt::black));
        // Cell 1 holds the first hatch in black.
        int black = 0, white = 0;
        // Keeps two pixels away from the cell's edges, so that neighbouring cells and lines
        // between them are not counted. Both colours must occur, as a hatch is neither empty nor
        // solid.
        for (int y = 2; y < ch - 2; ++y)
            for (int x = cw + 2; x < 2 * cw - 2; ++x)
                (img.pixelColor(x, y) == QColor(Qt::black) ? black : white)++;
        QVERIFY(black > 0 && white > 0);
        dlg.grab().save(QStringLiteral("/tmp/dlg_fillstyle.png"));
    }

    void previewInTheObjectColour()
    {
        TdlgFillStyle dlg;
        setUp(dlg);
        // Red sits in the lowest byte of this colour value, the reverse of Qt's usual order.
        dlg.SetLineColor(0x000000FF);
        dlg.SetFillPattern(0);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QImage img = dlg.PaintBox2->grab().toImage();
        QCOMPARE(img.pixelColor(img.width() / 2, img.height() / 2), QColor(Qt::red));
        dlg.SetFillPattern(1);
        img = dlg.PaintBox2->grab().toImage();
        QCOMPARE(img.pixelColor(img.width() / 2, img.height() / 2), QColor(Qt::white));
        // Out of range: nothing is painted over the background.
        dlg.SetFillPattern(54);
        img = dlg.PaintBox2->grab().toImage();
        QVERIFY(img.pixelColor(img.width() / 2, img.height() / 2) != QColor(Qt::red));
    }

    void okReturnsTheChoiceCancelDoesNot()
    {
        const QPoint second(60, 10);
        std::int32_t caller = 17;
        {
            TdlgFillStyle dlg;
            setUp(dlg);
            dlg.SetFillPattern(caller);
            const int r = runModal(dlg, [&] {
                // Two choices are made before Cancel, so the dialog's own pattern has moved on
                // while the caller's 17 must not.
                QTest::mouseClick(dlg.PaintBox1, Qt::LeftButton, {}, QPoint(10, 10));
                QTest::mouseClick(dlg.PaintBox1, Qt::LeftButton, {}, second);
                dlg.btnCancel->click();
            });
            QCOMPARE(r, int(mrCancel));
            if (r == mrOk)
                caller = dlg.FillPattern();
        }
        QCOMPARE(caller, 17);
        {
            TdlgFillStyle dlg;
            setUp(dlg);
            dlg.SetFillPattern(caller);
            const int r = runModal(dlg, [&] {
                const int cw = dlg.PaintBox1->width() / 8;
                // Two pixels into the second column at the size shown, so cell 1, which is style
                // 2.
                QTest::mouseClick(dlg.PaintBox1, Qt::LeftButton, {}, QPoint(cw + 2, 3));
                dlg.btnOK->click();
            });
            QCOMPARE(r, int(mrOk));
            if (r == mrOk)
                caller = dlg.FillPattern();
        }
        QCOMPARE(caller, 2);
    }

    void buttonsOnTheSidePanel()
    {
        TdlgFillStyle dlg;
        setUp(dlg);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Select Fill Pattern"));
        QCOMPARE(dlg.btnOK->parentWidget(), static_cast<QWidget*>(dlg.Panel1));
        QCOMPARE(dlg.btnOK->pos(), QPoint(8, 8));
        QCOMPARE(dlg.btnCancel->pos(), QPoint(8, 8 + dlg.btnOK->height() + 8));
        QCOMPARE(dlg.PosSaver->IniSection(), QStringLiteral("Fill Style Dialog"));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // The preview stays inside its panel, above the status bar.
        QVERIFY(dlg.Panel2->geometry().bottom() < dlg.Panel1->height());
    }
};

QTEST_MAIN(TestDlgFillStyle)
#include "tst_dlg_FillStyle.moc"
