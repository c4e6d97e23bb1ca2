/*
 * Forwards the puck, keypad and mouse input of each take-off activity to the digitizing window,
 * which does the work. The tools keep no state beyond the reference to that window, so it must
 * outlive them.
 */
#include "digitizing/TakeoffTools.h"

#include "digitizing/frmEarth_Main.h"
#include "digitizing/qmvbutton.h"
#include "drawing/QMVPanZoom.h"

void TDigitizeTool::Puck(const TPuckInput& in)
{
    // A button held still repeats nothing.
    if (in.Moved || in.LastAction != in.Action)
        w.DoDigitizerCommand(in.Action, in.X, in.Y);
}

void TDigitizeTool::Stop() { w.StopTakeoff(); }

void TSelectTool::Activate(TTakeoffMode) { w.SelectModeBegins(); }

void TSelectTool::Deactivate(TTakeoffMode to) { w.SelectModeEnds(to); }

void TSelectTool::Puck(const TPuckInput& in) { w.SelectWithPuck(in.Action, in.X, in.Y); }

void TSelectTool::Click(const TQMVRealPoint& P) { w.PickAt(P, false); }

void TSelectTool::Hover(const TQMVRealPoint& P) { w.SelectHover(P); }

void TSelectTool::Leave() { w.PlanView()->SetShowCursor(false); }

void TElevationEntryTool::Activate(TTakeoffMode from) { w.ElevationEntryBegins(from); }

void TElevationEntryTool::Puck(const TPuckInput& in) { w.DoSetElevationKey(in.Action, in.ButtonNo); }

void TElevationEntryTool::Keypad(std::int32_t keyCode) { w.ElevationKeypad(keyCode); }

void TElevationEntryTool::Stop()
{
    // The object the elevation was typed for is closed in its own mode.
    w.EndSetElevation();
    w.StopTakeoff();
}
