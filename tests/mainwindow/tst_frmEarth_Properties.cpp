// The Takeoff page's properties panel on a project: stepping through the
// objects of a kind, editing the selected object, refusing bad values.

#include "TestFrame.h"

#include "mainwindow/DocumentNotifier.h"
#include "mainwindow/OverviewPage.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/TakeoffPage.h"

#include "platform/core/Fakes.h"
#include "dialogframework/dbFillStyle.h"
#include "dialogframework/dlg_FillStyle.h"
#include "drawing/QMVTrenchDefPanel.h"
#include "dialogs/DialogTest.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/UiServices.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// Page tests call this after the project is open. In Qt, setCurrentIndex does not emit activated,
// the signal of a user's own pick, so the window's handler is called by hand.
void selectKind(TfrmEarthBase& w, int kind)
{
    w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(kind);
    w.cmbTakeoffSelect();
}

// The kind number is also the index of the page in the stack. A kind without a page, such as -1,
// gives a null page and must not be passed. The result is null when no child has both this name
// and type T, so a wrong type fails just like a wrong name.
template <class T>
T* panelChild(TfrmEarthBase& w, int kind, const char* name)
{
    return w.TakeoffPage()->propertyPages()->widget(kind)->findChild<T*>(QString::fromLatin1(name));
}

// Types into an editor as a user would, so that it counts as modified.
void type(QLineEdit* edit, const QString& text)
{
    // QLineEdit::setText would clear the modified flag, so the old text is removed by an edit and
    // the new one arrives as key events.
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

// A project with three contours, points and areas, added as the take-off
// adds them (the tables number them).
void openObjects(TfrmEarthBase& w)
{
    openProject(w, fixture("flat_boundary.ewd"));
    TdmDirt& d = *w.dmDirt;
    // The casts give the three tables one pointer type, which the braced list needs to be looped
    // over.
    for (TQMVMemTableDirt* t : {static_cast<TQMVMemTableDirt*>(&d.tblContour), static_cast<TQMVMemTableDirt*>(&d.tblPoint),
                                static_cast<TQMVMemTableDirt*>(&d.tblPoly)}) {
        // The filter is lifted while the rows are added and put back as it was found, so that the
        // tests start with the window's own display filtering.
        const bool filtered = t->filtered();
        t->setFiltered(false);
        for (int i = 1; i <= 3; ++i) {
            t->append();
            t->IndexField->setAsInteger(i);
            t->fieldByName("Proposed").setAsBoolean(false);
            // Areas have a name and an offset where contours and points have an elevation. The
            // offsets are 1, 2 and 3, so the 2.5 typed by the editing tests is a real change for
            // each area; the elevations are 101, 102 and 103.
            if (t == &d.tblPoly) {
                t->fieldByName("Area_Name").setAsString("Area " + std::to_string(i));
                t->fieldByName("Offset").setAsFloat(i);
            } else {
                t->fieldByName("Elevation").setAsFloat(100.0 + i);
            }
            t->post();
        }
        t->setFiltered(filtered);
    }
}

} // namespace

// Each test builds its own TestFrame and opens its own project, so the tests share only the fake
// user interface. Kinds are plain numbers: the index in the take-off list, the page of the panel
// and the argument of KindTable. A typical test opens objects, selects a kind, finds the page's
// controls by name, works them, and then compares the dataset with the record read before.
class TestFrmEarthProperties : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each data row, not just around each function, so the
    // messages counted in one row never reach the next.
    void init() { gv::setUserInterface(&ui); }
    void cleanup()
    {
        // The fake is unhooked before it is replaced, so nothing can report to it while it is
        // being assigned. The fresh one has empty lists of boxes and exceptions.
        gv::setUserInterface(nullptr);
        ui = gv::FakeUserInterface();
    }

    void stepsThroughTheObjectsOfTheKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("keyField");
        QTest::newRow("contour") << 3 << "Contour" << "Contour_No";
        QTest::newRow("point") << 4 << "Point" << "Point_No";
        QTest::newRow("area") << 5 << "Poly" << "Poly_No";
    }
    // Walks from the first object to the last with the step buttons, and presses on at both ends
    // to show that stepping does not wrap around.
    void stepsThroughTheObjectsOfTheKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, keyField);
        const std::string key = keyField.toStdString();
        TestFrame w;
        openObjects(w);
        selectKind(w, kind);
        gv::DataSource* source = nullptr;
        if (table == QLatin1String("Contour"))
            source = &w.dmDirt->dsContour;
        else if (table == QLatin1String("Poly"))
            source = &w.dmDirt->dsPoly;
        else
            source = &w.dmDirt->dsPoint;
        gv::Dataset& data = *source->dataSet();
        // The count is taken through the display source, so this also shows that the three new
        // objects pass the page's filters.
        QVERIFY(data.recordCount() >= 3);
        auto* up = panelChild<QToolButton>(w, kind, "btnStepUp");
        auto* down = panelChild<QToolButton>(w, kind, "btnStepDown");
        QVERIFY(up && down);

        data.first();
        const std::string firstNo = data.fieldByName(key).asString();
        down->click(); // at the first object: stays
        QCOMPARE(data.fieldByName(key).asString(), firstNo);
        // The first object counts as seen, so the loop makes one step fewer than there are
        // records: with three records, two clicks lead from the first to the last.
        std::size_t seen = 1;
        for (; seen < data.recordCount(); ++seen) {
            // Reset before each click, so that each step is held to exactly one redraw of the plan
            // instead of a total that could hide a missing one.
            w.invalidateCalls = 0;
            up->click();
            QCOMPARE(w.invalidateCalls, 1);
        }
        const std::string lastNo = data.fieldByName(key).asString();
        // Guards against buttons that do nothing: without it, a panel stuck on the first object
        // would pass both end checks.
        QVERIFY(lastNo != firstNo);
        up->click(); // at the last object: stays
        QCOMPARE(data.fieldByName(key).asString(), lastNo);
        // The dataset's own last record must be the one the clicks ended on, so no object was
        // skipped or visited out of order.
        data.last();
        QCOMPARE(data.fieldByName(key).asString(), lastNo);
    }

    void editingChangesExactlyTheEditedField_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("number") << "edOffset" << "2.5" << "2.5";
        QTest::newRow("text") << "edArea_Name" << "North pad" << "North pad";
        // An empty stored text marks an entry that must be refused; the test derives the expected
        // state, the message count and the record from it.
        QTest::newRow("letters in a number") << "edOffset" << "abc" << "";
        QTest::newRow("number with text") << "edOffset" << "2.5ft" << "";
    }
    void editingChangesExactlyTheEditedField()
    {
        QFETCH(QString, editor);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const bool refused = stored.isEmpty();
        TestFrame w;
        openObjects(w);
        selectKind(w, 5);
        gv::Dataset& data = *w.dmDirt->dsPoly.dataSet();
        QVERIFY(!data.isEmpty());
        data.last();
        const std::vector<std::string> before = recordText(data);
        // The editors are named "ed" plus the field name, so dropping two characters gives the
        // field: "edOffset" leads to "Offset". Renaming an editor or a field breaks this lookup.
        const int field = data.findField(editor.mid(2).toStdString())->index();

        auto* edit = panelChild<gv::DBEdit>(w, 5, editor.toLatin1().constData());
        QVERIFY(edit);
        QVERIFY(!edit->isReadOnly());
        QVERIFY(!panelChild<QToolButton>(w, 5, "btnSaveChanges")->isEnabled());
        type(edit, typed);
        // Typing puts the record into editing: Save and Cancel are offered.
        QVERIFY(panelChild<QToolButton>(w, 5, "btnSaveChanges")->isEnabled());
        QVERIFY(panelChild<QToolButton>(w, 5, "btnCancelChanges")->isEnabled());
        // The window is not shown here and click() moves no focus, so the typed text is still
        // waiting in the editor when Save has to read it.
        panelChild<QToolButton>(w, 5, "btnSaveChanges")->click();

        // A refused entry keeps the record in editing, unchanged, for Cancel.
        QCOMPARE(data.state(), refused ? gv::DatasetState::Edit : gv::DatasetState::Browse);
        QCOMPARE(panelChild<QToolButton>(w, 5, "btnSaveChanges")->isEnabled(), refused);
        if (refused) {
            // Save stays enabled after a refusal, and Cancel is the way out: it ends the editing
            // and switches itself off again.
            panelChild<QToolButton>(w, 5, "btnCancelChanges")->click();
            QCOMPARE(data.state(), gv::DatasetState::Browse);
            QVERIFY(!panelChild<QToolButton>(w, 5, "btnCancelChanges")->isEnabled());
        }
        QCOMPARE(ui.exceptions.size(), std::size_t(refused ? 1 : 0));
        // The whole record is compared, not just the edited field, so a save that touches a
        // neighbouring field fails too. After a refusal the record must equal the one read before
        // typing.
        std::vector<std::string> expected = before;
        if (!refused)
            expected[std::size_t(field)] = stored.toStdString();
        QCOMPARE(recordText(data), expected);
        // Whichever way the edit ended, the editor must not be left blank, even though the refused
        // rows have nothing stored for it.
        QCOMPARE(edit->text().isEmpty(), false);
    }

    // A design line traced on either side stays the panel's record when
    // the plan is next drawn for the same choice, whether the side was
    // chosen before or after the kind.
    void tracedDesignLineStaysInThePanel_data()
    {
        // Sides are the indexes of the Existing/Proposed group: 0 is Existing, 1 is Proposed. In
        // the row 0, 1 the side changes after the page is already up; in 1, 1 the second choice
        // repeats the first.
        QTest::addColumn<int>("sideBeforeKind");
        QTest::addColumn<int>("sideAfterKind");
        QTest::newRow("existing") << 0 << 0;
        QTest::newRow("proposed before the kind") << 1 << 1;
        QTest::newRow("proposed after the kind") << 0 << 1;
        QTest::newRow("existing after the kind") << 1 << 0;
    }
    void tracedDesignLineStaysInThePanel()
    {
        QFETCH(int, sideBeforeKind);
        QFETCH(int, sideAfterKind);
        TestFrame w;
        openObjects(w);
        TdmDirt& d = *w.dmDirt;
        // Clicks the button with the caption, as a user would, instead of setting the index, and
        // then checks that the group took it. A QCOMPARE that fails inside a lambda leaves only
        // the lambda; the test runs on but is still reported as failed.
        const auto choose = [&](int side) {
            const QString caption = side == 1 ? QStringLiteral("Proposed") : QStringLiteral("Existing");
            for (QToolButton* b : w.TakeoffPage()->rgProposed()->findChildren<QToolButton*>())
                if (b->text() == caption)
                    b->click();
            QCOMPARE(w.TakeoffPage()->rgProposed()->ItemIndex(), side);
        };
        choose(sideBeforeKind);
        selectKind(w, 7);
        choose(sideAfterKind);
        const bool proposed = sideAfterKind == 1;
        // The line is made on the side chosen last, with points at X 0, 10 and 20, so it belongs
        // to what the page is set to show.
        d.SaveDesignLine(0x808000, 3, 1, proposed);
        for (int i = 0; i < 3; ++i)
            d.SaveDesignLinePoint(10.0 * i, 20.0, 100.0);
        // Scanning again for the same side stands for the next drawing of the plan. The
        // notification then lets the panel read its record anew, which is when a lost selection
        // would show.
        d.ScanDesignLine(proposed, false);
        emit w.Notifier().selectionChanged();

        gv::Dataset& data = *d.dsDes_Line.dataSet();
        // Exactly one record means the source shows the traced line and nothing else; the side is
        // checked next, since a single line on the wrong side would also give one.
        QCOMPARE(data.recordCount(), std::size_t(1));
        QCOMPARE(data.fieldByName("Proposed").asBoolean(), proposed);
        auto* name = panelChild<gv::DBEdit>(w, 7, "edLine_Name");
        QVERIFY(name && name->isEnabled());
        QCOMPARE(name->text().toStdString(), data.fieldByName("Line_Name").asString());
        // Without this, an empty editor and an empty field would compare equal and the check above
        // would prove nothing.
        QVERIFY(!name->text().isEmpty());
    }

    // Typed and confirmed through the window as a user does: a value that
    // does not convert, refused as Save is pressed, holds every edit back;
    // one refused when the user left the editor was read before Save, which
    // then goes on with the kept value. Once mended, Save posts every edit.
    void refusedValueHoldsSaveBack_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byTab");
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("number with text") << "2.5ft" << false;
        QTest::newRow("letters left by Tab") << "abc" << true;
    }
    // Unlike the editing test above, this one needs a shown, active window: whether a value is
    // read on leaving the editor or on Save depends on real focus changes, which click() on a
    // button does not cause.
    void refusedValueHoldsSaveBack()
    {
        QFETCH(QString, typed);
        QFETCH(bool, byTab);
        TestFrame w;
        openObjects(w);
        // The Takeoff page must be the one in front, or its editors would not be visible and could
        // not be clicked.
        w.rgTask()->SetItemIndex(tpTakeoff);
        selectKind(w, 5);
        w.resize(1000, 700);
        w.show();
        QApplication::setActiveWindow(&w);
        // Key events sent to a window go to its focus widget, so typing has to wait until the
        // window is active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        gv::Dataset& data = *w.dmDirt->dsPoly.dataSet();
        data.last();
        const std::vector<std::string> before = recordText(data);
        int posted = 0;
        // Counts the change notices, so that a refused Save can be shown to have announced nothing
        // as well as to have posted nothing.
        connect(&w.Notifier(), &TDocumentNotifier::dataChanged, this, [&posted] { ++posted; });

        // Events go to the window, not to a widget, so Qt itself finds the target and moves the
        // focus. Positions are therefore mapped from the control's centre to the window.
        QWindow* window = w.windowHandle();
        const auto click = [&](QWidget* c) {
            QTest::mouseClick(window, Qt::LeftButton, {}, c->mapTo(&w, c->rect().center()));
        };
        // Clicks into the editor, selects all with Ctrl+A so that the old value is replaced, then
        // types one key at a time. Characters go through toLatin1, so the text must stay within
        // Latin-1.
        const auto enter = [&](const char* editor, const QString& text) {
            QWidget* edit = panelChild<QWidget>(w, 5, editor);
            QVERIFY(edit && edit->isVisible());
            click(edit);
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            for (QChar c : text)
                QTest::keyClick(window, c.toLatin1());
        };
        auto* save = panelChild<QToolButton>(w, 5, "btnSaveChanges");
        // The good value goes in first and the bad one last. When Save is pressed the name has
        // already been left, while the offset still has the focus unless Tab moved it on.
        enter("edArea_Name", QStringLiteral("North pad"));
        enter("edOffset", typed);
        if (byTab)
            QTest::keyClick(window, Qt::Key_Tab);
        click(save);
        // The refusal may come as a message box or as a reported exception; the sum asks for
        // exactly one message, whichever way it comes.
        QCOMPARE(ui.boxes.size() + ui.exceptions.size(), std::size_t(1));
        std::vector<std::string> expected = before;
        expected[std::size_t(data.findField("Area_Name")->index())] = "North pad";
        // After Tab the bad offset was turned down before Save was pressed, so Save posts the new
        // name with the old offset. Without Tab, the bad offset is met during Save, and the name
        // must wait in the open record too.
        if (byTab) {
            QCOMPARE(data.state(), gv::DatasetState::Browse);
            QCOMPARE(recordText(data), expected);
        } else {
            QCOMPARE(posted, 0);
            QCOMPARE(data.state(), gv::DatasetState::Edit);
        }

        // A second round with a valid offset. In the Tab case this starts a new edit on a posted
        // record; in the others it mends the one still open.
        enter("edOffset", QStringLiteral("2.5"));
        click(save);
        // Still one message in all: the mended Save must add none.
        QCOMPARE(ui.boxes.size() + ui.exceptions.size(), std::size_t(1));
        QCOMPARE(data.state(), gv::DatasetState::Browse);
        expected[std::size_t(data.findField("Offset")->index())] = "2.5";
        QCOMPARE(recordText(data), expected);
    }

    // Other rows refer to an object by its number, as a boring's layers do through Point_No, so a
    // number typed over in the panel would part them from their object.
    void numberEditIsReadOnly()
    {
        TestFrame w;
        openObjects(w);
        for (int kind : {0, 3, 4, 5, 6, 7, 8, 9}) {
            auto* number = panelChild<gv::DBEdit>(w, kind, "edtNo");
            QVERIFY(number);
            QVERIFY(number->isReadOnly());
        }
    }

    void steppingAnEmptyKindChangesNothing()
    {
        TestFrame w;
        openObjects(w);
        selectKind(w, 9);
        QVERIFY(w.dmDirt->dsLength.dataSet()->isEmpty());
        w.invalidateCalls = 0;
        // With no object to step to, StepObject returns -1, and the plan is not redrawn. A
        // successful step returns a number above zero, which editorsFollowTheSelection relies on.
        QCOMPARE(w.StepObject(updUp), -1);
        QCOMPARE(w.invalidateCalls, 0);
    }

    void deleteAsksOnlyWhenConfirmationIsOn_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        // The answer is Cancel although no question is expected: of three areas two are left,
        // which shows that the answer is not consulted while confirmation is off.
        QTest::newRow("no confirmation") << false << int(gv::MsgButton::Cancel) << 2;
        QTest::newRow("confirmed") << true << int(gv::MsgButton::Ok) << 2;
        QTest::newRow("cancelled") << true << int(gv::MsgButton::Cancel) << 3;
    }
    void deleteAsksOnlyWhenConfirmationIsOn()
    {
        QFETCH(bool, confirm);
        QFETCH(int, answer);
        QFETCH(int, left);
        TestFrame w;
        openObjects(w);
        selectKind(w, 5);
        w.Menus().mnuOptConfirmDeletions->setChecked(confirm);
        gv::Dataset& data = *w.dmDirt->dsPoly.dataSet();
        data.first();
        w.StepObject(updNone);
        // Cleared after the set-up, so that only a question raised by the delete button is
        // counted.
        ui.boxes.clear();
        // The answer has to be in place before the click, because the question is asked and
        // answered within it.
        ui.answer(gv::MsgButton(answer));
        panelChild<QToolButton>(w, 5, "btnDeleteObject")->click();
        // The expected text says "Existing" because openObjects makes its areas with Proposed set
        // to false.
        QCOMPARE(ui.boxes.size(), std::size_t(confirm ? 1 : 0));
        if (confirm)
            QCOMPARE(QString::fromStdString(ui.boxes[0].text),
                     QStringLiteral("Press OK to delete this Existing Area Elevation, otherwise press Cancel."));
        QCOMPARE(int(data.recordCount()), left);
    }

    // The questions name the kind, and read whole when no kind is chosen.
    void questionsNameTheKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("delete, no kind") << -1 << "btnDeleteObject"
                                         << "Press OK to delete this object, otherwise press Cancel.";
        QTest::newRow("styles, no kind") << -1 << "btnChangeAllStyles"
                                         << "Press OK to change all style properties for objects, otherwise press Cancel.";
        QTest::newRow("delete, strip") << 1 << "btnDeleteObject"
                                       << "Press OK to delete this Included Topsoil Strip Region, otherwise press Cancel.";
        QTest::newRow("styles, trench")
            << 6 << "btnChangeAllStyles"
            << "Press OK to change all style properties for Trenches, otherwise press Cancel.";
    }
    // The answer is always Cancel, so the test reads the wording without deleting or restyling
    // anything.
    void questionsNameTheKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, button);
        QFETCH(QString, text);
        TestFrame w;
        openObjects(w);
        // An object of the kind, so that there is one to delete or restyle.
        if (kind == 1 || kind == 6) {
            // openObjects adds neither regions nor trenches, so these two kinds need a row of
            // their own. A strip is a region row of Type 1, and its Include value is what the
            // question turns into "Included".
            TQMVMemTableDirt& t = *w.dmDirt->KindTable(kind);
            const bool filtered = t.filtered();
            t.setFiltered(false);
            t.append();
            t.IndexField->setAsInteger(1);
            if (kind == 1) {
                t.fieldByName("Type").setAsInteger(1);
                t.fieldByName("Include").setAsBoolean(true);
            }
            t.post();
            t.setFiltered(filtered);
        }
        // With no kind there is no page to take the button from, so the area page is borrowed.
        const int page = kind < 0 ? 5 : kind;
        selectKind(w, page);
        // The list is changed after the page is up, without calling the handler: for -1 the choice
        // is emptied while the area page's buttons stay within reach. For a real kind the index is
        // already set and nothing changes.
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(kind);
        w.Menus().mnuOptConfirmDeletions->setChecked(true);
        ui.boxes.clear();
        ui.answer(gv::MsgButton::Cancel);
        panelChild<QToolButton>(w, page, button.toLatin1().constData())->click();
        QCOMPARE(ui.boxes.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(ui.boxes[0].text), text);
    }

    // Change All Styles is re-checked whenever the Takeoff/Both display changes.
    void changeAllStylesFollowsTheDisplay_data()
    {
        QTest::addColumn<bool>("deleteEnabled");
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("allStyles");
        // Restyling needs both something to delete and the Takeoff display: view 1 switches it off
        // while Delete stays on, and an empty kind switches off both.
        QTest::newRow("takeoff") << true << 0 << true;
        QTest::newRow("both") << true << 1 << false;
        QTest::newRow("takeoff, nothing to delete") << false << 0 << false;
    }
    void changeAllStylesFollowsTheDisplay()
    {
        QFETCH(bool, deleteEnabled);
        QFETCH(int, view);
        QFETCH(bool, allStyles);
        TestFrame w;
        openObjects(w);
        if (!deleteEnabled) {
            // The areas deleted, as the user does, one by one.
            gv::Dataset& areas = w.dmDirt->tblPoly;
            // Goes back to the first record each time, since a deletion moves the rest up; the
            // loop ends when the table is empty.
            while (!areas.isEmpty()) {
                areas.first();
                areas.deleteRecord();
            }
        }
        selectKind(w, 5);
        // The group is first put on the other choice, so that the next line is a real change: for
        // view 0 it goes from 1 to 0. Setting the index it already had might notify nobody, and
        // the buttons would not be checked again.
        setQuietly(w.TakeoffPage()->rgView(), 1 - view);
        w.TakeoffPage()->rgView()->SetItemIndex(view);
        QCOMPARE(panelChild<QToolButton>(w, 5, "btnDeleteObject")->isEnabled(), deleteEnabled);
        QCOMPARE(panelChild<QToolButton>(w, 5, "btnChangeAllStyles")->isEnabled(), allStyles);
    }

    void defineOpensOnlyOnATrench_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<int>("calls");
        QTest::newRow("no trench") << "flat_boundary.ewd" << 0;
        QTest::newRow("a trench") << "topsoil_trench.ewd" << 1;
    }
    void defineOpensOnlyOnATrench()
    {
        QFETCH(QString, project);
        QFETCH(int, calls);
        TestFrame w;
        openProject(w, fixture(project.toLatin1().constData()));
        selectKind(w, 6);
        // A disabled button ignores click(), so it is enabled by force. The click then reaches the
        // handler even without a trench, and the handler itself has to decide not to open the
        // definition.
        w.TakeoffPage()->btnDefineTrench()->setEnabled(true);
        w.TakeoffPage()->btnDefineTrench()->click();
        QCOMPARE(w.defineTrenchCalls, calls);
    }

    void defineSaysWhyTheDialogStaysShut_data()
    {
        QTest::addColumn<bool>("option");
        QTest::newRow("dialog switched on") << true;
        QTest::newRow("dialog switched off") << false;
    }
    void defineSaysWhyTheDialogStaysShut()
    {
        QFETCH(bool, option);
        // The digitizing window's hook: the dialog shows only with the option ticked.
        struct Frame : TestFrame {
            // Calls the base hook first so that the call is still counted, then returns whether
            // the dialog would have shown. The window builds its explanation on that result.
            bool DefineTrenchHook(bool isNew) override
            {
                TestFrame::DefineTrenchHook(isNew);
                return Menus().mnuOptShowTrenchDefDlg->isChecked();
            }
        } w;
        openProject(w, fixture("topsoil_trench.ewd"));
        selectKind(w, 6);
        // The elevation dialogs are off in both rows, so the outcome can depend on the trench
        // definition option alone.
        w.Menus().mnuOptShowElevDlg->setChecked(false);
        w.Menus().mnuOptShowTrenchDefDlg->setChecked(option);
        QToolButton* define = w.TakeoffPage()->btnDefineTrench();
        define->setEnabled(true);
        // Emptied first, so that any text found afterwards comes from this click.
        w.SetStatusText(QString());
        define->click();
        QCOMPARE(w.defineTrenchCalls, 1);
        const QString why = QStringLiteral("Options > Show Trench Definition Dialog");
        // The reason must stand in both the status line and the button's tool tip when the option
        // is off, and in neither when it is on. The hook is called once either way.
        QCOMPARE(w.StatusText().contains(why), !option);
        QCOMPARE(define->toolTip().contains(why), !option);
    }

    // Every style list of the panel, and the trench panel's, shows the
    // frame's pictures from its own offset.
    void stylePickersShowTheFramesPictures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        for (int kind : {0, 3, 5, 7, 9})
            QTest::addRow("line styles of kind %d", kind) << kind << "edLineStyle";
        for (int kind : {4, 8})
            QTest::addRow("point styles of kind %d", kind) << kind << "edPointStyle";
        QTest::newRow("trench line styles") << 6 << "";
    }
    // An empty name stands for the trench panel, whose list is found by its type instead. No
    // project is opened, so the pictures must be there from the start.
    void stylePickersShowTheFramesPictures()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        TestFrame w;
        const QComboBox* combo = name.isEmpty()
                                     ? w.TakeoffPage()->trenchDefPanel()->findChild<TQMVwwDBComboBox*>()
                                     : panelChild<QComboBox>(w, kind, name.toLatin1().constData());
        const bool point = name == QLatin1String("edPointStyle");
        // Point styles have 12 entries and line styles 5, each set starting at its own offset in
        // the frame's shared image list.
        QVERIFY(ShowsStylePictures(combo, w.StyleImages(), point ? PointStyleImageOffset : LineStyleImageOffset,
                                   point ? 12 : 5));
        // Checks the caption of the last entry, index 11 for points and 4 for lines, so that names
        // and pictures end on the same style.
        QCOMPARE(combo->itemText(point ? 11 : 4), point ? QStringLiteral("Diamond X") : QStringLiteral("Dash Dot Dot"));
    }

    void editorsFollowTheSelection()
    {
        TestFrame w;
        openObjects(w);
        selectKind(w, 3);
        auto* elevation = panelChild<gv::DBEdit>(w, 3, "edElevation");
        // Selection -1 means no contour is selected; the panel learns of it only through the
        // notification that follows, and must then close its editors.
        w.dmDirt->tblContour.setSelected(-1);
        emit w.Notifier().selectionChanged();
        QVERIFY(!elevation->isEnabled());
        QVERIFY(w.StepObject(updUp) > 0);
        emit w.Notifier().selectionChanged();
        QVERIFY(elevation->isEnabled());
    }

    // A region's fill style row shows only while the region is included,
    // following the user's choice.
    void regionFillRowFollowsInclude_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("include/exclude") << 0;
        QTest::newRow("strip") << 1;
        QTest::newRow("spread") << 2;
    }
    // The three region kinds share one table and differ in the Type field, so the same steps run
    // on three pages with one row each.
    void regionFillRowFollowsInclude()
    {
        QFETCH(int, kind);
        TestFrame w;
        openObjects(w);
        TQMVMemTableDirt& t = *w.dmDirt->KindTable(kind);
        const bool filtered = t.filtered();
        t.setFiltered(false);
        t.append();
        // The number 7 serves as a key to find this row again through Region_No below.
        t.IndexField->setAsInteger(7);
        t.fieldByName("Type").setAsInteger(kind);
        t.fieldByName("Include").setAsBoolean(true);
        t.post();
        t.setFiltered(filtered);
        selectKind(w, kind);
        auto* fill = panelChild<QWidget>(w, kind, "edFillStyle");
        auto* include = panelChild<gv::DBRadioGroup>(w, kind, "edInclude");
        QVERIFY(fill && include);
        // A page can hold several form layouts, so the one that contains the fill editor is looked
        // up; only that layout can say whether the row is visible.
        QFormLayout* form = nullptr;
        for (QFormLayout* f : w.TakeoffPage()->propertyPages()->widget(kind)->findChildren<QFormLayout*>())
            if (f->indexOf(fill) >= 0)
                form = f;
        QVERIFY(form);
        const auto choose = [&](const QString& caption) {
            for (QRadioButton* b : include->findChildren<QRadioButton*>())
                if (b->text() == caption)
                    QTest::mouseClick(b, Qt::LeftButton);
        };
        // The table is moved directly, not by a step button, so the panel has to be told by a
        // notification before its rows are checked.
        QVERIFY(t.locate("Region_No", {gv::Value(std::int32_t(7))}));
        emit w.Notifier().dataChanged();
        // The layout is asked, not the widget: the window is not shown here, so the widget's
        // isVisible would be false in any case.
        QVERIFY(form->isRowVisible(fill));
        choose(QStringLiteral("Exclude"));
        // The choice is in the record at once, before any Save, and the row follows it in the same
        // click.
        QVERIFY(!t.fieldByName("Include").asBoolean());
        QVERIFY(!form->isRowVisible(fill));
        choose(QStringLiteral("Include"));
        QVERIFY(t.fieldByName("Include").asBoolean());
        QVERIFY(form->isRowVisible(fill));
    }

    // A negative area is not filled: ticking Negative hides its fill row,
    // unticking shows it again, and so does moving to an area that is not.
    void areaFillRowFollowsNegative()
    {
        TestFrame w;
        openObjects(w);
        selectKind(w, 5);
        gv::Dataset& data = *w.dmDirt->dsPoly.dataSet();
        data.last();
        // The test toggles the box twice and needs to start from an area that is not negative.
        QVERIFY(!data.fieldByName("Negative").asBoolean());
        emit w.Notifier().selectionChanged();
        auto* fill = panelChild<QWidget>(w, 5, "edFillStyle");
        auto* negative = panelChild<gv::DBCheckBox>(w, 5, "edNegative");
        QVERIFY(fill && negative);
        QFormLayout* form = nullptr;
        for (QFormLayout* f : w.TakeoffPage()->propertyPages()->widget(5)->findChildren<QFormLayout*>())
            if (f->indexOf(fill) >= 0)
                form = f;
        QVERIFY(form);
        QVERIFY(form->isRowVisible(fill));
        // Clicks near the left edge at half height, where the box is drawn. A checkbox stretched
        // wider than its caption does not react to a click in the empty part, which the centre
        // could hit.
        QTest::mouseClick(negative, Qt::LeftButton, {}, QPoint(4, negative->height() / 2));
        QVERIFY(data.fieldByName("Negative").asBoolean());
        QVERIFY(!form->isRowVisible(fill));
        QTest::mouseClick(negative, Qt::LeftButton, {}, QPoint(4, negative->height() / 2));
        QVERIFY(!data.fieldByName("Negative").asBoolean());
        QVERIFY(form->isRowVisible(fill));
    }

    // The fill picker and the Negative box write only their own fields.
    void fillStyleAndNegativeReachTheRecord()
    {
        TestFrame w;
        openObjects(w);
        selectKind(w, 5);
        gv::Dataset& data = *w.dmDirt->dsPoly.dataSet();
        data.last();
        emit w.Notifier().selectionChanged();
        // The expected record is the present one with just two fields replaced, in the text form
        // that recordText gives: "5" for the pattern and "True" for the box.
        std::vector<std::string> expected = recordText(data);
        expected[std::size_t(data.findField("FillStyle")->index())] = "5";
        expected[std::size_t(data.findField("Negative")->index())] = "True";

        auto* fill = panelChild<TQMVwwDBFillStyleDisplay>(w, 5, "edFillStyle");
        QVERIFY(fill);
        bool picked = false;
        // Has to be armed before the button is clicked, because the picker keeps control until it
        // is closed and nothing after the click would run to answer it.
        whenShown<TdlgFillStyle>([&](TdlgFillStyle* f) {
            picked = true;
            f->SetFillPattern(5);
            f->btnOK->click();
        });
        fill->Button()->click();
        // If the picker never opened, the answer would never run, and this says so directly
        // instead of leaving a puzzling difference in the record.
        QVERIFY(picked);
        panelChild<gv::DBCheckBox>(w, 5, "edNegative")->click();
        panelChild<QToolButton>(w, 5, "btnSaveChanges")->click();
        QCOMPARE(data.state(), gv::DatasetState::Browse);
        QCOMPARE(recordText(data), expected);
    }

    // A soil type typed into a boring's layer that the list lacks joins the
    // soil types, and the layer takes it.
    void typedSoilTypeJoinsTheList()
    {
        TestFrame w;
        openObjects(w);
        TdmDirt& d = *w.dmDirt;
        d.tblBorings.append();
        d.tblBorings.fieldByName("Boring_id").setAsString("B-1");
        d.tblBorings.post();
        // The number is not set here; it is read back after the post, and the layer needs it to
        // belong to this boring.
        const std::int32_t boring = d.tblBorings.fieldByName("Point_No").asInteger();
        d.tblBoringLogs.append();
        d.tblBoringLogs.fieldByName("Point_No").setAsInteger(boring);
        d.tblBoringLogs.fieldByName("BottomElevation").setAsFloat(95.0);
        d.tblBoringLogs.post();
        selectKind(w, 8);
        auto* grid = panelChild<gv::DBGrid>(w, 8, "grdSoilLayers");
        QVERIFY(grid);
        gv::DataSetModel& model = *grid->dataModel();
        // The column is found by its field name, so the test does not depend on the order of the
        // grid's columns.
        int column = -1;
        for (int c = 0; c < model.columnCount(); ++c)
            if (model.field(c) && model.field(c)->fieldName() == "Material")
                column = c;
        QVERIFY(column >= 0);
        const std::size_t types = d.tblMaterial.recordCount();
        // Writes through the model with the edit role, the way a cell editor hands over its text.
        // The return value tells whether the model took it.
        QVERIFY(model.setData(model.index(0, column), QStringLiteral("Blue clay"), Qt::EditRole));
        // The edit may leave the layer open; it is posted only in that case, so that the checks
        // read a stored record.
        if (d.tblBoringLogs.state() != gv::DatasetState::Browse)
            d.tblBoringLogs.post();
        QCOMPARE(d.tblMaterial.recordCount(), types + 1);
        QCOMPARE(d.tblBoringLogs.fieldByName("Material").asString(), std::string("Blue clay"));
    }

    // The region pages' depth caption names the unit the depth is kept in,
    // as a project opens and as its metric unit is changed.
    void regionDepthCaptionFollowsTheUnits()
    {
        TestFrame w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Reads the captions of the three region pages together, since all of them must follow the
        // unit and not just the page in front. A missing label gives an empty text, so the
        // comparison fails instead of crashing.
        const auto captions = [&w] {
            QStringList texts;
            for (int kind = 0; kind <= 2; ++kind) {
                auto* l = panelChild<QLabel>(w, kind, "lblDepth");
                texts << (l ? l->text() : QString());
            }
            return texts;
        };
        const auto all = [](const char* caption) { return QStringList(3, QString::fromLatin1(caption)); };
        // Feet are shown before any project is open, and the last project must bring them back
        // after the metric ones.
        QCOMPARE(captions(), all("Depth(ft):"));
        openProject(w, fixture("report_totals_mm.ewd"));
        QCOMPARE(captions(), all("Depth(mm):"));
        // The caption is tied to its editor as its buddy, and that link must survive the change of
        // text.
        QCOMPARE(panelChild<QLabel>(w, 0, "lblDepth")->buddy(), panelChild<QWidget>(w, 0, "edDepth"));
        w.rgTask()->SetItemIndex(tpOverview);
        // The second button stores Metric_Units 1 and shows metres; the first stores 0 and shows
        // millimetres. The captions must change with the click itself, without reopening the
        // project.
        QTest::mouseClick(w.OverviewPage()->rgMetricUnits()->Buttons().at(1), Qt::LeftButton);
        QCOMPARE(w.dmDirt->HeaderInfo()->Metric_Units, 1);
        QCOMPARE(captions(), all("Depth(m):"));
        QTest::mouseClick(w.OverviewPage()->rgMetricUnits()->Buttons().at(0), Qt::LeftButton);
        QCOMPARE(w.dmDirt->HeaderInfo()->Metric_Units, 0);
        QCOMPARE(captions(), all("Depth(mm):"));
        openProject(w, fixture("level_fill.ewd"));
        QCOMPARE(captions(), all("Depth(ft):"));
        QVERIFY(ui.exceptions.empty());
    }

    // At the window's smallest size every caption and button of the kind's
    // panel (and of the Overview page) shows whole.
    void captionsShowWholeAtTheSmallestWindow_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind : {0, 3, 4, 5, 6, 7, 8, 9})
            QTest::addRow("kind %d", kind) << kind;
        QTest::newRow("overview") << -1;
    }
    void captionsShowWholeAtTheSmallestWindow()
    {
        QFETCH(int, kind);
        TestFrame w;
        openObjects(w);
        // Kind -1 stands for the Overview page; any other kind replaces it with the properties
        // panel of the Takeoff page.
        QWidget* page = w.OverviewPage();
        if (kind >= 0) {
            selectKind(w, kind);
            page = w.TakeoffPage()->pnlProperties();
        }
        w.rgTask()->SetItemIndex(kind >= 0 ? tpTakeoff : tpOverview);
        // Resized before it is shown, so the layout is made at the smallest size from the start.
        w.resize(w.minimumSizeHint());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QList<QWidget*> shown;
        for (QLabel* l : page->findChildren<QLabel*>())
            shown << l;
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
            shown << b;
        int checked = 0;
        // Walks up from the control to the page. A control inside a scroll area may be wider than
        // what is seen, so it is left out, except in the panel's own scroller, where nothing can
        // be scrolled sideways.
        const auto scrolls = [page](QWidget* c) {
            // The panel's own scroller keeps the panel's width; it scrolls up and down only.
            for (QWidget* p = c->parentWidget(); p && p != page; p = p->parentWidget())
                if (qobject_cast<QScrollArea*>(p) && p->objectName() != QLatin1String("pnlPropertyScroller"))
                    return true;
            return false;
        };
        for (QWidget* c : shown) {
            // Read as a property because labels and buttons both have "text" but no common class
            // that offers it.
            const QString text = c->property("text").toString();
            // the trench's own panel scrolls
            if (!c->isVisible() || text.isEmpty() || scrolls(c))
                continue;
            ++checked;
            // A control narrower than its size hint would cut its caption. The message names the
            // control and its text, since many are checked in one loop.
            QVERIFY2(c->width() >= c->sizeHint().width(), qPrintable(c->objectName() + QLatin1Char(' ') + text));
        }
        // Guards against a pass by default: if the page were hidden, each control would be skipped
        // and nothing would have been measured.
        QVERIFY(checked > 3);
    }

private:
    // Handed to the program by address in init, so it has to outlive each test; cleanup withdraws
    // the address before this object is destroyed.
    gv::FakeUserInterface ui;
};

// Supplies main with the application object that widgets need. The class is declared in a source
// file, so its generated moc code has to be included after it.
QTEST_MAIN(TestFrmEarthProperties)
#include "tst_frmEarth_Properties.moc"
