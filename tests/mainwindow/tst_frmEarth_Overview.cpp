// The project header in every page's controls, the fresh project of New
// and Open, and the user fields' defaults in the settings file.

#include "TestFrame.h"

#include "mainwindow/CalculationsPage.h"
#include "mainwindow/GridDataPage.h"
#include "mainwindow/MRUList.h"
#include "mainwindow/OverviewPage.h"
#include "mainwindow/TakeoffPage.h"
#include "mainwindow/View3DPage.h"

#include "dialogframework/QMV_NegativeEdit.h"
#include "drawing/qmv_plot3d.h"
#include "platform/core/Fakes.h"
#include "platform/core/IniFile.h"
#include "platform/ui/QMV_Base_Paint.h"
#include "platform/ui/SettingsLocation.h"
#include "platform/ui/UiServices.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <numbers>

namespace {

// A home of its own for the settings file, for one test.
struct OwnHome {
    // Members are initialised in this order and the constructor's body runs last, so the old HOME
    // is read before it is replaced. The destructor's body puts it back while the directory still
    // exists, and only afterwards is the directory removed.
    QByteArray was = qgetenv("HOME");
    QTemporaryDir home;
    OwnHome() { qputenv("HOME", home.path().toLocal8Bit()); }
    ~OwnHome() { qputenv("HOME", was); }
};

} // namespace

// Each test builds a TestFrame of its own, writes into the project's header or the controls, makes
// the window apply it and then reads the controls back. Windows carry nothing from one test to the
// next; the one object the slots share is the fake user interface.
class TestFrmEarthOverview : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so the fake is in place before a TestFrame is
    // built.
    void init() { gv::setUserInterface(&ui); }
    void cleanup()
    {
        // The fake is taken out first and then replaced by a new one, so exceptions recorded in
        // one row cannot fail a later row's check for an empty list.
        gv::setUserInterface(nullptr);
        ui = gv::FakeUserInterface();
    }

    void headerReachesGridDataAnd3DPages_data()
    {
        QTest::addColumn<int>("tabView");
        QTest::addColumn<bool>("showOB");
        QTest::addColumn<int>("plan");
        QTest::addColumn<int>("data");
        QTest::addColumn<bool>("outside");
        QTest::addColumn<bool>("mesh");
        QTest::addColumn<int>("calcRes");
        QTest::addColumn<int>("shownRes");
        // A stored resolution of 2 is kept as it is. The other row stores 7, which is not among
        // the choices and comes out as 1.
        QTest::newRow("stake, 3D") << 0 << false << 0 << 2 << true << false << 2 << 2;
        QTest::newRow("cut/fill, plan") << 1 << true << 1 << 0 << false << true << 7 << 1;
    }
    void headerReachesGridDataAnd3DPages()
    {
        QFETCH(int, tabView);
        QFETCH(bool, showOB);
        QFETCH(int, plan);
        QFETCH(int, data);
        QFETCH(bool, outside);
        QFETCH(bool, mesh);
        QFETCH(int, calcRes);
        QFETCH(int, shownRes);
        TestFrame w;
        openProject(w, fixture("level_fill.ewd"));
        // References into the project's own records: what is written here is what
        // ApplyProjectHeader reads, and the later checks see whatever it writes back.
        THeaderInfo& h = *w.dmDirt->HeaderInfo();
        h.GridTabView = tabView;
        h.GridShowOB = showOB;
        h.CalcRes = calcRes;
        T3DInfo& info = *w.dmDirt->Plot3DInfo();
        // Filled by position, so the order must match the struct. The checks below read back 120
        // and 80 as the centre, 1.5 as the magnification, 1.25 as the X scale, 2.0 as the Z scale
        // and 30.0 as the X angle.
        info = T3DInfo{true, 120, 80, 1.5, mesh, 1.25, 0.75, 2.0, 30.0, 40.0, plan, data, outside};
        w.ApplyProjectHeader();

        // Tab view 0 means stakes, anything else cut/fill.
        QCOMPARE(w.GridDataPage()->cutFill(), tabView != 0);
        QCOMPARE(w.GridDataPage()->showOB(), showOB);
        QCOMPARE(w.CalculationsPage()->rgResolution()->ItemIndex(), shownRes);
        // The corrected resolution goes back into the header too: the stored 7 has become 1 here,
        // so control and project agree.
        QCOMPARE(h.CalcRes, shownRes);
        T3DViewPage& page = *w.View3DPage();
        QCOMPARE(page.rg3DView()->ItemIndex(), plan);
        QCOMPARE(int(page.dataChoice()), data);
        QCOMPARE(page.sb3DDisplayOB()->isChecked(), outside);
        QCOMPARE(page.sb3DMesh()->isChecked(), mesh);
        const TQMVPlot3D& plot = *page.Plot3DView();
        QCOMPARE(plot.MeshVisible(), mesh);
        // Plan view looks straight down, so the plot's X angle is 0 although the header still
        // holds 30.
        QCOMPARE(plot.ViewAngleX(), plan == 1 ? 0.0 : 30.0);
        QCOMPARE(plot.Centre(), QPoint(120, 80));
        QCOMPARE(plot.Magnification(), 1.5);
        QCOMPARE(plot.ScaleFactX(), 1.25);
        // The box counts in percent: a Z scale of 2.0 shows as 200.
        QCOMPARE(page.neZMag()->value(), 200);
        // Putting the header into the controls changes nothing in the project.
        QCOMPARE(info.Plan_3D, plan);
        QCOMPARE(info.Display_Outside, outside);
        QCOMPARE(h.GridShowOB, showOB);
    }

    // With no decimals 100.456 shows as 100 and the step 0.25 as 0. With two they become 100.46
    // and 0.25. Text that is no number counts as zero and shows as 0.00, without disturbing the
    // step.
    void elevationRangeWithTheLengthDecimals_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("step");
        QTest::newRow("none") << 0 << "100.456" << "100" << "0";
        QTest::newRow("two") << 2 << "100.456" << "100.46" << "0.25";
        QTest::newRow("not a number") << 2 << "high" << "0.00" << "0.25";
    }
    void elevationRangeWithTheLengthDecimals()
    {
        QFETCH(int, decimals);
        QFETCH(QString, header);
        QFETCH(QString, shown);
        QFETCH(QString, step);
        TestFrame w;
        w.dmDirt->HeaderInfo()->MinElevation = header.toStdString();
        w.dmDirt->HeaderInfo()->MaxElevation = header.toStdString();
        // The step is taken from this edit, not from the header, so it has to be in place before
        // the range is shown. The same edit is then rewritten with the rounded text.
        w.TakeoffPage()->edtElevationStep()->setText(QStringLiteral("0.25"));
        w.setNumberDecimals_L(decimals);
        w.ShowElevationRange();
        QCOMPARE(w.OverviewPage()->neMinElevation()->text(), shown);
        QCOMPARE(w.OverviewPage()->neMaxElevation()->text(), shown);
        QCOMPARE(w.OverviewPage()->neElevationStep()->text(), step);
        QCOMPARE(w.TakeoffPage()->edtElevationStep()->text(), step);
        // The stored step keeps its digits; only the edits round.
        QCOMPARE(w.ElevationStep(), 0.25);
    }

    // An opened project shows its elevations as a fresh one does.
    void openedElevationsWithTheLengthDecimals_data()
    {
        // Halves round up: without decimals 101.5 becomes 102 and 0.5 becomes 1, not the even
        // neighbour 0.
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("step");
        QTest::newRow("none") << 0 << "95" << "102" << "1";
        QTest::newRow("two") << 2 << "95.00" << "101.50" << "0.50";
    }
    void openedElevationsWithTheLengthDecimals()
    {
        QFETCH(int, decimals);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(QString, step);
        TestFrame w;
        // The decimals are chosen through the menu before the controls are initialised, so the
        // fresh project already shows its zeros with them: "0" for none, "0.00" for two.
        w.ChooseDecimals(w.Menus().mnuOptDecimalsLength, decimals);
        w.InitializeControls();
        const QString zero = QString::number(0.0, 'f', decimals);
        TOverviewPage& page = *w.OverviewPage();
        QCOMPARE(page.neMaxElevation()->text(), zero);
        QCOMPARE(page.neMinElevation()->text(), zero);
        QCOMPARE(page.neElevationStep()->text(), zero);

        openProject(w, fixture("level_fill.ewd"));
        THeaderInfo& h = *w.dmDirt->HeaderInfo();
        // Written after the fixture is open, because opening would replace them. The second
        // ApplyProjectHeader then shows these figures in place of the file's own.
        h.MinElevation = "95";
        h.MaxElevation = "101.5";
        h.ContourIncrement = "0.5";
        w.ApplyProjectHeader();
        QCOMPARE(page.neMinElevation()->text(), min);
        QCOMPARE(page.neMaxElevation()->text(), max);
        QCOMPARE(page.neElevationStep()->text(), step);
        // The take-off page starts at the project's lowest elevation, so its edit shows the same
        // text as the minimum.
        QCOMPARE(w.TakeoffPage()->edtElevation()->text(), min);
        QCOMPARE(w.TakeoffPage()->edtElevationStep()->text(), step);
        // The take-off keeps the stored step, whatever the edits round it to.
        QCOMPARE(w.ElevationStep(), 0.5);
        QCOMPARE(h.MaxElevation, std::string("101.5"));
    }

    // Skew beyond 5 degrees and a multiplier off 1 by more than 0.05 show in
    // red; back in range, each shows in the page's own colour again.
    void skewAndMultiplierOutOfRangeShowInRed()
    {
        TestFrame w;
        openProject(w, fixture("level_fill.ewd"));
        TOverviewPage& page = *w.OverviewPage();
        auto* skew = page.findChild<QLabel*>(QStringLiteral("lblSkew"));
        auto* shrink = page.findChild<QLabel*>(QStringLiteral("lblShrink"));
        // findChild gives null when no label has that name; stopping here keeps the loop below
        // from using a null pointer.
        QVERIFY(skew && shrink);
        const QColor red(0xff, 0x00, 0x00), own = page.palette().color(QPalette::WindowText);
        // If the page's own text colour were red, the checks for red and for not red could not be
        // told apart.
        QVERIFY(own != red);
        struct Case {
            double degrees, shrink;
            const char *skewText, *shrinkText;
            bool skewRed, shrinkRed;
        };
        // The cases run in this order in one window, so {5.0, 1.05} after {-6.0, 0.94} also proves
        // that both labels lose their red again. The limits themselves are in range. In doubles
        // 1.05 - 1 comes out slightly above 0.05, so the {5.0, 1.05} case also demands that such a
        // rounding error does not turn the label red.
        const Case cases[] = {
            {0.0, 1.0, "0.0", "1.000", false, false},   {6.0, 1.0, "6.0", "1.000", true, false},
            {-6.0, 0.94, "-6.0", "0.940", true, true}, {5.0, 1.05, "5.0", "1.050", false, false},
            {0.0, 1.06, "0.0", "1.060", false, true},  {1.0, 0.95, "1.0", "0.950", false, false},
        };
        THeaderInfo& h = *w.dmDirt->HeaderInfo();
        for (const Case& c : cases) {
            // The header keeps the skew in radians while the label shows degrees: 6 degrees is
            // stored as about 0.1047.
            h.Skew = c.degrees * std::numbers::pi / 180.0;
            h.Shrink = c.shrink;
            w.ApplyProjectHeader();
            // Names the case in the failure message, for example "6/1", since a line number alone
            // does not tell which round of the loop failed.
            const QString at = QString::number(c.degrees) + QLatin1Char('/') + QString::number(c.shrink);
            // Only the start of the skew text is compared, which leaves open what follows the
            // number; the multiplier must match in full, with three decimals.
            QVERIFY2(skew->text().startsWith(QLatin1String(c.skewText)), qPrintable(at));
            QCOMPARE(shrink->text(), QLatin1String(c.shrinkText));
            QVERIFY2(skew->palette().color(QPalette::WindowText) == (c.skewRed ? red : own), qPrintable(at));
            QVERIFY2(shrink->palette().color(QPalette::WindowText) == (c.shrinkRed ? red : own), qPrintable(at));
        }
    }

    // The scale captions and the registration and alignment states paint
    // their own red or green, whatever colour the style gives labels.
    void stateCaptionsKeepTheirColourWhateverTheStyle()
    {
        TestFrame w;
        // A blue no caption uses itself, so blue pixels in a picture can only mean that the style
        // sheet won over the caption's own colour.
        w.setStyleSheet(QStringLiteral("QLabel { color: #0000ff; }"));
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TOverviewPage& page = *w.OverviewPage();
        page.setAligned(false);
        // Shown explicitly so that the "Not Aligned" state is there to be painted, whether or not
        // the page would show it at this point.
        page.lblAligned()->show();
        QStringList captions;
        for (TQMVRGLabel* l : page.findChildren<TQMVRGLabel*>())
            captions << l->text();
        // Sorted so that the comparison does not depend on the order in which the page creates its
        // children.
        captions.sort();
        QCOMPARE(captions, (QStringList{"Factor:", "Not Aligned", "Not Positioned", "Scale:", "Units:"}));
        for (TQMVRGLabel* l : page.findChildren<TQMVRGLabel*>()) {
            // Gives the label room for its whole text, so the picture is not cut off by the
            // layout's size.
            l->resize(l->sizeHint());
            const QImage image = l->grab().toImage();
            int red = 0, blue = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Each comparison adds 0 or 1. The limits count clearly red or blue pixels and
                    // pass over the paler blends that smoothing leaves at the edges of letters.
                    red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
                    blue += c.blue() > 200 && c.red() < 60 && c.green() < 60;
                }
            QVERIFY2(red > 0 && blue == 0, qPrintable(l->text()));
        }
        // Positioned, the state turns green.
        page.setPositioned(true);
        QCOMPARE(gv::toQColor(page.lblRegistered()->FontColor()), QColor(0x00, 0x80, 0x00));
    }

    // New and Open start from a fresh project: the kind box shows the first
    // kind, the fields are empty, the old project heads the recent list.
    void freshProjectAfterAnOpenOne()
    {
        TestFrame w;
        const QString path = fixture("level_fill.ewd");
        openProject(w, path);
        // Moves the kind box off its first entry and runs the window's select handler directly, as
        // setCurrentIndex does not emit the activated signal a user's choice would. Without this
        // the index 0 checked below would prove nothing.
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(3);
        w.cmbTakeoffSelect();
        w.OverviewPage()->udfEdit(1)->setText(QStringLiteral("Site"));
        w.dmDirt->setChanged(false, true);

        w.InitializeControls();
        QCOMPARE(w.TakeoffPage()->cmbTakeoff()->currentIndex(), 0);
        QCOMPARE(w.TakeoffPage()->cmbTakeoff()->currentText(), QStringLiteral("Project Boundary"));
        // The exact count also shows that the list is not filled a second time on top of the old
        // entries.
        QCOMPARE(w.TakeoffPage()->cmbTakeoff()->count(), 11);
        QVERIFY(w.OverviewPage()->udfEdit(1)->text().isEmpty());
        QVERIFY(w.OverviewPage()->factorText().isEmpty());
        QCOMPARE(w.CurrentPage(), tpOverview);
        QCOMPARE(w.dmDirt->GridSize(), 0);
        QCOMPARE(w.CalculationsPage()->rgResolution()->ItemIndex(), 0);
        QVERIFY(w.dmDirt->FileName().empty());
        QVERIFY(!w.dmDirt->Changed());
        // value(0) gives an empty string for an empty list, so a missing entry fails the
        // comparison instead of reading out of bounds.
        QCOMPARE(w.MRUFileList()->Items().value(0), path);
        QVERIFY(ui.exceptions.empty());
        shot(w, tpTakeoff, QStringLiteral("takeoff-fresh"));
        shot(w, tpOverview, QStringLiteral("overview-fresh"));
    }

    void userFieldDefaultsRoundTrip()
    {
        // Must come before the settings file is prepared and before any window is built, as both
        // are meant to work in this directory. Being declared first, it is also destroyed last,
        // after the windows and the ini object.
        const OwnHome home;
        QVERIFY(gv::prepareSettingsFile().ok);
        {
            // An empty settings file: five named fields, three hidden ones.
            TestFrame w;
            TOverviewPage& page = *w.OverviewPage();
            QCOMPARE(page.udfLabel(1)->text(), QStringLiteral("Project: "));
            QCOMPARE(page.udfLabel(5)->text(), QStringLiteral("Bid Date: "));
            // isHidden reports the panel's own flag, so it can be asked before the window is
            // shown.
            for (int i = 1; i <= TOverviewPage::FieldCount; ++i)
                QCOMPARE(page.udfPanel(i)->isHidden(), i > 5);
            // The fields start at the top of their panel, one under the other.
            w.resize(800, 600);
            w.show();
            // Positions are settled by the layout once the window is shown, so the y values below
            // mean nothing before this.
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            const QWidget* panel = page.udfPanel(1)->parentWidget();
            QVERIFY(page.udfPanel(1)->y() < panel->height() / 4);
            QVERIFY(page.udfPanel(1)->y() < page.udfPanel(2)->y());
            // Field 2 is renamed, field 7 is renamed and brought out, and field 4 is put away, so
            // that captions and both directions of visibility differ from the built-in defaults.
            page.setUdfCaption(2, QStringLiteral("Town: "));
            page.setUdfCaption(7, QStringLiteral("Crew: "));
            page.udfPanel(7)->show();
            page.udfPanel(4)->hide();
            w.dmDirt->HeaderInfo()->UseCaptionInTitle = true;
            QVERIFY(w.Menus().commands->execute(w.Menus().mnuOptUDFSaveAsDefault));
        }
        // Reads the file itself after the first window is gone, so the values cannot come from a
        // live window. Visibility is kept as 0 or 1 under a numbered key for each field.
        auto ini = gv::IniFile::open(gv::settingsFilePath().toStdString());
        QCOMPARE(ini->ReadString("User Defined Fields", "Caption_2"), std::string("Town: "));
        QCOMPARE(ini->ReadInteger("User Defined Fields", "Visible_4"), 0);
        QCOMPARE(ini->ReadInteger("User Defined Fields", "Visible_7"), 1);

        // The new window must pick the defaults up while it is being built; it is neither shown
        // nor given a project.
        TestFrame again;
        TOverviewPage& page = *again.OverviewPage();
        QCOMPARE(page.udfLabel(2)->text(), QStringLiteral("Town: "));
        QCOMPARE(page.udfLabel(7)->text(), QStringLiteral("Crew: "));
        QVERIFY(!page.udfPanel(7)->isHidden());
        QVERIFY(page.udfPanel(4)->isHidden());
        QVERIFY(again.dmDirt->HeaderInfo()->UseCaptionInTitle);
        // Restore Defaults brings the saved captions back over the project's.
        page.setUdfCaption(2, QStringLiteral("Other: "));
        QVERIFY(again.Menus().commands->execute(again.Menus().mnuOptUDFRestoreDefaults));
        QCOMPARE(page.udfLabel(2)->text(), QStringLiteral("Town: "));
        std::string caption, text;
        bool visible = false;
        // Fills caption, text and visible for field 2 from the project's data, which shows that
        // the restore reached the project and not just the label.
        again.dmDirt->getFieldInfo(caption, text, visible, 2);
        QCOMPARE(caption, std::string("Town: "));
    }

private:
    gv::FakeUserInterface ui;
};

// Supplies main with a QApplication, which the widgets need, and runs the private slots through
// the meta-object. As the class is declared in a .cpp file, its generated .moc has to be included
// below it.
QTEST_MAIN(TestFrmEarthOverview)
#include "tst_frmEarth_Overview.moc"
