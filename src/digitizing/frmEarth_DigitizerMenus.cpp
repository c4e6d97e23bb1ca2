// The digitizer commands of the menus and the Overview page: Pos. Drawing,
// Align Dwg., the scale dialog's Digitize, Digitizer Buttons and Digitizer Info.

#include "frmEarth_Main.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "digitizing/DrawingPlacement.h"
#include "digitizing/DrawingRegistration.h"
#include "digitizing/qmvbutton.h"
#include "digitizing/qmvdiginf.h"
#include "dialogs/qmvscale_base.h"
#include "document/dm_Dirt.h"
#include "drawing/QMVPanZoom.h"
#include "mainwindow/MainMenus.h"
#include "dialogframework/QMV_NegativeEdit.h"
#include "mainwindow/OverviewPage.h"
#include "platform/ui/GuardedCall.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>

void TfrmEarthMain::BindDigitizerMenus()
{
    TMainMenus& m = Menus();
    alProject().bind(m.actProjPosDwg, [this] { RunGuarded([&] { actProjPosDwgExecute(); }); });
    alProject().bind(m.actProjAlign, [this] { RunGuarded([&] { actProjAlignExecute(); }); });
    m.commands->bind(m.mnuOptDigitizerButtons, [this] { RunGuarded([&] { mnuOptDigitizerButtonsClick(); }); });
    m.commands->bind(m.mnuHelpDigitizerInfo, [this] { RunGuarded([&] { mnuHelpDigitizerInfoClick(); }); });
    // Re-checked on every opening, whatever enabled or disabled them meanwhile.
    connect(m.mnuOptions, &QMenu::aboutToShow, this, [this] { UpdateDeviceMenus(); });
    UpdateDeviceMenus();
    OverviewPage()->rgDrawings()->OnChange = [this](QObject*) {
        gv::guardedCall([&] {
            dmDirt->HeaderInfo_GV()->MultipleDrawings = OverviewPage()->rgDrawings()->ItemIndex() == 1;
            SetPositioned(OverviewPage()->positioned());
            UpdateTaskAvailability();
        });
    };
    SetPositioned(OverviewPage()->positioned());
    ShowSkewShrink();
}

// Align Dwg. is for one of several sheets, once the first is positioned.
void TfrmEarthMain::UpdateAlignAction()
{
    const bool positioned = OverviewPage()->positioned();
    const bool multiple = OverviewPage()->rgDrawings()->ItemIndex() == 1;
    Menus().actProjAlign->setEnabled(positioned && multiple && alProject().bound(Menus().actProjAlign));
    OverviewPage()->lblAligned()->setVisible(Menus().actProjAlign->isEnabled());
}

void TfrmEarthMain::SetPositioned(bool positioned)
{
    TfrmEarthBase::SetPositioned(positioned);
    UpdateAlignAction();
    if (sbZoomMax)
        sbZoomMax->setEnabled(positioned);
}

void TfrmEarthMain::ShowSkewShrink()
{
    TfrmEarthBase::ShowSkewShrink();
    OverviewPage()->setDrawingsEnabled(OverviewPage()->positioned());
}

void TfrmEarthMain::ResetAlignment()
{
    OverviewPage()->setAligned(false);
    gv::tablet::ResetAlignment(*dmDirt->HeaderInfo_GV());
}

// The sheet on the tablet is taken off once it is scaled and positioned,
// and one of several sheets once it is aligned in this session.
bool TfrmEarthMain::StartDigitizingVisible() const
{
    const THeaderInfo& h = *dmDirt->HeaderInfo();
    if (!(h.Factor > 0) || !gv::tablet::IsPositioned(h))
        return false;
    return !dmDirt->HeaderInfo_GV()->MultipleDrawings || OverviewPage()->aligned();
}

void TfrmEarthMain::UpdateTaskAvailability()
{
    SetAutoGridSize(); // only for a drawing ready and no size chosen
    TfrmEarthBase::UpdateTaskAvailability();
}

TPuckDialogSettings TfrmEarthMain::PuckDialogSettings()
{
    TPuckDialogSettings s;
    s.parent = this;
    s.font = font();
    s.iniFile = IniFile();
    s.tablet = TabletInterface;
    s.buttons = ButtonHandler;
    return s;
}

void TfrmEarthMain::AfterPlacement(TDrawingPlacement& placement)
{
    THeaderInfo& h = *dmDirt->HeaderInfo();
    SetPositioned(gv::tablet::IsPositioned(h));
    if (placement.FirstPositioned()) {
        pzPlan->SetDrawingOrigin(h.DrawingOrigin);
        pzPlan->SetDrawingExtent(h.DrawingExtent);
        // The drawing is now measured on this tablet, whichever tablet (or
        // none) was there when the scale was set.
        TabletInterface->SetUnits(h.Units);
        h.TabletFactor = TabletInterface->GetTabletFactor();
        // The drawing's size is fixed now: the plan's space follows it.
        AllocatePlanBitmap();
    }
    ShowSkewShrink();
    UpdateTaskAvailability();
    dmDirt->setChanged(false, true);
}

void TfrmEarthMain::RunPlacement(bool (TDrawingPlacement::*command)(const TPuckDialogSettings&))
{
    TDrawingPlacement placement(*dmDirt->HeaderInfo(), *dmDirt->HeaderInfo_GV());
    if (RunPuckDialog)
        placement.RunDialog = RunPuckDialog;
    if (!(placement.*command)(PuckDialogSettings()))
        return;
    // A sheet positioned anew is aligned again from its new place; an
    // aligned one is ready for take-off before the displays follow.
    if (command == &TDrawingPlacement::AlignDrawing)
        OverviewPage()->setAligned(true);
    else if (command == &TDrawingPlacement::PositionDrawing)
        ResetAlignment();
    AfterPlacement(placement);
}

int TfrmEarthMain::DigitizeScale(TdlgScale_base& dialog)
{
    if (!TabletReadyFor(tr("Digitizing the scale")))
        return mrCancel;
    TDrawingPlacement placement(*dmDirt->HeaderInfo(), *dmDirt->HeaderInfo_GV());
    if (RunPuckDialog)
        placement.RunDialog = RunPuckDialog;
    int units = dialog.Units();
    QString scale;
    double factor = 0.0;
    const int result = placement.DigitizeScale(PuckDialogSettings(), units, scale, factor);
    if (result == mrOk) {
        dialog.SetUnits(units);
        dialog.SetScale(scale);
        dialog.SetFactor(factor);
    }
    return result;
}

void TfrmEarthMain::actProjPosDwgExecute()
{
    if (TabletReadyFor(tr("Positioning the drawing")))
        RunPlacement(&TDrawingPlacement::PositionDrawing);
}

void TfrmEarthMain::actProjAlignExecute()
{
    if (TabletReadyFor(tr("Aligning the drawing")))
        RunPlacement(&TDrawingPlacement::AlignDrawing);
}

// Without a tablet there are no buttons to set up and no template to locate.
void TfrmEarthMain::UpdateDeviceMenus()
{
    TMainMenus& m = Menus();
    const bool driver = fLibHandle != nullptr;
    m.mnuOptDigitizerButtons->setEnabled(driver);
    m.mnuOptCommandTemplate->setEnabled(driver);
    m.mnuOptCommandTemplate->menuAction()->setEnabled(driver);
}

void TfrmEarthMain::mnuOptDigitizerButtonsClick()
{
    if (!fLibHandle)
        return;
    ButtonHandler->setFont(font());
    if (ButtonHandler->SetupButtons() == mrOk)
        ButtonHandler->LoadButtonInfo();
}

void TfrmEarthMain::mnuHelpDigitizerInfoClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    TDigInfoDlg dlg(this);
    dlg.setFont(font());
    dlg.SetINIFile(IniFile());
    dlg.SetUseRegistry(false);
    dlg.SetTabletInterface(TabletInterface);
    dlg.Execute();
}
