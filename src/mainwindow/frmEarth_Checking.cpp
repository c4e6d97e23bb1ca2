// The Checking menu: check filters that leave only suspect objects of the
// current kind, the examine mode that steps through them one by one, and
// the containment listing. Leaving a check or the examine mode, by any way,
// gives every table back its own filter and current record.

#include "frmEarth_Base.h"

#include "OverviewPage.h"
#include "TakeoffPage.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "dialogs/dlgContain.h"
#include "document/CalcRunner.h"
#include "platform/core/IUserInterface.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/GuardedCall.h"
#include "platform/ui/HelpWindow.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>

#include <functional>

namespace {

// Narrows the take-off tables to suspect or examined objects and later puts them back. A menu
// action reaches CheckCommand or ExamineCommand, which have each kind table's bookmark and
// selection stored in fCheckRecords, set a filter through dmDirt and redraw the plan. While that
// list holds entries a check or the examine mode counts as active, so it is filled once on entry
// and emptied on restore. Leaving lifts the filter first and restores second, so that hidden
// records are back in the tables when the bookmarks are used. The containment listing stands
// apart: it only widens one table's filter while its dialog is open.
enum : int { kBoundary, kStrip, kRespread, kContour, kPoint, kArea, kTrench, kDesignLine, kBoring, kLength, kReview };

bool in(int k, std::initializer_list<int> kinds)
{
    for (int x : kinds)
        if (x == k)
            return true;
    return false;
}

// Sees the key presses that reach the page unhandled by its controls.
class TEscapeFilter : public QObject {
public:
    // The owner becomes the Qt parent, so the filter object is deleted together with the page it
    // watches.
    TEscapeFilter(QObject* owner, std::function<bool()> onEscape) : QObject(owner), fOnEscape(std::move(onEscape)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The callback comes last in the test, so it runs for a plain Escape only; Shift+Escape
        // goes on to the page. Its result decides whether the event stops here.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && fOnEscape())
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> fOnEscape;
};

} // namespace

void TfrmEarthBase::ConnectChecking()
{
    connect(fMenus.mnuChecking, &QMenu::aboutToShow, this, [this] { gv::guardedCall([this] { UpdateCheckingMenu(); }); });
    const auto bind = [this](QAction* item, std::function<void()> command) {
        fMenus.commands->bind(item, std::move(command));
    };
    // Read when a command runs, not when it is bound, so each check works on the kind chosen at
    // that moment.
    const auto kind = [this] { return std::int32_t(fTakeoff->cmbTakeoff()->currentIndex()); };
    // The flags are min, max and point, in that order. The fourth, outside, is left at its default
    // by every check but the one for spots.
    bind(fMenus.mnuCheckingAboveMax, [=, this] { CheckCommand(fMenus.mnuCheckingAboveMax, kind(), false, true, false); });
    bind(fMenus.mnuCheckingBelowMin, [=, this] { CheckCommand(fMenus.mnuCheckingBelowMin, kind(), true, false, false); });
    bind(fMenus.mnuCheckingPointsinArea,
         [=, this] { CheckCommand(fMenus.mnuCheckingPointsinArea, kind(), false, false, true); });
    bind(fMenus.mnuCheckingSpotsOutside, [=, this] {
        QAction* item = fMenus.mnuCheckingSpotsOutside;
        // Only switching on needs the grid. If it cannot be laid out, the tick is taken back and
        // CheckCommand is not reached, so a check already running keeps its filter and records.
        if (item->isChecked() && !LayOutGridForCheck()) {
            item->setChecked(false);
            return;
        }
        CheckCommand(item, kind(), false, false, false, true);
    });
    // Min and max together ask for invalid objects, for areas and regions alike; the kind passed
    // along tells the two apart.
    bind(fMenus.mnuCheckingInvalidAreas,
         [=, this] { CheckCommand(fMenus.mnuCheckingInvalidAreas, kind(), true, true, false); });
    bind(fMenus.mnuCheckingInvalidRegions,
         [=, this] { CheckCommand(fMenus.mnuCheckingInvalidRegions, kind(), true, true, false); });
    // For borings the same flags serve other checks: min alone asks for invalid soil types, max
    // alone for invalid strata.
    bind(fMenus.mnuCheckingInvalidSoilTypes,
         [=, this] { CheckCommand(fMenus.mnuCheckingInvalidSoilTypes, kind(), true, false, false); });
    bind(fMenus.mnuCheckingInvalidStrata,
         [=, this] { CheckCommand(fMenus.mnuCheckingInvalidStrata, kind(), false, true, false); });
    bind(fMenus.mnuCheckingContainment, [this] { ContainmentCommand(); });
    bind(fMenus.mnuCheckingExamine, [this] { ExamineCommand(); });
    // Escape on the take-off page that no control took leaves a check or the examine mode.
    fTakeoff->installEventFilter(new TEscapeFilter(fTakeoff, [this] {
        // With nothing to leave, Escape is passed on to the page's usual handling.
        if (!CheckingActive())
            return false;
        gv::guardedCall([this] { ClearChecks(); });
        return true;
    }));
}

bool TfrmEarthBase::CheckingActive() const { return fExamining || !fCheckRecords.empty(); }

// Works out every item afresh as the menu opens, first what is allowed for the kind and view, then
// what is ticked. The second half relies on the first, because two ticks ask whether their item is
// enabled.
void TfrmEarthBase::UpdateCheckingMenu()
{
    // The index is compared with the enum above, so the combo box must keep that order: entry 5 is
    // the area kind. With no entry chosen it is -1, which matches no list and leaves all the items
    // disabled.
    const int k = fTakeoff->cmbTakeoff()->currentIndex();
    const bool takeoff = fTakeoff->rgView()->ItemIndex() == 0;
    const bool borings = k == kBoring && fOverview->boringLogs();
    const bool elevations = in(k, {kContour, kPoint, kArea, kDesignLine}) && takeoff;
    const bool regions = in(k, {kBoundary, kStrip, kRespread}) && takeoff;
    fMenus.mnuCheckingAboveMax->setEnabled(elevations);
    fMenus.mnuCheckingBelowMin->setEnabled(elevations);
    fMenus.mnuCheckingPointsinArea->setEnabled(k == kPoint && takeoff && dmDirt->tblPoly.Selected() != -1);
    fMenus.mnuCheckingSpotsOutside->setEnabled(k == kPoint && takeoff);
    fMenus.mnuCheckingInvalidAreas->setEnabled(k == kArea && takeoff);
    fMenus.mnuCheckingInvalidRegions->setEnabled(regions);
    fMenus.mnuCheckingInvalidSoilTypes->setEnabled(borings);
    fMenus.mnuCheckingInvalidStrata->setEnabled(borings);
    fMenus.mnuCheckingContainment->setEnabled(in(k, {kBoundary, kStrip, kRespread, kArea}));
    // Kinds 0 to 9 can be examined, the same range that SetExamineFilter accepts.
    fMenus.mnuCheckingExamine->setEnabled(k >= 0 && k != kReview);

    const TdmDirt& d = *dmDirt;
    const bool count = d.CheckCount();
    fMenus.mnuCheckingAboveMax->setChecked(d.CheckAbove() && !fCheckRecords.empty());
    // The invalid soil type check also passes min alone, so the kind is tested to keep this item
    // unticked on borings.
    fMenus.mnuCheckingBelowMin->setChecked(d.CheckBelow() && !fCheckRecords.empty() && k != kBoring);
    fMenus.mnuCheckingPointsinArea->setChecked(d.CheckPoint() && !fCheckRecords.empty());
    fMenus.mnuCheckingSpotsOutside->setChecked(d.CheckOutside() && !fCheckRecords.empty());
    // One count state serves both the invalid areas and the invalid regions item. Their enabled
    // states exclude each other, since the kind cannot be an area and a region at once, so at most
    // one gets the tick.
    fMenus.mnuCheckingInvalidAreas->setChecked(fMenus.mnuCheckingInvalidAreas->isEnabled() && count &&
                                               !fCheckRecords.empty());
    fMenus.mnuCheckingInvalidRegions->setChecked(fMenus.mnuCheckingInvalidRegions->isEnabled() && count &&
                                                 !fCheckRecords.empty());
    fMenus.mnuCheckingInvalidSoilTypes->setChecked(d.CheckInvalidSoilTypes());
    fMenus.mnuCheckingInvalidStrata->setChecked(d.CheckInvalidStrata());
    fMenus.mnuCheckingExamine->setChecked(fExamining);
}

void TfrmEarthBase::CheckCommand(QAction* item, std::int32_t kind, bool min, bool max, bool point, bool outside)
{
    // The item's tick has already toggled: it says what the user asks for.
    const bool on = item->isChecked();
    if (on) {
        // Only one check at a time: the records are those from before the first.
        if (fCheckRecords.empty())
            SaveCheckRecords();
        dmDirt->setCheckFilters(kind, min, max, point, outside);
        for (QAction* other : CheckItems())
            if (other != item)
                other->setChecked(false);
        // A check that finds nothing says so and leaves the objects shown.
        const TQMVMemTableDirt* table = dmDirt->KindTable(kind);
        // The test comes after the filter is set, so an empty table means that no object of this
        // kind matched. A kind without a table, or with a closed one, skips it and the check stays
        // on.
        if (table && table->active() && table->isEmpty()) {
            // Kind -1 with every flag off lifts the check filter. The tick is cleared and the plan
            // redrawn before the message, so the user reads it with the objects already back.
            dmDirt->setCheckFilters(-1, false, false, false);
            RestoreCheckRecords();
            item->setChecked(false);
            RedrawPlan();
            dmDirtDataChange(dmDirt.get());
            // The ampersand marking the menu shortcut is removed, so that an item "&Name" is
            // quoted as "Name".
            const QString text = QStringLiteral("No %1 was found by Checking > %2.")
                                     .arg(GetObjectTypeCaption(), item->text().remove(QLatin1Char('&')));
            gv::showMessage(dmDirt->UI(), gv::MsgIcon::Information, "Checking", text.toStdString());
            return;
        }
    } else {
        dmDirt->setCheckFilters(-1, false, false, false);
        RestoreCheckRecords();
    }
    RedrawPlan();
    dmDirtDataChange(dmDirt.get());
}

// Returns true when a grid is there or could be laid out, and false once the user has been told
// why not. Errors other than CalcError pass through to the caller.
bool TfrmEarthBase::LayOutGridForCheck()
{
    // Whether a spot takes part depends on the nodes: a project without a
    // grid size gets the one Calculate would give it.
    if (dmDirt->GridSize() > 0 && GridSizeTic() > 0)
        return true;
    try {
        SetupCalculationGrid();
        ShowGridChoice();
    } catch (const headless::CalcError& e) {
        gv::showMessage(dmDirt->UI(), gv::MsgIcon::Warning, "Checking",
                        "Spots outside the project are found on the calculation grid, which cannot be laid out. " +
                            headless::AsSentence(e.what()));
        return false;
    }
    return true;
}

// CheckCommand and ClearChecks untick through this list, so a new check must be added here or its
// tick would stay on beside another. Containment and examine are left out because they do not set
// check filters.
std::vector<QAction*> TfrmEarthBase::CheckItems() const
{
    return {fMenus.mnuCheckingAboveMax,       fMenus.mnuCheckingBelowMin,       fMenus.mnuCheckingPointsinArea,
            fMenus.mnuCheckingSpotsOutside,   fMenus.mnuCheckingInvalidAreas,   fMenus.mnuCheckingInvalidRegions,
            fMenus.mnuCheckingInvalidSoilTypes, fMenus.mnuCheckingInvalidStrata};
}

void TfrmEarthBase::ExamineCommand()
{
    // The direction comes from fExamining rather than from the item's tick, which is set to match
    // further down.
    const bool on = !fExamining;
    if (on) {
        fTakeoff->rgView()->SetItemIndex(0);
        // Checks and examine do not mix: the examine mode starts from the tables' own filters.
        if (!fCheckRecords.empty()) {
            // This empties the record list before SetExamineFilter fills it again, so what it
            // saves are the positions from before the check.
            dmDirt->setCheckFilters(-1, false, false, false);
            RestoreCheckRecords();
            for (QAction* item : CheckItems())
                item->setChecked(false);
        }
    }
    fMenus.mnuCheckingExamine->setChecked(on);
    if (on) {
        CloseTabletHook();
        SetSelectMode(false);
    }
    // The view was set to item 0 above and is locked while examining; ClearChecks unlocks it as
    // well, for the ways out that do not pass here.
    fTakeoff->rgView()->setEnabled(!on);
    SetExamineFilter(on);
    RedrawPlan();
}

void TfrmEarthBase::SetExamineFilter(bool on)
{
    const int k = fTakeoff->cmbTakeoff()->currentIndex();
    if (on) {
        if (k < 0 || k > kLength)
            return;
        // The filter value follows the radio group that belongs to the kind: a design line with
        // the second button of rgProposed chosen gives kind 7 and filter 1. Trenches and lengths
        // get a fixed 1, borings keep 0.
        std::int32_t filter = 0;
        if (k <= kRespread)
            filter = fTakeoff->rgIncludeExclude()->ItemIndex();
        else if (in(k, {kContour, kPoint, kArea, kDesignLine}))
            filter = fTakeoff->rgProposed()->ItemIndex();
        else if (in(k, {kTrench, kLength}))
            filter = 1;
        // A repeated call while examining, for instance with another kind, changes the filter but
        // keeps the records from the first entry.
        if (!fExamining)
            SaveCheckRecords();
        dmDirt->setExamine(true, k, filter);
        fExamining = true;
    } else {
        dmDirt->setExamine(false, k, 0);
        fExamining = false;
        RestoreCheckRecords();
    }
}

void TfrmEarthBase::ClearChecks()
{
    // The examine mode fills the record list too, so only a filled list without fExamining means a
    // check. It is worked out up front because restoring empties the list. With neither mode on,
    // the method just resets the ticks and the view group.
    const bool checking = !fCheckRecords.empty() && !fExamining;
    for (QAction* item : CheckItems())
        item->setChecked(false);
    fMenus.mnuCheckingExamine->setChecked(false);
    fTakeoff->rgView()->setEnabled(true);
    if (checking) {
        dmDirt->setCheckFilters(-1, false, false, false);
        RestoreCheckRecords();
    }
    if (fExamining)
        SetExamineFilter(false);
}

// Replaces whatever was stored, so callers must first make sure that no earlier records are still
// needed. It covers all the kind tables, not just the current one.
void TfrmEarthBase::SaveCheckRecords()
{
    fCheckRecords.clear();
    for (TQMVMemTableDirt* t : dmDirt->KindTables())
        fCheckRecords.push_back({t, t->bookmark(), t->Selected()});
}

void TfrmEarthBase::RestoreCheckRecords()
{
    for (const TCheckRecord& r : fCheckRecords) {
        if (!r.table->active())
            continue;
        // A record may have gone since it was saved. Its bookmark is then skipped and the table
        // stays where it is, while the stored selection is still put back.
        if (r.at.valid() && r.table->bookmarkValid(r.at))
            r.table->gotoBookmark(r.at);
        r.table->setSelected(r.selected);
    }
    // Emptying the list is also what ends the active state reported by CheckingActive; a second
    // call does nothing.
    fCheckRecords.clear();
}

void TfrmEarthBase::ContainmentCommand()
{
    const int k = fTakeoff->cmbTakeoff()->currentIndex();
    TdmDirt& d = *dmDirt;
    const TQMVCustomBoundsArray* set = nullptr;
    TQMVMemTableDirt* table = nullptr;
    bool regionDisplay = true;
    switch (k) {
    case kBoundary: set = &d.baProject; table = &d.tblRegion; break;
    case kStrip: set = &d.baTopsoilStrip; table = &d.tblRegion; break;
    case kRespread: set = &d.baTopsoilSpread; table = &d.tblRegion; break;
    case kArea:
        set = fTakeoff->rgProposed()->ItemIndex() == 1 ? static_cast<const TQMVCustomBoundsArray*>(&d.aaProposed)
                                                        : &d.aaExisting;
        table = &d.tblPoly;
        regionDisplay = false;
        break;
    default: return;
    }
    const bool showBoth = table->ShowBoth();
    // Switching the filter off and on again makes the table apply it with the new setting.
    const auto refilter = [table](bool both) {
        table->setShowBoth(both);
        table->setFiltered(false);
        table->setFiltered(true);
    };
    // Set up before the filter is widened and before the dialog exists, so it runs after the
    // dialog is destroyed, and also when an exception ends the command.
    gv::ScopeGuard restore([&] { refilter(showBoth); });
    refilter(true);
    Tdlg_Contain dialog(this);
    dialog.SetINIFile(IniFile());
    dialog.SetINISection(QStringLiteral("Containment Dialog"));
    dialog.setFont(font());
    dialog.setHelpContext(0);
    dialog.setHelpFile(gv::helpIndexFile());
    dialog.FContainArray = set;
    dialog.FRegionDisplay = regionDisplay;
    dialog.FContainTable = table;
    dialog.exec();
}
