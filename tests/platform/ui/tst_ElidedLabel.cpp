// A label for a path: whole when it fits, its middle dropped when not.

#include "platform/ui/ElidedLabel.h"

#include <QtTest>

class TestElidedLabel : public QObject {
    Q_OBJECT
private slots:
    // The full path stays in text() and the tool tip; shownText() is the part that the label's
    // width can shorten.
    void dropsTheMiddleOfALongText()
    {
        const QString path = QStringLiteral("/home/user/Documents/Projects/2026/North Lot/site-plan.ewd");
        gv::ElidedLabel label;
        label.setText(path);
        QCOMPARE(label.text(), path);
        QCOMPARE(label.toolTip(), path);
        QCOMPARE(label.minimumSizeHint().width(), 0); // never widens its window

        label.resize(label.sizeHint().width() + 10, 20);
        QCOMPARE(label.shownText(), path);

        // Half the width of the whole path cannot hold it, so the label has to elide. Both ends
        // must survive, U+2026 stands for what was dropped, and the result is measured against the
        // contents rectangle rather than the outer width.
        label.resize(label.fontMetrics().horizontalAdvance(path) / 2, 20);
        const QString shown = label.shownText();
        QVERIFY(shown.startsWith(QStringLiteral("/home")));
        QVERIFY(shown.endsWith(QStringLiteral(".ewd")));
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(label.fontMetrics().horizontalAdvance(shown) <= label.contentsRect().width());
    }
};

QTEST_MAIN(TestElidedLabel)
#include "tst_ElidedLabel.moc"
