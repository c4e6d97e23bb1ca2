// The calculated pages of the window: the grid data table, the cross
// sections and the 3-D view with its colour schemes.

#include "TestFrame.h"
#include "mainwindow/CrossSectionsPage.h"
#include "mainwindow/GridDataPage.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/PanelSplitter.h"
#include "mainwindow/SoilAnalysisPage.h"
#include "mainwindow/View3DPage.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "dialogs/def_values_dirt.h"
#include "dialogs/dlg_3dColor.h"
#include "document/CalcRunner.h"
#include "drawing/QMVBoringDrawEngine.h"
#include "geometry/QMVViewArray.h"
#include "platform/core/Fakes.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/PaintBox.h"
#include "platform/ui/UiServices.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <utility>
#include <vector>

namespace {

// A window holding a calculated fixture project.
void openCalculated(TestFrame& w, const char* name)
{
    openProject(w, fixture(name));
    headless::CalculateGrid(*w.dmDirt);
    w.setGridCalculated(true);
}

// How many different colours a picture holds: one means nothing was drawn.
int colourCount(const QImage& image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

QImage pictureOf(gv::PaintBox* box)
{
    box->resize(500, 200);
    return box->grab().toImage();
}

// The window shown, a project opened and calculated, and a task page
// chosen with the mouse.
void showPage(TestFrame& w, const char* project, TTaskPage page)
{
    openCalculated(w, project);
    w.offerEveryPage();
    w.resize(1100, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.rgTask()->Buttons().value(page), Qt::LeftButton);
    QCOMPARE(int(w.CurrentPage()), int(page));
}

// Types a text into a spin edit as a user does: all of it replaced, then Return.
void typeInto(QAbstractSpinBox* box, const QString& text)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The texts of a grid's column, as the grid shows them.
QStringList columnTexts(const QAbstractItemView* grid, const QString& title)
{
    const QAbstractItemModel* m = grid->model();
    int column = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == title)
            column = c;
    QStringList texts;
    for (int r = 0; column >= 0 && r < m->rowCount(); ++r)
        texts << m->data(m->index(r, column)).toString();
    return texts;
}

} // namespace

class TestFrmEarthPages : public QObject {
    Q_OBJECT
private slots:
    void init() { gv::setUserInterface(&ui); }
    void cleanup() { gv::setUserInterface(nullptr); }

    void gridDataModelHoldsEverySquare()
    {
        TestFrame w;
        openCalculated(w, "topsoil_trench.ewd");
        w.GridDataPage()->rgStake_CutFill()->SetItemIndex(0); // the project shows stakes
        w.rgTask()->SetItemIndex(tpGridData);
        const std::size_t squares = w.dmDirt->tblSquare.recordCount();
        QVERIFY(squares > 0);
        QAbstractItemModel* model = w.GridDataPage()->gridSquare()->model();
        QVERIFY(model);
        QCOMPARE(std::size_t(model->rowCount()), squares);
        QVERIFY(!w.GridDataPage()->gridSquare()->isHidden());

        QVERIFY(w.GridDataPage()->rgShowOB()->isHidden());
        QCOMPARE(w.dmDirt->HeaderInfo()->GridTabView, 1);

        // "Stake" shows the nodes instead, with their out-of-bounds button,
        // and the project keeps the choice.
        w.dmDirt->ResetChanged();
        w.GridDataPage()->rgStake_CutFill()->SetItemIndex(1);
        QVERIFY(w.GridDataPage()->gridSquare()->isHidden());
        QVERIFY(!w.GridDataPage()->rgShowOB()->isHidden());
        QCOMPARE(w.dmDirt->HeaderInfo()->GridTabView, 0);
        QVERIFY(w.dmDirt->HeaderChanged());
        QCOMPARE(std::size_t(w.GridDataPage()->gridGrid()->model()->rowCount()), w.dmDirt->tblGrid.recordCount());
        // Showing the window restores the saved choices, so it comes last.
        shot(w, tpGridData, QStringLiteral("grid-data"));
    }

    void gridDataViewFollowsCalculationAndShowOB_data()
    {
        QTest::addColumn<bool>("calculated");
        QTest::addColumn<bool>("cutFill");
        QTest::addColumn<bool>("obDown");
        QTest::addColumn<int>("rows"); // nodes or squares the page shows; -1 when no grid shows
        QTest::newRow("stakes, O.B. down") << true << false << true << 144;
        QTest::newRow("stakes, O.B. up") << true << false << false << 100;
        QTest::newRow("not calculated, O.B. down") << false << false << true << -1;
        QTest::newRow("not calculated, O.B. up") << false << false << false << -1;
        QTest::newRow("cut/fill") << true << true << false << 144;
        QTest::newRow("cut/fill, not calculated") << false << true << true << -1;
    }

    void gridDataViewFollowsCalculationAndShowOB()
    {
        QFETCH(bool, calculated);
        QFETCH(bool, cutFill);
        QFETCH(bool, obDown);
        QFETCH(int, rows);
        TestFrame w;
        if (calculated)
            openCalculated(w, "topsoil_trench.ewd");
        else
            openProject(w, fixture("topsoil_trench.ewd"));
        TGridDataPage* page = w.GridDataPage();
        {
            // Only the view's own update may act on the choices.
            const QSignalBlocker quiet(page);
            page->rgStake_CutFill()->SetItemIndex(cutFill ? 0 : 1);
            page->setShowOB(obDown);
        }
        const bool wasShowOB = w.dmDirt->GridShowOB();
        const double cut = w.dmDirt->GridTotalSubCut(), fill = w.dmDirt->GridTotalSubFill();
        for (gv::Dataset* t : {static_cast<gv::Dataset*>(&w.dmDirt->tblGrid), static_cast<gv::Dataset*>(&w.dmDirt->tblSquare)})
            if (t->active())
                t->last();

        w.ShowGridDataView();

        QCOMPARE(page->gridGrid()->isHidden(), cutFill || !calculated);
        QCOMPARE(page->gridSquare()->isHidden(), !cutFill || !calculated);
        QCOMPARE(page->rgShowOB()->isHidden(), cutFill);
        QCOMPARE(w.dmDirt->GridShowOB(), cutFill ? wasShowOB : obDown);
        // The filter is the node table's alone: the totals stay.
        QCOMPARE(w.dmDirt->GridTotalSubCut(), cut);
        QCOMPARE(w.dmDirt->GridTotalSubFill(), fill);
        if (!calculated)
            return;
        gv::DBGrid* grid = cutFill ? page->gridSquare() : page->gridGrid();
        gv::Dataset* shown = cutFill ? static_cast<gv::Dataset*>(&w.dmDirt->tblSquare)
                                     : static_cast<gv::Dataset*>(&w.dmDirt->tblGrid);
        QCOMPARE(grid->model()->rowCount(), rows);
        QCOMPARE(page->navGrid()->dataSet(), shown);
        QVERIFY(shown->bof());
    }

    void crossSectionIsDrawnForTheChosenCell_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("middle") << 3 << 2;
        QTest::newRow("beyond the grid") << 9999 << 9999;
    }

    void crossSectionIsDrawnForTheChosenCell()
    {
        QFETCH(int, col);
        QFETCH(int, row);
        TestFrame w;
        openCalculated(w, "topsoil_trench.ewd");
        w.rgTask()->SetItemIndex(tpCrossSections);
        TCrossSectionsPage* page = w.CrossSectionsPage();
        page->setCell(col, row);
        const THeaderInfo& h = *w.dmDirt->HeaderInfo();
        // The spin edits keep the cell inside the grid.
        QCOMPARE(w.XSectionEngine()->Col(), std::min(col, h.NumCols));
        QCOMPARE(w.XSectionEngine()->Row(), std::min(row, h.NumRows));
        QCOMPARE(page->locationText(), w.XSectionEngine()->MakeLocation(page->column(), page->row()));
        QVERIFY(colourCount(pictureOf(page->pbXSectionHoriz())) > 2);
        QVERIFY(colourCount(pictureOf(page->pbXSectionVert())) > 2);
        if (col == 3)
            shot(w, tpCrossSections, QStringLiteral("cross-sections"));
    }

    void boringsTakeTheStripBoxAway()
    {
        TestFrame w;
        openCalculated(w, "topsoil_trench.ewd");
        QCheckBox* strip = w.CrossSectionsPage()->cbXSectionStrip();
        strip->setChecked(true);
        w.rgTask()->SetItemIndex(tpCrossSections);
        QVERIFY(strip->isEnabled());
        QVERIFY(w.XSectionEngine()->AfterStrip());
        w.dmDirt->tblBorings.append();
        w.dmDirt->tblBorings.post();
        w.UpdateCrossSection();
        QVERIFY(!strip->isEnabled());
        QVERIFY(!strip->isChecked());
        QVERIFY(!w.XSectionEngine()->AfterStrip());
    }

    // The Column and Row boxes name the grid lines as the locator names its
    // squares, take a name typed in, and follow a click on the locator; the
    // profiles are drawn in the style defaults' colours.
    void crossSectionBoxesNameTheGridLines()
    {
        TestFrame w;
        w.QMVDefaultValues_Dirt1().ExistingLineColor = 0x00C0FF; // orange
        w.QMVDefaultValues_Dirt1().ProposedLineColor = 0xC000C0; // purple
        showPage(w, "topsoil_trench.ewd", tpCrossSections);
        TCrossSectionsPage* page = w.CrossSectionsPage();
        QSpinBox* col = page->seXSectionCol();
        QSpinBox* row = page->seXSectionRow();
        QCOMPARE(col->text(), QStringLiteral("A"));
        QCOMPARE(row->text(), QStringLiteral("1"));
        QCOMPARE(page->locationText(), QStringLiteral("A1"));
        QCOMPARE(w.focusWidget(), col); // the window's focus, active or not

        QTest::keyClick(col, Qt::Key_Up);
        QCOMPARE(col->text(), QStringLiteral("B"));
        QCOMPARE(w.XSectionEngine()->Col(), 1);
        QCOMPARE(page->locationText(), QStringLiteral("B1"));

        typeInto(row, QStringLiteral("3"));
        QCOMPARE(row->value(), 2);
        QCOMPARE(page->locationText(), QStringLiteral("B3"));
        typeInto(col, QStringLiteral("d"));
        QCOMPARE(col->value(), 3);
        QCOMPARE(col->text(), QStringLiteral("D"));
        QCOMPARE(page->locationText(), QStringLiteral("D3"));
        // A name the grid has not keeps the line chosen.
        typeInto(col, QStringLiteral("ZZ"));
        QCOMPARE(col->value(), 3);

        // A click on the locator near column line 1 and row line 4.
        gv::PaintBox* locator = page->pbXSectionControl();
        QTRY_VERIFY(w.XSectionEngine()->LocatorGridSize() > 0);
        const double size = w.XSectionEngine()->LocatorGridSize();
        const QPoint origin = w.XSectionEngine()->LocatorOrigin();
        QTest::mouseClick(locator, Qt::LeftButton, {}, origin + QPoint(int(1.2 * size), int(3.9 * size)));
        QCOMPARE(col->text(), QStringLiteral("B"));
        QCOMPARE(row->text(), QStringLiteral("5"));
        QCOMPARE(page->locationText(), QStringLiteral("B5"));

        const QImage section = page->pbXSectionHoriz()->grab().toImage();
        int orange = 0, purple = 0;
        for (int y = 0; y < section.height(); ++y)
            for (int x = 0; x < section.width(); ++x) {
                orange += section.pixel(x, y) == qRgb(255, 192, 0);
                purple += section.pixel(x, y) == qRgb(192, 0, 192);
            }
        QVERIFY2(orange > 20 && purple > 20, qPrintable(QStringLiteral("%1 %2").arg(orange).arg(purple)));
        QVERIFY(ui.exceptions.empty());
        shot(w, tpCrossSections, QStringLiteral("cross-section-names"));
    }

    // The square grid's stake columns carry their captions and its footer
    // the grid's totals of the six volume columns, with and without borings.
    void gridDataFooterShowsTheTotals_data()
    {
        QTest::addColumn<QString>("project");
        QTest::newRow("no borings") << QStringLiteral("topsoil_trench.ewd");
        QTest::newRow("borings") << QStringLiteral("report_totals.ewd");
    }
    void gridDataFooterShowsTheTotals()
    {
        QFETCH(QString, project);
        TestFrame w;
        showPage(w, project.toLatin1().constData(), tpGridData);
        TGridDataPage* page = w.GridDataPage();
        // The grid shown takes the focus with the page.
        QCOMPARE(w.focusWidget(), page->cutFill() ? page->gridSquare() : page->gridGrid());
        QTest::mouseClick(page->rgStake_CutFill()->Buttons().value(0), Qt::LeftButton); // "Cut/Fill"
        gv::DBGrid* grid = page->gridSquare();
        QVERIFY(!grid->isHidden());
        QStringList titles;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        for (const char* corner : {"NW", "NE", "SE", "SW"})
            QVERIFY2(titles.contains(QStringLiteral("Stake\n") + QLatin1String(corner)), qPrintable(titles.join('|')));
        QVERIFY(grid->isFooterVisible());
        const TdmDirt_Base& d = *w.dmDirt;
        const int decimals = w.NumberDecimals_V();
        const std::pair<const char*, double> totals[] = {
            {"Vol_Cut", d.GridTotalCut()},         {"Vol_Fill", d.GridTotalFill()},
            {"Topsoil_Strip", d.GridTotalStrip()}, {"Topsoil_Respread", d.GridTotalRespread()},
            {"Vol_Cut_2", d.GridTotalSubCut()},    {"Vol_Fill_2", d.GridTotalSubFill()}};
        QVERIFY(d.GridTotalCut() + d.GridTotalFill() > 0);
        for (const auto& [field, total] : totals)
            QTRY_COMPARE(grid->footerText(field), QString::number(total, 'f', decimals));
        // Another number of volume decimals from the Options menu.
        TMainMenus::valueItem(w.Menus().mnuOptDecimalsVolume, 2)->trigger();
        QCOMPARE(grid->footerText("Vol_Cut"), QString::number(d.GridTotalCut(), 'f', 2));
        QVERIFY(ui.exceptions.empty());
        shot(w, tpGridData, QStringLiteral("grid-data-footer-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
    }

    // "Before Strip" and "After Strip" show the stakes of the shown grid
    // worked out before and after the topsoil strip.
    void stakesFollowTheStripChoice()
    {
        TestFrame w;
        showPage(w, "topsoil_trench.ewd", tpGridData);
        TGridDataPage* page = w.GridDataPage();
        QTest::mouseClick(page->rgStake_CutFill()->Buttons().value(1), Qt::LeftButton); // "Stake"
        QVERIFY(!page->gridGrid()->isHidden());
        QTest::mouseClick(page->rgBeforeAfter()->Buttons().value(0), Qt::LeftButton);
        QVERIFY(w.StakeBeforeStrip());
        const QStringList before = columnTexts(page->gridGrid(), QStringLiteral("Stake\nNW"));
        QVERIFY(!before.isEmpty());
        page->gridGrid()->dataSet()->last();
        QTest::mouseClick(page->rgBeforeAfter()->Buttons().value(1), Qt::LeftButton);
        QVERIFY(!w.StakeBeforeStrip());
        QVERIFY(page->gridGrid()->dataSet()->bof());
        const QStringList after = columnTexts(page->gridGrid(), QStringLiteral("Stake\nNW"));
        QCOMPARE(after.size(), before.size());
        QVERIFY(after != before);
        // The square grid follows the same choice.
        QTest::mouseClick(page->rgStake_CutFill()->Buttons().value(0), Qt::LeftButton);
        const QStringList squaresAfter = columnTexts(page->gridSquare(), QStringLiteral("Stake\nNW"));
        QTest::mouseClick(page->rgBeforeAfter()->Buttons().value(0), Qt::LeftButton);
        QVERIFY(columnTexts(page->gridSquare(), QStringLiteral("Stake\nNW")) != squaresAfter);
        QVERIFY(ui.exceptions.empty());
    }

    // The soil page lists the strata of the boring shown, and the next
    // boring's when the navigator steps on.
    void soilPageListsTheBoringsStrata()
    {
        TestFrame w;
        showPage(w, "report_totals.ewd", tpSoilAnalysis);
        TSoilAnalysisPage* page = w.SoilAnalysisPage();
        QVERIFY(page->sectionsShown());
        gv::Dataset& borings = w.dmDirt->tblBorings;
        QVERIFY(borings.bof());
        QVERIFY(w.focusWidget() == page->navSoilsTabBoring() || page->navSoilsTabBoring()->isAncestorOf(w.focusWidget()));
        // The rows the strata grid shows, each of the current boring.
        const auto strataShown = [&] {
            gv::Dataset& strata = *page->gridStrata()->dataSet();
            const std::int32_t boring = borings.fieldByName("Point_No").asInteger();
            int rows = 0;
            for (strata.first(); !strata.eof(); strata.next()) {
                [&] { QCOMPARE(strata.fieldByName("Point_No").asInteger(), boring); }();
                ++rows;
            }
            [&] { QCOMPARE(page->gridStrata()->model()->rowCount(), rows); }();
            return rows;
        };
        QVERIFY(strataShown() > 1);
        const std::int32_t first = borings.fieldByName("Point_No").asInteger();
        QTest::mouseClick(page->navSoilsTabBoring()->button(gv::DBNavigator::Button::Next), Qt::LeftButton);
        QVERIFY(borings.fieldByName("Point_No").asInteger() != first);
        QVERIFY(strataShown() > 1);
        // However low the window, the grid keeps room for three strata.
        for (const int height : {700, 560, 480}) {
            w.resize(1000, height);
            QTRY_VERIFY2(page->gridStrata()->viewport()->height() >=
                             3 * page->gridStrata()->verticalHeader()->defaultSectionSize(),
                         qPrintable(QStringLiteral("%1: %2").arg(height).arg(page->gridStrata()->viewport()->height())));
        }
        shot(w, tpSoilAnalysis, QStringLiteral("soil-analysis-borings"));
        QVERIFY(ui.exceptions.empty());
    }

    // The strata grid heads its columns in words, as the boring's own grid
    // does, not by the names the program stores them under.
    void soilPageHeadsTheStrataInWords()
    {
        TestFrame w;
        showPage(w, "report_totals.ewd", tpSoilAnalysis);
        const QAbstractItemModel* m = w.SoilAnalysisPage()->gridStrata()->model();
        QStringList heads;
        for (int c = 0; c < m->columnCount(); ++c)
            heads << m->headerData(c, Qt::Horizontal).toString();
        for (const char* head : {"Soil Type", "Depth", "Top\nElevation", "Bottom\nElevation"})
            QVERIFY2(heads.contains(QLatin1String(head)), qPrintable(heads.join(QLatin1Char('|'))));
    }

    void sectionsDrawNothingBeforeACalculation()
    {
        TestFrame w;
        openProject(w, fixture("topsoil_trench.ewd"));
        QCOMPARE(colourCount(pictureOf(w.CrossSectionsPage()->pbXSectionHoriz())), 1);
    }

    void colourSchemeSetsThePlotColours_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<QColor>("low");
        QTest::addColumn<QColor>("mid");
        QTest::addColumn<QColor>("high");
        QTest::newRow("red, white and blue") << 0 << QColor(255, 0, 0) << QColor(255, 255, 255) << QColor(0, 0, 255);
        QTest::newRow("red, yellow and green") << 1 << QColor(255, 0, 0) << QColor(255, 255, 0) << QColor(0, 128, 0);
        QTest::newRow("earth tones") << 2 << QColor(0x40, 0, 0) << QColor(0x80, 0x40, 0) << QColor(0, 128, 0);
    }

    void colourSchemeSetsThePlotColours()
    {
        QFETCH(int, scheme);
        QFETCH(QColor, low);
        QFETCH(QColor, mid);
        QFETCH(QColor, high);
        TestFrame w;
        // Start from another scheme so the choice shows.
        w.Set3DColorScheme((scheme + 1) % 3);
        w.Menus().mnuOpt3DColors->actions().at(scheme)->trigger();
        const TQMVPlot3D& plot = *w.View3DPage()->Plot3DView();
        QCOMPARE(plot.ColorLow(), low);
        QCOMPARE(plot.ColorMid(), mid);
        QCOMPARE(plot.ColorHigh(), high);
        QCOMPARE(w.ColorScheme3D(), scheme);
        QCOMPARE(w.View3DPage()->GradFill1()->BeginColor(), low);
        QCOMPARE(w.View3DPage()->GradFill2()->EndColor(), high);
    }

    // The custom colours dialog opens (keeping its place in the settings
    // like every dialog) and its colours go to the plot.
    void customColoursComeFromTheDialog()
    {
        TestFrame w;
        bool shown = false;
        QTimer::singleShot(0, [&shown] {
            if (auto* d = qobject_cast<Tdlg_3dColor*>(QApplication::activeModalWidget())) {
                shown = true;
                d->setMinColor(QColor(0, 200, 0));
                d->accept();
            }
        });
        w.Menus().mnuOpt3DColorCustom->trigger();
        QVERIFY(ui.exceptions.empty());
        QVERIFY(shown);
        QCOMPARE(w.View3DPage()->Plot3DView()->ColorLow(), QColor(0, 200, 0));
        QVERIFY(w.Menus().mnuOpt3DColorCustom->isChecked());
    }

    void defaultColoursAreTheTickedScheme()
    {
        TestFrame w;
        const TQMVPlot3D& plot = *w.View3DPage()->Plot3DView();
        QVERIFY(w.Menus().mnuOpt3DColorRWB->isChecked());
        QCOMPARE(plot.ColorLow(), QColor(255, 0, 0));
        QCOMPARE(plot.ColorMid(), QColor(255, 255, 255));
        QCOMPARE(plot.ColorHigh(), QColor(0, 0, 255));
    }

    void viewPageLoadsTheCalculation()
    {
        TestFrame w;
        openCalculated(w, "topsoil_trench.ewd");
        w.View3DPage()->rg3DData()->SetItemIndex(int(T3DData::CutFill)); // the project shows existing ground
        w.rgTask()->SetItemIndex(tp3DView);
        QCOMPARE(w.view2Index(), int(T3DData::CutFill));
        QVERIFY(w.View3DPage()->minLabel().endsWith(QStringLiteral(" (Max Cut)")));
        QCOMPARE(w.View3DPage()->centerLabel(), QStringLiteral("0"));
        // A project never shown gets the Reset view, and keeps it.
        const T3DInfo& info = *w.dmDirt->Plot3DInfo();
        QVERIFY(info.Scaled);
        QCOMPARE(info.ScaleZ, 1.0);
        QCOMPARE(w.View3DPage()->neZMag()->value(), 100);

        // Existing ground: heights above the minimum, labelled by elevation.
        w.View3DPage()->rg3DData()->SetItemIndex(int(T3DData::Existing));
        w.Set3DColorScale();
        const TQMVPlot3D& plot = *w.View3DPage()->Plot3DView();
        QCOMPARE(plot.ColorScaleLow(), 0.0);
        const TQMVCalcArray& grid = *w.dmDirt->CalcArray();
        QCOMPARE(plot.ColorScaleHigh(), grid.MaximumElevation() - grid.MinimumElevation());
        QVERIFY(!w.View3DPage()->minLabel().contains(QStringLiteral("Max")));
    }

    // The "Z %" arrows on the page: held down, one change in three goes
    // through and the steps grow; each change exaggerates the plot and is
    // kept in the project's view.
    void zArrowsStepTheExaggeration()
    {
        TestFrame w;
        showPage(w, "topsoil_trench.ewd", tp3DView);
        TZMagSpinBox* z = w.View3DPage()->neZMag();
        QCOMPARE(z->value(), 100);
        z->setFocus();
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(z, Qt::Key_Up);
        QCOMPARE(z->value(), 102);
        for (int i = 0; i < 60; ++i)
            QTest::keyClick(z, Qt::Key_Up);
        QCOMPARE(z->singleStep(), 100);
        const int held = z->value();
        QVERIFY(held > 200);
        QCOMPARE(w.View3DPage()->Plot3DView()->ScaleFactZ(), held / 10000.0);
        QCOMPARE(w.dmDirt->Plot3DInfo()->ScaleZ, held / 100.0);
        // A pause: steps of one again.
        QTRY_COMPARE(z->singleStep(), 1);
        QTest::keyClick(z, Qt::Key_Down);
        QCOMPARE(z->value(), held - 1);
    }

    void showMeshShowsWhatThePictureShows()
    {
        TestFrame w;
        showPage(w, "topsoil_trench.ewd", tp3DView);
        T3DViewPage& page = *w.View3DPage();
        const auto button = [](QWidget* in, const QString& text) {
            for (QAbstractButton* b : in->findChildren<QAbstractButton*>())
                if (b->text().remove(QLatin1Char('&')) == text)
                    return b;
            return static_cast<QAbstractButton*>(nullptr);
        };
        const auto same = [&page] { return page.sb3DMesh()->isChecked() == page.Plot3DView()->MeshVisible(); };
        QVERIFY(same());
        // Each step by the user's route, then whether the button tells the truth.
        const std::vector<std::pair<const char*, std::function<void()>>> steps = {
            {"Plan", [&] { QTest::mouseClick(button(page.rg3DView(), QStringLiteral("Plan")), Qt::LeftButton); }},
            {"Show Mesh down", [&] { QTest::mouseClick(page.sb3DMesh(), Qt::LeftButton); }},
            {"3D", [&] { QTest::mouseClick(button(page.rg3DView(), QStringLiteral("3D")), Qt::LeftButton); }},
            {"Show Mesh up", [&] { QTest::mouseClick(page.sb3DMesh(), Qt::LeftButton); }},
            {"Plan again", [&] { QTest::mouseClick(button(page.rg3DView(), QStringLiteral("Plan")), Qt::LeftButton); }},
            {"Reset in plan", [&] { QTest::mouseClick(page.sb3DReset(), Qt::LeftButton); }},
            {"3D again", [&] { QTest::mouseClick(button(page.rg3DView(), QStringLiteral("3D")), Qt::LeftButton); }},
        };
        for (const auto& [what, step] : steps) {
            step();
            QVERIFY2(same(), what);
        }
        QVERIFY(!page.sb3DMesh()->isChecked() || page.rg3DView()->ItemIndex() == 0);
    }

    void cellsOutsideTheGridAreNeverDrawn_data()
    {
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("r");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("column 0") << 0 << 1 << false;
        QTest::newRow("row 0") << 1 << 0 << false;
        QTest::newRow("last column") << -1 << 1 << false;
        QTest::newRow("inside") << 1 << 1 << true;
    }

    void cellsOutsideTheGridAreNeverDrawn()
    {
        QFETCH(int, c);
        QFETCH(int, r);
        QFETCH(bool, drawn);
        TestFrame w;
        openCalculated(w, "topsoil_trench.ewd");
        w.rgTask()->SetItemIndex(tp3DView);
        w.View3DPage()->sb3DDisplayOB()->setChecked(true);
        if (c < 0)
            c = w.dmDirt->CalcArray()->NumCols();
        QCOMPARE(w.Draw3DCell(c, r), drawn);
        // Off the 3-D page nothing is drawn.
        w.rgTask()->SetItemIndex(tpOverview);
        QVERIFY(!w.Draw3DCell(c, r));
    }

    void viewShots()
    {
        if (qEnvironmentVariableIsEmpty("GRAVELON_SCREENSHOT_DIR"))
            QSKIP("pictures only");
        TestFrame w;
        openCalculated(w, "level_fill.ewd");
        shot(w, tp3DView, QStringLiteral("view3d-first"));
        // Reset again at the window's size, as the button would.
        w.sb3DResetClick();
        shot(w, tp3DView, QStringLiteral("view3d-reset"));
        TQMVPlot3D& plot = *w.View3DPage()->Plot3DView();
        plot.setViewAngleX(70);
        plot.setViewAngleZ(-30);
        shot(w, tp3DView, QStringLiteral("view3d-turned"));
        shot(w, tpSoilAnalysis, QStringLiteral("soil-analysis"));
    }

private:
    gv::FakeUserInterface ui;
};

QTEST_MAIN(TestFrmEarthPages)
#include "tst_frmEarth_Pages.moc"
