// The plan view's zoom buttons, the plan pen, the grid switch, scroll bars
// and the trace resolution of the digitizing window.

#include "digitizing/frmEarth_Main.h"
#include "document/ProjectFile.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "dialogs/def_values_dirt.h"
#include "digitizing/tablet_if.h"
#include "drawing/QMVPanZoom.h"
#include "mainwindow/CalculationsPage.h"
#include "mainwindow/ExPopupList.h"
#include "mainwindow/TakeoffPage.h"
#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"
#include "mainwindow/ActionList.h"

#include <QComboBox>
#include <QMenu>
#include <QStyle>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

bool shownAndStarted(TfrmEarthMain& w)
{
    w.resize(1000, 700);
    w.show();
    return QTest::qWaitForWindowExposed(&w) && QTest::qWaitFor([&] { return w.StartupHandled(); });
}

int gridPixels(const QImage& img, QRgb grid)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (grid & 0xFFFFFF);
    return n;
}

// Answers the next modal dialog once it is up.
void answerDialog(int result)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, result] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        dlg->done(result);
    });
    timer->start();
}

} // namespace

class TestFrmEarthView : public QObject {
    Q_OBJECT
    gv::FakeUserInterface ui;

private slots:
    void init() { gv::setUserInterface(&ui); }
    void cleanup()
    {
        gv::setUserInterface(nullptr);
        ui = gv::FakeUserInterface();
    }

    void zoomButtonsFormOneGroupThatAllowsAllUp()
    {
        TfrmEarthMain w;
        TQMVPanZoomPanel* plan = w.PlanView();
        w.sbZoomIn->click();
        QCOMPARE(plan->ZoomMode(), zm_In);
        w.sbPan->click();
        QVERIFY(!w.sbZoomIn->isChecked());
        QCOMPARE(plan->ZoomMode(), zm_Pan);
        w.sbPan->click();
        QCOMPARE(plan->ZoomMode(), zm_None);
        w.sbZoomSel->click();
        QCOMPARE(plan->ZoomMode(), zm_Selection);
        // A mode set while a button is down stays.
        w.ResetZoomMode();
        QCOMPARE(plan->ZoomMode(), zm_Selection);
        // Fit Drawing is offered once the drawing is positioned: a project
        // positioned before is opened.
        QVERIFY(!w.sbZoomMax->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return w.StartupHandled(); }));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("positioned.ewd"));
        w.dmDirt->HeaderInfo()->Origin = {1000, 1000};
        w.dmDirt->HeaderInfo()->Shrink = 1.0;
        w.dmDirt->SetFileName(path.toStdString());
        QVERIFY(TProjectFile(*w.dmDirt).SaveFile());
        QVERIFY(w.LoadProject(path));
        QVERIFY(w.sbZoomMax->isEnabled());
        if (!w.sbZoomSel->isChecked())
            w.sbZoomSel->click();
        QCOMPARE(plan->ZoomMode(), zm_Selection);
        w.sbZoomMax->click();
        QVERIFY(!w.sbZoomSel->isChecked());
        QCOMPARE(plan->ZoomMode(), zm_None);
    }

    void fitProjectFitsTheProjectView()
    {
        TfrmEarthMain w;
        QVERIFY(shownAndStarted(w));
        w.rgTask()->SetItemIndex(tpTakeoff);
        TQMVPanZoomPanel* plan = w.PlanView();
        QTRY_VERIFY(plan->PaintBox()->width() > 300);
        THeaderInfo& h = *w.dmDirt->HeaderInfo();
        // Without a project boundary nothing changes but the buttons.
        w.sbZoomIn->click();
        const double before = plan->Zoom();
        w.sbZoomProj->click();
        QCOMPARE(plan->Zoom(), before);
        QVERIFY(!w.sbZoomIn->isChecked());

        h.Calc_Min_X = 100;
        h.Calc_Max_X = 900;
        h.Calc_Min_Y = 50;
        h.Calc_Max_Y = 450;
        h.ProjectOrigin = {100, 50};
        h.ProjectView = {800, 400};
        w.Menus().mnuViewScrollbars->setChecked(true);
        // Measured first: scroll bars that appear after the zoom shrink the view.
        const int bar = w.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const double wide = 800.0 / (plan->PaintBox()->width() - bar);
        const double high = 400.0 / (plan->PaintBox()->height() - bar);
        w.sbZoomProj->click();
        QCOMPARE(plan->Zoom(), std::max(wide, high));
        // With GRAVELON_SCREENSHOT_DIR set (scripts/menus-screenshots.sh), the page with its zoom buttons.
        if (const QString dir = qEnvironmentVariable("GRAVELON_SCREENSHOT_DIR"); !dir.isEmpty())
            w.grab().save(dir + QStringLiteral("/takeoff-zoom.png"));
    }

    void traceResolution_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<QString>("caption20");
        QTest::newRow("English") << 1 << "20 ppi";
        QTest::newRow("metric") << 2 << "8 ppc";
    }
    void traceResolution()
    {
        QFETCH(int, units);
        QFETCH(QString, caption20);
        TfrmEarthMain w;
        w.dmDirt->HeaderInfo()->Units = units;
        QMenu* menu = w.Menus().mnuOptTraceResolution;
        emit menu->aboutToShow();
        QAction* item20 = TMainMenus::valueItem(menu, 20);
        QCOMPARE(item20->text(), caption20);
        item20->trigger();
        QCOMPARE(w.Tablet()->MinimumMove(), 20);

        w.Tablet()->SetMinimumMove(100);
        emit menu->aboutToShow();
        QVERIFY(TMainMenus::valueItem(menu, 100)->isChecked());
        // A value of no item leaves the ticks.
        w.Tablet()->SetMinimumMove(7);
        emit menu->aboutToShow();
        QVERIFY(TMainMenus::valueItem(menu, 100)->isChecked());
    }

    void scrollBarsFollowTheMenu()
    {
        TfrmEarthMain w;
        QAction* item = w.Menus().mnuViewScrollbars;
        const bool shown = w.PlanView()->ShowScrollBars();
        item->trigger();
        QCOMPARE(w.PlanView()->ShowScrollBars(), !shown);
        item->setChecked(shown);
        emit w.Menus().mnuView->aboutToShow();
        QCOMPARE(item->isChecked(), !shown);
    }

    void defaultPenFollowsKindAndSide()
    {
        TfrmEarthMain w;
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(3);
        w.TakeoffPage()->rgProposed()->SetItemIndex(1);
        w.SetDefaultPen();
        TQMVDefaultValues_Dirt& d = w.QMVDefaultValues_Dirt1();
        QCOMPARE(d.SelectedRecord(), drContourProposed);
        QCOMPARE(w.PlanView()->LineColor(), d.Record(drContourProposed).ObjectColor);
        QCOMPARE(w.PlanView()->LineWidth(), d.Record(drContourProposed).LineWidth);
    }

    void gridIsDrawnOnlyWhileTicked()
    {
        TfrmEarthMain w;
        QVERIFY(shownAndStarted(w));
        w.rgTask()->SetItemIndex(tpTakeoff);
        TQMVPanZoomPanel* plan = w.PlanView();
        QTRY_VERIFY(plan->PaintBox()->width() > 300);
        // The grid needs a grid size chosen.
        w.CalculationsPage()->rgGridSize()->SetItemIndex(0);
        plan->SetGridColor(0x00FF00);
        plan->SetGridOrigin({0, 0});
        plan->SetGridSize(50);
        plan->SetGridNumX(10);
        plan->SetGridNumY(10);
        plan->PaintBox()->repaint();
        const QRgb green = qRgb(0, 255, 0);
        QVERIFY(gridPixels(plan->PlanImage(), green) > 0);
        w.Menus().mnuViewTakeoffGrid->trigger();
        plan->PaintBox()->repaint();
        QCOMPARE(gridPixels(plan->PlanImage(), green), 0);
    }

    void zeroGridSizeIsToldOnce()
    {
        TfrmEarthMain w;
        QVERIFY(shownAndStarted(w));
        w.rgTask()->SetItemIndex(tpTakeoff);
        QCOMPARE(w.GridSizeTic(), 0.0);
        w.CalculationsPage()->rgGridSize()->SetItemIndex(0);
        if (w.GridSizeTic() != 0.0)
            QSKIP("choosing a size without a project gave a grid size");
        ui.boxes.clear();
        for (int i = 0; i < 2; ++i) {
            w.PlanView()->PaintBox()->repaint();
            QCoreApplication::processEvents();
        }
        QCOMPARE(ui.boxes.size(), std::size_t(1));
        QCOMPARE(ui.boxes[0].title, std::string("Invalid grid size selection"));
        QCOMPARE(ui.boxes[0].text, std::string("Grid size can not be zero."));
    }

    void planShowsTheKindOverTheBoundaries_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("boundary") << 0 << "region";
        QTest::newRow("point") << 4 << "region point";
        QTest::newRow("area") << 5 << "region area";
        QTest::newRow("trench") << 6 << "region trench";
        QTest::newRow("last kind") << 9 << "region";
    }
    void planShowsTheKindOverTheBoundaries()
    {
        QFETCH(int, kind);
        QFETCH(QString, drawn);
        TfrmEarthMain w;
        QVERIFY(QTest::qWaitFor([&] { return w.StartupHandled(); }));
        QVERIFY(w.LoadProject(QFINDTESTDATA("data/calc/report_totals.ewd")));
        QStringList seen;
        const auto count = [&](TObjectChangeEvent& e, const char* name) {
            e = [&seen, name](std::int32_t, std::int32_t, TColor, std::int32_t, std::int32_t, TZRPointStyle,
                              std::int32_t, pElevationArray, bool, pXYRealArray, std::int32_t, bool, void*) {
                if (!seen.contains(QLatin1String(name)))
                    seen << QLatin1String(name);
            };
        };
        TdmDirt& d = *w.dmDirt;
        count(d.OnRegionEvent(), "region");
        count(d.OnContourEvent(), "contour");
        count(d.OnPointEvent(), "point");
        count(d.OnAreaEvent(), "area");
        count(d.OnTrenchEvent(), "trench");
        count(d.OnDesignLineEvent(), "design");
        count(d.OnBoringEvent(), "boring");
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(kind);
        w.DrawKind(kind);
        QCOMPARE(seen.join(QLatin1Char(' ')), drawn);
        w.BindDrawEvents();
    }

    void zoomModeClosesThePlanMenu()
    {
        TfrmEarthMain w;
        QVERIFY(shownAndStarted(w));
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(5);
        QMenu* menu = w.PlanPopup();
        QVERIFY(menu);
        menu->popup(w.mapToGlobal(QPoint(50, 50)));
        QTRY_VERIFY(menu->isVisible());
        w.PlanView()->SetZoomMode(zm_Out);
        QTRY_VERIFY(!menu->isVisible());
    }

    void planPopupByKindAndZoomMode_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("popup");
        QTest::newRow("boundary") << 0 << "popCopyRegion";
        QTest::newRow("area") << 5 << "popArea";
        QTest::newRow("contour") << 3 << "popView";
    }
    void planPopupByKindAndZoomMode()
    {
        QFETCH(int, kind);
        QFETCH(QString, popup);
        TfrmEarthMain w;
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(kind);
        QMenu* menu = w.PlanPopup();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), popup);
        // A popup of its own: its closing is told to the window.
        QVERIFY(TExPopupList::IsPopupMenu(menu));
        w.sbZoomIn->click();
        QVERIFY(!w.PlanPopup());
    }

    void withoutATabletDriverTheTabletIsLeftAlone()
    {
        TfrmEarthMain w;
        if (w.Tablet()->LibHandle() != 0)
            QSKIP("a tablet driver is present here");
        w.CloseTabletHook();
        w.ReopenTabletHook();
        QVERIFY(ui.boxes.empty());
    }

    void defineTrenchDialogAnswers()
    {
        TfrmEarthMain w;
        QVERIFY(QTest::qWaitFor([&] { return w.StartupHandled(); }));
        QVERIFY(w.LoadProject(QFINDTESTDATA("data/calc/topsoil_trench.ewd")));
        gv::Dataset& trenches = w.dmDirt->tblTrench;
        const std::size_t count = trenches.recordCount();
        QVERIFY(count > 0);
        QAction* option = w.Menus().mnuOptShowTrenchDefDlg;
        option->setChecked(false);
        QVERIFY(!w.DefineTrenchHook(true));
        QCOMPARE(trenches.recordCount(), count);

        option->setChecked(true);
        answerDialog(QDialog::Rejected);
        QVERIFY(!w.DefineTrenchHook(false));
        QCOMPARE(trenches.recordCount(), count);
        // A new trench left undefined is dropped.
        answerDialog(QDialog::Rejected);
        QVERIFY(!w.DefineTrenchHook(true));
        QCOMPARE(trenches.recordCount(), count - 1);
        answerDialog(QDialog::Accepted);
        QVERIFY(w.DefineTrenchHook(false));
    }

    // Every menu item and action has its command; an item whose command is
    // still to come goes in the awaiting list, so that no other is left disabled.
    void everyActionHasItsCommand()
    {
        TfrmEarthMain w;
        const QStringList awaiting = {};
        const QList<TActionList*> lists = w.findChildren<TActionList*>();
        QStringList unbound;
        for (QAction* a : w.findChildren<QAction*>()) {
            bool listed = false, bound = false;
            for (TActionList* list : lists) {
                listed = listed || list->contains(a);
                bound = bound || list->bound(a);
            }
            if (listed && !bound)
                unbound << a->objectName();
        }
        unbound.sort();
        qInfo() << "unbound:" << unbound;
        for (const QString& name : unbound)
            QVERIFY2(awaiting.contains(name), qPrintable(name));
    }
};

QTEST_MAIN(TestFrmEarthView)
#include "tst_frmEarth_View.moc"
