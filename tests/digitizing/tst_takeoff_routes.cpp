// Take-off on the plan by every route a user takes: the simulated puck on
// the tablet, the command template, the mouse on the plan, the menus and
// their keys. Each route must reach the same take-off state: the rows it
// leaves in the document and what the plan shows afterwards.

#include "support/TakeoffSession.h"

#include "digitizing/frmEarth_Main.h"
#include "digitizing/dlgDigBase.h"
#include "digitizing/qmv_Template_Dirt.h"
#include "digitizing/qmvbutton.h"
#include "dialogs/dlgBoringSetup.h"
#include "document/CalcRunner.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "drawing/QMVPanZoom.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/TakeoffPage.h"
#include "platform/core/Fakes.h"
#include "platform/ui/DBControls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

using tablettest::at;
using tablettest::dark;
using tablettest::firstElevations;
using tablettest::mid;
using tablettest::planShows;
using tablettest::whenUp;
using tablettest::objects;
using Shape = std::vector<TQMVRealPoint>;

namespace {

// Puck buttons: the first takes points, the others these actions.
constexpr std::uint32_t PointButton = 1u << 0;
constexpr std::uint32_t DeleteButton = 1u << 1;
constexpr std::uint32_t NewObjectButton = 1u << 2;
constexpr std::uint32_t SelectButton = 1u << 3;
constexpr std::uint32_t PopupButton = 1u << 4;

// The command template, located with its lower left corner here (tablet units).
constexpr int TemplateX = 10000;
constexpr int TemplateY = 2000;
// The centre of a template square, from its horizontal layout.
QPoint square(int left, int bottom, int right, int top)
{
    return {TemplateX + (left + right) / 2, TemplateY + (bottom + top) / 2};
}
const QPoint TemplateDeleteLastPoint = square(950, 0, 1800, 375);
const QPoint TemplateSelect = square(950, 475, 1800, 850);
const QPoint TemplateContourLine = square(2850, 950, 3700, 1325);

} // namespace

class TakeoffRoutesTest : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;
    gv::FakeUserInterface fUi;

    using Session = tablettest::TakeoffSession;

    // A new project whose drawing lies on the tablet as it is, 1000 units
    // each way, shown on the Takeoff page; nobody answers the new objects' dialogs.
    static std::unique_ptr<Session> start()
    {
        return tablettest::startTakeoff({daPoint, daDeleteLastPoint, daNewObject, daSelect, daPopupMenu});
    }

    // One row per route a user takes.
    static void routes(std::initializer_list<const char*> names)
    {
        QTest::addColumn<QString>("route");
        for (const char* r : names)
            QTest::newRow(r) << QString::fromLatin1(r);
    }
    // A session for a route; the template route has its template located.
    std::unique_ptr<Session> start(const QString& route)
    {
        auto s = start();
        if (s && route == QLatin1String("template"))
            locateTemplate(s->w);
        return s;
    }

    static Shape contour(TfrmEarthMain& w, std::size_t i)
    {
        const auto all = objects(w.dmDirt->OnContourEvent(), [&] { w.dmDirt->ScanContour(false, true); });
        return i < all.size() ? all[i] : Shape{};
    }
    static std::size_t contours(TfrmEarthMain& w)
    {
        return objects(w.dmDirt->OnContourEvent(), [&] { w.dmDirt->ScanContour(false, true); }).size();
    }
    // The right mouse button on the plan at a drawing point: its context menu.
    static void rightClick(TfrmEarthMain& w, const TQMVRealPoint& p)
    {
        QWidget* box = w.PlanView()->PaintBox();
        const QPoint pos = w.PlanView()->BmptoPBox(p);
        QTest::mousePress(box, Qt::RightButton, {}, pos);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, box->mapToGlobal(pos));
        QApplication::sendEvent(box, &menu);
        QTest::mouseRelease(box, Qt::RightButton, {}, pos);
    }
    // The command template located from its menu and enabled.
    static void locateTemplate(TfrmEarthMain& w)
    {
        TMainMenus& m = w.Menus();
        w.RunPuckDialog = [](Tdlg_Digitizer_Base& d) {
            auto& locate = dynamic_cast<TdlgLocateTemplate&>(d);
            locate.fLocatePoint0 = {TemplateX, TemplateY};
            locate.fLocatePoint1 = {TemplateX + 6550, TemplateY + 1800};
            return int(mrOk);
        };
        m.mnuOptCommandTemplateHorizontal->trigger();
        m.mnuOptCommandTemplateEnabled->trigger();
        QVERIFY(w.Template()->Enabled());
    }

    // Types text over an edit's text as a user does; no text rubs it out.
    static void typeOver(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
    }

    // Starts a contour at elevation 100 from the Takeoff menu's key and
    // takes the points with the puck.
    static bool traceContour(Session& s, std::initializer_list<QPoint> points)
    {
        TfrmEarthMain& w = s.w;
        QTest::keyClick(&w, Qt::Key_F5);
        w.TakeoffPage()->edtElevation()->setText(QStringLiteral("100"));
        for (const QPoint& p : points)
            if (!s.puck->tap(p.x(), p.y()))
                return false;
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(fDir.isValid());
        tablettest::isolate(fUi);
        QVERIFY(tablettest::useSimulatedTablet(fDir.filePath("classes.ini")));
    }
    void init() { fUi = gv::FakeUserInterface(); }

    // Delete Last Point takes the contour's last vertex back by every route,
    // and the plan no longer shows the segment to it.
    void deleteLastPointByEveryRoute_data()
    {
        routes({"menu", "keys", "plan menu", "puck", "template"});
    }
    void deleteLastPointByEveryRoute()
    {
        QFETCH(QString, route);
        auto s = start(route);
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        TMainMenus& m = w.Menus();
        QVERIFY(traceContour(*s, {{200, 300}, {400, 300}, {600, 350}}));
        const TQMVRealPoint a = at(w, 200, 300), b = at(w, 400, 300), c = at(w, 600, 350);
        QCOMPARE(contour(w, 0).size(), std::size_t(3));
        QVERIFY(planShows(w, mid(b, c)));

        if (route == QLatin1String("menu")) {
            emit m.mnuTakeoff->aboutToShow();
            QVERIFY(m.actDeleteLastPoint->isEnabled());
            m.actDeleteLastPoint->trigger();
        } else if (route == QLatin1String("keys")) {
            QTest::keyClick(&w, Qt::Key_Backspace, Qt::AltModifier);
        } else if (route == QLatin1String("plan menu")) {
            rightClick(w, a);
            QMenu* menu = nullptr;
            QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
            QCOMPARE(menu->objectName(), QStringLiteral("popView"));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(m.actDeleteLastPoint).center());
        } else if (route == QLatin1String("puck")) {
            QVERIFY(s->puck->press(DeleteButton, 500, 500));
        } else {
            QVERIFY(s->puck->tap(TemplateDeleteLastPoint.x(), TemplateDeleteLastPoint.y()));
        }
        QTRY_COMPARE(contour(w, 0), (Shape{a, b}));
        QVERIFY(planShows(w, mid(a, b)));
        QVERIFY(!planShows(w, mid(b, c)));
        // digitizing goes on from the vertex that is left
        QVERIFY(w.StartDigitizingDown());
        QVERIFY(w.Tablet()->TabletOpen());
        QVERIFY(s->puck->tap(700, 300));
        QCOMPARE(contour(w, 0), (Shape{a, b, at(w, 700, 300)}));
    }

    // A pick with the mouse, the puck or after the template's Select selects
    // the object under it: the panel shows it, the plan marks it, and select
    // mode ends.
    void selectByEveryRoute_data()
    {
        routes({"mouse", "puck", "template"});
    }
    void selectByEveryRoute()
    {
        QFETCH(QString, route);
        auto s = start(route);
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        TMainMenus& m = w.Menus();
        QVERIFY(traceContour(*s, {{200, 300}, {600, 300}}));
        QVERIFY(s->puck->press(NewObjectButton, 0, 0));
        w.TakeoffPage()->edtElevation()->setText(QStringLiteral("110"));
        QVERIFY(s->puck->tap(200, 600) && s->puck->tap(600, 600));
        QCOMPARE(contours(w), std::size_t(2));
        const TQMVRealPoint first = mid(at(w, 200, 300), at(w, 600, 300));

        TQMVRadioGroup* select = w.TakeoffPage()->sbSelect();
        TQMVRadioGroup* resume = w.TakeoffPage()->sbResume();
        QCOMPARE(resume->ItemIndex(), 0); // digitizing
        if (route == QLatin1String("mouse")) {
            QTest::keyClick(&w, Qt::Key_F8); // stop take-off
            QCOMPARE(resume->ItemIndex(), -1);
            QTest::mouseClick(select->Buttons()[0], Qt::LeftButton);
        } else if (route == QLatin1String("puck")) {
            QVERIFY(s->puck->press(SelectButton, 0, 0));
        } else {
            QVERIFY(s->puck->tap(TemplateSelect.x(), TemplateSelect.y()));
        }
        QCOMPARE(select->ItemIndex(), 0);
        QCOMPARE(w.TakeoffMode(), tm_Edit);
        QVERIFY(!resume->isEnabled());
        QVERIFY(w.PlanView()->SelectionCursor());
        QVERIFY(!m.actProjSave->isEnabled());
        QCOMPARE(w.dmDirt->tblContour.Selected(), -1);

        // A pick finds the object whose vertex lies within eight pixels.
        if (route == QLatin1String("mouse"))
            QTest::mouseClick(w.PlanView()->PaintBox(), Qt::LeftButton, {},
                              w.PlanView()->BmptoPBox(at(w, 200, 300)) + QPoint(3, 2));
        else
            QVERIFY(s->puck->tap(202, 301));
        QCOMPARE(w.dmDirt->tblContour.Selected(), 1);
        auto* elevation = w.TakeoffPage()->propertyPages()->widget(3)->findChild<QLineEdit*>("edElevation");
        QVERIFY(elevation);
        QCOMPARE(elevation->text().toDouble(), 100.0);
        QVERIFY(elevation->isEnabled());
        QCOMPARE(select->ItemIndex(), -1);
        QCOMPARE(w.TakeoffMode(), tm_None);
        QVERIFY(!w.PlanView()->SelectionCursor());
        QVERIFY(resume->isEnabled());
        QVERIFY(m.actProjSave->isEnabled());
        QVERIFY(planShows(w, first, 0xFF00FF));
        // the puck that picked is still the pointer
        QCOMPARE(w.Tablet()->TabletOpen(), route != QLatin1String("mouse"));
    }

    // While a zoom or pan button is down the plan's mouse belongs to it: a
    // click selects nothing.
    void aClickInAZoomModeSelectsNothing()
    {
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        QVERIFY(traceContour(*s, {{200, 300}, {600, 300}}));
        QTest::keyClick(&w, Qt::Key_F8);
        QTest::mouseClick(w.TakeoffPage()->sbSelect()->Buttons()[0], Qt::LeftButton);
        QCOMPARE(w.TakeoffMode(), tm_Edit);
        QTest::mouseClick(w.sbPan, Qt::LeftButton);
        QVERIFY(w.PlanInZoomMode());
        const QPoint on = w.PlanView()->BmptoPBox(at(w, 200, 300)) + QPoint(3, 2);
        QTest::mouseClick(w.PlanView()->PaintBox(), Qt::LeftButton, {}, on);
        QCOMPARE(w.dmDirt->tblContour.Selected(), -1);
        QCOMPARE(w.TakeoffMode(), tm_Edit);
        QTest::mouseClick(w.sbPan, Qt::LeftButton);
        QVERIFY(!w.PlanInZoomMode());
        QTest::mouseClick(w.PlanView()->PaintBox(), Qt::LeftButton, {}, on);
        QCOMPARE(w.dmDirt->tblContour.Selected(), 1);
    }

    // In a small window the Takeoff page scrolls only when the plan with its
    // buttons cannot fit; till then the plan lies wholly in view. The puck's
    // points land where the tablet maps them and the plan shows them and the
    // puck's cursor there; a pick with the mouse finds the object under the
    // cursor, also when the page is scrolled.
    void aSmallWindowKeepsThePlansMapping_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("fits") << QSize(600, 420) << false;
        QTest::newRow("scrolled") << QSize(480, 330) << true;
    }
    void aSmallWindowKeepsThePlansMapping()
    {
        QFETCH(QSize, size);
        QFETCH(bool, scrolls);
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        w.resize(size);
        QTRY_COMPARE(w.size(), size);
        auto* scroller = w.findChild<QScrollArea*>(QStringLiteral("TTakeoffPageScroller"));
        QVERIFY(scroller && scroller->widget() == w.TakeoffPage());
        QCoreApplication::processEvents();
        QWidget* box = w.PlanView()->PaintBox();
        QWidget* view = scroller->viewport();
        const QRect boxInView(box->mapTo(view, QPoint(0, 0)), box->size());
        QCOMPARE(scroller->verticalScrollBar()->maximum() > 0, scrolls);
        if (!scrolls) {
            QVERIFY2(view->rect().contains(boxInView), qPrintable(QStringLiteral("plan %1x%2 at %3,%4 in %5x%6")
                                                                      .arg(boxInView.width())
                                                                      .arg(boxInView.height())
                                                                      .arg(boxInView.x())
                                                                      .arg(boxInView.y())
                                                                      .arg(view->width())
                                                                      .arg(view->height())));
            QVERIFY(box->height() >= 100);
        }
        // the whole drawing in the plan, as its button fits it
        QTest::mouseClick(w.sbZoomMax, Qt::LeftButton);

        QVERIFY(traceContour(*s, {{200, 300}, {600, 300}}));
        const TQMVRealPoint a = at(w, 200, 300), b = at(w, 600, 300);
        QCOMPARE(contour(w, 0), (Shape{a, b}));
        QVERIFY(planShows(w, mid(a, b)));
        QVERIFY(s->puck->send(0, 400, 700));
        QCOMPARE(w.PlanView()->CursorXY(), w.PlanView()->BmptoPBox(at(w, 400, 700)));
        if (!scrolls)
            QVERIFY(view->rect().contains(box->mapTo(view, w.PlanView()->CursorXY())));

        QTest::keyClick(&w, Qt::Key_F8);
        QTest::mouseClick(w.TakeoffPage()->sbSelect()->Buttons()[0], Qt::LeftButton);
        QCOMPARE(w.TakeoffMode(), tm_Edit);
        // the user scrolls the vertex into view and clicks where it shows
        const QPoint inBox = w.PlanView()->BmptoPBox(a) + QPoint(3, 2);
        const QPoint inPage = box->mapTo(w.TakeoffPage(), inBox);
        scroller->ensureVisible(inPage.x(), inPage.y(), 20, 20);
        QCoreApplication::processEvents();
        const QPoint inWindow = box->mapTo(&w, inBox);
        QCOMPARE(w.childAt(inWindow), box);
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, inWindow);
        QCOMPARE(w.dmDirt->tblContour.Selected(), 1);
    }

    // The puck's popup button shows the plan's own menu; the tablet waits
    // while it is open, and the contour goes on when it closes.
    void thePucksPopupGivesTheTabletBack()
    {
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        QVERIFY(traceContour(*s, {{200, 300}, {400, 300}}));
        // the release finds the tablet closed for the menu
        QVERIFY(s->puck->send(PopupButton, 0, 0));
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QCOMPARE(menu->objectName(), QStringLiteral("popView"));
        QVERIFY(!w.Tablet()->TabletOpen());
        QCOMPARE(w.Menus().actStopTakeoff->text(), QStringLiteral("Stop Takeoff"));
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(w.Tablet()->TabletOpen());
        QCOMPARE(w.TakeoffMode(), tm_ContourLine);
        QVERIFY(s->puck->tap(600, 300));
        QCOMPARE(contours(w), std::size_t(1));
        QCOMPARE(contour(w, 0), (Shape{at(w, 200, 300), at(w, 400, 300), at(w, 600, 300)}));
    }

    // Changing Existing/Proposed or the kind ends the object being traced:
    // an area or region is closed on its first corner and the next point
    // begins a new object; closing an included boundary sizes the grid.
    void aChangeOfSideOrKindEndsTheObject()
    {
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        TTakeoffPage* page = w.TakeoffPage();
        TdmDirt& d = *w.dmDirt;
        QVERIFY(traceContour(*s, {{200, 300}, {400, 300}}));
        QTest::mouseClick(page->rgProposed()->Buttons()[1], Qt::LeftButton);
        QVERIFY(w.StartDigitizingDown());
        QVERIFY(s->puck->tap(200, 500) && s->puck->tap(400, 500));
        const auto existing = objects(d.OnContourEvent(), [&] { d.ScanContour(false, false); });
        const auto proposed = objects(d.OnContourEvent(), [&] { d.ScanContour(true, false); });
        QCOMPARE(existing, (std::vector<Shape>{{at(w, 200, 300), at(w, 400, 300)}}));
        QCOMPARE(proposed, (std::vector<Shape>{{at(w, 200, 500), at(w, 400, 500)}}));

        // an area half traced, then the other side
        QTest::keyClick(&w, Qt::Key_F7);
        QVERIFY(s->puck->tap(100, 100) && s->puck->tap(300, 100) && s->puck->tap(300, 200));
        QTest::mouseClick(page->rgProposed()->Buttons()[0], Qt::LeftButton);
        const auto areas = objects(d.OnAreaEvent(), [&] { d.ScanArea(true, false); });
        QCOMPARE(areas.size(), std::size_t(1));
        QCOMPARE(areas[0], (Shape{at(w, 100, 100), at(w, 300, 100), at(w, 300, 200), at(w, 100, 100)}));

        // a boundary half traced, then another kind
        const double before = d.HeaderInfo()->Calc_Max_X;
        w.Menus().actProjectBoundary->trigger();
        QCOMPARE(w.TakeoffMode(), tm_Region);
        QVERIFY(s->puck->tap(50, 50) && s->puck->tap(950, 50) && s->puck->tap(950, 950) && s->puck->tap(50, 950));
        QTest::keyClick(&w, Qt::Key_F6);
        QCOMPARE(w.TakeoffMode(), tm_PointElev);
        const auto regions = objects(d.OnRegionEvent(), [&] { d.ScanRegion(0, true, false, false); });
        QCOMPARE(regions.size(), std::size_t(1));
        QCOMPARE(regions[0].size(), std::size_t(5));
        QCOMPARE(regions[0].back(), regions[0].front());
        QVERIFY(d.baProject.Count() == 1);
        QVERIFY(d.HeaderInfo()->Calc_Max_X != before);
        QCOMPARE(d.HeaderInfo()->Calc_Max_X, at(w, 950, 950).X);
    }

    // A kind chosen from the Takeoff menu, its key, the template or the
    // box is applied alike: the box, the properties panel and the mode
    // follow, the plan keeps the objects where they were, and the menus
    // agree with whether points are being taken.
    void aKindIsAppliedAlikeByEveryRoute_data() { routes({"menu", "keys", "template", "box"}); }
    void aKindIsAppliedAlikeByEveryRoute()
    {
        QFETCH(QString, route);
        auto s = start(route);
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        TMainMenus& m = w.Menus();
        TTakeoffPage* page = w.TakeoffPage();
        m.actProjectBoundary->trigger();
        QVERIFY(s->puck->tap(100, 100) && s->puck->tap(900, 100) && s->puck->tap(900, 900));
        const TQMVRealPoint edge = mid(at(w, 100, 100), at(w, 900, 100));
        QVERIFY(planShows(w, edge));
        const QPoint shownAt = w.PlanView()->BmptoPBox(edge);

        if (route == QLatin1String("menu"))
            m.actContourLine->trigger();
        else if (route == QLatin1String("keys"))
            QTest::keyClick(&w, Qt::Key_F5);
        else if (route == QLatin1String("template"))
            QVERIFY(s->puck->tap(TemplateContourLine.x(), TemplateContourLine.y()));
        else {
            page->cmbTakeoff()->setFocus();
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(page->cmbTakeoff(), Qt::Key_Down);
        }
        QCOMPARE(page->cmbTakeoff()->currentIndex(), 3);
        QCOMPARE(page->propertyPages()->currentIndex(), 3);
        QVERIFY(m.actContourLine->isChecked());
        QVERIFY(planShows(w, edge));
        QCOMPARE(w.PlanView()->BmptoPBox(edge), shownAt);
        const auto agree = [&] {
            const bool taking = w.StartDigitizingDown();
            QCOMPARE(m.actStopTakeoff->text(), taking ? QStringLiteral("Stop Takeoff") : QStringLiteral("Start Takeoff"));
            for (QMenu* menu : {m.mnuReports, m.mnuOptions, m.mnuChecking})
                QCOMPARE(menu->menuAction()->isEnabled(), !taking);
        };
        QVERIFY(w.StartDigitizingDown());
        QCOMPARE(w.TakeoffMode(), tm_ContourLine);
        agree();
        // the boundary was closed on its first corner
        const auto regions = objects(w.dmDirt->OnRegionEvent(), [&] { w.dmDirt->ScanRegion(0, true, false, false); });
        QCOMPARE(regions.size(), std::size_t(1));
        QCOMPARE(regions[0].size(), std::size_t(4));
        page->edtElevation()->setText(QStringLiteral("100"));
        QVERIFY(s->puck->tap(200, 500) && s->puck->tap(600, 500));
        QCOMPARE(contours(w), std::size_t(1));
        QTest::keyClick(&w, Qt::Key_F8);
        agree();
    }

    // The elevation steps for every kind that takes elevations, the design
    // line too, by the up-down's arrows and the keys; each step begins a
    // new object at the new elevation.
    void elevationStepsReachTheDesignLine()
    {
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        TMainMenus& m = w.Menus();
        TTakeoffPage* page = w.TakeoffPage();
        auto* up = page->udElevation()->findChild<QToolButton*>("udElevationUp");
        QVERIFY(up);
        m.actDesignLine->trigger();
        page->edtElevation()->setText(QStringLiteral("100"));
        page->edtElevationStep()->setText(QStringLiteral("0.25"));
        emit m.mnuTakeoff->aboutToShow();
        QVERIFY(m.actIncreaseElevation->isEnabled() && m.actDecreaseElevation->isEnabled());
        QVERIFY(up->isEnabled());
        QVERIFY(s->puck->tap(200, 300) && s->puck->tap(600, 300));
        QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(page->edtElevation()->text(), QStringLiteral("100.25"));
        QVERIFY(s->puck->tap(200, 500) && s->puck->tap(600, 500));
        QTest::keyClick(&w, Qt::Key_F12);
        QTest::keyClick(&w, Qt::Key_F12);
        QCOMPARE(page->edtElevation()->text(), QStringLiteral("99.75"));
        QVERIFY(s->puck->tap(200, 700) && s->puck->tap(600, 700));
        QCOMPARE(firstElevations(w.dmDirt->OnDesignLineEvent(), [&] { w.dmDirt->ScanDesignLine(false, true); }),
                 (QList<double>{100.0, 100.25, 99.75}));
        // not while no points are taken
        QTest::keyClick(&w, Qt::Key_F8);
        QVERIFY(!m.actIncreaseElevation->isEnabled() && !up->isEnabled());
    }

    // A contour from start to end as a user takes it off: five points with
    // the puck, two stepped back, finished, picked with the mouse, its
    // elevation changed on the panel, a second change cancelled.
    void aContourFromStartToEnd()
    {
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        TTakeoffPage* page = w.TakeoffPage();
        const auto elevationOf = [&] {
            return firstElevations(w.dmDirt->OnContourEvent(), [&] { w.dmDirt->ScanContour(false, true); });
        };
        QVERIFY(traceContour(*s, {{100, 300}, {300, 300}, {500, 300}, {700, 400}, {900, 400}}));
        const TQMVRealPoint a = at(w, 100, 300), b = at(w, 300, 300), c = at(w, 500, 300), d = at(w, 700, 400);
        QCOMPARE(contour(w, 0).size(), std::size_t(5));
        QVERIFY(planShows(w, mid(c, d)));

        // two points back: the puck's button, then the keys
        QVERIFY(s->puck->press(DeleteButton, 500, 500));
        QTest::keyClick(&w, Qt::Key_Backspace, Qt::AltModifier);
        QCOMPARE(contour(w, 0), (Shape{a, b, c}));
        QVERIFY(planShows(w, mid(b, c)));
        QVERIFY(!planShows(w, mid(c, d)));

        // finished: nothing more is taken
        QTest::keyClick(&w, Qt::Key_F8);
        QVERIFY(!w.StartDigitizingDown());
        QCOMPARE(w.TakeoffMode(), tm_None);
        QCOMPARE(contours(w), std::size_t(1));

        // picked on the plan
        QTest::mouseClick(page->sbSelect()->Buttons()[0], Qt::LeftButton);
        QTest::mouseClick(w.PlanView()->PaintBox(), Qt::LeftButton, {}, w.PlanView()->BmptoPBox(b) + QPoint(2, 2));
        QCOMPARE(w.dmDirt->tblContour.Selected(), 1);
        QVERIFY(planShows(w, mid(a, b), 0xFF00FF));
        auto* elevation = page->propertyPages()->widget(3)->findChild<QLineEdit*>("edElevation");
        auto* save = page->propertyPages()->widget(3)->findChild<QToolButton*>("btnSaveChanges");
        auto* cancel = page->propertyPages()->widget(3)->findChild<QToolButton*>("btnCancelChanges");
        QVERIFY(elevation && save && cancel);
        QCOMPARE(elevation->text().toDouble(), 100.0);

        // its elevation changed on the panel and saved
        elevation->selectAll();
        QTest::keyClicks(elevation, QStringLiteral("105"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(elevationOf(), (QList<double>{105.0}));
        QCOMPARE(contour(w, 0), (Shape{a, b, c}));
        QVERIFY(planShows(w, mid(b, c)));

        // a second change taken back
        elevation->selectAll();
        QTest::keyClicks(elevation, QStringLiteral("99"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(elevation->text().toDouble(), 105.0);
        QCOMPARE(elevationOf(), (QList<double>{105.0}));
        QCOMPARE(w.dmDirt->tblContour.Selected(), 1);
    }

    // The area copy commands wait for an area picked on the plan: with
    // none they are not offered, with one they copy that one. The area's
    // plan menu offers its cut and fill once the grid is calculated.
    void copyCommandsFollowThePickedArea()
    {
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        TMainMenus& m = w.Menus();
        const auto offered = [&] {
            emit m.mnuTakeoff->aboutToShow();
            return m.actCopyAreaContour->isEnabled();
        };
        QTest::keyClick(&w, Qt::Key_F7);
        QVERIFY(!offered());
        QVERIFY(!m.actCopyAreaDesignLine->isEnabled() && !m.actChangeAreaElevation->isEnabled());
        QVERIFY(!m.actCopyArea->isEnabled());
        // two areas; the one traced last is the one selected
        w.TakeoffPage()->edtElevation()->setText(QStringLiteral("100"));
        QVERIFY(s->puck->tap(200, 200) && s->puck->tap(600, 200) && s->puck->tap(600, 600));
        QVERIFY(s->puck->press(NewObjectButton, 0, 0));
        w.TakeoffPage()->edtElevation()->setText(QStringLiteral("90"));
        QVERIFY(s->puck->tap(700, 700) && s->puck->tap(900, 700) && s->puck->tap(900, 900));
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(w.dmDirt->tblPoly.Selected(), 2);

        QTest::mouseClick(w.TakeoffPage()->sbSelect()->Buttons()[0], Qt::LeftButton);
        QTest::mouseClick(w.PlanView()->PaintBox(), Qt::LeftButton, {},
                          w.PlanView()->BmptoPBox(at(w, 600, 200)) + QPoint(2, 1));
        QCOMPARE(w.dmDirt->tblPoly.Selected(), 1);
        QVERIFY(offered());
        QVERIFY(m.actCopyAreaDesignLine->isEnabled() && m.actChangeAreaElevation->isEnabled());

        // the area's plan menu: Copy Area, and Cut/Fill only after a calculation
        rightClick(w, at(w, 400, 400));
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QCOMPARE(menu->objectName(), QStringLiteral("popArea"));
        QAction* cutFill = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String("Cut/Fill..."))
                cutFill = a;
        QVERIFY(cutFill && !cutFill->isEnabled());
        QVERIFY(m.actCopyArea->isEnabled());
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());

        m.actCopyAreaContour->trigger();
        QCOMPARE(contours(w), std::size_t(1));
        QCOMPARE(contour(w, 0).front(), at(w, 200, 200));
        QCOMPARE(firstElevations(w.dmDirt->OnContourEvent(), [&] { w.dmDirt->ScanContour(false, true); }),
                 (QList<double>{100.0}));
    }
    // Change Area Elevation gives the picked area the elevation typed on the
    // bar; a text that is no number is refused with a message and the area
    // keeps its elevation (it never becomes 0).
    void changeAreaElevationTakesTheTypedElevation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("expected"); // 100 when refused
        QTest::newRow("a number") << QStringLiteral("92.5") << 92.5;
        QTest::newRow("a letter O for a nought") << QStringLiteral("1O5") << 100.0;
        QTest::newRow("a decimal comma") << QStringLiteral("92,5") << 100.0;
        QTest::newRow("nothing") << QString() << 100.0;
    }
    void changeAreaElevationTakesTheTypedElevation()
    {
        QFETCH(QString, typed);
        QFETCH(double, expected);
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        TMainMenus& m = w.Menus();
        QTest::keyClick(&w, Qt::Key_F7);
        QLineEdit* elevation = w.TakeoffPage()->edtElevation();
        elevation->setText(QStringLiteral("100"));
        QVERIFY(s->puck->tap(200, 200) && s->puck->tap(600, 200) && s->puck->tap(600, 600));
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(w.dmDirt->tblPoly.Selected(), 1);
        const auto areaElevation = [&] {
            return firstElevations(w.dmDirt->OnAreaEvent(), [&] { w.dmDirt->ScanArea(false, true); });
        };
        QCOMPARE(areaElevation(), (QList<double>{100.0}));

        typeOver(elevation, typed);
        emit m.mnuTakeoff->aboutToShow();
        QVERIFY(m.actChangeAreaElevation->isEnabled());
        const std::size_t told = fUi.boxes.size();
        m.actChangeAreaElevation->trigger();
        QCOMPARE(areaElevation(), (QList<double>{expected}));
        const bool refused = expected == 100.0;
        QCOMPARE(fUi.boxes.size(), told + (refused ? 1 : 0));
        if (refused)
            QVERIFY2(QString::fromStdString(fUi.boxes.back().text).contains(QStringLiteral("not a valid elevation")),
                     fUi.boxes.back().text.c_str());
    }

    // A point the puck gives while the Elevation box holds no number is
    // refused, never taken at the elevation the box held before: the box
    // is marked, the status line says why, the area keeps its points, and
    // once the box is put right the next point takes the new elevation.
    void aPointIsRefusedWhileTheElevationIsNoNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("a letter O for a nought") << QStringLiteral("1O5");
        QTest::newRow("a decimal comma") << QStringLiteral("92,5");
        QTest::newRow("nothing") << QString();
        QTest::newRow("a minus on the way to a number") << QStringLiteral("-");
    }
    void aPointIsRefusedWhileTheElevationIsNoNumber()
    {
        QFETCH(QString, typed);
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        QTest::keyClick(&w, Qt::Key_F7);
        QLineEdit* elevation = w.TakeoffPage()->edtElevation();
        const auto type = [&](const QString& text) { typeOver(elevation, text); };
        const auto marked = [&] {
            return elevation->testAttribute(Qt::WA_SetPalette) &&
                   elevation->palette().color(QPalette::Text) == QColor(0xff, 0x00, 0x00);
        };
        QList<double> taken;
        const auto areaPoints = [&] {
            taken.clear();
            const TObjectChangeEvent saved = w.dmDirt->OnAreaEvent();
            w.dmDirt->OnAreaEvent() = [&](std::int32_t, std::int32_t, TColor, std::int32_t, std::int32_t,
                                          TZRPointStyle, std::int32_t, pElevationArray e, bool, pXYRealArray,
                                          std::int32_t count, bool, void*) {
                for (std::int32_t i = 0; i < count; ++i)
                    taken << e[i];
            };
            w.dmDirt->ScanArea(false, true);
            w.dmDirt->OnAreaEvent() = saved;
            return taken;
        };
        type(QStringLiteral("100"));
        QVERIFY(!marked());
        QVERIFY(s->puck->tap(200, 200) && s->puck->tap(600, 200));
        QCOMPARE(areaPoints(), (QList<double>{100.0, 100.0}));

        type(typed);
        QCOMPARE(elevation->text(), typed);
        QVERIFY(marked());
        s->puck->tap(600, 600);
        QCOMPARE(areaPoints(), (QList<double>{100.0, 100.0}));
        QVERIFY2(w.StatusText().contains(QStringLiteral("not a valid elevation")), qPrintable(w.StatusText()));
        QVERIFY2(w.StatusText().contains(QStringLiteral("not taken")), qPrintable(w.StatusText()));

        // the half-typed number finished, or the slip typed over
        if (typed == QLatin1String("-"))
            QTest::keyClicks(elevation, QStringLiteral("5"));
        else
            type(QStringLiteral("-5"));
        QVERIFY(!marked());
        QVERIFY(s->puck->tap(600, 600));
        QCOMPARE(areaPoints(), (QList<double>{100.0, 100.0, -5.0}));
    }

    // "Dialog..." on the boring panel opens Boring Log Entry on the boring
    // just taken: typing into it offers Save Changes and Cancel Changes,
    // which write or drop the typing and go grey again.
    void boringLogEntryOffersSaveWhileEditing()
    {
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        TMainMenus& m = w.Menus();
        TdmDirt& d = *w.dmDirt;
        // The boring's own prompt would open the dialog before the button does.
        m.mnuOptShowBoringLogDlg->setChecked(false);
        emit m.mnuTakeoff->aboutToShow();
        m.actBoringLog->trigger();
        QCOMPARE(w.TakeoffMode(), tm_BoringLog);
        QVERIFY(s->puck->tap(500, 500));
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(d.tblBorings.recordCount(), std::size_t(1));
        gv::Field& id = d.tblBorings.fieldByName("Boring_id");
        const std::string taken = id.asString();

        auto* dialog = w.TakeoffPage()->propertyPages()->widget(8)->findChild<QToolButton*>("btnBoringDialog");
        QVERIFY(dialog && dialog->isVisible());
        bool seen = false;
        whenUp<Tdlg_BoringSetup>([&](Tdlg_BoringSetup* f) {
            seen = true;
            QCOMPARE(f->windowTitle(), QStringLiteral("Boring Log Entry"));
            QCOMPARE(f->Page(), 2);
            QPushButton* save = f->SaveChangesButton();
            QPushButton* cancel = f->CancelChangesButton();
            QVERIFY(!save->isEnabled() && !cancel->isEnabled());
            auto* edit = f->findChild<gv::DBEdit*>(QStringLiteral("edtBoringId"));
            auto* elevation = f->findChild<gv::DBEdit*>(QStringLiteral("edtElevation"));
            QVERIFY(edit && elevation);
            QApplication::setActiveWindow(f);
            const auto typeId = [&](const QString& text) {
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, text);
                elevation->setFocus(); // leaving the edit writes it
            };
            typeId(QStringLiteral("B-7"));
            QTRY_VERIFY(save->isEnabled());
            QVERIFY(cancel->isEnabled());
            QTest::mouseClick(cancel, Qt::LeftButton);
            QVERIFY(!save->isEnabled() && !cancel->isEnabled());
            QCOMPARE(id.asString(), taken);
            QCOMPARE(edit->text().toStdString(), taken);

            typeId(QStringLiteral("B-9"));
            QTRY_VERIFY(save->isEnabled());
            QTest::mouseClick(save, Qt::LeftButton);
            QVERIFY(!save->isEnabled() && !cancel->isEnabled());
            QCOMPARE(id.asString(), std::string("B-9"));
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(dialog, Qt::LeftButton);
        QVERIFY(seen);
        QCOMPARE(id.asString(), std::string("B-9"));
        QVERIFY(d.DataChanged());
    }
    // With Takeoff Elevations ticked, a contour label that would run into
    // one already printed is left out; the first stays whole.
    void aLabelOverAnotherIsLeftOut()
    {
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        TMainMenus& m = w.Menus();
        if (!m.mnuViewTakeoffElevations->isChecked())
            m.mnuViewTakeoffElevations->trigger();
        QVERIFY(m.mnuViewTakeoffElevations->isChecked());
        // The first contour runs up the screen from its labelled start.
        QVERIFY(traceContour(*s, {{500, 500}, {500, 800}}));
        QTest::keyClick(&w, Qt::Key_F8);
        TQMVPanZoomPanel* plan = w.PlanView();
        const QPoint a = plan->BmptoPBox(at(w, 500, 500));
        QVERIFY(plan->BmptoPBox(at(w, 500, 800)).y() < a.y());
        const QRect label(a + QPoint(2, 2), QSize(30, 10));
        const auto labelPixels = [&] { return plan->PaintBox()->grab().toImage().copy(label); };
        const QImage alone = labelPixels();
        bool inked = false;
        for (int y = 0; y < alone.height(); ++y)
            for (int x = 0; x < alone.width(); ++x)
                inked = inked || dark(alone.pixel(x, y));
        QVERIFY(inked);

        // A second one starts ten pixels to the right and three above: its
        // label would cover the first one's.
        const double perPixel = 100.0 / (plan->BmptoPBox(at(w, 600, 500)).x() - a.x());
        const int bx = 500 + int(std::lround(10 * perPixel)), by = 500 + int(std::lround(3 * perPixel));
        QVERIFY(traceContour(*s, {{bx, by}, {bx, 900}}));
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(contours(w), std::size_t(2));
        const QPoint b = plan->BmptoPBox(at(w, bx, by));
        QVERIFY(std::abs(b.x() - a.x() - 10) <= 1 && std::abs(a.y() - b.y() - 3) <= 1);
        QCOMPARE(labelPixels(), alone);

        // Without the labels the first one's box is blank again.
        m.mnuViewTakeoffElevations->trigger();
        const QImage none = labelPixels();
        for (int y = 0; y < none.height(); ++y)
            for (int x = 0; x < none.width(); ++x)
                QVERIFY(!dark(none.pixel(x, y)));
    }

    // An area or region ended with too few corners to measure is said once,
    // and the next points begin an object of their own, not more corners of
    // that one.
    void anOutlineTooSmallToMeasureEndsAndTheNextBegins_data()
    {
        routes({"area", "region"});
    }
    void anOutlineTooSmallToMeasureEndsAndTheNextBegins()
    {
        QFETCH(QString, route);
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        TdmDirt& d = *w.dmDirt;
        const bool area = route == QLatin1String("area");
        if (area) {
            QTest::keyClick(&w, Qt::Key_F7);
            w.TakeoffPage()->edtElevation()->setText(QStringLiteral("100"));
        } else {
            w.Menus().actProjectBoundary->trigger();
        }
        const auto outlines = [&] {
            return area ? objects(d.OnAreaEvent(), [&] { d.ScanArea(false, true); })
                        : objects(d.OnRegionEvent(), [&] { d.ScanRegion(0, true, false, false); });
        };
        QVERIFY(s->puck->tap(200, 200));
        QVERIFY(s->puck->press(NewObjectButton, 0, 0));
        QTest::qWait(50); // the posted reload of the sets
        const auto said = [&] {
            return std::count_if(fUi.boxes.begin(), fUi.boxes.end(),
                                 [](const gv::MessageBoxRequest& b) { return b.title == "Area Error"; });
        };
        QCOMPARE(said(), 1);
        QVERIFY(s->puck->tap(300, 300) && s->puck->tap(700, 300) && s->puck->tap(700, 700) && s->puck->tap(300, 700));
        QVERIFY(s->puck->press(NewObjectButton, 0, 0));
        QTest::qWait(50);
        const auto shapes = outlines();
        QCOMPARE(shapes.size(), std::size_t(2));
        QCOMPARE(shapes[1].size(), std::size_t(5)); // four corners and the closing one
        QCOMPARE(shapes[1].front(), at(w, 300, 300));
    }

    // Deleting from the panel names the object's own side, not the side
    // chosen for the next object.
    void theDeleteQuestionNamesTheObjectsSide()
    {
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        TTakeoffPage* page = w.TakeoffPage();
        QTest::mouseClick(page->rgView()->Buttons()[1], Qt::LeftButton); // both sides shown
        QTest::mouseClick(page->rgProposed()->Buttons()[1], Qt::LeftButton);
        QVERIFY(traceContour(*s, {{200, 300}, {600, 300}}));
        QTest::keyClick(&w, Qt::Key_F8);
        QTest::mouseClick(page->rgProposed()->Buttons()[0], Qt::LeftButton);
        QCOMPARE(page->rgProposed()->ItemIndex(), 0);
        auto* remove = page->propertyPages()->widget(3)->findChild<QToolButton*>("btnDeleteObject");
        QVERIFY(remove && remove->isEnabled());
        QVERIFY(w.Menus().mnuOptConfirmDeletions->isChecked());
        fUi.answer(gv::MsgButton::Cancel);
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(fUi.boxes.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(fUi.boxes.back().text),
                 QStringLiteral("Press OK to delete this Proposed Contour Line, otherwise press Cancel."));
        QCOMPARE(contours(w), std::size_t(1));
        fUi.answer(gv::MsgButton::Ok);
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(contours(w), std::size_t(0));
    }
    // The Reports menu's "&Area" submenu waits for a drawing ready for
    // take-off.
    void theAreaReportsWaitForTakeoff()
    {
        {
            TfrmEarthMain fresh;
            QVERIFY(QTest::qWaitFor([&] { return fresh.StartupHandled(); }));
            emit fresh.Menus().mnuReports->aboutToShow();
            QVERIFY(!fresh.Menus().mnuRptArea->menuAction()->isEnabled());
        }
        auto s = start();
        QVERIFY(s);
        emit s->w.Menus().mnuReports->aboutToShow();
        QVERIFY(s->w.Menus().mnuRptArea->menuAction()->isEnabled());
    }
    // With Checking > Examine ticked the panel's arrows step from the
    // object picked on the plan to the next and back.
    void examineStepsFromThePickedObject()
    {
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        TMainMenus& m = w.Menus();
        QVERIFY(traceContour(*s, {{200, 300}, {600, 300}}));
        for (const auto& [y, elevation] : {std::pair{500, "110"}, {700, "120"}}) {
            QVERIFY(s->puck->press(NewObjectButton, 0, 0));
            w.TakeoffPage()->edtElevation()->setText(QString::fromLatin1(elevation));
            QVERIFY(s->puck->tap(200, y) && s->puck->tap(600, y));
        }
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(contours(w), std::size_t(3));
        QTest::mouseClick(w.TakeoffPage()->sbSelect()->Buttons()[0], Qt::LeftButton);
        QTest::mouseClick(w.PlanView()->PaintBox(), Qt::LeftButton, {},
                          w.PlanView()->BmptoPBox(at(w, 200, 300)) + QPoint(2, 1));
        QCOMPARE(w.dmDirt->tblContour.Selected(), 1);

        QWidget* panel = w.TakeoffPage()->propertyPages()->widget(3);
        auto* up = panel->findChild<QToolButton*>("btnStepUp");
        auto* down = panel->findChild<QToolButton*>("btnStepDown");
        auto* elevation = panel->findChild<QLineEdit*>("edElevation");
        QVERIFY(up && down && elevation);
        QVERIFY(!up->isVisible());
        emit m.mnuChecking->aboutToShow();
        QVERIFY(m.mnuCheckingExamine->isEnabled());
        m.mnuCheckingExamine->trigger();
        QVERIFY(up->isVisible() && down->isVisible());
        QCOMPARE(w.dmDirt->tblContour.Selected(), 1);
        QCOMPARE(elevation->text().toDouble(), 100.0);
        QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(w.dmDirt->tblContour.Selected(), 2);
        QCOMPARE(elevation->text().toDouble(), 110.0);
        QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(w.dmDirt->tblContour.Selected(), 3);
        QTest::mouseClick(down, Qt::LeftButton);
        QCOMPARE(w.dmDirt->tblContour.Selected(), 2);
        QCOMPARE(elevation->text().toDouble(), 110.0);
    }
    // The Takeoff menu's shapes, fed by the puck: a rectangle from three
    // corners becomes an area, a circle from its centre and a point on it a
    // closed contour.
    void shapesFromTheTakeoffMenu()
    {
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        TMainMenus& m = w.Menus();
        TdmDirt& d = *w.dmDirt;
        const auto near = [](const TQMVRealPoint& p, const TQMVRealPoint& q) {
            return std::abs(p.X - q.X) <= 1.0 && std::abs(p.Y - q.Y) <= 1.0;
        };

        QTest::keyClick(&w, Qt::Key_F7);
        w.TakeoffPage()->edtElevation()->setText(QStringLiteral("100"));
        emit m.mnuTakeoff->aboutToShow();
        QVERIFY(m.actRectangle->isEnabled());
        m.actRectangle->trigger();
        QVERIFY(s->puck->tap(200, 200) && s->puck->tap(600, 200) && s->puck->tap(600, 500));
        const auto areas = objects(d.OnAreaEvent(), [&] { d.ScanArea(false, true); });
        QCOMPARE(areas.size(), std::size_t(1));
        const TQMVRealPoint a = at(w, 200, 200), b = at(w, 600, 200), c = at(w, 600, 500);
        QCOMPARE(areas[0].size(), std::size_t(5));
        QVERIFY(near(areas[0][0], a) && near(areas[0][1], b) && near(areas[0][2], c));
        QVERIFY(near(areas[0][3], TQMVRealPoint{c.X - (b.X - a.X), c.Y - (b.Y - a.Y)}));
        QCOMPARE(areas[0][4], areas[0][0]);

        QTest::keyClick(&w, Qt::Key_F5);
        emit m.mnuTakeoff->aboutToShow();
        QVERIFY(m.actCircleCenterRadius->isEnabled());
        m.actCircleCenterRadius->trigger();
        QVERIFY(s->puck->tap(500, 700) && s->puck->tap(600, 700));
        QCOMPARE(contours(w), std::size_t(1));
        const Shape circle = contour(w, 0);
        QVERIFY(circle.size() > 8);
        QCOMPARE(circle.back(), circle.front());
        const TQMVRealPoint centre = at(w, 500, 700);
        const double radius = std::hypot(at(w, 600, 700).X - centre.X, at(w, 600, 700).Y - centre.Y);
        for (const TQMVRealPoint& p : circle)
            QVERIFY(std::abs(std::hypot(p.X - centre.X, p.Y - centre.Y) - radius) <= 1.0);
        // the next point begins a new contour; an arc goes on from its last point
        QVERIFY(s->puck->tap(100, 900) && s->puck->tap(300, 900));
        QCOMPARE(contours(w), std::size_t(2));
        emit m.mnuTakeoff->aboutToShow();
        QVERIFY(m.actArc->isEnabled());
        QVERIFY(!m.actRectangle->isEnabled()); // only at the start of an object
        m.actArc->trigger();
        QVERIFY(s->puck->tap(500, 950) && s->puck->tap(700, 900));
        QCOMPARE(contours(w), std::size_t(2));
        const Shape arc = contour(w, 1);
        QVERIFY(arc.size() > 4);
        QCOMPARE(arc.front(), at(w, 100, 900));
        QVERIFY(near(arc[1], at(w, 300, 900)));
        QVERIFY(near(arc.back(), at(w, 700, 900)));
    }

    // A rectangle taken on a design line is stored on it, corner by corner.
    void aRectangleOnADesignLineIsStored()
    {
        auto s = start();
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        TMainMenus& m = w.Menus();
        m.actDesignLine->trigger();
        w.TakeoffPage()->edtElevation()->setText(QStringLiteral("100"));
        emit m.mnuTakeoff->aboutToShow();
        QVERIFY(m.actRectangle->isEnabled());
        m.actRectangle->trigger();
        QVERIFY(s->puck->tap(200, 200) && s->puck->tap(600, 200) && s->puck->tap(600, 500));
        const auto lines = objects(w.dmDirt->OnDesignLineEvent(), [&] { w.dmDirt->ScanDesignLine(false, true); });
        QCOMPARE(lines.size(), std::size_t(1));
        const TQMVRealPoint a = at(w, 200, 200), b = at(w, 600, 200), c = at(w, 600, 500);
        const std::vector<TQMVRealPoint> corners{a, b, c, {c.X - (b.X - a.X), c.Y - (b.Y - a.Y)}, a};
        QCOMPARE(lines[0].size(), corners.size());
        for (std::size_t i = 0; i < corners.size(); ++i)
            QVERIFY2(std::abs(lines[0][i].X - corners[i].X) <= 1.0 && std::abs(lines[0][i].Y - corners[i].Y) <= 1.0,
                     qPrintable(QStringLiteral("corner %1").arg(i)));
    }

    // A save that falls due while a contour is traced waits for the tablet
    // and runs when the take-off stops, not a minute later.
    void aDueSaveRunsWhenTheTakeoffStops()
    {
        const QString path = fDir.filePath(QStringLiteral("site.ewd"));
        QVERIFY(QFile::copy(QFINDTESTDATA(QStringLiteral("data/calc/level_fill.ewd")), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        auto s = tablettest::startTakeoff({daPoint, daDeleteLastPoint, daNewObject, daSelect, daPopupMenu}, path);
        QVERIFY(s);
        TfrmEarthMain& w = s->w;
        tablettest::layAsIs(w);
        TMainMenus& m = w.Menus();
        m.actContourLine->trigger();
        w.TakeoffPage()->edtElevation()->setText(QStringLiteral("100"));
        QVERIFY(w.StartDigitizingDown());
        QVERIFY(s->puck->tap(200, 200) && s->puck->tap(600, 200));
        QVERIFY(w.dmDirt->Changed());

        w.setAutoSave(1);
        w.timAutoSave()->start(0);
        // Held back by the tablet, it stays due.
        QTest::qWait(50);
        QVERIFY(w.dmDirt->Changed());
        m.actStopTakeoff->trigger();
        QVERIFY(!w.StartDigitizingDown());
        QTRY_VERIFY_WITH_TIMEOUT(!w.dmDirt->Changed(), 20000);
        QVERIFY(w.timAutoSave()->interval() >= 60000);
        headless::Calculator c;
        c.Open(path.toStdString());
        c.doc.tblContour.setFiltered(false);
        QCOMPARE(c.doc.tblContour.recordCount(), w.dmDirt->tblContour.recordCount());
    }
};

QTEST_MAIN(TakeoffRoutesTest)
#include "tst_takeoff_routes.moc"
