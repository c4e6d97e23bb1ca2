// The frame's own implementations of the hooks whose behaviour belongs to
// the later page and command units. Each does the least the frame needs
// until its unit fills it in.

#include "frmEarth_Base.h"

#include "ActionList.h"
#include "MainMenus.h"
#include "TakeoffPage.h"

#include "dialogframework/QMV_RadioGroup.h"

#include <QComboBox>
#include <QMenu>

// The Review panel and its visits belong to the digitizing window's plan.
void TfrmEarthBase::DrawReviewView() {}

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

// Take-off, and the pages built on it, are offered once the drawing is ready.
void TfrmEarthBase::UpdateTaskAvailability()
{
    const bool takeoff = StartDigitizingVisible();
    fMenus.mnuTakeoff->menuAction()->setEnabled(takeoff);
    fTakeoff->cmbTakeoff()->setEnabled(takeoff);
    fRgTask->setButtonEnabled(tpTakeoff, takeoff);
    fRgTask->setButtonEnabled(tpCalculations, takeoff);
    UpdateResultPages();
}

// The result pages need both surfaces; the soil page needs borings as well.
void TfrmEarthBase::UpdateResultPages()
{
    const bool results =
        fRgTask->getButtonEnabled(tpTakeoff) && dmDirt->HaveElevations(false) && dmDirt->HaveElevations(true);
    for (const TTaskPage page : {tp3DView, tpCrossSections, tpGridData})
        fRgTask->setButtonEnabled(page, results);
    UpdateSoilPage();
}

void TfrmEarthBase::UpdateSoilPage()
{
    fRgTask->setButtonEnabled(tpSoilAnalysis, fRgTask->getButtonEnabled(tp3DView) && dmDirt->HaveBorings());
}
