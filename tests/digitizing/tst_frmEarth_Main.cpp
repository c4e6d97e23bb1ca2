#include "digitizing/frmEarth_Main.h"

#include "support/TakeoffSession.h"

#include "digitizing/dlgDigBase.h"
#include "digitizing/qmv_Template_Dirt.h"
#include "digitizing/qmvbutton.h"
#include "digitizing/tablet_if.h"
#include "dialogs/DialogTest.h"
#include "dialogs/dlgCopyRegion.h"
#include "dialogs/dlgProperties.h"
#include "dialogs/qmvscale_base.h"
#include "document/ProjectFile.h"
#include "document/ProjectFixture.h"
#include "document/TableRows.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/OverviewPage.h"
#include "drawing/QMVPanZoom.h"
#include "dialogframework/QMV_NegativeEdit.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "dialogframework/dlg_Busy.h"
#include "dialogframework/filedrag.h"
#include "mainwindow/TakeoffPage.h"
#include "platform/core/Fakes.h"
#include "platform/ui/QMV_Base_Paint.h"
#include "platform/ui/UiServices.h"
#include "support/EventCounter.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QtTest>

#include <functional>
#include <vector>

namespace {

QString fixture(const char* name) { return QFINDTESTDATA(QStringLiteral("data/calc/") + QLatin1String(name)); }

int inkPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                ++n;
    return n;
}

// Drags the files over the window and drops them there, as a file manager
// does; true when the window took the drop.
bool dropOn(TfrmEarthMain& w, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &drop);
    return drop.isAccepted();
}

bool waitForStartup(TfrmEarthMain& w)
{
    return QTest::qWaitFor([&] { return w.StartupHandled(); });
}

using tablettest::objects;

// The simulated tablet for the windows made until the answer goes; without
// it the window finds no tablet.
auto simulatedTablet()
{
    qputenv("HOLLENBRAK_WINTAB_LIBRARY", GRAVELON_SIM_DRIVER);
    tablettest::symbol<decltype(&wtsim_reset)>(GRAVELON_SIM_DRIVER, "wtsim_reset")();
    return qScopeGuard([] { qunsetenv("HOLLENBRAK_WINTAB_LIBRARY"); });
}

// The drawing scaled and lying on the tablet as it is, ready for take-off.
void layOnTablet(TfrmEarthMain& w)
{
    THeaderInfo& h = *w.dmDirt->HeaderInfo();
    h.Origin = {0, 0};
    h.Shrink = 1.0;
    h.Skew = 0.0;
    if (!(h.Factor > 0))
        h.Factor = 1.0;
    w.UpdateTaskAvailability();
}

// The window's project lying on the tablet as it is (no skew or shrink),
// 1000 units high, ready to digitize kind `kind` in `mode`.
void digitizeAsIs(TfrmEarthMain& w, int kind, TTakeoffMode mode)
{
    layOnTablet(w);
    w.dmDirt->HeaderInfo()->DrawingExtent = {1000, 1000};
    w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(kind);
    w.SetTakeoffMode(mode);
    w.SetFirstPointFlag(true);
    w.Commands().setNewObject(true);
}

// The same on a new project.
void readyToDigitize(TfrmEarthMain& w, int kind, TTakeoffMode mode)
{
    w.dmDirt->Initialize();
    digitizeAsIs(w, kind, mode);
}

// One press of a puck button at tablet (x, y) and its release.
void press(TfrmEarthMain& w, int action, int x, int y)
{
    TMyPacket p;
    p.pkX = x;
    p.pkY = y;
    w.TabletInterfaceDigitizerButton(p, false, action, 15, 1);
    w.TabletInterfaceDigitizerButton(p, false, 15, action, 0);
}

// Puck button `buttonNo` pressed and released, its map giving it `action`.
void pressButton(TfrmEarthMain& w, int buttonNo, int action = 1)
{
    TMyPacket p;
    w.TabletInterfaceDigitizerButton(p, false, action, 15, buttonNo);
    w.TabletInterfaceDigitizerButton(p, false, 15, action, 0);
}

// An area of type Other stored with an overcut its kind does not take (read
// back without it), with a layer and styles of its own.
class AreaProject : public gvtest::ProjectFixture {
public:
    AreaProject()
    {
        SetUp();
        AddRegion({rt_IncludeExclude, true, Square(0, 0, 1000)});
        gvtest::AreaSpec a;
        a.Corners = {{100, 100, 98}, {200, 100, 99}, {200, 200, 100}};
        a.Layers = {{0.5, "Sand"}};
        a.Type = at_Other;
        a.Offset = 2.0;
        a.Color = 0x00AA00;
        a.LineWidth = 3;
        a.LineStyle = 2;
        a.FillStyle = 4;
        AddArea(a);
    }
    void TestBody() override {}
    using ProjectFixture::doc;
};

// The fixture read from a file, on the tablet as it is (drawing Y runs down
// from the tablet's 1000), with kind `kind` chosen.
void openAreaProject(TfrmEarthMain& w, const QString& path, int kind, TTakeoffMode mode)
{
    {
        AreaProject p;
        p.doc.SetFileName(path.toStdString());
        TProjectFile file(p.doc);
        QVERIFY(file.SaveFile());
    }
    QVERIFY(w.LoadProject(path));
    digitizeAsIs(w, kind, mode);
}

// Counts the dialogs a digitized point asks for.
class PromptCountingWindow : public TfrmEarthMain {
public:
    int properties = 0, elevations = 0, trenchDefinitions = 0;
    bool ShowPropertiesDialog(std::int32_t, gv::DataSource*, const QString&, gv::DataSource*) override
    {
        return ++properties < 0;
    }
    bool ShowElevationDialog(bool, bool, int, gv::Dataset*) override { return ++elevations < 0; }
    bool DefineTrenchHook(bool) override { return ++trenchDefinitions > 0; }
};

} // namespace

class TestFrmEarthMain : public QObject {
    Q_OBJECT
    gv::FakeUserInterface ui;

private slots:
    void init() { gv::setUserInterface(&ui); }
    void cleanup()
    {
        gv::setUserInterface(nullptr);
        ui = gv::FakeUserInterface();
    }

    void newObjectButtonRunsTheKindsCommand_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("command");
        QTest::newRow("boundary") << 0 << "actProjectBoundary";
        QTest::newRow("contour") << 3 << "actContourLine";
        QTest::newRow("area") << 5 << "actAreaElevation";
        QTest::newRow("trench") << 6 << "";
    }
    void newObjectButtonRunsTheKindsCommand()
    {
        QFETCH(int, kind);
        QFETCH(QString, command);
        TfrmEarthMain w;
        QTRY_VERIFY(w.StartupHandled());
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(kind);
        QString ran;
        w.alTakeoff().OnExecute = [&ran](QAction* a) {
            ran = a->objectName();
            return true;
        };
        w.DoDigitizerCommand(daNewObject, 0, 0);
        QCOMPARE(ran, command);
    }

    void projectFileIsTheLastSuffix_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("project");
        QTest::newRow("plain") << "site.ewd" << true;
        QTest::newRow("upper case") << "SITE.EWD" << true;
        QTest::newRow("two dots") << "site.plan.ewd" << true;
        QTest::newRow("backup") << "site.ewd.bak" << false;
        QTest::newRow("no suffix") << "ewd" << false;
        QTest::newRow("folder named like one") << "/tmp/x.ewd/notes.txt" << false;
    }
    // Take-off, and a grid size picked for it, wait for the scale and the
    // drawing's place; one of several drawings must be aligned as well.
    // The busy windows are made while the shown window waits for the user,
    // not at the first long step, which then only shows one.
    void theBusyWindowsAreMadeOnceTheWindowHasStarted()
    {
        TfrmEarthMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(waitForStartup(w));
        QVERIFY(w.DocumentBusyDialog().form()->testAttribute(Qt::WA_WState_Created));
        QVERIFY(w.BusyDialog().form()->testAttribute(Qt::WA_WState_Created));
        QVERIFY(!w.DocumentBusyDialog().form()->isVisible());
        QVERIFY(!w.BusyDialog().form()->isVisible());
    }

    // The busy pointer is loaded once the window has started, on the hidden
    // busy window, which keeps the default pointer; nothing on screen shows it.
    void theBusyPointerIsLoadedOnceTheWindowHasStarted()
    {
        TfrmEarthMain w;
        EventCounter pointer(w.BusyDialog().form());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(waitForStartup(w));
        QVERIFY(pointer.of(QEvent::CursorChange) > 0);
        QCOMPARE(w.BusyDialog().form()->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!w.BusyDialog().form()->isVisible());
        QVERIFY(!w.testAttribute(Qt::WA_SetCursor));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void takeoffWaitsForScaleAndPlace_data()
    {
        QTest::addColumn<bool>("scaled");
        QTest::addColumn<bool>("positioned");
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<bool>("aligned");
        QTest::addColumn<bool>("takeoff");
        QTest::newRow("one drawing, scaled and positioned") << true << true << false << false << true;
        QTest::newRow("no scale") << false << true << false << false << false;
        QTest::newRow("not positioned") << true << false << false << false << false;
        QTest::newRow("several drawings, not aligned") << true << true << true << false << false;
        // Points kept from another session: this sheet is not aligned yet.
        QTest::newRow("several drawings, aligned before") << true << true << true << true << false;
    }
    void takeoffWaitsForScaleAndPlace()
    {
        QFETCH(bool, scaled);
        QFETCH(bool, positioned);
        QFETCH(bool, multiple);
        QFETCH(bool, aligned);
        QFETCH(bool, takeoff);
        TfrmEarthMain w;
        QVERIFY(waitForStartup(w));
        QVERIFY(w.LoadProject(fixture("level_fill.ewd")));
        THeaderInfo& h = *w.dmDirt->HeaderInfo();
        QVERIFY(h.Factor > 0);
        if (!scaled)
            h.Factor = 0;
        h.Origin = positioned ? TQMVRealPoint{0, 0} : TQMVRealPoint{-1, -1};
        h.Shrink = positioned ? 1.0 : 0.0;
        THeaderInfo_GV& info = *w.dmDirt->HeaderInfo_GV();
        info.MultipleDrawings = multiple;
        info.AlignPoint0 = aligned ? TQMVRealPoint{10, 10} : TQMVRealPoint{-1, -1};
        info.AlignPoint1 = aligned ? TQMVRealPoint{10, 90} : TQMVRealPoint{-1, -1};
        w.GridSizing().setSelectedButton(-1);
        w.UpdateTaskAvailability();
        QCOMPARE(w.rgTask()->getButtonEnabled(tpTakeoff), takeoff);
        QCOMPARE(w.TakeoffPage()->cmbTakeoff()->isEnabled(), takeoff);
        QCOMPARE(w.GridSizing().SelectedButton() >= 0, takeoff);
    }

    // The pages' rows of controls wrap: the window narrows to 800 pixels.
    void theWindowNarrowsToEightHundredPixels()
    {
        TfrmEarthMain w;
        QVERIFY(waitForStartup(w));
        QVERIFY(w.minimumSizeHint().width() <= 800);
    }

    void projectFileIsTheLastSuffix()
    {
        QFETCH(QString, path);
        QFETCH(bool, project);
        QCOMPARE(TfrmEarthMain::IsProjectFile(path), project);
    }

    void commandLineProjectIsShownInTheTakeoffPage()
    {
        const QString file = fixture("topsoil_trench.ewd");
        QVERIFY(!file.isEmpty());
        TfrmEarthMain w({file});
        w.resize(1100, 760);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(waitForStartup(w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon (topsoil_trench.ewd)"));
        QVERIFY(w.TakeoffPage()->planView()->isAncestorOf(w.PlanView()));
        // take-off waits for the drawing's place on the tablet
        QVERIFY(!w.rgTask()->getButtonEnabled(tpTakeoff));
        layOnTablet(w);

        QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
        // the whole drawing fits the view once it has its size; the project
        // is a corner of it until fitted itself
        QTRY_VERIFY(w.PlanView()->PaintBox()->width() > 300);
        QTRY_VERIFY(qFuzzyCompare(w.PlanView()->Zoom(), w.PlanView()->DrawEngine()->MaxZoom()));
        QCOMPARE(w.PlanView()->BitmapHeight(), 11001);
        w.sbZoomProj->click();
        QVERIFY(w.PlanView()->Zoom() < 1.0);
        w.PlanView()->PaintBox()->repaint();
        QVERIFY(inkPixels(w.PlanView()->PlanImage()) > 1000);

        // without a tablet server or tablet, the status bar says so
        if (w.Tablet()->LibHandle() == 0)
            QCOMPARE(w.StatusText(), w.Tablet()->NoTabletReason());
        QVERIFY(!w.StatusText().isEmpty() || w.Tablet()->LibHandle() != 0);

        const QString shots = qEnvironmentVariable("GRAVELON_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            w.grab().save(shots + QStringLiteral("/digitizing-window.png"));
    }

    void aFileThatCannotBeReadLeavesAnEmptyPlan()
    {
        QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("broken.ewd"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a project\n");
        f.close();
        TfrmEarthMain w;
        QVERIFY(waitForStartup(w));
        QVERIFY(!w.LoadProject(bad));
        QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon"));
    }

    void dropIsTakenOnlyAfterStartupAndWhenIdle()
    {
        TfrmEarthMain w;
        const QString project = fixture("flat_boundary.ewd");
        // The window's drop target is its file drop component, off until
        // the start-up message has run.
        QVERIFY(w.FileDrag());
        QVERIFY(!w.FileDrag()->EnableDrop());
        QVERIFY(!dropOn(w, {project}));
        QVERIFY(ui.boxes.empty());
        QVERIFY(waitForStartup(w));
        QVERIFY(w.FileDrag()->EnableDrop());
        QVERIFY(w.acceptDrops());
        // One file of another kind, or several files, are refused, saying why.
        QVERIFY(!dropOn(w, {QStringLiteral("/tmp/notes.txt")}));
        QCOMPARE(ui.boxes.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(ui.boxes[0].text).contains("\"notes.txt\" is not a project file"),
                 ui.boxes[0].text.c_str());
        QVERIFY(!dropOn(w, {fixture("level_fill.ewd"), project}));
        QCOMPARE(w.FileDrag()->FileCount(), 2);
        QCOMPARE(ui.boxes.size(), std::size_t(2));
        QVERIFY2(QString::fromStdString(ui.boxes[1].text).contains("2 files were dropped"), ui.boxes[1].text.c_str());
        QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon"));
        QVERIFY(dropOn(w, {project}));
        QCOMPARE(w.FileDrag()->NameOnly(), QStringList{QStringLiteral("flat_boundary.ewd")});
        QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon (flat_boundary.ewd)"));
        QCOMPARE(ui.boxes.size(), std::size_t(2));
    }

    void puckPressesBuildContoursObjectByObject()
    {
        TfrmEarthMain w;
        QVERIFY(waitForStartup(w));
        readyToDigitize(w, 3, tm_ContourLine);
        w.SetTakeoffElevation(101.5);
        press(w, 1, 100, 900);
        press(w, 1, 200, 900);
        // the same button held without moving gives no second point
        TMyPacket held;
        held.pkX = 300;
        held.pkY = 850;
        w.TabletInterfaceDigitizerButton(held, false, 1, 15, 1);
        w.TabletInterfaceDigitizerButton(held, false, 1, 1, 1);
        w.TabletInterfaceDigitizerButton(held, false, 15, 1, 0);
        press(w, 4, 0, 0); // new object
        press(w, 1, 100, 500);
        press(w, 1, 400, 500);

        const auto contours =
            tablettest::objects(w.dmDirt->OnContourEvent(), [&] { w.dmDirt->ScanContour(false, true); });
        QCOMPARE(contours.size(), std::size_t(2));
        QCOMPARE(contours[0].size(), std::size_t(3));
        QCOMPARE(contours[1].size(), std::size_t(2));
        // the drawing's Y runs down from the tablet's top
        QCOMPARE(contours[0][0].X, 100.0);
        QCOMPARE(contours[0][0].Y, 100.0);
        QCOMPARE(contours[1][1].Y, 500.0);
    }

    // Beyond the drawing's extent a point is taken only for an outline
    // (area, region, trench); a drawing whose width is 0 has no inside.
    void pointsBeyondTheDrawingAreTakenOnlyForOutlines_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("x");
        QTest::newRow("beyond the right edge") << 1000.0 << 1100;
        QTest::newRow("on the right edge") << 1000.0 << 1000;
        QTest::newRow("a drawing 0 wide") << 0.0 << 100;
    }
    void pointsBeyondTheDrawingAreTakenOnlyForOutlines()
    {
        QFETCH(double, width);
        QFETCH(int, x);
        const bool inside = x <= width;
        TfrmEarthMain w;
        QVERIFY(waitForStartup(w));
        readyToDigitize(w, 3, tm_ContourLine);
        w.dmDirt->HeaderInfo()->DrawingExtent.X = width;
        press(w, 1, x, 900);
        press(w, 1, 0, 900);
        const auto contours =
            tablettest::objects(w.dmDirt->OnContourEvent(), [&] { w.dmDirt->ScanContour(false, true); });
        QCOMPARE(contours.size(), std::size_t(1));
        QCOMPARE(contours[0].size(), std::size_t(inside ? 2 : 1));

        readyToDigitize(w, 0, tm_Region);
        w.dmDirt->HeaderInfo()->DrawingExtent.X = width;
        press(w, 1, x, 900);
        press(w, 1, 0, 900);
        QCOMPARE(w.dmDirt->tblRegionXY.recordCount(), std::size_t(2));
    }

    void shapeButtonsWorkOnlyInModesWithShapes()
    {
        TfrmEarthMain w;
        QVERIFY(waitForStartup(w));
        readyToDigitize(w, 4, tm_PointElev);
        press(w, 11, 100, 100); // arc in point mode: nothing
        QCOMPARE(w.Commands().TakeoffCommand(), tc_Normal);
        QVERIFY(tablettest::objects(w.dmDirt->OnPointEvent(), [&] { w.dmDirt->ScanPoint(false, true); }).empty());

        readyToDigitize(w, 3, tm_ContourLine);
        press(w, 12, 500, 500); // circle: the press is its centre
        QCOMPARE(TTakeoffCommands::ShapeOf(w.Commands().TakeoffCommand()), TShape::CircleCenterRadius);
        press(w, 1, 600, 500); // a point on it closes the circle
        QCOMPARE(w.Commands().TakeoffCommand(), tc_Normal);
        const auto contours =
            tablettest::objects(w.dmDirt->OnContourEvent(), [&] { w.dmDirt->ScanContour(false, true); });
        QCOMPARE(contours.size(), std::size_t(1));
        QCOMPARE(contours[0].size(), std::size_t(TTakeoffCommands::CircleSegments + 1));
    }

    void thePuckIsAKeypadDuringElevationEntry_data()
    {
        QTest::addColumn<QList<int>>("buttons");
        QTest::addColumn<double>("elevation");
        QTest::newRow("digits and point") << QList<int>{1, 2, 13, 5} << 12.5;
        QTest::newRow("backspace") << QList<int>{1, 2, 11, 3} << 13.0;
        QTest::newRow("sign") << QList<int>{4, 10} << -4.0;
        QTest::newRow("old value back") << QList<int>{7, 12} << 100.0;
        QTest::newRow("button 16 only sounds") << QList<int>{16, 3} << 3.0;
    }
    void thePuckIsAKeypadDuringElevationEntry()
    {
        QFETCH(QList<int>, buttons);
        QFETCH(double, elevation);
        TfrmEarthMain w;
        QVERIFY(waitForStartup(w));
        tablettest::SoundLog sounds;
        w.Template()->SetSoundPlayer(&sounds);
        readyToDigitize(w, 3, tm_ContourLine);
        w.TakeoffPage()->edtElevation()->setText(QStringLiteral("100"));
        press(w, 6, 0, 0); // set elevation
        QCOMPARE(w.TakeoffMode(), tm_SetElev);
        for (const int b : buttons)
            pressButton(w, b, 3); // the map's own action does not matter here
        pressButton(w, 15);
        QCOMPARE(sounds.played.size(), std::size_t(buttons.size() + 1));
        QCOMPARE(w.TakeoffMode(), tm_ContourLine);
        QCOMPARE(w.TakeoffElevation(), elevation);
    }

    void aPickInSelectModeFindsTheObjectUnderThePuck()
    {
        TfrmEarthMain w;
        QVERIFY(waitForStartup(w));
        readyToDigitize(w, 3, tm_ContourLine);
        press(w, 1, 100, 900);
        press(w, 1, 900, 900);
        w.SetTakeoffMode(tm_Edit);
        w.PlanView()->SetShowCursor(true);
        // a move only starts the hover timer
        TMyPacket at;
        at.pkX = 500;
        at.pkY = 900;
        w.TabletInterfaceDigitizerButton(at, true, 15, 15, 0);
        QVERIFY(w.SelectTimer()->isActive());
        QVERIFY(w.PickAt({101, 99}, false)); // beside the first vertex
        QVERIFY(!w.PickAt({500, 600}, false));
        QVERIFY(!w.PlanView()->ShowCursor());
    }

    void reviewButtonsSetTheDisplayBoxes()
    {
        TfrmEarthMain w;
        QVERIFY(waitForStartup(w));
        TReviewPanel& panel = *w.ReviewPanel();
        const auto& r = w.ReviewDisplay();
        QVERIFY(r.Boundaries && r.Grid && !r.TopsoilStrip);
        panel.SelectAll(false);
        QVERIFY(!r.Boundaries && !r.Grid);
        panel.ToggleExisting();
        QVERIFY(r.ExContours && r.ExPoints && r.ExAreas && r.ExDesignLines && r.ExBorings);
        QVERIFY(!r.PrContours && !r.PrTrenches && !r.Grid);
        panel.box(&TReviewDisplay::PrTrenches)->click();
        QVERIFY(r.PrTrenches);
        panel.SelectAll(true);
        QVERIFY(r.Grid && r.TopsoilRespread && r.PrDesignLines);

        QVERIFY(w.LoadProject(fixture("topsoil_trench.ewd")));
        w.resize(1100, 760);
        w.show();
        QTest::mouseClick(w.rgTask()->Buttons()[tpTakeoff], Qt::LeftButton);
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(10);
        w.cmbTakeoffSelect();
        tablettest::screenshot(w, QStringLiteral("review-display"));
    }

    // Without a tablet the commands that take points from the puck say so,
    // once and plainly, and ask for no puck clicks.
    void puckCommandsWithoutATabletSaySo()
    {
        TfrmEarthMain w;
        QVERIFY(waitForStartup(w));
        QCOMPARE(w.Tablet()->LibHandle(), 0u);
        int dialogs = 0;
        w.RunPuckDialog = [&](Tdlg_Digitizer_Base&) {
            ++dialogs;
            return int(mrCancel);
        };
        w.Menus().actProjPosDwg->trigger();
        QCOMPARE(ui.boxes.size(), std::size_t(1));
        QCOMPARE(ui.boxes[0].title, std::string("No Tablet"));
        const QString text = QString::fromStdString(ui.boxes[0].text);
        QVERIFY2(text.startsWith("Positioning the drawing takes its points from the tablet's puck, but no tablet is "
                                 "connected."),
                 ui.boxes[0].text.c_str());
        QVERIFY2(text.contains("No tablet") && text.contains("Setting up the tablet"), ui.boxes[0].text.c_str());

        // The scale dialog's Digitize says the same and leaves the dialog as it was.
        QTimer::singleShot(0, [] {
            auto* scale = qobject_cast<TdlgScale_base*>(QApplication::activeModalWidget());
            QVERIFY(scale);
            scale->DigitizeButton()->click();
            scale->reject();
        });
        QVERIFY(w.alProject().execute(w.Menus().actProjScale));
        QCOMPARE(ui.boxes.size(), std::size_t(2));
        QVERIFY2(ui.boxes[1].text.rfind("Digitizing the scale takes its points", 0) == 0, ui.boxes[1].text.c_str());
        QCOMPARE(dialogs, 0);
        for (const auto& box : ui.boxes)
            QVERIFY2(box.title != "Wintab Error", box.text.c_str());
        QVERIFY(!w.dmDirt->Changed());
    }

    // Without a tablet a take-off is not started by any of its keys or its
    // menu item: each says why, as Pos. Drawing does, and the project's
    // commands (Save among them) stay as they were.
    void takeoffWithoutATabletIsRefused()
    {
        TfrmEarthMain w;
        QVERIFY(waitForStartup(w));
        QCOMPARE(w.Tablet()->LibHandle(), 0u);
        QVERIFY(w.LoadProject(fixture("flat_boundary.ewd")));
        tablettest::layAsIs(w);
        QVERIFY(tablettest::showTakeoffPage(w));
        TMainMenus& m = w.Menus();
        QVERIFY(m.actProjSave->isEnabled());
        const QString start = m.actStopTakeoff->text();
        const std::vector<std::function<void()>> routes = {
            [&] { QTest::keyClick(&w, Qt::Key_F8); },
            [&] { QTest::keyClick(&w, Qt::Key_F6); },
            [&] { QTest::keyClick(&w, Qt::Key_F5); },
            [&] { m.actStopTakeoff->trigger(); },
            [&] { m.actProjectBoundary->trigger(); },
        };
        const auto said = [this] {
            std::string all;
            for (const auto& b : ui.boxes)
                all += b.title + ": " + b.text + "\n";
            return all;
        };
        for (std::size_t i = 0; i < routes.size(); ++i) {
            ui.boxes.clear();
            routes[i]();
            QVERIFY2(ui.boxes.size() == 1, said().c_str());
            QCOMPARE(ui.boxes[0].title, std::string("No Tablet"));
            QVERIFY2(ui.boxes[0].text.rfind("Take-off takes its points from the tablet's puck, but no tablet is "
                                            "connected.",
                                            0) == 0,
                     ui.boxes[0].text.c_str());
            QVERIFY(!w.StartDigitizingDown());
            QCOMPARE(m.actStopTakeoff->text(), start);
            for (QAction* a : {m.actProjSave, m.actProjSaveAs, m.actProjNew, m.actProjOpen})
                QVERIFY2(a->isEnabled(), qPrintable(a->text()));
        }
    }

    // A fresh project gives the tablet its full resolution back.
    void freshProjectResetsTheTabletResolution()
    {
        TfrmEarthMain w;
        QVERIFY(waitForStartup(w));
        QCOMPARE(w.Tablet()->Resolution(), 1000);
        // A copy: New may save the project it leaves.
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("flat_boundary.ewd"));
        QVERIFY(QFile::copy(fixture("flat_boundary.ewd"), copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(w.LoadProject(copy));
        QCOMPARE(w.Tablet()->Resolution(), 100);
        QVERIFY(w.alProject().execute(w.Menus().actProjNew));
        QCOMPARE(w.Tablet()->Resolution(), 1000);
        QCOMPARE(w.OverviewPage()->rgDrawings()->ItemIndex(), 0);
        QVERIFY(!w.OverviewPage()->rgDrawings()->isEnabled());
        QVERIFY(!w.Menus().actProjAlign->isEnabled());
    }

    // Pos. Drawing, then Multiple, then Align Dwg.: the Overview says each
    // step and take-off waits for the alignment; a reopened project shows
    // the header's registration and asks for the sheet to be aligned again.
    void posDrawingPositionsAndAlignFollowsMultipleDrawings()
    {
        const auto tablet = simulatedTablet();
        TfrmEarthMain w;
        QVERIFY(waitForStartup(w));
        TMainMenus& m = w.Menus();
        TOverviewPage& o = *w.OverviewPage();
        QVERIFY(m.actProjPosDwg->isEnabled());
        QVERIFY(!m.actProjAlign->isEnabled());
        QCOMPARE(o.lblRegistered()->text(), QStringLiteral("Not Positioned"));
        QVERIFY(!o.rgDrawings()->isEnabled());
        w.dmDirt->HeaderInfo()->Factor = 96; // scaled, so that only the place counts
        w.RunPuckDialog = [](Tdlg_Digitizer_Base& d) {
            if (auto* r = dynamic_cast<TdlgRegister_2*>(&d)) {
                r->fRegisterPoint0 = {2000, 2000};
                r->fRegisterPoint1 = {2000, 6000};
                return int(mrOk);
            }
            auto& r = dynamic_cast<TdlgRegister_1&>(d);
            r.fRegisterPoint0 = {1000, 9000};
            r.fRegisterPoint1 = {1000, 1000};
            r.fRegisterPoint2 = {9000, 1000};
            return int(mrOk);
        };
        m.actProjPosDwg->trigger();
        QVERIFY(o.positioned());
        QCOMPARE(o.lblRegistered()->text(), QStringLiteral("Positioned"));
        QVERIFY(o.rgDrawings()->isEnabled());
        QVERIFY(w.dmDirt->Changed());
        QVERIFY(!m.actProjAlign->isEnabled());
        QVERIFY(o.lblAligned()->isHidden());
        QVERIFY(w.rgTask()->getButtonEnabled(tpTakeoff));

        QTest::mouseClick(o.rgDrawings()->Buttons()[1], Qt::LeftButton);
        QVERIFY(w.dmDirt->HeaderInfo_GV()->MultipleDrawings);
        QVERIFY(m.actProjAlign->isEnabled());
        QVERIFY(!o.lblAligned()->isHidden());
        QCOMPARE(o.lblAligned()->text(), QStringLiteral("Not Aligned"));
        QVERIFY(!w.rgTask()->getButtonEnabled(tpTakeoff));
        m.actProjAlign->trigger();
        QCOMPARE(o.lblAligned()->text(), QStringLiteral("Aligned"));
        QVERIFY(w.rgTask()->getButtonEnabled(tpTakeoff));

        // Saved and read again, as the next session does.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sheets.ewd"));
        w.dmDirt->SetFileName(path.toStdString());
        QVERIFY(TProjectFile(*w.dmDirt).SaveFile());
        // Skew and multiplier show with a positioned sheet, the state in green.
        // Captions and values of skew and multiplier on screen.
        const auto skewShown = [&o] {
            int shown = 0;
            for (QLabel* l : o.findChildren<QLabel*>()) {
                const QString name = l->buddy() ? l->buddy()->objectName() : l->objectName();
                if (name == QStringLiteral("lblSkew") || name == QStringLiteral("lblShrink"))
                    shown += l->isVisible();
            }
            return shown;
        };
        const auto stateColour = [&o] { return gv::toQColor(o.lblRegistered()->FontColor()); };
        const QColor green(0x00, 0x80, 0x00), red(0xff, 0x00, 0x00);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.LoadProject(path));
        QCOMPARE(o.lblRegistered()->text(), QStringLiteral("Positioned"));
        QCOMPARE(stateColour(), green);
        QCOMPARE(skewShown(), 4);
        QCOMPARE(o.rgDrawings()->ItemIndex(), 1);
        QVERIFY(o.rgDrawings()->isEnabled());
        QVERIFY(m.actProjAlign->isEnabled() && !o.lblAligned()->isHidden());
        QCOMPARE(o.lblAligned()->text(), QStringLiteral("Not Aligned"));
        QVERIFY(!w.rgTask()->getButtonEnabled(tpTakeoff));
        m.actProjAlign->trigger();
        QVERIFY(w.rgTask()->getButtonEnabled(tpTakeoff));
        QVERIFY(m.actProjScale->isEnabled());

        // Of several sheets, none positioned yet: the scale waits for the first.
        THeaderInfo& h = *w.dmDirt->HeaderInfo();
        h.Origin = {-1, -1};
        h.Shrink = 0;
        const QString unplaced = dir.filePath(QStringLiteral("unplaced.ewd"));
        w.dmDirt->SetFileName(unplaced.toStdString());
        QVERIFY(TProjectFile(*w.dmDirt).SaveFile());
        QVERIFY(w.LoadProject(unplaced));
        QCOMPARE(o.lblRegistered()->text(), QStringLiteral("Not Positioned"));
        QCOMPARE(stateColour(), red);
        QCOMPARE(skewShown(), 0);
        QCOMPARE(o.rgDrawings()->ItemIndex(), 1);
        QVERIFY(!m.actProjScale->isEnabled());
        auto* scaleButton = o.findChild<QAbstractButton*>(QStringLiteral("btnProjScale"));
        QVERIFY(scaleButton && !scaleButton->isEnabled());

        // A fresh project: nothing positioned, one drawing.
        w.dmDirt->ResetChanged();
        m.actProjNew->trigger();
        QVERIFY(m.actProjScale->isEnabled());
        QCOMPARE(o.lblRegistered()->text(), QStringLiteral("Not Positioned"));
        QCOMPARE(o.rgDrawings()->ItemIndex(), 0);
        QVERIFY(!o.rgDrawings()->isEnabled() && !m.actProjAlign->isEnabled() && o.lblAligned()->isHidden());
    }

    void eachPointLeadsToThePromptOfItsKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("properties");
        QTest::addColumn<int>("elevations");
        QTest::addColumn<int>("trenchDefinitions");
        // three points of one object
        QTest::newRow("contour") << 3 << int(tm_ContourLine) << 1 << 0 << 0;
        QTest::newRow("design line") << 7 << int(tm_DesignLine) << 1 << 2 << 0;
        QTest::newRow("trench") << 6 << int(tm_Trench) << 0 << 2 << 1;
        QTest::newRow("region") << 0 << int(tm_Region) << 1 << 0 << 0;
        QTest::newRow("length") << 9 << int(tm_Length) << 1 << 0 << 0;
        QTest::newRow("point elevations, each its own") << 4 << int(tm_PointElev) << 3 << 0 << 0;
    }
    void eachPointLeadsToThePromptOfItsKind()
    {
        QFETCH(int, kind);
        QFETCH(int, mode);
        PromptCountingWindow w;
        QVERIFY(waitForStartup(w));
        readyToDigitize(w, kind, TTakeoffMode(mode));
        // the prompts run between the presses, as they do in the program
        for (const auto& [x, y] : {std::pair{100, 900}, {500, 900}, {500, 500}}) {
            press(w, 1, x, y);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
        QTEST(w.properties, "properties");
        QTEST(w.elevations, "elevations");
        QTEST(w.trenchDefinitions, "trenchDefinitions");
    }

    void newAreaCopyGivesUpWhileTheMouseButtonStaysDown()
    {
        TfrmEarthMain w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(waitForStartup(w));
        QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, QPoint(400, 300));
        w.NewArea(1, 2, TfrmEarthMain::NewAreaRetries);
        QVERIFY(w.StatusText().contains(QLatin1String("not copied")));
        QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, QPoint(400, 300));
    }

    // Copy Area carries the selected area's outline; the next point places
    // a copy with its corners moved there, its layers and its styles; the
    // overcut the file held for an Other area was already dropped when it
    // was read, so the copy has nothing to drop.
    void copyAreaPlacesACopyUnderTheRulesOfItsKind()
    {
        QTemporaryDir dir;
        TfrmEarthMain w;
        QVERIFY(waitForStartup(w));
        openAreaProject(w, dir.filePath(QStringLiteral("area.ewd")), 5, tm_AreaElev);
        TdmDirt& d = *w.dmDirt;
        d.tblPoly.setSelected(1);
        d.tblPoly.setSelectedXY(2); // the corner at (200, 100) is the anchor
        w.UpdateCopyActions();
        ui.boxes.clear();
        QVERIFY(w.Menus().actCopyArea->isEnabled());
        w.Menus().actCopyArea->trigger();
        QCOMPARE(w.TakeoffMode(), tm_CopyArea);
        QVERIFY(w.Menus().actCopyArea->isChecked());

        w.DigitizePoint(400, 600); // drawing (400, 400)
        d.tblPoly.setFiltered(false);
        QCOMPARE(gvtest::AllRows(d.tblPoly, {"Poly_No", "Type", "Offset", "Color", "LineWidth", "LineStyle", "FillStyle"}),
                 (gvtest::Rows{"1 1 0 43520 3 2 4", "2 1 0 43520 3 2 4"}));
        const gvtest::Rows corners = gvtest::AllRows(d.tblPolyXY, {"Poly_No", "X", "Y", "Elevation"});
        // The source's open ring, closed on the copy's first corner.
        QCOMPARE(gvtest::Rows(corners.end() - 4, corners.end()),
                 (gvtest::Rows{"2 300 400 98", "2 400 400 99", "2 400 500 100", "2 300 400 98"}));
        QCOMPARE(gvtest::AllRows(d.tblPolyLayer, {"Poly_No", "Depth", "Material"}),
                 (gvtest::Rows{"1 0.5 Sand", "2 0.5 Sand"}));
        QVERIFY2(ui.boxes.empty(), ui.boxes.empty() ? "" : ui.boxes[0].text.c_str());
        QCOMPARE(d.tblPoly.Selected(), 1);

        w.Menus().actCopyArea->trigger();
        QVERIFY(w.TakeoffMode() != tm_CopyArea);
        QVERIFY(!w.Menus().actCopyArea->isChecked());
        QVERIFY(!w.PlanView()->CopyArea());
    }

    // OK on a new object's properties gives the pen the record's attributes.
    void newContourPropertiesSetThePen()
    {
        TfrmEarthMain w;
        QVERIFY(waitForStartup(w));
        readyToDigitize(w, 3, tm_ContourLine);
        w.Menus().mnuOptShowElevDlg->setChecked(true);
        bool shown = false;
        whenShown<Tdlg_Properties>([&](Tdlg_Properties* f) {
            shown = true;
            f->edtContourWidth->setValue(4);
            f->btnOK->click();
        });
        press(w, 1, 100, 900);
        QTRY_VERIFY(shown);
        QTRY_COMPARE(w.PlanView()->DrawEngine()->LineWidth(), 4);
        QCOMPARE(w.dmDirt->tblContour.fieldByName("LineWidth").asInteger(), 4);
    }

    void newAreaAsksWhetherToCopyLayers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("askAgain");
        QTest::addColumn<int>("layers");
        QTest::addColumn<int>("copyLayerAfter");
        QTest::addRow("yes") << 0 << true << 2 << 2;
        QTest::addRow("no") << 1 << true << 1 << 2;
        QTest::addRow("no, do not ask again") << 1 << false << 1 << 1;
    }

    // A new area after one with layers asks, when the project says to ask,
    // whether it takes those layers.
    void newAreaAsksWhetherToCopyLayers()
    {
        QFETCH(int, answer);
        QFETCH(bool, askAgain);
        QFETCH(int, layers);
        QFETCH(int, copyLayerAfter);
        QTemporaryDir dir;
        TfrmEarthMain w;
        QVERIFY(waitForStartup(w));
        openAreaProject(w, dir.filePath(QStringLiteral("area.ewd")), 5, tm_AreaElev);
        TdmDirt& d = *w.dmDirt;
        d.HeaderInfo()->CopyLayer = 2;
        bool asked = false;
        whenShown<Tdlg_CopyInfo>([&](Tdlg_CopyInfo* f) {
            asked = true;
            f->SetCopyMode(answer);
            f->SetShowAgain(askAgain);
            f->btnOK->click();
        });
        press(w, 1, 600, 600);
        QTRY_VERIFY(asked);
        QCOMPARE(gvtest::AllRows(d.tblPolyLayer, {"Poly_No"}).size(), std::size_t(layers));
        QCOMPARE(d.HeaderInfo()->CopyLayer, copyLayerAfter);
    }
};

QTEST_MAIN(TestFrmEarthMain)
#include "tst_frmEarth_Main.moc"
