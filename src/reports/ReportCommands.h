#pragma once

// The Reports menu's commands: each makes sure the quantities are
// calculated, creates its report form, fills it from the document and the
// window's totals, shows it and frees it on every way out. The window (or a
// headless tool) provides what the commands read through IReportHost.
//
//   TReportCommands commands(host);
//   action->setEnabled(commands.Enabled(TReportId::CutFill));
//   connect(action, &QAction::triggered, [&] { commands.Run(TReportId::CutFill); });

#include "platform/core/BaseTypes.h"
#include "platform/core/FontInfo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TdmDirt_Base;
class TEarthworkTotals;
class Tfrm3D_Rpt;
class TfrmTakeoff_Rpt;
class TfrmBase_Rpt;
class TfrmBase_Rpt_Graphic;
class TfrmCF_Rpt_Common;
class TfrmSquares_Rpt;
namespace gv {
class IDocumentHost;
class IUserInterface;
namespace report {
class Report;
}
} // namespace gv

// The 3-D plot's fill and background colours (0x00BBGGRR) and the "Main
// Form" keys that keep them. The background defaults to the system's 3-D
// light colour, which the palette gives as Midlight.
struct TPlot3DColors {
    static constexpr const char* MaxKey = "Max Elevation Color";
    static constexpr const char* MidKey = "Mid Elevation Color";
    static constexpr const char* MinKey = "Min Elevation Color";
    static constexpr const char* BackgroundKey = "3D Background Color";
    // Scheme 0 ("Red, White and Blue"), the one ticked without settings.
    TColor Max = 0xFF0000; // blue
    TColor Mid = 0xFFFFFF; // white
    TColor Min = 0x0000FF; // red
    TColor Background = static_cast<TColor>(SystemColorFlag | 0x16);
};

// What the Reports and Options menus hold.
struct TReportOptions {
    gv::FontInfo ReportFont{"Arial", 10};
    bool CsvSeparatorIsComma = true;
    bool ExportHeaders = true;
    bool UseExponents = false;
    // The plan cut/fill map: its "Contours" choice (non-zero: drawn) and
    // its "Elevations" box.
    int PlanCFContour = 0;
    bool PlanPrintElevations = true;
    // The picture reports print with the 3-D page's fill colours.
    TPlot3DColors Plot3DColors;
};

namespace gv {
class IniFile;
}
// The report options as the settings file holds them (the defaults without
// one), for a program without the window.
TReportOptions ReportOptionsOf(const gv::IniFile* ini);

// What the section reports read of the window: the Cross Sections page
// (its check boxes, whether it is the current task page) and the colours
// of the plan view and the style defaults.
struct TSectionOptions {
    bool AfterStrip = false;
    bool BeforeRespread = false;
    bool CrossSectionsPage = true;
    std::uint32_t GridColor = 0x808080;
    std::uint32_t BoundaryColor = 0x808080;
    std::uint32_t ExistingColor = 0x008000;
    std::uint32_t ProposedColor = 0x0000FF;
};

class IReportHost {
public:
    virtual ~IReportHost() = default;
    virtual TdmDirt_Base& Document() = 0;
    // Factor texts, decimals, the window font, stakes before the strip.
    virtual gv::IDocumentHost& DocumentHost() = 0;
    virtual gv::IUserInterface& UserInterface() = 0;
    virtual TReportOptions ReportOptions() const = 0;
    // The totals of the last calculation.
    virtual const TEarthworkTotals& Totals() const = 0;
    virtual bool GridCalculated() const = 0;
    // Runs Calculate; true when the grid is calculated afterwards.
    virtual bool Calculate() = 0;
    // The window's re-entry guard.
    virtual bool Busy() const = 0;
    virtual void SetBusy(bool busy) = 0;
    // Copies the Overview page's user-defined fields into the document.
    virtual void StoreUDFFields() = 0;
    // Shows the filled report (the window: a modal preview; a tool: a file).
    virtual void ShowReport(gv::report::Report& report) = 0;
    // The task selector's Takeoff button is enabled (the grid reports are
    // offered then).
    virtual bool TakeoffAvailable() const { return true; }
    // Calculated, with the borings and their strata when the project has
    // borings.
    virtual bool FullyCalculated() const { return GridCalculated(); }
    // Asks which areas an area report covers when the project has both
    // kinds (the area filter dialog): 0 existing, 1 proposed, 2 both;
    // nothing when the user cancels. Without a window: its default, proposed.
    virtual std::optional<int> ChooseAreaFilter() { return 1; }
    // After the subsoil report's preview: the window refreshes its Soil
    // Analysis page when that page is current.
    virtual void SubsoilReportShown() {}
    // Section reports.
    virtual TSectionOptions SectionOptions() const { return {}; }
    // Shows reports printed one after another as one (the soil analysis
    // with its legend); without its own way, each report in turn.
    virtual void ShowReports(const std::vector<gv::report::Report*>& reports, const std::string& title)
    {
        (void)title;
        for (gv::report::Report* r : reports)
            ShowReport(*r);
    }
    // The picture reports, filled from the document: the window lets the
    // user prepare the picture in its dialog, whose Preview shows the
    // report; without a window it is shown as filled.
    virtual void Prepare3DReport(Tfrm3D_Rpt& form, bool plan);
    virtual void PrepareTakeoffReport(TfrmTakeoff_Rpt& form);
};

enum class TReportId {
    AreaLayers,
    AreaFull,
    AreaByColor,
    AreaByGroup,
    MaterialVolumes,
    CutBySoilType,
    CutFill,
    CutFillSummary,
    Subsoil,
    Stake,
    ThreeD,
    CrossSections,
    SoilAnalysis,
    Trench,
    TrenchDefinition,
    // Pictures
    PlanCutFill,
    Takeoff,
};

struct TReportInfo {
    TReportId Id;
    const char* Name;    // on the command line
    const char* Caption; // the Reports menu's item
    bool Built;          // false: offered disabled until its report exists
};
const std::vector<TReportInfo>& ReportList();
std::optional<TReportId> ReportByName(const std::string& name);

// Fills the parts every report form shares: units, user-defined fields 1
// to 3 in the title, the file name in the footer.
void SetupGraphicReport(TfrmBase_Rpt_Graphic& form, TdmDirt_Base& doc);
// Also the CSV separator, the export headers, unit texts, decimals and the
// user-defined fields 4 to 8 of a tabular form.
void SetupReport(TfrmBase_Rpt& form, TdmDirt_Base& doc, const gv::IDocumentHost& host, const TReportOptions& options);

// What the cut and fill summary reads of the document and the window.
struct TCutFillSite {
    std::int32_t Units = 3;
    std::int32_t Metric_Units = 1;
    std::int32_t CalcRes = 0;
    std::string Scale;
    double GridSize = 0;
    double Res = 0;         // node spacing, project units
    double ProjectArea = 0; // square project units
    bool BoringsCalculated = false;
    std::string TopsoilWasteFactor, TopsoilSiteSwell, TopsoilImportSwell, SubsoilSiteSwell, SubsoilImportSwell;
    int DecimalsL = 2;
    int DecimalsA = 2;
    int DecimalsV = 2;
};
TCutFillSite CutFillSiteOf(TdmDirt_Base& doc, const gv::IDocumentHost& host);
// Scale, square size, resolution and project area of the square reports.
void SetSquareValues(TfrmSquares_Rpt& form, const TCutFillSite& site);
// The summary values of the cut and fill reports.
void SetCutFillValues(TfrmCF_Rpt_Common& form, const TCutFillSite& site, const TEarthworkTotals& totals);

// The text of the plan's "Area Cut/Fill" box for one area; cut and fill as
// the document measures them (cubic project units, depths in millimetres
// in a millimetre project).
std::string AreaCutFillMessage(std::int32_t areaNo, const std::string& areaName, double cut, double fill,
                               std::int32_t units, std::int32_t metricUnits, bool useExponents, int decimalsV);

class TReportCommands {
public:
    explicit TReportCommands(IReportHost& host) : host_(host) {}

    // Whether the menu offers the report (on opening the menu).
    bool Enabled(TReportId id);
    // Runs the command; false when it ended without a report (busy, not
    // calculated, nothing to report, or not built yet).
    bool Run(TReportId id);

    bool mnuRptCutFillClick();
    bool mnuRptCutFillSummaryClick();
    bool mnuRptSubsoilClick();
    bool mnuRptStakeClick();
    bool mnuRptCutbySoilTypeClick();
    bool mnuRptTrenchClick();
    bool mnuRptTrenchDefinitionClick();
    bool mnuRptAreaLayersClick() { return AreaReport(TReportId::AreaLayers); }
    bool mnuRptAreaFullClick() { return AreaReport(TReportId::AreaFull); }
    bool mnuRptAreaByColorClick() { return AreaReport(TReportId::AreaByColor); }
    bool mnuRptAreaByGroupClick() { return AreaReport(TReportId::AreaByGroup); }
    bool mnuRptAreaMaterialClick();
    // Section reports.
    bool mnuRptCrossSectionClick();
    bool mnuRptSoilAnalysisCompClick();
    // Picture reports.
    bool mnuRpt3DClick() { return PictureReport(TReportId::ThreeD); }
    bool mnuRptPlanCFClick() { return PictureReport(TReportId::PlanCutFill); }
    bool mnuRptTakeoffClick() { return PictureReport(TReportId::Takeoff); }

    // Which areas an area report covers (0 existing, 1 proposed, 2 both);
    // false when there are none or the user cancels. The area table's
    // proposed and show-both flags are saved first; it is left showing the
    // existing areas.
    bool SelectAreaFilter(int& which, bool& savedProposed, bool& savedShowBoth);
    // The plan's "Cut/Fill..." popup for the selected area.
    void popViewCutFillClick(std::int32_t areaNo);

    // Builds a report form filled as its command does, without showing it
    // (the headless tool and the benchmarks); nullptr for a report not
    // built yet.
    std::unique_ptr<TfrmBase_Rpt_Graphic> CreateReport(TReportId id);

private:
    IReportHost& host_;
    bool EnsureCalculated();
    // Calculates when needed, stores the user-defined fields (when the
    // report asks for them), shows the report.
    bool ShowCalculated(TReportId id, bool storeUserFields = true);
    bool AreaReport(TReportId id);
    // Whether the area table holds areas of the section.
    bool HaveAreasOf(bool proposed);
    std::unique_ptr<TfrmBase_Rpt_Graphic> CreateSectionReport(TReportId id);
    std::unique_ptr<TfrmBase_Rpt_Graphic> CreatePictureReport(TReportId id);
    bool PictureReport(TReportId id);
};
