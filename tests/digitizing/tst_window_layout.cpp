// The window at the size a new user first gets and at 800 x 600: the
// properties panel's buttons stay in view, and an enlarged window fits the
// plan again.

#include "digitizing/frmEarth_Main.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "drawing/QMVPanZoom.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/TakeoffPage.h"
#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"

#include <QComboBox>
#include <QPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QtTest>

#include <memory>


namespace {

// The sample project a new user opens first.
QString sample()
{
    return QFINDTESTDATA(QStringLiteral("samples/sample-site.ewd"));
}

// Shown whole: no part of it hidden by a scroller or the window's edge.
bool inView(QWidget* w)
{
    return w && w->isVisible() && w->visibleRegion().boundingRect() == w->rect();
}

} // namespace

class TestWindowLayout : public QObject {
    Q_OBJECT

    // The window at a size on the sample's Takeoff page, ready as after
    // placing the drawing.
    void takeoffPage(TfrmEarthMain& w, const QSize& size)
    {
        w.resize(size);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(QTest::qWaitFor([&] { return w.StartupHandled(); }));
        QVERIFY(w.OpenProjectFile(sample()));
        THeaderInfo& h = *w.dmDirt->HeaderInfo();
        h.Origin = {0, 0};
        h.Shrink = 1.0;
        w.UpdateTaskAvailability();
        QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    static void fit(TfrmEarthMain& w)
    {
        auto* button = w.findChild<QToolButton*>(QStringLiteral("sbZoomProj"));
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // The screen rectangle, in the plan's paint box, of a rectangle of the
    // drawing.
    static QRect onScreen(TfrmEarthMain& w, const TQMVRealPoint& a, const TQMVRealPoint& b)
    {
        return QRect(w.PlanView()->BmptoPBox(a), w.PlanView()->BmptoPBox(b)).normalized();
    }
    // The calculation grid as the plan draws it, on the screen.
    static QRect gridOnScreen(TfrmEarthMain& w)
    {
        TGridFrame frame;
        if (w.PlanView()->DrawEngine()->GridFrame(frame) != 0)
            return {};
        return onScreen(w, frame.From, frame.To);
    }
    static QRect projectOnScreen(TfrmEarthMain& w)
    {
        const THeaderInfo& h = *w.dmDirt->HeaderInfo();
        return onScreen(w, h.ProjectOrigin, {h.ProjectOrigin.X + h.ProjectView.X, h.ProjectOrigin.Y + h.ProjectView.Y});
    }
private slots:
    void init() { gv::setUserInterface(&ui); }
    void cleanup()
    {
        gv::setUserInterface(nullptr);
        ui = gv::FakeUserInterface();
    }

    // The first size leaves room for the frame on the screen's free area,
    // and is never more than the window needs to show everything.
    void firstSizeFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("first");
        QTest::newRow("1366 x 768, a panel below") << QSize(1366, 728) << QSize(1280, 688);
        QTest::newRow("1920 x 1080") << QSize(1920, 1040) << QSize(1280, 720);
        QTest::newRow("800 x 600") << QSize(800, 600) << QSize(784, 560);
    }
    void firstSizeFitsTheScreen()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, first);
        QCOMPARE(TfrmEarthBase::FirstSize(available), first);
    }

    // At 800 x 600 and at the first size on a 1366 x 768 screen, every
    // kind's Save, Cancel and Delete are in view, however tall its panel.
    void propertyButtonsStayInView_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800 x 600") << QSize(800, 600);
        QTest::newRow("first size on 1366 x 768") << TfrmEarthBase::FirstSize(QSize(1366, 728));
    }
    void propertyButtonsStayInView()
    {
        QFETCH(QSize, size);
        TfrmEarthMain w;
        takeoffPage(w, size);
        QComboBox* kinds = w.TakeoffPage()->cmbTakeoff();
        for (int kind = 0; kind < 10; ++kind) {
            // The kind chosen in the box.
            kinds->setCurrentIndex(kind);
            w.cmbTakeoffSelect();
            QCoreApplication::processEvents();
            QCOMPARE(w.TakeoffPage()->propertyPages()->currentIndex(), kind);
            QWidget* page = w.TakeoffPage()->propertyPages()->widget(kind);
            for (const char* name : {"btnSaveChanges", "btnCancelChanges", "btnDeleteObject"})
                QVERIFY2(inView(page->findChild<QToolButton*>(QLatin1String(name))),
                         qPrintable(QStringLiteral("kind %1: %2").arg(kind).arg(QLatin1String(name))));
        }
    }

    // Fit project in window shows the boundary and the whole calculation
    // grid with its cell names. On the sample the grid reaches past the
    // boundary's margin and past the drawing space, at the right and bottom.
    void fitShowsTheWholeGrid_data() { propertyButtonsStayInView_data(); }
    void fitShowsTheWholeGrid()
    {
        QFETCH(QSize, size);
        TfrmEarthMain w;
        takeoffPage(w, size);
        w.resize(size);
        QCoreApplication::processEvents();
        QCOMPARE(w.size(), size);
        QVERIFY(w.Menus().mnuViewTakeoffGrid->isChecked());
        TGridFrame frame;
        QCOMPARE(w.PlanView()->DrawEngine()->GridFrame(frame), 0);
        QVERIFY(frame.To.X > w.PlanView()->BitmapWidth());

        fit(w);
        QWidget* plan = w.PlanView()->PaintBox();
        const QRect box = plan->rect();
        const QRect grid = gridOnScreen(w);
        QVERIFY2(box.contains(grid), qPrintable(QStringLiteral("grid %1,%2 %3x%4 in %5x%6")
                                                    .arg(grid.x()).arg(grid.y()).arg(grid.width())
                                                    .arg(grid.height()).arg(box.width()).arg(box.height())));
        QVERIFY(box.contains(projectOnScreen(w)));
        // Fitted, not merely inside: the grid fills the box's width or height.
        QVERIFY(grid.width() >= box.width() * 9 / 10 || grid.height() >= box.height() * 9 / 10);
        // The cell names as painted, every one whole in the plan.
        plan->grab();
        const std::vector<QRect>& names = w.PlanView()->DrawEngine()->CellNameBoxes();
        QVERIFY(!names.empty());
        for (const QRect& name : names)
            QVERIFY(box.contains(name));

        // Without the grid the fit is the boundary's with its margin, as before.
        w.Menus().mnuViewTakeoffGrid->trigger();
        QVERIFY(!w.Menus().mnuViewTakeoffGrid->isChecked());
        QVERIFY(w.Menus().mnuViewScrollbars->isChecked());
        const int bar = w.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const THeaderInfo& h = *w.dmDirt->HeaderInfo();
        const double zoom = std::max(h.ProjectView.X / (plan->width() - bar), h.ProjectView.Y / (plan->height() - bar));
        fit(w);
        QCOMPARE(w.PlanView()->Zoom(), zoom);
        w.Menus().mnuViewTakeoffGrid->trigger();
    }

    // A fitted plan is fitted again when the window grows; one the user
    // zoomed keeps the zoom.
    void enlargingFitsThePlanAgain()
    {
        TfrmEarthMain w;
        takeoffPage(w, QSize(800, 600));
        fit(w);
        const double small = w.PlanView()->Zoom();
        w.resize(1300, 950);
        QTRY_VERIFY(w.PlanView()->Zoom() < small * 0.8);
        // Fitted to the new size: the whole grid, filling the plan.
        const QRect plan = w.PlanView()->PaintBox()->rect();
        const QRect grid = gridOnScreen(w);
        QVERIFY(plan.contains(grid));
        QVERIFY(grid.width() >= plan.width() * 9 / 10 || grid.height() >= plan.height() * 9 / 10);

        // Zoom In, and a click on the plan.
        auto* zoomIn = w.findChild<QToolButton*>(QStringLiteral("sbZoomIn"));
        QVERIFY(zoomIn);
        QTest::mouseClick(zoomIn, Qt::LeftButton);
        QWidget* box = w.PlanView()->PaintBox();
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        QCoreApplication::processEvents();
        const double zoomed = w.PlanView()->Zoom();
        QVERIFY(zoomed != small);
        w.resize(900, 700);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(w.PlanView()->Zoom(), zoomed);
    }

    // Closing the window with the pointer resting on the plan: the plan
    // hears the pointer leave while the window is taken down, and must not
    // call back into the part of the window already gone.
    void closingWithThePointerOnThePlan()
    {
        auto w = std::make_unique<TfrmEarthMain>();
        takeoffPage(*w, QSize(800, 600));
        QWidget* box = w->PlanView()->PaintBox();
        QVERIFY(box->isVisible());
        QTest::mouseMove(box, box->rect().center());
        QTRY_VERIFY(box->underMouse());
        QPointer<QWidget> plan(box);
        w.reset();
        QVERIFY(plan.isNull());
    }

private:
    gv::FakeUserInterface ui;
};

QTEST_MAIN(TestWindowLayout)
#include "tst_window_layout.moc"
