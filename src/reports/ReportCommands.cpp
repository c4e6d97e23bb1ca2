/*
 * Lists the reports, decides which can run, fills their forms from the document and shows them.
 * Run checks Enabled and dispatches to a handler; a typical handler makes sure the grid is
 * calculated, arranges the tables, gets a filled form from CreateReport and passes it to the
 * host's ShowReport. CreateReport itself neither calculates nor filters, so that has to happen
 * before it is called. The handlers work on the document's own tables, whose filter, index and
 * display flags are shared state; scope guards put them back on every way out.
 */
#include "ReportCommands.h"

#include "AreaReports.h"
#include "CutFillReports.h"
#include "SectionReports.h"
#include "SoilTypeReports.h"
#include "SubsoilStakeReports.h"
#include "TrenchDefinitionReport.h"
#include "TrenchReports.h"

#include "document/EarthworkTotals.h"
#include "document/dm_Dirt_Base.h"
#include "platform/core/IDocumentHost.h"
#include "platform/core/IUserInterface.h"
#include "platform/core/IniFile.h"
#include "platform/core/ScopeGuard.h"

#include <cmath>

// The list is built on the first call and lives as long as the program, so references into it stay
// valid. ReportByName searches its second column, and Enabled refuses entries whose last column is
// false.
const std::vector<TReportInfo>& ReportList()
{
    static const std::vector<TReportInfo> list{
        {TReportId::AreaLayers, "area-layers", "&Layers...", true},
        {TReportId::AreaFull, "area-full", "&Full...", true},
        {TReportId::AreaByColor, "area-by-color", "By &Color...", true},
        {TReportId::AreaByGroup, "area-by-group", "By &Group...", true},
        {TReportId::MaterialVolumes, "material-volumes", "Material &Volumes...", true},
        {TReportId::CutBySoilType, "cut-by-soil-type", "Cut by Soil Type...", true},
        {TReportId::CutFill, "cut-fill", "&Cut/Fill...", true},
        {TReportId::CutFillSummary, "cut-fill-summary", "Cut/Fill &Summary...", true},
        {TReportId::Subsoil, "subsoil", "Subsoil...", true},
        {TReportId::Stake, "stake", "&Stake...", true},
        {TReportId::ThreeD, "3d", "&3D...", true},
        {TReportId::CrossSections, "cross-sections", "Cross Sections...", true},
        {TReportId::SoilAnalysis, "soil-analysis", "Soil Analysis...", true},
        {TReportId::Trench, "trench", "T&rench...", true},
        {TReportId::TrenchDefinition, "trench-definition", "Trench &Definition...", true},
        {TReportId::PlanCutFill, "plan-cut-fill", "&Plan Cut/Fill...", true},
        {TReportId::Takeoff, "takeoff", "&Takeoff...", true},
    };
    return list;
}

// The match is exact, case included: "trench" is found, "Trench" gives nullopt.
std::optional<TReportId> ReportByName(const std::string& name)
{
    for (const TReportInfo& r : ReportList())
        if (name == r.Name)
            return r.Id;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Set-up

void SetupGraphicReport(TfrmBase_Rpt_Graphic& form, TdmDirt_Base& doc)
{
    const THeaderInfo& h = *doc.HeaderInfo();
    form.setUnits(h.Units);
    std::string caption, text;
    bool visible = false;
    doc.getFieldInfo(caption, text, visible, 1);
    // Field 1 passes its caption on only when the header asks for it in the title; otherwise the
    // form gets an empty caption but still the text. Fields 2 and 3 keep their captions in either
    // case.
    form.setFieldInfo(h.UseCaptionInTitle ? caption : std::string(), text, 1, visible);
    for (std::int32_t i = 2; i <= 3; ++i) {
        doc.getFieldInfo(caption, text, visible, i);
        form.setFieldInfo(caption, text, i, visible);
    }
    form.setFileName(doc.FileName());
}

// Without an ini the defaults of TReportOptions stand. Font name, font colour and plot colours
// pass their present value as the fallback, so a missing key leaves them unchanged.
TReportOptions ReportOptionsOf(const gv::IniFile* ini)
{
    TReportOptions o;
    if (!ini)
        return o;
    const char* s = "Main Form";
    o.CsvSeparatorIsComma = ini->ReadBool(s, "CSV Separator is Comma", true);
    o.ExportHeaders = ini->ReadBool(s, "Export Report Headers", true);
    o.UseExponents = ini->ReadBool(s, "Use Exponents", false);
    o.ReportFont.family = ini->ReadString(s, "Report Font Name", o.ReportFont.family);
    o.ReportFont.pointSize = ini->ReadInteger(s, "Report Font Size", 10);
    o.ReportFont.color = ini->ReadInteger(s, "Report Font Color", o.ReportFont.color);
    o.PlanCFContour = ini->ReadInteger(s, "Plan Cut Fill Contour Lines", 0);
    TPlot3DColors& c = o.Plot3DColors;
    c.Max = ini->ReadInteger(s, TPlot3DColors::MaxKey, c.Max);
    c.Mid = ini->ReadInteger(s, TPlot3DColors::MidKey, c.Mid);
    c.Min = ini->ReadInteger(s, TPlot3DColors::MinKey, c.Min);
    c.Background = ini->ReadInteger(s, TPlot3DColors::BackgroundKey, c.Background);
    // The plan cut/fill dialog keeps its "Elevations" box with its position.
    o.PlanPrintElevations = ini->ReadBool("Plan Cut/Fill", "Print Elevations", true);
    return o;
}

void SetupReport(TfrmBase_Rpt& form, TdmDirt_Base& doc, const gv::IDocumentHost& host, const TReportOptions& options)
{
    // This must come first: it gives the form its units, and the unit names below are chosen from
    // form.Units().
    SetupGraphicReport(form, doc);
    form.setCsvSeparator(options.CsvSeparatorIsComma ? QLatin1Char(',') : QLatin1Char('\t'));
    form.ExportHeader = options.ExportHeaders;
    const THeaderInfo& h = *doc.HeaderInfo();
    // Units 2 is metric, and there Metric_Units 0 means millimetres for lengths only; areas and
    // volumes stay in m² and m³. UseExponents matters only for the names of the foot-based units.
    if (form.Units() == 2) {
        form.LengthUnits = h.Metric_Units != 0 ? "m" : "mm";
        form.AreaUnits = "m²";
        form.VolumeUnits = "m³";
    } else {
        form.LengthUnits = "ft";
        form.AreaUnits = options.UseExponents ? "ft²" : "SF";
        form.VolumeUnits = options.UseExponents ? "y³" : "CY";
    }
    form.setNumDecArea(host.numberDecimalsA());
    form.setNumDecLen(host.numberDecimalsL());
    form.setNumDecVol(host.numberDecimalsV());
    // Fields 1 to 3 were filled by SetupGraphicReport; these are the remaining ones.
    for (std::int32_t i = 4; i <= 8; ++i) {
        std::string caption, text;
        bool visible = false;
        doc.getFieldInfo(caption, text, visible, i);
        form.setFieldInfo(caption, text, i, visible);
    }
}

// Gathers the site's figures from header, document and host into one plain struct, so that the
// functions filling the forms need none of the three.
TCutFillSite CutFillSiteOf(TdmDirt_Base& doc, const gv::IDocumentHost& host)
{
    const THeaderInfo& h = *doc.HeaderInfo();
    TCutFillSite s;
    s.Units = h.Units;
    s.Metric_Units = h.Metric_Units;
    s.CalcRes = h.CalcRes;
    s.Scale = h.Scale;
    s.GridSize = doc.GridSize();
    s.Res = doc.GetRes();
    s.ProjectArea = doc.baProject.Area();
    s.BoringsCalculated = doc.BoringsCalculated();
    s.TopsoilWasteFactor = host.topsoilWasteFactor();
    s.TopsoilSiteSwell = host.topsoilSwell();
    // The import factors are taken from the host's shrink values, the site factors from its swell
    // values.
    s.TopsoilImportSwell = host.topsoilShrink();
    s.SubsoilSiteSwell = host.subsoilSwell();
    s.SubsoilImportSwell = host.subsoilShrink();
    s.DecimalsL = host.numberDecimalsL();
    s.DecimalsA = host.numberDecimalsA();
    s.DecimalsV = host.numberDecimalsV();
    return s;
}

// Fills the values shared by the square, stake and subsoil reports; SetCutFillValues starts with
// it too, so a change here shows in all of them.
void SetSquareValues(TfrmSquares_Rpt& form, const TCutFillSite& h)
{
    const bool metric = h.Units == 2;
    const bool millimetres = metric && h.Metric_Units == 0;
    form.setScale(h.Scale);
    form.setGridSize(h.GridSize);
    std::string res;
    // Any value other than 1 to 3, including 0, prints as Low. The leading blank belongs to the
    // text, which is appended to the cell size below.
    switch (h.CalcRes) {
    case 1: res = " (Medium)"; break;
    case 2: res = " (High)"; break;
    case 3: res = " (Very High)"; break;
    default: res = " (Low)"; break;
    }
    // The size goes in front of the grade: 25 in a millimetre project at CalcRes 2 gives "25(mm):
    // (High)". Millimetres print without decimals, metres and feet with the length decimals.
    if (!metric)
        res = FixedText(h.Res, h.DecimalsL) + "(ft): " + res;
    else if (!millimetres)
        res = FixedText(h.Res, h.DecimalsL) + "(m): " + res;
    else
        res = FixedText(h.Res, 0) + "(mm): " + res;
    form.setResolution(res);
    form.setProjectArea1(FixedText(h.ProjectArea, h.DecimalsV));
    // The second figure is in hectares or acres: 25000 m² gives 2.5, and 87120 square feet give 2.
    form.setProjectArea2(FixedText(metric ? h.ProjectArea / 10000 : h.ProjectArea / 43560, h.DecimalsA));
}

// Copies the totals into the form as text, each bank volume next to its loose one. Some loose
// volumes are ready in the totals, others are the bank volume times a swell factor. The site
// balance comes last and is derived here from spoil, borrow and project area.
void SetCutFillValues(TfrmCF_Rpt_Common& form, const TCutFillSite& h, const TEarthworkTotals& t)
{
    const int decV = h.DecimalsV;
    const int decL = h.DecimalsL;
    const bool metric = h.Units == 2;
    const bool millimetres = metric && h.Metric_Units == 0;
    auto V = [decV](double v) { return FixedText(v, decV); };
    SetSquareValues(form, h);
    const double area = h.ProjectArea;

    // Whether the subsoil swell comes from the borings follows whether they
    // were calculated, with or without topsoil quantities.
    form.setUseBorings(h.BoringsCalculated);
    // One non-zero value among bank, excess and required is enough to print the whole topsoil
    // block; with all three at zero it is switched off, whatever the strip and respread volumes
    // are.
    if (t.TopsoilBank != 0 || t.TopsoilExcess != 0 || t.TopsoilRequired != 0) {
        form.setTopsoilImportSwell(h.TopsoilImportSwell);
        form.setTopsoilSiteSwell(h.TopsoilSiteSwell);
        form.setTopsoilWasteFactor(h.TopsoilWasteFactor);
        form.setTopsoilStrip(V(t.TopsoilCut));
        form.setTopsoilRespread(V(t.TopsoilFill));
        form.setTopsoilWaste(V(t.TopsoilWaste));
        form.setTopsoilBank(V(t.TopsoilBank));
        // Soil already on the site loosens by the site factor, required soil by the import factor.
        // A bank of 100 at a site swell of 1.25 prints as 125 loose.
        form.setTopsoilBankLoose(V(t.TopsoilBank * t.TopsoilSiteSwell));
        form.setTopsoilExcess(V(t.TopsoilExcess));
        form.setTopsoilExcessLoose(V(t.TopsoilExcess * t.TopsoilSiteSwell));
        form.setTopsoilRequired(V(t.TopsoilRequired));
        form.setTopsoilRequiredLoose(V(t.TopsoilRequired * t.TopsoilImportSwell));
    } else {
        form.DisableTopsoil();
    }
    form.setSiteSwellFactor(h.SubsoilSiteSwell);
    form.setImportSwellFactor(h.SubsoilImportSwell);
    form.setSubFill(V(t.SubsoilFill));
    // Loose fill is the sum of its two sources, the available cut and the borrow, which may swell
    // differently, so it is not fill times one factor.
    form.setSubFillLoose(V(t.AvailableFillLoose + t.SubSoilBorrowLoose));
    form.setSubCut(V(t.SubsoilCut));
    form.setSubCutLoose(V(t.SubsoilCutLoose));
    form.setSubsoilSpoil(V(t.SubSoilSpoil));
    form.setSubsoilSpoilLoose(V(t.SubSoilSpoilLoose));
    form.setSubsoilBorrow(V(t.SubSoilBorrow));
    form.setSubsoilBorrowLoose(V(t.SubSoilBorrow * t.SubsoilImportSwell));
    form.setSubsoilCutForFill(V(t.AvailableFill));
    form.setSubsoilCutForFillLoose(V(t.AvailableFillLoose));

    // Without a project area there is nothing to divide by, and the form's site balance is left
    // untouched.
    if (area != 0) {
        // Metres (feet) of elevation change; printed in the length unit the
        // report names.
        double d = (t.TotalSpoil - t.TotalBorrow) / area;
        // Cubic yards over square feet need the factor 27 to become feet: a surplus of 1000 over
        // 54000 square feet is 0.5 ft.
        if (!metric)
            d *= 27;
        // The wording carries the direction, so the number is printed without a sign. A surplus
        // raises the proposed surface, a shortage lowers it, and an exact balance of 0 takes the
        // "Lower" text.
        const bool raise = d > 0;
        form.setSiteBalanceAdjustment(raise ? "   Raise proposed elevations by " : "   Lower proposed elevations by ");
        const double shown = raise ? d : -d;
        form.setSiteBalance(millimetres ? FixedText(shown * 1000, 0) : FixedText(shown, decL));
    }
}

// Builds the text of the area message from raw quantities. Cut and fill are passed by value, so
// converting them here does not touch the caller's figures.
std::string AreaCutFillMessage(std::int32_t areaNo, const std::string& areaName, double cut, double fill,
                               std::int32_t units, std::int32_t metricUnits, bool useExponents, int decimalsV)
{
    std::string unit;
    if (units == 2) {
        unit = " m³";
        // Depths in millimetres over square metres: cubic metres / 1000.
        if (metricUnits == 0) {
            cut /= 1000;
            fill /= 1000;
        }
    } else {
        // Cubic feet become cubic yards: 270 is shown as 10.
        cut /= 27;
        fill /= 27;
        unit = useExponents ? " y³" : " CY";
    }
    std::string s = "Cut and Fill under Area " + std::to_string(areaNo);
    if (!areaName.empty())
        s += " \"" + areaName + "\"";
    s += ":\n";
    s += "Cut - " + FixedText(cut, decimalsV) + unit + "\n";
    s += "Fill - " + FixedText(fill, decimalsV) + unit + "\n";
    // The net line names the larger side and prints a difference that is not negative: cut 10 and
    // fill 4 give a net cut of 6. Equal volumes print as a net fill of zero.
    if (cut > fill)
        s += "Net Cut - " + FixedText(cut - fill, decimalsV) + unit;
    else
        s += "Net Fill - " + FixedText(fill - cut, decimalsV) + unit;
    return s;
}

// ---------------------------------------------------------------------------
// Commands

bool TReportCommands::Enabled(TReportId id)
{
    // An entry that is not built stays disabled whatever the document holds.
    for (const TReportInfo& r : ReportList())
        if (r.Id == id && !r.Built)
            return false;
    switch (id) {
    case TReportId::CutFill:
    case TReportId::CutFillSummary:
    case TReportId::Stake:
    case TReportId::Trench:
    case TReportId::TrenchDefinition:
    case TReportId::MaterialVolumes:
    case TReportId::ThreeD:
    case TReportId::PlanCutFill:
    case TReportId::Takeoff:
        return host_.TakeoffAvailable();
    case TReportId::AreaLayers:
    case TReportId::AreaFull:
    case TReportId::AreaByColor:
    case TReportId::AreaByGroup: {
        if (!host_.TakeoffAvailable())
            return false;
        auto& areas = host_.Document().tblPoly;
        // HaveAreasOf switches the filter of the live area table. A question about availability
        // must not change what the user sees, so the three settings are saved and put back after
        // the result is known.
        const bool proposed = areas.Proposed(), showBoth = areas.ShowBoth(), filtered = areas.filtered();
        gv::ScopeGuard back([this, proposed, showBoth, filtered] {
            host_.Document().AreaFilter(proposed, showBoth, filtered);
        });
        return HaveAreasOf(false) || HaveAreasOf(true);
    }
    // This one depends on the soils alone and does not ask for TakeoffAvailable.
    case TReportId::Subsoil:
        return host_.Document().HaveSoils();
    case TReportId::CutBySoilType:
    case TReportId::SoilAnalysis:
        return host_.TakeoffAvailable() && host_.Document().HaveBorings();
    case TReportId::CrossSections:
        return host_.TakeoffAvailable() && host_.SectionOptions().CrossSectionsPage;
    default:
        return false;
    }
}

// A grid that is already calculated is reused. After a new calculation its success is not enough:
// GridCalculated must hold as well, or the command stops.
bool TReportCommands::EnsureCalculated()
{
    if (host_.GridCalculated())
        return true;
    return host_.Calculate() && host_.GridCalculated();
}

// Builds and fills the form for one report without showing it. The forms are given pointers to the
// document's tables, not filtered or sorted here, so the caller prepares those tables first and
// keeps the document alive as long as the form.
std::unique_ptr<TfrmBase_Rpt_Graphic> TReportCommands::CreateReport(TReportId id)
{
    TdmDirt_Base& doc = host_.Document();
    gv::IDocumentHost& dh = host_.DocumentHost();
    const TReportOptions options = host_.ReportOptions();
    const TCutFillSite site = CutFillSiteOf(doc, dh);
    // The steps common to most forms: fonts, main table, then units, decimals and fields. What
    // differs by report is set around the call.
    auto prepare = [&](TfrmBase_Rpt& form, gv::Dataset& table) {
        form.setFont(dh.windowFont());
        form.setReportFont(options.ReportFont);
        form.SetDataset(&table);
        SetupReport(form, doc, dh, options);
    };
    if (id == TReportId::Subsoil) {
        auto sub = std::make_unique<TfrmCF_Sub_Rpt>();
        sub->StakeBeforeStrip = dh.stakeBeforeStrip();
        prepare(*sub, doc.tblSquare);
        SetSquareValues(*sub, site);
        // The factors come from the calculated totals here, while SetCutFillValues takes them from
        // the site figures.
        sub->setSiteSwellFactor(host_.Totals().SubsoilSiteSwell);
        sub->setImportSwellFactor(host_.Totals().SubsoilImportSwell);
        sub->setUseBorings(doc.BoringsCalculated());
        return sub;
    }
    if (id == TReportId::CutBySoilType) {
        auto soils = std::make_unique<TfrmCutBySoilType_Rpt>();
        prepare(*soils, doc.tblMaterial);
        const TEarthworkTotals& t = host_.Totals();
        auto V = [&dh](double v) { return FixedText(v, dh.numberDecimalsV()); };
        soils->setTopsoilStrip(V(t.TopsoilCut));
        soils->setSubSoilCut(V(t.SubsoilCut));
        soils->setSubsoilAvailable(V(t.AvailableFill));
        soils->setSubsoilSpoil(V(t.SubSoilSpoil));
        // Only the topsoil volume is loosened here by its factor; the loose subsoil volumes below
        // are ready in the totals.
        soils->setTopsoilStrip_Loose(V(t.TopsoilCut * t.TopsoilSiteSwell));
        soils->setTopsoilSiteSwell(t.TopsoilSiteSwell);
        soils->setSubSoilCut_Loose(V(t.SubsoilCutLoose));
        soils->setSubsoilAvailable_Loose(V(t.AvailableFillLoose));
        soils->setSubsoilSpoil_Loose(V(t.SubSoilSpoilLoose));
        return soils;
    }
    if (id == TReportId::AreaLayers || id == TReportId::AreaFull) {
        // Layers and Full share all the steps after this block. Full has two further detail
        // tables, which must be set while the pointer still has its own type.
        std::unique_ptr<TfrmArea_Layers_Base> area;
        if (id == TReportId::AreaFull) {
            auto full = std::make_unique<TfrmArea_rpt>();
            full->setDetail2Dataset(&doc.tblPolyXY);
            full->setDetail3Dataset(&doc.tblPolyOffsetXY);
            area = std::move(full);
        } else {
            area = std::make_unique<TfrmArea_rpt_sum>();
        }
        prepare(*area, doc.tblPoly);
        area->setDetail1Dataset(&doc.tblPolyLayer);
        area->NumDecElev = dh.numberDecimalsL();
        return area;
    }
    if (id == TReportId::AreaByColor || id == TReportId::AreaByGroup) {
        // One form serves both groupings and is only told which one to use. The matching sort
        // order of the area table is set by AreaReport before this call.
        auto grouped = std::make_unique<TfrmArea_rpt_grp>();
        prepare(*grouped, doc.tblPoly);
        grouped->setGroupByColor(id == TReportId::AreaByColor);
        grouped->NumDecElev = dh.numberDecimalsL();
        return grouped;
    }
    if (id == TReportId::MaterialVolumes) {
        auto material = std::make_unique<TfrmMaterial_rpt>();
        prepare(*material, doc.tblPolyLayer);
        material->DataSetArea = &doc.tblPoly;
        return material;
    }
    if (id == TReportId::TrenchDefinition) {
        // This form repeats the font and table steps but calls only SetupGraphicReport, so it gets
        // no decimals, no CSV settings and no fields beyond the third.
        auto def = std::make_unique<TfrmTrench_Def_Rpt>();
        def->setFont(dh.windowFont());
        def->setReportFont(options.ReportFont);
        def->SetDataset(&doc.tblTrench);
        SetupGraphicReport(*def, doc);
        // Run and rise have units of their own: feet with inches, or metres with metres or
        // millimetres depending on Metric_Units.
        if (doc.HeaderInfo()->Units == 2) {
            def->RunUnits = "(m)";
            def->RiseUnits = doc.HeaderInfo()->Metric_Units != 0 ? "(m)" : "(mm)";
        } else {
            def->RunUnits = "(ft)";
            def->RiseUnits = "(in)";
        }
        return def;
    }
    if (id == TReportId::Trench) {
        auto trench = std::make_unique<TfrmTrench_rpt>();
        prepare(*trench, doc.tblTrench);
        trench->setDetail1Dataset(&doc.tblTrenchXY);
        trench->NumDecElev = dh.numberDecimalsL();
        return trench;
    }
    if (id == TReportId::CrossSections || id == TReportId::SoilAnalysis)
        return CreateSectionReport(id);
    if (id == TReportId::ThreeD || id == TReportId::PlanCutFill || id == TReportId::Takeoff)
        return CreatePictureReport(id);
    if (id == TReportId::Stake) {
        auto stake = std::make_unique<TfrmSq_Rpt>();
        stake->StakeBeforeStrip = dh.stakeBeforeStrip();
        prepare(*stake, doc.tblGrid);
        SetSquareValues(*stake, site);
        return stake;
    }
    // The two cut/fill reports differ only in what is set on the concrete form; table and totals
    // are filled through the common base below.
    std::unique_ptr<TfrmCF_Rpt_Common> form;
    if (id == TReportId::CutFill) {
        auto sq = std::make_unique<TfrmCF_SQ_Rpt>();
        sq->StakeBeforeStrip = dh.stakeBeforeStrip();
        form = std::move(sq);
    } else if (id == TReportId::CutFillSummary) {
        auto sum = std::make_unique<TfrmCF_Sum_Rpt>();
        sum->setTotalCut(FixedText(host_.Totals().TotalCut, dh.numberDecimalsV()));
        sum->setTotalFill(FixedText(host_.Totals().TotalFill, dh.numberDecimalsV()));
        form = std::move(sum);
    } else {
        // The handlers use the result without testing it for null, so a new report id needs its
        // branch here before a handler asks for it.
        return nullptr;
    }
    prepare(*form, doc.tblSquare);
    SetCutFillValues(*form, site, host_.Totals());
    return form;
}

// Returns false when the report is disabled, the user cancels or the calculation fails, and
// otherwise the handler's result.
bool TReportCommands::Run(TReportId id)
{
    if (!Enabled(id))
        return false;
    // Whatever the command does to the area table's section filter is
    // undone, also when it is cancelled or fails.
    TdmDirt_Base& doc = host_.Document();
    auto& areas = doc.tblPoly;
    const bool proposed = areas.Proposed(), showBoth = areas.ShowBoth(), filtered = areas.filtered();
    // This guard outlives those inside the handlers and so sees the state they leave. AreaReport,
    // for one, puts its sides back but with filtered false; the comparison notices that and
    // restores the original setting. An unchanged filter is not applied again.
    gv::ScopeGuard restore([&] {
        if (areas.Proposed() != proposed || areas.ShowBoth() != showBoth || areas.filtered() != filtered)
            doc.AreaFilter(proposed, showBoth, filtered);
    });
    switch (id) {
    case TReportId::CutFill: return mnuRptCutFillClick();
    case TReportId::CutFillSummary: return mnuRptCutFillSummaryClick();
    case TReportId::Subsoil: return mnuRptSubsoilClick();
    case TReportId::Stake: return mnuRptStakeClick();
    case TReportId::CutBySoilType: return mnuRptCutbySoilTypeClick();
    case TReportId::Trench: return mnuRptTrenchClick();
    case TReportId::TrenchDefinition: return mnuRptTrenchDefinitionClick();
    case TReportId::AreaLayers:
    case TReportId::AreaFull:
    case TReportId::AreaByColor:
    case TReportId::AreaByGroup: return AreaReport(id);
    case TReportId::MaterialVolumes: return mnuRptAreaMaterialClick();
    case TReportId::CrossSections: return mnuRptCrossSectionClick();
    case TReportId::SoilAnalysis: return mnuRptSoilAnalysisCompClick();
    case TReportId::ThreeD:
    case TReportId::PlanCutFill:
    case TReportId::Takeoff: return PictureReport(id);
    default: return false;
    }
}

namespace {

// The hourglass for the command's run, and the pointer back on every way out.
class Hourglass {
public:
    // The old pointer is read before the busy one is set, so nested use returns to the outer
    // pointer rather than to a fixed default.
    explicit Hourglass(gv::IUserInterface& ui) : ui_(ui), saved_(ui.cursor()) { ui_.setCursor(gv::Cursor::Busy); }
    ~Hourglass() { ui_.setCursor(saved_); }
    // A copy would put the pointer back a second time, and too early.
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    gv::IUserInterface& ui_;
    gv::Cursor saved_;
};

} // namespace

bool TReportCommands::mnuRptCutFillClick() { return ShowCalculated(TReportId::CutFill); }

bool TReportCommands::mnuRptCutFillSummaryClick() { return ShowCalculated(TReportId::CutFillSummary); }

bool TReportCommands::mnuRptCutbySoilTypeClick()
{
    // The borings and their strata must be calculated too.
    if (!host_.FullyCalculated() && !(host_.Calculate() && host_.FullyCalculated()))
        return false;
    const std::unique_ptr<TfrmBase_Rpt_Graphic> form = CreateReport(TReportId::CutBySoilType);
    host_.ShowReport(form->QuickRep1);
    return true;
}

// Answers by switching the table to one side and looking for rows, and leaves that filter on:
// callers have to restore it. A table that is not active counts as empty.
bool TReportCommands::HaveAreasOf(bool proposed)
{
    TdmDirt_Base& doc = host_.Document();
    doc.AreaFilter(proposed, false, true);
    return doc.tblPoly.active() && !doc.tblPoly.isEmpty();
}

// Sets which to 0 for existing, 1 for proposed, or to the user's choice, where AreaReport takes 2
// as both. The saved settings are written before the filter is touched, so the caller can restore
// them later.
bool TReportCommands::SelectAreaFilter(int& which, bool& savedProposed, bool& savedShowBoth)
{
    TdmDirt_Base& doc = host_.Document();
    savedProposed = doc.tblPoly.Proposed();
    savedShowBoth = doc.tblPoly.ShowBoth();
    // The two probes below move the filter; on every way out it ends on the existing areas.
    gv::ScopeGuard existing([&doc] { doc.AreaFilter(false, false, true); });
    const bool haveExisting = HaveAreasOf(false);
    const bool haveProposed = HaveAreasOf(true);
    if (!haveExisting && !haveProposed)
        return false;
    // The question is put only when both sides have areas. Cancelling it returns false and leaves
    // which as the caller set it.
    if (haveExisting && haveProposed) {
        const std::optional<int> chosen = host_.ChooseAreaFilter();
        if (!chosen)
            return false;
        which = *chosen;
        return true;
    }
    which = haveProposed ? 1 : 0;
    return true;
}

// Runs the four area reports: choose the side, calculate, filter, sort if grouped, then show. The
// guards unwind in reverse order, so the form is destroyed first, then the index, the filter and
// the busy flag go back.
bool TReportCommands::AreaReport(TReportId id)
{
    // Layers and Full are guarded and choose the areas first; the grouped
    // reports calculate first.
    const bool guarded = id == TReportId::AreaLayers || id == TReportId::AreaFull;
    if (guarded && host_.Busy())
        return false;
    if (guarded)
        host_.SetBusy(true);
    // Clears the flag only if this call set it; the grouped reports leave it alone.
    gv::ScopeGuard idle([this, guarded] {
        if (guarded)
            host_.SetBusy(false);
    });
    TdmDirt_Base& doc = host_.Document();
    int which = 1;
    bool proposed = false, showBoth = false;
    // For Full the choice comes before the calculation, so cancelling costs no waiting. The other
    // three reports calculate first and then ask.
    if (id == TReportId::AreaFull) {
        if (!SelectAreaFilter(which, proposed, showBoth) || !EnsureCalculated())
            return false;
    } else if (!EnsureCalculated() || !SelectAreaFilter(which, proposed, showBoth)) {
        return false;
    }
    gv::ScopeGuard back([&doc, proposed, showBoth] { doc.AreaFilter(proposed, showBoth, false); });
    // Choice 0 gives (false, false, true), the existing areas; 1 gives (true, false, true), the
    // proposed ones; 2 gives (false, true, false), both sides without a filter.
    doc.AreaFilter(which == 1, which == 2, which != 2);
    auto& areas = doc.tblPoly;
    const bool ordered = id == TReportId::AreaByColor || id == TReportId::AreaByGroup;
    // Set before the index is changed, so the order by Poly_No returns even if building or showing
    // the report throws.
    gv::ScopeGuard primary([&areas, ordered] {
        if (ordered) {
            areas.setIndexFieldNames("Poly_No");
            areas.setIndexName("tblPolyPrimary");
        }
    });
    // A grouped report needs equal colours or groups next to each other. Proposed leads the key to
    // keep the two sides apart, and Poly_No orders the areas within a group.
    if (id == TReportId::AreaByColor) {
        areas.setIndexFieldNames("Proposed;Color;Poly_No");
        areas.setIndexName("tblPolyColor");
    } else if (id == TReportId::AreaByGroup) {
        areas.setIndexFieldNames("Proposed;Group;Poly_No");
        areas.setIndexName("tblPolyGroup");
    }
    const std::unique_ptr<TfrmBase_Rpt_Graphic> form = CreateReport(id);
    host_.ShowReport(form->QuickRep1);
    return true;
}

bool TReportCommands::mnuRptAreaMaterialClick()
{
    if (!EnsureCalculated())
        return false;
    TdmDirt_Base& doc = host_.Document();
    const bool proposed = doc.tblPoly.Proposed(), showBoth = doc.tblPoly.ShowBoth();
    // Both sides are shown without a choice, the same filter as choice 2 in AreaReport.
    doc.AreaFilter(false, true, false);
    gv::ScopeGuard back([&doc, proposed, showBoth] {
        doc.setMaterialReport(false);
        doc.AreaFilter(proposed, showBoth, false);
    });
    std::unique_ptr<TfrmBase_Rpt_Graphic> form = CreateReport(TReportId::MaterialVolumes);
    // The document stays in this mode only while the report is shown; the guard ends it before it
    // moves the filter back.
    doc.setMaterialReport(true);
    host_.ShowReport(form->QuickRep1);
    return true;
}

bool TReportCommands::mnuRptTrenchDefinitionClick()
{
    // The definitions print without calculating.
    const std::unique_ptr<TfrmBase_Rpt_Graphic> form = CreateReport(TReportId::TrenchDefinition);
    host_.ShowReport(form->QuickRep1);
    return true;
}

bool TReportCommands::mnuRptTrenchClick() { return ShowCalculated(TReportId::Trench, false); }

bool TReportCommands::mnuRptSubsoilClick()
{
    if (!ShowCalculated(TReportId::Subsoil))
        return false;
    // The host is told only after the report was really shown, not when the calculation failed.
    host_.SubsoilReportShown();
    return true;
}

bool TReportCommands::mnuRptStakeClick()
{
    // Nodes outside the boundary are left out while the report runs.
    TdmDirt_Base& doc = host_.Document();
    const bool showOB = doc.GridShowOB();
    // The guard covers the calculation too, so the display setting returns even when the report
    // never opens.
    gv::ScopeGuard back([&doc, showOB] { doc.setGridShowOB(showOB); });
    doc.setGridShowOB(false);
    return ShowCalculated(TReportId::Stake);
}

// The common path of the reports that need no filter or index of their own. Nothing is stored or
// built when the calculation fails.
bool TReportCommands::ShowCalculated(TReportId id, bool storeUserFields)
{
    if (!EnsureCalculated())
        return false;
    if (storeUserFields)
        host_.StoreUDFFields();
    // The form belongs to this function and is destroyed on return, so ShowReport has to be
    // finished with QuickRep1 by then.
    const std::unique_ptr<TfrmBase_Rpt_Graphic> form = CreateReport(id);
    host_.ShowReport(form->QuickRep1);
    return true;
}

// Shows cut and fill under one area in a message box, without a report form and without passing
// through Run or Enabled.
void TReportCommands::popViewCutFillClick(std::int32_t areaNo)
{
    TdmDirt_Base& doc = host_.Document();
    std::string message;
    {
        // The block ends before the box opens, so the user meets the message with the normal
        // pointer.
        Hourglass busy(host_.UserInterface());
        double cut = 0, fill = 0;
        std::string name;
        doc.PolyCutFill(areaNo, cut, fill, name);
        const THeaderInfo& h = *doc.HeaderInfo();
        message = AreaCutFillMessage(areaNo, name, cut, fill, h.Units, h.Metric_Units,
                                     host_.ReportOptions().UseExponents, host_.DocumentHost().numberDecimalsV());
    }
    gv::MessageBoxRequest box;
    box.title = "Area Cut/Fill";
    box.text = message;
    box.icon = gv::MsgIcon::Information;
    host_.UserInterface().messageBox(box);
}
