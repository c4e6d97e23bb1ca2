#pragma once

// Region sets (project boundary, topsoil strip, topsoil respread) and area
// sets: the polygons of one kind, how they nest, the net area, and whether a
// point takes part in the calculation.
//
// A set is filled from plain descriptions of its regions or areas
// (TAreaPolySource), the way the document's visit of its tables hands them
// over, then nested:
//   set.LoadFromSources(settings, sources);   // or ClearArray, ScanAddRegion...,
//                                             // DefineParentage, CalcRegionArea
//   set.CacheGridNodes(NumCols, NumRows);     // once per calculation
//   bool in = set.InCalculation(col, row);    // and Depth()

#include "geometry/QMVAreaPoly.h"
#include "geometry/QMV_Base_Const.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// One region or area as the document describes it.
struct TAreaPolySource {
    std::int32_t Object_No = 0;
    std::string Name;
    std::int32_t FillStyle = 0;
    bool Negative = false;   // an exclude region, a negative area
    std::int32_t Type = 0;   // regions: the TRegionType of the record
    double Depth = 0.0;      // regions: the depth of a topsoil region
    std::vector<TQMVRealPoint> Points; // drawing units, in order
    std::vector<double> Elevations;    // areas: one per point (may be empty)

    // From the arguments of a table's object event during a visit: a region
    // carries its depth in the first elevation and its type as the object type.
    static TAreaPolySource FromObjectEvent(std::int32_t Object_No, std::int32_t Object_Type,
                                           std::int32_t FillStyle, pElevationArray Elevations,
                                           pXYRealArray Points, std::int32_t Count, bool Negative,
                                           const std::string& Name);
};

// What a set needs before it is filled.
struct TBoundsLoadSettings {
    double TicPerGrid = 0.0; // drawing units per calculation node; not 0
    TQMVRealPoint CalculationOffset;
    bool CADCoordinates = false;
    double CADOriginY = 0.0;
    double ProjectWidth = 0.0; // project extent in drawing units
    double ProjectHeight = 0.0;
};

// A polygon could not be built from its record; what() is the question to
// ask ("Do you want to delete this region?"); Yes deletes the record.
class e_InvalidPolygon : public std::runtime_error {
public:
    e_InvalidPolygon(const std::string& question, std::int32_t objectNo, bool isRegion)
        : std::runtime_error(question), fObjectNo(objectNo), fIsRegion(isRegion)
    {
    }
    std::int32_t ObjectNo() const { return fObjectNo; }
    bool IsRegion() const { return fIsRegion; }
    const char* Title() const { return fIsRegion ? "Invalid Region" : "Invalid Area"; }

private:
    std::int32_t fObjectNo;
    bool fIsRegion;
};

class TQMVCustomBoundsArray {
public:
    TQMVCustomBoundsArray();
    virtual ~TQMVCustomBoundsArray();
    TQMVCustomBoundsArray(const TQMVCustomBoundsArray&) = delete;
    TQMVCustomBoundsArray& operator=(const TQMVCustomBoundsArray&) = delete;

    // Handed to every polygon the set creates.
    TOnMakeRXYReal OnMakeRXYReal;

    double ProjectHeightReal() const { return fProjectHeight; }
    void setProjectHeightReal(double v) { fProjectHeight = v; }
    std::int32_t ProjectHeight() const;
    void setProjectHeight(std::int32_t v) { fProjectHeight = v; }
    double ProjectWidthReal() const { return fProjectWidth; }
    void setProjectWidthReal(double v) { fProjectWidth = v; }
    std::int32_t ProjectWidth() const;
    void setProjectWidth(std::int32_t v) { fProjectWidth = v; }
    double GridOffsetXReal() const { return fGridOffsetX; }
    void setGridOffsetXReal(double v) { fGridOffsetX = v; }
    std::int32_t GridOffsetX() const;
    void setGridOffsetX(std::int32_t v) { fGridOffsetX = v; }
    double GridOffsetYReal() const { return fGridOffsetY; }
    void setGridOffsetYReal(double v) { fGridOffsetY = v; }
    std::int32_t GridOffsetY() const;
    void setGridOffsetY(std::int32_t v) { fGridOffsetY = v; }
    double Depth() const { return fDepth; }
    TRegionType RegionType() const { return fRegionType; }
    double Area() const { return fRegionArea; }
    double AdjFactor() const { return fAdjFactor; }
    void setAdjFactor(double v) { fAdjFactor = v; }
    double TicPerGrid() const { return fTicPerGrid; }
    void setTicPerGrid(double v) { fTicPerGrid = v; }
    bool CADCoordinates() const { return fCADCoordinates; }
    void setCADCoordinates(bool v) { fCADCoordinates = v; }
    const TQMVRealPoint& CalculationOffset() const { return fCalculationOffset; }
    void setCalculationOffset(const TQMVRealPoint& v) { fCalculationOffset = v; }
    double CADOriginY() const { return fCADOriginY; }
    void setCADOriginY(double v) { fCADOriginY = v; }

    std::int32_t Count() const { return static_cast<std::int32_t>(fAreaPolyArray.size()); }
    // The polygon at a list index; nullptr outside the list.
    TQMVAreaPoly* AreaPoly(std::int32_t Index) const;
    // By list index; std::out_of_range outside the list.
    std::int32_t Region_No(std::int32_t Index) const;
    std::string Region_Name(std::int32_t Index) const;
    std::int32_t Parent_No(std::int32_t Index) const;   // -1 without a parent
    std::string Parent_Name(std::int32_t Index) const;  // empty without a parent
    std::int32_t AreaIndex(std::int32_t RegionNo) const { return GetAreaIndex(RegionNo); }

    // Frees every polygon; Area 0, no outer region.
    void ClearArray();
    // ClearArray and the settings (grid offsets 0).
    void Prepare(const TBoundsLoadSettings& settings);
    virtual void DefineParentage();
    virtual std::int32_t FindEnclosingPoly(std::int32_t Index) const;
    // Net area: include polygons count, exclude polygons subtract; the outer
    // polygon the set adds itself counts nothing. Times AdjFactor squared.
    void CalcRegionArea();
    // Removes the last polygon with that number and redoes the nesting.
    virtual bool DeleteRegion(std::int32_t RegionNo);
    // List index of the last polygon with that number, -1 for none.
    std::int32_t GetAreaIndex(std::int32_t RegionNo) const;
    // Fill pattern of the parent of that polygon; 1 without one.
    std::int32_t FindParentFillPattern(std::int32_t RegionNo) const;

    // Adds a polygon for every source (see the concrete sets).
    virtual void LoadPolygons(std::span<const TAreaPolySource> sources) = 0;

protected:
    virtual std::unique_ptr<TQMVAreaPoly> CreateAreaPoly(const TAreaPolySource& source) = 0;

    // A new polygon with the set's offset, CAD settings, tics per grid and
    // coordinate event; throws e_AreaCalcException for 0 tics per grid.
    std::unique_ptr<TQMVAreaPoly> NewPolygon() const;
    // A new polygon for a source: include unless negative, the given depth,
    // and, when loadVertices, the source's ring.
    std::unique_ptr<TQMVAreaPoly> NewSourcePolygon(const TAreaPolySource& source, bool isRegion,
                                                   double depth, bool loadVertices) const;
    void Append(std::unique_ptr<TQMVAreaPoly> poly);
    // Appends a rectangle around the project and every polygon of the set.
    void AddOuterPolygon(bool Include);
    // Any change of the polygons or their nesting.
    virtual void PolygonsChanged() {}

    std::vector<std::unique_ptr<TQMVAreaPoly>> fAreaPolyArray;
    std::vector<const TQMVAreaPoly*> fOuterPolygons; // added by the set itself
    TRegionType fRegionType = rt_IncludeExclude;
    std::int32_t fOuterRegion = -1;
    double fDepth = 0.0;

private:
    double fProjectHeight = 0.0;
    double fProjectWidth = 0.0;
    double fGridOffsetX = 0.0;
    double fGridOffsetY = 0.0;
    double fRegionArea = 0.0;
    double fAdjFactor = 0.0;
    double fTicPerGrid = 0.0;
    bool fCADCoordinates = false;
    TQMVRealPoint fCalculationOffset;
    double fCADOriginY = 0.0;
};

// A region set of one TRegionType.
class TQMVBoundsArray : public TQMVCustomBoundsArray {
public:
    explicit TQMVBoundsArray(TRegionType type = rt_IncludeExclude);

    void setRegionType(TRegionType v);

    // The table load: one polygon per source (sources of another type get no
    // vertices), the nesting and the net area. Without sources a project
    // boundary set takes in every point.
    void LoadPolygons(std::span<const TAreaPolySource> sources) override;
    // Adds the source's polygon unless one has its number, then nests.
    void AddRegion(const TAreaPolySource& source);
    // The visit handler: appends the source's polygon; no nesting.
    void ScanAddRegion(const TAreaPolySource& source);
    // Prepare, ScanAddRegion for each source, DefineParentage, CalcRegionArea.
    void LoadFromSources(const TBoundsLoadSettings& settings,
                         std::span<const TAreaPolySource> sources);

    // Whether a point (calculation units) takes part in the calculation:
    // the include flag of the innermost polygon that holds it. Sets Depth to
    // the depth of the last include polygon on the way.
    bool InCalculationReal(const TQMVRealPoint& thePoint);
    bool InCalculation(std::int32_t X, std::int32_t Y);
    // In[r] := InCalculation(X, r) for r in 0 .. LastRow, Depth as the last
    // of those questions leaves it; cached nodes are copied.
    void InCalculationColumn(std::int32_t X, std::int32_t LastRow, std::uint8_t* In);

    // Answers every node of columns 0 .. NumCols and rows 0 .. NumRows at once
    // (a scan of each polygon's rows); later questions about those nodes are
    // looked up until the polygons change. A large grid takes a while:
    // onRows, when given, hears of the rows done now and then, and a false
    // answer stops the scan with nothing cached (false returned).
    bool CacheGridNodes(std::int32_t NumCols, std::int32_t NumRows,
                        const std::function<bool(std::int32_t done, std::int32_t rows)>& onRows = {});
    bool GridNodesCached() const { return fCacheCols > 0; }

protected:
    std::unique_ptr<TQMVAreaPoly> CreateAreaPoly(const TAreaPolySource& source) override;
    void PolygonsChanged() override;

private:
    bool WalkInCalculation(const TQMVRealPoint& p);

    // Per node: bit 0 the answer, the rest the list index + 1 of the polygon
    // whose depth applies (0: none).
    std::vector<std::int32_t> fNodeCache;
    std::int32_t fCacheCols = 0;
    std::int32_t fCacheRows = 0;
};

// An area set (existing or proposed areas).
class TQMVAreaArray : public TQMVCustomBoundsArray {
public:
    TQMVAreaArray();

    // One polygon per source; no nesting, no area.
    void LoadPolygons(std::span<const TAreaPolySource> sources) override;
    void AddArea(const TAreaPolySource& source);
    bool DeleteArea(std::int32_t AreaNo) { return DeleteRegion(AreaNo); }
    void ScanAddArea(const TAreaPolySource& source);
    // Prepare, ScanAddArea for each source, DefineParentage.
    void LoadFromSources(const TBoundsLoadSettings& settings,
                         std::span<const TAreaPolySource> sources);

protected:
    std::unique_ptr<TQMVAreaPoly> CreateAreaPoly(const TAreaPolySource& source) override;
};
