/*
 * Checks the widget around the height field: scaling a picture to a paint target, keeping the
 * centre, turning mouse drags into view changes, and holding the picture while painting is
 * suspended. The tests share a small 3 x 3 surface in a 200 x 100 widget and compare pixels found
 * through the widget's own projection. A drag is a press, a move with the button held and a
 * release, and the widget must see them in that order. While it lasts the picture is coarse, and
 * the release brings back the full one.
 */
#include "platform/plot3d/Plot3DWidget.h"

#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <stdexcept>

using namespace gv::plot3d;

namespace {

// Gives a plan view that fits the widget. A node step of 150 model units becomes 30 pixels at
// magnification 0.2, so the nodes lie at x 70, 100, 130 and y 20, 50, 80. Only the cell at the
// raised corner has a mean above zero, 10 / 4 = 2.5, which sets its colour apart from the others.
void setUp(Plot3DWidget& w)
{
    w.resize(200, 100);
    ElevationMatrix m(3, 3);
    m.set(3, 3, 10.0);
    w.setGridMat(m);
    w.setColorScaleLow(0.0);
    w.setColorScaleHigh(10.0);
    w.setMeshVisible(false);
    w.setViewAngleX(0.0);
    w.setViewAngleZ(0.0);
    w.setMagnification(0.2);
}

// One drag and the view it must leave. A pixel turns the view by half a degree: a move of (20, 10)
// adds 10 to the Z angle and 5 to the X angle, so 50 and 45 become 55 and 55.
struct Drag {
    MouseAction action;
    Qt::MouseButton button;
    QPoint move;
    double angleX, angleZ; // expected, from 50 and 45
    bool zoomed;
    QPoint centre;         // expected centre after the drag
};

} // namespace

// Lets QtTest carry a Drag through a data column as one value. It has to stand at global scope and
// before the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(Drag)

class tst_Plot3DWidget : public QObject {
    Q_OBJECT
private slots:
    void paintingIntoALargerTargetFramesThePictureAsOnScreen()
    {
        Plot3DWidget w;
        setUp(w);
        const QImage own = w.grabImage();
        QImage big(400, 200, QImage::Format_RGB32);
        QPainter g(&big);
        w.paint(g, big.rect());
        g.end();
        // The target is twice the widget in both directions, so a point at p on screen must have
        // its colour at p * 2.
        for (QPointF cr : {QPointF(1.5, 1.5), QPointF(2.5, 2.5), QPointF(2.5, 1.5)}) {
            const QPointF p = w.project(cr.x(), cr.y(), 0);
            QCOMPARE(big.pixelColor((p * 2).toPoint()), own.pixelColor(p.toPoint()));
        }
        // A taller page keeps the proportions and centres the picture.
        QImage tall(200, 300, QImage::Format_RGB32);
        QPainter t(&tall);
        w.paint(t, tall.rect());
        t.end();
        const QPointF p = w.project(2.5, 2.5, 0);
        // The width allows a scale of 1, which leaves 300 - 100 = 200 rows over. Half of them go
        // above the picture, hence the shift of 100; row 20 is in that margin and shows the
        // background.
        QCOMPARE(tall.pixelColor(p.toPoint() + QPoint(0, 100)), own.pixelColor(p.toPoint()));
        QCOMPARE(tall.pixelColor(100, 20), w.ColorBackground());
    }

    void centreFollowsTheWidgetUntilSet()
    {
        Plot3DWidget w;
        setUp(w);
        QCOMPARE(w.Centre(), QPoint(100, 50));
        w.resize(300, 100);
        QCOMPARE(w.Centre(), QPoint(150, 50));
        w.setCentre(QPoint(10, 20));
        QVERIFY(!w.AutoCentred());
        w.resize(400, 100);
        QCOMPARE(w.Centre(), QPoint(10, 20));
        // Column 2, row 2 and height 5 are the middle of the data, whose heights run from 0 to 10,
        // so this point falls on the centre itself.
        QCOMPARE(w.project(2, 2, 5.0), QPointF(10, 20));
    }

    void draggingChangesTheViewByTheChosenAction_data()
    {
        QTest::addColumn<Drag>("drag");
        const QPoint c(100, 50);
        const auto L = Qt::LeftButton, R = Qt::RightButton;
        QTest::newRow("none") << Drag{MouseAction::None, L, {20, 10}, 50, 45, false, c};
        QTest::newRow("rotate") << Drag{MouseAction::Rotate, L, {20, 10}, 55, 55, false, c};
        QTest::newRow("rotate, right button") << Drag{MouseAction::Rotate, R, {20, 10}, 50, 45, false, c};
        QTest::newRow("rotate X only") << Drag{MouseAction::RotateXOnly, L, {20, 10}, 55, 45, false, c};
        QTest::newRow("rotate Z only") << Drag{MouseAction::RotateZOnly, L, {20, 10}, 50, 55, false, c};
        // Dragging up, a negative y, enlarges the picture; the sideways part of the move has no
        // effect on the angles here.
        QTest::newRow("zoom") << Drag{MouseAction::Zoom, L, {20, -10}, 50, 45, true, c};
        QTest::newRow("rotate & zoom, left") << Drag{MouseAction::RotateZoom, L, {20, -10}, 45, 55, false, c};
        QTest::newRow("rotate & zoom, right") << Drag{MouseAction::RotateZoom, R, {20, -10}, 50, 45, true, c};
        QTest::newRow("pan") << Drag{MouseAction::Pan, L, {20, 10}, 50, 45, false, c + QPoint(20, 10)};
    }
    void draggingChangesTheViewByTheChosenAction()
    {
        QFETCH(Drag, drag);
        Plot3DWidget w;
        setUp(w);
        w.setViewAngleX(50);
        w.setViewAngleZ(45);
        w.setMouseAction(drag.action);
        int raised = 0;
        w.OnMouseAction = [&](QObject* sender) {
            QCOMPARE(sender, &w);
            ++raised;
        };
        const double mag = w.Magnification();
        const QPoint from(60, 40);
        // The right button starts a drag only under RotateZoom. In the other actions it must leave
        // the view alone and raise no event.
        const bool drags = drag.action != MouseAction::None &&
                           (drag.button == Qt::LeftButton || drag.action == MouseAction::RotateZoom);
        QTest::mousePress(&w, drag.button, {}, from);
        // In a move event no button is the cause, so the first button argument is NoButton and the
        // held one goes in the set after it.
        QMouseEvent move(QEvent::MouseMove, from + drag.move, w.mapToGlobal(from + drag.move), Qt::NoButton,
                         drag.button, {});
        QApplication::sendEvent(&w, &move);
        QCOMPARE(w.dragging(), drags);
        QTest::mouseRelease(&w, drag.button, {}, from + drag.move);
        QVERIFY(!w.dragging());
        QCOMPARE(w.ViewAngleX(), drag.angleX);
        QCOMPARE(w.ViewAngleZ(), drag.angleZ);
        QCOMPARE(w.Magnification() > mag, drag.zoomed);
        QCOMPARE(w.Centre(), drag.centre);
        QCOMPARE(raised, drags ? 1 : 0);
    }

    void aDragPaintsACoarsePictureAndTheEndAFullOne()
    {
        Plot3DWidget w;
        setUp(w);
        w.setGridMat(ElevationMatrix(301, 301)); // 90,000 cells
        w.setMouseAction(MouseAction::Rotate);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        int asked = 0;
        w.OnBeforeRenderPolygon = [&](int, int, bool&, QObject*) { ++asked; };
        w.repaint();
        QCOMPARE(asked, 300 * 300);
        asked = 0;
        QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(50, 50));
        QMouseEvent move(QEvent::MouseMove, QPoint(60, 50), w.mapToGlobal(QPoint(60, 50)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(&w, &move);
        w.repaint();
        // If every third node is used, for example, 300 cells a side become 100 blocks: 10,000
        // blocks and at most 20,000 calls, under the bound of 24,000.
        QVERIFY(asked > 0 && asked <= 2 * 12000); // about 12000 blocks, each asked for its first and last cell
        asked = 0;
        QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(60, 50));
        w.repaint();
        QCOMPARE(asked, 300 * 300);
    }

    void aFailingDragHandlerIsShownAndTheViewStaysUsable()
    {
        gv::FakeUserInterface ui;
        // The service is a global pointer to an object local to this test, so it is set back to
        // null at the end. ui is declared before the widget and so outlives it.
        gv::setUserInterface(&ui);
        Plot3DWidget w;
        setUp(w);
        w.setMouseAction(MouseAction::RotateZOnly);
        w.OnMouseAction = [](QObject*) { throw std::runtime_error("store failed"); };
        QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(50, 50));
        QMouseEvent move(QEvent::MouseMove, QPoint(60, 50), w.mapToGlobal(QPoint(60, 50)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(&w, &move);
        QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(60, 50));
        // The handler's exception must not leave the event delivery; it reaches the user interface
        // once, and the turn of 10 pixels, 5 degrees, stays in effect.
        QCOMPARE(ui.exceptions, std::vector<std::string>{"store failed"});
        QVERIFY(!w.dragging());
        QCOMPARE(w.ViewAngleZ(), 5.0);
        gv::setUserInterface(nullptr);
    }

    void suspendedPaintingShowsTheLastPicture()
    {
        Plot3DWidget w;
        setUp(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QImage before = w.grab().toImage();
        // Changes made from here on are stored but not shown: the grab below still gives the old
        // picture, and the black background appears once painting resumes.
        w.setPaintingSuspended(true);
        w.setColorLow(Qt::green);
        w.setColorBackground(Qt::black);
        w.repaint();
        QCOMPARE(w.grab().toImage(), before);
        w.setPaintingSuspended(false);
        QCOMPARE(w.grab().toImage().pixelColor(2, 2), QColor(Qt::black));
    }

    void gradientBarRunsFromBeginToEnd()
    {
        GradientBar bar;
        bar.resize(100, 10);
        bar.setBeginColor(Qt::red);
        bar.setEndColor(Qt::blue);
        const QImage img = bar.grab().toImage();
        QCOMPARE(img.pixelColor(0, 5), QColor(Qt::red));
        QCOMPARE(img.pixelColor(99, 5), QColor(Qt::blue));
        const QColor mid = img.pixelColor(50, 5);
        // The halfway pixel is a blend of both ends, red and blue each near 128; the margin of 5
        // allows for rounding and for pixel 50 not being the exact middle.
        QVERIFY(std::abs(mid.red() - 128) < 5 && std::abs(mid.blue() - 128) < 5);
    }
};

QTEST_MAIN(tst_Plot3DWidget)
#include "tst_Plot3DWidget.moc"
