// The copy commands of the window (the Copy Region dialog filled from the
// window's choices, its answers carried into the document's copy) and the
// user-defined field setup.

#include "AccessibleWalk.h"
#include "TestFrame.h"

#include "mainwindow/OverviewPage.h"
#include "mainwindow/TakeoffPage.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "dialogs/DialogTest.h"
#include "dialogs/dlgCopyRegion.h"
#include "dialogs/dlgUDF.h"
#include "document/ProjectFile.h"
#include "document/ProjectFixture.h"
#include "document/TableRows.h"
#include "platform/core/Fakes.h"
#include "platform/ui/UiServices.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

using gvtest::AllRows;
using gvtest::Rows;

// A project boundary and an existing area with a layer.
class CopyProject : public gvtest::ProjectFixture {
public:
    // Calls SetUp by hand because no test runner drives this class here: constructing it is enough
    // to get a filled document for saving.
    CopyProject()
    {
        SetUp();
        AddRegion({rt_IncludeExclude, true, Square(0, 0, 50)});
        // Three corners at elevations 98, 99 and 100 with no repeat of the first, so the ring is
        // open on purpose; areaToTopsoilStrip relies on that.
        AddArea({false, {{100, 100, 98}, {200, 100, 99}, {200, 200, 100}}, {{0.5, "Sand"}}});
    }
    void TestBody() override {}
    using ProjectFixture::doc;
};

// The kind chosen and its object no selected, as a click on the plan leaves them.
void selectObject(TfrmEarthBase& w, int kind, std::int32_t no)
{
    w.TakeoffPage()->cmbTakeoff()->setCurrentIndex(kind);
    // Called after the index is set, because it has to work with the new kind.
    w.cmbTakeoffSelect();
    TQMVMemTableDirt& t = *w.dmDirt->KindTable(kind);
    // The filter is dropped before the search, so the row can be found whichever object the table
    // was narrowed to.
    t.setFiltered(false);
    t.setSelected(no);
    QVERIFY(t.GoToObject(no));
    // The tests read the enabled states of the copy actions next, so these are worked out again
    // for the new selection.
    w.UpdateCopyActions();
}

// Answers the Copy Region dialog when it shows; what it was given is kept.
struct DialogAnswer {
    QString target, notes;
    QStringList unnamed; // controls a screen reader finds without a name
    bool shown = false;
    // Must be called before the command is triggered: trigger() blocks in the dialog's own event
    // loop, and the zero timer fires inside that loop. The timer fires once and holds this
    // object's address, so the answer has to live until then. If the active modal widget is
    // missing or of another type, shown stays false and the caller's check fails.
    void arm(std::function<void(Tdlg_CopyRegion*)> fill, bool ok = true)
    {
        QTimer::singleShot(0, [this, fill, ok] {
            auto* f = qobject_cast<Tdlg_CopyRegion*>(QApplication::activeModalWidget());
            if (!f)
                return;
            shown = true;
            // Target and notes are read before fill changes anything, so they are what the window
            // supplied.
            target = f->Target();
            notes = f->Notes();
            unnamed = unnamedControls(f);
            DialogShot(f, QStringLiteral("copy-region-") + target);
            fill(f);
            // Either branch ends the modal loop; without that trigger() would not return and the
            // test would hang.
            if (ok)
                QTest::mouseClick(f->btnOK, Qt::LeftButton);
            else
                f->reject();
        });
    }
};

} // namespace

// Each test opens the same saved project in a frame of its own, selects an object, arms an answer
// for the modal dialog, triggers the command and then reads the document's tables. Nothing is
// saved back, so the tests do not depend on their order.
class TestFrmEarthCopy : public QObject {
    Q_OBJECT
private slots:
    // Written once for the whole run; the temporary folder lives as long as the test object, so
    // the path stays valid for each test.
    void initTestCase() { saveFixture<CopyProject>(path()); }
    void init() { gv::setUserInterface(&ui); }
    void cleanup()
    {
        gv::setUserInterface(nullptr);
        // A fresh fake keeps answers and records of one test from reaching the next.
        ui = gv::FakeUserInterface();
    }

    void regionToExistingArea()
    {
        TestFrame w;
        QVERIFY(w.OpenProjectFile(path()));
        selectObject(w, 0, 1);
        TdmDirt& d = *w.dmDirt;
        QVERIFY(w.actCopyAsArea->isEnabled());
        DialogAnswer answer;
        answer.arm([](Tdlg_CopyRegion* f) {
            // 0x00AA00 is 170 * 256 = 43520, the number expected in the Color column below.
            f->SetLineColor(0x00AA00);
            f->SetLineWidth(2);
            f->SetLineStyle(1);
            f->SetFillStyle(4);
            f->SetRegionName(QStringLiteral("pad"));
            // The one depth entered becomes the elevation of each copied corner.
            f->DepthEdit()->setText(QStringLiteral("97.5"));
        });
        w.actCopyAsArea->trigger();
        QVERIFY(answer.shown);
        QVERIFY2(answer.unnamed.isEmpty(), qPrintable(answer.unnamed.join(QLatin1String(", "))));
        QCOMPARE(answer.target, QStringLiteral("Area"));
        QCOMPARE(answer.notes, QString());
        d.tblPoly.setFiltered(false);
        const Rows areas = AllRows(d.tblPoly, {"Poly_No", "Proposed", "Area_Name", "Color", "LineWidth", "LineStyle",
                                               "FillStyle"});
        QCOMPARE(areas.size(), std::size_t(2));
        // In column order: area 2, not proposed, then the name, colour, width, line style and fill
        // style given in the dialog.
        QCOMPARE(areas[1], std::string("2 0 pad 43520 2 1 4"));
        const Rows corners = AllRows(d.tblPolyXY, {"Poly_No", "X", "Y", "Elevation"});
        // The region's open outline, closed on the area's first corner.
        QCOMPARE(Rows(corners.end() - 5, corners.end()),
                 (Rows{"2 0 0 97.5", "2 50 0 97.5", "2 50 50 97.5", "2 0 50 97.5", "2 0 0 97.5"}));
    }

    void areaToTopsoilStrip()
    {
        TestFrame w;
        QVERIFY(w.OpenProjectFile(path()));
        // Kind 5 is the areas' table here, where kind 0 in the other tests is the regions'.
        selectObject(w, 5, 1);
        TdmDirt& d = *w.dmDirt;
        QVERIFY(w.actCopyAsStrip->isEnabled());
        QVERIFY(!w.actCopyAsArea->isEnabled());
        DialogAnswer answer;
        answer.arm([](Tdlg_CopyRegion* f) { f->DepthEdit()->setText(QStringLiteral("0.5")); });
        w.actCopyAsStrip->trigger();
        QVERIFY(answer.shown);
        QVERIFY2(answer.unnamed.isEmpty(), qPrintable(answer.unnamed.join(QLatin1String(", "))));
        QCOMPARE(answer.target, QStringLiteral("Topsoil Strip"));
        QCOMPARE(answer.notes, QStringLiteral("Copied from area 1"));
        d.tblRegion.setFiltered(false);
        const Rows regions = AllRows(d.tblRegion, {"Region_No", "Type", "Include", "Note"});
        QCOMPARE(regions.size(), std::size_t(2));
        // AllRows parts columns with spaces, so the spaces inside the note come back as
        // underscores.
        QCOMPARE(regions[1], std::string("2 1 1 Copied_from_area_1"));
        const Rows points = AllRows(d.tblRegionXY, {"Region_No", "X", "Y"});
        // The area's open ring was closed when the project was read.
        QCOMPARE(Rows(points.end() - 4, points.end()), (Rows{"2 100 100", "2 200 100", "2 200 200", "2 100 100"}));
    }

    void cancelAddsNothingAndBoringLogsRefuseAStrip()
    {
        TestFrame w;
        QVERIFY(w.OpenProjectFile(path()));
        selectObject(w, 0, 1);
        TdmDirt& d = *w.dmDirt;
        DialogAnswer answer;
        // Nothing is filled in and the dialog is rejected, as Cancel would do.
        answer.arm([](Tdlg_CopyRegion*) {}, false);
        w.actCopyAsRespread->trigger();
        QVERIFY(answer.shown);
        QVERIFY2(answer.unnamed.isEmpty(), qPrintable(answer.unnamed.join(QLatin1String(", "))));
        QCOMPARE(answer.target, QStringLiteral("Topsoil Respread"));
        // Only the project boundary is left, so the cancelled copy added no region.
        QCOMPARE(AllRows(d.tblRegion, {"Region_No"}).size(), std::size_t(1));
        QVERIFY(QApplication::overrideCursor() == nullptr);

        QVERIFY(w.actCopyAsStrip->isEnabled());
        // Boring logs rule out the strip copy alone; the respread copy stays enabled for the same
        // selection.
        w.OverviewPage()->setBoringLogs(true);
        w.UpdateCopyActions();
        QVERIFY(!w.actCopyAsStrip->isEnabled());
        QVERIFY(w.actCopyAsRespread->isEnabled());
    }

    // The field setup: a caption and its use come back to the overview page.
    void userFieldSetupShowsTheField()
    {
        TestFrame w;
        QVERIFY(w.OpenProjectFile(path()));
        bool shown = false;
        // Armed before the trigger for the same reason as DialogAnswer; the locals it captures
        // outlive the dialog because the trigger blocks.
        QTimer::singleShot(0, [&] {
            auto* f = qobject_cast<TdlgUDF*>(QApplication::activeModalWidget());
            if (!f)
                return;
            shown = true;
            DialogShot(f, QStringLiteral("udf-setup"));
            f->setFieldCaption(2, QStringLiteral("Client"));
            f->setFieldVisible(2, true);
            QTest::mouseClick(f->btnOK, Qt::LeftButton);
        });
        w.Menus().mnuOptUDFSetup->trigger();
        QVERIFY(shown);
        QCOMPARE(w.OverviewPage()->udfLabel(2)->text(), QStringLiteral("Client"));
        // isHidden() asks about the panel itself; isVisible() would also be false merely because
        // the window is not shown.
        QVERIFY(!w.OverviewPage()->udfPanel(2)->isHidden());
        std::string caption, text;
        bool visible = false;
        // The document must hold the same caption and use as the page, not just the labels.
        w.dmDirt->getFieldInfo(caption, text, visible, 2);
        QCOMPARE(caption, std::string("Client"));
        QVERIFY(visible);
    }

private:
    QString path() const { return dir.filePath(QStringLiteral("copy.ewd")); }
    QTemporaryDir dir;
    gv::FakeUserInterface ui;
};

QTEST_MAIN(TestFrmEarthCopy)
#include "tst_frmEarth_Copy.moc"
