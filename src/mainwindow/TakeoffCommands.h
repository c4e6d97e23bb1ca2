#pragma once

// The take-off commands' state and the shape steps: one digitized point can
// stand for many (an arc or circle through three points, a circle from its
// centre and a point on it, a rectangle from three corners). The commands
// reach the frame, the tablet, the plan view and the document only through
// ITakeoffHost, so that they run and are tested without a window.
//
// The frame owns one TTakeoffCommands and forwards to it: the shape actions,
// Delete Last Point, the end of a popup menu, and every digitized point:
//
//   commands.NotePointArrived();
//   if (!commands.DoShapeCommand(P)) {
//       if (commands.NewObject())
//           SaveNewObject();
//       ... store P for the mode, draw to it ...
//       commands.OrdinaryPointTaken(P);
//   }

#include "geometry/QMV_Base_Const.h"

#include <array>
#include <cstdint>
#include <string>

// What the commands need of the frame, the tablet, the plan view and the document.
class ITakeoffHost {
public:
    virtual ~ITakeoffHost() = default;

    // ---- the frame
    virtual TTakeoffMode TakeoffMode() const = 0;
    virtual void SetTakeoffMode(TTakeoffMode mode) = 0;
    // The mode to return to after an interruption (shared with elevation entry).
    virtual TTakeoffMode OldTakeoffMode() const = 0;
    virtual void SetOldTakeoffMode(TTakeoffMode mode) = 0;
    // The Start Digitizing button is down.
    virtual bool StartDigitizingDown() const = 0;
    // Status panel 0; an empty text clears it.
    virtual void ShowPrompt(const std::string& text) = 0;
    // A shape that cannot be made: tell the user why.
    virtual void ShowRefusal(const std::string& text) = 0;

    // ---- the tablet
    // The next point is the first of an object.
    virtual bool FirstPointFlag() const = 0;
    virtual void SetFirstPointFlag(bool value) = 0;
    virtual void CloseTablet() = 0;
    virtual void ReopenTablet() = 0;

    // ---- the plan view
    virtual void MovePenTo(const TQMVRealPoint& p) = 0;
    virtual void RepaintPlan() = 0;

    // ---- the document
    // The header of a new object of the current mode (contour, area or
    // region) in the plan view's current pen.
    virtual void SaveNewObject() = 0;
    // One vertex of the current object: a contour vertex, an area corner at
    // the current elevation or a region corner.
    virtual void SaveShapeVertex(const TQMVRealPoint& p) = 0;
    // Drops the last point of the current object of the current kind and
    // marks the document changed; true when the object has no point left,
    // otherwise newLast is its new last point.
    virtual bool DeleteLastDocumentPoint(TQMVRealPoint& newLast) = 0;
};

// The arc from P0 through P1 to P2: Count points from P0 at StartAngle,
// Step radians apart, the last one P2 itself.
struct TArcStep {
    std::int32_t Count = 0;
    TQMVRealPoint Centre;
    double Radius = 0.0;
    double StartAngle = 0.0;
    double Step = 0.0;
};

// The shapes a command draws; each has the steps of its TTakeoffCommand values.
enum class TShape { None, Arc, CircleCenterRadius, Circle3Points, Rectangle };

class TTakeoffCommands {
public:
    // Points per full circle.
    static constexpr std::int32_t CircleSegments = 145;

    explicit TTakeoffCommands(ITakeoffHost& host) : fHost(host) {}

    // ---- state (the frame's take-off flags)
    TTakeoffCommand TakeoffCommand() const { return fTakeoffCommand; }
    // P0 always holds the last point taken; P1 and P2 further shape points.
    const std::array<TQMVRealPoint, 3>& PointArray() const { return fPointArray; }
    bool NewObject() const { return fNewObject; }
    void setNewObject(bool v) { fNewObject = v; }
    bool SavedNewObject() const { return fSavedNewObject; }
    // The point just taken was the first of its object.
    bool WasFirst() const { return fWasFirst; }
    bool WasDigitizing() const { return fWasDigitizing; }

    // ---- the shape commands
    void Arc();
    void Circle3Points();
    void CircleCenterRadius();
    void Rectangle();
    // The command of a shape (a puck button starts one this way).
    void StartShape(TShape shape);
    // The shape a step belongs to; None for tc_Normal.
    static TShape ShapeOf(TTakeoffCommand command);
    // Arc: object kinds 0, 1, 2, 3, 5, 7, no shape command running, while
    // digitizing or interrupted; Circle and Rectangle also only before the
    // current object has a point.
    bool ArcEnabled(std::int32_t kind, bool digitizing) const;
    bool CircleEnabled(std::int32_t kind, bool digitizing) const;
    // Back to tc_Normal with the prompt cleared (digitizing starts, the kind changes).
    void CancelCommand();

    static std::string Prompt(TTakeoffCommand command);
    void ShowCommandPrompt();

    // ---- points
    // A digitized point arrives: remembers whether it is the first of its object.
    void NotePointArrived() { fWasFirst = fHost.FirstPointFlag(); }
    // Offers the point to the running shape step; true when it was taken.
    bool DoShapeCommand(const TQMVRealPoint& P);
    // An ordinary point was stored: P0 follows it and the object has begun.
    void OrdinaryPointTaken(const TQMVRealPoint& P);
    // Remembers the tablet's first-point flag, then sets it.
    void SetFirstPointHook(bool value);

    // The arc from P0 through P1 to P2; false (nothing given) when the three
    // points lie on one line or two of them are the same.
    static bool CalcArcStep(const TQMVRealPoint& P0, const TQMVRealPoint& P1, const TQMVRealPoint& P2,
                            TArcStep& arc);

    // ---- backing out
    // Backs out one shape step; false when no shape command runs.
    bool UndoCommandStep();
    // Delete Last Point: a shape step, else the last point of the object.
    void DeleteLastPointCommand();
    static constexpr bool CanDeleteLastPoint() { return true; }
    // The last point of the current object, with the tablet closed meanwhile.
    void DeleteLastPoint();
    // A popup menu closed: the tablet reopens when it was closed for it.
    void MenuLoopClosed();
    // The tablet is closed for an interruption (a popup menu).
    void BeginInterruption();

private:
    bool StoresShapes() const;
    TQMVRealPoint StoredVertex(const TQMVRealPoint& p) const;
    void CollectPoint(std::size_t slot, const TQMVRealPoint& P, TTakeoffCommand next);
    void BeginShape(TTakeoffCommand first);
    bool DrawCircle(const TQMVRealPoint& centre, double radius);
    bool CircleThrough(const TQMVRealPoint& P);
    void StoreRectangle(const TQMVRealPoint& P);
    bool StoreArc(const TQMVRealPoint& P);
    void FinishShape(const TQMVRealPoint& P, bool arc);
    void MoveToShapePoint(std::size_t slot);
    void DeleteLastPointHook();
    void EndInterruption();

    ITakeoffHost& fHost;
    TTakeoffCommand fTakeoffCommand = tc_Normal;
    std::array<TQMVRealPoint, 3> fPointArray{};
    bool fNewObject = true;
    bool fSavedNewObject = true;
    bool fWasFirst = false;
    bool fWasDigitizing = false;
};
