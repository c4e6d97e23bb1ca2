/*
 * Sorts the take-off modes into activities and passes input to the tool registered for the current
 * one. The activity is not stored but worked out from the mode on each call, so the mode alone
 * decides which tool Tool() returns. SetMode is where one tool hands over to the next.
 */
#include "mainwindow/TakeoffState.h"

TTakeoffActivity ActivityOf(TTakeoffMode mode)
{
    switch (mode) {
    case tm_ContourLine:
    case tm_PointElev:
    case tm_AreaElev:
    case tm_Region:
    case tm_Trench:
    case tm_CopyArea:
    case tm_DesignLine:
    case tm_BoringLog:
    case tm_Length: return TTakeoffActivity::Takeoff;
    case tm_Edit: return TTakeoffActivity::Select;
    case tm_SetElev: return TTakeoffActivity::ElevationEntry;
    case tm_Review: return TTakeoffActivity::Review;
    default: return TTakeoffActivity::Idle;
    }
}

// An activity takes only the input it has a use for; the rest passes by.
void TTakeoffTool::Activate(TTakeoffMode) {}
// See Activate.
void TTakeoffTool::Deactivate(TTakeoffMode) {}
// See Activate.
void TTakeoffTool::Puck(const TPuckInput&) {}
// See Activate.
void TTakeoffTool::Click(const TQMVRealPoint&) {}
// See Activate.
void TTakeoffTool::Hover(const TQMVRealPoint&) {}
// See Activate.
void TTakeoffTool::Leave() {}
// See Activate.
void TTakeoffTool::Keypad(std::int32_t) {}
// See Activate.
void TTakeoffTool::Stop() {}

void TTakeoffState::SetMode(TTakeoffMode mode)
{
    const TTakeoffMode old = fMode;
    const TTakeoffActivity from = ActivityOf(old);
    const TTakeoffActivity to = ActivityOf(mode);
    // Activities are compared, not modes: going from tm_Region to tm_Trench stays within Takeoff,
    // so no tool is told and only OnModeChange runs. When the activity differs, Deactivate still
    // sees the old Mode() and Activate the new one.
    if (from != to)
        ToolOf(from).Deactivate(mode);
    fMode = mode;
    if (from != to)
        ToolOf(to).Activate(old);
    if (OnModeChange)
        OnModeChange();
}

bool TTakeoffState::Digitizing() const
{
    const TTakeoffActivity a = Activity();
    return a == TTakeoffActivity::Takeoff || a == TTakeoffActivity::ElevationEntry;
}

void TTakeoffState::SetTool(TTakeoffActivity activity, TTakeoffTool* tool)
{
    fTools[static_cast<std::size_t>(activity)] = tool;
}

TTakeoffTool& TTakeoffState::ToolOf(TTakeoffActivity activity)
{
    // An activity without a tool gets fNoTool, whose empty methods drop the input, so callers need
    // no null check.
    TTakeoffTool* tool = fTools[static_cast<std::size_t>(activity)];
    return tool ? *tool : fNoTool;
}

TTakeoffTool& TTakeoffState::Tool() { return ToolOf(Activity()); }
