#include "platform/plot3d/HeightField.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QtTest>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace gv::plot3d;

namespace {

// Plan view, one pixel per model unit, centred in a 400 x 400 surface.
ViewSettings planView()
{
    ViewSettings v;
    v.viewAngleX = 0.0;
    v.viewAngleZ = 0.0;
    v.magnification = 1.0;
    v.centre = {200.0, 200.0};
    v.meshVisible = false;
    v.colorScaleLow = 0.0;
    v.colorScaleHigh = 10.0;
    return v;
}

QImage render(const ElevationMatrix& m, const ViewSettings& v, const SkipCell& skip = {}, int step = 1)
{
    QImage img(400, 400, QImage::Format_RGB32);
    QPainter g(&img);
    paintHeightField(g, img.size(), m, v, skip, step);
    return img;
}

QColor pixel(const QImage& img, const QPointF& p) { return img.pixelColor(p.toPoint()); }

} // namespace

class tst_HeightField : public QObject {
    Q_OBJECT
private slots:
    void matrixCountsFromOneAndRefusesEntriesOutside()
    {
        ElevationMatrix m(3, 2);
        m.set(1, 1, 4.0);
        m.set(3, 2, -2.0);
        QCOMPARE(m.at(1, 1), 4.0);
        QCOMPARE(m.at(3, 2), -2.0);
        QCOMPARE(m.at(2, 1), 0.0);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.at(0, 1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.set(4, 1, 1.0));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.at(1, 3));
        m.set(2, 2, std::numeric_limits<double>::quiet_NaN());
        double lo = 0, hi = 0;
        m.range(lo, hi);
        QCOMPARE(lo, -2.0);
        QCOMPARE(hi, 4.0);
        m.resize(-1, 5);
        QCOMPARE(m.cols(), 0);
        QCOMPARE(m.rows(), 5);
    }

    void projectionPlacesColumnsRightRowsDownAndHeightsUp_data()
    {
        QTest::addColumn<double>("angleX");
        QTest::addColumn<double>("angleZ");
        QTest::addColumn<QPointF>("colStep"); // pixel move of one column
        QTest::addColumn<QPointF>("rowStep");
        QTest::addColumn<QPointF>("zStep");   // pixel move of the whole height range
        // 3 x 3 matrix: 150 model units per node step; heights 0..4, so the
        // range at scale 0.01 spans 75 units.
        QTest::newRow("plan") << 0.0 << 0.0 << QPointF(150, 0) << QPointF(0, 150) << QPointF(0, 0);
        QTest::newRow("side") << 90.0 << 0.0 << QPointF(150, 0) << QPointF(0, 0) << QPointF(0, -75);
        QTest::newRow("plan turned") << 0.0 << 90.0 << QPointF(0, 150) << QPointF(-150, 0) << QPointF(0, 0);
    }
    void projectionPlacesColumnsRightRowsDownAndHeightsUp()
    {
        QFETCH(double, angleX);
        QFETCH(double, angleZ);
        QFETCH(QPointF, colStep);
        QFETCH(QPointF, rowStep);
        QFETCH(QPointF, zStep);
        ElevationMatrix m(3, 3);
        m.set(3, 3, 4.0);
        ViewSettings v = planView();
        v.viewAngleX = angleX;
        v.viewAngleZ = angleZ;
        const Projection p(m, v);
        auto near = [](QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9; };
        QVERIFY(near(p.project(2, 2, 2.0), QPointF(200, 200))); // the middle of the data at the centre
        QVERIFY(near(p.project(3, 2, 2.0) - p.project(2, 2, 2.0), colStep));
        QVERIFY(near(p.project(2, 3, 2.0) - p.project(2, 2, 2.0), rowStep));
        QVERIFY(near(p.project(2, 2, 4.0) - p.project(2, 2, 0.0), zStep));
    }

    void scaleColorRunsLowMiddleHigh_data()
    {
        QTest::addColumn<double>("z");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("low end") << 0.0 << QColor(0, 0, 255);
        QTest::newRow("below") << -5.0 << QColor(0, 0, 255);
        QTest::newRow("quarter") << 2.5 << QColor(128, 128, 255);
        QTest::newRow("middle") << 5.0 << QColor(255, 255, 255);
        QTest::newRow("high end") << 10.0 << QColor(255, 0, 0);
        QTest::newRow("above") << 99.0 << QColor(255, 0, 0);
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QColor(255, 255, 255);
    }
    void scaleColorRunsLowMiddleHigh()
    {
        QFETCH(double, z);
        QFETCH(QColor, expected);
        QCOMPARE(scaleColor(planView(), z), expected);
    }

    void cellsTakeTheColourOfTheirMeanHeight()
    {
        ElevationMatrix m(3, 2); // two cells side by side
        m.set(3, 1, 20.0);
        m.set(3, 2, 20.0);       // right cell mean 10 (high); left cell mean 0 (low)
        const QImage img = render(m, planView());
        const Projection p(m, planView());
        QCOMPARE(pixel(img, p.project(1.5, 1.5, 0)), QColor(0, 0, 255));
        QCOMPARE(pixel(img, p.project(2.5, 1.5, 0)), QColor(255, 0, 0));
        QCOMPARE(img.pixelColor(5, 5), QColor(Qt::white)); // background
    }

    void skippedCellsAndHolesStayBackground()
    {
        ElevationMatrix m(3, 3);
        m.set(3, 3, std::numeric_limits<double>::quiet_NaN()); // cell (2, 2) has a hole
        ViewSettings v = planView();
        v.colorBackground = QColor(10, 20, 30);
        QList<QPoint> asked;
        const QImage img = render(m, v, [&](int c, int r) {
            asked << QPoint(c, r);
            return c == 1 && r == 2;
        });
        const Projection p(m, v);
        QCOMPARE(pixel(img, p.project(1.5, 1.5, 0)), scaleColor(v, 0.0)); // drawn
        QCOMPARE(pixel(img, p.project(1.5, 2.5, 0)), QColor(10, 20, 30));    // skipped
        QCOMPARE(pixel(img, p.project(2.5, 2.5, 0)), QColor(10, 20, 30));    // hole
        QVERIFY(asked.contains(QPoint(2, 1)));
        QVERIFY(!asked.contains(QPoint(2, 2))); // a cell with a hole is not even asked
    }

    void aThrowingSkipTestLeavesTheCellOutAndPaintingGoesOn()
    {
        ElevationMatrix m(3, 2);
        ViewSettings v = planView();
        v.colorBackground = QColor(10, 20, 30);
        const QImage img = render(m, v, [](int c, int) -> bool {
            if (c == 1)
                throw std::runtime_error("no");
            return false;
        });
        const Projection p(m, v);
        QCOMPARE(pixel(img, p.project(1.5, 1.5, 0)), QColor(10, 20, 30));
        QVERIFY(pixel(img, p.project(2.5, 1.5, 0)) != QColor(10, 20, 30));
    }

    void meshOutlinesTheCells()
    {
        ElevationMatrix m(3, 3);
        ViewSettings v = planView();
        v.meshVisible = true;
        v.colorMesh = QColor(0, 128, 0);
        const QImage img = render(m, v);
        const Projection p(m, v);
        QCOMPARE(pixel(img, p.project(2, 1.5, 0)), QColor(0, 128, 0)); // the line between the two upper cells
        QCOMPARE(pixel(img, p.project(1.5, 2, 0)), QColor(0, 128, 0));
        QVERIFY(pixel(img, p.project(1.5, 1.5, 0)) != QColor(0, 128, 0));
    }

    void meshStaysWithinTheDrawnCellsAndOutlinesThem_data()
    {
        QTest::addColumn<int>("nodes");         // the matrix is nodes x nodes, as the callers size it
        QTest::addColumn<QSize>("grid");        // nodes of data; cells beyond them are skipped
        QTest::addColumn<double>("magnification");
        QTest::addColumn<double>("angleZ");
        // Sparse: every lattice line drawn. Dense: lines under 3 pixels
        // apart, so only every other one is.
        for (double z : {45.0, 135.0, 225.0, 315.0}) {
            QTest::addRow("sparse %g", z) << 8 << QSize(6, 5) << 0.6 << z;
            QTest::addRow("dense %g", z) << 61 << QSize(47, 40) << 0.35 << z;
        }
    }
    void meshStaysWithinTheDrawnCellsAndOutlinesThem()
    {
        QFETCH(int, nodes);
        QFETCH(QSize, grid);
        QFETCH(double, magnification);
        QFETCH(double, angleZ);
        const ElevationMatrix m(nodes, nodes);
        ViewSettings v = planView();
        v.viewAngleX = 50.0;
        v.viewAngleZ = angleZ;
        v.magnification = magnification;
        v.meshVisible = true;
        v.colorScaleLow = -1.0;
        v.colorScaleHigh = 1.0;
        v.colorMid = QColor(0, 200, 0);
        v.colorMesh = QColor(0, 0, 0);
        const QImage img = render(m, v, [&](int c, int r) { return c >= grid.width() || r >= grid.height(); });
        const Projection p(m, v);
        const QPointF corner[4] = {p.project(1, 1, 0), p.project(grid.width(), 1, 0),
                                   p.project(grid.width(), grid.height(), 0), p.project(1, grid.height(), 0)};
        // The outline of the drawn cells, a pixel wider each way for rounding.
        QImage allowed(img.size(), QImage::Format_RGB32);
        allowed.fill(Qt::black);
        {
            QPainter g(&allowed);
            g.setPen(QPen(Qt::white, 3.0));
            g.setBrush(Qt::white);
            g.drawPolygon(corner, 4);
        }
        int outside = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) == v.colorMesh && allowed.pixelColor(x, y) != Qt::white)
                    ++outside;
        QCOMPARE(outside, 0);
        // Every side of the outline is a mesh line all along.
        auto meshNear = [&](QPointF q) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (img.pixelColor(q.toPoint() + QPoint(dx, dy)) == v.colorMesh)
                        return true;
            return false;
        };
        for (int side = 0; side < 4; ++side)
            for (double t = 0.05; t < 1.0; t += 0.05) {
                const QPointF q = corner[side] + (corner[(side + 1) % 4] - corner[side]) * t;
                QVERIFY2(meshNear(q), qPrintable(QString("side %1 at %2").arg(side).arg(t)));
            }
    }

    void frameOutlinesTheDataInItsOwnColour()
    {
        ElevationMatrix m(3, 3);
        ViewSettings v = planView();
        v.colorFrame = QColor(200, 100, 0);
        const Projection p(m, v);
        const QPointF edge = p.project(2, 1, 0); // middle of the first row's edge
        QVERIFY(pixel(render(m, v), edge) != v.colorFrame);
        v.frameVisible = true;
        QCOMPARE(pixel(render(m, v), edge), v.colorFrame);
    }

    void nearerCellsCoverFartherOnes_data()
    {
        QTest::addColumn<double>("angleZ");
        QTest::addColumn<bool>("alongRows"); // the axis that runs away from the viewer
        QTest::newRow("rows toward the viewer") << 0.0 << true;
        QTest::newRow("rows away from the viewer") << 180.0 << true;
        QTest::newRow("columns toward the viewer") << 270.0 << false;
        QTest::newRow("columns away from the viewer") << 90.0 << false;
    }
    void nearerCellsCoverFartherOnes()
    {
        // A low strip and a wall: the wall's top leans over the low strip
        // from the viewer's side whichever way the matrix is turned, so the
        // picture is right only when cells are drawn back to front.
        QFETCH(double, angleZ);
        QFETCH(bool, alongRows);
        ViewSettings v = planView();
        v.viewAngleX = 60.0;
        v.viewAngleZ = angleZ;
        v.scaleZ = 0.04;
        v.colorScaleHigh = 30.0;
        {
            ElevationMatrix m(5, 5);
            const Projection probe(m, v);
            // Whether the low end of the axis is the nearer one.
            const bool descending = alongRows ? probe.depth(3, 1, 0) > probe.depth(3, 5, 0)
                                              : probe.depth(1, 3, 0) > probe.depth(5, 3, 0);
            const int wall = descending ? 1 : 5;
            for (int k = 1; k <= 5; ++k)
                alongRows ? m.set(k, wall, 30.0) : m.set(wall, k, 30.0);
            const Projection p(m, v);
            const QImage img = render(m, v);
            // The middle of a low cell two steps behind the wall.
            const double farMid = descending ? 3.5 : 2.5;
            const QPointF target = alongRows ? p.project(3.5, farMid, 0.0) : p.project(farMid, 3.5, 0.0);
            const double wallCell = descending ? 1.0 : 4.0;
            QPolygonF wallPoly;
            for (QPointF n : {QPointF(3, wallCell), QPointF(4, wallCell), QPointF(4, wallCell + 1), QPointF(3, wallCell + 1)}) {
                const QPointF cr = alongRows ? n : QPointF(n.y(), n.x());
                wallPoly << p.project(cr.x(), cr.y(), m(int(cr.x()), int(cr.y())));
            }
            QVERIFY(wallPoly.containsPoint(target, Qt::OddEvenFill));
            QCOMPARE(pixel(img, target), scaleColor(v, 15.0)); // the wall cell's mean height
        }
    }

    void coarsePictureUsesEveryStepthNodeAndReachesTheEdges()
    {
        ElevationMatrix m(10, 10);
        QList<QPoint> asked;
        ViewSettings v = planView();
        const QImage img = render(m, v, [&](int c, int r) { asked << QPoint(c, r); return false; }, 4);
        // Lattice 1, 5, 9, 10 on each axis: nine blocks, each asked for its
        // first and its last cell, once for the one-cell block at 9, 9.
        QCOMPARE(asked.size(), 17);
        QVERIFY(asked.contains(QPoint(5, 1)));
        QVERIFY(asked.contains(QPoint(8, 4)));
        QVERIFY(asked.contains(QPoint(9, 9)));
        const Projection p(m, v);
        QCOMPARE(pixel(img, p.project(9.8, 9.8, 0)), scaleColor(v, 0.0));
    }

    void coarseBlockPastTheDataStaysOut()
    {
        // Seven columns of data in a wider matrix, as the 3-D page has it:
        // the block of cells 5 to 8 reaches past them.
        ElevationMatrix m(10, 10);
        ViewSettings v = planView();
        v.colorBackground = QColor(10, 20, 30);
        const QImage img = render(m, v, [](int c, int) { return c >= 7; }, 4);
        const Projection p(m, v);
        QCOMPARE(pixel(img, p.project(3.0, 3.0, 0)), scaleColor(v, 0.0));
        QCOMPARE(pixel(img, p.project(7.5, 3.0, 0)), QColor(10, 20, 30));
        QCOMPARE(pixel(img, p.project(5.5, 3.0, 0)), QColor(10, 20, 30));
    }

    void decimationKeepsADragFrameSmall_data()
    {
        QTest::addColumn<int>("nodes");
        QTest::addColumn<int>("step");
        QTest::newRow("small") << 50 << 1;
        QTest::newRow("at the limit") << 110 << 1; // 109 x 109 cells < 12000
        QTest::newRow("500") << 500 << 5;
        QTest::newRow("2000") << 2000 << 19;
    }
    void decimationKeepsADragFrameSmall()
    {
        QFETCH(int, nodes);
        QFETCH(int, step);
        QCOMPARE(decimationStep(ElevationMatrix(nodes, nodes)), step);
    }

    void degenerateMatricesPaintOnlyTheBackground()
    {
        for (auto size : {QSize(0, 0), QSize(1, 5), QSize(5, 1)}) {
            ViewSettings v = planView();
            v.colorBackground = QColor(1, 2, 3);
            v.magnification = std::numeric_limits<double>::quiet_NaN();
            const QImage img = render(ElevationMatrix(size.width(), size.height()), v);
            QCOMPARE(img.pixelColor(200, 200), QColor(1, 2, 3));
        }
    }
};

QTEST_MAIN(tst_HeightField)
#include "tst_HeightField.moc"
