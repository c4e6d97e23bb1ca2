/*
 * Renders the list of style pictures at 24 pixels and checks, pixel by pixel, that each one has
 * visible ink, that no two are equal, and that the solid line has no gaps.
 */
#include "drawing/StyleImages.h"

#include <QtTest>

class TestStyleImages : public QObject {
    Q_OBJECT

private slots:
    // Every style has a picture of its own: none blank, no two alike.
    void everyStyleDrawsItsOwnPicture()
    {
        const TQMVImageList list = MakeStyleImageList(24);
        QCOMPARE(list.size(), StyleImageCount);
        QSet<QByteArray> seen;
        for (int i = 0; i < list.size(); ++i) {
            // ARGB32 gives a real alpha to count and four bytes a pixel with no row padding, so
            // equal pictures have equal bytes.
            const QImage image = list[i].toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(image.size(), QSize(24, 24));
            int inked = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    inked += qAlpha(image.pixel(x, y)) > 0;
            QVERIFY2(inked > 4, qPrintable(QStringLiteral("picture %1 is blank").arg(i)));
            const QByteArray bits(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
            QVERIFY2(!seen.contains(bits), qPrintable(QStringLiteral("picture %1 repeats another").arg(i)));
            seen.insert(bits);
        }
    }

    // A line style runs across the picture; a solid line has no gap.
    void solidLineRunsAcross()
    {
        const QImage solid = MakeStyleImageList(24)[LineStyleImageOffset].toImage();
        // Row 12 is the middle of the picture; two pixels at either end are left unchecked as a
        // margin.
        for (int x = 2; x < 22; ++x)
            QVERIFY2(qAlpha(solid.pixel(x, 12)) > 0, qPrintable(QString::number(x)));
    }
};

QTEST_MAIN(TestStyleImages)
#include "tst_StyleImages.moc"
