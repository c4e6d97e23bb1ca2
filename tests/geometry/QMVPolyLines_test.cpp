/*
 * Compares an index of a ring's crossings with grid rows and columns against the exact ring
 * scanner. The index answers In, Out or Near for a point on a line, where Near leaves the decision
 * to the exact test, and it also cuts a stretch of a line into parts. Closed rings are built first
 * and handed to both sides, then sampled along rows and along columns. The last test uses a ring
 * with so many long edges that the index gives up on its rows.
 */
#include "geometry/QMVPolyLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Repeats the first corner at the end to close the ring. The list must not be empty, since front()
// is read from it.
std::vector<TPolyPoint> Closed(std::vector<TQMVRealPoint> pts)
{
    std::vector<TPolyPoint> ring;
    for (const auto& p : pts)
        ring.push_back(TPolyPoint{p, 0});
    ring.push_back(ring.front());
    return ring;
}

// Rings with corners on nodes, on half nodes and anywhere; spiky and with
// edges along the grid lines.
std::vector<std::vector<TPolyPoint>> Rings()
{
    std::vector<std::vector<TPolyPoint>> rings;
    rings.push_back(Closed({{2, 2}, {20, 2}, {20, 15}, {2, 15}}));
    rings.push_back(Closed({{2.5, 2.5}, {20.5, 2}, {11, 9.5}, {20, 17.5}, {3, 17}}));
    // The fixed seed gives the same rings on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 1);
    for (int r = 0; r < 6; ++r) {
        std::vector<TQMVRealPoint> pts;
        const int n = 5 + r * 7;
        for (int k = 0; k < n; ++k) {
            const double a = 2 * std::numbers::pi * k / n;
            // The radius runs from 3 to 12 around (15, 15), so these corners stay between 3 and 27
            // and the sampled lines pass outside the ring too.
            const double rad = 3 + 9 * u(rng);
            double x = 15 + rad * std::cos(a), y = 15 + rad * std::sin(a);
            // Every second ring has its corners rounded onto nodes, which makes edges meet the
            // sampled points exactly.
            if (r % 2 == 0) {
                x = std::round(x);
                y = std::round(y);
            }
            pts.push_back({x, y});
        }
        rings.push_back(Closed(pts));
    }
    return rings;
}

TEST(PolyLines, RowsAndColumnsAgreeWithTheRingScannerAwayFromEdges)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> along(-2, 32);
    for (const auto& ring : Rings()) {
        TPolyRingScanner scanner(ring);
        TPolyLineIndex lines(ring);
        int near = 0, decided = 0;
        for (const bool alongRows : {true, false})
            for (std::int32_t line = -1; line <= 31; ++line)
                for (int k = 0; k < 200; ++k) {
                    // Half the samples on nodes, where edges often pass.
                    const double x = k % 2 ? along(rng) : std::round(along(rng));
                    const TQMVRealPoint p = alongRows ? TQMVRealPoint{x, double(line)} : TQMVRealPoint{double(line), x};
                    const TPolyLineIndex::Class c = lines.At(alongRows, line, x);
                    if (c == TPolyLineIndex::Near) {
                        ++near;
                        continue;
                    }
                    ++decided;
                    ASSERT_EQ(c == TPolyLineIndex::In, scanner.Contains(p))
                        << (alongRows ? "row " : "column ") << line << " at " << x;
                }
        // Without this bound an index that said Near everywhere would pass. Each ring gets 2 x 33
        // x 200 = 13,200 samples, of which at most 628 may be Near.
        EXPECT_GT(decided, 20 * near);
    }
}

TEST(PolyLines, PartsAreThePiecesOfTheirClass)
{
    for (const auto& ring : Rings()) {
        TPolyLineIndex lines(ring);
        std::vector<std::pair<double, double>> parts;
        for (const bool alongRows : {true, false})
            for (std::int32_t line = 0; line <= 30; line += 3)
                for (const bool onlyIn : {false, true}) {
                    // The same vector is used for each call, so Parts has to replace what the last
                    // call left in it.
                    lines.Parts(alongRows, line, 1.25, 27.5, onlyIn, parts);
                    // The step is a power of two, so each x is exact and the last one lands on
                    // 27.5 itself; the comparison with part ends below relies on that.
                    for (double x = 1.25; x <= 27.5; x += 0.0625) {
                        const TPolyLineIndex::Class c = lines.At(alongRows, line, x);
                        bool inPart = false;
                        for (const auto& [a, b] : parts)
                            inPart = inPart || (x >= a && x <= b);
                        // With onlyIn a part may hold only points known to be inside; otherwise
                        // undecided points must be covered as well, so that a caller can still
                        // test them.
                        if (onlyIn ? c == TPolyLineIndex::In : c != TPolyLineIndex::Out)
                            ASSERT_TRUE(inPart) << line << " " << x;
                        else if (!inPart)
                            continue;
                        // A point in a part is of the class, or on the border of one.
                        else
                            ASSERT_TRUE(std::any_of(parts.begin(), parts.end(),
                                                    [x](const auto& p) { return x == p.first || x == p.second; }))
                                << line << " " << x;
                    }
                }
    }
}

} // namespace

namespace {

TEST(PolyLines, ARingAcrossTooManyLinesLeavesEveryPointToTheExactTest)
{
    // 4,000 spikes from the middle to rows 0 and 5000: 16,000 edges over
    // thousands of rows each.
    std::vector<TQMVRealPoint> pts;
    for (int k = 0; k < 4000; ++k) {
        pts.push_back({double(k), 2500});
        pts.push_back({k + 0.5, k % 2 ? 0.0 : 5000.0});
    }
    // These corners lead around above the spike tips at 5000 and back to the left side, so the
    // outline closes without crossing the spikes.
    pts.push_back({4000, 2500});
    pts.push_back({4000, 5001});
    pts.push_back({0, 5001});
    const auto ring = Closed(pts);
    TPolyLineIndex lines(ring);
    EXPECT_EQ(lines.At(true, 2500, 10.25), TPolyLineIndex::Near);
    // Along the columns each spike is narrow: they are indexed and answer.
    EXPECT_EQ(lines.At(false, 10, 2500.25) == TPolyLineIndex::In, TPolyRingScanner(ring).Contains({10, 2500.25}));
    std::vector<std::pair<double, double>> parts;
    lines.Parts(true, 100, 3, 9, false, parts);
    EXPECT_EQ(parts, (std::vector<std::pair<double, double>>{{3, 9}}));
    // On a row that is not indexed the whole stretch comes back as possible, but nothing as surely
    // inside. Both answers are cautious, and a caller must not read the empty list as meaning
    // outside.
    lines.Parts(true, 100, 3, 9, true, parts);
    EXPECT_TRUE(parts.empty());
}

} // namespace
