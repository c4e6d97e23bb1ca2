// The picture reports' preparation dialogs: the 3-D report and the plan
// cut/fill map start from the 3-D View page's view, the take-off print from
// its defaults.

#include "frmEarth_Base.h"

#include "View3DPage.h"

#include "geometry/QMVViewArray.h"
#include "reports/dlg_PictureReports.h"

#include <QToolButton>

void TfrmEarthBase::Prepare3DReport(Tfrm3D_Rpt& form, bool plan)
{
    if (CurrentPage() != tp3DView)
        Show3DView();
    const TQMVPlot3D& source = *f3DView->Plot3DView();
    std::unique_ptr<Tdlg_Plot3DRpt_Base> dlg;
    Tdlg_RptPlanCF* planDialog = nullptr;
    if (plan) {
        auto d = std::make_unique<Tdlg_RptPlanCF>(this);
        planDialog = d.get();
        dlg = std::move(d);
    } else {
        dlg = std::make_unique<Tdlg_Plot3DReport>(this);
    }
    dlg->setFont(font());
    dlg->SetINIFile(IniFile());
    dlg->SetINISection(plan ? QStringLiteral("Plan Cut/Fill") : QStringLiteral("3D Report"));
    dlg->SetUseINI(true);
    dlg->setGrid(dmDirt->CalcArray());
    dlg->SetPrintForm(&form);
    if (plan) {
        // The map takes the mesh as the 3-D View shows it, and the page's Show
        // Mesh button is left saying whether its picture has one.
        dlg->setDisplayOB(CurrentPage() == tpGridData ? f3DView->sb3DDisplayOB()->isChecked() : dmDirt->GridShowOB());
    } else {
        dlg->setDisplayOB(f3DView->sb3DDisplayOB()->isChecked());
    }
    dlg->Plot3DPreview->CopyFromPlot3D(source, false);
    dlg->Plot3DPreview->setMeshVisible(source.MeshVisible());
    if (plan) {
        // Seen from straight above.
        dlg->Plot3DPreview->setViewAngleX(0);
        dlg->Plot3DPreview->setViewAngleZ(0);
        planDialog->setLabels(form.Picture().Labels, form.Picture().Outlines);
        planDialog->setShowContours(fPlanCFContour);
        planDialog->ObjectsFor = [this](int display, bool contours) {
            return PlanObjects(*dmDirt, display, contours, false);
        };
    }
    dlg->SetDisplay(int(f3DView->dataChoice()));
    dlg->OnShowReport = [this](gv::report::Report& r) { ShowReport(r); };
    dlg->exec();
    if (planDialog)
        fPlanCFContour = planDialog->ShowContours();
}

void TfrmEarthBase::PrepareTakeoffReport(TfrmTakeoff_Rpt& form)
{
    TdlgPrtTakeoff dlg(this);
    dlg.setFont(fReportFont);
    dlg.SetINIFile(IniFile());
    dlg.SetINISection(QStringLiteral("Takeoff Report"));
    dlg.SetUseINI(true);
    dlg.Form = &form;
    dlg.OnShowReport = [this](gv::report::Report& r) { ShowReport(r); };
    dlg.exec();
}
