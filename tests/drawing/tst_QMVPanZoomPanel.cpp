/*
 * Drives a real, shown pan and zoom view through Qt Test and checks its zoom, origin, cursor state
 * and painted pixels. Each test builds its own panel with makePanel, so no view state passes from
 * one test to the next. Input goes in as simulated mouse events on the inner paint surface or as
 * direct calls, and results are read from the panel's getters or from a grab of that surface. Zoom
 * here means drawing units per pixel, so a larger value shows more of the drawing. Where a test
 * needs a plan picture, it mostly installs an OnPaint handler, calls Invalidate and then grabs,
 * because the grab is what makes the handler run.
 */
#include "drawing/QMVPanZoom.h"

#include <QApplication>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <array>
#include <cmath>
#include <functional>
#include <vector>
#include <memory>
#include <stdexcept>

namespace {

// Both colours carry full alpha because QImage::pixel returns 0xFF in the top byte for the RGB32
// images made by screen().
constexpr QRgb White = 0xFFFFFFFFu;
constexpr QRgb Black = 0xFF000000u;

// A shown plan view whose paint surface is w x h pixels, drawing with the
// view's own conversion, as the main window does.
std::unique_ptr<TQMVPanZoomPanel> makePanel(int w = 425, int h = 550)
{
    auto p = std::make_unique<TQMVPanZoomPanel>();
    // Without a border the paint surface gets the full w x h, which the pixel positions and zoom
    // quotients in the tests rely on.
    p->SetBorderStyle(TQMVPanZoomPanel::bsNone);
    p->resize(w, h);
    // The handlers are stored inside the panel and outlive this function, so they capture the
    // plain pointer. It stays valid when the unique_ptr is moved out to the caller, while a
    // reference to the local p would dangle.
    TQMVPanZoomPanel* raw = p.get();
    const TQMVOnDrawingToScreenEvent toView = [raw](const TQMVRealPoint& d, QPoint& s, QObject*) {
        s = raw->BmptoPBox(d);
    };
    p->SetOnDrawingToScreen(toView);
    p->SetOnDeskewGridPoint(toView);
    p->show();
    // A timeout only prints a warning; the panel is still returned and the test goes on with it.
    if (!QTest::qWaitForWindowExposed(p.get()))
        qWarning("plan view not exposed");
    return p;
}

// Grabbing renders the widget at once, so a pending repaint takes effect here without running the
// event loop. The conversion gives a fixed pixel format to compare against.
QImage screen(TQMVPanZoomPanel& p)
{
    return p.PaintBox()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void click(TQMVPanZoomPanel& p, QPoint at, Qt::MouseButton b = Qt::LeftButton)
{
    QTest::mouseClick(p.PaintBox(), b, {}, at);
}

// Positions are pixels of the paint surface. The move is sent before the release so that the panel
// sees the pointer travel while the drag is still open.
void drag(TQMVPanZoomPanel& p, QPoint from, QPoint to)
{
    QTest::mousePress(p.PaintBox(), Qt::LeftButton, {}, from);
    QTest::mouseMove(p.PaintBox(), to);
    QTest::mouseRelease(p.PaintBox(), Qt::LeftButton, {}, to);
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the test with the same name before it.
class TestQMVPanZoomPanel : public QObject {
    Q_OBJECT
private slots:
    void bitmapSizeFitsTheView();
    void zoomClicksAreClamped();
    void zoomToShowShowsTheRectangleWhole_data();
    void zoomToShowShowsTheRectangleWhole();
    void selectionZoomsToTheRectangle();
    void panMovesThePictureByTheDrag();
    void modifierKeysSwitchZoomModes();
    void scrollBarsShowOnlyWhereTheDrawingIsLarger();
    void crossHairIsPaintedFromState();
    void copyAreaOutlineReplacesTheCross();
    void rubberBandShowsWhileSelecting();
    void ownerDrawsThePlanOnlyWhenInvalidated();
    void paintSurvivesAFailingOwner();
    void keptGridGivesThePixelsOfAGridDrawnAnew();
    void drawingHelpersDrawIntoThePlanAndMoveTheCross();
    void emptyViewDoesNotDivideByZero();
    void mouseGoesToTheOwnerOnlyWithoutZoomMode();
    void timerIsCreatedStopped();
};

void TestQMVPanZoomPanel::bitmapSizeFitsTheView()
{
    auto p = makePanel(425, 550);
    QCOMPARE(p->PaintBox()->size(), QSize(425, 550));
    // The arguments are height, then width. This first size would need a zoom of about 1.88 (800 /
    // 425), so the 2.0 below can only come from the second call: 850 / 425 and 1100 / 550 are both
    // 2.
    p->setBitMapSize(1000, 800);
    p->setBitMapSize(1100, 850);
    QCOMPARE(p->Zoom(), 2.0);
    QCOMPARE(p->DrawEngine()->MaxZoom(), 2.0);
    QCOMPARE(p->DrawEngine()->Origin(), (TQMVRealPoint{0, 0}));
    QCOMPARE(p->BitmapHeight(), 1100);
    QCOMPARE(p->BitmapWidth(), 850);
}

void TestQMVPanZoomPanel::zoomClicksAreClamped()
{
    auto p = makePanel();
    // Starts just above the lower limit of 0.01, so that a single zoom-in step runs into it.
    p->ZoomProject({400, 500}, 0.012);
    QCOMPARE(p->Zoom(), 0.012);
    p->SetZoomMode(zm_In);
    click(*p, {100, 100});
    QCOMPARE(p->Zoom(), 0.01); // 0.008 asked for
    p->SetZoomMode(zm_Out);
    click(*p, {100, 100});
    // One step in this mode is a factor of 1.5, taken from the clamped value: 0.01 * 1.5 = 0.015.
    // The zoom-in step above divides by the same factor, 0.012 / 1.5 = 0.008.
    QCOMPARE(p->Zoom(), 0.015);
    p->SetZoomMode(zm_Zoom);
    // In this mode the button picks the direction: right multiplies the zoom by 1.2 and left
    // divides by it, so the two clicks cancel out.
    click(*p, {100, 100}, Qt::RightButton);
    QCOMPARE(p->Zoom(), 0.015 * 1.2);
    click(*p, {100, 100});
    QCOMPARE(p->Zoom(), 0.015 * 1.2 / 1.2);
}

// A 850 x 1100 drawing space in 425 x 550 pixels: the whole of it at 2.
void TestQMVPanZoomPanel::zoomToShowShowsTheRectangleWhole_data()
{
    QTest::addColumn<TQMVRealPoint>("lo");
    QTest::addColumn<TQMVRealPoint>("hi");
    QTest::addColumn<double>("zoom");
    QTest::newRow("inside the drawing space") << TQMVRealPoint{100, 100} << TQMVRealPoint{525, 650} << 1.0;
    // The expected zoom counts from 0 and not from the left edge at 40: 1000 / 425 is about 2.35,
    // where the rectangle's own width would give 960 / 425, about 2.26. The next row does the same
    // in height with 1200 / 550.
    QTest::newRow("past the right edge") << TQMVRealPoint{40, 55} << TQMVRealPoint{1000, 600} << 1000.0 / 425;
    QTest::newRow("past the bottom edge") << TQMVRealPoint{40, 55} << TQMVRealPoint{800, 1200} << 1200.0 / 550;
    // Here the full width counts, including the part before 0: 400 + 50 = 450 units over 425
    // pixels. The height needs only 550 / 550 = 1, and the larger quotient wins.
    QTest::newRow("before the top left corner") << TQMVRealPoint{-50, -50} << TQMVRealPoint{400, 500} << 450.0 / 425;
}

void TestQMVPanZoomPanel::zoomToShowShowsTheRectangleWhole()
{
    QFETCH(TQMVRealPoint, lo);
    QFETCH(TQMVRealPoint, hi);
    QFETCH(double, zoom);
    auto p = makePanel(425, 550);
    p->SetShowScrollBars(false);
    p->setBitMapSize(1100, 850);
    p->ZoomToShow(lo, hi, 425, 550);
    QVERIFY(qFuzzyCompare(p->Zoom(), zoom));
    // Beyond the whole drawing space only as far as asked.
    QVERIFY(qFuzzyCompare(p->DrawEngine()->MaxZoom(), std::max(2.0, zoom)));
    // Whole on the screen, but for what lies before the drawing space.
    const QPoint from = p->BmptoPBox({std::max(lo.X, 0.0), std::max(lo.Y, 0.0)});
    const QPoint to = p->BmptoPBox(hi);
    QVERIFY(from.x() >= 0 && from.y() >= 0);
    QVERIFY(to.x() <= 425 && to.y() <= 550);

    // The limit comes back with the same drawing space again, and with a new size.
    p->setBitMapSize(1100, 850);
    QCOMPARE(p->DrawEngine()->MaxZoom(), 2.0);
    p->ZoomToShow(lo, hi, 425, 550);
    p->resize(850, 1100);
    // The limit is worked out anew from the new surface: 850 / 850 and 1100 / 1100 both give 1.
    QCOMPARE(p->DrawEngine()->MaxZoom(), 1.0);
}

void TestQMVPanZoomPanel::selectionZoomsToTheRectangle()
{
    auto p = makePanel();
    p->setBitMapSize(1000, 800);
    p->setBitMapSize(1100, 850); // zoom 2
    p->SetZoomMode(zm_Selection);
    // At zoom 2 the drag of 100 x 50 pixels spans 200 x 100 units. The width needs 200 / 425,
    // about 0.47, and the height only 100 / 550, about 0.18; taking the larger keeps the whole
    // rectangle in view.
    drag(*p, {100, 100}, {200, 150});
    // 200 x 100 drawing units into 425 x 550 pixels
    QCOMPARE(p->Zoom(), 200.0 / 425);

    // a click without a drag zooms in as far as it goes, about the click
    auto q = makePanel();
    q->setBitMapSize(1000, 800);
    q->setBitMapSize(1100, 850);
    q->SetZoomMode(zm_Selection);
    // Must be read before the click, because the click changes the zoom and origin that the
    // conversion uses.
    const TQMVRealPoint under = q->PBoxtoBmp(QPoint(100, 100));
    click(*q, {100, 100});
    QCOMPARE(q->Zoom(), 0.01);
    // (212, 275) is the middle pixel of the 425 x 550 surface, so the point that was under the
    // click should now be found there.
    const TQMVRealPoint centre = q->PBoxtoBmp(QPoint(212, 275));
    QVERIFY(std::fabs(centre.X - under.X) < 1 && std::fabs(centre.Y - under.Y) < 1);
}

void TestQMVPanZoomPanel::panMovesThePictureByTheDrag()
{
    auto p = makePanel(400, 300);
    p->setBitMapSize(2000, 2000);
    p->ZoomProject({1000, 1000}, 1);
    const TQMVRealPoint before = p->DrawEngine()->Origin();
    // The origin is the drawing point at the top left: the centre less half the view, 1000 - 200 =
    // 800 and 1000 - 150 = 850 at zoom 1.
    QCOMPARE(before, (TQMVRealPoint{800, 850}));
    p->SetZoomMode(zm_Pan);
    // Press and release at the same pixel is a drag of zero length and must leave the origin
    // alone.
    click(*p, {50, 60});
    QCOMPARE(p->DrawEngine()->Origin(), before);
    // the point under the press comes to lie under the release
    drag(*p, {300, 200}, {280, 190});
    // The pointer went 20 pixels left and 10 up, so at zoom 1 the origin moves the opposite way:
    // 800 + 20 and 850 + 10.
    QCOMPARE(p->DrawEngine()->Origin(), (TQMVRealPoint{820, 860}));
}

void TestQMVPanZoomPanel::modifierKeysSwitchZoomModes()
{
    auto p = makePanel();
    int changes = 0;
    p->OnZoomModeChange = [&](QObject*) { ++changes; };
    // KeyPressed takes the whole set of modifiers held at that moment, not the one key that
    // changed, so letting a key go is also reported by a call with the smaller set.
    p->KeyPressed(Qt::ControlModifier);
    QCOMPARE(p->ZoomMode(), zm_Pan);
    QVERIFY(p->Zooming());
    p->KeyPressed(Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(p->ZoomMode(), zm_None);
    p->KeyPressed(Qt::ControlModifier); // Shift let go
    QCOMPARE(p->ZoomMode(), zm_Pan);
    p->KeyPressed(Qt::ControlModifier);
    p->KeyPressed(Qt::ShiftModifier);
    QCOMPARE(p->ZoomMode(), zm_Zoom);
    p->KeyPressed({});
    QCOMPARE(p->ZoomMode(), zm_None);
    QVERIFY(!p->Zooming());
    // Six calls give five changes, since the repeated Control call leaves the mode as it was and
    // does not notify.
    QCOMPARE(changes, 5);

    // a mode shows its cursor; leaving it gives the old one back
    p->PaintBox()->setCursor(Qt::IBeamCursor);
    p->SetZoomModeCursor(zm_Pan, QCursor(Qt::ClosedHandCursor));
    p->SetZoomMode(zm_Pan);
    QCOMPARE(p->PaintBox()->cursor().shape(), Qt::ClosedHandCursor);
    p->SetZoomMode(zm_None);
    QCOMPARE(p->PaintBox()->cursor().shape(), Qt::IBeamCursor);
}

void TestQMVPanZoomPanel::scrollBarsShowOnlyWhereTheDrawingIsLarger()
{
    auto p = makePanel(425, 550);
    // 2000 units wide and 550 high. At zoom 1 the width exceeds the 425 pixels while the height
    // just fits, so only the horizontal bar has a reason to appear.
    p->setBitMapSize(550, 2000);
    p->ZoomProject({1000, 275}, 1);
    QVERIFY(p->HorizScrollBar()->isHidden());
    QVERIFY(p->VertScrollBar()->isHidden());

    p->SetShowScrollBars(true);
    QVERIFY(!p->HorizScrollBar()->isHidden());
    QVERIFY(p->VertScrollBar()->isHidden());
    QVERIFY(!p->HorizScrollBar()->isEnabled());
    // the far edge is the centre of the pixel beyond the view: 425.5, rounded
    QCOMPARE(p->HorizScrollBar()->maximum(), 2000 - 426);
    QCOMPARE(p->HorizScrollBar()->pageStep(), 426 / 2);
    // the paint surface gives way to the bar
    QCOMPARE(p->PaintBox()->width(), 425);
    QVERIFY(p->PaintBox()->height() < 550);
    p->ZoomProject({1000, 275}, 1.5);
    QCOMPARE(p->HorizScrollBar()->value(), qRound(p->DrawEngine()->Origin().X));
    QVERIFY(p->HorizScrollBar()->value() > 0);

    // the whole drawing space in view: no bars
    p->ZoomProject({1000, 275}, 100);
    QVERIFY(p->HorizScrollBar()->isHidden());
    QVERIFY(p->VertScrollBar()->isHidden());
    QCOMPARE(p->PaintBox()->size(), QSize(425, 550));

    p->SetShowScrollBars(false);
    p->ZoomProject({1000, 275}, 1);
    QVERIFY(p->HorizScrollBar()->isHidden());

    // zooming to the drawing fits its rectangle about its centre
    p->ZoomDrawing(); // no drawing extent: nothing
    QCOMPARE(p->Zoom(), 1.0);
    p->SetDrawingOrigin({500, 0});
    p->SetDrawingExtent({1000, 275});
    p->ZoomDrawing();
    // The extent is 1000 x 275 units. The width decides with 1000 / 425, as the height would need
    // only 275 / 550 = 0.5.
    QCOMPARE(p->Zoom(), 1000.0 / 425);
    const TQMVRealPoint centre = p->PBoxtoBmp(QPoint(212, 275));
    // The rectangle runs from 500 to 1500 in X, so its centre is 1000. The tolerance is the size
    // of one pixel in drawing units.
    QVERIFY(std::fabs(centre.X - 1000) <= p->Zoom()); // Y stays at the top: the space is low
}

void TestQMVPanZoomPanel::crossHairIsPaintedFromState()
{
    auto p = makePanel(100, 100);
    p->SetCursorXY({50, 60}); // ShowCursor is off: ignored
    QCOMPARE(p->CursorXY(), QPoint(-1, -1));
    p->SetShowCursor(true);
    p->SetCursorXY({50, 60});
    QCOMPARE(p->CursorXY(), QPoint(50, 60));
    QImage img = screen(*p);
    // Each arm reaches 7 pixels from the centre. The centre itself is skipped because both arms
    // invert it, which turns it back to white.
    for (int d = -7; d <= 7; ++d) {
        if (d == 0)
            continue;
        QCOMPARE(img.pixel(50, 60 + d), Black);
        QCOMPARE(img.pixel(50 + d, 60), Black);
    }
    QCOMPARE(img.pixel(50, 60), White); // inverted twice
    // The first pixel past the lower arm; the next two checks cover the end of the right arm and
    // show that the arms are one pixel thick.
    QCOMPARE(img.pixel(50, 68), White);
    QCOMPARE(img.pixel(58, 60), White);
    QCOMPARE(img.pixel(51, 61), White);

    p->SetSelectionCursor(true);
    img = screen(*p);
    // The selection cursor reaches 8 pixels before the position and 7 after it: 50 - 8 and 60 - 8
    // here, 50 + 7 and 60 + 7 on the next line.
    QCOMPARE(img.pixel(42, 52), Black);
    QCOMPARE(img.pixel(57, 67), Black);
    QCOMPARE(img.pixel(50, 52), Black);
    QCOMPARE(img.pixel(50, 60), White);
    p->SetSelectionCursor(false);

    // a zoom mode takes the cross away
    p->SetZoomMode(zm_In);
    QCOMPARE(p->CursorXY(), QPoint(-1, -1));
    p->SetZoomMode(zm_None);
    p->SetCursorXY({50, 60});
    // Besides the (-1, -1) marker, a position off the surface also hides the cross and is stored
    // as (-1, -1). On a surface 100 wide the last column is 99, so x = 100 is already outside.
    for (QPoint hidden : {QPoint(-1, -1), QPoint(-5, 10), QPoint(10, -5), QPoint(100, 10)}) {
        p->SetCursorXY({50, 60});
        p->SetCursorXY(hidden);
        QCOMPARE(p->CursorXY(), QPoint(-1, -1));
        // (50, 55) lies on the upper arm of a cross at (50, 60), so white here shows that the old
        // cross is gone from the picture as well as from the state.
        QCOMPARE(screen(*p).pixel(50, 55), White);
    }
    p->SetCursorXY({20, 20});
    p->SetShowCursor(false);
    QCOMPARE(p->CursorXY(), QPoint(-1, -1));
    QCOMPARE(screen(*p).pixel(20, 15), White);
}

void TestQMVPanZoomPanel::copyAreaOutlineReplacesTheCross()
{
    auto p = makePanel(100, 100);
    TCopyAreaCursor& c = p->CopyAreaCursor();
    c.Allocate(3);
    // The points are offsets from the cursor position. With the cursor at (30, 30) the outline
    // runs from (30, 30) to (50, 30) and on to (50, 40).
    c.Cursor = {{0, 0}, {20, 0}, {20, 10}};
    p->SetCopyArea(true);
    p->SetShowCursor(true);
    p->SetCursorXY({30, 30});
    QImage img = screen(*p);
    for (int x = 30; x < 50; ++x)
        QCOMPARE(img.pixel(x, 30), Black);
    for (int y = 30; y < 40; ++y)
        QCOMPARE(img.pixel(50, y), Black);
    QCOMPARE(img.pixel(30, 25), White); // no cross

    // Switching the mode off also empties the outline. The cursor position is kept, so the
    // ordinary cross shows at (30, 30) again without another SetCursorXY.
    p->SetCopyArea(false);
    QCOMPARE(c.Count, 0);
    QVERIFY(!c.Allocated);
    img = screen(*p);
    QCOMPARE(img.pixel(30, 25), Black);
    QCOMPARE(img.pixel(40, 30), White);
}

void TestQMVPanZoomPanel::rubberBandShowsWhileSelecting()
{
    auto p = makePanel(100, 100);
    p->setBitMapSize(200, 200);
    p->SetZoomMode(zm_Selection);
    QTest::mousePress(p->PaintBox(), Qt::LeftButton, {}, {10, 10});
    QTest::mouseMove(p->PaintBox(), {60, 40});
    QImage img = screen(*p);
    int top = 0;
    for (int x = 10; x < 59; ++x)
        top += img.pixel(x, 10) == Black;
    QVERIFY(top > 20 && top < 49); // dashed
    QCOMPARE(img.pixel(30, 25), White);
    QTest::mouseRelease(p->PaintBox(), Qt::LeftButton, {}, {60, 40});
    img = screen(*p);
    for (int x = 0; x < 100; ++x)
        QCOMPARE(img.pixel(x, 10), White);
}

void TestQMVPanZoomPanel::ownerDrawsThePlanOnlyWhenInvalidated()
{
    auto p = makePanel(100, 100);
    p->setBitMapSize(100, 100);
    // Centring on (50, 50) at zoom 1 puts the origin at (0, 0), so drawing coordinates and pixels
    // agree in the checks below.
    p->ZoomProject({50, 50}, 1);
    int paints = 0;
    p->OnPaint = [&](QObject* sender) {
        // A failing QCOMPARE returns only from this lambda, not from the test. The count below is
        // then not raised, and nothing is drawn.
        QCOMPARE(sender, p.get());
        ++paints;
        p->Clear();
        p->SetLineColor(0x000000);
        p->SetFillStyle(0);
        const TQMVRealPoint sq[] = {{20, 20}, {60, 20}, {60, 60}, {20, 60}};
        p->DrawEngine()->Polygon(sq, 4, false);
    };
    p->Invalidate();
    QImage img = screen(*p);
    QCOMPARE(img.pixel(40, 40), Black);
    QCOMPARE(img.pixel(80, 80), White);
    screen(*p); // an expose alone shows the cached plan
    QCOMPARE(paints, 1);
    p->Invalidate();
    screen(*p);
    QCOMPARE(paints, 2);
}

void TestQMVPanZoomPanel::paintSurvivesAFailingOwner()
{
    auto p = makePanel(100, 100);
    p->OnPaint = [](QObject*) { throw std::runtime_error("no document"); };
    p->Invalidate();
    // The expectation has to be in place before the message is printed. That works after
    // Invalidate because the owner's drawing runs only in the grab that follows. The text must
    // match exactly, and a message that never comes fails the test.
    QTest::ignoreMessage(QtWarningMsg, "Plan view: drawing the plan failed: no document");
    const QImage img = screen(*p);
    QCOMPARE(img.pixel(50, 50), White);

    // a missing conversion in the owner's drawing is caught as well
    p->SetOnDrawingToScreen(nullptr);
    p->OnPaint = [&](QObject*) { p->DrawEngine()->LineTo({10, 10}); };
    p->Invalidate();
    QTest::ignoreMessage(QtWarningMsg,
                         "Plan view: drawing the plan failed: DrawEngine OnDrawingToScreen event not assigned.");
    screen(*p);
}

namespace {

// What the owner's paint reads: a grid and one line drawn over it.
struct PlanState {
    double gridSize = 10;
    TColor gridColour = 0x808080;
    double zoom = 1;
    TQMVRealPoint centre{100, 100};
    TQMVRealPoint lineEnd{150, 120};
    bool lineUnderGrid = false;
};

// A plan view drawing the state in each paint, as the main window does:
// cleared, then the grid, then the objects.
void drawState(TQMVPanZoomPanel& p, const PlanState& s)
{
    p.Clear();
    p.SetLineColor(0x0000FF);
    p.SetLineWidth(1);
    // The temporary array lives until the end of this statement, so its pointer is valid for the
    // duration of the call.
    if (s.lineUnderGrid)
        p.DrawEngine()->PolyLine(std::array<TQMVRealPoint, 2>{{{5, 5}, s.lineEnd}}.data(), 2);
    p.SetGridSize(s.gridSize);
    p.SetGridColor(s.gridColour);
    p.SetProjectOrigin({0, 0});
    p.SetCalculationOrigin({0, 0});
    p.SetCalculationExtent({120, 90});
    // Whole cells only, as the cast drops the fraction: size 10 gives 12 x 9 cells, and size 20
    // gives 6 x 4 because 90 / 20 = 4.5.
    p.SetGridNumX(std::int32_t(120 / s.gridSize));
    p.SetGridNumY(std::int32_t(90 / s.gridSize));
    QCOMPARE(p.DrawGrid(1), 0);
    const TQMVRealPoint line[] = {{5, 80}, s.lineEnd};
    p.DrawEngine()->PolyLine(line, 2);
}

// The reference picture: a new panel has no grid kept from an earlier paint, so its grid has to be
// drawn from scratch.
QImage paintedOnce(const PlanState& s)
{
    auto p = makePanel(240, 200);
    p->setBitMapSize(400, 400);
    p->ZoomProject(s.centre, s.zoom);
    p->OnPaint = [&](QObject*) { drawState(*p, s); };
    p->Invalidate();
    return screen(*p);
}

} // namespace

void TestQMVPanZoomPanel::keptGridGivesThePixelsOfAGridDrawnAnew()
{
    // One view repainted after each change shows what a new view shows.
    auto p = makePanel(240, 200);
    p->setBitMapSize(400, 400);
    PlanState s;
    p->ZoomProject(s.centre, s.zoom);
    p->OnPaint = [&](QObject*) { drawState(*p, s); };
    const auto repaint = [&] {
        // The view is set again on each repaint because a change may have altered the centre or
        // zoom in s, which the panel does not read by itself.
        p->ZoomProject(s.centre, s.zoom);
        p->Invalidate();
        return screen(*p);
    };
    QCOMPARE(repaint(), paintedOnce(s));
    // The changes add up: each works on the state left by the one before, so the order matters and
    // inserting an entry shifts the index tested below.
    const std::vector<std::function<void()>> changes = {
        [&] { s.lineEnd = {60, 30}; },        // an object moved: the grid is kept
        [&] { s.lineEnd = {150, 120}; },
        [&] { s.gridColour = 0x00FF00; },     // the grid's own attributes
        [&] { s.gridSize = 20; },
        [&] { s.zoom = 0.5; },                // the view
        [&] { s.centre = {140, 60}; },
        [&] { s.lineUnderGrid = true; },      // the grid drawn over other pixels
        [&] { s.lineEnd = {30, 150}; },
        [&] { s.lineUnderGrid = false; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        const QImage shown = repaint();
        QVERIFY2(shown == paintedOnce(s), qPrintable(QStringLiteral("after change %1").arg(i)));
        // Guards against a change that has no visible effect and so would prove nothing. Index 1
        // is exempt because it moves the line end back to (150, 120), which restores the starting
        // state.
        QVERIFY(shown != paintedOnce(PlanState{}) || i == 1);
    }
    // the view resized: a new plan image, a new grid
    p->resize(300, 220);
    const QImage wider = repaint();
    QCOMPARE(wider.size(), QSize(300, 220));
    auto fresh = makePanel(300, 220);
    fresh->setBitMapSize(400, 400);
    fresh->ZoomProject(s.centre, s.zoom);
    fresh->OnPaint = [&](QObject*) { drawState(*fresh, s); };
    fresh->Invalidate();
    QCOMPARE(wider, screen(*fresh));
}

void TestQMVPanZoomPanel::drawingHelpersDrawIntoThePlanAndMoveTheCross()
{
    auto p = makePanel(200, 200);
    p->setBitMapSize(400, 400);
    p->ZoomProject({100, 100}, 1); // origin (0, 0), zoom 1
    p->SetShowCursor(true);
    p->SetLineColor(0x000000);
    p->SetLineWidth(1);
    // No OnPaint is involved here: the helpers draw directly into the plan image, and each one
    // also moves the cross to its end point.
    p->MoveTo(10, 20);
    QCOMPARE(p->CursorXY(), QPoint(10, 20));
    p->LineTo(60, 20);
    QCOMPARE(p->CursorXY(), QPoint(60, 20));
    QCOMPARE(p->PlanImage().pixel(30, 20), Black);
    p->PointAtPoint({100.4, 120.6});
    // The cross goes to the nearest pixel, 100.4 to 100 and 120.6 to 121, while CurrentPoint below
    // still holds the unrounded values.
    QCOMPARE(p->CursorXY(), QPoint(100, 121));
    QCOMPARE(p->PlanImage().pixel(100 - 6, 121), Black);
    QCOMPARE(p->CurrentPoint(), (TQMVRealPoint{100.4, 120.6}));

    // at another zoom the cross goes to the point's pixel
    p->ZoomProject({100, 100}, 2);
    p->MoveToPoint({50, 30});
    QCOMPARE(p->CursorXY(), p->BmptoPBox({50, 30}));
}

void TestQMVPanZoomPanel::emptyViewDoesNotDivideByZero()
{
    auto p = makePanel(100, 100);
    p->setBitMapSize(1000, 1000); // zoom 10
    p->resize(0, 0);              // minimised
    QCoreApplication::processEvents();
    QCOMPARE(p->PaintBox()->size(), QSize(0, 0));
    p->setBitMapSize(500, 400);
    QVERIFY(std::isfinite(p->Zoom()) && std::isfinite(p->DrawEngine()->MaxZoom()));
    // With no pixels to fit into, the new drawing space leaves the zoom at the 1000 / 100 = 10
    // from before, and ZoomDrawing below does the same.
    QCOMPARE(p->Zoom(), 10.0);
    p->SetDrawingExtent({300, 200});
    p->ZoomDrawing();
    QCOMPARE(p->Zoom(), 10.0);
    screen(*p);

    // one empty side: the other still fits
    p->resize(0, 100);
    QCoreApplication::processEvents();
    p->setBitMapSize(300, 300);
    // Only the height can be used: 300 units over 100 pixels give 3, and the empty width is left
    // out.
    QCOMPARE(p->Zoom(), 3.0);
    p->hide();
    // Qt holds back the resize event of a hidden widget until it is shown, so the new size reaches
    // the panel during show().
    p->resize(100, 100);
    p->show();
    QVERIFY(QTest::qWaitForWindowExposed(p.get()));
    QCOMPARE(p->Zoom(), 3.0);
}

void TestQMVPanZoomPanel::mouseGoesToTheOwnerOnlyWithoutZoomMode()
{
    auto p = makePanel(100, 100);
    int downs = 0, ups = 0;
    QPoint last;
    p->OnMouseDown = [&](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y, QObject* sender) {
        QCOMPARE(b, Qt::RightButton);
        // The sender is the panel itself, although the event arrives at the inner paint surface;
        // the coordinates are those of that surface.
        QCOMPARE(sender, p.get());
        last = QPoint(x, y);
        ++downs;
    };
    p->OnMouseUp = [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int, QObject*) { ++ups; };
    click(*p, {30, 40}, Qt::RightButton);
    QCOMPARE(downs, 1);
    QCOMPARE(ups, 1);
    QCOMPARE(last, QPoint(30, 40));
    p->SetZoomMode(zm_Pan);
    // In a zoom mode the panel keeps the click to itself, so both counts stay at 1.
    click(*p, {30, 40}, Qt::RightButton);
    QCOMPARE(downs, 1);
    QCOMPARE(ups, 1);
}

void TestQMVPanZoomPanel::timerIsCreatedStopped()
{
    auto p = makePanel(100, 100);
    // Searching direct children only leaves out timers that belong to nested widgets.
    const auto timers = p->findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers[0]->interval(), 50);
    QVERIFY(!timers[0]->isActive());
}

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestQMVPanZoomPanel)
#include "tst_QMVPanZoomPanel.moc"
