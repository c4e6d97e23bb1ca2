// The View, Options and Help menus, the about box and the popup-menu notices.

#include "TestFrame.h"

#include "mainwindow/ExPopupList.h"
#include "mainwindow/OverviewPage.h"
#include "mainwindow/TakeoffPage.h"
#include "mainwindow/getVer.h"
#include "mainwindow/zrabtbox.h"

#include "dialogframework/PosSaver.h"
#include "dialogs/def_values_dirt.h"
#include "gravelon_version.h"
#include "platform/core/Fakes.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/UiServices.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolTip>
#include <QTimer>
#include <QtTest>

namespace {

// With GRAVELON_SCREENSHOT_DIR set (scripts/menus-screenshots.sh), a window as the test sees it.
void grabTo(QWidget* w, const char* name)
{
    // With the variable unset nothing is grabbed, so an ordinary run leaves no pictures behind.
    const QString dir = qEnvironmentVariable("GRAVELON_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Closes the about dialog once it is up, after looking at it.
void whenAboutShows(const std::function<void(TZRAbout_Dlg*)>& look)
{
    // Polls every 5 ms instead of firing once, since the dialog may not be visible yet at the
    // first tick. Call it before the command that opens the box, because that command blocks until
    // the box closes.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, look] {
        auto* dlg = qobject_cast<TZRAbout_Dlg*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        // Stopped before look runs, so an event loop spun inside look cannot bring a second tick.
        timer->stop();
        // The timer is still sending its signal here, so it is deleted later from the event loop
        // and not on the spot.
        timer->deleteLater();
        look(dlg);
        // Ends the modal loop. A failed check inside look returns from look only, so this line is
        // still reached.
        dlg->accept();
    });
    timer->start();
}

// Counts the notices a popup menu sends and what the take-off side is told.
class NoticeFrame : public TestFrame {
public:
    int closed = 0, entered = 0, left = 0, reopened = 0;
    // Counts the call in place of the base's own work, which lets a test see that digitizing was
    // asked to resume.
    void ReopenTabletHook() override { ++reopened; }

protected:
    bool event(QEvent* e) override
    {
        // Each comparison adds 1 or 0, so an event of another type changes no counter. The event
        // is then passed on, and the window still reacts to it as usual.
        closed += e->type() == TExPopupList::MenuLoopClosedEvent();
        entered += e->type() == TExPopupList::MenuLoopEnteredEvent();
        left += e->type() == TExPopupList::MenuLoopLeftEvent();
        return TestFrame::event(e);
    }
};

} // namespace

// Each test builds its own TestFrame, triggers menu items through TMainMenus and compares the
// item's tick with the state behind it: the document's header, the display formats, the settings
// file or the windows that open. The handlers that refresh a menu when it opens are called by
// hand, as no menu is really opened.
class TestFrmEarthMenus : public QObject {
    Q_OBJECT
private slots:
    void init() { gv::setUserInterface(&ui); }
    void cleanup()
    {
        gv::setUserInterface(nullptr);
        ui = gv::FakeUserInterface();
    }

    void decimalItemsSetFormatsAndClearAutomatic_data()
    {
        QTest::addColumn<QString>("submenu");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("format");
        // The format is "#0" followed, when there are decimals, by a point and one zero for each:
        // 4 gives "#0.0000" and 0 leaves no point.
        QTest::newRow("length 0") << "mnuOptDecimalsLength" << 0 << "#0";
        QTest::newRow("length 4") << "mnuOptDecimalsLength" << 4 << "#0.0000";
        QTest::newRow("area 2") << "mnuOptDecimalsArea" << 2 << "#0.00";
        QTest::newRow("volume 0") << "mnuOptDecimalsVolume" << 0 << "#0";
    }
    void decimalItemsSetFormatsAndClearAutomatic()
    {
        QFETCH(QString, submenu);
        QFETCH(int, value);
        QFETCH(QString, format);
        TestFrame w;
        TMainMenus& m = w.Menus();
        // Ticked beforehand, so that its clearing by the choice of a fixed number can be seen.
        m.mnuOptDecimalPlacesAutomatic->setChecked(true);
        auto* menu = w.findChild<QMenu*>(submenu);
        QVERIFY(menu);
        TMainMenus::valueItem(menu, value)->trigger();

        QVERIFY(TMainMenus::valueItem(menu, value)->isChecked());
        QVERIFY(!m.mnuOptDecimalPlacesAutomatic->isChecked());
        const std::string f = format.toStdString();
        // The submenu decides which of the three pairs is checked: length, area or volume. The
        // number of decimals and the format must agree.
        if (menu == m.mnuOptDecimalsLength) {
            QCOMPARE(w.dmDirt->DisplayFormat_L(), f);
            QCOMPARE(w.NumberDecimals_L(), value);
        } else if (menu == m.mnuOptDecimalsArea) {
            QCOMPARE(w.dmDirt->DisplayFormat_A(), f);
            QCOMPARE(w.NumberDecimals_A(), value);
        } else {
            QCOMPARE(w.dmDirt->DisplayFormat_V(), f);
            QCOMPARE(w.NumberDecimals_V(), value);
        }
    }

    void automaticDecimalsFollowTheUnits_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("metric");
        QTest::addColumn<int>("lengthDecimals");
        // Units and Metric_Units together decide the length decimals: Units 2 gives 2 places with
        // Metric_Units 1, and none with 0. Area and volume get 1 place in all three cases.
        QTest::newRow("English") << 1 << 0 << 2;
        QTest::newRow("metres") << 2 << 1 << 2;
        QTest::newRow("millimetres") << 2 << 0 << 0;
    }
    void automaticDecimalsFollowTheUnits()
    {
        QFETCH(int, units);
        QFETCH(int, metric);
        QFETCH(int, lengthDecimals);
        TestFrame w;
        TMainMenus& m = w.Menus();
        w.dmDirt->HeaderInfo()->Units = units;
        w.dmDirt->HeaderInfo()->Metric_Units = metric;
        // Area is set to 2 first, a value the automatic setting does not give, so the 1 expected
        // below can only come from the automatic choice.
        TMainMenus::valueItem(m.mnuOptDecimalsArea, 2)->trigger();
        QVERIFY(!m.mnuOptDecimalPlacesAutomatic->isChecked());

        m.mnuOptDecimalPlacesAutomatic->trigger();
        QVERIFY(m.mnuOptDecimalPlacesAutomatic->isChecked());
        QCOMPARE(w.NumberDecimals_L(), lengthDecimals);
        QCOMPARE(w.NumberDecimals_A(), 1);
        QCOMPARE(w.NumberDecimals_V(), 1);
        QVERIFY(TMainMenus::valueItem(m.mnuOptDecimalsLength, lengthDecimals)->isChecked());
        // Clicked again, it only clears.
        m.mnuOptDecimalPlacesAutomatic->trigger();
        QVERIFY(!m.mnuOptDecimalPlacesAutomatic->isChecked());
        // Clearing the tick leaves the numbers it had set; the earlier choice of 2 does not come
        // back.
        QCOMPARE(w.NumberDecimals_A(), 1);
    }

    void propertiesDialogOptionHoldsTheTrenchDialog()
    {
        TestFrame w;
        TMainMenus& m = w.Menus();
        // All three start cleared, so the ticks seen afterwards come from the one trigger.
        m.mnuOptShowElevDlg->setChecked(false);
        m.mnuOptShowTrenchDefDlg->setChecked(false);
        m.mnuOptShowBoringLogDlg->setChecked(false);
        m.mnuOptShowElevDlg->trigger();
        QVERIFY(m.mnuOptShowTrenchDefDlg->isChecked());
        QVERIFY(m.mnuOptShowBoringLogDlg->isChecked());
        // Cannot be cleared while the properties dialog is on.
        m.mnuOptShowTrenchDefDlg->trigger();
        QVERIFY(m.mnuOptShowTrenchDefDlg->isChecked());
        // The enabled states are refreshed when the Options menu opens; without this call the
        // checks below would see the old ones.
        w.mnuOptionsClick();
        QVERIFY(!m.mnuOptShowTrenchDefDlg->isEnabled());
        QVERIFY(!m.mnuOptShowBoringLogDlg->isEnabled());
        QVERIFY(m.mnuOptShowAreaElevDlg->isEnabled());

        // Switching the properties dialog off frees the trench item again and disables the area
        // elevation item, the reverse of the state before.
        m.mnuOptShowElevDlg->trigger();
        w.mnuOptionsClick();
        QVERIFY(m.mnuOptShowTrenchDefDlg->isEnabled());
        QVERIFY(!m.mnuOptShowAreaElevDlg->isEnabled());
        m.mnuOptShowTrenchDefDlg->trigger();
        QVERIFY(!m.mnuOptShowTrenchDefDlg->isChecked());
        // The boring item mirrors the setup dialog: a click changes nothing.
        const bool boring = m.mnuOptShowBoringLogDlg->isChecked();
        m.mnuOptShowBoringLogDlg->trigger();
        QCOMPARE(m.mnuOptShowBoringLogDlg->isChecked(), boring);
    }

    void copyOptionsGoIntoTheHeaderAndTheDefault()
    {
        TestFrame w;
        TMainMenus& m = w.Menus();
        // One click writes both the open project's header and the default.
        TMainMenus::valueItem(m.mnuOptCopyTrenchDef, 2)->trigger();
        TMainMenus::valueItem(m.mnuOptCopyLayerInfo, 1)->trigger();
        QCOMPARE(w.dmDirt->HeaderInfo()->CopyTrench, 2);
        QCOMPARE(w.dmDirt->DefaultCopyTrench(), 2);
        QCOMPARE(w.dmDirt->HeaderInfo()->CopyLayer, 1);
        QCOMPARE(w.dmDirt->DefaultCopyLayer(), 1);
        // Opening the submenu ticks the header's value.
        w.dmDirt->HeaderInfo()->CopyTrench = 0;
        // Emitting the signal stands in for opening the submenu, which is when the tick is brought
        // in line with the header.
        emit m.mnuOptCopyTrenchDef->aboutToShow();
        QVERIFY(TMainMenus::valueItem(m.mnuOptCopyTrenchDef, 0)->isChecked());
    }

    void themesListEachStyleOnceAndSwitch()
    {
        TestFrame w;
        w.mnuOptSetupClick();
        w.mnuOptSetupClick(); // rebuilt, not appended
        QStringList names;
        int ticked = 0;
        for (QAction* a : w.Menus().mnuOptThemes->actions()) {
            // Lower case makes two spellings of one style count as a duplicate.
            names << a->text().toLower();
            ticked += a->isChecked();
        }
        // removeDuplicates() returns how many entries it took out, so 0 means that each style was
        // listed once even after the second rebuild.
        QCOMPARE(names.removeDuplicates(), 0);
        QVERIFY(names.contains("fusion"));
        QVERIFY(names.contains("windows"));
        QCOMPARE(ticked, 1);

        for (QAction* a : w.Menus().mnuOptThemes->actions())
            if (a->text() == QLatin1String("Fusion"))
                a->trigger();
        QCOMPARE(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
        // The list is rebuilt so that its ticks follow the new style; then only Fusion may be
        // ticked.
        w.mnuOptSetupClick();
        for (QAction* a : w.Menus().mnuOptThemes->actions())
            QCOMPARE(a->isChecked(), a->text() == QLatin1String("Fusion"));
    }

    void captionStyles()
    {
        TestFrame w;
        w.dmDirt->SetFileName("/tmp/site.ewd");
        w.OverviewPage()->udfEdit(1)->setText(QStringLiteral("North Lot"));
        // Chooses a caption style by its menu value and returns the text the window then makes.
        const auto style = [&](int v) {
            TMainMenus::valueItem(w.Menus().mnuOptWindowTitle, v)->trigger();
            return w.CaptionText();
        };
        QCOMPARE(style(0), QStringLiteral("Gravelon"));
        QCOMPARE(style(1), QStringLiteral("Gravelon (site.ewd)"));
        QCOMPARE(style(2), QStringLiteral("Gravelon  (North Lot)"));
        // A hidden field does not count: style 2 falls back to the bare program name although the
        // text is still there.
        w.OverviewPage()->udfPanel(1)->hide();
        QCOMPARE(w.CaptionText(), QStringLiteral("Gravelon"));
    }

    void menuSettingsPersist()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("gravelon.ini");
        {
            // The first frame lives in a block of its own and is gone before the second is built,
            // so the values can only travel through the settings file.
            TestFrame w;
            // The file has to be named before Save or Restore, so that the test works on its own
            // temporary file.
            w.FormPosSaver1()->setIniName(ini);
            TMainMenus& m = w.Menus();
            TMainMenus::valueItem(m.mnuOptDecimalsVolume, 2)->trigger();
            TMainMenus::valueItem(m.mnuOptDecimalsLength, 3)->trigger();
            TMainMenus::valueItem(m.mnuOptCopyTrenchDef, 1)->trigger();
            // These four items are switches that start on; one click each turns them off, and off
            // is what must come back.
            m.mnuOptConfirmDeletions->trigger();
            m.mnuViewTakeoffGrid->trigger();
            m.mnuHelpToolTips->trigger();
            m.mnuViewTakeoffProperties->trigger();
            w.FormPosSaver1()->Save();
        }
        TestFrame w;
        w.FormPosSaver1()->setIniName(ini);
        // Restoring has to reach the document's formats and defaults as well as the menu ticks,
        // which is why both are checked below.
        w.FormPosSaver1()->Restore();
        TMainMenus& m = w.Menus();
        QCOMPARE(w.NumberDecimals_V(), 2);
        QCOMPARE(w.NumberDecimals_L(), 3);
        QCOMPARE(w.dmDirt->DisplayFormat_L(), std::string("#0.000"));
        // Choosing fixed decimals cleared this tick in the first frame, and the restored numbers
        // must not set it again.
        QVERIFY(!m.mnuOptDecimalPlacesAutomatic->isChecked());
        QCOMPARE(w.dmDirt->DefaultCopyTrench(), 1);
        QVERIFY(!m.mnuOptConfirmDeletions->isChecked());
        QVERIFY(!m.mnuViewTakeoffGrid->isChecked());
        QVERIFY(!w.ToolTipsShown());
        // The window is not shown in this test, so isVisible() would be false in any case;
        // isHidden() tells whether the panel itself was put away.
        QVERIFY(w.TakeoffPage()->pnlProperties()->isHidden());
    }

    void soilFactorDefaultsAreKeptAndRestored()
    {
        QTemporaryDir dir;
        TestFrame w;
        // The defaults go to a temporary file, which keeps the test away from the user's own.
        w.QMVDefaultValues_Dirt1().SetINIFile(dir.filePath("gravelon.ini"));
        w.setTopsoilWasteFactor("12");
        w.setTopsoilSwell("1.25");
        w.setTopsoilShrink("1.1");
        w.setSubsoilSwell("1.3");
        w.setSubsoilShrink("0.9");
        w.Menus().mnuOptSoilSave->trigger();
        // Each factor is overwritten with 7, a value none of them was saved with, so a factor that
        // is not restored shows up.
        for (auto set : {&TestFrame::setTopsoilWasteFactor, &TestFrame::setTopsoilSwell, &TestFrame::setTopsoilShrink,
                         &TestFrame::setSubsoilSwell, &TestFrame::setSubsoilShrink})
            (w.*set)("7");
        w.Menus().mnuOptSoilRestoreDefault->trigger();
        QCOMPARE(w.TopsoilWasteFactor(), std::string("12"));
        QCOMPARE(w.TopsoilSwell(), std::string("1.25"));
        QCOMPARE(w.TopsoilShrink(), std::string("1.1"));
        QCOMPARE(w.SubsoilSwell(), std::string("1.3"));
        QCOMPARE(w.SubsoilShrink(), std::string("0.9"));
    }

    void toolTipsCanBeSwitchedOff()
    {
        TestFrame w;
        auto* label = new QLabel(QStringLiteral("x"), &w);
        label->setToolTip(QStringLiteral("a hint"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Menus().mnuHelpToolTips->trigger();
        QVERIFY(!w.ToolTipsShown());
        // A tool tip event is sent straight to the label, with no waiting for the mouse to rest.
        // The window is exposed first, so a hidden window is not the reason that no tip appears.
        QHelpEvent off(QEvent::ToolTip, QPoint(1, 1), label->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(label, &off);
        QVERIFY(!QToolTip::isVisible());
        // Opening the Help menu sets the tick from the current state, which must still be off.
        w.mnuHelpClick();
        QVERIFY(!w.Menus().mnuHelpToolTips->isChecked());
    }

    void helpOpensTheContentsTheIndexAndAContext()
    {
        gv::QtHelp help;
        // Without a help folder there is nothing to open, so the test is skipped and not failed.
        if (help.folder().isEmpty())
            QSKIP("no help folder near the test program");
        // The global pointer refers to a local object, so it is cleared again at the end, before
        // that object goes.
        gv::setHelp(&help);
        TestFrame w;
        w.Menus().mnuHelpContents->trigger();
        QVERIFY(help.window()->isVisible());
        QCOMPARE(help.window()->browser()->documentTitle(), QStringLiteral("Gravelon Help"));
        grabTo(help.window(), "help-contents");
        w.Menus().mnuHelpIndex->trigger();
        QCOMPARE(help.window()->browser()->documentTitle(), QStringLiteral("Index"));
        grabTo(help.window(), "help-index");
        QVERIFY(help.showContext(262));
        grabTo(help.window(), "help-menus");
        // The about box's context.
        QVERIFY(help.showContext(612));
        QCOMPARE(help.window()->browser()->documentTitle(), QStringLiteral("About Gravelon"));
        gv::setHelp(nullptr);
    }

    void aboutBoxShowsTheBuildVersion()
    {
        TestFrame w;
        // The second round shows that the box can be opened again after the first was closed and
        // destroyed.
        for (int run = 0; run < 2; ++run) {
            QString version, rowCaption, rowValue, caption;
            // The texts are copied out while the dialog exists; after the trigger returns it is
            // gone, as the check on findChildren shows.
            whenAboutShows([&](TZRAbout_Dlg* dlg) {
                version = dlg->labelVersion->text();
                rowCaption = dlg->File2Name();
                rowValue = dlg->File2Version();
                caption = dlg->windowTitle();
                grabTo(dlg, "about");
                QVERIFY(dlg->File1Name().isEmpty());
            });
            w.Menus().mnuHelpAbout->trigger();
            QCOMPARE(version, QStringLiteral(GRAVELON_VERSION_STRING));
            QCOMPARE(rowCaption, QStringLiteral("EXE Version:"));
            // The row shows the build version with a fourth part of 0 added, while the label above
            // it shows the version alone.
            QCOMPARE(rowValue, QStringLiteral(GRAVELON_VERSION_STRING ".0"));
            QCOMPARE(caption, QStringLiteral("About Gravelon"));
            QVERIFY(w.findChildren<TZRAbout_Dlg*>().isEmpty());
            // The busy state must have ended with the box, or the next command would find the
            // window still occupied.
            QVERIFY(!w.busy());
        }
    }

    void versionInformation()
    {
        TQMVGetVersionInfo info;
        info.FileName = QStringLiteral("/no/such/program");
        // A file that does not exist raises the exception, unlike the file below, which exists but
        // carries no version.
        QVERIFY_THROWS_EXCEPTION(eGetVerException, info.Execute());
        // A file without version information leaves the texts as they were.
        QTemporaryDir dir;
        QFile other(dir.filePath("other"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        // Opening for writing and closing leaves an empty file, which is enough to have one
        // without version information.
        other.close();
        info.FileName = other.fileName();
        info.Execute();
        QVERIFY(info.FileVerNum().isEmpty());
        QVERIFY(info.ProdVerNum().isEmpty());
    }

    void stringToVersion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("packed");
        QTest::newRow("dots") << "1.2.3.4" << quint32(0x01020304);
        QTest::newRow("commas") << "2,0,1,7" << quint32(0x02000107);
        QTest::newRow("short") << "5.1" << quint32(0x05010000);
        QTest::newRow("empty") << "" << quint32(0);
        QTest::newRow("not a number") << "3.x.1" << quint32(0x03000100);
    }
    void stringToVersion()
    {
        QFETCH(QString, text);
        QFETCH(quint32, packed);
        QCOMPARE(StringToVersion(text), packed);
    }
    // 70000 does not fit the byte a part has; it must throw instead of spilling into its
    // neighbours.
    void stringToVersionTooLarge() { QVERIFY_THROWS_EXCEPTION(std::overflow_error, StringToVersion("70000.1.1.1")); }

    void popupMenuTellsTheActiveWindowWhenItCloses()
    {
        NoticeFrame w;
        w.show();
        w.activateWindow();
        // The notices go to the active window, so the test waits until this one really is active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Digitizing was interrupted by the popup; its closing resumes it.
        w.TakeoffCommands().BeginInterruption();

        QMenu popup;
        popup.addAction(QStringLiteral("one"));
        QMenu* sub = popup.addMenu(QStringLiteral("more"));
        sub->addAction(QStringLiteral("two"));
        popup.popup(QPoint(10, 10));
        // The entered notice comes through the event loop and is waited for; the closed one must
        // not have come while the popup is still up.
        QTRY_COMPARE(w.entered, 1);
        QCOMPARE(w.closed, 0);
        // Submenus and the menu bar's menus are no popups of their own.
        QVERIFY(!TExPopupList::IsPopupMenu(sub));
        QVERIFY(!TExPopupList::IsPopupMenu(w.Menus().mnuOptions));
        popup.hide();
        // Checked without waiting: hiding the popup must have delivered the notices by the time
        // hide() returns.
        QCOMPARE(w.closed, 1);
        QCOMPARE(w.left, 1);
        QCOMPARE(w.reopened, 1);
    }

    void popupWithoutActiveWindowSendsNothing()
    {
        NoticeFrame w; // never shown, so never active
        QMenu popup;
        popup.addAction(QStringLiteral("one"));
        popup.popup(QPoint(10, 10));
        popup.hide();
        // The counters only ever grow, so a sum of 0 means that none of the three notices came.
        QCOMPARE(w.entered + w.closed + w.left, 0);
    }

private:
    gv::FakeUserInterface ui;
};

// Supplies a main() that creates the QApplication these widgets need before the tests run.
QTEST_MAIN(TestFrmEarthMenus)
#include "tst_frmEarth_Menus.moc"
