/*
 * Turns the cut and fill totals of a calculation and five factor texts into an account of topsoil
 * and subsoil, the shift of the proposed elevations that evens out the site, and the text rows
 * that show both. Calculate runs the chain in order: factors, grid totals, Compute, then
 * ComputeBalance, which needs the TotalSpoil and TotalBorrow that Compute leaves in the members.
 * Rows formats those members and computes no balance itself, so it shows the last run. The slope
 * match works apart from this: it turns rise and run into a pitch, or a pitch into rise and run,
 * and stores the result in the document's header.
 */
#include "document/EarthworkTotals.h"

#include "document/dm_Dirt_Base.h"
#include "platform/core/NumberFormat.h"

#include <cmath>
#include <cstdio>

namespace {

bool Metric(const TTotalsSite& s)
{
    return s.Units == 2;
}

// Metric_Units counts in metric projects alone; a 0 there means nothing when Units is not 2.
bool Millimetres(const TTotalsSite& s)
{
    return Metric(s) && s.Metric_Units == 0;
}

std::string VolumeUnit(const TTotalsSite& s)
{
    if (Metric(s))
        return "m\u00B3";
    return s.UseExponents ? "y\u00B3" : "CY";
}

// Fixed decimals, no grouping, "." whatever the locale, with at most 20
// decimals asked for.
std::string Fixed(double value, std::int32_t decimals) { return gv::formatFloatFixed(value, decimals); }

} // namespace

// ---------------------------------------------------------------------------
// Factors

bool TEarthworkTotals::ReadFactor(const std::string& text, double& value)
{
    // Blanks may lead; nothing may follow the number.
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    const std::string_view rest = std::string_view(text).substr(start);
    // Tested apart from the parse, so " 1.25" is read but "1.25 " is refused.
    const bool trailingBlank = !rest.empty() && (rest.back() == ' ' || rest.back() == '\t');
    double v = 0.0;
    if (rest.empty() || trailingBlank || !gv::parseFloat(rest, v))
        return false;
    // Written after every test has passed: ParseFactor relies on its own 0 surviving a refused
    // text.
    value = v;
    return true;
}

const char* TEarthworkTotals::FactorName(std::int32_t which)
{
    static const char* const names[FactorCount] = {"Topsoil Waste", "Topsoil Site Swell", "Topsoil Import Swell",
                                                   "Subsoil Site Swell", "Subsoil Import Swell"};
    // An index outside 0 to 4 gives an empty name instead of a read past the array.
    return which >= 0 && which < FactorCount ? names[which] : "";
}

void TEarthworkTotals::RefuseFactor(gv::IUserInterface& ui, const std::string& name)
{
    gv::showMessage(ui, gv::MsgIcon::Information, "Invalid Factor", "Factor " + name + " is blank or non-numeric.");
}

double TEarthworkTotals::ParseFactor(gv::IUserInterface& ui, const std::string& text, const std::string& name,
                                     double multiplier)
{
    double value = 0.0;
    if (!ReadFactor(text, value))
        RefuseFactor(ui, name);
    return value * multiplier;
}

void TEarthworkTotals::ParseFactors(const gv::IDocumentHost& host, gv::IUserInterface& ui)
{
    // The waste text is a percentage, so "15" becomes 0.15; the four swells are multipliers taken
    // as typed, 1.25 staying 1.25. Both import swells come from the host's shrink texts. Each
    // refused text brings up its own message, and parsing goes on with the next.
    TopsoilWasteFactor = ParseFactor(ui, host.topsoilWasteFactor(), FactorName(0), 0.01);
    TopsoilSiteSwell = ParseFactor(ui, host.topsoilSwell(), FactorName(1), 1.0);
    TopsoilImportSwell = ParseFactor(ui, host.topsoilShrink(), FactorName(2), 1.0);
    SubsoilSiteSwell = ParseFactor(ui, host.subsoilSwell(), FactorName(3), 1.0);
    SubsoilImportSwell = ParseFactor(ui, host.subsoilShrink(), FactorName(4), 1.0);
}

// ---------------------------------------------------------------------------
// Results

void TEarthworkTotals::Compute(const TGridTotals& g)
{
    TotalCut = g.TotalCut;
    TotalFill = g.TotalFill;
    TopsoilCut = g.TopsoilCut;
    TopsoilFill = g.TopsoilFill;
    SubsoilCut = g.SubsoilCut;
    SubsoilFill = g.SubsoilFill;
    SubsoilCutLoose = g.SubsoilCutLoose;
    AvailableFill = g.AvailableFill;
    AvailableFillLoose = g.AvailableFillLoose;
    // Without boring results all of the subsoil cut counts as usable fill, and one swell replaces
    // the loose figures of the grid: a cut of 1000 at swell 1.25 gives 1000 available and 1250
    // loose.
    if (!g.BoringsCalculated) {
        SubsoilCutLoose = SubsoilCut * SubsoilSiteSwell;
        AvailableFill = SubsoilCut;
        AvailableFillLoose = SubsoilCutLoose;
    }

    TopsoilWaste = TopsoilCut * TopsoilWasteFactor;
    TopsoilBank = TopsoilCut - TopsoilWaste;
    // With 1000 stripped and a waste factor of 0.1 the bank is 900. A respread of 1200 then
    // requires 300, and its loose volume mixes 900 at the site swell with 300 at the import swell.
    // A respread of 600 leaves an excess of 300 instead. An exact match takes the second branch
    // with an excess of 0.
    if (TopsoilFill > TopsoilBank) {
        TopsoilRequired = TopsoilFill - TopsoilBank;
        TopsoilExcess = 0;
        TopsoilFillLoose = TopsoilBank * TopsoilSiteSwell + TopsoilRequired * TopsoilImportSwell;
    } else {
        TopsoilRequired = 0;
        TopsoilExcess = TopsoilBank - TopsoilFill;
        TopsoilFillLoose = TopsoilFill * TopsoilSiteSwell;
    }

    SubSoilBorrow = 0;
    SubSoilBorrowLoose = 0;
    // These two stand when fill runs short: cut that is not available as fill is spoiled even
    // while other soil is borrowed. The branch for enough fill overwrites them.
    SubSoilSpoil = SubsoilCut - AvailableFill;
    SubSoilSpoilLoose = SubsoilCutLoose - AvailableFillLoose;
    if (AvailableFill >= SubsoilFill) {
        // Loose volume per bank volume over the whole cut; 1.0 avoids dividing by a cut of 0.
        const double ratio = SubsoilCut > 0 ? SubsoilCutLoose / SubsoilCut : 1.0;
        // Must come before AvailableFill is cut down, as it scales by the old value. With 1000
        // available, 1250 loose and a fill of 600, the loose part becomes 750; AvailableFill then
        // drops to 600, and a cut of 1000 leaves 400 to spoil. From here on both members mean fill
        // used, not fill on offer.
        AvailableFillLoose = AvailableFill != 0 ? SubsoilFill / AvailableFill * AvailableFillLoose : 0.0;
        AvailableFill = SubsoilFill;
        SubSoilSpoil = SubsoilCut - AvailableFill;
        SubSoilSpoilLoose = SubSoilSpoil * ratio;
        SubSoilFillLoose = SubsoilFill * ratio;
    } else {
        // A fill of 1500 against 1000 available borrows 500; at an import swell of 1.3 that is 650
        // loose, added to the loose volume of the available part.
        SubSoilBorrow = SubsoilFill - AvailableFill;
        SubSoilBorrowLoose = SubSoilBorrow * SubsoilImportSwell;
        SubSoilFillLoose = SubSoilBorrowLoose + AvailableFillLoose;
    }

    // Topsoil is taken out of both sides before they are compared, so the site totals weigh the
    // remaining cut against the remaining fill. At most one of TotalBorrow and TotalSpoil ends
    // above 0; equal nets leave both at 0.
    NetFill = TotalFill - TopsoilFill;
    NetCut = TotalCut - TopsoilCut;
    TotalBorrow = 0;
    TotalSpoil = 0;
    if (NetFill >= NetCut)
        TotalBorrow = NetFill - NetCut;
    else
        TotalSpoil = NetCut - NetFill;
}

std::string TEarthworkTotals::NoBalanceReason(const TTotalsSite& site)
{
    // Boring logs are tested first, so a site that also lacks an area gets this reason. Callers
    // take an empty text as leave to go on, and ComputeBalance relies on that to keep a zero area
    // out of its division.
    if (site.UsesBoringLogs)
        return "the project uses boring logs: what is spoiled or borrowed depends on the soil types cut, so no "
               "single change of the proposed elevations balances the site";
    if (site.ProjectArea == 0)
        return "the project has no area";
    return {};
}

bool TEarthworkTotals::ComputeBalance(const TTotalsSite& site)
{
    if (!NoBalanceReason(site).empty())
        return false;
    // Cubic yards over square feet are a ninth of a yard: 27 cubic feet each.
    const double volume = Metric(site) ? TotalSpoil - TotalBorrow : (TotalSpoil - TotalBorrow) * 27;
    // Spoil gives a positive balance, since raising the grade uses up surplus cut. In an English
    // project 1000 cubic yards of spoil over 54000 square feet give 27000 / 54000 = 0.5 feet.
    Balance = volume / site.ProjectArea;
    return true;
}

bool TEarthworkTotals::BalanceMoves(const TTotalsSite& site) const
{
    if (!NoBalanceReason(site).empty())
        return false;
    const bool mm = site.Units == 2 && site.Metric_Units == 0;
    // Judged on the text at the shown precision, not on a tolerance: with two decimals 0.004 feet
    // reads "0.00" and does not move the grade, while 0.004 metres in a millimetre project reads
    // "4.00" and does.
    const std::string shown = FormatValue(std::abs(Balance) * (mm ? 1000.0 : 1.0), site.DecimalsL);
    return Balance != 0 && shown.find_first_of("123456789") != std::string::npos;
}

TTotalsSite TEarthworkTotals::SiteOf(TdmDirt_Base& doc, bool useExponents)
{
    const THeaderInfo& h = *doc.HeaderInfo();
    const gv::IDocumentHost& host = doc.Host();
    TTotalsSite s;
    s.Units = h.Units;
    s.Metric_Units = h.Metric_Units;
    s.CalcRes = h.CalcRes;
    s.Res = doc.GetRes();
    s.ProjectArea = doc.baProject.Area();
    s.UsesBoringLogs = doc.HaveBorings();
    s.UseExponents = useExponents;
    s.DecimalsL = host.numberDecimalsL();
    s.DecimalsA = host.numberDecimalsA();
    s.DecimalsV = host.numberDecimalsV();
    return s;
}

void TEarthworkTotals::Calculate(TdmDirt_Base& doc)
{
    ParseFactors(doc.Host(), doc.UI());
    TGridTotals g;
    // Nine doubles filled by position: the compiler would not notice two of them swapped, so keep
    // this order in step with getTotals.
    doc.getTotals(g.TotalCut, g.TotalFill, g.TopsoilCut, g.TopsoilFill, g.SubsoilCut, g.SubsoilFill,
                  g.SubsoilCutLoose, g.AvailableFill, g.AvailableFillLoose);
    g.BoringsCalculated = doc.BoringsCalculated();
    Compute(g);
    // UseExponents affects unit labels and not the balance, so false does no harm here.
    ComputeBalance(SiteOf(doc, false));
}

// ---------------------------------------------------------------------------
// The list

std::string TEarthworkTotals::BankCaption(const TTotalsSite& site)
{
    return "    " + VolumeUnit(site);
}

std::string TEarthworkTotals::LooseCaption(const TTotalsSite& site)
{
    return "    L" + VolumeUnit(site);
}

std::string TEarthworkTotals::FormatValue(double value, std::int32_t decimals)
{
    // The whole number: a large total must not lose digits to a column width.
    return Fixed(value, decimals);
}

std::vector<TTotalsRow> TEarthworkTotals::Rows(const TTotalsSite& site) const
{
    std::vector<TTotalsRow> rows;
    const std::int32_t V = site.DecimalsV;
    auto blank = [&rows] { rows.push_back({}); };
    auto label = [&rows](const std::string& text) { rows.push_back({text, {}, {}}); };
    // A null loose pointer leaves that column empty, as for waste, which has no loose figure.
    auto value = [&rows, V](const std::string& text, double bank, const double* loose) {
        rows.push_back({text, FormatValue(bank, V), loose ? FormatValue(*loose, V) : std::string()});
    };
    auto both = [&value](const std::string& text, double bank, double loose) { value(text, bank, &loose); };

    const bool metric = Metric(site);
    const bool mm = Millimetres(site);
    // Lengths shown in the unit their label names.
    const double lengthScale = mm ? 1000.0 : 1.0;
    const std::string lengthUnit = mm ? "(mm): " : metric ? "(m): " : "(ft): ";
    // Any CalcRes other than 1, 2 or 3 reads as "Low".
    const char* word = site.CalcRes == 1 ? "Med." : site.CalcRes == 2 ? "High" : site.CalcRes == 3 ? "Very High" : "Low";
    rows.push_back({std::string(word) + " Calculation Resolution " + lengthUnit,
                    FormatValue(site.Res * lengthScale, mm ? 0 : site.DecimalsL), {}});
    blank();
    const std::string areaUnit = metric ? "m\u00B2" : site.UseExponents ? "ft\u00B2" : "SF";
    rows.push_back({"Project Area (" + areaUnit + "): ", FormatValue(site.ProjectArea, site.DecimalsA), {}});
    // 10000 square metres make a hectare and 43560 square feet an acre, so 87120 square feet show
    // as 2.
    rows.push_back({metric ? "             (ha): " : "             (A): ",
                    FormatValue(site.ProjectArea / (metric ? 10000.0 : 43560.0), site.DecimalsA), {}});
    blank();
    blank();
    label("Summary by Topsoil/Subsoil");
    blank();

    // A respread with nothing stripped still opens this block, through TopsoilRequired.
    if (TopsoilBank != 0 || TopsoilExcess != 0 || TopsoilRequired != 0) {
        label("Topsoil");
        both("  Strip:", TopsoilCut, TopsoilCut * TopsoilSiteSwell);
        value("    Waste:", TopsoilWaste, nullptr);
        both("  After Waste:", TopsoilCut - TopsoilWaste, (TopsoilCut - TopsoilWaste) * TopsoilSiteSwell);
        both("  Respread:", TopsoilFill, TopsoilFillLoose);
        if (TopsoilExcess > 0)
            both("  Excess(Export):", TopsoilExcess, TopsoilExcess * TopsoilSiteSwell);
        if (TopsoilRequired > 0)
            both("  Required(Import):", TopsoilRequired, TopsoilRequired * TopsoilImportSwell);
        blank();
    }
    label("Subsoil");
    both("  Cut:", SubsoilCut, SubsoilCutLoose);
    if (AvailableFill > 0)
        both("    For Fill:", AvailableFill, AvailableFillLoose);
    if (SubSoilSpoil > 0)
        both("    Spoil(Export):", SubSoilSpoil, SubSoilSpoilLoose);
    both("  Fill:", SubsoilFill, AvailableFillLoose + SubSoilBorrowLoose);
    if (AvailableFill > 0)
        both("    From Cut:", AvailableFill, AvailableFillLoose);
    if (SubSoilBorrow > 0)
        both("    Borrow(Import):", SubSoilBorrow, SubSoilBorrowLoose);

    blank();
    blank();
    label("Summary by Cut/Fill");
    blank();
    label("Cut");
    both("  Topsoil Strip:", TopsoilCut, TopsoilCut * TopsoilSiteSwell);
    both("  Subsoil Cut:", SubsoilCut, SubsoilCutLoose);
    both("  Total Cut:", TopsoilCut + SubsoilCut, TopsoilCut * TopsoilSiteSwell + SubsoilCutLoose);
    blank();
    label("Fill");
    both("  Topsoil Respread:", TopsoilFill, TopsoilFill * TopsoilSiteSwell);
    if (AvailableFill > 0)
        both("  Subsoil From Cut:", AvailableFill, AvailableFillLoose);
    if (SubSoilBorrow > 0)
        both("  Subsoil Borrow(Import):", SubSoilBorrow, SubSoilBorrowLoose);
    both("  Total Fill:", TopsoilFill + SubsoilFill, TopsoilFill * TopsoilSiteSwell + SubSoilFillLoose);

    if (NoBalanceReason(site).empty()) {
        blank();
        blank();
        label(mm ? "Site balance: (mm)" : metric ? "Site balance: (m)" : "Site balance: (ft)");
        // The wording carries the sign, so the number is shown without it; a balance of exactly 0
        // takes the "Lower" wording. Balance is in metres even in millimetre projects, so 0.05 is
        // shown there as 50.
        rows.push_back({Balance > 0 ? "   Raise proposed elevations by " : "   Lower proposed elevations by ",
                        FormatValue(std::abs(Balance) * lengthScale, site.DecimalsL), {}});
    }
    return rows;
}

// ---------------------------------------------------------------------------
// Slope match

bool TSlopeMatch::UpdateSlopePitch(TdmDirt_Base& doc)
{
    THeaderInfo& h = *doc.HeaderInfo();
    double rise = 0.0, run = 0.0;
    // Written as !(run > 0) so that a NaN is refused along with zero and negative runs. Nothing is
    // stored until both texts have parsed.
    if (!gv::parseFloat(Run, run) || !(run > 0) || !gv::parseFloat(Rise, rise))
        return false;
    // Rise and run are in different units, except in metre projects. A rise of 3 inches over 1
    // foot gives 300 / 12 = 25 percent; 20 millimetres over 1 metre give 2000 / 1000 = 2.
    double pitch = rise * 100 / run;
    if (h.Units != 2)
        pitch /= 12; // inches over feet
    else if (h.Metric_Units == 0)
        pitch /= 1000; // millimetres over metres
    Pitch = Fixed(pitch, 2);
    h.Match_Pitch = Pitch;
    h.Match_Rise = Rise;
    h.Match_Run = Run;
    // Taken from the unrounded pitch, unlike the text: 25 percent gives 4, the run for one unit of
    // rise. The -1 stands in where a level pitch would divide by zero.
    h.BoundaryPitch = pitch != 0 ? 100 / pitch : -1.0;
    return true;
}

bool TSlopeMatch::PitchChanged(TdmDirt_Base& doc)
{
    const THeaderInfo& h = *doc.HeaderInfo();
    double pitch = 0.0;
    if (!gv::parseFloat(Pitch, pitch))
        return false;
    double p = pitch / 100;
    auto nearest = [](double x) { return std::nearbyint(x); };
    // Run is moved in, see HeaderInfo.cpp.
    if (h.Units == 2 && h.Metric_Units == 0) {
        Rise = Fixed(nearest(p * 1000), 0);
        Run = std::string("1");
    } else if (h.Units == 2) {
        Rise = Fixed(p, 2);
        Run = std::string("1");
    } else {
        p *= 12; // inches per foot
        // Whole inches per foot are kept simple: 25 percent is 3 inches, so rise 3 over run 1.
        // Otherwise the run grows to 100 to keep two decimals of the rise: 2 percent is 0.24
        // inches, so 24 over 100.
        if (nearest(p) * 100 == nearest(p * 100)) {
            Rise = Fixed(nearest(p), 0);
            Run = std::string("1");
        } else {
            Rise = Fixed(nearest(p * 100), 0);
            Run = std::string("100");
        }
    }
    // Recomputes Pitch from the rounded rise, so the typed text may change: 5.03 percent in an
    // English project becomes 60 over 100 and comes back as "5.00".
    const bool updated = UpdateSlopePitch(doc);
    doc.setChanged(true, true);
    return updated;
}
