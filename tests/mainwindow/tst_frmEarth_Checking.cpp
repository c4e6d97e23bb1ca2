// The Checking menu on a project with one faulty object of each kind: which
// items are offered, which objects each check leaves, and that leaving a
// check or the examine mode by any way gives the tables back.

#include "AccessibleWalk.h"
#include "TestFrame.h"

#include "mainwindow/TakeoffPage.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "dialogs/DialogTest.h"
#include "dialogs/dlgContain.h"
#include "document/ProjectFile.h"
#include "document/ProjectFixture.h"
#include "mainwindow/OverviewPage.h"
#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

using Numbers = std::vector<std::int32_t>;

// Elevation limits 100 to 110; the faulty object of each kind is named.
class CheckProject : public gvtest::ProjectFixture {
public:
    // The whole project is built in the constructor, so creating the object is enough to have it
    // ready for saving. Objects are numbered in the order they are added, and the test rows name
    // them by those numbers, so a new object belongs at the end of its kind.
    CheckProject()
    {
        // Called by hand because no test runner drives this fixture here; it has to come before
        // the first use of doc.
        SetUp();
        THeaderInfo& h = *doc.HeaderInfo();
        h.MinElevation = "100";
        h.MaxElevation = "110";
        h.BoringLogs = true;
        AddRegion({rt_IncludeExclude, true, Square(0, 0, 100)});
        AddRegion({rt_IncludeExclude, true, {{1, 1}, {1, 1}, {2, 2}}}); // 2: two distinct points
        AddContour({false, 105.0, {{0, 0}, {1, 1}}});
        AddContour({false, 120.0, {{0, 0}, {1, 1}}}); // 2: above
        AddContour({false, 95.0, {{0, 0}, {1, 1}}});  // 3: below
        AddPoint({false, 105.0, {10, 10}});           // 1: inside area 1
        AddPoint({false, 111.0, {40, 40}});           // 2: above
        // Area 1 is a 20 by 20 square at the corner of the site: point 1 at (10, 10) falls inside
        // it and point 2 at (40, 40) does not, which the points-in-area row relies on.
        AddArea({false, {{0, 0, 105}, {20, 0, 105}, {20, 20, 105}, {0, 20, 105}}});
        AddArea({false, {{0, 0, 105}, {5, 0, 105}}});                            // 2: two corners
        // One corner at 99 is under the limit of 100 while the other three are at 105, so a single
        // low corner has to be enough. With four corners it is not caught as an invalid area too.
        AddArea({false, {{0, 0, 105}, {5, 0, 105}, {5, 5, 99}, {0, 5, 105}}});   // 3: a corner below
        AddDesignLine({false, {{0, 0, 105}, {9, 9, 106}}});
        AddDesignLine({false, {{0, 0, 105}, {9, 9, 111}}}); // 2: above
        // The materials come first because the layers of the borings refer to them by the returned
        // numbers.
        const std::int32_t clay = AddMaterial("Clay");
        const std::int32_t top = AddMaterial("Topsoil", true);
        // Borings count from 0, unlike the kinds above. The last figure of a layer is its depth
        // below the surface: 100 - 5 = 95, then 100 - 10 = 90, so this boring is sound.
        AddBoring({"B-0", {0, 0}, 100.0, {{clay, 100, 95, 5}, {clay, 95, 90, 10}}});
        AddBoring({"B-1", {1, 1}, 100.0, {{top, 100, 99, 1}, {top, 99, 90, 10}}}); // 1: two topsoils
        // The second layer ends at 96, above its own top of 95, and its depth falls from 5 to 4.
        AddBoring({"B-2", {2, 2}, 100.0, {{clay, 100, 95, 5}, {clay, 95, 96, 4}}}); // 2: depth goes up
    }
    // Empty on purpose: the override only makes the class one that can be created outside a test
    // runner.
    void TestBody() override {}
    using ProjectFixture::doc;
};

// Proposed spots inside, on the boundary and far outside a 100 ft square,
// drawn in feet; no grid size chosen yet.
class SpotsProject : public gvtest::ProjectFixture {
public:
    // The first flag of a point marks it as proposed. Existing and proposed spots share one
    // numbering, so the existing spot is 1 and the proposed ones are 2, 3 and 4.
    SpotsProject()
    {
        SetUp();
        DrawInFeet();
        AddRegion({rt_IncludeExclude, true, Square(0, 0, 100)});
        AddPoint({false, 100.0, {50, 50}});
        AddPoint({true, 101.0, {50, 50}});
        AddPoint({true, 102.0, {100, 50}}); // 3: on the boundary
        AddPoint({true, 103.0, {-30, 50}}); // 4: far outside
    }
    void TestBody() override {}
    using ProjectFixture::doc;
};

// The values are positions in the take-off combo box and are also what KindTable takes, so they
// must follow the order of that list. Kinds without a name here are written as a cast, as with
// Kind(7).
enum Kind : int { kBoundary = 0, kContour = 3, kPoint = 4, kArea = 5, kTrench = 6, kBoring = 8, kReview = 10 };

// The object numbers the table shows; its cursor is left where it was.
Numbers shown(TQMVMemTableDirt& t)
{
    Numbers out;
    // Taken before the walk, which ends past the last record. Without the return, the tests that
    // read IndexField after calling this would see the walk's position and not the one the frame
    // left.
    const gv::Bookmark here = t.bookmark();
    for (t.first(); !t.eof(); t.next())
        out.push_back(t.IndexField->asInteger());
    if (here.valid())
        t.gotoBookmark(here);
    return out;
}

// The checks look at the take-off display only; a fresh project shows both.
void selectKind(TfrmEarthBase& w, int kind)
{
    // This also puts the display back to the take-off alone, so a test that wants both sections
    // must set that after calling selectKind.
    w.TakeoffPage()->rgView()->SetItemIndex(0);
    w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(kind);
    // Setting the index from code does not emit the combo box's activated signal, which Qt keeps
    // for a choice by the user, so the handler is called directly.
    w.cmbTakeoffSelect();
}

// Opens the menu as the user does, then chooses the item.
bool choose(TfrmEarthBase& w, QAction* item)
{
    // The enabled state is worked out here, so it has to be refreshed before it is read.
    // Triggering a disabled action does nothing, and returning false turns that into a visible
    // failure. Choosing an item whose check is running leaves the check.
    w.UpdateCheckingMenu();
    if (!item->isEnabled())
        return false;
    item->trigger();
    return true;
}

// Escape on the take-off page, as the user presses it.
void pressEscape(TfrmEarthBase& w)
{
    w.rgTask()->SetItemIndex(tpTakeoff);
    QTest::keyClick(w.TakeoffPage()->cmbTakeoff(), Qt::Key_Escape);
}

// The ways out of a check or of the examine mode. They travel through the data tables as int,
// which needs no metatype registration.
enum class Leave { Menu, Escape, OtherKind, DisplayBoth };

} // namespace

// One object serves all the rows, so the temporary folder and the fake user interface are shared,
// while a row builds its own TestFrame and opens the file anew.
class TestFrmEarthChecking : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { saveFixture<CheckProject>(path()); }
    // Installed before the test body creates its frame, so messages raised by the frame land in
    // ui.boxes.
    void init() { gv::setUserInterface(&ui); }
    void cleanup()
    {
        // The global pointer is cleared before the fake is replaced. The fresh fake drops the
        // recorded boxes, so a row can count its own messages from zero.
        gv::setUserInterface(nullptr);
        ui = gv::FakeUserInterface();
    }

    void itemsAreOfferedByKindAndDisplay_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("both");
        QTest::addColumn<bool>("areaSelected");
        QTest::addColumn<QStringList>("offered");
        // The expected lists are compared in order, so they must follow the order of the items in
        // the menu and not just name the right ones.
        const QStringList elevation{"mnuCheckingAboveMax", "mnuCheckingBelowMin"};
        QTest::newRow("contours") << int(kContour) << false << false << (elevation + QStringList{"mnuCheckingExamine"});
        QTest::newRow("contours, both shown") << int(kContour) << true << false << QStringList{"mnuCheckingExamine"};
        QTest::newRow("points") << int(kPoint) << false << false
                                << (elevation + QStringList{"mnuCheckingSpotsOutside", "mnuCheckingExamine"});
        QTest::newRow("points, both shown") << int(kPoint) << true << false << QStringList{"mnuCheckingExamine"};
        // Differs from the plain points row only in the selected area, which is what brings in the
        // points-in-area item.
        QTest::newRow("points, an area selected")
            << int(kPoint) << false << true
            << (elevation + QStringList{"mnuCheckingPointsinArea", "mnuCheckingSpotsOutside", "mnuCheckingExamine"});
        QTest::newRow("areas") << int(kArea) << false << false
                               << (elevation + QStringList{"mnuCheckingInvalidAreas", "mnuCheckingContainment",
                                                           "mnuCheckingExamine"});
        QTest::newRow("areas, both shown") << int(kArea) << true << false
                                           << QStringList{"mnuCheckingContainment", "mnuCheckingExamine"};
        QTest::newRow("boundaries") << int(kBoundary) << false << false
                                    << QStringList{"mnuCheckingInvalidRegions", "mnuCheckingContainment",
                                                   "mnuCheckingExamine"};
        QTest::newRow("trenches") << int(kTrench) << false << false << QStringList{"mnuCheckingExamine"};
        QTest::newRow("borings") << int(kBoring) << false << false
                                 << QStringList{"mnuCheckingInvalidSoilTypes", "mnuCheckingInvalidStrata",
                                                "mnuCheckingExamine"};
        // On the review page nothing is offered, not even Examine.
        QTest::newRow("review") << int(kReview) << false << false << QStringList{};
    }
    void itemsAreOfferedByKindAndDisplay()
    {
        QFETCH(int, kind);
        QFETCH(bool, both);
        QFETCH(bool, areaSelected);
        QFETCH(QStringList, offered);
        TestFrame w;
        QVERIFY(w.OpenProjectFile(path()));
        w.OverviewPage()->setBoringLogs(true);
        selectKind(w, kind);
        // Must follow selectKind, which has just set the display to the take-off alone.
        w.TakeoffPage()->rgView()->SetItemIndex(both ? 1 : 0);
        w.dmDirt->tblPoly.setSelected(areaSelected ? 1 : -1);
        w.UpdateCheckingMenu();
        // A picture is taken for one row only. The frame is shown first, and popup returns at
        // once, unlike exec, so the short wait lets the menu paint before it is captured and
        // hidden.
        if (kind == kArea && !both) {
            w.rgTask()->SetItemIndex(tpTakeoff);
            w.show();
            w.Menus().mnuChecking->popup(w.mapToGlobal(QPoint(0, 0)));
            QTest::qWait(50);
            DialogShot(w.Menus().mnuChecking, QStringLiteral("checking-menu-areas"));
            w.Menus().mnuChecking->hide();
        }
        QStringList enabled;
        // Separators are actions too and would add empty names to the list.
        for (QAction* a : w.Menus().mnuChecking->actions())
            if (!a->isSeparator() && a->isEnabled())
                enabled << a->objectName();
        QCOMPARE(enabled, offered);
    }

    // Each check leaves the faulty objects; leaving it by any way gives the
    // table its own filter and current record back.
    void checksLeaveTheFaultyObjects_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("item");
        QTest::addColumn<Numbers>("faulty");
        QTest::addColumn<int>("leave");
        // Crosses each check with the four ways of leaving it, so the ten calls below give forty
        // rows, named like "contours above, left by 0".
        const auto row = [](const char* name, Kind k, const char* item, Numbers faulty) {
            for (Leave l : {Leave::Menu, Leave::Escape, Leave::OtherKind, Leave::DisplayBoth})
                QTest::addRow("%s, left by %d", name, int(l)) << int(k) << QString::fromLatin1(item) << faulty << int(l);
        };
        row("contours above", kContour, "mnuCheckingAboveMax", {2});
        row("contours below", kContour, "mnuCheckingBelowMin", {3});
        row("points above", kPoint, "mnuCheckingAboveMax", {2});
        row("points in area", kPoint, "mnuCheckingPointsinArea", {1});
        row("areas below", kArea, "mnuCheckingBelowMin", {3});
        row("invalid areas", kArea, "mnuCheckingInvalidAreas", {2});
        row("design lines above", Kind(7), "mnuCheckingAboveMax", {2});
        row("invalid regions", kBoundary, "mnuCheckingInvalidRegions", {2});
        row("soil types", kBoring, "mnuCheckingInvalidSoilTypes", {1});
        row("strata depths", kBoring, "mnuCheckingInvalidStrata", {2});
    }
    void checksLeaveTheFaultyObjects()
    {
        QFETCH(int, kind);
        QFETCH(QString, item);
        QFETCH(Numbers, faulty);
        QFETCH(int, leave);
        TestFrame w;
        QVERIFY(w.OpenProjectFile(path()));
        w.OverviewPage()->setBoringLogs(true);
        selectKind(w, kind);
        TdmDirt& d = *w.dmDirt;
        // Area 1 is selected for the points-in-area check. When the kind is areas, the selection
        // made further down replaces this one, so selectedArea is read only after both.
        d.tblPoly.setSelected(1);
        TQMVMemTableDirt& t = *d.KindTable(kind);
        if (kind == kBoundary)
            d.tblRegion.setRegionType(rt_IncludeExclude);
        // The boundaries were added as proposed and the other objects of this project as existing,
        // so the table has to look at the matching section or it would show none of them.
        t.setProposed(kind == kBoundary);
        t.refresh();
        const Numbers before = shown(t);
        // Guards the row itself: if the table held only the faulty objects, a check that filtered
        // nothing would pass.
        QVERIFY(before.size() > faulty.size());
        // The first object becomes both current and selected. For contours that is 1, which
        // neither contour check leaves, so the table must come back to a record that the check had
        // hidden.
        QVERIFY(t.GoToObject(before.front()));
        t.setSelected(before.front());
        const std::int32_t selectedArea = d.tblPoly.Selected();

        QAction* action = w.findChild<QAction*>(item);
        QVERIFY(action);
        QVERIFY(choose(w, action));
        QVERIFY(action->isChecked());
        QCOMPARE(shown(t), faulty);
        QVERIFY(w.CheckingActive());

        switch (Leave(leave)) {
        case Leave::Menu: QVERIFY(choose(w, action)); break;
        case Leave::Escape: pressEscape(w); break;
        // The kind has to change for the check to end, hence a different target should a trench
        // row be added.
        case Leave::OtherKind: selectKind(w, kind == kTrench ? kContour : kTrench); break;
        case Leave::DisplayBoth: w.TakeoffPage()->rgView()->SetItemIndex(1); break;
        }
        QVERIFY(!w.CheckingActive());
        QVERIFY(!action->isChecked());
        QVERIFY(!d.CheckAbove() && !d.CheckBelow() && !d.CheckCount() && !d.CheckPoint());
        // With both sections displayed the table is not expected to match the earlier list, but
        // its current record and selection must still be the old ones.
        if (Leave(leave) != Leave::DisplayBoth)
            QCOMPARE(shown(t), before);
        QCOMPARE(t.IndexField->asInteger(), before.front());
        QCOMPARE(t.Selected(), before.front());
        QCOMPARE(d.tblPoly.Selected(), selectedArea);
    }

    // Spots Outside Project leaves the proposed spots that take no part in
    // the surface, on the grid Calculate lays out; it is left as the other
    // checks are, and says so when it finds none.
    void spotsOutsideTheProject_data()
    {
        QTest::addColumn<int>("leave");
        QTest::newRow("menu") << int(Leave::Menu);
        QTest::newRow("escape") << int(Leave::Escape);
        QTest::newRow("other kind") << int(Leave::OtherKind);
        QTest::newRow("display both") << int(Leave::DisplayBoth);
    }
    void spotsOutsideTheProject()
    {
        QFETCH(int, leave);
        const QString spots = dir.filePath(QStringLiteral("spots.ewd"));
        // Written again for each row, under a name of its own so that the project shared by the
        // other tests stays as it is.
        saveFixture<SpotsProject>(spots);
        TestFrame w;
        QVERIFY(w.OpenProjectFile(spots));
        selectKind(w, kPoint);
        w.TakeoffPage()->rgProposed()->SetItemIndex(1);
        TdmDirt& d = *w.dmDirt;
        TQMVMemTableDirt& t = d.tblPoint;
        t.setProposed(true);
        t.refresh();
        QCOMPARE(shown(t), (Numbers{2, 3, 4}));
        QAction* item = w.Menus().mnuCheckingSpotsOutside;
        QCOMPARE(item->text(), QStringLiteral("Spots &Outside Project"));

        QVERIFY(choose(w, item));
        QVERIFY(item->isChecked());
        // Spot 3 at x = 100 lies on the edge of the square from 0 to 100 and counts as inside;
        // only spot 4 at x = -30 is left.
        QCOMPARE(shown(t), (Numbers{4}));
        // The project was saved without a grid size, so the check itself must have settled one.
        QVERIFY(d.GridSize() > 0);
        // Opening the menu again while the check runs must keep its mark and not move it to
        // another item.
        w.UpdateCheckingMenu();
        QVERIFY(item->isChecked());
        QVERIFY(!w.Menus().mnuCheckingAboveMax->isChecked());
        QVERIFY(ui.boxes.empty());

        switch (Leave(leave)) {
        case Leave::Menu: QVERIFY(choose(w, item)); break;
        case Leave::Escape: pressEscape(w); break;
        case Leave::OtherKind: selectKind(w, kContour); break;
        case Leave::DisplayBoth: w.TakeoffPage()->rgView()->SetItemIndex(1); break;
        }
        QVERIFY(!w.CheckingActive());
        QVERIFY(!item->isChecked());
        QVERIFY(!d.CheckOutside());
        // After the other two ways the frame has moved to another kind or to both sections, so the
        // list is compared only where the same view remains.
        if (Leave(leave) == Leave::Menu || Leave(leave) == Leave::Escape)
            QCOMPARE(shown(t), (Numbers{2, 3, 4}));

        // The existing spots all shape the ground: nothing to show.
        selectKind(w, kPoint);
        w.TakeoffPage()->rgProposed()->SetItemIndex(0);
        t.setProposed(false);
        t.refresh();
        // The item is enabled and can be chosen, but with nothing to list the check ends itself at
        // once: no mark, the full list of existing spots, and one message that names section and
        // kind.
        QVERIFY(choose(w, item));
        QVERIFY(!item->isChecked());
        QVERIFY(!w.CheckingActive());
        QCOMPARE(shown(t), (Numbers{1}));
        QCOMPARE(ui.boxes.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(ui.boxes[0].text),
                 QStringLiteral("No Existing Point Elevation was found by Checking > Spots Outside Project."));
    }

    // Examine steps through the kind's objects; leaving it restores the
    // selection, the display choice and every table.
    void examineAndLeaving_data()
    {
        QTest::addColumn<int>("leave");
        QTest::newRow("menu") << int(Leave::Menu);
        QTest::newRow("escape") << int(Leave::Escape);
        QTest::newRow("review") << int(Leave::OtherKind);
    }
    void examineAndLeaving()
    {
        QFETCH(int, leave);
        TestFrame w;
        QVERIFY(w.OpenProjectFile(path()));
        selectKind(w, kContour);
        TdmDirt& d = *w.dmDirt;
        TQMVMemTableDirt& t = d.tblContour;
        t.setProposed(false);
        t.refresh();
        // Object 2 is used because Examine starts at object 1; a selection that was never put back
        // would then show.
        QVERIFY(t.GoToObject(2));
        t.setSelected(2);
        const Numbers before = shown(t);
        // Both sections are displayed beforehand so that the switch to the take-off alone, checked
        // below, can only come from Examine.
        w.TakeoffPage()->rgView()->SetItemIndex(1);

        QVERIFY(choose(w, w.Menus().mnuCheckingExamine));
        QVERIFY(w.Examining());
        QVERIFY(w.Menus().mnuCheckingExamine->isChecked());
        QCOMPARE(w.TakeoffPage()->rgView()->ItemIndex(), 0);
        QVERIFY(!w.TakeoffPage()->rgView()->isEnabled());
        // Examine starts on the first object, whatever was selected before.
        QCOMPARE(t.Selected(), 1);

        switch (Leave(leave)) {
        case Leave::Menu: QVERIFY(choose(w, w.Menus().mnuCheckingExamine)); break;
        case Leave::Escape: pressEscape(w); break;
        // Here OtherKind means the review page, where Examine is not offered.
        default: selectKind(w, kReview); break;
        }
        QVERIFY(!w.Examining());
        QVERIFY(!w.Menus().mnuCheckingExamine->isChecked());
        QVERIFY(w.TakeoffPage()->rgView()->isEnabled());
        QCOMPARE(shown(t), before);
        QCOMPARE(t.IndexField->asInteger(), 2);
        QCOMPARE(t.Selected(), 2);
    }

    // Closing the project ends a check: the next project starts with none.
    void closingTheProjectEndsACheck()
    {
        TestFrame w;
        QVERIFY(w.OpenProjectFile(path()));
        selectKind(w, kContour);
        QVERIFY(choose(w, w.Menus().mnuCheckingAboveMax));
        QVERIFY(w.CheckingActive());
        // Opens a project over the running check, without leaving it first, so the closing of the
        // old project has to end it.
        QVERIFY(w.OpenProjectFile(path()));
        QVERIFY(!w.CheckingActive());
        QVERIFY(!w.Menus().mnuCheckingAboveMax->isChecked());
        QVERIFY(!w.dmDirt->CheckAbove());
        // Puts the table on the existing section, where a leftover filter would show as missing
        // contours.
        w.dmDirt->tblContour.setProposed(false);
        w.dmDirt->tblContour.refresh();
        QCOMPARE(shown(w.dmDirt->tblContour), (Numbers{1, 2, 3}));
    }

    // Containment of proposed areas lists the proposed set and shows both
    // sections while the dialog is open; the table's flag comes back.
    void containmentShowsBothSectionsWhileOpen()
    {
        TestFrame w;
        QVERIFY(w.OpenProjectFile(path()));
        selectKind(w, kArea);
        w.TakeoffPage()->rgProposed()->SetItemIndex(1);
        TdmDirt& d = *w.dmDirt;
        d.tblPoly.setShowBoth(false);
        bool bothWhileOpen = false;
        // The starting value makes the test fail with a readable message if the dialog never
        // opens, since only the timer's code replaces it.
        QStringList unnamed{QStringLiteral("not shown")};
        const TQMVCustomBoundsArray* set = nullptr;
        // Queued before the item is chosen, because the dialog is modal and choose does not return
        // until it closes. The timer fires inside the dialog's own event loop, takes its readings
        // while the dialog exists, and rejects it so that the test can go on.
        QTimer::singleShot(0, [&] {
            auto* f = qobject_cast<Tdlg_Contain*>(QApplication::activeModalWidget());
            if (f) {
                DialogShot(f, QStringLiteral("containment-from-frame"));
                unnamed = unnamedControls(f);
                bothWhileOpen = d.tblPoly.ShowBoth();
                set = f->FContainArray;
                f->reject();
            }
        });
        QVERIFY(choose(w, w.Menus().mnuCheckingContainment));
        QVERIFY(bothWhileOpen);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
        // Only the address is compared, as the dialog has closed by now. The cast gives both sides
        // the same pointer type, which QCOMPARE needs.
        QCOMPARE(set, static_cast<const TQMVCustomBoundsArray*>(&d.aaProposed));
        QVERIFY(!d.tblPoly.ShowBoth());
    }

private:
    QString path() const { return dir.filePath(QStringLiteral("checks.ewd")); }
    // Removes the folder and the saved projects when the test object is destroyed.
    QTemporaryDir dir;
    gv::FakeUserInterface ui;
};

// Supplies main with a QApplication, which the widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestFrmEarthChecking)
#include "tst_frmEarth_Checking.moc"
