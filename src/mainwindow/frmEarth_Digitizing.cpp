// Starting and stopping digitizing: what the window locks while points are
// being taken, and what it offers again afterwards; select mode, and the
// Start Digitizing and Select Object buttons that follow the take-off state.

#include "frmEarth_Base.h"

#include "ActionList.h"
#include "MRUList.h"
#include "MainMenus.h"
#include "TakeoffCommands.h"
#include "TakeoffPage.h"

#include "PageControls.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "platform/ui/GuardedCall.h"

#include <QComboBox>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Positions in the take-off kind box.
constexpr int kLengthKind = 9;
constexpr int kReviewKind = 10;

// Stopping while digitizing, for a window that gives no tools of its own.
class TStopTool final : public TTakeoffTool {
public:
    explicit TStopTool(TfrmEarthBase& frame) : f(frame) {}
    void Stop() override { f.StopTakeoff(); }

private:
    TfrmEarthBase& f;
};

} // namespace

void TfrmEarthBase::StartDigitizing()
{
    dmDirt->SaveChanges();
    fCommands->CancelCommand();
    SetObjectButtons(false);
    SetDigitizingMenus(true);
    if (TakeoffMode() != tm_ScaleRegister)
        KindToTakeoffMode();
    fCommands->setNewObject(true);
    UpdateTakeoffActions();
}

void TfrmEarthBase::StopDigitizing()
{
    UpdateResultPages();
    const int k = fTakeoff->cmbTakeoff()->currentIndex();
    if (k == kReviewKind) {
        SetObjectButtons(false);
    } else if (k != kLengthKind) {
        // The length kind keeps what its buttons had.
        const gv::DataSource* source = KindDataSource(k);
        const gv::Dataset* table = source ? source->dataSet() : nullptr;
        SetObjectButtons(table && table->active() && !table->isEmpty());
    }
    SetDigitizingMenus(false);
    UpdateTakeoffActions();
}

// Delete Object on every kind's panel; Change All Styles with it, while the
// plan shows the take-off alone.
void TfrmEarthBase::SetObjectButtons(bool deleteEnabled)
{
    for (QToolButton* b : fPanelButtons.remove)
        b->setEnabled(deleteEnabled);
    UpdateChangeAllStyles();
}

// While points are being digitized nothing may save, report on or reshape the project.
void TfrmEarthBase::SetDigitizingMenus(bool on)
{
    const auto offer = [this](QAction* a, bool value) {
        a->setEnabled(value && (fAlProject->bound(a) || fMenus.commands->bound(a)));
    };
    for (QMenu* menu : {fMenus.mnuReports, fMenus.mnuOptions, fMenus.mnuChecking}) {
        menu->setEnabled(!on);
        menu->menuAction()->setEnabled(!on);
    }
    for (QAction* a : {fMenus.actProjSave, fMenus.actProjSaveAs, fMenus.actProjSavePartial,
                       fMenus.mnuHelpDigitizerInfo, fMenus.mnuHelpAbout})
        offer(a, !on);
    if (fMRUFileList)
        fMRUFileList->SetSubmenuEnabled(!on);
    offer(fMenus.actProjCalculate, !on && !fGridCalculated);
    offer(fMenus.actProjBalance, !on && fGridCalculated && BalanceMoves());
    offer(fMenus.actProjUndoBalance, !on && dmDirt->BalanceAdjustmentCount() > 0);
}

void TfrmEarthBase::ConnectDigitizing()
{
    fStopTool = std::make_unique<TStopTool>(*this);
    fTakeoffState->SetTool(TTakeoffActivity::Takeoff, fStopTool.get());
    fTakeoffState->SetTool(TTakeoffActivity::ElevationEntry, fStopTool.get());
    fTakeoffState->OnModeChange = [this] { UpdateDigitizingButtons(); };
    connect(fTakeoff, &TTakeoffPage::resumeClicked, this, [this] { gv::guardedCall([this] { ResumeDigitizing(); }); });
    connect(fTakeoff, &TTakeoffPage::selectClicked, this, [this] { gv::guardedCall([this] { SetSelectMode(true); }); });
    fAlTakeoff->bind(fMenus.actDeleteLastPoint, [this] {
        if (!UndoCommandStep())
            DeleteLastPoint();
    });
    UpdateDigitizingButtons();
}

// The buttons show the take-off state; only a user's press changes it.
void TfrmEarthBase::UpdateDigitizingButtons()
{
    const int k = fTakeoff->cmbTakeoff()->currentIndex();
    const bool kind = k >= 0 && k < kReviewKind && StartDigitizingVisible();
    TQMVRadioGroup* resume = fTakeoff->sbResume();
    TQMVRadioGroup* select = fTakeoff->sbSelect();
    setQuietly(resume, fTakeoffState->Digitizing() ? 0 : -1);
    setQuietly(select, fTakeoffState->Selecting() ? 0 : -1);
    resume->setEnabled(kind && !fTakeoffState->Selecting() && TabletDriverPresent());
    select->setEnabled(kind);
}

bool TfrmEarthBase::SelectButtonDown() const { return fTakeoff->sbSelect()->ItemIndex() == 0; }

bool TfrmEarthBase::UndoCommandStep() { return fCommands->UndoCommandStep(); }

void TfrmEarthBase::DeleteLastPoint() { fCommands->DeleteLastPoint(); }

void TfrmEarthBase::ToggleSelectMode()
{
    if (!StartDigitizingVisible())
        return;
    if (TakeoffMode() == tm_AreaElev || TakeoffMode() == tm_Region)
        CloseCurrentObject();
    EndCopyArea();
    EndSetElevation();
    setQuietly(fTakeoff->sbSelect(), SelectButtonDown() ? -1 : 0);
    SetSelectMode(true);
}

void TfrmEarthBase::SetSelectMode(bool endExamine)
{
    const bool down = SelectButtonDown();
    if (down) {
        // The display stays as the user chose it: a pick finds the chosen
        // side alone (the document's hit test) also while both are shown.
        ResetZoomButtons();
        ResetZoomMode();
        if (endExamine && fMenus.mnuCheckingExamine->isChecked())
            fMenus.mnuCheckingExamine->trigger();
        fSelected = {-1, -1};
        dmDirt->ResetSelections(fTakeoff->cmbTakeoff()->currentIndex());
        SetTakeoffMode(tm_Edit);
    } else if (fTakeoffState->Selecting()) {
        SetTakeoffMode(tm_None);
    }
    SetDigitizingMenus(down || fTakeoffState->Digitizing());
    UpdateDigitizingButtons();
}

void TfrmEarthBase::StopTakeoff()
{
    EndSetElevation();
    CloseCurrentObject();
    StopDigitizing();
}
