// The picture reports' commands: the 3-D picture, the plan cut/fill map and
// the take-off drawing.

#include "ReportCommands.h"

#include "PictureReports.h"
#include "TakeoffReport.h"

#include "document/dm_Dirt_Base.h"
#include "drawing/qmv_plot3d_options.h"
#include "geometry/QMVViewArray.h"
#include "platform/core/IDocumentHost.h"
#include "platform/core/ScopeGuard.h"
#include "platform/report/PrinterPage.h"
#include "platform/ui/QMV_Base_Paint.h"

#include <algorithm>

namespace {

QString PlotCaptionOf(T3DData data)
{
    switch (data) {
    case T3DData::Existing: return QStringLiteral("Existing Elevations");
    case T3DData::Proposed: return QStringLiteral("Proposed Elevations");
    default: return QStringLiteral("Cut and Fill");
    }
}

// The picture of the document's grid as a fresh preview of the picture's
// proportions shows it: the stored view's angles and exaggeration, the
// 3-D page's fill colours. The plan map is seen from above, shows the
// cells outside the project as the Grid Data page does, and draws the
// contours and elevations the report options choose.
void Fill3DReport(Tfrm3D_Rpt& form, TdmDirt_Base& doc, bool plan, const TReportOptions& options)
{
    const TQMVCalcArray* grid = doc.CalcArray();
    const T3DInfo& info = *doc.Plot3DInfo();
    const T3DData data = T3DData(std::clamp(info.Existing_Proposed_CutFill, 0, 2));
    TSurfacePicture pic;
    // Four pixels to the millimetre: the print view scales it to the page.
    pic.Preview = form.PictureSize() * 4;
    const int cols = grid ? grid->NumCols() : 0, rows = grid ? grid->NumRows() : 0;
    const bool angled = !plan && info.Scaled && info.Plan_3D == 0;
    pic.Nodes = QSize(cols, rows);
    pic.View = FittedView(pic.Preview, cols, rows, plan ? 0.0 : angled ? info.AngleX : 50.0,
                          plan ? 0.0 : angled ? info.AngleZ : 45.0);
    // The mesh as the 3-D View page shows it.
    pic.View.meshVisible = info.Mesh;
    if (info.Scaled && info.ScaleZ > 0)
        pic.View.scaleZ = info.ScaleZ / 100.0;
    pic.View.colorLow = gv::toQColor(options.Plot3DColors.Min);
    pic.View.colorMid = gv::toQColor(options.Plot3DColors.Mid);
    pic.View.colorHigh = gv::toQColor(options.Plot3DColors.Max);
    form.setPlotCaption(plan ? QStringLiteral("Plan Cut/Fill Report") : PlotCaptionOf(data));
    if (grid && grid->Allocated() && cols > 0 && rows > 0) {
        const int n = std::max(cols, rows) + 1;
        pic.Matrix.resize(n, n);
        Fill3DMatrix(pic.Matrix, *grid, data);
        const T3DScale scale = Plot3DScale(*grid, data);
        pic.View.colorScaleLow = scale.Low;
        pic.View.colorScaleHigh = scale.High;
        form.setMinElevation(scale.Min);
        form.setCtrElevation(scale.Ctr);
        form.setMaxElevation(scale.Max);
        const bool outside = plan ? doc.GridShowOB() : info.Display_Outside;
        pic.Skip = [grid, outside](int c, int r) { return !Plot3DCellShown(*grid, c, r, outside); };
    }
    if (plan) {
        pic.Outlines = PlanObjects(doc, int(data), options.PlanCFContour != 0, false);
        pic.PrintElevations = options.PlanPrintElevations;
        pic.Labels = NodeLabels(doc.tblSquare);
        for (TNodeLabel& l : pic.Labels)
            if (pic.Matrix.contains(l.Col + 1, l.Row + 1))
                l.Z = pic.Matrix(l.Col + 1, l.Row + 1);
    }
    form.setPicture(std::move(pic));
}

} // namespace

void IReportHost::Prepare3DReport(Tfrm3D_Rpt& form, bool) { ShowReport(form.QuickRep1); }

void IReportHost::PrepareTakeoffReport(TfrmTakeoff_Rpt& form) { ShowReport(form.QuickRep1); }

std::unique_ptr<TfrmBase_Rpt_Graphic> TReportCommands::CreatePictureReport(TReportId id)
{
    TdmDirt_Base& doc = host_.Document();
    gv::IDocumentHost& dh = host_.DocumentHost();
    const TReportOptions options = host_.ReportOptions();
    const gv::report::PrinterPage printer = gv::report::currentPrinterPage();
    if (id == TReportId::Takeoff) {
        auto form = std::make_unique<TfrmTakeoff_Rpt>(doc);
        form->setFont(dh.windowFont());
        form->setReportFont(options.ReportFont);
        SetupGraphicReport(*form, doc);
        form->ApplyPrinterSettings(printer);
        form->AlignImages();
        form->setDrawing(TakeoffDrawingOf(doc, dh));
        return form;
    }
    auto form = std::make_unique<Tfrm3D_Rpt>();
    form->setFont(dh.windowFont());
    form->setReportFont(options.ReportFont);
    SetupGraphicReport(*form, doc);
    form->ApplyPrinterSettings(printer);
    form->AlignImages();
    Fill3DReport(*form, doc, id == TReportId::PlanCutFill, options);
    return form;
}

bool TReportCommands::PictureReport(TReportId id)
{
    if (host_.Busy())
        return false;
    host_.SetBusy(true);
    gv::ScopeGuard idle([this] { host_.SetBusy(false); });
    if (id != TReportId::Takeoff && !EnsureCalculated())
        return false;
    std::unique_ptr<TfrmBase_Rpt_Graphic> form = CreatePictureReport(id);
    if (auto* takeoff = dynamic_cast<TfrmTakeoff_Rpt*>(form.get()))
        host_.PrepareTakeoffReport(*takeoff);
    else
        host_.Prepare3DReport(static_cast<Tfrm3D_Rpt&>(*form), id == TReportId::PlanCutFill);
    return true;
}
