// The Takeoff page's bar: the object kind box and what choosing a kind
// sets (mode, pen, option and properties panels, the take-off actions), the
// kind and choice commands, the elevation commands and the unit labels.

#include "frmEarth_Base.h"

#include "CalculationsPage.h"
#include "OverviewPage.h"
#include "PageControls.h"
#include "TakeoffPage.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "dialogs/DialogSupport.h"
#include "drawing/QMVTrenchDefPanel.h"
#include "platform/core/NumberFormat.h"
#include "platform/ui/GuardedCall.h"
#include "platform/ui/ShownWidgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>

#include <array>
#include <cstdio>

namespace {

// The values are the rows of the kind box and also index kindModes, KindActions and the property
// pages, so all of these must keep one order. Range tests rely on it too: the first three are the
// region kinds, and everything before kReview can be drawn.
enum TKind : int {
    kBoundary,
    kStrip,
    kRespread,
    kContour,
    kPoint,
    kArea,
    kTrench,
    kDesignLine,
    kBoring,
    kLength,
    kReview,
    kKindCount
};

// The three region kinds share one mode, so the mode alone can't tell them apart; code that needs
// the kind reads the box.
constexpr std::array<TTakeoffMode, kKindCount> kindModes{tm_Region,      tm_Region,  tm_Region,     tm_ContourLine,
                                                        tm_PointElev,   tm_AreaElev, tm_Trench,    tm_DesignLine,
                                                        tm_BoringLog,   tm_Length,  tm_Review};

// The Takeoff menu's command of each kind, in the order of the box.
std::array<QAction*, kKindCount> KindActions(const TMainMenus& m)
{
    return {m.actProjectBoundary, m.actTopsoilStrip, m.actTopsoilRespread, m.actContourLine, m.actPointElevation,
            m.actAreaElevation,   m.actTrench,      m.actDesignLine,      m.actBoringLog,   m.actLength,
            m.actReview};
}

// For sets of kinds that are not one unbroken range. -1, no kind chosen, is in none of them.
bool in(int k, std::initializer_list<int> kinds)
{
    for (int x : kinds)
        if (x == k)
            return true;
    return false;
}

} // namespace

void TfrmEarthBase::ConnectTakeoff()
{
    TTakeoffPage* page = fTakeoff;
    // Every take-off action keeps the cursor of the outermost one.
    fAlTakeoff->OnExecute = [this](QAction*) {
        // Only the outermost action records the cursor; a nested one would record whatever cursor
        // the outer action had set by then.
        if (fActionNestLevel == 0)
            fActionCursor = cursor().shape();
        ++fActionNestLevel;
        return false;
    };
    // Every one of them, whichever unit bound it, closes its level again.
    fAlTakeoff->OnExecuted = [this](QAction*) {
        // New Object runs a kind's action inside itself: the level goes 0, 1, 2, then back to 1
        // and 0, and only the last step restores the cursor. Resetting to 0 keeps a surplus call
        // from leaving the level negative, which would stop the next action from recording its
        // cursor.
        if (--fActionNestLevel <= 0) {
            setCursor(fActionCursor);
            fActionNestLevel = 0;
        }
    };
    const auto bind = [this](QAction* action, std::function<void()> command) {
        fAlTakeoff->bind(action, std::move(command));
    };
    const std::array<QAction*, kKindCount> kindActions = KindActions(fMenus);
    // Review is left out because it starts no object; it has its own command below.
    for (int k = 0; k < kReview; ++k) {
        bind(kindActions[std::size_t(k)], [this, k] {
            if (!StartDigitizingVisible())
                return;
            // setCurrentIndex doesn't emit activated, so the switch has to be run by hand. It is
            // skipped when the kind is already chosen, but a new object is begun either way.
            if (fTakeoff->cmbTakeoff()->currentIndex() != k) {
                fTakeoff->cmbTakeoff()->setCurrentIndex(k);
                cmbTakeoffSelect();
            }
            BeginNewObject();
        });
    }
    bind(fMenus.actReview, [this] {
        if (!StartDigitizingVisible())
            return;
        // What is in progress is ended while the box still shows the old kind, since the code that
        // closes it may read the kind from the box.
        EndCopyArea();
        EndSetElevation();
        CloseCurrentObject();
        StopDigitizing();
        fTakeoff->cmbTakeoff()->setCurrentIndex(kReview);
        fCommands->setNewObject(true);
        // Returns early if Review was already the chosen kind.
        cmbTakeoffSelect();
    });
    bind(fMenus.actNewObject, [this] { actNewObjectExecute(); });
    bind(fMenus.actStopTakeoff, [this] { actStopTakeoffExecute(); });
    const auto choose = [this](TQMVRadioGroup* group, int index) {
        // The side is set before the new object begins, so that the object starts on the side just
        // chosen.
        group->SetItemIndex(index);
        BeginNewObject();
    };
    bind(fMenus.actInclude, [=, this] { choose(fTakeoff->rgIncludeExclude(), 0); });
    bind(fMenus.actExclude, [=, this] { choose(fTakeoff->rgIncludeExclude(), 1); });
    bind(fMenus.actExisting, [=, this] { choose(fTakeoff->rgProposed(), 0); });
    bind(fMenus.actProposed, [=, this] { choose(fTakeoff->rgProposed(), 1); });
    bind(fMenus.actIncreaseElevation, [this] { IncreaseElevation(1.0); });
    bind(fMenus.actDecreaseElevation, [this] { IncreaseElevation(-1.0); });
    bind(fMenus.actArc, [this] { fCommands->Arc(); });
    bind(fMenus.actCircle3Points, [this] { fCommands->Circle3Points(); });
    bind(fMenus.actCircleCenterRadius, [this] { fCommands->CircleCenterRadius(); });
    bind(fMenus.actRectangle, [this] { fCommands->Rectangle(); });

    QComboBox* box = page->cmbTakeoff();
    // activated comes only from the user's choice, and also when the same row is picked again.
    // cmbTakeoffCloseUp must run first: it may put another row in the box, and cmbTakeoffSelect
    // then acts on that one.
    connect(box, &QComboBox::activated, this, [this] {
        gv::guardedCall([this] {
            cmbTakeoffCloseUp();
            cmbTakeoffSelect();
        });
    });
    connect(page, &TTakeoffPage::displayChoiceChanged, this,
            [this] { gv::guardedCall([this] { DisplayChoiceChange(true); }); });
    const auto readInto = [](QLineEdit* edit, double& field) { ReadElevationText(edit->text(), field); };
    // The up-down's arrows run the elevation commands.
    connect(page, &TTakeoffPage::elevationUp, this, [this] { fAlTakeoff->execute(fMenus.actIncreaseElevation); });
    connect(page, &TTakeoffPage::elevationDown, this, [this] { fAlTakeoff->execute(fMenus.actDecreaseElevation); });
    // While the text can't be read as a number the edit is marked and fElevation keeps its last
    // good value.
    connect(page, &TTakeoffPage::elevationEdited, this, [this, readInto] {
        readInto(fTakeoff->edtElevation(), fElevation);
        double typed = 0.0;
        markWarning(fTakeoff->edtElevation(), QPalette::Text, !TypedElevation(typed));
    });
    connect(page, &TTakeoffPage::elevationStepEdited, this,
            [this, readInto] { readInto(fTakeoff->edtElevationStep(), fElevationStep); });
    connect(page->btnAlignGrid(), &QToolButton::clicked, this,
            [this] { gv::guardedCall([this] { RunGuarded([this] { AlignGrid(fDrawEngine); }); }); });
    page->trenchDefPanel()->setDataSource(&dmDirt->dsTrench);
    // No kind has been chosen yet, and -1 hides every kind's controls.
    ShowKindPanels(-1);
}

// Runs the chosen kind's own command, so New Object passes the same checks as the menu. It does
// nothing for Review or with no kind chosen.
void TfrmEarthBase::actNewObjectExecute()
{
    const int k = fTakeoff->cmbTakeoff()->currentIndex();
    if (k >= 0 && k < kReview)
        fAlTakeoff->execute(KindActions(fMenus)[std::size_t(k)]);
}

void TfrmEarthBase::actStopTakeoffExecute()
{
    // Toggles what runs: the take-off state says, not the tablet, whose
    // context never opens without a driver.
    if (fTakeoffState->Digitizing())
        fTakeoffState->Tool().Stop();
    else
        StartDigitizing();
    // Done after either branch, as the command's text and the enabled states follow from whether
    // digitizing now runs.
    UpdateTakeoffActions();
}

// An empty text sets the field to 0, a readable number sets it to that number, and anything else
// leaves it alone, so half-typed input doesn't destroy the last value.
void TfrmEarthBase::ReadElevationText(const QString& shown, double& field)
{
    const std::string text = shown.trimmed().toStdString();
    double v = 0.0;
    if (text.empty())
        field = 0.0;
    else if (gv::parseFloat(text, v))
        field = v;
}

// Reads the edit itself and not fElevation, which may still hold an earlier number. The result
// must be checked before the elevation is used.
bool TfrmEarthBase::TypedElevation(double& elevation) const
{
    return gv::parseFloat(fTakeoff->edtElevation()->text().trimmed().toStdString(), elevation);
}

std::string TfrmEarthBase::NotAValidElevation() const
{
    return "\"" + fTakeoff->edtElevation()->text().trimmed().toStdString() + "\" is not a valid elevation.";
}

// Sets each control's visibility from the kind alone, so it can be called in any state and
// repeated. Several conditions are ranges over TKind and depend on its order.
void TfrmEarthBase::ShowKindPanels(std::int32_t k)
{
    TTakeoffPage* p = fTakeoff;
    p->rgView()->setVisible(k >= 0 && !in(k, {kTrench, kBoring, kLength, kReview}));
    p->rgProposed()->setVisible(in(k, {kContour, kPoint, kArea, kDesignLine}));
    p->rgIncludeExclude()->setVisible(in(k, {kBoundary, kStrip, kRespread}));
    p->pnlGridOffset()->setVisible(k == kBoundary);
    // The range takes in the trench, which shares the elevation edit but shows lblInv and the
    // cbCalcInvElev box in place of the usual label.
    p->pnlElevations()->setVisible(k >= kContour && k <= kBoring);
    const bool elevation = in(k, {kContour, kPoint, kArea, kDesignLine, kBoring});
    p->lblElevation()->setVisible(elevation);
    p->lblInv()->setVisible(k == kTrench);
    p->cbCalcInvElev()->setVisible(k == kTrench);
    p->edtElevation()->setVisible(elevation || k == kTrench);
    const bool step = in(k, {kContour, kPoint, kArea, kDesignLine});
    p->lblElevationStep()->setVisible(step);
    p->edtElevationStep()->setVisible(step);
    // Hides the label's parent, and with it everything else placed in that panel.
    p->lblDepth()->parentWidget()->setVisible(in(k, {kStrip, kRespread}));
    // With no kind chosen the property page shown last stays in front.
    if (k >= 0 && k < kKindCount)
        p->propertyPages()->setCurrentIndex(k);
}

// Corrects the row just picked, before cmbTakeoffSelect acts on it.
void TfrmEarthBase::cmbTakeoffCloseUp()
{
    QComboBox* box = fTakeoff->cmbTakeoff();
    const int k = box->currentIndex();
    const bool borings = fOverview->boringLogs();
    // Strip regions and boring logs exclude each other, as the Overview page's choice says; a kind
    // that doesn't fit it falls back to the boundary.
    if ((k == kStrip && borings) || (k == kBoring && !borings))
        box->setCurrentIndex(kBoundary);
    // fLastTakeoffIndex still names the kind being left. If the trench definition fails its check,
    // the box returns to the trench, and cmbTakeoffSelect then sees no change and does nothing.
    // This test comes last, so it also overrules the fallback to the boundary.
    if (fLastTakeoffIndex == kTrench && box->currentIndex() != kTrench && !fTakeoff->trenchDefPanel()->CheckTrenchDef())
        box->setCurrentIndex(kTrench);
}

void TfrmEarthBase::cmbTakeoffSelect()
{
    // Stands before the test for an unchanged kind, so picking the same region or area kind again
    // still ends the object being traced.
    if (TakeoffMode() == tm_AreaElev || TakeoffMode() == tm_Region)
        CloseCurrentObject();
    const int k = fTakeoff->cmbTakeoff()->currentIndex();
    if (k == fLastTakeoffIndex || k < 0 || k >= kKindCount)
        return;
    // The object being traced was of the kind before.
    CloseCurrentObject();
    // Edits are saved before the kind, and with it the table in use, changes.
    dmDirt->SaveChanges();
    ClearChecks();
    if (SelectButtonDown()) {
        setQuietly(fTakeoff->sbSelect(), -1);
        SetSelectMode(true);
    }
    fCommands->CancelCommand();

    ShowKindPanels(k);
    if (k != kArea)
        EndCopyArea();
    // With the tablet closed the mode is left as it is.
    if (GetTabletOpen())
        KindToTakeoffMode();
    fMenus.actStopTakeoff->setEnabled(k != kReview);
    if (k == kReview) {
        fMenus.mnuCheckingExamine->setChecked(false);
        CloseTabletHook();
    }
    // A trench counts as proposed and a boring as existing. The groups are set before
    // ApplyDisplayChoice, which reads its filter from them, and UpdateTakeoffActions ticks the
    // menu to match.
    if (k == kTrench) {
        fTakeoff->rgProposed()->SetItemIndex(1);
        fTakeoff->rgView()->SetItemIndex(0);
        // There must be at least one trench in the table to define.
        fTakeoff->btnDefineTrench()->setEnabled(!dmDirt->tblTrench.isEmpty());
    } else if (k == kBoring) {
        fTakeoff->rgProposed()->SetItemIndex(0);
        fTakeoff->rgView()->SetItemIndex(0);
    }
    RedrawPlan();
    dmDirt->setTakeoffMode(k);
    ApplyDisplayChoice();
    // Review draws nothing, so it needs no pen and has no selection to return to.
    if (k != kReview) {
        SetDefaultPen();
        dmDirt->GoToSelection();
    }
    // Recorded last: the steps above can still tell which kind was left, and if one of them
    // throws, choosing the kind again repeats the switch instead of being taken for no change.
    fLastTakeoffIndex = k;
    UpdateTakeoffActions();
}

// Runs when the side or view changes within one kind. It repeats the parts of cmbTakeoffSelect
// that depend on the side, without touching the panels or the last kind.
void TfrmEarthBase::DisplayChoiceChange(bool leaveSelectMode)
{
    // The object being traced belongs to the side it began on.
    CloseCurrentObject();
    fCommands->CancelCommand();
    ClearChecks();
    const int k = fTakeoff->cmbTakeoff()->currentIndex();
    if (k != kReview && k >= 0)
        SetDefaultPen();
    if (leaveSelectMode && SelectButtonDown()) {
        setQuietly(fTakeoff->sbSelect(), -1);
        SetSelectMode(true);
    }
    // The filter is set first, so GoToSelection searches the rows of the new side.
    ApplyDisplayChoice();
    dmDirt->GoToSelection();
    dmDirt->setTakeoffProposed(fTakeoff->rgProposed()->ItemIndex() == 1);
    UpdateChangeAllStyles();
    RedrawPlan();
    UpdateTakeoffActions();
}

void TfrmEarthBase::ApplyDisplayChoice()
{
    // Until the plan is painted again the table would keep the side it was
    // last drawn with, and an object traced meanwhile would land there.
    const int k = fTakeoff->cmbTakeoff()->currentIndex();
    // Not every kind need have a table. The bookmark is taken before filtering, since the filter
    // can move the table off its current row.
    TQMVMemTableDirt* table = dmDirt->KindTable(k);
    const gv::Bookmark at = table ? table->bookmark() : gv::Bookmark{};
    dmDirt->DisplayFilter(k, ProposedSide(), fTakeoff->rgView()->ItemIndex() == 1);
    // The object in the panel stays there while the new filter shows it.
    if (at.valid())
        table->gotoBookmark(at);
}

// The two groups number their sides the opposite way round: Include is item 0, Proposed is item 1.
// Both give true here, so callers need not know which group applies. With no kind chosen the
// Proposed group answers.
bool TfrmEarthBase::ProposedSide() const
{
    const int k = fTakeoff->cmbTakeoff()->currentIndex();
    if (k >= 0 && k <= 2)
        return fTakeoff->rgIncludeExclude()->ItemIndex() == 0;
    return fTakeoff->rgProposed()->ItemIndex() == 1;
}

void TfrmEarthBase::KindToTakeoffMode()
{
    const int k = fTakeoff->cmbTakeoff()->currentIndex();
    if (k < 0 || k >= kKindCount)
        return;
    // Copying an area is a mode within the area kind and has no row of its own, so it is tested
    // before the table lookup.
    if (k == kArea && GetCopyAreaActive())
        SetTakeoffMode(tm_CopyArea);
    else
        SetTakeoffMode(kindModes[std::size_t(k)]);
}

void TfrmEarthBase::SetTakeoffMode(TTakeoffMode mode) { fTakeoffState->SetMode(mode); }

QString TfrmEarthBase::GetObjectTypeCaption() const { return ObjectTypeCaption(ProposedSide()); }

// For a strip with side true the result is "Included ", the row's text, then " Region". Trench,
// boring, length and review keep the bare text, as they have no side to name.
QString TfrmEarthBase::ObjectTypeCaption(bool side) const
{
    const int k = fTakeoff->cmbTakeoff()->currentIndex();
    // With no kind chosen the messages still need a noun.
    if (k < 0)
        return QStringLiteral("object");
    QString caption = fTakeoff->cmbTakeoff()->currentText();
    if (k == kStrip || k == kRespread)
        caption += QStringLiteral(" Region");
    if (k >= kBoundary && k <= kRespread)
        caption.prepend(side ? QStringLiteral("Included ") : QStringLiteral("Excluded "));
    if (in(k, {kContour, kPoint, kArea, kDesignLine}))
        caption.prepend(side ? QStringLiteral("Proposed ") : QStringLiteral("Existing "));
    return caption;
}

QString TfrmEarthBase::CurrentObjectCaption() const
{
    // With both sides shown the object in the panel may be of the other side.
    const int k = fTakeoff->cmbTakeoff()->currentIndex();
    const TQMVMemTableDirt* table = dmDirt->KindTable(k);
    // The field that holds the side differs by kind; null means the kind has none.
    const char* sideField = k >= kBoundary && k <= kRespread                 ? "Include"
                            : in(k, {kContour, kPoint, kArea, kDesignLine}) ? "Proposed"
                                                                             : nullptr;
    // The field is read only when the table is open and has a row. In other cases, and for a null
    // value, the side chosen on the bar is used.
    const gv::Field* side = table && sideField && table->active() && !table->isEmpty() ? table->findField(sideField)
                                                                                       : nullptr;
    return ObjectTypeCaption(side && !side->isNull() ? side->asBoolean() : ProposedSide());
}

// Derives every state afresh from the box, the groups and the take-off state, so it can be called
// after any change and in any order.
void TfrmEarthBase::UpdateTakeoffActions()
{
    const int k = fTakeoff->cmbTakeoff()->currentIndex();
    const bool digitizing = StartDigitizingDown();
    fMenus.actDeleteLastPoint->setEnabled(fAlTakeoff->bound(fMenus.actDeleteLastPoint) && digitizing);
    // Indexed by kind. The empty place for the design line keeps the boring log at index 8, and
    // the loop skips it. Length and Review lie beyond the end and are not ticked here.
    const std::array<QAction*, 9> ticked{fMenus.actProjectBoundary, fMenus.actTopsoilStrip, fMenus.actTopsoilRespread,
                                         fMenus.actContourLine,     fMenus.actPointElevation, fMenus.actAreaElevation,
                                         fMenus.actTrench,          nullptr,                  fMenus.actBoringLog};
    for (int i = 0; i < int(ticked.size()); ++i)
        if (ticked[std::size_t(i)]) {
            ticked[std::size_t(i)]->setCheckable(true);
            ticked[std::size_t(i)]->setChecked(i == k);
        }
    fMenus.actNewObject->setEnabled(k != kReview);
    const bool inExclude = k >= kBoundary && k <= kRespread;
    for (QAction* a : {fMenus.actInclude, fMenus.actExclude, fMenus.actExisting, fMenus.actProposed})
        a->setCheckable(true);
    // Only one pair of side commands shows at a time: Include and Exclude for kinds 0 to 2,
    // Existing or Proposed for the kinds after them.
    fMenus.actInclude->setVisible(inExclude);
    fMenus.actExclude->setVisible(inExclude);
    fMenus.actInclude->setChecked(fTakeoff->rgIncludeExclude()->ItemIndex() == 0);
    fMenus.actExclude->setChecked(fTakeoff->rgIncludeExclude()->ItemIndex() == 1);
    fMenus.actExisting->setVisible(k >= kContour && k <= kArea);
    fMenus.actExisting->setChecked(fTakeoff->rgProposed()->ItemIndex() == 0 || k == kBoring);
    // Reaches one kind further than Existing: a trench shows Proposed alone, ticked whatever the
    // group says.
    fMenus.actProposed->setVisible(k >= kContour && k <= kTrench);
    fMenus.actProposed->setChecked(fTakeoff->rgProposed()->ItemIndex() == 1 || k == kTrench);
    fMenus.actStopTakeoff->setEnabled(k != kReview);
    fMenus.actStopTakeoff->setText(digitizing ? QStringLiteral("Stop Takeoff") : QStringLiteral("Start Takeoff"));
    UpdateShapeActions();
    // Stepping needs a running take-off. A boring has an elevation but no step, so the range ends
    // before it.
    const bool elevationSteps = digitizing && k >= kContour && k <= kDesignLine;
    fMenus.actIncreaseElevation->setEnabled(elevationSteps);
    fMenus.actDecreaseElevation->setEnabled(elevationSteps);
    fTakeoff->udElevation()->setEnabled(elevationSteps);
    // The copy actions are updated only once actCutFill has been created.
    if (actCutFill)
        UpdateCopyActions();
    UpdateDigitizingButtons();
}

// fCommands decides which shapes the kind allows. The circle and rectangle commands share one
// answer; the arc has its own.
void TfrmEarthBase::UpdateShapeActions()
{
    const int k = fTakeoff->cmbTakeoff()->currentIndex();
    const bool digitizing = StartDigitizingDown();
    fMenus.actArc->setEnabled(fCommands->ArcEnabled(k, digitizing));
    const bool shape = fCommands->CircleEnabled(k, digitizing);
    for (QAction* a : {fMenus.actCircle, fMenus.actCircle3Points, fMenus.actCircleCenterRadius, fMenus.actRectangle})
        a->setEnabled(shape);
}

void TfrmEarthBase::IncreaseElevation(double sign)
{
    // With an elevation of 100.26, a step of 0.5 and one decimal, the sum 100.76 is shown as
    // "100.8" and 100.8 is kept. The next step then starts from the number the user sees.
    fElevation += sign * fElevationStep;
    // The shown, rounded value is the one kept (through the edit's change).
    // "." as the edit reads it back, whatever the locale.
    const std::string text = gv::formatFloatFixed(fElevation, int(fNumberDecimals_L));
    fTakeoff->edtElevation()->setText(QString::fromStdString(text));
    double shown = 0.0;
    if (gv::parseFloat(text, shown))
        fElevation = shown; // also when the text did not change
    // Points traced so far belong to the old elevation, so the object is closed and another begun.
    BeginNewObject();
}

// Ends what is in progress first, then marks the next point as the start of an object, and only
// then starts digitizing, so that the first point can't join the old object.
void TfrmEarthBase::BeginNewObject()
{
    EndCopyArea();
    CloseCurrentObject();
    EndSetElevation();
    fCommands->setNewObject(true);
    SetFirstPointHook(true);
    StartDigitizing();
}

void TfrmEarthBase::EndCopyArea()
{
    // Does nothing outside copy mode, so callers need not test for it. The mode falls back to
    // plain area take-off while digitizing runs, otherwise to none.
    if (TakeoffMode() == tm_CopyArea)
        SetTakeoffMode(StartDigitizingDown() ? tm_AreaElev : tm_None);
}

bool TfrmEarthBase::StartDigitizingDown() const { return fTakeoffState->Digitizing(); }

void TfrmEarthBase::ShowPrompt(const std::string& text) { SetStatusText(QString::fromStdString(text)); }

void TfrmEarthBase::ShowRefusal(const std::string& text)
{
    gv::showMessage(dmDirt->UI(), gv::MsgIcon::Warning, fAppString.toStdString(), text);
}

// Sets the flag and the hook together so that they agree; BeginNewObject sets the hook alone.
void TfrmEarthBase::SetFirstPointFlag(bool value)
{
    fFirstPointFlag = value;
    SetFirstPointHook(value);
}

// Units of 2 are metric, and meters then chooses between millimetres (0) and metres. For other
// units meters has no effect here.
void TfrmEarthBase::SetUnitLabels(std::int32_t units, std::int32_t meters)
{
    const bool metric = units == 2;
    const bool mm = metric && meters == 0;
    QStringList sizes;
    // The button sizes come in metres or feet. In millimetres a size of 5 is shown as "5000".
    for (int b = 0; b < TCalcGridSizing::OtherButton; ++b)
        sizes << QString::number(qint64(TCalcGridSizing::ButtonGridSize(b, metric)) * (mm ? 1000 : 1));
    fCalculations->setGridSizeCaptions(sizes);
    const QString suffix = mm ? QStringLiteral(" (mm)") : metric ? QStringLiteral(" (m)") : QStringLiteral(" (ft)");
    fTakeoff->setUnitSuffix(suffix);
    TQMVTrenchDefPanel* trench = fTakeoff->trenchDefPanel();
    if (mm) {
        trench->setDimensionCaption(QStringLiteral("Except as noted, all dimensions are mm."));
        // In millimetres and in inches some dimensions still use the larger unit, so those carry a
        // suffix of their own. In metres everything has one unit and the suffix is empty.
        trench->setExceptionCaption(QStringLiteral(" (m)"));
        fCalculations->setSlopeLabels(QStringLiteral("Slope Rise (mm)"), QStringLiteral("Slope Run (m)"));
    } else if (metric) {
        trench->setDimensionCaption(QStringLiteral("All dimensions are m."));
        trench->setExceptionCaption(QString());
        fCalculations->setSlopeLabels(QStringLiteral("Slope Rise (m)"), QStringLiteral("Slope Run (m)"));
    } else {
        trench->setDimensionCaption(QStringLiteral("Except as noted, all dimensions are in."));
        trench->setExceptionCaption(QStringLiteral(" (ft)"));
        fCalculations->setSlopeLabels(QStringLiteral("Slope Rise (in)"), QStringLiteral("Slope Run (ft)"));
    }
    fOverview->setUnitSuffix(suffix);
    // These captions are built from both settings, so they are rewritten whenever either changes.
    for (QLabel* depth : fRegionDepthCaptions)
        depth->setText(RegionDepthCaption(units, meters));
    dmDirt->updateLabels(fMenus.mnuOptDimensionsUseExponents->isChecked());
    ShowTotalsHeader();
    // The grids read their captions as they paint their headers.
    gv::forEachShown<QHeaderView>(this, [](QHeaderView* header) { header->viewport()->update(); });
}
