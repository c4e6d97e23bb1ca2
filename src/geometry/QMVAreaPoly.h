#pragma once

// One closed polygon of the take-off (a region or an area): its vertices in
// calculation units with an elevation each, its area and perimeter in
// real-world units, and the boundary-inclusive point-in-polygon test.

#include "geometry/G2D.h"
#include "geometry/GKernel.h"
#include "geometry/QMV_Base_Const.h"
#include "platform/core/Event.h"

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

struct TPolyPoint {
    TQMVRealPoint Point;
    double Elevation = 0.0;
    friend bool operator==(const TPolyPoint&, const TPolyPoint&) = default;
};

// The most vertices a polygon holds, its closing vertex included.
constexpr std::int32_t MaxPolyPoints = 10000;

// Integer or real drawing point to real-world point; the sender comes last.
using TOnMakeRXY = gv::Event<std::int32_t, std::int32_t, RXYCoord&, void*>;
using TOnMakeRXYReal = gv::Event<const TQMVRealPoint&, RXYCoord&, void*>;

// The distance between two drawing points as the coordinate answer measures
// it (drawing units times the tablet factor); times AdjFactor it is the
// length on the site. Plain drawing units without an answer.
double CoordinateDistance(const TOnMakeRXYReal& toReal, const TQMVRealPoint& A, const TQMVRealPoint& B,
                          void* Sender);

class e_MakeRXYException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class e_AreaCalcException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A ring that cannot be measured (too short, or not closed). The owner shows
// the message in a box titled Title() and stops what it was doing.
class e_AreaPolyError : public std::runtime_error {
public:
    e_AreaPolyError(std::uint8_t code, const std::string& message)
        : std::runtime_error(message), fCode(code)
    {
    }
    std::uint8_t Code() const { return fCode; }
    static const char* Title() { return "Area Error"; }

private:
    std::uint8_t fCode;
};

// A box of integer nodes, columns Col0 .. Col1 and rows Row0 .. Row1.
struct TNodeRange {
    std::int32_t Col0 = 0, Col1 = -1, Row0 = 0, Row1 = -1;
    bool empty() const { return Col1 < Col0 || Row1 < Row0; }
};

// The winding test on a ring as a polygon stores it: vertices 0 .. n-2 form
// the ring (the last one repeats the first and is not read). True inside and
// on the boundary; a ring of fewer than 3 vertices contains nothing.
bool PointInRingWinding(std::span<const TPolyPoint> ring, const TQMVRealPoint& p0);
// Where the edge from -> to crosses the line at height y, counted half-open in
// Y so that a vertex on the line counts once. Dir: +1 upward, -1 downward.
bool RowCrossing(const TQMVRealPoint& from, const TQMVRealPoint& to, double y, double& x, std::int32_t& dir);
// The X range of the line at height y where a point may be close enough to
// the edge (within twice the margin times its length) for the exact test.
void EdgeNearRange(const TQMVRealPoint& from, const TQMVRealPoint& to, double length, double y, double margin,
                   double& xl, double& xr);

// The same answers for many points: a bounding-box reject for single points,
// and whole rows of integer nodes from the ring's edge crossings. Nodes that
// lie on or very near an edge get the full winding test, so every answer is
// the one PointInRingWinding gives.
class TPolyRingScanner {
public:
    explicit TPolyRingScanner(std::span<const TPolyPoint> ring);

    bool Contains(const TQMVRealPoint& p0) const;

    // Inside[c - Col0] := Contains((c, Row)) for c = Col0 .. Col1. Fastest
    // when rows are asked in increasing order.
    void ScanRow(std::int32_t Row, std::int32_t Col0, std::int32_t Col1, std::uint8_t* Inside);

    // The integer nodes that can be inside.
    TNodeRange InsideNodes() const { return fInsideNodes; }

private:
    struct Edge {
        TQMVRealPoint From; // the ring's direction
        TQMVRealPoint To;
        double YLo, YHi, XLo, XHi, Length;
        std::int32_t RowLo, RowHi; // rows the edge can touch, margin included
    };
    struct Crossing {
        double X;
        std::int32_t Dir;
    };

    std::span<const TPolyPoint> fRing;
    std::vector<Edge> fEdges; // sorted by RowLo
    bool fEmpty = true;
    double fMinX = 0, fMaxX = 0, fMinY = 0, fMaxY = 0;
    double fMargin = 0;
    TNodeRange fInsideNodes;

    // Row sweep state.
    std::int32_t fLastRow = 0;
    std::size_t fNextEdge = 0;
    std::vector<std::size_t> fActive;
    std::vector<Crossing> fCrossings;
    std::vector<std::pair<std::int32_t, std::int32_t>> fNear;
};

class TQMVAreaPoly {
public:
    TQMVAreaPoly();
    virtual ~TQMVAreaPoly();
    TQMVAreaPoly(const TQMVAreaPoly&) = delete;
    TQMVAreaPoly& operator=(const TQMVAreaPoly&) = delete;

    // Drawing point to real-world point, used for areas and perimeters.
    TOnMakeRXYReal OnMakeRXYReal;

    bool Calculating() const { return fCalculating; }
    void setCalculating(bool v) { fCalculating = v; }
    const TQMVRealPoint& CalculationOffset() const { return fCalculationOffset; }
    void setCalculationOffset(const TQMVRealPoint& v) { fCalculationOffset = v; }
    double CADOriginY() const { return fCADOriginY; }
    void setCADOriginY(double v) { fCADOriginY = v; }
    std::int32_t FillPattern() const { return fFillPattern; }
    void setFillPattern(std::int32_t v) { fFillPattern = v; }
    std::int32_t Region_No() const { return fRegion_No; }
    void setRegion_No(std::int32_t v) { fRegion_No = v; }
    std::int32_t PolyNo() const { return fPolyNo; }
    const std::string& PolyName() const { return fPolyName; }
    void setPolyName(const std::string& v) { fPolyName = v; }
    bool PolygonClosed() const { return fPolygonClosed; }
    double MinX() const { return fMinX; }
    double MinY() const { return fMinY; }
    double MaxX() const { return fMaxX; }
    double MaxY() const { return fMaxY; }
    void setMinX(double v) { fMinX = v; }
    void setMinY(double v) { fMinY = v; }
    void setMaxX(double v) { fMaxX = v; }
    void setMaxY(double v) { fMaxY = v; }
    bool Include() const { return fInclude; }
    void setInclude(bool v) { fInclude = v; }
    std::int32_t ParentIdx() const { return fParentIdx; }
    void setParentIdx(std::int32_t v) { fParentIdx = v; }
    double Depth() const { return fDepth; }
    void setDepth(double v) { fDepth = v; }
    std::int32_t PolyCount() const { return fPolyCount; }
    virtual void SetPolyCount(std::int32_t count);
    double TicsPerGrid() const { return fTicsPerGrid; }
    // Throws e_AreaCalcException for 0 (after storing it).
    void SetTicsPerGrid(double v);
    bool CADCoordinates() const { return fCADCoordinates; }
    void setCADCoordinates(bool v) { fCADCoordinates = v; }
    bool AllowDebug() const { return fAllowDebug; }
    void setAllowDebug(bool v) { fAllowDebug = v; }
    double Offset() const { return fOffset; }
    void setOffset(double v) { fOffset = v; }
    double Area() const { return fArea; }
    double Perimeter() const { return fPerimeter; }
    void setPerimeter(double v) { fPerimeter = v; }
    bool IsRegion() const { return fIsRegion; }
    void setIsRegion(bool v) { fIsRegion = v; }
    double AdjFactor() const { return fAdjFactor; }
    void setAdjFactor(double v) { fAdjFactor = v; }
    std::int32_t Units() const { return fUnits; }
    void setUnits(std::int32_t v) { fUnits = v; }

    // Vertex Index (1 .. PolyCount); std::out_of_range outside 1 .. 10000 or
    // beyond the vertices held.
    TQMVRealPoint PolyPointReal(std::int32_t Index) const;
    void setPolyPointReal(std::int32_t Index, const TQMVRealPoint& p);
    // The vertex rounded to integers, halves to even.
    TXYPoint PolyPoint(std::int32_t Index) const;
    // The vertices held, element 0 being vertex 1.
    std::span<const TPolyPoint> Vertices() const;
    // Per vertex of the last load, the source point it was taken from: the
    // repeats are left out, and the closing vertex is source point 0, also
    // where a last point equal to the first only to 4 decimals was replaced.
    const std::vector<std::size_t>& KeptSource() const { return fKeptSource; }
    // Whether the load kept the source points as given, one vertex each.
    bool KeptEverySourcePoint(std::size_t sourceCount) const;
    // Whether the source was open and its last point equalled the first only
    // to 4 decimals, so that the load put the first point in its place.
    bool NearlyClosed() const { return fNearlyClosed; }
    // An open ring whose last corner lies within ClosingDistance of its
    // first corner, or on its first edge, is closed on the first corner:
    // the load takes that corner out. On the site, in project units (feet or
    // metres by Units); it needs AdjFactor and the coordinate answer.
    double ClosingDistance() const { return Units() == 2 ? 0.3 : 1.0; }
    // Whether the last load took out a corner so, and how far from the first
    // corner that corner lay (project units).
    bool ClosedOnFirstCorner() const { return fClosedOnFirst; }
    double ClosingGap() const { return fClosingGap; }

    // Empty polygon: no vertices, box (0, 0, 0, 0), exclude, no parent, depth 0.
    virtual void initialize();

    // Loads the ring from lists in drawing units (Elevations may be empty;
    // regions keep elevation 0): consecutive points equal to 4 decimals are
    // stored once, the ring is closed, and area and perimeter are computed.
    // Throws std::out_of_range beyond 10000 vertices, e_AreaPolyError when
    // the ring cannot be measured.
    void LoadFromArray(std::span<const TQMVRealPoint> Points, std::span<const double> Elevations,
                       double ProjWidth, double ProjHeight, const std::string& sName);

    // Area and Perimeter from the vertices. Throws e_MakeRXYException without
    // OnMakeRXYReal, e_AreaPolyError (Area and Perimeter 0) for a ring that
    // is too short or open.
    virtual void CalcArea();
    // Area and perimeter of a vertex list in real-world units; the kernel's
    // code of the area computation.
    virtual TGeomStatus CalcAreaAndPerimeter(std::span<const TPolyPoint> vertices, double& area,
                                             double& perimeter);

    // Inside or on the boundary, p0 in calculation units.
    virtual bool PointInPolyReal(const TQMVRealPoint& p0) const;
    virtual bool PointInPoly(const TXYPoint& p0) const;
    // Inside[c - Col0] := PointInPolyReal((c, Row)) for c = Col0 .. Col1,
    // from the edge crossings of the row.
    virtual void PointInPolyRow(std::int32_t Row, std::int32_t Col0, std::int32_t Col1,
                                std::uint8_t* Inside) const;
    // The integer nodes that can be inside; every node outside it is outside.
    virtual TNodeRange InsideNodeRange() const;

protected:
    // The steps of a load, shared by every source of points.
    void BeginLoad(double ProjWidth, double ProjHeight, const TQMVRealPoint& first);
    void AddSourceVertex(std::size_t Source, double X, double Y, double Elevation);
    // Closes the ring with the first source point and settles PolyCount.
    void FinishLoad(const TQMVRealPoint& first, double firstElevation, bool sourceClosed);
    void VerticesChanged();
    TPolyRingScanner& Scanner() const;
    // For loads that take the area from a stored record instead of computing it.
    void setArea(double v) { fArea = v; }

    std::vector<TPolyPoint> fPoly;
    std::int32_t fPolyNo = 0;

private:
    bool fCalculating = false;
    TQMVRealPoint fCalculationOffset;
    double fCADOriginY = 0.0;
    std::int32_t fFillPattern = 0;
    std::int32_t fRegion_No = 0;
    std::string fPolyName;
    bool fPolygonClosed = false;
    double fMinX = 0.0, fMinY = 0.0, fMaxX = 0.0, fMaxY = 0.0;
    bool fInclude = false;
    std::int32_t fParentIdx = -1;
    double fDepth = 0.0;
    std::int32_t fPolyCount = 0;
    double fTicsPerGrid = 1.0;
    bool fCADCoordinates = false;
    bool fAllowDebug = false;
    double fOffset = 0.0;
    double fArea = 0.0;
    double fPerimeter = 0.0;
    bool fIsRegion = false;
    double fAdjFactor = 0.0;
    std::int32_t fUnits = 0;

    TQMVRealPoint fPrevRounded; // last source point kept, rounded to 4 decimals
    std::vector<std::size_t> fKeptSource;
    bool fNearlyClosed = false;
    bool fClosedOnFirst = false;
    double fClosingGap = 0.0;
    // The site length of a step in calculation units; 0 when not known.
    double SiteLength(const TQMVRealPoint& A, const TQMVRealPoint& B) const;
    void TakeOutClosingCorners();
    mutable std::unique_ptr<TPolyRingScanner> fScanner;
};
