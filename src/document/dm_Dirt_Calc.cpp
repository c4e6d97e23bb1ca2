// The calculation: the surface model set up from the header and built when
// needed, the grid-node and grid-square tables, the strata from the boring
// logs, the totals; the answers to the model components' events; the
// calculated fields of the result tables and the cut and fill of one area.

#include "document/dm_Dirt_Base.h"

#include "document/CalcChecks.h"
#include "document/CalcMemory.h"
#include "document/DocumentSurfaceSource.h"
#include "document/dm_Dirt_Internal.h"
#include "geometry/QMVBoringLog.h"
#include "geometry/QMVPolyOffset.h"
#include "geometry/QMVStrataArray.h"
#include "geometry/QMVViewArray.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Sums in cubic project units to the volume unit the tables hold.
double VolumeDivisor(const THeaderInfo& h)
{
    // With Units at 2, a Metric_Units of 0 divides by 1000 and any other value leaves the sum as
    // it is. A sum of 5400 is stored as 200 when Units is 1, and as 5.4 when Units is 2 and
    // Metric_Units is 0.
    if (h.Units != 2)
        return 27.0; // cubic feet to cubic yards
    return h.Metric_Units == 0 ? 1000.0 : 1.0;
}

// A square's total cut (fill): its subsoil's cut (fill) and its topsoil's
// strip (respread) together.
double SquareTotal(double subsoil, double topsoil)
{
    return subsoil + topsoil;
}

int Clamped(std::int64_t v)
{
    // The products are formed in 64 bits and capped here at the largest 32-bit int: 50000 columns
    // by 50000 rows gives 2,500,000,000, which would overflow an int on its way to the progress
    // bar.
    return static_cast<int>(std::min<std::int64_t>(v, 2147483647));
}

// A pass over the grid squares shows its progress and polls Cancel once a
// row: a status line per square would let the window repaint hundreds of
// thousands of times.
void StartRows(gv::IBusyDialog& busy, std::int32_t cols, std::int32_t rows)
{
    busy.setProgressMax(Clamped(std::int64_t{cols} * rows));
    busy.setProgressVisible(true);
}

void RowProgress(gv::IBusyDialog& busy, std::int32_t row, std::int32_t cols)
{
    // Column 0 stands for the whole row in the message, so row index 4 is announced as A5.
    busy.setStatusMessage("Processing Grid " + TdmDirt_Base::MakeLocation(0, row));
    busy.setProgress(Clamped(std::int64_t{row} * cols));
}

} // namespace

// ---------------------------------------------------------------------------
// The model components

void TdmDirt_Base::BindModel()
{
    // The components are owned by the unique_ptr members and reached elsewhere through the raw
    // pointers beside them. The calculation array has to come first, because the strata array is
    // handed its address further down. The raw pointers go stale if an owner is ever reset or
    // rebuilt without binding again.
    fSurfaceSource = std::make_unique<TdmSurfaceSource>(*this);
    fCalcArrayOwned = std::make_unique<TQMVCalcArray>();
    fCalcArray = fCalcArrayOwned.get();
    TQMVCalcArray& c = *fCalcArray;
    c.setName("CalcArray");
    c.Source = fSurfaceSource.get();
    c.UserInterface = &fUI;
    c.setTrenchTables(&tblTrench, &tblTrenchXY);
    c.OnCaptionMessage.bind(this, &TdmDirt_Base::CalcArrayCaptionMessage);
    c.OnStatusMessage.bind(this, &TdmDirt_Base::CalcArrayStatusMessage);
    c.OnInCalculation.bind(this, &TdmDirt_Base::CalcArrayInCalculation);
    c.OnInCalculationColumn.bind(this, &TdmDirt_Base::CalcArrayInCalculationColumn);
    c.OnSetPIPFilter.bind(this, &TdmDirt_Base::CalcArraySetPIPFilter);
    c.OnResetPIPFilter.bind(this, &TdmDirt_Base::CalcArrayResetPIPFilter);
    c.OnCalculateBackfill.bind(this, &TdmDirt_Base::CalcArrayCalculateBackfill);
    c.OnMakeRXY.bind(this, &TdmDirt_Base::MakeRXY);
    c.OnMakeRXYReal.bind(this, &TdmDirt_Base::MakeRXYReal);

    // fPolyOffset is not created here and must already exist. It asks this class for elevations
    // and node numbers, so it works on the same surface and layout as the calculation.
    fPolyOffset->OnGetElevation.bind(this, &TdmDirt_Base::PolyOffsetGetElevation);
    fPolyOffset->OnXYtoColRow.bind(this, &TdmDirt_Base::PolyOffsetXYtoColRow);

    fStrataArrayOwned = std::make_unique<TQMVStrataArray>();
    fStrataArray = fStrataArrayOwned.get();
    TQMVStrataArray& s = *fStrataArray;
    s.CalcArray = fCalcArray;
    s.RespreadArray = &baTopsoilSpread;
    s.Shares = &fNodeShares;
    s.TableAnalysis = &tblAnalysis;
    s.TableBorings = &tblBorings;
    s.TableMaterial = &tblMaterial;
    s.TableStrata = &tblStrata;
    s.OnInCalculation.bind(this, &TdmDirt_Base::CalcArrayInCalculation);
    s.UserInterface = &fUI;

    fBoringLogOwned = std::make_unique<TQMVBoringLog>();
    fBoringLog = fBoringLogOwned.get();
    TQMVBoringLog& b = *fBoringLog;
    b.BoringTable = &tblBorings;
    b.BoringLogTable = &tblBoringLogs;
    b.LogWorkTable = &tblBoringLogs_Work;
    b.AnalysisTable = &tblAnalysis;
    b.StrataTable = &tblStrata;
    b.MaterialTable = &tblMaterial;
    b.OnStatusMessage.bind(this, &TdmDirt_Base::QMVBoringLog1StatusMessage);
    b.UserInterface = &fUI;
    // Runs after the tables, the handler and the user interface have been assigned, so Initialize
    // finds them in place.
    b.Initialize();

    tblGrid.onCalcFields = [this](gv::Dataset&) { tblGridCalcFields(); };
    tblGrid.onFilterRecord = [this](bool& accept, gv::Dataset&) { tblGridFilterRecord(accept); };
    tblSquare.onCalcFields = [this](gv::Dataset&) { tblSquareCalcFields(); };
    {
        // The three fields are looked up once and captured, which saves a search by name for each
        // record calculated. The pointers hold only as long as tblStrata keeps these field
        // objects.
        gv::Field* depth = &tblStrata.fieldByName("Depth");
        gv::Field* top = &tblStrata.fieldByName("TopElevation");
        gv::Field* bottom = &tblStrata.fieldByName("BottomElevation");
        tblStrata.onCalcFields = [depth, top, bottom](gv::Dataset&) {
            depth->setAsFloat(top->asFloat() - bottom->asFloat());
        };
    }
}

// ---------------------------------------------------------------------------
// Grids and their conversions

double TdmDirt_Base::calculationResolution(std::int32_t iRes, double gridSizeTic)
{
    // Besides returning a spacing, this sets fCalcPerGrid, the nodes along one side of a grid
    // square, which node areas and square sums depend on later. Codes other than 1, 2 and 3 give 5
    // nodes. With a tic of 100 drawing units, code 2 sets 20 nodes and returns 5.
    switch (iRes) {
    case 1: fCalcPerGrid = 10.0; break;
    case 2: fCalcPerGrid = 20.0; break;
    case 3: fCalcPerGrid = 50.0; break;
    default: fCalcPerGrid = 5.0; break;
    }
    return gridSizeTic / fCalcPerGrid;
}

double TdmDirt_Base::calculationResolution(std::int32_t iRes)
{
    return calculationResolution(iRes, fHost.gridSizeTic());
}

double TdmDirt_Base::GetRes() const
{
    // The node spacing in project units, where calculationResolution returns it in drawing units.
    // A grid size of 50 with 20 nodes to a side gives 2.5. Before a resolution has been chosen the
    // answer is 0 instead of a division by zero.
    return fCalcPerGrid == 0.0 ? 0.0 : fGridSize / fCalcPerGrid;
}

bool TdmDirt_Base::CalcGridSize(std::int32_t& Cols, std::int32_t& Rows) const
{
    // Written as a negated comparison so that a NaN spacing is refused along with zero and
    // negative ones.
    if (!(fTicPerSquare > 0) || !std::isfinite(fTicPerSquare))
        return false;
    // The extra one counts the node at the starting edge: a width of 1000 at a spacing of 5 has
    // 200 steps and 201 nodes. A width of 1003 gives 201 as well, since the part step is cut off.
    const double cols = std::trunc(fHeaderInfo.CalculationSize.X / fTicPerSquare) + 1;
    const double rows = std::trunc(fHeaderInfo.CalculationSize.Y / fTicPerSquare) + 1;
    // The range is tested while the counts are still doubles, because converting a double that
    // does not fit an int32 is undefined. A NaN fails the comparisons and is refused too. On
    // refusal Cols and Rows keep what the caller put in them.
    if (!(cols >= 1 && cols <= MaxGridDimension && rows >= 1 && rows <= MaxGridDimension))
        return false;
    Cols = static_cast<std::int32_t>(cols);
    Rows = static_cast<std::int32_t>(rows);
    return true;
}

void TdmDirt_Base::ColRowToXY(std::int32_t Col, std::int32_t Row, double& X, double& Y, double& XD,
                              double& YD) const
{
    // Under CAD coordinates the point returned is the far edge of the row in Y, one tic further
    // on. XYtoColRow counts node rows down from fCADOriginY, so that edge is where the square's
    // lowest node row lies, and SquarePass can count upward from it in both layouts.
    const double R = fCalcArray->CADCoordinates() ? Row + 1.0 : Row;
    const double tic = fHost.gridSizeTic();
    X = Col * static_cast<double>(fGridSize);
    Y = R * fGridSize;
    XD = Col * tic + fHeaderInfo.CalculationOrigin.X;
    YD = R * tic + fHeaderInfo.CalculationOrigin.Y;
}

void TdmDirt_Base::XYtoColRow(double X, double Y, std::int32_t& Col, std::int32_t& Row) const
{
    // Rounds to the nearest node: with an origin of 100 and a factor of 5, an X of 112 is 2.4
    // steps in and gives column 2. GridFactor must not be zero; the calculated-field and filter
    // handlers test for that before they map a square.
    const double g = fCalcArray->GridFactor();
    Col = gv::roundToInt32((X - fHeaderInfo.CalculationOrigin.X) / g);
    // In the CAD layout a larger Y gives a smaller row; otherwise rows grow with Y from the
    // calculation origin.
    Row = gv::roundToInt32(fCalcArray->CADCoordinates() ? (fCADOriginY - Y) / g
                                                        : (Y - fHeaderInfo.CalculationOrigin.Y) / g);
}

std::string TdmDirt_Base::MakeLocation(std::int32_t Col, std::int32_t Row)
{
    std::string s;
    if (Col / 26 > 0)
        s += static_cast<char>(65 + Col / 26);
    s += static_cast<char>(65 + Col % 26);
    // Rows are shown counting from one. The addition is done in 64 bits so the highest int32 row
    // cannot overflow.
    return s + std::to_string(static_cast<std::int64_t>(Row) + 1);
}

void TdmDirt_Base::SquareNode(std::int32_t Col, std::int32_t Row, std::int32_t& C, std::int32_t& R) const
{
    // Goes from a grid square to its first model node by way of drawing coordinates, so the origin
    // and the CAD row direction are handled in one place. With a tic of 100 and a factor of 5,
    // square column 3 starts at node column 60.
    double X = 0, Y = 0, XD = 0, YD = 0;
    ColRowToXY(Col, Row, X, Y, XD, YD);
    XYtoColRow(XD, YD, C, R);
}

bool TdmDirt_Base::NodeInProject(std::int32_t col, std::int32_t row) const
{
    // The order matters: the bounds are asked about only once the array exists and the node is
    // known to lie in it.
    const TQMVCalcArray& c = *fCalcArray;
    return c.Allocated() && c.InGrid(col, row) && c.InBounds(col, row);
}

void TdmDirt_Base::SetSquareSize(std::int32_t Col, std::int32_t Row)
{
    // Squares in the first column and first row take up the project's grid offset. With an offset
    // of 25, a tic of 100 and a grid size of 50, the width becomes (0.25 + 1) * 50 = 62.5. A zero
    // tic leaves the plain grid size and avoids the division.
    const double tic = fHost.gridSizeTic();
    double width = fGridSize, height = fGridSize;
    if (Col == 0 && baProject.GridOffsetX() != 0 && tic != 0)
        width = (baProject.GridOffsetX() / tic + 1) * fGridSize;
    if (Row == 0 && baProject.GridOffsetY() != 0 && tic != 0)
        height = (baProject.GridOffsetY() / tic + 1) * fGridSize;
    // Writes into the current record, so the caller must have it open for editing; SquarePass
    // calls this between append and post.
    tblSquare.fieldByName("Width").setAsFloat(width);
    tblSquare.fieldByName("Height").setAsFloat(height);
}

// ---------------------------------------------------------------------------
// The run

void TdmDirt_Base::createGrid(std::int32_t iRes)
{
    // The area's data-change reports and the result grids' controls rest
    // while the calculation writes.
    auto dataChange = dsPoly.onDataChange;
    // Both handlers are copied before they are cleared, so the guard below can put back exactly
    // what was there.
    auto stateChange = dsPoly.onStateChange;
    dsPoly.onDataChange = nullptr;
    dsPoly.onStateChange = nullptr;
    gv::ControlsDisabled quietGrid(tblGrid);
    gv::ControlsDisabled quietSquares(tblSquare);
    // Posts of the calculation are no edits of the user's.
    const bool wasCalculating = fCalculating;
    // The earlier value is restored afterwards, not simply false, so a run started inside another
    // calculation does not end the outer one's state.
    SetCalculating(true);
    // A guard is used because the run can leave by an exception, for a refused grid or a cancelled
    // build; the handlers and the flag must come back then as well.
    gv::ScopeGuard restore([&] {
        dsPoly.onDataChange = dataChange;
        dsPoly.onStateChange = stateChange;
        SetCalculating(wasCalculating);
    });

    // SetupGridArray takes the resolution from fCalcTag, so it has to be set before the dialog
    // starts the run.
    fCalcTag = iRes;
    fBusyDialog.setCaption("Calculating Project");
    fBusyDialog.setStatusMessage("");
    fBusyDialog.setCancelVisible(true);
    // The run happens inside the dialog's execute, and CalculationRun closes the dialog itself
    // when it ends.
    fBusyDialog.execute([this] { CalculationRun(); });
}

double TdmDirt_Base::SetupGridArray()
{
    THeaderInfo& h = fHeaderInfo;
    TQMVCalcArray& c = *fCalcArray;
    // This call also sets fCalcPerGrid, which nodeArea below divides by. It therefore has to come
    // before anything measured in nodes.
    fTicPerSquare = calculationResolution(fCalcTag);
    if (!(fTicPerSquare > 0) || !std::isfinite(fTicPerSquare) || fGridSize <= 0)
        throw e_dmDirtException("The calculation grid is not laid out. Choose a grid size and set the drawing's "
                                "scale before calculating.");
    // The area one node stands for in project units: a grid size of 50 with 20 nodes to a side
    // gives 2500 / 400 = 6.25. A height difference times this is the node's volume.
    const double nodeArea = static_cast<double>(fGridSize) * fGridSize / (fCalcPerGrid * fCalcPerGrid);

    c.setUnits(h.Units);
    c.setMetric_Units(h.Metric_Units);
    // A BoundaryPitch of -1 switches matching off even when the header asks for it, so it does not
    // reach the validity check below.
    const bool match = h.Match_at_Boundary && h.BoundaryPitch != -1.0;
    c.setMatchAtBoundary(match);
    c.setCalcPerGrid(gv::roundToInt32(fCalcPerGrid));
    if (match) {
        // A slope the model cannot lay (none, or pointing the wrong way).
        if (!(h.BoundaryPitch > 0) || !std::isfinite(h.BoundaryPitch))
            throw e_dmDirtException("Invalid Boundary Match Pitch - \"" + h.Match_Pitch + "\"");
        c.setBoundaryPitch(h.BoundaryPitch);
    } else {
        // With matching off the array still receives a definite pitch, so none is carried over
        // from an earlier run.
        c.setBoundaryPitch(100.0);
    }
    c.setEquateOB(true);

    // The regions must be loaded before the node caches are filled and before LayOutGrid, which
    // reads its offset, CAD setting and factor from baProject.
    LoadRegions();
    LoadAreas();
    // The same count as in CalcGridSize, but here a bad size stops the run with a message. The
    // test on >= 1 is negated so that a NaN is caught as well.
    const double cols = std::trunc(h.CalculationSize.X / fTicPerSquare) + 1;
    const double rows = std::trunc(h.CalculationSize.Y / fTicPerSquare) + 1;
    if (!(cols >= 1 && rows >= 1) || cols > MaxGridDimension || rows > MaxGridDimension)
        throw e_ViewGridException("Maximum grid dimension exceeded. Use a larger grid size.");
    // Refused before anything is allocated when the machine cannot hold it.
    {
        // The strata of a boring, from the records the tables show.
        auto records = [](const gv::Dataset& t) { return t.active() ? t.recordCount() : std::size_t{0}; };
        // Estimates the layers per boring as the average rounded up: 10 strata records over 4
        // borings give (10 + 3) / 4 = 3. At least one boring is assumed so the division is valid,
        // and the figure is capped at 255.
        std::int32_t strata = 0;
        if (HaveBorings()) {
            const std::size_t borings = std::max<std::size_t>(records(tblBorings), 1);
            strata = static_cast<std::int32_t>(
                std::min<std::size_t>((records(tblStrata) + borings - 1) / borings, 255));
        }
        // A nonzero fMemoryLimit takes the place of the machine's own memory in this check.
        const std::string refusal =
            CalcMemoryRefusal(cols, rows, strata, fMemoryLimit ? fMemoryLimit : MachineMemoryBytes());
        if (!refusal.empty())
            throw e_dmDirtException(refusal);
    }
    // The calculation asks about every node: each region set answers all
    // of them in one pass now and looks them up after (a set without
    // regions answers at once anyway).
    std::int32_t gridCols = 0, gridRows = 0;
    // From here on, InCalculation questions about these nodes can be answered from the caches.
    // They belong to this column and row count, so a change of resolution needs them filled again.
    if (CalcGridSize(gridCols, gridRows)) {
        // Millions of nodes take a while: the dialog moves and hears Cancel.
        const auto onRows = [this](std::int32_t done, std::int32_t rows) {
            fBusyDialog.setProgressMax(rows);
            fBusyDialog.setProgressVisible(true);
            fBusyDialog.setProgress(done);
            // Returning false tells the pass to stop. CacheGridNodes then reports failure and the
            // run is abandoned without a message, before the surface is touched.
            return !fBusyDialog.cancelled();
        };
        for (TQMVBoundsArray* set : {&baProject, &baTopsoilStrip, &baTopsoilSpread})
            if (set->Count() > 0 && !set->CacheGridNodes(gridCols, gridRows, onRows))
                gv::abortSilently();
        // Squares so large that no node falls inside the project measure nothing.
        if (const std::string none = baProject.Count() > 0 ? NoNodeInsideProject(*this, gridCols, gridRows) : "";
            !none.empty())
            throw e_dmDirtException(none);
    }

    // The layout has to be in place before createViewGrid below, and also when the existing
    // surface is kept, since the later passes map squares to nodes through it.
    LayOutGrid(c, static_cast<std::int32_t>(cols), static_cast<std::int32_t>(rows));
    c.setCalcRes(h.CalcRes);
    fPolyOffset->setGridFactor(fTicPerSquare);
    fPolyOffset->setMetric_Units(h.Metric_Units);

    // A finished surface is reused when it is allocated, the resolution asked for is the header's
    // and no data has changed since it was built. Otherwise the source is invalidated and the
    // surface built afresh.
    if (!c.Allocated() || fCalcTag != h.CalcRes || fDataChangedAfterCalc) {
        // The build may leave another record filter on the area table; the normal one is put back
        // however the build ends.
        gv::ScopeGuard areaFilter([this] { tblPoly.onFilterRecord = NormalFilter(tblPoly); });
        fSurfaceSource->Invalidate();
        try {
            c.createViewGrid();
        } catch (...) {
            // Freeing the half-built surface makes Allocated() false, so the next run builds it
            // again. The exception then goes on to the caller.
            c.DeAllocate();
            fBusyDialog.setCancelled(true);
            throw;
        }
        // A surface left half built must not pass for a finished one next time.
        if (c.Cancelled() || fBusyDialog.cancelled()) {
            c.DeAllocate();
            gv::abortSilently();
        }
        // Cleared only after a complete build; a failed or cancelled one leaves the flag as it
        // was.
        fDataChangedAfterCalc = false;
    }
    c.setCalcRes(fCalcTag);
    return nodeArea;
}

void TdmDirt_Base::LayOutGrid(TQMVBaseGridArray& grid, std::int32_t cols, std::int32_t rows) const
{
    // SetupGridArray and ProposedSpotsOutside share this, so a spot is tested against the same
    // node positions the model uses. fTicPerSquare and the regions must be current before the
    // call.
    grid.setNumCols(cols);
    grid.setNumRows(rows);
    grid.setCalculationOffset(baProject.CalculationOffset());
    grid.setCADCoordinates(baProject.CADCoordinates());
    grid.setAdjFactor(baProject.AdjFactor());
    grid.setCADOriginY(fCADOriginY);
    grid.setGridFactor(fTicPerSquare);
}

std::vector<TdmDirt_Base::TSpotOutside> TdmDirt_Base::ProposedSpotsOutside()
{
    // Returns the proposed spots that take no part in the grading. An empty result also comes back
    // when there is no grid size, no open point table or no valid layout, so it does not prove
    // that the spots are inside.
    std::vector<TSpotOutside> spots;
    if (fGridSize <= 0 || !tblPoint.active())
        return spots;
    // Outside a calculation the sets may hold another resolution's layout,
    // or regions edited since: lay them out as Calculate would.
    const TQMVCalcArray& c = *fCalcArray;
    if (!fCalculating && !(c.Allocated() && !fDataChangedAfterCalc && fCalcTag == fHeaderInfo.CalcRes)) {
        const double tic = calculationResolution(fHeaderInfo.CalcRes);
        if (!(tic > 0) || !std::isfinite(tic))
            return spots;
        // This path changes shared state: fCalcPerGrid and fTicPerSquare now follow the header's
        // resolution and the regions are reloaded. During a calculation it is skipped, because
        // SetupGridArray has just laid them out.
        fTicPerSquare = tic;
        LoadRegions();
    }
    std::int32_t cols = 0, rows = 0;
    if (!CalcGridSize(cols, rows))
        return spots;
    // The nodes' layout alone: nothing is allocated.
    TQMVBaseGridArray grid;
    // Only the layout is copied into this local grid; SpotNode works out which node a spot reaches
    // from that and the inside test below.
    LayOutGrid(grid, cols, rows);
    const auto inside = [this](std::int32_t col, std::int32_t row) { return baProject.InCalculation(col, row); };
    // The guard is set before the walk so the source shows all points, whatever view it had
    // before.
    TSurfaceWalkGuard walk(*fSurfaceSource, TSurfaceTable::Points, TSurfaceView::All);
    fSurfaceSource->Walk(TSurfaceTable::Points, [&](const TSurfaceObject& o) {
        if (!o.Proposed || o.Points.empty())
            return true;
        TXYPoint node;
        bool takesPart = false;
        try {
            // A thrown range_error leaves takesPart false, so a spot too far away for a node
            // number is listed with the others.
            takesPart = grid.SpotNode(o.Points[0], true, inside, node);
        } catch (const std::range_error&) {
            // So far off that no node number reaches it.
        }
        // A spot without a stored elevation is still listed, with 0 as its height.
        if (!takesPart)
            spots.push_back({o.Object_No, o.Points[0], o.Elevations.empty() ? 0.0 : o.Elevations[0]});
        return true;
    });
    return spots;
}

void TdmDirt_Base::CalculationRun()
{
    // Closes the dialog on every way out, exceptions included; without it execute could be left
    // waiting on a run that has ended.
    gv::ScopeGuard close([this] { fBusyDialog.closeDialog(); });
    // Cleared before the setup, which can throw, so shares from an earlier layout do not outlive a
    // failed run.
    fNodeShares.Clear();
    const double nodeArea = SetupGridArray();
    if (fBusyDialog.cancelled())
        return;
    // Comes after the setup because the test needs the regions and spacing just loaded. The shares
    // built next need the same, and SquarePass reads them.
    ReportSpotsOutside();
    fNodeShares.Build(baProject, baTopsoilStrip, baTopsoilSpread, *fCalcArray);
    if (!GridPass())
        return;
    // BoringPass returns no result. Faulty logs leave its two flags false and the squares are
    // still measured; a Cancel during it is noticed by SquarePass at its first row.
    if (HaveBorings())
        BoringPass(nodeArea);
    if (!SquarePass(nodeArea))
        return;
    // The totals are taken only after a complete pass. A cancelled run returns earlier and leaves
    // the totals of the last finished one.
    tblSquare.first();
    CalculateGridTotals();
}

void TdmDirt_Base::ReportSpotsOutside()
{
    // A grade the estimator drew must not drop out of the quantities unseen.
    const std::vector<TSpotOutside> spots = ProposedSpotsOutside();
    if (spots.empty())
        return;
    std::string text = spots.size() == 1 ? "This proposed spot elevation lies"
                                         : "These proposed spot elevations lie";
    text += " outside the project boundary, too far from it to grade a grid point inside, and take no part in "
            "the calculation:\n";
    // A box taller than the screen hides its button: the first few, counted past.
    constexpr std::size_t kNamed = 20;
    for (std::size_t i = 0; i < spots.size() && i < kNamed; ++i)
        text += "\nProposed Point Elevation " + std::to_string(spots[i].Object_No) + " (" +
                gv::formatFloatMask(spots[i].Elevation, "0.00") + ")";
    // With 23 spots, 20 are named and the line ends with 3 more.
    if (spots.size() > kNamed)
        text += "\n... and " + std::to_string(spots.size() - kNamed) +
                " more (Checking > Spots Outside Project shows them all)";
    text += "\n\nMove a spot onto the boundary or inside it to grade the project.";
    gv::showMessage(fUI, gv::MsgIcon::Warning, "Spot Elevations Outside the Project", text);
}

bool TdmDirt_Base::GridPass()
{
    const THeaderInfo& h = fHeaderInfo;
    const TQMVCalcArray& c = *fCalcArray;
    tblGrid.close();
    tblGrid.open();
    gv::Field& row = tblGrid.fieldByName("Row");
    gv::Field& col = tblGrid.fieldByName("Col");
    gv::Field& x = tblGrid.fieldByName("X");
    gv::Field& y = tblGrid.fieldByName("Y");
    gv::Field& exist = tblGrid.fieldByName("Elev_Exist");
    gv::Field& prop = tblGrid.fieldByName("Elev_Prop");
    // These are the header's counts of grid columns and rows, which are far fewer than the model's
    // nodes: a record is written per grid point, while the model has fCalcPerGrid nodes between
    // two of them.
    const std::int32_t cols = h.NumCols, rows = h.NumRows;
    StartRows(fBusyDialog, cols, rows);
    for (std::int32_t r = 0; r < rows; ++r) {
        RowProgress(fBusyDialog, r, cols);
        if (!fBusyDialog.cancelled()) {
            for (std::int32_t k = 0; k < cols; ++k) {
                double X = 0, Y = 0, XD = 0, YD = 0;
                std::int32_t C = 0, R = 0;
                ColRowToXY(k, r, X, Y, XD, YD);
                XYtoColRow(XD, YD, C, R);
                // A point that falls off the model gets no record. tblSquareCalcFields later finds
                // nothing for that corner and shows it as O.B.
                if (!c.InGrid(C, R))
                    continue;
                tblGrid.append();
                row.setAsInteger(r);
                col.setAsInteger(k);
                y.setAsFloat(Y);
                x.setAsFloat(X);
                const double e = c.Existing(C, R);
                exist.setAsFloat(e);
                // Outside the project the proposed elevation repeats the existing one, so the two
                // do not differ there.
                prop.setAsFloat(c.InBounds(C, R) ? c.Proposed(C, R) : e);
                tblGrid.post();
            }
        }
        // Cancel takes effect between rows: a row already begun is written to its end, and the
        // records so far stay in the table.
        if (fBusyDialog.cancelled()) {
            tblGrid.first();
            return false;
        }
    }
    return true;
}

void TdmDirt_Base::BoringPass(double nodeArea)
{
    // Both flags are cleared first, so leaving early on log errors cannot let results of an
    // earlier run pass as current.
    fBoringsCalculated = false;
    fCutsCalculated = false;
    const std::int32_t errors = CheckLogs();
    if (errors > 0) {
        gv::showMessage(fUI, gv::MsgIcon::Error, "Boring Log Errors",
                        "There are " + std::to_string(errors) +
                            " errors in the boring logs. Please use the checking menu to find and fix the errors.");
        return;
    }
    const THeaderInfo& h = fHeaderInfo;
    TQMVStrataArray& s = *fStrataArray;
    // The strata array is given the area of one node, not of a whole grid square, since it works
    // node by node.
    s.setSquareSize(nodeArea);
    s.setUnits(h.Units);
    s.setMetric_Units(h.Metric_Units);
    s.setStripTopsoil(h.TopsoilStrip);

    gv::ControlsDisabled quietLogs(tblBoringLogs);
    gv::ControlsDisabled quietMaterial(tblMaterial);
    gv::ControlsDisabled quietStrata(tblStrata);
    tblStrata.close();
    // The material index is remembered because the analysis runs with index 0; the guard below
    // puts it back.
    const std::int32_t materialIndex = fBoringLog->Material_Index();
    SetupMaterialDisplay(false);
    fBoringLog->setMaterial_Index(0);
    // Locals are destroyed in reverse order. QuietBorings ends first, then this guard unlinks the
    // work table and restores the material display, and the controls disabled above wake last,
    // when the tables are settled.
    gv::ScopeGuard back([this, materialIndex] {
        SetupDetailTable(tblBoringLogs_Work, nullptr, "tblBoringLogs_WorkIdx", "Point_No;Strata_No", "", "", false);
        fBoringLog->setMaterial_Index(materialIndex);
        SetupMaterialDisplay(true);
    });
    // The three tables are linked to the current boring through Point_No and ordered by stratum,
    // so moving to a boring brings up its own layers. This must be done before StrataAnalysis
    // reads them.
    SetupDetailTable(tblBoringLogs, &dsBorings, "tblBoringLogsPrimary", "Point_No;Strata_No", "Point_No", "Point_No",
                     false);
    SetupDetailTable(tblStrata, &dsBorings, "tblStrataPrimary", "Point_No;Strata_No", "Point_No", "Point_No", true);
    SetupDetailTable(tblBoringLogs_Work, &dsBorings, "tblBoringLogs_WorkIdx", "Point_No;Strata_No", "Point_No",
                     "Point_No", true);
    QuietBorings quiet(*this);
    fBoringsCalculated = StrataAnalysis();
    // The cuts are distributed only when the analysis succeeded, since they are worked out from
    // the strata it creates.
    fCutsCalculated = fBoringsCalculated && DistributeCuts();
}

bool TdmDirt_Base::StrataAnalysis()
{
    fBusyDialog.setCaption("Analyzing Boring Logs");
    fBusyDialog.setStatusMessage("");
    fBusyDialog.setProgressMax(5);
    fBusyDialog.setProgress(0);
    fBusyDialog.setProgressVisible(true);
    // Execute comes first because the topsoil stratum and the strata records used below are read
    // after it has worked through the logs.
    if (!fBoringLog->Execute())
        return false;
    TQMVStrataArray& s = *fStrataArray;
    s.setTopsoilStrata(fBoringLog->TopsoilStrata());
    if (fBusyDialog.cancelled())
        return false;
    SetupDetailTable(tblStrata, &dsBorings, "tblStrataPrimary", "Point_No;Strata_No", "Point_No", "Point_No", true);
    fBusyDialog.setCaption("Calculating Soil Data");
    fBusyDialog.setStatusMessage("Creating Strata");
    fBusyDialog.setProgressMax(static_cast<int>(tblStrata.recordCount()));
    fBusyDialog.setProgress(0);
    const TQMVCalcArray& c = *fCalcArray;
    // The strata array takes over the surface's layout, so a node number means the same place in
    // both; StripDepth depends on this when it asks for a topsoil depth by column and row.
    s.setCADCoordinates(c.CADCoordinates());
    s.setGridFactor(c.GridFactor());
    s.setCalculationOffset(c.CalculationOffset());
    s.setCalcRes(fHeaderInfo.CalcRes);
    s.setCalcPerGrid(gv::roundToInt32(fCalcPerGrid));
    // CalcStrata hands back nothing that is used here, so a Cancel during it is read from the
    // dialog.
    s.CalcStrata();
    return !fBusyDialog.cancelled();
}

bool TdmDirt_Base::DistributeCuts()
{
    // No strata means there is nothing to distribute, and that counts as success.
    if (!tblStrata.active() || tblStrata.isEmpty())
        return true;
    fBusyDialog.setCaption("Calculating Soil Data");
    fBusyDialog.setStatusMessage("Calculating Cuts by Strata");
    fBusyDialog.setProgressMax(static_cast<int>(tblStrata.recordCount()));
    fBusyDialog.setProgress(0);
    fBusyDialog.setProgressVisible(true);
    TQMVStrataArray& s = *fStrataArray;
    const TQMVCalcArray& c = *fCalcArray;
    s.setCADCoordinates(c.CADCoordinates());
    s.setGridFactor(c.GridFactor());
    s.setCalculationOffset(c.CalculationOffset());
    return s.CalcCuts() && !fBusyDialog.cancelled();
}

double TdmDirt_Base::StripDepth(std::int32_t col, std::int32_t row, bool boringsCalculated, bool stakes)
{
    // Chooses between two sources of depth. With calculated borings and stripping on, the strata
    // give the topsoil depth. For stakes with stripping off the answer is 0. Volumes with
    // stripping off, and anything without borings, use the strip regions: their one depth inside,
    // 0 outside.
    if (boringsCalculated && (stakes || fHeaderInfo.TopsoilStrip))
        return fHeaderInfo.TopsoilStrip ? fStrataArray->getTopsoilDepth(col, row) : 0.0;
    return baTopsoilStrip.InCalculation(col, row) ? baTopsoilStrip.Depth() : 0.0;
}

bool TdmDirt_Base::SquarePass(double nodeArea)
{
    const THeaderInfo& h = fHeaderInfo;
    const TQMVCalcArray& c = *fCalcArray;
    fBusyDialog.setCaption("Calculating Cut/Fill for Grid Squares");
    fBusyDialog.setStatusMessage("");
    fBusyDialog.setProgressVisible(false);
    tblSquare.close();
    tblSquare.open();
    gv::Field& rowField = tblSquare.fieldByName("Row");
    gv::Field& colField = tblSquare.fieldByName("Col");
    gv::Field& location = tblSquare.fieldByName("Location");
    gv::Field& cutField = tblSquare.fieldByName("Vol_Cut_2");
    gv::Field& fillField = tblSquare.fieldByName("Vol_Fill_2");
    gv::Field& stripField = tblSquare.fieldByName("Topsoil_Strip");
    gv::Field& respreadField = tblSquare.fieldByName("Topsoil_Respread");
    const bool borings = BoringsCalculated();
    // The nodes along one side of a square; at 20 a full square sums 400 nodes.
    const std::int32_t n = gv::roundToInt32(fCalcPerGrid);
    const double divisor = VolumeDivisor(h);
    const std::int32_t cols = h.NumCols, rows = h.NumRows;
    StartRows(fBusyDialog, cols, rows);
    for (std::int32_t r = 0; r < rows; ++r) {
        RowProgress(fBusyDialog, r, cols);
        for (std::int32_t k = 0; k < cols && !fBusyDialog.cancelled(); ++k) {
            tblSquare.append();
            rowField.setAsInteger(r);
            colField.setAsInteger(k);
            location.setAsString(MakeLocation(k, r));
            SetSquareSize(k, r);
            std::int32_t C = 0, R = 0;
            // The block runs from this node to n - 1 further each way, so neighbouring squares do
            // not count a node twice. In the CAD layout with a tic of 100, a factor of 5, origin 0
            // and fCADOriginY at 1000, row 0 maps to Y 100 and node rows 180 to 199; otherwise it
            // takes rows 0 to 19.
            SquareNode(k, r, C, R);
            double cut = 0, fill = 0, strip = 0, respread = 0;
            for (std::int32_t cc = C; cc < C + n; ++cc) {
                for (std::int32_t rr = R; rr < R + n; ++rr) {
                    // Squares at the edge are summed over the nodes they really have inside the
                    // project; the rest add nothing.
                    if (!c.InGrid(cc, rr) || !c.InBounds(cc, rr))
                        continue;
                    // A node with an entry in fNodeShares is measured by its share instead of by
                    // its whole area. The continue below is essential: without it the full node
                    // would be added on top.
                    if (const TNodeShare* part = fNodeShares.Find(cc, rr)) {
                        // A depth from the strata is passed along only when borings were
                        // calculated and stripping is on; otherwise the flag is false and the
                        // depth 0.
                        const bool strataStrip = borings && h.TopsoilStrip;
                        const TNodeVolumes v =
                            ShareVolumes(*part, c.Proposed(cc, rr) - c.Existing(cc, rr), nodeArea, strataStrip,
                                         strataStrip ? StripDepth(cc, rr, borings, false) : 0.0);
                        cut += v.Cut;
                        fill += v.Fill;
                        strip += v.Strip;
                        respread += v.Respread;
                        continue;
                    }
                    const double spread = baTopsoilSpread.InCalculation(cc, rr) ? baTopsoilSpread.Depth() : 0.0;
                    const double s = StripDepth(cc, rr, borings, false);
                    // The proposed subgrade against the stripped existing ground.
                    const double d = c.Proposed(cc, rr) - c.Existing(cc, rr) - spread + s;
                    if (d >= 0)
                        fill += d * nodeArea;
                    else
                        cut -= d * nodeArea;
                    strip += s * nodeArea;
                    respread += spread * nodeArea;
                }
            }
            // These two fields hold subsoil alone. Topsoil is stored beside them and added in
            // tblSquareCalcFields and SquareTotals, so adding it here would count it twice.
            cutField.setAsFloat(cut / divisor);
            fillField.setAsFloat(fill / divisor);
            stripField.setAsFloat(strip / divisor);
            respreadField.setAsFloat(respread / divisor);
            tblSquare.post();
        }
        // The inner loop stops between squares, so no record is left unposted; the squares written
        // so far remain.
        if (fBusyDialog.cancelled()) {
            tblSquare.first();
            return false;
        }
    }
    return true;
}

std::array<double, 6> TdmDirt_Base::SquareTotals()
{
    // The order is total cut, total fill, strip, respread, subsoil cut, subsoil fill.
    // CalculateGridTotals reads the sums by position, so the two must change together. A closed
    // table gives six zeros.
    std::array<double, 6> sums{};
    if (!tblSquare.active())
        return sums;
    gv::ControlsDisabled quiet(tblSquare);
    // The stored volumes only: reading the totals through the calculated
    // fields would look up every square's corners and stakes as well.
    const gv::Field& strip = tblSquare.fieldByName("Topsoil_Strip");
    const gv::Field& respread = tblSquare.fieldByName("Topsoil_Respread");
    const gv::Field& cut = tblSquare.fieldByName("Vol_Cut_2");
    const gv::Field& fill = tblSquare.fieldByName("Vol_Fill_2");
    for (tblSquare.first(); !tblSquare.eof(); tblSquare.next()) {
        const double row[6] = {SquareTotal(cut.asFloat(), strip.asFloat()),
                               SquareTotal(fill.asFloat(), respread.asFloat()),
                               strip.asFloat(),
                               respread.asFloat(),
                               cut.asFloat(),
                               fill.asFloat()};
        for (std::size_t i = 0; i < sums.size(); ++i)
            sums[i] += row[i];
    }
    // The walk moves the table's cursor; it ends on the first square, not where it started.
    tblSquare.first();
    return sums;
}

void TdmDirt_Base::CalculateGridTotals()
{
    const std::array<double, 6> s = SquareTotals();
    fGridTotalCut = s[0];
    fGridTotalFill = s[1];
    fGridTotalStrip = s[2];
    fGridTotalRespread = s[3];
    fGridTotalSubCut = s[4];
    fGridTotalSubFill = s[5];
}

// ---------------------------------------------------------------------------
// The model's events

void TdmDirt_Base::CalcArrayCaptionMessage(const std::string& caption, bool& Cancel, void*)
{
    fBusyDialog.setCaption(caption);
    fBusyDialog.setStatusMessage(caption);
    // Cancel is the way back to the model: it is set from the dialog at each message, which is how
    // a long build learns that it should stop.
    Cancel = fBusyDialog.cancelled();
}

void TdmDirt_Base::CalcArrayStatusMessage(const std::string& message, std::int32_t Position, std::int32_t Max,
                                          bool ShowProgress, bool& Cancel, void*)
{
    fBusyDialog.report(message, Position, Max, ShowProgress);
    Cancel = fBusyDialog.cancelled();
}

void TdmDirt_Base::CalcArrayInCalculation(const TXYPoint& thePoint, bool& IsOut, void*)
{
    // The question is asked the other way round from the region's answer, hence the negation.
    IsOut = !baProject.InCalculationReal(
        TQMVRealPoint{static_cast<double>(thePoint.X), static_cast<double>(thePoint.Y)});
}

void TdmDirt_Base::CalcArrayInCalculationColumn(std::int32_t Column, std::int32_t LastRow, std::uint8_t* In, void*)
{
    // Answers for a whole column in one call, where the handler above takes a single point.
    baProject.InCalculationColumn(Column, LastRow, In);
}

void TdmDirt_Base::CalcArraySetPIPFilter(void*)
{
    // The points inside the area the model's walk is on.
    if (tblPoly.active() && !tblPoly.isEmpty())
        SetupPointinAreaFilterOf(tblPoly.IndexField->asInteger());
}

void TdmDirt_Base::CalcArrayResetPIPFilter(void*)
{
    // Undoes CalcArraySetPIPFilter; until then the point table shows just the points of one area.
    setFilter(tblPoint, NormalFilter(tblPoint));
}

void TdmDirt_Base::CalcArrayCalculateBackfill(void*)
{
    fBusyDialog.setProgressVisible(false);
    fBusyDialog.setStatusMessage("Calculating Backfill");
    // Lets the window paint the new message before the loop starts.
    fUI.pumpEvents(gv::PumpMode::All);
    TQMVMemTableArea& a = tblPoly;
    if (!a.active())
        return;
    gv::FamilyControlsDisabled quiet(a);
    // The filter is switched off while the section changes to proposed, then on again so the
    // records are chosen by the new setting.
    a.setFiltered(false);
    a.setProposed(true);
    a.setFiltered(true);
    for (a.first(); !a.eof(); a.next()) {
        if (fBusyDialog.cancelled())
            return;
        // An area with no offset has no backfill to work out.
        if (a.OffsetField->asFloat() == 0)
            continue;
        // Works on the table's current area, so it has to run before the record is read: the copy
        // then includes what it stored. StoreCurrentArea gets the copies from before and after the
        // backfill.
        CalculateOffset();
        const TAreaRecord before = ReadCurrentArea();
        TAreaRecord rec = before;
        fPolyOffset->CalculateBackfill(rec);
        StoreCurrentArea(rec, before);
    }
    a.first();
}

void TdmDirt_Base::PolyOffsetGetElevation(std::int32_t Col, std::int32_t Row, bool Proposed, double& Elevation, void*)
{
    const TQMVCalcArray& c = *fCalcArray;
    // Without a surface Elevation is left as the caller set it.
    if (!c.Allocated())
        return;
    // A point off the grid reads the grid's edge.
    Col = std::clamp(Col, 0, std::max(c.NumCols() - 1, 0));
    // The inner max keeps the upper limit from dropping below 0 on an empty grid, since clamp
    // requires its limits in order.
    Row = std::clamp(Row, 0, std::max(c.NumRows() - 1, 0));
    if (!Proposed) {
        Elevation = c.Existing(Col, Row);
        return;
    }
    // The proposed answer is the subgrade: where topsoil is respread its depth comes off, so a
    // finished height of 100 with a spread of 0.5 gives 99.5. The existing height is returned as
    // it stands.
    Elevation = c.Proposed(Col, Row);
    if (baTopsoilSpread.InCalculation(Col, Row))
        Elevation -= baTopsoilSpread.Depth();
}

void TdmDirt_Base::PolyOffsetXYtoColRow(double X, double Y, std::int32_t& Col, std::int32_t& Row, void*)
{
    XYtoColRow(X, Y, Col, Row);
}

void TdmDirt_Base::QMVBoringLog1StatusMessage(const std::string& message, std::int32_t Position, std::int32_t,
                                              bool, bool& Cancel, void*)
{
    // The maximum sent with the message is ignored; StrataAnalysis has already set the bar's range
    // to 5 before it starts the logs.
    fBusyDialog.setStatusMessage(message);
    fBusyDialog.setProgress(Position);
    fUI.pumpEvents(gv::PumpMode::All);
    Cancel = fBusyDialog.cancelled();
}

// ---------------------------------------------------------------------------
// Calculated fields

double TdmDirt_Base::StakeAt(double prop, double exist, std::int32_t col, std::int32_t row, bool boringsCalculated)
{
    // A positive stake means fill and a negative one cut. With proposed 102, existing 100 and a
    // strip of 0.5, the stake is 2 when stakes are set before stripping and 2.5 when they are set
    // after it.
    double stake = prop - exist;
    if (!fHost.stakeBeforeStrip())
        stake += StripDepth(col, row, boringsCalculated, true);
    return stake;
}

std::string TdmDirt_Base::StakeText(double stake) const
{
    return gv::formatFloatFixed(stake, fHost.numberDecimalsL());
}

void TdmDirt_Base::tblGridCalcFields()
{
    gv::Dataset& t = tblGrid;
    const std::int32_t col = t.fieldByName("Col").asInteger();
    const std::int32_t row = t.fieldByName("Row").asInteger();
    t.fieldByName("Location").setAsString(MakeLocation(col, row));
    gv::Field& stake = t.fieldByName("Stake");
    // A zero factor means no layout has been set yet. SquareNode would divide by it, so the stake
    // is cleared and the node numbers are not worked out.
    if (fCalcArray->GridFactor() == 0) {
        stake.clear();
        return;
    }
    std::int32_t C = 0, R = 0;
    SquareNode(col, row, C, R);
    t.fieldByName("Array_Col").setAsInteger(C);
    t.fieldByName("Array_Row").setAsInteger(R);
    if (!NodeInProject(C, R)) {
        stake.setAsString("");
        return;
    }
    stake.setAsString(StakeText(StakeAt(t.fieldByName("Elev_Prop").asFloat(), t.fieldByName("Elev_Exist").asFloat(),
                                        C, R, BoringsCalculated())));
}

void TdmDirt_Base::tblSquareCalcFields()
{
    gv::Dataset& t = tblSquare;
    const std::int32_t col = t.fieldByName("Col").asInteger();
    const std::int32_t row = t.fieldByName("Row").asInteger();
    // Rows grow northward in the CAD layout and southward otherwise, so the southern corners are
    // one row down or one row up.
    const bool cad = fCalcArray->CADCoordinates();
    const bool canMap = fCalcArray->GridFactor() != 0;
    const bool borings = BoringsCalculated();
    struct Corner {
        const char* Name;
        std::int32_t Col, Row;
    };
    const Corner corners[] = {{"NW", col, row},
                              {"NE", col + 1, row},
                              {"SW", col, cad ? row - 1 : row + 1},
                              {"SE", col + 1, cad ? row - 1 : row + 1}};
    for (std::size_t i = 0; i < std::size(corners); ++i) {
        const Corner& k = corners[i];
        const std::string name = k.Name;
        gv::Field& prop = t.fieldByName("Prop_" + name);
        gv::Field& exist = t.fieldByName("Exist_" + name);
        gv::Field& stake = t.fieldByName("Stake_" + name);
        const std::vector<gv::Value> key{gv::Value(k.Row), gv::Value(k.Col)};
        // Reads the corner from the grid records written by GridPass. A closed table yields a null
        // value and is treated like a corner with no record.
        const gv::Value p = tblGrid.active() ? tblGrid.lookup("Row;Col", key, "Elev_Prop") : gv::Value();
        if (p.isNull()) {
            prop.clear();
            exist.clear();
            stake.setAsString("O.B.");
            continue;
        }
        const gv::Value e = tblGrid.lookup("Row;Col", key, "Elev_Exist");
        const double pv = p.real();
        const double ev = e.isNull() ? 0.0 : e.real();
        prop.setAsFloat(pv);
        exist.setAsFloat(ev);
        std::int32_t C = 0, R = 0;
        if (canMap)
            SquareNode(k.Col, k.Row, C, R);
        // Both conditions are needed for a figure: a layout to map with and a node inside the
        // project. A corner with elevations but outside the boundary still shows O.B.
        stake.setAsString(canMap && NodeInProject(C, R) ? StakeText(StakeAt(pv, ev, C, R, borings)) : "O.B.");
        // The square's own node numbers are those of its northwest corner, the same node
        // SquarePass starts from.
        if (i == 0) {
            t.fieldByName("Array_Col").setAsInteger(C);
            t.fieldByName("Array_Row").setAsInteger(R);
        }
    }
    // Adds topsoil to the stored subsoil figures: a subsoil cut of 120 and a strip of 30 show as
    // 150.
    t.fieldByName("Vol_Cut").setAsFloat(
        SquareTotal(t.fieldByName("Vol_Cut_2").asFloat(), t.fieldByName("Topsoil_Strip").asFloat()));
    t.fieldByName("Vol_Fill").setAsFloat(
        SquareTotal(t.fieldByName("Vol_Fill_2").asFloat(), t.fieldByName("Topsoil_Respread").asFloat()));
}

void TdmDirt_Base::tblGridFilterRecord(bool& Accept)
{
    // Without a layout no node can be found, so the records are let through unfiltered.
    if (fCalcArray->GridFactor() == 0) {
        Accept = true;
        return;
    }
    std::int32_t C = 0, R = 0;
    SquareNode(tblGrid.fieldByName("Col").asInteger(), tblGrid.fieldByName("Row").asInteger(), C, R);
    Accept = baProject.InCalculation(C, R);
}

// ---------------------------------------------------------------------------
// The cut and fill of one area

void TdmDirt_Base::PolyCutFill(std::int32_t PolyNo, double& Cut, double& Fill, std::string& PolyName)
{
    // Zeroed before the checks, so an early return reports no volume. PolyName is changed only
    // once the area has been found.
    Cut = 0.0;
    Fill = 0.0;
    const TQMVCalcArray& c = *fCalcArray;
    if (!tblPoly.active() || fCalcPerGrid == 0 || !c.Allocated())
        return;
    const double nodeArea = static_cast<double>(fGridSize) * fGridSize / (fCalcPerGrid * fCalcPerGrid);
    // Any area, whichever section the area table shows.
    dmdirt::Unfiltered all(tblPoly);
    const std::int32_t remembered = tblPoly.isEmpty() ? -1 : tblPoly.IndexField->asInteger();
    // Declared after the unfiltering, so it runs before the filter returns, while the remembered
    // area can still be reached. An empty table is remembered as -1 and nothing is restored.
    gv::ScopeGuard back([this, remembered] {
        if (remembered != -1 && (tblPoly.isEmpty() || tblPoly.IndexField->asInteger() != remembered))
            tblPoly.GoToObject(remembered);
    });
    if (remembered != PolyNo && !tblPoly.GoToObject(PolyNo))
        return;
    PolyName = tblPoly.NameField->asString();
    // The polygon comes from the proposed or the existing set, according to the record's own flag,
    // so the table must already be on the requested area.
    const TQMVAreaArray& set = tblPoly.ProposedField->asBoolean() ? aaProposed : aaExisting;
    const TQMVAreaPoly* poly = set.AreaPoly(set.GetAreaIndex(PolyNo));
    if (!poly)
        return;
    // The polygon's inside nodes, a row at a time, summed column by column.
    TNodeRange box = poly->InsideNodeRange();
    // The range is cut to the model's grid, because an area may reach past it and the elevations
    // are read without a further check. An area wholly outside leaves an empty range and zero
    // volumes.
    box.Col0 = std::max(box.Col0, 0);
    box.Row0 = std::max(box.Row0, 0);
    box.Col1 = std::min(box.Col1, c.NumCols() - 1);
    box.Row1 = std::min(box.Row1, c.NumRows() - 1);
    if (box.Col1 < box.Col0 || box.Row1 < box.Row0)
        return;
    const std::size_t width = static_cast<std::size_t>(box.Col1 - box.Col0 + 1);
    const std::size_t height = static_cast<std::size_t>(box.Row1 - box.Row0 + 1);
    // One flag per node, stored row after row: the node at column k and row r is at (r - Row0) *
    // width + (k - Col0). Both loops below rely on this.
    std::vector<std::uint8_t> inside(width * height);
    for (std::int32_t r = box.Row0; r <= box.Row1; ++r)
        poly->PointInPolyRow(r, box.Col0, box.Col1, &inside[static_cast<std::size_t>(r - box.Row0) * width]);
    for (std::int32_t k = box.Col0; k <= box.Col1; ++k) {
        for (std::int32_t r = box.Row0; r <= box.Row1; ++r) {
            if (!inside[static_cast<std::size_t>(r - box.Row0) * width + static_cast<std::size_t>(k - box.Col0)])
                continue;
            // The plain difference between the two surfaces; unlike in SquarePass, topsoil strip
            // and respread play no part.
            const double d = c.Proposed(k, r) - c.Existing(k, r);
            if (d >= 0)
                Fill += d;
            else
                Cut -= d;
        }
    }
    // The heights are summed first and turned into volume once: 40 nodes of 1.5 fill make 60,
    // times 6.25 is 375. The result stays in cubic project units and is not divided by
    // VolumeDivisor.
    Cut *= nodeArea;
    Fill *= nodeArea;
}
