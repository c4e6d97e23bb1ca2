#pragma once

// The digitizing window's tool for each take-off activity: what the puck,
// the template's keypad and the mouse on the plan do while it is active,
// and what beginning and ending the activity sets up and undoes.

#include "mainwindow/TakeoffState.h"

class TfrmEarthMain;

// Points go into objects of the current kind.
class TDigitizeTool final : public TTakeoffTool {
public:
    explicit TDigitizeTool(TfrmEarthMain& window) : w(window) {}
    void Puck(const TPuckInput& input) override;
    void Stop() override;

private:
    TfrmEarthMain& w;
};

// A pick with the puck or the mouse selects the object under it.
class TSelectTool final : public TTakeoffTool {
public:
    explicit TSelectTool(TfrmEarthMain& window) : w(window) {}
    void Activate(TTakeoffMode from) override;
    void Deactivate(TTakeoffMode to) override;
    void Puck(const TPuckInput& input) override;
    void Click(const TQMVRealPoint& P) override;
    void Hover(const TQMVRealPoint& P) override;
    void Leave() override;

private:
    TfrmEarthMain& w;
};

// The puck's buttons and the template's keypad type the elevation.
class TElevationEntryTool final : public TTakeoffTool {
public:
    explicit TElevationEntryTool(TfrmEarthMain& window) : w(window) {}
    void Activate(TTakeoffMode from) override;
    void Puck(const TPuckInput& input) override;
    void Keypad(std::int32_t keyCode) override;
    void Stop() override;

private:
    TfrmEarthMain& w;
};
