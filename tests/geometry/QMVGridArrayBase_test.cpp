/*
 * Exercises the grid of nodes that carries an existing and a proposed surface: its size limits,
 * coordinate conversion, line drawing, sight lines, nearest-node searches and owner events. A
 * small derived grid does the setup in the order the class needs, sizes first, then allocation,
 * then the boundary answers, and gives direct access to a node's slot. Most cases write a few
 * nodes by hand and check what a drawing or search call makes of them. One compares the searches
 * with a plain walk over all rings, and the last fills a grid from a region set.
 */
#include "geometry/QMVBoundsArray.h"
#include "geometry/QMVGridArray.h"
#include "geometry/QMVGridArrayBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

struct Grid : TQMVGridArray {
    Grid(std::int32_t cols, std::int32_t rows)
    {
        // Sizes come before the allocation because setting a size frees the nodes. The boundary
        // event comes before InitializeArray, which throws without it.
        setNumCols(cols);
        setNumRows(rows);
        setGridFactor(1.0);
        AllocateViewArray();
        // Puts all nodes in bounds, so that a test which needs a limit has to assign its own event
        // and initialise again.
        OnInCalculation = [](const TXYPoint&, bool& isOut, void*) { isOut = false; };
        InitializeArray();
    }
    // Slot 0 of a node is the existing surface and slot 1 the proposed one.
    TViewGridSlot& slot(std::int32_t c, std::int32_t r, bool proposed = false)
    {
        return NodeRef(c, r).GridPoints[proposed ? 1 : 0];
    }
    // Writes to the existing surface with PFlag off. The default flag makes the node one that the
    // nearest-node search accepts.
    void known(std::int32_t c, std::int32_t r, std::int32_t pointNo, double elev,
               std::int32_t flags = fb_ContourVertex)
    {
        setPoint(c, r, pointNo, flags, elev, false, false);
    }
};

TEST(GridBase, LargestGridAddressesEveryNodeAndItsOnePastRow)
{
    TQMVGridArray g;
    g.setNumCols(MaxGridDimension);
    g.setNumRows(MaxGridDimension);
    g.setGridFactor(1.0);
    ASSERT_NO_THROW(g.AllocateViewArray());
    std::int64_t inside = 0;
    g.OnInCalculation = [&](const TXYPoint& p, bool& isOut, void*) {
        // A chessboard of in and out nodes: any two neighbours differ, so nodes that shared
        // storage would give a wrong answer for one of them.
        isOut = (p.X + p.Y) % 2 != 0;
        inside += !isOut;
    };
    ASSERT_NO_THROW(g.InitializeArray());
    // Indexes run from 0 to 5000 inclusive, 5001 each way. That is 25010001 nodes, an odd number,
    // and the even sums have one more: 12505001.
    EXPECT_EQ(inside, (5001LL * 5001LL + 1) / 2);
    // The one-past row of a column is a node of its own.
    for (std::int32_t c : {0, 1, 2500, 4999, 5000}) {
        EXPECT_EQ(g.InBounds(c, 5000), (c + 5000) % 2 == 0) << c;
        if (c < 5000) {
            // In storage by columns the node after (c, 5000) would be (c + 1, 0). The two have
            // opposite answers, so an overlap cannot pass both checks.
            EXPECT_EQ(g.InBounds(c + 1, 0), (c + 1) % 2 == 0) << c;
        }
    }
    g.setExisting(5000, 5000, 12.5);
    g.setExisting(4999, 5000, 7.0);
    EXPECT_EQ(g.Existing(5000, 5000), 12.5);
    // The corner written above must not show up at the other end of its column.
    EXPECT_EQ(g.Existing(5000, 0), 0.0);
    EXPECT_EQ(g.Existing(4999, 5000), 7.0);
    EXPECT_THROW((void)g.Existing(5001, 0), std::out_of_range);
    EXPECT_THROW((void)g.Proposed(0, 5001), std::out_of_range);
    EXPECT_THROW((void)g.InBounds(-1, 3), std::out_of_range);

    // The setter takes a size that is too large; the limit is enforced when the nodes are
    // allocated.
    g.setNumCols(5001);
    EXPECT_FALSE(g.Allocated()); // a new size frees the nodes
    try {
        g.AllocateViewArray();
        ADD_FAILURE() << "no error";
    } catch (const e_ViewGridException& e) {
        EXPECT_STREQ(e.what(), "Maximum grid dimension exceeded. Use a larger grid size.");
    }
    // A refused allocation leaves the grid without nodes, and reading one then throws like an
    // index out of range.
    EXPECT_FALSE(g.Allocated());
    EXPECT_THROW((void)g.Existing(0, 0), std::out_of_range);
}

TEST(GridBase, NodesAndDrawingCoordinates)
{
    Grid g(20, 10);
    g.setGridFactor(4.0);
    // The offset is subtracted: with 4 units per node, column c lies at 4c + 100 and row r at 4r -
    // 8.
    g.setCalculationOffset(TQMVRealPoint{-100, 8});
    std::int32_t c = 0, r = 0;
    // Half a step from a node: to the even column or row.
    g.XYtoColRow(100 + 4 * 2.5, -8 + 4 * 3.5, c, r);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(r, 4);
    // Converts nodes to coordinates and back in both modes, including the last column and row.
    for (bool cad : {false, true}) {
        g.setCADCoordinates(cad);
        g.setCADOriginY(500);
        for (std::int32_t col : {0, 7, 20})
            for (std::int32_t row : {0, 3, 10}) {
                double x, y;
                g.ColRowToXY(col, row, x, y);
                g.XYtoColRow(x, y, c, r);
                EXPECT_EQ(c, col);
                EXPECT_EQ(r, row);
            }
    }
    double x, y;
    g.ColRowToXY(2, 3, x, y);
    // The loop leaves CAD coordinates on. Here x is 2 * 4 + 100 = 108, while y counts down from
    // the CAD origin, 500 - 3 * 4 = 488, with no share of the Y offset.
    EXPECT_EQ(x, 108.0);
    EXPECT_EQ(y, 500.0 - 12.0);
    // The column would be far above what a 32-bit integer holds, which is reported and not
    // wrapped.
    EXPECT_THROW(g.XYtoColRow(1e12, 0, c, r), std::range_error);

    // An assigned handler replaces the conversion altogether, and its result is passed on
    // unchecked, even the negative row.
    g.OnXYtoColRow = [](double, double, std::int32_t& col, std::int32_t& row, void*) {
        col = 42;
        row = -3;
    };
    g.XYtoColRow(0, 0, c, r);
    EXPECT_EQ(c, 42);
    EXPECT_EQ(r, -3);

    g.setCalcPerGrid(5);
    // Five nodes make one lettered square: 27 / 5 = 5 gives the sixth letter and 3 / 5 = 0 gives
    // row 1.
    EXPECT_EQ(g.MakeLocation(27, 3), "F1");
    g.setCalcPerGrid(1);
    // Beyond Z the letter is doubled: 26 is AA and 27 is BB, not AB as in a spreadsheet.
    EXPECT_EQ(g.MakeLocation(27, 3), "BB4");
    EXPECT_EQ(TQMVBaseGridArray::SurfaceName(true), "proposed");
}

TEST(GridBase, WritingNodes)
{
    Grid g(10, 6);
    g.setPoint(10, 2, 5, fb_ContourVertex, 3.0, false, false); // column NumCols: not a real node
    EXPECT_EQ(g.slot(10, 2).PointNo, pn_None);
    g.setPoint(3, 2, 5, fb_ContourVertex, 3.0, true, true);
    g.setPoint(3, 2, 6, fb_PointElevation, 4.0, true, false);
    EXPECT_EQ(g.slot(3, 2, true).PointNo, 6);
    // A second write adds its flags to those already there, while the number, the elevation and
    // PFlag are replaced.
    EXPECT_EQ(g.slot(3, 2, true).FlagBits, fb_ContourVertex | fb_PointElevation);
    EXPECT_EQ(g.Proposed(3, 2), 4.0);
    EXPECT_FALSE(g.slot(3, 2, true).PFlag);
    EXPECT_FALSE(g.ProposedEmpty());

    // Along the longer axis, the other one rounded halves to even.
    g.RasterLine(0, 0, 4, 1, 10, 14, 77, false, true);
    // The row is column / 4: 0, 0.25, 0.5, 0.75 and 1. The half at column 2 rounds to the even row
    // 0.
    const std::int32_t rows[] = {0, 0, 0, 1, 1};
    for (std::int32_t i = 0; i <= 4; ++i) {
        EXPECT_EQ(g.slot(i, rows[i]).PointNo, 77) << i;
        EXPECT_DOUBLE_EQ(g.Existing(i, rows[i]), 10 + i) << i;
        EXPECT_TRUE(g.slot(i, rows[i]).PFlag);
    }
    EXPECT_EQ(g.slot(3, 0).PointNo, pn_None);
    // Both ends are the same node, so there is no length to spread the elevations over. The first
    // elevation counts, and the 99 is dropped.
    g.RasterLine(2, 5, 2, 5, 9, 99, 8, false, false);
    EXPECT_EQ(g.Existing(2, 5), 9.0);
    g.RasterLine(9, 5, 9, 2, 0, 3, 8, false, false); // downwards
    // Row 3 is two of the three steps down from row 5, so it gets 2 of the rise from 0 to 3.
    EXPECT_DOUBLE_EQ(g.Existing(9, 3), 2.0);

    // A segment keeps the point numbers of its ends and marks the far one.
    g.known(5, 5, 31, 1.0);
    g.DrawSegment(5, 5, 1.0, 8, 5, 4.0, pn_WireFrame, false);
    EXPECT_EQ(g.slot(5, 5).PointNo, 31);
    EXPECT_EQ(g.slot(6, 5).PointNo, pn_WireFrame);
    // The near end had number 31 and keeps it. The far end had none, so it takes the number of the
    // segment.
    EXPECT_EQ(g.slot(8, 5).PointNo, pn_WireFrame); // was empty
    EXPECT_TRUE(g.slot(8, 5).FlagBits & fb_SegmentEnd);
    EXPECT_FALSE(g.slot(5, 5).FlagBits & fb_SegmentEnd);
    EXPECT_DOUBLE_EQ(g.Existing(7, 5), 3.0);
}

TEST(GridBase, LineOfSight)
{
    Grid g(12, 12);
    const TXYPoint o{2, 2};
    EXPECT_TRUE(g.LineOfSight(o, TXYPoint{3, 3}, false));
    EXPECT_TRUE(g.LineOfSight(o, TXYPoint{10, 5}, false));
    g.known(6, 4, 1, 0); // on the line to (10, 6): column 6 is row 4
    // At column 6 the row is 2 + 4 * 4 / 8 = 4, exactly on the known node.
    EXPECT_FALSE(g.LineOfSight(o, TXYPoint{10, 6}, false));
    EXPECT_TRUE(g.LineOfSight(o, TXYPoint{6, 4}, false)); // an end node does not block
    // Eastward a node on the truncated row blocks as well; westward it does not.
    Grid h(12, 12);
    h.known(4, 2, 1, 0); // the line (2,2)->(6,4) passes row 3.0 at column 4
    EXPECT_TRUE(h.LineOfSight(TXYPoint{2, 2}, TXYPoint{6, 4}, false));
    Grid k(12, 12);
    k.known(3, 2, 1, 0); // (2,2)->(6,4): at column 3 the row is 2.5, rounded 2, truncated 2
    EXPECT_FALSE(k.LineOfSight(TXYPoint{2, 2}, TXYPoint{6, 4}, false));
    Grid w(12, 12);
    w.known(5, 4, 1, 0); // (2,2)->(8,5): column 5 has row 3.5 -> rounded 4, truncated 3
    EXPECT_FALSE(w.LineOfSight(TXYPoint{2, 2}, TXYPoint{8, 5}, false));
    Grid e(12, 12);
    e.known(5, 3, 1, 0); // only the truncated row: blocks eastward, not westward
    EXPECT_FALSE(e.LineOfSight(TXYPoint{2, 2}, TXYPoint{8, 5}, false));
    // The same two nodes and the same obstacle as the line above, with the ends exchanged. The
    // answer depends on which end comes first, so callers must not swap them.
    EXPECT_TRUE(e.LineOfSight(TXYPoint{8, 5}, TXYPoint{2, 2}, false));
    // The proposed surface also needs the nodes in bounds.
    Grid p(12, 12);
    p.OnInCalculation = [](const TXYPoint& n, bool& isOut, void*) { isOut = n.X == 5; };
    // The nodes keep the boundary answers they were given at the last initialisation, so it has to
    // run again after the event is changed.
    p.InitializeArray();
    EXPECT_FALSE(p.LineOfSight(TXYPoint{2, 2}, TXYPoint{8, 2}, true));
    // Column 5 lies out of bounds between the ends, but the existing surface takes no notice of
    // bounds.
    EXPECT_TRUE(p.LineOfSight(TXYPoint{2, 2}, TXYPoint{8, 2}, false));
}

TEST(GridBase, NearestKnownAndMarkedNodes)
{
    Grid g(20, 20);
    g.known(7, 0, 12, 50.0); // a contour vertex in row 0
    auto found = g.FindNearestKnown(TXYPoint{7, 5}, false, false);
    ASSERT_TRUE(found.Found());
    EXPECT_EQ(found.Node, (TXYPoint{7, 0}));
    EXPECT_EQ(found.Elevation, 50.0);
    EXPECT_EQ(found.Distance, 5.0);

    // Same line as the origin, wire-frame nodes and segment ends do not count.
    g.known(7, 4, 20, 1.0);
    g.known(8, 5, pn_WireFrame, 1.0, fb_ContourVertex);
    g.known(6, 5, 3, 1.0, fb_ContourVertex | fb_SegmentEnd);
    g.known(7, 5, 20, 2.0);
    found = g.FindNearestKnown(TXYPoint{7, 5}, false, false);
    EXPECT_EQ(found.Node, (TXYPoint{7, 0}));
    // The last argument drops the test of the flags, so the segment end at (6, 5) now counts. The
    // wire-frame node at (8, 5) is just as near and stays excluded.
    found = g.FindNearestKnown(TXYPoint{7, 5}, false, true); // any flags, still not the own line
    EXPECT_EQ(found.Node, (TXYPoint{6, 5}));

    // Equally near: the last examined wins for known nodes, the first for marked ones.
    Grid t(20, 20);
    t.known(10, 7, 1, 1.0);  // above: examined first
    t.known(10, 13, 2, 2.0); // below: examined later
    EXPECT_EQ(t.FindNearestKnown(TXYPoint{10, 10}, false, false).Node, (TXYPoint{10, 13}));
    // The marks go on the proposed surface with elevation 0, on top of nodes known on the existing
    // one.
    t.setPoint(10, 7, 0, fb_ProjectBoundary, 0, true, false);
    t.setPoint(10, 13, 0, fb_ProjectBoundary, 0, true, false);
    auto marked = t.FindNearestMarked(TXYPoint{10, 10});
    EXPECT_EQ(marked.Node, (TXYPoint{10, 7}));
    // The elevation comes from the existing surface, which has 1, and not from the proposed slot
    // that carries the mark.
    EXPECT_EQ(marked.Elevation, 1.0);
    EXPECT_EQ(marked.Distance, 3.0);
    EXPECT_FALSE(Grid(5, 5).FindNearestMarked(TXYPoint{2, 2}).Found());
    // Distance is huge when nothing was found, so it loses any comparison with a real one. Found()
    // is the proper test.
    EXPECT_EQ(Grid(5, 5).FindNearestMarked(TXYPoint{2, 2}).Distance, 1e37);
}

// The searches stop once no further ring can win; they must still return
// the node the exhaustive search of every ring returns.
TEST(GridBase, NearestSearchesMatchTheExhaustiveSearch)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> coord(0, 29);
    std::uniform_real_distribution<double> u(0, 1);
    for (int trial = 0; trial < 40; ++trial) {
        Grid g(30, 25);
        const int n = 1 + trial % 9;
        for (int i = 0; i < n; ++i) {
            const int c = coord(rng), r = coord(rng) % 25;
            // Numbers 1 to 3 are shared by up to nine nodes, so own-line exclusion comes up often,
            // and about a fifth of the nodes are segment ends.
            g.known(c, r, 1 + i % 3, i, u(rng) < 0.2 ? fb_ContourVertex | fb_SegmentEnd : fb_PointElevation);
            if (u(rng) < 0.5)
                g.setPoint(c, r, 0, fb_ProjectBoundary, 0, true, false);
        }
        for (int q = 0; q < 20; ++q) {
            const TXYPoint o{coord(rng), coord(rng) % 25};
            for (bool any : {false, true}) {
                // Exhaustive: every ring in full, the same order and tie rules.
                TNearestNode best;
                const std::int32_t own = g.slot(o.X, o.Y).PointNo;
                // Single point elevations share one number without forming a line, so an origin
                // with that number excludes none of the others.
                const std::int32_t line = own == pn_PointElevation ? pn_None : own;
                const int maxR = std::max({o.X, 30 - o.X, o.Y, 25 - o.Y});
                auto visit = [&](int c, int r) {
                    // The origin itself is left out, and so are column 30 and row 25, one past the
                    // real nodes.
                    if (c < 0 || c >= 30 || r < 0 || r >= 25 || (c == o.X && r == o.Y))
                        return;
                    const auto& s = g.slot(c, r);
                    const bool carries = (s.FlagBits & (fb_PointElevation | fb_ContourVertex | fb_DesignLineVertex)) &&
                                         !(s.FlagBits & fb_SegmentEnd);
                    if ((!carries && !any) || s.PointNo == pn_None || s.PointNo == pn_WireFrame || s.PointNo == line)
                        return;
                    const double d = std::hypot(c - o.X, r - o.Y);
                    // Less-or-equal lets the later of two equal nodes win, also across rings:
                    // offset (3, 4) in ring 4 and (0, 5) in ring 5 are both 5 away, and the second
                    // is kept. A search may therefore not stop at the first hit.
                    if (d <= best.Distance)
                        best = TNearestNode{TXYPoint{c, r}, s.Elevation, d};
                };
                // Goes along the top, down the right side, back along the bottom and up the left.
                // Corners come up twice, and in a tie the later visit counts, so the order of
                // these four loops is part of the expected result.
                for (int rad = 1; rad <= maxR; ++rad) {
                    for (int c = o.X - rad; c <= o.X + rad; ++c)
                        visit(c, o.Y - rad);
                    for (int r = o.Y - rad; r <= o.Y + rad; ++r)
                        visit(o.X + rad, r);
                    for (int c = o.X + rad; c >= o.X - rad; --c)
                        visit(c, o.Y + rad);
                    for (int r = o.Y + rad; r >= o.Y - rad; --r)
                        visit(o.X - rad, r);
                }
                const auto fast = g.FindNearestKnown(o, false, any);
                ASSERT_EQ(fast.Node, best.Node) << trial << " " << o.X << "," << o.Y;
                ASSERT_EQ(fast.Distance, best.Distance);
            }
        }
    }
}

TEST(GridBase, EventsOfTheOwner)
{
    Grid g(3, 3);
    g.setName("CalcArray");
    RXYCoord rxy;
    try {
        g.MakeRXY(1, 2, rxy);
        ADD_FAILURE() << "no error";
    } catch (const e_MakeRXYException& e) {
        // The message begins with the name given to the grid, which tells several grids apart.
        EXPECT_STREQ(e.what(), "CalcArray - OnMakeRXY is not assigned!");
    }
    // Different factors for x and y, so that exchanged axes would show.
    g.OnMakeRXY = [](std::int32_t x, std::int32_t y, RXYCoord& r, void*) { r = RXYCoord{x * 2.0, y * 3.0}; };
    g.MakeRXY(1, 2, rxy);
    EXPECT_EQ(rxy, (RXYCoord{2, 6}));

    // Without a handler the answer is false, meaning go on. The returned value is the cancel flag.
    EXPECT_FALSE(g.CaptionMessage("Loading Elevations"));
    EXPECT_FALSE(g.StatusMessage("Scanning", 1, true, 10));
    std::string seen;
    g.OnCaptionMessage = [&](const std::string& s, bool& cancel, void*) {
        seen = s;
        cancel = true;
    };
    g.OnStatusMessage = [&](const std::string& s, std::int32_t pos, std::int32_t max, bool show, bool& cancel, void*) {
        seen = s + " " + std::to_string(pos) + "/" + std::to_string(max) + (show ? " shown" : "");
        cancel = pos == max;
    };
    EXPECT_TRUE(g.CaptionMessage("Loading Elevations"));
    EXPECT_EQ(seen, "Loading Elevations");
    EXPECT_FALSE(g.StatusMessage("Scanning", 1, true, 10));
    EXPECT_EQ(seen, "Scanning 1/10 shown");
    EXPECT_TRUE(g.StatusMessage("Scanning", 10, false, 10));
}

TEST(GridBase, InitializeArrayTakesTheBoundaryAnswerForEveryNode)
{
    // Two boundaries in drawing units at 2 units per node; the set answers
    // the grid from its cache.
    TQMVBoundsArray project;
    project.OnMakeRXYReal = [](const TQMVRealPoint& p, RXYCoord& r, void*) { r = RXYCoord{p.X, p.Y}; };
    TBoundsLoadSettings settings;
    settings.TicPerGrid = 2.0;
    settings.ProjectWidth = 40;
    settings.ProjectHeight = 30;
    auto rect = [](std::int32_t no, double x0, double y0, double x1, double y1) {
        TAreaPolySource s;
        s.Object_No = no;
        s.Points = {TQMVRealPoint{x0, y0}, TQMVRealPoint{x1, y0}, TQMVRealPoint{x1, y1}, TQMVRealPoint{x0, y1}};
        return s;
    };
    project.LoadFromSources(settings, std::vector{rect(1, 0, 0, 10, 10), rect(2, 20, 4, 30, 14)});

    TQMVGridArray g;
    g.setNumCols(20);
    g.setNumRows(15);
    g.AllocateViewArray();
    // The event is still unassigned at this point, and an array without boundary answers is
    // refused.
    EXPECT_THROW(g.InitializeArray(), e_GridArrayException);
    // The two sides have opposite senses: the set says whether a node is in, the grid asks whether
    // it is out.
    g.OnInCalculation = [&](const TXYPoint& p, bool& isOut, void*) { isOut = !project.InCalculation(p.X, p.Y); };
    // Cached after the regions are loaded, since a change of the polygons drops the cache, and
    // before InitializeArray puts its question for the nodes.
    project.CacheGridNodes(g.NumCols(), g.NumRows());
    g.InitializeArray();
    for (std::int32_t c = 0; c <= 20; ++c)
        for (std::int32_t r = 0; r <= 15; ++r) {
            // Drawing units halved: the first rectangle ends at 10 / 2 = 5, the second covers
            // columns 10 to 15 and rows 2 to 7. Nodes on the edges are in.
            const bool expect = (c <= 5 && r <= 5) || (c >= 10 && c <= 15 && r >= 2 && r <= 7);
            EXPECT_EQ(g.InBounds(c, r), expect) << c << "," << r;
            // Initialising settles the bounds alone; the proposed slot still carries no point.
            EXPECT_EQ(g.ViewPoint(c, r).GridPoints[1].PointNo, pn_None);
        }
}

} // namespace
