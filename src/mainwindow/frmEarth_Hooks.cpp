// The frame's own implementations of the hooks whose behaviour belongs to
// the later page and command units. Each does the least the frame needs
// until its unit fills it in.

#include "frmEarth_Base.h"

void TfrmEarthBase::DrawReviewView() {}
bool TfrmEarthBase::UndoCommandStep() { return false; }

void TfrmEarthBase::DeleteLastPoint() {}
void TfrmEarthBase::ToggleSelectMode() {}
void TfrmEarthBase::SetDigitizingMenus(bool) {}
void TfrmEarthBase::StartDigitizing() {}
void TfrmEarthBase::StopDigitizing() {}
void TfrmEarthBase::SetSelectMode(bool) {}

#define GV_PAINTER(name)                                                                                          \
    void TfrmEarthBase::name(std::int32_t, std::int32_t, TColor, std::int32_t, std::int32_t, TZRPointStyle,     \
                             std::int32_t, pElevationArray, bool, pXYRealArray, std::int32_t, bool, void*)      \
    {                                                                                                             \
    }
GV_PAINTER(DrawArea)
GV_PAINTER(DrawBoring)
GV_PAINTER(DrawContour)
GV_PAINTER(DrawDesignLine)
GV_PAINTER(DrawLength)
GV_PAINTER(DrawPoint)
GV_PAINTER(DrawRegion)
GV_PAINTER(DrawTrench)
#undef GV_PAINTER

void TfrmEarthBase::EditBoring() {}
void TfrmEarthBase::UpdateTaskAvailability() {}
