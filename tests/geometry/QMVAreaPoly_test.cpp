/*
 * Tests how polygons are loaded, measured and asked whether they contain a point. Loading drops
 * points that repeat their predecessor to 4 decimals, closes the ring, moves the vertices to
 * calculation units and works out area and perimeter. A ring can also be filled vertex by vertex,
 * and then CalcArea has to be called. Broken input is reported by exceptions whose texts are
 * checked too. For containment, PointInRingWinding is the plain reference that the polygon's own
 * test and the faster TPolyRingScanner must agree with, boundary points included.
 */
#include "geometry/QMVAreaPoly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

TQMVRealPoint P(double x, double y) { return TQMVRealPoint{x, y}; }

// A polygon whose real-world points are its vertices.
struct Poly : TQMVAreaPoly {
    explicit Poly(bool region = true)
    {
        setIsRegion(region);
        // Passes the point through unchanged. CalcArea throws when this callback is missing, so it
        // is set before anything is loaded.
        OnMakeRXYReal = [](const TQMVRealPoint& p, RXYCoord& rxy, void*) { rxy = RXYCoord{p.X, p.Y}; };
    }
    void load(const std::vector<TQMVRealPoint>& pts, const std::vector<double>& elev = {},
              const std::string& name = "Lot")
    {
        // This is the number of source points. After loading, PolyCount gives the vertices kept
        // plus a closing one where needed, so four corners end up as 5.
        SetPolyCount(static_cast<std::int32_t>(pts.size()));
        LoadFromArray(pts, elev, 1000, 1000, name);
    }
};

// Gives four corners without the closing point, which is left for the loading to add.
std::vector<TQMVRealPoint> Square(double x0, double y0, double side, bool clockwise = false)
{
    std::vector<TQMVRealPoint> s{P(x0, y0), P(x0 + side, y0), P(x0 + side, y0 + side), P(x0, y0 + side)};
    if (clockwise)
        std::reverse(s.begin(), s.end());
    return s;
}

TEST(AreaPolyLoad, ClosesTheRingAndDropsRepeatedPoints)
{
    Poly open;
    open.load(Square(0, 0, 10));
    // PolygonClosed tells how the points were given, not how they are now: it stays false although
    // the fifth vertex has been added and equals the first.
    EXPECT_FALSE(open.PolygonClosed());
    EXPECT_EQ(open.PolyCount(), 5);
    EXPECT_EQ(open.PolyPointReal(5), open.PolyPointReal(1));
    EXPECT_EQ(open.Area(), 100.0);
    EXPECT_EQ(open.Perimeter(), 40.0);

    auto pts = Square(0, 0, 10);
    pts.push_back(pts.front());
    Poly closed;
    closed.load(pts);
    EXPECT_TRUE(closed.PolygonClosed());
    EXPECT_EQ(closed.PolyCount(), 5);

    // Equal to 4 decimals in a row: kept once. Back at an earlier corner
    // later on: kept again.
    Poly cleaned;
    // The third point rounds to (10.0000, 0.0000) like the second and is dropped. The fifth rounds
    // to the first point but follows (10, 10), so it stays and does not end the ring early.
    cleaned.load({P(0, 0), P(10, 0), P(10.00001, 0.00002), P(10, 10), P(0, 0.00001), P(10, 0), P(0, 10)});
    // Rounding serves the comparison alone: 0.00001 is stored as it was given.
    const std::vector<TQMVRealPoint> expect{P(0, 0), P(10, 0), P(10, 10), P(0, 0.00001), P(10, 0), P(0, 10), P(0, 0)};
    ASSERT_EQ(cleaned.PolyCount(), static_cast<std::int32_t>(expect.size()));
    for (std::size_t i = 0; i < expect.size(); ++i)
        EXPECT_EQ(cleaned.PolyPointReal(static_cast<std::int32_t>(i) + 1), expect[i]) << i;
    // The box covers the points kept, as given.
    EXPECT_EQ(cleaned.MinX(), 0.0);
    // Exactly 10, because the dropped point at 10.00001 does not widen the box.
    EXPECT_EQ(cleaned.MaxX(), 10.0);
    EXPECT_EQ(cleaned.MaxY(), 10.0);
    EXPECT_EQ(cleaned.ParentIdx(), -1);
}

TEST(AreaPolyLoad, RingClosedOnlyToFourDecimalsIsSnappedShut)
{
    // The last point equals the first to 4 decimals, so the closing vertex is
    // a duplicate; the ring must still close instead of failing with code 62.
    Poly a;
    ASSERT_NO_THROW(a.load({P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0.00003, -0.00002)}));
    // False, since the ends differ in the source. The last point is replaced by the first one, so
    // five points still make five vertices.
    EXPECT_FALSE(a.PolygonClosed());
    EXPECT_EQ(a.PolyCount(), 5);
    EXPECT_EQ(a.PolyPointReal(5), a.PolyPointReal(1));
    EXPECT_EQ(a.Area(), 100.0);

    // Exactly closed, but the point before the closing one is within the
    // rounding of the first: the exact closing point is dropped as a repeat.
    Poly b;
    ASSERT_NO_THROW(b.load({P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0.00001, 0.00001), P(0, 0)}));
    // True, because the source does end on its first point, even though that last point was
    // dropped. The fifth point then takes over the exact closing position.
    EXPECT_TRUE(b.PolygonClosed());
    EXPECT_EQ(b.PolyPointReal(b.PolyCount()), b.PolyPointReal(1));
    EXPECT_EQ(b.Area(), 100.0);
}

TEST(AreaPolyLoad, TellsWhichSourcePointsItKept)
{
    struct Case {
        const char* what;
        std::vector<TQMVRealPoint> pts;
        // For each vertex, the zero-based index of the source point it came from. A closing vertex
        // made from the first point has index 0.
        std::vector<std::size_t> kept;
        // True when the last source point equals the first to 4 decimals but not exactly.
        bool nearlyClosed;
    };
    const Case cases[] = {
        {"closed as given", {P(0, 0), P(10, 0), P(10, 10), P(0, 0)}, {0, 1, 2, 3}, false},
        {"open: closed on the first", {P(0, 0), P(10, 0), P(10, 10)}, {0, 1, 2, 0}, false},
        {"a corner given twice", {P(0, 0), P(10, 0), P(10, 0), P(10, 10), P(0, 0)}, {0, 1, 3, 4}, false},
        {"a repeat to 4 decimals", {P(0, 0), P(10, 0), P(10.00001, 0), P(10, 10), P(0, 0)}, {0, 1, 3, 4}, false},
        {"last point the first to 4 decimals", {P(0, 0), P(10, 0), P(10, 10), P(0.00003, 0)}, {0, 1, 2, 0}, true},
        {"closed after a point the first to 4 decimals",
         {P(0, 0), P(10, 0), P(10, 10), P(0.00001, 0), P(0, 0)},
         {0, 1, 2, 0},
         false},
    };
    for (const Case& c : cases) {
        Poly p;
        p.load(c.pts);
        EXPECT_EQ(p.KeptSource(), c.kept) << c.what;
        // Compares the pointers, not the texts, so it is true for the first case alone. An added
        // closing vertex counts as a difference just as a dropped point does.
        EXPECT_EQ(p.KeptEverySourcePoint(c.pts.size()), c.what == cases[0].what) << c.what;
        EXPECT_EQ(p.NearlyClosed(), c.nearlyClosed) << c.what;
        // The variants all reduce to the same triangle, 10 * 10 / 2 = 50.
        EXPECT_EQ(p.Area(), 50.0) << c.what;
    }
}

TEST(AreaPolyLoad, VerticesMoveToCalculationUnits)
{
    Poly p;
    p.setCalculationOffset(P(10, 20));
    p.SetTicsPerGrid(2);
    p.load({P(0, 0), P(4, 0), P(4, 2)}, {}, "");
    // The offset is added before the division by the tics: (4 + 10) / 2 = 7 and (0 + 20) / 2 = 10.
    EXPECT_EQ(p.PolyPointReal(2), P(7, 10));
    EXPECT_EQ(p.PolyPoint(3), (TXYPoint{7, 11}));

    Poly cad;
    cad.setCADCoordinates(true);
    cad.setCADOriginY(100);
    cad.SetTicsPerGrid(4);
    cad.load({P(8, 20), P(16, 20), P(16, 40)}, {}, "");
    // CAD coordinates have Y measured down from the origin: (100 - 20) / 4 = 20, and for the third
    // point (100 - 40) / 4 = 15. X is just divided, 8 / 4 = 2.
    EXPECT_EQ(cad.PolyPointReal(1), P(2, 20));
    EXPECT_EQ(cad.PolyPointReal(3), P(4, 15));

    // Unit square at 2 tics per grid, real points as given: area 4, perimeter 8.
    Poly unit;
    unit.SetTicsPerGrid(2);
    // Filled by hand, so the ring needs its own closing point and nothing is converted on the way
    // in. Vertex numbers start at 1, hence the i + 1 below.
    unit.SetPolyCount(5);
    const std::vector<TQMVRealPoint> ring{P(0, 0), P(1, 0), P(1, 1), P(0, 1), P(0, 0)};
    for (int i = 0; i < 5; ++i)
        unit.setPolyPointReal(i + 1, ring[static_cast<std::size_t>(i)]);
    unit.CalcArea();
    // The tics scale lengths once and areas twice: 1 * 2 * 2 = 4 for the area and 4 * 2 = 8 for
    // the perimeter.
    EXPECT_EQ(unit.Area(), 4.0);
    EXPECT_EQ(unit.Perimeter(), 8.0);
}

TEST(AreaPolyLoad, AreasKeepTheirElevationsRegionsDoNot)
{
    Poly area(false);
    area.load({P(0, 0), P(5, 0), P(5, 5)}, {101, 102, 103});
    // Vertices() counts from 0, unlike PolyPointReal, so index 1 is the second point.
    EXPECT_EQ(area.Vertices()[1].Elevation, 102.0);
    EXPECT_EQ(area.Vertices()[3].Elevation, 101.0); // closing vertex
    Poly region;
    region.load({P(0, 0), P(5, 0), P(5, 5)}, {101, 102, 103});
    EXPECT_EQ(region.Vertices()[1].Elevation, 0.0);
}

TEST(AreaPolyLoad, FailuresSayWhatIsWrong)
{
    struct Case {
        std::vector<TQMVRealPoint> pts;
        std::uint8_t code;
    };
    // One point alone, and three that agree to 4 decimals and shrink to one. Both must give the
    // same code and text.
    const Case cases[] = {{{P(3, 3)}, geTooFewPoints},
                          {{P(3, 3), P(3.00001, 3), P(3, 3.00002)}, geTooFewPoints}};
    for (const auto& c : cases) {
        Poly p;
        p.setRegion_No(7);
        try {
            p.load(c.pts, {}, "North");
            ADD_FAILURE() << "no error";
        } catch (const e_AreaPolyError& e) {
            EXPECT_EQ(e.Code(), c.code);
            EXPECT_STREQ(e.what(), "Error 41 calculating area and perimeter of region 7 - North.\n\n"
                                   "Not enough points to calculate area.");
            EXPECT_STREQ(e_AreaPolyError::Title(), "Area Error");
        }
        // After a failed load the results read as 0, not as half-finished sums.
        EXPECT_EQ(p.Area(), 0.0);
        EXPECT_EQ(p.Perimeter(), 0.0);
    }

    // Two distinct points make a closed ring of no area: nothing to report.
    Poly sliver;
    // With the closing vertex there are three vertices, which is enough for the calculation.
    EXPECT_NO_THROW(sliver.load({P(0, 0), P(5, 5)}));
    EXPECT_EQ(sliver.Area(), 0.0);

    // A ring opened by hand after loading.
    Poly hand(false);
    hand.setRegion_No(3);
    hand.load(Square(0, 0, 1), {}, "");
    // Overwrites the closing vertex with the fourth corner. Nothing is thrown until CalcArea looks
    // at the ring. With the empty name, the message ends after the number.
    hand.setPolyPointReal(5, P(0, 1));
    try {
        hand.CalcArea();
        ADD_FAILURE() << "no error";
    } catch (const e_AreaPolyError& e) {
        EXPECT_EQ(e.Code(), geNotClosed);
        EXPECT_STREQ(e.what(), "Error 62 calculating area and perimeter of area 3.\n\n"
                               "Polygon not closed - can't calculate area.");
    }

    // The plain base class, without the callback that Poly sets. This is reported even though
    // there are no vertices yet.
    TQMVAreaPoly noEvent;
    try {
        noEvent.CalcArea();
        ADD_FAILURE() << "no error";
    } catch (const e_MakeRXYException& e) {
        EXPECT_STREQ(e.what(), "TQMVAreaPolyReal.OnMakeRXYReal is not assigned!");
    }

    Poly zero;
    try {
        zero.SetTicsPerGrid(0);
        ADD_FAILURE() << "no error";
    } catch (const e_AreaCalcException& e) {
        EXPECT_STREQ(e.what(), "Tics per Grid is 0. Unable to calculate areas and perimeters.");
    }
    // The zero is stored although the call threw.
    EXPECT_EQ(zero.TicsPerGrid(), 0.0);
}

TEST(AreaPolyLoad, HoldsAtMostTenThousandVertices)
{
    // An open ring on a circle of radius 1000. Even with ten thousand points the neighbours lie
    // about 0.6 apart, so none is dropped as a repeat.
    auto ring = [](int n) {
        std::vector<TQMVRealPoint> pts;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * std::numbers::pi * i / n;
            pts.push_back(P(1000 * std::cos(a), 1000 * std::sin(a)));
        }
        return pts;
    };
    Poly fits;
    // The closing vertex counts towards the limit, so one source point fewer than MaxPolyPoints
    // fills the polygon exactly.
    EXPECT_NO_THROW(fits.load(ring(MaxPolyPoints - 1)));
    EXPECT_EQ(fits.PolyCount(), MaxPolyPoints);
    Poly tooMany;
    tooMany.setRegion_No(4);
    try {
        // One source point more leaves no room for the closing vertex. This comes as
        // std::out_of_range with the polygon's name in front.
        tooMany.load(ring(MaxPolyPoints));
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Region 4 - Lot: Too many points to calculate area. Break area into several sub areas.");
    }

    EXPECT_THROW((void)fits.PolyPointReal(0), std::out_of_range);
    EXPECT_THROW((void)fits.PolyPointReal(MaxPolyPoints + 1), std::out_of_range);
    Poly small;
    small.load(Square(0, 0, 1));
    // The vertices held set the bound, not the capacity: this ring has 5, so number 8 is refused.
    EXPECT_THROW((void)small.PolyPointReal(small.PolyCount() + 3), std::out_of_range);
}

// A square and a U-shaped polygon in calculation units, both orientations.
TEST(PointInPolygon, BoundaryIsInside)
{
    // A 6 by 6 square with a notch 2 wide and 4 deep cut in from the top, so the area is 36 - 8 =
    // 28.
    const std::vector<TQMVRealPoint> u{P(0, 0), P(6, 0), P(6, 6), P(4, 6), P(4, 2), P(2, 2), P(2, 6), P(0, 6)};
    struct Case {
        TQMVRealPoint p;
        bool in;
    };
    // Points on an edge or corner count as inside, with no tolerance beyond that: 1e-7 above the
    // top edge is already outside.
    const Case cases[] = {
        {P(1, 1), true},   {P(3, 1), true},   {P(3, 4), false},  // the notch
        {P(0, 3), true},   {P(6, 6), true},   {P(4, 6), true},   // edge, corner, inner corner
        {P(3, 2), true},   {P(2, 5.5), true}, {P(4, 3.25), true}, // notch edges
        {P(-1, 0), false}, {P(7, 0), false},                      // on an edge's extension
        {P(3, 6), false},  {P(3, 7), false},  {P(0.5, 6.0000001), false},
        {P(1.999999, 4), true}, {P(2.000001, 4), false},
    };
    for (bool clockwise : {false, true}) {
        auto pts = u;
        if (clockwise)
            std::reverse(pts.begin(), pts.end());
        Poly poly;
        poly.load(pts);
        for (const auto& c : cases) {
            EXPECT_EQ(poly.PointInPolyReal(c.p), c.in) << c.p.X << "," << c.p.Y << (clockwise ? " cw" : " ccw");
            EXPECT_EQ(PointInRingWinding(poly.Vertices(), c.p), c.in) << c.p.X << "," << c.p.Y;
        }
        EXPECT_EQ(poly.PointInPoly(TXYPoint{4, 6}), true);
        EXPECT_EQ(poly.PointInPoly(TXYPoint{3, 4}), false);
        EXPECT_EQ(poly.Area(), 28.0);
    }

    Poly line;
    // The point asked for below lies on the segment itself, so the refusal comes from the vertex
    // count and not from the position.
    line.SetPolyCount(2);
    line.setPolyPointReal(1, P(0, 0));
    line.setPolyPointReal(2, P(5, 0));
    EXPECT_FALSE(line.PointInPolyReal(P(2, 0))); // fewer than 3 vertices: nothing inside
}

// Random rings: simple, self-crossing, with repeated vertices and with
// vertices on the node lattice so that nodes fall on edges and corners.
std::vector<TPolyPoint> RandomRing(std::mt19937& rng, int kind)
{
    std::vector<TPolyPoint> ring;
    auto add = [&](double x, double y) { ring.push_back(TPolyPoint{P(x, y), 0}); };
    std::uniform_real_distribution<double> u(0, 1);
    // Gives 3 to 42 steps; the staircase adds more than one vertex for most of them.
    const int n = 3 + static_cast<int>(u(rng) * 40);
    for (int i = 0; i < n; ++i) {
        switch (kind) {
        case 0: { // star-shaped, off the lattice
            // Each angle stays within its own nth of the turn, so the angles keep growing and the
            // edges do not cross. The radius of 5 to 25 around (25, 25) keeps the ring within 0 to
            // 50.
            const double a = 2 * std::numbers::pi * (i + u(rng) * 0.9) / n;
            const double r = 5 + 20 * u(rng);
            add(25 + r * std::cos(a), 25 + r * std::sin(a));
            break;
        }
        case 1: // anywhere: crossing edges, winding numbers above 1
            add(50 * u(rng), 50 * u(rng));
            break;
        case 2: // on the lattice and on half steps
            add(std::round(u(rng) * 60) / 2, std::round(u(rng) * 60) / 2);
            break;
        default: { // axis-parallel staircase on the lattice, with repeats
            const double x = std::round(u(rng) * 30);
            const double y = std::round(u(rng) * 30);
            if (ring.empty())
                add(x, y);
            else {
                // Goes across first and then up or down, so both edges are parallel to an axis.
                // About one step in five repeats the corner, which makes an edge of no length.
                add(x, ring.back().Point.Y);
                if (u(rng) < 0.2)
                    add(x, ring.back().Point.Y);
                add(x, y);
            }
            break;
        }
        }
    }
    // Adds the corner that is missing between the last point and the first, so the closing edges
    // are parallel to the axes too.
    if (kind == 3)
        add(ring.front().Point.X, ring.back().Point.Y);
    ring.push_back(ring.front());
    return ring;
}

TEST(PointInPolygon, FastPathsGiveThePlainAnswers)
{
    // The fixed seed gives the same random sequence on each run, so a failing trial number can be
    // found again.
    std::mt19937 rng(20240611);
    // Reaches 5 units beyond the 0 to 50 that the rings can occupy, so points outside the ring's
    // box are asked for as well.
    std::uniform_real_distribution<double> u(-5, 55);
    long long inside = 0, checked = 0;
    for (int trial = 0; trial < 120; ++trial) {
        const auto ring = RandomRing(rng, trial % 4);
        // One scanner answers all queries for its ring, so anything it keeps from one call to the
        // next is tested too.
        TPolyRingScanner scanner(ring);
        // Single points, off and on the lattice.
        for (int i = 0; i < 300; ++i) {
            // Odd turns take a free point, even turns one snapped to half steps, which often falls
            // on the edges and corners of the lattice rings.
            const TQMVRealPoint p = i % 2 ? P(u(rng), u(rng)) : P(std::round(u(rng) * 2) / 2, std::round(u(rng) * 2) / 2);
            ASSERT_EQ(scanner.Contains(p), PointInRingWinding(ring, p)) << trial << " " << p.X << "," << p.Y;
        }
        // Whole rows of nodes, in order and then out of order.
        std::vector<std::uint8_t> row(71);
        for (int pass = 0; pass < 2; ++pass) {
            for (int k = -6; k <= 56; ++k) {
                // The first pass climbs from -6 to 56, the second goes back down from 56 to -6, so
                // the scanner cannot rely on rising rows.
                const int r = pass == 0 ? k : 50 - k;
                // The 71 entries stand for columns -10 to 60, so column c is at c + 10. The buffer
                // is reused, so ScanRow has to write the zeros as well as the hits.
                scanner.ScanRow(r, -10, 60, row.data());
                for (int c = -10; c <= 60; ++c) {
                    const TQMVRealPoint p = P(c, r);
                    const bool plain = PointInRingWinding(ring, p);
                    ASSERT_EQ(row[static_cast<std::size_t>(c + 10)] != 0, plain) << trial << " node " << c << "," << r;
                    inside += plain;
                    ++checked;
                }
            }
        }
    }
    // The cases are not all trivial.
    EXPECT_GT(inside, checked / 10);
    // Between a tenth and nine tenths of the nodes must be inside; otherwise a scanner with one
    // fixed answer would agree almost everywhere.
    EXPECT_LT(inside, checked * 9 / 10);
}

} // namespace
