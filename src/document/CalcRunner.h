#pragma once

// A project calculated without a window, the way the program's commands do
// it: opened as Open does, the grid laid out as Calculate does when the
// project holds no square size, calculated, balanced as Balance does, saved
// as Save does. Every step that cannot go on throws CalcError with the
// reason the program would have shown.

#include "document/CalcGridSizing.h"
#include "document/EarthworkTotals.h"
#include "document/ProjectFileSystem.h"
#include "document/dm_Dirt.h"
#include "platform/core/HeadlessPorts.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace headless {

class CalcError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A reason as the window shows it on its own: a sentence, where the tools
// print it after the file's name.
std::string AsSentence(std::string reason);

// Calculate's steps on a document whose grid is laid out: the region and
// area sets, the elevations check, the grid's quantities. A missing set of
// elevations throws CalcError; a set that cannot be built, gv::Abort.
void CalculateGrid(TdmDirt& doc);

// The document, timing its surface set-up (the region and area sets and
// the surface build, when one is needed).
class TimedDocument : public TdmDirt {
public:
    using TdmDirt::TdmDirt;
    double SurfaceMs = 0.0;
    // Called once the surface is ready (timing the steps after it).
    std::function<void()> OnSurfaceReady;

    double SetupGridArray() override;
};

// The steps the program's Calculate command and the Calculator share.
// Each throws CalcError with the text the user is shown when it cannot go on;
// laying out the grid and loading the sets first refuse any value the
// calculation reads that would give no finite quantity.

// What the program takes from a project's header once it is read.
void AcceptHeader(TdmDirt& doc);
// Lays the grid of squares over the boundary: the project's own square
// size, or one picked as for a new project. problem(otherwise) names why a
// step of the document stopped.
void LayOutGrid(TdmDirt& doc, TCalcGridSizing& sizing,
                const std::function<std::string(const std::string&)>& problem);
// The region and area sets the calculation reads.
void LoadCalcSets(TdmDirt& doc, const std::function<std::string(const std::string&)>& problem);
// Checks the elevations and builds the grid under the document's busy
// dialog. False when the user cancelled it or the document refused it.
bool CreateCalcGrid(TdmDirt& doc, const gv::IBusyDialog& busy);
// Throws CalcError naming the first quantity, or total, that is not finite.
void CheckQuantities(TdmDirt& doc, const TEarthworkTotals& totals);

// A calculated document's quantities as the calculation tool prints them:
// units, grid, project area, subsoil, topsoil, trenches and strata, as the
// members of a JSON object (without its braces).
std::string QuantitiesJson(TdmDirt& doc);

struct Timings {
    double Read = 0.0;
    double Surface = 0.0;
    double Quantities = 0.0;
    double Total = 0.0;
};

class Calculator {
public:
    UserInterface ui;
    BusyDialog busy{ui};
    MessageSink messages;
    DocumentHost host;
    TimedDocument doc{host, ui, busy, messages};
    TCalcGridSizing sizing{doc};
    TEarthworkTotals totals;
    Timings timings;

    Calculator();
    Calculator(const Calculator&) = delete;
    Calculator& operator=(const Calculator&) = delete;

    // Reads a project file as the program's Open does.
    void Open(const std::string& path, IProjectFileSystem& fs = ProjectFileSystem());
    // The grid of squares: the project's own square size, or one picked as
    // for a new project; the grid laid out over the boundary.
    void LayOutGrid();
    // Calculate: the sets, the elevations check, the calculation, the totals.
    // A calculation the program marks as failed (an error box, or the
    // surface that could not be modelled) throws too: its figures are void.
    void Calculate();
    // Balance as the command does it (when the command is offered: no
    // borings and something to balance), ready to be calculated again.
    void Balance();
    void Save(const std::string& path);

    // One line of JSON with the results of the last calculation.
    std::string Json();

    // A number as JSON with 17 significant digits (null when not finite).
    static std::string Num(double v);
    static std::string Text(const std::string& t);

private:
    // Why an operation stopped: its exception, else the last error or
    // warning the user would have seen, else what the caller says.
    std::string Problem(const std::string& otherwise) const;
};

} // namespace headless
