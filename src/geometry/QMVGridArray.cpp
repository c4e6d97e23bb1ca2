#include "geometry/QMVGridArray.h"

#include "geometry/QMVPolyLines.h"

#include "platform/core/Abort.h"
#include "platform/core/Parallel.h"
#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>

namespace {

std::size_t SlotIndex(bool proposed) { return proposed ? 1 : 0; }

double NodeDistance(std::int32_t c0, std::int32_t r0, std::int32_t c1, std::int32_t r1)
{
    const double dc = static_cast<double>(c1) - c0;
    const double dr = static_cast<double>(r1) - r0;
    return std::sqrt(dc * dc + dr * dr);
}

// The straight grid line from A to B: stepped along columns when
// |drow| < |dcol|, else along rows; the other coordinate is rounded to the
// nearest node, halves to even.
struct GridLine {
    TXYPoint A;
    bool AlongCols = false;
    std::int64_t Steps = 0; // nodes far off the grid on both sides need more than 32 bits
    std::int32_t Dir = 1;
    double OtherStep = 0;

    GridLine(const TXYPoint& a, const TXYPoint& b) : A(a)
    {
        const std::int64_t dc = static_cast<std::int64_t>(b.X) - a.X;
        const std::int64_t dr = static_cast<std::int64_t>(b.Y) - a.Y;
        AlongCols = std::abs(dr) < std::abs(dc);
        Steps = AlongCols ? std::abs(dc) : std::abs(dr);
        Dir = (AlongCols ? dc : dr) >= 0 ? 1 : -1;
        OtherStep = Steps == 0 ? 0.0 : static_cast<double>(AlongCols ? dr : dc) / static_cast<double>(Steps);
    }
    TXYPoint At(std::int64_t k) const
    {
        const double other = static_cast<double>(k) * OtherStep;
        if (AlongCols)
            return TXYPoint{static_cast<std::int32_t>(A.X + k * Dir), RoundToInt32(A.Y + other)};
        return TXYPoint{RoundToInt32(A.X + other), static_cast<std::int32_t>(A.Y + k * Dir)};
    }
    // The steps from `from` to `to` whose node lies in columns 0 .. cols - 1
    // and rows 0 .. rows - 1 along the line's main axis; empty when none.
    void StepsOnGrid(std::int32_t cols, std::int32_t rows, std::int64_t& from, std::int64_t& to) const
    {
        const std::int64_t start = AlongCols ? A.X : A.Y;
        const std::int64_t last = (AlongCols ? cols : rows) - 1;
        // start + k * Dir within 0 .. last
        const std::int64_t lo = Dir > 0 ? -start : start - last;
        const std::int64_t hi = Dir > 0 ? last - start : start;
        from = std::max<std::int64_t>(from, lo);
        to = std::min<std::int64_t>(to, hi);
    }
};

// Grows box to hold the nodes A and B.
void GrowBox(TNodeRange& box, const TXYPoint& A, const TXYPoint& B)
{
    if (box.empty()) {
        box = TNodeRange{std::min(A.X, B.X), std::max(A.X, B.X), std::min(A.Y, B.Y), std::max(A.Y, B.Y)};
    } else {
        box.Col0 = std::min({box.Col0, A.X, B.X});
        box.Col1 = std::max({box.Col1, A.X, B.X});
        box.Row0 = std::min({box.Row0, A.Y, B.Y});
        box.Row1 = std::max({box.Row1, A.Y, B.Y});
    }
}

std::string SmoothingText(std::int32_t phase, bool proposed)
{
    return "Smoothing (phase " + std::to_string(phase) + ") " + TQMVBaseGridArray::SurfaceName(proposed) +
           " elevations - ";
}

} // namespace

struct TQMVGridArray::AreaWork {
    TAreaRecord* Rec = nullptr;
    bool S = false;
    std::int32_t N = 0;
    double D = 0;
    TQMVPolyOffset Poly;
    TNodeRange Box;
    // Inside answers of the box's integer nodes, built on first use.
    std::vector<std::uint8_t> Mask;
    bool MaskBuilt = false;
    // Nodes of the interior spot elevations, which chords must leave alone.
    std::vector<TXYPoint> SpotNodes;
    // Inside answers along whole rows and columns, built on first use
    // (none for a ring that holds nothing).
    std::unique_ptr<TPolyLineIndex> Lines;
    bool LinesBuilt = false;

    TPolyLineIndex* LineIndex()
    {
        if (!LinesBuilt) {
            LinesBuilt = true;
            const auto ring = Poly.TestedRing();
            if (ring.size() >= 3)
                Lines = std::make_unique<TPolyLineIndex>(ring);
        }
        return Lines.get();
    }

    void BuildMask()
    {
        MaskBuilt = true;
        if (Box.empty())
            return;
        const std::size_t w = static_cast<std::size_t>(Box.Col1 - Box.Col0 + 1);
        Mask.assign(w * static_cast<std::size_t>(Box.Row1 - Box.Row0 + 1), 0);
        for (std::int32_t r = Box.Row0; r <= Box.Row1; ++r)
            Poly.PointInPolyRow(r, Box.Col0, Box.Col1, Mask.data() + (r - Box.Row0) * w);
    }
    bool Inside(std::int32_t c, std::int32_t r)
    {
        if (c >= Box.Col0 && c <= Box.Col1 && r >= Box.Row0 && r <= Box.Row1) {
            if (!MaskBuilt)
                BuildMask();
            const std::size_t w = static_cast<std::size_t>(Box.Col1 - Box.Col0 + 1);
            return Mask[static_cast<std::size_t>(r - Box.Row0) * w + (c - Box.Col0)] != 0;
        }
        return Poly.PointInPolyReal(TQMVRealPoint{static_cast<double>(c), static_cast<double>(r)});
    }
};


void TQMVGridArray::InitializeArray()
{
    // Without the owner's answer every node would silently count as inside.
    if (!OnInCalculation)
        throw e_GridArrayException("TQMVGridArray - OnInCalculation not assigned.");
    (void)NodeRef(NumCols(), NumRows()); // range error when the nodes are missing
    // Emptying the nodes is most of the first touch of their pages: on
    // several threads when each has 16 MB of it (fewer threads wait less
    // for the processor on a busy machine).
    TViewGridPoint* nodes = &NodeAt(0, 0);
    const std::size_t count = static_cast<std::size_t>(NumCols() + 1) * static_cast<std::size_t>(NumRows() + 1);
    gv::ForEachPiece(count, std::size_t{1} << 19, [nodes](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            for (TViewGridSlot& s : nodes[i].GridPoints)
                s = TViewGridSlot{0.0, pn_None, 0, false};
    });
    // One handler answers the whole pass (millions of nodes), a column a
    // call where the owner can.
    const auto inCalculation = OnInCalculation.handler();
    const auto inColumn = OnInCalculationColumn.handler();
    for (std::int32_t col = 0; col <= NumCols(); ++col) {
        // A large grid takes long here: let the busy dialog paint and take
        // Cancel, which the caller sees once every node is reset.
        if (col % 64 == 0 && !fCancelled)
            Progress(std::string(), col, NumCols());
        if (inColumn) {
            inColumn(col, NumRows(), InBoundsColumn(col), this);
            continue;
        }
        for (std::int32_t row = 0; row <= NumRows(); ++row) {
            bool isOut = false;
            inCalculation(TXYPoint{col, row}, isOut, this);
            SetNodeInBounds(col, row, !isOut);
        }
    }
}

bool TQMVGridArray::Status(const std::string& text)
{
    if (StatusMessage(text, 0, false, 100))
        fCancelled = true;
    return fCancelled;
}

bool TQMVGridArray::Progress(const std::string& text, std::int32_t position, std::int32_t max)
{
    if (StatusMessage(text, position, true, max))
        fCancelled = true;
    return fCancelled;
}

bool TQMVGridArray::Caption(const std::string& text)
{
    if (CaptionMessage(text))
        fCancelled = true;
    return fCancelled;
}

bool TQMVGridArray::Known(std::int32_t col, std::int32_t row, bool proposed) const
{
    if (proposed ? fProposedEmpty : fExistingEmpty)
        return false;
    return NodeAt(col, row).GridPoints[SlotIndex(proposed)].PointNo != pn_None;
}

gv::MsgButton TQMVGridArray::ShowBox(gv::MsgIcon icon, const std::string& title,
                                     const std::string& text, gv::MsgButtons buttons)
{
    if (!UserInterface)
        return gv::MsgButton::None;
    return gv::showMessage(*UserInterface, icon, title, text, buttons);
}

std::uint64_t* TQMVGridArray::TScratch::Take(std::size_t n, std::uint64_t* room, std::size_t roomWords)
{
    if (fTaken)
        throw std::logic_error("TQMVGridArray - scratch memory taken twice.");
#ifndef __SANITIZE_ADDRESS__
    if (fCount < n)
#endif
    {
        // Under the address sanitizer a block of the step's own size, so that
        // an overrun is still caught (the grid has no room there).
        Free();
        if (room && n <= roomWords) {
            fWords = std::unique_ptr<std::uint64_t[], FreeNodes>(room, FreeNodes{0});
            fCount = roomWords;
            fInRoom = true;
        } else {
            std::size_t bytes = std::max<std::size_t>(n, 1) * sizeof(std::uint64_t);
            fWords = std::unique_ptr<std::uint64_t[], FreeNodes>(static_cast<std::uint64_t*>(AllocateZeroed(bytes)),
                                                                 FreeNodes{bytes});
            fCount = n;
        }
    }
    fTaken = true;
    return fWords.get();
}

bool TQMVGridArray::TScratch::Free()
{
    const bool inRoom = fInRoom;
    fTaken = false;
    fInRoom = false;
    fWords.reset();
    fCount = 0;
    return inRoom;
}

void TQMVGridArray::FreeScratch()
{
    // The indexes may have used the room too.
    fScratch.Free();
    ReleaseRoom();
}

// ---------------------------------------------------------------------------
// The pipeline

void TQMVGridArray::createViewGrid()
{
    if (GridFactor() == 0)
        throw e_GridArrayException("Grid factor is 0. Unable to calclulate.");
    if (!Source)
        throw e_GridArrayException("TQMVGridArray - no source of objects assigned.");
    if (!Allocated())
        AllocateViewArray();
    fProposedEmpty = true;
    fExistingEmpty = true;
    setMinimumElevation(1e37);
    setMaximumElevation(-1e37);
    setMaximumDelta(0);
    fCancelled = false;
    fKeepScratch = true;
    gv::ScopeGuard freeScratch([this] {
        fKeepScratch = false;
        FreeScratch();
    });
    InitializeArray();
    if (fCancelled)
        return;
    // Every node was just emptied, and no step before a surface's wire
    // frame marks a segment end on it: its first clear need not sweep the
    // grid. The wire frame stops the tracking when it ends.
    for (std::size_t k = 0; k < 2; ++k) {
        fTrackSegmentEnds[k] = true;
        fSegmentEnds[k].clear();
    }

    if (Caption("Loading Elevations") || Status("Scanning contour lines"))
        return;
    ScanContours();
    if (Status("Scanning point elevations"))
        return;
    ScanPointElevations();
    if (Status("Scanning design lines"))
        return;
    ScanDesignLines();
    if (Status("Scanning area corner elevations"))
        return;
    ScanAreaCorners();

    if (Caption("Creating Existing Wire Frame"))
        return;
    ScanElevations(false);
    if (fCancelled || Caption("Creating Existing Surface"))
        return;
    interpolation(false);
    if (fCancelled)
        return;
    Final_Fill(false);
    if (fCancelled)
        return;
    SmoothSurface(false);
    if (fCancelled || Caption("Processing Existing Area Elevations"))
        return;
    ApplyAreaElevations(false);

    if (fCancelled || Caption("Creating Proposed Wire Frame"))
        return;
    ScanElevations(true);
    if (fCancelled || Caption("Creating Proposed Surface"))
        return;
    interpolation(true);
    if (fCancelled)
        return;
    Final_Fill(true);
    // Its last step is done: the steps after need the room for their own.
    FreeScratch();
    if (fCancelled)
        return;
    if (MatchAtBoundary()) {
        if (Caption("Processing Boundary Slopes"))
            return;
        ProcessBoundarySlopes();
        if (fCancelled)
            return;
    }
    SmoothSurface(true);
    if (fCancelled || Caption("Calculating Area Volumes"))
        return;
    OnCalculateVolumes(this);
    if (Caption("Calculating Backfill"))
        return;
    OnCalculateBackfill(this);
    if (Caption("Processing Proposed Area Elevations"))
        return;
    ApplyAreaElevations(true);
    if (fCancelled || Caption("Processing Out of Bounds"))
        return;
    ProcessOutOfBounds(EquateOB());
    if (fCancelled || Caption("Determining Min and Max Elevations"))
        return;
    FindMinMax();
}

// ---------------------------------------------------------------------------
// Known elevations

void TQMVGridArray::ScanContours()
{
    TSurfaceWalkGuard walk(*Source, TSurfaceTable::Contours, TSurfaceView::All);
    Source->Walk(TSurfaceTable::Contours, [&](const TSurfaceObject& o) {
        const double elev = o.Elevations.empty() ? 0.0 : o.Elevations[0];
        TXYPoint last{-1, -1};
        for (const TQMVRealPoint& p : o.Points) {
            std::int32_t c, r;
            XYtoColRow(p.X, p.Y, c, r);
            if ((c == last.X && r == last.Y) || c < 0 || r < 0)
                continue;
            c = std::min(c, NumCols() - 1);
            r = std::min(r, NumRows() - 1);
            setPoint(c, r, o.Object_No, fb_ContourVertex, elev, o.Proposed, false);
            const bool neighbour = std::abs(c - last.X) <= 1 && std::abs(r - last.Y) <= 1;
            if (!neighbour && last.Y != -1)
                RasterLine(last.X, last.Y, c, r, elev, elev, o.Object_No, o.Proposed, false);
            last = TXYPoint{c, r};
        }
        return true;
    });
}

void TQMVGridArray::ScanPointElevations()
{
    TSurfaceWalkGuard walk(*Source, TSurfaceTable::Points, TSurfaceView::All);
    Source->Walk(TSurfaceTable::Points, [&](const TSurfaceObject& o) {
        if (o.Points.empty())
            return true;
        std::int32_t c, r;
        XYtoColRow(o.Points[0].X, o.Points[0].Y, c, r);
        if (InGrid(c, r))
            setPoint(c, r, pn_PointElevation, fb_PointElevation,
                     o.Elevations.empty() ? 0.0 : o.Elevations[0], o.Proposed, false);
        return true;
    });
}

void TQMVGridArray::ScanDesignLines()
{
    TSurfaceWalkGuard walk(*Source, TSurfaceTable::DesignLines, TSurfaceView::All);
    Source->Walk(TSurfaceTable::DesignLines, [&](const TSurfaceObject& o) {
        bool first = true;
        TXYPoint last{-1, -1};
        double lastElev = 0;
        for (std::size_t i = 0; i < o.Points.size(); ++i) {
            std::int32_t c, r;
            XYtoColRow(o.Points[i].X, o.Points[i].Y, c, r);
            if (c < 0 || r < 0 || (!first && c == last.X && r == last.Y))
                continue;
            c = std::min(c, NumCols() - 1);
            r = std::min(r, NumRows() - 1);
            const double elev = i < o.Elevations.size() ? o.Elevations[i] : 0.0;
            setPoint(c, r, o.Object_No, fb_DesignLineVertex, elev, o.Proposed, false);
            if (!first)
                RasterLine(last.X, last.Y, c, r, lastElev, elev, pn_DesignLine, o.Proposed, false);
            last = TXYPoint{c, r};
            lastElev = elev;
            first = false;
        }
        return true;
    });
}

void TQMVGridArray::ScanAreaCorners()
{
    if (!OnSetPIPFilter)
        throw e_GridArrayException("TQMVGridArray - OnSetPIPFilter not assigned.");
    if (!OnResetPIPFilter)
        throw e_GridArrayException("TQMVGridArray - OnResetPIPFilter not assigned.");
    TSurfaceWalkGuard walk(*Source, TSurfaceTable::Areas, TSurfaceView::All);
    Source->Walk(TSurfaceTable::Areas, [&](const TSurfaceObject& o) {
        if (!o.Area || o.Area->Type != at_Surface)
            return true;
        const TAreaRecord& a = *o.Area;
        if (a.Poly_No < 0 || a.Poly_No > kMaxAreaNumber)
            throw e_GridArrayException("Area " + std::to_string(a.Poly_No) + " has a number above " +
                                       std::to_string(kMaxAreaNumber) + ". Unable to calculate.");
        const auto& outline = a.UseOffsetOutline() ? a.OffsetCorners : a.Corners;
        const std::size_t n = outline.size();
        for (std::size_t i = 0; i < n; ++i) {
            const TAreaVertex& p = outline[i];
            const TAreaVertex& q = outline[(i + 1) % n];
            std::int32_t c0, r0, c1, r1;
            XYtoColRow(p.X, p.Y, c0, r0);
            XYtoColRow(q.X, q.Y, c1, r1);
            if (InGrid(c0, r0) && InGrid(c1, r1))
                RasterLine(c0, r0, c1, r1, p.Elevation, q.Elevation, a.Poly_No + pn_AreaEdgeBase,
                           a.Proposed, false);
        }
        return true;
    });
    OnResetPIPFilter(this);
}

// ---------------------------------------------------------------------------
// Wire frame

void TQMVGridArray::DrawWireSegment(std::int32_t ACol, std::int32_t ARow, double EA, std::int32_t BCol,
                                    std::int32_t BRow, double EB, std::int32_t PointNo, bool Proposed)
{
    DrawSegment(ACol, ARow, EA, BCol, BRow, EB, PointNo, Proposed);
    const std::size_t s = SlotIndex(Proposed);
    if (fTrackSegmentEnds[s] && InGrid(BCol, BRow))
        fSegmentEnds[s].push_back(static_cast<std::size_t>(BRow) +
                                  static_cast<std::size_t>(BCol) * (NumRows() + 1));
}

// The first clear of a wire frame sweeps the grid; after it only the nodes
// flagged since are visited.
void TQMVGridArray::ClearSegmentEnds(bool Proposed)
{
    const std::size_t s = SlotIndex(Proposed);
    TViewGridPoint* nodes = &NodeAt(0, 0);
    if (!fTrackSegmentEnds[s]) {
        const std::size_t count =
            static_cast<std::size_t>(NumCols() + 1) * static_cast<std::size_t>(NumRows() + 1);
        for (std::size_t i = 0; i < count; ++i)
            nodes[i].GridPoints[s].FlagBits &= ~fb_SegmentEnd;
        fTrackSegmentEnds[s] = true;
    } else {
        for (std::size_t i : fSegmentEnds[s])
            nodes[i].GridPoints[s].FlagBits &= ~fb_SegmentEnd;
    }
    fSegmentEnds[s].clear();
}

namespace {

// Where the ring search with corners visited twice last examines the node
// at offset (dx, dy): its ring, then its place on the ring (top row left to
// right, right column down, bottom row right to left, left column up).
std::int64_t LastVisit(std::int32_t dx, std::int32_t dy)
{
    const std::int64_t r = std::max(std::abs(dx), std::abs(dy));
    std::int64_t pos;
    if (dx == -r)
        pos = 6 * r + 3 + (r - dy);
    else if (dy == r)
        pos = 4 * r + 2 + (r - dx);
    else if (dx == r)
        pos = 2 * r + 1 + (dy + r);
    else
        pos = dx + r;
    return r * (8 * r + 4) + pos;
}

} // namespace

namespace {
// The most candidates an index collects.
std::size_t MostCandidates(std::int32_t numCols, std::int32_t numRows)
{
    // Past one candidate in eight nodes the rings find one within a step or two.
    return static_cast<std::size_t>(numCols) * static_cast<std::size_t>(numRows) / 8;
}
} // namespace

namespace {
// Wide leaves: a candidate that cannot win costs a subtraction, while
// every level more costs a pass over the candidates to build.
constexpr std::int32_t Leaf = 64;

// The boxes BuildBoxes makes for n candidates, so that their room is taken
// once instead of grown (each growth copies them to fresh pages).
std::size_t BoxCount(std::int32_t n) { return n > Leaf ? 1 + BoxCount(n / 2) + BoxCount(n - n / 2) : 1; }
} // namespace

std::int32_t TQMVGridArray::BuildBoxes(KnownIndex& idx, std::int32_t begin, std::int32_t end)
{
    const auto at = static_cast<std::int32_t>(idx.Boxes.size());
    idx.Boxes.push_back({});
    KnownIndex::Box box{};
    const KnownIndex::Candidate& f = idx.Nodes[static_cast<std::size_t>(begin)];
    box.Col0 = box.Col1 = f.Col;
    box.Row0 = box.Row1 = f.Row;
    box.PointNo = f.PointNo;
    for (std::int32_t i = begin + 1; i < end; ++i) {
        const KnownIndex::Candidate& n = idx.Nodes[static_cast<std::size_t>(i)];
        box.Col0 = std::min(box.Col0, n.Col);
        box.Col1 = std::max(box.Col1, n.Col);
        box.Row0 = std::min(box.Row0, n.Row);
        box.Row1 = std::max(box.Row1, n.Row);
        if (n.PointNo != box.PointNo)
            box.PointNo = KnownIndex::pn_Mixed;
    }
    box.Begin = begin;
    box.End = end;
    if (end - begin > Leaf) {
        const bool byCol = box.Col1 - box.Col0 >= box.Row1 - box.Row0;
        const std::int32_t mid = begin + (end - begin) / 2;
        std::nth_element(idx.Nodes + begin, idx.Nodes + mid, idx.Nodes + end,
                         [byCol](const KnownIndex::Candidate& x, const KnownIndex::Candidate& y) {
                             return byCol ? x.Col < y.Col : x.Row < y.Row;
                         });
        box.Low = BuildBoxes(idx, begin, mid);
        box.High = BuildBoxes(idx, mid, end);
    }
    idx.Boxes[static_cast<std::size_t>(at)] = box;
    return at;
}

namespace {
constexpr std::int32_t kCarrying = fb_PointElevation | fb_ContourVertex | fb_DesignLineVertex;

bool IndexCandidate(const TViewGridSlot& slot, bool acceptAny)
{
    return acceptAny ? slot.PointNo != pn_None && slot.PointNo != pn_WireFrame : (slot.FlagBits & kCarrying) != 0;
}
} // namespace

void TQMVGridArray::BuildIndex(bool Proposed, bool AcceptAny)
{
    const std::size_t s = SlotIndex(Proposed);
    KnownIndex& idx = fIndex[AcceptAny ? 1 : 0];
    const std::size_t most = MostCandidates(NumCols(), NumRows());
    // The pass for the index without accept-any counts the other's
    // candidates too, and gathers them while they are few enough for the
    // tree: known nodes are often too many, and are then never kept. The
    // wire frame makes no candidate of either index and only turns some
    // into wire frame, so the other's build later sifts what was gathered
    // instead of passing over the grid again.
    KnownIndex& any = fIndex[1];
    const bool countAny = !AcceptAny && !any.Built;
    std::size_t anyTotal = 0;
    std::int32_t anySole = KnownIndex::pn_Mixed;
    bool anyMixed = false;
    KnownIndex::Candidate* anyRoom = countAny ? IndexRoom(true, most) : nullptr;
    std::vector<KnownIndex::Candidate> anyOwn;
    // What this index's own build takes over from such a pass.
    const bool gathered = idx.Gathered && idx.GatheredProposed == Proposed;
    KnownIndex::Candidate* const gatheredNodes = idx.Nodes;
    const std::size_t gatheredCount = idx.Count;
    std::vector<KnownIndex::Candidate> gatheredOwn = std::move(idx.Own);
    idx = KnownIndex{};
    idx.Built = true;
    // In the working room, written in place without growing; else in a
    // vector of its own. Sifted candidates stay where they were gathered.
    KnownIndex::Candidate* room = IndexRoom(AcceptAny, most);
    if (gathered) {
        room = gatheredOwn.empty() ? gatheredNodes : nullptr;
        idx.Own = std::move(gatheredOwn);
    }
    bool mixed = false;
    auto take = [&](std::int32_t c, std::int32_t r, const TViewGridSlot& slot) {
        if (idx.Total++ == 0)
            idx.SolePointNo = slot.PointNo;
        else
            mixed = mixed || slot.PointNo != idx.SolePointNo;
        if (idx.UseRings)
            return;
        if (room)
            room[idx.Count] = {c, r, slot.PointNo};
        else if (gathered)
            idx.Own[idx.Count] = {c, r, slot.PointNo};
        else
            idx.Own.push_back({c, r, slot.PointNo});
        if (++idx.Count > most) {
            idx.UseRings = true;
            idx.Count = 0;
            std::vector<KnownIndex::Candidate>().swap(idx.Own);
        }
    };
    if (gathered) {
        // In the order of the pass, so the same candidates in the same order.
        const KnownIndex::Candidate* from = room ? room : idx.Own.data();
        for (std::size_t i = 0; i < gatheredCount; ++i) {
            const KnownIndex::Candidate k = from[i];
            const TViewGridSlot& slot = NodeAt(k.Col, k.Row).GridPoints[s];
            if (IndexCandidate(slot, AcceptAny))
                take(k.Col, k.Row, slot);
        }
        if (!room)
            idx.Own.resize(idx.Count);
    } else {
        for (std::int32_t c = 0; c < NumCols(); ++c)
            for (std::int32_t r = 0; r < NumRows(); ++r) {
                const TViewGridSlot& slot = NodeAt(c, r).GridPoints[s];
                if (countAny && IndexCandidate(slot, true)) {
                    if (anyTotal++ == 0)
                        anySole = slot.PointNo;
                    else
                        anyMixed = anyMixed || slot.PointNo != anySole;
                    if (anyTotal <= most) {
                        if (anyRoom)
                            anyRoom[anyTotal - 1] = {c, r, slot.PointNo};
                        else
                            anyOwn.push_back({c, r, slot.PointNo});
                    }
                }
                if (IndexCandidate(slot, AcceptAny))
                    take(c, r, slot);
            }
    }
    if (mixed)
        idx.SolePointNo = KnownIndex::pn_Mixed;
    if (!idx.UseRings) {
        idx.Nodes = room ? room : idx.Own.data();
        if (idx.Count > 0) {
            idx.Boxes.reserve(BoxCount(static_cast<std::int32_t>(idx.Count)));
            BuildBoxes(idx, 0, static_cast<std::int32_t>(idx.Count));
        }
    }
    if (countAny) {
        any = KnownIndex{};
        if (anyTotal > most) {
            any.Built = true;
            any.UseRings = true;
            any.Total = anyTotal;
            any.SolePointNo = anyMixed ? KnownIndex::pn_Mixed : anySole;
        } else {
            any.Gathered = true;
            any.GatheredProposed = Proposed;
            any.Count = anyTotal;
            any.Own = std::move(anyOwn);
            any.Nodes = anyRoom ? anyRoom : any.Own.data();
        }
    }
}

TNearestNode TQMVGridArray::NearestKnownIndexed(const TXYPoint& O, bool Proposed, bool AcceptAny)
{
    const std::size_t s = SlotIndex(Proposed);
    KnownIndex& idx = fIndex[AcceptAny ? 1 : 0];
    auto candidate = [&](const TViewGridSlot& slot) { return IndexCandidate(slot, AcceptAny); };
    if (!idx.Built)
        BuildIndex(Proposed, AcceptAny);
    TNearestNode best;
    const TViewGridSlot* ownSlot = InGrid(O.X, O.Y) ? &NodeAt(O.X, O.Y).GridPoints[s] : nullptr;
    const std::int32_t own = ownSlot ? ownSlot->PointNo : pn_None;
    const std::int32_t lineNo = own == pn_PointElevation ? pn_None : own;
    // Nothing but the searching node and its own line: every search would
    // pass every candidate (a contour crossing the site many times) to find
    // none. Candidates only ever leave, so the counts never fall short.
    bool others = idx.Total > 0;
    if (lineNo != pn_None)
        others = others && idx.SolePointNo != lineNo;
    else if (ownSlot && own != pn_None && candidate(*ownSlot))
        others = idx.Total > 1; // besides a spot's own node
    if (!others)
        return best;
    if (idx.UseRings || !ownSlot)
        return FindNearestKnown(O, Proposed, AcceptAny);
    if (idx.Boxes.empty())
        return best;
    std::int64_t bestD2 = 0, bestKey = 0;
    auto look = [&](const KnownIndex::Candidate& k) {
        const std::int32_t c = k.Col, r = k.Row;
        if (c == O.X && r == O.Y)
            return;
        // A node that could not win is passed before its memory is read: one
        // farther than the best, or of the searching node's own line (the
        // wire frame only ever turns a candidate into wire frame).
        if (lineNo != pn_None && k.PointNo == lineNo)
            return;
        const std::int32_t dx = c - O.X, dy = r - O.Y;
        const std::int64_t d2 = static_cast<std::int64_t>(dx) * dx + static_cast<std::int64_t>(dy) * dy;
        if (best.Found() && d2 > bestD2)
            return;
        const TViewGridPoint& n = NodeAt(c, r);
        const TViewGridSlot& slot = n.GridPoints[s];
        if (Proposed && !NodeInBounds(c, r))
            return;
        if (!AcceptAny && (slot.FlagBits & fb_SegmentEnd) != 0)
            return;
        if (slot.PointNo == pn_None || slot.PointNo == pn_WireFrame || slot.PointNo == lineNo)
            return;
        // Of equally near nodes the one the search examines last wins.
        const std::int64_t key = LastVisit(dx, dy);
        if (!best.Found() || d2 < bestD2 || (d2 == bestD2 && key > bestKey)) {
            best.Node = TXYPoint{c, r};
            best.Elevation = slot.Elevation;
            bestD2 = d2;
            bestKey = key;
        }
    };
    auto boxD2 = [&](const KnownIndex::Box& b) {
        const std::int64_t dx = O.X < b.Col0 ? b.Col0 - O.X : (O.X > b.Col1 ? O.X - b.Col1 : 0);
        const std::int64_t dy = O.Y < b.Row0 ? b.Row0 - O.Y : (O.Y > b.Row1 ? O.Y - b.Row1 : 0);
        return dx * dx + dy * dy;
    };
    // Nearer boxes first; a box farther than the best so far, or holding
    // only the searching node's own line, is passed.
    // The boxes still to look in, kept from search to search (a wire frame
    // makes tens of thousands).
    std::vector<std::int32_t>& stack = fSearchStack;
    stack.assign(1, 0);
    while (!stack.empty()) {
        const KnownIndex::Box& b = idx.Boxes[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        if (lineNo != pn_None && b.PointNo == lineNo)
            continue;
        if (best.Found() && boxD2(b) > bestD2)
            continue;
        if (b.Low < 0) {
            for (std::int32_t i = b.Begin; i < b.End; ++i)
                look(idx.Nodes[static_cast<std::size_t>(i)]);
            continue;
        }
        const KnownIndex::Box& lo = idx.Boxes[static_cast<std::size_t>(b.Low)];
        const KnownIndex::Box& hi = idx.Boxes[static_cast<std::size_t>(b.High)];
        if (boxD2(lo) <= boxD2(hi)) {
            stack.push_back(b.High);
            stack.push_back(b.Low);
        } else {
            stack.push_back(b.Low);
            stack.push_back(b.High);
        }
    }
    if (best.Found())
        best.Distance = NodeDistance(O.X, O.Y, best.Node.X, best.Node.Y);
    return best;
}

void TQMVGridArray::ConnectNode(const TXYPoint& O, std::int32_t n, bool Proposed)
{
    if (Proposed && !NodeInBounds(O.X, O.Y))
        return;
    ClearSegmentEnds(Proposed);
    const double elevO = Slot(O.X, O.Y, Proposed).Elevation;
    for (std::int32_t k = 0; k < n; ++k) {
        const TNearestNode found = NearestKnownIndexed(O, Proposed, false);
        if (!found.Found())
            return;
        // A node out of sight is found again by every further search.
        if (!LineOfSight(O, found.Node, Proposed))
            return;
        DrawWireSegment(O.X, O.Y, elevO, found.Node.X, found.Node.Y, found.Elevation, pn_WireFrame,
                        Proposed);
    }
}

void TQMVGridArray::ScanElevations(bool Proposed)
{
    const std::size_t s = SlotIndex(Proposed);
    gv::ScopeGuard untrack([this, s] {
        fTrackSegmentEnds[s] = false;
        fSegmentEnds[s].clear();
        ForgetIndexes();
    });
    ForgetIndexes();
    ConnectPointElevations(Proposed);
    if (fCancelled)
        return;
    ConnectContourVertices(Proposed);
    if (fCancelled)
        return;
    ProcessBorders(Proposed);
}

void TQMVGridArray::ConnectPointElevations(bool Proposed)
{
    TSurfaceWalkGuard walk(*Source, TSurfaceTable::Points, SurfaceView(Proposed));
    const std::int32_t n = Source->WalkCount(TSurfaceTable::Points);
    std::int32_t i = 0;
    Source->Walk(TSurfaceTable::Points, [&](const TSurfaceObject& o) {
        ++i;
        if (Progress("Processing point elevation " + std::to_string(i) + " of " + std::to_string(n), i, n))
            return false;
        if (o.Points.empty())
            return true;
        std::int32_t c, r;
        XYtoColRow(o.Points[0].X, o.Points[0].Y, c, r);
        if (InGrid(c, r))
            ConnectNode(TXYPoint{c, r}, 8, Proposed);
        return true;
    });
}

void TQMVGridArray::ConnectContourVertices(bool Proposed)
{
    TSurfaceWalkGuard walk(*Source, TSurfaceTable::Contours, SurfaceView(Proposed));
    const std::int32_t n = Source->WalkCount(TSurfaceTable::Contours);
    std::int32_t i = 0;
    bool haveLast = false;
    TXYPoint last;
    Source->Walk(TSurfaceTable::Contours, [&](const TSurfaceObject& o) {
        ++i;
        if (Progress("Processing contour elevation " + std::to_string(i) + " of " + std::to_string(n), i, n))
            return false;
        for (const TQMVRealPoint& p : o.Points) {
            std::int32_t c, r;
            XYtoColRow(p.X, p.Y, c, r);
            if (!InGrid(c, r))
                continue;
            if (haveLast && std::abs(c - last.X) <= 1 && std::abs(r - last.Y) <= 1)
                continue;
            if (Slot(c, r, Proposed).PointNo == o.Object_No)
                ConnectNode(TXYPoint{c, r}, 2, Proposed);
            last = TXYPoint{c, r};
            haveLast = true;
        }
        return true;
    });
}

void TQMVGridArray::ConnectBorderNode(const TXYPoint& B, bool Proposed)
{
    const TNearestNode found = NearestKnownIndexed(B, Proposed, true);
    if (!found.Found())
        return;
    DrawWireSegment(B.X, B.Y, found.Elevation, found.Node.X, found.Node.Y, found.Elevation, pn_WireFrame,
                    Proposed);
    Slot(B.X, B.Y, Proposed).PointNo = pn_WireFrame;
}

void TQMVGridArray::ProcessBorders(bool Proposed)
{
    constexpr std::int32_t Gap = 7;
    auto border = [&](const std::string& text, TXYPoint start, TXYPoint step, std::int32_t count) {
        if (Status(text))
            return false;
        std::int32_t empty = 0;
        for (std::int32_t k = 0; k < count; ++k) {
            const TXYPoint p{start.X + k * step.X, start.Y + k * step.Y};
            if (Slot(p.X, p.Y, Proposed).PointNo != pn_None) {
                empty = 0;
                continue;
            }
            if (++empty == Gap) {
                ConnectBorderNode(TXYPoint{p.X - 3 * step.X, p.Y - 3 * step.Y}, Proposed);
                empty = 0;
            }
        }
        return true;
    };
    const std::int32_t lastCol = NumCols() - 1;
    const std::int32_t lastRow = NumRows() - 1;
    if (!border("Processing left border.", {0, 0}, {0, 1}, NumRows()))
        return;
    if (!border("Processing bottom border.", {0, lastRow}, {1, 0}, NumCols()))
        return;
    if (!border("Processing right border.", {lastCol, lastRow}, {0, -1}, NumRows()))
        return;
    border("Processing top border.", {lastCol, 0}, {-1, 0}, NumCols());
}

// ---------------------------------------------------------------------------
// Phase 1: interpolation between known nodes on opposite sides

namespace {
constexpr std::uint8_t rc_Known = 1;    // PointNo is not -1
constexpr std::uint8_t rc_Smoothed = 2; // PointNo is -15
constexpr std::uint8_t rc_InBounds = 4;

// A set of nodes, a bit a node, laid out along the rows and along the
// columns, so that the nodes of a ring's side in it are found a word of 64
// nodes at a time.
class TNodeSet {
public:
    // The words a set of this grid takes.
    static std::size_t Words(std::int32_t numCols, std::int32_t numRows)
    {
        return 2 * (static_cast<std::size_t>(numCols + 1) * static_cast<std::size_t>(numRows + 1) / 64 + 2);
    }
    // On `words` (Words() of them, emptied here), else on memory of its own.
    TNodeSet(std::int32_t numCols, std::int32_t numRows, std::uint64_t* words = nullptr) : fC(numCols), fR(numRows)
    {
        const std::size_t n = Words(fC, fR);
        if (!words) {
            fOwn.assign(n, 0);
            words = fOwn.data();
        } else {
            std::fill_n(words, n, std::uint64_t{0});
        }
        fBits[0] = words;
        fBits[1] = words + n / 2;
    }
    TNodeSet(const TNodeSet&) = delete;
    TNodeSet& operator=(const TNodeSet&) = delete;

    bool Has(std::int32_t c, std::int32_t r) const
    {
        const std::int64_t g = static_cast<std::int64_t>(r) * (fC + 1) + c;
        return (fBits[0][static_cast<std::size_t>(g >> 6)] >> (g & 63) & 1) != 0;
    }

    void Set(std::int32_t c, std::int32_t r, bool in)
    {
        for (std::int32_t k = 0; k < 2; ++k) {
            const std::int64_t g = k == 0 ? static_cast<std::int64_t>(r) * (fC + 1) + c
                                          : static_cast<std::int64_t>(c) * (fR + 1) + r;
            std::uint64_t& w = fBits[static_cast<std::size_t>(k)][static_cast<std::size_t>(g >> 6)];
            const std::uint64_t m = std::uint64_t{1} << (g & 63);
            w = in ? (w | m) : (w & ~m);
        }
    }

    // Takes out the node at bit g0 along the rows and g1 along the columns.
    void ClearAt(std::int64_t g0, std::int64_t g1)
    {
        fBits[0][static_cast<std::size_t>(g0 >> 6)] &= ~(std::uint64_t{1} << (g0 & 63));
        fBits[1][static_cast<std::size_t>(g1 >> 6)] &= ~(std::uint64_t{1} << (g1 & 63));
    }

    // Calls visit(k) in order for k from `from` up (rising) or down to `to`,
    // the places on row (alongRow) or column `line` in the set, of the given
    // parity (-1 for both); nothing when `to` lies the other way. The bits
    // are read a word at a time, so a node taken out of the set by an
    // earlier visit of the same word may still be visited.
    template <typename Visit>
    void ForEach(bool alongRow, std::int32_t line, std::int32_t from, std::int32_t to, bool rising,
                 std::int32_t parity, Visit visit) const
    {
        if (rising ? from > to : from < to)
            return;
        const std::int64_t base = alongRow ? static_cast<std::int64_t>(line) * (fC + 1)
                                           : static_cast<std::int64_t>(line) * (fR + 1);
        const std::uint64_t* bits = fBits[alongRow ? 0 : 1];
        const std::int64_t lo = base + std::min(from, to), hi = base + std::max(from, to);
        // Bits of places k with k % 2 == parity.
        const std::uint64_t ofParity = parity < 0                   ? ~std::uint64_t{0}
                                       : ((base + parity) & 1) != 0 ? 0xAAAAAAAAAAAAAAAAull
                                                                    : 0x5555555555555555ull;
        auto word = [&](std::int64_t i) {
            std::uint64_t w = bits[i] & ofParity;
            if (i == lo >> 6)
                w &= ~std::uint64_t{0} << (lo & 63);
            if (i == hi >> 6)
                w &= ~std::uint64_t{0} >> (63 - (hi & 63));
            return w;
        };
        if (rising) {
            for (std::int64_t i = lo >> 6; i <= hi >> 6; ++i)
                for (std::uint64_t w = word(i); w != 0; w &= w - 1)
                    visit(static_cast<std::int32_t>(i * 64 + std::countr_zero(w) - base));
        } else {
            for (std::int64_t i = hi >> 6; i >= lo >> 6; --i)
                for (std::uint64_t w = word(i); w != 0;) {
                    const std::int32_t t = 63 - std::countl_zero(w);
                    w &= ~(std::uint64_t{1} << t);
                    visit(static_cast<std::int32_t>(i * 64 + t - base));
                }
        }
    }

private:
    std::int32_t fC, fR;
    std::uint64_t* fBits[2]; // along the rows, along the columns
    std::vector<std::uint64_t> fOwn;
};

} // namespace

// Each of the four ray directions (1,0), (1,1), (0,1), (-1,1) lays the nodes
// out line by line, a bit a node, so that a ray reads 64 nodes a word
// instead of one node a cache line across the columns.
class TQMVGridArray::TRayStops {
public:
    // The words the stops of this grid take beside the set to fill.
    static std::size_t Words(std::int32_t numCols, std::int32_t numRows) { return 2 * TNodeSet::Words(numCols, numRows); }

    // On scratch words: Words() for the stops, then TNodeSet::Words() for Todo.
    TRayStops(std::int32_t numCols, std::int32_t numRows, std::uint64_t* words)
        : Todo(numCols, numRows, words + Words(numCols, numRows)), fC(numCols), fR(numRows)
    {
        const std::size_t n = Words(fC, fR) / 4;
        std::fill_n(words, 4 * n, std::uint64_t{0});
        for (std::size_t k = 0; k < 4; ++k)
            fBits[k] = words + k * n;
        fDiagStart.resize(static_cast<std::size_t>(fC + fR + 1));
        fAntiStart.resize(static_cast<std::size_t>(fC + fR + 1));
        std::int64_t d = 0, a = 0;
        for (std::int32_t k = 0; k <= fC + fR; ++k) {
            fDiagStart[static_cast<std::size_t>(k)] = d; // the line c - r = k - R
            const std::int32_t off = k - fR;
            d += std::min(fC, fR + off) - std::max(0, off) + 1;
            fAntiStart[static_cast<std::size_t>(k)] = a; // the line c + r = k
            a += std::min(fR, k) - std::max(0, k - fC) + 1;
        }
    }

    void Set(std::int32_t c, std::int32_t r, bool stop)
    {
        const std::int64_t g[4] = {Bit<0>(c, r), Bit<1>(c, r), Bit<2>(c, r), Bit<3>(c, r)};
        for (std::size_t dir = 0; dir < 4; ++dir) {
            std::uint64_t& w = fBits[dir][static_cast<std::size_t>(g[dir] >> 6)];
            const std::uint64_t m = std::uint64_t{1} << (g[dir] & 63);
            w = stop ? (w | m) : (w & ~m);
        }
    }

    // The `count` nodes from (c, r) on, a step (sc, sr) along direction Dir
    // apart, now stop every ray and need no filling. Their bits along the
    // rows, the columns and Dir itself are stepped, not found node by node.
    template <std::int32_t Dir>
    void StopLine(std::int32_t c, std::int32_t r, std::int32_t sc, std::int32_t sr, std::int32_t count)
    {
        auto put = [this](std::size_t dir, std::int64_t g) {
            fBits[dir][static_cast<std::size_t>(g >> 6)] |= std::uint64_t{1} << (g & 63);
        };
        std::int64_t g0 = Bit<0>(c, r), g2 = Bit<2>(c, r), gd = Bit<Dir>(c, r);
        const std::int64_t s0 = static_cast<std::int64_t>(sr) * (fC + 1) + sc;
        const std::int64_t s2 = static_cast<std::int64_t>(sc) * (fR + 1) + sr;
        // Along its own direction a layout's bits run one by one.
        const std::int64_t sd = (Dir == 0 ? sc : sr) > 0 ? 1 : -1;
        for (std::int32_t k = 0; k < count; ++k) {
            put(0, g0);
            put(2, g2);
            if constexpr (Dir == 1) {
                put(1, gd);
                put(3, Bit<3>(c, r));
            } else if constexpr (Dir == 3) {
                put(1, Bit<1>(c, r));
                put(3, gd);
            } else {
                put(1, Bit<1>(c, r));
                put(3, Bit<3>(c, r));
            }
            Todo.ClearAt(g0, g2);
            g0 += s0;
            g2 += s2;
            gd += sd;
            c += sc;
            r += sr;
        }
    }

    // Steps from the node at bit g of direction dir (Bit) to the first stop,
    // forward or backward, within `room` steps; 0 for none. The room must
    // stay on the grid.
    template <bool Forward>
    [[gnu::always_inline]] std::int32_t First(std::int32_t dir, std::int64_t g, std::int64_t room) const
    {
        if (room <= 0)
            return 0;
        const std::uint64_t* bits = fBits[static_cast<std::size_t>(dir)];
        if constexpr (Forward) {
            const std::int64_t from = g + 1, to = g + room;
            std::int64_t i = from >> 6;
            std::uint64_t w = bits[i] & (~std::uint64_t{0} << (from & 63));
            for (;;) {
                if (w != 0) {
                    const std::int64_t f = i * 64 + std::countr_zero(w);
                    return f <= to ? static_cast<std::int32_t>(f - g) : 0;
                }
                if (++i * 64 > to)
                    return 0;
                w = bits[i];
            }
        } else {
            const std::int64_t from = g - 1, to = g - room;
            std::int64_t i = from >> 6;
            std::uint64_t w = bits[i] & (~std::uint64_t{0} >> (63 - (from & 63)));
            for (;;) {
                if (w != 0) {
                    const std::int64_t f = i * 64 + 63 - std::countl_zero(w);
                    return f >= to ? static_cast<std::int32_t>(g - f) : 0;
                }
                if (i * 64 <= to)
                    return 0;
                w = bits[--i];
            }
        }
    }

    // The bit of node (c, r) in the layout of direction Dir.
    template <std::int32_t Dir>
    std::int64_t Bit(std::int32_t c, std::int32_t r) const
    {
        if constexpr (Dir == 0) // along a row
            return static_cast<std::int64_t>(r) * (fC + 1) + c;
        else if constexpr (Dir == 1) // c - r constant, r rising
            return fDiagStart[static_cast<std::size_t>(c - r + fR)] + std::min(c, r);
        else if constexpr (Dir == 2) // along a column
            return static_cast<std::int64_t>(c) * (fR + 1) + r;
        else // c + r constant, r rising
            return fAntiStart[static_cast<std::size_t>(c + r)] + r - std::max(0, c + r - fC);
    }

    // The most steps a pair may take to be drawn in the capped passes, along
    // a row or column (0) and along a diagonal (1).
    std::int64_t CapSteps[2] = {0, 0};
    // The nodes still to fill (inside the calculation, no elevation yet).
    TNodeSet Todo;

private:
    std::int32_t fC, fR;
    std::uint64_t* fBits[4];
    std::vector<std::int64_t> fDiagStart, fAntiStart;
};

std::size_t TQMVGridArray::InterpolationWords(std::int32_t numCols, std::int32_t numRows)
{
    const std::size_t count = static_cast<std::size_t>(numCols + 1) * static_cast<std::size_t>(numRows + 1);
    return TRayStops::Words(numCols, numRows) + TNodeSet::Words(numCols, numRows) + (count + 7) / 8;
}

std::size_t TQMVGridArray::WorkingRoomWords() const
{
    const std::size_t index = ((MostCandidates(NumCols(), NumRows()) + 1) * sizeof(KnownIndex::Candidate) + 7) / 8;
    return std::max(InterpolationWords(NumCols(), NumRows()), 2 * index);
}

TQMVGridArray::KnownIndex::Candidate* TQMVGridArray::IndexRoom(bool AcceptAny, std::size_t most)
{
    const std::size_t each = ((most + 1) * sizeof(KnownIndex::Candidate) + 7) / 8;
    if (fScratch.Taken() || !RoomWords() || RoomWordCount() < 2 * each)
        return nullptr;
    return reinterpret_cast<KnownIndex::Candidate*>(RoomWords() + (AcceptAny ? each : 0));
}

TQMVGridArray::TQMVGridArray() = default;
TQMVGridArray::~TQMVGridArray() = default;

namespace {
// Whether a node of this code stops a ray in every pass: anything with an
// elevation, but on the proposed surface not an unfilled node outside the
// calculation.
bool StopsRay(std::uint8_t code, bool Proposed)
{
    return (code & rc_Known) != 0 && (!Proposed || (code & (rc_InBounds | rc_Smoothed)) != 0);
}
// Whether the node is one interpolation fills: inside, no elevation yet.
bool ToFill(std::uint8_t code) { return (code & (rc_InBounds | rc_Known)) == rc_InBounds; }
} // namespace

// Inline: the interpolation's set-up asks it for every node.
inline std::uint8_t TQMVGridArray::RayCode(const TViewGridPoint& n, bool inBounds, bool Proposed) const
{
    const std::int32_t no = n.GridPoints[SlotIndex(Proposed)].PointNo;
    return static_cast<std::uint8_t>((no != pn_None ? rc_Known : 0) | (no == pn_Smoothed ? rc_Smoothed : 0) |
                                     (inBounds ? rc_InBounds : 0));
}

// The pair of nearest usable nodes on opposite sides of a node, over four
// directions; the shortest pair wins, the earlier direction on equal length.
// A ray stops early once its pair can no longer win, or, in the passes that
// draw only short pairs, no longer be drawn; the pair found is the one a
// full cast of every ray finds. Rays read the node codes, not the nodes.
void TQMVGridArray::InterpolateNode(std::int32_t col, std::int32_t row, bool Proposed, std::int32_t pass)
{
    const std::int32_t numCols = NumCols();
    const std::int32_t numRows = NumRows();
    const std::ptrdiff_t colStride = numRows + 1;
    const std::uint8_t* codes = fRayCodes;
    const std::ptrdiff_t at = row + col * colStride;
    if (!ToFill(codes[at]))
        return;
    const bool capped = pass <= 3;
    const double cap = std::min(numCols, numRows) / 8.0;
    // What makes a node usable, and what stops a ray without a hit.
    const std::uint8_t usableMask = static_cast<std::uint8_t>(rc_Known | (Proposed ? rc_InBounds : 0) |
                                                              (pass >= 2 ? 0 : rc_Smoothed));
    const std::uint8_t usableWant = static_cast<std::uint8_t>(rc_Known | (Proposed ? rc_InBounds : 0));
    std::int64_t best2 = 0;
    bool have = false;
    TXYPoint bestA, bestB;
    std::int32_t bestDir = 0;
    auto length = [](std::int64_t steps, std::int64_t norm2) {
        return std::sqrt(static_cast<double>(steps * steps * norm2));
    };
    // Steps to the node that stops the ray with a hit, or 0 when it leaves
    // the grid, stops without a hit, or passes `limit` steps. A ray passes
    // nodes without an elevation and, on the proposed surface, nodes outside
    // the calculation that were not filled here; any other node stops it
    // (fRayStops), with a hit when the node is usable. g: the node's bit in
    // the layout of dir.
    auto ray = [&]<std::int32_t DC, std::int32_t DR>(std::int32_t dir, std::int64_t g,
                                                     std::int64_t limit) -> std::int32_t {
        // Steps left before the ray leaves the grid.
        std::int64_t room = limit;
        if constexpr (DC > 0)
            room = std::min<std::int64_t>(room, numCols - 1 - col);
        else if constexpr (DC < 0)
            room = std::min<std::int64_t>(room, col);
        if constexpr (DR > 0)
            room = std::min<std::int64_t>(room, numRows - 1 - row);
        else if constexpr (DR < 0)
            room = std::min<std::int64_t>(room, row);
        constexpr bool forward = DR > 0 || (DR == 0 && DC > 0);
        const std::int32_t t = fRayStops->First<forward>(dir, g, room);
        if (t == 0)
            return 0;
        const std::uint8_t code = codes[at + static_cast<std::ptrdiff_t>(t) * (DR + DC * colStride)];
        return (code & usableMask) == usableWant ? t : 0;
    };
    // The directions (1,0), (1,1), (0,1), (-1,1) in this order.
    auto direction = [&]<std::int32_t Dir, std::int32_t DC, std::int32_t DR>() {
        constexpr std::int64_t norm2 = DC * DC + DR * DR;
        // The most steps a pair may take to be drawn, and to be strictly shorter than the best.
        std::int64_t most = std::numeric_limits<std::int32_t>::max();
        if (capped)
            most = fRayStops->CapSteps[norm2 - 1];
        if (have)
            most = std::min(most, static_cast<std::int64_t>(std::sqrt(static_cast<double>(best2) / norm2)) + 1);
        if (most - 1 <= 0)
            return;
        const std::int64_t g = fRayStops->Bit<Dir>(col, row);
        const std::int32_t ta = ray.template operator()<DC, DR>(Dir, g, most - 1);
        if (ta == 0)
            return;
        const std::int32_t tb = ray.template operator()<-DC, -DR>(Dir, g, most - ta);
        if (tb == 0)
            return;
        const TXYPoint a{col + ta * DC, row + ta * DR};
        const TXYPoint b{col - tb * DC, row - tb * DR};
        // The pair drawn reads both ends' elevations: start fetching them now.
        __builtin_prefetch(&NodeAt(a.X, a.Y));
        __builtin_prefetch(&NodeAt(b.X, b.Y));
        if (pass <= 3 && (codes[a.Y + a.X * colStride] & codes[b.Y + b.X * colStride] & rc_Smoothed) != 0)
            return;
        const std::int64_t steps = ta + tb;
        if (capped && length(steps, norm2) > cap)
            return;
        const std::int64_t len2 = steps * steps * norm2;
        if (!have || len2 < best2) {
            have = true;
            best2 = len2;
            bestA = a;
            bestB = b;
            bestDir = Dir;
        }
    };
    direction.template operator()<0, 1, 0>();
    direction.template operator()<1, 1, 1>();
    direction.template operator()<2, 0, 1>();
    direction.template operator()<3, -1, 1>();
    if (!have)
        return;
    const double bestLength = NodeDistance(bestA.X, bestA.Y, bestB.X, bestB.Y);
    if (bestLength <= cap || pass >= 4) {
        // The segment runs along one of the four directions, node by node:
        // DrawSegment's line, walked here without its rounding, as every
        // step moves one node exactly. The same elevations, added up in the
        // same order; the ends keep their point numbers.
        const std::size_t s = SlotIndex(Proposed);
        const std::int32_t n = std::max(std::abs(bestB.X - bestA.X), std::abs(bestB.Y - bestA.Y));
        const std::int32_t sc = (bestB.X > bestA.X) - (bestB.X < bestA.X);
        const std::int32_t sr = (bestB.Y > bestA.Y) - (bestB.Y < bestA.Y);
        TViewGridPoint* node = &NodeAt(bestA.X, bestA.Y);
        const std::ptrdiff_t stride = sr + sc * colStride;
        const double EA = node->GridPoints[s].Elevation;
        const double EB = node[n * stride].GridPoints[s].Elevation;
        const double elevStep = (EB - EA) / n;
        double elev = EA;
        for (std::int32_t k = 0; k <= n; ++k) {
            TViewGridSlot& slot = node[k * stride].GridPoints[s];
            slot.PFlag = false;
            slot.Elevation = elev;
            elev += elevStep;
            if (k == 0 || k == n) {
                if (slot.PointNo == pn_None)
                    slot.PointNo = pn_Smoothed;
                continue;
            }
            slot.PointNo = pn_Smoothed;
            std::uint8_t& code = fRayCodes[bestA.Y + bestA.X * colStride + k * stride];
            code = static_cast<std::uint8_t>(rc_Known | rc_Smoothed | (code & rc_InBounds));
        }
        // The nodes between now hold interpolated elevations, which stop
        // every ray and need no filling.
        const std::int32_t c1 = bestA.X + sc, r1 = bestA.Y + sr;
        switch (bestDir) {
        case 0:
            fRayStops->StopLine<0>(c1, r1, sc, sr, n - 1);
            break;
        case 1:
            fRayStops->StopLine<1>(c1, r1, sc, sr, n - 1);
            break;
        case 2:
            fRayStops->StopLine<2>(c1, r1, sc, sr, n - 1);
            break;
        default:
            fRayStops->StopLine<3>(c1, r1, sc, sr, n - 1);
            break;
        }
        node[n * stride].GridPoints[s].FlagBits |= fb_SegmentEnd;
        (Proposed ? fProposedEmpty : fExistingEmpty) = false;
    }
}

void TQMVGridArray::interpolation(bool Proposed)
{
    if (!Allocated())
        return;
    const std::int32_t numCols = NumCols(), numRows = NumRows();
    const std::int32_t cx = numCols / 2, cy = numRows / 2;
    const std::int32_t rmax = std::max(numCols, numRows) / 2 + 2;
    // An empty surface fills nothing; its rays would only run to the edges.
    const bool empty = Proposed ? fProposedEmpty : fExistingEmpty;
    gv::ScopeGuard freeCodes([this] {
        fRayCodes = nullptr;
        fRayStops.reset();
        fScratch.Release();
        if (!fKeepScratch)
            FreeScratch();
    });
    if (!empty) {
        const std::size_t stopWords = TRayStops::Words(numCols, numRows) + TNodeSet::Words(numCols, numRows);
        std::uint64_t* words = TakeScratch(InterpolationWords(numCols, numRows));
        fRayStops = std::make_unique<TRayStops>(numCols, numRows, words);
        fRayCodes = reinterpret_cast<std::uint8_t*>(words + stopWords);
        const TViewGridPoint* nodes = &NodeAt(0, 0);
        // A column's codes first, then its stops and nodes to fill from them.
        for (std::int32_t c = 0; c <= numCols; ++c) {
            const std::size_t base = NodeIndex(c, 0);
            std::uint8_t* codes = fRayCodes + base;
            for (std::int32_t r = 0; r <= numRows; ++r)
                codes[r] = RayCode(nodes[base + r], NodeInBoundsAt(base + r), Proposed);
            for (std::int32_t r = 0; r <= numRows; ++r) {
                if (StopsRay(codes[r], Proposed))
                    fRayStops->Set(c, r, true);
                if (ToFill(codes[r]))
                    fRayStops->Todo.Set(c, r, true);
            }
        }
        const double cap = std::min(numCols, numRows) / 8.0;
        for (std::int64_t norm2 = 1; norm2 <= 2; ++norm2)
            fRayStops->CapSteps[norm2 - 1] = static_cast<std::int64_t>(cap / std::sqrt(static_cast<double>(norm2))) + 2;
    }
    const std::string text = SmoothingText(1, Proposed);
    for (std::int32_t pass = 0; pass <= 8; ++pass) {
        const std::int32_t parity = pass % 2;
        if (cx < numCols && cy < numRows && !empty)
            InterpolateNode(cx, cy, Proposed, pass);
        for (std::int32_t r = 1; r <= rmax; ++r) {
            const std::int32_t step = pass * rmax + r;
            if (Progress(text + std::to_string(step) + " of " + std::to_string(9 * rmax), step, 9 * rmax))
                return;
            if (empty)
                continue;
            const std::int32_t left = std::max(cx - r, 0), right = std::min(cx + r, numCols - 1);
            const std::int32_t top = std::max(cy - r, 0), bottom = std::min(cy + r, numRows - 1);
            // Only the nodes still to fill: the others would return at once.
            const TNodeSet& todo = fRayStops->Todo;
            if (cy - r >= 0)
                todo.ForEach(true, top, right - 1, left, false, parity,
                             [&](std::int32_t c) { InterpolateNode(c, top, Proposed, pass); });
            if (cx - r >= 0)
                todo.ForEach(false, left, top + 1, bottom, true, parity,
                             [&](std::int32_t w) { InterpolateNode(left, w, Proposed, pass); });
            if (cy + r < numRows)
                todo.ForEach(true, bottom, left + 1, right, true, parity,
                             [&](std::int32_t c) { InterpolateNode(c, bottom, Proposed, pass); });
            if (cx + r < numCols)
                todo.ForEach(false, right, bottom - 1, top, false, parity,
                             [&](std::int32_t w) { InterpolateNode(right, w, Proposed, pass); });
        }
    }
}

// ---------------------------------------------------------------------------
// Phase 2: copying from neighbours

void TQMVGridArray::Final_Fill(bool Proposed)
{
    if (!Allocated())
        return;
    const std::int32_t numCols = NumCols(), numRows = NumRows();
    const std::int32_t cx = numCols / 2, cy = numRows / 2;
    const std::int32_t rmax = std::max(numCols, numRows) / 2 + 2;
    const std::size_t s = SlotIndex(Proposed);
    const bool surfaceEmpty = Proposed ? fProposedEmpty : fExistingEmpty;
    std::int64_t unfilled = 0;
    std::int64_t filled = 0;
    // The nodes without an elevation, the only ones a sweep fills; a
    // surface without elevations fills none and counts every node.
    std::optional<TNodeSet> unknown;
    gv::ScopeGuard release([this] {
        fScratch.Release();
        if (!fKeepScratch)
            FreeScratch();
    });
    if (!surfaceEmpty) {
        unknown.emplace(numCols, numRows, TakeScratch(TNodeSet::Words(numCols, numRows)));
        for (std::int32_t c = 0; c < numCols; ++c)
            for (std::int32_t r = 0; r < numRows; ++r)
                if (NodeAt(c, r).GridPoints[s].PointNo == pn_None)
                    unknown->Set(c, r, true);
    }
    // Whether a node has no elevation is what `unknown` holds, kept as each
    // node is filled: its bits answer, and a node's own memory is read only
    // when it is filled, not for every visit that finds nothing to copy.
    auto fillFrom = [&](std::int32_t c, std::int32_t r, std::int32_t oc, std::int32_t orow) {
        if (!surfaceEmpty && !unknown->Has(c, r))
            return;
        const std::int32_t mc = c + oc, mr = r + orow;
        if (!InGrid(mc, mr))
            return;
        if (!surfaceEmpty && !unknown->Has(mc, mr)) {
            TViewGridSlot& n = NodeAt(c, r).GridPoints[s];
            const TViewGridSlot& m = NodeAt(mc, mr).GridPoints[s];
            n.Elevation = m.Elevation;
            n.PointNo = pn_FromNeighbour;
            unknown->Set(c, r, false);
            ++filled;
            return;
        }
        // The proposed surface's nodes outside the calculation (the owner's
        // answer taken by InitializeArray) never count as unfilled.
        if (Proposed && !NodeInBounds(c, r))
            return;
        ++unfilled;
    };
    // The four sides of a ring; outward each node copies from the neighbour
    // one step nearer the centre, inward from the one farther out.
    // A side of a ring along a row or a column, from `from` to `to`.
    auto side = [&](bool alongRow, std::int32_t line, std::int32_t from, std::int32_t to, bool rising,
                    std::int32_t oc, std::int32_t orow) {
        auto visit = [&](std::int32_t k) {
            if (alongRow)
                fillFrom(k, line, oc, orow);
            else
                fillFrom(line, k, oc, orow);
        };
        if (unknown)
            unknown->ForEach(alongRow, line, from, to, rising, -1, visit);
        else if (rising)
            for (std::int32_t k = from; k <= to; ++k)
                visit(k);
        else
            for (std::int32_t k = from; k >= to; --k)
                visit(k);
    };
    auto sweep = [&](std::int32_t r, bool outward) {
        const std::int32_t left = std::max(cx - r, 0), right = std::min(cx + r, numCols - 1);
        const std::int32_t top = std::max(cy - r, 0), bottom = std::min(cy + r, numRows - 1);
        const std::int32_t k = outward ? 1 : -1;
        side(true, top, right, left, false, 0, k);
        side(false, left, bottom, top, false, k, 0);
        side(true, bottom, left, right, true, 0, -k);
        side(false, right, top, bottom, true, -k, 0);
    };
    const std::string text = SmoothingText(2, Proposed);
    std::int64_t filledBefore = -1;
    for (std::int32_t pass = 1;; ++pass) {
        // A whole pass that filled nothing will not fill anything next time.
        if (pass > 19 || filled == filledBefore) {
            ShowBox(gv::MsgIcon::Warning, "Modeling Error",
                    "Gravelon has detected an error modeling the surface of this project. Please call "
                    "Hollenbrak technical support for further instructions.",
                    gv::MsgButton::Ok);
            return;
        }
        filledBefore = filled;
        unfilled = 0;
        if (cx < numCols && cy < numRows) {
            fillFrom(cx, cy, 0, 1);
            if (unfilled > 0)
                fillFrom(cx, cy, 0, -1);
            if (unfilled > 1)
                fillFrom(cx, cy, 1, 0);
            if (unfilled > 2)
                fillFrom(cx, cy, -1, 0);
        }
        for (std::int32_t r = 1; r <= rmax; ++r) {
            if (Progress("Pass " + std::to_string(pass) + " " + text + std::to_string(r) + " of " +
                             std::to_string(rmax),
                         r, rmax))
                return;
            sweep(r, true);
        }
        if (unfilled == 0)
            return;
        for (std::int32_t r = rmax - 1; r >= 1; --r)
            sweep(r, false);
    }
}

// ---------------------------------------------------------------------------
// Phase 3: the moving mean, in place

void TQMVGridArray::SmoothSurface(bool Proposed)
{
    if (fCalcRes <= 1 || !Allocated())
        return;
    const std::int32_t k = fCalcRes == 2 ? 1 : 2;
    const double cells = (2 * k + 1) * (2 * k + 1);
    const std::int32_t first = k + 1;
    const std::int32_t lastCol = NumCols() - first, lastRow = NumRows() - first;
    const std::int32_t max = NumCols() - 2 * first;
    const std::size_t s = SlotIndex(Proposed);
    const std::string text = SmoothingText(3, Proposed);
    // A node's mean is a chain of dependent additions and a division, and
    // each node waits for the one above it: a column alone leaves the
    // processor idle. So up to Group columns run side by side, each Lag
    // rows behind the one on its left, which by then has written the K rows
    // below that the next one reads, and has read the K rows that it writes.
    // Every node still adds the same values in the same order.
    constexpr std::int32_t Group = 4;
    // The k nodes above each node in its own column hold what this column
    // has just written: they are kept at hand instead of read back from
    // memory, the same values added in the same order.
    auto smoothColumns = [&]<std::int32_t K>(std::integral_constant<std::int32_t, K>, std::int32_t c0,
                                             std::int32_t count) {
        constexpr std::int32_t Lag = K + 1;
        double above[Group][K];
        for (std::int32_t g = 0; g < count; ++g)
            for (std::int32_t j = 0; j < K; ++j)
                above[g][j] = NodeAt(c0 + g, first - K + j).GridPoints[s].Elevation;
        auto smoothNode = [&](std::int32_t c, std::int32_t r, double (&up)[K]) {
            double& own = NodeAt(c, r).GridPoints[s].Elevation;
            // Outside the calculation by the owner's answer to InitializeArray.
            if (!Proposed || NodeInBounds(c, r)) {
                double sum = 0;
                for (std::int32_t dc = -K; dc < 0; ++dc) {
                    const TViewGridPoint* column = &NodeAt(c + dc, r - K);
                    for (std::int32_t dr = 0; dr <= 2 * K; ++dr)
                        sum += column[dr].GridPoints[s].Elevation;
                }
                for (std::int32_t j = 0; j < K; ++j)
                    sum += up[j];
                const TViewGridPoint* below = &NodeAt(c, r);
                for (std::int32_t dr = 0; dr <= K; ++dr)
                    sum += below[dr].GridPoints[s].Elevation;
                for (std::int32_t dc = 1; dc <= K; ++dc) {
                    const TViewGridPoint* column = &NodeAt(c + dc, r - K);
                    for (std::int32_t dr = 0; dr <= 2 * K; ++dr)
                        sum += column[dr].GridPoints[s].Elevation;
                }
                own = sum / cells;
            }
            for (std::int32_t j = 0; j + 1 < K; ++j)
                up[j] = up[j + 1];
            up[K - 1] = own;
        };
        for (std::int32_t t = first; t <= lastRow + (count - 1) * Lag; ++t)
            for (std::int32_t g = 0; g < count; ++g) {
                const std::int32_t r = t - g * Lag;
                if (r >= first && r <= lastRow)
                    smoothNode(c0 + g, r, above[g]);
            }
    };
    for (std::int32_t c = first; c <= lastCol;) {
        // The progress of each column in the group, in order; a cancel
        // leaves the columns before it done, as column by column did.
        std::int32_t count = 0;
        bool cancelled = false;
        while (count < Group && c + count <= lastCol) {
            if (Progress(text + std::to_string(c + count) + " of " + std::to_string(max), c + count, max)) {
                cancelled = true;
                break;
            }
            ++count;
        }
        if (count > 0) {
            if (k == 1)
                smoothColumns(std::integral_constant<std::int32_t, 1>{}, c, count);
            else
                smoothColumns(std::integral_constant<std::int32_t, 2>{}, c, count);
        }
        if (cancelled)
            return;
        c += count;
    }
}

// ---------------------------------------------------------------------------
// Out of bounds and the elevation range

void TQMVGridArray::ProcessOutOfBounds(bool equateOB)
{
    if (!OnInCalculation)
        return;
    for (std::int32_t i = 0; i < NumCols(); ++i) {
        if (Progress("Scanning column - " + std::to_string(i + 1) + " of " + std::to_string(NumCols()), i,
                     NumCols()))
            return;
        for (std::int32_t r = 0; r < NumRows(); ++r) {
            // The answer InitializeArray had from the owner for this node.
            const bool isOut = !NodeInBounds(i, r);
            TViewGridPoint& n = NodeAt(i, r);
            if (isOut && equateOB) {
                n.GridPoints[1].Elevation = n.GridPoints[0].Elevation;
                n.GridPoints[1].PointNo = pn_EquatedOutside;
            }
        }
    }
}

void TQMVGridArray::FindMinMax()
{
    double lo = MinimumElevation(), hi = MaximumElevation(), delta = MaximumDelta();
    gv::ScopeGuard store([&] {
        setMinimumElevation(lo);
        setMaximumElevation(hi);
        setMaximumDelta(delta);
    });
    // A column on its own, out of line: across the progress calls the totals
    // live in memory, and inline they stayed there, a store and a load in
    // the chain from node to node. lower and higher compare exactly as
    // std::min and std::max (of a list too) do.
    auto column = [this](std::int32_t i, double colLo, double colHi,
                         double colDelta) __attribute__((noinline)) -> std::array<double, 3> {
        auto lower = [](double a, double b) { return b < a ? b : a; };
        auto higher = [](double a, double b) { return a < b ? b : a; };
        for (std::int32_t r = 0; r < NumRows(); ++r) {
            const TViewGridPoint& n = NodeAt(i, r);
            if (!NodeInBounds(i, r) && !EquateOB())
                continue;
            const double e = n.GridPoints[0].Elevation, p = n.GridPoints[1].Elevation;
            colLo = lower(lower(colLo, e), p);
            colHi = higher(higher(colHi, e), p);
            colDelta = higher(colDelta, std::fabs(e - p));
        }
        return {colLo, colHi, colDelta};
    };
    for (std::int32_t i = 0; i < NumCols(); ++i) {
        if (Progress("Scanning column - " + std::to_string(i + 1) + " of " + std::to_string(NumCols()), i + 1,
                     NumCols()))
            return;
        const std::array<double, 3> totals = column(i, lo, hi, delta);
        lo = totals[0];
        hi = totals[1];
        delta = totals[2];
    }
}

// ---------------------------------------------------------------------------
// Area elevations

void TQMVGridArray::ClearPFlags(bool Proposed)
{
    const std::size_t s = SlotIndex(Proposed);
    TNodeRange& box = fPFlagBox[s];
    const std::int32_t c0 = std::max(box.Col0, 0), c1 = std::min(box.Col1, NumCols());
    const std::int32_t r0 = std::max(box.Row0, 0), r1 = std::min(box.Row1, NumRows());
    for (std::int32_t c = c0; c <= c1; ++c)
        for (std::int32_t r = r0; r <= r1; ++r)
            NodeAt(c, r).GridPoints[s].PFlag = false;
    box = TNodeRange{};
}

void TQMVGridArray::AreaLine(AreaWork& w, const TXYPoint& A, const TXYPoint& B, double EA, double EB,
                             std::int32_t PointNo)
{
    RasterLine(A.X, A.Y, B.X, B.Y, EA, EB, PointNo, w.S, true);
    GrowBox(fPFlagBox[SlotIndex(w.S)], A, B);
}

bool TQMVGridArray::LineInsidePolygon(AreaWork& w, const TXYPoint& A, const TXYPoint& B)
{
    const std::int32_t dc = B.X - A.X, dr = B.Y - A.Y;
    const bool alongRows = std::abs(dr) >= std::abs(dc);
    const std::int32_t steps = alongRows ? std::abs(dr) : std::abs(dc);
    if (steps < 3)
        return true;
    const std::int32_t dir = (alongRows ? dr : dc) > 0 ? 1 : -1;
    const std::int32_t otherDiff = alongRows ? dc : dr;
    const double otherStep = static_cast<double>(otherDiff) / steps;
    TPolyLineIndex* lines = w.LineIndex();
    for (std::int32_t k = 1; k < steps; ++k) {
        const std::int32_t main = (alongRows ? A.Y : A.X) + k * dir;
        const double other = otherDiff == 0 ? (alongRows ? A.X : A.Y) : (alongRows ? A.X : A.Y) + k * otherStep;
        // Clear of every edge the line's pieces answer; near one, the exact test.
        const TPolyLineIndex::Class c = lines ? lines->At(alongRows, main, other) : TPolyLineIndex::Near;
        if (c == TPolyLineIndex::In)
            continue;
        if (c == TPolyLineIndex::Out)
            return false;
        bool inside;
        if (otherDiff == 0) {
            inside = alongRows ? w.Inside(A.X, main) : w.Inside(main, A.Y);
        } else {
            inside = alongRows ? w.Poly.PointInPolyReal(TQMVRealPoint{other, static_cast<double>(main)})
                               : w.Poly.PointInPolyReal(TQMVRealPoint{static_cast<double>(main), other});
        }
        if (!inside)
            return false;
    }
    return true;
}

void TQMVGridArray::ConnectAreaNodes(AreaWork& w, const TXYPoint& P, const TXYPoint& Q)
{
    // An end off the grid has no elevation to carry.
    if (!InGrid(P.X, P.Y) || !InGrid(Q.X, Q.Y))
        return;
    if (LineInsidePolygon(w, P, Q))
        AreaLine(w, P, Q, Slot(P.X, P.Y, w.S).Elevation, Slot(Q.X, Q.Y, w.S).Elevation, w.N);
}

void TQMVGridArray::AreaOutline(AreaWork& w, const std::vector<TAreaVertex>& vertices)
{
    auto inBox = [&](const TXYPoint& p) {
        return p.X >= w.Box.Col0 && p.X <= w.Box.Col1 && p.Y >= w.Box.Row0 && p.Y <= w.Box.Row1;
    };
    bool started = false;
    TXYPoint first, prev;
    double firstElev = 0, prevElev = 0;
    bool lastInside = false;
    for (const TAreaVertex& v : vertices) {
        TXYPoint p;
        XYtoColRow(v.X, v.Y, p.X, p.Y);
        lastInside = inBox(p);
        if (!lastInside)
            continue;
        const double e = v.Elevation - w.D;
        if (!started) {
            started = true;
            first = p;
            firstElev = e;
        } else {
            AreaLine(w, prev, p, prevElev, e, w.N);
        }
        prev = p;
        prevElev = e;
    }
    if (started && lastInside)
        AreaLine(w, prev, first, prevElev, firstElev, w.N);
}

void TQMVGridArray::AreaInteriorPoints(AreaWork& w)
{
    struct Spot {
        TXYPoint Node;
        RXYCoord Real;
    };
    std::vector<Spot> spots;
    {
        TSurfaceWalkGuard walk(*Source, TSurfaceTable::Points, SurfaceView(w.S));
        OnSetPIPFilter(this);
        gv::ScopeGuard reset([this] { OnResetPIPFilter(this); });
        Source->Walk(TSurfaceTable::Points, [&](const TSurfaceObject& o) {
            if (o.Points.empty())
                return true;
            TXYPoint p;
            XYtoColRow(o.Points[0].X, o.Points[0].Y, p.X, p.Y);
            const double elev = (o.Elevations.empty() ? 0.0 : o.Elevations[0]) - w.D;
            AreaLine(w, p, p, elev, elev, w.N); // one node: setPoint
            if (InGrid(p.X, p.Y))
                w.SpotNodes.push_back(p);
            spots.push_back(Spot{p, RXYCoord{}});
            return true;
        });
        for (Spot& s : spots)
            MakeRXY(s.Node.X, s.Node.Y, s.Real);
        auto dist = [](const RXYCoord& a, const RXYCoord& b) {
            const double dx = a.X - b.X, dy = a.Y - b.Y;
            return std::sqrt(dx * dx + dy * dy);
        };
        std::vector<bool> used(spots.size(), false);
        if (!spots.empty()) {
            for (std::int32_t k = 1; k <= w.Poly.PolyCount(); ++k) {
                const TXYPoint v = w.Poly.PolyPoint(k);
                RXYCoord rv;
                MakeRXY(v.X, v.Y, rv);
                std::size_t best = 0;
                double bestD = dist(rv, spots[0].Real);
                for (std::size_t i = 1; i < spots.size(); ++i) {
                    const double d = dist(rv, spots[i].Real);
                    if (d < bestD) {
                        bestD = d;
                        best = i;
                    }
                }
                ConnectAreaNodes(w, v, spots[best].Node);
                used[best] = true;
            }
        }
        if (spots.size() >= 2) {
            auto nearest = [&](std::size_t from, std::size_t skip1, std::size_t skip2) {
                std::size_t best = spots.size();
                double bestD = 0;
                for (std::size_t i = 0; i < spots.size(); ++i) {
                    if (i == from || i == skip1 || i == skip2)
                        continue;
                    const double d = dist(spots[from].Real, spots[i].Real);
                    if (best == spots.size() || d < bestD) {
                        bestD = d;
                        best = i;
                    }
                }
                return best;
            };
            for (std::size_t r = 0; r < spots.size(); ++r) {
                if (used[r])
                    continue;
                const std::size_t c1 = nearest(r, r, r);
                ConnectAreaNodes(w, spots[r].Node, spots[c1].Node);
                const std::size_t c2 = nearest(r, c1, c1);
                if (c2 < spots.size())
                    ConnectAreaNodes(w, spots[r].Node, spots[c2].Node);
            }
        }
    }
}

namespace {

// The chords leaving one corner in one of four directions (along the rows
// or the columns, forwards or backwards), by their slope t: the other
// coordinate moves t per step. Step by step the cone keeps the slopes whose
// samples so far are not plainly outside the ring, and those whose samples
// are all plainly inside. A chord of s steps whose slope left the first at
// step s - 1 or before leaves the ring; one whose slope is still in the
// second stays inside; only the rest need the test sample by sample.
class TChordCone {
public:
    enum Verdict { Leaves, Stays, Test };

    TChordCone(TPolyLineIndex& lines, bool alongRows, std::int32_t dir, std::int32_t main, std::int32_t other)
        : fLines(lines), fAlongRows(alongRows), fDir(dir), fMain(main), fOther(other)
    {
        fMay.push_back({{-1 - Widen, 1 + Widen}});
        fSure.push_back({{-1 - Widen, 1 + Widen}});
    }

    // The most steps a chord in this direction can take and not leave the
    // ring, looking no further than `limit` steps.
    std::int32_t Reach(std::int32_t limit)
    {
        while (static_cast<std::int32_t>(fMay.size()) <= limit && !fMay.back().empty())
            Extend();
        return fMay.back().empty() ? static_cast<std::int32_t>(fMay.size()) - 1 : limit;
    }

    Verdict Judge(std::int32_t steps, double t)
    {
        const std::int32_t k = steps - 1;
        while (static_cast<std::int32_t>(fMay.size()) <= k && !fMay.back().empty())
            Extend();
        if (!Holds(fMay[std::min(static_cast<std::size_t>(k), fMay.size() - 1)], t))
            return Leaves;
        if (static_cast<std::size_t>(k) < fSure.size() && Holds(fSure[static_cast<std::size_t>(k)], t))
            return Stays;
        return Test;
    }

private:
    // Rounding of a sample's place, in slope units per step.
    static constexpr double Widen = 1e-9;
    using Cone = std::vector<std::pair<double, double>>;

    static bool Holds(const Cone& cone, double t)
    {
        const auto it = std::upper_bound(cone.begin(), cone.end(), t,
                                         [](double v, const std::pair<double, double>& p) { return v < p.first; });
        return it != cone.begin() && std::prev(it)->second >= t;
    }

    // The slopes of `before` whose sample at step k lies in one of the parts.
    Cone Narrow(const Cone& before, std::int32_t k, double widen) const
    {
        Cone cone;
        std::size_t j = 0;
        for (const auto& [x0, x1] : fParts) {
            const double t0 = (x0 - fOther) / k - widen, t1 = (x1 - fOther) / k + widen;
            while (j < before.size() && before[j].second < t0)
                ++j;
            for (std::size_t i = j; i < before.size() && before[i].first <= t1; ++i) {
                const double a = std::max(t0, before[i].first), b = std::min(t1, before[i].second);
                if (a <= b)
                    cone.emplace_back(a, b);
            }
        }
        return cone;
    }

    void Extend()
    {
        const auto k = static_cast<std::int32_t>(fMay.size());
        const std::int32_t line = fMain + k * fDir;
        const double lo = fOther - k - 1.0, hi = fOther + k + 1.0;
        fLines.Parts(fAlongRows, line, lo, hi, false, fParts);
        fMay.push_back(Narrow(fMay.back(), k, Widen));
        // The sure slopes only while they are any.
        if (static_cast<std::size_t>(k) == fSure.size() && !fSure.back().empty()) {
            fLines.Parts(fAlongRows, line, lo, hi, true, fParts);
            fSure.push_back(Narrow(fSure.back(), k, -Widen));
        }
    }

    TPolyLineIndex& fLines;
    bool fAlongRows;
    std::int32_t fDir, fMain, fOther;
    std::vector<Cone> fMay, fSure; // by step, from 0
    std::vector<std::pair<double, double>> fParts;
};

} // namespace

void TQMVGridArray::AreaChords(AreaWork& w)
{
    const std::int32_t n = w.Poly.PolyCount();
    auto interior = [&](const TXYPoint& p) {
        return p.X >= 1 && p.X <= NumCols() - 1 && p.Y >= 1 && p.Y <= NumRows() - 1;
    };
    std::vector<TXYPoint> vertices(static_cast<std::size_t>(std::max(n, 0)) + 1);
    for (std::int32_t i = 1; i <= n; ++i)
        vertices[static_cast<std::size_t>(i)] = w.Poly.PolyPoint(i);
    TPolyLineIndex* lines = w.LineIndex();
    // The interior corners by square of buckets, each in corner order: a
    // corner's chords go only as far as its cones reach, so only the corners
    // that near are looked at, and in the order the whole walk would take.
    constexpr std::int32_t bucket = 16;
    // Only interior corners draw chords, so the box (and the canvas over it)
    // leaves out corners off the grid: one far away must not size it.
    TNodeRange box{0, -1, 0, -1};
    for (std::int32_t j = 1; j <= n; ++j) {
        const TXYPoint& p = vertices[static_cast<std::size_t>(j)];
        if (!interior(p))
            continue;
        box = box.empty() ? TNodeRange{p.X, p.X, p.Y, p.Y}
                          : TNodeRange{std::min(box.Col0, p.X), std::max(box.Col1, p.X), std::min(box.Row0, p.Y),
                                       std::max(box.Row1, p.Y)};
    }
    const std::int32_t bucketCols = box.empty() ? 0 : (box.Col1 - box.Col0) / bucket + 1;
    const std::int32_t bucketRows = box.empty() ? 0 : (box.Row1 - box.Row0) / bucket + 1;
    std::vector<std::vector<std::int32_t>> buckets;
    // after[j]: the box of the interior corners j .. n - 1 (empty past them).
    std::vector<TNodeRange> after(static_cast<std::size_t>(std::max(n, 0)) + 2, TNodeRange{0, -1, 0, -1});
    if (lines) {
        for (std::int32_t j = n - 1; j >= 1; --j) {
            const TXYPoint& p = vertices[static_cast<std::size_t>(j)];
            TNodeRange& r = after[static_cast<std::size_t>(j)];
            r = after[static_cast<std::size_t>(j + 1)];
            if (!interior(p))
                continue;
            r = r.empty() ? TNodeRange{p.X, p.X, p.Y, p.Y}
                          : TNodeRange{std::min(r.Col0, p.X), std::max(r.Col1, p.X), std::min(r.Row0, p.Y),
                                       std::max(r.Row1, p.Y)};
        }
        buckets.resize(static_cast<std::size_t>(bucketCols) * static_cast<std::size_t>(bucketRows));
        for (std::int32_t j = 1; j <= n - 1; ++j) {
            const TXYPoint& p = vertices[static_cast<std::size_t>(j)];
            if (interior(p))
                buckets[static_cast<std::size_t>((p.X - box.Col0) / bucket) * static_cast<std::size_t>(bucketRows) +
                        static_cast<std::size_t>((p.Y - box.Row0) / bucket)]
                    .push_back(j);
        }
    }
    std::vector<std::int32_t> near;
    // The chords are drawn on a plain canvas over the corners' box and put
    // on the grid once at the end: a many-cornered area draws millions of
    // chords over the same few nodes. Spot elevations are never drawn over.
    enum : std::uint8_t { Untouched, Drawn, Spot };
    const std::size_t height = box.empty() ? 0 : static_cast<std::size_t>(box.Row1 - box.Row0 + 1);
    const std::size_t width = box.empty() ? 0 : static_cast<std::size_t>(box.Col1 - box.Col0 + 1);
    std::vector<double> canvas(width * height);
    std::vector<std::uint8_t> state(width * height, Untouched);
    auto cell = [&](std::int32_t c, std::int32_t r) {
        return static_cast<std::size_t>(c - box.Col0) * height + static_cast<std::size_t>(r - box.Row0);
    };
    for (const TXYPoint& p : w.SpotNodes)
        if (p.X >= box.Col0 && p.X <= box.Col1 && p.Y >= box.Row0 && p.Y <= box.Row1)
            state[cell(p.X, p.Y)] = Spot;
    auto elevation = [&](const TXYPoint& p) {
        const std::size_t k = cell(p.X, p.Y);
        return state[k] == Drawn ? canvas[k] : Slot(p.X, p.Y, w.S).Elevation;
    };
    TNodeRange drawn{0, -1, 0, -1};
    for (std::int32_t i = 1; i <= n - 3; ++i) {
        const TXYPoint a = vertices[static_cast<std::size_t>(i)];
        if (!interior(a))
            continue;
        // The cones of this corner, made as chords ask for them.
        std::unique_ptr<TChordCone> cones[4];
        auto coneOf = [&](bool alongRows, std::int32_t dir) -> TChordCone& {
            auto& cone = cones[(alongRows ? 0 : 2) + (dir > 0 ? 0 : 1)];
            if (!cone)
                cone = std::make_unique<TChordCone>(*lines, alongRows, dir, alongRows ? a.Y : a.X,
                                                    alongRows ? a.X : a.Y);
            return *cone;
        };
        auto inside = [&](const TXYPoint& b) {
            const std::int32_t dc = b.X - a.X, dr = b.Y - a.Y;
            const bool alongRows = std::abs(dr) >= std::abs(dc);
            const std::int32_t steps = alongRows ? std::abs(dr) : std::abs(dc);
            if (steps < 3 || !lines)
                return LineInsidePolygon(w, a, b);
            const std::int32_t dir = (alongRows ? dr : dc) > 0 ? 1 : -1;
            switch (coneOf(alongRows, dir).Judge(steps, static_cast<double>(alongRows ? dc : dr) / steps)) {
            case TChordCone::Leaves: return false;
            case TChordCone::Stays: return true;
            default: return LineInsidePolygon(w, a, b);
            }
        };
        near.clear();
        if (lines && i + 2 <= n - 1) {
            // A corner further in steps than its direction's cone reaches
            // leaves the ring (the cone says Leaves), unless it is near
            // enough for the exact test. The cones look no further than the
            // corners still to come.
            const TNodeRange& rest = after[static_cast<std::size_t>(i + 2)];
            const std::int32_t reach[4] = {coneOf(true, 1).Reach(rest.Row1 - a.Y), coneOf(true, -1).Reach(a.Y - rest.Row0),
                                           coneOf(false, 1).Reach(rest.Col1 - a.X), coneOf(false, -1).Reach(a.X - rest.Col0)};
            const std::int32_t far = std::max({2, reach[0], reach[1], reach[2], reach[3]});
            const std::int32_t c0 = std::max(a.X - far, rest.Col0), c1 = std::min(a.X + far, rest.Col1);
            const std::int32_t r0 = std::max(a.Y - far, rest.Row0), r1 = std::min(a.Y + far, rest.Row1);
            for (std::int32_t bc = (c0 - box.Col0) / bucket; c0 <= c1 && bc <= (c1 - box.Col0) / bucket; ++bc)
                for (std::int32_t br = (r0 - box.Row0) / bucket; r0 <= r1 && br <= (r1 - box.Row0) / bucket; ++br)
                    for (const std::int32_t j : buckets[static_cast<std::size_t>(bc) * static_cast<std::size_t>(bucketRows) +
                                                        static_cast<std::size_t>(br)]) {
                        if (j < i + 2)
                            continue;
                        const TXYPoint& b = vertices[static_cast<std::size_t>(j)];
                        const std::int32_t dc = b.X - a.X, dr = b.Y - a.Y;
                        const bool alongRows = std::abs(dr) >= std::abs(dc);
                        const std::int32_t steps = alongRows ? std::abs(dr) : std::abs(dc);
                        if (steps < 3 || steps <= reach[(alongRows ? 0 : 2) + ((alongRows ? dr : dc) > 0 ? 0 : 1)])
                            near.push_back(j);
                    }
            std::sort(near.begin(), near.end());
        } else {
            for (std::int32_t j = i + 2; j <= n - 1; ++j)
                near.push_back(j);
        }
        for (const std::int32_t j : near) {
            const TXYPoint b = vertices[static_cast<std::size_t>(j)];
            if (!interior(b) || !inside(b))
                continue;
            WalkLine(a.X, a.Y, b.X, b.Y, elevation(a), elevation(b), [&](std::int32_t c, std::int32_t r, double e) {
                const std::size_t k = cell(c, r);
                if (state[k] != Spot) {
                    state[k] = Drawn;
                    canvas[k] = e;
                }
            });
            GrowBox(drawn, a, b);
        }
    }
    if (drawn.empty())
        return;
    for (std::int32_t c = drawn.Col0; c <= drawn.Col1; ++c)
        for (std::int32_t r = drawn.Row0; r <= drawn.Row1; ++r)
            if (const std::size_t k = cell(c, r); state[k] == Drawn) {
                TViewGridSlot& slot = Slot(c, r, w.S);
                slot.PFlag = true;
                slot.Elevation = canvas[k];
                slot.PointNo = -w.N;
            }
    // What drawing them one by one would have marked besides the nodes.
    GrowBox(fPFlagBox[SlotIndex(w.S)], {drawn.Col0, drawn.Row0}, {drawn.Col1, drawn.Row1});
    (w.S ? fProposedEmpty : fExistingEmpty) = false;
}

void TQMVGridArray::AreaScanFill(AreaWork& w)
{
    if (w.Box.empty())
        return;
    const std::size_t s = SlotIndex(w.S);
    auto interior = [&](const TXYPoint& p) {
        return p.X >= 1 && p.X <= NumCols() - 1 && p.Y >= 1 && p.Y <= NumRows() - 1;
    };
    auto sweep = [&](TXYPoint start, TXYPoint step, std::int32_t count) {
        bool havePrev = false;
        TXYPoint prev;
        double prevElev = 0;
        for (std::int32_t k = 0; k < count; ++k) {
            const TXYPoint p{start.X + k * step.X, start.Y + k * step.Y};
            if (!InGrid(p.X, p.Y))
                continue;
            const TViewGridSlot& slot = NodeAt(p.X, p.Y).GridPoints[s];
            if (!slot.PFlag || slot.PointNo != w.N)
                continue;
            const double elev = slot.Elevation;
            if (!havePrev) {
                havePrev = true;
                prev = p;
                prevElev = elev;
            } else if (interior(prev) && interior(p) && LineInsidePolygon(w, prev, p)) {
                AreaLine(w, prev, p, prevElev, elev, w.N);
                prev = p;
                prevElev = elev;
            }
        }
    };
    const TNodeRange& b = w.Box;
    const std::int32_t width = b.Col1 - b.Col0 + 1, height = b.Row1 - b.Row0 + 1;
    for (std::int32_t r = b.Row0; r <= b.Row1; ++r) {
        sweep({b.Col0, r}, {1, 0}, width);
        sweep({b.Col1, r}, {-1, 0}, width);
    }
    for (std::int32_t c = b.Col1; c >= b.Col0; --c) {
        sweep({c, b.Row1}, {0, -1}, height);
        sweep({c, b.Row0}, {0, 1}, height);
    }
}

void TQMVGridArray::AreaAdjustment(AreaWork& w)
{
    if (w.Box.empty())
        return;
    const std::int32_t c0 = w.Box.Col0, c1 = std::min(w.Box.Col1, NumCols() - 1);
    if (c1 < c0)
        return;
    const std::size_t s = SlotIndex(w.S);
    std::vector<std::uint8_t> inside(static_cast<std::size_t>(c1 - c0 + 1));
    for (std::int32_t r = w.Box.Row0; r <= std::min(w.Box.Row1, NumRows() - 1); ++r) {
        w.Poly.PointInPolyRow(r, c0, c1, inside.data());
        for (std::int32_t c = c0; c <= c1; ++c)
            if (inside[static_cast<std::size_t>(c - c0)])
                NodeAt(c, r).GridPoints[s].Elevation -= w.D;
    }
}

void TQMVGridArray::ApplyArea(TAreaRecord& rec, bool Proposed)
{
    auto w = std::make_unique<AreaWork>();
    w->Rec = &rec;
    w->S = Proposed;
    w->N = rec.Poly_No;
    w->D = rec.LayerDepth();
    ClearPFlags(Proposed);

    TQMVPolyOffset& poly = w->Poly;
    poly.setCalculationOffset(CalculationOffset());
    poly.setCADOriginY(CADOriginY());
    poly.setCADCoordinates(CADCoordinates());
    poly.setAdjFactor(AdjFactor());
    poly.setUnits(Units());
    poly.setMetric_Units(Metric_Units());
    poly.setCalculating(true);
    poly.setIsRegion(false);
    if (!OnMakeRXYReal)
        throw e_MakeRXYException(Name() + " - OnMakeRXYReal is not assigned!");
    poly.OnMakeRXYReal = OnMakeRXYReal;
    try {
        poly.SetTicsPerGrid(GridFactor());
        poly.LoadAreaPolyReal(rec, 2147483647.0, 2147483647.0);
    } catch (const e_AreaCalcException& e) {
        const std::string text = "Error creating area - " + std::to_string(w->N) + ": " + e.what() +
                                 ".\n\nDo you want to delete this area?";
        if (ShowBox(gv::MsgIcon::Error, "Invalid Area", text, gv::MsgButton::Yes | gv::MsgButton::No) ==
            gv::MsgButton::Yes)
            Source->DeleteArea(w->N);
        gv::abortSilently();
    } catch (const e_AreaPolyError& e) {
        ShowBox(gv::MsgIcon::Error, e_AreaPolyError::Title(), e.what(), gv::MsgButton::Ok);
        gv::abortSilently();
    }
    Source->PostArea(rec);

    const std::int32_t type = rec.Type;
    if (type == at_Other)
        return;
    // The box of the outline's vertex nodes.
    const auto& outline =
        type == at_ElevationAdj ? rec.Corners : (rec.UseOffsetOutline() ? rec.OffsetCorners : rec.Corners);
    TNodeRange box;
    bool any = false;
    for (const TAreaVertex& v : outline) {
        std::int32_t c, r;
        XYtoColRow(v.X, v.Y, c, r);
        if (!any) {
            box = TNodeRange{c, c, r, r};
            any = true;
        } else {
            box.Col0 = std::min(box.Col0, c);
            box.Col1 = std::max(box.Col1, c);
            box.Row0 = std::min(box.Row0, r);
            box.Row1 = std::max(box.Row1, r);
        }
    }
    if (any) {
        box.Col0 = std::max(box.Col0, 0);
        box.Row0 = std::max(box.Row0, 0);
        box.Col1 = std::min(box.Col1, NumCols());
        box.Row1 = std::min(box.Row1, NumRows());
    }
    w->Box = box;

    if (type == at_ElevationAdj) {
        AreaAdjustment(*w);
        return;
    }
    if (rec.UseOffsetOutline())
        AreaOutline(*w, rec.OffsetCorners);
    AreaOutline(*w, rec.Corners);
    if (type == at_Surface)
        AreaInteriorPoints(*w);
    AreaChords(*w);
    AreaScanFill(*w);
}

void TQMVGridArray::ApplyAreaElevations(bool Proposed)
{
    if (!OnSetPIPFilter)
        throw e_GridArrayException("TQMVGridArray - OnSetPIPFilter not assigned.");
    const std::string label = Proposed ? "Proposed" : "Exisiting";
    // The first area clears every mark of the surface; later ones only what
    // the area before them marked.
    fPFlagBox[SlotIndex(Proposed)] = TNodeRange{0, NumCols(), 0, NumRows()};
    TSurfaceWalkGuard walk(*Source, TSurfaceTable::Areas, SurfaceView(Proposed));
    const std::int32_t n = Source->WalkCount(TSurfaceTable::Areas);
    std::int32_t i = 0;
    Source->Walk(TSurfaceTable::Areas, [&](const TSurfaceObject& o) {
        if (Progress("Processing " + label + " Area Elevations", i, n))
            return false;
        ++i;
        if (!o.Area)
            return true;
        TAreaRecord& rec = *o.Area;
        if (rec.Type < at_Surface || rec.Type > at_Basement) {
            ShowBox(gv::MsgIcon::Warning, "Invalid Area",
                    "Area " + std::to_string(rec.Poly_No) + " has an unknown type (" + std::to_string(rec.Type) +
                        ") and is left out of the calculation.",
                    gv::MsgButton::Ok);
            return true;
        }
        ApplyArea(rec, Proposed);
        return true;
    });
}

// ---------------------------------------------------------------------------
// Boundary slopes

namespace {

// A breakpoint of the lower envelope: Num / Den with Den > 0, or an infinity
// (Den 0, the sign in Num).
struct Breakpoint {
    std::int64_t Num = 0;
    std::int64_t Den = 0;
};

bool Less(const Breakpoint& a, const Breakpoint& b)
{
    if (a.Den == 0 || b.Den == 0) {
        const int ka = a.Den == 0 ? (a.Num < 0 ? -1 : 1) : 0;
        const int kb = b.Den == 0 ? (b.Num < 0 ? -1 : 1) : 0;
        return ka < kb;
    }
    return a.Num * b.Den < b.Num * a.Den;
}

bool LessThanInt(const Breakpoint& a, std::int64_t x)
{
    if (a.Den == 0)
        return a.Num < 0;
    return a.Num < x * a.Den;
}

bool EqualsInt(const Breakpoint& a, std::int64_t x) { return a.Den != 0 && a.Num == x * a.Den; }

// Position of the offset (dx, dy) in the ring search around a node: the
// ring's radius, then the place on the ring (top row left to right, right
// column down, bottom row right to left, left column up).
std::int64_t RingPlace(std::int32_t dx, std::int32_t dy)
{
    const std::int64_t r = std::max(std::abs(dx), std::abs(dy));
    std::int64_t pos;
    if (dy == -r)
        pos = dx + r;
    else if (dx == r)
        pos = 2 * r + (dy + r);
    else if (dy == r)
        pos = 4 * r + (r - dx);
    else
        pos = 6 * r + (r - dy);
    return r * (8 * r + 1) + pos;
}

} // namespace

void TQMVGridArray::TNearestMarked::Resize(std::size_t nodes, std::uint64_t* room, std::size_t roomWords)
{
    fSmall = nullptr;
    fOwnSmall.clear();
    fLarge.clear();
    if (Marked.size() >= 0xFFFF) {
        fLarge.assign(nodes, -1);
    } else if (room && (nodes + 3) / 4 <= roomWords) {
        fSmall = reinterpret_cast<std::uint16_t*>(room);
        std::fill_n(fSmall, nodes, std::uint16_t{0xFFFF});
    } else {
        fOwnSmall.assign(nodes, 0xFFFF);
        fSmall = fOwnSmall.data();
    }
}

void TQMVGridArray::TNearestMarked::Set(std::size_t node, std::int32_t entry)
{
    if (fSmall)
        fSmall[node] = entry < 0 ? 0xFFFF : static_cast<std::uint16_t>(entry);
    else
        fLarge[node] = entry;
}

TQMVGridArray::TNearestMarked TQMVGridArray::NearestMarkedNodes() const
{
    const std::int32_t numCols = NumCols(), numRows = NumRows();
    TNearestMarked nearest;
    // The marked rows of every column, and the marked nodes as bits along
    // the rows: the rows below are walked across the columns.
    std::vector<std::int32_t> colStart(static_cast<std::size_t>(numCols) + 1, 0);
    std::vector<std::int32_t> rows;
    // The room is free: the boundary slopes come after the last step that
    // takes the scratch. The set at its end, the nearest entries at its start.
    std::uint64_t* room = fScratch.Taken() ? nullptr : RoomWords();
    std::size_t roomWords = room ? RoomWordCount() : 0;
    const std::size_t setWords = TNodeSet::Words(numCols, numRows);
    std::uint64_t* setRoom = nullptr;
    if (setWords <= roomWords) {
        roomWords -= setWords;
        setRoom = room + roomWords;
    }
    TNodeSet markedSet(numCols, numRows, setRoom);
    for (std::int32_t c = 0; c < numCols; ++c) {
        colStart[static_cast<std::size_t>(c)] = static_cast<std::int32_t>(rows.size());
        for (std::int32_t r = 0; r < numRows; ++r)
            if ((NodeAt(c, r).GridPoints[1].FlagBits & fb_ProjectBoundary) != 0) {
                rows.push_back(r);
                markedSet.Set(c, r, true);
            }
    }
    auto marked = [&](std::int32_t c, std::int32_t r) { return markedSet.Has(c, r); };
    colStart[static_cast<std::size_t>(numCols)] = static_cast<std::int32_t>(rows.size());
    for (std::int32_t c = 0; c < numCols; ++c)
        for (std::int32_t k = colStart[static_cast<std::size_t>(c)]; k < colStart[static_cast<std::size_t>(c) + 1]; ++k)
            nearest.Marked.push_back(TXYPoint{c, rows[static_cast<std::size_t>(k)]});
    nearest.Resize(static_cast<std::size_t>(numCols) * numRows, room, roomWords);
    if (rows.empty())
        return nearest;
    // The list entry of the boundary node (c, r).
    auto entry = [&](std::int32_t c, std::int32_t r) {
        const auto first = rows.begin() + colStart[static_cast<std::size_t>(c)];
        const auto last = rows.begin() + colStart[static_cast<std::size_t>(c) + 1];
        return static_cast<std::int32_t>(std::lower_bound(first, last, r) - rows.begin());
    };

    // Every row on its own (each writes only its own entries): rows in pieces on several threads.
    auto pieceOfRows = [&](std::int32_t firstRow, std::int32_t endRow) {
        std::vector<std::int32_t> next(static_cast<std::size_t>(numCols)); // first marked row >= r
        for (std::int32_t c = 0; c < numCols; ++c) {
            const auto first = rows.begin() + colStart[static_cast<std::size_t>(c)];
            const auto last = rows.begin() + colStart[static_cast<std::size_t>(c) + 1];
            next[static_cast<std::size_t>(c)] =
                static_cast<std::int32_t>(std::lower_bound(first, last, firstRow) - rows.begin());
        }
        std::vector<std::int32_t> h(static_cast<std::size_t>(numCols));
        std::vector<std::int32_t> env(static_cast<std::size_t>(numCols));
        std::vector<Breakpoint> z(static_cast<std::size_t>(numCols) + 1);
        for (std::int32_t r = firstRow; r < endRow; ++r) {
            // Vertical distance to the nearest marked node of each column.
            for (std::int32_t c = 0; c < numCols; ++c) {
                std::int32_t& k = next[static_cast<std::size_t>(c)];
                const std::int32_t end = colStart[static_cast<std::size_t>(c) + 1];
                while (k < end && rows[static_cast<std::size_t>(k)] < r)
                    ++k;
                std::int32_t best = -1;
                if (k < end)
                    best = rows[static_cast<std::size_t>(k)] - r;
                if (k > colStart[static_cast<std::size_t>(c)]) {
                    const std::int32_t up = r - rows[static_cast<std::size_t>(k) - 1];
                    if (best < 0 || up < best)
                        best = up;
                }
                h[static_cast<std::size_t>(c)] = best;
            }
            // Lower envelope of (x - c)^2 + h(c)^2, keeping pieces that only
            // touch it, so that every column tied at a node is seen.
            auto F = [&](std::int32_t c) {
                const std::int64_t hc = h[static_cast<std::size_t>(c)];
                return hc * hc + static_cast<std::int64_t>(c) * c;
            };
            std::int32_t m = -1;
            for (std::int32_t q = 0; q < numCols; ++q) {
                if (h[static_cast<std::size_t>(q)] < 0)
                    continue;
                if (m < 0) {
                    m = 0;
                    env[0] = q;
                    z[0] = Breakpoint{-1, 0};
                    z[1] = Breakpoint{1, 0};
                    continue;
                }
                Breakpoint s;
                for (;;) {
                    const std::int32_t p = env[static_cast<std::size_t>(m)];
                    s = Breakpoint{F(q) - F(p), 2 * static_cast<std::int64_t>(q - p)};
                    if (m > 0 && Less(s, z[static_cast<std::size_t>(m)]))
                        --m;
                    else
                        break;
                }
                ++m;
                env[static_cast<std::size_t>(m)] = q;
                z[static_cast<std::size_t>(m)] = s;
                z[static_cast<std::size_t>(m) + 1] = Breakpoint{1, 0};
            }
            std::int32_t j = 0;
            for (std::int32_t x = 0; x < numCols; ++x) {
                const std::size_t out = static_cast<std::size_t>(r) + static_cast<std::size_t>(x) * numRows;
                if (marked(x, r)) {
                    const TNearestNode found = FindNearestMarked(TXYPoint{x, r});
                    if (found.Found())
                        nearest.Set(out, entry(found.Node.X, found.Node.Y));
                    continue;
                }
                while (LessThanInt(z[static_cast<std::size_t>(j) + 1], x))
                    ++j;
                std::int64_t bestD = 0, bestPlace = 0;
                std::int32_t best = -1;
                for (std::int32_t e = j; e <= m; ++e) {
                    if (e > j && !EqualsInt(z[static_cast<std::size_t>(e)], x))
                        break;
                    const std::int32_t c = env[static_cast<std::size_t>(e)];
                    const std::int32_t hc = h[static_cast<std::size_t>(c)];
                    const std::int64_t d = static_cast<std::int64_t>(c - x) * (c - x) +
                                           static_cast<std::int64_t>(hc) * hc;
                    for (const std::int32_t site : {r - hc, r + hc}) {
                        if (site < 0 || site >= numRows || !marked(c, site))
                            continue;
                        const std::int64_t place = RingPlace(c - x, site - r);
                        if (best < 0 || d < bestD || (d == bestD && place < bestPlace)) {
                            best = entry(c, site);
                            bestD = d;
                            bestPlace = place;
                        }
                    }
                }
                nearest.Set(out, best);
            }
        }
    };
    gv::ForEachPiece(static_cast<std::size_t>(numRows), 64, [&](std::size_t begin, std::size_t end) {
        pieceOfRows(static_cast<std::int32_t>(begin), static_cast<std::int32_t>(end));
    });
    return nearest;
}

void TQMVGridArray::SlopeNode(std::int32_t c, std::int32_t r, const TNearestMarked& nearest, double scale)
{
    c = std::clamp(c, 0, NumCols() - 1);
    r = std::clamp(r, 0, NumRows() - 1);
    TViewGridPoint& node = NodeAt(c, r);
    if (!NodeInBounds(c, r) || node.GridPoints[1].PointNo == pn_BoundarySlope)
        return;
    const std::int32_t idx = nearest.Get(static_cast<std::size_t>(r) + static_cast<std::size_t>(c) * NumRows());
    if (idx < 0)
        return;
    const TXYPoint B = nearest.Marked[static_cast<std::size_t>(idx)];
    const double p0 = node.GridPoints[1].Elevation;
    const double d = NodeDistance(c, r, B.X, B.Y);
    const double E = NodeAt(B.X, B.Y).GridPoints[0].Elevation;
    const double h = d * scale;
    if (h == 0)
        return;
    const double diff = p0 - E;
    if (diff == 0 || h / std::fabs(diff) >= BoundaryPitch())
        return;
    const double newElev = (diff > 0 ? 1.0 : -1.0) * h / BoundaryPitch() + E;
    bool clear = !(B.X == c && B.Y == r);
    if (clear && (std::abs(B.X - c) > 1 || std::abs(B.Y - r) > 1)) {
        const GridLine line(TXYPoint{c, r}, B);
        for (std::int64_t k = 1; k < line.Steps; ++k) {
            const TXYPoint p = line.At(k);
            const double e = NodeAt(p.X, p.Y).GridPoints[1].Elevation;
            if (e == p0 || NodeDistance(p.X, p.Y, c, r) * scale / std::fabs(e - p0) > BoundaryPitch()) {
                clear = false;
                break;
            }
        }
    }
    if (clear)
        RasterLine(B.X, B.Y, c, r, E, newElev, pn_BoundarySlope, true, false);
    else
        node.GridPoints[1].PointNo = pn_BoundarySlope;
}

void TQMVGridArray::ProcessBoundarySlopes()
{
    if (BoundaryPitch() == 0)
        throw e_BoundaryCalcException("Boundary Pitch is 0. Unable to calculate.");
    {
        TSurfaceWalkGuard walk(*Source, TSurfaceTable::Regions, TSurfaceView::Boundary);
        const std::int32_t n = Source->WalkCount(TSurfaceTable::Regions);
        std::int32_t i = 0;
        Source->Walk(TSurfaceTable::Regions, [&](const TSurfaceObject& o) {
            ++i;
            if (Progress("Processing boundary " + std::to_string(o.Object_No), i, n))
                return false;
            for (std::size_t v = 1; v < o.Points.size(); ++v) {
                TXYPoint a, b;
                XYtoColRow(o.Points[v - 1].X, o.Points[v - 1].Y, a.X, a.Y);
                XYtoColRow(o.Points[v].X, o.Points[v].Y, b.X, b.Y);
                if (a == b)
                    continue;
                const GridLine line(a, b);
                std::int64_t first = 0, last = line.Steps;
                line.StepsOnGrid(NumCols(), NumRows(), first, last);
                for (std::int64_t k = first; k <= last; ++k) {
                    const TXYPoint p = line.At(k);
                    if (!InGrid(p.X, p.Y))
                        continue;
                    TViewGridPoint& node = NodeAt(p.X, p.Y);
                    node.GridPoints[1].Elevation = node.GridPoints[0].Elevation;
                    node.GridPoints[1].PointNo = pn_BoundaryMatch;
                    node.GridPoints[1].FlagBits |= fb_ProjectBoundary;
                }
            }
            return true;
        });
    }
    if (fCancelled)
        return;
    const TNearestMarked nearest = NearestMarkedNodes();
    // Without a boundary node there is nothing to slope towards.
    if (nearest.Marked.empty())
        return;
    // Node steps to site units by the one length rule (the tablet factor included).
    const double scale = AdjFactor() * GridFactor() * CoordinateDistance(OnMakeRXYReal, {0, 0}, {1, 0}, this);
    const std::int32_t cx = NumCols() / 2, cy = NumRows() / 2;
    const std::int32_t R = std::max(cx, cy) + 1;
    for (std::int32_t j = 0; j < R; ++j) {
        if (Progress("Sloping boundaries: " + std::to_string(j) + " of " + std::to_string(R), j, R))
            return;
        for (std::int32_t c = cx - j; c <= cx + j; ++c) {
            SlopeNode(c, cy - j, nearest, scale);
            if (j > 0)
                SlopeNode(c, cy + j, nearest, scale);
        }
        if (j >= 1)
            for (std::int32_t r = cy - j + 1; r <= cy + j - 1; ++r) {
                SlopeNode(cx - j, r, nearest, scale);
                SlopeNode(cx + j, r, nearest, scale);
            }
    }
}
