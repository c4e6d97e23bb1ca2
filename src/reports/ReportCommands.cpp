#include "ReportCommands.h"

#include "CutFillReports.h"

#include "document/EarthworkTotals.h"
#include "document/dm_Dirt_Base.h"
#include "platform/core/IDocumentHost.h"
#include "platform/core/IUserInterface.h"
#include "platform/core/ScopeGuard.h"

#include <cmath>

const std::vector<TReportInfo>& ReportList()
{
    static const std::vector<TReportInfo> list{
        {TReportId::AreaLayers, "area-layers", "&Layers...", false},
        {TReportId::AreaFull, "area-full", "&Full...", false},
        {TReportId::AreaByColor, "area-by-color", "By &Color...", false},
        {TReportId::AreaByGroup, "area-by-group", "By &Group...", false},
        {TReportId::MaterialVolumes, "material-volumes", "Material &Volumes...", false},
        {TReportId::CutBySoilType, "cut-by-soil-type", "Cut by Soil Type...", false},
        {TReportId::CutFill, "cut-fill", "&Cut/Fill...", true},
        {TReportId::CutFillSummary, "cut-fill-summary", "Cut/Fill &Summary...", true},
        {TReportId::Subsoil, "subsoil", "Subsoil...", false},
        {TReportId::Stake, "stake", "&Stake...", false},
        {TReportId::ThreeD, "3d", "&3D...", false},
        {TReportId::CrossSections, "cross-sections", "Cross Sections...", false},
        {TReportId::SoilAnalysis, "soil-analysis", "Soil Analysis...", false},
        {TReportId::Trench, "trench", "T&rench...", false},
        {TReportId::TrenchDefinition, "trench-definition", "Trench &Definition...", false},
    };
    return list;
}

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
    form.setFieldInfo(h.UseCaptionInTitle ? caption : std::string(), text, 1, visible);
    for (std::int32_t i = 2; i <= 3; ++i) {
        doc.getFieldInfo(caption, text, visible, i);
        form.setFieldInfo(caption, text, i, visible);
    }
    form.setFileName(doc.FileName());
}

void SetupReport(TfrmBase_Rpt& form, TdmDirt_Base& doc, const gv::IDocumentHost& host, const TReportOptions& options)
{
    SetupGraphicReport(form, doc);
    form.setCsvSeparator(options.CsvSeparatorIsComma ? QLatin1Char(',') : QLatin1Char('\t'));
    form.ExportHeader = options.ExportHeaders;
    const THeaderInfo& h = *doc.HeaderInfo();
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
    for (std::int32_t i = 4; i <= 8; ++i) {
        std::string caption, text;
        bool visible = false;
        doc.getFieldInfo(caption, text, visible, i);
        form.setFieldInfo(caption, text, i, visible);
    }
}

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
    s.TopsoilImportSwell = host.topsoilShrink();
    s.SubsoilSiteSwell = host.subsoilSwell();
    s.SubsoilImportSwell = host.subsoilShrink();
    s.DecimalsL = host.numberDecimalsL();
    s.DecimalsA = host.numberDecimalsA();
    s.DecimalsV = host.numberDecimalsV();
    return s;
}

void SetCutFillValues(TfrmCF_Rpt_Common& form, const TCutFillSite& h, const TEarthworkTotals& t)
{
    const int decV = h.DecimalsV;
    const int decL = h.DecimalsL;
    const int decA = h.DecimalsA;
    const bool metric = h.Units == 2;
    const bool millimetres = metric && h.Metric_Units == 0;
    auto V = [decV](double v) { return FixedText(v, decV); };

    form.setScale(h.Scale);
    form.setGridSize(h.GridSize);
    std::string res;
    switch (h.CalcRes) {
    case 1: res = " (Medium)"; break;
    case 2: res = " (High)"; break;
    case 3: res = " (Very High)"; break;
    default: res = " (Low)"; break;
    }
    if (!metric)
        res = FixedText(h.Res, decL) + "(ft): " + res;
    else if (!millimetres)
        res = FixedText(h.Res, decL) + "(m): " + res;
    else
        res = FixedText(h.Res, 0) + "(mm): " + res;
    form.setResolution(res);
    const double area = h.ProjectArea;
    form.setProjectArea1(FixedText(area, decV));
    form.setProjectArea2(FixedText(metric ? area / 10000 : area / 43560, decA));

    // Whether the subsoil swell comes from the borings follows whether they
    // were calculated, with or without topsoil quantities.
    form.setUseBorings(h.BoringsCalculated);
    if (t.TopsoilBank != 0 || t.TopsoilExcess != 0 || t.TopsoilRequired != 0) {
        form.setTopsoilImportSwell(h.TopsoilImportSwell);
        form.setTopsoilSiteSwell(h.TopsoilSiteSwell);
        form.setTopsoilWasteFactor(h.TopsoilWasteFactor);
        form.setTopsoilStrip(V(t.TopsoilCut));
        form.setTopsoilRespread(V(t.TopsoilFill));
        form.setTopsoilWaste(V(t.TopsoilWaste));
        form.setTopsoilBank(V(t.TopsoilBank));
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
    form.setSubFillLoose(V(t.AvailableFillLoose + t.SubSoilBorrowLoose));
    form.setSubCut(V(t.SubsoilCut));
    form.setSubCutLoose(V(t.SubsoilCutLoose));
    form.setSubsoilSpoil(V(t.SubSoilSpoil));
    form.setSubsoilSpoilLoose(V(t.SubSoilSpoilLoose));
    form.setSubsoilBorrow(V(t.SubSoilBorrow));
    form.setSubsoilBorrowLoose(V(t.SubSoilBorrow * t.SubsoilImportSwell));
    form.setSubsoilCutForFill(V(t.AvailableFill));
    form.setSubsoilCutForFillLoose(V(t.AvailableFillLoose));

    if (area != 0) {
        // Metres (feet) of elevation change; printed in the length unit the
        // report names.
        double d = (t.TotalSpoil - t.TotalBorrow) / area;
        if (!metric)
            d *= 27;
        const bool raise = d > 0;
        form.setSiteBalanceAdjustment(raise ? "   Raise proposed elevations by " : "   Lower proposed elevations by ");
        const double shown = raise ? d : -d;
        form.setSiteBalance(millimetres ? FixedText(shown * 1000, 0) : FixedText(shown, decL));
    }
}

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
    for (const TReportInfo& r : ReportList())
        if (r.Id == id && !r.Built)
            return false;
    switch (id) {
    case TReportId::CutFill:
    case TReportId::CutFillSummary:
        return true;
    default:
        return false;
    }
}

bool TReportCommands::EnsureCalculated()
{
    if (host_.GridCalculated())
        return true;
    return host_.Calculate() && host_.GridCalculated();
}

std::unique_ptr<TfrmBase_Rpt_Graphic> TReportCommands::CreateReport(TReportId id)
{
    TdmDirt_Base& doc = host_.Document();
    gv::IDocumentHost& dh = host_.DocumentHost();
    const TReportOptions options = host_.ReportOptions();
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
        return nullptr;
    }
    form->setFont(dh.windowFont());
    form->setReportFont(options.ReportFont);
    form->SetDataset(&doc.tblSquare);
    SetupReport(*form, doc, dh, options);
    SetCutFillValues(*form, CutFillSiteOf(doc, dh), host_.Totals());
    return form;
}

bool TReportCommands::Run(TReportId id)
{
    if (!Enabled(id))
        return false;
    // Whatever the command does to the area table's section filter is
    // undone, also when it is cancelled or fails.
    TdmDirt_Base& doc = host_.Document();
    auto& areas = doc.tblPoly;
    const bool proposed = areas.Proposed(), showBoth = areas.ShowBoth(), filtered = areas.filtered();
    gv::ScopeGuard restore([&] {
        if (areas.Proposed() != proposed || areas.ShowBoth() != showBoth || areas.filtered() != filtered)
            doc.AreaFilter(proposed, showBoth, filtered);
    });
    switch (id) {
    case TReportId::CutFill: return mnuRptCutFillClick();
    case TReportId::CutFillSummary: return mnuRptCutFillSummaryClick();
    default: return false;
    }
}

namespace {

// The hourglass for the command's run, and the pointer back on every way out.
class Hourglass {
public:
    explicit Hourglass(gv::IUserInterface& ui) : ui_(ui), saved_(ui.cursor()) { ui_.setCursor(gv::Cursor::Busy); }
    ~Hourglass() { ui_.setCursor(saved_); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    gv::IUserInterface& ui_;
    gv::Cursor saved_;
};

} // namespace

bool TReportCommands::mnuRptCutFillClick() { return ShowCalculated(TReportId::CutFill); }

bool TReportCommands::mnuRptCutFillSummaryClick() { return ShowCalculated(TReportId::CutFillSummary); }

bool TReportCommands::ShowCalculated(TReportId id)
{
    if (!EnsureCalculated())
        return false;
    host_.StoreUDFFields();
    const std::unique_ptr<TfrmBase_Rpt_Graphic> form = CreateReport(id);
    host_.ShowReport(form->QuickRep1);
    return true;
}

void TReportCommands::popViewCutFillClick(std::int32_t areaNo)
{
    TdmDirt_Base& doc = host_.Document();
    std::string message;
    {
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
