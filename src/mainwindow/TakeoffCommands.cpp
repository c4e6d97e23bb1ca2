/*
 * Runs the shape commands as a small state machine: fTakeoffCommand names the step that the next
 * digitized point answers. DoShapeCommand gathers points in fPointArray through CollectPoint and
 * sends vertices to the host only at a shape's last step, so a shape can be backed out without
 * touching the document. fNewObject tells whether the next point opens an object, and
 * SetFirstPointHook passes that to the tablet. UndoCommandStep walks the steps back, and
 * DeleteLastPoint works on stored points. Interruptions save the mode and close the tablet;
 * EndInterruption puts both back.
 */
#include "mainwindow/TakeoffCommands.h"

#include "geometry/G2D.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;

// Kinds 4 and 6, negative numbers and those above 7 get no shapes.
bool ShapeKind(std::int32_t kind)
{
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5:
    case 7: return true;
    default: return false;
    }
}

// Stored vertices lie on whole drawing units, halves to even.
TQMVRealPoint Rounded(const TQMVRealPoint& p) { return {std::nearbyint(p.X), std::nearbyint(p.Y)}; }

const char* const NoCircleText = "No circle passes through these three points: they lie on one line, or two of "
                                 "them are the same. Digitize the third point again.";
const char* const NoRadiusText = "The point on the circle is the center itself. Digitize a point on the circle.";
const char* const NoArcText = "No arc passes through these three points: they lie on one line, or two of them are "
                              "the same. Digitize the last point again.";

} // namespace

// ---------------------------------------------------------------------------
// Commands and prompts

void TTakeoffCommands::BeginShape(TTakeoffCommand first)
{
    fTakeoffCommand = first;
    // Backing out before the first point gives back the state as it is now.
    fSavedNewObject = fNewObject;
    ShowCommandPrompt();
}

// An object that already has a point supplies the arc's start from slot 0, so two more points are
// enough; a new object needs all three.
void TTakeoffCommands::Arc() { BeginShape(fNewObject ? tc_Arc3_1 : tc_Arc2_1); }
void TTakeoffCommands::Circle3Points() { BeginShape(tc_Circle3_1); }
void TTakeoffCommands::CircleCenterRadius() { BeginShape(tc_Circle2_1); }
void TTakeoffCommands::Rectangle() { BeginShape(tc_Rectangle3_1); }

void TTakeoffCommands::StartShape(TShape shape)
{
    switch (shape) {
    case TShape::None: break;
    case TShape::Arc: Arc(); break;
    case TShape::CircleCenterRadius: CircleCenterRadius(); break;
    case TShape::Circle3Points: Circle3Points(); break;
    case TShape::Rectangle: Rectangle(); break;
    }
}

TShape TTakeoffCommands::ShapeOf(TTakeoffCommand command)
{
    switch (command) {
    case tc_Normal: return TShape::None;
    case tc_Circle3_1:
    case tc_Circle3_2:
    case tc_Circle3_3: return TShape::Circle3Points;
    case tc_Circle2_1:
    case tc_Circle2_2: return TShape::CircleCenterRadius;
    case tc_Rectangle3_1:
    case tc_Rectangle3_2:
    case tc_Rectangle3_3: return TShape::Rectangle;
    case tc_Arc2_1:
    case tc_Arc2_2:
    case tc_Arc3_1:
    case tc_Arc3_2:
    case tc_Arc3_3: return TShape::Arc;
    }
    return TShape::None;
}

bool TTakeoffCommands::ArcEnabled(std::int32_t kind, bool digitizing) const
{
    // BeginInterruption sets fWasDigitizing, so a popup menu that closed the tablet can still
    // offer the command.
    return ShapeKind(kind) && fTakeoffCommand == tc_Normal && (digitizing || fWasDigitizing);
}

bool TTakeoffCommands::CircleEnabled(std::int32_t kind, bool digitizing) const
{
    // Circles and rectangles open an object of their own when stored, so they cannot continue one
    // that has points.
    return ArcEnabled(kind, digitizing) && fNewObject;
}

void TTakeoffCommands::CancelCommand()
{
    fTakeoffCommand = tc_Normal;
    ShowCommandPrompt();
}

std::string TTakeoffCommands::Prompt(TTakeoffCommand command)
{
    switch (command) {
    case tc_Normal: return {};
    case tc_Circle3_1: return "Digitize the first point on the circle";
    case tc_Circle3_2: return "Digitize the second point on the circle";
    case tc_Circle3_3: return "Digitize the third point on the circle";
    case tc_Circle2_1: return "Digitize the center of the circle";
    case tc_Circle2_2: return "Digitize a point on the circle";
    case tc_Rectangle3_1: return "Digitize the first corner of the rectangle";
    case tc_Rectangle3_2: return "Digitize the second corner of the rectangle";
    case tc_Rectangle3_3: return "Digitize the third corner of the rectangle";
    case tc_Arc2_1:
    case tc_Arc3_2: return "Digitize the second point on the arc";
    case tc_Arc2_2:
    case tc_Arc3_3: return "Digitize the last point on the arc";
    case tc_Arc3_1: return "Digitize the first point on the arc";
    }
    return {};
}

// For tc_Normal the text is empty, which clears the status panel.
void TTakeoffCommands::ShowCommandPrompt() { fHost.ShowPrompt(Prompt(fTakeoffCommand)); }

// ---------------------------------------------------------------------------
// Shape steps

bool TTakeoffCommands::DoShapeCommand(const TQMVRealPoint& P)
{
    switch (fTakeoffCommand) {
    case tc_Normal: return false;
    case tc_Circle3_1:
    case tc_Circle2_1:
    case tc_Rectangle3_1:
        // Saved before CollectPoint clears fNewObject; a finished rectangle and UndoCommandStep go
        // back to this value.
        fSavedNewObject = fNewObject;
        // Adding 1 relies on the enumerators of a shape following one another in step order; a
        // value put between two of them would break the sequence.
        CollectPoint(0, P, static_cast<TTakeoffCommand>(fTakeoffCommand + 1));
        return true;
    case tc_Circle3_2:
    case tc_Rectangle3_2:
    case tc_Arc3_2: CollectPoint(1, P, static_cast<TTakeoffCommand>(fTakeoffCommand + 1)); return true;
    case tc_Arc2_1:
        // The start is already in slot 0, so this point goes to slot 1. False makes StoreArc
        // append to the current object instead of opening one.
        fSavedNewObject = false;
        CollectPoint(1, P, tc_Arc2_2);
        return true;
    case tc_Arc3_1:
        // True makes StoreArc open an object before its first vertex.
        fSavedNewObject = true;
        CollectPoint(0, P, tc_Arc3_2);
        return true;
    case tc_Circle3_3:
        // A refusal changes neither the step nor the first two points, so only the third has to be
        // digitized again.
        if (!CircleThrough(P))
            fHost.ShowRefusal(NoCircleText);
        break;
    case tc_Circle2_2: {
        // Center (10, 10) and point (13, 14) give radius 5. A radius of exactly 0 is refused here,
        // one that is not finite by DrawCircle.
        const double radius = std::hypot(P.X - fPointArray[0].X, P.Y - fPointArray[0].Y);
        if (radius == 0.0 || !DrawCircle(fPointArray[0], radius))
            fHost.ShowRefusal(NoRadiusText);
        break;
    }
    case tc_Rectangle3_3: StoreRectangle(P); break;
    case tc_Arc2_2:
    case tc_Arc3_3:
        if (!StoreArc(P))
            fHost.ShowRefusal(NoArcText);
        break;
    }
    // Only last steps get here: success has set tc_Normal and clears the prompt, a refusal shows
    // the same prompt again. Either way the point counts as taken, so the caller must not store it
    // as an ordinary one.
    ShowCommandPrompt();
    return true;
}

void TTakeoffCommands::OrdinaryPointTaken(const TQMVRealPoint& P)
{
    // An arc begun next starts from slot 0.
    fPointArray[0] = P;
    fNewObject = false;
}

void TTakeoffCommands::SetFirstPointHook(bool value)
{
    // Read before the flag is overwritten; a second call replaces what the first one remembered.
    fWasFirst = fHost.FirstPointFlag();
    fHost.SetFirstPointFlag(value);
}

void TTakeoffCommands::CollectPoint(std::size_t slot, const TQMVRealPoint& P, TTakeoffCommand next)
{
    fPointArray[slot] = P;
    fTakeoffCommand = next;
    fHost.MovePenTo(P);
    fNewObject = false;
    SetFirstPointHook(false);
    ShowCommandPrompt();
}

bool TTakeoffCommands::StoresShapes() const
{
    // In other modes a shape still runs through its steps and repaints, but writes no vertices.
    const TTakeoffMode mode = fHost.TakeoffMode();
    return mode == tm_ContourLine || mode == tm_AreaElev || mode == tm_Region || mode == tm_DesignLine;
}

bool TTakeoffCommands::DrawCircle(const TQMVRealPoint& centre, double radius)
{
    // Checked before SaveNewObject, so a refused circle leaves no object header behind.
    if (!std::isfinite(radius) || !std::isfinite(centre.X) || !std::isfinite(centre.Y))
        return false;
    if (StoresShapes()) {
        fHost.SaveNewObject();
        // The loop includes 145 itself: 146 vertices, about 2.48 degrees apart. The modulo turns i
        // = 145 back into angle 0, so the last vertex equals the first exactly.
        for (std::int32_t i = 0; i <= CircleSegments; ++i) {
            // The last vertex closes the circle on the first.
            const double a = (i % CircleSegments) * TwoPi / CircleSegments;
            fHost.SaveShapeVertex(Rounded({centre.X + radius * std::cos(a), centre.Y + radius * std::sin(a)}));
        }
    }
    fTakeoffCommand = tc_Normal;
    fNewObject = true;
    fHost.RepaintPlan();
    return true;
}

bool TTakeoffCommands::CircleThrough(const TQMVRealPoint& P)
{
    // Nothing is written before the kernel has found the circle.
    TGeomCircle circle;
    if (!CircleEquation(1, fPointArray[0], fPointArray[1], P, circle))
        return false;
    return DrawCircle({circle.X, circle.Y}, circle.R);
}

void TTakeoffCommands::StoreRectangle(const TQMVRealPoint& P)
{
    const TQMVRealPoint& A = fPointArray[0];
    const TQMVRealPoint& B = fPointArray[1];
    // The fourth corner is P less the first side. For A (0, 0), B (10, 0) and P (10, 5), D is (10,
    // 0) and the corner (0, 5). A is stored again at the end to close the outline.
    const TQMVRealPoint D{B.X - A.X, B.Y - A.Y};
    if (StoresShapes()) {
        fHost.SaveNewObject();
        for (const TQMVRealPoint& v : {A, B, P, TQMVRealPoint{P.X - D.X, P.Y - D.Y}, A})
            fHost.SaveShapeVertex(Rounded(v));
    }
    // Must follow the vertices: A refers to slot 0, which FinishShape overwrites with P.
    FinishShape(P, false);
}

bool TTakeoffCommands::StoreArc(const TQMVRealPoint& P)
{
    // The arc is worked out before anything is written, so a refusal leaves the document and the
    // state alone.
    TArcStep arc;
    if (!CalcArcStep(fPointArray[0], fPointArray[1], P, arc))
        return false;
    fPointArray[2] = P;
    if (StoresShapes()) {
        if (fSavedNewObject)
            fHost.SaveNewObject();
        // The loop stops one point short, and P itself is stored last, so no rounding of the angle
        // can move the end. For Count 72 it writes i = 0 to 70, then P.
        for (std::int32_t i = 0; i <= arc.Count - 2; ++i) {
            // fmod keeps the sign of its argument, so a negative sweep can give a negative angle;
            // a full turn is then added.
            double a = std::fmod(arc.StartAngle + i * arc.Step, TwoPi);
            if (a < 0.0)
                a += TwoPi;
            fHost.SaveShapeVertex(
                Rounded({arc.Centre.X + arc.Radius * std::cos(a), arc.Centre.Y + arc.Radius * std::sin(a)}));
        }
        fHost.SaveShapeVertex(Rounded(P));
    }
    FinishShape(P, true);
    return true;
}

void TTakeoffCommands::FinishShape(const TQMVRealPoint& P, bool arc)
{
    // An arc continues its line; a rectangle leaves the state it began in.
    fNewObject = arc ? false : fSavedNewObject;
    fPointArray[0] = P;
    fHost.MovePenTo(P);
    fTakeoffCommand = tc_Normal;
    // Set once fNewObject is final, so that the tablet's flag agrees with it.
    SetFirstPointHook(fNewObject);
    fHost.RepaintPlan();
}

bool TTakeoffCommands::CalcArcStep(const TQMVRealPoint& P0, const TQMVRealPoint& P1, const TQMVRealPoint& P2,
                                   TArcStep& arc)
{
    TGeomCircle circle;
    // Points almost on one line may give a radius too large to be finite; it is refused like a
    // true line.
    if (!CircleEquation(1, P0, P1, P2, circle) || !std::isfinite(circle.R))
        return false;
    const TQMVRealPoint c{circle.X, circle.Y};
    const auto d0 = VectorDirection(2, c, P0);
    const auto dm = VectorDirection(2, c, P1);
    const auto d2 = VectorDirection(2, c, P2);
    if (!d0.ok() || !dm.ok() || !d2.ok())
        return false;
    const double a0 = d0.value();
    const double am = dm.value();
    const double a2 = d2.value();
    // The sweep's sign is the arc's sense; it always passes through P1.
    double s = a2 - a0;
    // In degrees: from 10 to 100 by way of 200, s is 90 and becomes -270. From 350 to 20 by way of
    // 5, s is -330 and becomes 30.
    if (a2 > a0 && !(am >= a0 && am <= a2))
        s -= TwoPi;
    else if (a2 <= a0 && !(am >= a2 && am <= a0))
        s += TwoPi;
    // n counts points, not steps: a half turn gives 72.5, cut to 72 points that are 71 steps
    // apart.
    std::int32_t n = static_cast<std::int32_t>(std::trunc(std::abs(s * CircleSegments / TwoPi)));
    // A sweep of 0.02 radians would give 0 points. Three keeps one point between the ends and the
    // divisor n - 1 above zero.
    if (n < 3)
        n = 3;
    arc.Count = n;
    arc.Centre = c;
    arc.Radius = circle.R;
    arc.StartAngle = a0;
    arc.Step = s / (n - 1);
    return true;
}

// ---------------------------------------------------------------------------
// Backing out

void TTakeoffCommands::MoveToShapePoint(std::size_t slot)
{
    // The pen moves only when the object has begun; a new object has no point to draw from.
    SetFirstPointHook(fNewObject);
    if (!fNewObject)
        fHost.MovePenTo(Rounded(fPointArray[slot]));
}

bool TTakeoffCommands::UndoCommandStep()
{
    switch (fTakeoffCommand) {
    case tc_Normal: return false;
    // Waits for the second point again, with the pen back on the first.
    case tc_Circle3_3:
        fTakeoffCommand = tc_Circle3_2;
        MoveToShapePoint(0);
        break;
    case tc_Rectangle3_3:
        fTakeoffCommand = tc_Rectangle3_2;
        MoveToShapePoint(0);
        break;
    case tc_Arc3_3:
        fTakeoffCommand = tc_Arc3_1;
        MoveToShapePoint(0);
        break;
    // This arc continues an object that has points, so the next ordinary point must not open
    // another.
    case tc_Arc2_1:
    case tc_Arc2_2:
        fTakeoffCommand = tc_Normal;
        fNewObject = false;
        SetFirstPointHook(false);
        break;
    // This arc began on a new object and has stored nothing, so the next point is again a first
    // one.
    case tc_Arc3_1:
    case tc_Arc3_2:
        fTakeoffCommand = tc_Normal;
        fNewObject = true;
        SetFirstPointHook(true);
        break;
    // With one point taken or none, backing out ends the whole command and restores the state it
    // began in.
    case tc_Circle3_1:
    case tc_Circle3_2:
    case tc_Circle2_1:
    case tc_Circle2_2:
    case tc_Rectangle3_1:
    case tc_Rectangle3_2:
        fTakeoffCommand = tc_Normal;
        fNewObject = fSavedNewObject;
        SetFirstPointHook(fSavedNewObject);
        break;
    }
    ShowCommandPrompt();
    return true;
}

void TTakeoffCommands::DeleteLastPointCommand()
{
    // While a shape runs its points are not yet in the document, so no stored point may be
    // deleted.
    if (!UndoCommandStep())
        DeleteLastPoint();
}

void TTakeoffCommands::DeleteLastPoint()
{
    const TTakeoffMode mode = fHost.TakeoffMode();
    switch (mode) {
    case tm_ContourLine:
    case tm_PointElev:
    case tm_AreaElev:
    case tm_Region:
    case tm_Trench:
    case tm_DesignLine:
    case tm_Length: break;
    default: return;
    }
    // Button and mode are noted before the tablet closes, because EndInterruption relies on both.
    // With the button up it neither reopens the tablet nor sets the mode.
    fWasDigitizing = fHost.StartDigitizingDown();
    fHost.SetOldTakeoffMode(mode);
    fHost.CloseTablet();
    DeleteLastPointHook();
    EndInterruption();
}

void TTakeoffCommands::DeleteLastPointHook()
{
    if (!CanDeleteLastPoint())
        return;
    TQMVRealPoint last;
    const bool empty = fHost.DeleteLastDocumentPoint(last);
    // An object left without points makes the next point open a new one.
    fNewObject = empty;
    SetFirstPointHook(empty);
    if (!empty) {
        // An arc begun now continues from the point that is left, not the one deleted.
        fPointArray[0] = last;
        fHost.MovePenTo(last);
    }
    fHost.RepaintPlan();
}

void TTakeoffCommands::BeginInterruption()
{
    // Set without asking the host, so call this only while digitizing; otherwise MenuLoopClosed
    // would open a tablet that was not in use.
    fWasDigitizing = true;
    fHost.SetOldTakeoffMode(fHost.TakeoffMode());
    fHost.CloseTablet();
}

void TTakeoffCommands::MenuLoopClosed() { EndInterruption(); }

void TTakeoffCommands::EndInterruption()
{
    if (fWasDigitizing) {
        fHost.ReopenTablet();
        fHost.SetTakeoffMode(fHost.OldTakeoffMode());
    }
    // Cleared so that a second call does nothing, as when MenuLoopClosed follows a DeleteLastPoint
    // that has already reopened the tablet.
    fWasDigitizing = false;
}
