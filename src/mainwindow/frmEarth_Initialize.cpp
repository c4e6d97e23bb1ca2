// A fresh, empty project in every control of the window: the state after
// New, before Open and after an open that failed.

#include "frmEarth_Base.h"

#include "CalculationsPage.h"
#include "GridDataPage.h"
#include "MainMenus.h"
#include "MRUList.h"
#include "OverviewPage.h"
#include "PageControls.h"
#include "TakeoffPage.h"
#include "View3DPage.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "dialogs/def_values_dirt.h"
#include "drawing/qmv_plot3d.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <utility>

void TfrmEarthBase::InitializeControls()
{
    fGridMessageDisplayed = false;
    SetFileNameText({});
    fRgTask->SetItemIndex(tpOverview);
    ShowTaskPage();
    for (int page = tpTakeoff; page < tpCount; ++page)
        fRgTask->setButtonEnabled(page, false);
    if (fMRUFileList && !dmDirt->FileName().empty())
        fMRUFileList->InsertItem(0, QString::fromStdString(dmDirt->FileName()));
    dmDirt->SetFileName({});
    fLock.release();
    dmDirt->Initialize();
    // The captions and grid sizes of the fresh project's units, not the last project's.
    ShowScale();

    for (int i = 1; i <= TOverviewPage::FieldCount; ++i)
        fOverview->clearField(i);
    fOverview->setScaleValues({}, {}, {}, false);
    SetPositioned(false);
    fOverview->pnlMetricUnits()->hide();
    setQuietly(fOverview->rgMetricUnits(), 1);
    ShowSkewShrink();

    // The box shows the first kind; it is applied when the user picks a kind.
    {
        QComboBox* box = fTakeoff->cmbTakeoff();
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(0);
    }
    // The bar and the properties panel show what the box shows.
    ShowKindPanels(0);
    setQuietly(fTakeoff->rgProposed(), 0);
    setQuietly(fTakeoff->rgIncludeExclude(), 0);
    setQuietly(fTakeoff->rgView(), 1);
    fView2Index = -1;
    fElevation = 0.0;
    fElevationStep = 0.0;
    fCommands->setNewObject(true);
    fSelectedType = -1;
    fBitMapAllocated = false;
    fDefaultValues->Restore();
    // A fresh project starts from the default soil factors, not the last project's.
    if (fControlsWaitForRead)
        fDefaultFactorDue.set();
    else
        ShowDefaultSoilFactors();
    // A tablet that is not open (or not there) has nothing to close.
    if (GetTabletOpen())
        CloseTabletHook();
    fElevationEditsDue = fControlsWaitForRead;
    ShowElevationRange();
    fMenus.mnuTakeoff->menuAction()->setEnabled(false);
    ShowPanelsFromTheirStart();

    fCalculations->setSlopeBoundaries(false);
    fSizing->setSelectedButton(-1);
    fGridSizeTyped = false;
    ShowGridChoice();
    setQuietly(fCalculations->rgResolution(), 0);
    dmDirt->setGridSize(0);
    fGridCalculated = false;
    InvalidateCalculation();
    // Nothing of the last project's results is left to show or balance.
    fTotals = TEarthworkTotals{};
    fHaveTotals = false;
    fBalance = 0.0;
    ClearTotalsList();

    setQuietly(fGridData->rgShowOB(), -1);
    setQuietly(fGridData->rgBeforeAfter(), 0);
    setQuietly(fGridData->rgStake_CutFill(), 0);
    setQuietly(fGridData->rgRowCol(), 0);
    ShowGridDataView();

    {
        const bool was = std::exchange(fBtnBusy, true);
        f3DView->setDataChoice(T3DData::Existing);
        setQuietly(f3DView->rg3DView(), 0);
        f3DView->sb3DMesh()->setChecked(true);
        f3DView->Plot3DView()->setMeshVisible(true);
        f3DView->sb3DDisplayOB()->setChecked(false);
        f3DView->Plot3DView()->setGridSize(1, 1);
        fBtnBusy = was;
    }
    fOverview->setBoringLogs(false);
    ReapplyDecimals();
    dmDirt->ResetChanged();
}

void TfrmEarthBase::ShowPanelsFromTheirStart()
{
    // The panels are made with the window; a list opened later scrolls to
    // its current item as it opens.
    if (fPanelViews.tabs.empty() && fPanelViews.scrolled.empty()) {
        for (QTabWidget* pages : fTakeoff->propertyPages()->findChildren<QTabWidget*>())
            fPanelViews.tabs.emplace_back(pages);
        for (QAbstractScrollArea* area : fTakeoff->propertyPages()->findChildren<QAbstractScrollArea*>())
            fPanelViews.scrolled.emplace_back(area);
    }
    for (QTabWidget* pages : fPanelViews.tabs)
        if (pages)
            pages->setCurrentIndex(0);
    for (QAbstractScrollArea* area : fPanelViews.scrolled)
        if (area)
            area->verticalScrollBar()->setValue(0);
}
