#pragma once

// The surface model: turns the traced objects of a project into an existing
// and a proposed surface on the grid.
//
//   model.Source = &source;           // the objects (QMVSurfaceSource.h)
//   model.OnInCalculation = ...;      // and the other owner's events
//   model.createViewGrid();           // known elevations, wire frame, fill,
//                                     // areas, boundary slopes, out of bounds
//
// Every walk of the source's tables is ended on every way out (cancel and
// failure included), so the owner's filter settings come back as they were.

#include "geometry/QMVGridArrayBase.h"
#include "geometry/QMVPolyOffset.h"
#include "geometry/QMVSurfaceSource.h"
#include "platform/core/Event.h"
#include "platform/core/IUserInterface.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

using TNotifyEvent = gv::Event<void*>;

class e_GridArrayException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TQMVGridArray : public TQMVBaseGridArray {
public:
    TQMVGridArray();
    ~TQMVGridArray() override;

    // The owner restricts the point table to the area the area walk is on, and lifts it.
    TNotifyEvent OnSetPIPFilter;
    TNotifyEvent OnResetPIPFilter;
    TNotifyEvent OnCalculateBackfill;
    TNotifyEvent OnCalculateVolumes;

    // Where the objects come from; required by createViewGrid.
    TQMVSurfaceSource* Source = nullptr;
    // Message boxes of the build; without one they are skipped (a question
    // is answered No).
    gv::IUserInterface* UserInterface = nullptr;

    std::int32_t CalcRes() const { return fCalcRes; }
    void setCalcRes(std::int32_t v) { fCalcRes = v; }
    // Whether the last build or phase stopped on the owner's Cancel.
    bool Cancelled() const { return fCancelled; }

    // The node a spot elevation stands on, judged by this grid's nodes inside.
    using TQMVBaseGridArray::SpotNode;
    bool SpotNode(const TQMVRealPoint& P, bool Proposed, TXYPoint& Node);

    // Empties both slots of every node of columns 0 .. NumCols and rows
    // 0 .. NumRows and asks OnInCalculation whether each lies inside.
    // Throws e_GridArrayException when OnInCalculation is not assigned.
    void InitializeArray();

    // Builds both surfaces; returns early and silently when the owner cancels.
    virtual void createViewGrid();
    // The wire frame of a surface (false existing, true proposed).
    virtual void ScanElevations(bool Proposed);
    // Fills empty nodes by interpolating between known nodes on opposite sides.
    void interpolation(bool Proposed);
    // Fills what is left by copying from neighbours, ring by ring.
    virtual void Final_Fill(bool Proposed);
    // The moving mean chosen by CalcRes, in place.
    void SmoothSurface(bool Proposed);

protected:
    // The candidates of a nearest-node search in a tree of boxes. A box
    // whose nodes all had one point number when the index was built keeps
    // it, so that a search passes the nodes of its own line at once (the
    // wire frame only ever turns them into wire frame).
    struct KnownIndex {
        struct Candidate {
            std::int32_t Col, Row, PointNo;
        };
        struct Box {
            std::int32_t Col0, Col1, Row0, Row1;
            std::int32_t PointNo;     // shared by every node in it, else pn_Mixed
            std::int32_t Begin, End;  // its candidates
            std::int32_t Low = -1, High = -1; // the two halves; -1 for a leaf
        };
        static constexpr std::int32_t pn_Mixed = std::numeric_limits<std::int32_t>::min();
        bool Built = false;
        bool UseRings = false; // too many candidates: the ring search is as quick
        // Count of them, in the grid's working room or in Own.
        Candidate* Nodes = nullptr;
        std::size_t Count = 0;
        std::vector<Candidate> Own;
        std::vector<Box> Boxes; // the root first
        // Every candidate counted, the ring search's included, and the point
        // number they all share (else pn_Mixed): a search from a line that
        // holds them all finds nothing.
        std::size_t Total = 0;
        std::int32_t SolePointNo = pn_Mixed;
        // Not built, but its candidates gathered by the other index's pass,
        // in Nodes (Count of them), some perhaps no longer candidates.
        bool Gathered = false;
        bool GatheredProposed = false; // of which surface
    };

    // The known elevations.
    void ScanContours();
    void ScanPointElevations();
    void ScanDesignLines();
    void ScanAreaCorners();
    // RasterLine drawn only where the line from A to B lies on the grid, at
    // the elevations it has there: an end off the grid neither draws a line
    // outside nor moves onto the grid's edge.
    void RasterLineOnGrid(const TXYPoint& A, const TXYPoint& B, double EA, double EB, std::int32_t PointNo,
                          bool Proposed, bool PFlag);
    // The wire frame's steps.
    void ConnectNode(const TXYPoint& O, std::int32_t n, bool Proposed);
    void ConnectPointElevations(bool Proposed);
    void ConnectContourVertices(bool Proposed);
    void ProcessBorders(bool Proposed);
    void ConnectBorderNode(const TXYPoint& B, bool Proposed);
    // The areas and the boundary.
    void ApplyAreaElevations(bool Proposed);
    void ProcessBoundarySlopes();
    void ProcessOutOfBounds(bool EquateOB);
    void FindMinMax();

    // A status line (no progress bar) and a progress line; true on Cancel,
    // which is remembered until the next build.
    bool Status(const std::string& text);
    bool Progress(const std::string& text, std::int32_t position, std::int32_t max);
    bool Caption(const std::string& text);

    TViewGridSlot& Slot(std::int32_t col, std::int32_t row, bool proposed)
    {
        return NodeAt(col, row).GridPoints[proposed ? 1 : 0];
    }
    // Whether the surface has any elevation and the node carries one.
    bool Known(std::int32_t col, std::int32_t row, bool proposed) const;

    // Per node of the real grid (Row + Col x NumRows): the nearest node on
    // the project boundary other than itself, by the same rules as
    // FindNearestMarked, as an entry of the list of boundary nodes. Two bytes
    // a node while the list is short, four otherwise.
    class TNearestMarked {
    public:
        TNearestMarked() = default;
        TNearestMarked(TNearestMarked&&) = default;
        TNearestMarked& operator=(TNearestMarked&&) = default;
        std::vector<TXYPoint> Marked; // the boundary nodes, column by column
        // Two bytes a node go in `room` (the grid's working room, kept
        // from other use while this lives) when its words are enough.
        void Resize(std::size_t nodes, std::uint64_t* room = nullptr, std::size_t roomWords = 0);
        void Set(std::size_t node, std::int32_t entry);
        std::int32_t Get(std::size_t node) const // -1 for none
        {
            if (fSmall)
                return fSmall[node] == 0xFFFF ? -1 : fSmall[node];
            return fLarge[node];
        }

    private:
        std::uint16_t* fSmall = nullptr; // in the room or in fOwnSmall
        std::vector<std::uint16_t> fOwnSmall;
        std::vector<std::int32_t> fLarge;
    };
    // Its table may lie in the working room: used up before the scratch is taken again.
    TNearestMarked NearestMarkedNodes() const;

    // FindNearestKnown from a bucket index of its candidates: with
    // accept-any every known node, else the nodes carrying a vertex or spot
    // flag. The index is built on first use (the pass for the one without
    // accept-any counts the other's candidates) and kept until
    // ForgetIndexes; nodes must not become candidates of either meanwhile
    // (the wire frame makes none).
    TNearestNode NearestKnownIndexed(const TXYPoint& O, bool Proposed, bool AcceptAny);
    void ForgetIndexes() { fIndex[0] = fIndex[1] = KnownIndex{}; }
    static std::int32_t BuildBoxes(KnownIndex& idx, std::int32_t begin, std::int32_t end);
    void BuildIndex(bool Proposed, bool AcceptAny);

    // A message box through UserInterface; None without one.
    gv::MsgButton ShowBox(gv::MsgIcon icon, const std::string& title, const std::string& text,
                          gv::MsgButtons buttons);

private:
    struct AreaWork;
    void DrawWireSegment(std::int32_t ACol, std::int32_t ARow, double EA, std::int32_t BCol,
                         std::int32_t BRow, double EB, std::int32_t PointNo, bool Proposed);
    void ClearSegmentEnds(bool Proposed);
    void InterpolateNode(std::int32_t col, std::int32_t row, bool Proposed, std::int32_t pass);
    std::uint8_t RayCode(const TViewGridPoint& n, bool inBounds, bool Proposed) const;
    void ApplyArea(TAreaRecord& rec, bool Proposed);
    void AreaOutline(AreaWork& w, const std::vector<TAreaVertex>& vertices);
    void AreaInteriorPoints(AreaWork& w);
    void AreaChords(AreaWork& w);
    void AreaScanFill(AreaWork& w);
    void AreaAdjustment(AreaWork& w);
    bool LineInsidePolygon(AreaWork& w, const TXYPoint& A, const TXYPoint& B);
    void ConnectAreaNodes(AreaWork& w, const TXYPoint& P, const TXYPoint& Q);
    void AreaLine(AreaWork& w, const TXYPoint& A, const TXYPoint& B, double EA, double EB,
                  std::int32_t PointNo);
    void ClearPFlags(bool Proposed);
    // scale: site units per node step.
    void SlopeNode(std::int32_t c, std::int32_t r, const TNearestMarked& nearest, double scale);

    std::int32_t fCalcRes = 0;
    bool fCancelled = false;
    // Nodes given the segment-end flag since the last clear, per surface;
    // tracked only inside a wire frame once the first clear swept the grid.
    bool fTrackSegmentEnds[2] = {false, false};
    std::vector<std::size_t> fSegmentEnds[2];
    // The nodes that may carry an area mark, per surface.
    TNodeRange fPFlagBox[2];
    // Working memory of the steps of a build, touched by the first step that
    // needs it and taken again by the steps after: on a virtual machine a
    // fresh page costs more to touch than the step's work on it.
    class TScratch {
    public:
        // n words until Release, not emptied; one block a step takes at a
        // time. In the grid's working room when it is large enough.
        std::uint64_t* Take(std::size_t n, std::uint64_t* room, std::size_t roomWords);
        // The step is done with its words.
        void Release() { fTaken = false; }
        // True when the words were the grid's room, which the caller gives back.
        bool Free();
        bool Taken() const { return fTaken; }

    private:
        // On huge pages when large enough (fewer faults, and the rays' random
        // reads miss the address cache less).
        std::unique_ptr<std::uint64_t[], FreeNodes> fWords;
        std::size_t fCount = 0;
        bool fTaken = false;
        bool fInRoom = false;
    };
    TScratch fScratch;
    // An index kept so far would have its candidates overwritten.
    std::uint64_t* TakeScratch(std::size_t n)
    {
        ForgetIndexes();
        return fScratch.Take(n, RoomWords(), RoomWordCount());
    }
    // Where an index's candidates go in the working room: the one without
    // accept-any first, room for `most` + 1 each. Null when there is no room
    // or the scratch holds it.
    KnownIndex::Candidate* IndexRoom(bool AcceptAny, std::size_t most);
    void FreeScratch();
    std::size_t WorkingRoomWords() const override;
    // The interpolation's working words: its ray stops, the nodes to fill,
    // and a byte a node of ray codes.
    static std::size_t InterpolationWords(std::int32_t numCols, std::int32_t numRows);
    // Whether the scratch memory is kept from step to step (a whole build).
    bool fKeepScratch = false;
    // While interpolating: one byte per node of what a ray needs to know
    // (known, interpolated, in bounds), laid out as the nodes are.
    std::uint8_t* fRayCodes = nullptr;
    // The nodes that stop a ray, a bit a node, line by line in each ray direction.
    class TRayStops;
    std::unique_ptr<TRayStops> fRayStops;
    KnownIndex fIndex[2]; // without and with accept-any
    std::vector<std::int32_t> fSearchStack; // NearestKnownIndexed's
};
