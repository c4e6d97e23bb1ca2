// The Takeoff, Calculations and Overview pages bound to the document: the
// object kinds, the totals of a calculated project, the factor edits.

#include "TestFrame.h"

#include "mainwindow/CalculationsPage.h"
#include "mainwindow/OverviewPage.h"
#include "mainwindow/TakeoffPage.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "document/CalcRunner.h"
#include "document/ProjectFile.h"
#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The tablet open, so that a kind sets the take-off mode.
class TabletFrame : public TestFrame {
public:
    // Stands in for a real tablet. Tests that depend on the take-off mode use this frame; those
    // about totals, factors and captions use the plain one.
    bool GetTabletOpen() override { return true; }
};


// The bank column of the totals row so labelled; empty when there is none.
QString bankOf(TfrmEarthBase& w, const QString& label)
{
    // Only top-level rows are searched, and the label must match exactly, leading spaces included.
    // With no such row the result is a "<no row ...>" text naming the label, so a failed
    // comparison says which row was wanted.
    const QTreeWidget* list = w.CalculationsPage()->rlvTotals();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == label)
            return list->topLevelItem(i)->text(1);
    return QStringLiteral("<no row %1>").arg(label);
}

// Chooses a kind as a user would: the index goes into the combo box first, then the window's
// handler is called directly, so the result does not hang on which signal a change made in code
// sends out.
void selectKind(TfrmEarthBase& w, int kind)
{
    w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(kind);
    w.cmbTakeoffSelect();
}

} // namespace

// The tests drive the window through its pages and methods, then read the widgets back. Message
// boxes go to the fake user interface, which records them in its boxes list instead of waiting for
// an answer.
class TestFrmEarthTakeoff : public QObject {
    Q_OBJECT
private slots:
    void init() { gv::setUserInterface(&ui); }
    void cleanup()
    {
        // Unregister first, then replace: the fresh fake starts with no recorded boxes, so a test
        // can count its own.
        gv::setUserInterface(nullptr);
        ui = gv::FakeUserInterface();
    }

    // Compares two separate runs over one file: the calculation tool supplies the expected
    // figures, and the window must show the same ones in its list and on the clipboard.
    void totalsListShowsTheCalculatedFigures()
    {
        // The figures the calculation tool gives for the same file.
        headless::Calculator tool;
        // The order is fixed: the grid is laid out over the opened project, and the calculation
        // then works on that grid.
        tool.Open(fixture("topsoil_trench.ewd").toStdString());
        tool.LayOutGrid();
        tool.Calculate();

        TestFrame w;
        // Must agree with the two decimals used for the expected texts below.
        w.setNumberDecimals_V(2);
        openProject(w, fixture("topsoil_trench.ewd"));
        QCOMPARE(w.GridSizing().SelectedButton(), 1); // 20 ft, from the project
        // Calculating fills the document's figures; CalculateTotals then puts them in the list, so
        // it has to come second.
        headless::CalculateGrid(*w.dmDirt);
        w.CalculateTotals();

        // Plain fixed notation without group separators: 1234.5 becomes "1234.50".
        const auto fixed = [](double v) { return QString::number(v, 'f', 2); };
        const TdmDirt& d = tool.doc;
        // Guards against an empty success: if nothing were calculated, both sides would read
        // "0.00" and the comparisons would still pass.
        QVERIFY(d.GridTotalStrip() > 0 && d.GridTotalSubCut() > 0 && d.GridTotalSubFill() > 0);
        QCOMPARE(bankOf(w, QStringLiteral("  Topsoil Strip:")), fixed(d.GridTotalStrip()));
        QCOMPARE(bankOf(w, QStringLiteral("  Topsoil Respread:")), fixed(d.GridTotalRespread()));
        QCOMPARE(bankOf(w, QStringLiteral("  Subsoil Cut:")), fixed(d.GridTotalSubCut()));
        QCOMPARE(bankOf(w, QStringLiteral("  Fill:")), fixed(d.GridTotalSubFill()));
        // The sum is taken before rounding. With 0.004 and 0.004 the row reads "0.01", though the
        // two parts shown alone would each read "0.00".
        QCOMPARE(bankOf(w, QStringLiteral("  Total Cut:")), fixed(d.GridTotalStrip() + d.GridTotalSubCut()));
        QCOMPARE(w.CalculationsPage()->rlvTotals()->headerItem()->text(1), QStringLiteral("    y\u00B3"));

        // The copy carries every figure the list shows.
        w.CopyTotalsToClipboard();
        const QString copied = QApplication::clipboard()->text();
        QCOMPARE(copied, w.TotalsText());
        shot(w, tpCalculations, QStringLiteral("calculations"));
        // Columns are separated by tabs. The tab after the figure pins its end, so an expected
        // 12.50 would not match a copied 12.507.
        QVERIFY(copied.contains(QStringLiteral("  Topsoil Strip:\t") + fixed(d.GridTotalStrip()) + QLatin1Char('\t')));
    }

    // The second column is the text left in the box after the check. Where it equals what was
    // typed the entry was accepted; otherwise the box has gone back to the earlier 1.25.
    void factorEditRefusesWhatIsNotANumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("number") << "1.30" << "1.30";
        QTest::newRow("letters") << "abc" << "1.25";
        // A decimal comma counts as non-numeric.
        QTest::newRow("comma") << "1,3" << "1.25";
        QTest::newRow("blank") << "" << "1.25";
        QTest::newRow("trailing text") << "1.3x" << "1.25";
    }
    void factorEditRefusesWhatIsNotANumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TestFrame w;
        QLineEdit* edit = w.CalculationsPage()->factorEdit(TCalculationsPage::fcSubsoilSiteSwell);
        edit->setText(QStringLiteral("1.25"));
        // An accepted entry comes first, because a refused one falls back to the last accepted
        // value; without it there would be no 1.25 to return to.
        QVERIFY(w.CheckFactorEdit(TCalculationsPage::fcSubsoilSiteSwell));
        // Starts the count afresh, so that the boxes found below come from the second check alone.
        ui.boxes.clear();
        edit->setText(typed);
        // The expected answer follows from the row: "1.30" against "1.30" gives true, "abc"
        // against "1.25" gives false.
        QCOMPARE(w.CheckFactorEdit(TCalculationsPage::fcSubsoilSiteSwell), typed == kept);
        // An accepted text stays as typed: "1.30" is not shortened to "1.3".
        QCOMPARE(edit->text(), kept);
        if (typed == kept) {
            QVERIFY(ui.boxes.empty());
        } else {
            QCOMPARE(ui.boxes.size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(ui.boxes[0].title), QStringLiteral("Invalid Factor"));
            QCOMPARE(QString::fromStdString(ui.boxes[0].text),
                     QStringLiteral("Factor Subsoil Site Swell is blank or non-numeric."));
        }
    }

    // The kind is the index in the take-off combo box. Kinds 0, 1 and 2 share the region mode and
    // panel. The last two flags are separate because trench and boring have elevations but offer
    // no existing or proposed choice.
    void aKindSetsModePanelsAndActions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("includeExclude");
        QTest::addColumn<bool>("proposed");
        QTest::addColumn<bool>("elevations");
        QTest::addColumn<QString>("properties");
        QTest::newRow("boundary") << 0 << int(tm_Region) << true << false << false << "pnlProp_Region";
        QTest::newRow("contour") << 3 << int(tm_ContourLine) << false << true << true << "pnlProp_Contour";
        QTest::newRow("area") << 5 << int(tm_AreaElev) << false << true << true << "pnlProp_Area";
        QTest::newRow("trench") << 6 << int(tm_Trench) << false << false << true << "pnlProp_Trench";
        QTest::newRow("strip") << 1 << int(tm_Region) << true << false << false << "pnlProp_Region";
        QTest::newRow("respread") << 2 << int(tm_Region) << true << false << false << "pnlProp_Region";
        QTest::newRow("point") << 4 << int(tm_PointElev) << false << true << true << "pnlProp_Point";
        QTest::newRow("design line") << 7 << int(tm_DesignLine) << false << true << true << "pnlPropDesignLine";
        QTest::newRow("boring") << 8 << int(tm_BoringLog) << false << false << true << "pnlProp_Borings";
        QTest::newRow("length") << 9 << int(tm_Length) << false << false << false << "pnlPropLength";
        QTest::newRow("review") << 10 << int(tm_Review) << false << false << false << "pnlPropReview";
    }
    void aKindSetsModePanelsAndActions()
    {
        QFETCH(int, kind);
        QFETCH(int, mode);
        QFETCH(bool, includeExclude);
        QFETCH(bool, proposed);
        QFETCH(bool, elevations);
        QFETCH(QString, properties);
        TabletFrame w;
        TTakeoffPage* page = w.TakeoffPage();
        selectKind(w, kind);
        QCOMPARE(int(w.TakeoffMode()), mode);
        // The window and the document keep different numbers: for the strip, the window is in
        // tm_Region while the document holds the kind, 1. That is how kinds sharing a mode stay
        // distinct.
        QCOMPARE(w.dmDirt->TakeoffMode(), kind);
        // Asks isHidden because isVisible is also false for a widget whose window or parent is not
        // on screen, which would say nothing about the choice made for this kind.
        QCOMPARE(!page->rgIncludeExclude()->isHidden(), includeExclude);
        QCOMPARE(!page->rgProposed()->isHidden(), proposed);
        QCOMPARE(!page->pnlElevations()->isHidden(), elevations);
        QCOMPARE(page->propertyPages()->currentWidget()->objectName(), properties);
        QCOMPARE(w.Menus().actNewObject->isEnabled(), kind != 10);
        QCOMPARE(w.Menus().actInclude->isVisible(), includeExclude);
        // Review closes the tablet: take-off can be started again.
        QCOMPARE(w.Menus().actStopTakeoff->text(),
                 kind == 10 ? QStringLiteral("Start Takeoff") : QStringLiteral("Stop Takeoff"));
        shot(w, tpTakeoff, QStringLiteral("takeoff-kind%1").arg(kind));
    }

    void trenchForcesProposedAndTakeoffDisplay()
    {
        TabletFrame w;
        TTakeoffPage* page = w.TakeoffPage();
        // Moves the view off 0 first, so that finding 0 afterwards proves the trench changed it.
        page->rgView()->SetItemIndex(1);
        selectKind(w, 6);
        QCOMPARE(page->rgProposed()->ItemIndex(), 1);
        QCOMPARE(page->rgView()->ItemIndex(), 0);
        QVERIFY(w.Menus().actProposed->isChecked());
        // Going on to a boring puts the choice back to 0, so the value forced by the trench does
        // not leak into the next kind.
        selectKind(w, 8);
        QCOMPARE(page->rgProposed()->ItemIndex(), 0);
    }

    // A proposed take-off has no cut-all layers, so the layers grid hides that column.
    void proposedChoiceHidesTheLayersCutAll_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("cutAllShown");
        QTest::newRow("existing") << 0 << true;
        QTest::newRow("proposed") << 1 << false;
    }
    void proposedChoiceHidesTheLayersCutAll()
    {
        QFETCH(int, choice);
        QFETCH(bool, cutAllShown);
        TabletFrame w;
        selectKind(w, 5);
        TTakeoffPage* page = w.TakeoffPage();
        // Sets the opposite choice first so that the second call is a real change: for choice 0
        // the group goes to 1 and then 0. Setting a value it already had might trigger nothing.
        page->rgProposed()->SetItemIndex(1 - choice);
        page->rgProposed()->SetItemIndex(choice);
        QCOMPARE(w.dmDirt->TakeoffProposed(), !cutAllShown);
        // Page 5 of the property pages is the area's, the same number as its kind.
        const auto* grid = page->propertyPages()->widget(5)->findChild<QAbstractItemView*>(QStringLiteral("grdLayers"));
        QVERIFY(grid);
        QStringList headers;
        // Looks at the model's columns, so a hidden column has to be absent from the model itself,
        // not merely out of sight in the view.
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            headers << grid->model()->headerData(c, Qt::Horizontal).toString();
        // Without any headers the proposed row would pass for the wrong reason, as "Cut All" would
        // be missing anyway.
        QVERIFY(!headers.isEmpty());
        QCOMPARE(headers.contains(QStringLiteral("Cut All")), cutAllShown);
    }

    // The choice goes to both radio groups, and the kind decides which one counts: choice 1 reads
    // as "Excluded" for a strip but "Proposed" for a contour. A trench caption carries neither
    // word.
    void objectTypeCaption_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("caption");
        QTest::newRow("excluded strip") << 1 << 1 << "Excluded Topsoil Strip Region";
        QTest::newRow("proposed contour") << 3 << 1 << "Proposed Contour Line";
        QTest::newRow("existing point") << 4 << 0 << "Existing Point Elevation";
        QTest::newRow("trench") << 6 << 0 << "Trench";
    }
    void objectTypeCaption()
    {
        QFETCH(int, kind);
        QFETCH(int, choice);
        QFETCH(QString, caption);
        TestFrame w;
        w.TakeoffPage()->rgIncludeExclude()->SetItemIndex(choice);
        w.TakeoffPage()->rgProposed()->SetItemIndex(choice);
        w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(kind);
        QCOMPARE(w.GetObjectTypeCaption(), caption);
    }

    void increaseElevationKeepsTheShownValue()
    {
        TestFrame w;
        w.setNumberDecimals_L(0);
        w.TakeoffPage()->edtElevation()->setText(QStringLiteral("100"));
        w.TakeoffPage()->edtElevationStep()->setText(QStringLiteral("0.25"));
        w.IncreaseElevation(1.0);
        QCOMPARE(w.TakeoffPage()->edtElevation()->text(), QStringLiteral("100"));
        // With no decimals, 100 + 0.25 shows as "100", and the elevation itself is 100.0 too: the
        // stored value follows the shown text, and the quarter is dropped.
        QCOMPARE(w.Elevation(), 100.0);
        w.setNumberDecimals_L(2);
        w.IncreaseElevation(1.0);
        // Starts again from 100, giving 100.25. Had the first step's quarter been kept out of
        // sight, this would read 100.50.
        QCOMPARE(w.TakeoffPage()->edtElevation()->text(), QStringLiteral("100.25"));
    }

    void openedProjectFillsTheOverview()
    {
        TestFrame w;
        openProject(w, fixture("topsoil_trench.ewd"));
        // Refers to the header inside the window's document, so it is valid only while the window
        // lives.
        const THeaderInfo& h = *w.dmDirt->HeaderInfo();
        QCOMPARE(w.OverviewPage()->factorText(), QString::number(h.Factor, 'f', 2));
        // Units 2 and 3 have names of their own; other values read as "English Arch.".
        QCOMPARE(w.OverviewPage()->unitsText(), h.Units == 2 ? QStringLiteral("Metric") : h.Units == 3 ? QStringLiteral("English Eng.") : QStringLiteral("English Arch."));
        // The header keeps the elevation as text, so it is converted and formatted again: with two
        // decimals, "95.5" would be shown as "95.50".
        const QString min = QString::number(QString::fromStdString(h.MinElevation).toDouble(), 'f', w.NumberDecimals_L());
        QCOMPARE(w.OverviewPage()->neMinElevation()->text(), min);
        // Opening a project also starts the take-off elevation at its minimum.
        QCOMPARE(w.TakeoffPage()->edtElevation()->text(), min);
        // The stored resolution is used directly as the index of the radio button.
        QCOMPARE(w.CalculationsPage()->rgResolution()->ItemIndex(), h.CalcRes);
        shot(w, tpOverview, QStringLiteral("overview"));
    }

private:
    gv::FakeUserInterface ui;
};

QTEST_MAIN(TestFrmEarthTakeoff)
#include "tst_frmEarth_Takeoff.moc"
