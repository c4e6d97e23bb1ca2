// Registration, alignment and the tablet-to-drawing transform against
// drawings placed on the tablet at known positions, angles and sizes.
#include "digitizing/DrawingRegistration.h"

#include <QtTest>

#include <cmath>
#include <numbers>

using namespace gv::tablet;

namespace {

// A sheet on the tablet: where its lower-left corner lies, its rotation
// (counter-clockwise) and its size against the first sheet.
struct Placement {
    TQMVRealPoint origin;
    // In radians, as it goes straight into std::cos and std::sin.
    double angle;
    double size;

    // The tablet point of a paper point (u right, v up from the lower left).
    TQMVRealPoint tablet(double u, double v) const
    {
        // Turns and scales the paper point about the lower-left corner, then shifts it. With
        // origin (2000, 1500), a quarter turn and size 1, paper point (1000, 800) lies at (1200,
        // 2500).
        return RealPoint(origin.X + size * (u * std::cos(angle) - v * std::sin(angle)),
                         origin.Y + size * (u * std::sin(angle) + v * std::cos(angle)));
    }
};

// Paper width and height of the test sheet, in tablet counts at size 1.
constexpr double W = 7000;
constexpr double H = 5000;

// The corners go in as upper left, lower left, lower right; swapping them would change the angle
// and the extents that registration derives.
void registerSheet(THeaderInfo& header, const Placement& p)
{
    RegisterDrawing(header, p.tablet(0, H), p.tablet(0, 0), p.tablet(W, 0));
}

THeaderInfo freshHeader()
{
    THeaderInfo header;
    // With this origin IsPositioned answers false, so the next RegisterDrawing counts as the first
    // positioning and fixes the extents.
    header.Origin = RealPoint(-1, -1);
    return header;
}

THeaderInfo_GV freshAlignment()
{
    // Clears the alignment, so that the first AlignDrawing records its two points instead of
    // aligning to older ones.
    THeaderInfo_GV info;
    ResetAlignment(info);
    return info;
}

// Every test point of the sheet comes back to its drawing coordinates.
void checkRoundTrip(const THeaderInfo& header, const Placement& p)
{
    // Takes in the edges, their near neighbours and points inside, since rounding errors show up
    // differently at each.
    for (double u : {0.0, 1.0, 1234.0, W / 2, W})
        for (double v : {0.0, 2.0, 2500.0, H - 1, H}) {
            const TQMVRealPoint d = TabletToDrawing(header, p.tablet(u, v));
            const QString where = QStringLiteral("(%1, %2) -> (%3, %4)").arg(u).arg(v).arg(d.X).arg(d.Y);
            QVERIFY2(std::abs(d.X - u) <= 1.0, qPrintable(where));
            // Drawing Y runs downwards while v runs up. With an extent of 5001, v = 0 gives 5001
            // and v = 5000 gives 1. One unit of tolerance covers the rounding.
            QVERIFY2(std::abs(d.Y - (header.DrawingExtent.Y - v)) <= 1.0, qPrintable(where));
        }
}

} // namespace

Q_DECLARE_METATYPE(TQMVRealPoint)

class DrawingRegistrationTest : public QObject {
    Q_OBJECT

private slots:
    void firstPositioningFixesTheExtents()
    {
        THeaderInfo header = freshHeader();
        // A leftover grid offset, to show that first positioning clears it.
        header.GridOffsetX = 3;
        QCOMPARE(RegisterDrawing(header, RealPoint(1000, 9000), RealPoint(1000, 1000), RealPoint(8000, 1000)),
                 RegisterResult::FirstPositioned);
        QCOMPARE(header.Skew, 0.0);
        QCOMPARE(header.Shrink, 1.0);
        // The borders are 7000 and 8000 long; each extent is one more, as both end positions
        // count.
        QCOMPARE(header.DrawingExtent, RealPoint(7001, 8001));
        QCOMPARE(header.DrawingOrigin, RealPoint(1000, 1000));
        QCOMPARE(header.GridOffsetX, 0.0);
        QVERIFY(IsPositioned(header));
        QCOMPARE(TabletToDrawing(header, RealPoint(1000, 1000)), RealPoint(0, 8001));
        // The upper-left corner is 8000 above the origin, so Y is 8001 - 8000 = 1, not 0.
        QCOMPARE(TabletToDrawing(header, RealPoint(1000, 9000)), RealPoint(0, 1));
        QCOMPARE(TabletToDrawing(header, RealPoint(8000, 1000)), RealPoint(7000, 8001));
        // Straight above the origin, like its neighbours left and right.
        QCOMPARE(TabletToDrawing(header, RealPoint(999, 2000)), RealPoint(-1, 7001));
        QCOMPARE(TabletToDrawing(header, RealPoint(1000, 2000)), RealPoint(0, 7001));
        QCOMPARE(TabletToDrawing(header, RealPoint(1001, 2000)), RealPoint(1, 7001));

        // The same sheet again, all corners 1 % farther apart.
        QCOMPARE(RegisterDrawing(header, RealPoint(1000, 9080), RealPoint(1000, 1000), RealPoint(8070, 1000)),
                 RegisterResult::Registered);
        // The borders now measure 8080 and 7070, both 1.01 times the first. Shrink is the inverse
        // of that growth, while the extents stay those of the first positioning.
        QVERIFY(std::abs(header.Shrink - 1 / 1.01) < 1e-9);
        QCOMPARE(header.DrawingExtent, RealPoint(7001, 8001));
    }

    void registrationTakesAnyBorderAndRefusesCoincidentCorners()
    {
        // A left border lying along the tablet's X axis: a quarter turn.
        THeaderInfo header = freshHeader();
        QCOMPARE(RegisterDrawing(header, RealPoint(1000, 1000), RealPoint(9000, 1000), RealPoint(9000, 8000)),
                 RegisterResult::FirstPositioned);
        // The left border runs from its lower end towards smaller X, so the sheet is turned
        // counter-clockwise by a quarter. Skew is the opposite turn, the one that brings it back
        // upright.
        QVERIFY(std::abs(header.Skew + std::numbers::pi / 2) < 1e-12);
        QCOMPARE(TabletToDrawing(header, RealPoint(1000, 1000)), RealPoint(0, 1));

        THeaderInfo untouched = freshHeader();
        // Upper-left and lower-left corners coincide, so the left border has no direction or
        // length to work from. The refusal leaves the header unpositioned.
        QCOMPARE(RegisterDrawing(untouched, RealPoint(5, 5), RealPoint(5, 5), RealPoint(90, 5)), RegisterResult::Refused);
        QVERIFY(!IsPositioned(untouched));
    }

    void sheetsComeBackToTheirDrawingCoordinates_data()
    {
        QTest::addColumn<double>("angle1");
        QTest::addColumn<double>("angle2");
        QTest::addColumn<double>("size2");
        QTest::addColumn<bool>("verticalReference");
        QTest::newRow("square, then turned and shrunk") << 0.0 << 0.2 << 0.98 << false;
        QTest::newRow("turned, then turned back and grown") << -0.3 << 0.05 << 1.015 << false;
        // After a quarter turn a reference line level on the paper stands upright on the tablet,
        // the case where its X difference is zero.
        QTest::newRow("quarter turn, vertical reference") << std::numbers::pi / 2 << 1.4 << 0.99 << true;
        // From 3.0 to -3.0 radians is a turn of only about 0.28 across the half circle, so the
        // angles must wrap correctly.
        QTest::newRow("upside down") << 3.0 << -3.0 << 1.0 << false;
    }

    void sheetsComeBackToTheirDrawingCoordinates()
    {
        QFETCH(double, angle1);
        QFETCH(double, angle2);
        QFETCH(double, size2);
        QFETCH(bool, verticalReference);
        const Placement sheet1{RealPoint(2000, 1500), angle1, 1.0};
        THeaderInfo header = freshHeader();
        THeaderInfo_GV align = freshAlignment();
        registerSheet(header, sheet1);
        checkRoundTrip(header, sheet1);

        // Two points common to all sheets, as digitized on the first.
        const double u0 = 1000;
        const double v0 = 800;
        const double u1 = 6000;
        const double v1 = verticalReference ? v0 : 4200;
        if (verticalReference)
            QVERIFY(std::abs(sheet1.tablet(u0, v0).X - sheet1.tablet(u1, v1).X) < 1e-9);
        // The first call stores the reference points and must leave the transform as it was, which
        // the second round trip confirms.
        QCOMPARE(AlignDrawing(header, align, sheet1.tablet(u0, v0), sheet1.tablet(u1, v1)), AlignResult::Recorded);
        checkRoundTrip(header, sheet1);

        // The next sheet, elsewhere, turned and of another size.
        const Placement sheet2{RealPoint(3500, 700), angle2, size2};
        // The same two paper points, seen in their new place, are enough to find the second
        // sheet's shift, turn and size; its corners are not registered again.
        QCOMPARE(AlignDrawing(header, align, sheet2.tablet(u0, v0), sheet2.tablet(u1, v1)), AlignResult::Aligned);
        checkRoundTrip(header, sheet2);
        // A sheet at size 0.98 needs a Shrink of about 1.0204 to come back to drawing size.
        QVERIFY(std::abs(header.Shrink - 1 / size2) < 1e-9);

        // Aligning the same sheet again at the same points changes nothing.
        const THeaderInfo before = header;
        AlignDrawing(header, align, sheet2.tablet(u0, v0), sheet2.tablet(u1, v1));
        QVERIFY(std::abs(header.Shrink - before.Shrink) < 1e-12);
        QVERIFY(std::abs(header.Skew - before.Skew) < 1e-12);
        // The origin is in tablet counts, in the thousands, so it gets a wider tolerance than the
        // ratio and the angle.
        QVERIFY(PointDistance(header.Origin, before.Origin) < 1e-6);
    }

    void alignmentRefusals()
    {
        THeaderInfo header = freshHeader();
        THeaderInfo_GV align = freshAlignment();
        RegisterDrawing(header, RealPoint(0, 100), RealPoint(0, 0), RealPoint(100, 0));
        const THeaderInfo before = header;
        // Both points have Y = 50. Such a line is refused and not recorded, so the alignment stays
        // open for a better pair.
        QCOMPARE(AlignDrawing(header, align, RealPoint(10, 50), RealPoint(90, 50)), AlignResult::HorizontalLine);
        QVERIFY(!IsAligned(align));
        AlignDrawing(header, align, RealPoint(10, 10), RealPoint(90, 90));
        QVERIFY(IsAligned(align));
        // Coinciding points would divide by a zero distance.
        QCOMPARE(AlignDrawing(header, align, RealPoint(40, 40), RealPoint(40, 40)), AlignResult::HorizontalLine);
        QCOMPARE(header.Shrink, before.Shrink);
        // A refused pair must not replace the points recorded before it.
        QCOMPARE(align.AlignPoint0, RealPoint(10, 10));
    }

    void packetCoordinatesScaleExactly_data()
    {
        QTest::addColumn<int>("coordinate");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("scaled");
        QTest::newRow("300 lines, exact") << 12340 << 300 << 3702;
        // The result is coordinate * resolution / 1000, rounded: 12345 * 0.3 = 3703.5, which goes
        // to the even neighbour 3704.
        QTest::newRow("300 lines, half to even") << 12345 << 300 << 3704;
        QTest::newRow("above 1000 lines") << 1001 << 2540 << 2543;
        QTest::newRow("1000 lines") << 4321 << 1000 << 4321;
        QTest::newRow("100 lines") << 4349 << 100 << 435;
        // -1500 / 1000 = -1.5 also rounds to the even neighbour, -2.
        QTest::newRow("negative") << -1500 << 1 << -2;
    }

    void packetCoordinatesScaleExactly()
    {
        QFETCH(int, coordinate);
        QFETCH(int, resolution);
        QFETCH(int, scaled);
        QCOMPARE(ScaleTabletCoordinate(coordinate, resolution), scaled);
    }

    void tabletFactor()
    {
        // The factor is the four-digit constant, not 1 / 2.54: QCOMPARE would tell 0.3937 from
        // 0.3937008. Units 3 count as inches here, like units 1.
        QCOMPARE(TabletFactor(1, 2), 0.3937);
        QCOMPARE(TabletFactor(3, 2), 0.3937);
        QCOMPARE(TabletFactor(2, 1), 2.54);
        QCOMPARE(TabletFactor(2, 2), 1.0);
        QCOMPARE(TabletFactor(1, 1), 1.0);
    }

    void scaleFromTwoPoints_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("apart");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("name");
        // 1000 counts are one inch, and 8 feet are 96 inches, hence 96. In the next row 2000
        // counts are 2 cm and 10 m are 1000 cm, giving 500.
        QTest::newRow("1 inch is 8 feet") << 1 << 8.0 << 1000.0 << true << 96.0 << "1/8\"";
        QTest::newRow("2 cm are 10 m") << 2 << 10.0 << 2000.0 << true << 500.0 << "1:500";
        // A factor without a standard scale is still valid; it just gets the name Nonstandard.
        QTest::newRow("1 cm is 7 m") << 2 << 7.0 << 1000.0 << true << 700.0 << "Nonstandard";
        // No distance on the tablet, or none in reality, gives an invalid result with factor 0 and
        // an empty name.
        QTest::newRow("coincident points") << 1 << 8.0 << 0.0 << false << 0.0 << "";
        QTest::newRow("no distance") << 3 << 0.0 << 1000.0 << false << 0.0 << "";
    }

    void scaleFromTwoPoints()
    {
        QFETCH(int, units);
        QFETCH(double, distance);
        QFETCH(double, apart);
        QFETCH(bool, valid);
        QFETCH(double, factor);
        QFETCH(QString, name);
        // The points differ in X alone, so their distance is exactly the value of apart.
        const DigitizedScale s = ScaleFromPoints(units, distance, RealPoint(300, 200), RealPoint(300 + apart, 200), 1.0, 1000);
        QCOMPARE(s.valid, valid);
        QVERIFY(std::abs(s.factor - factor) < 1e-9);
        QCOMPARE(QString::fromStdString(s.name), name);
    }
};

QTEST_GUILESS_MAIN(DrawingRegistrationTest)
#include "tst_DrawingRegistration.moc"
