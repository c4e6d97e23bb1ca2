/*
 * Drives the picture report dialogs against a small synthetic grid and a print form, then checks
 * what reached the form. The tests that print lay out the form for a test printer first, hand grid
 * and form to the dialog, show it, click btnPrint and read form.Picture(). OnShowReport is
 * replaced there, so the test itself receives the finished report. Settings go to an INI file in a
 * temporary folder, so tests share no stored choices. The sizing and takeoff tests need neither
 * grid nor form.
 */
#include "reports/dlg_PictureReports.h"

#include "drawing/qmv_plot3d.h"
#include "geometry/QMVGridArray.h"

#include "PrinterFixture.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// cols x rows nodes, all inside; existing ground 100, proposed rising to 103
// along the columns.
std::unique_ptr<TQMVGridArray> Grid(int cols, int rows)
{
    // Needs at least two columns, because the slope below divides by cols - 1.
    auto g = std::make_unique<TQMVGridArray>();
    g->setNumCols(cols);
    g->setNumRows(rows);
    g->setGridFactor(1.0);
    g->AllocateViewArray();
    g->OnInCalculation = [](const TXYPoint&, bool& isOut, void*) { isOut = false; };
    g->InitializeArray();
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            g->setPoint(c, r, 0, 0, 100.0, false, false);
            // The slope reaches its full rise at the last column: with 11 columns, column 5 gets
            // 100 + 3 * 5 / 10 = 101.5 and column 10 gets 103.
            g->setPoint(c, r, 0, 0, 100.0 + 3.0 * c / (cols - 1), true, false);
        }
    // The range is stated by hand and has to agree with the heights above: 100 at the lowest, 103
    // at the highest, and 3 between the two surfaces at the last column. Change the slope and
    // these must change with it.
    g->setMinimumElevation(100);
    g->setMaximumElevation(103);
    g->setMaximumDelta(3);
    return g;
}

// The dialog on its settings file and section, with the grid and the form.
void prepare(Tdlg_Plot3DRpt_Base& dlg, Tfrm3D_Rpt& form, TQMVGridArray* grid, const QString& ini, const char* section)
{
    dlg.SetINIFile(ini);
    dlg.SetINISection(QString::fromLatin1(section));
    dlg.setGrid(grid);
    dlg.SetPrintForm(&form);
}

// With GRAVELON_SHOT_DIR set (scripts/dialog-screenshots.sh), the dialog as
// the test leaves it, for looking at by eye.
void shot(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("GRAVELON_SHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// QtTest runs each private slot as a test, except those ending in _data, which it calls beforehand
// to collect the rows for the slot of the same name.
class tst_dlg_PictureReports : public QObject {
    Q_OBJECT

private slots:
    void theDialogFitsTheScreen_data()
    {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QSize>("size");
        // A picture that fits is not scaled. The expected size is the picture plus a fixed margin,
        // in portrait 146 across and 18 down: 400 + 146 = 546 and 500 + 18 = 518.
        QTest::newRow("small picture, portrait") << QSizeF(400, 500) << QSize(1920, 1200) << false << QSize(546, 518);
        // In landscape the margin is 16 across and 108 down: 500 + 16 = 516 and 400 + 108 = 508.
        // The large rows below are portrait, so their scaled width gets 146 again: 800 * 0.7116 +
        // 146 = 715.28, rounded to 715.
        QTest::newRow("small picture, landscape") << QSizeF(500, 400) << QSize(1920, 1200) << true << QSize(516, 508);
        // 95 % of a small screen: the height decides, (729.6 - 18) / 1000.
        QTest::newRow("large on 1024 x 768") << QSizeF(800, 1000) << QSize(1024, 768) << false << QSize(715, 730);
        // 75 % of a large one: (900 - 18) / 1000.
        QTest::newRow("large on 1920 x 1200") << QSizeF(800, 1000) << QSize(1920, 1200) << false << QSize(852, 900);
    }

    void theDialogFitsTheScreen()
    {
        QFETCH(QSizeF, picture);
        QFETCH(QSize, screen);
        QFETCH(bool, landscape);
        QFETCH(QSize, size);
        QCOMPARE(PreviewDialogSize(picture, screen, landscape), size);
    }

    void previewPrintsWhatThePreviewShows()
    {
        const auto grid = Grid(41, 21);
        Tfrm3D_Rpt form;
        form.ApplyPrinterSettings(TestPrinter(false));
        form.AlignImages();
        Tdlg_Plot3DReport dlg;
        QTemporaryDir dir;
        prepare(dlg, form, grid.get(), dir.filePath(QStringLiteral("g.ini")), "3D Report");
        // Display 2 is what the "Cut and Fill" caption checked after printing belongs to.
        dlg.SetDisplay(2);
        gv::report::Report* shown = nullptr;
        // Keeps the address of the report handed over, so that it can be compared with the form's
        // own QuickRep1.
        dlg.OnShowReport = [&](gv::report::Report& r) { shown = &r; };
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // A grid twice as wide as deep sits a quarter of the preview lower.
        const TQMVPlot3D& plot = *dlg.Plot3DPreview;
        // 20 / 82 is (41 - 21) / (2 * 41), taken from the grid's columns and rows. Change the grid
        // size and this fraction must follow.
        QCOMPARE(plot.Centre().y(), plot.height() / 2 + int(std::nearbyint(20.0 / 82.0 * plot.height())));
        // One more than the 41 columns of the grid.
        QCOMPARE(plot.GridCols(), 42);
        shot(dlg, QStringLiteral("dlg_Plot3DReport"));
        // "Z %" held up speeds up by tens (101 to 110 by ones, to 200 by
        // tens, then 300) and exaggerates the preview by its value; a pause
        // puts the step back.
        dlg.neZMag->setValue(100);
        // Twenty presses are enough to reach 300: ten by ones, nine by tens and one by a hundred.
        // The other forty show that the value stays there.
        for (int i = 0; i < 60; ++i)
            QTest::keyClick(dlg.neZMag, Qt::Key_Up);
        QCOMPARE(dlg.neZMag->value(), 300);
        QCOMPARE(plot.ScaleFactZ(), 0.03);
        QCOMPARE(dlg.neZMag->timer(), dlg.timZ);
        // The step goes back only when the timer fires, so this keeps the event loop running and
        // retries until it does or the wait runs out.
        QTRY_COMPARE(dlg.neZMag->singleStep(), 1);
        dlg.btnPrint->click();
        QCOMPARE(shown, &form.QuickRep1);
        // The same 0.03 that the preview showed for 300, now in the printed picture.
        QCOMPARE(form.Picture().View.scaleZ, 0.03);
        QCOMPARE(dlg.result(), int(mrOk));
        QCOMPARE(form.PlotCaption(), QStringLiteral("Cut and Fill"));
        // The 3.0 matches the maximum delta that Grid sets.
        QCOMPARE(form.MinElevation(), QStringLiteral("3.0 (Max Cut)"));
        // From here on the expected values are read from the live preview and not written as
        // numbers, so the check holds for whatever size the window system gave the dialog.
        QCOMPARE(form.Picture().Matrix, plot.GridMat());
        QCOMPARE(form.Picture().View.centre, QPointF(plot.Centre()));
        QCOMPARE(form.Picture().View.magnification, plot.Magnification());
        QCOMPARE(form.Picture().Preview, QSizeF(plot.size()));
    }

    void thePlanMapsElevationsChoiceIsKept()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("g.ini"));
        const auto grid = Grid(11, 11);
        Tfrm3D_Rpt form;
        form.ApplyPrinterSettings(TestPrinter(true));
        form.AlignImages();
        // Both values are tried because one of them may equal the dialog's default; the other can
        // then come only from the file. The second pass also has to overwrite what the first one
        // stored.
        for (const bool elevations : {false, true}) {
            {
                Tdlg_RptPlanCF dlg;
                dlg.SetINIFile(ini);
                dlg.SetINISection(QStringLiteral("Plan Cut/Fill"));
                dlg.setGrid(grid.get());
                dlg.SetPrintForm(&form);
                // The figures agree with each other: 100.30 - 100.00 = 0.30.
                dlg.setLabels({{2, 2, 0.0, QStringLiteral("B2"), QStringLiteral("F0.30"), QStringLiteral("100.30"),
                                QStringLiteral("100.00")}});
                dlg.show();
                QVERIFY(QTest::qWaitForWindowExposed(&dlg));
                dlg.setPrintElevations(elevations);
                shot(dlg, QStringLiteral("dlg_RptPlanCF"));
                // Leaves by Cancel on purpose: the choice has to be stored even when nothing is
                // printed. The block then ends, so this dialog is gone before the next one reads
                // the file.
                dlg.btnCancel->click();
            }
            // Gets the same file and section but no grid, form or labels, as only the stored
            // choice is looked at.
            Tdlg_RptPlanCF again;
            again.SetINIFile(ini);
            again.SetINISection(QStringLiteral("Plan Cut/Fill"));
            again.show();
            QVERIFY(QTest::qWaitForWindowExposed(&again));
            QCOMPARE(again.PrintElevations(), elevations);
            again.btnCancel->click();
        }
    }

    void thePlanMapPrintsTheContoursAsChosen_data()
    {
        QTest::addColumn<int>("display");
        QTest::addColumn<bool>("contours");
        QTest::newRow("existing with contours") << 0 << true;
        QTest::newRow("proposed without") << 1 << false;
        QTest::newRow("cut/fill") << 2 << true;
    }
    void thePlanMapPrintsTheContoursAsChosen()
    {
        QFETCH(int, display);
        QFETCH(bool, contours);
        const auto grid = Grid(11, 11);
        Tfrm3D_Rpt form;
        form.ApplyPrinterSettings(TestPrinter(true));
        form.AlignImages();
        Tdlg_RptPlanCF dlg;
        QTemporaryDir dir;
        prepare(dlg, form, grid.get(), dir.filePath(QStringLiteral("g.ini")), "Plan Cut/Fill");
        // Each object list tells the choice it was made for.
        dlg.ObjectsFor = [](int d, bool c) {
            // The choice is coded in the node's coordinates: display 2 with contours gives the
            // point (2, 1), display 1 without gives (1, 0). The printed outline thus shows which
            // arguments the dialog passed.
            return std::vector<TPlanOutline>{{Qt::black, {QPointF(d, c ? 1 : 0)}, TPlanShape::Line}};
        };
        dlg.SetDisplay(display);
        dlg.cbContours->setChecked(contours);
        dlg.OnShowReport = [](gv::report::Report&) {};
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.btnPrint->click();
        // QCOMPARE leaves the test when it fails, so the element below is read only if it exists.
        QCOMPARE(form.Picture().Outlines.size(), std::size_t(1));
        QCOMPARE(form.Picture().Outlines[0].Nodes[0], QPointF(display, contours ? 1 : 0));
    }

    void takeoffChoices()
    {
        TdlgPrtTakeoff dlg;
        TTakeoffChoices c = dlg.Choices();
        QVERIFY(c.Grid && c.ProjectBoundaries && !c.TopsoilStrip && !c.ExContours && !c.ElTrenches);
        dlg.SetAll(true);
        // c is a copy of the boxes' state, so it has to be fetched again after each change.
        c = dlg.Choices();
        QVERIFY(c.TopsoilRespread && c.ExBorings && c.PrDesignLines && c.ElAreas);
        dlg.SetAll(false);
        // Starting from all boxes off, the Pr choices must come on while the Grid, Ex and El ones
        // checked below stay off.
        dlg.Toggle(1); // the proposed boxes only
        c = dlg.Choices();
        QVERIFY(c.PrContours && c.PrPoints && c.PrAreas && c.PrTrenches && c.PrDesignLines);
        QVERIFY(!c.Grid && !c.ExContours && !c.ElContours);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        shot(dlg, QStringLiteral("dlgPrtTakeoff"));
    }
};

QTEST_MAIN(tst_dlg_PictureReports)
#include "tst_dlg_PictureReports.moc"
