/*
 * Checks the grid surface model end to end and step by step. Each test puts contours, spots,
 * design lines, areas or regions into in-memory tables, binds them to a grid through Project, and
 * then reads back node elevations along with the PointNo and FlagBits that tell where a node's
 * elevation came from. Most go through build(); those that call a scan, interpolation or fill
 * directly must first call AllocateViewArray and then InitializeArray. The tests of cancelling and
 * failing also check that table walks are closed, and the cancel test that the filters are put
 * back.
 */
#include "SurfaceFixture.h"

#include "geometry/QMVGridArray.h"
#include "platform/core/Abort.h"
#include "platform/core/Fakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <set>

using namespace surface_test;

namespace {

// Makes the single scan steps and the raw slots callable from a test, so one step can be checked
// before interpolation and filling cover its traces.
struct Probe : TQMVGridArray {
    using TQMVGridArray::ScanContours;
    using TQMVGridArray::ScanAreaCorners;
    using TQMVGridArray::ScanDesignLines;
    // p selects the proposed surface and is false by default, so slot(c, r) reads the existing
    // one.
    TViewGridSlot& slot(std::int32_t c, std::int32_t r, bool p = false) { return Slot(c, r, p); }
};

// The grid keeps a pointer to ui and is bound to data and owner, so g is declared last: it is then
// destroyed first, while they still exist. That pointer also ties a Project to its place in
// memory, so the helpers below hand it out by unique_ptr instead of copying it.
struct Project {
    TQMVSurfaceData data;
    Owner owner;
    gv::FakeUserInterface ui;
    Probe g;
    Project(std::int32_t cols, std::int32_t rows, double gf = 1.0)
    {
        Bind(g, data, owner, cols, rows, gf);
        g.UserInterface = &ui;
    }
    // Numbers run from 1 in order of adding, existing and proposed contours together. The scan
    // tests rely on this: with a single contour in the table, a drawn node has PointNo 1.
    void contour(double elev, bool proposed, std::vector<TQMVRealPoint> pts)
    {
        data.Contours.push_back({static_cast<std::int32_t>(data.Contours.size() + 1), elev, proposed, std::move(pts)});
    }
    void build()
    {
        g.createViewGrid();
    }
    // Sums the node elevations, which is the volume above elevation 0 when a grid cell measures 1
    // by 1, as it does with the default grid factor.
    double volume(bool proposed) const
    {
        double v = 0;
        for (std::int32_t c = 0; c < g.NumCols(); ++c)
            for (std::int32_t r = 0; r < g.NumRows(); ++r)
                v += proposed ? g.Proposed(c, r) : g.Existing(c, r);
        return v;
    }
};

// Returns n + 1 points, the last one repeating the first up to rounding, so the contour is closed.
// n must be at least 1, since the angle is divided by it.
std::vector<TQMVRealPoint> Circle(double cx, double cy, double radius, int n)
{
    std::vector<TQMVRealPoint> pts;
    for (int k = 0; k <= n; ++k) {
        const double a = 2 * std::numbers::pi * k / n;
        pts.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return pts;
}

} // namespace

TEST(SurfaceModel, ConstantAndPlanarSurfacesAreReproducedAtNodes)
{
    // The same elevations are expected at each resolution, so a coarser calculation may not shift
    // a plane or a level surface.
    for (int calcRes : {0, 2, 3}) {
        Project p(41, 31);
        p.g.setCalcRes(calcRes);
        // Existing: a plane rising half a unit per column, traced by contours
        // every 5 columns; proposed: level at 60.
        for (int c = 0; c <= 40; c += 5)
            p.contour(100 + 0.5 * c, false, {{double(c), 0}, {double(c), 30}});
        for (int r = 0; r <= 30; r += 6)
            p.contour(60, true, {{0, double(r)}, {40, double(r)}});
        p.build();
        ASSERT_FALSE(p.g.Cancelled());
        for (std::int32_t c = 0; c < 41; ++c)
            for (std::int32_t r = 0; r < 31; ++r) {
                // The sloping surface is interpolated between contours and needs a tolerance. The
                // level one below must come out exactly, because 60 is the only elevation it was
                // given.
                ASSERT_NEAR(p.g.Existing(c, r), 100 + 0.5 * c, 1e-9) << c << "," << r;
                ASSERT_EQ(p.g.Proposed(c, r), 60.0) << c << "," << r;
            }
        EXPECT_TRUE(p.ui.boxes.empty());
        EXPECT_EQ(p.g.MinimumElevation(), 60.0);
        EXPECT_NEAR(p.g.MaximumElevation(), 120.0, 1e-9);
        // The surfaces lie furthest apart at column 40, where existing is 120 and proposed 60.
        EXPECT_NEAR(p.g.MaximumDelta(), 60.0, 1e-9);
    }
}

TEST(SurfaceModel, ConeOfCircularContoursGivesItsVolume)
{
    // A cone 45 high over a base of radius 45, contours every 5 units down to
    // the base, its apex a spot elevation.
    Project p(121, 121);
    // Ring k has radius 5k and elevation 45 - 5k: the first is 40 high at radius 5, the ninth 0
    // high at radius 45.
    for (int k = 1; k <= 9; ++k)
        p.contour(45 - 5 * k, false, Circle(60, 60, 5 * k, 96));
    // Rings of radius 50, 55 and 60 at elevation 0 keep the ground flat from the foot of the cone
    // out to the grid edge. Without them nothing but the cone's own foot would set the level
    // there.
    for (int k = 10; k <= 12; ++k)
        p.contour(0, false, Circle(60, 60, 5 * k, 128));
    p.data.Points.push_back({60, 60, 45, false});
    p.contour(0, true, {{0, 0}, {120, 0}, {120, 120}, {0, 120}, {0, 0}});
    p.build();
    const double cone = std::numbers::pi * 45 * 45 * 45 / 3;
    // The cone holds about 95,426 cubic units, so 3 percent allows an error of about 2,863 for the
    // summing by nodes and the straight chords of the rings.
    EXPECT_NEAR(p.volume(false), cone, 0.03 * cone);
    EXPECT_NEAR(p.volume(true), 0.0, 1e-9);
    EXPECT_EQ(p.g.Existing(60, 60), 45.0);
}

TEST(SurfaceModel, ScansPutContoursAndDesignLinesOnTheirNodes)
{
    Project p(20, 10);
    p.g.AllocateViewArray();
    p.g.InitializeArray();
    // Neighbouring cells draw nothing between; two cells away draws the line.
    p.contour(5, false, {{1, 1}, {2, 2}, {4, 2}, {25, 3}, {-3, 5}, {1, 6}});
    p.g.ScanContours();
    EXPECT_EQ(p.g.slot(1, 1).PointNo, 1);
    EXPECT_EQ(p.g.slot(2, 2).PointNo, 1);
    EXPECT_EQ(p.g.slot(3, 2).PointNo, 1); // between (2,2) and (4,2)
    EXPECT_EQ(p.g.slot(2, 1).PointNo, pn_None);
    // From (4, 2) to (25, 3) the line has done 15 of its 21 columns at column 19, so its row is 2
    // + 15/21 = 2.71, which rounds to 3.
    EXPECT_EQ(p.g.slot(19, 3).PointNo, 1); // beyond the last column: the line where it crosses
    EXPECT_EQ(p.g.slot(19, 3).FlagBits, 0);  // and no vertex moved onto the edge
    EXPECT_EQ(p.g.slot(1, 6).PointNo, 1);   // a negative column breaks nothing
    EXPECT_EQ(p.data.OpenWalks(), 0);

    // The last list gives one elevation per vertex. From 10 to 20 over three columns the line
    // rises 10/3 per node.
    p.data.DesignLines.push_back({9, false, {{2, 8}, {5, 8}}, {10, 20}});
    p.data.DesignLines.push_back({10, false, {{12, 8}}, {7}});
    p.g.ScanDesignLines();
    const double expect[] = {10, 10 + 10.0 / 3, 10 + 20.0 / 3, 20};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(p.g.Existing(2 + k, 8), expect[k], 1e-12);
        // The two end nodes carry pn_DesignLine as well, so only FlagBits still tells a vertex
        // from a node drawn between vertices.
        EXPECT_EQ(p.g.slot(2 + k, 8).PointNo, pn_DesignLine);
    }
    EXPECT_EQ(p.g.slot(2, 8).FlagBits, fb_DesignLineVertex);
    // A design line with one vertex has no segment to draw, and its node keeps the line's own
    // number, 10, in place of pn_DesignLine.
    EXPECT_EQ(p.g.slot(12, 8).PointNo, 10);
}

// A line that runs off the grid is drawn where it lies on the grid, and
// nowhere else: no line across from where it left to where it came back,
// none along the edge.
TEST(SurfaceModel, ContoursOffTheGridAreDrawnOnlyWhereTheyLieOnIt)
{
    // drawn lists nodes the contour must reach and empty lists nodes it must leave untouched. Both
    // are samples, not the full set of nodes.
    struct Case {
        const char* name;
        std::vector<TQMVRealPoint> vertices;
        std::vector<TXYPoint> drawn, empty;
    };
    // The empty nodes sit where a clamped vertex would leave a false trace. In the first case,
    // moving (30, 2) and (30, 8) to column 19 would draw along that column through (19, 5). In the
    // last, row 12 moved to row 9 would draw the whole bottom row.
    const Case cases[] = {
        {"out past the last column and back", {{15, 2}, {30, 2}, {30, 8}, {15, 8}},
         {{15, 2}, {19, 2}, {15, 8}, {19, 8}}, {{19, 3}, {19, 5}, {19, 7}, {17, 5}}},
        {"out past column 0 and back", {{4, 2}, {-5, 2}, {-5, 8}, {4, 8}},
         {{4, 2}, {0, 2}, {4, 8}, {0, 8}}, {{4, 5}, {0, 5}, {2, 5}}},
        {"out past the last row and back", {{3, 5}, {3, 14}, {9, 14}, {9, 5}},
         {{3, 9}, {9, 9}, {3, 6}}, {{6, 9}, {5, 7}}},
        {"both ends off, across a corner", {{-3, 3}, {3, -3}}, {{0, 0}}, {{1, 1}}},
        {"both ends off, past the grid", {{-3, 12}, {25, 12}}, {}, {{0, 9}, {10, 9}, {19, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Project for each case gives its contour number 1 again and leaves no traces of the
        // case before.
        Project p(20, 10);
        p.g.AllocateViewArray();
        p.g.InitializeArray();
        p.contour(5, false, c.vertices);
        p.g.ScanContours();
        for (const TXYPoint& n : c.drawn) {
            EXPECT_EQ(p.g.slot(n.X, n.Y).PointNo, 1) << n.X << ", " << n.Y;
            EXPECT_EQ(p.g.Existing(n.X, n.Y), 5.0) << n.X << ", " << n.Y;
        }
        for (const TXYPoint& n : c.empty)
            EXPECT_EQ(p.g.slot(n.X, n.Y).PointNo, pn_None) << n.X << ", " << n.Y;
    }
}

// Design lines and surface area edges carry their elevations along the part
// of a line on the grid, as if the grid went on.
TEST(SurfaceModel, DesignLinesAndAreaEdgesOffTheGridKeepTheirSlopeOnIt)
{
    Project p(20, 10);
    p.g.AllocateViewArray();
    p.g.InitializeArray();
    // The first segment climbs 20 over 20 columns, so it is already at 10 when it enters at column
    // 0. Cutting it there but keeping the end elevation of 0 would double the slope. The second
    // climbs 15 over 15 rows, giving 21 at row 6.
    p.data.DesignLines.push_back({9, false, {{-10, 5}, {10, 5}, {10, 20}}, {0, 20, 35}});
    // The edges on rows 2 and 8 rise 30 over 30 columns, so they leave the grid at column 19 with
    // elevation 17.
    p.data.Areas.push_back(MakeArea(3, at_Surface, false, false, 0,
                                    {{12, 2, 10}, {42, 2, 40}, {42, 8, 40}, {12, 8, 10}}));
    p.g.ScanDesignLines();
    p.g.ScanAreaCorners();
    for (std::int32_t c = 0; c <= 10; ++c) {
        EXPECT_NEAR(p.g.Existing(c, 5), 10 + c, 1e-9) << c;
        EXPECT_EQ(p.g.slot(c, 5).PointNo, pn_DesignLine) << c;
    }
    for (std::int32_t r = 6; r <= 7; ++r)
        EXPECT_NEAR(p.g.Existing(10, r), 20 + r - 5, 1e-9) << r;
    for (std::int32_t c = 12; c <= 19; ++c)
        for (std::int32_t r : {2, 8}) {
            EXPECT_NEAR(p.g.Existing(c, r), 10 + (c - 12), 1e-9) << c << ", " << r;
            // A node on an area edge stores the area number added to pn_AreaEdgeBase, which keeps
            // it apart from a contour of the same number.
            EXPECT_EQ(p.g.slot(c, r).PointNo, 3 + pn_AreaEdgeBase) << c << ", " << r;
        }
    // The area's far side is at column 42 and must not be moved onto the last column.
    EXPECT_EQ(p.g.slot(19, 5).PointNo, pn_None);
}

// An area that runs off the grid imposes its surface over all of its part on
// the grid, not just beside the corners that lie on it.
TEST(SurfaceModel, AnAreaRunningOffTheGridImposesItsPartOnTheGrid)
{
    Project p(20, 10);
    // One spot per surface is enough for filling to spread 100 over the whole grid, so any 90
    // found later comes from the area.
    p.data.Points.push_back({10, 5, 100, false});
    p.data.Points.push_back({10, 5, 100, true});
    p.data.Areas.push_back(MakeArea(2, at_Basement, true, false, 0,
                                    {{5, 3, 90}, {30, 3, 90}, {30, 7, 90}, {5, 7, 90}}));
    p.build();
    // Column 19 is the last on the grid. The area reaches it without having a corner there, since
    // its right-hand corners are at column 30.
    for (std::int32_t c : {5, 12, 19})
        for (std::int32_t r : {3, 5, 7})
            EXPECT_EQ(p.g.Proposed(c, r), 90.0) << c << ", " << r;
    EXPECT_EQ(p.g.Proposed(3, 5), 100.0);
}

// Interpolation fills only between two known rows; the nodes beyond them wait for Final_Fill,
// which copies from what is already filled. The order of the two calls therefore matters.
TEST(SurfaceModel, InterpolationBetweenTwoRowsAndCopyingBeyondThem)
{
    Project p(100, 100);
    p.g.AllocateViewArray();
    p.g.InitializeArray();
    for (std::int32_t c = 0; c < 100; ++c) {
        p.g.setPoint(c, 47, 1, fb_ContourVertex, 10, false, false);
        p.g.setPoint(c, 53, 2, fb_ContourVertex, 16, false, false);
    }
    p.g.interpolation(false);
    // Six units over six rows give one unit per row, so row 50 gets 13.
    for (std::int32_t r = 47; r <= 53; ++r)
        EXPECT_NEAR(p.g.Existing(30, r), 10 + (r - 47), 1e-12) << r;
    EXPECT_EQ(p.g.slot(30, 50).PointNo, pn_Smoothed);
    EXPECT_EQ(p.g.slot(30, 20).PointNo, pn_None);
    p.g.Final_Fill(false);
    // Row 0 takes the elevation of row 47 and row 99 that of row 53. The slope between the two is
    // not carried on outwards.
    EXPECT_EQ(p.g.Existing(30, 0), 10.0);
    EXPECT_EQ(p.g.Existing(30, 99), 16.0);
    EXPECT_EQ(p.g.slot(30, 0).PointNo, pn_FromNeighbour);
    EXPECT_TRUE(p.ui.boxes.empty()); // complete: no error box
}

TEST(SurfaceModel, FillOfASurfaceWithoutElevationsEndsWithOneBox)
{
    Project p(30, 30);
    p.contour(10, false, {{0, 0}, {29, 29}});
    p.build(); // nothing proposed at all
    // The whole proposed surface is empty, yet the user gets one box and not one per node, and the
    // nodes read as 0.
    ASSERT_EQ(p.ui.boxes.size(), 1u);
    EXPECT_EQ(p.ui.boxes[0].title, "Modeling Error");
    EXPECT_EQ(p.ui.boxes[0].text.rfind("Gravelon has detected an error modeling the surface of this project.", 0), 0u);
    EXPECT_TRUE(p.g.ProposedEmpty());
    EXPECT_EQ(p.g.Proposed(15, 15), 0.0);
}

TEST(SurfaceModel, CancelAtEveryStepRestoresEveryTableFilter)
{
    std::mt19937 rng(5);
    // The fixed seed makes the project the same on each run, which the message positions used
    // below depend on.
    TQMVSurfaceData base = RandomProject(rng, 40, 30, 1.0);
    // Set on each table before a build, so a filter that a step changes and does not put back
    // shows up as a difference from start.
    const TQMVSurfaceData::FilterState start{true, true, true, 2};
    auto setStart = [&](TQMVSurfaceData& d) {
        for (auto t : {TSurfaceTable::Contours, TSurfaceTable::Points, TSurfaceTable::DesignLines, TSurfaceTable::Areas,
                       TSurfaceTable::Regions})
            d.Filter(t) = start;
    };
    // A whole run first, to know its messages.
    std::vector<std::string> all;
    {
        Project p(40, 30);
        // Assigning into p.data keeps the object the grid was bound to. The filters are set
        // afterwards because the assignment overwrites them.
        p.data = base;
        setStart(p.data);
        p.g.setMatchAtBoundary(true);
        p.g.setCalcRes(2);
        p.build();
        all = p.owner.messages;
    }
    // Guards the loop below, which would pass without checking anything if the full run had sent
    // no messages.
    ASSERT_GT(all.size(), 100u);
    // Cancel at the first message of each kind (text up to its digits).
    std::set<std::string> seen;
    int tried = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // A message without digits counts whole, because find_first_of then returns npos. One such
        // as "Pass 2 Smoothing (phase 2) " is cut to "Pass ", so the messages of all passes are
        // tried once as a single kind.
        const std::string kind = all[i].substr(0, all[i].find_first_of("0123456789"));
        if (!seen.insert(kind).second)
            continue;
        Project p(40, 30);
        p.data = base;
        setStart(p.data);
        p.g.setMatchAtBoundary(true);
        p.g.setCalcRes(2);
        // cancelFrom counts from 1 while i counts from 0. The data and settings equal those of the
        // full run, so message i + 1 is again all[i].
        p.owner.cancelFrom = static_cast<int>(i) + 1;
        p.build();
        ++tried;
        EXPECT_TRUE(p.g.Cancelled()) << all[i];
        // The message that is answered with a cancel must be the last one sent.
        EXPECT_EQ(p.owner.messages.size(), i + 1) << "went on after " << all[i];
        EXPECT_EQ(p.data.OpenWalks(), 0) << all[i];
        EXPECT_FALSE(p.data.PIPFilterOn()) << all[i];
        for (auto t : {TSurfaceTable::Contours, TSurfaceTable::Points, TSurfaceTable::DesignLines, TSurfaceTable::Areas,
                       TSurfaceTable::Regions})
            EXPECT_EQ(p.data.Filter(t), start) << all[i];
    }
    EXPECT_GT(tried, 20);
}

TEST(SurfaceModel, FailuresAndMissingEventsLeaveTheTablesAsTheyWere)
{
    Project p(20, 20);
    p.contour(10, false, {{0, 0}, {19, 19}});
    p.contour(12, true, {{0, 0}, {19, 19}});
    // The three failures are provoked in turn on one Project, and each cause is removed before the
    // next, so a build that threw must leave the grid usable.
    p.g.setGridFactor(0);
    EXPECT_THROW(p.build(), e_GridArrayException);
    p.g.setGridFactor(1);
    p.g.OnSetPIPFilter = nullptr;
    EXPECT_THROW(p.build(), e_GridArrayException);
    EXPECT_EQ(p.data.OpenWalks(), 0);
    p.g.OnSetPIPFilter = [&](void*) { p.data.SetPIPFilter(); };
    p.g.setMatchAtBoundary(true);
    p.g.setBoundaryPitch(0);
    // A try block is used because the text is checked too. An exception of another type is not
    // caught here and fails the test by itself.
    try {
        p.build();
        ADD_FAILURE() << "no error";
    } catch (const e_BoundaryCalcException& e) {
        EXPECT_STREQ(e.what(), "Boundary Pitch is 0. Unable to calculate.");
    }
    EXPECT_EQ(p.data.OpenWalks(), 0);
}

// Area edges are stored as a code built from the area number, so the number has an upper limit.
// One above it throws and the limit itself builds, on the same Project after the failed attempt.
TEST(SurfaceModel, AnAreaNumberBeyondTheEdgeCodesStopsTheBuild)
{
    Project p(20, 20);
    p.contour(10, false, {{0, 0}, {19, 19}});
    p.contour(12, true, {{0, 0}, {19, 19}});
    p.data.Areas.push_back(MakeArea(kMaxAreaNumber + 1, at_Surface, true, false, 0, {{2, 2, 5}, {8, 2, 5}, {8, 8, 5}}));
    EXPECT_THROW(p.build(), e_GridArrayException);
    EXPECT_EQ(p.data.OpenWalks(), 0);
    p.data.Areas[0].Poly_No = kMaxAreaNumber;
    EXPECT_NO_THROW(p.build());
}

TEST(SurfaceModel, AreasOfEveryType)
{
    // Both surfaces start level at 100 from a closed contour along the grid edge. The area covers
    // columns and rows 10 to 30 with corners at 90, and has an extra corner at (20, 10) in the
    // middle of a straight edge.
    auto make = [](std::int32_t type, std::vector<TAreaLayer> layers = {}) {
        Project* p = new Project(40, 40);
        p->contour(100, false, {{0, 0}, {39, 0}, {39, 39}, {0, 39}, {0, 0}});
        p->contour(100, true, {{0, 0}, {39, 0}, {39, 39}, {0, 39}, {0, 0}});
        p->data.Areas.push_back(MakeArea(5, type, true, false, 0.0,
                                          {{10, 10, 90}, {20, 10, 90}, {30, 10, 90}, {30, 30, 90}, {10, 30, 90}}, layers));
        return std::unique_ptr<Project>(p);
    };
    // Elevation adjustment by its layer: inside lowered by 1, outside not.
    auto adj = make(at_ElevationAdj, {{1.0, false, false, 0, "Stone"}});
    adj->build();
    // The adjustment works from the surface below, 100 - 1, and takes nothing from the corner
    // elevations of 90. A node on the outline, such as (10, 10), counts as inside.
    EXPECT_EQ(adj->g.Proposed(20, 20), 99.0);
    EXPECT_EQ(adj->g.Proposed(10, 10), 99.0);
    EXPECT_EQ(adj->g.Proposed(9, 20), 100.0);
    // Other: nothing changes.
    auto other = make(at_Other);
    other->build();
    EXPECT_EQ(other->g.Proposed(20, 20), 100.0);
    // Surface area with a 0.5 layer: its outline at 89.5, and the spot on the
    // chord from (10, 10) to (30, 30) keeps its own elevation.
    auto surf = make(at_Surface, {{0.5, false, false, 0, "Stone"}});
    surf->data.Points.push_back({20, 20, 95, true});
    surf->build();
    // The layer is taken off the spot as well: 95 - 0.5. The outline gives 90 - 0.5.
    EXPECT_EQ(surf->g.Proposed(20, 20), 94.5);
    EXPECT_EQ(surf->g.Proposed(10, 10), 89.5);
    EXPECT_EQ(surf->g.Proposed(30, 20), 89.5);
    EXPECT_FALSE(surf->data.PIPFilterOn());
    // Negative: raised by its layer.
    auto neg = make(at_Surface, {{0.5, false, false, 0, "Stone"}});
    neg->data.Areas[0].Negative = true;
    neg->build();
    // Here the layer is added to the corner elevation: 90 + 0.5.
    EXPECT_EQ(neg->g.Proposed(15, 15), 90.5);
}

// An area of unknown type costs one box and leaves its nodes at 100, while the area after it is
// still applied: 100 - 2 = 98.
TEST(SurfaceModel, UnknownAreaTypeIsSkippedAndTheRestGoOn)
{
    Project p(40, 40);
    p.contour(100, false, {{0, 0}, {39, 0}, {39, 39}, {0, 39}, {0, 0}});
    p.contour(100, true, {{0, 0}, {39, 0}, {39, 39}, {0, 39}, {0, 0}});
    p.data.Areas.push_back(MakeArea(1, at_None, true, false, 0, {{2, 2, 50}, {8, 2, 50}, {8, 8, 50}, {2, 8, 50}}));
    p.data.Areas.push_back(MakeArea(2, at_ElevationAdj, true, false, 0, {{20, 20, 0}, {30, 20, 0}, {30, 30, 0}, {20, 30, 0}},
                                    {{2.0, false, false, 0, "Stone"}}));
    p.build();
    ASSERT_EQ(p.ui.boxes.size(), 1u);
    EXPECT_EQ(p.ui.boxes[0].title, "Invalid Area");
    EXPECT_NE(p.ui.boxes[0].text.find("Area 1"), std::string::npos);
    EXPECT_EQ(p.g.Proposed(5, 5), 100.0);
    EXPECT_EQ(p.g.Proposed(25, 25), 98.0);
}

TEST(SurfaceModel, AreaThatCannotBeLoadedAsksToDeleteItAndStopsTheBuild)
{
    Project p(20, 20);
    p.contour(10, false, {{0, 0}, {19, 19}});
    p.contour(12, true, {{0, 0}, {19, 19}});
    TAreaRecord a;
    a.Poly_No = 3;
    a.Type = at_Surface;
    a.Proposed = true;
    a.Corners = {{2, 2, 5}, {8, 2, 5}, {8, 8, 5}};
    p.data.Areas.push_back(a);
    p.g.setGridFactor(1.0);
    // Without this callback the build throws its own exception type. With it in place but unusable
    // corners, it ends in gv::Abort after a box.
    p.g.OnMakeRXYReal = nullptr;
    EXPECT_THROW(p.build(), e_MakeRXYException);
    p.g.OnMakeRXYReal = [](const TQMVRealPoint& q, RXYCoord& r, void*) { r = RXYCoord{q.X, q.Y}; };
    p.data.Areas[0].Corners = {{2, 2, 5}, {2, 2, 5}}; // too short to measure
    EXPECT_THROW(p.build(), gv::Abort);
    ASSERT_FALSE(p.ui.boxes.empty());
    // Only the last box is checked, so others may come before it.
    EXPECT_EQ(p.ui.boxes.back().title, "Area Error");
    EXPECT_EQ(p.data.OpenWalks(), 0);
}

TEST(SurfaceModel, BoundarySlopes)
{
    // Existing ground level at 100, proposed at 120; boundary the square
    // (5,5)-(35,35), pitch 3, 5 units per grid step.
    auto make = [](bool boundary) {
        auto p = std::make_unique<Project>(41, 41, 5.0);
        // Contour coordinates are in units, not nodes: 5 units per step make row 40 lie at 200.
        // Likewise the region's 25 and 175 are nodes 5 and 35.
        for (int r = 0; r <= 40; r += 4) {
            p->contour(100, false, {{0, r * 5.0}, {200, r * 5.0}});
            p->contour(120, true, {{0, r * 5.0}, {200, r * 5.0}});
        }
        if (boundary)
            p->data.Regions.push_back({1, rt_IncludeExclude, true, {{25, 25}, {175, 25}, {175, 175}, {25, 175}, {25, 25}}});
        p->g.setMatchAtBoundary(true);
        p->g.setBoundaryPitch(3.0);
        p->g.setEquateOB(false);
        return p;
    };
    auto p = make(true);
    p->build();
    EXPECT_EQ(p->g.Proposed(5, 20), 100.0); // on the boundary: matched
    // Masked with &, since the node may carry other flags besides the boundary one. GridPoints[1]
    // is the proposed surface.
    EXPECT_EQ(p->g.ViewPoint(5, 20).GridPoints[1].FlagBits & fb_ProjectBoundary, fb_ProjectBoundary);
    // One step (5 units) in: 5 / 20 < 3, re-graded from the boundary to 100 + 5 / 3.
    EXPECT_NEAR(p->g.Proposed(6, 20), 100 + 5.0 / 3, 1e-9);
    EXPECT_EQ(p->g.ViewPoint(6, 20).GridPoints[1].PointNo, pn_BoundarySlope);
    // Two steps in, the level node between blocks the line: checked, not changed.
    EXPECT_EQ(p->g.Proposed(7, 20), 120.0);
    EXPECT_EQ(p->g.ViewPoint(7, 20).GridPoints[1].PointNo, pn_BoundarySlope);
    // This node is 15 steps or 75 units from the nearest boundary side. 75 / 20 = 3.75 is not
    // below the pitch of 3, so it keeps its elevation.
    EXPECT_EQ(p->g.Proposed(20, 20), 120.0);
    // No boundary node at all: nothing to slope to, nothing changes.
    auto q = make(false);
    q->build();
    EXPECT_EQ(q->g.Proposed(7, 20), 120.0);
    EXPECT_EQ(q->g.Proposed(0, 0), 120.0);
}


TEST(SurfaceModel, ABoundaryEdgeFromFarOffTheGridMarksTheNodesItCrosses)
{
    // An excluded boundary whose edges run from two billion nodes left of the
    // grid to two billion right of it, along rows 20 and 22.
    Project p(41, 41, 5.0);
    p.contour(100, false, {{0, 0}, {200, 0}});
    p.contour(120, true, {{0, 0}, {200, 0}});
    // At 5 units per node, 1e10 is node 2,000,000,000. Each end still fits a 32-bit integer, but
    // the edge's length of 4,000,000,000 nodes does not, nor could it be walked node by node in
    // reasonable time.
    p.data.Regions.push_back({1, rt_IncludeExclude, false, {{-1e10, 100}, {1e10, 100}, {1e10, 110}, {-1e10, 110}, {-1e10, 100}}});
    p.g.setMatchAtBoundary(true);
    p.g.setBoundaryPitch(3.0);
    p.build();
    for (std::int32_t c : {0, 20, 40})
        for (std::int32_t r : {20, 22})
            EXPECT_EQ(p.g.ViewPoint(c, r).GridPoints[1].FlagBits & fb_ProjectBoundary, fb_ProjectBoundary) << c << "," << r;
    // Row 21 lies between the two edges. The flag marks the boundary line itself, not the nodes it
    // encloses.
    EXPECT_EQ(p.g.ViewPoint(20, 21).GridPoints[1].FlagBits & fb_ProjectBoundary, 0);
}
TEST(SurfaceModel, OutsideTheCalculationProposedEqualsExisting)
{
    Project p(30, 30);
    for (int r = 0; r < 30; r += 5) {
        p.contour(50 + r, false, {{0, double(r)}, {29, double(r)}});
        p.contour(80, true, {{0, double(r)}, {29, double(r)}});
    }
    p.data.Regions.push_back({1, rt_IncludeExclude, true, {{5, 5}, {25, 5}, {25, 25}, {5, 25}, {5, 5}}});
    p.build();
    // Existing ground at row 10 is 60. Column 2 lies outside the region, which starts at column 5,
    // so proposed gives up its 80 and takes 60.
    EXPECT_EQ(p.g.Proposed(2, 10), p.g.Existing(2, 10));
    EXPECT_EQ(p.g.ViewPoint(2, 10).GridPoints[1].PointNo, pn_EquatedOutside);
    EXPECT_EQ(p.g.Proposed(15, 15), 80.0);
    // The lowest existing contour, 50 on row 0, lies outside the region and still counts towards
    // the minimum.
    EXPECT_EQ(p.g.MinimumElevation(), 50.0);
}

TEST(SurfaceModel, CopyingGoesOnWhilePassesStillFillNodes)
{
    // One known node: the first outward sweep cannot reach every corner, the
    // later passes do, and no error box comes while they still fill nodes.
    Project p(41, 23);
    p.g.AllocateViewArray();
    p.g.InitializeArray();
    p.g.setPoint(20, 11, 1, fb_PointElevation, 7.5, false, false);
    p.g.Final_Fill(false);
    bool secondPass = false;
    for (const auto& m : p.owner.messages)
        secondPass |= m.rfind("Pass 2 Smoothing (phase 2) ", 0) == 0;
    EXPECT_TRUE(secondPass);
    EXPECT_TRUE(p.ui.boxes.empty());
    for (std::int32_t c = 0; c < 41; ++c)
        for (std::int32_t r = 0; r < 23; ++r)
            ASSERT_EQ(p.g.Existing(c, r), 7.5) << c << "," << r;
}
