/*
 * Runs the region containment dialog over a project built in memory and checks its grid, the style
 * rows behind that grid and the state in which the table is left. One test goes through the modal
 * exec() with a callback that presses OK. The other asks the static ContainmentRows directly and
 * then calls Prepare() on a form that is not shown. Both forms get their settings from the same
 * temporary directory.
 */
#include "dialogs/dlgContain.h"

#include "dialogs/DialogProject.h"
#include "dialogs/DialogTest.h"

#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

class TestDlgContain : public QObject {
    Q_OBJECT

    static const QTemporaryDir& dir()
    {
        // Created on first use and kept until the process ends, so both forms are given the same
        // directory.
        static QTemporaryDir d;
        return d;
    }

    static QString cell(const Tdlg_Contain& f, int row, int col)
    {
        // QTableWidget returns null for a cell that was given no item. It is read as empty text,
        // so a missing cell fails the comparison instead of crashing the test.
        const QTableWidgetItem* item = f.Grid()->item(row, col);
        return item ? item->text() : QString();
    }

private slots:
    void listsEachRegionWithItsParent()
    {
        DialogProject p;
        p.AddRegion({rt_IncludeExclude, true, DialogProject::Square(0, 0, 1000), 0.5, 0x0000FF, 2, 1, 7});
        p.AddRegion({rt_IncludeExclude, false, DialogProject::Square(100, 100, 200), 0.5, 0x00FF00, 1, 0, 9});
        p.doc.LoadRegions();
        // Read before the dialog runs, to be compared with the cursor position after it has
        // closed.
        const std::int32_t keep = p.doc.tblRegion.fieldByName("Region_No").asInteger();

        Tdlg_Contain form;
        UseTestSettings(form, dir());
        form.FContainArray = &p.doc.baProject;
        form.FContainTable = &p.doc.tblRegion;
        form.FRegionDisplay = true;
        // Has to be set up before exec(), which blocks until the click on OK closes the form.
        whenShown<Tdlg_Contain>([](Tdlg_Contain* f) {
            DialogShot(f, QStringLiteral("containment"));
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        QCOMPARE(form.exec(), int(mrOk));
        QCOMPARE(form.windowTitle(), QStringLiteral("Region Containment"));
        // Two heading rows and one row for each of the two regions, so Rows()[0] belongs to grid
        // row 2.
        QCOMPARE(form.Grid()->rowCount(), 4);
        QCOMPARE(cell(form, 0, 4), QStringLiteral("Contained by Region"));
        QCOMPARE(cell(form, 1, 2), QStringLiteral("Style"));
        QCOMPARE(cell(form, 2, 0), QStringLiteral("1"));
        QCOMPARE(cell(form, 2, 4), QStringLiteral("Not Contained"));
        QCOMPARE(cell(form, 3, 3), QStringLiteral("1"));
        QCOMPARE(cell(form, 3, 4), QStringLiteral("Region 1"));
        // Styles from the records; the excluding region as an outline.
        const auto& rows = form.Rows();
        QVERIFY(rows[0].Found && rows[1].Found);
        QCOMPARE(rows[0].FillStyle, 7);
        QCOMPARE(rows[0].Color, TColor(0x0000FF));
        // The record was added with 9 as its last value, but the region is not included, so 1 is
        // expected.
        QCOMPARE(rows[1].FillStyle, 1);
        QCOMPARE(rows[1].LineWidth, 1);
        // The table's cursor and filter are as they were.
        QCOMPARE(p.doc.tblRegion.fieldByName("Region_No").asInteger(), keep);
        QVERIFY(p.doc.tblRegion.filtered());
    }

    void areasWithoutParentsAreNotContained()
    {
        DialogProject p;
        p.AddArea({true, {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}}});
        // The closing true makes this area the negative one, whose row is expected with fill style
        // 1 below.
        p.AddArea({true, {{50, 50, 1}, {60, 50, 1}, {60, 60, 1}}, {}, {}, 0, at_Surface, true});
        p.doc.LoadAreas();
        const auto rows = Tdlg_Contain::ContainmentRows(p.doc.aaProposed, &p.doc.tblPoly, false);
        QCOMPARE(rows.size(), std::size_t{2}); // the set's own outer polygon is no member to list
        for (const auto& r : rows)
            QCOMPARE(r.ParentNo, -1);
        QCOMPARE(rows[1].FillStyle, 1); // negative: outline
        Tdlg_Contain form;
        UseTestSettings(form, dir());
        form.FContainArray = &p.doc.aaProposed;
        form.FRegionDisplay = false;
        // Sets the caption and fills the grid without exec(), so no callback is needed here.
        form.Prepare();
        QCOMPARE(form.windowTitle(), QStringLiteral("Area Containment"));
        QCOMPARE(cell(form, 3, 4), QStringLiteral("Not Contained"));
        QVERIFY(!form.Rows()[0].Found); // no table given: no style
    }
};

QTEST_MAIN(TestDlgContain)
#include "tst_dlgContain.moc"
