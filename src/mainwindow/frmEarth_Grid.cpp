// The Calculations page's grid size and resolution and the Align Grid
// command. The sizes, the extents and the grid's layout are the core's
// (TCalcGridSizing); this unit shows its choice and takes the user's.

#include "frmEarth_Base.h"

#include "CalculationsPage.h"
#include "DocumentNotifier.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "dialogs/dlgGridAlign.h"
#include "platform/ui/GuardedCall.h"
#include "platform/ui/HelpWindow.h"

#include <QLineEdit>

// Moves the grid size and resolution between the Calculations page and fSizing, which holds the
// choice. A press or an edit goes into fSizing first and the calculation is invalidated; after a
// press ShowGridChoice copies fSizing's state back to the controls. Text typed as another size is
// just noted while it is being edited, and ComputeGridSize checks and applies it when the field is
// left or when TakeTypedGridSize asks for it. AlignGrid turns the dialog's answers into one
// TGridAlignment and lets fSizing move the grid.
void TfrmEarthBase::ConnectGrid()
{
    TCalculationsPage* page = fCalculations;
    page->rgGridSize()->OnChange = [this](QObject*) {
        gv::guardedCall([this] {
            fSizing->setSelectedButton(fCalculations->rgGridSize()->ItemIndex());
            GridSizeChanged(true);
        });
    };
    page->rgResolution()->OnChange = [this](QObject*) {
        gv::guardedCall([this] {
            // The button's position is stored as it is, so putting the resolution buttons in
            // another order would change what CalcRes means.
            dmDirt->HeaderInfo()->CalcRes = fCalculations->rgResolution()->ItemIndex();
            GridSizeChanged(true);
        });
    };
    connect(page, &TCalculationsPage::gridOtherEdited, this, [this] {
        gv::guardedCall([this] {
            fSizing->setOtherText(fCalculations->edtGridOther()->text().toStdString());
            // Stays set until ComputeGridSize runs, so a command started while the field still has
            // the focus can have the text taken through TakeTypedGridSize. The size is not checked
            // here: "2" on the way to "25" would be judged too early.
            fGridSizeTyped = true;
            InvalidateCalculation();
            dmDirt->setChanged(false, true);
        });
    });
    connect(page, &TCalculationsPage::gridOtherExit, this, [this] { gv::guardedCall([this] { ComputeGridSize(); }); });
    fSizing->OnExtentsFound = [this] { ProjectExtentsFound(); };
    fSizing->OnGridSetUp = [this] { CalculationGridSetUp(); };
    connect(fNotifier, &TDocumentNotifier::calcGridSize, this,
            [this] { gv::guardedCall([this] { dmDirtCalcGridSize(dmDirt.get()); }); });
    SetUnitLabels(3, 1);
}

void TfrmEarthBase::ShowGridChoice()
{
    TQMVRadioGroup* group = fCalculations->rgGridSize();
    if (group->ItemIndex() != fSizing->SelectedButton()) {
        // The handler is taken off while the index is set: run from here it would call
        // GridSizeChanged, which marks a change and comes back to this method.
        const auto change = std::exchange(group->OnChange, nullptr);
        group->SetItemIndex(fSizing->SelectedButton());
        group->OnChange = change;
    }
    QLineEdit* other = fCalculations->edtGridOther();
    // Written only when it differs, because setText moves the cursor to the end and drops the undo
    // history of a field the user may be typing in.
    if (other->text().toStdString() != fSizing->OtherText())
        other->setText(QString::fromStdString(fSizing->OtherText()));
    other->setVisible(fSizing->OtherVisible());
}

void TfrmEarthBase::SelectGridSizeButton(std::int32_t size)
{
    fSizing->SelectGridSizeButton(size);
    ShowGridChoice();
}

// False means the typed size was refused and a size that works has already been put in its place.
// The text is judged only while the field for another size is visible.
bool TfrmEarthBase::ComputeGridSize()
{
    // Cleared before the check, so a refused text is not refused a second time by the next
    // TakeTypedGridSize.
    fGridSizeTyped = false;
    const std::string typed = fCalculations->edtGridOther()->text().toStdString();
    if (fSizing->OtherVisible() && !fSizing->OtherSize(typed)) {
        // A size that lays out no squares is refused, not replaced unseen:
        // the choice shows the size in force again.
        gv::showMessage(dmDirt->UI(), gv::MsgIcon::Warning, "Grid Size", fSizing->OtherSizeRefusal(typed));
        // With 25 in force the choice goes back to 25; a fresh project has grid size 0 and gets
        // 100.
        fSizing->SelectGridSizeButton(dmDirt->GridSize() > 0 ? dmDirt->GridSize() : 100);
        fSizing->ComputeGridSize();
        ShowGridChoice();
        return false;
    }
    fSizing->setOtherText(typed);
    fSizing->ComputeGridSize();
    ShowGridChoice();
    return true;
}

void TfrmEarthBase::GridSizeChanged(bool dataChanged)
{
    // The field's text is taken over first, or ShowGridChoice below would write fSizing's older
    // text over it.
    fSizing->setOtherText(fCalculations->edtGridOther()->text().toStdString());
    InvalidateCalculation();
    const bool canCalculate = fSizing->GridSizeChanged(dataChanged);
    fMenus.actProjCalculate->setEnabled(canCalculate && fAlProject->bound(fMenus.actProjCalculate));
    ShowGridChoice();
}

bool TfrmEarthBase::TakeTypedGridSize()
{
    // With nothing typed since the last ComputeGridSize this is true at once and computes nothing.
    return !fGridSizeTyped || ComputeGridSize();
}

bool TfrmEarthBase::FindProjectExtents() { return fSizing->FindProjectExtents(); }

void TfrmEarthBase::sbZoomProjClick()
{
    // -1 stands for no button chosen, as InitializeControls leaves it.
    if (fSizing->SelectedButton() < 0)
        FindProjectExtents();
    const TQMVRealPoint& view = dmDirt->HeaderInfo()->ProjectView;
    if (view.X == 0 || view.Y == 0)
        FindProjectExtents();
}

// The frame has no plan of its own to show them on.
void TfrmEarthBase::ProjectExtentsFound() {}

// The frame has no plan of its own to show it on.
void TfrmEarthBase::CalculationGridSetUp() {}

void TfrmEarthBase::SetAutoGridSize()
{
    // A project being opened keeps its own grid, or none: picking one would
    // move its squares before the user asked for anything.
    if (fApplyingHeader)
        return;
    // The controls are refreshed only when fSizing reports that it picked a size.
    if (fSizing->SetAutoGridSize(StartDigitizingVisible()))
        ShowGridChoice();
}

void TfrmEarthBase::dmDirtCalcGridSize(void*)
{
    fSizing->CalcGridSize(StartDigitizingVisible());
    ShowGridChoice();
}

void TfrmEarthBase::AlignGrid(TQMVDrawEngine*)
{
    if (!fSizing->CanAlignGrid())
        return;
    TDlg_GridAlign dlg(this);
    dlg.SetINIFile(IniFile());
    dlg.SetINISection(QStringLiteral("Align Grid"));
    dlg.setHelpContext(650);
    dlg.setHelpFile(gv::helpIndexFile());
    dlg.fSelectedType = fSelectedType;
    dlg.fSelectedPointReal = fSelected;
    dlg.fUseRealPoint = true;
    dlg.Prepare();
    if (dlg.exec() != QDialog::Accepted)
        return;
    TGridAlignment answer;
    // Reset wins over the point, and the boundary is what remains when neither is chosen.
    answer.Kind = dlg.AlignReset() ? TGridAlignment::Reset
                  : dlg.AlignSelected() ? TGridAlignment::ToPoint
                                        : TGridAlignment::ToBoundary;
    // The dialog's positions 0 to 3 are cast straight to TSide, so both must keep the same order;
    // -1 or 4 becomes NoChange.
    const auto side = [](int v) {
        return v >= 0 && v <= 3 ? TGridAlignment::TSide(v) : TGridAlignment::NoChange;
    };
    answer.Horizontal = side(dlg.AlignHorizontal());
    answer.Vertical = side(dlg.AlignVertical());
    answer.HalfGrid = dlg.OffsetHalfGrid();
    fSizing->AlignGrid(answer, fSelected, PlanInvertsY());
    InvalidatePlan();
    // The squares now lie elsewhere, so results worked out on the old layout no longer hold.
    InvalidateCalculation();
}
