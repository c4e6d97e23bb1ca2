/*
 * Checks the main window's frame: its pages, menus, status bar, calculation state, 3-D matrix and
 * the settings it lends to the document. Most tests build a fresh TestFrame, bring it to a state
 * by opening a fixture or setting flags, then call a method or click a button and read the widgets
 * and the document back. Dialogs and error messages go to a fake user interface that is installed
 * before a test and replaced after it. Pages showing results need the calculated flag set first,
 * and commands need a handler bound before they can be enabled.
 */
#include "mainwindow/MRUList.h"
#include "platform/ui/DBGrid.h"
#include "mainwindow/CalculationsPage.h"
#include "mainwindow/CrossSectionsPage.h"
#include "mainwindow/GridDataPage.h"
#include "mainwindow/View3DPage.h"
#include "mainwindow/OverviewPage.h"
#include "mainwindow/SoilAnalysisPage.h"
#include "mainwindow/TakeoffPage.h"
#include "mainwindow/frmEarth_Base.h"
#include "AccessibleWalk.h"
#include "TestFrame.h"
#include "support/PaintCounter.h"

#include "dialogframework/PosSaver.h"
#include "dialogs/dlgGridAlign.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "document/CalcRunner.h"
#include "document/ProjectFixture.h"
#include "document/ProjectFile.h"
#include "geometry/QMVViewArray.h"
#include "platform/core/Fakes.h"
#include "platform/ui/PaintBox.h"
#include "platform/ui/UiServices.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <stdexcept>
#include <type_traits>

// An abstract class cannot be created, so the tests build TestFrame, which fills in the hooks.
// Giving all of them a body in the base would stop this file from compiling.
static_assert(std::is_abstract_v<TfrmEarthBase>, "the device hooks stay abstract in the frame");

namespace {

// A drawn project holding the surfaces asked for.
class SurfacesProject : public gvtest::ProjectFixture {
public:
    SurfacesProject(bool existing, bool proposed, bool boring)
    {
        // The fixture is used here as a plain object with no test runner behind it, so the
        // constructor makes the SetUp call itself, before anything is added to the document.
        SetUp();
        AddRegion({rt_IncludeExclude, true, Square(0, 0, 100)});
        if (existing)
            AddContour({false, 105.0, {{0, 0}, {100, 100}}});
        if (proposed)
            AddPoint({true, 104.0, {50, 50}});
        // The flag is written in both cases, so a project without borings also states that it has
        // no boring logs.
        doc.HeaderInfo()->BoringLogs = boring;
        if (boring)
            AddBoring({"B-1", {50, 50}, 100.0, {{AddMaterial("Clay"), 100, 95, 5}}});
    }
    // Nothing runs this fixture as a test, so an empty body is enough to let the class be created.
    void TestBody() override {}
    using ProjectFixture::doc;
};

// A frame whose drawing is ready for take-off or not.
class ReadyFrame : public TestFrame {
public:
    // Read anew at each call of StartDigitizingVisible, so a test can change it after
    // construction; the new value counts from the next availability update.
    bool ready = true;

protected:
    bool StartDigitizingVisible() const override { return ready; }
};

// The task pages 1 to 6 offered, as '1' and '0'.
QString offeredPages(TfrmEarthBase& w)
{
    // The first character stands for tpTakeoff and the last for tpSoilAnalysis; page 0 is left
    // out. "111110" therefore means that all but the soil page are offered.
    QString out;
    for (int page = tpTakeoff; page < tpCount; ++page)
        out += w.rgTask()->getButtonEnabled(page) ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

} // namespace

class TestFrmEarthBase : public QObject {
    Q_OBJECT
private slots:
    void init() { gv::setUserInterface(&ui); }
    // The pointer is cleared before the fake is overwritten. The fresh fake drops recorded
    // exceptions and queued answers, so tests that expect an empty list do not depend on their
    // order.
    void cleanup()
    {
        gv::setUserInterface(nullptr);
        ui = gv::FakeUserInterface();
    }

    // The reading's progress shows, but nothing waiting in the queue (a
    // click, a timer's save) runs on the half-read project.
    void openingRunsNothingQueuedMidRead()
    {
        TestFrame w;
        bool ran = false;
        // A queued call waits in the event queue until events are processed. If opening the
        // project ran the queue to refresh its progress, this would run too early and ran would be
        // true at the first check.
        QMetaObject::invokeMethod(&w, [&ran] { ran = true; }, Qt::QueuedConnection);
        openProject(w, fixture("topsoil_trench.ewd"));
        QVERIFY(!ran);
        QCoreApplication::processEvents();
        QVERIFY(ran);
    }

    // The grid alignment dialog keeps its place in the settings file,
    // whichever way it closes.
    void alignGridDialogCloses_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void alignGridDialogCloses()
    {
        QFETCH(bool, accept);
        TestFrame w;
        openProject(w, fixture("level_fill.ewd"));
        bool shown = false;
        QStringList unnamed;
        // The timer is started before AlignGrid because that call blocks while the dialog is open;
        // it fires inside the dialog's own event loop. The shown flag makes the test fail if no
        // such dialog was active, instead of passing without having looked at one.
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<TDlg_GridAlign*>(QApplication::activeModalWidget())) {
                shown = true;
                unnamed = unnamedControls(d);
                accept ? d->accept() : d->reject();
            }
        });
        w.AlignGrid(nullptr);
        QVERIFY(shown);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
        QVERIFY(ui.exceptions.empty());
    }

    void titleIsProductName()
    {
        TestFrame w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Gravelon"));
    }

    // The document reads and writes the project's factor line through the
    // five edit texts, unparsed; an empty edit is an empty text.
    void factorPropertiesAreTheEditTexts()
    {
        TestFrame w;
        auto* page = w.CalculationsPage();
        // A new frame starts with a waste factor of 20 and an empty subsoil swell, both before any
        // project is opened.
        QCOMPARE(w.topsoilWasteFactor(), std::string("20"));
        QCOMPARE(w.subsoilSwell(), std::string());

        // Pairs an edit with the setter and getter that must reach it. The names differ on the two
        // sides: the host's shrink calls belong to the page's import swell edits, and its swell
        // calls to the site swell edits.
        const struct {
            TCalculationsPage::TFactor edit;
            void (gv::IDocumentHost::*set)(const std::string&);
            std::string (gv::IDocumentHost::*get)() const;
        } cases[] = {
            {TCalculationsPage::fcTopsoilWaste, &gv::IDocumentHost::setTopsoilWasteFactor,
             &gv::IDocumentHost::topsoilWasteFactor},
            {TCalculationsPage::fcTopsoilSiteSwell, &gv::IDocumentHost::setTopsoilSwell,
             &gv::IDocumentHost::topsoilSwell},
            {TCalculationsPage::fcTopsoilImportSwell, &gv::IDocumentHost::setTopsoilShrink,
             &gv::IDocumentHost::topsoilShrink},
            {TCalculationsPage::fcSubsoilSiteSwell, &gv::IDocumentHost::setSubsoilSwell,
             &gv::IDocumentHost::subsoilSwell},
            {TCalculationsPage::fcSubsoilImportSwell, &gv::IDocumentHost::setSubsoilShrink,
             &gv::IDocumentHost::subsoilShrink},
        };
        // The member pointers belong to the interface, so the calls go through it, as the document
        // makes them.
        gv::IDocumentHost& host = w;
        for (const auto& c : cases) {
            (host.*c.set)(" 1.25x");
            // The leading space and the trailing letter would be lost or refused by any trimming
            // or number parsing, so getting the same text back proves that it passes untouched.
            // The next lines test the other direction, from the edit to the host.
            QCOMPARE(page->factorText(c.edit), QStringLiteral(" 1.25x"));
            page->setFactorText(c.edit, QString());
            QCOMPARE((host.*c.get)(), std::string());
        }
    }

    void factorsTravelWithTheProjectFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("factors.ewd"));
        {
            // The first frame lives only in this block, so the values read later can come from
            // nowhere but the file.
            TestFrame w;
            openProject(w, fixture("level_fill.ewd"));
            // Five different values are used, so two factors swapped in writing or reading would
            // show.
            w.setTopsoilWasteFactor("15");
            w.setTopsoilSwell("1.2");
            w.setTopsoilShrink("1.3");
            w.setSubsoilSwell("1.1");
            w.setSubsoilShrink("0.9");
            // Points the save at the temporary directory; without it the project would still carry
            // the fixture's own name.
            w.dmDirt->SetFileName(path.toStdString());
            TProjectFile file(*w.dmDirt);
            QVERIFY(file.SaveFile());
        }
        TestFrame w;
        openProject(w, path);
        QCOMPARE(w.topsoilWasteFactor(), std::string("15"));
        QCOMPARE(w.topsoilSwell(), std::string("1.2"));
        QCOMPARE(w.topsoilShrink(), std::string("1.3"));
        QCOMPARE(w.subsoilSwell(), std::string("1.1"));
        QCOMPARE(w.subsoilShrink(), std::string("0.9"));
    }

    // An empty message leaves the status bar to the project file.
    void statusMessagesComeAndGo()
    {
        TestFrame w;
        auto* message = w.statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
        // The frame is not shown here, so isVisible would be false in any case. isHidden tells
        // whether the label itself was hidden, which is what changes with the message.
        QVERIFY(message && message->isHidden());
        w.SetStatusText(QStringLiteral("Reading"));
        QVERIFY(!message->isHidden());
        w.SetStatusText({});
        QVERIFY(message->isHidden());
        w.SetFileNameText(QStringLiteral("/home/user/site.ewd"));
        QCOMPARE(w.FileNameText(), QStringLiteral("/home/user/site.ewd"));
    }

    // A project read line by line reports each line; the status bar paints
    // at most 20 of them a second, and the last one once events run.
    void documentStatusShowsAtMostTwentyTimesASecond()
    {
        TestFrame w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* message = w.statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
        PaintCounter updates;
        QElapsedTimer clock;
        clock.start();
        // The loop runs without returning to the event loop, so any painting during it is done by
        // the status handler itself.
        for (int i = 1; i <= 100000; ++i)
            w.dmDirt->OnStatusMessageEvent.raise("Reading Existing Contour Line 1, Point " + std::to_string(i),
                                                 w.dmDirt.get());
        const qint64 ms = clock.elapsed();
        // One paint per 50 ms is 20 a second, and 2 more are allowed for the ends of the interval.
        // A loop of 400 ms may paint 400 / 50 + 2 = 10 times for its 100000 lines.
        QVERIFY2(updates.of(message) <= ms / 50 + 2,
                 qPrintable(QString("%1 lines painted in %2 ms").arg(updates.of(message)).arg(ms)));
        // The last line may have been held back by the limit, so the check keeps running events
        // until it arrives.
        QTRY_COMPARE(message->text(), QStringLiteral("Reading Existing Contour Line 1, Point 100000"));
        QTRY_VERIFY(updates.of(message) >= 1);
        // a message set directly is not overwritten by a document line still waiting
        w.dmDirt->OnStatusMessageEvent.raise("", w.dmDirt.get());
        w.dmDirt->OnStatusMessageEvent.raise("Reading Region 1.", w.dmDirt.get());
        w.SetStatusText(QStringLiteral("Tablet connected"));
        // 120 ms spans more than two of the 50 ms intervals, so a document line still held back
        // would have had time to replace the text.
        QTest::qWait(120);
        QCOMPARE(message->text(), QStringLiteral("Tablet connected"));
    }

    void otherSettingsProperties()
    {
        TestFrame w;
        gv::IDocumentHost& host = w;
        QVERIFY(!host.cadScaling());
        QVERIFY(!w.PositiveOnly());
        QCOMPARE(QString::fromStdString(host.iniFileName()), w.FormPosSaver1()->IniName());
        QVERIFY(!w.IniFile().isEmpty());
        QCOMPARE(host.numberDecimalsL(), 2);
        QCOMPARE(host.numberDecimalsA(), 1);
        QCOMPARE(host.numberDecimalsV(), 1);
        w.setNumberDecimals_V(3);
        QCOMPARE(host.numberDecimalsV(), 3);

        // The answer follows the radio group on the grid page: true at the start, false once item
        // 1 is picked.
        QVERIFY(host.stakeBeforeStrip());
        w.GridDataPage()->rgBeforeAfter()->SetItemIndex(1);
        QVERIFY(!host.stakeBeforeStrip());
        QCOMPARE(host.windowFont().family, w.font().family().toStdString());
    }

    // Calculate enabled, Balance disabled, Undo Last Balance only with a
    // balance to undo, and the 3-D matrix marked stale.
    void invalidateCalculationEnabling()
    {
        TestFrame w;
        const TMainMenus& m = w.Menus();
        // A command without a handler stays disabled, as menusInOrder checks, so empty handlers
        // are bound to let the enabled states change at all.
        for (QAction* a : {m.actProjCalculate, m.actProjBalance, m.actProjUndoBalance})
            w.alProject().bind(a, [] {});
        for (int balances : {0, 1}) {
            // The first round has an empty balance list and the second one entry; that length
            // alone decides whether Undo Last Balance is offered.
            w.dmDirt->BalanceList().assign(balances, "0.5");
            w.setGridCalculated(true);
            w.setView2Index(2);
            // Both actions are put in the opposite of the expected state, so the test passes only
            // if InvalidateCalculation changes them.
            m.actProjCalculate->setEnabled(false);
            m.actProjBalance->setEnabled(true);
            w.InvalidateCalculation();
            QVERIFY(!w.GridCalculated());
            // The view index was 2, and -1 marks the matrix as belonging to no view, so it has to
            // be loaded again.
            QCOMPARE(w.view2Index(), -1);
            QVERIFY(m.actProjCalculate->isEnabled());
            QVERIFY(!m.actProjBalance->isEnabled());
            QCOMPARE(m.actProjUndoBalance->isEnabled(), balances > 0);
        }
    }

    void slopeBoundaryToggle()
    {
        TestFrame w;
        w.show();
        openProject(w, fixture("level_fill.ewd"));
        w.alProject().bind(w.Menus().actProjCalculate, [] {});
        w.setGridCalculated(true);
        // Clears what opening the project may have marked, so the change flags checked below stem
        // from the edits and the click.
        w.dmDirt->ResetChanged();
        auto* page = w.CalculationsPage();
        auto* rise = page->findChild<QLineEdit*>(QStringLiteral("neMatchRise"));
        auto* notSloped = page->findChild<QLabel*>(QStringLiteral("lblNotSloped"));
        rise->setText(QStringLiteral("6"));
        page->findChild<QLineEdit*>(QStringLiteral("neMatchRun"))->setText(QStringLiteral("12"));

        auto* button = page->rgSlopeBoundaries()->Buttons().front();
        // The button works as a toggle: this press turns matching on and the next one releases it.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!rise->isHidden());
        QVERIFY(notSloped->isHidden());
        // A reference to the live header, so the checks after the second click see the new state
        // without fetching it again.
        const THeaderInfo& h = *w.dmDirt->HeaderInfo();
        QVERIFY(h.Match_at_Boundary);
        QCOMPARE(h.Match_Rise, std::string("6"));
        QCOMPARE(h.Match_Run, std::string("12"));
        QVERIFY(w.dmDirt->DataChanged() && w.dmDirt->HeaderChanged());
        QVERIFY(!w.GridCalculated());
        QVERIFY(w.Menus().actProjCalculate->isEnabled());
        QVERIFY(!w.Menus().actProjBalance->isEnabled());

        QTest::mouseClick(button, Qt::LeftButton); // released
        QVERIFY(rise->isHidden());
        QVERIFY(!notSloped->isHidden());
        QVERIFY(!h.Match_at_Boundary);
        // Turning the match off keeps the rise, so switching it on again does not need the number
        // typed anew.
        QCOMPARE(h.Match_Rise, std::string("6"));
    }

    void gridDataChoicesReachTheDocument()
    {
        TestFrame w;
        w.dmDirt->ResetChanged();
        w.GridDataPage()->rgRowCol()->SetItemIndex(1);
        QCOMPARE(w.dmDirt->tblGrid.IndexName(), std::string("tblGridIdxCol"));
        w.GridDataPage()->setShowOB(true);
        QVERIFY(w.dmDirt->GridShowOB());
        QVERIFY(w.dmDirt->HeaderChanged());
        // Showing overburden is a display choice kept in the header, so it marks the header as
        // changed but not the project data.
        QVERIFY(!w.dmDirt->DataChanged());
        w.GridDataPage()->setShowOB(false);
        QVERIFY(!w.dmDirt->GridShowOB());
    }

    // Each task button brings its page to the front; the Takeoff and
    // Checking menus belong to the Takeoff page.
    void taskAvailabilityFollowsTheProject_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("proposed");
        QTest::addColumn<bool>("boring");
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<QString>("pages");
        // Everything a page could need is present in this row, yet none is offered, because
        // InitializeControls treats the project as just begun.
        QTest::newRow("fresh project") << true << true << true << true << true << "000000";
        QTest::newRow("drawing not ready") << false << true << true << true << false << "000000";
        QTest::newRow("no surfaces") << true << false << false << false << false << "110000";
        // One surface is not enough for the later pages, and the boring in this row does not open
        // the soil page either.
        QTest::newRow("existing only") << true << true << false << true << false << "110000";
        QTest::newRow("proposed only") << true << false << true << false << false << "110000";
        QTest::newRow("both surfaces") << true << true << true << false << false << "111110";
        // The soil page is the last character and needs both surfaces and a boring; the row above
        // differs only in the boring.
        QTest::newRow("both surfaces and a boring") << true << true << true << true << false << "111111";
    }
    void taskAvailabilityFollowsTheProject()
    {
        QFETCH(bool, ready);
        QFETCH(bool, existing);
        QFETCH(bool, proposed);
        QFETCH(bool, boring);
        QFETCH(bool, fresh);
        QFETCH(QString, pages);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("site.ewd"));
        {
            // The project goes through a real file, so the frame judges what it has read and not a
            // document prepared in memory.
            SurfacesProject p(existing, proposed, boring);
            p.doc.SetFileName(path.toStdString());
            TProjectFile file(p.doc);
            QVERIFY(file.SaveFile());
        }
        ReadyFrame w;
        w.ready = ready;
        // Pages are offered before the project is opened, so a 0 in the result means that a page
        // was withdrawn and not that it had never been on.
        w.offerEveryPage();
        openProject(w, path);
        if (fresh)
            w.InitializeControls();
        else
            w.UpdateTaskAvailability();
        QCOMPARE(offeredPages(w), pages);
        // The first character is the Takeoff page, and the menu, the combo box and
        // TakeoffAvailable must all agree with it.
        const bool takeoff = pages.front() == QLatin1Char('1');
        w.Menus().mnuTakeoff->menuAction()->setVisible(true); // a hidden menu is never enabled
        QCOMPARE(w.Menus().mnuTakeoff->menuAction()->isEnabled(), takeoff);
        if (!fresh)
            QCOMPARE(w.TakeoffPage()->cmbTakeoff()->isEnabled(), takeoff);
        QCOMPARE(w.TakeoffAvailable(), takeoff);
        if (fresh)
            return;
        // Without boring logs the soil page goes; with them it comes back when there are borings.
        w.OverviewPage()->rgBoringLogs()->SetItemIndex(0);
        QVERIFY(!w.rgTask()->getButtonEnabled(tpSoilAnalysis));
        w.OverviewPage()->rgBoringLogs()->SetItemIndex(1);
        // Switching logs back on is not enough by itself. With both surfaces but no boring the row
        // reads "111110", so the page stays away; with a boring it reads "111111" and the page
        // returns.
        QCOMPARE(w.rgTask()->getButtonEnabled(tpSoilAnalysis), pages.back() == QLatin1Char('1'));
    }

    void fileMenuFollowsDigitizing_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("calculated");
        QTest::addColumn<int>("digitizing"); // 0 never, 1 now, 2 stopped
        QTest::addColumn<bool>("offered");
        QTest::newRow("fresh project") << false << false << 0 << true;
        QTest::newRow("changed project") << true << false << 0 << true;
        QTest::newRow("calculated project") << true << true << 0 << true;
        QTest::newRow("while digitizing") << true << false << 1 << false;
        QTest::newRow("after digitizing") << true << false << 2 << true;
        QTest::newRow("calculated, after digitizing") << true << true << 2 << true;
    }
    void fileMenuFollowsDigitizing()
    {
        QFETCH(bool, changed);
        QFETCH(bool, calculated);
        QFETCH(int, digitizing);
        QFETCH(bool, offered);
        TestFrame w;
        const TMainMenus& m = w.Menus();
        openProject(w, fixture("level_fill.ewd"));
        if (changed)
            w.dmDirt->setChanged(true, true);
        w.setGridCalculated(calculated);
        // The two conditions build on each other: 1 starts digitizing and leaves it running, while
        // 2 starts it and then stops it.
        if (digitizing > 0)
            w.SetDigitizingMenus(true);
        if (digitizing > 1)
            w.StopDigitizing();
        // Gives the recent files submenu an entry, so its state can depend on digitizing rather
        // than on an empty list.
        w.MRUFileList()->InsertItem(0, QStringLiteral("/p/closed.ewd"));
        // The menu is not opened on screen, so its signal is sent by hand to run whatever brings
        // the items up to date.
        emit m.mnuFile->aboutToShow();
        for (QAction* a : {m.actProjNew, m.actProjOpen, m.actProjSave, m.actProjSaveAs, m.actProjSavePartial,
                           w.MRUFileList()->Submenu()->menuAction()})
            QCOMPARE(a->isEnabled(), offered);
        QCOMPARE(m.mnuReports->isEnabled(), offered);
        // After digitizing, Calculate is offered only if there is something to calculate: a
        // changed project gives true && !false, so enabled, and a calculated one gives true &&
        // !true, so disabled.
        if (digitizing > 0)
            QCOMPARE(m.actProjCalculate->isEnabled(), offered && !calculated);
        // Printer setup and Exit do not touch the project and stay usable even while digitizing.
        QVERIFY(m.mnuFilePrintSetup->isEnabled());
        QVERIFY(m.mnuFileExit->isEnabled());
    }

    void everyPageIsReachable()
    {
        TestFrame w;
        w.resize(1024, 720);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.offerEveryPage();
        // Without the flag the 3-D and cross section pages would first ask for a calculation,
        // which fails on this empty project and keeps them away.
        w.setGridCalculated(true);
        const QString shots = qEnvironmentVariable("GRAVELON_SCREENSHOT_DIR");
        const QList<TQMVSpeedButton*> tasks = w.rgTask()->Buttons();
        QCOMPARE(tasks.size(), int(tpCount));
        // Counting down makes page 0 the last one clicked, so it too is reached from another page
        // and not merely found in front.
        for (int page = tpCount - 1; page >= 0; --page) {
            QTest::mouseClick(tasks[page], Qt::LeftButton);
            QCOMPARE(int(w.CurrentPage()), page);
            QVERIFY(w.Page(TTaskPage(page))->isVisible());
            QCOMPARE(w.Menus().mnuTakeoff->menuAction()->isVisible(), page == tpTakeoff);
            QCOMPARE(w.Menus().mnuChecking->menuAction()->isVisible(), page == tpTakeoff);
            // Pictures are saved only when the environment variable names a directory; an ordinary
            // run writes none.
            if (!shots.isEmpty())
                w.grab().save(QStringLiteral("%1/page%2.png").arg(shots).arg(page));
        }
    }

    // A page that would show the last results stays away while the
    // calculation fails; the choice goes back to the page shown.
    void failedCalculationKeepsThePageShown()
    {
        TestFrame w;
        w.resize(1024, 720);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.offerEveryPage();
        const QList<TQMVSpeedButton*> tasks = w.rgTask()->Buttons();
        // Puts a known page in front, so that falling back to it can be told from staying on the
        // first page.
        QTest::mouseClick(tasks[tpCalculations], Qt::LeftButton);
        QCOMPARE(w.CurrentPage(), tpCalculations);
        for (const TTaskPage page : {tp3DView, tpCrossSections}) {
            QTest::mouseClick(tasks[page], Qt::LeftButton);
            QVERIFY(!w.GridCalculated());
            QCOMPARE(w.CurrentPage(), tpCalculations);
            // The click has already moved the button group's choice, so the frame must set it back
            // as well as keep the page; otherwise button and page would disagree.
            QCOMPARE(w.rgTask()->ItemIndex(), int(tpCalculations));
            QVERIFY(tasks[tpCalculations]->isChecked());
        }
        // The grids and the soil sections come forward, showing nothing.
        QTest::mouseClick(tasks[tpGridData], Qt::LeftButton);
        QCOMPARE(w.CurrentPage(), tpGridData);
        QVERIFY(!w.GridDataPage()->gridSquare()->isVisible() && !w.GridDataPage()->gridGrid()->isVisible());
    }

    void menusInOrder()
    {
        TestFrame w;
        QStringList titles;
        for (QAction* a : w.menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&Takeoff"), QStringLiteral("&Checking"),
                                      QStringLiteral("&View"), QStringLiteral("&Options"), QStringLiteral("&Reports"),
                                      QStringLiteral("&Help")}));
        const QString shots = qEnvironmentVariable("GRAVELON_SCREENSHOT_DIR");
        // Only the menu bar's own menus are taken, not their submenus. The comma expression sizes
        // a menu just before it is grabbed, since a menu that was not opened has not been laid
        // out.
        for (QMenu* m : w.menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            if (!shots.isEmpty() && (m->adjustSize(), true))
                m->grab().save(QStringLiteral("%1/%2.png").arg(shots, m->objectName()));
        // Nothing offers a command that has not landed.
        for (QAction* a : w.findChildren<QAction*>())
            if (!a->isSeparator() && !a->menu() && w.Menus().commands->contains(a) && !w.Menus().commands->bound(a))
                QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    }

    void statusBarPanels()
    {
        TestFrame w;
        w.SetFileNameText(QStringLiteral("/p/site.ewd"));
        QCOMPARE(w.FileNameText(), QStringLiteral("/p/site.ewd"));
        // The line can be read back at once, without running events, although painting of document
        // messages is limited in rate.
        w.dmDirt->OnStatusMessageEvent("Ready", nullptr);
        QCOMPARE(w.StatusText(), QStringLiteral("Ready"));
        // Panels show values: no name of their own over the text.
        for (QLabel* panel : w.statusBar()->findChildren<QLabel*>())
            QVERIFY(panel->accessibleName().isEmpty());
    }

    // Every control a user can operate is found by a name.
    void everyControlHasAnAccessibleName()
    {
        TestFrame w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The walk returns the controls without a name, so a failure lists them instead of giving
        // just a count.
        const QStringList unnamed = unnamedControls(&w);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
    }

    // A failing command shows its message and leaves the window usable:
    // the busy flag is clear and the next command runs.
    void failingCommandLeavesWindowUsable()
    {
        TestFrame w;
        QAction* calc = w.Menus().actProjCalculate;
        w.alProject().bind(calc, [&w] { w.runGuarded([] { throw std::runtime_error("disk full"); }); });
        calc->trigger();
        QCOMPARE(ui.exceptions.size(), std::size_t(1));
        QCOMPARE(ui.exceptions.front(), std::string("disk full"));
        // The exception leaves the command halfway, so the flag has to be cleared on that path
        // too; left set, it would block later commands.
        QVERIFY(!w.busy());
        bool ran = false;
        // Takes the result of runGuarded, so the check fails if the handler is not called and also
        // if the guarded call reports failure.
        w.alProject().bind(calc, [&] { ran = w.runGuarded([] {}); });
        calc->trigger();
        QVERIFY(ran);
    }

    void failingPaintIsReportedAfterThePaint()
    {
        TestFrame w;
        w.resize(900, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.offerEveryPage();
        // The cross section page comes forward only for a calculated grid, and a box on a hidden
        // page would not paint.
        w.setGridCalculated(true);
        QTest::mouseClick(w.rgTask()->Buttons()[tpCrossSections], Qt::LeftButton);
        gv::PaintBox* box = w.CrossSectionsPage()->pbXSectionHoriz();
        int paints = 0;
        box->OnPaint = [&](QPainter&, const QRect&) {
            ++paints;
            throw std::runtime_error("bad section");
        };
        // repaint paints before it returns, so the count can be checked on the next line without
        // running events.
        box->repaint();
        QCOMPARE(paints, 1);
        QVERIFY(ui.exceptions.empty()); // never a message box inside a paint
        box->repaint();                 // a painter that always fails is told once
        QCOMPARE(paints, 2);
        // The report is put off until events run. Two paints have failed by now, yet one message
        // is expected, because the second failure of the same painter is not told again.
        QTRY_COMPARE(ui.exceptions.size(), std::size_t(1));
        QCOMPARE(ui.exceptions.front(), std::string("bad section"));
    }

    // The matrix counts from 1: node (c, r) lands at (c + 1, r + 1), for
    // each of the three surfaces of a calculated fixture project.
    void load3DMatrixFromTheCalculationGrid()
    {
        headless::Calculator calc;
        calc.Open(fixture("auto_grid.ewd").toStdString());
        calc.LayOutGrid();
        calc.Calculate();
        // The fixture's ground is level; a slope makes a shifted matrix show.
        TQMVCalcArray& grid = *calc.doc.CalcArray();
        // Column and row add different amounts, so a swap shows as well as a shift: node (2, 3)
        // becomes 100 + 2 + 0.03 = 102.03, while (3, 2) becomes 103.02.
        for (int c = 0; c < grid.NumCols(); ++c)
            for (int r = 0; r < grid.NumRows(); ++r)
                grid.setExisting(c, r, 100 + c + 0.01 * r);
        // Taken after the slope is written, because the new elevations can change the minimum that
        // the matrix is measured from.
        const double base = grid.MinimumElevation();
        // A difference of two elevations needs no base, so cut and fill enter the matrix as they
        // are.
        const auto cutFill = [&](int c, int r) { return grid.Proposed(c, r) - grid.Existing(c, r); };

        TestFrame w;
        // Refers to the view's own matrix, so it shows the new contents after each load below.
        const gv::plot3d::ElevationMatrix& m = w.View3DPage()->Plot3DView()->GridMat();
        // Existing and proposed are stored as heights above the base: with a base of 100, an
        // elevation of 102.03 at node (2, 3) is expected as 2.03 at (3, 4) of the matrix.
        const std::pair<T3DData, std::function<double(int, int)>> cases[] = {
            {T3DData::Existing, [&](int c, int r) { return grid.Existing(c, r) - base; }},
            {T3DData::Proposed, [&](int c, int r) { return grid.Proposed(c, r) - base; }},
            {T3DData::CutFill, cutFill},
        };
        for (const auto& [data, expected] : cases) {
            // The choice is set before loading, since it decides which surface the load copies.
            w.View3DPage()->setDataChoice(data);
            w.Load3DMatrixFrom(grid);
            QCOMPARE(m.cols(), grid.NumCols());
            QCOMPARE(m.rows(), grid.NumRows());
            QCOMPARE(m.at(1, 1), expected(0, 0));
            for (int c = 0; c < grid.NumCols(); ++c)
                for (int r = 0; r < grid.NumRows(); ++r)
                    QCOMPARE(m.at(c + 1, r + 1), expected(c, r));
        }
        const QString shots = qEnvironmentVariable("GRAVELON_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            w.resize(1024, 720);
            w.show();
            w.offerEveryPage();
            QTest::mouseClick(w.rgTask()->Buttons()[tp3DView], Qt::LeftButton);
            w.grab().save(shots + QStringLiteral("/page3-data.png"));
        }
    }

    void load3DMatrixWithoutCalculationLeavesThePlotEmpty()
    {
        TestFrame w;
        // With no calculated grid to copy from, the load must return quietly and leave the matrix
        // without columns.
        w.Load3DMatrix();
        QCOMPARE(w.View3DPage()->Plot3DView()->GridMat().cols(), 0);
    }

    // A report's plot takes the page's view, and its data only when asked.
    void copyFromPlot3DWithAndWithoutData()
    {
        headless::Calculator calc;
        calc.Open(fixture("level_fill.ewd").toStdString());
        calc.LayOutGrid();
        calc.Calculate();
        TestFrame w;
        TQMVPlot3D* source = w.View3DPage()->Plot3DView();
        w.Load3DMatrixFrom(*calc.doc.CalcArray());
        source->setColorLow(QColor(0x40, 0, 0));
        source->setViewAngleX(30);
        // Carries the plot's colours over to the gradient on the page, which does not follow
        // setColorLow by itself in this test.
        w.ApplyPlot3DColors();
        QCOMPARE(w.View3DPage()->GradFill1()->BeginColor(), QColor(0x40, 0, 0));

        TQMVPlot3D viewOnly;
        // With false the colours and angles are copied but the matrix stays empty, so the target
        // shows nothing until it gets data of its own.
        viewOnly.CopyFromPlot3D(*source, false);
        QCOMPARE(viewOnly.ColorLow(), QColor(0x40, 0, 0));
        QCOMPARE(viewOnly.ViewAngleX(), 30.0);
        QCOMPARE(viewOnly.GridMat().cols(), 0);

        TQMVPlot3D withData;
        withData.CopyFromPlot3D(*source, true);
        QCOMPARE(withData.ColorLow(), QColor(0x40, 0, 0));
        QVERIFY(withData.GridMat().cols() > 0);
        // The whole matrix is compared, since equal column counts alone would not prove that the
        // elevations came along.
        QCOMPARE(withData.GridMat(), source->GridMat());
    }

    void closeCurrentObjectStartsANewOne()
    {
        TestFrame w;
        w.CloseCurrentObject();
        // TestFrame records the hook's calls: closing must ask for a first point exactly once,
        // with true as its argument.
        QCOMPARE(w.firstPointCalls, 1);
        QVERIFY(w.lastFirstPoint);
    }

    void boringScrollRepaintsSoilSectionsOnTheirPageOnly()
    {
        TestFrame w;
        w.show();
        int paints = 0;
        // The sections are switched on first, so the missing paint below is due to the page being
        // in the background and not to hidden sections.
        w.SoilAnalysisPage()->showSections(true);
        w.SoilAnalysisPage()->pbSoilsHoriz()->OnPaint = [&](QPainter&, const QRect&) { ++paints; };
        w.dmDirt->OnAfterBoringScroll(nullptr);
        QCoreApplication::processEvents();
        QCOMPARE(paints, 0);
        w.offerEveryPage();
        QTest::mouseClick(w.rgTask()->Buttons()[tpSoilAnalysis], Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // An empty project shows "Soils not calculated"; bring the sections back.
        w.SoilAnalysisPage()->showSections(true);
        QCoreApplication::processEvents();
        // Bringing the page forward paints by itself. The count is reset after those events have
        // run, so any paint from here on answers the boring scroll.
        paints = 0;
        w.dmDirt->OnAfterBoringScroll(nullptr);
        QTRY_VERIFY(paints > 0);
    }

private:
    gv::FakeUserInterface ui;
};

QTEST_MAIN(TestFrmEarthBase)
#include "tst_frmEarth_Base.moc"
