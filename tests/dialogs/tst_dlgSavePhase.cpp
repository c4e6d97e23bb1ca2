/*
 * Drives the Save Phase form alone, through TSavePhaseDialog, through RunSavePhaseDialog and
 * through the user interface hook. The first two tests work on a form that is never shown and
 * check how a mode sets the three groups of boxes. The others block in a modal call, so the lambda
 * that plays the user is handed to whenModal beforehand, and what it saw comes back through
 * captured locals or the returned choice.
 */
#include "dialogs/dlgSavePhase.h"

#include "platform/core/Fakes.h"
#include "platform/core/IniFile.h"
#include "platform/ui/QtUserInterface.h"
#include "platform/ui/UiServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/ui/WhenModal.h"

#include <memory>

namespace {

// Expected state of one group box. A group with mixed ticks fits neither value of ticked, so it
// fails whichever is expected.
struct GroupState {
    bool enabled;
    bool ticked; // every box of the group
};

// A group without check boxes passes for either value, since the loop finds nothing that differs.
bool AllTicked(QGroupBox* g, bool ticked)
{
    for (QCheckBox* b : g->findChildren<QCheckBox*>())
        if (b->isChecked() != ticked)
            return false;
    return true;
}

// A failed check returns from this helper alone: the failure is recorded, but the calling test
// goes on to its next line.
void Expect(QGroupBox* g, GroupState s)
{
    QCOMPARE(g->isEnabled(), s.enabled);
    QVERIFY2(AllTicked(g, s.ticked), qPrintable(g->title()));
}

} // namespace

class TestDlgSavePhase : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function. Replacing the pointer deletes the previous
    // directory, so no saved size or position reaches the next test.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        ini = dir->filePath(QStringLiteral("Gravelon.ini"));
    }

    void formStartsWithProposedAsExisting();
    void choosingAModeEnablesAndTicksItsGroups();
    void executeIsTrueOnlyForOkAndCopiesTheChoices();
    void sizeAndPlaceAreKeptInItsSection();
    void theUserInterfaceAsksThroughTheDialog();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString ini;
};

void TestDlgSavePhase::formStartsWithProposedAsExisting()
{
    Tdlg_SavePhase f;
    QCOMPARE(f.windowTitle(), QStringLiteral("Save Phase"));
    // At least the designed minimum, and never so small that a caption is cut.
    QVERIFY(f.minimumWidth() >= 505 && f.minimumHeight() >= 241);
    QVERIFY(f.minimumWidth() >= f.layout()->minimumSize().width());
    QVERIFY(f.minimumHeight() >= f.layout()->minimumSize().height());
    // The default height is 243 while the minimum checked above is 241. A first showing with
    // nothing stored takes the defaults, which sizeAndPlaceAreKeptInItsSection relies on.
    QCOMPARE(f.PosSaver->DefaultWidth, 505);
    QCOMPARE(f.PosSaver->DefaultHeight, 243);
    QCOMPARE(f.rgSave->title(), QStringLiteral("Save"));
    QCOMPARE(f.Item(0)->text(), QStringLiteral("Proposed as Existing"));
    QCOMPARE(f.Item(1)->text(), QStringLiteral("Existing as Proposed"));
    QCOMPARE(f.Item(2)->text(), QStringLiteral("Normal"));
    QCOMPARE(f.ItemIndex(), 0);
    QCOMPARE(f.gbExisting->title(), QStringLiteral("Existing"));
    QCOMPARE(f.gbProposed->title(), QStringLiteral("Proposed"));
    QCOMPARE(f.GroupBox3->title(), QStringLiteral("Other"));
    const QStringList kinds = {"Contour Lines", "Point Elevations", "Area Elevations", "Design Lines"};
    const QStringList others = {"Topsoil Strip", "Topsoil Respread", "Trenches", "Boring Logs"};
    const QList<QCheckBox*> boxes = {f.CheckBox1, f.CheckBox2, f.CheckBox3,  f.CheckBox4,
                                     f.CheckBox5, f.CheckBox6, f.CheckBox7,  f.CheckBox8,
                                     f.CheckBox9, f.CheckBox10, f.CheckBox11, f.CheckBox12};
    // Boxes 1 to 4 and 5 to 8 carry the same four captions, and the last four have their own: i =
    // 5 gives kinds[1], "Point Elevations", and i = 9 gives others[1], "Topsoil Respread".
    for (int i = 0; i < boxes.size(); ++i)
        QCOMPARE(boxes[i]->text(), i < 8 ? kinds[i % 4] : others[i - 8]);
    Expect(f.gbExisting, {false, false});
    Expect(f.gbProposed, {true, true});
    Expect(f.GroupBox3, {true, false});
    // A default-constructed choice has to equal an untouched form. The test of Execute builds its
    // expected value from that default.
    QCOMPARE(f.Choice(), gv::SavePhaseChoice{});

    // Tab order after OK and Cancel: the three modes, then the boxes in number order.
    QList<QWidget*> expected = {f.btnOK, f.btnCancel, f.Item(0), f.Item(1), f.Item(2)};
    for (QCheckBox* b : boxes)
        expected.append(b);
    // Walks the focus chain from OK and keeps just the widgets of interest, so group boxes and
    // other helpers in between don't matter. It ends on returning to OK or once 17 are collected,
    // and a missing widget makes the lists differ.
    QList<QWidget*> chain;
    QWidget* w = f.btnOK;
    do {
        if (expected.contains(w))
            chain.append(w);
        w = w->nextInFocusChain();
    } while (w != f.btnOK && chain.size() < expected.size());
    QCOMPARE(chain, expected);
}

void TestDlgSavePhase::choosingAModeEnablesAndTicksItsGroups()
{
    struct Case {
        int item;
        GroupState existing, proposed, other;
    };
    // Run in order on one form that starts in mode 0, giving 0, 1, 2, 0, 2, 1. No case may repeat
    // the mode before it, because clicking the current mode leaves the boxes as they are.
    const Case cases[] = {
        {1, {true, true}, {false, false}, {true, false}},
        {2, {true, true}, {true, true}, {true, true}},
        {0, {false, false}, {true, true}, {true, false}},
        {2, {true, true}, {true, true}, {true, true}},
        {1, {true, true}, {false, false}, {true, false}},
    };
    Tdlg_SavePhase f;
    for (const Case& c : cases) {
        // What the user ticked before has no say.
        f.CheckBox1->setChecked(!f.CheckBox1->isChecked());
        f.CheckBox6->setChecked(!f.CheckBox6->isChecked());
        f.CheckBox12->setChecked(!f.CheckBox12->isChecked());
        // One box in each group was flipped just before, so the checks below pass only if the
        // click sets the boxes again, in disabled groups too.
        f.Item(c.item)->click();
        QCOMPARE(f.ItemIndex(), c.item);
        Expect(f.gbExisting, c.existing);
        Expect(f.gbProposed, c.proposed);
        Expect(f.GroupBox3, c.other);
        QCOMPARE(f.SaveProposedAsExisting(), c.item == 0);
        QCOMPARE(f.SaveExistingAsProposed(), c.item == 1);
        QCOMPARE(f.SaveNormal(), c.item == 2);
    }
    // Clicking the mode already chosen keeps the user's boxes.
    f.CheckBox9->setChecked(true);
    f.Item(1)->click();
    QVERIFY(f.CheckBox9->isChecked());
}

void TestDlgSavePhase::executeIsTrueOnlyForOkAndCopiesTheChoices()
{
    TSavePhaseDialog d;
    QVERIFY(!d.GetUseRegistry());
    d.SetINIFile(ini);
    d.SetINISection(QStringLiteral("Save Phase Dialog"));
    // Before the first OK the component reports no mode, although the form itself opens in mode 0.
    QCOMPARE(d.SaveProposedAsExisting(), false);

    // Must be set up before Execute, which does not return until the dialog is closed.
    whenModal<Tdlg_SavePhase>([](Tdlg_SavePhase* f) {
        f->Item(1)->click();
        f->CheckBox2->setChecked(false);
        f->CheckBox11->setChecked(true);
        f->btnOK->click();
    });
    QVERIFY(d.Execute());
    // The component holds no form once Execute has returned, so the choices below come from its
    // own copy.
    QVERIFY(!d.dialog());
    // The default stands for mode 0 with the Proposed boxes ticked, hence the fields cleared here.
    // Mode 1 ticks the four Existing boxes, then the lambda takes out box 2 (points) and adds box
    // 11 (trenches).
    gv::SavePhaseChoice expected;
    expected.SaveProposedAsExisting = false;
    expected.SaveExistingAsProposed = true;
    expected.SaveExistingContourLines = expected.SaveExistingAreas = expected.SaveExistingDesignLines = true;
    expected.SaveExistingPoints = false;
    expected.SaveProposedContourLines = expected.SaveProposedPoints = expected.SaveProposedAreas =
        expected.SaveProposedDesignLines = false;
    expected.SaveTrenches = true;
    QCOMPARE(d.Choice(), expected);
    QVERIFY(d.SaveExistingAsProposed() && d.SaveTrenches() && !d.SaveExistingPoints() && !d.SaveBoringLogs());

    // Cancel, and Esc, leave the choices of the last OK.
    int startItem = -1;
    whenModal<Tdlg_SavePhase>([&startItem](Tdlg_SavePhase* f) {
        startItem = f->ItemIndex();
        f->Item(2)->click();
        f->btnCancel->click();
    });
    QVERIFY(!d.Execute());
    QCOMPARE(startItem, 0); // every showing starts afresh
    whenModal<Tdlg_SavePhase>([](Tdlg_SavePhase* f) {
        f->Item(2)->click();
        QTest::keyClick(f, Qt::Key_Escape);
    });
    QVERIFY(!d.Execute());
    QCOMPARE(d.Choice(), expected);
}

void TestDlgSavePhase::sizeAndPlaceAreKeptInItsSection()
{
    QSize shown, minimum;
    whenModal<Tdlg_SavePhase>([&](Tdlg_SavePhase* f) {
        shown = f->size();
        minimum = f->minimumSize();
        f->resize(620, 300);
        f->btnOK->click();
    });
    QVERIFY(RunSavePhaseDialog(ini.toStdString(), gv::FontInfo{}).has_value());
    // The font can push the layout's minimum above 505 by 243, so the larger value counts in each
    // direction.
    QCOMPARE(shown, QSize(505, 243).expandedTo(minimum));
    {
        auto file = gv::IniFile::open(ini.toStdString());
        QCOMPARE(file->ReadInteger("Save Phase Dialog", "Width"), 620);
        QCOMPARE(file->ReadInteger("Save Phase Dialog", "Height"), 300);
        QCOMPARE(file->ReadSections(), std::vector<std::string>{"Save Phase Dialog"});
    }
    whenModal<Tdlg_SavePhase>([&shown](Tdlg_SavePhase* f) {
        shown = f->size();
        f->btnCancel->click();
    });
    QVERIFY(!RunSavePhaseDialog(ini.toStdString(), gv::FontInfo{}).has_value());
    // The size comes back from the INI file, as the two calls share nothing else.
    QCOMPARE(shown, QSize(620, 300));
}

void TestDlgSavePhase::theUserInterfaceAsksThroughTheDialog()
{
    gv::QtUserInterface ui;
    // Until InstallSavePhaseDialog is called there is nothing to ask, and the answer is empty,
    // just as after Cancel.
    QVERIFY2(!ui.chooseSavePhase(ini.toStdString(), {}).has_value(), "no dialog in place");
    InstallSavePhaseDialog(ui);

    gv::FakeHelp help;
    gv::setHelp(&help);
    int context = 0;
    double pointSize = 0;
    whenModal<Tdlg_SavePhase>([&](Tdlg_SavePhase* f) {
        context = f->HelpContext();
        pointSize = f->font().pointSizeF();
        // F1 is pressed in a check box, not on the form, to show that the form's help context is
        // found from a child widget.
        f->CheckBox5->setFocus();
        QTest::keyClick(f->CheckBox5, Qt::Key_F1);
        f->Item(2)->click();
        f->btnOK->click();
    });
    gv::FontInfo font;
    font.pointSize = 13;
    const std::optional<gv::SavePhaseChoice> choice = ui.chooseSavePhase(ini.toStdString(), font);
    // Taken back before the checks, because a failing QCOMPARE returns at once and would leave the
    // global pointer aimed at a local that is gone.
    gv::setHelp(nullptr);
    QCOMPARE(context, 1700);
    QCOMPARE(pointSize, 13.0);
    QCOMPARE(QList<int>(help.shown.begin(), help.shown.end()), QList<int>{1700});
    QVERIFY(choice.has_value());
    // Mode 2 ticks all twelve boxes, so one flag from the Existing group and one from Other stand
    // for the rest.
    QVERIFY(choice->SaveNormal && choice->SaveBoringLogs && choice->SaveExistingPoints);
}

QTEST_MAIN(TestDlgSavePhase)
#include "tst_dlgSavePhase.moc"
