// The plan view's zoom buttons, the plan pen, and the digitizing window's
// additions to the View and Options menus: grid colour, scroll bars and
// the trace resolution.

#include "frmEarth_Main.h"

#include "dialogframework/PosSaver.h"
#include "dialogs/def_values_dirt.h"
#include "dialogs/dlgDefineTrench.h"
#include "drawing/QMVTrenchDefPanel.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "digitizing/tablet_if.h"
#include "drawing/QMVPanZoom.h"
#include "mainwindow/TakeoffPage.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/GuardedCall.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/QMV_Base_Paint.h"

#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

// Keeps the plan's zoom mode in step with four toggle buttons, and ties the plan to its pen,
// menus, stored settings and trench dialog. The buttons' checked states are the record of the
// chosen mode: a toggle goes through sbZoomClick to pzPlan, and PreviewKey falls back to the
// checked button once the modifier keys are let go. Project extents and grid values flow one way,
// from the header in dmDirt to pzPlan. Plan menus and zoom modes exclude each other, since both
// use the right button. The buttons come from CreateZoomBar, while CreateZoomCursors and
// ConnectViewCommands need pzPlan to exist.
QWidget* TfrmEarthMain::CreateZoomBar(QWidget* view)
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("pnlPlan"));
    // The buttons wrap rather than widen the window.
    auto* bar = new gv::FlowLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    // Captures by reference, which holds because it is called only inside this method. The buttons
    // belong to the holder and go with it.
    const auto button = [&](const char* name, const QString& caption, bool toggle) {
        // A mode button: a screen reader's toggle is a click.
        auto* b = new TQMVSpeedButton(holder);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(caption);
        b->setAccessibleName(caption);
        b->setCheckable(toggle);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    sbZoomIn = button("sbZoomIn", QStringLiteral("Zoom In"), true);
    sbZoomOut = button("sbZoomOut", QStringLiteral("Zoom Out"), true);
    sbZoomSel = button("sbZoomSel", QStringLiteral("Zoom to Selection"), true);
    sbPan = button("sbPan", QStringLiteral("Pan"), true);
    sbZoomMax = button("sbZoomMax", QStringLiteral("Fit Drawing in Window"), false);
    sbZoomProj = button("sbZoomProj", QStringLiteral("Fit project in window"), false);
    const std::pair<QToolButton*, TQMVZoomMode> modes[] = {
        {sbZoomIn, zm_In}, {sbZoomOut, zm_Out}, {sbZoomSel, zm_Selection}, {sbPan, zm_Pan}};
    // Toggled, not clicked: a button toggled through the accessibility
    // interface switches the mode as well.
    for (const auto& [b, mode] : modes)
        connect(b, &QToolButton::toggled, this, [this, b = b, mode = mode] {
            // The init captures copy the button and the mode: names from a structured binding
            // cannot be captured directly before C++20, and the array they refer to is gone when
            // the signal comes.
            gv::guardedCall([&] { sbZoomClick(b, mode); });
        });
    // The two fit buttons act once and do not stay down. They are not checkable, so they never
    // emit toggled and have to be connected by clicked.
    connect(sbZoomMax, &QToolButton::clicked, this, [this] { gv::guardedCall([&] { sbZoomMaxClick(); }); });
    connect(sbZoomProj, &QToolButton::clicked, this, [this] { gv::guardedCall([&] { sbZoomProjClick(); }); });
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    // The stretch of 1 gives the view all the height the button bar leaves. Adding it also makes
    // the holder its parent.
    layout->addWidget(view, 1);
    // The holder has no parent yet, so the caller must place it in a layout or a window that will
    // own it.
    return holder;
}

namespace {

// A magnifying glass, its lens centre the hot spot; sign +1 adds a plus,
// -1 a minus, and box a dashed frame in the lens.
QCursor MagnifierCursor(int sign, bool box)
{
    QPixmap pm(32, 32);
    // A new pixmap has undefined contents, so it must be cleared before anything is drawn on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(12, 12);
    // Draws the whole glass in one colour: the lens ring, a handle 2 pixels thicker, and the bars
    // of the sign. A minus is the horizontal bar alone; a plus adds the vertical one.
    const auto draw = [&](const QColor& colour, qreal width) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, 9, 9);
        p.setPen(QPen(colour, width + 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
        if (sign != 0)
            p.drawLine(QPointF(8, 12), QPointF(16, 12));
        if (sign > 0)
            p.drawLine(QPointF(12, 8), QPointF(12, 16));
    };
    // White goes first and black over it. A white stroke of 4 under a black one of 2 leaves a rim
    // of 1 pixel on each side, which keeps the cursor visible on dark ground; the other order
    // would hide the black.
    draw(Qt::white, 4);
    draw(Qt::black, 2);
    if (box) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        // Centred in the lens: 7.5 + 9 / 2 and 8.5 + 7 / 2 both give 12.
        p.drawRect(QRectF(7.5, 8.5, 9, 7));
    }
    // The painter must let go of the pixmap before the cursor is made from it.
    p.end();
    return QCursor(pm, 12, 12);
}

// Sees every key of one window before its controls do.
class TKeyPreview : public QObject {
public:
    // The window is also the parent, so the filter is destroyed with it, and Qt then drops it from
    // the application's filters.
    TKeyPreview(QWidget* window, std::function<void(QEvent*)> preview)
        : QObject(window), fWindow(window), fPreview(std::move(preview))
    {
    }

protected:
    // Returns false for every event, so the preview only watches and the controls still get their
    // keys. A key that a control ignores is offered to its parents in turn and passes here each
    // time, so the preview must bear repeats.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::WindowDeactivate) {
            // Keys count when their widget lies in this window; those of a separate dialog have
            // another window() and are passed over. Deactivation counts only for the window
            // itself. Objects that are not widgets fail the cast.
            const auto* w = qobject_cast<QWidget*>(watched);
            if (w && (t == QEvent::WindowDeactivate ? w == fWindow : w->window() == fWindow))
                fPreview(e);
        }
        return false;
    }

private:
    QWidget* fWindow;
    std::function<void(QEvent*)> fPreview;
};

} // namespace

void TfrmEarthMain::CreateZoomCursors()
{
    pzPlan->SetZoomModeCursor(zm_In, MagnifierCursor(+1, false));
    pzPlan->SetZoomModeCursor(zm_Out, MagnifierCursor(-1, false));
    pzPlan->SetZoomModeCursor(zm_Selection, MagnifierCursor(0, true));
    pzPlan->SetZoomModeCursor(zm_Pan, QCursor(Qt::OpenHandCursor));
    pzPlan->SetZoomModeCursor(zm_Zoom, MagnifierCursor(0, false));
    fKeyPreview = new TKeyPreview(this, [this](QEvent* e) { gv::guardedCall([&] { PreviewKey(e); }); });
    // Installed on the application because keys go to the focused control: a filter on the window
    // alone would miss those the control accepts.
    qApp->installEventFilter(fKeyPreview);
}

void TfrmEarthMain::PreviewKey(QEvent* e)
{
    // Modifier keys steer the plan only while the take-off page is the current task.
    if (rgTask()->ItemIndex() != tpTakeoff || !pzPlan)
        return;
    // Deactivation is passed on as no keys held. A key released in another window sends no release
    // here, and the plan would otherwise think it still down.
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    if (e->type() != QEvent::WindowDeactivate) {
        const auto* key = static_cast<QKeyEvent*>(e);
        // The reported modifiers cover the other keys. With Shift held, pressing Ctrl gives Shift
        // and Ctrl, and releasing Ctrl takes away only Ctrl.
        mods = key->modifiers();
        // The modifier key itself is down on its press and up on its
        // release, whatever the platform reports with it.
        if (key->key() == Qt::Key_Control)
            mods.setFlag(Qt::ControlModifier, e->type() == QEvent::KeyPress);
        if (key->key() == Qt::Key_Shift)
            mods.setFlag(Qt::ShiftModifier, e->type() == QEvent::KeyPress);
    }
    pzPlan->KeyPressed(mods);
    // With the keys let go the zoom button that is down has its mode again.
    if (pzPlan->ZoomMode() == zm_None)
        pzPlan->SetZoomMode(ZoomButtonMode());
}

// Gives the mode of the first button found down, or zm_None when all are up. The buttons may still
// be null, which counts as up.
TQMVZoomMode TfrmEarthMain::ZoomButtonMode() const
{
    const std::pair<QToolButton*, TQMVZoomMode> modes[] = {
        {sbZoomIn, zm_In}, {sbZoomOut, zm_Out}, {sbZoomSel, zm_Selection}, {sbPan, zm_Pan}};
    for (const auto& [b, mode] : modes)
        if (b && b->isChecked())
            return mode;
    return zm_None;
}

void TfrmEarthMain::sbZoomClick(QToolButton* button, TQMVZoomMode mode)
{
    // One group that allows all buttons up: a button going down lets the
    // others up.
    if (!button->isChecked()) {
        // A button also comes up when another takes over, so the mode is not cleared outright
        // here: ResetZoomMode first looks whether any button is down.
        ResetZoomMode();
        return;
    }
    // Each setChecked(false) on a button that is down enters this method again through its toggled
    // signal. With Zoom In down and Pan pressed, Zoom In goes up, the nested call finds Pan
    // checked and leaves the mode alone, and only then is Pan's mode set below.
    for (QToolButton* b : {sbZoomIn, sbZoomOut, sbZoomSel, sbPan})
        if (b != button)
            b->setChecked(false);
    pzPlan->SetZoomMode(mode);
}

void TfrmEarthMain::ResetZoomMode()
{
    if (pzPlan && ZoomButtonMode() == zm_None)
        pzPlan->SetZoomMode(zm_None);
}

void TfrmEarthMain::ResetZoomButtons()
{
    TfrmEarthBase::ResetZoomButtons();
    // Raising the button that is down already clears the mode through its toggled signal; a button
    // already up emits nothing.
    for (QToolButton* b : {sbZoomIn, sbZoomOut, sbZoomSel, sbPan})
        if (b)
            b->setChecked(false);
    // Also ends a mode that no button holds, which the loop above would not reach.
    if (pzPlan)
        pzPlan->SetZoomMode(zm_None);
}

bool TfrmEarthMain::PlanInvertsY() const { return pzPlan && pzPlan->DrawEngine() && pzPlan->DrawEngine()->InvertY(); }

void TfrmEarthMain::sbZoomMaxClick()
{
    ResetZoomButtons();
    pzPlan->ZoomDrawing();
}

void TfrmEarthMain::sbZoomProjClick()
{
    // The base class does its part first, and the buttons are let up next even if nothing can be
    // fitted below.
    TfrmEarthBase::sbZoomProjClick();
    ResetZoomButtons();
    const THeaderInfo& h = *dmDirt->HeaderInfo();
    // Without a project boundary the extents keep their empty values.
    if (h.Calc_Min_X >= 1e300 || h.Calc_Min_Y >= 1e300 || h.Calc_Max_X <= -1e300 || h.Calc_Max_Y <= -1e300)
        return;
    // A project of no width or no height has no scale that fits it.
    if (h.ProjectView.X * h.ProjectView.Y == 0)
        return;
    // The boundary with its margin, and the calculation grid where it is
    // shown: the grid reaches past the boundary, most at the right and bottom.
    TQMVRealPoint lo = h.ProjectOrigin;
    TQMVRealPoint hi{lo.X + h.ProjectView.X, lo.Y + h.ProjectView.Y};
    int spare = 0;
    TGridFrame grid;
    // GridFrame returns 0 when it has filled in the frame; on any other result the project's own
    // rectangle is used.
    if (PlanShowsGrid() && pzPlan->DrawEngine()->GridFrame(grid) == 0) {
        // Takes the rectangle around both. A project from 0 to 500 with a grid from -10 to 520 is
        // shown from -10 to 520.
        lo = {std::min(lo.X, grid.From.X), std::min(lo.Y, grid.From.Y)};
        hi = {std::max(hi.X, grid.To.X), std::max(hi.Y, grid.To.Y)};
        // so that the frame's outer lines fall inside the view
        spare = 4;
    }
    // The spare pixels come off on both sides: with the grid shown, a plan 800 wide leaves 792.
    int height = pzPlan->PaintBox()->height() - 2 * spare;
    int width = pzPlan->PaintBox()->width() - 2 * spare;
    // Room for both scroll bars is taken off as well, so that they do not cover the edge of the
    // fitted project.
    if (Menus().mnuViewScrollbars->isChecked()) {
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        height -= bar;
        width -= bar;
    }
    // In a very small window the deductions can use up the whole size, and there is nothing left
    // to scale to.
    if (width <= 0 || height <= 0)
        return;
    pzPlan->ZoomToShow(lo, hi, width, height);
    // Reached only after a real fit; the early returns above do not come here.
    KeepPlanFit(TPlanFit::Project);
}

void TfrmEarthMain::SetDefaultPen()
{
    const int kind = TakeoffPage()->cmbTakeoff()->currentIndex();
    // A combo box with nothing chosen has index -1, and only kinds 0 to 9 have a default pen. In
    // either case the plan keeps the pen it has.
    if (kind < 0 || kind > 9 || !pzPlan)
        return;
    TQMVDefaultValues_Dirt& d = QMVDefaultValues_Dirt1();
    // Kind, include and proposed go in before the pen is read, because the values read back below
    // are those for the current choice. Item 0 of the first group means include, item 1 of the
    // second means proposed.
    d.SetTakeoff(kind);
    d.SetInclude(TakeoffPage()->rgIncludeExclude()->ItemIndex() == 0);
    d.SetProposed(TakeoffPage()->rgProposed()->ItemIndex() == 1);
    pzPlan->SetLineColor(d.ObjectColor());
    pzPlan->SetLineStyle(d.LineStyle());
    pzPlan->SetLineWidth(d.LineWidth());
    pzPlan->SetFillStyle(d.FillStyle());
    pzPlan->SetPointStyle(d.PointStyle());
}

void TfrmEarthMain::ProjectExtentsFound()
{
    const THeaderInfo& h = *dmDirt->HeaderInfo();
    pzPlan->SetProjectOrigin(h.ProjectOrigin);
    pzPlan->SetProjectExtent(h.ProjectExtents);
}

// Hands the plan the grid's position, counts and cell size together with the project's extents,
// and repaints once at the end when they all agree.
void TfrmEarthMain::CalculationGridSetUp()
{
    const THeaderInfo& h = *dmDirt->HeaderInfo();
    pzPlan->SetCalculationOrigin(h.CalculationOrigin);
    pzPlan->SetCalculationExtent(h.CalculationSize);
    pzPlan->SetGridOrigin(h.GridOrigin);
    pzPlan->SetGridNumX(h.NumCols);
    pzPlan->SetGridNumY(h.NumRows);
    pzPlan->SetGridSize(GridSizeTic());
    pzPlan->SetProjectOrigin(h.ProjectOrigin);
    pzPlan->SetProjectExtent(h.ProjectExtents);
    InvalidatePlan();
}

// The base class handles the choice first. Tracing is then allowed again, also after
// ElevationEntryBegins has switched it off. The tablet interface may not exist yet when a kind is
// selected.
void TfrmEarthMain::cmbTakeoffSelect()
{
    TfrmEarthBase::cmbTakeoffSelect();
    // Holding the point button down traces a line in every kind.
    if (TabletInterface)
        TabletInterface->SetAllowTrace(true);
}

namespace {
// The boundary just begun or finished gives the project its extents.
bool IncludedBoundary(TTakeoffPage& page)
{
    // Index 0 is the boundary kind and item 0 is include, so an excluded boundary leaves the
    // project's extents alone.
    return page.cmbTakeoff()->currentIndex() == 0 && page.rgIncludeExclude()->ItemIndex() == 0;
}
} // namespace

// The base class acts first, so that the extents are looked for in the state it leaves behind.
// actStopTakeoffExecute keeps the same order.
void TfrmEarthMain::actNewObjectExecute()
{
    TfrmEarthBase::actNewObjectExecute();
    if (IncludedBoundary(*TakeoffPage()))
        FindProjectExtents();
}

void TfrmEarthMain::actStopTakeoffExecute()
{
    TfrmEarthBase::actStopTakeoffExecute();
    if (IncludedBoundary(*TakeoffPage()))
        FindProjectExtents();
}

// Without a plan the colour is a neutral grey, whose three equal bytes read the same in any
// channel order.
TColor TfrmEarthMain::GetPlanGridColor() { return pzPlan ? pzPlan->GridColor() : 0xC0C0C0; }

void TfrmEarthMain::ConnectViewCommands()
{
    TMainMenus& m = Menus();
    // After the frame's own handler, which is connected first.
    connect(m.mnuView, &QMenu::aboutToShow, this, [this] { Menus().mnuViewScrollbars->setChecked(pzPlan->ShowScrollBars()); });
    // The new state is the opposite of the plan's own, and the tick is then read back from the
    // plan, whatever the item did to itself when triggered.
    m.commands->bind(m.mnuViewScrollbars, [this] {
        pzPlan->SetShowScrollBars(!pzPlan->ShowScrollBars());
        Menus().mnuViewScrollbars->setChecked(pzPlan->ShowScrollBars());
    });
    m.commands->bind(m.mnuViewGridColor, [this] { mnuViewGridColorClick(); });
    // The captions are made anew at each opening, because the project's units may have changed
    // since the last one.
    connect(m.mnuOptTraceResolution, &QMenu::aboutToShow, this,
            [this] { gv::guardedCall([&] { mnuOptTraceResolutionClick(); }); });
    pzPlan->OnZoomModeChange = [this](QObject*) { gv::guardedCall([&] { zpTakeoffZoomModeChange(); }); };
    // This policy makes Qt emit customContextMenuRequested instead of calling the widget's own
    // context menu handler.
    pzPlan->PaintBox()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pzPlan->PaintBox(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { gv::guardedCall([&] { ShowPlanPopup(at); }); });
    for (QAction* a : m.mnuOptTraceResolution->actions())
        m.commands->bind(a, [this, a] {
            // Ticked outright, so choosing the item already in force does not untick it. The
            // item's data is the minimum move itself.
            a->setChecked(true);
            TabletInterface->SetMinimumMove(a->data().toInt());
        });
}

void TfrmEarthMain::PlanSettingsRestoring()
{
    TFormPosSaver& s = *FormPosSaver1();
    // The names must match those in PlanSettingsSaving. With nothing stored, the plan shows its
    // scroll bars and the minimum move is 20.
    pzPlan->SetGridColor(static_cast<TColor>(s.restoreInteger(QStringLiteral("Takeoff Grid Color"), 0xC08000)));
    pzPlan->SetShowScrollBars(s.restoreBool(QStringLiteral("Scroll Bars"), true));
    TabletInterface->SetMinimumMove(s.restoreInteger(QStringLiteral("Trace Resolution"), 20));
}

void TfrmEarthMain::PlanSettingsSaving()
{
    TFormPosSaver& s = *FormPosSaver1();
    s.saveInteger(QStringLiteral("Takeoff Grid Color"), static_cast<int>(pzPlan->GridColor()));
    s.saveBool(QStringLiteral("Scroll Bars"), pzPlan->ShowScrollBars());
    s.saveInteger(QStringLiteral("Trace Resolution"), TabletInterface->MinimumMove());
}

void TfrmEarthMain::mnuViewGridColorClick()
{
    RunGuarded([this] {
        const QColor chosen = QColorDialog::getColor(gv::toQColor(pzPlan->GridColor()), this,
                                                     QStringLiteral("Takeoff Grid Color"));
        // A cancelled colour dialog returns an invalid colour, and the grid keeps the one it has.
        if (!chosen.isValid())
            return;
        pzPlan->SetGridColor(gv::fromQColor(chosen));
        RedrawPlan();
    });
}

void TfrmEarthMain::mnuOptTraceResolutionClick()
{
    const bool metric = dmDirt->HeaderInfo()->Units == 2;
    for (QAction* a : Menus().mnuOptTraceResolution->actions()) {
        const int tag = a->data().toInt();
        // The tags count per inch, and the metric captions are rounded figures per centimetre: 50
        // / 2.54 is about 19.7 and shows as 20, and 20 / 2.54 is about 7.9 and shows as 8. Only
        // the caption changes; SetMinimumMove still gets the tag.
        const int perCentimetre = tag == 10 ? 4 : tag == 20 ? 8 : tag == 50 ? 20 : 40;
        a->setText(metric ? QStringLiteral("%1 ppc").arg(perCentimetre) : QStringLiteral("%1 ppi").arg(tag));
    }
    // A minimum move that matches none of the items leaves the ticks as they are.
    if (QAction* a = TMainMenus::valueItem(Menus().mnuOptTraceResolution, TabletInterface->MinimumMove()))
        a->setChecked(true);
}

// Built on first use and then kept, so everything set here is set once. What depends on the trench
// at hand is set by DefineTrenchHook before each showing.
Tdlg_DefineTrench* TfrmEarthMain::TrenchDialog()
{
    if (!fTDefDialog) {
        fTDefDialog = new Tdlg_DefineTrench(this);
        fTDefDialog->setDataSource(&dmDirt->dsTrench);
        fTDefDialog->SetINIFile(IniFile());
        fTDefDialog->SetINISection(QStringLiteral("Define Trench"));
        fTDefDialog->setHelpContext(1020);
        fTDefDialog->setHelpFile(gv::helpIndexFile());
        fTDefDialog->setImageList(&StyleImages());
    }
    return fTDefDialog;
}

// True means the trench was defined in the dialog. False comes both when the dialog is switched
// off, with nothing touched, and when it is cancelled, which also stops digitizing.
bool TfrmEarthMain::DefineTrenchHook(bool isNew)
{
    if (!Menus().mnuOptShowTrenchDefDlg->isChecked())
        return false;
    Tdlg_DefineTrench& dialog = *TrenchDialog();
    TQMVTrenchDefPanel* panel = TakeoffPage()->trenchDefPanel();
    // The dialog is reused, so the captions and the elevation field are set again each time from
    // the panel and from isNew.
    dialog.setDimensionCaption(panel->DimensionCaption());
    dialog.setExceptionCaption(panel->ExceptionCaption());
    dialog.setShowElevation(isNew);
    if (isNew)
        dialog.setPointDataSource(&dmDirt->dsTrenchXY);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok) {
        gv::Dataset& trench = dmDirt->tblTrench;
        // The plan takes its pen from the current trench record; with an empty table there is no
        // record to read, and the pen stays as it was.
        if (!trench.isEmpty()) {
            pzPlan->SetLineColor(TColor(trench.fieldByName("LineColor").asInteger()));
            pzPlan->SetLineStyle(trench.fieldByName("LineStyle").asInteger());
            pzPlan->SetLineWidth(trench.fieldByName("LineWidth").asInteger());
        }
        panel->ChangeType();
        InvalidatePlan();
        return true;
    }
    // A trench begun and not defined is dropped; digitizing stops either way.
    if (isNew && !dmDirt->tblTrench.isEmpty())
        dmDirt->tblTrench.deleteRecord();
    StopDigitizing();
    InvalidatePlan();
    return false;
}

QMenu* TfrmEarthMain::PlanPopup()
{
    // During a zoom mode the right button belongs to the zoom, and the caller gets null for no
    // menu.
    if (pzPlan->ZoomMode() != zm_None)
        return nullptr;
    // Called only to make sure the three menus exist; its result is not needed here.
    ViewPopup();
    const int kind = TakeoffPage()->cmbTakeoff()->currentIndex();
    // Kinds 0 and 5 have menus of their own. Every other index, also -1 for no choice, gets the
    // general one.
    return kind == 0 ? popCopyRegion : kind == 5 ? popArea : popView;
}

QMenu* TfrmEarthMain::ViewPopup()
{
    TMainMenus& m = Menus();
    // The three menus are made together, so testing one is enough.
    if (!popCopyRegion) {
        popCopyRegion = new QMenu(this);
        popCopyRegion->setObjectName(QStringLiteral("popCopyRegion"));
        popCopyRegion->addActions({actCopyAsStrip, actCopyAsRespread, actCopyAsArea});
        popArea = new QMenu(this);
        popArea->setObjectName(QStringLiteral("popArea"));
        popArea->addAction(m.actCopyArea);
        // The area kind's plan menu is this one: the cut and fill under the selected area belong here.
        popArea->addAction(actCutFill);
        popView = new QMenu(this);
        popView->setObjectName(QStringLiteral("popView"));
        popView->addActions({m.actStopTakeoff, m.actDeleteLastPoint, m.actNewObject});
        popView->addSeparator();
        // The same action objects sit in several menus, so enabling or disabling one shows in each
        // menu that holds it.
        popView->addActions({actCopyAsStrip, actCopyAsRespread, actCopyAsArea, m.actCopyArea, m.actCopyAreaContour,
                             m.actCopyAreaDesignLine, m.actChangeAreaElevation});
        popView->addSeparator();
        popView->addAction(m.actArc);
        popView->addMenu(m.mnuTakeoffCircle);
        popView->addAction(m.actRectangle);
        popView->addSeparator();
        popView->addAction(actCutFill);
        for (QMenu* menu : {popCopyRegion, popArea, popView})
            connect(menu, &QMenu::aboutToShow, this, [this] {
                // The shared actions are brought up to date just before a menu opens, which also
                // covers menus opened by another caller.
                gv::guardedCall([&] {
                    UpdateCopyActions();
                    UpdateShapeActions();
                });
            });
    }
    return popView;
}

void TfrmEarthMain::ShowPlanPopup(const QPoint& at)
{
    if (QMenu* menu = PlanPopup())
        PopupPlanMenu(menu, pzPlan->PaintBox()->mapToGlobal(at));
}

// popup() returns at once while the menu stays open, so the interruption must begin before it and
// cannot be ended here.
void TfrmEarthMain::PopupPlanMenu(QMenu* menu, const QPoint& globalAt)
{
    // The menu takes the puck's input; its closing gives it back and
    // digitizing goes on where it was.
    if (StartDigitizingDown())
        Commands().BeginInterruption();
    menu->popup(globalAt);
}

void TfrmEarthMain::zpTakeoffZoomModeChange()
{
    // A zoom mode owns the plan's right button: no plan menu stays open with it.
    if (pzPlan->ZoomMode() == zm_None)
        return;
    // The menus are null until ViewPopup first makes them, and a zoom mode can start before that.
    for (QMenu* menu : {popCopyRegion, popArea, popView})
        if (menu && menu->isVisible())
            menu->close();
}
