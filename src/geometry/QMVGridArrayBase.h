#pragma once

// The grid of the surface model: nodes with an existing and a proposed
// elevation each, the mapping between nodes and drawing coordinates, the
// primitives that write elevations along lines, the nearest-node searches,
// and the events through which the model asks its owner.

#include "geometry/GKernel.h"
#include "geometry/QMVAreaPoly.h"
#include "geometry/QMV_Base_Const.h"
#include "platform/core/Event.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

// One surface of a node.
struct TViewGridSlot {
    double Elevation = 0.0;
    std::int32_t PointNo = 0; // what set the elevation (pn_... codes, object numbers)
    // The fb_ flags and the area mark share one word: millions of nodes.
    std::uint32_t FlagBits : 31 = 0;
    bool PFlag : 1 = false; // marked by the area being processed
};

// Whether a node lies inside the calculation is kept beside the nodes
// (TQMVBaseGridArray::InBounds), a byte a node.
struct TViewGridPoint {
    TViewGridSlot GridPoints[2]; // 0 existing, 1 proposed
};
// Nodes live in zero-filled memory: all-zero bytes must be a valid node.
static_assert(std::is_trivially_copyable_v<TViewGridPoint> &&
              std::is_trivially_destructible_v<TViewGridPoint>);
static_assert(sizeof(TViewGridSlot) == 16 && sizeof(TViewGridPoint) == 32);

// PointNo codes shared by the grid steps (object numbers are the others).
constexpr std::int32_t pn_None = -1;               // no elevation yet
constexpr std::int32_t pn_EquatedOutside = -7;     // proposed copied from existing outside
constexpr std::int32_t pn_Smoothed = -15;          // smoothing phase 1
constexpr std::int32_t pn_FromNeighbour = -31;     // copied from a neighbour
constexpr std::int32_t pn_BoundarySlope = -127;    // set or checked by boundary sloping
constexpr std::int32_t pn_PointElevation = -255;   // a point elevation
constexpr std::int32_t pn_WireFrame = -512;        // the wire frame
constexpr std::int32_t pn_BoundaryMatch = 0;       // proposed matched to existing on the boundary
constexpr std::int32_t pn_DesignLine = 134217728;  // a node on a design line of 2+ vertices
constexpr std::int32_t pn_AreaEdgeBase = 33554432; // + area number: an edge of a surface area
// The largest area number whose edge code a node can hold.
constexpr std::int32_t kMaxAreaNumber = std::numeric_limits<std::int32_t>::max() - pn_AreaEdgeBase;

// FlagBits.
constexpr std::int32_t fb_PointElevation = 0x40000000;
constexpr std::int32_t fb_ContourVertex = 0x20000000;
constexpr std::int32_t fb_SegmentEnd = 0x10000000;
constexpr std::int32_t fb_DesignLineVertex = 0x08000000;
constexpr std::int32_t fb_ProjectBoundary = 0x04000000; // proposed slot

// The most columns or rows a grid may have.
constexpr std::int32_t MaxGridDimension = 5000;

// thePoint (column, row); IsOut := the node lies outside the calculation.
using TQMVInCalculationEvent = gv::Event<const TXYPoint&, bool&, void*>;
// Column, LastRow, In: In[r] := 1 when node (Column, r) lies inside the
// calculation, else 0, for every r in 0 .. LastRow; Sender.
using TQMVInCalculationColumnEvent = gv::Event<std::int32_t, std::int32_t, std::uint8_t*, void*>;
// Message, Position, Max, ShowProgress, var Cancel, Sender.
using TOnStatusMessageEvent =
    gv::Event<const std::string&, std::int32_t, std::int32_t, bool, bool&, void*>;
// Caption, var Cancel, Sender.
using TOnStatusCaptionEvent = gv::Event<const std::string&, bool&, void*>;

class e_ViewGridException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class e_BoundaryCalcException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The node found by a nearest-node search.
struct TNearestNode {
    TXYPoint Node{-1, -1};
    double Elevation = 0.0;
    double Distance = 1e37; // in grid steps
    bool Found() const { return Node.X >= 0; }
};

class TQMVBaseGridArray {
public:
    TQMVBaseGridArray();
    virtual ~TQMVBaseGridArray();
    TQMVBaseGridArray(const TQMVBaseGridArray&) = delete;
    TQMVBaseGridArray& operator=(const TQMVBaseGridArray&) = delete;

    TQMVInCalculationEvent OnInCalculation;
    // Optional: the same answers a column at a time, for owners that have
    // them at hand (millions of nodes ask once each).
    TQMVInCalculationColumnEvent OnInCalculationColumn;
    TQMVXYtoColRowEvent OnXYtoColRow; // replaces the node mapping when assigned
    TOnStatusMessageEvent OnStatusMessage;
    TOnStatusCaptionEvent OnCaptionMessage;
    TOnMakeRXY OnMakeRXY;
    TOnMakeRXYReal OnMakeRXYReal;

    // The component's name, shown in messages.
    const std::string& Name() const { return fName; }
    void setName(const std::string& v) { fName = v; }

    const TQMVRealPoint& CalculationOffset() const { return fCalculationOffset; }
    void setCalculationOffset(const TQMVRealPoint& v) { fCalculationOffset = v; }
    double CADOriginY() const { return fCADOriginY; }
    void setCADOriginY(double v) { fCADOriginY = v; }
    std::int32_t NumCols() const { return fNumCols; }
    std::int32_t NumRows() const { return fNumRows; }
    // Changing either frees the nodes.
    void setNumCols(std::int32_t v);
    void setNumRows(std::int32_t v);
    double AdjFactor() const { return fAdjFactor; }
    void setAdjFactor(double v) { fAdjFactor = v; }
    std::int32_t Units() const { return fUnits; }
    void setUnits(std::int32_t v) { fUnits = v; }
    double MinimumElevation() const { return fMinimumElevation; }
    void setMinimumElevation(double v) { fMinimumElevation = v; }
    double MaximumElevation() const { return fMaximumElevation; }
    void setMaximumElevation(double v) { fMaximumElevation = v; }
    double MaximumDelta() const { return fMaximumDelta; }
    void setMaximumDelta(double v) { fMaximumDelta = v; }
    double GridFactor() const { return fGridFactor; }
    void setGridFactor(double v) { fGridFactor = v; }
    bool ProposedEmpty() const { return fProposedEmpty; }
    bool ExistingEmpty() const { return fExistingEmpty; }
    std::int32_t Metric_Units() const { return fMetric_Units; }
    void setMetric_Units(std::int32_t v) { fMetric_Units = v; }
    bool EquateOB() const { return fEquateOB; }
    void setEquateOB(bool v) { fEquateOB = v; }
    double BoundaryPitch() const { return fBoundaryPitch; }
    void setBoundaryPitch(double v) { fBoundaryPitch = v; }
    bool MatchAtBoundary() const { return fMatchAtBoundary; }
    void setMatchAtBoundary(bool v) { fMatchAtBoundary = v; }
    bool CADCoordinates() const { return fCADCoordinates; }
    void setCADCoordinates(bool v) { fCADCoordinates = v; }
    std::int32_t CalcPerGrid() const { return fCalcPerGrid; }
    void setCalcPerGrid(std::int32_t v) { fCalcPerGrid = v; }

    // Node access by (Col, Row): columns 0 .. NumCols and rows 0 .. NumRows
    // (one past the real nodes on each axis); std::out_of_range elsewhere or
    // without nodes.
    double Existing(std::int32_t Col, std::int32_t Row) const;
    double Proposed(std::int32_t Col, std::int32_t Row) const;
    bool InBounds(std::int32_t Col, std::int32_t Row) const;
    void setExisting(std::int32_t Col, std::int32_t Row, double Value);
    const TViewGridPoint& ViewPoint(std::int32_t Col, std::int32_t Row) const;
    bool Allocated() const { return fView != nullptr; }
    // Whether (Col, Row) is a real node: columns 0 .. NumCols - 1, rows 0 .. NumRows - 1.
    bool InGrid(std::int32_t Col, std::int32_t Row) const
    {
        return Col >= 0 && Col < fNumCols && Row >= 0 && Row < fNumRows;
    }

    // Zeroed nodes for every column 0 .. NumCols and row 0 .. NumRows; throws
    // e_ViewGridException beyond 5000 columns or rows, before allocating.
    void AllocateViewArray();
    virtual void DeAllocate();

    // Drawing point of a node.
    void ColRowToXY(std::int32_t Col, std::int32_t Row, double& X, double& Y) const;
    // Nearest node of a drawing point (halves to even); std::range_error
    // when it does not fit 32 bits.
    void XYtoColRow(double X, double Y, std::int32_t& Col, std::int32_t& Row);
    // The node a spot elevation stands on: its nearest node, or for a
    // proposed spot whose nearest node lies outside the calculation, the
    // nearest node inside within reach of a spot up to half a node outside
    // the boundary. Inside(Col, Row) tells whether a real node lies inside
    // the calculation; the nodes themselves need not be allocated. False,
    // with the nearest node, when a proposed spot has none: it takes no part.
    bool SpotNode(const TQMVRealPoint& P, bool Proposed, const std::function<bool(std::int32_t, std::int32_t)>& Inside,
                  TXYPoint& Node);

    // Writes one slot of a real node; other nodes are ignored.
    void setPoint(std::int32_t jX, std::int32_t jY, std::int32_t jPoint, std::int32_t iFlagBits,
                  double Elev, bool Proposed, bool PFlag);
    // The name of the grid square holding the node (A1, B1, ... Z1, BA1).
    std::string MakeLocation(std::int32_t Col, std::int32_t Row) const;
    // OnMakeRXY; e_MakeRXYException when it is not assigned.
    void MakeRXY(std::int32_t X, std::int32_t Y, RXYCoord& RXY);
    // Raise the caption and status events; true when the owner cancels. The
    // owner's handler lets pending window messages run.
    bool CaptionMessage(const std::string& Caption);
    bool StatusMessage(const std::string& Message, std::int32_t Position, bool ShowProgress,
                       std::int32_t Max);
    static std::string SurfaceName(bool Proposed);

    // Nodes from A to B (both included) with elevations from EA to EB.
    // Visits (col, row, elevation) of each node as RasterLine draws it, A
    // first; std::range_error when a node does not fit 32 bits.
    template <typename Visit>
    static void WalkLine(std::int32_t ACol, std::int32_t ARow, std::int32_t BCol, std::int32_t BRow, double EA,
                         double EB, Visit&& visit);
    void RasterLine(std::int32_t ACol, std::int32_t ARow, std::int32_t BCol, std::int32_t BRow,
                    double EA, double EB, std::int32_t PointNo, bool Proposed, bool PFlag);
    // RasterLine that keeps the end nodes' point numbers and marks B as a segment end.
    void DrawSegment(std::int32_t ACol, std::int32_t ARow, double EA, std::int32_t BCol,
                     std::int32_t BRow, double EB, std::int32_t PointNo, bool Proposed);
    // Whether every node strictly between O and T is empty.
    bool LineOfSight(const TXYPoint& O, const TXYPoint& T, bool Proposed) const;
    // The nearest node that may carry elevation to O (ties: the last examined).
    TNearestNode FindNearestKnown(const TXYPoint& O, bool Proposed, bool AcceptAny) const;
    // The nearest node on the project boundary other than O (ties: the first
    // examined), with its existing elevation.
    TNearestNode FindNearestMarked(const TXYPoint& O) const;

protected:
    // Checked, inline: the wire frame and the line tests ask it for every node they pass.
    TViewGridPoint& NodeRef(std::int32_t Col, std::int32_t Row)
    {
        if (!fView || Col < 0 || Col > fNumCols || Row < 0 || Row > fNumRows) [[unlikely]]
            NodeRangeError(Col, Row);
        return NodeAt(Col, Row);
    }
    const TViewGridPoint& NodeRef(std::int32_t Col, std::int32_t Row) const
    {
        return const_cast<TQMVBaseGridArray*>(this)->NodeRef(Col, Row);
    }
    // Unchecked: the caller keeps to columns 0 .. NumCols and rows 0 .. NumRows.
    TViewGridPoint& NodeAt(std::int32_t Col, std::int32_t Row)
    {
        return fView[static_cast<std::size_t>(Row) +
                     static_cast<std::size_t>(Col) * static_cast<std::size_t>(fNumRows + 1)];
    }
    const TViewGridPoint& NodeAt(std::int32_t Col, std::int32_t Row) const
    {
        return const_cast<TQMVBaseGridArray*>(this)->NodeAt(Col, Row);
    }
    // Unchecked, as NodeAt: the node lies inside the calculation.
    bool NodeInBounds(std::int32_t Col, std::int32_t Row) const { return fInBounds[NodeIndex(Col, Row)] != 0; }
    void SetNodeInBounds(std::int32_t Col, std::int32_t Row, bool In) { fInBounds[NodeIndex(Col, Row)] = In; }
    bool NodeInBoundsAt(std::size_t Index) const { return fInBounds[Index] != 0; }
    // The in-bounds bytes of column Col, rows 0 .. NumRows.
    std::uint8_t* InBoundsColumn(std::int32_t Col) { return &fInBounds[NodeIndex(Col, 0)]; }
    std::size_t NodeIndex(std::int32_t Col, std::int32_t Row) const
    {
        return static_cast<std::size_t>(Row) + static_cast<std::size_t>(Col) * static_cast<std::size_t>(fNumRows + 1);
    }

    bool fProposedEmpty = false;
    bool fExistingEmpty = false;

    // Zeroed pages of their own, on huge pages where the system gives them:
    // a grid of 5001 x 5001 nodes takes no time to clear, and its first
    // touch costs hundreds of page faults, not hundreds of thousands.
    struct FreeNodes {
        FreeNodes() noexcept : bytes(0) {}
        explicit FreeNodes(std::size_t b) noexcept : bytes(b) {}
        std::size_t bytes; // 0: part of another block's mapping
        void operator()(void* p) const noexcept;
    };
    // Bytes becomes the length mapped (whole pages).
    static void* AllocateZeroed(std::size_t& bytes);
    // Room for a build's working memory at the end of the nodes' mapping,
    // asked for by AllocateViewArray: it shares the grid's last huge page
    // and takes huge pages of its own, where a block of its own would take
    // hundreds of small ones, each a costly first touch on a virtual machine.
    virtual std::size_t WorkingRoomWords() const { return 0; }
    // The room, 64-byte aligned, not emptied; none under the address
    // sanitizer (blocks of their own, so that an overrun is caught) or
    // without nodes.
    std::uint64_t* RoomWords() const { return fRoom; }
    std::size_t RoomWordCount() const { return fRoomWords; }
    // Gives the room's pages back to the system (they read as zeros after).
    void ReleaseRoom();

private:
    [[noreturn]] static void NodeRangeError(std::int32_t Col, std::int32_t Row);
    std::string fName;
    TQMVRealPoint fCalculationOffset;
    double fCADOriginY = 0.0;
    std::int32_t fNumCols = 0;
    std::int32_t fNumRows = 0;
    double fAdjFactor = 0.0;
    std::int32_t fUnits = 0;
    std::unique_ptr<TViewGridPoint[], FreeNodes> fView;
    std::unique_ptr<std::uint8_t[], FreeNodes> fInBounds; // laid out as the nodes
    std::uint64_t* fRoom = nullptr;
    std::size_t fRoomWords = 0;
    double fMinimumElevation = 0.0;
    double fMaximumElevation = 0.0;
    double fMaximumDelta = 0.0;
    double fGridFactor = 0.0;
    std::int32_t fMetric_Units = 0;
    bool fEquateOB = false;
    double fBoundaryPitch = 0.0;
    bool fMatchAtBoundary = false;
    bool fCADCoordinates = false;
    std::int32_t fCalcPerGrid = 0;
};

template <typename Visit>
void TQMVBaseGridArray::WalkLine(std::int32_t ACol, std::int32_t ARow, std::int32_t BCol, std::int32_t BRow,
                                 double EA, double EB, Visit&& visit)
{
    if (ACol == BCol && ARow == BRow) {
        visit(ACol, ARow, EA);
        return;
    }
    const std::int32_t dc = BCol - ACol;
    const std::int32_t dr = BRow - ARow;
    const bool alongCols = std::abs(dc) >= std::abs(dr);
    const std::int32_t steps = alongCols ? std::abs(dc) : std::abs(dr);
    const std::int32_t dir = (alongCols ? dc : dr) > 0 ? 1 : -1;
    const double otherStep = static_cast<double>(alongCols ? dr : dc) / steps;
    const double elevStep = (EB - EA) / steps;
    double elev = EA;
    std::int32_t main = alongCols ? ACol : ARow;
    if (otherStep == 0.0 || otherStep == 1.0 || otherStep == -1.0) {
        // Along a row, a column or a diagonal the other coordinate steps by
        // whole nodes, exactly: the rounding below would give it back as it is.
        const auto otherDir = static_cast<std::int32_t>(otherStep);
        std::int32_t o = alongCols ? ARow : ACol;
        for (std::int32_t i = 0; i <= steps; ++i) {
            if (alongCols)
                visit(main, o, elev);
            else
                visit(o, main, elev);
            main += dir;
            o += otherDir;
            elev += elevStep;
        }
        return;
    }
    double other = alongCols ? ARow : ACol;
    for (std::int32_t i = 0; i <= steps; ++i) {
        // Halves to even, as RoundToInt32; below 2^51 by adding and taking
        // away 1.5 * 2^52, which rounds the same without a library call.
        const double rounded = std::abs(other) < 2251799813685248.0 ? (other + 6755399441055744.0) - 6755399441055744.0
                                                                    : std::nearbyint(other);
        const std::int32_t o = rounded >= -2147483648.0 && rounded <= 2147483647.0
                                   ? static_cast<std::int32_t>(rounded)
                                   : RoundToInt32(other);
        if (alongCols)
            visit(main, o, elev);
        else
            visit(o, main, elev);
        main += dir;
        other += otherStep;
        elev += elevStep;
    }
}
