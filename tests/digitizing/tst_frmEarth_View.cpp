// The plan view's zoom buttons, the plan pen, the grid switch, scroll bars
// and the trace resolution of the digitizing window.

#include "digitizing/frmEarth_Main.h"
#include "document/ProjectFile.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "dialogs/def_values_dirt.h"
#include "digitizing/dlgDigBase.h"
#include "digitizing/qmvbutton.h"
#include "digitizing/tablet_if.h"
#include "dialogframework/PosSaver.h"
#include "drawing/QMVPanZoom.h"
#include "mainwindow/CalculationsPage.h"
#include "mainwindow/ExPopupList.h"
#include "mainwindow/TakeoffPage.h"
#include "platform/core/Fakes.h"
#include "platform/ui/QMV_Base_Paint.h"
#include "platform/ui/SettingsLocation.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/WhenModal.h"
#include "mainwindow/ActionList.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QStyle>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Shows the window and waits for its deferred start-up. The size is set before the window is
// shown, so the layout gives the plan room from the start. The result is false when either wait
// times out, so callers check it with QVERIFY.
bool shownAndStarted(TfrmEarthMain& w)
{
    w.resize(1000, 700);
    w.show();
    // The start-up is waited for only after the window is exposed; both waits keep the event loop
    // running, which lets queued start-up work get its turn.
    return QTest::qWaitForWindowExposed(&w) && QTest::qWaitFor([&] { return w.StartupHandled(); });
}

// Answers the next modal dialog once it is up.
void answerDialog(int result)
{
    // The caller will block inside the dialog's own event loop, so the answer has to come from a
    // timer started beforehand. Call this directly before the code that opens the dialog, once per
    // dialog, because the timer keeps polling until it has found one.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, result] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // No modal widget yet, or one that is not a QDialog, gives null here; the next tick, 5 ms
        // later, looks again.
        if (!dlg || !dlg->isVisible())
            return;
        // Stopped before the dialog is closed, so that no later tick answers a second dialog. The
        // timer is in the middle of its own signal, hence deleteLater and not delete.
        timer->stop();
        timer->deleteLater();
        dlg->done(result);
    });
    timer->start();
}

} // namespace

// Each test builds its own main window and drives it through the real buttons, menus and key
// events, then reads the plan's state. The fake user interface collects the message boxes in place
// of showing them, so a test can count them and none blocks the run.
class TestFrmEarthView : public QObject {
    Q_OBJECT
    gv::FakeUserInterface ui;

private slots:
    // Qt Test calls this before each test function and again before each data row, so the fake is
    // in place before a window is built.
    void init() { gv::setUserInterface(&ui); }
    void cleanup()
    {
        // The fake is taken out of use before it is overwritten. The fresh value drops the boxes
        // collected so far, so that the next test starts from an empty list.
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
        // Pan going down releases Zoom In, yet a second click on Pan leaves no button down and the
        // mode at zm_None. A plainly exclusive Qt button group would refuse that second step.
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
        // Origin and Shrink are filled in before saving, so the file carries a positioned drawing
        // and the load that follows is what enables the button.
        w.dmDirt->HeaderInfo()->Origin = {1000, 1000};
        w.dmDirt->HeaderInfo()->Shrink = 1.0;
        w.dmDirt->SetFileName(path.toStdString());
        QVERIFY(TProjectFile(*w.dmDirt).SaveFile());
        QVERIFY(w.LoadProject(path));
        QVERIFY(w.sbZoomMax->isEnabled());
        // A click on a button that is already down would release it, so it is clicked only when it
        // is up.
        if (!w.sbZoomSel->isChecked())
            w.sbZoomSel->click();
        QCOMPARE(plan->ZoomMode(), zm_Selection);
        w.sbZoomMax->click();
        QVERIFY(!w.sbZoomSel->isChecked());
        QCOMPARE(plan->ZoomMode(), zm_None);
        // toggled through the accessibility interface as well
        QAccessibleInterface* pan = QAccessible::queryAccessibleInterface(w.sbPan);
        // The query can return null, so the pointer is tested before its action interface is asked
        // for.
        QVERIFY(pan && pan->actionInterface());
        // Toggling this way need not pass through a mouse click, so the zoom mode has to follow
        // the checked state of the button.
        pan->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(plan->ZoomMode(), zm_Pan);
        pan->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(plan->ZoomMode(), zm_None);
    }

    void fitProjectFitsTheProjectView()
    {
        TfrmEarthMain w;
        QVERIFY(shownAndStarted(w));
        w.rgTask()->SetItemIndex(tpTakeoff);
        TQMVPanZoomPanel* plan = w.PlanView();
        // The layout settles only after the page change has been processed; a zoom computed before
        // that would use the old width.
        QTRY_VERIFY(plan->PaintBox()->width() > 300);
        THeaderInfo& h = *w.dmDirt->HeaderInfo();
        // Without a project boundary nothing changes but the buttons.
        w.sbZoomIn->click();
        const double before = plan->Zoom();
        w.sbZoomProj->click();
        QCOMPARE(plan->Zoom(), before);
        QVERIFY(!w.sbZoomIn->isChecked());

        // A 200 by 200 boundary and no grid size: the extents are found
        // on the way, the view fits them with their 5 % margins.
        QVERIFY(w.LoadProject(QFINDTESTDATA("data/calc/auto_grid.ewd")));
        // No grid size button is selected after the load, which is the precondition for the
        // extents having to be found by the click itself.
        QCOMPARE(w.GridSizing().SelectedButton(), -1);
        w.rgTask()->SetItemIndex(tpTakeoff);
        QTRY_VERIFY(plan->PaintBox()->width() > 300);
        // Cleared so that the 220 read below can only come from the click. The reference was taken
        // before the load, so the test relies on the header staying the same object while a
        // project is read.
        h.ProjectView = {0, 0};
        w.Menus().mnuViewScrollbars->setChecked(true);
        // Measured first: scroll bars that appear after the zoom shrink the view.
        const int bar = w.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // Zoom is drawing units per pixel, so a larger value shows more. The 200 units get 10 on
        // each side, 220 in all. With 600 by 400 usable pixels that is 0.367 across and 0.55 down;
        // the larger, 0.55, is the one at which both directions fit.
        const double wide = 220.0 / (plan->PaintBox()->width() - bar);
        const double high = 220.0 / (plan->PaintBox()->height() - bar);
        w.sbZoomProj->click();
        // ProjectView includes the margins, while ProjectExtent below is the bare boundary of 200.
        QCOMPARE(h.ProjectView.X, 220.0);
        QCOMPARE(plan->Zoom(), std::max(wide, high));
        QCOMPARE(plan->ProjectExtent().X, 200.0);
        // With GRAVELON_SCREENSHOT_DIR set (scripts/menus-screenshots.sh), the page with its zoom buttons.
        if (const QString dir = qEnvironmentVariable("GRAVELON_SCREENSHOT_DIR"); !dir.isEmpty())
            w.grab().save(dir + QStringLiteral("/takeoff-zoom.png"));
    }

    void traceResolution_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<QString>("caption20");
        // Both rows are the same setting of 20 points per inch; only the caption changes with the
        // units. For metric it is 20 / 2.54 = 7.87, rounded to 8 points per centimetre.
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
        // Captions and ticks are brought up to date when the menu is about to open, so the signal
        // is emitted by hand after each change. The units must be set before it.
        emit menu->aboutToShow();
        QAction* item20 = TMainMenus::valueItem(menu, 20);
        QCOMPARE(item20->text(), caption20);
        item20->trigger();
        QCOMPARE(w.Tablet()->MinimumMove(), 20);

        // Set past the menu, directly on the tablet, to show that the tick is read back from the
        // tablet on opening.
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
        // Read and not assumed, so the test holds whichever state the window starts in.
        const bool shown = w.PlanView()->ShowScrollBars();
        item->trigger();
        QCOMPARE(w.PlanView()->ShowScrollBars(), !shown);
        // Puts the tick out of step with the plan on purpose. Opening the View menu must take the
        // state from the plan again, which is still the opposite of the starting one.
        item->setChecked(shown);
        emit w.Menus().mnuView->aboutToShow();
        QCOMPARE(item->isChecked(), !shown);
    }

    void defaultPenFollowsKindAndSide()
    {
        TfrmEarthMain w;
        // Kind 3 is the contour and side 1 the proposed one, which together must select
        // drContourProposed. The pen's colour and width are compared with that record and not with
        // fixed values, so changed defaults do not break the test.
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(3);
        w.TakeoffPage()->rgProposed()->SetItemIndex(1);
        w.SetDefaultPen();
        TQMVDefaultValues_Dirt& d = w.QMVDefaultValues_Dirt1();
        QCOMPARE(d.SelectedRecord(), drContourProposed);
        QCOMPARE(w.PlanView()->LineColor(), d.Record(drContourProposed).ObjectColor);
        QCOMPARE(w.PlanView()->LineWidth(), d.Record(drContourProposed).LineWidth);
    }

    // On the Takeoff page Ctrl pans and Shift zooms while held; letting go
    // gives the plan back to the zoom button that is down.
    void modifierKeysPanAndZoomThePlan()
    {
        TfrmEarthMain w;
        QVERIFY(shownAndStarted(w));
        TQMVPanZoomPanel* plan = w.PlanView();
        // not on the other pages
        QTest::keyPress(&w, Qt::Key_Control);
        // The window is still on its first page here, where a held Ctrl must not touch the plan.
        QCOMPARE(plan->ZoomMode(), zm_None);
        QTest::keyRelease(&w, Qt::Key_Control);

        w.rgTask()->SetItemIndex(tpTakeoff);
        QTRY_VERIFY(plan->PaintBox()->width() > 300);
        // the whole drawing once the view has its size
        QTRY_VERIFY(qFuzzyCompare(plan->Zoom(), plan->DrawEngine()->MaxZoom()));
        // The keys go to a button and not to the window itself, so the window has to notice
        // modifiers while another widget has the focus.
        QWidget* focus = w.sbZoomIn;
        // as the platform sends them: the state of the other keys with each
        const auto key = [focus](QEvent::Type type, int k, Qt::KeyboardModifiers held) {
            QKeyEvent e(type, k, held);
            QApplication::sendEvent(focus, &e);
        };
        // A modifier's own flag is not yet set in its press event but is still set in its release
        // event. The window therefore has to combine the key with the flags: Ctrl pressed arrives
        // with no flags, Ctrl released with the Ctrl flag.
        key(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
        QCOMPARE(plan->ZoomMode(), zm_Pan);
        key(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier);
        // Both keys together cancel each other; when Shift goes up first, the Ctrl still held must
        // bring panning back.
        QCOMPARE(plan->ZoomMode(), zm_None);
        key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(plan->ZoomMode(), zm_Pan);
        key(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
        QCOMPARE(plan->ZoomMode(), zm_None);

        // Shift-click zooms in about the click, Shift-right-click out.
        w.sbZoomProj->click();
        // No project is loaded, so the click above changes no zoom and only makes sure that no
        // zoom button is down. This value is the base for both zoom steps below.
        const double zoom = plan->Zoom();
        QTest::keyPress(focus, Qt::Key_Shift);
        QCOMPARE(plan->ZoomMode(), zm_Zoom);
        QTest::mouseClick(plan->PaintBox(), Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 100));
        // One step is a factor of 1.2 and a smaller value is closer in: 0.6 would become 0.5. The
        // right click further down multiplies by 1.2 again and must end at the starting zoom.
        QVERIFY(qFuzzyCompare(plan->Zoom(), zoom / 1.2));
        QTest::keyRelease(focus, Qt::Key_Shift, Qt::ShiftModifier);

        // Ctrl-drag moves the picture by the drag.
        const TQMVRealPoint before = plan->DrawEngine()->Origin();
        QTest::keyPress(focus, Qt::Key_Control);
        // The drag runs 50 pixels left and 30 up, and both parts of the origin must grow. No mouse
        // move is sent between press and release, so the release position alone has to count.
        QTest::mousePress(plan->PaintBox(), Qt::LeftButton, Qt::ControlModifier, QPoint(200, 200));
        QTest::mouseRelease(plan->PaintBox(), Qt::LeftButton, Qt::ControlModifier, QPoint(150, 170));
        QTest::keyRelease(focus, Qt::Key_Control, Qt::ControlModifier);
        const TQMVRealPoint after = plan->DrawEngine()->Origin();
        QVERIFY(after.X > before.X);
        QVERIFY(after.Y > before.Y);

        QTest::keyPress(focus, Qt::Key_Shift);
        QTest::mouseClick(plan->PaintBox(), Qt::RightButton, Qt::ShiftModifier, QPoint(100, 100));
        QVERIFY(qFuzzyCompare(plan->Zoom(), zoom));
        QTest::keyRelease(focus, Qt::Key_Shift, Qt::ShiftModifier);

        // A zoom button down: keys borrow the plan and give it back.
        w.sbZoomIn->click();
        QTest::keyPress(focus, Qt::Key_Control);
        QCOMPARE(plan->ZoomMode(), zm_Pan);
        QTest::keyRelease(focus, Qt::Key_Control, Qt::ControlModifier);
        QCOMPARE(plan->ZoomMode(), zm_In);
        // An ordinary key must not be taken for the end of a borrowed mode: the button stays down
        // and so does its mode.
        QTest::keyClick(focus, Qt::Key_A);
        QCOMPARE(plan->ZoomMode(), zm_In);
        QVERIFY(w.sbZoomIn->isChecked());
    }

    // Each zoom mode shows a mouse pointer of its own.
    void zoomModesShowTheirOwnCursors()
    {
        TfrmEarthMain w;
        TQMVPanZoomPanel* plan = w.PlanView();
        const QCursor arrow = plan->PaintBox()->cursor();
        QList<QImage> seen;
        for (QToolButton* b : {w.sbZoomIn, w.sbZoomOut, w.sbZoomSel}) {
            b->click();
            const QCursor c = plan->PaintBox()->cursor();
            // Checked before the picture is fetched, since a cursor of a built-in shape has no
            // pixmap to compare.
            QCOMPARE(c.shape(), Qt::BitmapCursor);
            const QImage image = c.pixmap().toImage();
            QVERIFY(!image.isNull());
            // The pictures are compared by content, so two modes sharing one image fail here, with
            // the button's text in the message.
            QVERIFY2(!seen.contains(image), qPrintable(b->text()));
            seen << image;
            if (const QString dir = qEnvironmentVariable("GRAVELON_SCREENSHOT_DIR"); !dir.isEmpty())
                image.scaled(96, 96).save(dir + QStringLiteral("/cursor-") + b->objectName() + QStringLiteral(".png"));
        }
        w.sbPan->click();
        QCOMPARE(plan->PaintBox()->cursor().shape(), Qt::OpenHandCursor);
        // The second click releases Pan, which must bring back the pointer the plan had before any
        // mode.
        w.sbPan->click();
        QCOMPARE(plan->PaintBox()->cursor().shape(), arrow.shape());
    }

    // Every take-off action closes its level, whichever unit gave it its
    // command: the cursor of the outermost comes back.
    void takeoffActionsCloseTheirNesting()
    {
        TfrmEarthMain w;
        QVERIFY(shownAndStarted(w));
        TMainMenus& m = w.Menus();
        // Calculate Volumes has its command from another unit than the kinds.
        for (QAction* a : {m.actCalcVols, m.actStopTakeoff, m.actStopTakeoff, m.actNewObject, m.actCalcVols}) {
            // Triggering a disabled action does nothing, and the level would be 0 without the
            // command ever having run.
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
            a->trigger();
            QCOMPARE(w.ActionNestLevel(), 0);
        }
    }

    // "Takeoff Grid Color", "Scroll Bars" and "Trace Resolution" are kept
    // in "Main Form", with their defaults when the file has none.
    void planSettingsAreKept()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("gravelon.ini"));
        {
            TfrmEarthMain w;
            // The file is named before Restore, so the test reads and writes its own temporary
            // file. It does not exist yet, so the values checked next are the defaults.
            w.FormPosSaver1()->setIniName(ini);
            w.FormPosSaver1()->Restore();
            QCOMPARE(w.PlanView()->GridColor(), TColor(0xC08000));
            QVERIFY(w.PlanView()->ShowScrollBars());
            QCOMPARE(w.Tablet()->MinimumMove(), 20);
            emit w.Menus().mnuOptTraceResolution->aboutToShow();
            QVERIFY(TMainMenus::valueItem(w.Menus().mnuOptTraceResolution, 20)->isChecked());

            // All three settings are moved away from their defaults; otherwise the second window
            // could pass without reading the file. The first window is destroyed at the end of
            // this block, before the second one is built.
            w.Menus().mnuViewScrollbars->trigger();
            TMainMenus::valueItem(w.Menus().mnuOptTraceResolution, 100)->trigger();
            w.PlanView()->SetGridColor(0x123456);
            w.FormPosSaver1()->Save();
        }
        TfrmEarthMain w;
        w.FormPosSaver1()->setIniName(ini);
        w.FormPosSaver1()->Restore();
        QCOMPARE(w.PlanView()->GridColor(), TColor(0x123456));
        QVERIFY(!w.PlanView()->ShowScrollBars());
        QCOMPARE(w.Tablet()->MinimumMove(), 100);
    }

    // The style defaults come from "Defaults" at start-up, seeded where the
    // file has none: lengths orange, boundaries grey, 2 wide, outlined.
    void styleDefaultsAreReadAtStartUp()
    {
        // This test uses the real settings path, because the styles are read during start-up,
        // before a test could name another file.
        const QString ini = gv::settingsFilePath();
        // Opening a file for writing does not create its folder, so the folder is made first.
        QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
        QFile file(ini);
        QByteArray kept;
        if (file.open(QIODevice::ReadOnly)) {
            kept = file.readAll();
            file.close();
        }
        // Set up before the file is overwritten, since a failing check returns from the function
        // at once. It is also declared before the window, so it runs after the window is destroyed
        // and has the last word on the file's content.
        const auto restore = qScopeGuard([&] {
            QFile back(ini);
            if (back.open(QIODevice::WriteOnly | QIODevice::Truncate))
                back.write(kept);
        });
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Only two values are given; the records checked after the existing contour have to come
        // from the seeded defaults.
        file.write("[Defaults]\nContour Existing: Object Color=255\nContour Existing: Line Width=3\n");
        file.close();

        TfrmEarthMain w;
        QVERIFY(QTest::qWaitFor([&] { return w.StartupHandled(); }));
        const TQMVDefaultValues_Dirt& d = w.QMVDefaultValues_Dirt1();
        QCOMPARE(d.Record(drContourExisting).ObjectColor, TColor(255));
        QCOMPARE(d.Record(drContourExisting).LineWidth, 3);
        const TQMVDefaultValue boundary = d.Record(drBoundaryInclude);
        QCOMPARE(boundary.ObjectColor, TColor(0x808080));
        QCOMPARE(boundary.LineWidth, 2);
        QCOMPARE(boundary.FillStyle, 1);
        QCOMPARE(d.Record(drBoundaryExclude).FillStyle, 7);
        QCOMPARE(d.Record(drAreaElevExisting).FillStyle, 1);
        // The low byte is red: 0x4080FF is red 255, green 128 and blue 64, the orange. In the same
        // way the 255 above is pure red.
        QCOMPARE(d.Record(drLengthProposed).ObjectColor, TColor(0x4080FF));
    }

    // F1 in a dialog the window opens shows that dialog's page: the window
    // gives each its help file as well as its context.
    void dialogsOpenTheirOwnHelpPage_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("context");
        QTest::newRow("Boring Log Setup") << QStringLiteral("actProjBoringSetup") << 1420;
        QTest::newRow("User Defined Fields Setup") << QStringLiteral("mnuOptUDFSetup") << 511;
        QTest::newRow("3D Color Customize") << QStringLiteral("3D Colors/Customize") << 541;
    }
    void dialogsOpenTheirOwnHelpPage()
    {
        QFETCH(QString, action);
        QFETCH(int, context);
        gv::FakeHelp help;
        gv::setHelp(&help);
        // Declared after the fake and before the window, so help is withdrawn once the window is
        // gone but while the fake still exists, even when a check fails early.
        const auto back = qScopeGuard([] { gv::setHelp(nullptr); });
        TfrmEarthMain w;
        QVERIFY(QTest::qWaitFor([&] { return w.StartupHandled(); }));
        // The name with a slash is no object name to search for; it stands for the customize item,
        // which is taken from the menus directly.
        QAction* a = action.contains(u'/') ? w.Menus().mnuOpt3DColorCustom : w.findChild<QAction*>(action);
        QVERIFY(a);
        bool seen = false;
        // Registered before the trigger, which does not return until the dialog has closed. The
        // flag shows afterwards that the dialog really came up.
        whenModal<QDialog>([&](QDialog* dlg) {
            seen = true;
            // A dialog may have no focus widget yet; the key then goes to the dialog itself.
            QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg, Qt::Key_F1);
            dlg->reject();
        });
        a->trigger();
        QVERIFY(seen);
        // Compares the whole list, so a second page opened by the same key press would fail as
        // well.
        QCOMPARE(help.shown, std::vector<int>{context});
    }

    // F1 in "Save Default Object Properties" opens the page about it.
    void saveDefaultsHelpIsItsOwnPage()
    {
        gv::FakeHelp help;
        gv::setHelp(&help);
        const auto back = qScopeGuard([] { gv::setHelp(nullptr); });
        TfrmEarthMain w;
        QVERIFY(QTest::qWaitFor([&] { return w.StartupHandled(); }));
        bool seen = false;
        whenModal<TdlgSaveDefaults>([&](TdlgSaveDefaults* dlg) {
            seen = true;
            // F1 is pressed in one of the boxes, and the dialog's own page must still be the one
            // shown.
            dlg->Box(drBoundaryInclude)->setFocus();
            QTest::keyClick(dlg->Box(drBoundaryInclude), Qt::Key_F1);
            dlg->reject();
        });
        w.Menus().mnuOptSaveDefaults->trigger();
        QVERIFY(seen);
        QCOMPARE(help.shown, std::vector<int>{188});
    }

    void zeroGridSizeIsToldOnce()
    {
        TfrmEarthMain w;
        QVERIFY(shownAndStarted(w));
        w.rgTask()->SetItemIndex(tpTakeoff);
        QCOMPARE(w.GridSizeTic(), 0.0);
        w.CalculationsPage()->rgGridSize()->SetItemIndex(0);
        // The message is due only while the size is zero, so with any other size there is nothing
        // to test.
        if (w.GridSizeTic() != 0.0)
            QSKIP("choosing a size without a project gave a grid size");
        // Drops whatever was told during start-up and the choice above, so the count covers the
        // two repaints alone.
        ui.boxes.clear();
        for (int i = 0; i < 2; ++i) {
            // repaint() paints at once, whereas update() could merge both rounds into a single
            // paint and hide a repeated message.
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
        // Regions are drawn for each of these kinds; points, areas and trenches add their own
        // objects after them. Kinds 0 and 9 add nothing.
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
        // Replaces a draw handler with one that only notes its name. Each name is kept once, in
        // the order of its first call, so many regions followed by many points give "region
        // point".
        const auto count = [&](TObjectChangeEvent& e, const char* name) {
            e = [&seen, name](std::int32_t, std::int32_t, TColor, std::int32_t, std::int32_t, TZRPointStyle,
                              std::int32_t, pElevationArray, bool, pXYRealArray, std::int32_t, bool, void*) {
                if (!seen.contains(QLatin1String(name)))
                    seen << QLatin1String(name);
            };
        };
        TdmDirt& d = *w.dmDirt;
        // Handlers that no row expects are replaced too, so that a contour, design line or boring
        // drawn by mistake shows up in the result.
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
        // The window's own handlers are put back because the recorders refer to the local list,
        // which is destroyed before the window is.
        w.BindDrawEvents();
    }

    void zoomModeClosesThePlanMenu()
    {
        TfrmEarthMain w;
        QVERIFY(shownAndStarted(w));
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(5);
        QMenu* menu = w.PlanPopup();
        QVERIFY(menu);
        // popup() returns at once, unlike exec(), so the test can go on and change the zoom mode
        // while the menu is open.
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
        // The contour has no popup of its own here and gets the general view menu.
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
        // While a zoom button is down there is no popup at all, so callers of PlanPopup must
        // expect null.
        QVERIFY(!w.PlanPopup());
    }

    void withoutATabletDriverTheTabletIsLeftAlone()
    {
        TfrmEarthMain w;
        // A handle other than 0 means a driver was loaded, and the hooks would then work on a real
        // tablet.
        if (w.Tablet()->LibHandle() != 0)
            QSKIP("a tablet driver is present here");
        w.CloseTabletHook();
        w.ReopenTabletHook();
        // Closing and reopening must both pass without a message box when there is no driver.
        QVERIFY(ui.boxes.empty());
    }

    void defineTrenchDialogAnswers()
    {
        TfrmEarthMain w;
        QVERIFY(QTest::qWaitFor([&] { return w.StartupHandled(); }));
        QVERIFY(w.LoadProject(QFINDTESTDATA("data/calc/topsoil_trench.ewd")));
        gv::Dataset& trenches = w.dmDirt->tblTrench;
        const std::size_t count = trenches.recordCount();
        // At least one trench is needed as the one to define, and the count is unsigned, so the
        // count - 1 below must not start from zero.
        QVERIFY(count > 0);
        QAction* option = w.Menus().mnuOptShowTrenchDefDlg;
        option->setChecked(false);
        // With the option off the hook returns false without asking, and even a new trench is
        // kept. No answer has been armed here, so a dialog that did open would not be closed.
        QVERIFY(!w.DefineTrenchHook(true));
        QCOMPARE(trenches.recordCount(), count);

        option->setChecked(true);
        answerDialog(QDialog::Rejected);
        // The argument tells whether the trench is new: cancelling the dialog for an existing one
        // leaves it in the table.
        QVERIFY(!w.DefineTrenchHook(false));
        QCOMPARE(trenches.recordCount(), count);
        // A new trench left undefined is dropped.
        answerDialog(QDialog::Rejected);
        QVERIFY(!w.DefineTrenchHook(true));
        QCOMPARE(trenches.recordCount(), count - 1);
        answerDialog(QDialog::Accepted);
        // Only an accepted dialog makes the hook return true.
        QVERIFY(w.DefineTrenchHook(false));
    }

    // Every menu item and action has its command; an item whose command is
    // still to come goes in the awaiting list, so that no other is left disabled.
    void everyActionHasItsCommand()
    {
        TfrmEarthMain w;
        // Empty at present, so a single listed action without a command fails the test.
        const QStringList awaiting = {};
        const QList<TActionList*> lists = w.findChildren<TActionList*>();
        QStringList unbound;
        for (QAction* a : w.findChildren<QAction*>()) {
            bool listed = false, bound = false;
            for (TActionList* list : lists) {
                // Both flags are gathered over all the lists, because an action may appear in one
                // and get its command from another.
                listed = listed || list->contains(a);
                bound = bound || list->bound(a);
            }
            // Actions in no list are passed over, since findChildren also returns those that have
            // no command to expect.
            if (listed && !bound)
                unbound << a->objectName();
        }
        // Sorted so that the logged list reads the same whatever order the actions were found in.
        unbound.sort();
        qInfo() << "unbound:" << unbound;
        for (const QString& name : unbound)
            QVERIFY2(awaiting.contains(name), qPrintable(name));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include that follows is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestFrmEarthView)
#include "tst_frmEarth_View.moc"
