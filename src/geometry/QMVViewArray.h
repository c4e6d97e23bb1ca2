#pragma once

// The surface model with the trenches: after both surfaces are built, the
// missing inverts along every trench are filled in, each point's depth
// below the proposed surface recorded, and each trench's length, cut,
// backfill and bedding computed from the cross section of its type.
//
//   model.setTrenchTables(&trenches, &trenchPoints);
//   model.createViewGrid();   // surfaces, then trench elevations and volumes
//
// The trench table is walked with its filter off and put back as it was on
// every way out. Its point table is normally a detail of it (the points of
// the current trench); standing alone, it is searched by "Trench_No".

#include "geometry/QMVGridArray.h"
#include "geometry/QMVwwMemTable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class e_TrenchCalcException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TQMVCalcArray : public TQMVGridArray {
public:
    TQMVCalcArray();
    ~TQMVCalcArray() override;

    // Trenches: "Trench_No", "Trench_Name", "Trench_Type", "Width",
    // "Max_Vert_Wall", "Pipe_Diameter", "Bottom_Bed", "Top_Bed", "Side_Bed",
    // "Slope_Wall_Rise", "Slope_Wall_Run"; written: "Length", "Cut", "Fill",
    // "Bedding". Points: "Trench_Point_No", "X", "Y" (drawing units),
    // "Inverse_Elevation", "Calculate _Elevation"; written: "Depth" and the
    // calculated inverts. Null tables: no trench steps.
    void setTrenchTables(TQMVwwMemTable* trenches, TQMVwwMemTable* points);
    TQMVwwMemTable* TableTrench() const { return fTableTrench; }
    TQMVwwMemTable* TableTrenchXY() const { return fTableTrenchXY; }

    // Kept for the owner; the model does not raise it.
    TNotifyEvent OnCalculationComplete;

    void DeAllocate() override;
    // Both surfaces, then the trench elevations and the trench volumes; a
    // caption answered with Cancel ends it.
    void createViewGrid() override;
    // Inverts, depths and each trench's length. e_TrenchCalcException for a
    // trench with fewer than two points or two known inverts.
    void CalcTrenchElevations();
    // Each trench's cut, backfill and bedding.
    void CalcTrenchCutFill();
    // The elevation of a surface at a drawing point, bilinear between the
    // nodes around it; never reads beyond the last column or row.
    double SurfaceElevationAt(bool Proposed, double X, double Y);

private:
    struct TrenchPoint;
    struct Fields;
    std::vector<TrenchPoint> ReadPoints(std::int32_t trenchNo);
    // Every trench with the filter off, a progress line each; false when
    // the owner cancelled. The filter comes back on every way out.
    bool WalkTrenches(const std::function<void(std::int32_t trenchNo)>& perTrench);
    void TrenchElevations(std::int32_t trenchNo);
    void TrenchCutFill(std::int32_t trenchNo);
    void WritePoint(const TrenchPoint& p, bool invert);

    TQMVwwMemTable* fTableTrench = nullptr;
    TQMVwwMemTable* fTableTrenchXY = nullptr;
    std::unique_ptr<Fields> fFields;
};
