// The button map and its setup dialog, the puck dialogs, the commands that
// place a drawing, and the digitizer information, over the simulated tablet.
#include "support/TabletTestRig.h"
#include "digitizing/DrawingPlacement.h"
#include "digitizing/DrawingRegistration.h"
#include "digitizing/RadioGroupBox.h"
#include "digitizing/dlgDigBase.h"
#include "digitizing/frmBtnSetup_Dirt.h"
#include "digitizing/qmvbutton.h"
#include "digitizing/qmvdiginf.h"
#include "digitizing/tablet_if.h"
#include "platform/core/Fakes.h"
#include "platform/core/IniFile.h"
#include "platform/ui/UiServices.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <memory>

using namespace gv::tablet;

namespace {

// A point press after the puck moved, as the tablet component raises it.
void point(TQMVTabletInterface& tablet, int x, int y, bool moved = true)
{
    // The handler is called directly, so neither driver nor settle timer takes part. Whichever
    // handler is assigned at that moment gets the point, so a dialog must already be shown to
    // receive it.
    tablet.OnDigitizerButton(TMyPacket{1, x, y}, moved, daPoint, daNoAction, 0, &tablet);
}

// Checks inside a dialog run, which must answer the dialog's result.
QStringList gFailures;
// QVERIFY and QCOMPARE leave the function with a bare return, which does not compile in a lambda
// that returns int. This macro notes the failure and goes on; cleanup() then fails the test with
// the collected text.
#define CHECK(cond)                                                                                                    \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            gFailures << QStringLiteral("line %1: %2").arg(__LINE__).arg(#cond);                                       \
    } while (false)

} // namespace

// Qt Test runs the private slots in their declared order on one object, with init() and cleanup()
// around each test and each data row. Members therefore outlive a single test, and init() has to
// put them back to a known state.
class PuckDialogsTest : public QObject {
    Q_OBJECT

    QTemporaryDir fDir;
    // Lies in fDir and is deleted before each test, so a test finds only the settings it wrote
    // itself.
    QString fIni;
    // Stands in for message boxes: it records them in boxes, and a test queues the reply with
    // answer() before the call that asks.
    gv::FakeUserInterface fUi;
    // Owned here; the dialogs and settings() get only the raw pointer, so a dialog has to be gone
    // before cleanup() resets it.
    std::unique_ptr<TQMVTabletInterface> fTablet;

    // Must be called after init() has created the tablet, because the pointer is taken at the time
    // of the call.
    TPuckDialogSettings settings() const
    {
        TPuckDialogSettings s;
        s.iniFile = fIni;
        s.tablet = fTablet.get();
        return s;
    }

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip all the test functions, which could not write their
        // files anyway.
        QVERIFY(fDir.isValid());
        tablettest::isolate(fUi);
    }

    void init()
    {
        fUi.boxes.clear();
        fIni = fDir.filePath("Gravelon.ini");
        QFile::remove(fIni);
        // Comes before the component is created, because the component finds its server and driver
        // from this setup. A test that wants another environment has to build a new component
        // afterwards.
        QVERIFY(tablettest::useSimulatedTablet(fDir.filePath("classes.ini")));
        fTablet = std::make_unique<TQMVTabletInterface>();
        // Equals the 1000 per inch that the simulated device reports, so a distance of 1000
        // between two points is one inch.
        fTablet->SetResolution(1000);
    }

    void cleanup()
    {
        // Done before the check below, which returns from cleanup() when it fails.
        fTablet.reset();
        QVERIFY2(gFailures.isEmpty(), qPrintable(gFailures.join("; ")));
        gFailures.clear();
    }

    void buttonMapKeepsTheSettingsFile()
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the map reads it.
        std::ofstream(fIni.toStdString()) << "[Buttons]\nNameSource=0\nButton0_Action=1\nButton0_SoundAction=8\n"
                                             "Button0_Sound=/s/a.wav\nButton5_Action=9\n";
        TQMVButtonHandler map;
        map.SetINIFile(fIni);
        map.LoadButtonInfo();
        QCOMPARE(map.Source(), 0);
        QCOMPARE(map.getAction(0), 1);
        QCOMPARE(map.getSound(0), std::string("/s/a.wav"));
        // A missing key reads as action 0; buttons beyond 31 have none.
        QCOMPARE(map.getAction(1), 0);
        QCOMPARE(map.getAction(-1), 0);
        QCOMPARE(map.getAction(32), 0);

        // Saving writes only the counted buttons; the rest keep the file's.
        map.entry(1).Action = daStopDigitizing;
        // Changed in memory only: with the count set to 2, buttons 0 and 1 are written and button
        // 5 keeps the file's 9, which is daPopupMenu.
        map.entry(5).Action = daArc;
        map.SetButtonCount(2);
        map.SaveButtonInfo();
        // Read through a fresh IniFile, not through the map, so the checks see what reached the
        // disk.
        const auto ini = gv::IniFile::open(fIni.toStdString());
        QCOMPARE(ini->ReadInteger("Buttons", "Button1_Action"), int(daStopDigitizing));
        QCOMPARE(ini->ReadInteger("Buttons", "Button5_Action"), int(daPopupMenu));
        QVERIFY(!ini->ValueExists("Buttons", "Button2_Action"));
    }

    void setupTables()
    {
        // The same three actions come in a different order depending on the flag and the device
        // name.
        QCOMPARE(RecommendedActions(true, "", 3), (std::vector<std::int32_t>{1, 9, 2}));
        QCOMPARE(RecommendedActions(false, "GTCO CalComp 2.0", 3), (std::vector<std::int32_t>{1, 2, 9}));
        QCOMPARE(RecommendedActions(false, "", 2), (std::vector<std::int32_t>{1, 2}));
        // The list ends at 16 actions even when the device has more buttons.
        QCOMPARE(RecommendedActions(false, "", 24).size(), std::size_t(16));
        // The fifth button gets 0, the same value that a missing key reads as.
        QCOMPARE(RecommendedActions(false, "", 5), (std::vector<std::int32_t>{1, 5, 4, 3, 0}));
        // This action has no item of its own and shares item 0 with daNone. Going back from item 0
        // gives daNoAction, so the conversion loses such an action.
        QCOMPARE(ItemOfAction(daCircleCenterRadius), 0);
        QCOMPARE(ItemOfAction(daNone), 0);
        QCOMPARE(ActionOfItem(ItemOfAction(daCircleCenterRadius)), int(daNoAction));
        QCOMPARE(ItemOfAction(daSelect), 14);

        // With source 1 the captions depend on the count: names for two or three buttons,
        // hexadecimal digits for 16 (the last is F), decimal numbers for 32 (the last is 31).
        // Source 0 takes the device's own names and leaves a button without one blank.
        QCOMPARE(ButtonTabCaptions(false, 1, 2, {}), QStringList({"Tip", "Barrel"}));
        QCOMPARE(ButtonTabCaptions(false, 1, 3, {}), QStringList({"Tip", "Lower Barrel", "Upper Barrel"}));
        QCOMPARE(ButtonTabCaptions(false, 1, 16, {}).last(), QString("F"));
        QCOMPARE(ButtonTabCaptions(false, 1, 32, {}).last(), QString("31"));
        QCOMPARE(ButtonTabCaptions(false, 0, 2, {"Left"}), QStringList({"Left", ""}));
        QCOMPARE(ButtonTabCaptions(true, 1, 2, {}), QStringList({"Left Click", "Right Click"}));
        QCOMPARE(ButtonTabCaptions(true, 1, 4, {}).size(), 16);
        QCOMPARE(CursorTypeCaption("Puck", 4), QString("Puck with 4 buttons"));
        QCOMPARE(CursorTypeCaption("16 button cursor", 16), QString("16 button cursor"));
    }

    void setupDialogAssignsButtons()
    {
        TfrmBtnSetup_Dirt dialog;
        dialog.SetINIFile(fIni);
        // The same section that the button map reads, so the map loaded at the end finds what the
        // dialog saved.
        dialog.SetINISection("Buttons");
        dialog.SetTabletInterface(fTablet.get());
        dialog.show();
        // The simulated device's active cursor is chosen: 16 buttons.
        QCOMPARE(dialog.rgCursorType->count(), 2);
        QCOMPARE(dialog.rgCursorType->itemIndex(), 1);
        QVERIFY(dialog.btnDefaultButtons->isEnabled());
        tablettest::screenshot(dialog, "button-setup-cursor");
        dialog.btnDefaultButtons->click();

        dialog.pcCursor->setCurrentIndex(1);
        QCOMPARE(dialog.tcButtons->count(), 16);
        QCOMPARE(dialog.tcButtons->tabText(10), QString("A"));
        // The recommended second button: toggle subtype.
        dialog.tcButtons->setCurrentIndex(1);
        QCOMPARE(dialog.rgAction->itemIndex(), ItemOfAction(daToggleSubtype));
        dialog.rgAction->setItemIndex(ItemOfAction(daArc));
        // Sound action 8 plays a file, so choosing it has to enable the file name field.
        dialog.cmbSound->setCurrentIndex(8);
        QVERIFY(dialog.edtFileName->isEnabled());
        dialog.edtFileName->setText("/s/arc.wav");
        // Leaving the tab before OK shows that the action and sound set for button 1 survive the
        // switch to another button.
        dialog.tcButtons->setCurrentIndex(2);
        tablettest::screenshot(dialog, "button-setup-buttons");
        dialog.btnOK->click();

        TQMVButtonHandler map;
        map.SetINIFile(fIni);
        map.LoadButtonInfo();
        QCOMPARE(map.getAction(0), int(daPoint));
        QCOMPARE(map.getAction(1), int(daArc));
        QCOMPARE(map.getSoundAction(1), 8);
        QCOMPARE(map.getSound(1), std::string("/s/arc.wav"));
        // The tab of button 15 is never opened, so OK has to save the buttons the user did not
        // visit as well.
        QCOMPARE(map.getAction(15), int(daDecreaseElevation));
    }

    void setupDialogLimitsTheButtonCount_data()
    {
        QTest::addColumn<int>("reported");
        QTest::addColumn<int>("tabs");
        // The upper limit matches the button map, whose entries run from 0 to 31; the lower one
        // gives two tabs even to a single button.
        QTest::newRow("40 buttons") << 40 << 32;
        QTest::newRow("1 button") << 1 << 2;
    }

    void setupDialogLimitsTheButtonCount()
    {
        QFETCH(int, reported);
        QFETCH(int, tabs);
        using tablettest::symbol;
        // Replaces the simulated device's own cursors with a single one reporting the row's count.
        // This has to happen before the dialog is shown and reads the cursors.
        symbol<decltype(&wtsim_clear_cursors)>(GRAVELON_SIM_DRIVER, "wtsim_clear_cursors")();
        symbol<decltype(&wtsim_add_cursor)>(GRAVELON_SIM_DRIVER, "wtsim_add_cursor")("Puck", 1, WTUINT(reported), nullptr);
        TfrmBtnSetup_Dirt dialog;
        dialog.SetINIFile(fIni);
        dialog.SetTabletInterface(fTablet.get());
        dialog.show();
        dialog.pcCursor->setCurrentIndex(1);
        QCOMPARE(dialog.tcButtons->count(), tabs);
        dialog.reject();
    }

    void registrationCancelKeepsTheAlignment()
    {
        THeaderInfo header;
        THeaderInfo_GV info;
        ResetAlignment(info);
        // The corners are top left, bottom left and bottom right: 7000 wide and 8000 high, with
        // the bottom left one as the origin.
        RegisterDrawing(header, RealPoint(1000, 9000), RealPoint(1000, 1000), RealPoint(8000, 1000));
        // Setting the two points is what makes the drawing count as aligned, so PositionDrawing
        // asks before it goes on.
        info.AlignPoint0 = RealPoint(2000, 2000);
        info.AlignPoint1 = RealPoint(5000, 7000);
        const THeaderInfo before = header;
        TDrawingPlacement placement(header, info);

        // Aligned: the user is asked first; No stops.
        fUi.answer(gv::MsgButton::No);
        // RunDialog is not replaced yet, so answering No has to return before a dialog is run.
        QVERIFY(!placement.PositionDrawing(settings()));
        QCOMPARE(fUi.boxes.back().title, std::string("Use Alignment"));

        fUi.answer(gv::MsgButton::Yes);
        // Takes the place of the modal loop: it shows the dialog, plays the user and returns the
        // result that PositionDrawing acts on.
        placement.RunDialog = [](Tdlg_Digitizer_Base& d) -> int {
            d.show();
            d.reject();
            return d.result();
        };
        QVERIFY(!placement.PositionDrawing(settings()));
        QCOMPARE(info.AlignPoint0, RealPoint(2000, 2000));
        QCOMPARE(header.Origin, before.Origin);

        // OK registers anew and clears the alignment.
        fUi.answer(gv::MsgButton::Yes);
        placement.RunDialog = [this](Tdlg_Digitizer_Base& d) -> int {
            d.show();
            tablettest::screenshot(d, "register-drawing");
            // Slightly off the first registration: 8080 high instead of 8000 and 7170 wide instead
            // of 7000. The origin moves to the new bottom left corner, while the drawing's extent
            // stays as it was.
            point(*fTablet, 1100, 9080);
            point(*fTablet, 1100, 1000);
            point(*fTablet, 8170, 1000);
            return d.result();
        };
        QVERIFY(placement.PositionDrawing(settings()));
        // False because the header had already been registered before this call.
        QVERIFY(!placement.FirstPositioned());
        QVERIFY(!IsAligned(info));
        QCOMPARE(header.Origin, RealPoint(1100, 1000));
        QCOMPARE(header.DrawingExtent, before.DrawingExtent);
        // The window's own handler is back once the dialog closed.
        QVERIFY(!fTablet->OnDigitizerButton.assigned());
    }

    void alignmentOnAHorizontalLineIsRefused()
    {
        THeaderInfo header;
        THeaderInfo_GV info;
        ResetAlignment(info);
        RegisterDrawing(header, RealPoint(0, 900), RealPoint(0, 0), RealPoint(700, 0));
        TDrawingPlacement placement(header, info);
        placement.RunDialog = [this](Tdlg_Digitizer_Base& d) -> int {
            d.show();
            CHECK((d.windowTitle()) == (QString("Align Drawing")));
            CHECK(d.Instruction().endsWith("Digitize the first point."));
            tablettest::screenshot(d, "align-drawing");
            // Both points have Y 400, so the line between them is horizontal. They are accepted as
            // input, but AlignDrawing refuses the pair, shows the error and leaves the drawing
            // unaligned.
            point(*fTablet, 100, 400);
            point(*fTablet, 600, 400);
            return d.result();
        };
        QVERIFY(!placement.AlignDrawing(settings()));
        QCOMPARE(fUi.boxes.back().title, std::string("Alignment Error"));
        QCOMPARE(fUi.boxes.back().text, std::string("Alignment points can not be on a horizontal line."));
        QVERIFY(!IsAligned(info));
    }

    void scaleRefusesZeroDistance()
    {
        THeaderInfo header;
        THeaderInfo_GV info;
        // Neither header nor info is registered: measuring a scale needs no positioned drawing.
        TDrawingPlacement placement(header, info);
        placement.RunDialog = [this](Tdlg_Digitizer_Base& base) -> int {
            // The callback gets the base class; the cast holds because DigitizeScale runs the
            // scale dialog.
            auto& d = static_cast<TdlgScale_2&>(base);
            d.show();
            CHECK(d.pnlCalc->isHidden());
            point(*fTablet, 500, 500);
            // The second point on the first gives no scale: refused.
            point(*fTablet, 500, 500);
            CHECK((fUi.boxes.size()) == (std::size_t(1)));
            // The refused point does not advance the dialog, so the next point is again taken as
            // the second one.
            CHECK((d.State()) == (1));
            CHECK(d.btnOK->isHidden());
            // 1000 counts from the first point, which is one inch on the tablet.
            point(*fTablet, 1500, 500);
            CHECK((d.Instruction()) == (QString("Enter the distance in feet.")));
            CHECK(!d.pnlFraction->isHidden());
            // No distance entered yet: OK stays disabled.
            CHECK(!d.btnOK->isEnabled());
            d.numDistance->setValue(8);
            // The numerator counts twelfths here: 6 adds half a foot to 8. Setting it back to 0
            // replaces the fraction instead of adding to it, so 8 remains.
            d.numNumerator->setValue(6);
            CHECK((d.numDistance->value()) == (8.5));
            d.numNumerator->setValue(0);
            CHECK((d.numDistance->value()) == (8.0));
            CHECK(d.btnOK->isEnabled());
            tablettest::screenshot(d, "scale-drawing");
            d.btnOK->click();
            return d.result();
        };
        QString scale;
        double factor = 0;
        int units = 1;
        QCOMPARE(placement.DigitizeScale(settings(), units, scale, factor), int(mrOk));
        QCOMPARE(units, 1);
        // One inch on paper stands for 8 feet, or 96 inches, so the factor is 96 and one foot is
        // drawn as 1/8 inch.
        QCOMPARE(factor, 96.0);
        QCOMPARE(scale, QString("1/8\""));
    }

    void locateTemplateLeavesTheTemplateAlone()
    {
        bool templateCalled = false;
        fTablet->OnTestCommand = [&](const TMyPacket&, bool, bool&, TQMVTabletInterface*) { templateCalled = true; };
        TdlgLocateTemplate dialog;
        dialog.SetINIFile(fIni);
        dialog.SetTabletInterface(fTablet.get());
        // Set before show(), since the first instruction is already chosen from it there.
        dialog.fVerticalTemplate = true;
        dialog.show();
        // The dialog takes the template's test away while it is open; otherwise the template could
        // claim the points meant for the dialog.
        QVERIFY(!fTablet->OnTestCommand.assigned());
        QCOMPARE(dialog.Instruction(), dialog.fRegisterMsg1Vert);
        tablettest::screenshot(dialog, "locate-template");
        point(*fTablet, 10, 20);
        // The same spot without movement is not a new point, so the state stays at 1.
        point(*fTablet, 10, 20, false);
        QCOMPARE(dialog.State(), 1);
        QCOMPARE(dialog.Instruction(), dialog.fRegisterMsg2Vert);
        point(*fTablet, 400, 900);
        QCOMPARE(dialog.result(), int(mrOk));
        QCOMPARE(dialog.fLocatePoint1, RealPoint(400, 900));
        // The dialog object still exists here, so the handler comes back on closing and not in the
        // destructor.
        QVERIFY(fTablet->OnTestCommand.assigned());
        QVERIFY(!templateCalled);
    }

    void digitizerInformation()
    {
        QCOMPARE(DeviceDescription("Tablet;serial 7"), QString("Tablet"));
        QCOMPARE(DeviceDescription("Tablet"), QString("Tablet"));
        QCOMPARE(ResolutionText(1000, 1), QString("1000 per inch"));
        QCOMPARE(ResolutionText(393.7, 2), QString("393.7 per cm"));
        QCOMPARE(ResolutionText(5, 0), QString("5 per ??? (error)"));
        // 23999 counts at 1000 per inch are 23.999 inches and must show as 24, not 23. A
        // resolution of zero allows no division and gives the unknown text.
        QCOMPARE(TabletSizeText(23999, 1000, 17999, 1000), QString("24 X 18"));
        QCOMPARE(TabletSizeText(23999, 0, 17999, 1000), QString("Unknown."));

        TfrmDigInfo form;
        form.SetINIFile(fIni);
        form.SetTabletInterface(fTablet.get());
        form.show();
        QCOMPARE(form.Value("Description:"), QString("Simulated Digitizer"));
        QCOMPARE(form.Value("X Res:"), QString("1000 per inch"));
        QCOMPARE(form.Value("Size:"), QString("24 X 18"));
        QCOMPARE(form.Value("Pointer:"), QString("16 button cursor"));
        tablettest::screenshot(form, "digitizer-information");
        form.accept();
    }

    // Without a tablet the dialog says why, as the status bar does, instead
    // of showing the driver's error codes ("-9", "0 per ??? (error)") as values.
    void digitizerInformationWithoutATablet_data()
    {
        QTest::addColumn<bool>("driver");
        QTest::newRow("no tablet driver") << false;
        QTest::newRow("a driver without a tablet") << true;
    }
    void digitizerInformationWithoutATablet()
    {
        QFETCH(bool, driver);
        // The component from init() is already connected to the simulated tablet, so it has to go
        // before the environment changes.
        fTablet.reset();
        // An empty device name leaves the driver loaded but without a tablet. The other row points
        // to a class file that this test never creates, so the server is not registered.
        if (driver)
            tablettest::symbol<decltype(&wtsim_set_device_name)>(GRAVELON_SIM_DRIVER, "wtsim_set_device_name")("");
        else
            qputenv("HOLLENBRAK_CLASSES", fDir.filePath("empty-classes.ini").toUtf8());
        // Declared before the form, so it is destroyed after the form that holds its address.
        TQMVTabletInterface none;
        QCOMPARE(none.LibHandle(), 0u);
        const QString reason = none.NoTabletReason();
        QVERIFY(!reason.isEmpty());
        TfrmDigInfo form;
        form.SetINIFile(fIni);
        form.SetTabletInterface(&none);
        form.show();
        QCOMPARE(form.Value("Description:"), reason);
        // The remaining fields stay empty, so the reason in the description is the only thing
        // shown.
        for (const char* caption : {"WinTab ID:", "Version:", "Spec. Ver:", "Contexts:", "Pkt. Rate:", "Options:", "Size:",
                                    "X Res:", "Y Res:", "Pointer:"})
            QCOMPARE(form.Value(caption), QString());
        form.accept();
    }
};

// Creates the QApplication that the dialogs need. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PuckDialogsTest)
#include "tst_puck_dialogs.moc"
