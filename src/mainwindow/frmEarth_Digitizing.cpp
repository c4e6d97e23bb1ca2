// Starting and stopping digitizing: what the window locks while points are
// being taken, and what it offers again afterwards.

#include "frmEarth_Base.h"

#include "ActionList.h"
#include "MRUList.h"
#include "MainMenus.h"
#include "TakeoffCommands.h"
#include "TakeoffPage.h"

#include "dialogframework/QMV_RadioGroup.h"

#include <QComboBox>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Positions in the take-off kind box.
constexpr int kLengthKind = 9;
constexpr int kReviewKind = 10;

} // namespace

void TfrmEarthBase::StartDigitizing()
{
    dmDirt->SaveChanges();
    fCommands->CancelCommand();
    fTakeoffCommand = tc_Normal;
    SetObjectButtons(false);
    SetDigitizingMenus(true);
    if (fTakeoffMode != tm_ScaleRegister)
        KindToTakeoffMode();
    fNewObject = true;
    fCommands->setNewObject(true);
    fMenus.actDeleteLastPoint->setEnabled(fAlTakeoff->bound(fMenus.actDeleteLastPoint));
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
}

// Delete Object on every kind's panel; Change All Styles with it, while the
// plan shows the take-off alone.
void TfrmEarthBase::SetObjectButtons(bool deleteEnabled)
{
    QStackedWidget* pages = fTakeoff->propertyPages();
    for (QToolButton* b : pages->findChildren<QToolButton*>(QStringLiteral("btnDeleteObject")))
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
    offer(fMenus.actProjBalance, !on && fGridCalculated && !dmDirt->HaveBorings() && fBalance != 0);
    offer(fMenus.actProjUndoBalance, !on && dmDirt->BalanceAdjustmentCount() > 0);
}
