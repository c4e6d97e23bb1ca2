#pragma once

// The soil strata model: one surface per stratum over the surface model's
// calculation grid, each node holding the stratum's thickness there, spread
// from the borings along a network of vectors and filled as the surface
// model fills a surface; then the cut of every node distributed over the
// strata from the top down, giving the cut per soil type. Each stratum is
// worked out on a whole grid and kept as one thickness per node.
//
//   strata.CalcArray = &surface;   strata.TableBorings = ...;  (tables, sets)
//   strata.setSquareSize(...); ...  (the owner's settings)
//   strata.CalcStrata();            // the stratum grids
//   strata.CalcCuts();              // Cut of every soil type
//
// The strata records come from the boring-log analysis (QMVBoringLog.h):
// every boring has one record per stratum, in one common order.

#include "geometry/QMVBoundsArray.h"
#include "geometry/QMVGridArray.h"
#include "geometry/QMVNodeShares.h"
#include "geometry/QMVwwMemTable.h"
#include "geometry/QMV_Base_Const.h"
#include "platform/core/Event.h"
#include "platform/core/IUserInterface.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

struct TElevationPoint {
    TXYPoint Pnt; // node column and row
    double Elevation = 0.0;
    std::int32_t LineNo = 0;
};

struct TQMVVector {
    TElevationPoint Point0;
    TElevationPoint Point1;
};

class eTooManyStrata : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class eTooManyVectors : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class eNoLogPoints : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Strata (the stratum about to be built, or done), var Cancel, Sender.
using TQMVProgressEvent = gv::Event<std::int32_t, bool&, void*>;

// A fixed-capacity list of vectors between nodes, without repeats.
class TStrataVectorArray {
public:
    void Allocate(std::int32_t numVectors);
    void Deallocate();
    // Stores (pt0, pt1) unless the same two ends are stored in either
    // direction; eTooManyVectors when the list is full.
    void AddVector(const TXYPoint& pt0, const TXYPoint& pt1, std::int32_t LineNum);
    // eTooManyVectors for an index outside the list.
    const TQMVVector& GetVector(std::int32_t iIndex) const;

    std::int32_t Count() const { return fCount; }
    std::int32_t NumVectors() const { return fNumVectors; }
    // The last vector added; -1 when empty.
    std::int32_t Index() const { return fIndex; }

private:
    std::int32_t fCount = 0;
    std::int32_t fNumVectors = 0;
    std::vector<TQMVVector> VectorArray;
    std::int32_t fIndex = -1;
};

// One stratum's grid: the existing slot of a node holds the thickness; the
// proposed slot of the first stratum's grid holds the cut not yet assigned.
class TStrataGridArray : public TQMVGridArray {
public:
    TQMVwwMemTable* TableBorings = nullptr;
    TQMVwwMemTable* TableStrata = nullptr;

    // Nodes for the current columns and rows, reset as the surface model
    // resets its own (OnInCalculation must be assigned).
    void Allocate();
    // Thicknesses below 0 become 0.
    void EliminateNegatives();

private:
    friend class TQMVStrataArray;
    // Unchecked, for the model's walks over real nodes.
    double Thickness(std::int32_t Col, std::int32_t Row) const { return NodeAt(Col, Row).GridPoints[0].Elevation; }
    double Remaining(std::int32_t Col, std::int32_t Row) const { return NodeAt(Col, Row).GridPoints[1].Elevation; }
    void setRemaining(std::int32_t Col, std::int32_t Row, double v) { NodeAt(Col, Row).GridPoints[1].Elevation = v; }
};

class TQMVStrataArray {
public:
    TQMVStrataArray();
    ~TQMVStrataArray();
    TQMVStrataArray(const TQMVStrataArray&) = delete;
    TQMVStrataArray& operator=(const TQMVStrataArray&) = delete;

    // The surface model whose grid the strata cover.
    TQMVGridArray* CalcArray = nullptr;
    // The topsoil respread regions: their depth adds to the cut.
    TQMVBoundsArray* RespreadArray = nullptr;
    // The nodes that stand for part of their cell (or more); the others
    // count whole. Optional.
    const TNodeShares* Shares = nullptr;
    TQMVwwMemTable* TableAnalysis = nullptr;
    // "Point_No", "X", "Y" (drawing units).
    TQMVwwMemTable* TableBorings = nullptr;
    // "Material_id" (or "Material_Id"), "Cut", "Topsoil", "Usable", "SwellFactor".
    TQMVwwMemTable* TableMaterial = nullptr;
    // "Point_No", "Strata_No", "Material_id", "Depth" (or top and bottom elevation).
    TQMVwwMemTable* TableStrata = nullptr;
    TQMVInCalculationEvent OnInCalculation;
    TQMVProgressEvent OnProgress;
    // The "Residual Cut" and "Boring Log Error" boxes; skipped without one.
    gv::IUserInterface* UserInterface = nullptr;

    // Settings the owner hands over before a run.
    double SquareSize() const { return fSquareSize; } // area of one node, project units
    void setSquareSize(double v) { fSquareSize = v; }
    std::int32_t Units() const { return fUnits; }
    void setUnits(std::int32_t v) { fUnits = v; }
    std::int32_t Metric_Units() const { return fMetric_Units; }
    void setMetric_Units(std::int32_t v) { fMetric_Units = v; }
    bool StripTopsoil() const { return fStripTopsoil; }
    void setStripTopsoil(bool v) { fStripTopsoil = v; }
    std::int32_t TopsoilStrata() const { return fTopsoilStrata; }
    void setTopsoilStrata(std::int32_t v) { fTopsoilStrata = v; }
    bool CADCoordinates() const { return fCADCoordinates; }
    void setCADCoordinates(bool v) { fCADCoordinates = v; }
    double GridFactor() const { return fGridFactor; }
    void setGridFactor(double v) { fGridFactor = v; }
    const TQMVRealPoint& CalculationOffset() const { return fCalcOffset; }
    void setCalculationOffset(const TQMVRealPoint& v) { fCalcOffset = v; }
    std::int32_t CalcRes() const { return fCalcRes; }
    void setCalcRes(std::int32_t v) { fCalcRes = v; }
    std::int32_t CalcPerGrid() const { return fCalcPerGrid; }
    void setCalcPerGrid(std::int32_t v) { fCalcPerGrid = v; }
    const TQMVRealPoint& Extents() const { return fExtents; }
    void setExtents(const TQMVRealPoint& v) { fExtents = v; }
    double TopsoilWastePct() const { return fTopsoilWastePct; }
    double TopsoilSwell() const { return fTopsoilSwell; }

    // The stratum grids fill from one record of the first stratum's work
    // (which node takes its value from which two) replayed on the others;
    // off, every grid is filled on its own. Same nodes either way.
    bool ShareFillPlan = true;

    std::int32_t StrataCount() const { return fStrataCount; }
    // The first stratum's grid, whose proposed slots hold the cut not yet assigned.
    const TStrataGridArray& FirstGrid() const;
    // The bytes the model holds for its strata.
    std::size_t HeldBytes() const;
    const TStrataVectorArray& CornerVectors() const { return fCornerVectors; }
    const TStrataVectorArray& PointVectors() const { return fPointVectors; }

    // The stratum grids from the strata records.
    void CalcStrata();
    // The cut per soil type into the soil types' "Cut"; false only when
    // OnProgress asked to cancel.
    bool CalcCuts();
    // The cut of every node, not yet assigned to a stratum.
    void LoadCuts();

    // Thickness of a stratum at a node; std::out_of_range outside the strata or the grid.
    double getDepth(std::int32_t iStrata, std::int32_t iCol, std::int32_t iRow) const;
    // Thickness of the topsoil stratum; 0 without one.
    double getTopsoilDepth(std::int32_t iCol, std::int32_t iRow) const;
    // The node of a drawing point; (0, 0) without strata.
    void XYtoColRow(double X, double Y, std::int32_t& Col, std::int32_t& Row);
    // Frees the grids and the vectors; no topsoil stratum.
    void Clear();

    // Walks of the soil types: the cut usable for fill (no topsoil), the
    // same loose (topsoil included), the subsoil cut loose.
    double AvailableFill();
    double AvailableFill_Loose();
    double SubsoilCut_Loose();

private:
    struct BoringNode;
    struct StratumRecord;
    class FillPlan;

    void RequireModel() const;
    void AllocateStrata(std::int32_t n);
    void BuildVectors(const std::vector<BoringNode>& borings);
    void DrawVectors(TStrataGridArray& grid) const;
    std::vector<StratumRecord> ReadStrata() const;
    std::int32_t CurrentBoring() const;
    double SumMaterial(bool (*take)(bool topsoil, bool usable), bool loose);

    void PrepareGrid(TStrataGridArray& g, std::int32_t cols, std::int32_t rows);
    double Thickness(std::int32_t iStrata, std::int32_t Col, std::int32_t Row) const
    {
        return fThickness[static_cast<std::size_t>(iStrata)][static_cast<std::size_t>(Row) +
                                                             static_cast<std::size_t>(Col) * (fRows + 1)];
    }

    // The first stratum's grid (kept: it holds the cut not yet assigned), the
    // grid the other strata are worked out on in turn, and every stratum's
    // thickness, nodes as the grids lay them out.
    std::unique_ptr<TStrataGridArray> fFirst, fWork;
    std::vector<std::vector<double>> fThickness;
    std::int32_t fRows = 0;
    std::uint8_t fStrataCount = 0;
    TQMVRealPoint fExtents;
    bool fCADCoordinates = false;
    double fGridFactor = 0.0;
    double fTopsoilWastePct = 0.0;
    double fTopsoilSwell = 0.0;
    double fSquareSize = 0.0;
    std::int32_t fUnits = 0;
    std::int32_t fMetric_Units = 0;
    bool fStripTopsoil = false;
    std::int32_t fTopsoilStrata = -1;
    TQMVRealPoint fCalcOffset;
    std::int32_t fCalcRes = 0;
    std::int32_t fCalcPerGrid = 0;
    TStrataVectorArray fCornerVectors;
    TStrataVectorArray fPointVectors;
    // Whether each node (columns 0 .. NumCols, rows 0 .. NumRows) lies
    // inside the calculation, asked once for all the stratum grids.
    std::vector<std::uint8_t> fInside;
};
