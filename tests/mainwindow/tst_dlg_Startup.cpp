/*
 * Exercises the startup dialog at two levels. Some tests build TdlgStartup directly and read its
 * buttons, texts and heights; the others run it through TQMVStartupDlg, where a callback set up
 * before Execute acts on the open form and the flags are read after it closes. A list of two
 * recent projects is filled once and shared, so index 0 stands for last.ewd and index 1 for
 * older.ewd.
 */
#include "mainwindow/dlg_Startup.h"
#include "AccessibleWalk.h"

#include "dialogs/DialogTest.h"
#include "mainwindow/MRUList.h"
#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>



class TestDlgStartup : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    gv::FakeUserInterface ui_;
    TMRUFileList list_;

    // Must run before Execute in tests that expect the form to open. withoutAListTheUserIsTold
    // leaves it out so that the component has no list.
    void setUp(TQMVStartupDlg& d)
    {
        UseTestSettings(d, dir_, QStringLiteral("Startup Dialog"));
        d.MRUFileList = &list_;
    }

private slots:
    void initTestCase()
    {
        gv::setUserInterface(&ui_);
        list_.AutoSave = false;
        // Inserting at 0 pushes earlier entries down, so older.ewd ends up at index 1 and last.ewd
        // at index 0.
        list_.InsertItem(0, QStringLiteral("/p/older.ewd"));
        list_.InsertItem(0, QStringLiteral("/p/last.ewd"));
    }
    // The fake is a member of this object, so the global pointer is cleared before the object goes
    // away.
    void cleanupTestCase() { gv::setUserInterface(nullptr); }

    void emptyListOffersNeitherLastNorList()
    {
        TMRUFileList empty;
        empty.AutoSave = false;
        TdlgStartup form;
        form.SetMRUFileList(&empty);
        form.SetLastProject(0);
        QVERIFY(form.FillProjects());
        QVERIFY(form.LastButton()->isHidden());
        QVERIFY(form.ListButton()->isHidden());
        // The index 0 set above points at nothing in an empty list, and filling turns it into -1,
        // the value for no project.
        QCOMPARE(form.LastProject(), -1);
    }

    void lastProjectIsOfferedByName()
    {
        TdlgStartup form;
        form.SetMRUFileList(&list_);
        form.SetLastProject(0);
        form.FillProjects();
        QVERIFY(!form.LastButton()->isHidden());
        QVERIFY(!form.ListButton()->isHidden());
        QCOMPARE(form.LastButton()->text(), QStringLiteral("Open last.ewd"));
        form.ChooseProject(1);
        QCOMPARE(form.LastButton()->text(), QStringLiteral("Open older.ewd"));
        QCOMPARE(form.LastProject(), 1);
        QVERIFY(form.ProjectList()->isHidden());
        // A screen reader finds every choice by its name.
        const QStringList unnamed = unnamedControls(&form);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
    }

    void onScreenAddsTheDrawingButtonAndHeight()
    {
        TdlgStartup form;
        QVERIFY(form.OnScreen());
        const int h = form.minimumHeight();
        form.SetOnScreen(false);
        QVERIFY(!form.OnScreen());
        // Without the drawing button the form loses that button's minimum height plus 8: a 30 high
        // button would take 38 off h.
        QCOMPARE(form.minimumHeight(), h - form.btnOK->minimumHeight() - 8);
        QCOMPARE(form.height(), form.minimumHeight()); // no empty space below the buttons
        form.SetOnScreen(true);
        QCOMPARE(form.minimumHeight(), h);
        QCOMPARE(form.height(), h);
    }

    // Each button: the flag it sets, through the component.
    void buttonsSetTheirResult_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("last");
        QTest::addColumn<bool>("project");
        QTest::addColumn<bool>("drawing");
        QTest::newRow("open last") << "btnLast" << true << true << false << false;
        QTest::newRow("open project") << "btnProject" << true << false << true << false;
        QTest::newRow("drawings") << "btnOK" << true << false << false << true;
        // Choosing a new project is the false result of Execute, with all three flags left false.
        QTest::newRow("new project") << "btnCancel" << false << false << false << false;
    }
    void buttonsSetTheirResult()
    {
        QFETCH(QString, button);
        QFETCH(bool, ok);
        TQMVStartupDlg d;
        setUp(d);
        d.LastProject = 0;
        // The callback has to be in place before Execute, which does not return until the form is
        // closed.
        whenShown<TdlgStartup>([button](TdlgStartup* f) {
            DialogShot(f, QStringLiteral("startup"));
            // The box is ticked in all four rows, so the last check can tell an accepted tick
            // (ShowAgain false) from a dropped one (ShowAgain still true).
            f->DoNotShowBox()->setChecked(true);
            QTest::mouseClick(f->findChild<QPushButton*>(button), Qt::LeftButton);
        });
        QCOMPARE(d.Execute(), ok);
        QTEST(d.OpenLast(), "last");
        QTEST(d.OpenProject(), "project");
        QTEST(d.OpenDrawing(), "drawing");
        // "New Project" takes nothing back, not even the ticked box.
        QCOMPARE(d.ShowAgain, !ok);
    }

    void enterChoosesNewProjectAndKeepsTheChoice()
    {
        TQMVStartupDlg d;
        setUp(d);
        d.LastProject = 0;
        whenShown<TdlgStartup>([](TdlgStartup* f) {
            f->ChooseProject(1);
            f->btnCancel->setFocus();
            QTest::keyClick(f, Qt::Key_Return);
        });
        QVERIFY(!d.Execute());
        // Project 1 was chosen in the form, but Execute returned false, so the component keeps the
        // 0 it was given.
        QCOMPARE(d.LastProject, 0);
    }

    void listChoiceComesBackWithOK()
    {
        TQMVStartupDlg d;
        setUp(d);
        d.OnScreen = false;
        d.Caption = QStringLiteral("Gravelon");
        whenShown<TdlgStartup>([](TdlgStartup* f) {
            QVERIFY(f->btnOK->isHidden());
            DialogShot(f, QStringLiteral("startup-digitizing"));
            QCOMPARE(f->windowTitle(), QStringLiteral("Gravelon"));
            // With no last project the button starts hidden; choosing entry 1 gives it a project
            // to open, and the click then carries index 1 back.
            QVERIFY(f->LastButton()->isHidden()); // LastProject -1
            f->ChooseProject(1);
            QTest::mouseClick(f->LastButton(), Qt::LeftButton);
        });
        QVERIFY(d.Execute());
        QVERIFY(d.OpenLast());
        QCOMPARE(d.LastProject, 1);
    }

    void withoutAListTheUserIsTold()
    {
        TQMVStartupDlg d;
        // The fake is shared by all tests of this class, so earlier boxes are dropped before
        // counting.
        ui_.boxes.clear();
        QVERIFY(!d.Execute());
        QCOMPARE(ui_.boxes.size(), std::size_t{1});
        QCOMPARE(ui_.boxes[0].text, std::string("MRU File List not assigned."));
    }
};

QTEST_MAIN(TestDlgStartup)
#include "tst_dlg_Startup.moc"
