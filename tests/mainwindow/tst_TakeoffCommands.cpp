// The take-off commands fed with points in drawing units, as the digitizing
// window passes them on, over a real document: the shapes they leave in its
// tables, the steps they back out, and the points Delete Last Point removes.

#include "mainwindow/TakeoffCommands.h"

#include "document/dm_Dirt.h"
#include "platform/core/Fakes.h"

#include <QtTest>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The frame, tablet, plan view and document as the commands see them. New
// objects and vertices go to the document's capture calls by mode.
class Host : public ITakeoffHost {
public:
    // The document takes references to the objects above it, and the busy dialog a pointer to the
    // first. They must be declared in this order, so that they exist before the document and
    // outlive it.
    gv::FakeUserInterface ui;
    gv::FakeBusyDialog busy{&ui};
    gv::FakeMessageSink messages;
    gv::FakeDocumentHost documentHost;
    TdmDirt doc{documentHost, ui, busy, messages};

    TTakeoffMode mode = tm_ContourLine;
    TTakeoffMode oldMode = tm_None;
    // What StartDigitizingDown answers. A test sets it to false to act as a window in which
    // digitizing is stopped.
    bool digitizing = true;
    bool firstPoint = true;
    bool tabletOpen = true;
    TQMVRealPoint pen;
    std::vector<std::string> prompts;
    std::vector<std::string> refusals;
    // Filled by SetTakeoffMode alone. Tests that assign mode directly leave no trace here, so the
    // record shows just what the commands did.
    std::vector<TTakeoffMode> modesSet;

    Host()
    {
        doc.Initialize();
        // 3 and 5 are the numbers DeleteLastDocumentPoint passes for contours and areas.
        doc.DisplayFilter(3, false, false);
        doc.DisplayFilter(5, false, false);
    }

    TTakeoffMode TakeoffMode() const override { return mode; }
    void SetTakeoffMode(TTakeoffMode m) override
    {
        mode = m;
        modesSet.push_back(m);
    }
    TTakeoffMode OldTakeoffMode() const override { return oldMode; }
    void SetOldTakeoffMode(TTakeoffMode m) override { oldMode = m; }
    bool StartDigitizingDown() const override { return digitizing; }
    void ShowPrompt(const std::string& text) override { prompts.push_back(text); }
    void ShowRefusal(const std::string& text) override { refusals.push_back(text); }
    bool FirstPointFlag() const override { return firstPoint; }
    void SetFirstPointFlag(bool value) override { firstPoint = value; }
    void CloseTablet() override { tabletOpen = false; }
    void ReopenTablet() override { tabletOpen = true; }
    void MovePenTo(const TQMVRealPoint& p) override { pen = p; }
    void RepaintPlan() override {}

    // Writes the header of a new object, which has to be there before SaveShapeVertex can add to
    // it. The attribute values are fixed, as the tests look at the geometry. A mode without a
    // shape fails the test; QFAIL returns from its function, so this helper must return void.
    void SaveNewObject() override
    {
        switch (mode) {
        case tm_ContourLine: doc.SaveContour(0x0000FF, 0, 1, 100.0, false, ""); break;
        case tm_AreaElev: doc.SaveArea(0xFF0000, 0, 1, 1, false, at_Surface); break;
        case tm_Region: doc.SaveRegion(0, 0, 1, 1, true, "", 0.0, rt_IncludeExclude); break;
        case tm_DesignLine: doc.SaveDesignLine(0x00FF00, 0, 1, true); break;
        default: QFAIL("no shape header in this mode");
        }
    }
    void SaveShapeVertex(const TQMVRealPoint& p) override
    {
        switch (mode) {
        case tm_ContourLine: doc.SaveContourPoint(p.X, p.Y); break;
        case tm_AreaElev: doc.SaveAreaPoint(p.X, p.Y, 100.0); break;
        case tm_Region: doc.SaveRegionPoint(p.X, p.Y); break;
        case tm_DesignLine: doc.SaveDesignLinePoint(p.X, p.Y, 101.5); break;
        default: QFAIL("no shape vertex in this mode");
        }
    }
    bool DeleteLastDocumentPoint(TQMVRealPoint& newLast) override
    {
        // The document wants a table number instead of a mode: 5 for areas, 0 for regions and 3
        // for the rest.
        return doc.DeleteLastPoint(mode == tm_AreaElev ? 5 : mode == tm_Region ? 0 : 3, newLast);
    }

    // The digitizing window's part: a point no shape step takes is stored as
    // a vertex of the current object, which it begins when it is new.
    void Digitize(TTakeoffCommands& commands, const TQMVRealPoint& p)
    {
        // The arrival is noted before the point is offered to a running shape. When DoShapeCommand
        // returns true the shape has dealt with the point, and storing it here as well would add a
        // stray vertex.
        commands.NotePointArrived();
        if (!commands.DoShapeCommand(p)) {
            // The header comes before the first vertex. Once OrdinaryPointTaken has run, the next
            // point finds NewObject false and is added to the same object.
            if (commands.NewObject())
                SaveNewObject();
            SaveShapeVertex(p);
            commands.OrdinaryPointTaken(p);
        }
        // Cleared for points taken by a shape step too, so a command that wants the flag set again
        // has to do so on a later call, as Delete Last Point does.
        firstPoint = false;
    }

    // Every contour vertex, as (contour, x, y), whatever the filters show.
    std::vector<std::vector<double>> ContourVertices()
    {
        auto& xy = doc.tblContourXY;
        // Without its master the detail table runs through the vertices of every contour instead
        // of those of the current one. The link is put back below, since the document's own calls
        // work with it.
        xy.setMasterSource(nullptr);
        std::vector<std::vector<double>> out;
        for (xy.first(); !xy.eof(); xy.next())
            out.push_back({double(xy.fieldByName("Contour_No").asInteger()), xy.FldX->asFloat(), xy.FldY->asFloat()});
        xy.setMasterSource(&doc.dsContour);
        return out;
    }
    std::size_t Contours() { return doc.tblContour.recordCount(); }
    // Every design line vertex, as (line, x, y), whatever the filters show.
    std::vector<std::vector<double>> DesignLineVertices()
    {
        auto& xy = doc.tblDes_LineXY;
        // The present master is remembered and restored, so this helper leaves the table linked as
        // it found it.
        gv::DataSource* master = xy.masterSource();
        xy.setMasterSource(nullptr);
        std::vector<std::vector<double>> out;
        for (xy.first(); !xy.eof(); xy.next())
            out.push_back({double(xy.fieldByName("Line_No").asInteger()), xy.FldX->asFloat(), xy.FldY->asFloat()});
        xy.setMasterSource(master);
        return out;
    }
};

using Vertices = std::vector<std::vector<double>>;

} // namespace

// Lets QTest carry a vector of points in a data column. The macro must stand at global scope and
// before the first addColumn or QFETCH of this type.
Q_DECLARE_METATYPE(std::vector<TQMVRealPoint>)

class TestTakeoffCommands : public QObject {
    Q_OBJECT
private slots:
    void rectangleFromThreeCorners()
    {
        Host host;
        TTakeoffCommands commands(host);
        commands.Rectangle();
        // The third corner is stored in whole units, 100.4 as 100 and 50.5 as 50. The fourth is
        // first plus third minus second, (0, 50), and the first corner is repeated to close the
        // outline, which makes five vertices.
        for (const TQMVRealPoint& p : {TQMVRealPoint{0, 0}, {100, 0}, {100.4, 50.5}})
            host.Digitize(commands, p);
        // The third corner is the point digitized; the fourth follows from it.
        QCOMPARE(host.ContourVertices(), (Vertices{{1, 0, 0}, {1, 100, 0}, {1, 100, 50}, {1, 0, 50}, {1, 0, 0}}));
        // One prompt for each corner, then an empty one that clears the line when the shape is
        // done.
        QCOMPARE(host.prompts, (std::vector<std::string>{"Digitize the first corner of the rectangle",
                                                         "Digitize the second corner of the rectangle",
                                                         "Digitize the third corner of the rectangle", ""}));
        QCOMPARE(commands.TakeoffCommand(), tc_Normal);
        // A closed rectangle ends its object, so the next point would begin another.
        QVERIFY(commands.NewObject());
    }

    void arcThroughThreePointsBeginsAnObject()
    {
        Host host;
        TTakeoffCommands commands(host);
        commands.Arc();
        // No point has been digitized yet, so the arc asks for all three of its own.
        QCOMPARE(commands.TakeoffCommand(), tc_Arc3_1);
        for (const TQMVRealPoint& p : {TQMVRealPoint{100, 0}, {0, 100}, {-100, 0}})
            host.Digitize(commands, p);
        // A half circle: trunc(145 / 2) = 72 points from the first to the last.
        const Vertices v = host.ContourVertices();
        QCOMPARE(v.size(), std::size_t(72));
        QCOMPARE(v.front(), (std::vector<double>{1, 100, 0}));
        QCOMPARE(v.back(), (std::vector<double>{1, -100, 0}));
        for (const auto& p : v) {
            // Vertices are stored in whole units. Rounding moves a point by at most half a unit
            // each way, about 0.71 in all, hence the tolerance of 0.75.
            QVERIFY(std::abs(std::hypot(p[1], p[2]) - 100.0) < 0.75);
            QVERIFY(p[2] >= 0.0); // through the middle point's side
        }
        // An arc stays open: the object goes on, and the first element of PointArray holds the
        // arc's end as the last point.
        QVERIFY(!commands.NewObject());
        QCOMPARE(commands.PointArray()[0].X, -100.0);
    }

    void arcContinuesTheLineFromItsLastPoint()
    {
        Host host;
        TTakeoffCommands commands(host);
        host.Digitize(commands, {0, 0});
        host.Digitize(commands, {100, 0});
        commands.Arc();
        // The object already has a point, so the arc takes it as its start and asks for two more.
        // Here (100, 0), (200, 100) and (100, 200) lie on a circle of radius 100 about (100, 100).
        QCOMPARE(commands.TakeoffCommand(), tc_Arc2_1);
        host.Digitize(commands, {200, 100});
        host.Digitize(commands, {100, 200});
        QCOMPARE(host.Contours(), std::size_t(1));
        const Vertices v = host.ContourVertices();
        // The line's end is stored a second time as the first vertex of the arc, so v[1] and v[2]
        // are equal.
        QCOMPARE(v[2], (std::vector<double>{1, 100, 0})); // the arc starts at the line's end
        QCOMPARE(v.back(), (std::vector<double>{1, 100, 200}));
    }

    void shapesOnADesignLineAreStoredOnIt_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<std::vector<TQMVRealPoint>>("points");
        QTest::addColumn<int>("vertices");
        QTest::addColumn<double>("lastX");
        QTest::addColumn<double>("lastY");
        // 0 arc after a first point, 1 rectangle, 2 circle through three points
        QTest::newRow("arc continuing the line")
            << 0 << std::vector<TQMVRealPoint>{{0, 100}, {-100, 0}} << 1 + 72 << -100.0 << 0.0;
        QTest::newRow("rectangle") << 1 << std::vector<TQMVRealPoint>{{0, 0}, {100, 0}, {100, 50}} << 5 << 0.0 << 0.0;
        // A circle closes on its first vertex, at the angle 0 from its centre.
        QTest::newRow("circle") << 2 << std::vector<TQMVRealPoint>{{0, 0}, {100, 0}, {0, 100}} << 146 << 121.0
                                << 50.0;
    }
    void shapesOnADesignLineAreStoredOnIt()
    {
        QFETCH(int, shape);
        QFETCH(std::vector<TQMVRealPoint>, points);
        QFETCH(int, vertices);
        QFETCH(double, lastX);
        QFETCH(double, lastY);
        Host host;
        host.mode = tm_DesignLine;
        TTakeoffCommands commands(host);
        // Design lines are kind 7 here, one of the kinds for which shapes are offered.
        QVERIFY(commands.ArcEnabled(7, true));
        if (shape == 0) {
            // This point must come before Arc() is called, as it decides that the arc continues a
            // line and needs two points instead of three.
            host.Digitize(commands, {100, 0});
            commands.Arc();
        } else if (shape == 1) {
            commands.Rectangle();
        } else {
            commands.Circle3Points();
        }
        for (const TQMVRealPoint& p : points)
            host.Digitize(commands, p);
        const Vertices v = host.DesignLineVertices();
        QCOMPARE(int(v.size()), vertices);
        QCOMPARE(host.doc.tblDes_Line.recordCount(), std::size_t(1));
        QCOMPARE(v.back(), (std::vector<double>{1, lastX, lastY}));
        // The plan's pen stands where the stored line ends; a closed shape
        // leaves the next point to begin a new line.
        QCOMPARE(commands.NewObject(), shape != 0);
        if (shape == 0)
            QCOMPARE((std::vector<double>{host.pen.X, host.pen.Y}), (std::vector<double>{lastX, lastY}));
        QVERIFY(host.refusals.empty());
    }

    void circlesCloseOnTheirFirstVertex_data()
    {
        QTest::addColumn<bool>("threePoints");
        QTest::addColumn<double>("cx");
        QTest::addColumn<double>("cy");
        QTest::addColumn<double>("r");
        // Centre and radius of the circle through (0, 0), (100, 0) and (0, 100): the middle of the
        // longest side, and half its length.
        QTest::newRow("three points") << true << 50.0 << 50.0 << std::sqrt(5000.0);
        QTest::newRow("centre and radius") << false << 0.0 << 0.0 << 100.0;
    }
    void circlesCloseOnTheirFirstVertex()
    {
        QFETCH(bool, threePoints);
        QFETCH(double, cx);
        QFETCH(double, cy);
        QFETCH(double, r);
        Host host;
        host.mode = tm_AreaElev;
        TTakeoffCommands commands(host);
        if (threePoints) {
            commands.Circle3Points();
            for (const TQMVRealPoint& p : {TQMVRealPoint{0, 0}, {100, 0}, {0, 100}})
                host.Digitize(commands, p);
        } else {
            commands.CircleCenterRadius();
            host.Digitize(commands, {0, 0});
            // The second point serves for its distance from the centre, 100. The outline still
            // begins at angle 0, at (100, 0), and not at the point digitized.
            host.Digitize(commands, {0, 100});
        }
        auto& xy = host.doc.tblPolyXY;
        QCOMPARE(host.doc.tblPoly.recordCount(), std::size_t(1));
        QCOMPARE(xy.recordCount(), std::size_t(146));
        xy.first();
        const TQMVRealPoint first{xy.FldX->asFloat(), xy.FldY->asFloat()};
        // The first vertex lies to the right of the centre: 50 + 70.71 is stored as 121, and 0 +
        // 100 as 100.
        QCOMPARE(first.X, std::nearbyint(cx + r));
        for (; !xy.eof(); xy.next())
            QVERIFY(std::abs(std::hypot(xy.FldX->asFloat() - cx, xy.FldY->asFloat() - cy) - r) < 0.75);
        xy.last();
        // Compared exactly and not within a tolerance: an outline whose last vertex missed the
        // first by one unit would not be closed.
        QCOMPARE(xy.FldX->asFloat(), first.X);
        QCOMPARE(xy.FldY->asFloat(), first.Y);
        QVERIFY(commands.NewObject());
        QCOMPARE(commands.TakeoffCommand(), tc_Normal);
    }

    void aShapeWithoutACircleWritesNothing_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<std::vector<TQMVRealPoint>>("points");
        QTest::addColumn<int>("waiting");
        using P = std::vector<TQMVRealPoint>;
        // Three points on one line have no circle through them, two equal points do not fix one,
        // and a second point on the centre gives radius 0. The last column is the step that should
        // still be waiting afterwards.
        QTest::newRow("circle, collinear") << int(tc_Circle3_1) << P{{0, 0}, {50, 0}, {100, 0}} << int(tc_Circle3_3);
        QTest::newRow("circle, two equal") << int(tc_Circle3_1) << P{{0, 0}, {0, 0}, {5, 5}} << int(tc_Circle3_3);
        QTest::newRow("circle, no radius") << int(tc_Circle2_1) << P{{7, 7}, {7, 7}} << int(tc_Circle2_2);
        QTest::newRow("arc, collinear") << int(tc_Arc3_1) << P{{0, 0}, {50, 50}, {100, 100}} << int(tc_Arc3_3);
    }
    void aShapeWithoutACircleWritesNothing()
    {
        QFETCH(int, command);
        QFETCH(std::vector<TQMVRealPoint>, points);
        QFETCH(int, waiting);
        Host host;
        TTakeoffCommands commands(host);
        if (command == tc_Circle3_1)
            commands.Circle3Points();
        else if (command == tc_Circle2_1)
            commands.CircleCenterRadius();
        else
            commands.Arc();
        for (const TQMVRealPoint& p : points)
            host.Digitize(commands, p);
        // Not even a header may be left behind, so the shape has to be worked out before the
        // object is begun.
        QCOMPARE(host.Contours(), std::size_t(0));
        QCOMPARE(host.ContourVertices(), Vertices{});
        QCOMPARE(host.refusals.size(), std::size_t(1));
        // The step waits for another point, which can still be backed out.
        QCOMPARE(int(commands.TakeoffCommand()), waiting);
        // The refusal leaves the prompt of the waiting step in place, so the user can digitize
        // that point again.
        QCOMPARE(host.prompts.back(), TTakeoffCommands::Prompt(commands.TakeoffCommand()));
    }

    void backingOutOneStep_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("newObject");
        // The second column is how many of the shape's points are fed before Delete Last Point.
        // With two, a circle or rectangle goes back to its second step, but an arc to its first.
        // With one or none the command ends.
        QTest::newRow("circle 3 of 3") << int(tc_Circle3_1) << 2 << int(tc_Circle3_2) << false;
        QTest::newRow("circle 2 of 3") << int(tc_Circle3_1) << 1 << int(tc_Normal) << true;
        QTest::newRow("circle before a point") << int(tc_Circle3_1) << 0 << int(tc_Normal) << true;
        QTest::newRow("centre and radius") << int(tc_Circle2_1) << 1 << int(tc_Normal) << true;
        QTest::newRow("rectangle 3 of 3") << int(tc_Rectangle3_1) << 2 << int(tc_Rectangle3_2) << false;
        QTest::newRow("rectangle 2 of 3") << int(tc_Rectangle3_1) << 1 << int(tc_Normal) << true;
        QTest::newRow("arc 3 of 3") << int(tc_Arc3_1) << 2 << int(tc_Arc3_1) << false;
        QTest::newRow("arc 2 of 3") << int(tc_Arc3_1) << 1 << int(tc_Normal) << true;
        // The line under this arc keeps its vertex, so backing out returns to an object already
        // begun and NewObject stays false.
        QTest::newRow("arc on a line") << int(tc_Arc2_1) << 1 << int(tc_Normal) << false;
    }
    void backingOutOneStep()
    {
        QFETCH(int, command);
        QFETCH(int, points);
        QFETCH(int, after);
        QFETCH(bool, newObject);
        Host host;
        TTakeoffCommands commands(host);
        if (command == tc_Arc2_1) {
            // One ordinary point makes Arc() start at tc_Arc2_1.
            host.Digitize(commands, {0, 0});
            commands.Arc();
        } else {
            // An arc on a line ran before and left its own saved state.
            host.Digitize(commands, {-50, -50});
            commands.Arc();
            host.Digitize(commands, {-40, -60});
            host.Digitize(commands, {-30, -50});
            // The arc on a line has left false in the saved flag. A shape begun now on a new
            // object must save its own state; if it did not, backing out would bring back the old
            // false and the next point would join the wrong object.
            QVERIFY(!commands.SavedNewObject());
            commands.setNewObject(true);
            if (command == tc_Circle3_1)
                commands.Circle3Points();
            else if (command == tc_Circle2_1)
                commands.CircleCenterRadius();
            else if (command == tc_Rectangle3_1)
                commands.Rectangle();
            else
                commands.Arc();
        }
        QCOMPARE(int(commands.TakeoffCommand()), command);
        // Two points at most are fed, one fewer than the three-point shapes need, so no shape is
        // completed and the document holds just what the setup stored.
        const std::vector<TQMVRealPoint> feed{{10, 10}, {20, 0}};
        for (int i = 0; i < points; ++i)
            host.Digitize(commands, feed[std::size_t(i)]);
        const Vertices before = host.ContourVertices();

        commands.DeleteLastPointCommand();
        QCOMPARE(int(commands.TakeoffCommand()), after);
        QCOMPARE(commands.NewObject(), newObject);
        // The window's first-point flag has to follow NewObject, or the two would disagree on
        // whether the next point begins something.
        QCOMPARE(host.firstPoint, newObject);
        QCOMPARE(host.prompts.back(), TTakeoffCommands::Prompt(commands.TakeoffCommand()));
        QCOMPARE(host.ContourVertices(), before); // no point leaves the document
        QVERIFY(host.tabletOpen);
    }

    void deleteLastPointRemovesTheObjectsLastVertex()
    {
        Host host;
        host.mode = tm_ContourLine;
        TTakeoffCommands commands(host);
        for (const TQMVRealPoint& p : {TQMVRealPoint{0, 0}, {10, 0}, {10, 10}})
            host.Digitize(commands, p);
        // With no shape running, the command goes to the document: (10, 10) is removed, and pen
        // and last point both go back to (10, 0), from where the line continues.
        commands.DeleteLastPointCommand();
        QCOMPARE(host.ContourVertices(), (Vertices{{1, 0, 0}, {1, 10, 0}}));
        QCOMPARE(host.pen, (TQMVRealPoint{10, 0}));
        QCOMPARE(commands.PointArray()[0], (TQMVRealPoint{10, 0}));
        QVERIFY(!commands.NewObject());
        // The tablet was closed meanwhile and the mode put back.
        QVERIFY(host.tabletOpen);
        // One entry means the commands set the mode once, back to what it was.
        QCOMPARE(host.modesSet, (std::vector<TTakeoffMode>{tm_ContourLine}));
        QVERIFY(!commands.WasDigitizing());

        // Two more calls remove (10, 0) and then (0, 0), which leaves the contour without
        // vertices.
        commands.DeleteLastPointCommand();
        commands.DeleteLastPointCommand();
        QCOMPARE(host.ContourVertices(), Vertices{});
        QVERIFY(commands.NewObject()); // the next point begins a new object
        QVERIFY(host.firstPoint);
        host.Digitize(commands, {5, 5});
        // The emptied contour keeps its header, so the new point gives a second record and does
        // not reuse the first.
        QCOMPARE(host.Contours(), std::size_t(2));
    }

    void deleteLastPointWhileStoppedLeavesTheTabletClosed()
    {
        Host host;
        host.digitizing = false;
        host.mode = tm_AreaElev;
        TTakeoffCommands commands(host);
        host.Digitize(commands, {1, 1});
        // Closed by hand, as it would be while digitizing is stopped. The command may reopen the
        // tablet only if it was in use before.
        host.tabletOpen = false;
        commands.DeleteLastPointCommand();
        QVERIFY(!host.tabletOpen);
        QVERIFY(host.modesSet.empty());
        // The vertex is removed all the same; being stopped affects the tablet and the mode, not
        // the deletion.
        QCOMPARE(host.doc.tblPolyXY.recordCount(), std::size_t(0));

        // Modes without points of their own delete nothing.
        host.mode = tm_Review;
        commands.DeleteLastPointCommand();
        // The earlier call had stored tm_AreaElev as the old mode. In tm_Review the command
        // returns without replacing it.
        QCOMPARE(host.oldMode, tm_AreaElev);
    }

    void shapeCommandsAreOfferedForLineKindsOnly()
    {
        Host host;
        TTakeoffCommands commands(host);
        for (std::int32_t kind = 0; kind <= 10; ++kind) {
            // Kinds 0 to 3, 5 and 7 can take shapes; 4, 6, 8, 9 and 10 cannot, even while
            // digitizing.
            const bool lineKind = kind <= 3 || kind == 5 || kind == 7;
            QCOMPARE(commands.ArcEnabled(kind, true), lineKind);
            QCOMPARE(commands.CircleEnabled(kind, true), lineKind);
            QVERIFY(!commands.ArcEnabled(kind, false));
        }
        // Once the object has a point only the arc continues it.
        host.Digitize(commands, {0, 0});
        QVERIFY(commands.ArcEnabled(3, true));
        // A circle is an object of its own and cannot join one already begun, while an arc can
        // start from its last point.
        QVERIFY(!commands.CircleEnabled(3, true));
        // Interrupted (a popup menu), the commands stay on offer.
        commands.BeginInterruption();
        QVERIFY(!host.tabletOpen);
        // The second argument is false because the interruption has closed the tablet. The
        // commands remember that digitizing was under way and still offer the arc, until
        // MenuLoopClosed reopens the tablet and ends that state.
        QVERIFY(commands.ArcEnabled(3, false));
        commands.MenuLoopClosed();
        QVERIFY(host.tabletOpen);
        QVERIFY(!commands.ArcEnabled(3, false));
        // None while a shape command runs.
        commands.Arc();
        QVERIFY(!commands.ArcEnabled(3, true));
    }

    void eachShapeStartsAtItsFirstStep()
    {
        Host host;
        TTakeoffCommands commands(host);
        const std::vector<std::pair<TShape, TTakeoffCommand>> firstSteps{
            {TShape::Arc, tc_Arc3_1},
            {TShape::CircleCenterRadius, tc_Circle2_1},
            {TShape::Circle3Points, tc_Circle3_1},
            {TShape::Rectangle, tc_Rectangle3_1}};
        for (const auto& [shape, first] : firstSteps) {
            // No point is digitized in this loop and each command is cancelled before the next, so
            // the arc starts with its three-point form and one shape's step cannot affect
            // another's.
            commands.StartShape(shape);
            QCOMPARE(commands.TakeoffCommand(), first);
            QCOMPARE(host.prompts.back(), TTakeoffCommands::Prompt(first));
            QVERIFY(TTakeoffCommands::ShapeOf(first) == shape);
            commands.CancelCommand();
            QCOMPARE(host.prompts.back(), std::string());
        }
        // Later steps, and those of the arc that continues a line, belong to the same shape as the
        // first; without a running command there is none.
        QVERIFY(TTakeoffCommands::ShapeOf(tc_Arc2_2) == TShape::Arc);
        QVERIFY(TTakeoffCommands::ShapeOf(tc_Normal) == TShape::None);
    }

    void arcSteps_data()
    {
        QTest::addColumn<std::vector<TQMVRealPoint>>("points");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("sweep");
        using P = std::vector<TQMVRealPoint>;
        const double pi = 3.14159265358979323846;
        // The sweep is signed, positive for counter-clockwise. The middle point decides the sense:
        // from (100, 0) to (-100, 0) by way of (0, 100) is +pi, by way of (0, -100) it is -pi.
        QTest::newRow("half, counter-clockwise") << P{{100, 0}, {0, 100}, {-100, 0}} << 72 << pi;
        QTest::newRow("half, clockwise") << P{{100, 0}, {0, -100}, {-100, 0}} << 72 << -pi;
        // From angle 0 through -90 to -270 degrees is three quarters of a circle the clockwise
        // way, and trunc(145 * 0.75) = 108 points.
        QTest::newRow("long way round") << P{{100, 0}, {0, -100}, {0, 100}} << 108 << -1.5 * pi;
        QTest::newRow("long way, other sense") << P{{0, 100}, {0, -100}, {100, 0}} << 108 << 1.5 * pi;
        // A sweep of 0.04 is so small a part of the circle that the same formula gives 0, so the
        // count is raised to 3.
        QTest::newRow("a few degrees") << P{{100, 0}, {100 * std::cos(0.02), 100 * std::sin(0.02)},
                                            {100 * std::cos(0.04), 100 * std::sin(0.04)}}
                                       << 3 << 0.04;
    }
    void arcSteps()
    {
        QFETCH(std::vector<TQMVRealPoint>, points);
        QFETCH(int, count);
        QFETCH(double, sweep);
        TArcStep arc;
        QVERIFY(TTakeoffCommands::CalcArcStep(points[0], points[1], points[2], arc));
        QCOMPARE(arc.Count, count);
        // Count includes both ends, so there is one step fewer than there are points: 72 points
        // make 71 steps, which together give the sweep.
        QVERIFY(std::abs(arc.Step * (arc.Count - 1) - sweep) < 1e-3);
    }
};

// Fakes stand in for the windows and no widget is created, so an application object without a GUI
// is enough.
QTEST_GUILESS_MAIN(TestTakeoffCommands)
#include "tst_TakeoffCommands.moc"
