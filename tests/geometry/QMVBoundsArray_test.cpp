/*
 * Checks which points and grid nodes a set of nested include and exclude regions takes in, and the
 * areas, depths and parents it reports. Small builders make rectangular or random sources, which
 * are loaded into a set whose coordinate conversion changes nothing, so expected answers can be
 * worked out by hand. The conversion event has to be assigned before a load, and the depth has to
 * be read straight after the query it belongs to. The later tests load the same sources into two
 * sets and hold the cached node answers of one against the uncached answers of the other.
 */
#include "geometry/QMVBoundsArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

TQMVRealPoint P(double x, double y) { return TQMVRealPoint{x, y}; }

// Corners run from (x0, y0) along x first. The clockwise flag reverses the list, which leaves the
// shape as it is and flips only its winding.
TAreaPolySource Rect(std::int32_t no, double x0, double y0, double x1, double y1, bool negative = false,
                     std::int32_t type = rt_IncludeExclude, double depth = 0, bool clockwise = false)
{
    TAreaPolySource s;
    s.Object_No = no;
    s.Name = "R" + std::to_string(no);
    // Region 1 gets pattern 11, region 2 pattern 12 and so on, so a pattern found by lookup tells
    // which region it came from and cannot be mistaken for the fallback value 1.
    s.FillStyle = 10 + no;
    s.Negative = negative;
    s.Type = type;
    s.Depth = depth;
    s.Points = {P(x0, y0), P(x1, y0), P(x1, y1), P(x0, y1)};
    if (clockwise)
        std::reverse(s.Points.begin(), s.Points.end());
    return s;
}

TBoundsLoadSettings Settings()
{
    TBoundsLoadSettings s;
    s.TicPerGrid = 1.0;
    s.ProjectWidth = 100;
    s.ProjectHeight = 80;
    return s;
}

// Passes drawing coordinates through unscaled, whatever the tics per grid in the settings are.
void Identity(const TQMVRealPoint& p, RXYCoord& rxy, void*) { rxy = RXYCoord{p.X, p.Y}; }

// A region set ready to load: the conversion event is in place, without which a load throws, and
// the factor of 1 keeps areas in plain square units.
struct Set : TQMVBoundsArray {
    explicit Set(TRegionType t = rt_IncludeExclude) : TQMVBoundsArray(t)
    {
        OnMakeRXYReal = Identity;
        setAdjFactor(1.0);
    }
    // The answers of a set of these regions, with the depth found.
    std::pair<bool, double> At(double x, double y)
    {
        // The query must come first, because Depth() tells what the most recent query found.
        const bool in = InCalculationReal(P(x, y));
        return {in, Depth()};
    }
};

TEST(RegionSet, NoRegionsTakesInEverything)
{
    Set s;
    s.LoadFromSources(Settings(), std::vector<TAreaPolySource>{});
    EXPECT_EQ(s.Count(), 0);
    // An empty include/exclude set puts no limit on the calculation, so even a point far off the
    // project is in.
    EXPECT_EQ(s.At(-500, 7), std::make_pair(true, 0.0));
    EXPECT_EQ(s.Area(), 0.0);

    // The table load without records: one include polygon and still everything in.
    Set t;
    // LoadPolygons takes no settings record, so the tics per grid are set on the object itself.
    t.setTicPerGrid(1.0);
    t.LoadPolygons({});
    EXPECT_EQ(t.Count(), 1);
    EXPECT_TRUE(t.InCalculation(5000, -5000));
    EXPECT_EQ(t.Area(), 0.0);

    Set strip(rt_TopsoilStrip);
    strip.LoadFromSources(Settings(), std::vector<TAreaPolySource>{});
    // Topsoil sets follow the opposite rule: without a strip region no point is in, and the depth
    // is 0.
    EXPECT_EQ(strip.At(5, 5), std::make_pair(false, 0.0));
}

TEST(RegionSet, HolesIslandsAndOrientation)
{
    // The hole is wound against the boundary and the island in both rounds, so neither the sign of
    // the area nor the inside test may depend on the direction of the points.
    for (bool cw : {false, true}) {
        Set s;
        // A factor for lengths, so areas take its square: 0.5 turns 1030 square units into 257.5.
        s.setAdjFactor(0.5);
        const std::vector<TAreaPolySource> src{
            Rect(1, 0, 0, 40, 30, false, 0, 0, cw),   // boundary
            Rect(2, 10, 10, 30, 20, true, 0, 0, !cw), // hole
            Rect(3, 15, 12, 20, 18, false, 0, 0, cw), // island in the hole
        };
        s.LoadFromSources(Settings(), src);
        EXPECT_EQ(s.Count(), 3);
        EXPECT_EQ(s.Parent_No(1), 1);
        EXPECT_EQ(s.Parent_No(2), 2);
        EXPECT_EQ(s.Parent_Name(2), "R2");
        // Parent_No and Parent_Name take an index, not a region number. The outermost region has
        // no parent and answers -1 and an empty name.
        EXPECT_EQ(s.Parent_No(0), -1);
        EXPECT_EQ(s.Parent_Name(0), "");
        // (1200 - 200 + 30) * 0.5^2
        EXPECT_DOUBLE_EQ(s.Area(), 1030 * 0.25);

        struct Case {
            double x, y;
            bool in;
        };
        // A point on an edge belongs to the region that owns the edge. So (40, 15) on the boundary
        // is in, (10, 15) and (30, 20) on the hole are out, and (15, 12) on the island is in
        // again.
        const Case cases[] = {{5, 5, true},   {0, 0, true},    {40, 15, true},  {41, 15, false},
                              {12, 15, false}, {10, 15, false}, {30, 20, false}, {17, 15, true},
                              {15, 12, true}, {9.5, 15, true}, {-1, -1, false}};
        for (const auto& c : cases)
            EXPECT_EQ(s.InCalculationReal(P(c.x, c.y)), c.in) << c.x << "," << c.y << (cw ? " cw" : "");
        // This lookup takes a region number, unlike Parent_No. Region 2 lies in region 1, whose
        // pattern is 10 + 1 = 11; a region without a parent and an unknown number both give 1.
        EXPECT_EQ(s.FindParentFillPattern(2), 11);
        EXPECT_EQ(s.FindParentFillPattern(1), 1);
        EXPECT_EQ(s.FindParentFillPattern(99), 1);
    }
}

TEST(RegionSet, SeparateBoundariesAreWrappedInAnOuterExclude)
{
    Set s;
    s.LoadFromSources(Settings(), std::vector{Rect(1, 0, 0, 10, 10), Rect(2, 50, 50, 70, 60)});
    // Two roots cannot share one tree, so an exclude polygon is added behind them, at index 2. The
    // indexes of the loaded regions stay as they were.
    ASSERT_EQ(s.Count(), 3);
    const TQMVAreaPoly* outer = s.AreaPoly(2);
    EXPECT_FALSE(outer->Include());
    EXPECT_EQ(outer->Region_No(), -1);
    // The outer polygon's own number is -1, so by number its children look like regions without a
    // parent. The link shows in ParentIdx.
    EXPECT_EQ(s.Parent_No(0), -1);
    EXPECT_EQ(s.AreaPoly(0)->ParentIdx(), 2);
    // It spans the project extent it was given.
    EXPECT_LE(outer->PolyPointReal(1).X, -25.0);
    // Points count from 1, so 1 and 3 are opposite corners. The limits stand a quarter of the
    // extent outside the project: 100 / 4 = 25 to the left and right, and 80 + 80 / 4 = 100 in y.
    EXPECT_GE(outer->PolyPointReal(3).X, 125.0);
    EXPECT_GE(outer->PolyPointReal(3).Y, 100.0);

    EXPECT_TRUE(s.InCalculation(5, 5));
    EXPECT_TRUE(s.InCalculation(70, 60));
    EXPECT_FALSE(s.InCalculation(30, 30));
    EXPECT_FALSE(s.InCalculation(-20, 90));
    // Lies beyond the outer polygon itself and must still be out, so that polygon's size does not
    // limit the answer.
    EXPECT_FALSE(s.InCalculation(-2000, 9000));
    // The outer polygon takes no part in the area: 10 * 10 plus 20 * 10.
    EXPECT_EQ(s.Area(), 100.0 + 200.0);

    // Nesting again (after an added or deleted region) keeps one outer polygon.
    s.AddRegion(Rect(3, 80, 0, 90, 10));
    // Three regions and one outer polygon. A second outer polygon left over from the load would
    // make this 5.
    EXPECT_EQ(s.Count(), 4);
    EXPECT_TRUE(s.InCalculation(85, 5));
    EXPECT_TRUE(s.DeleteRegion(2));
    EXPECT_EQ(s.Count(), 3);
    EXPECT_FALSE(s.InCalculation(60, 55));
    EXPECT_TRUE(s.DeleteRegion(3));
    EXPECT_EQ(s.Count(), 1); // a single boundary needs no outer polygon
    EXPECT_FALSE(s.InCalculation(85, 5));
    // Region 3 is already gone. An unknown number is answered with false and not with an
    // exception.
    EXPECT_FALSE(s.DeleteRegion(3));
}

TEST(RegionSet, NodesOutsideEveryRegionStayOut)
{
    // A hole listed before the boundary around it gets no parent from it;
    // the two become roots under the outer polygon, which must not take in
    // what lies outside the boundary.
    Set s;
    s.LoadFromSources(Settings(), std::vector{Rect(2, 10, 10, 20, 20, true), Rect(1, 0, 0, 40, 30)});
    EXPECT_EQ(s.AreaPoly(1)->ParentIdx(), 2);
    EXPECT_EQ(s.AreaPoly(0)->ParentIdx(), 2);
    EXPECT_FALSE(s.InCalculation(50, 50));
    EXPECT_FALSE(s.InCalculation(-5, 3));
    // The point lies in the hole and in the boundary, which are siblings here and not parent and
    // child. The hole still has to win.
    EXPECT_FALSE(s.InCalculation(15, 15));
    EXPECT_TRUE(s.InCalculation(30, 25));

    // Exclude regions only: nothing is in, as with a single exclude region.
    Set onlyHoles;
    onlyHoles.LoadFromSources(Settings(), std::vector{Rect(1, 0, 0, 10, 10, true), Rect(2, 20, 20, 30, 30, true)});
    EXPECT_FALSE(onlyHoles.InCalculation(15, 15));
    Set oneHole;
    oneHole.LoadFromSources(Settings(), std::vector{Rect(1, 0, 0, 10, 10, true)});
    EXPECT_FALSE(oneHole.InCalculation(15, 15));
}

TEST(RegionSet, TheInnermostRegionDecides)
{
    // Exclude around include around exclude.
    Set s;
    // One root holds the other two, so no outer polygon comes into play and the exclude region
    // itself is the outermost.
    s.LoadFromSources(Settings(), std::vector{Rect(1, 0, 0, 40, 40, true), Rect(2, 10, 10, 30, 30), Rect(3, 15, 15, 20, 20, true)});
    EXPECT_FALSE(s.InCalculation(5, 5));
    EXPECT_TRUE(s.InCalculation(12, 12));
    EXPECT_FALSE(s.InCalculation(17, 17));
    EXPECT_FALSE(s.InCalculation(50, 50));
}

TEST(RegionSet, TopsoilDepths)
{
    // A visit hands a region's depth over as its first elevation.
    std::vector<TQMVRealPoint> pts{P(40, 0), P(50, 0), P(50, 10), P(40, 10)};
    // Only the first value is taken as the depth; the zeros behind it must not show up in the
    // result.
    std::vector<double> elev{0.25, 0, 0, 0};
    const auto visited = TAreaPolySource::FromObjectEvent(3, rt_TopsoilStrip, 7, elev.data(), pts.data(), 4, false, "East");
    EXPECT_EQ(visited.Depth, 0.25);
    EXPECT_EQ(visited.Type, rt_TopsoilStrip);
    EXPECT_EQ(visited.Points, pts);

    Set strip(rt_TopsoilStrip);
    // The exclude region's depth of 9 is a marker: it must not come back from any of the queries
    // below.
    strip.LoadFromSources(Settings(), std::vector{Rect(1, 0, 0, 30, 30, false, rt_TopsoilStrip, 0.5),
                                       Rect(2, 10, 10, 20, 20, true, rt_TopsoilStrip, 9),
                                       visited});
    EXPECT_EQ(strip.At(5, 5), std::make_pair(true, 0.5));
    // An exclude region keeps the depth of the include region around it.
    EXPECT_EQ(strip.At(15, 15), std::make_pair(false, 0.5));
    EXPECT_EQ(strip.At(45, 5), std::make_pair(true, 0.25));
    EXPECT_EQ(strip.At(35, 5), std::make_pair(false, 0.0));
    EXPECT_EQ(strip.Count(), 3); // no outer polygon for topsoil sets
    // The last 100 is the visited region, which spans 40 to 50 by 0 to 10.
    EXPECT_EQ(strip.Area(), 900.0 - 100.0 + 100.0);

    // Depths count for topsoil sets only.
    Set boundary;
    boundary.LoadFromSources(Settings(), std::vector{Rect(1, 0, 0, 30, 30, false, 0, 0.5)});
    EXPECT_EQ(boundary.At(5, 5), std::make_pair(true, 0.0));
}

TEST(RegionSet, TableLoadSkipsOtherTypesAndReportsBadRecords)
{
    Set s;
    s.setTicPerGrid(1.0);
    s.LoadPolygons(std::vector{Rect(1, 0, 0, 10, 10), Rect(2, 20, 0, 30, 10, false, rt_TopsoilStrip, 3)});
    ASSERT_EQ(s.Count(), 2);
    // A record of another region type keeps its place as a polygon without points, so the indexes
    // still match the order of the records.
    EXPECT_EQ(s.AreaPoly(1)->PolyCount(), 0);
    EXPECT_FALSE(s.InCalculation(25, 5));
    EXPECT_TRUE(s.InCalculation(5, 5));
    EXPECT_EQ(s.GetAreaIndex(2), 1);
    EXPECT_EQ(s.AreaIndex(7), -1);

    // No tics per grid are set here, so the first record fails to load.
    Set noTics;
    try {
        noTics.LoadPolygons(std::vector{Rect(5, 0, 0, 10, 10, false, rt_IncludeExclude)});
        ADD_FAILURE() << "no error";
    } catch (const e_InvalidPolygon& e) {
        // The message ends in a question and the exception carries a title and the region number,
        // so the catching code can ask the user and then delete the right region.
        EXPECT_STREQ(e.what(), "Error creating boundary region - 5: Tics per Grid is 0. Unable to calculate "
                               "areas and perimeters..\n\nDo you want to delete this region?");
        EXPECT_STREQ(e.Title(), "Invalid Region");
        EXPECT_EQ(e.ObjectNo(), 5);
    }

    Set noEvent;
    // Takes back what the constructor assigned. The load then throws even with no records, so a
    // missing event is noticed before there is anything to convert.
    noEvent.OnMakeRXYReal = nullptr;
    try {
        noEvent.LoadPolygons({});
        ADD_FAILURE() << "no error";
    } catch (const e_MakeRXYException& e) {
        EXPECT_STREQ(e.what(), "TQMVBoundsArray: OnMakeRXYReal is not assigned.");
    }

    // Lookups by index throw for 2 and -1 on a set of two, while AreaPoly gives null for the same
    // index 2. Callers of AreaPoly have to test its result.
    EXPECT_THROW((void)s.Region_No(2), std::out_of_range);
    EXPECT_THROW((void)s.Parent_Name(-1), std::out_of_range);
    EXPECT_EQ(s.AreaPoly(2), nullptr);
}

TEST(AreaSet, LoadsNestsAndFindsAreas)
{
    TQMVAreaArray a;
    a.OnMakeRXYReal = Identity;
    TAreaPolySource pad = Rect(4, 0, 0, 20, 20);
    pad.Elevations = {100, 100, 101, 101};
    TAreaPolySource pit = Rect(6, 5, 5, 10, 10, true);
    a.LoadFromSources(Settings(), std::vector{pad, pit, Rect(9, 50, 50, 60, 60)});
    // The pit lies in the pad, so the roots are the pad and area 9. Three areas and the outer
    // polygon make 4.
    ASSERT_EQ(a.Count(), 4); // two separate roots get an outer polygon
    EXPECT_FALSE(a.AreaPoly(1)->Include());
    EXPECT_FALSE(a.AreaPoly(0)->IsRegion());
    EXPECT_EQ(a.AreaPoly(0)->Vertices()[2].Elevation, 101.0);
    EXPECT_EQ(a.FindParentFillPattern(6), 14);
    EXPECT_EQ(a.GetAreaIndex(9), 2);
    EXPECT_TRUE(a.DeleteArea(9));
    // With area 9 gone the pad is the one root left, and the outer polygon goes as well.
    EXPECT_EQ(a.Count(), 2);
    a.AddArea(Rect(9, 50, 50, 60, 60));
    a.AddArea(Rect(9, 70, 70, 80, 80)); // number already there: ignored
    EXPECT_EQ(a.GetAreaIndex(9), 2);
    // The corner is still that of the first area 9, which shows that the second one neither
    // replaced it nor was added.
    EXPECT_EQ(a.AreaPoly(2)->PolyPointReal(1), P(50, 50));

    TQMVAreaArray none;
    try {
        none.LoadPolygons({});
        ADD_FAILURE() << "no error";
    } catch (const e_MakeRXYException& e) {
        EXPECT_STREQ(e.what(), "TQMVAreaArray: OnMakeRXYReal is not assigned.");
    }
}

// A random set of regions: a ragged boundary, holes, islands in holes,
// a second boundary, some edges on the node lattice.
std::vector<TAreaPolySource> RandomRegions(std::mt19937& rng, TRegionType type)
{
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<TAreaPolySource> out;
    // Points go round the centre at 0.6 to 1.0 times the radius, 5 to 34 of them, which gives a
    // ragged outline. With the lattice flag they are rounded onto whole coordinates, so that nodes
    // fall exactly on corners and edges.
    auto blob = [&](std::int32_t no, double cx, double cy, double r, bool negative, bool lattice) {
        TAreaPolySource s;
        s.Object_No = no;
        s.Negative = negative;
        s.Type = type;
        // Each region number has a depth of its own, so an answer taken from the wrong region
        // shows up in the depth even where in and out agree.
        s.Depth = 0.1 * no;
        const int n = 5 + static_cast<int>(u(rng) * 30);
        for (int i = 0; i < n; ++i) {
            const double a = 2 * std::numbers::pi * i / n;
            const double rr = r * (0.6 + 0.4 * u(rng));
            double x = cx + rr * std::cos(a), y = cy + rr * std::sin(a);
            if (lattice) {
                x = std::round(x);
                y = std::round(y);
            }
            s.Points.push_back(P(x, y));
        }
        return s;
    };
    out.push_back(blob(1, 40, 40, 38, false, u(rng) < 0.5));
    // At least one hole is made, so the swap at the end always has a second entry to work on.
    const int holes = 1 + static_cast<int>(u(rng) * 6);
    for (int h = 0; h < holes; ++h) {
        const double cx = 20 + 40 * u(rng), cy = 20 + 40 * u(rng);
        // Holes take the even numbers 2 to 12 and islands the odd ones 3 to 13, clear of the
        // boundaries 1 and 40.
        out.push_back(blob(2 + 2 * h, cx, cy, 8, true, u(rng) < 0.5));
        if (u(rng) < 0.5)
            out.push_back(blob(3 + 2 * h, cx, cy, 3, false, u(rng) < 0.5));
    }
    if (u(rng) < 0.5)
        out.push_back(blob(40, 95, 20, 10, false, true));
    if (u(rng) < 0.3)
        std::swap(out[0], out[1]); // a hole before its boundary
    return out;
}

TEST(RegionSet, CachedGridAnswersEqualThePointWalk)
{
    // The fixed seed repeats the same regions on each run, so a trial number in a failure message
    // can be traced again.
    std::mt19937 rng(77);
    for (int trial = 0; trial < 30; ++trial) {
        const TRegionType type = static_cast<TRegionType>(trial % 3);
        const auto sources = RandomRegions(rng, type);
        TBoundsLoadSettings settings = Settings();
        // Odd trials use 2 units per node and an offset of 3, so node numbers and drawing
        // coordinates differ and a mix-up of the two would show.
        settings.TicPerGrid = 1.0 + (trial % 2);
        settings.CalculationOffset = P(trial % 2 ? 3 : 0, 0);

        Set plain(type), cached(type);
        plain.LoadFromSources(settings, sources);
        cached.LoadFromSources(settings, sources);
        const int cols = 110, rows = 90;
        cached.CacheGridNodes(cols, rows);
        ASSERT_TRUE(cached.GridNodesCached());
        for (int c = 0; c <= cols; ++c)
            for (int r = 0; r <= rows; ++r) {
                const bool in = plain.InCalculation(c, r);
                ASSERT_EQ(cached.InCalculation(c, r), in) << trial << " node " << c << "," << r;
                // Compared right after the two queries for this node, since the next query
                // replaces the depth in both sets.
                ASSERT_EQ(cached.Depth(), plain.Depth()) << trial << " node " << c << "," << r;
            }
        // A column at a time gives the same answers and leaves the same depth,
        // over the cached rows and past them.
        for (const int lastRow : {rows, rows + 3})
            for (int c : {0, 17, cols}) {
                // Filled with 7, which is neither of the two valid answers, so an entry left
                // unwritten fails the comparison. The last row is included, hence the extra
                // element.
                std::vector<std::uint8_t> in(static_cast<std::size_t>(lastRow) + 1, 7);
                cached.InCalculationColumn(c, lastRow, in.data());
                for (int r = 0; r <= lastRow; ++r)
                    ASSERT_EQ(in[static_cast<std::size_t>(r)], plain.InCalculation(c, r) ? 1 : 0)
                        << trial << " node " << c << "," << r;
                // The walk above ended at the last row, so the plain set holds that row's depth,
                // and the column call must leave the same one behind.
                EXPECT_EQ(cached.Depth(), plain.Depth()) << trial << " column " << c;
            }
        // Off the cached nodes the set walks as before.
        EXPECT_EQ(cached.InCalculationReal(P(10.5, 3)), plain.InCalculationReal(P(10.5, 3)));
        EXPECT_EQ(cached.InCalculation(cols + 5, 2), plain.InCalculation(cols + 5, 2));
        // A change of the polygons drops the cache.
        cached.DeleteRegion(sources.back().Object_No);
        EXPECT_FALSE(cached.GridNodesCached());
    }
}

// A large grid's scan tells how far it is, and stops when told to,
// leaving nothing half cached: the set then answers by walking.
TEST(RegionSet, CachingHearsOfItsRowsAndStopsWhenTold)
{
    std::mt19937 rng(5);
    const auto sources = RandomRegions(rng, rt_IncludeExclude);
    Set set(rt_IncludeExclude), plain(rt_IncludeExclude);
    set.LoadFromSources(Settings(), sources);
    plain.LoadFromSources(Settings(), sources);
    // Rows 0 to 1000 make 1001, the total the callback is given.
    const int cols = 40, rows = 1000;
    std::vector<std::int32_t> heard;
    EXPECT_TRUE(set.CacheGridNodes(cols, rows, [&](std::int32_t done, std::int32_t all) {
        EXPECT_EQ(all, rows + 1);
        heard.push_back(done);
        return true;
    }));
    EXPECT_TRUE(set.GridNodesCached());
    // The callback is heard every 256 rows, beginning before the first. The next call would fall
    // at 1024, beyond the 1001 rows.
    EXPECT_EQ(heard, (std::vector<std::int32_t>{0, 256, 512, 768}));

    // Returns false at 512 and so stops the scan halfway. The set held a full cache from the call
    // before, and that one must not survive either.
    EXPECT_FALSE(set.CacheGridNodes(cols, rows, [](std::int32_t done, std::int32_t) { return done < 512; }));
    EXPECT_FALSE(set.GridNodesCached());
    for (int c = 0; c <= cols; c += 7)
        for (int r = 0; r <= rows; r += 97)
            ASSERT_EQ(set.InCalculation(c, r), plain.InCalculation(c, r)) << c << "," << r;
}

} // namespace
