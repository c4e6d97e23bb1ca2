// The whole chain without a person: the simulated driver's packets reach
// the server, the program's tablet component, the window's dispatch and the
// document; the digitized project calculates and its saved file reads back
// to the same figures.

#include "support/TakeoffSession.h"

#include "digitizing/frmEarth_Main.h"
#include "digitizing/dlgDigBase.h"
#include "digitizing/qmv_Template_Dirt.h"
#include "digitizing/qmvbutton.h"
#include "dialogs/qmvscale_base.h"
#include "mainwindow/MainMenus.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "drawing/QMVPanZoom.h"
#include "document/CalcRunner.h"
#include "document/ProjectFile.h"
#include "drawing/QMVPanZoom.h"
#include "mainwindow/CalculationsPage.h"
#include "mainwindow/TakeoffPage.h"
#include "platform/core/Fakes.h"
#include "platform/ui/QMV_Base_Paint.h"
#include "mainwindow/AccessibleWalk.h"
#include "platform/ui/FileDialogColumns.h"
#include "platform/ui/WhenModal.h"

#include "digitizing/DrawingRegistration.h"
#include "digitizing/TabletDevice.h"
#include "digitizing/RadioGroupBox.h"
#include "digitizing/frmBtnSetup_Dirt.h"
#include "platform/core/IniFile.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTabBar>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QComboBox>
#include <QPushButton>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QToolButton>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

int gridPixels(const QImage& img, QRgb grid)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (grid & 0xFFFFFF);
    return n;
}

} // namespace

class DigitizingChainTest : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;
    gv::FakeUserInterface fUi;
    decltype(&wtsim_send_packet) fSend = nullptr;

    // The simulated driver, or a missing one, until the answer goes out of scope.
    auto useDriver(bool driver)
    {
        if (!driver)
            qputenv("HOLLENBRAK_WINTAB_LIBRARY", fDir.filePath(QStringLiteral("no-such-driver.so")).toUtf8());
        return qScopeGuard([] { qputenv("HOLLENBRAK_WINTAB_LIBRARY", GRAVELON_SIM_DRIVER); });
    }

    // A packet in driver counts, then the settle timer run out at once.
    void send(TfrmEarthMain& w, std::uint32_t buttons, int x, int y)
    {
        fSend(1, buttons, x, y, 1);
        QTRY_VERIFY(w.Tablet()->SettleTimerActive() || w.Tablet()->LastButtonAction() == (buttons ? 1 : 15) ||
                    buttons == 4);
        QCoreApplication::processEvents();
        if (w.Tablet()->SettleTimerActive())
            w.Tablet()->TimerExpired();
    }
    void click(TfrmEarthMain& w, std::uint32_t buttons, int x, int y)
    {
        send(w, buttons, x, y);
        send(w, 0, x, y);
    }
    void digitize(TfrmEarthMain& w, int kind, TTakeoffMode mode, double elevation,
                  std::initializer_list<std::pair<int, int>> points)
    {
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(kind);
        w.SetTakeoffMode(mode);
        w.SetTakeoffElevation(elevation);
        click(w, 1u << 2, 0, 0); // the new-object button
        for (const auto& [x, y] : points)
            click(w, 1u << 0, x, y);
    }

    // The puck on the window's tablet, waited for packet by packet.
    std::unique_ptr<tablettest::SimPuck> fPuck;
    void countDirectPackets(TfrmEarthMain& w) { fPuck = std::make_unique<tablettest::SimPuck>(*w.Tablet()); }
    // A press of puck buttons (the point button unless told) at (x, y). The
    // tablet's context is the first one opened.
    bool press(TfrmEarthMain&, int x, int y, std::uint32_t buttons = 1) { return fPuck->send(buttons, x, y); }
    // A press at (x, y) and its release.
    bool tap(TfrmEarthMain&, int x, int y, std::uint32_t buttons = 1) { return fPuck->press(buttons, x, y); }
    template <class Fn>
    Fn sim(const char* name)
    {
        return tablettest::symbol<Fn>(GRAVELON_SIM_DRIVER, name);
    }
    // The buttons of the map a first start gives the simulated tablet's
    // sixteen-button puck.
    static constexpr std::uint32_t pointButton = 1u << 0;
    static constexpr std::uint32_t newObjectButton = 1u << 2;
    static constexpr std::uint32_t stopButton = 1u << 10;

    // The puck's buttons: the first takes a point, the second stops take-off.
    void useThePuck(TfrmEarthMain& w)
    {
        TQMVButtonHandler& buttons = *w.DigitizerButtons();
        buttons.entry(0) = TButtonInfo{daPoint, 0, {}};
        buttons.entry(1) = TButtonInfo{daStopDigitizing, 0, {}};
        buttons.entry(2) = TButtonInfo{daNewObject, 0, {}};
        w.Tablet()->SetButtonHandler(&buttons);
        countDirectPackets(w);
    }

    static bool shownAndStarted(TfrmEarthMain& w)
    {
        w.resize(1000, 700);
        w.show();
        return QTest::qWaitForWindowExposed(&w) && QTest::qWaitFor([&] { return w.StartupHandled(); });
    }

    // The window shown with a fresh project at a scale picked in the Scale dialog, placed by Pos.
    // Drawing with three corners from the puck: tablet (1000, 9000) is the
    // drawing's upper left, tablet (x, y) the drawing point (x - 1000, 9001 - y).
    bool placeFreshDrawing(TfrmEarthMain& w)
    {
        if (!shownAndStarted(w))
            return false;
        // no one is there to answer the properties of each new object
        w.Menus().mnuOptShowElevDlg->setChecked(false);
        w.Menus().mnuOptShowTrenchDefDlg->setChecked(false);
        useThePuck(w);
        QTimer::singleShot(0, [] {
            auto* scale = qobject_cast<TdlgScale_base*>(QApplication::activeModalWidget());
            if (!scale)
                return;
            scale->ScaleList()->setFocus();
            QTest::keyClick(scale->ScaleList(), Qt::Key_Down);
            scale->btnOK->click();
        });
        if (!w.alProject().execute(w.Menus().actProjScale) || !(w.dmDirt->HeaderInfo()->Factor > 0))
            return false;
        return positionWithPuck(w) && w.rgTask()->getButtonEnabled(tpTakeoff);
    }

    // Pos. Drawing with three corners from the puck: tablet (1000, 9000),
    // (1000, 1000) and (9000, 1000).
    bool positionWithPuck(TfrmEarthMain& w)
    {
        bool placed = false;
        w.RunPuckDialog = [&](Tdlg_Digitizer_Base& d) {
            d.show();
            placed = tap(w, 1000, 9000) && tap(w, 1000, 1000);
            // the third corner's press ends the dialog, which closes the tablet
            placed = placed && fPuck->send(1, 9000, 1000);
            return d.result();
        };
        w.Menus().actProjPosDwg->trigger();
        w.RunPuckDialog = nullptr;
        return placed && gv::tablet::IsPositioned(*w.dmDirt->HeaderInfo());
    }

    // A press of puck button `button` (0 for the first) at (x, y) and its release.
    bool pressButton(TfrmEarthMain& w, int button, int x, int y)
    {
        return fPuck->press(1u << button, x, y);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(fDir.isValid());
        tablettest::isolate(fUi);
        QVERIFY(tablettest::useSimulatedTablet(fDir.filePath("classes.ini")));
        fSend = tablettest::symbol<decltype(&wtsim_send_packet)>(GRAVELON_SIM_DRIVER, "wtsim_send_packet");
        QVERIFY(fSend);
    }

    void pressesOnThePuckMakeAProjectThatCalculates()
    {
        TfrmEarthMain w;
        QTRY_VERIFY(w.StartupHandled());
        // no one is there to answer the properties of each new object
        w.Menus().mnuOptShowElevDlg->setChecked(false);
        QVERIFY(w.Tablet()->LibHandle() != 0);
        TQMVButtonHandler buttons;
        buttons.entry(0) = TButtonInfo{daPoint, 0, {}};
        buttons.entry(2) = TButtonInfo{daNewObject, 0, {}};
        w.Tablet()->SetButtonHandler(&buttons);

        // the scale and units of a real project, on a drawing laid on the tablet as it is
        QVERIFY(w.LoadProject(QFINDTESTDATA("data/calc/flat_boundary.ewd")));
        // a project opened starts with the tablet closed
        QVERIFY(!w.Tablet()->TabletOpen());
        QCOMPARE(w.Tablet()->OpenTablet(), 0);
        const THeaderInfo real = *w.dmDirt->HeaderInfo();
        w.dmDirt->Initialize();
        w.dmDirt->SetFileName({});
        THeaderInfo& h = *w.dmDirt->HeaderInfo();
        h = real;
        h.Origin = {0, 0};
        h.Shrink = 1.0;
        h.Skew = 0.0;
        h.DrawingExtent = {1000, 1000};
        h.OriginalDistance = 1000 * std::sqrt(2.0);
        // opening a project stops digitizing: the tablet opens for the new one
        QCOMPARE(w.Tablet()->OpenTablet(), 0);

        digitize(w, 0, tm_Region, 0, {{100, 100}, {900, 100}, {900, 900}, {100, 900}});
        digitize(w, 3, tm_ContourLine, 100, {{50, 200}, {500, 210}, {950, 200}});
        digitize(w, 3, tm_ContourLine, 110, {{50, 800}, {500, 790}, {950, 800}});
        w.TakeoffPage()->rgProposed()->SetItemIndex(1);
        digitize(w, 4, tm_PointElev, 104, {{500, 500}});
        w.SetTakeoffMode(tm_None);
        int contours = 0, vertices = 0;
        w.dmDirt->OnContourEvent() = [&](std::int32_t, std::int32_t, TColor, std::int32_t, std::int32_t, TZRPointStyle,
                                         std::int32_t, pElevationArray, bool, pXYRealArray, std::int32_t count, bool,
                                         void*) {
            ++contours;
            vertices += count;
        };
        w.dmDirt->ScanContour(false, true);
        w.BindDrawEvents();
        QCOMPARE(contours, 2);
        QCOMPARE(vertices, 6);

        const QString file = fDir.filePath(QStringLiteral("digitized.ewd"));
        w.dmDirt->SetFileName(file.toStdString());
        QVERIFY(TProjectFile(*w.dmDirt).SaveFile());

        headless::Calculator first;
        first.Open(file.toStdString());
        first.LayOutGrid();
        first.Calculate();
        const QString calculated = fDir.filePath(QStringLiteral("calculated.ewd"));
        first.Save(calculated.toStdString());

        headless::Calculator again;
        again.Open(calculated.toStdString());
        again.LayOutGrid();
        again.Calculate();
        // the figures, without the timings
        const auto figures = [](headless::Calculator& c) {
            const QString json = QString::fromStdString(c.Json());
            return json.left(json.indexOf(QLatin1String(", \"timings_ms\"")));
        };
        QVERIFY(figures(first).contains(QLatin1String("\"project_area\": 6400")));
        QVERIFY(!figures(first).contains(QLatin1String("\"subsoil\": {\"cut\": 0,")));
        QCOMPARE(figures(again), figures(first));
    }

    // A kind from the Takeoff menu starts digitizing: the tablet opens and
    // nothing may save, report or reshape the project until Stop Takeoff;
    // Start Takeoff locks it again. Without a tablet neither starts (each
    // says why) and nothing is locked.
    void takeoffMenuLocksTheProjectWhileDigitizing_data()
    {
        QTest::addColumn<bool>("driver");
        QTest::newRow("tablet") << true;
        QTest::newRow("no tablet") << false;
    }
    // Each opening of the Options menu offers the tablet's own two items
    // only with a driver, whatever they were left at.
    void deviceItemsFollowTheDriverOnEveryOpening_data()
    {
        QTest::addColumn<bool>("driver");
        QTest::addColumn<bool>("located");
        QTest::newRow("tablet") << true << false;
        QTest::newRow("tablet, template located") << true << true;
        QTest::newRow("no tablet") << false << false;
        QTest::newRow("no tablet, template located") << false << true;
    }
    void deviceItemsFollowTheDriverOnEveryOpening()
    {
        QFETCH(bool, driver);
        QFETCH(bool, located);
        const auto back = useDriver(driver);
        TfrmEarthMain w;
        QTRY_VERIFY(w.StartupHandled());
        QCOMPARE(w.Tablet()->LibHandle() != 0, driver);
        if (located)
            w.Template()->PositionCommandTemplate(false, false, {100, 100}, {4100, 3100});
        TMainMenus& m = w.Menus();
        const auto offered = [&] {
            return std::pair{m.mnuOptDigitizerButtons->isEnabled(), m.mnuOptCommandTemplate->menuAction()->isEnabled()};
        };
        QCOMPARE(offered(), std::pair(driver, driver));
        m.mnuOptDigitizerButtons->setEnabled(!driver);
        m.mnuOptCommandTemplate->menuAction()->setEnabled(!driver);
        emit m.mnuOptions->aboutToShow();
        QCOMPARE(offered(), std::pair(driver, driver));
    }

    void takeoffMenuLocksTheProjectWhileDigitizing()
    {
        QFETCH(bool, driver);
        const auto back = useDriver(driver);
        TfrmEarthMain w;
        QTRY_VERIFY(w.StartupHandled());
        QCOMPARE(w.Tablet()->LibHandle() != 0, driver);
        QVERIFY(w.LoadProject(QFINDTESTDATA("data/calc/report_totals.ewd")));
        tablettest::layAsIs(w);

        TMainMenus& m = w.Menus();
        const auto locked = [&] {
            const bool save = m.actProjSave->isEnabled(), saveAs = m.actProjSaveAs->isEnabled();
            const bool menus = m.mnuReports->isEnabled() || m.mnuOptions->isEnabled() || m.mnuChecking->isEnabled();
            return !save && !saveAs && !menus;
        };
        QToolButton* deleteObject =
            w.TakeoffPage()->propertyPages()->widget(4)->findChild<QToolButton*>(QStringLiteral("btnDeleteObject"));
        QVERIFY(deleteObject);
        QVERIFY(!locked());

        if (!driver) {
            for (QAction* a : {m.actPointElevation, m.actStopTakeoff}) {
                fUi.boxes.clear();
                a->trigger();
                QVERIFY(!w.StartDigitizingDown());
                QVERIFY(!locked());
                QCOMPARE(fUi.boxes.size(), std::size_t(1));
                QCOMPARE(fUi.boxes[0].title, std::string("No Tablet"));
            }
            QCOMPARE(m.actStopTakeoff->text(), QStringLiteral("Start Takeoff"));
            fUi.boxes.clear();
            return;
        }
        m.actPointElevation->trigger();
        QCOMPARE(w.Tablet()->TabletOpen(), driver);
        QVERIFY(w.StartDigitizingDown());
        QVERIFY(locked());
        QVERIFY(m.actDeleteLastPoint->isEnabled());
        QVERIFY(!deleteObject->isEnabled());

        m.actStopTakeoff->trigger();
        QVERIFY(!w.Tablet()->TabletOpen());
        QVERIFY(!w.StartDigitizingDown());
        QVERIFY(!locked());
        QVERIFY(m.actProjSave->isEnabled());
        QVERIFY(deleteObject->isEnabled()); // the project has point elevations
        QCOMPARE(m.actStopTakeoff->text(), QStringLiteral("Start Takeoff"));

        m.actStopTakeoff->trigger();
        QCOMPARE(w.Tablet()->TabletOpen(), driver);
        QVERIFY(locked());
        QCOMPARE(m.actStopTakeoff->text(), QStringLiteral("Stop Takeoff"));
        m.actStopTakeoff->trigger();
        QVERIFY(!locked());
    }

    // A boundary traced on a fresh drawing: the plan's space is the drawing,
    // Fit project in window fits the boundary before any grid size is
    // chosen, and the puck's stop button stops take-off.
    void aBoundaryOnAFreshDrawing()
    {
        TfrmEarthMain w;
        QVERIFY(placeFreshDrawing(w));
        QCOMPARE(w.GridSizing().SelectedButton(), -1);
        TQMVPanZoomPanel* plan = w.PlanView();
        QCOMPARE(plan->BitmapWidth(), 8002);
        QCOMPARE(plan->BitmapHeight(), 8002);
        QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
        QTRY_VERIFY(plan->PaintBox()->width() > 300);

        TMainMenus& m = w.Menus();
        m.actProjectBoundary->trigger();
        QVERIFY(w.Tablet()->TabletOpen());
        for (const QPoint p : {QPoint(2000, 2000), QPoint(4000, 2000), QPoint(4000, 4000), QPoint(2000, 4000)})
            QVERIFY(pressButton(w, 0, p.x(), p.y()));
        const auto regions =
            tablettest::objects(w.dmDirt->OnRegionEvent(), [&] { w.dmDirt->ScanRegion(0, true, true, false); });
        QCOMPARE(regions.size(), std::size_t(1));
        QCOMPARE(regions[0].size(), std::size_t(4));
        QCOMPARE(w.GridSizing().SelectedButton(), -1);
        // in the boundary's own style from the first object on: grey, 2 wide, outlined
        TColor colour = 0;
        std::int32_t width = 0, fill = 0;
        w.dmDirt->OnRegionEvent() = [&](std::int32_t, std::int32_t, TColor c, std::int32_t lw, std::int32_t,
                                        TZRPointStyle, std::int32_t f, pElevationArray, bool, pXYRealArray,
                                        std::int32_t, bool, void*) {
            colour = c;
            width = lw;
            fill = f;
        };
        w.dmDirt->ScanRegion(0, true, true, false);
        w.BindDrawEvents();
        QCOMPARE(colour, TColor(0x808080));
        QCOMPARE(width, 2);
        QCOMPARE(fill, 1);

        const double whole = plan->Zoom();
        w.sbZoomProj->click();
        QVERIFY(plan->Zoom() < whole / 2);
        // the boundary's centre, drawing (2000, 6001), in the middle of the view
        const QPoint centre = plan->BmptoPBox(RealPoint(2000, 6001));
        QVERIFY(std::abs(centre.x() - plan->PaintBox()->width() / 2) <= 2);
        QVERIFY(std::abs(centre.y() - plan->PaintBox()->height() / 2) <= 2);

        // the stop button's press closes the tablet: its release reaches no
        // one, and Start Digitizing comes up, ready to be pressed again
        TQMVRadioGroup* resume = w.TakeoffPage()->sbResume();
        QCOMPARE(resume->ItemIndex(), 0);
        QVERIFY(fPuck->send(1u << 1, 3000, 3000));
        QVERIFY(!w.Tablet()->TabletOpen());
        QCOMPARE(m.actStopTakeoff->text(), QStringLiteral("Start Takeoff"));
        QCOMPARE(resume->ItemIndex(), -1);
        QVERIFY(resume->isEnabled());
        QCOMPARE(w.ActionNestLevel(), 0);
        QCOMPARE(plan->ProjectExtent().X, 2000.0);
        QCOMPARE(plan->ProjectExtent().Y, 2000.0);
        tablettest::screenshot(w, QStringLiteral("fresh-boundary"));
        QTest::mouseClick(resume->Buttons()[0], Qt::LeftButton);
        QVERIFY(w.Tablet()->TabletOpen());
        QCOMPARE(resume->ItemIndex(), 0);
        QCOMPARE(m.actStopTakeoff->text(), QStringLiteral("Stop Takeoff"));
    }

    // Choosing a kind lets the held point button trace, a point each time
    // the puck moves more than 20 counts; a trench vertex takes the
    // calculate box.
    void tracingAndTrenchVertices()
    {
        TfrmEarthMain w;
        QVERIFY(placeFreshDrawing(w));
        QCOMPARE(w.Tablet()->MinimumMove(), 20);
        QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
        QComboBox* kinds = w.TakeoffPage()->cmbTakeoff();
        w.Tablet()->SetAllowTrace(false);
        kinds->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(kinds, Qt::Key_Down);
        QCOMPARE(kinds->currentIndex(), 3);
        QVERIFY(w.Tablet()->AllowTrace());

        w.Menus().actContourLine->trigger();
        QVERIFY(w.Tablet()->TabletOpen());
        // held down: 25 counts a step is a point each, 15 is none
        QVERIFY(fPuck->send(1, 2000, 3000));
        for (int x = 2025; x <= 2100; x += 25) {
            QVERIFY(fPuck->send(1, x, 3000));
        }
        QVERIFY(fPuck->send(1, 2115, 3000));
        QVERIFY(fPuck->send(0, 2115, 3000));
        const auto contours =
            tablettest::objects(w.dmDirt->OnContourEvent(), [&] { w.dmDirt->ScanContour(false, true); });
        QCOMPARE(contours.size(), std::size_t(1));
        QCOMPARE(contours[0].size(), std::size_t(5));

        // a trench, its box ticked, then cleared for the next
        QCheckBox* calculate = w.TakeoffPage()->cbCalcInvElev();
        w.Menus().actTrench->trigger();
        QVERIFY(calculate->isVisible());
        calculate->click();
        QVERIFY(pressButton(w, 0, 2000, 5000));
        QVERIFY(pressButton(w, 0, 3000, 5000));
        calculate->click();
        QVERIFY(pressButton(w, 0, 4000, 5000));
        gv::Dataset& xy = w.dmDirt->tblTrenchXY;
        std::vector<bool> calculated;
        xy.first();
        while (!xy.eof()) {
            calculated.push_back(w.dmDirt->tblTrenchXY.CalcElevationField->asBoolean());
            xy.next();
        }
        QCOMPARE(calculated, (std::vector<bool>{true, true, false}));
    }

    // The grid the user chooses on the Calculations page is the grid the
    // plan shows, under "Takeoff Grid" and, while reviewing, the Grid box.
    void gridFollowsTheChosenGridSize()
    {
        TfrmEarthMain w;
        QVERIFY(shownAndStarted(w));
        useThePuck(w);
        QVERIFY(w.LoadProject(QFINDTESTDATA("data/calc/auto_grid.ewd")));
        TQMVPanZoomPanel* plan = w.PlanView();
        QVERIFY(positionWithPuck(w));
        QTest::mouseClick(w.rgTask()->Buttons()[tpCalculations], Qt::LeftButton);
        // 10 ft squares over the 20 ft boundary
        QTest::mouseClick(w.CalculationsPage()->rgGridSize()->Buttons()[0], Qt::LeftButton);
        const THeaderInfo& h = *w.dmDirt->HeaderInfo();
        QVERIFY(w.GridSizeTic() > 0);
        QCOMPARE(plan->GridSize(), w.GridSizeTic());
        QCOMPARE(plan->GridNumX(), h.NumCols);
        QCOMPARE(plan->GridNumY(), h.NumRows);
        QCOMPARE(plan->CalculationOrigin(), h.CalculationOrigin);
        QCOMPARE(plan->CalculationExtent(), h.CalculationSize);
        QCOMPARE(plan->ProjectOrigin(), h.ProjectOrigin);

        QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
        QTRY_VERIFY(plan->PaintBox()->width() > 300);
        w.sbZoomProj->click();
        const QRgb grid = gv::toQColor(plan->GridColor()).rgb();
        const auto shown = [&] {
            plan->PaintBox()->repaint();
            return gridPixels(plan->PlanImage(), grid);
        };
        QVERIFY(shown() > 100);
        if (const QString dir = qEnvironmentVariable("GRAVELON_SCREENSHOT_DIR"); !dir.isEmpty())
            w.grab().save(dir + QStringLiteral("/takeoff-grid.png"));
        w.Menus().mnuViewTakeoffGrid->trigger();
        QCOMPARE(shown(), 0);
        w.Menus().mnuViewTakeoffGrid->trigger();
        QVERIFY(shown() > 100);

        // Review: the Grid box decides.
        QComboBox* kinds = w.TakeoffPage()->cmbTakeoff();
        kinds->setFocus();
        QTest::keyClick(kinds, Qt::Key_End);
        QCOMPARE(kinds->currentIndex(), 10);
        QVERIFY(shown() > 100);
        QCheckBox* gridBox = nullptr;
        for (QCheckBox* b : w.ReviewPanel()->findChildren<QCheckBox*>())
            if (b->text() == QStringLiteral("Grid"))
                gridBox = b;
        QVERIFY(gridBox && gridBox->isChecked());
        gridBox->click();
        QCOMPARE(shown(), 0);
        gridBox->click();
        QVERIFY(shown() > 100);
        w.Menus().mnuViewTakeoffGrid->trigger();
        QCOMPARE(shown(), 0);
    }

    // The plan's space is the drawing: the whole sheet fits the view once
    // it is placed on the tablet, the user can zoom out to all of it, and
    // Fit Drawing in Window comes back to it.
    void drawingSpaceIsTheDrawing()
    {
        TfrmEarthMain w;
        QVERIFY(shownAndStarted(w));
        useThePuck(w);
        QVERIFY(w.LoadProject(QFINDTESTDATA("data/calc/auto_grid.ewd")));
        TQMVPanZoomPanel* plan = w.PlanView();
        QCOMPARE(plan->DrawingExtent().X, 8500.0);
        QCOMPARE(plan->DrawingExtent().Y, 11000.0);
        QVERIFY(!w.sbZoomMax->isEnabled());
        QVERIFY(positionWithPuck(w));
        // at the project's 100 lines an inch, 801 drawing units square
        const THeaderInfo& h = *w.dmDirt->HeaderInfo();
        QCOMPARE(h.DrawingExtent.X, 801.0);
        QCOMPARE(h.DrawingExtent.Y, 801.0);
        QCOMPARE(plan->BitmapWidth(), 802);
        QCOMPARE(plan->BitmapHeight(), 802);
        QVERIFY(w.sbZoomMax->isEnabled());

        QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
        QTRY_VERIFY(plan->PaintBox()->width() > 300);
        const auto whole = [plan] {
            return std::max(802.0 / plan->PaintBox()->height(), 802.0 / plan->PaintBox()->width());
        };
        QTRY_VERIFY(qFuzzyCompare(plan->Zoom(), whole()));
        w.sbZoomProj->click();
        QVERIFY(plan->Zoom() < 1.0);
        // zoomed out past the objects, all of the drawing is there to see
        w.sbZoomOut->click();
        for (int i = 0; i < 20; ++i)
            QTest::mouseClick(plan->PaintBox(), Qt::LeftButton, {}, QPoint(20, 20));
        const TQMVRealPoint far = plan->PBoxtoBmp(QPoint(plan->PaintBox()->width(), plan->PaintBox()->height()));
        QVERIFY(std::max(far.X / 802.0, far.Y / 802.0) > 0.99);

        w.sbZoomProj->click();
        w.sbZoomMax->click();
        QVERIFY(!w.sbZoomOut->isChecked());
        // the drawing across the view in its longer direction
        const TQMVRealPoint seen = plan->PBoxtoBmp(QPoint(plan->PaintBox()->width(), plan->PaintBox()->height()));
        QVERIFY(std::max(seen.X / 801.0, seen.Y / 801.0) > 0.97);
        QVERIFY(plan->BmptoPBox(RealPoint(0, 0)).x() >= 0);
        QVERIFY(plan->BmptoPBox(RealPoint(0, 0)).y() >= 0);
    }

    void pressesOnTheTemplateAreTakeoffCommands()
    {
        TfrmEarthMain w;
        QTRY_VERIFY(w.StartupHandled());
        tablettest::SoundLog sounds;
        w.Template()->SetSoundPlayer(&sounds);
        TQMVButtonHandler buttons;
        buttons.entry(0) = TButtonInfo{daPoint, 0, {}};
        w.Tablet()->SetButtonHandler(&buttons);
        countDirectPackets(w);
        TMainMenus& m = w.Menus();
        QVERIFY(m.mnuOptCommandTemplate->isEnabled());
        QVERIFY(m.mnuOptDigitizerButtons->isEnabled());

        // located from the menu: Stop Digitizing's lower left, the '-' key's upper right
        w.RunPuckDialog = [](Tdlg_Digitizer_Base& d) {
            auto& locate = dynamic_cast<TdlgLocateTemplate&>(d);
            locate.fLocatePoint0 = {10000, 2000};
            locate.fLocatePoint1 = {16550, 3800};
            return locate.fVerticalTemplate ? int(mrCancel) : int(mrOk);
        };
        m.mnuOptCommandTemplateHorizontal->trigger();
        QVERIFY(w.Template()->TemplateLocated());
        QVERIFY(!w.Template()->Enabled());
        m.mnuOptCommandTemplateEnabled->trigger();
        QVERIFY(w.Template()->Enabled());
        QCOMPARE(w.Tablet()->OpenTablet(), 0);

        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(3);
        w.SetTakeoffMode(tm_ContourLine);
        QVERIFY(tap(w, 14200, 2650)); // Set Elevation
        QCOMPARE(w.TakeoffMode(), tm_SetElev);
        QVERIFY(tap(w, 14900, 2650)); // 1
        QVERIFY(tap(w, 15400, 2650)); // 2
        QVERIFY(tap(w, 16400, 2400)); // Enter
        QCOMPARE(w.TakeoffMode(), tm_ContourLine);
        QCOMPARE(w.TakeoffElevation(), 12.0);
        QVERIFY(tap(w, 13500, 3600)); // Proposed
        QCOMPARE(w.TakeoffPage()->rgProposed()->ItemIndex(), 1);
        QCOMPARE(sounds.played.size(), std::size_t(5));
        // nothing of it became a point
        int contours = 0;
        w.dmDirt->OnContourEvent() = [&](std::int32_t, std::int32_t, TColor, std::int32_t, std::int32_t, TZRPointStyle,
                                         std::int32_t, pElevationArray, bool, pXYRealArray, std::int32_t, bool,
                                         void*) { ++contours; };
        w.dmDirt->ScanContour(true, true);
        w.BindDrawEvents();
        QCOMPARE(contours, 0);

        // "Enable While Digitizing": the template works exactly while the tablet is open
        m.mnuOptCommandTemplateEnableWhile->trigger();
        QVERIFY(m.mnuOptCommandTemplateEnableWhile->isChecked());
        QVERIFY(w.Template()->Enabled());
        w.Tablet()->CloseTablet();
        QTRY_VERIFY(!w.Template()->Enabled());
        QCOMPARE(w.Tablet()->OpenTablet(), 0);
        QTRY_VERIFY(w.Template()->Enabled());
    }

    // The scale dialog's Digitize measures two points a known distance
    // apart on the tablet; OK puts the scale on the project.
    void scaleDialogDigitizesTheScale()
    {
        TfrmEarthMain w;
        QTRY_VERIFY(w.StartupHandled());
        // The window's own button map, never set up: the first button takes points.
        countDirectPackets(w);
        QCOMPARE(w.Tablet()->OpenTablet(), 0);
        w.dmDirt->HeaderInfo()->Units = 1; // architectural
        bool measured = false;
        w.RunPuckDialog = [&](Tdlg_Digitizer_Base& base) {
            auto& d = dynamic_cast<TdlgScale_2&>(base);
            d.show();
            // 1000 counts are an inch at the tablet's full resolution: 8 feet at 1/8". The
            // second point closes the tablet, so its release never comes.
            measured = tap(w, 500, 500) && press(w, 1500, 500) && d.fScalePoint1 == RealPoint(1500, 500);
            d.numDistance->setValue(8);
            d.btnOK->click();
            return d.result();
        };
        double shown = 0;
        QTimer::singleShot(0, [&shown] {
            auto* scale = qobject_cast<TdlgScale_base*>(QApplication::activeModalWidget());
            QVERIFY(scale);
            scale->DigitizeButton()->click();
            shown = scale->Factor();
            scale->accept();
        });
        QVERIFY(w.alProject().execute(w.Menus().actProjScale));
        QVERIFY(measured);
        QCOMPARE(shown, 96.0);
        QCOMPARE(w.dmDirt->HeaderInfo()->Factor, 96.0);
        QCOMPARE(QString::fromStdString(w.dmDirt->HeaderInfo()->Scale), QStringLiteral("1/8\""));
    }

    // A square an inch on a side, traced with the puck on the simulated
    // tablet (which counts in inches), has its true area in an English and
    // in a metric project: setting the units sets the tablet-to-paper
    // factor, and the project file keeps it.
    void squareTakenOffMeasuresTrue_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<double>("tabletFactor");
        QTest::addColumn<double>("area");
        QTest::newRow("engineering, 1:100") << 3 << 1.0 << 10000.0; // 100 feet on a side
        QTest::newRow("metric, 1:1000") << 2 << 2.54 << 645.16;     // 25.4 metres on a side
    }
    void squareTakenOffMeasuresTrue()
    {
        QFETCH(int, units);
        QFETCH(double, tabletFactor);
        QFETCH(double, area);
        TfrmEarthMain w;
        QTRY_VERIFY(w.StartupHandled());
        w.Menus().mnuOptShowElevDlg->setChecked(false);
        countDirectPackets(w);

        // The scale: the units' own default (1:100, or 1:1000 in metric),
        // which choosing the units gives; units already chosen are chosen
        // anew by way of the other English units.
        QTimer::singleShot(0, [units] {
            auto* scale = qobject_cast<TdlgScale_base*>(QApplication::activeModalWidget());
            QVERIFY(scale);
            if (scale->UnitsButton(units)->isChecked())
                QTest::mouseClick(scale->UnitsButton(units == 3 ? 1 : 3), Qt::LeftButton);
            QTest::mouseClick(scale->UnitsButton(units), Qt::LeftButton);
            QTest::mouseClick(scale->btnOK, Qt::LeftButton);
        });
        QVERIFY(w.alProject().execute(w.Menus().actProjScale));
        const THeaderInfo& h = *w.dmDirt->HeaderInfo();
        QCOMPARE(h.Units, units);
        QCOMPARE(h.TabletFactor, tabletFactor);

        // The drawing's border, corner by corner; the last corner closes the
        // dialog and the tablet with it, so its release never comes.
        bool cornersTaken = false;
        w.RunPuckDialog = [&](Tdlg_Digitizer_Base& d) {
            d.show();
            cornersTaken = tap(w, 1000, 9000) && tap(w, 1000, 1000) && press(w, 9000, 1000);
            return d.result();
        };
        w.Menus().actProjPosDwg->trigger();
        QVERIFY(cornersTaken);
        QVERIFY(gv::tablet::IsPositioned(h));

        // The boundary from the Takeoff menu: a new object, four corners, stop.
        w.Menus().actProjectBoundary->trigger();
        QVERIFY(w.Tablet()->TabletOpen());
        QVERIFY(tap(w, 2000, 2000, newObjectButton));
        for (const auto& [x, y] : {std::pair{2000, 2000}, {3000, 2000}, {3000, 3000}, {2000, 3000}})
            QVERIFY(tap(w, x, y, pointButton));
        QVERIFY(press(w, 2000, 3000, stopButton));
        QVERIFY(!w.Tablet()->TabletOpen());

        // A spot elevation on the existing ground and one on the proposed,
        // so that the project calculates.
        w.Menus().actPointElevation->trigger();
        for (const auto& [proposed, text] : {std::pair{0, "100"}, {1, "99"}}) {
            w.TakeoffPage()->rgProposed()->SetItemIndex(proposed);
            QLineEdit* elevation = w.TakeoffPage()->edtElevation();
            elevation->selectAll();
            QTest::keyClicks(elevation, QString::fromLatin1(text));
            QTest::keyClick(elevation, Qt::Key_Tab);
            QCOMPARE(w.TakeoffElevation(), QString::fromLatin1(text).toDouble());
            QVERIFY(tap(w, 2500, 2500 + 100 * proposed, pointButton));
        }
        QVERIFY(press(w, 2500, 2600, stopButton));

        // Squares of 20 feet, or 5 metres.
        w.CalculationsPage()->rgGridSize()->SetItemIndex(1);
        const QString file = fDir.filePath(QStringLiteral("square-%1.ewd").arg(units));
        w.dmDirt->SetFileName(file.toStdString());
        QVERIFY(TProjectFile(*w.dmDirt).SaveFile());
        headless::Calculator c;
        c.Open(file.toStdString());
        QCOMPARE(c.doc.HeaderInfo()->TabletFactor, tabletFactor);
        c.LayOutGrid();
        c.Calculate();
        QVERIFY2(std::abs(c.doc.baProject.Area() - area) < 1e-6 * area, c.Json().c_str());
        QVERIFY(fUi.boxes.empty());
    }

    // A fresh project, scaled and positioned from the menus: the plan keeps
    // the view the user sees while the first points are taken, however the
    // window is resized meanwhile (the fit of the project as started has
    // nothing to fit, and never fits the first corner instead).
    void theFirstPointsKeepTheView()
    {
        TfrmEarthMain w;
        QTRY_VERIFY(w.StartupHandled());
        countDirectPackets(w);
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Showing the window restores the saved choices; this one afterwards.
        w.Menus().mnuOptShowElevDlg->setChecked(false);
        QTimer::singleShot(0, [] {
            auto* scale = qobject_cast<TdlgScale_base*>(QApplication::activeModalWidget());
            QVERIFY(scale);
            QTest::mouseClick(scale->UnitsButton(3), Qt::LeftButton);
            QTest::mouseClick(scale->btnOK, Qt::LeftButton);
        });
        QVERIFY(w.alProject().execute(w.Menus().actProjScale));
        w.RunPuckDialog = [&](Tdlg_Digitizer_Base& d) {
            d.show();
            const bool taken = tap(w, 1000, 9000) && tap(w, 1000, 1000) && press(w, 9000, 1000);
            return taken ? d.result() : int(mrCancel);
        };
        w.Menus().actProjPosDwg->trigger();
        QVERIFY(gv::tablet::IsPositioned(*w.dmDirt->HeaderInfo()));
        QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
        QVERIFY(w.PlanView()->isVisible());
        QTest::qWait(50);
        const double zoom = w.PlanView()->Zoom();

        w.Menus().actProjectBoundary->trigger();
        QVERIFY(tap(w, 2000, 2000, newObjectButton));
        QVERIFY(tap(w, 2000, 2000) && tap(w, 3000, 2000));
        for (const QSize size : {QSize(1100, 760), QSize(900, 640)}) {
            w.resize(size);
            QTest::qWait(50);
            QCOMPARE(w.PlanView()->Zoom(), zoom);
        }
    }

    // A tablet plugged in after the start is taken up within seconds, with
    // the button map a first start gives it; unplugged while digitizing it
    // is reported once and nothing digitized is lost; plugged in again,
    // digitizing goes on with the next point.
    void tabletPluggedInAndOutWhileTheProgramRuns()
    {
        auto setName = sim<decltype(&wtsim_set_device_name)>("wtsim_set_device_name");
        const auto restore = qScopeGuard([this] { sim<decltype(&wtsim_reset)>("wtsim_reset")(); });
        setName("");
        TfrmEarthMain w;
        QTRY_VERIFY(w.StartupHandled());
        w.Menus().mnuOptShowElevDlg->setChecked(false);
        TMainMenus& m = w.Menus();
        QCOMPARE(w.Tablet()->LibHandle(), 0u);
        QVERIFY(!m.mnuOptDigitizerButtons->isEnabled());
        QVERIFY2(w.StatusText().contains("No tablet"), qPrintable(w.StatusText()));

        setName("Simulated Digitizer");
        QTRY_VERIFY_WITH_TIMEOUT(m.mnuOptDigitizerButtons->isEnabled(), 10000);
        QCOMPARE(w.StatusText(), QStringLiteral("Tablet connected: Simulated Digitizer"));
        // Never set up: the recommended actions for the tablet's puck.
        QCOMPARE(w.DigitizerButtons()->getAction(0), std::int32_t(daPoint));
        QCOMPARE(w.DigitizerButtons()->getAction(2), std::int32_t(daNewObject));
        QCOMPARE(w.DigitizerButtons()->getAction(10), std::int32_t(daStopDigitizing));

        // A contour, two points in, when the tablet goes.
        QVERIFY(w.LoadProject(QFINDTESTDATA("data/calc/flat_boundary.ewd")));
        THeaderInfo& h = *w.dmDirt->HeaderInfo();
        h.Origin = {0, 0};
        h.Shrink = 1.0;
        h.DrawingExtent = {1000, 1000};
        countDirectPackets(w);
        m.actContourLine->trigger();
        QVERIFY(w.Tablet()->TabletOpen());
        QVERIFY(tap(w, 100, 100, newObjectButton));
        QVERIFY(tap(w, 100, 500) && tap(w, 500, 500));
        const auto vertices = [&w] {
            std::vector<int> counts;
            w.dmDirt->OnContourEvent() = [&](std::int32_t, std::int32_t, TColor, std::int32_t, std::int32_t,
                                             TZRPointStyle, std::int32_t, pElevationArray, bool, pXYRealArray,
                                             std::int32_t count, bool, void*) { counts.push_back(count); };
            w.dmDirt->ScanContour(true, true);
            w.BindDrawEvents();
            return counts;
        };
        QCOMPARE(vertices(), std::vector<int>{2});
        setName("");
        sim<decltype(&wtsim_info_changed)>("wtsim_info_changed")();
        QTRY_COMPARE(fUi.boxes.size(), std::size_t(1));
        QCOMPARE(fUi.boxes[0].title, std::string("Tablet Disconnected"));
        QVERIFY2(fUi.boxes[0].text.find("Everything digitized so far is kept") != std::string::npos &&
                     fUi.boxes[0].text.find("digitizing goes on with the next point") != std::string::npos,
                 fUi.boxes[0].text.c_str());
        QVERIFY(!w.Tablet()->TabletOpen());
        QVERIFY(!m.mnuOptDigitizerButtons->isEnabled());
        QCOMPARE(vertices(), std::vector<int>{2});

        setName("Simulated Digitizer");
        QTRY_VERIFY_WITH_TIMEOUT(w.Tablet()->TabletOpen(), 10000);
        QVERIFY(tap(w, 900, 500));
        QCOMPARE(vertices(), std::vector<int>{3});
        // Said once: coming back is no news.
        QCOMPARE(fUi.boxes.size(), std::size_t(1));
        fUi.boxes.clear();
    }

    // A tablet that goes while a take-off runs, its context gone with it,
    // and the take-off then stopped with its key: one plain message says
    // so, not a "WTClose failed" for every close of the context.
    void tabletGoneBeforeTheStopIsToldOnce()
    {
        const auto restore = qScopeGuard([this] { sim<decltype(&wtsim_reset)>("wtsim_reset")(); });
        TfrmEarthMain w;
        QTRY_VERIFY(w.StartupHandled());
        w.Menus().mnuOptShowElevDlg->setChecked(false);
        QVERIFY(w.LoadProject(QFINDTESTDATA("data/calc/report_totals.ewd")));
        tablettest::layAsIs(w);
        QVERIFY(tablettest::showTakeoffPage(w));
        QTest::keyClick(&w, Qt::Key_F5);
        QVERIFY(w.StartDigitizingDown());
        QVERIFY(w.Tablet()->TabletOpen());
        sim<decltype(&wtsim_set_faults)>("wtsim_set_faults")(WTSIM_CLOSE_FAILS);
        sim<decltype(&wtsim_set_device_name)>("wtsim_set_device_name")("");
        QTest::keyClick(&w, Qt::Key_F8);
        QVERIFY(!w.StartDigitizingDown());
        const auto said = [this] {
            std::string all;
            for (const auto& b : fUi.boxes)
                all += b.title + ": " + b.text + "\n";
            return all;
        };
        QTRY_VERIFY2(!fUi.boxes.empty(), said().c_str());
        QVERIFY2(fUi.boxes.size() == 1 && fUi.boxes[0].title == "Tablet Disconnected", said().c_str());
        QVERIFY(!w.Tablet()->TabletOpen());
        // Nothing more follows once the window has caught up.
        QTRY_COMPARE(w.Tablet()->LibHandle(), 0u);
        QCoreApplication::processEvents();
        QCOMPARE(fUi.boxes.size(), std::size_t(1));
        fUi.boxes.clear();
    }

    // The digitizer setup keeps the device chosen for the tablet in the
    // settings and hands it to the driver; Automatic leaves the choice to it.
    void digitizerSetupChoosesTheDevice()
    {
        TfrmEarthMain w;
        QTRY_VERIFY(w.StartupHandled());
        const QString ini = w.IniFile();
        gv::tablet::ChooseDevice(ini, QStringLiteral("/dev/input/event42"));
        QCOMPARE(qgetenv("HOLLENBRAK_EVDEV_DEVICE"), QByteArray("/dev/input/event42"));
        QString listed;
        QTimer::singleShot(0, [&listed] {
            auto* setup = qobject_cast<TfrmBtnSetup_Dirt*>(QApplication::activeModalWidget());
            QVERIFY(setup);
            // The choice, not connected now, stays listed and chosen.
            listed = setup->cmbDevice->currentText();
            QCOMPARE(setup->cmbDevice->accessibleName(), QStringLiteral("Tablet device"));
            setup->cmbDevice->setCurrentIndex(0);
            QVERIFY(!setup->lblDevice->text().isEmpty());
            QTest::mouseClick(setup->btnOK, Qt::LeftButton);
        });
        w.Menus().mnuOptDigitizerButtons->trigger();
        QCOMPARE(listed, QStringLiteral("/dev/input/event42 (not connected)"));
        QCOMPARE(gv::tablet::ChosenDevice(ini), QString());
        QVERIFY(!qEnvironmentVariableIsSet("HOLLENBRAK_EVDEV_DEVICE"));
        // Kept in the settings: the next start hands it to the driver first.
        gv::IniFile::open(ini.toStdString())->WriteString("Digitizer", "Device", "/dev/input/event7");
        TfrmEarthMain again;
        QCOMPARE(qgetenv("HOLLENBRAK_EVDEV_DEVICE"), QByteArray("/dev/input/event7"));
        gv::tablet::ChooseDevice(ini, QString());
    }

    // The digitizer setup as a screen reader works it: every control named,
    // the name source toggled by the reader is the choice the buttons page
    // shows, and the sound file is chosen in the program's file dialog, with
    // Size, Type and Date whole.
    void digitizerSetupWorksWithAScreenReader()
    {
        TfrmEarthMain w;
        QTRY_VERIFY(w.StartupHandled());
        QTemporaryDir files;
        QFile wave(files.filePath(QStringLiteral("survey notes.wav")));
        QVERIFY(wave.open(QIODevice::WriteOnly));
        wave.write(QByteArray(771, 'x'));
        wave.close();
        const QString before = QDir::currentPath();
        QDir::setCurrent(files.path());
        const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
        QStringList unnamed{QStringLiteral("not shown")}, cut{QStringLiteral("not shown")};
        QStringList fromDriver, byDefault;
        bool namesOffered = false;
        QTimer::singleShot(0, [&] {
            auto* setup = qobject_cast<TfrmBtnSetup_Dirt*>(QApplication::activeModalWidget());
            QVERIFY(setup);
            unnamed = unnamedControls(setup);
            const auto tabs = [setup] {
                QStringList t;
                for (int i = 0; i < setup->tcButtons->count(); ++i)
                    t << setup->tcButtons->tabText(i);
                return t;
            };
            const auto page = [setup](int i) {
                QTabBar* bar = setup->pcCursor->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            };
            const QList<QRadioButton*> names = setup->rgNames->findChildren<QRadioButton*>();
            namesOffered = names.size() == 2 && setup->rgNames->isEnabled();
            for (auto [name, shown] : {std::pair{0, &fromDriver}, std::pair{1, &byDefault}}) {
                page(0);
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(names.value(name));
                QVERIFY(a && a->actionInterface());
                a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
                page(1);
                *shown = tabs();
            }
            setup->cmbSound->setCurrentIndex(8); // a sound file
            whenModal<QFileDialog>([&](QFileDialog* d) {
                cut = cutFileColumns(d);
                d->reject();
            });
            QTest::mouseClick(setup->btnOpenFile, Qt::LeftButton);
            QTest::mouseClick(setup->btnCancel, Qt::LeftButton);
        });
        w.Menus().mnuOptDigitizerButtons->trigger();
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
        QVERIFY(namesOffered);
        QVERIFY(!byDefault.isEmpty());
        QVERIFY2(fromDriver != byDefault, qPrintable(fromDriver.join('|') + QLatin1String(" / ") + byDefault.join('|')));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(", "))));

        // Help > Digitizer Info names its controls too.
        unnamed = QStringList{QStringLiteral("not shown")};
        QTimer::singleShot(0, [&] {
            auto* info = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(info);
            unnamed = unnamedControls(info);
            info->reject();
        });
        w.Menus().mnuHelpDigitizerInfo->trigger();
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
        QVERIFY(fUi.exceptions.empty());
    }
};

QTEST_MAIN(DigitizingChainTest)
#include "tst_digitizing_chain.moc"
