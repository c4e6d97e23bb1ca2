/*
 * Builds the text lines that frame a grid export, working from a snapshot and not from the live
 * document. GridExportInputsOf gathers everything the lines need from the document and its host.
 * GridExportHeader and GridExportFooter then turn that snapshot into lines without touching the
 * document, and the footer also takes the calculated totals. Each returned string is one line
 * without a line ending, and an empty string is a blank line.
 */
#include "reports/GridExportLines.h"

#include "document/dm_Dirt_Base.h"
#include "platform/core/IDocumentHost.h"

#include <cmath>

TGridExportInputs GridExportInputsOf(TdmDirt_Base& doc, bool useExponents)
{
    TGridExportInputs in;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(in.Fields.size()); ++i) {
        auto& f = in.Fields[static_cast<std::size_t>(i)];
        // Fields is indexed from 0 but the document numbers its user fields from 1, so slot 0
        // receives field 1.
        doc.getFieldInfo(f.Caption, f.Text, f.Visible, i + 1);
    }
    in.Site = CutFillSiteOf(doc, doc.Host());
    in.AfterStrip = !doc.Host().stakeBeforeStrip();
    in.UseExponents = useExponents;
    in.BoringLogs = doc.HeaderInfo()->BoringLogs;
    in.FileName = doc.FileName();
    return in;
}

namespace {

// Both bounds are field numbers from 1 and inclusive, so from must be at least 1 and to at most 8.
// A hidden field adds no line at all, so later lines move up.
void userFields(const TGridExportInputs& in, std::size_t from, std::size_t to, std::vector<std::string>& out)
{
    for (std::size_t i = from; i <= to; ++i) {
        const auto& f = in.Fields[i - 1];
        if (f.Visible)
            out.push_back(f.Caption + "\t" + f.Text);
    }
}

} // namespace

std::vector<std::string> GridExportHeader(const TGridExportInputs& in)
{
    std::vector<std::string> out;
    userFields(in, 1, 3, out);
    out.push_back("");
    out.push_back("Scale: \t" + in.Site.Scale);
    out.push_back("Square Size: \t" + std::to_string(std::llround(in.Site.GridSize)));
    out.push_back("");
    return out;
}

std::vector<std::string> GridExportFooter(const TGridExportInputs& in, const TEarthworkTotals& t)
{
    const bool metric = in.Site.Units == 2;
    const std::string VU = metric ? "m\u00B3" : "CY";
    const auto V = [&](double v) { return TEarthworkTotals::FormatValue(v, in.Site.DecimalsV); };
    const auto A = [&](double v) { return TEarthworkTotals::FormatValue(v, in.Site.DecimalsA); };
    const auto L = [&](double v) { return TEarthworkTotals::FormatValue(v, in.Site.DecimalsL); };
    std::vector<std::string> out;
    auto add = [&out](std::string line) { out.push_back(std::move(line)); };
    // One row with the bank volume in the second column and the loose volume in the third.
    auto both = [&](const std::string& label, double bank, double loose) { add(label + "\t" + V(bank) + "\t" + V(loose)); };

    add("");
    add(in.AfterStrip ? "Stake dimension is calculated after topsoil strip."
                      : "Stake dimension is calculated before topsoil strip.");
    add("");
    userFields(in, 4, 8, out);

    add("");
    const double area = in.Site.ProjectArea;
    const TCutFillSite& s = in.Site;
    if (metric) {
        add("Project Area:\t\t\t" + A(area) + "\tm\u00B2");
        add("\t\t\t" + A(area / 10000) + "\tha");
    } else {
        add("Project Area:\t\t\t" + A(area) + (in.UseExponents ? "\tft\u00B2" : "\tSF"));
        // An acre is 43,560 square feet, so 87,120 prints as 2.
        add("\t\t\t" + A(area / 43560) + "\tA");
    }
    add("");

    // With all three figures zero the whole topsoil block is left out, heading included.
    if (t.TopsoilBank != 0 || t.TopsoilExcess != 0 || t.TopsoilRequired != 0) {
        add(" \tTopsoil");
        add("Waste%:\t" + s.TopsoilWasteFactor);
        add("Site Swell:\t" + s.TopsoilSiteSwell);
        add("Import Swell:\t" + s.TopsoilImportSwell);
        add(" \t" + VU + "\tL" + VU);
        // The printed swell factors are texts from the site, while the loose volumes use the
        // numeric factors in the totals. A strip of 100 with 10 waste and a swell of 1.25 gives
        // 125 loose here and 90 and 112.5 after waste.
        both("Strip:", t.TopsoilCut, t.TopsoilCut * t.TopsoilSiteSwell);
        add("Waste:\t" + V(t.TopsoilWaste));
        both("After Waste:", t.TopsoilCut - t.TopsoilWaste, (t.TopsoilCut - t.TopsoilWaste) * t.TopsoilSiteSwell);
        both("Respread:", t.TopsoilFill, t.TopsoilFillLoose);
        if (t.TopsoilExcess > 0)
            both("Excess(Export):", t.TopsoilExcess, t.TopsoilExcess * t.TopsoilSiteSwell);
        // Imported topsoil is loosened by the import swell, unlike the excess, which uses the site
        // swell.
        if (t.TopsoilRequired > 0)
            both("Required(Import):", t.TopsoilRequired, t.TopsoilRequired * t.TopsoilImportSwell);
        add("");
    }

    add(" \tSubsoil");
    add(s.BoringsCalculated ? "Site Swell:\tnot applicable" : "Site Swell:\t" + s.SubsoilSiteSwell);
    add("Import Swell:\t" + s.SubsoilImportSwell);
    add(" \t" + VU + "\tL" + VU);
    both("Cut:", t.SubsoilCut, t.SubsoilCutLoose);
    if (t.AvailableFill > 0)
        both("For Fill:", t.AvailableFill, t.AvailableFillLoose);
    if (t.SubSoilSpoil > 0)
        both("Spoil(Export):", t.SubSoilSpoil, t.SubSoilSpoilLoose);
    // The loose fill is the sum of its two sources, loose cut reused on site and loose borrow.
    both("Fill:", t.SubsoilFill, t.AvailableFillLoose + t.SubSoilBorrowLoose);
    if (t.AvailableFill > 0)
        both("From Cut:", t.AvailableFill, t.AvailableFillLoose);
    if (t.SubSoilBorrow > 0)
        both("Borrow(Import):", t.SubSoilBorrow, t.SubSoilBorrowLoose);
    add("");

    if (area != 0 && !in.BoringLogs) {
        // The same rule as the totals list's balance.
        TEarthworkTotals balance = t;
        // ComputeBalance stores its result in the object, so it runs on a copy and the caller's
        // totals stay unchanged.
        TTotalsSite site;
        site.Units = s.Units;
        site.Metric_Units = s.Metric_Units;
        site.ProjectArea = area;
        balance.ComputeBalance(site);
        const double d = balance.Balance;
        add("");
        add("Site balance:");
        // The wording carries the sign and the number prints as a magnitude: -0.5 reads as lower
        // by 0.5.
        add((d > 0 ? "   Raise proposed elevations by \t\t\t" + L(d) : "   Lower proposed elevations by \t\t\t" + L(-d)) +
            (metric ? "\tM" : "\tft"));
    }

    add("");
    add("File: " + in.FileName);
    return out;
}
