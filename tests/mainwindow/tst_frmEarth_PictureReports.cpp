// The Reports menu's pictures: offered for a calculated project, their
// preparation dialogs starting from the 3-D View page.

#include "TestFrame.h"
#include "mainwindow/View3DPage.h"

#include "document/CalcRunner.h"
#include "platform/core/IniFile.h"
#include "reports/PictureReports.h"
#include "reports/ReportCommands.h"
#include "reports/dlg_PictureReports.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// With GRAVELON_SCREENSHOT_DIR set (scripts/pages-screenshots.sh), the
// dialog as the test sees it, for looking at by eye.
void shotOf(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("GRAVELON_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Runs the menu item and hands its modal dialog to look, then closes it.
template <class Dialog>
bool withDialog(QAction* item, const std::function<void(Dialog&)>& look)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        seen = true;
        look(*d);
        d->btnCancel->click();
    });
    item->trigger();
    return seen;
}

// A window whose plan map "Contours" choice is set as the settings file's
// "Plan Cut Fill Contour Lines" sets it.
class PlanFrame : public TestFrame {
public:
    void setPlanContours(int v) { fPlanCFContour = v; }
};

// The window as a program without it sees it: the report options from the
// settings file.
class SettingsHost : public IReportHost {
public:
    SettingsHost(TfrmEarthBase& w, const gv::IniFile& ini) : w_(w), options_(ReportOptionsOf(&ini)) {}
    TdmDirt_Base& Document() override { return w_.Document(); }
    gv::IDocumentHost& DocumentHost() override { return w_.DocumentHost(); }
    gv::IUserInterface& UserInterface() override { return w_.UserInterface(); }
    TReportOptions ReportOptions() const override { return options_; }
    const TEarthworkTotals& Totals() const override { return w_.Totals(); }
    bool GridCalculated() const override { return true; }
    bool Calculate() override { return true; }
    bool Busy() const override { return false; }
    void SetBusy(bool) override {}
    void StoreUDFFields() override {}
    void ShowReport(gv::report::Report&) override {}
    // What the tool prints.
    void Prepare3DReport(Tfrm3D_Rpt& form, bool) override { printed = form.Picture(); }
    TSurfacePicture printed;

private:
    TfrmEarthBase& w_;
    TReportOptions options_;
};

// A calculated project shown on the 3D View page.
void calculatedOn3DView(TestFrame& w)
{
    openProject(w, fixture("topsoil_trench.ewd"));
    headless::CalculateGrid(*w.dmDirt);
    w.setGridCalculated(true);
    w.resize(1100, 700);
    w.show();
    w.rgTask()->SetItemIndex(tp3DView);
}

} // namespace

class tst_frmEarth_PictureReports : public QObject {
    Q_OBJECT

private slots:
    void thePicturesAreOfferedAndPreparedFromThe3DView()
    {
        TestFrame w;
        calculatedOn3DView(w);
        TMainMenus& m = w.Menus();
        emit m.mnuReports->aboutToShow();
        for (QAction* a : {m.mnuRpt3D, m.mnuRptPlanCF, m.mnuRptTakeoff})
            QVERIFY2(a->isEnabled(), qPrintable(a->text()));

        const TQMVPlot3D& page = *w.View3DPage()->Plot3DView();
        QVERIFY(withDialog<Tdlg_Plot3DReport>(m.mnuRpt3D, [&](Tdlg_Plot3DReport& d) {
            QCOMPARE(d.Plot3DPreview->ViewAngleX(), page.ViewAngleX());
            QCOMPARE(d.Plot3DPreview->ViewAngleZ(), page.ViewAngleZ());
            QCOMPARE(d.Plot3DPreview->ColorLow(), page.ColorLow());
            QCOMPARE(d.Plot3DPreview->GridMat(), page.GridMat());
            shotOf(d, QStringLiteral("prepare-3d-report"));
        }));
        QVERIFY(withDialog<Tdlg_RptPlanCF>(m.mnuRptPlanCF, [&](Tdlg_RptPlanCF& d) {
            // Seen from above.
            QCOMPARE(d.Plot3DPreview->ViewAngleX(), 0.0);
            QCOMPARE(d.Plot3DPreview->ViewAngleZ(), 0.0);
            shotOf(d, QStringLiteral("prepare-plan-cut-fill"));
        }));
        QVERIFY(withDialog<TdlgPrtTakeoff>(m.mnuRptTakeoff, [&](TdlgPrtTakeoff& d) {
            QVERIFY(d.Form);
            shotOf(d, QStringLiteral("print-takeoff"));
        }));
        // Nothing is left busy.
        QVERIFY(!w.Busy());
    }

    void thePlanMapLeavesShowMeshAsThePictureShowsIt()
    {
        // The map is drawn with the mesh the 3-D View shows; the page's Show
        // Mesh button goes on saying whether its picture has the mesh.
        TestFrame w;
        calculatedOn3DView(w);
        T3DViewPage& page = *w.View3DPage();
        if (!page.sb3DMesh()->isChecked())
            QTest::mouseClick(page.sb3DMesh(), Qt::LeftButton);
        QVERIFY(page.sb3DMesh()->isChecked() && page.Plot3DView()->MeshVisible());
        emit w.Menus().mnuReports->aboutToShow();
        QVERIFY(withDialog<Tdlg_RptPlanCF>(w.Menus().mnuRptPlanCF, [&](Tdlg_RptPlanCF& d) {
            QVERIFY(d.Plot3DPreview->MeshVisible());
        }));
        QCOMPARE(page.sb3DMesh()->isChecked(), page.Plot3DView()->MeshVisible());
        QVERIFY(page.Plot3DView()->MeshVisible());
    }

    void theToolPrintsThePlanMapAsTheWindowDoes_data()
    {
        QTest::addColumn<int>("display");
        QTest::addColumn<bool>("contours");
        QTest::addColumn<bool>("elevations");
        QTest::newRow("cut/fill") << 2 << true << true;
        QTest::newRow("existing with contours, no elevations") << 0 << true << false;
        QTest::newRow("proposed without contours") << 1 << false << true;
    }
    void theToolPrintsThePlanMapAsTheWindowDoes()
    {
        QFETCH(int, display);
        QFETCH(bool, contours);
        QFETCH(bool, elevations);
        PlanFrame w;
        openProject(w, fixture("report_totals.ewd"));
        w.ApplyProjectHeader();
        addContour(*w.dmDirt, false);
        addContour(*w.dmDirt, true);
        headless::CalculateGrid(*w.dmDirt);
        w.setGridCalculated(true);
        w.resize(1100, 700);
        w.show();
        w.rgTask()->SetItemIndex(tp3DView);
        // The stored choices: the 3-D View's data, and the settings file's.
        w.View3DPage()->rg3DData()->SetItemIndex(display);
        QCOMPARE(w.dmDirt->Plot3DInfo()->Existing_Proposed_CutFill, display);
        auto ini = gv::IniFile::open(w.IniFile().toStdString());
        ini->WriteInteger("Main Form", "Plan Cut Fill Contour Lines", contours ? 1 : 0);
        ini->WriteBool("Plan Cut/Fill", "Print Elevations", elevations);
        ini->flush();
        w.setPlanContours(contours ? 1 : 0);
        emit w.Menus().mnuReports->aboutToShow();

        // The window's print, the preview's choices left alone.
        TSurfacePicture shown;
        QVERIFY(withDialog<Tdlg_RptPlanCF>(w.Menus().mnuRptPlanCF, [&](Tdlg_RptPlanCF& d) {
            d.OnShowReport = [&](gv::report::Report&) { shown = d.PrintForm()->Picture(); };
            d.btnPrint->click();
        }));
        SettingsHost tool(w, *ini);
        QVERIFY(TReportCommands(tool).Run(TReportId::PlanCutFill));
        const TSurfacePicture& printed = tool.printed;

        QVERIFY(shown.Matrix == printed.Matrix);
        const gv::plot3d::ViewSettings& a = shown.View;
        const gv::plot3d::ViewSettings& b = printed.View;
        QCOMPARE(b.meshVisible, a.meshVisible);
        QCOMPARE(b.viewAngleX, a.viewAngleX);
        QCOMPARE(b.viewAngleZ, a.viewAngleZ);
        QCOMPARE(b.colorLow, a.colorLow);
        QCOMPARE(b.colorHigh, a.colorHigh);
        QCOMPARE(b.colorBackground, a.colorBackground);
        QCOMPARE(b.colorScaleLow, a.colorScaleLow);
        QCOMPARE(b.colorScaleHigh, a.colorScaleHigh);
        QCOMPARE(printed.Nodes, shown.Nodes);
        for (int c = 0; c <= printed.Nodes.width(); ++c)
            for (int r = 0; r <= printed.Nodes.height(); ++r)
                QVERIFY2(printed.Skip(c, r) == shown.Skip(c, r), qPrintable(QStringLiteral("cell %1,%2").arg(c).arg(r)));
        QCOMPARE(printed.PrintElevations, elevations);
        QCOMPARE(shown.PrintElevations, elevations);
        QCOMPARE(printed.Labels.size(), shown.Labels.size());
        // The boundary, and the contour of the side shown when chosen.
        QCOMPARE(printed.Outlines.size(), std::size_t(contours && display < 2 ? 2 : 1));
        QCOMPARE(printed.Outlines.size(), shown.Outlines.size());
        for (std::size_t i = 0; i < printed.Outlines.size(); ++i)
            QVERIFY(printed.Outlines[i].Nodes == shown.Outlines[i].Nodes);
    }
};

QTEST_MAIN(tst_frmEarth_PictureReports)
#include "tst_frmEarth_PictureReports.moc"
