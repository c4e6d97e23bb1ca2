#include "geometry/QMVGridArray.h"

#include "geometry/QMVGridArrayShared.h"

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

using gvgrid::MostCandidates;
using gvgrid::NodeDistance;
using gvgrid::SlotIndex;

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
        bool started = false, lastOn = false;
        for (const TQMVRealPoint& p : o.Points) {
            std::int32_t c, r;
            XYtoColRow(p.X, p.Y, c, r);
            if (started && c == last.X && r == last.Y)
                continue;
            // Contours often run past the site: a vertex off the grid still
            // bends the line, whose part on the grid alone is drawn.
            const bool on = InGrid(c, r);
            if (on)
                setPoint(c, r, o.Object_No, fb_ContourVertex, elev, o.Proposed, false);
            if (started && on && lastOn) {
                const bool neighbour = std::abs(c - last.X) <= 1 && std::abs(r - last.Y) <= 1;
                if (!neighbour)
                    RasterLine(last.X, last.Y, c, r, elev, elev, o.Object_No, o.Proposed, false);
            } else if (started) {
                RasterLineOnGrid(last, TXYPoint{c, r}, elev, elev, o.Object_No, o.Proposed, false);
            }
            last = TXYPoint{c, r};
            lastOn = on;
            started = true;
        }
        return true;
    });
}

void TQMVGridArray::RasterLineOnGrid(const TXYPoint& A, const TXYPoint& B, double EA, double EB,
                                     std::int32_t PointNo, bool Proposed, bool PFlag)
{
    if (InGrid(A.X, A.Y) && InGrid(B.X, B.Y)) {
        RasterLine(A.X, A.Y, B.X, B.Y, EA, EB, PointNo, Proposed, PFlag);
        return;
    }
    // The nodes RasterLine would visit, in 64 bits and only over the steps
    // whose main coordinate lies on the grid: an end may lie far off.
    const std::int64_t dc = static_cast<std::int64_t>(B.X) - A.X;
    const std::int64_t dr = static_cast<std::int64_t>(B.Y) - A.Y;
    if (dc == 0 && dr == 0)
        return;
    const bool alongCols = std::abs(dc) >= std::abs(dr);
    const std::int64_t steps = alongCols ? std::abs(dc) : std::abs(dr);
    const std::int64_t dir = (alongCols ? dc : dr) > 0 ? 1 : -1;
    const double otherStep = static_cast<double>(alongCols ? dr : dc) / static_cast<double>(steps);
    const double elevStep = (EB - EA) / static_cast<double>(steps);
    const std::int64_t start = alongCols ? A.X : A.Y;
    const std::int64_t last = (alongCols ? NumCols() : NumRows()) - 1;
    const std::int64_t from = std::max<std::int64_t>(0, dir > 0 ? -start : start - last);
    const std::int64_t to = std::min<std::int64_t>(steps, dir > 0 ? last - start : start);
    const double otherStart = alongCols ? A.Y : A.X;
    const double otherLast = (alongCols ? NumRows() : NumCols()) - 1;
    for (std::int64_t k = from; k <= to; ++k) {
        const double other = std::nearbyint(otherStart + static_cast<double>(k) * otherStep);
        if (!(other >= 0 && other <= otherLast))
            continue;
        const auto m = static_cast<std::int32_t>(start + k * dir);
        const auto o = static_cast<std::int32_t>(other);
        const double e = EA + static_cast<double>(k) * elevStep;
        if (alongCols)
            setPoint(m, o, PointNo, 0, e, Proposed, PFlag);
        else
            setPoint(o, m, PointNo, 0, e, Proposed, PFlag);
    }
}

void TQMVGridArray::ScanPointElevations()
{
    TSurfaceWalkGuard walk(*Source, TSurfaceTable::Points, TSurfaceView::All);
    Source->Walk(TSurfaceTable::Points, [&](const TSurfaceObject& o) {
        if (o.Points.empty())
            return true;
        TXYPoint n;
        const double elev = o.Elevations.empty() ? 0.0 : o.Elevations[0];
        SpotNode(o.Points[0], o.Proposed, n);
        if (InGrid(n.X, n.Y))
            setPoint(n.X, n.Y, pn_PointElevation, fb_PointElevation, elev, o.Proposed, false);
        return true;
    });
}

bool TQMVGridArray::SpotNode(const TQMVRealPoint& P, bool Proposed, TXYPoint& Node)
{
    return TQMVBaseGridArray::SpotNode(
        P, Proposed, [this](std::int32_t c, std::int32_t r) { return NodeInBounds(c, r); }, Node);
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
            if (!first && c == last.X && r == last.Y)
                continue;
            const bool on = InGrid(c, r);
            const double elev = i < o.Elevations.size() ? o.Elevations[i] : 0.0;
            if (on)
                setPoint(c, r, o.Object_No, fb_DesignLineVertex, elev, o.Proposed, false);
            if (!first)
                RasterLineOnGrid(last, TXYPoint{c, r}, lastElev, elev, pn_DesignLine, o.Proposed, false);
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
            RasterLineOnGrid(TXYPoint{c0, r0}, TXYPoint{c1, r1}, p.Elevation, q.Elevation,
                             a.Poly_No + pn_AreaEdgeBase, a.Proposed, false);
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
        TXYPoint n;
        SpotNode(o.Points[0], Proposed, n);
        if (InGrid(n.X, n.Y))
            ConnectNode(n, 8, Proposed);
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

TQMVGridArray::KnownIndex::Candidate* TQMVGridArray::IndexRoom(bool AcceptAny, std::size_t most)
{
    const std::size_t each = ((most + 1) * sizeof(KnownIndex::Candidate) + 7) / 8;
    if (fScratch.Taken() || !RoomWords() || RoomWordCount() < 2 * each)
        return nullptr;
    return reinterpret_cast<KnownIndex::Candidate*>(RoomWords() + (AcceptAny ? each : 0));
}
