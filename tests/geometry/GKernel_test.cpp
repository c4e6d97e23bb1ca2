/*
 * Tests the plane geometry routines: directions, pseudo-angles, quadrants, lines, circles, ring
 * areas and small numeric helpers. The larger routines return a result holding a value and an
 * error code, and GetGeomError repeats the code of the last one called. Many take a kind number
 * first, which selects the formula or the form of the input. Flags and the last code live in
 * shared module state, so the fixture resets that state for each test. Tests look at ok() or
 * code() before value(), because debug builds stop when a value is read without its code.
 */
#include "geometry/G2D.h"
#include "geometry/GKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;

TQMVRealPoint P(double x, double y) { return TQMVRealPoint{x, y}; }

// The kernel's flags are sticky for a run; each test starts from a clean state.
class GeomKernel : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gkernel_detail::ModuleState();
        // Resets the flags and the last error code together, so a test that switches on
        // normalising or absolute distances cannot change the results of the next one.
        gkernel_detail::ModuleState() = {};
    }
    void TearDown() override { gkernel_detail::ModuleState() = saved_; }

private:
    // A copy, not a reference, so it still holds the earlier state after a test has changed the
    // module's.
    gkernel_detail::TGeomModuleState saved_;
};

TEST_F(GeomKernel, VectorDirectionInDegreesRadiansAndPseudoAngles)
{
    struct Case {
        TQMVRealPoint to;
        double degrees;
    };
    // Covers the four half axes and two diagonals. The vector (2, 0) must give 0 and not 360, and
    // its length must not matter.
    const Case cases[] = {{P(1, 1), 45}, {P(-1, 0), 180}, {P(0, -1), 270}, {P(0, 1), 90},
                          {P(-1, -1), 225}, {P(2, 0), 0}};
    for (const auto& c : cases) {
        auto deg = VectorDirection(1, P(0, 0), c.to);
        ASSERT_TRUE(deg.ok());
        EXPECT_NEAR(deg.value(), c.degrees, 1e-12) << c.to.X << "," << c.to.Y;
        auto rad = VectorDirection(2, P(0, 0), c.to);
        ASSERT_TRUE(rad.ok());
        EXPECT_NEAR(rad.value(), c.degrees * Pi / 180, 1e-12);
        auto pseudo = VectorDirection(0, P(0, 0), c.to);
        ASSERT_TRUE(pseudo.ok());
        // A pseudo-angle runs from 0 up to but not including 4, one unit for each quadrant.
        EXPECT_GE(pseudo.value(), 0.0);
        EXPECT_LT(pseudo.value(), 4.0);
    }
    // Points about 0.0057 degrees below the positive X axis, so the answer is near 359.994. It
    // must neither turn negative nor round up to a full 360.
    auto nearlyFull = VectorDirection(1, P(0, 0), P(1, -0.0001));
    ASSERT_TRUE(nearlyFull.ok());
    EXPECT_LT(nearlyFull.value(), 360.0);
    EXPECT_GT(nearlyFull.value(), 359.99);
    // A translated pair gives the same direction.
    auto moved = VectorDirection(1, P(1000, -500), P(1001, -499));
    ASSERT_TRUE(moved.ok());
    EXPECT_NEAR(moved.value(), 45.0, 1e-9);
}

TEST_F(GeomKernel, FailuresSetTheCodeAndTheFailureValue)
{
    // Two equal points have no direction. The value is then 0, which is also a valid angle, so the
    // code alone tells the two apart.
    auto same = VectorDirection(1, P(3, 4), P(3, 4));
    EXPECT_EQ(same.code(), geCoincidentPoints);
    EXPECT_EQ(same.value(), 0.0);
    EXPECT_EQ(GetGeomError(), geCoincidentPoints);

    // The next routine clears the code on entry.
    auto fine = VectorDirection(1, P(0, 0), P(1, 0));
    EXPECT_TRUE(fine.ok());
    EXPECT_EQ(GetGeomError(), geNoError);

    EXPECT_EQ(VectorDirection(7, P(0, 0), P(1, 0)).code(), geKindOutOfRange);
    // 4.0 is the first value past the half-open range. Negative input has a code of its own, as
    // the next line shows.
    EXPECT_EQ(PseudoAngleToAngle(0, 4.0).code(), geValueOutOfRange);
    EXPECT_EQ(PseudoAngleToAngle(1, -0.5).code(), geNegativeValue);
    EXPECT_EQ(PseudoAngleToAngle(3, 1.5).code(), geKindOutOfRange);
    // The last of the calls above decides what GetGeomError returns; earlier codes are
    // overwritten.
    EXPECT_EQ(GetGeomError(), geKindOutOfRange);

    // Kind 1 takes the line as a point and a direction, here a zero one. The failure value is 1.0,
    // not the 0.0 that VectorDirection gives.
    auto dist = DistPntLine(1, P(1, 1), P(0, 0), P(0, 0), TGeomLineCoef{}, TGeomLinePD{0, 0, 0, 0});
    EXPECT_EQ(dist.code(), geZeroDirection);
    EXPECT_EQ(dist.value(), 1.0);
    // Kind 2 takes the line through two points, which must differ.
    EXPECT_EQ(DistPntLine(2, P(1, 1), P(2, 2), P(2, 2), {}, {}).code(), geCoincidentPoints);
    EXPECT_EQ(DistPntLine(9, P(1, 1), P(0, 0), P(1, 0), {}, {}).code(), geKindOutOfRange);

    // valueOr takes the caller's fallback instead of the failure value.
    EXPECT_EQ(VectorDirection(1, P(0, 0), P(0, 0)).valueOr(-1.0), -1.0);
}

#ifndef NDEBUG
TEST_F(GeomKernel, ReadingAValueWithoutItsCodeStopsDebugBuilds)
{
    // The threadsafe style starts the test program afresh for the dying statement instead of only
    // forking, which also works when other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Storing into a volatile keeps the read from being optimised away. The process must die with
    // a message that matches the text given last.
    EXPECT_DEATH(
        {
            const auto r = VectorDirection(1, P(0, 0), P(1, 1));
            volatile double v = r.value();
            (void)v;
        },
        "without looking at its error code");
}
#endif

TEST_F(GeomKernel, PseudoAnglesAndQuadrants)
{
    auto a = PseudoAngleToAngle(1, 2.5);
    ASSERT_TRUE(a.ok());
    // 2.5 lies halfway through the third quadrant, but the scale is not even within a quadrant: Pi
    // + 2 * atan(0.5) is about 4.069, or 233.1 degrees, not 225.
    EXPECT_DOUBLE_EQ(a.value(), Pi + 2 * std::atan(0.5));
    auto zero = PseudoAngleToAngle(0, 0.0);
    ASSERT_TRUE(zero.ok());
    EXPECT_EQ(zero.value(), 0.0);

    struct Case {
        // Kind 0 looks at the vector, kinds 1, 2 and 3 at the value as a pseudo-angle, degrees and
        // radians.
        std::uint8_t kind;
        TQMVRealPoint v;
        double value;
        std::int32_t quadrant; // 0: fails
        std::uint8_t code;
    };
    // For vectors a zero coordinate counts as positive: (-1, 0) is in quadrant 2 and (0, -1) in 4.
    // For angles the upper limit belongs to the quadrant: 90 is in 1 and 180 in 2. Full turns are
    // taken off first, so 450 is treated as 90.
    const Case cases[] = {
        {0, P(0, 0), 0, 1, 0},           {0, P(-1, 0), 0, 2, 0},     {0, P(-1, -1), 0, 3, 0},
        {0, P(0, -1), 0, 4, 0},          {1, P(0, 0), 3.7, 4, 0},    {1, P(0, 0), 4.0, 0, 19},
        {2, P(0, 0), 450, 1, 0},         {2, P(0, 0), 180, 2, 0},    {2, P(0, 0), 270.5, 4, 0},
        {2, P(0, 0), 90, 1, 0},          {2, P(0, 0), -1, 0, 20},    {3, P(0, 0), -0.1, 0, 20},
        {3, P(0, 0), Pi, 2, 0},          {3, P(0, 0), 2 * Pi + 0.1, 1, 0},
        {4, P(0, 0), 1, 0, 1},
    };
    for (const auto& c : cases) {
        auto q = Quadrant(c.kind, c.v, c.value);
        ASSERT_EQ(q.code(), c.code) << int(c.kind) << " " << c.value;
        EXPECT_EQ(q.value(), c.quadrant) << int(c.kind) << " " << c.value;
    }
}

TEST_F(GeomKernel, LinesAndDistances)
{
    TGeomLinePD pd;
    TGeomLineCoef coef;
    ASSERT_TRUE(LineEquation(0, P(0, 0), P(2, 2), pd, coef));
    // Not normalised: A = -dy, B = dx with d = P1 - P2.
    EXPECT_EQ(coef.A, 2.0);
    // d = (0 - 2, 0 - 2) = (-2, -2), hence A = 2 and B = -2.
    EXPECT_EQ(coef.B, -2.0);
    EXPECT_EQ(coef.C, 0.0);
    ASSERT_TRUE(LineEquation(1, P(0, 0), P(2, 2), pd, coef));
    EXPECT_EQ(pd.DX, -2.0);
    EXPECT_EQ(pd.DY, -2.0);

    // A failed call must leave the caller's coefficients as they were.
    const TGeomLineCoef before = coef;
    EXPECT_EQ(LineEquation(0, P(1, 1), P(1, 1), pd, coef).code(), geCoincidentPoints);
    EXPECT_EQ(coef.A, before.A);

    // Distance from the X axis: signed by the coefficients, absolute on request.
    auto below = DistPntLine(2, P(5, -3), P(0, 0), P(1, 0), {}, {});
    auto above = DistPntLine(2, P(5, 3), P(0, 0), P(1, 0), {}, {});
    ASSERT_TRUE(below.ok() && above.ok());
    // Here d = (-1, 0), so A = 0 and B = -1, and the distance is -y: 3 for the point below the
    // axis and -3 for the one above.
    EXPECT_EQ(below.value(), 3.0);
    EXPECT_EQ(above.value(), -3.0);
    // The direction (4, 0) is four units long, yet the distance is 3 and not 12: its length is
    // divided out.
    auto byPD = DistPntLine(1, P(5, -3), {}, {}, {}, TGeomLinePD{0, 0, 4, 0});
    ASSERT_TRUE(byPD.ok());
    EXPECT_EQ(byPD.value(), 3.0);

    // Stays on for the rest of the test, so the signed distances had to be checked before this
    // call.
    SetGeomAbsoluteDistance();
    auto absD = DistPntLine(2, P(5, 3), P(0, 0), P(1, 0), {}, {});
    ASSERT_TRUE(absD.ok());
    EXPECT_EQ(absD.value(), 3.0);

    SetGeomNormalize();
    // d = (-3, -4) gives A = 4 and B = -3; divided by the length 5 they become 0.8 and -0.6.
    ASSERT_TRUE(LineEquation(0, P(0, 0), P(3, 4), pd, coef));
    EXPECT_DOUBLE_EQ(std::hypot(coef.A, coef.B), 1.0);
}

TEST_F(GeomKernel, Circles)
{
    TGeomCircle c;
    ASSERT_TRUE(CircleEquation(1, P(0, 0), P(2, 0), P(0, 2), c));
    EXPECT_DOUBLE_EQ(c.X, 1.0);
    EXPECT_DOUBLE_EQ(c.Y, 1.0);
    EXPECT_DOUBLE_EQ(c.R, std::sqrt(2.0));
    // D, E and F belong to x² + y² + Dx + Ey + F = 0, so D = -2X, E = -2Y and F = X² + Y² - R² = 1
    // + 1 - 2 = 0.
    EXPECT_DOUBLE_EQ(c.D, -2.0);
    EXPECT_DOUBLE_EQ(c.E, -2.0);
    EXPECT_NEAR(c.F, 0.0, 1e-12);

    // Points on one line and three equal points have no circle through them, and the earlier
    // circle must survive both failures.
    const TGeomCircle kept = c;
    for (const auto& pts : {std::vector{P(0, 0), P(1, 1), P(2, 2)}, std::vector{P(1, 1), P(1, 1), P(1, 1)}}) {
        EXPECT_EQ(CircleEquation(1, pts[0], pts[1], pts[2], c).code(), geNoCircle);
        EXPECT_EQ(c.X, kept.X);
        EXPECT_EQ(c.R, kept.R);
    }

    // Kind 0 takes the ends of a diameter; the third point plays no part.
    ASSERT_TRUE(CircleEquation(0, P(0, 0), P(4, 0), P(0, 0), c));
    EXPECT_EQ(c.X, 2.0);
    EXPECT_EQ(c.Y, 0.0);
    EXPECT_EQ(c.R, 2.0);
    EXPECT_EQ(CircleEquation(0, P(1, 1), P(1, 1), P(0, 0), c).code(), geNoCircle);

    // Kind 3 takes opposite corners of a box. 2 by 3 is not square, while a box without size is
    // reported as no circle.
    EXPECT_EQ(CircleEquation(3, P(0, 0), P(2, 3), P(0, 0), c).code(), geBoxNotSquare);
    EXPECT_EQ(CircleEquation(3, P(0, 0), P(0, 0), P(0, 0), c).code(), geNoCircle);
    ASSERT_TRUE(CircleEquation(3, P(0, 0), P(2, 2), P(0, 0), c));
    EXPECT_EQ(c.X, 1.0);
    EXPECT_EQ(c.Y, 1.0);
    EXPECT_EQ(c.R, 1.0);

    // Inscribed in the 3-4-5 triangle: radius 1 at (1, 1); sets the sticky
    // normalise flag and leaves the absolute-distance flag as it was.
    EXPECT_FALSE(GetGeomAbsoluteDistance());
    // For a right triangle the radius is (3 + 4 - 5) / 2 = 1.
    ASSERT_TRUE(CircleEquation(2, P(0, 0), P(3, 0), P(0, 4), c));
    EXPECT_NEAR(c.X, 1.0, 1e-12);
    EXPECT_NEAR(c.Y, 1.0, 1e-12);
    EXPECT_NEAR(c.R, 1.0, 1e-12);
    EXPECT_TRUE(GetGeomNormalize());
    EXPECT_FALSE(GetGeomAbsoluteDistance());
    EXPECT_EQ(CircleEquation(2, P(0, 0), P(0, 0), P(0, 4), c).code(), geDegenerateTriangle);
    EXPECT_EQ(CircleEquation(5, P(0, 0), P(1, 0), P(0, 1), c).code(), geKindOutOfRange);

    TQMVRealPoint m;
    MidPoint(P(4, 1), P(0, 3), m);
    EXPECT_EQ(m.X, 2.0);
    EXPECT_EQ(m.Y, 2.0);
}

TEST_F(GeomKernel, AreaOfRings)
{
    const std::vector<TQMVRealPoint> square{P(0, 0), P(1, 0), P(1, 1), P(0, 1), P(0, 0)};
    auto a = AreaPoly(square);
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.value(), 1.0);

    auto open = AreaPoly(std::span(square).first(4));
    EXPECT_EQ(open.code(), geNotClosed);
    EXPECT_EQ(open.value(), 0.0);
    // These two points are not closed either, so the result shows that the count is checked before
    // the closure.
    EXPECT_EQ(AreaPoly(std::span(square).first(2)).code(), geTooFewPoints);
    EXPECT_EQ(AreaPoly({}).code(), geTooFewPoints);

    // Far from the origin the local origin keeps the sum exact.
    std::vector<TQMVRealPoint> far;
    for (const auto& p : square)
        far.push_back(P(p.X + 1e9, p.Y - 3e8));
    // Products of these coordinates reach 3e17, where neighbouring doubles are 64 apart. An area
    // of 1 would be lost if they were multiplied without first moving the origin.
    auto b = AreaPoly(far);
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(b.value(), 1.0);

    // Clockwise gives the same area.
    const std::vector<TQMVRealPoint> cw{P(0, 0), P(0, 2), P(3, 2), P(3, 0), P(0, 0)};
    auto c = AreaPoly(cw);
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c.value(), 6.0);
}

TEST_F(GeomKernel, SmallHelpers)
{
    EXPECT_EQ(DistPntPnt(P(0, 0), P(3, 4)), 5.0);
    EXPECT_EQ(SumOfSquares(3, 4), 25.0);
    // Zero gives zero here instead of infinity.
    EXPECT_EQ(SafeReciprocal(0.0), 0.0);
    EXPECT_EQ(SafeReciprocal(4.0), 0.25);
    EXPECT_TRUE(PointsEqual(P(1, 2), P(1, 2)));
    EXPECT_FALSE(PointsEqual(P(1, 2), P(1, 2.0000001)));
    EXPECT_DOUBLE_EQ(RadToDeg(Pi), 180.0);
    EXPECT_TRUE(GeomEqual(2.0, 2.0));
    EXPECT_FALSE(GeomEqual(2.0, 2.0000001));
    EXPECT_TRUE(GeomAbove(1.0, 1.5));
    EXPECT_TRUE(GeomNotAbove(1.0, 1.0));

    // Halves go to the even neighbour: 2.5 to 2 but 3.5 to 4.
    EXPECT_EQ(RoundToInt32(2.5), 2);
    EXPECT_EQ(RoundToInt32(3.5), 4);
    EXPECT_EQ(RoundToInt32(-2.5), -2);
    // 3e9 is beyond the 32-bit limit of 2147483647, and NaN has no integer at all. Both throw
    // instead of wrapping.
    EXPECT_THROW((void)RoundToInt32(3e9), std::range_error);
    EXPECT_THROW((void)RoundToInt32(std::nan("")), std::range_error);
    EXPECT_EQ(RoundTo4Decimals(1.23456), 1.2346);
}

} // namespace
