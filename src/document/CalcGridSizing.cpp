/*
 * Chooses the size of the grid squares and lays the grid over the project boundary.
 * ComputeGridSize takes the size from the selected button or the typed text, converts it to
 * drawing units in fGridSizeTic and has LayOutGrid work out origin, columns and rows. The
 * document's header carries the shared state: LookForExtents writes the bounds and project origin
 * there, and the layout reads them, so the extents must be found first. SetAutoGridSize picks a
 * size when none is selected, and AlignGrid changes only the stored offsets before laying out
 * again.
 */
#include "document/CalcGridSizing.h"

#include "document/dm_Dirt_Base.h"
#include "platform/core/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

constexpr std::int32_t EnglishSizes[] = {10, 20, 50, 100, 200, 500, 1000};
constexpr std::int32_t MetricSizes[] = {2, 5, 10, 20, 50, 100, 200};
// Both tables are indexed by button number and must keep exactly this many entries.
constexpr std::int32_t ButtonCount = 7;

// Whether a value is still the start value of an extent search (no boundary).
bool Untouched(double value, double start)
{
    // Near 1e300 neighbouring doubles lie far more than 0.00001 apart, so for those start values
    // this is in effect an exact comparison.
    return std::abs(value - start) < 0.00001;
}

// View cells per grid square by the calculation resolution.
std::int32_t ViewCells(std::int32_t calcRes)
{
    switch (calcRes) {
    case 1: return 10;
    case 2: return 20;
    case 3: return 50;
    // Resolution 0 and any unknown code get the coarsest division.
    default: return 5;
    }
}

} // namespace

TCalcGridSizing::TCalcGridSizing(TdmDirt_Base& doc) : fDoc(doc) {}

THeaderInfo& TCalcGridSizing::Header() const
{
    return *fDoc.HeaderInfo();
}

bool TCalcGridSizing::Metric() const
{
    return Header().Units == 2;
}

bool TCalcGridSizing::Millimetres() const
{
    return Metric() && Header().Metric_Units == 0;
}

std::int32_t TCalcGridSizing::ButtonGridSize(std::int32_t button, bool metric)
{
    // Covers the state with no button selected, a negative number, which yields size 0.
    if (button < 0 || button >= ButtonCount)
        return 0;
    return metric ? MetricSizes[button] : EnglishSizes[button];
}

std::int32_t TCalcGridSizing::ChosenGridSize() const
{
    if (fSelectedButton != OtherButton)
        return ButtonGridSize(fSelectedButton, Metric());
    // Text that gives no usable size counts as 100 here; OtherSize itself tells the two cases
    // apart.
    return OtherSize(fOtherText).value_or(100);
}

std::optional<std::int32_t> TCalcGridSizing::OtherSize(const std::string& text) const
{
    std::int32_t value = 0;
    // A size of no square at all is as unusable as letters.
    if (!gv::parseInt32(text, value) || value <= 0)
        return std::nullopt;
    // Whole metres only: 2500 typed in millimetres becomes 2, while 999 becomes 0 and is turned
    // down below.
    const std::int32_t size = Millimetres() ? value / 1000 : value;
    if (size <= 0)
        return std::nullopt;
    return size;
}

std::string TCalcGridSizing::OtherSizeRefusal(const std::string& text) const
{
    const char* unit = !Metric() ? "feet" : Millimetres() ? "millimetres (1000 or more)" : "metres";
    return "The grid size \"" + text + "\" is not a whole number of " + unit +
           " above 0. Type a size, or choose one of the sizes offered.";
}

void TCalcGridSizing::SelectGridSizeButton(std::int32_t size)
{
    // The search uses the table of the current unit system: 20 is button 3 in metric and button 1
    // in feet. A size in neither place, such as 25, goes into the text box, as 25000 for a
    // millimetre project.
    const bool metric = Metric();
    for (std::int32_t b = 0; b < ButtonCount; ++b) {
        if (ButtonGridSize(b, metric) == size) {
            fSelectedButton = b;
            return;
        }
    }
    fSelectedButton = OtherButton;
    const std::int64_t shown = Millimetres() ? static_cast<std::int64_t>(size) * 1000 : size;
    fOtherText = std::to_string(shown);
}

bool TCalcGridSizing::FindProjectExtents()
{
    const bool found = LookForExtents();
    // Called even when no boundary was found, so a handler cannot take the call as a sign of
    // success.
    if (OnExtentsFound)
        OnExtentsFound();
    return found;
}

bool TCalcGridSizing::LookForExtents()
{
    THeaderInfo& h = Header();
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    fDoc.FindBoundsMinMax(minX, maxX, minY, maxY);
    h.Calc_Min_X = minX;
    h.Calc_Max_X = maxX;
    h.Calc_Min_Y = minY;
    h.Calc_Max_Y = maxY;
    h.ProjectView = RealPoint(0.0, 0.0);
    if (Untouched(minX, 1e300) || Untouched(maxX, -1e300) || Untouched(minY, 1e300) || Untouched(maxY, -1e300))
        return false;
    h.ProjectExtents = RealPoint(maxX - minX, maxY - minY);
    // A boundary without area still counts as found, but it gets no new origin or margin, and the
    // view stays at zero.
    if (h.ProjectExtents.X * h.ProjectExtents.Y == 0)
        return true;
    // A margin of 5 percent on each side: a boundary of 200 by 100 starting at (0, 0) gets origin
    // (-10, -5) and a view of 220 by 110.
    const double mx = h.ProjectExtents.X * 5 / 100;
    const double my = h.ProjectExtents.Y * 5 / 100;
    h.ProjectOrigin = RealPoint(minX - mx, minY - my);
    h.ProjectView = RealPoint(h.ProjectExtents.X + 2 * mx, h.ProjectExtents.Y + 2 * my);
    return true;
}

void TCalcGridSizing::ComputeGridSize()
{
    const bool found = FindProjectExtents();
    THeaderInfo& h = Header();
    // Without an area or a selected size the document keeps its present grid size, and the steps
    // below go on with that.
    if (h.ProjectExtents.X * h.ProjectExtents.Y != 0 && fSelectedButton >= 0)
        fDoc.setGridSize(ChosenGridSize());
    // A scale that measures nothing, or backwards, lays out no squares.
    if (fDoc.GridSize() == 0 || h.Factor == 0 || !(RealLengthPerDrawingUnit(ProjectScaleOf(h)) > 0))
        return;
    // A square on the site measured back onto the drawing by the project's
    // one length rule (the tablet factor included).
    fGridSizeTic = RealToDrawingLength(fDoc.GridSize(), ProjectScaleOf(h));
    // The boundary is walked once: its extents were just found.
    SetUpGrid(&found);
    fViewPerGrid = ViewCells(h.CalcRes);
    fGridSizeView = fGridSizeTic / fViewPerGrid;

    // Needs the column and row counts just laid out. The sum is done in doubles because the
    // product can pass 32 bits: 100 by 80 squares at 5 view cells a side already make 200000
    // points.
    const double points = static_cast<double>(h.NumCols) * h.NumRows * fViewPerGrid * fViewPerGrid;
    if (points >= LargeViewPoints && !fInhibitGridMessage) {
        // Warns once per run of large grids. A grid below the limit clears the flag, so the next
        // large one warns again.
        if (!fGridMessageDisplayed) {
            gv::showMessage(fDoc.UI(), gv::MsgIcon::Warning, "Check Grid Size",
                            "This grid size will result in a very large number \nof points in the 3D view. A "
                            "larger grid size will \ndisplay equally valid results, calculate more \nquickly and "
                            "consume less memory.");
            fGridMessageDisplayed = true;
        }
    } else {
        fGridMessageDisplayed = false;
    }
}

// Brings the offset to zero or up to one square below it, so that the grid starts at or before the
// project origin. With T = 10, an offset of 25 leaves 5 and becomes -5, and -25 becomes -5 as
// well.
double TCalcGridSizing::WrapOffset(double offset, double T)
{
    if (!(T > 0))
        return offset;
    if (!std::isfinite(offset))
        return 0;
    // fmod is exact, so even an offset read from a damaged header ends up
    // within one square after at most one more step.
    offset = std::fmod(offset, T);
    if (offset > 0)
        offset -= T;
    if (offset < -T)
        offset += T;
    return offset;
}

double TCalcGridSizing::ModGrid(double offset) const
{
    const double T = fGridSizeTic;
    if (!std::isfinite(offset))
        return 0;
    // Only offsets above one square are reduced; negative ones are merely truncated. With T = 10,
    // 25.7 gives 5, 20 gives 10 rather than 0, and -3.7 gives -3.
    if (T > 0 && offset > T) {
        // Down into (0, T], as taking whole squares off one by one would.
        offset = std::fmod(offset, T);
        if (offset == 0)
            offset = T;
    }
    return std::trunc(offset);
}

void TCalcGridSizing::SetupCalculationGrid() { SetUpGrid(nullptr); }

// `found` carries the result of an extent search the caller has just made; null makes LayOutGrid
// search for itself. OnGridSetUp is raised even when the layout stops early.
void TCalcGridSizing::SetUpGrid(const bool* found)
{
    LayOutGrid(found);
    if (OnGridSetUp)
        OnGridSetUp();
}

void TCalcGridSizing::LayOutGrid(const bool* found)
{
    if (fSelectedButton < 0 || fGridSizeTic == 0 || !(found ? *found : FindProjectExtents()))
        return;
    THeaderInfo& h = Header();
    const double T = fGridSizeTic;
    const double ox = WrapOffset(h.GridOffsetX, T);
    const double oy = WrapOffset(h.GridOffsetY, T);
    h.GridOrigin = RealPoint(ox, oy);
    h.CalculationOrigin = RealPoint(h.ProjectOrigin.X + ox, h.ProjectOrigin.Y + oy);
    h.CalculationOffset = RealPoint(-h.CalculationOrigin.X, -h.CalculationOrigin.Y);
    // Adding the offset gives the distance from the grid's origin to the far edge, and 5 percent
    // is put on top. With origin -10, far edge 200 and T = 50 this is 220.5, which makes 4 whole
    // squares plus one, so 5 columns, and a final size of 250.
    h.CalculationSize = RealPoint((h.Calc_Max_X + h.CalculationOffset.X) * 1.05,
                                  (h.Calc_Max_Y + h.CalculationOffset.Y) * 1.05);
    // A boundary corner at 1E308 would otherwise end in "Value INF is out
    // of the integer range", which names nothing.
    for (const double squares : {h.CalculationSize.X / T, h.CalculationSize.Y / T})
        if (!(std::abs(squares) < 2147483647.0)) {
            // NaN arrives here too, because the negated comparison holds for it.
            char across[32];
            std::snprintf(across, sizeof across, "%.6g", std::max(h.CalculationSize.X, h.CalculationSize.Y));
            throw std::range_error(std::string("The project boundary reaches too far to lay out a grid: it spans ") +
                                   across + " drawing units. Please check the project boundary.");
        }
    h.NumCols = gv::roundToInt32(std::trunc(h.CalculationSize.X / T) + 1.0);
    h.NumRows = gv::roundToInt32(std::trunc(h.CalculationSize.Y / T) + 1.0);
    h.CalculationSize = RealPoint(T * h.NumCols, T * h.NumRows);
    fDoc.setCADOriginY(h.Calc_Max_Y + h.Calc_Min_Y + h.CalculationOffset.Y);
    // Must be set before it is read back on the next line, as the offset in nodes is divided by
    // it.
    fDoc.setTicPerSquare(fDoc.calculationResolution(h.CalcRes, T));
    const double perNode = fDoc.TicPerSquare();
    h.GridOffset_Square = TXYPoint{gv::roundToInt32(ox / perNode), gv::roundToInt32(oy / perNode)};
}

bool TCalcGridSizing::SetAutoGridSize(bool drawingReady)
{
    // A size already selected is never replaced by an automatic one.
    if (!drawingReady || fSelectedButton >= 0)
        return false;
    if (!FindProjectExtents())
        return false;
    THeaderInfo& h = Header();
    const double ex = h.ProjectExtents.X, ey = h.ProjectExtents.Y;
    if (!(ex > 0) || !(ey > 0)) {
        // Squares shaped like a boundary without width or height do not exist.
        gv::showMessage(fDoc.UI(), gv::MsgIcon::Warning, "Check Project Boundary",
                        "The project boundary has no width or no height, so no grid size can be chosen for it. "
                        "Please check the project boundary.");
        return false;
    }
    h.GridOffsetX = h.ProjectOrigin.X;
    h.GridOffsetY = h.ProjectOrigin.Y;
    h.GridOrigin = RealPoint(0.0, 0.0);

    // About 40 squares shaped like the project; a long narrow site (a road,
    // a pipeline) still gets one row or column.
    const double r = ex / ey;
    // A boundary of 400 by 100 has r = 4, which gives 3 rows and 12 columns.
    const double rows = std::max(1.0, std::trunc(std::sqrt(40 / r)));
    const double cols = std::max(1.0, std::trunc(std::sqrt(40 * r)));
    const TProjectScale scale = ProjectScaleOf(h);
    const double sx = DrawingToRealLength(ex / cols, scale);
    const double sy = DrawingToRealLength(ey / rows, scale);
    double size = std::sqrt(sx * sy);
    // Without a scale there is nothing to measure the squares by.
    if (!(size > 0) || !std::isfinite(size))
        return false;
    double p = 1;
    // Splits the size into a power of ten and a rest of at most 10, then rounds the rest to 1, 2,
    // 5 or 10: 33.3 becomes 3.33 with p = 10 and ends as 20. The finite test above guarantees that
    // the loop ends.
    while (size > 10) {
        size /= 10;
        p *= 10;
    }
    const double m = size < 1.5 ? 1 : size < 3.5 ? 2 : size < 7 ? 5 : 10;
    const double chosen = p * m;
    if (chosen > 2147483647.0)
        return false;
    // ComputeGridSize reads the selection, so the button has to be set first.
    SelectGridSizeButton(static_cast<std::int32_t>(chosen));
    ComputeGridSize();
    return true;
}

void TCalcGridSizing::CalcGridSize(bool drawingReady)
{
    FindProjectExtents();
    SetAutoGridSize(drawingReady);
    SetupCalculationGrid();
}

bool TCalcGridSizing::GridSizeChanged(bool dataChanged)
{
    // With nothing selected the grid is left alone, but the document is still told about the
    // change.
    if (fSelectedButton >= 0)
        ComputeGridSize();
    fDoc.setChanged(dataChanged, dataChanged);
    return fSelectedButton >= 0 && fDoc.GridSize() != 0;
}

bool TCalcGridSizing::ResolutionChanged(std::int32_t calcRes)
{
    Header().CalcRes = calcRes;
    return GridSizeChanged(true);
}

bool TCalcGridSizing::CanAlignGrid()
{
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    if (fDoc.FindBoundsMinMax(minX, maxX, minY, maxY))
        return true;
    gv::showMessage(fDoc.UI(), gv::MsgIcon::Warning, "Project Boundary Undefined",
                    "Please define project boundaries before aligning grid.");
    return false;
}

void TCalcGridSizing::AlignGrid(const TGridAlignment& answer, const TQMVRealPoint& selected, bool invertY)
{
    THeaderInfo& h = Header();
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    fDoc.FindBoundsMinMax(minX, maxX, minY, maxY);
    switch (answer.Kind) {
    case TGridAlignment::Reset:
        h.GridOffsetX = 0;
        h.GridOffsetY = 0;
        break;
    case TGridAlignment::ToPoint:
        // Offsets are kept relative to the project origin. With origin -10, a point at 0 gives 10;
        // for T = 50 the layout wraps that to -40, the grid starts at -50, and a grid line falls
        // on the point.
        h.GridOffsetX = selected.X - h.ProjectOrigin.X;
        h.GridOffsetY = selected.Y - h.ProjectOrigin.Y;
        break;
    case TGridAlignment::ToBoundary:
        switch (answer.Horizontal) {
        case TGridAlignment::LeftOrTop: h.GridOffsetX = minX - h.ProjectOrigin.X; break;
        case TGridAlignment::RightOrBottom: h.GridOffsetX = maxX - h.ProjectOrigin.X; break;
        case TGridAlignment::ResetSide: h.GridOffsetX = 0; break;
        case TGridAlignment::NoChange: break;
        }
        switch (answer.Vertical) {
        // `invertY` decides which bound counts as the top: the smallest Y when set, otherwise the
        // largest.
        case TGridAlignment::LeftOrTop: h.GridOffsetY = (invertY ? minY : maxY) - h.ProjectOrigin.Y; break;
        case TGridAlignment::RightOrBottom: h.GridOffsetY = (invertY ? maxY : minY) - h.ProjectOrigin.Y; break;
        case TGridAlignment::ResetSide: h.GridOffsetY = 0; break;
        case TGridAlignment::NoChange: break;
        }
        break;
    }
    // Added to whatever offset the choice above left, so with NoChange on both sides a second half
    // shift completes a whole square.
    if (answer.HalfGrid) {
        h.GridOffsetX += fGridSizeTic / 2;
        h.GridOffsetY += fGridSizeTic / 2;
    }
    SetupCalculationGrid();
    fDoc.setChanged(true, true);
}
