// Page options that change how the project is calculated or shown: the
// stale-calculation mark, the boundary slope, the grid index order, the
// out-of-bounds display, the cross-section cell, the 3-D matrix and the
// soil sections' refresh.

#include "frmEarth_Base.h"

#include "CalculationsPage.h"
#include "GridDataPage.h"
#include "SoilAnalysisPage.h"
#include "View3DPage.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "drawing/qmv_plot3d_options.h"
#include "geometry/QMVViewArray.h"
#include "platform/ui/UiServices.h"

#include <QAction>

// Turns changes of options on the task pages into document state, and marks the last calculation
// stale when an input to it changes. InvalidateCalculation is the shared step: it clears
// fGridCalculated, which painting and the grid data view test, and leaves Undo Balance enabled
// only while balance adjustments exist. The other handlers copy a page's choice into the document
// or refresh one view.
void TfrmEarthBase::InvalidateCalculation()
{
    fGridCalculated = false;
    fView2Index = -1;
    fCalculations->setTotalsCurrent(false);
    fMenus.actProjCalculate->setEnabled(fAlProject->bound(fMenus.actProjCalculate));
    ShowBalanceState(false);
    fMenus.actProjUndoBalance->setEnabled(fAlProject->bound(fMenus.actProjUndoBalance) &&
                                          dmDirt->BalanceAdjustmentCount() > 0);
}

void TfrmEarthBase::rgSlopeBoundariesChange()
{
    // The page is the source here and the header is overwritten, so a loader must fill the page's
    // match texts and slope choice before calling this, as ApplyProjectHeader does. Otherwise the
    // previous texts would replace the project's own.
    const bool sloped = fCalculations->slopeBoundaries();
    fCalculations->showSlopeControls(sloped);
    THeaderInfo& header = *dmDirt->HeaderInfo();
    header.Match_at_Boundary = sloped;
    header.Match_Run = fCalculations->matchRun().toStdString();
    header.Match_Rise = fCalculations->matchRise().toStdString();
    header.Match_Pitch = fCalculations->matchPitch().toStdString();
    InvalidateCalculation();
    dmDirt->setChanged(true, true);
}

void TfrmEarthBase::rgRowColChange() { dmDirt->SetGridIndex(fGridData->gridIndex()); }

void TfrmEarthBase::rgShowOBChange()
{
    dmDirt->setGridShowOB(fGridData->showOB());
    dmDirt->setChanged(false, true);
}

void TfrmEarthBase::seXSectionRowChange() { UpdateCrossSection(); }

void TfrmEarthBase::dmDirtAfterBoringScroll(void*)
{
    if (CurrentPage() == tpSoilAnalysis)
        fSoilAnalysis->repaintSections();
}

void TfrmEarthBase::ApplyPlot3DColors()
{
    ::ApplyPlot3DColors(*f3DView->Plot3DView(), *f3DView->GradFill1(), *f3DView->GradFill2());
}

void TfrmEarthBase::Load3DMatrix()
{
    // With no calculated grid the plot is left holding whatever matrix it had.
    if (const TQMVCalcArray* grid = dmDirt->CalcArray())
        Load3DMatrixFrom(*grid);
}

void TfrmEarthBase::Load3DMatrixFrom(const TQMVBaseGridArray& grid)
{
    ::Load3DMatrix(*f3DView->Plot3DView(), grid, f3DView->dataChoice(), gv::userInterface());
}
