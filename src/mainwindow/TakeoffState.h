#pragma once

// The take-off state: the mode the plan is in and the object in progress,
// kept in one place that every route goes through: the mouse on the plan,
// the puck, the command template, the menus and their keys.
//
// The modes fall into five activities. Each activity but the idle one has
// a small tool that takes the input while it is active; a route hands its
// input to Tool() and never asks which mode runs. Changing the mode through
// SetMode deactivates the tool of the old activity and activates the new
// one, so that what a mode sets up (the select cross-hair, the typing of an
// elevation) is always undone when it ends, whichever route ends it.

#include "mainwindow/TakeoffCommands.h"

#include <array>
#include <cstdint>
#include <functional>

enum class TTakeoffActivity {
    Idle,           // nothing is taken: tm_None and the dialogs' own modes
    Takeoff,        // points go into objects of the current kind
    Select,         // a pick selects the object under it (tm_Edit)
    ElevationEntry, // the puck or the template types the elevation (tm_SetElev)
    Review          // the plan shows what the review panel ticks (tm_Review)
};

TTakeoffActivity ActivityOf(TTakeoffMode mode);

// One puck button event as the tablet component reports it.
struct TPuckInput {
    std::int32_t Action = 0;     // the button map's action (daPoint ...)
    std::int32_t LastAction = 0; // the action of the packet before
    std::int32_t ButtonNo = 0;   // the lowest button pressed
    std::int32_t X = 0;          // tablet position
    std::int32_t Y = 0;
    bool Moved = false; // the puck moved past the tablet's threshold
};

// What one activity does with the input.
class TTakeoffTool {
public:
    virtual ~TTakeoffTool() = default;
    // The activity begins (from the mode before) or ends (to the mode after).
    virtual void Activate(TTakeoffMode from);
    virtual void Deactivate(TTakeoffMode to);
    // A puck button pressed, released or held while moving.
    virtual void Puck(const TPuckInput& input);
    // The mouse's left button released over the plan at drawing point P.
    virtual void Click(const TQMVRealPoint& P);
    // The mouse moved over the plan to drawing point P, or left it.
    virtual void Hover(const TQMVRealPoint& P);
    virtual void Leave();
    // A key of the command template's keypad.
    virtual void Keypad(std::int32_t keyCode);
    // What stopping means in this activity.
    virtual void Stop();
};

class TTakeoffState {
public:
    explicit TTakeoffState(ITakeoffHost& host) : fCommands(host) {}
    TTakeoffState(const TTakeoffState&) = delete;
    TTakeoffState& operator=(const TTakeoffState&) = delete;

    TTakeoffMode Mode() const { return fMode; }
    // Every change of mode comes here; the tools follow the activity.
    void SetMode(TTakeoffMode mode);
    TTakeoffActivity Activity() const { return ActivityOf(fMode); }
    // The mode to return to after elevation entry or an interruption.
    TTakeoffMode OldMode() const { return fOldMode; }
    void SetOldMode(TTakeoffMode mode) { fOldMode = mode; }
    // Points are being taken, or the elevation for them typed: the Start
    // Digitizing button is down.
    bool Digitizing() const;
    bool Selecting() const { return Activity() == TTakeoffActivity::Select; }

    // The object in progress: its shape step, its new-object flag and its
    // last points, and the interruption that closed the tablet.
    TTakeoffCommands& Commands() { return fCommands; }
    const TTakeoffCommands& Commands() const { return fCommands; }

    // The digitizing window gives each activity its tool.
    void SetTool(TTakeoffActivity activity, TTakeoffTool* tool);
    // The tool of the current activity (one that does nothing when none is set).
    TTakeoffTool& Tool();

    // Runs after every change of mode (the window's buttons follow it).
    std::function<void()> OnModeChange;

private:
    TTakeoffTool& ToolOf(TTakeoffActivity activity);

    TTakeoffMode fMode = tm_None;
    TTakeoffMode fOldMode = tm_None;
    TTakeoffCommands fCommands;
    std::array<TTakeoffTool*, 5> fTools{};
    TTakeoffTool fNoTool;
};
