// Rows of controls that wrap instead of widening their window.

#include "platform/ui/FlowLayout.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QtTest>

class TestFlowLayout : public QObject {
    Q_OBJECT

    // Three 100 x 20 buttons, 10 apart, no margins.
    static QWidget* threeButtons()
    {
        // The caller owns the returned widget and the tests hold it in a unique_ptr. The buttons
        // become its children through the layout.
        auto* w = new QWidget;
        auto* row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        for (int i = 0; i < 3; ++i) {
            auto* b = new QPushButton(QString::number(i));
            b->setFixedSize(100, 20);
            row->addWidget(b);
        }
        // The stretch is an item without a widget, there to see that the replacement leaves it
        // out.
        row->addStretch(1);
        gv::FlowLayout::replaceLayoutOf(w);
        return w;
    }

private slots:
    void wrapsWhereTheNextDoesNotFit_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("thirdX");
        QTest::addColumn<int>("thirdY");
        // Three buttons and two gaps need 3 * 100 + 2 * 10 = 320, so 320 still fits and 319 wraps.
        // Two rows are 20 + 10 + 20 = 50 high, with the third button at y 30. At 150 each button
        // has its own row: 3 * 20 + 2 * 10 = 80.
        QTest::newRow("one row") << 400 << 20 << 220 << 0;
        QTest::newRow("exactly one row") << 320 << 20 << 220 << 0;
        QTest::newRow("two rows") << 319 << 50 << 0 << 30;
        QTest::newRow("one a row") << 150 << 80 << 0 << 60;
    }
    void wrapsWhereTheNextDoesNotFit()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, thirdX);
        QFETCH(int, thirdY);
        std::unique_ptr<QWidget> w(threeButtons());
        QLayout* flow = w->layout();
        QCOMPARE(flow->count(), 3); // the stretch is gone
        QCOMPARE(flow->spacing(), 10);
        QCOMPARE(flow->heightForWidth(width), height);
        flow->setGeometry(QRect(0, 0, width, height));
        QCOMPARE(flow->itemAt(2)->geometry().topLeft(), QPoint(thirdX, thirdY));
    }

    // The narrowest is the widest control; hidden ones take no room.
    void asksForTheWidestControlOnly()
    {
        std::unique_ptr<QWidget> w(threeButtons());
        QCOMPARE(w->minimumSizeHint().width(), 100);
        QCOMPARE(w->sizeHint().width(), 320);
        // The window is not shown, so no button is visible yet; still, just the one hidden
        // explicitly gives up its room and its gap: 2 * 100 + 10 = 210.
        w->layout()->itemAt(1)->widget()->hide();
        QCOMPARE(w->layout()->sizeHint().width(), 210);
        QCOMPARE(w->layout()->heightForWidth(210), 20);
    }
};

QTEST_MAIN(TestFlowLayout)
#include "tst_FlowLayout.moc"
