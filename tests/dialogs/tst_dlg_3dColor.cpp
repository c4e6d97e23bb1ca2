/*
 * Sets four colours on the 3D colour dialog and reads them back from its sample panel, its two
 * bars and the pixels it paints. The button tests replace the colour picker with a function of
 * their own, so a click returns at once with a known answer or a cancel. Each test builds its own
 * dialog, so nothing carries over from one to the next.
 */
#include "dialogs/dlg_3dColor.h"

#include "drawing/qmv_plot3d.h"

#include <QPushButton>
#include <QtTest>

namespace {

// Does nothing unless the environment names a directory. The result of save is ignored, so a
// failed write does not fail the test.
void saveShot(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("GRAVELON_SHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + "/" + name + ".png");
}

// Four different colours, so that a setter writing to the wrong place shows up in a comparison.
void fill(Tdlg_3dColor& d)
{
    d.setBackColor(QColor(0, 0, 64));
    d.setMinColor(Qt::red);
    d.setMidColor(Qt::white);
    d.setMaxColor(Qt::blue);
}

} // namespace

class tst_dlg_3dColor : public QObject {
    Q_OBJECT
private slots:
    void coloursShowInTheSampleAndTheBars()
    {
        Tdlg_3dColor d;
        fill(d);
        QCOMPARE(d.samplePanel()->palette().color(QPalette::Window), QColor(0, 0, 64));
        QCOMPARE(d.lowerBar()->BeginColor(), QColor(Qt::red));
        QCOMPARE(d.lowerBar()->EndColor(), QColor(Qt::white));
        QCOMPARE(d.upperBar()->BeginColor(), QColor(Qt::white));
        QCOMPARE(d.upperBar()->EndColor(), QColor(Qt::blue));
        QCOMPARE(d.windowTitle(), QStringLiteral("3D Color"));
        QCOMPARE(d.HelpContext(), 541);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The bars sit side by side inside the sample, the lower on the left.
        QVERIFY(d.lowerBar()->geometry().right() < d.upperBar()->geometry().left());
        QVERIFY(d.samplePanel()->rect().contains(d.upperBar()->geometry()));
        const QImage img = d.samplePanel()->grab().toImage();
        // Five pixels from the left edge at mid height must still be background, so the lower bar
        // has to leave a margin there.
        QCOMPARE(img.pixelColor(5, img.height() / 2), QColor(0, 0, 64));
        saveShot(d, "dlg_3dColor");
    }

    void eachButtonChoosesItsColourFromTheCurrentOne_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("max") << "Maximum...";
        QTest::newRow("mid") << "Middle...";
        QTest::newRow("min") << "Minimum...";
        QTest::newRow("back") << "Background...";
    }
    void eachButtonChoosesItsColourFromTheCurrentOne()
    {
        QFETCH(QString, button);
        Tdlg_3dColor d;
        fill(d);
        QPushButton* b = nullptr;
        for (QPushButton* p : d.findChildren<QPushButton*>())
            if (p->text() == button)
                b = p;
        QVERIFY(b);
        // Calls the getter afresh on each use, so the same lambda serves before and after a click.
        auto value = [&] {
            return button == "Maximum..." ? d.MaxColor()
                 : button == "Middle..."  ? d.MidColor()
                 : button == "Minimum..." ? d.MinColor()
                                          : d.BackColor();
        };
        const QColor before = value();
        QColor offered;
        // An empty optional stands for a cancelled choice; the colour passed in is kept to prove
        // the picker starts from the current one.
        d.setColorChooser([&](const QColor& current, QWidget*) -> std::optional<QColor> {
            offered = current;
            return std::nullopt;
        });
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(offered, before);
        QCOMPARE(value(), before); // cancelled: nothing changes
        d.setColorChooser([](const QColor&, QWidget*) { return std::optional<QColor>(QColor(1, 2, 3)); });
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(value(), QColor(1, 2, 3));
        // The middle colour belongs to both bars: it ends the lower one and begins the upper one.
        if (button == "Middle...") {
            QCOMPARE(d.lowerBar()->EndColor(), QColor(1, 2, 3));
            QCOMPARE(d.upperBar()->BeginColor(), QColor(1, 2, 3));
        }
    }

    void everyControlHasAName()
    {
        Tdlg_3dColor d;
        for (QPushButton* p : d.findChildren<QPushButton*>())
            QVERIFY(!p->text().isEmpty());
        QVERIFY(!d.lowerBar()->accessibleName().isEmpty());
        QVERIFY(!d.upperBar()->accessibleName().isEmpty());
    }
};

QTEST_MAIN(tst_dlg_3dColor)
#include "tst_dlg_3dColor.moc"
