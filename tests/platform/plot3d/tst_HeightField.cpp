#include "platform/plot3d/HeightField.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace gv::plot3d;

class tst_HeightField : public QObject {
    Q_OBJECT
private slots:
    void placeholder() { QCOMPARE(ElevationMatrix(3, 2).cols(), 3); }
};

QTEST_MAIN(tst_HeightField)
#include "tst_HeightField.moc"
