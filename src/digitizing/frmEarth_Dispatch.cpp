// Digitizer input: each puck action dispatched by take-off mode, and a
// digitized point taken into the current object through the document's
// capture calls and the shape commands.

#include "frmEarth_Main.h"

#include <array>

#include "digitizing/qmvbutton.h"
#include "digitizing/tablet_if.h"
#include "drawing/QMVPanZoom.h"
#include "mainwindow/TakeoffPage.h"
#include "drawing/QMVTrenchDefPanel.h"
#include "mainwindow/MainMenus.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "platform/core/IMessageSink.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QCheckBox>
#include <QScopedValueRollback>
#include <QGuiApplication>
#include <QTimer>
#include "platform/ui/GuardedCall.h"

#include <cmath>
#include <functional>

namespace {

// The kinds whose consecutive points are joined on the plan: DigitizePoint moves the pen to the
// first point of an object and draws a line to each later one. Point elevations and borings are
// marked singly, so they are absent here.
bool IsLineMode(TTakeoffMode m)
{
    return m == tm_ContourLine || m == tm_AreaElev || m == tm_Region || m == tm_Trench || m == tm_DesignLine ||
           m == tm_Length;
}

// The kinds whose points take the Elevation box's elevation.
bool TakesElevation(TTakeoffMode m)
{
    // Regions and lengths are absent because their points are saved without an elevation, so
    // DigitizePoint takes them even while the box holds text that is no number.
    return m == tm_ContourLine || m == tm_AreaElev || m == tm_PointElev || m == tm_BoringLog || m == tm_Trench ||
           m == tm_DesignLine;
}

// The kinds that accept the arc, circle and rectangle commands. SaveShapeVertex has a case for
// each of them; a kind added here needs one there too, or its vertices fall into the default
// branch and are dropped.
bool HasShapes(TTakeoffMode m)
{
    return m == tm_ContourLine || m == tm_AreaElev || m == tm_Region || m == tm_DesignLine;
}
} // namespace

// The index in the take-off list, which is -1 while nothing is chosen, so callers that use it as
// an array index check the lower bound as well. Unlike TakeoffMode it does not depend on
// digitizing being under way.
std::int32_t TfrmEarthMain::CurrentKind() const { return TakeoffPage()->cmbTakeoff()->currentIndex(); }

// Receives each puck report from the handler set in CreateTablet and passes it to the tool of the
// current activity, one of those registered in CreateTools. What an action does therefore depends
// on the state, not on this method.
void TfrmEarthMain::TabletInterfaceDigitizerButton(const TMyPacket& packet, bool moved, std::int32_t action,
                                                   std::int32_t lastAction, std::int32_t buttonNo)
{
    const TTakeoffMode mode = TakeoffMode();
    // A button held across the start or end of elevation entry does not repeat.
    if (mode != tm_None && mode != tm_SetElev)
        TabletInterface->SetLastButtonAction(action);
    fTakeoffState->Tool().Puck({action, lastAction, buttonNo, packet.pkX, packet.pkY, moved});
}

// Carries out one puck action. X and Y are tablet coordinates, and only the point, shape and
// no-action cases use them, converting to drawing coordinates through TabletToDrawing.
void TfrmEarthMain::DoDigitizerCommand(std::int32_t action, std::int32_t X, std::int32_t Y)
{
    // Only the remainder chooses the command: 130, for example, is handled as 2.
    action %= 128;
    switch (action) {
    case daPoint:
        DigitizePoint(X, Y);
        break;
    case daStopDigitizing:
        alTakeoff().execute(Menus().actStopTakeoff);
        break;
    case daSelect:
        ToggleSelectMode();
        break;
    case daNewObject: {
        // A copy in progress ends and the open object is closed before the next one begins;
        // otherwise the flags set below would already mark a new object and CloseCurrentObject
        // would skip the closing.
        EndCopyArea();
        CloseCurrentObject();
        // The kinds with a Takeoff command begin their next object through it.
        TMainMenus& m = Menus();
        // The list's index picks the action directly, so the order must match the first six
        // entries of the take-off list: index 2 runs actTopsoilRespread.
        const std::array<QAction*, 6> kindActions{m.actProjectBoundary, m.actTopsoilStrip, m.actTopsoilRespread,
                                                  m.actContourLine,     m.actPointElevation, m.actAreaElevation};
        const std::int32_t kind = CurrentKind();
        if (kind >= 0 && kind < std::int32_t(kindActions.size())) {
            alTakeoff().execute(kindActions[std::size_t(kind)]);
            break;
        }
        // Reached for index 6 and up, and for -1. Nothing is saved yet: the flag makes the next
        // point open the object's record in DigitizePoint.
        fCommands->setNewObject(true);
        SetFirstPointHook(true);
        break;
    }
    case daToggleSubtype: {
        EndCopyArea();
        // Indexes 0 to 2 switch the include/exclude choice, the later kinds the proposed one.
        TQMVRadioGroup* g = CurrentKind() <= 2 ? TakeoffPage()->rgIncludeExclude() : TakeoffPage()->rgProposed();
        // Swaps the two choices: 1 - 0 gives 1, and 1 - 1 gives 0.
        g->SetItemIndex(1 - g->ItemIndex());
        break;
    }
    case daSetElevation:
        EndCopyArea();
        pzPlan->SetShowCursor(false);
        TemplateInterfaceSetElevation();
        break;
    case daIncreaseElevation:
        // Triggering a disabled QAction does nothing, so the puck is held to the same limits as
        // the menu.
        Menus().actIncreaseElevation->trigger();
        break;
    case daDecreaseElevation:
        Menus().actDecreaseElevation->trigger();
        break;
    case daPopupMenu:
        // The plan view's menu, where the puck's hand is.
        PopupPlanMenu(ViewPopup(), mapToGlobal(QPoint(width() / 4, height() / 4)));
        break;
    case daDeleteLastPoint:
        alTakeoff().execute(Menus().actDeleteLastPoint);
        break;
    case daArc:
    case daCircleCenterRadius:
    case daCircle3Points:
    case daRectangle: {
        // Indexed by action - daArc, so the four action codes must stay consecutive and in this
        // order.
        static constexpr TShape shapes[] = {TShape::Arc, TShape::CircleCenterRadius, TShape::Circle3Points,
                                            TShape::Rectangle};
        const TShape shape = shapes[action - daArc];
        // A shape starts only when no other command runs and the kind accepts shapes. Pressing the
        // same shape's button again just gives its next point; pressing a different shape's button
        // while one is running does nothing.
        if (fCommands->TakeoffCommand() == tc_Normal && HasShapes(TakeoffMode()))
            fCommands->StartShape(shape);
        // one press starts the command and gives its first point
        if (TTakeoffCommands::ShapeOf(fCommands->TakeoffCommand()) == shape)
            DigitizePoint(X, Y);
        break;
    }
    case daNoAction:
        // The puck moved without a command: the plan's cursor follows it and nothing is saved.
        if (pzPlan)
            pzPlan->SetCursorXY(pzPlan->BmptoPBox(TabletToDrawing(TQMVRealPoint{double(X), double(Y)})));
        break;
    default:
        break;
    }
}

// Takes one tablet point into the current object. The point is converted to drawing coordinates
// and checked against the drawing's extent, then offered to the running shape command; if that
// does not take it, it is saved as an ordinary point, after the record of a new object if one is
// due.
void TfrmEarthMain::DigitizePoint(std::int32_t X, std::int32_t Y)
{
    // A slip in the box must not give the point the elevation the box held
    // before; the box is marked and the status line says why.
    double typed = 0.0;
    // Tested before anything changes, so a refused press leaves the new-object flag, the shape
    // command and the last point as they were.
    if (TakesElevation(TakeoffMode()) && !TypedElevation(typed)) {
        SetStatusText(QString::fromStdString(NotAValidElevation() +
                                             " The point was not taken: type its elevation in the Elevation box."));
        return;
    }
    fCommands->NotePointArrived();
    TabletInterface->setOld(X, Y);
    const TQMVRealPoint P = TabletToDrawing(TQMVRealPoint{double(X), double(Y)});
    fLastDigitized = P;
    const TQMVRealPoint& extent = dmDirt->HeaderInfo()->DrawingExtent;
    // The finite test is needed because every comparison with NaN is false, which would let such a
    // point count as inside. The edges belong to the drawing: with an extent of 1000 by 800, X =
    // 1000 is inside and X = 1000.5 is outside.
    const bool outside = !std::isfinite(P.X) || !std::isfinite(P.Y) || P.X < 0 || P.Y < 0 || P.X > extent.X ||
                         P.Y > extent.Y;
    if (outside) {
        // For the other kinds a point off the drawing is dropped here, before any record is opened
        // for it.
        if (TakeoffMode() != tm_AreaElev && TakeoffMode() != tm_Region && TakeoffMode() != tm_Trench)
            return;
        ClipOutsidePoint(P);
    }
    if (!fCommands->DoShapeCommand(P)) {
        // Read once, before the object's record is saved, because the length and pen steps below
        // must still know whether this point began the object.
        const bool newObject = fCommands->NewObject();
        if (newObject)
            SaveNewObject();
        const TQMVDirtDrawEngine& pen = *pzPlan->DrawEngine();
        switch (TakeoffMode()) {
        case tm_PointElev:
            dmDirt->SavePoint(pen.LineColor(), static_cast<std::int32_t>(pen.PointStyle()), pen.LineWidth(), fElevation,
                              ProposedSide(), P.X, P.Y, {});
            pzPlan->PointAtPoint(P);
            break;
        case tm_BoringLog:
            dmDirt->SaveBoringLog(pen.LineColor(), static_cast<std::int32_t>(pen.PointStyle()), pen.LineWidth(),
                                  fElevation, P.X, P.Y);
            pzPlan->PointAtPoint(P);
            break;
        case tm_Trench:
            dmDirt->SaveTrenchPoint(P.X, P.Y, fElevation, TakeoffPage()->cbCalcInvElev()->isChecked());
            break;
        case tm_DesignLine:
            dmDirt->SaveDesignLinePoint(P.X, P.Y, fElevation);
            break;
        case tm_CopyArea:
            pzPlan->SetShowCursor(false);
            dmDirt->CopyArea(pzPlan->CopyAreaCursor(), P);
            InvalidatePlan();
            break;
        case tm_Length:
            // The first point of a length carries 0; each later one carries the distance from the
            // point before it, which is why fLastLengthPoint is updated after every save.
            dmDirt->SaveLengthPoint(P.X, P.Y, newObject ? 0.0 : dmDirt->CalculateLength(fLastLengthPoint, P));
            fLastLengthPoint = P;
            break;
        // Contours, areas and regions are saved here.
        default:
            SaveShapeVertex(P);
            break;
        }
        if (IsLineMode(TakeoffMode())) {
            if (newObject)
                pzPlan->MoveToPoint(P);
            else
                pzPlan->LineToPoint(P);
        }
        fCommands->OrdinaryPointTaken(P);
    }
    // Reached for shape points as well as ordinary ones. The early returns above skip it, so a
    // refused or dropped point leaves the first-point flag standing for the next press.
    SetFirstPointFlag(false);
    post({gv::WM_POINTDIGITIZED, 0, 0});
}

// ---- select mode

double TfrmEarthMain::PickRadius() const { return std::trunc(pzPlan->Zoom() * 8); }

// The puck's side of select mode: a press picks at once, while movement only restarts the timer,
// so that the test under the cursor waits until the puck has rested for 100 ms.
void TfrmEarthMain::SelectWithPuck(std::int32_t action, std::int32_t X, std::int32_t Y)
{
    // Stopped before anything else, so that a hover test still due cannot run after a pick.
    fTimSelect->stop();
    fTimSelect->setInterval(100);
    const TQMVRealPoint P = TabletToDrawing(TQMVRealPoint{double(X), double(Y)});
    pzPlan->SetCursorXY(pzPlan->BmptoPBox(P));
    if (action == daPoint)
        PickAt(P, true);
    else if (action == daNoAction)
        fTimSelect->start();
}

// Picks the object of the current kind nearest the rules of SelectTest at P and makes it the
// document's current record. Select mode is left whether or not something was hit; the result
// tells which.
bool TfrmEarthMain::PickAt(TQMVRealPoint P, bool reopenTablet)
{
    pzPlan->SetShowCursor(false);
    // Read before select mode is left, since SelectModeEnds may close a tablet that select mode
    // had opened.
    const bool tabletWasOpen = GetTabletOpen();
    // Leaving select mode comes first, as the select button's release does.
    ToggleSelectMode();
    const std::int32_t kind = CurrentKind();
    // The hit is marked on the plan as it stands, in the selection colour,
    // which must not become the kind's style: a repaint still due comes first.
    pzPlan->PaintBox()->repaint();
    bool hit = false;
    {
        // The flag is put back when the block ends, also when SelectTest throws.
        const QScopedValueRollback picking(fPicking, true);
        hit = dmDirt->SelectTest(kind, ProposedSide(), P, PickRadius());
    }
    pzPlan->PaintBox()->update();
    if (!hit) {
        pzPlan->SetShowCursor(false);
        return false;
    }
    fSelected = P;
    fSelectedType = kind;
    dmDirt->GoToSelection();
    if (kind == 6)
        TakeoffPage()->trenchDefPanel()->ChangeType();
    // The puck that picked stays the pointer: its context opens again.
    if (reopenTablet && tabletWasOpen && !GetTabletOpen()) {
        TabletInterface->enableTablet(false);
        TabletInterface->OpenTablet();
    }
    return true;
}

// The hover test, run once the pointer has rested. Its result is not used and select mode stays
// on, unlike in PickAt.
void TfrmEarthMain::timSelectTimer()
{
    fTimSelect->stop();
    // The timer carries no point, so the place is read back from the cursor; the cursor is hidden
    // during the test and shown again at the same pixel.
    const QPoint at = pzPlan->CursorXY();
    TQMVRealPoint P = pzPlan->PBoxtoBmp(at);
    pzPlan->SetShowCursor(false);
    dmDirt->SelectTest(CurrentKind(), ProposedSide(), P, PickRadius());
    pzPlan->SetCursorXY(at);
    pzPlan->SetShowCursor(true);
}

// The mouse's counterpart to the puck's movement. Each call starts the wait afresh: with moves 40
// ms apart no test runs until 100 ms after the last one.
void TfrmEarthMain::SelectHover(const TQMVRealPoint& P)
{
    fTimSelect->stop();
    fTimSelect->setInterval(100);
    pzPlan->SetCursorXY(pzPlan->BmptoPBox(P));
    pzPlan->SetShowCursor(true);
    fTimSelect->start();
}

void TfrmEarthMain::SelectModeBegins()
{
    pzPlan->SetSelectionCursor(true);
    pzPlan->SetShowCursor(true);
    // The cross-hair is the pointer over the plan.
    pzPlan->PaintBox()->setCursor(Qt::BlankCursor);
    // The puck picks as well as the mouse.
    fSelectOpenedTablet = false;
    if (fLibHandle && !GetTabletOpen()) {
        OpenTabletHook();
        // Read back rather than assumed, so that a tablet that failed to open is not closed later
        // as if select mode had opened it.
        fSelectOpenedTablet = GetTabletOpen();
    }
}

void TfrmEarthMain::SelectModeEnds(TTakeoffMode to)
{
    fTimSelect->stop();
    pzPlan->SetSelectionCursor(false);
    pzPlan->SetShowCursor(GetTabletOpen());
    pzPlan->PaintBox()->unsetCursor();
    // Only a tablet opened by select mode is closed, and not when take-off follows, which needs it
    // open.
    if (fSelectOpenedTablet && ActivityOf(to) != TTakeoffActivity::Takeoff)
        CloseTabletHook();
    fSelectOpenedTablet = false;
}

bool TfrmEarthMain::PlanInZoomMode() const { return pzPlan->ZoomMode() != zm_None; }

// The view passes the mouse on only while no zoom or pan mode has it.
void TfrmEarthMain::PlanMouseMove(const QPoint& at)
{
    if (!fLoading && !PlanInZoomMode())
        fTakeoffState->Tool().Hover(pzPlan->PBoxtoBmp(at));
}

void TfrmEarthMain::PlanMouseUp(Qt::MouseButton button, const QPoint& at)
{
    if (!fLoading && !PlanInZoomMode() && button == Qt::LeftButton)
        fTakeoffState->Tool().Click(pzPlan->PBoxtoBmp(at));
}

void TfrmEarthMain::PlanMouseLeave()
{
    // Passed on even in a zoom mode, unlike moves and clicks.
    if (!fLoading)
        fTakeoffState->Tool().Leave();
}

// Gives the plan's pen the style stored in the current record of the kind's table. Without an open
// table holding a record the pen stays as it is.
void TfrmEarthMain::SetPenFromRecord()
{
    gv::Dataset* t = dmDirt->KindTable(CurrentKind());
    if (!pzPlan || !t || !t->active() || t->isEmpty())
        return;
    const auto value = [t](const char* name, const std::function<void(std::int32_t)>& set) {
        // A field the table lacks, or one that is null, leaves that part of the pen unchanged.
        if (const gv::Field* f = t->findField(name); f && !f->isNull())
            set(f->asInteger());
    };
    value("Color", [this](std::int32_t v) { pzPlan->SetLineColor(static_cast<TColor>(v)); });
    value("LineWidth", [this](std::int32_t v) { pzPlan->SetLineWidth(v); });
    value("LineStyle", [this](std::int32_t v) { pzPlan->SetLineStyle(v); });
    value("FillStyle", [this](std::int32_t v) { pzPlan->SetFillStyle(v); });
    value("PointStyle", [this](std::int32_t v) { pzPlan->SetPointStyle(static_cast<TZRPointStyle>(v)); });
}

// ---- copying an area

void TfrmEarthMain::CopyAreaCommand()
{
    // The command is a switch: given again while a copy is under way, it ends it.
    if (pzPlan->CopyArea()) {
        EndCopyArea();
        return;
    }
    // The copy is placed with the puck.
    if (!StartDigitizingDown() && !TabletReadyFor(tr("Copying an area")))
        return;
    TCopyAreaCursor& cursor = pzPlan->CopyAreaCursor();
    cursor.Free();
    dmDirt->tblPoly.GetSelectedAreaReal(cursor);
    // The outline in pixels from its anchor, which follows the pen.
    const QPoint origin = pzPlan->BmptoPBox(cursor.RealOrigin);
    for (std::int32_t i = 0; i < cursor.Count; ++i) {
        const QPoint p = pzPlan->BmptoPBox(cursor.RealPoints[std::size_t(i)]);
        // Offsets are in pixels at the present zoom: with the anchor at (200, 150), a corner at
        // (230, 140) becomes (30, -10).
        cursor.Cursor[std::size_t(i)] = {p.x() - origin.x(), p.y() - origin.y()};
    }
    pzPlan->SetShowCursor(false);
    pzPlan->SetCopyArea(true);
    // The copy is placed with the puck: digitizing starts for it, in the
    // mode the area kind takes while the plan copies.
    if (StartDigitizingDown())
        SetTakeoffMode(tm_CopyArea);
    else
        StartDigitizing();
    Menus().actCopyArea->setChecked(true);
}

void TfrmEarthMain::EndCopyArea()
{
    TfrmEarthBase::EndCopyArea();
    // Callers such as StopDigitizing come here without asking whether a copy is running; the plan
    // and its cursor are touched only if one is.
    if (pzPlan && pzPlan->CopyArea()) {
        pzPlan->SetCopyArea(false);
        pzPlan->SetShowCursor(GetTabletOpen());
    }
    Menus().actCopyArea->setChecked(false);
}

// ---- messages

void TfrmEarthMain::HandleMessage(const gv::WindowMessage& message)
{
    // Handled entirely here and not passed to the base: wParam is the area copied from, lParam the
    // new one.
    if (message.msg == gv::WM_NEWAREA) {
        NewArea(static_cast<std::int32_t>(message.wParam), static_cast<std::int32_t>(message.lParam), 0);
        return;
    }
    TfrmEarthBase::HandleMessage(message);
    // After the frame's prompt the plan marks the point and labels it.
    if (message.msg == gv::WM_PROMPTPOINTELEV && !dmDirt->tblPoint.isEmpty()) {
        gv::Dataset& t = dmDirt->tblPoint;
        const TQMVRealPoint at{t.fieldByName("X").asFloat(), t.fieldByName("Y").asFloat()};
        pzPlan->PointAtPoint(at);
        if (LabelsShown())
            Label(at, t.fieldByName("Elevation").asFloat());
    } else if (message.msg == gv::WM_PROMPTBORINGLOG && !dmDirt->tblBorings.isEmpty()) {
        // So is a boring, with its ID, also when no dialog asked for it.
        gv::Dataset& t = dmDirt->tblBorings;
        const TQMVRealPoint at{t.fieldByName("X").asFloat(), t.fieldByName("Y").asFloat()};
        pzPlan->PointAtPoint(at);
        if (LabelsShown())
            Label(at, QString::fromStdString(t.fieldByName("Boring_id").asString()));
    } else if (message.msg == gv::WM_PROMPTCONTOUR && fCommands->WasFirst() && LabelsShown()) {
        // Only the first point of a contour is labelled, so a line of twenty points shows its
        // elevation once.
        Label(fLastDigitized, fElevation);
    }
}

void TfrmEarthMain::NewArea(std::int32_t previous, std::int32_t area, int attempt)
{
    // The layers are copied once the mouse button is up; while it stays
    // down the copy waits a bounded while, then gives up and says so.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton) {
        // The count starts at 0, so the copy is given up after NewAreaRetries waits of
        // NewAreaRetryMs each.
        if (attempt >= NewAreaRetries) {
            SetStatusText(tr("The layers of area %1 were not copied to area %2: the mouse button stayed down.")
                              .arg(previous)
                              .arg(area));
            return;
        }
        // With this window as the timer's context, a retry still due is dropped if the window is
        // destroyed.
        QTimer::singleShot(NewAreaRetryMs, this, [this, previous, area, attempt] {
            gv::guardedCall([&] { NewArea(previous, area, attempt + 1); });
        });
        return;
    }
    if (AskCopyInfo(1, dmDirt->HeaderInfo()->CopyLayer))
        dmDirt->CopyPolyLayers(previous, area);
}

// ---- ITakeoffHost

bool TfrmEarthMain::FirstPointFlag() const { return TabletInterface && TabletInterface->FirstPoint(); }

void TfrmEarthMain::SetFirstPointFlag(bool value)
{
    if (TabletInterface)
        TabletInterface->SetFirstPoint(value);
}

void TfrmEarthMain::MovePenTo(const TQMVRealPoint& p) { pzPlan->MoveToPoint(p); }

// Opens the record of a new object in the plan's current pen style; DigitizePoint calls it before
// saving the first point. Point elevations and borings fall through to the default, because
// SavePoint and SaveBoringLog store the style together with the point.
void TfrmEarthMain::SaveNewObject()
{
    const TQMVDirtDrawEngine& pen = *pzPlan->DrawEngine();
    const bool proposed = ProposedSide();
    switch (TakeoffMode()) {
    case tm_ContourLine:
        // A contour has one elevation, kept with the object, so SaveContourPoint takes only the
        // position; areas and design lines pass an elevation with each point instead.
        dmDirt->SaveContour(pen.LineColor(), pen.LineStyle(), pen.LineWidth(), fElevation, proposed, {});
        break;
    case tm_AreaElev:
        dmDirt->SaveArea(pen.LineColor(), pen.LineStyle(), pen.FillStyle(), pen.LineWidth(), proposed, 0);
        break;
    case tm_Region:
        dmDirt->SaveRegion(pen.LineColor(), pen.LineStyle(), pen.FillStyle(), pen.LineWidth(), proposed, {}, 0.0,
                           std::max(0, CurrentKind()));
        break;
    case tm_Trench:
        dmDirt->SaveTrench(pen.LineColor(), pen.LineStyle(), pen.LineWidth());
        break;
    case tm_DesignLine:
        dmDirt->SaveDesignLine(pen.LineColor(), pen.LineStyle(), pen.LineWidth(), proposed);
        break;
    case tm_Length:
        dmDirt->SaveLength(pen.LineColor(), pen.LineStyle(), pen.LineWidth());
        break;
    default:
        break;
    }
}

// Adds one vertex to the open object, whose record must already exist. DigitizePoint saves design
// line points itself, so that case serves other callers.
void TfrmEarthMain::SaveShapeVertex(const TQMVRealPoint& p)
{
    switch (TakeoffMode()) {
    case tm_ContourLine:
        dmDirt->SaveContourPoint(p.X, p.Y);
        break;
    case tm_AreaElev:
        dmDirt->SaveAreaPoint(p.X, p.Y, fElevation);
        break;
    case tm_Region:
        dmDirt->SaveRegionPoint(p.X, p.Y);
        break;
    case tm_DesignLine:
        dmDirt->SaveDesignLinePoint(p.X, p.Y, fElevation);
        break;
    default:
        break;
    }
}

bool TfrmEarthMain::DeleteLastDocumentPoint(TQMVRealPoint& newLast)
{
    // The document is given the list's index, not the take-off mode, as in SelectTest and
    // KindTable.
    return dmDirt->DeleteLastPoint(CurrentKind(), newLast);
}
