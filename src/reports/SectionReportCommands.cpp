// The Reports menu's section reports: cross sections, and the soil
// analysis printed with its legend.

#include "ReportCommands.h"
#include "SectionReports.h"

#include "document/dm_Dirt_Base.h"
#include "geometry/QMVViewArray.h"
#include "platform/core/IDocumentHost.h"
#include "platform/core/ScopeGuard.h"
#include "platform/report/PrinterPage.h"

namespace {

// Shared by both section reports and the soils legend, so that all three start from the same fonts
// and the same document setup.
void SetupSectionForm(TfrmBase_Rpt_Graphic& form, TdmDirt_Base& doc, const gv::IDocumentHost& host,
                      const TReportOptions& options)
{
    form.setFont(host.windowFont());
    form.setReportFont(options.ReportFont);
    SetupGraphicReport(form, doc);
}

} // namespace

// Builds the form for one report id with its slice table filled, ready to show; an id other than
// the two handled here gives null. The forms get pointers to the document's arrays and tables
// instead of copies, and the sections are drawn as pages are painted, so the document must outlive
// the form.
std::unique_ptr<TfrmBase_Rpt_Graphic> TReportCommands::CreateSectionReport(TReportId id)
{
    TdmDirt_Base& doc = host_.Document();
    gv::IDocumentHost& dh = host_.DocumentHost();
    const TReportOptions options = host_.ReportOptions();
    const TSectionOptions so = host_.SectionOptions();
    const THeaderInfo& h = *doc.HeaderInfo();
    const gv::report::PrinterPage printer = gv::report::currentPrinterPage();
    if (id == TReportId::CrossSections) {
        auto form = std::make_unique<TfrmXSecRpt>();
        SetupSectionForm(*form, doc, dh, options);
        form->setAfterStrip(so.AfterStrip);
        form->setBeforeRespread(so.BeforeRespread);
        form->setGridSizeTic(dh.gridSizeTic());
        form->setCalcPerGrid(doc.CalcPerGrid());
        form->setGridColor(so.GridColor);
        form->setCADScaling(dh.cadScaling());
        form->setNumCols(h.NumCols);
        form->setNumRows(h.NumRows);
        form->setBoundaryColor(so.BoundaryColor);
        form->setExistingColor(so.ExistingColor);
        form->setProposedColor(so.ProposedColor);
        // Grid lines to the drawing and on to calculation nodes, as the
        // document maps its squares.
        const TdmDirt_Base* d = &doc;
        // The document returns two points, and the second is copied over the first, so the engine
        // gets the same point in both pairs. The handler holds a plain pointer to the document.
        form->Engine().OnColRowToXY = [d](std::int32_t c, std::int32_t r, double& X, double& Y, double& XD,
                                          double& YD, QObject*) {
            d->ColRowToXY(c, r, X, Y, XD, YD);
            X = XD;
            Y = YD;
        };
        form->Engine().OnXYtoColRow = [d](double X, double Y, std::int32_t& c, std::int32_t& r, QObject*) {
            d->XYtoColRow(X, Y, c, r);
        };
        form->setCalcArray(doc.CalcArray());
        form->setRespreadArray(&doc.baTopsoilSpread);
        form->setStripArray(&doc.baTopsoilStrip);
        // The order matters: the printer decides between three and four pictures to a page, and
        // InitTable pads its runs to whole pages from that and from the column and row counts set
        // above.
        form->ApplyPrinterSettings(printer);
        form->InitTable();
        return form;
    }
    if (id == TReportId::SoilAnalysis) {
        auto form = std::make_unique<TfrmSoilsRpt>();
        SetupSectionForm(*form, doc, dh, options);
        form->setNumCols(h.NumCols);
        form->setNumRows(h.NumRows);
        form->setBoundsArray(&doc.baProject);
        form->setCalcArray(doc.CalcArray());
        form->setCalcPerGrid(doc.CalcPerGrid());
        form->setGridColor(so.GridColor);
        form->setCADScaling(dh.cadScaling());
        form->setRespreadArray(&doc.baTopsoilSpread);
        form->setBoringLog(doc.QMVBoringLog1());
        form->setBoringTable(&doc.tblBorings);
        form->setMaterialTable(&doc.tblMaterial);
        form->setStrataArray(doc.StrataArray());
        form->setStrataTable(&doc.tblStrata);
        // As for the cross sections, the page comes before the slice table.
        form->ApplyPrinterSettings(printer);
        form->InitTable();
        return form;
    }
    return nullptr;
}

bool TReportCommands::mnuRptCrossSectionClick()
{
    if (host_.Busy())
        return false;
    // Set after the test above, so a refused call never clears the flag of the command already
    // running. The guard then clears it on each later way out.
    host_.SetBusy(true);
    gv::ScopeGuard idle([this] { host_.SetBusy(false); });
    if (!EnsureCalculated())
        return false;
    const std::unique_ptr<TfrmBase_Rpt_Graphic> form = CreateSectionReport(TReportId::CrossSections);
    // The id passed above is one that CreateSectionReport handles, so the form is not null. It is
    // destroyed when this function returns.
    host_.ShowReport(form->QuickRep1);
    return true;
}

// Calculates if the document is not yet fully calculated, and then asks again, because a
// successful Calculate alone does not count as a full calculation. Returns true once the reports
// have been shown.
bool TReportCommands::mnuRptSoilAnalysisCompClick()
{
    if (host_.Busy())
        return false;
    host_.SetBusy(true);
    gv::ScopeGuard idle([this] { host_.SetBusy(false); });
    // The strata are drawn from the borings' calculation.
    if (!host_.FullyCalculated() && !(host_.Calculate() && host_.FullyCalculated()))
        return false;
    const std::unique_ptr<TfrmBase_Rpt_Graphic> soils = CreateSectionReport(TReportId::SoilAnalysis);
    // The legend is a separate report with a row for each soil type. It is not made by
    // CreateSectionReport, so it needs its own setup and page fitting.
    TfrmSoilsLegendRpt legend;
    SetupSectionForm(legend, host_.Document(), host_.DocumentHost(), host_.ReportOptions());
    legend.setMaterialTable(&host_.Document().tblMaterial);
    legend.ApplyPrinterSettings(gv::report::currentPrinterPage());
    // Sections first, legend last; both forms live to the end of this function.
    host_.ShowReports({&soils->QuickRep1, &legend.QuickRep1}, "SoilsAnalysis");
    return true;
}
