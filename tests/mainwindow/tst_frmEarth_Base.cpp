#include "mainwindow/frmEarth_Base.h"

#include <QApplication>
#include <QtTest>

class TestFrmEarthBase : public QObject {
    Q_OBJECT
private slots:
    void titleIsProductName()
    {
        QApplication::setApplicationName(QStringLiteral("Gravelon"));
        TfrmEarthBase w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon"));
    }
};

QTEST_MAIN(TestFrmEarthBase)
#include "tst_frmEarth_Base.moc"
