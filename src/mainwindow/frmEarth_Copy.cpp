// The copy commands: a selected region's or area's outline as a new object
// of another kind through the Copy Region dialog, an area's outline as a
// contour or design line, and the area elevation change.

#include "frmEarth_Base.h"

#include "DocumentNotifier.h"
#include "OverviewPage.h"
#include "TakeoffPage.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "dialogs/def_values_dirt.h"
#include "dialogs/dlgCopyRegion.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/GuardedCall.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/UiServices.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

namespace {

// Offers the copy commands for the current selection and carries them out through dmDirt.
// ConnectCopy binds the actions, and UpdateCopyActions enables them from the kind, the selection
// and the grid state whenever the selection changes or the menu opens. The commands that need an
// area with elevations test it again through SelectedAreaHasElevations, which also makes the
// selected area the current record. CopyRegion borrows the shared default values for the target
// kind and must hand them back on every way out. The questions about copying trench info keep
// their answer in the header.
constexpr int kArea = 5;

} // namespace

void TfrmEarthBase::ConnectCopy()
{
    // The destination uses the numbering of the kind combo box, so 1, 2 and 5 are strip, respread
    // and area. It is captured by value because the action outlives this call.
    const auto make = [this](const char* name, const QString& caption, std::int32_t dest) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setProperty("category", QStringLiteral("Copy Region"));
        fMenus.commands->bind(a, [this, dest] { RunGuarded([this, dest] { CopyRegion(dest); }); });
        return a;
    };
    actCopyAsStrip = make("actCopyAsStrip", QStringLiteral("Copy as Topsoil Strip..."), 1);
    actCopyAsRespread = make("actCopyAsRespread", QStringLiteral("Copy as Topsoil Respread..."), 2);
    actCopyAsArea = make("actCopyAsArea", QStringLiteral("Copy as Area Elevation..."), 5);
    // Wraps a command in the wait cursor. The guard sits inside the guarded call, so the cursor is
    // restored while an exception unwinds, before it leaves the inner function.
    const auto busy = [this](void (TfrmEarthBase::*command)()) {
        return [this, command] {
            RunGuarded([this, command] {
                gv::ScopeGuard cursor([] { QApplication::restoreOverrideCursor(); });
                QApplication::setOverrideCursor(Qt::WaitCursor);
                (this->*command)();
            });
        };
    };
    actCutFill = new QAction(QStringLiteral("Cut/Fill..."), this);
    actCutFill->setObjectName(QStringLiteral("actCutFill"));
    fMenus.commands->bind(actCutFill, [this] { RunGuarded([this] { CutFillUnderArea(); }); });
    fAlTakeoff->bind(fMenus.actCopyArea, [this] { CopyAreaCommand(); });
    // The commands follow the kind and the selection, and are offered again as the menus open.
    connect(fMenus.mnuTakeoff, &QMenu::aboutToShow, this, [this] {
        gv::guardedCall([this] {
            UpdateCopyActions();
            UpdateShapeActions();
        });
    });
    connect(fNotifier, &TDocumentNotifier::selectionChanged, this,
            [this] { gv::guardedCall([this] { UpdateCopyActions(); }); });
    fMenus.commands->bind(fMenus.actCopyAreaContour, busy(&TfrmEarthBase::CopyAreaAsContour));
    fMenus.commands->bind(fMenus.actCopyAreaDesignLine, busy(&TfrmEarthBase::CopyAreaAsDesignLine));
    fMenus.commands->bind(fMenus.actChangeAreaElevation, busy(&TfrmEarthBase::ChangeAreaElevation));
}

void TfrmEarthBase::UpdateCopyActions()
{
    const int k = fTakeoff->cmbTakeoff()->currentIndex();
    // Kinds 0 to 2 share tblRegion while areas live in tblPoly, so each selection is looked up in
    // its own table; -1 means none.
    const bool region = k >= 0 && k <= 2 && dmDirt->tblRegion.Selected() != -1;
    const bool area = k == kArea && dmDirt->tblPoly.Selected() != -1;
    actCopyAsStrip->setEnabled((region || area) && !fOverview->boringLogs());
    actCopyAsRespread->setEnabled(region || area);
    actCopyAsArea->setEnabled(region);
    const bool copying = GetCopyAreaActive();
    fMenus.actCopyArea->setEnabled(area);
    fMenus.actCopyArea->setChecked(copying);
    // An outline with elevations: a surface or basement area, not being placed.
    const bool outline = area && !copying && SelectedAreaHasElevations();
    for (QAction* a : {fMenus.actCopyAreaContour, fMenus.actCopyAreaDesignLine, fMenus.actChangeAreaElevation})
        a->setEnabled(outline);
    actCutFill->setEnabled(area && fGridCalculated);
}

// Answers the question and, on success, leaves the selected area current, which the commands below
// depend on. No selection, a closed table or an area that cannot be reached gives false.
bool TfrmEarthBase::SelectedAreaHasElevations()
{
    TQMVMemTableArea& areas = dmDirt->tblPoly;
    const std::int32_t selected = areas.Selected();
    if (selected == -1 || !areas.active() || !areas.GoToObject(selected))
        return false;
    // Read only after GoToObject succeeded; otherwise the type would belong to some other record.
    const std::int32_t type = areas.TypeField->asInteger();
    return type == at_Surface || type == at_Basement;
}

void TfrmEarthBase::CopyAreaAsContour()
{
    // The commands copy the current area: it must be the one selected.
    if (SelectedAreaHasElevations())
        dmDirt->CopyAreaToContour();
    // Runs even when nothing was copied, so the plan is drawn anew in either case.
    RedrawPlan();
}

void TfrmEarthBase::CopyAreaAsDesignLine()
{
    if (SelectedAreaHasElevations())
        dmDirt->CopyAreaToDesignLine();
    RedrawPlan();
}

void TfrmEarthBase::ChangeAreaElevation()
{
    if (SelectedAreaHasElevations()) {
        // A slip in the typing must not lay the whole area at 0.
        double elevation = 0.0;
        // An entry that is not an elevation ends the command here, before the area or the plan is
        // touched.
        if (!TypedElevation(elevation)) {
            gv::showMessage(gv::userInterface(), gv::MsgIcon::Error, "Change Area Elevation",
                            NotAValidElevation() + " Type the area's new elevation in the Elevation box.");
            return;
        }
        dmDirt->ChangeAreaElevation(elevation);
    }
    InvalidatePlan();
}

void TfrmEarthBase::CutFillUnderArea()
{
    const std::int32_t area = dmDirt->tblPoly.Selected();
    // Tested here as well as in UpdateCopyActions, because the command needs both a selected area
    // and a calculated grid when it runs.
    if (area != -1 && fGridCalculated)
        fReports->popViewCutFillClick(area);
}

void TfrmEarthBase::CopyRegion(std::int32_t iDest)
{
    const int k = fTakeoff->cmbTakeoff()->currentIndex();
    // True only when an area is the source for another kind: from kind 5 to strip it is true, from
    // a boundary to area it is false.
    const bool copyArea = iDest != kArea && k == kArea;
    const bool exclude = fTakeoff->rgIncludeExclude()->ItemIndex() == 1;
    const bool proposed = fTakeoff->rgProposed()->ItemIndex() == 1;
    TQMVDefaultValues_Dirt& defaults = QMVDefaultValues_Dirt1();
    // Runs on cancel, success and exceptions alike. It gives the shared defaults back the kind on
    // screen and removes the arrow cursor set before the dialog.
    gv::ScopeGuard back([&] {
        defaults.SetTakeoff(k);
        defaults.SetInclude(!exclude);
        defaults.SetProposed(proposed);
        QApplication::restoreOverrideCursor();
    });
    // The defaults must point at the target kind before the colour, line and fill values are read
    // below, or the dialog would open with the style of the source.
    defaults.SetTakeoff(iDest);
    defaults.SetInclude(!exclude);
    defaults.SetProposed(proposed);

    Tdlg_CopyRegion dialog(this);
    dialog.SetINIFile(IniFile());
    dialog.SetINISection(QStringLiteral("Copy Region"));
    dialog.setHelpContext(203);
    dialog.setHelpFile(gv::helpIndexFile());
    dialog.SetTarget(iDest == 1   ? QStringLiteral("Topsoil Strip")
                     : iDest == 2 ? QStringLiteral("Topsoil Respread")
                                  : QStringLiteral("Area"));
    dialog.SetRegionType(iDest);
    dialog.SetHeader(*dmDirt->HeaderInfo());
    // The flag goes in as exclude and is negated when it is passed to dmDirt, so both places must
    // change together. With exclude chosen and the dialog left alone, true goes in and false is
    // passed on.
    dialog.SetInclude(exclude);
    dialog.SetLineColor(defaults.ObjectColor());
    dialog.SetLineStyle(defaults.LineStyle());
    dialog.SetLineWidth(defaults.LineWidth());
    dialog.SetFillStyle(defaults.FillStyle());
    dialog.SetRegionName({});
    dialog.SetDepth(0.0);
    dialog.SetNotes(copyArea ? QStringLiteral("Copied from area %1").arg(dmDirt->tblPoly.Selected()) : QString());
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    if (dialog.exec() != mrOk)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Declared after the first guard and so destroyed before it: the wait cursor is taken off
    // first, then the arrow cursor beneath it.
    gv::ScopeGuard wait([] { QApplication::restoreOverrideCursor(); });
    // A depth without a value is passed on as 0.
    dmDirt->CopyRegion(iDest, dialog.LineColor(), dialog.LineWidth(), dialog.LineStyle(), dialog.FillStyle(), copyArea,
                       !dialog.Include(), dialog.RegionName().toStdString(), dialog.Notes().toStdString(),
                       dialog.Depth().value_or(0.0));
    RedrawPlan();
}

bool TfrmEarthBase::AskCopyInfo(std::int32_t infoType, std::int32_t& copyMode)
{
    // Mode 2 means ask. Any other value is a remembered answer and returns without a dialog: 1
    // gives false, 0 gives true.
    if (copyMode != 2)
        return copyMode != 1;
    Tdlg_CopyInfo dialog(this);
    dialog.setFont(font());
    dialog.SetINIFile(IniFile());
    dialog.SetINISection(QStringLiteral("Copy Trench Info"));
    dialog.SetInfoType(infoType);
    dialog.exec();
    // The choice reaches copyMode only when the user no longer wants to be asked; otherwise it
    // stays 2. The return value answers for this one copy in both cases.
    if (!dialog.ShowAgain()) {
        copyMode = dialog.CopyMode();
        dmDirt->setChanged(false, true);
    }
    return dialog.DoCopy();
}

bool TfrmEarthBase::AskCopyTrenchInfo()
{
    // Starting from 2 makes the dialog appear whatever the header holds. The header is written
    // only if the mode came back changed, so an answer meant for one copy leaves the stored value
    // alone.
    std::int32_t mode = 2;
    std::int32_t& stored = dmDirt->HeaderInfo()->CopyTrench;
    const bool copy = AskCopyInfo(0, mode);
    if (mode != 2)
        stored = mode;
    return copy;
}
