#pragma once

// Inside or outside of a ring along whole grid lines at once: for a row (or
// a column) the ring's crossings split the line into pieces that are inside
// or outside, and the pieces close to an edge are left to the exact test.
// Answers agree with TPolyRingScanner::Contains wherever they are not Near.
// A ring whose edges cross so many lines that the index would outgrow a
// bounded size is not indexed: every point is then Near.

#include "geometry/QMVAreaPoly.h"

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class TPolyLineIndex {
public:
    enum Class : std::uint8_t { Out, In, Near };

    explicit TPolyLineIndex(std::span<const TPolyPoint> ring);

    // The point at `along` on row `line` (alongRows) or on column `line`.
    Class At(bool alongRows, std::int32_t line, double along);
    // The parts of [lo, hi] on the line that are not Out (onlyIn: that are
    // In), in order, into out.
    void Parts(bool alongRows, std::int32_t line, double lo, double hi, bool onlyIn,
               std::vector<std::pair<double, double>>& out);

private:
    struct Edge {
        TQMVRealPoint From, To; // in the family's coordinates: lines run along X
        double XLo, XHi, YLo, YHi, Length;
    };
    // A line's pieces: from Starts[k] on (up to the next), Classes[k]; Out
    // before the first.
    struct Line {
        std::vector<double> Starts;
        std::vector<Class> Classes;
    };
    struct Family {
        std::vector<Edge> Edges;
        std::int32_t First = 0;                     // the line of Lines[0]
        std::vector<std::vector<std::int32_t>> Active; // edges per line
        std::vector<std::unique_ptr<Line>> Lines;   // built on first use
        bool Unindexed = false; // edges across too many lines: every point is Near
    };

    Line& LineOf(Family& f, std::int32_t line);
    Line Build(const Family& f, std::int32_t line) const;
    void Prepare(Family& f, bool swap, std::span<const TPolyPoint> ring);

    double fMargin = 0;
    Family fRows, fCols;
};
