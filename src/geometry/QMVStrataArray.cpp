/*
 * Builds a thickness grid for each soil stratum from the boring records, then shares the site's
 * cut among the strata and totals it by material. CalcStrata must run first: it sizes the grids,
 * lays one network of lines between borings, corners and edges, and for each stratum draws that
 * network, fills the nodes between and copies the result to fThickness. CalcCuts reads those
 * thicknesses and uses the first stratum's grid to carry the cut still left from one stratum to
 * the next. It writes the totals to the material table, which the fill queries at the end sum up.
 */
#include "geometry/QMVStrataArray.h"

#include "geometry/QMVTableView.h"
#include "platform/core/NumberFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

// ---------------------------------------------------------------------------
// Vectors

void TStrataVectorArray::Allocate(std::int32_t numVectors)
{
    // The slots are made at full size here and AddVector only fills them in, so the capacity is
    // fixed until the next Allocate. A negative count is taken as 0.
    VectorArray.assign(static_cast<std::size_t>(std::max(numVectors, 0)), TQMVVector{});
    fNumVectors = std::max(numVectors, 0);
    fCount = 0;
    fIndex = -1;
}

void TStrataVectorArray::Deallocate()
{
    VectorArray.clear();
    fNumVectors = 0;
    fCount = 0;
    fIndex = -1;
}

void TStrataVectorArray::AddVector(const TXYPoint& pt0, const TXYPoint& pt1, std::int32_t LineNum)
{
    // Capacity is tested before the search for duplicates, so a full array throws even for a
    // vector it already holds.
    if (fCount >= fNumVectors)
        throw eTooManyVectors("Vector count exceeded");
    // A vector with its ends swapped counts as the same one. The first copy keeps its line number,
    // and fIndex stays where it was.
    for (std::int32_t i = 0; i < fCount; ++i) {
        const TQMVVector& v = VectorArray[static_cast<std::size_t>(i)];
        if ((v.Point0.Pnt == pt0 && v.Point1.Pnt == pt1) || (v.Point0.Pnt == pt1 && v.Point1.Pnt == pt0))
            return;
    }
    // The end elevations stay 0 because the network is shared by the strata; DrawVectors reads the
    // real ones from the grid it draws into.
    VectorArray[static_cast<std::size_t>(fCount)] = TQMVVector{{pt0, 0.0, LineNum}, {pt1, 0.0, LineNum}};
    fIndex = fCount++;
}

const TQMVVector& TStrataVectorArray::GetVector(std::int32_t iIndex) const
{
    // The limit is the number of vectors added, not the capacity, so slots not yet filled cannot
    // be read.
    if (iIndex < 0 || iIndex >= fCount)
        throw eTooManyVectors("Vector index exceeds count");
    return VectorArray[static_cast<std::size_t>(iIndex)];
}

// ---------------------------------------------------------------------------
// Stratum grids

void TStrataGridArray::Allocate()
{
    // Nodes of the right size are reset, not made again: a fresh
    // allocation costs its first touch of every page.
    if (!Allocated())
        AllocateViewArray();
    InitializeArray();
}

void TStrataGridArray::EliminateNegatives()
{
    if (!Allocated())
        return;
    // Both loops include the last index, as a grid has one more node than cells each way. A
    // negative thickness would otherwise raise the cut left for the strata below when CalcCuts
    // subtracts it.
    for (std::int32_t c = 0; c <= NumCols(); ++c)
        for (std::int32_t r = 0; r <= NumRows(); ++r) {
            double& e = NodeAt(c, r).GridPoints[0].Elevation;
            if (e < 0)
                e = 0;
        }
}

// ---------------------------------------------------------------------------
// The record of the first fill phase
//
// Which node the interpolation fills, and between which two nodes, depends
// only on which nodes are known, never on their elevations; the vector
// network puts known nodes in the same places in every stratum grid. So the
// segments are found once, by the surface model's rules for an existing
// surface, and drawn into each grid with that grid's own end elevations.

class TQMVStrataArray::FillPlan {
public:
    // The segments the first fill phase would draw into the existing surface of grid.
    void Record(const TQMVBaseGridArray& grid)
    {
        fCols = grid.NumCols();
        fRows = grid.NumRows();
        fSegments.clear();
        // fStart and fInside describe the grid before filling; Matches compares later grids with
        // them, so Examine must not change them.
        fStart.assign(static_cast<std::size_t>(fCols) * static_cast<std::size_t>(fRows), Empty);
        fInside.assign(fStart.size(), 0);
        for (std::int32_t c = 0; c < fCols; ++c)
            for (std::int32_t r = 0; r < fRows; ++r) {
                const TViewGridPoint& n = grid.ViewPoint(c, r);
                fStart[Index(c, r)] = StateOf(n.GridPoints[0].PointNo);
                fInside[Index(c, r)] = grid.InBounds(c, r) ? 1 : 0;
            }
        // With no known node there is nothing to interpolate between. The starting state is
        // already stored, so another empty grid of this size and area still matches.
        if (grid.ExistingEmpty())
            return;
        // The recording works on a copy, in which nodes turn to Smoothed as segments are found.
        fState = fStart;
        // The index in fLines is also the family number, which Ray relies on when it picks a
        // direction.
        for (std::int32_t f = 0; f < 4; ++f)
            fLines[f].Size(f, fCols, fRows);
        for (std::int32_t c = 0; c < fCols; ++c)
            for (std::int32_t r = 0; r < fRows; ++r)
                if (fState[Index(c, r)] != Empty)
                    MarkKnown(c, r);
        // Nodes are visited in square rings from the centre outwards. The order decides the
        // result, since each segment found fills nodes that later visits skip and gives later rays
        // new nodes to stop at.
        const std::int32_t cx = fCols / 2, cy = fRows / 2;
        // Half the longer side plus 2 is enough to reach the border: with 100 columns the centre
        // is 50, column 0 lies 50 rings out and rmax is 52.
        const std::int32_t rmax = std::max(fCols, fRows) / 2 + 2;
        for (std::int32_t pass = 0; pass <= 8; ++pass) {
            // Even passes take even positions and odd passes odd ones, counted by column on the
            // two row sides of a ring and by row on the two column sides. The centre is tried in
            // each pass.
            const std::int32_t parity = pass % 2;
            if (cx < fCols && cy < fRows)
                Examine(cx, cy, pass);
            for (std::int32_t r = 1; r <= rmax; ++r) {
                // The sides are clamped to the grid, and the tests below skip a side that lies
                // outside it; otherwise the clamped side would walk the border line again for each
                // larger ring.
                const std::int32_t left = std::max(cx - r, 0), right = std::min(cx + r, fCols - 1);
                const std::int32_t top = std::max(cy - r, 0), bottom = std::min(cy + r, fRows - 1);
                // Each side starts one node past a corner and runs through the next, so a ring
                // wholly inside the grid meets each of its corners once.
                if (cy - r >= 0)
                    for (std::int32_t c = right - 1; c >= left; --c)
                        if ((c & 1) == parity)
                            Examine(c, top, pass);
                if (cx - r >= 0)
                    for (std::int32_t w = top + 1; w <= bottom; ++w)
                        if ((w & 1) == parity)
                            Examine(left, w, pass);
                if (cy + r < fRows)
                    for (std::int32_t c = left + 1; c <= right; ++c)
                        if ((c & 1) == parity)
                            Examine(c, bottom, pass);
                if (cx + r < fCols)
                    for (std::int32_t w = bottom - 1; w >= top; --w)
                        if ((w & 1) == parity)
                            Examine(right, w, pass);
            }
        }
        // The node states and bit lines serve the recording alone; Matches needs fStart and
        // fInside, and Replay needs the segments.
        fState = {};
        for (Lines& l : fLines)
            l = Lines{};
    }

    // Whether grid starts with the known nodes and calculation area the record was made from.
    bool Matches(const TQMVBaseGridArray& grid) const
    {
        if (grid.NumCols() != fCols || grid.NumRows() != fRows)
            return false;
        // One differing node is enough to reject the record, because a single known node more or
        // less can change which segments are chosen after it. This can happen where a boring has
        // no record of a stratum.
        for (std::int32_t c = 0; c < fCols; ++c)
            for (std::int32_t r = 0; r < fRows; ++r) {
                const TViewGridPoint& n = grid.ViewPoint(c, r);
                if (fStart[Index(c, r)] != StateOf(n.GridPoints[0].PointNo) ||
                    fInside[Index(c, r)] != (grid.InBounds(c, r) ? 1 : 0))
                    return false;
            }
        return true;
    }

    // Call this only on a grid that Matches accepts. The segments must be drawn in recorded order:
    // a later one may end on a node that an earlier one interpolated, and its elevation is read
    // from the grid only when its turn comes.
    void Replay(TQMVBaseGridArray& grid) const
    {
        for (const Segment& s : fSegments)
            grid.DrawSegment(s.A.X, s.A.Y, grid.Existing(s.A.X, s.A.Y), s.B.X, s.B.Y, grid.Existing(s.B.X, s.B.Y),
                             pn_Smoothed, false);
    }

private:
    enum : std::uint8_t { Empty, Known, Smoothed };
    // Only the ends are kept, without elevations, so that one record serves strata of different
    // thickness.
    struct Segment {
        TXYPoint A, B;
    };

    // The nodes of one direction's lines as bits, set where a node is not
    // empty, so that a ray finds the node that stops it a word at a time.
    // Family 0 runs along the rows (1, 0), 1 along the columns (0, 1), 2 and
    // 3 along the diagonals (1, 1) and (-1, 1); a line's position is the
    // column for family 0 and the row for the others, so a step along the
    // direction is position + 1.
    struct Lines {
        // Rows is kept because Place needs it to shift the numbers of the rising diagonals to 0
        // and up.
        std::int32_t Family = 0, Rows = 0;
        std::size_t Words = 0; // per line
        std::vector<std::uint64_t> Bits;

        void Size(std::int32_t family, std::int32_t cols, std::int32_t rows)
        {
            Family = family;
            Rows = rows;
            // A grid has cols + rows - 1 diagonals each way: 5 columns and 4 rows give 8, and c -
            // r + 3 then runs from 0 to 7.
            const std::int32_t lines = family == 0 ? rows : (family == 1 ? cols : cols + rows - 1);
            const std::int32_t length = family == 0 ? cols : rows;
            // Rounded up to whole words: a line of 100 nodes takes (100 + 63) / 64 = 2. Diagonals
            // get the full row count, though many are shorter; the bits past their ends stay 0 and
            // stop nothing.
            Words = (static_cast<std::size_t>(length) + 63) / 64;
            Bits.assign(Words * static_cast<std::size_t>(lines), 0);
        }
        void Place(std::int32_t c, std::int32_t r, std::size_t& line, std::int32_t& pos) const
        {
            switch (Family) {
            case 0: line = static_cast<std::size_t>(r), pos = c; break;
            case 1: line = static_cast<std::size_t>(c), pos = r; break;
            case 2: line = static_cast<std::size_t>(c - r + Rows - 1), pos = r; break;
            default: line = static_cast<std::size_t>(c + r), pos = r; break;
            }
        }
        void Set(std::int32_t c, std::int32_t r)
        {
            std::size_t line;
            std::int32_t pos;
            Place(c, r, line, pos);
            // Position 70 is bit 6 of the line's second word.
            Bits[line * Words + static_cast<std::size_t>(pos >> 6)] |= std::uint64_t{1} << (pos & 63);
        }
        // Steps from (c, r) to the first set bit forward (+1) or backward
        // (-1) along its line; 0 for none.
        std::int32_t Next(std::int32_t c, std::int32_t r, std::int32_t way) const
        {
            std::size_t line;
            std::int32_t pos;
            Place(c, r, line, pos);
            const std::uint64_t* w = &Bits[line * Words];
            if (way > 0) {
                // The search starts one past the node itself, so a node never stops its own ray
                // and 0 is free to mean that nothing was found.
                std::int32_t p = pos + 1;
                std::size_t i = static_cast<std::size_t>(p >> 6);
                // At position 63 of a 64-node line the next position would be in a second word
                // that the line does not have.
                if (i >= Words)
                    return 0;
                // Clears the bits before p. From position 5, p is 6 and bits 0 to 5 go; a first
                // set bit at 9 then gives 9 - 5 = 4 steps.
                std::uint64_t word = w[i] & (~std::uint64_t{0} << (p & 63));
                while (word == 0) {
                    if (++i >= Words)
                        return 0;
                    word = w[i];
                }
                return static_cast<std::int32_t>(i * 64 + static_cast<std::size_t>(std::countr_zero(word))) - pos;
            }
            // Nothing lies behind position 0, and p would become -1 below.
            if (pos == 0)
                return 0;
            const std::int32_t p = pos - 1;
            std::size_t i = static_cast<std::size_t>(p >> 6);
            // Keeps bits 0 to p of the word, the mirror of the forward mask. From position 70, p
            // is 69, so bits 0 to 5 of word 1 remain; with bit 3 the highest one set, the node is
            // at 64 + 3 = 67, 3 steps back.
            std::uint64_t word = w[i] & (~std::uint64_t{0} >> (63 - (p & 63)));
            while (word == 0) {
                if (i == 0)
                    return 0;
                word = w[--i];
            }
            return pos - static_cast<std::int32_t>(i * 64 + 63 - static_cast<std::size_t>(std::countl_zero(word)));
        }
    };

    static std::uint8_t StateOf(std::int32_t pointNo)
    {
        // Known takes in each point number that is neither none nor smoothed, so borings and nodes
        // on drawn vectors count alike.
        return pointNo == pn_None ? Empty : (pointNo == pn_Smoothed ? Smoothed : Known);
    }
    std::size_t Index(std::int32_t c, std::int32_t r) const
    {
        // A column here has fRows nodes, while fInside and fThickness of the model have rows + 1.
        // An index made for one must not be used for the other.
        return static_cast<std::size_t>(r) + static_cast<std::size_t>(c) * static_cast<std::size_t>(fRows);
    }
    void MarkKnown(std::int32_t c, std::int32_t r)
    {
        // A node lies on one line of each family, so all four are marked. Interpolated nodes are
        // marked as well, and Ray decides by the pass whether they may be used.
        for (Lines& l : fLines)
            l.Set(c, r);
    }

    // The node that stops a ray from (col, row) along family f, forward or
    // back; a hit when the pass may use it.
    bool Ray(std::int32_t col, std::int32_t row, std::int32_t f, std::int32_t way, std::int32_t pass,
             TXYPoint& hit) const
    {
        // Entry f must be the direction Lines::Place uses for family f, because t counts steps
        // along it. Three steps back from (5, 5) in family 3 lead to (8, 2).
        static constexpr std::int32_t dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {-1, 1}};
        const std::int32_t t = fLines[f].Next(col, row, way);
        if (t == 0)
            return false;
        const TXYPoint n{col + way * t * dirs[f][0], row + way * t * dirs[f][1]};
        if (fState[Index(n.X, n.Y)] == Smoothed && pass < 2)
            return false; // an interpolated node blocks the early passes
        hit = n;
        return true;
    }

    // Tries the four lines through an empty node and records the shortest usable one as a segment.
    // Nodes outside the calculation area start no segment, but a segment may pass over them.
    void Examine(std::int32_t col, std::int32_t row, std::int32_t pass)
    {
        if (!fInside[Index(col, row)] || fState[Index(col, row)] != Empty)
            return;
        // The surface model's order of directions: along the rows, the
        // rising diagonal, the columns, the falling diagonal.
        static constexpr std::int32_t order[4] = {0, 2, 1, 3};
        bool have = false;
        double bestLength = 0;
        TXYPoint bestA, bestB;
        for (std::int32_t f : order) {
            TXYPoint a, b;
            // Interpolation needs an end on both sides, so a direction that meets the border or a
            // blocked node on either side is dropped.
            if (!Ray(col, row, f, +1, pass, a) || !Ray(col, row, f, -1, pass, b))
                continue;
            // Together with the test in Ray this gives three stages: passes 0 and 1 join known
            // nodes only, passes 2 and 3 allow one interpolated end, and from pass 4 on both ends
            // may be interpolated.
            if (pass <= 3 && fState[Index(a.X, a.Y)] == Smoothed && fState[Index(b.X, b.Y)] == Smoothed)
                continue;
            const double dc = static_cast<double>(b.X) - a.X, dr = static_cast<double>(b.Y) - a.Y;
            const double length = std::sqrt(dc * dc + dr * dr);
            // Strictly shorter, so of equal lengths the direction first in the order wins.
            // Diagonals are measured true: 3 steps are about 4.24 long and lose to 4 steps along a
            // row.
            if (!have || length < bestLength) {
                have = true;
                bestLength = length;
                bestA = a;
                bestB = b;
            }
        }
        // Before pass 4 a segment may be at most an eighth of the shorter side: 10 nodes on a grid
        // of 80 by 120. Longer gaps wait, so that close neighbours fill in first.
        if (!have || !(bestLength <= std::min(fCols, fRows) / 8.0 || pass >= 4))
            return;
        fSegments.push_back(Segment{bestA, bestB});
        // The nodes between the ends are empty (the rays passed them) and now interpolated.
        const std::int32_t steps = std::max(std::abs(bestB.X - bestA.X), std::abs(bestB.Y - bestA.Y));
        // The ends share a row, a column or a diagonal, so unit steps of the signs reach B
        // exactly. From (3, 5) to (6, 2) the steps are (1, -1) and the nodes filled are (4, 4) and
        // (5, 3).
        const std::int32_t sc = (bestB.X > bestA.X) - (bestB.X < bestA.X);
        const std::int32_t sr = (bestB.Y > bestA.Y) - (bestB.Y < bestA.Y);
        for (std::int32_t k = 1; k < steps; ++k) {
            const std::int32_t c = bestA.X + k * sc, r = bestA.Y + k * sr;
            // State and bits change together, because Ray looks up the state of the node that the
            // bits lead it to. Both count at once, within the same pass.
            fState[Index(c, r)] = Smoothed;
            MarkKnown(c, r);
        }
    }

    std::int32_t fCols = 0, fRows = 0;
    std::vector<std::uint8_t> fStart;  // the known nodes the record starts from
    std::vector<std::uint8_t> fInside; // InBounds
    std::vector<std::uint8_t> fState;  // while recording
    Lines fLines[4];                   // while recording
    std::vector<Segment> fSegments;
};

// ---------------------------------------------------------------------------
// The model

struct TQMVStrataArray::BoringNode {
    std::int32_t Point_No = 0;
    // The place is held twice: At in drawing coordinates, by which midpoints and borings find
    // their nearest borings, and Node on the grid, which the corners use and where the vectors
    // end.
    TQMVRealPoint At;
    TXYPoint Node;
    // Indexed by Strata_No. A Depth of 0 means a stratum of no thickness only if Has is set;
    // otherwise the boring says nothing about it.
    std::vector<double> Depth; // per stratum
    std::vector<bool> Has;     // the boring has a record of the stratum
};

// One stratum as met in one boring. Depth is its thickness, not how far down it lies.
struct TQMVStrataArray::StratumRecord {
    std::int32_t Point_No = 0;
    std::int32_t Strata_No = 0;
    std::int32_t Material_id = 0;
    double Depth = 0.0;
};

TQMVStrataArray::TQMVStrataArray() = default;
TQMVStrataArray::~TQMVStrataArray() = default;

void TQMVStrataArray::RequireModel() const
{
    if (!CalcArray)
        throw std::logic_error("TQMVStrataArray - CalcArray is not assigned.");
    // The material table is not required here; CalcCuts leaves out writing the totals when there
    // is none.
    if (!TableBorings || !TableStrata)
        throw std::logic_error("TQMVStrataArray - a table is not assigned.");
}

const TStrataGridArray& TQMVStrataArray::FirstGrid() const
{
    if (!fFirst || fStrataCount == 0)
        throw std::out_of_range("TQMVStrataArray - no strata");
    // This grid also holds the remaining cut after LoadCuts. The reference ends with Clear, which
    // destroys the grid.
    return *fFirst;
}

std::size_t TQMVStrataArray::HeldBytes() const
{
    // Counts the parts that grow with the grid, by capacity rather than size; the vector network
    // is left out.
    std::size_t n = fInside.capacity();
    for (const auto& t : fThickness)
        n += t.capacity() * sizeof(double);
    // Either grid may be missing: there is none before the first calculation, and no work grid for
    // a single stratum.
    for (const auto* g : {fFirst.get(), fWork.get()})
        if (g && g->Allocated())
            n += static_cast<std::size_t>(g->NumCols() + 1) * static_cast<std::size_t>(g->NumRows() + 1) *
                 (sizeof(TViewGridPoint) + 1); // the nodes and their in-bounds bytes
    return n;
}

std::vector<TQMVStrataArray::StratumRecord> TQMVStrataArray::ReadStrata() const
{
    std::vector<StratumRecord> out;
    gv::Dataset& t = *TableStrata;
    // A closed table reads as no records, which makes CalcStrata return without calculating.
    if (!t.active())
        return out;
    const gv::Field& point = t.fieldByName("Point_No");
    const gv::Field& number = t.fieldByName("Strata_No");
    const gv::Field& material = t.fieldByName("Material_id");
    // These three fields may be absent. A Depth that is not null is used first; otherwise a top of
    // 102.5 and a bottom of 98 give 4.5, and with neither the thickness stays 0.
    const gv::Field* depth = t.findField("Depth");
    const gv::Field* top = t.findField("TopElevation");
    const gv::Field* bottom = t.findField("BottomElevation");
    TTableAllRecords all(t);
    ForEachRecord(t, [&](gv::Bookmark b) {
        StratumRecord r{IntAt(point, b), IntAt(number, b), IntAt(material, b), 0.0};
        // The depth is top minus bottom; read it from them where no one calculates it.
        if (depth && !NullAt(*depth, b))
            r.Depth = FloatAt(*depth, b);
        else if (top && bottom)
            r.Depth = FloatAt(*top, b) - FloatAt(*bottom, b);
        out.push_back(r);
    });
    return out;
}

// The record the borings table stands on is the pattern for the whole site: CalcStrata takes the
// number of strata from it and CalcCuts the material of each stratum.
std::int32_t TQMVStrataArray::CurrentBoring() const
{
    gv::Dataset& t = *TableBorings;
    if (!t.active() || t.isEmpty())
        return -1;
    return t.fieldByName("Point_No").asInteger();
}

void TQMVStrataArray::PrepareGrid(TStrataGridArray& g, std::int32_t cols, std::int32_t rows)
{
    g.TableBorings = TableBorings;
    g.TableStrata = TableStrata;
    g.setCADCoordinates(fCADCoordinates);
    g.setCADOriginY(CalcArray->CADOriginY());
    g.setGridFactor(fGridFactor);
    g.setCalculationOffset(fCalcOffset);
    // The grids answer from fInside, so it must be filled before they are used. The row count is
    // captured by value, so a grid has to pass through here again when fInside is laid out for
    // another size.
    g.OnInCalculation = [this, rows](const TXYPoint& p, bool& isOut, void*) {
        isOut = fInside[static_cast<std::size_t>(p.Y) + static_cast<std::size_t>(p.X) * (rows + 1)] == 0;
    };
    // The same answer for a whole column, nodes 0 to lastRow inclusive. It must agree with the
    // handler for single nodes above.
    g.OnInCalculationColumn = [this, rows](std::int32_t col, std::int32_t lastRow, std::uint8_t* in, void*) {
        const std::uint8_t* inside = &fInside[static_cast<std::size_t>(col) * (rows + 1)];
        for (std::int32_t r = 0; r <= lastRow; ++r)
            in[r] = inside[r] != 0 ? 1 : 0;
    };
    // The old nodes are given up while the counts still describe them, and only then is the new
    // size set. A grid that already fits keeps its nodes.
    if (g.NumCols() != cols || g.NumRows() != rows) {
        g.DeAllocate();
        g.setNumCols(cols);
        g.setNumRows(rows);
    }
    // This resets the nodes in either case, so nothing of the previous stratum remains in the work
    // grid.
    g.Allocate();
}

void TQMVStrataArray::AllocateStrata(std::int32_t n)
{
    if (n == 0)
        return;
    // The count is kept in 8 bits, where 256 would turn into 0.
    if (n >= 256)
        throw eTooManyStrata("Strata count greater than 255");
    const std::int32_t cols = CalcArray->NumCols(), rows = CalcArray->NumRows();
    // Nodes, not cells: 10 columns by 8 rows have 11 x 9 = 99.
    const std::size_t nodes = static_cast<std::size_t>(cols + 1) * static_cast<std::size_t>(rows + 1);
    fStrataCount = static_cast<std::uint8_t>(n);
    // The stride of fThickness is fRows + 1, so both must be set together.
    fRows = rows;
    fThickness.resize(static_cast<std::size_t>(n));
    // Zeroed on each run, so thicknesses of an earlier calculation do not show through.
    for (auto& t : fThickness)
        t.assign(nodes, 0.0);
    if (!fFirst)
        fFirst = std::make_unique<TStrataGridArray>();
    // The strata after the first take turns in one work grid, as only their thicknesses are kept;
    // this holds memory to two grids however many strata there are.
    if (n > 1 && !fWork)
        fWork = std::make_unique<TStrataGridArray>();
    if (n == 1)
        fWork.reset();
    // One question per node for all the grids.
    fInside.assign(nodes, 1);
    // With no handler assigned, each node stays inside.
    if (const auto inCalculation = OnInCalculation.handler())
        for (std::int32_t c = 0; c <= cols; ++c)
            for (std::int32_t r = 0; r <= rows; ++r) {
                bool isOut = false;
                inCalculation(TXYPoint{c, r}, isOut, this);
                fInside[static_cast<std::size_t>(r) + static_cast<std::size_t>(c) * (rows + 1)] = isOut ? 0 : 1;
            }
    // Only the first grid is made ready here, because the borings need it to find their nodes;
    // CalcStrata prepares the work grid when it comes to the second stratum.
    PrepareGrid(*fFirst, cols, rows);
}

void TQMVStrataArray::CalcStrata()
{
    RequireModel();
    // Read once and used twice: to count the current boring's strata and to hand each boring its
    // thicknesses.
    const std::vector<StratumRecord> records = ReadStrata();
    const std::int32_t current = CurrentBoring();
    const auto n = static_cast<std::int32_t>(
        std::count_if(records.begin(), records.end(), [&](const StratumRecord& r) { return r.Point_No == current; }));
    // Returning here leaves the strata of an earlier calculation as they were, since nothing has
    // been allocated yet.
    if (n == 0 || CalcArray->NumCols() == 0 || CalcArray->NumRows() == 0)
        return;
    AllocateStrata(n);
    TStrataGridArray& first = *fFirst;

    // The borings on the grid, each with its thickness of every stratum.
    std::vector<BoringNode> borings;
    {
        gv::Dataset& t = *TableBorings;
        const gv::Field& point = t.fieldByName("Point_No");
        const gv::Field& x = t.fieldByName("X");
        const gv::Field& y = t.fieldByName("Y");
        TTableAllRecords all(t, true);
        ForEachRecord(t, [&](gv::Bookmark b) {
            BoringNode bn;
            bn.Point_No = IntAt(point, b);
            bn.At = TQMVRealPoint{FloatAt(x, b), FloatAt(y, b)};
            // The first grid does the conversion, so AllocateStrata has to come before this.
            first.XYtoColRow(bn.At.X, bn.At.Y, bn.Node.X, bn.Node.Y);
            // A boring off the grid is dropped altogether: it sets no thickness and no vector
            // leads to it. If none is left, BuildVectors throws.
            if (!first.InGrid(bn.Node.X, bn.Node.Y))
                return;
            bn.Depth.assign(static_cast<std::size_t>(n), 0.0);
            bn.Has.assign(static_cast<std::size_t>(n), false);
            borings.push_back(std::move(bn));
        });
    }
    // Borings may share a Point_No, so a number leads to a list and each boring in it receives the
    // records.
    std::map<std::int32_t, std::vector<std::size_t>> byNumber;
    for (std::size_t i = 0; i < borings.size(); ++i)
        byNumber[borings[i].Point_No].push_back(i);
    for (const StratumRecord& r : records) {
        auto it = byNumber.find(r.Point_No);
        // Only numbers 0 to n - 1 have a grid. A boring with more strata than the current one
        // loses the extra ones here.
        if (it == byNumber.end() || r.Strata_No < 0 || r.Strata_No >= n)
            continue;
        for (std::size_t i : it->second) {
            // If a boring lists a stratum twice, the later record wins.
            borings[i].Depth[static_cast<std::size_t>(r.Strata_No)] = r.Depth;
            borings[i].Has[static_cast<std::size_t>(r.Strata_No)] = true;
        }
    }
    // A stratum's grid starts with its borings' thicknesses.
    auto placeBorings = [&](TStrataGridArray& grid, std::size_t s) {
        // A boring without a record of the stratum sets no node, so the thickness there comes from
        // its neighbours instead of being forced to 0.
        for (const BoringNode& b : borings)
            if (b.Has[s])
                grid.setPoint(b.Node.X, b.Node.Y, pn_PointElevation, fb_PointElevation, b.Depth[s], false, false);
    };
    for (std::size_t i = 0; i < borings.size(); ++i)
        if (UserInterface)
            UserInterface->pumpEvents(gv::PumpMode::All);
    placeBorings(first, 0);

    // The network depends only on where the borings are, so it is built once and drawn anew into
    // each stratum's grid.
    BuildVectors(borings);

    FillPlan plan;
    bool planned = false;
    for (std::int32_t i = 0; i < n; ++i) {
        bool cancel = false;
        OnProgress(i, cancel, this);
        // On a cancel the strata not yet reached keep the zeros they were allocated with.
        if (cancel)
            return;
        if (i > 0) {
            // The first stratum's grid was prepared and given its borings above; the others are
            // done here, one after another in the same grid.
            PrepareGrid(*fWork, first.NumCols(), first.NumRows());
            placeBorings(*fWork, static_cast<std::size_t>(i));
        }
        TStrataGridArray& grid = i == 0 ? first : *fWork;
        // DrawVectors reads its end elevations from the grid, so the borings' thicknesses must be
        // in place before it runs.
        for (const BoringNode& b : borings)
            if (b.Has[static_cast<std::size_t>(i)])
                grid.setExisting(b.Node.X, b.Node.Y, b.Depth[static_cast<std::size_t>(i)]);
        grid.setCalcRes(fCalcRes);
        DrawVectors(grid);
        if (ShareFillPlan) {
            // The first stratum makes the record and later ones reuse it while they start from the
            // same known nodes. One that differs records afresh, and its record is the one
            // compared from then on.
            if (!planned || !plan.Matches(grid)) {
                plan.Record(grid);
                planned = true;
            }
            plan.Replay(grid);
        } else {
            grid.interpolation(false);
        }
        grid.Final_Fill(false);
        grid.SmoothSurface(false);
        // This comes last, so that a value below zero left by the filling or the smoothing does
        // not reach fThickness.
        grid.EliminateNegatives();
        std::vector<double>& t = fThickness[static_cast<std::size_t>(i)];
        // The copy is what outlasts this turn of the loop, as the work grid is reset for the next
        // stratum. The last column and row are included.
        for (std::int32_t c = 0; c <= grid.NumCols(); ++c)
            for (std::int32_t r = 0; r <= grid.NumRows(); ++r)
                t[static_cast<std::size_t>(r) + static_cast<std::size_t>(c) * (fRows + 1)] = grid.Thickness(c, r);
    }
}

void TQMVStrataArray::BuildVectors(const std::vector<BoringNode>& borings)
{
    const TStrataGridArray& first = *fFirst;
    const std::int32_t C = first.NumCols(), R = first.NumRows();
    const auto N = static_cast<std::int32_t>(borings.size());
    // D is the first power of ten above N: 10 for 7 borings, 100 for 25. Boring lines are numbered
    // up to 6 x (N - 1) + 3, which stays below 10 x D where the corner lines begin; 25 borings end
    // at 147, corners start at 1000.
    std::int32_t D = 1;
    for (std::int32_t v = N; v > 0; v /= 10)
        D *= 10;
    // A corner adds at most 3 vectors, so 12 is the most that can occur.
    fCornerVectors.Allocate(14);
    // Besides two per boring there are at most 20: two for each of the four corners, four edges,
    // and two for each of the four midpoints.
    fPointVectors.Allocate(2 * N + 20);

    auto nodeDistance = [](const TXYPoint& a, const TXYPoint& b) {
        const double dc = static_cast<double>(a.X) - b.X, dr = static_cast<double>(a.Y) - b.Y;
        return std::sqrt(dc * dc + dr * dr);
    };
    // The nearest and second nearest borings to a drawing point (the first
    // of equally near ones wins), leaving one boring out.
    auto nearestTwo = [&](const TQMVRealPoint& p, std::int32_t skip, std::int32_t& best, std::int32_t& second) {
        // An index of -1 means there is no such boring, so callers must test it. The second is -1
        // when only one boring is left to choose from.
        best = second = -1;
        double d1 = 0, d2 = 0;
        for (std::int32_t i = 0; i < N; ++i) {
            if (i == skip)
                continue;
            const double d = RealDistance(p, borings[static_cast<std::size_t>(i)].At);
            // The former nearest moves down to second place. Distances 5, 3, 4 give first 5, then
            // 3 with 5 second, then 3 with 4 second.
            if (best < 0 || d < d1) {
                second = best;
                d2 = d1;
                best = i;
                d1 = d;
            } else if (second < 0 || d < d2) {
                second = i;
                d2 = d;
            }
        }
    };
    auto angle = [](const TQMVRealPoint& from, const TQMVRealPoint& to) {
        return std::atan2(to.Y - from.Y, to.X - from.X);
    };
    auto differ = [&](const TQMVRealPoint& from, std::int32_t a, std::int32_t b) {
        return std::fabs(angle(from, borings[static_cast<std::size_t>(a)].At) -
                         angle(from, borings[static_cast<std::size_t>(b)].At)) > std::numbers::pi / 4;
    };

    // Corners, each joined to its nearest boring, with the corner moved
    // along the edges in line with a boring that is close to it.
    const TXYPoint corners[4] = {{0, 0}, {C - 1, 0}, {C - 1, R - 1}, {0, R - 1}};
    // Each corner yields two points: P slides along its row and Q along its column, both starting
    // at the corner itself.
    TXYPoint P[4], Q[4];
    for (std::int32_t k = 0; k < 4; ++k) {
        P[k] = Q[k] = corners[k];
        std::int32_t nearest = -1;
        double best = 0;
        for (std::int32_t i = 0; i < N; ++i) {
            // Corners measure in grid steps from node to node, while nearestTwo measures in
            // drawing coordinates.
            const double d = nodeDistance(P[k], borings[static_cast<std::size_t>(i)].Node);
            if (nearest < 0 || d < best) {
                nearest = i;
                best = d;
            }
        }
        // This also covers the midpoints below, which use their nearest boring without testing for
        // -1.
        if (nearest < 0)
            throw eNoLogPoints("No boring logs found");
        const TXYPoint B = borings[static_cast<std::size_t>(nearest)].Node;
        fCornerVectors.AddVector(P[k], B, 10 * D + k);
        // Close means less than a third of the columns, in whole numbers. With 100 columns and 150
        // rows the limits are 33 and 50, so for corner (0, 0) and a boring at (20, 40) P moves to
        // (20, 0) and Q to (0, 40).
        if (std::abs(B.X - P[k].X) < C / 3) {
            const TXYPoint P0 = P[k];
            P[k].X = B.X;
            fCornerVectors.AddVector(P[k], B, 20 * D + k);
            // The stretch between the moved point and the corner goes with the point vectors,
            // which are drawn after the corner vectors; by then both its ends have the boring's
            // thickness.
            fPointVectors.AddVector(P[k], P0, 20 * D + k);
        }
        if (std::abs(B.Y - Q[k].Y) < R / 3) {
            const TXYPoint Q0 = Q[k];
            Q[k].Y = B.Y;
            fCornerVectors.AddVector(Q[k], B, 30 * D + k);
            fPointVectors.AddVector(Q[k], Q0, 30 * D + k);
        }
    }
    // The four edges.
    fPointVectors.AddVector(P[0], P[1], 40 * D);
    // P points share a row and Q points a column, so these lines run along the border. Their ends
    // are set by the corner vectors before any of them is drawn.
    fPointVectors.AddVector(P[3], P[2], 40 * D + 1);
    fPointVectors.AddVector(Q[1], Q[2], 40 * D + 2);
    fPointVectors.AddVector(Q[0], Q[3], 40 * D + 3);
    // The edge midpoints, to their nearest boring and to a second one in another direction.
    const TXYPoint mids[4] = {{C / 2, 0}, {C - 1, R / 2}, {C / 2, R - 1}, {0, R / 2}};
    for (std::int32_t m = 0; m < 4; ++m) {
        // The midpoint is a node and has to be turned into drawing coordinates, the measure
        // nearestTwo works in.
        TQMVRealPoint at;
        first.ColRowToXY(mids[m].X, mids[m].Y, at.X, at.Y);
        std::int32_t a = -1, b = -1;
        nearestTwo(at, -1, a, b);
        // The edges were added first and so are drawn first. Corner points move by less than a
        // third of a side, which keeps the midpoint between the ends of its edge.
        fPointVectors.AddVector(mids[m], borings[static_cast<std::size_t>(a)].Node, 50 * D + m);
        if (b >= 0 && differ(at, a, b))
            fPointVectors.AddVector(mids[m], borings[static_cast<std::size_t>(b)].Node, 60 * D + m);
    }
    // Each boring to its nearest other boring and a second one in another
    // direction; a lone boring has none.
    std::int32_t L = 0;
    for (std::int32_t i = 0; i < N; ++i, L += 6) {
        const BoringNode& bn = borings[static_cast<std::size_t>(i)];
        std::int32_t a = -1, b = -1;
        nearestTwo(bn.At, i, a, b);
        if (a < 0)
            continue;
        // Two borings that are each other's nearest ask for the same line twice; AddVector drops
        // the second.
        fPointVectors.AddVector(bn.Node, borings[static_cast<std::size_t>(a)].Node, L);
        if (b >= 0 && differ(bn.At, a, b))
            fPointVectors.AddVector(bn.Node, borings[static_cast<std::size_t>(b)].Node, L + 3);
    }
}

void TQMVStrataArray::DrawVectors(TStrataGridArray& grid) const
{
    // A corner line is level at the boring's thickness.
    for (std::int32_t i = 0; i < fCornerVectors.Count(); ++i) {
        const TQMVVector& v = fCornerVectors.GetVector(i);
        // Point1 is the boring's end of a corner vector, as BuildVectors passes it second. The
        // corner has no thickness of its own and takes the boring's.
        const double e = grid.Existing(v.Point1.Pnt.X, v.Point1.Pnt.Y);
        grid.DrawSegment(v.Point0.Pnt.X, v.Point0.Pnt.Y, e, v.Point1.Pnt.X, v.Point1.Pnt.Y, e, v.Point0.LineNo,
                         false);
    }
    // These must follow the corner vectors and keep the order they were added in, because each
    // reads its end elevations from nodes that earlier lines have set.
    for (std::int32_t i = 0; i < fPointVectors.Count(); ++i) {
        const TQMVVector& v = fPointVectors.GetVector(i);
        grid.DrawSegment(v.Point0.Pnt.X, v.Point0.Pnt.Y, grid.Existing(v.Point0.Pnt.X, v.Point0.Pnt.Y),
                         v.Point1.Pnt.X, v.Point1.Pnt.Y, grid.Existing(v.Point1.Pnt.X, v.Point1.Pnt.Y),
                         v.Point0.LineNo, false);
    }
}

// ---------------------------------------------------------------------------
// Cuts

void TQMVStrataArray::LoadCuts()
{
    if (!CalcArray || fStrataCount == 0)
        return;
    TStrataGridArray& first = *fFirst;
    // The two grids may differ in size; only nodes present in both are loaded.
    const std::int32_t cols = std::min(CalcArray->NumCols(), first.NumCols());
    const std::int32_t rows = std::min(CalcArray->NumRows(), first.NumRows());
    for (std::int32_t c = 0; c < cols; ++c)
        for (std::int32_t r = 0; r < rows; ++r) {
            // Positive where the ground has to come down. Respread soil needs room beneath the
            // proposed surface: existing 105, proposed 100 and a respread of 0.5 give a cut of
            // 5.5.
            double cut = CalcArray->Existing(c, r) - CalcArray->Proposed(c, r);
            if (RespreadArray && RespreadArray->InCalculation(c, r))
                cut += RespreadArray->Depth();
            // Overwrites what the last CalcCuts left behind, which lets the cuts be calculated
            // again without a new CalcStrata.
            first.setRemaining(c, r, cut);
        }
}

bool TQMVStrataArray::CalcCuts()
{
    RequireModel();
    // With no strata this counts as done, and the material table is left untouched.
    if (fStrataCount == 0)
        return true;
    LoadCuts();
    std::map<std::int32_t, double> total;
    // f turns a depth at one node into a volume. Outside metric, a square size of 100 and a depth
    // of 2.7 give 2.7 x 100 / 27 = 10; metric depths that the warning below calls mm are divided
    // by 1000.
    const double f = fUnits != 2 ? fSquareSize / 27.0 : (fMetric_Units == 0 ? fSquareSize / 1000.0 : fSquareSize);

    // The strata of the current boring give each stratum's soil type.
    std::vector<StratumRecord> strata;
    {
        const std::int32_t current = CurrentBoring();
        for (const StratumRecord& r : ReadStrata())
            if (r.Point_No == current)
                strata.push_back(r);
        // The strata must go from the lowest number up, since each one takes from the cut that
        // those before it have left.
        std::stable_sort(strata.begin(), strata.end(),
                         [](const StratumRecord& a, const StratumRecord& b) { return a.Strata_No < b.Strata_No; });
    }

    TStrataGridArray& first = *fFirst;
    const std::int32_t cols = std::min(CalcArray->NumCols(), first.NumCols());
    const std::int32_t rows = std::min(CalcArray->NumRows(), first.NumRows());
    const std::size_t nodes = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    std::vector<std::uint8_t> inProject(nodes);
    // Indexed row by row here, like share and the keys of partsLeft, while fThickness is stored by
    // columns.
    for (std::int32_t c = 0; c < cols; ++c)
        for (std::int32_t r = 0; r < rows; ++r)
            inProject[static_cast<std::size_t>(r) * cols + c] = CalcArray->InBounds(c, r) ? 1 : 0;

    // A node whose cell the respread's edge crosses cuts two parts: the one
    // under the respread down to the subgrade below it, the rest down to
    // the proposed ground, as the site's cut counts them. The cut left
    // above each part, keyed by node.
    std::unordered_map<std::size_t, std::array<double, 2>> partsLeft;
    if (Shares)
        for (std::int32_t c = 0; c < cols; ++c)
            for (std::int32_t r = 0; r < rows; ++r) {
                const std::size_t k = static_cast<std::size_t>(r) * cols + c;
                const TNodeShare* part = inProject[k] ? Shares->Find(c, r) : nullptr;
                // Also guards the division below against a share of 0.
                if (!part || !(part->Respread > 0))
                    continue;
                const double cut = CalcArray->Existing(c, r) - CalcArray->Proposed(c, r);
                // Dividing by the share turns the weighted depth back into the depth under the
                // respread. A cut of 5 with RespreadDepth 0.2 and Respread 0.4 gives 5.5 under it
                // and 5 beside it.
                partsLeft[k] = {cut + part->RespreadDepth / part->Respread, cut};
            }

    // Each stratum takes what it can of the cut left above it. The sums run
    // row by row as the nodes are listed; the nodes are visited as stored.
    std::vector<double> share(nodes);
    for (const StratumRecord& rec : strata) {
        if (rec.Strata_No < 0 || rec.Strata_No >= fStrataCount)
            continue;
        // The stripped topsoil is taken at full thickness, even at nodes in fill where no cut is
        // left.
        const bool strip = fStripTopsoil && rec.Strata_No == fTopsoilStrata;
        for (std::int32_t c = 0; c < cols; ++c)
            for (std::int32_t r = 0; r < rows; ++r) {
                const std::size_t k = static_cast<std::size_t>(r) * cols + c;
                // share is reused for each stratum, so nodes outside the project have to be
                // cleared or they would be summed again.
                if (!inProject[k]) {
                    share[k] = 0.0;
                    continue;
                }
                const double left = first.Remaining(c, r);
                const double d = Thickness(rec.Strata_No, c, r);
                // With 5 of cut left and strata of 1, 3 and 4, the takes are 1, 3 and 1, while the
                // cut left goes 4, 1, -3.
                share[k] = strip ? d * f : (left > 0 ? std::min(left, d) * f : 0.0);
                if (const TNodeShare* part = Shares ? Shares->Find(c, r) : nullptr) {
                    // Only the part of the cell inside the project counts. For stripped topsoil
                    // this figure stands, as the split below does not replace it.
                    share[k] *= part->Project;
                    if (const auto two = partsLeft.find(k); two != partsLeft.end()) {
                        auto& [under, rest] = two->second;
                        if (!strip) {
                            auto take = [d](double l) { return l > 0 ? std::min(l, d) : 0.0; };
                            // Each part takes by its own depth and is weighted by its own area.
                            // With 1.5 left under the respread, 1 beside it, a thickness of 2,
                            // Respread 0.4 and Project 1, the take is 1.5 x 0.4 + 1 x 0.6 = 1.2,
                            // times f.
                            share[k] = (take(under) * part->Respread + take(rest) * (part->Project - part->Respread)) * f;
                        }
                        // Both parts go down by the full thickness, stripped or not, so that the
                        // next stratum starts at its own top.
                        under -= d;
                        rest -= d;
                    }
                }
                // May fall below zero once a stratum reaches under the subgrade; the strata after
                // it then take nothing, unless stripped.
                first.setRemaining(c, r, left - d);
            }
        // A material met for the first time starts at 0, and strata of the same material add to
        // one total.
        double& sum = total[rec.Material_id];
        for (double v : share)
            sum += v;
        bool cancel = false;
        OnProgress(rec.Strata_No + 1, cancel, this);
        // Leaving here skips the material table, which keeps its earlier cuts.
        if (cancel)
            return false;
    }

    // Cut the strata could not take: the logs end above the subgrade.
    std::int32_t residual = 0;
    std::set<std::pair<std::int32_t, std::int32_t>> reported;
    // At least 1, as it divides the node indexes below.
    const std::int32_t per = std::max(fCalcPerGrid, 1);
    const char* unit = fUnits != 2 ? " feet " : (fMetric_Units != 0 ? " m " : " mm ");
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t c = 0; c < cols; ++c) {
            if (!inProject[static_cast<std::size_t>(r) * cols + c])
                continue;
            const double left = first.Remaining(c, r);
            if (!(left > 0))
                continue;
            ++residual;
            // One warning per grid square, however many of its nodes fall short: at 4 nodes to a
            // square, node (9, 6) belongs to square (2, 1). The count above still takes in each
            // node.
            if (!reported.insert({c / per, r / per}).second || !UserInterface)
                continue;
            gv::showMessage(*UserInterface, gv::MsgIcon::Warning, "Residual Cut",
                            "There is " + gv::formatFloatMask(left, "0.00") + unit + "of residual cut in grid square " +
                                ColRowToCellName(c / per, r / per) + ". Check takeoff in the vicinity.",
                            gv::MsgButton::Ok);
        }

    if (TableMaterial) {
        gv::Dataset& t = *TableMaterial;
        gv::Field& id = t.fieldByName("Material_id");
        gv::Field& cut = t.fieldByName("Cut");
        TTableAllRecords all(t, true);
        gv::ControlsDisabled quiet(t);
        for (t.first(); !t.eof(); t.next()) {
            // A material that no stratum used gets 0, which clears the figure of an earlier
            // calculation.
            auto it = total.find(id.asInteger());
            t.edit();
            cut.setAsFloat(it == total.end() ? 0.0 : it->second);
            t.post();
        }
    }
    // The totals are already written by now, and the result is still true: it tells that the
    // calculation ran to its end, not that the logs were deep enough.
    if (residual > 0 && UserInterface)
        gv::showMessage(*UserInterface, gv::MsgIcon::Error, "Boring Log Error",
                        "Boring logs are not deep enough to calculate all cuts. Soils calculations are invalid.",
                        gv::MsgButton::Ok);
    return true;
}

// ---------------------------------------------------------------------------
// Queries

double TQMVStrataArray::getDepth(std::int32_t iStrata, std::int32_t iCol, std::int32_t iRow) const
{
    // This also rejects each index while there are no strata, before fFirst is used.
    if (iStrata < 0 || iStrata >= fStrataCount)
        throw std::out_of_range("TQMVStrataArray - no stratum " + std::to_string(iStrata));
    // The last column and row are valid, since the thicknesses are stored for one more node than
    // cells.
    if (iCol < 0 || iCol > fFirst->NumCols() || iRow < 0 || iRow > fFirst->NumRows())
        throw std::out_of_range("Grid node (" + std::to_string(iCol) + ", " + std::to_string(iRow) +
                                ") is out of range");
    return Thickness(iStrata, iCol, iRow);
}

double TQMVStrataArray::getTopsoilDepth(std::int32_t iCol, std::int32_t iRow) const
{
    // No topsoil stratum means a depth of 0 rather than an error, but a node off the grid still
    // throws through getDepth.
    if (fTopsoilStrata < 0 || fTopsoilStrata >= fStrataCount)
        return 0.0;
    return getDepth(fTopsoilStrata, iCol, iRow);
}

void TQMVStrataArray::XYtoColRow(double X, double Y, std::int32_t& Col, std::int32_t& Row)
{
    // There is no grid to convert with yet, so the answer is node (0, 0).
    if (fStrataCount == 0) {
        Col = Row = 0;
        return;
    }
    fFirst->XYtoColRow(X, Y, Col, Row);
}

void TQMVStrataArray::Clear()
{
    // The grids go before fInside, from which their handlers answer.
    fFirst.reset();
    fWork.reset();
    fThickness.clear();
    fStrataCount = 0;
    // The choice of topsoil stratum is forgotten too and has to be set again after the next
    // calculation.
    fTopsoilStrata = -1;
    fInside.clear();
    fCornerVectors.Deallocate();
    fPointVectors.Deallocate();
}

// take picks the materials by their two flags. It is a plain function pointer, so the lambdas
// passed in cannot capture anything.
double TQMVStrataArray::SumMaterial(bool (*take)(bool topsoil, bool usable), bool loose)
{
    if (!TableMaterial || !TableMaterial->active())
        return 0.0;
    gv::Dataset& t = *TableMaterial;
    // Cut is what CalcCuts wrote, so the sums are only as recent as its last full run.
    const gv::Field& cut = t.fieldByName("Cut");
    const gv::Field& topsoil = t.fieldByName("Topsoil");
    const gv::Field& usable = t.fieldByName("Usable");
    const gv::Field& swell = t.fieldByName("SwellFactor");
    double sum = 0.0;
    TTableAllRecords all(t, true);
    ForEachRecord(t, [&](gv::Bookmark b) {
        // The swell factor multiplies directly: a cut of 100 with a factor of 1.25 is 125 loose.
        if (take(BoolAt(topsoil, b), BoolAt(usable, b)))
            sum += FloatAt(cut, b) * (loose ? FloatAt(swell, b) : 1.0);
    });
    return sum;
}

double TQMVStrataArray::AvailableFill()
{
    // Leaves topsoil out, even when it is marked usable.
    return SumMaterial([](bool topsoil, bool usable) { return usable && !topsoil; }, false);
}

double TQMVStrataArray::AvailableFill_Loose()
{
    // Unlike AvailableFill this includes usable topsoil, so the two differ by more than the swell.
    return SumMaterial([](bool, bool usable) { return usable; }, true);
}

double TQMVStrataArray::SubsoilCut_Loose()
{
    // Counts the material whether it is usable or not; only topsoil is left out.
    return SumMaterial([](bool topsoil, bool) { return !topsoil; }, true);
}
