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

#include <QAction>

void TfrmEarthBase::InvalidateCalculation()
{
    fGridCalculated = false;
    fView2Index = -1;
    fMenus.actProjCalculate->setEnabled(fAlProject->bound(fMenus.actProjCalculate));
    fMenus.actProjBalance->setEnabled(false);
    fMenus.actProjUndoBalance->setEnabled(fAlProject->bound(fMenus.actProjUndoBalance) &&
                                          dmDirt->BalanceAdjustmentCount() > 0);
}

void TfrmEarthBase::rgSlopeBoundariesChange()
{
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

void TfrmEarthBase::Load3DMatrix() {}
