/*
 * Stores a grid of nodes, each with one slot for the existing surface and one for the proposed,
 * then draws lines into it and searches it. AllocateViewArray must run after the dimensions are
 * set, because changing either one drops the storage. Drawing fills a slot's elevation, point
 * number and flags, and the line-of-sight test and nearest-node searches later read those numbers
 * and flags to decide what blocks or counts. Coordinates enter and leave through one pair of
 * conversions between plan positions and columns and rows.
 */
#include "geometry/QMVGridArrayBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::size_t SlotIndex(bool proposed) { return proposed ? 1 : 0; }

// Visits the nodes of the square ring of radius r around O, side by side: the
// row above from left to right, the right column downwards, the row below
// from right to left, the left column upwards. With corners twice, each
// corner is visited by both of its sides; otherwise only by the first.
// Sides on a row or column outside the grid are skipped whole, single nodes
// outside it one by one.
template <typename F>
void ForEachRingNode(const TXYPoint& O, std::int32_t r, bool cornersTwice, std::int32_t numCols,
                     std::int32_t numRows, F&& visit)
{
    // The offset trims the ends that a previous side has already visited. For r = 1 inside the
    // grid, k = 1 gives 3 + 2 + 2 + 1 = 8 visits, while k = 0 gives 12, with each of the four
    // corners seen twice.
    const std::int32_t k = cornersTwice ? 0 : 1;
    auto colOk = [&](std::int32_t c) { return c >= 0 && c < numCols; };
    auto rowOk = [&](std::int32_t w) { return w >= 0 && w < numRows; };
    std::int32_t row = O.Y - r;
    if (rowOk(row))
        for (std::int32_t c = O.X - r; c <= O.X + r; ++c)
            if (colOk(c))
                visit(c, row);
    std::int32_t col = O.X + r;
    if (colOk(col))
        for (std::int32_t w = O.Y - r + k; w <= O.Y + r; ++w)
            if (rowOk(w))
                visit(col, w);
    row = O.Y + r;
    if (rowOk(row))
        for (std::int32_t c = O.X + r - k; c >= O.X - r; --c)
            if (colOk(c))
                visit(c, row);
    col = O.X - r;
    if (colOk(col))
        for (std::int32_t w = O.Y + r - k; w >= O.Y - r + k; --w)
            if (rowOk(w))
                visit(col, w);
}

// Measured in grid steps, not in plan units, so a diagonal neighbour is about 1.414 away whatever
// the grid factor is.
double NodeDistance(const TXYPoint& a, std::int32_t col, std::int32_t row)
{
    const double dc = static_cast<double>(col) - a.X;
    const double dr = static_cast<double>(row) - a.Y;
    return std::sqrt(dc * dc + dr * dr);
}

} // namespace

TQMVBaseGridArray::TQMVBaseGridArray() = default;
TQMVBaseGridArray::~TQMVBaseGridArray() = default;

void TQMVBaseGridArray::setNumCols(std::int32_t v)
{
    // The block is laid out for the old width, so a changed width drops it together with its
    // contents. Setting the same value again keeps the grid.
    if (v != fNumCols)
        DeAllocate();
    fNumCols = v;
}

void TQMVBaseGridArray::setNumRows(std::int32_t v)
{
    if (v != fNumRows)
        DeAllocate();
    fNumRows = v;
}

void TQMVBaseGridArray::NodeRangeError(std::int32_t Col, std::int32_t Row)
{
    throw std::out_of_range("Grid node (" + std::to_string(Col) + ", " + std::to_string(Row) + ") is out of range");
}

double TQMVBaseGridArray::Existing(std::int32_t Col, std::int32_t Row) const
{
    return NodeRef(Col, Row).GridPoints[0].Elevation;
}

double TQMVBaseGridArray::Proposed(std::int32_t Col, std::int32_t Row) const
{
    return NodeRef(Col, Row).GridPoints[1].Elevation;
}

bool TQMVBaseGridArray::InBounds(std::int32_t Col, std::int32_t Row) const
{
    (void)NodeRef(Col, Row); // range error off the grid
    return NodeInBounds(Col, Row);
}

void TQMVBaseGridArray::setExisting(std::int32_t Col, std::int32_t Row, double Value)
{
    NodeRef(Col, Row).GridPoints[0].Elevation = Value;
}

const TViewGridPoint& TQMVBaseGridArray::ViewPoint(std::int32_t Col, std::int32_t Row) const
{
    return NodeRef(Col, Row);
}

void TQMVBaseGridArray::AllocateViewArray()
{
    // The checks come before the sizes are multiplied, since a negative dimension cast to an
    // unsigned type would ask for an enormous block. Zero is accepted: 0 by 0 still gives (0 + 1)
    // * (0 + 1) = 1 node.
    if (fNumCols > MaxGridDimension || fNumRows > MaxGridDimension)
        throw e_ViewGridException("Maximum grid dimension exceeded. Use a larger grid size.");
    if (fNumCols < 0 || fNumRows < 0)
        throw e_ViewGridException("Invalid grid dimension.");
    // Released first, so the old and new grids don't occupy memory together. If the allocation
    // then throws, the object is left without a grid.
    DeAllocate();
    // Each column keeps its own one-past row, so that writes to the extra
    // row never land on the next column's first node.
    const std::size_t count =
        static_cast<std::size_t>(fNumCols + 1) * static_cast<std::size_t>(fNumRows + 1);
    const std::size_t nodeBytes = count * sizeof(TViewGridPoint);
#ifdef __SANITIZE_ADDRESS__
    // Blocks of their own, so that an overrun of either is caught.
    std::size_t viewBytes = nodeBytes, inBytes = count;
    fView = std::unique_ptr<TViewGridPoint[], FreeNodes>(static_cast<TViewGridPoint*>(AllocateZeroed(viewBytes)),
                                                         FreeNodes{viewBytes});
    fInBounds = std::unique_ptr<std::uint8_t[], FreeNodes>(static_cast<std::uint8_t*>(AllocateZeroed(inBytes)),
                                                          FreeNodes{inBytes});
#else
    // One mapping: the in-bounds bytes follow the nodes on their last huge
    // page instead of taking small pages of their own, and the working room
    // follows them.
    const std::size_t roomAt = (nodeBytes + count + 63) / 64 * 64;
    // The working room starts on a multiple of 64 bytes: if nodes and in-bounds bytes take 1000,
    // it starts at 1024.
    std::size_t bytes = roomAt + WorkingRoomWords() * sizeof(std::uint64_t);
    // The call raises bytes to the size really mapped. It must come before the deleter is built,
    // which needs that size to unmap the whole block, and before the room is measured. No node
    // constructor runs, so nodes start as zero bytes.
    auto* block = static_cast<std::uint8_t*>(AllocateZeroed(bytes));
    fView = std::unique_ptr<TViewGridPoint[], FreeNodes>(reinterpret_cast<TViewGridPoint*>(block), FreeNodes{bytes});
    fInBounds = std::unique_ptr<std::uint8_t[], FreeNodes>(block + nodeBytes, FreeNodes{0}); // unmapped with the nodes
    // Rounding up to whole pages can leave more space than was requested, and the room takes that
    // slack as well.
    if (bytes > roomAt) {
        fRoom = reinterpret_cast<std::uint64_t*>(block + roomAt);
        fRoomWords = (bytes - roomAt) / sizeof(std::uint64_t);
    }
#endif
}

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}

// Takes the wanted size in bytes and, for a mapping, returns the rounded size through the same
// argument. Callers must keep the new value, as it is the length to unmap.
void* TQMVBaseGridArray::AllocateZeroed(std::size_t& bytes)
{
#ifdef __SANITIZE_ADDRESS__
    // The address sanitizer guards heap blocks only: an overrun of the grid must still be caught.
    void* block = std::calloc(std::max<std::size_t>(bytes, 1), 1);
    if (!block)
        throw std::bad_alloc();
    return block;
#endif
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // With pages of 4096 bytes, 5000 becomes 8192, and a request for 0 still gets one page.
    bytes = (std::max<std::size_t>(bytes, 1) + page - 1) / page * page;
    // A large block ends on a whole huge page: a partial last one would be
    // hundreds of small pages, each a costly first touch.
    if (bytes >= kHugePage)
        bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    // Mapped a huge page larger, then trimmed to start on a huge page.
    const std::size_t mapped = bytes + kHugePage;
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    // Rounds up to the next huge page. With 2 MiB wanted, 4 MiB are mapped; if they begin at 3
    // MiB, start is 4 MiB, and 1 MiB is trimmed at each end.
    const std::uintptr_t start = (at + kHugePage - 1) & ~(kHugePage - 1);
    if (start > at)
        ::munmap(p, start - at);
    const std::size_t tail = (at + mapped) - (start + bytes);
    if (tail > 0)
        ::munmap(reinterpret_cast<void*>(start + bytes), tail);
#ifdef MADV_HUGEPAGE
    // This is a hint whose result can be ignored: if it is refused, the mapping still works with
    // small pages.
    if (bytes >= kHugePage)
        ::madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(start);
}

// Gives the memory behind the working room back to the system but keeps the addresses mapped, so
// fRoom stays valid. Released pages read as zero when next touched, while the part of the room
// before the first whole page keeps its old values.
void TQMVBaseGridArray::ReleaseRoom()
{
    if (!fRoom)
        return;
    // Whole pages past the grid's own: the page the grid ends on stays.
    const std::size_t mapped = fView.get_deleter().bytes;
    // Large blocks are released in whole huge pages, so that none is split. In a 6 MiB mapping
    // whose room starts at 3 MiB, the last 2 MiB are released.
    const std::size_t page =
        mapped >= kHugePage ? kHugePage : static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(fView.get());
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(fRoom) + page - 1) & ~(page - 1);
    if (from < start + mapped)
        ::madvise(reinterpret_cast<void*>(from), start + mapped - from, MADV_DONTNEED);
}

void TQMVBaseGridArray::FreeNodes::operator()(void* p) const noexcept
{
#ifdef __SANITIZE_ADDRESS__
    std::free(p);
#else
    // A size of zero marks a pointer into a block that another pointer owns, as with the in-bounds
    // bytes.
    if (p && bytes > 0)
        ::munmap(p, bytes);
#endif
}

void TQMVBaseGridArray::DeAllocate()
{
    // The room lies inside the block that fView owns, so its pointer must not outlive that block.
    fRoom = nullptr;
    fRoomWords = 0;
    fView.reset();
    fInBounds.reset();
}

void TQMVBaseGridArray::ColRowToXY(std::int32_t Col, std::int32_t Row, double& X, double& Y) const
{
    X = Col * fGridFactor - fCalculationOffset.X;
    // CAD rows count downwards from the origin while Y grows upwards: with origin 100 and factor
    // 2, row 3 lies at Y = 94. Otherwise, with factor 2 and offset 10, row 7 lies at 14 - 10 = 4.
    Y = fCADCoordinates ? fCADOriginY - Row * fGridFactor : Row * fGridFactor - fCalculationOffset.Y;
}

void TQMVBaseGridArray::XYtoColRow(double X, double Y, std::int32_t& Col, std::int32_t& Row)
{
    // A handler replaces the built-in conversion entirely. SpotNode converts back with ColRowToXY,
    // which does not ask the handler, so the two must agree on where nodes lie.
    if (OnXYtoColRow) {
        OnXYtoColRow(X, Y, Col, Row, this);
        return;
    }
    // The result is not clamped to the grid; a position outside gives a column or row outside,
    // which callers have to test.
    Col = RoundToInt32((X + fCalculationOffset.X) / fGridFactor);
    Row = RoundToInt32(fCADCoordinates ? (fCADOriginY - Y) / fGridFactor
                                       : (Y + fCalculationOffset.Y) / fGridFactor);
}

// Snaps a position to a node. For the existing surface the snapped node is accepted as it is, even
// off the grid. For the proposed one it must satisfy Inside, or a neighbour that does is taken
// instead. On failure Node still holds the snapped node.
bool TQMVBaseGridArray::SpotNode(const TQMVRealPoint& P, bool Proposed,
                                 const std::function<bool(std::int32_t, std::int32_t)>& Inside, TXYPoint& Node)
{
    XYtoColRow(P.X, P.Y, Node.X, Node.Y);
    if (!Proposed || (InGrid(Node.X, Node.Y) && Inside(Node.X, Node.Y)))
        return true;
    // A spot on the boundary snaps outside as often as in. Half a node
    // outside a boundary, the nearest node inside lies within 1.6 steps.
    const double reach = 1.6 * GridFactor();
    // Distances are compared squared, which saves the roots: with factor 1 the limit is 2.56, so a
    // diagonal neighbour at 2.0 passes and a node two steps off at 4.0 does not.
    double best = reach * reach;
    bool found = false;
    TXYPoint in;
    // Two steps each way are enough: the snapped node is at most half a step from P on each axis,
    // so a node within 1.6 steps of P is at most 2.1 columns or rows from it.
    for (std::int64_t dr = -2; dr <= 2; ++dr)
        for (std::int64_t dc = -2; dc <= 2; ++dc) {
            // Widened to 64 bits, because a snapped node near the integer limits would overflow
            // when dr or dc is added. Narrowing back is done after the range test.
            const std::int64_t c = Node.X + dc, r = Node.Y + dr;
            if (c < 0 || c >= NumCols() || r < 0 || r >= NumRows() ||
                !Inside(static_cast<std::int32_t>(c), static_cast<std::int32_t>(r)))
                continue;
            double x, y;
            ColRowToXY(static_cast<std::int32_t>(c), static_cast<std::int32_t>(r), x, y);
            const double d = (x - P.X) * (x - P.X) + (y - P.Y) * (y - P.Y);
            // A node exactly at the limit still counts as long as none has been found. After that
            // ties keep the earlier node, the one with the lower row and then the lower column.
            if (d < best || (!found && d == best)) {
                best = d;
                in = TXYPoint{static_cast<std::int32_t>(c), static_cast<std::int32_t>(r)};
                found = true;
            }
        }
    if (found)
        Node = in;
    return found;
}

// Writes one node and silently ignores positions off the grid, so callers may draw past the edge.
// Flags are added to those already there, while the other fields are replaced.
void TQMVBaseGridArray::setPoint(std::int32_t jX, std::int32_t jY, std::int32_t jPoint,
                                 std::int32_t iFlagBits, double Elev, bool Proposed, bool PFlag)
{
    if (!InGrid(jX, jY))
        return;
    TViewGridSlot& s = NodeRef(jX, jY).GridPoints[SlotIndex(Proposed)];
    s.PFlag = PFlag;
    s.FlagBits |= iFlagBits;
    s.Elevation = Elev;
    s.PointNo = jPoint;
    if (Proposed)
        fProposedEmpty = false;
    else
        fExistingEmpty = false;
}

std::string TQMVBaseGridArray::MakeLocation(std::int32_t Col, std::int32_t Row) const
{
    // Several nodes can share one named cell: with 4 per cell, column 9 and row 3 fall in cell (2,
    // 0). A value of zero or less counts as 1, which also avoids dividing by zero.
    const std::int32_t per = fCalcPerGrid > 0 ? fCalcPerGrid : 1;
    return ColRowToCellName(Col / per, Row / per);
}

void TQMVBaseGridArray::MakeRXY(std::int32_t X, std::int32_t Y, RXYCoord& RXY)
{
    if (!OnMakeRXY)
        throw e_MakeRXYException(fName + " - OnMakeRXY is not assigned!");
    OnMakeRXY(X, Y, RXY, this);
}

bool TQMVBaseGridArray::CaptionMessage(const std::string& Caption)
{
    // Starts as false, so a handler that leaves it alone lets the work go on.
    bool cancel = false;
    OnCaptionMessage(Caption, cancel, this);
    return cancel;
}

bool TQMVBaseGridArray::StatusMessage(const std::string& Message, std::int32_t Position,
                                      bool ShowProgress, std::int32_t Max)
{
    bool cancel = false;
    // The handler takes Max before ShowProgress, the reverse of this method's own order.
    OnStatusMessage(Message, Position, Max, ShowProgress, cancel, this);
    return cancel;
}

std::string TQMVBaseGridArray::SurfaceName(bool Proposed) { return Proposed ? "proposed" : "existing"; }

void TQMVBaseGridArray::RasterLine(std::int32_t ACol, std::int32_t ARow, std::int32_t BCol,
                                   std::int32_t BRow, double EA, double EB, std::int32_t PointNo,
                                   bool Proposed, bool PFlag)
{
    if (InGrid(ACol, ARow) && InGrid(BCol, BRow)) {
        // Every node between two real nodes is real: the slots are written in place.
        const std::size_t s = SlotIndex(Proposed);
        WalkLine(ACol, ARow, BCol, BRow, EA, EB, [&](std::int32_t c, std::int32_t r, double e) {
            TViewGridSlot& slot = NodeAt(c, r).GridPoints[s];
            slot.PFlag = PFlag;
            slot.Elevation = e;
            slot.PointNo = PointNo;
        });
        (Proposed ? fProposedEmpty : fExistingEmpty) = false;
        return;
    }
    // With an end off the grid, each node goes through setPoint, which drops those outside. The
    // line is walked from its true ends instead of being clipped first. Passing 0 as flags leaves
    // existing flags alone, as the direct path does.
    WalkLine(ACol, ARow, BCol, BRow, EA, EB, [&](std::int32_t c, std::int32_t r, double e) {
        setPoint(c, r, PointNo, 0, e, Proposed, PFlag);
    });
}

void TQMVBaseGridArray::DrawSegment(std::int32_t ACol, std::int32_t ARow, double EA,
                                    std::int32_t BCol, std::int32_t BRow, double EB,
                                    std::int32_t PointNo, bool Proposed)
{
    const std::size_t s = SlotIndex(Proposed);
    // Read before drawing, because RasterLine overwrites the point numbers along the line.
    // Vertices that already had a number get it back afterwards: if A holds 12 and B has none, a
    // segment drawn as 40 leaves A at 12, while B keeps what the line wrote.
    const std::int32_t pointA = InGrid(ACol, ARow) ? NodeRef(ACol, ARow).GridPoints[s].PointNo : pn_None;
    const std::int32_t pointB = InGrid(BCol, BRow) ? NodeRef(BCol, BRow).GridPoints[s].PointNo : pn_None;
    RasterLine(ACol, ARow, BCol, BRow, EA, EB, PointNo, Proposed, false);
    if (pointA != pn_None)
        NodeRef(ACol, ARow).GridPoints[s].PointNo = pointA;
    if (pointB != pn_None)
        NodeRef(BCol, BRow).GridPoints[s].PointNo = pointB;
    // FindNearestKnown does not treat a node with this flag as carrying a known elevation, so it
    // passes over B unless told to accept other nodes too.
    if (InGrid(BCol, BRow))
        NodeRef(BCol, BRow).GridPoints[s].FlagBits |= fb_SegmentEnd;
}

// Steps along the longer axis, one node at a time, and fails at the first occupied node. The two
// end nodes are not tested, so their own points don't block the view.
bool TQMVBaseGridArray::LineOfSight(const TXYPoint& O, const TXYPoint& T, bool Proposed) const
{
    const std::size_t s = SlotIndex(Proposed);
    auto empty = [&](std::int32_t c, std::int32_t r) {
        if (c < 0 || c > fNumCols || r < 0 || r > fNumRows)
            return true;
        const TViewGridPoint& n = NodeRef(c, r);
        // On the proposed surface, a node outside the boundary blocks the view even when it holds
        // no point.
        return n.GridPoints[s].PointNo == pn_None && (!Proposed || NodeInBounds(c, r));
    };
    const std::int32_t dc = T.X - O.X;
    const std::int32_t dr = T.Y - O.Y;
    const bool alongCols = std::abs(dc) >= std::abs(dr);
    const std::int32_t steps = alongCols ? std::abs(dc) : std::abs(dr);
    // Equal or adjacent nodes have nothing between them, and returning here also keeps the
    // division below from having a zero divisor.
    if (steps <= 1)
        return true;
    const std::int32_t dir = (alongCols ? dc : dr) > 0 ? 1 : -1;
    const double otherStep = static_cast<double>(alongCols ? dr : dc) / steps;
    // Eastward, both rows next to the line must be empty.
    const bool bothRows = alongCols && dc > 0;
    double other = alongCols ? O.Y : O.X;
    std::int32_t main = alongCols ? O.X : O.Y;
    for (std::int32_t i = 1; i < steps; ++i) {
        main += dir;
        other += otherStep;
        const std::int32_t rounded = RoundToInt32(other);
        if (alongCols) {
            if (!empty(main, rounded))
                return false;
            // Going from (0, 0) to (4, 3), the line is at 0.75 in column 1, so rows 1 and 0 must
            // both be empty. The same line walked westward tests just the rounded row, so the
            // answer can depend on direction.
            if (bothRows && !empty(main, static_cast<std::int32_t>(std::trunc(other))))
                return false;
        } else if (!empty(rounded, main)) {
            return false;
        }
    }
    return true;
}

// Searches outwards in square rings for the nearest node with a usable elevation, leaving out O
// itself and nodes that carry the same line number as O.
TNearestNode TQMVBaseGridArray::FindNearestKnown(const TXYPoint& O, bool Proposed,
                                                 bool AcceptAny) const
{
    TNearestNode best;
    if (!Allocated())
        return best;
    const std::size_t s = SlotIndex(Proposed);
    const std::int32_t ownNo = InGrid(O.X, O.Y) ? NodeRef(O.X, O.Y).GridPoints[s].PointNo : pn_None;
    // Single elevation points share one number, so equality there doesn't mean the same line.
    // Replacing it with pn_None keeps other such points eligible.
    const std::int32_t lineNo = ownNo == pn_PointElevation ? pn_None : ownNo;
    constexpr std::int32_t known = fb_PointElevation | fb_ContourVertex | fb_DesignLineVertex;
    // Reaches the farthest edge: with 100 columns, 50 rows and O at (10, 20), the largest of 10,
    // 90, 20 and 30 is 90.
    const std::int32_t maxR = std::max({O.X, fNumCols - O.X, O.Y, fNumRows - O.Y});
    for (std::int32_t r = 1; r <= maxR; ++r) {
        // Every node of this ring and beyond is at least r away: none can
        // tie or beat a nearer best.
        if (r > best.Distance)
            break;
        ForEachRingNode(O, r, true, fNumCols, fNumRows, [&](std::int32_t c, std::int32_t w) {
            if (c == O.X && w == O.Y)
                return;
            const TViewGridPoint& n = NodeAt(c, w);
            const TViewGridSlot& slot = n.GridPoints[s];
            if (Proposed && !NodeInBounds(c, w))
                return;
            const bool carries = (slot.FlagBits & known) != 0 && (slot.FlagBits & fb_SegmentEnd) == 0;
            if (!carries && !AcceptAny)
                return;
            // These exclusions hold even with AcceptAny, which lifts just the flag test above.
            if (slot.PointNo == pn_None || slot.PointNo == pn_WireFrame || slot.PointNo == lineNo)
                return;
            const double d = NodeDistance(O, c, w);
            // Ties go to the node visited last, which makes the ring order part of the result. If
            // the four diagonal neighbours tie, the top left one wins, because visiting corners
            // twice ends the ring there; with single visits it would be the bottom left.
            if (d <= best.Distance) {
                best.Node = TXYPoint{c, w};
                best.Elevation = slot.Elevation;
                best.Distance = d;
            }
        });
    }
    return best;
}

TNearestNode TQMVBaseGridArray::FindNearestMarked(const TXYPoint& O) const
{
    TNearestNode best;
    if (!Allocated())
        return best;
    const std::int32_t maxR = std::max({O.X, fNumCols - O.X, O.Y, fNumRows - O.Y});
    for (std::int32_t r = 1; r <= maxR; ++r) {
        // Stops one ring earlier than FindNearestKnown on a tie: a node 3 columns and 4 rows away
        // is found on ring 4 at distance 5, and ring 5 could at best equal it. The first node
        // visited therefore wins.
        if (r >= best.Distance)
            break; // nothing further can be strictly nearer
        ForEachRingNode(O, r, false, fNumCols, fNumRows, [&](std::int32_t c, std::int32_t w) {
            if (c == O.X && w == O.Y)
                return;
            const TViewGridPoint& n = NodeAt(c, w);
            if ((n.GridPoints[1].FlagBits & fb_ProjectBoundary) == 0)
                return;
            const double d = NodeDistance(O, c, w);
            if (d < best.Distance) {
                best.Node = TXYPoint{c, w};
                // The boundary mark is read from the proposed slot, but the elevation returned is
                // that of the existing surface at the same node.
                best.Elevation = n.GridPoints[0].Elevation;
                best.Distance = d;
            }
        });
    }
    return best;
}
