// The "Z %" edit of the 3-D views: held arrows let one change in three
// through and speed up by tens; a pause puts the step back to 1.

#include "dialogframework/ZMagSpinBox.h"

#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTimer>
#include <QtTest>

namespace {

void press(TZMagSpinBox& z, Qt::Key key, int times)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(&z, key);
}

QPoint upArrow(TZMagSpinBox& z)
{
    QStyleOptionSpinBox o;
    o.initFrom(&z);
    o.subControls = QStyle::SC_SpinBoxUp;
    return z.style()->subControlRect(QStyle::CC_SpinBox, &o, QStyle::SC_SpinBoxUp, &z).center();
}

} // namespace

class tst_ZMagSpinBox : public QObject {
    Q_OBJECT

private slots:
    // Changes one after another, with no pause between them.
    void heldArrowsSpeedUp_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("step");
        QTest::newRow("one press goes through") << 100 << int(Qt::Key_Up) << 1 << 101 << 1;
        QTest::newRow("the next two are held back") << 100 << int(Qt::Key_Up) << 3 << 101 << 1;
        QTest::newRow("the fourth goes through") << 100 << int(Qt::Key_Up) << 4 << 102 << 1;
        QTest::newRow("up: by tens past 110, hundreds past 200") << 100 << int(Qt::Key_Up) << 60 << 300 << 100;
        QTest::newRow("up: thousands past 2000") << 990 << int(Qt::Key_Up) << 90 << 3000 << 1000;
        QTest::newRow("down: by tens, back to ones under 10") << 100 << int(Qt::Key_Down) << 60 << 8 << 1;
        QTest::newRow("down from 2000") << 2000 << int(Qt::Key_Down) << 40 << 1950 << 10;
    }
    void heldArrowsSpeedUp()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, presses);
        QFETCH(int, value);
        QFETCH(int, step);
        TZMagSpinBox z;
        z.setRange(1, 20000);
        z.setValue(start);
        z.show();
        press(z, Qt::Key(key), presses);
        QCOMPARE(z.value(), value);
        QCOMPARE(z.singleStep(), step);
    }

    // 150 ms without a change: the step is 1 again and the next change
    // goes through; the timer given by the owner is the one that runs.
    void aPauseStartsAgain()
    {
        QTimer timZ;
        TZMagSpinBox z;
        z.setRange(1, 20000);
        z.setTimer(&timZ);
        z.setValue(100);
        z.show();
        press(z, Qt::Key_Up, 60);
        QCOMPARE(z.singleStep(), 100);
        QVERIFY(timZ.isActive());
        QCOMPARE(timZ.interval(), 150);
        QTRY_COMPARE(z.singleStep(), 1);
        QVERIFY(!timZ.isActive());
        QCOMPARE(z.slower(), 0);
        press(z, Qt::Key_Up, 1);
        QCOMPARE(z.value(), 301);
    }

    // An arrow held with the mouse keeps the pace while it is down, though
    // the platform repeats it more slowly than the pause.
    void aHeldArrowKeepsThePace()
    {
        TZMagSpinBox z;
        z.setRange(1, 20000);
        z.setValue(100);
        z.resize(120, z.sizeHint().height());
        z.show();
        QVERIFY(QTest::qWaitForWindowExposed(&z));
        const QPoint up = upArrow(z);
        QTest::mousePress(&z, Qt::LeftButton, {}, up);
        QCOMPARE(z.value(), 101);
        QTest::qWait(300);
        QVERIFY(z.slower() != 0);
        QTest::mouseRelease(&z, Qt::LeftButton, {}, up);
        QTRY_COMPARE(z.slower(), 0);
        QTest::mouseClick(&z, Qt::LeftButton, {}, up);
        QCOMPARE(z.value(), 102);
    }
};

QTEST_MAIN(tst_ZMagSpinBox)
#include "tst_ZMagSpinBox.moc"
