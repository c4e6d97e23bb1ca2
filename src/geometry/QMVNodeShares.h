#pragma once

// How much of the site each calculation node stands for. A node stands for
// its cell, the square of one grid step around it; where a boundary passes
// through the cell, only the part inside counts, so that a uniform depth
// over a region gives that depth times the region's area wherever its edges
// lie. The part of a cell whose node lies outside the project goes to the
// node's neighbours inside it.
//
//   TNodeShares shares;
//   shares.Build(project, strip, respread, grid);   // after the surface build
//   if (const TNodeShare* s = shares.Find(col, row)) ... // else the node counts whole

#include <cstdint>
#include <unordered_map>

class TQMVBoundsArray;
class TQMVBaseGridArray;

// The part of one cell inside a region set.
struct TCellShare {
    double Area = 0.0;      // 0 .. 1 of the cell
    double DepthArea = 0.0; // each part times the depth of its region
};

// The cells of a region set that its edges pass through and that are not
// simply inside or outside as their node is.
class TCellCoverage {
public:
    // Cells of columns 0 .. NumCols - 1 and rows 0 .. NumRows - 1 (the
    // set's polygons are in calculation units, a node at each integer point).
    void Build(TQMVBoundsArray& set, std::int32_t NumCols, std::int32_t NumRows);
    // nullptr: the cell lies wholly inside (with the node's depth) or wholly
    // outside, as InCalculation answers for its node.
    const TCellShare* Partial(std::int32_t Col, std::int32_t Row) const;
    const std::unordered_map<std::int64_t, TCellShare>& Cells() const { return fCells; }
    static std::int64_t Key(std::int32_t Col, std::int32_t Row)
    {
        return (static_cast<std::int64_t>(Col) << 32) | static_cast<std::uint32_t>(Row);
    }

private:
    std::unordered_map<std::int64_t, TCellShare> fCells;
};

// The share of a node whose cell a boundary crosses, or that takes over part
// of a neighbour's cell, in parts of a whole cell.
struct TNodeShare {
    double Project = 0.0;       // inside the project
    double Strip = 0.0;         // of that, inside the topsoil strip set
    double StripDepth = 0.0;    // Strip parts times their depth
    double Respread = 0.0;      // of Project, inside the topsoil respread set
    double RespreadDepth = 0.0; // Respread parts times their depth
    double Both = 0.0;          // inside strip and respread
};

class TNodeShares {
public:
    // The grid's nodes and their in-bounds answers must be built.
    void Build(TQMVBoundsArray& project, TQMVBoundsArray& strip, TQMVBoundsArray& respread,
               const TQMVBaseGridArray& grid);
    void Clear() { fNodes.clear(); }
    // nullptr: the node counts whole when it is inside the project, nothing
    // when it is not.
    const TNodeShare* Find(std::int32_t Col, std::int32_t Row) const;

private:
    std::unordered_map<std::int64_t, TNodeShare> fNodes;
};

// The volumes of one node in cubic project units.
struct TNodeVolumes {
    double Cut = 0.0;
    double Fill = 0.0;
    double Strip = 0.0;
    double Respread = 0.0;
};

// A node whose share is not whole: each part of its cell with its own
// difference (proposed - existing - respread + strip), in cubic project
// units. stripAll: the strip depth is the node's own over its whole share
// (strata), stripDepth giving it.
TNodeVolumes ShareVolumes(const TNodeShare& share, double proposedLessExisting, double nodeArea, bool stripAll,
                          double stripDepth);
