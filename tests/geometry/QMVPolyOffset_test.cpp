#include "geometry/QMVPolyOffset.h"
#include "platform/core/Fakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<TAreaVertex> Square(double x0, double y0, double side, bool clockwise, double elev = 0)
{
    std::vector<TAreaVertex> v{{x0, y0, elev}, {x0 + side, y0, elev}, {x0 + side, y0 + side, elev}, {x0, y0 + side, elev}};
    if (clockwise)
        std::reverse(v.begin(), v.end());
    return v;
}

struct Poly : TQMVPolyOffset {
    Poly()
    {
        OnMakeRXYReal = [](const TQMVRealPoint& p, RXYCoord& r, void*) { r = RXYCoord{p.X, p.Y}; };
        setAdjFactor(1.0);
        setUnits(3);
        setMetric_Units(1);
    }
};

TAreaRecord Record(std::vector<TAreaVertex> corners, double offset, bool negative = false, bool proposed = true,
                   std::int32_t type = at_Surface)
{
    TAreaRecord a;
    a.Poly_No = 7;
    a.Name = "Pad";
    a.Type = type;
    a.Proposed = proposed;
    a.Negative = negative;
    a.Offset = offset;
    a.Corners = std::move(corners);
    return a;
}

} // namespace

TEST(PolyOffset, SquareGrowsOutwardWhicheverWayItRunsAndShrinksWhenNegative)
{
    for (bool clockwise : {false, true}) {
        for (bool negative : {false, true}) {
            Poly p;
            TAreaRecord a = Record(Square(0, 0, 10, clockwise), 1.0, negative);
            p.LoadAreaPolyReal(a, 1e9, 1e9);
            const double side = negative ? 8 : 12;
            EXPECT_NEAR(p.OffsetArea(), side * side, 1e-9) << clockwise << negative;
            EXPECT_NEAR(p.OffsetPerimeter(), 4 * side, 1e-9);
            EXPECT_NEAR(a.OffsetArea, side * side, 1e-9);
            EXPECT_NEAR(a.Area, 100, 1e-9);
            ASSERT_EQ(a.OffsetCorners.size(), 5u); // one per vertex of the closed ring
            for (const auto& v : a.OffsetCorners) {
                EXPECT_NEAR(std::fabs(v.X - 5), side / 2, 1e-9);
                EXPECT_NEAR(std::fabs(v.Y - 5), side / 2, 1e-9);
            }
            // The inside test follows the offset ring.
            EXPECT_EQ(p.PointInPolyReal({10.5, 5}), !negative);
            EXPECT_EQ(p.PointInPolyReal({0.5, 5}), !negative);
            EXPECT_EQ(p.PointInPolyReal({1.5, 5}), true);
        }
    }
}

TEST(PolyOffset, CollinearCornersSpikesAndVerticalEdgesGiveFiniteRings)
{
    // Three collinear corners: the middle offset vertex lies on the moved line.
    {
        Poly p;
        TAreaRecord a = Record({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, 1.0);
        p.LoadAreaPolyReal(a, 1e9, 1e9);
        EXPECT_NEAR(a.OffsetCorners[1].X, 5, 1e-9);
        EXPECT_NEAR(a.OffsetCorners[1].Y, -1, 1e-9);
        EXPECT_NEAR(p.OffsetArea(), 144, 1e-9);
    }
    // Spikes that double back, horizontally, vertically and on a slant.
    const std::vector<std::vector<TAreaVertex>> spikes = {
        {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
        {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 20, 0}, {10, 10, 0}, {0, 10, 0}},
        {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {16, 16, 0}, {10, 10, 0}, {0, 10, 0}},
    };
    for (const auto& corners : spikes) {
        Poly p;
        TAreaRecord a = Record(corners, 1.0);
        p.LoadAreaPolyReal(a, 1e9, 1e9);
        for (const auto& v : a.OffsetCorners) {
            EXPECT_TRUE(std::isfinite(v.X) && std::isfinite(v.Y));
        }
        EXPECT_TRUE(std::isfinite(p.OffsetArea()));
        EXPECT_GT(p.OffsetArea(), 100);
    }
    // The tip of a horizontal spike lies the overcut beyond it.
    Poly p;
    TAreaRecord a = Record(spikes[0], 1.0);
    p.LoadAreaPolyReal(a, 1e9, 1e9);
    EXPECT_NEAR(a.OffsetCorners[2].X, 21, 1e-9);
    EXPECT_NEAR(a.OffsetCorners[2].Y, 0, 1e-9);
}

TEST(PolyOffset, LayerVolumesAndAreaFields)
{
    Poly p;
    TAreaRecord a = Record(Square(0, 0, 1, false), 0.0);
    a.Corners = {{0, 0, 0}, {27, 0, 0}, {27, 10, 0}, {0, 10, 0}};
    a.Layers = {{1.0, false, false, 0, "Stone"}, {2.0, true, false, 0, "Sand"}, {5.0, false, true, 3.5, "Backfill"}};
    p.LoadAreaPolyReal(a, 1e9, 1e9);
    EXPECT_DOUBLE_EQ(a.Layers[0].Volume, 10.0); // 270 sq ft x 1 ft / 27
    EXPECT_DOUBLE_EQ(a.Layers[1].Volume, 20.0); // no overcut: the area's own size
    EXPECT_DOUBLE_EQ(a.Layers[2].Volume, 3.5);  // backfill layers are left alone
    EXPECT_DOUBLE_EQ(a.Depth, 3.0);
    EXPECT_DOUBLE_EQ(a.Perimeter, 74.0);
    // Metric in millimetres divides by 1000; negative areas count negative.
    a.Negative = true;
    p.setUnits(2);
    p.setMetric_Units(0);
    p.LoadAreaPolyReal(a, 1e9, 1e9);
    EXPECT_DOUBLE_EQ(a.Layers[0].Volume, -0.27);
}

TEST(PolyOffset, BackfillOfTheOvercutBand)
{
    gv::FakeUserInterface ui;
    auto backfill = [&](std::vector<TAreaVertex> corners, double offset, bool proposed = true,
                        double cornerElev = 10, double layerDepth = 2) {
        Poly p;
        p.UserInterface = &ui;
        for (auto& c : corners)
            c.Elevation = cornerElev;
        TAreaRecord a = Record(corners, offset, false, proposed);
        a.Layers = {{layerDepth, false, false, 0, "Stone"}, {0, false, true, 99, "Backfill"}};
        p.LoadAreaPolyReal(a, 1e9, 1e9);
        p.setGridFactor(1.0);
        p.CalculateBackfill(a);
        return a;
    };
    // A 10 x 10 square with overcut 1, corners at 10, a 2 deep layer: the band's
    // midline runs round the 11 x 11 square (44 long), 1 wide, 2 deep: 88 cu ft.
    TAreaRecord a = backfill(Square(0, 0, 10, false), 1.0);
    ASSERT_EQ(a.Layers.size(), 2u);
    EXPECT_TRUE(a.Layers[1].Backfill);
    EXPECT_EQ(a.Layers[1].Material, "Backfill");
    EXPECT_NEAR(a.Layers[1].Volume, 88.0 / 27.0, 1e-9);

    // Edges shorter than half a grid step still carry their share of the band.
    std::vector<TAreaVertex> fine;
    for (const auto& [x0, y0, x1, y1] : std::vector<std::array<double, 4>>{{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}})
        for (int k = 0; k < 40; ++k)
            fine.push_back({x0 + (x1 - x0) * k / 40.0, y0 + (y1 - y0) * k / 40.0, 0});
    EXPECT_NEAR(backfill(fine, 1.0).Layers[1].Volume, 88.0 / 27.0, 1e-9);

    // No overcut, or an existing area: the old backfill layer goes and no new one comes.
    EXPECT_EQ(backfill(Square(0, 0, 10, false), 0.0).Layers.size(), 1u);
    EXPECT_EQ(backfill(Square(0, 0, 10, false), 1.0, false).Layers.size(), 1u);
    EXPECT_TRUE(ui.boxes.empty());

    // Negative slices count nothing and warn once per call.
    TAreaRecord neg = backfill(Square(0, 0, 10, false), 1.0, true, 10, -5);
    EXPECT_DOUBLE_EQ(neg.Layers[1].Volume, 0.0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Negative Backfill");
    EXPECT_EQ(ui.boxes[0].text, "Negative backfill was detected at Area 7 - Pad. Press F1 for more information.");
    EXPECT_EQ(ui.boxes[0].helpContext, 2160);
}

TEST(PolyOffset, ACornerFarBeyondAnyGridIsSlicedInBoundedTime)
{
    // A surface area's band volume does not depend on how finely it is cut,
    // so a corner a billion steps away gives what a coarse cut gives.
    const auto volume = [](double gridFactor) {
        Poly p;
        TAreaRecord a = Record({{0, 0, 10}, {1e9, 0, 10}, {0, 10, 10}}, 1.0);
        a.Layers = {{2.0, false, false, 0, "Stone"}};
        p.LoadAreaPolyReal(a, 1e12, 1e12);
        p.setGridFactor(gridFactor);
        p.CalculateBackfill(a);
        return a.Layers.back().Volume;
    };
    const double coarse = volume(1e7);
    EXPECT_GT(coarse, 0.0);
    EXPECT_NEAR(volume(1.0), coarse, 1e-9 * coarse);
}

TEST(PolyOffset, StoredOutlineIsReadWhileCalculatingAndGridFactorZeroIsRefused)
{
    Poly p;
    TAreaRecord a = Record(Square(0, 0, 10, false), 1.0);
    p.LoadAreaPolyReal(a, 1e9, 1e9);
    TAreaRecord stored = a;
    stored.OffsetArea = 150; // as stored, not recomputed
    Poly q;
    q.setCalculating(true);
    q.LoadAreaPolyReal(stored, 1e9, 1e9);
    EXPECT_DOUBLE_EQ(q.OffsetArea(), 150);
    EXPECT_EQ(q.OffsetVertices().size(), a.OffsetCorners.size());
    EXPECT_TRUE(q.PointInPolyReal({10.9, 5}));
    EXPECT_THROW(q.setGridFactor(0), e_AreaCalcException);
}
