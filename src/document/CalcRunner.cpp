/*
 * Takes a project from file to figures: Open fills the document, LayOutGrid sets up the squares,
 * Calculate builds the grid and derives the totals from it, and Json reports what these left in
 * the document, the totals and the timings. The free functions hold the steps that need no
 * Calculator; its members call them and pass in Problem, which finds the reason a step stopped.
 * Balance uses the totals of a finished calculation and changes the document, so Calculate has to
 * run again before the figures are read. State that is changed for one step only, such as the
 * calculating mark, is put back by small guard objects, also when the step throws.
 */
#include "document/CalcRunner.h"

#include "document/CalcChecks.h"
#include "document/ProjectFile.h"
#include "geometry/QMVViewArray.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace headless {

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

} // namespace

double TimedDocument::SetupGridArray()
{
    // The destructor adds the elapsed time, so it counts when the set-up throws too, and it
    // includes the time spent in OnSurfaceReady. It adds rather than assigns because the set-up
    // may run more than once; Calculate sets the sum to 0 first.
    struct Stop {
        TimedDocument& d;
        Clock::time_point t0;
        ~Stop() { d.SurfaceMs += Since(t0); }
    } stop{*this, Clock::now()};
    const double nodeArea = TdmDirt::SetupGridArray();
    if (OnSurfaceReady)
        OnSurfaceReady();
    return nodeArea;
}

namespace {

void BuildCalcGrid(TdmDirt& doc)
{
    // The mark is cleared by Done on every way out, including the two throws below and an
    // exception from createGrid.
    doc.SetCalculating(true);
    struct Done {
        TdmDirt& d;
        ~Done() { d.SetCalculating(false); }
    } done{doc};
    // The argument picks the side, false for existing and true for proposed. Both are checked
    // before createGrid, since the quantities compare the two surfaces.
    if (!doc.HaveElevations(false))
        throw CalcError("No existing elevations. Can not calculate.");
    if (!doc.HaveElevations(true))
        throw CalcError("No proposed elevations. Can not calculate.");
    doc.createGrid(doc.HeaderInfo()->CalcRes);
}

// A value the calculation reads that would give no finite quantity.
void RefuseUnusableValues(TdmDirt& doc)
{
    if (const std::string refused = UnusableCalcValue(doc); !refused.empty())
        throw CalcError(refused);
}

} // namespace

// "the drawing has no scale" becomes "The drawing has no scale."; an empty reason stays empty.
// Only the letters a to z are raised, so a reason starting with a digit, a quote or a non-ASCII
// letter keeps its first character.
std::string AsSentence(std::string reason)
{
    if (reason.empty())
        return reason;
    if (reason.front() >= 'a' && reason.front() <= 'z')
        reason.front() = static_cast<char>(reason.front() - 'a' + 'A');
    if (reason.back() != '.' && reason.back() != '!' && reason.back() != '?')
        reason += '.';
    return reason;
}

// Unlike LoadCalcSets, this lets gv::Abort through to the caller and does not look at whether the
// user cancelled.
void CalculateGrid(TdmDirt& doc)
{
    RefuseUnusableValues(doc);
    doc.LoadRegions();
    doc.LoadAreas();
    BuildCalcGrid(doc);
}

Calculator::Calculator()
{
    // The document asks its host for the square size in drawing units, so the host is tied to this
    // object's sizing before the document is initialized. The lambda keeps this, which is one
    // reason a Calculator must not be copied.
    host.GridSizeTicFrom = [this] { return sizing.GridSizeTic(); };
    doc.Initialize();
    doc.ResetChanged();
}

void Calculator::Open(const std::string& path, IProjectFileSystem& fs)
{
    // The read time covers the header step as well, and is stored only when the file was accepted.
    const auto t0 = Clock::now();
    doc.SetFileName(path);
    TProjectFile file(doc, fs);
    if (!file.OpenFile(false))
        throw CalcError(Problem("the file is not a project the program accepts"));
    AcceptHeader(doc);
    timings.Read = Since(t0);
}

void AcceptHeader(TdmDirt& doc)
{
    // The slope settings are taken from the header just read, so this has to follow the reading of
    // the file.
    THeaderInfo& h = *doc.HeaderInfo();
    TSlopeMatch slope{h.Match_Rise, h.Match_Run, h.Match_Pitch};
    slope.UpdateSlopePitch(doc);
}

// Each check guards the steps after it: the extents are read from the header only once
// FindProjectExtents has written them, and the scale is tested before a size is turned into
// drawing units. Throws CalcError at the first step that fails.
void LayOutGrid(TdmDirt& doc, TCalcGridSizing& sizing, const std::function<std::string(const std::string&)>& problem)
{
    const THeaderInfo& h = *doc.HeaderInfo();
    RefuseUnusableValues(doc);
    if (!sizing.FindProjectExtents())
        throw CalcError("the project has no project boundary");
    // Written as "not greater than 0" so that a NaN extent is refused too; a plain "<= 0" would
    // let it pass.
    if (!(h.ProjectExtents.X > 0) || !(h.ProjectExtents.Y > 0))
        throw CalcError("the project boundary has no width or no height");
    if (!(RealLengthPerDrawingUnit(ProjectScaleOf(h)) > 0))
        throw CalcError("the drawing has no scale");
    // The size was the user's to see when it was chosen; calculating shows
    // no warning, and leaves it to show again for the next size.
    struct Inhibit {
        TCalcGridSizing& s;
        bool was;
        ~Inhibit() { s.setInhibitGridMessage(was); }
    } inhibit{sizing, sizing.InhibitGridMessage()};
    sizing.setInhibitGridMessage(true);
    // ComputeGridSize works from the choice, not from the document, so a stored size is first
    // shown in the choice. A size of 0 or less means the project has none, and one is picked.
    if (doc.GridSize() > 0) {
        sizing.SelectGridSizeButton(doc.GridSize());
        sizing.ComputeGridSize();
    } else if (!sizing.SetAutoGridSize(true)) {
        throw CalcError(problem("no grid size can be chosen for the project"));
    }
    // Asked after both branches, because a size in project units is of no use until it has a
    // positive length on the drawing.
    if (sizing.GridSizeTic() <= 0)
        throw CalcError("the grid size cannot be laid out on the drawing");
}

void LoadCalcSets(TdmDirt& doc, const std::function<std::string(const std::string&)>& problem)
{
    RefuseUnusableValues(doc);
    // Only gv::Abort is translated, as it carries no text for the user; problem() finds the
    // reason. Other exceptions pass through unchanged.
    try {
        doc.LoadRegions();
        doc.LoadAreas();
    } catch (const gv::Abort&) {
        throw CalcError(problem("a region or an area cannot be built"));
    }
}

bool CreateCalcGrid(TdmDirt& doc, const gv::IBusyDialog& busy)
{
    BuildCalcGrid(doc);
    // A cancelled build returns normally, so its outcome has to be read from the dialog.
    return !busy.cancelled();
}

void CheckQuantities(TdmDirt& doc, const TEarthworkTotals& totals)
{
    if (const std::string refused = NonFiniteQuantity(doc, totals); !refused.empty())
        throw CalcError(refused);
}

void Calculator::LayOutGrid()
{
    headless::LayOutGrid(doc, sizing, [this](const std::string& otherwise) { return Problem(otherwise); });
}

void Calculator::Calculate()
{
    const auto t0 = Clock::now();
    // Boxes collect over the Calculator's life. Remembering the count lets the check below judge
    // only those this run adds, so an error from an earlier run does not fail this one.
    const std::size_t boxesBefore = ui.boxes.size();
    doc.SurfaceMs = 0.0;
    const auto problem = [this](const std::string& otherwise) { return Problem(otherwise); };
    LoadCalcSets(doc, problem);
    if (!CreateCalcGrid(doc, busy))
        throw CalcError(Problem("the calculation did not finish"));
    // The totals are formed from the finished grid and then checked together with it, so this
    // order must stay.
    totals.Calculate(doc);
    CheckQuantities(doc, totals);
    // A failed model may be reported by a message box alone, without an exception, so the boxes
    // are searched before the timings are stored.
    for (std::size_t i = boxesBefore; i < ui.boxes.size(); ++i) {
        const gv::MessageBoxRequest& b = ui.boxes[i];
        if (b.icon == gv::MsgIcon::Error || b.title == "Modeling Error")
            throw CalcError("the calculation is not valid: " + b.title + ": " + b.text);
    }
    // The quantities get what the surface did not use: a run of 900 ms with 600 in the surface
    // gives 300, and with 100 ms of reading the total is 1000.
    const double ms = Since(t0);
    timings.Surface = doc.SurfaceMs;
    timings.Quantities = ms - doc.SurfaceMs;
    timings.Total = timings.Read + ms;
}

void Calculator::Balance()
{
    // With nothing to balance the document and the timings stay as they are, and no error is
    // raised.
    if (!totals.BalanceMoves(TEarthworkTotals::SiteOf(doc, false)))
        return;
    doc.BalanceProject(totals.Balance);
    if (busy.cancelled())
        throw CalcError(Problem("the balance did not finish"));
    // The next calculation reads no file, so its total must not include the first one's reading
    // time.
    timings.Read = 0.0;
}

void Calculator::Save(const std::string& path)
{
    // TProjectFile takes its path from the document, so the name is set first, and the document
    // keeps it afterwards.
    doc.SetFileName(path);
    TProjectFile file(doc);
    if (!file.SaveFile())
        throw CalcError(Problem("the file could not be written"));
}

std::string QuantitiesJson(TdmDirt& d)
{
    const THeaderInfo& h = *d.HeaderInfo();
    using C = Calculator;
    std::string s = "\"units\": " + std::to_string(h.Units);
    s += ", \"grid\": {\"size\": " + std::to_string(d.GridSize()) + ", \"calc_res\": " + std::to_string(h.CalcRes) +
         ", \"cols\": " + std::to_string(h.NumCols) + ", \"rows\": " + std::to_string(h.NumRows) +
         ", \"origin\": [" + C::Num(h.CalculationOrigin.X) + ", " + C::Num(h.CalculationOrigin.Y) + "]}";
    s += ", \"project_area\": " + C::Num(d.baProject.Area());
    s += ", \"subsoil\": {\"cut\": " + C::Num(d.GridTotalSubCut()) + ", \"fill\": " + C::Num(d.GridTotalSubFill()) +
         "}";
    s += ", \"topsoil\": {\"strip\": " + C::Num(d.GridTotalStrip()) + ", \"respread\": " +
         C::Num(d.GridTotalRespread()) + "}";
    double cut = 0, fill = 0, bedding = 0;
    {
        gv::Dataset& t = d.tblTrench;
        // A filter would leave trenches out of the sums, so it is switched off for the pass and
        // then put back as it was.
        const bool filtered = t.filtered();
        t.setFiltered(false);
        for (t.first(); !t.eof(); t.next()) {
            cut += t.fieldByName("Cut").asFloat();
            fill += t.fieldByName("Fill").asFloat();
            bedding += t.fieldByName("Bedding").asFloat();
        }
        t.setFiltered(filtered);
    }
    s += ", \"trenches\": {\"cut\": " + C::Num(cut) + ", \"fill\": " + C::Num(fill) + ", \"bedding\": " +
         C::Num(bedding) + "}";
    s += ", \"strata\": [";
    // Without calculated borings the list is written empty, so "strata" is present in either case.
    if (d.BoringsCalculated()) {
        gv::Dataset& m = d.tblMaterial;
        bool first = true;
        for (m.first(); !m.eof(); m.next()) {
            s += first ? "" : ", ";
            first = false;
            s += "{\"material\": " + C::Text(m.fieldByName("Description").asString()) +
                 ", \"cut\": " + C::Num(m.fieldByName("Cut").asFloat()) + "}";
        }
    }
    return s + "]";
}

std::string Calculator::Json()
{
    // QuantitiesJson gives members without braces, so the object is opened here and closed after
    // the timings.
    std::string s = "{" + QuantitiesJson(doc);
    // The balance as the Calculations page shows it: none, and why, where the page shows none.
    const std::string noBalance = TEarthworkTotals::NoBalanceReason(TEarthworkTotals::SiteOf(doc, false));
    if (!noBalance.empty())
        s += ", \"balance\": {\"none\": " + Text(noBalance) + "}";
    else
        s += ", \"balance\": {\"direction\": \"" + std::string(totals.Balance > 0 ? "Raise" : "Lower") +
             "\", \"depth\": " + Num(std::abs(totals.Balance)) + "}";
    s += ", \"timings_ms\": {\"read\": " + Num(timings.Read) + ", \"surface\": " + Num(timings.Surface) +
         ", \"quantities\": " + Num(timings.Quantities) + ", \"total\": " + Num(timings.Total) + "}}";
    return s;
}

std::string Calculator::Num(double v)
{
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(v))
        return "null";
    char buf[64];
    // Seventeen digits bring back the same double when read. Negative zero equals 0, so it is
    // printed as "0" and not "-0".
    std::snprintf(buf, sizeof buf, "%.17g", v == 0 ? 0.0 : v);
    return buf;
}

std::string Calculator::Text(const std::string& t)
{
    std::string s = "\"";
    for (const char ch : t) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += ch;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            s += buf;
        } else {
            s += ch;
        }
    }
    return s + "\"";
}

std::string Calculator::Problem(const std::string& otherwise) const
{
    // The dialog's error comes first, being the direct cause; a message box may be about something
    // else.
    if (!busy.error.empty())
        return busy.error;
    std::string last = ui.LastProblem();
    return last.empty() ? otherwise : last;
}

} // namespace headless
