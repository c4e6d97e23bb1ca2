// The 3-D View and Grid Data pages' choices kept in "Main Form": closing the
// window writes them, the next window shows them again, and the report tool
// reads the same colours.

#include "TestFrame.h"
#include "mainwindow/GridDataPage.h"
#include "mainwindow/View3DPage.h"

#include "dialogs/dlg_3dColor.h"
#include "platform/core/Fakes.h"
#include "platform/core/IniFile.h"
#include "platform/ui/QMV_Base_Paint.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/SettingsLocation.h"
#include "platform/ui/UiServices.h"
#include "reports/ReportCommands.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// The settings section that every key in these tests is read from or written to.
const std::string kMain = "Main Form";

// A snapshot of the choices under test, held by value so that it outlives the window it was taken
// from. It is filled by position, so a new field must be added in the same place in shownBy and in
// the defaults test.
struct Shown {
    int scheme;
    QColor low, mid, high, background;
    bool outOfBounds, stake;
};

// Takes the colours from the plot itself rather than from the menu, so a scheme that is ticked but
// not applied is noticed. Stake is the opposite of the page's cut/fill.
Shown shownBy(TestFrame& w)
{
    const TQMVPlot3D& plot = *w.View3DPage()->Plot3DView();
    return {w.ColorScheme3D(),
            plot.ColorLow(),
            plot.ColorMid(),
            plot.ColorHigh(),
            plot.ColorBackground(),
            w.View3DPage()->sb3DDisplayOB()->isChecked(),
            !w.GridDataPage()->cutFill()};
}

// A failed QCOMPARE returns from this helper, not from the test that called it; the test is still
// marked as failed, but its remaining lines run.
void compareShown(TestFrame& w, const Shown& want)
{
    const Shown got = shownBy(w);
    QCOMPARE(got.scheme, want.scheme);
    QCOMPARE(got.low, want.low);
    QCOMPARE(got.mid, want.mid);
    QCOMPARE(got.high, want.high);
    // QColor's == also compares the colour spec and 16-bit components. The background can come
    // from the palette, so it is compared by its 8-bit values.
    QCOMPARE(got.background.rgb(), want.background.rgb());
    QCOMPARE(got.outOfBounds, want.outOfBounds);
    QCOMPARE(got.stake, want.stake);
    // The colour bars follow the plot; the Grid Data page's view and the
    // project's header follow the choice.
    QCOMPARE(w.View3DPage()->GradFill1()->BeginColor(), want.low);
    QCOMPARE(w.View3DPage()->GradFill1()->EndColor(), want.mid);
    QCOMPARE(w.View3DPage()->GradFill2()->EndColor(), want.high);
    // isVisibleTo asks whether the buttons would show if their page did, since Grid Data need not
    // be the current page.
    QCOMPARE(w.GridDataPage()->rgShowOB()->isVisibleTo(w.GridDataPage()), want.stake);
    QCOMPARE(w.dmDirt->HeaderInfo()->GridTabView, want.stake ? 0 : 1);
}

void showFrame(TestFrame& w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

} // namespace

// Both tests share the pattern of init preparing a settings file, a window being shown and its
// choices being compared as a Shown. The file in the temporary HOME is the only way a choice can
// pass from one window to the next.
class TestFrmEarthPageSettings : public QObject {
    Q_OBJECT
    gv::FakeUserInterface ui;
    QByteArray home;
    std::unique_ptr<QTemporaryDir> ownHome;

private slots:
    // Each test starts with an empty settings file of its own.
    void init()
    {
        gv::setUserInterface(&ui);
        // Kept before HOME is replaced, so that cleanup can put it back.
        home = qgetenv("HOME");
        ownHome = std::make_unique<QTemporaryDir>();
        qputenv("HOME", ownHome->path().toLocal8Bit());
        QVERIFY(gv::prepareSettingsFile(ownHome->path()).ok);
    }
    void cleanup()
    {
        // HOME is put back before the directory it pointed to is deleted.
        qputenv("HOME", home);
        ownHome.reset();
        gv::setUserInterface(nullptr);
    }

    // Scheme 0 has no row: a window shows it even without stored keys, so seeing it again would
    // not prove that it was saved.
    void choicesComeBackInTheNextWindow_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<bool>("outOfBounds");
        QTest::addColumn<bool>("stake");
        QTest::newRow("red, yellow and green; OB; cut/fill") << 1 << true << false;
        QTest::newRow("earth tones; stake") << 2 << false << true;
        QTest::newRow("customized; OB; cut/fill") << 3 << true << false;
    }
    void choicesComeBackInTheNextWindow()
    {
        QFETCH(int, scheme);
        QFETCH(bool, outOfBounds);
        QFETCH(bool, stake);
        // Declared outside the block so that it survives the first window, which must be closed
        // and destroyed before the second one is built.
        Shown left;
        {
            TestFrame w;
            showFrame(w);
            if (scheme == 3) {
                // Scheme 3 opens a modal dialog, and trigger() below does not return until it
                // closes. The timer is therefore queued first and fires inside the dialog's own
                // event loop, where it sets four distinct colours and accepts.
                QTimer::singleShot(0, [] {
                    if (auto* d = qobject_cast<Tdlg_3dColor*>(QApplication::activeModalWidget())) {
                        d->setMinColor(QColor(10, 20, 30));
                        d->setMidColor(QColor(40, 50, 60));
                        d->setMaxColor(QColor(70, 80, 90));
                        d->setBackColor(QColor(100, 110, 120));
                        d->accept();
                    }
                });
            }
            // The position in the menu is the scheme's number, so the order of the actions
            // matters.
            w.Menus().mnuOpt3DColors->actions().at(scheme)->trigger();
            if (outOfBounds)
                w.View3DPage()->sb3DDisplayOB()->click();
            // Button 0 is cut/fill and button 1 is stake, the reverse of the header's GridTabView.
            w.GridDataPage()->rgStake_CutFill()->SetItemIndex(stake ? 1 : 0);
            left = shownBy(w);
            QCOMPARE(left.scheme, scheme);
            w.dmDirt->ResetChanged(); // no project to keep
            QVERIFY(w.close());
        }
        // Proves that the dialog really took the colours; otherwise both windows could agree on
        // colours nobody chose.
        if (scheme == 3)
            QCOMPARE(left.high, QColor(70, 80, 90));
        auto ini = gv::IniFile::open(gv::settingsFilePath().toStdString());
        // Colours are kept blue-green-red.
        QCOMPARE(ini->ReadInteger(kMain, "Max Elevation Color", -1), int(gv::fromQColor(left.high)));
        // Worked out by hand as a check on fromQColor: the custom low colour (10, 20, 30) is
        // stored as 30 * 65536 + 20 * 256 + 10 = 1971210.
        QCOMPARE(ini->ReadInteger(kMain, "Min Elevation Color", -1),
                 left.low.blue() << 16 | left.low.green() << 8 | left.low.red());
        // The fallback -1 is neither 0 nor 1, so a key that was not written fails the comparison.
        QCOMPARE(ini->ReadInteger(kMain, "Stake Heights", -1), stake ? 1 : 0);
        QCOMPARE(ini->ReadInteger(kMain, "Display Out of Bounds", -1), outOfBounds ? 1 : 0);

        TestFrame again;
        showFrame(again);
        compareShown(again, left);
        QVERIFY(again.Menus().mnuOpt3DColors->actions().at(scheme)->isChecked());
        // The report tool prints with the colours the window prints with.
        const TPlot3DColors tool = ReportOptionsOf(ini.get()).Plot3DColors;
        const TPlot3DColors window = again.ReportOptions().Plot3DColors;
        QCOMPARE(tool.Max, window.Max);
        QCOMPARE(tool.Mid, window.Mid);
        QCOMPARE(tool.Min, window.Min);
        QVERIFY(ui.exceptions.empty());
    }

    // Without the keys (or with a scheme that does not exist) the window
    // shows the ticked first scheme (red low, white middle, blue high) on the
    // palette's 3-D light,
    // "Display OB" up and stake heights.
    void defaultsWithoutTheKeys_data()
    {
        // -1 leaves the file without the key, while 9 is written to it as a number beyond the
        // menu's schemes.
        QTest::addColumn<int>("storedScheme");
        QTest::newRow("empty file") << -1;
        QTest::newRow("unknown scheme") << 9;
    }
    void defaultsWithoutTheKeys()
    {
        QFETCH(int, storedScheme);
        if (storedScheme >= 0) {
            auto ini = gv::IniFile::open(gv::settingsFilePath().toStdString());
            ini->WriteInteger(kMain, "3D Color Selection", storedScheme);
            // Puts the value on disk before the window is built and reads the file through its own
            // object.
            ini->flush();
        }
        TestFrame w;
        showFrame(w);
        const QColor light = QApplication::palette().color(QPalette::Active, QPalette::Midlight);
        compareShown(w, {0, QColor(255, 0, 0), QColor(255, 255, 255), QColor(0, 0, 255), light, false, true});
        // Without an ini object the report tool falls back to its own defaults, which have to
        // match the window's: blue for the highest, red for the lowest.
        const TPlot3DColors tool = ReportOptionsOf(nullptr).Plot3DColors;
        QCOMPARE(gv::toQColor(tool.Max), QColor(0, 0, 255));
        QCOMPARE(gv::toQColor(tool.Min), QColor(255, 0, 0));
        QCOMPARE(gv::toQColor(tool.Background), light);
    }
};

QTEST_MAIN(TestFrmEarthPageSettings)
#include "tst_frmEarth_PageSettings.moc"
