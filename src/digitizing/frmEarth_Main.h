#pragma once

#include "mainwindow/TakeoffCommands.h"
#include "mainwindow/frmEarth_Base.h"
#include "digitizing/DrawingPlacement.h"
#include "digitizing/ReviewPanel.h"
#include "drawing/LabelSpace.h"

#include <functional>

#include <memory>
#include <vector>

#include <QRect>

#include <QString>
#include <QStringList>

class TFileDrag;
class QTimer;
class QMenu;
class QToolButton;
class TQMVPanZoomPanel;
class TQMVTabletInterface;
class TQMVTemplateInterfaceDirt;
class TQMVButtonHandler_Dirt;
class TDigInfoDlg;
struct TMyPacket;

// The program's main window: the frame with the plan view in the Takeoff
// page and the tablet. Units: frmEarth_Main.cpp (creation, start-up, files,
// device hooks), frmEarth_Painters.cpp (the plan painters).
class TfrmEarthMain : public TfrmEarthBase {
    Q_OBJECT
public:
    // The command line's arguments (the project to open) are taken at start-up.
    explicit TfrmEarthMain(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TfrmEarthMain() override;

    TQMVPanZoomPanel* PlanView() const { return pzPlan; }
    TQMVTabletInterface* Tablet() const { return TabletInterface; }
    TQMVTemplateInterfaceDirt* Template() const { return TemplateInterface; }
    TQMVButtonHandler_Dirt* DigitizerButtons() const { return ButtonHandler; }

    // A project file by its last suffix, in any case ("site.plan.ewd" is one).
    static bool IsProjectFile(const QString& path);
    // Reads a project into the document with user input held off meanwhile;
    // false (and the document fresh) when it could not be read.
    bool LoadProject(const QString& path);
    // A dropped file is taken only after start-up, when no command runs and
    // no project is being read.
    bool AcceptsDrop() const;
    // Takes the files dropped on the window once start-up is done.
    TFileDrag* FileDrag() const { return FileDrag1; }
    bool StartupHandled() const { return fStartupHandled; }
    // Without a project to open, start-up offers the start-up dialog (the program sets it).
    bool OfferStartupDialog = false;

    // The review display's choices.
    using TReviewDisplay = ::TReviewDisplay;
    TReviewDisplay& ReviewDisplay() { return fReview; }
    TReviewPanel* ReviewPanel() const { return fReviewPanel; }
    // The objects the Takeoff page shows for the kind, over the boundaries.
    void DrawKind(int kind);
    // Where the last paint of the plan put its labels; none overlaps another.
    const std::vector<QRect>& LabelBoxes() const { return fLabelBoxes.Boxes(); }

    void AllocatePlanBitmap() override;
    bool GetCopyAreaActive() override;
    bool GetTabletOpen() override;
    void CloseTabletHook() override;
    TQMVRealPoint TabletToDrawing(const TQMVRealPoint& tabletPoint) override;
    void SetDefaultPen() override;
    std::int32_t GetProjectResolution() override;
    TColor GetPlanGridColor() override;
    // No command writes the pen back into a record: objects keep the style they were saved with.
    void StorePenInRecord() override {}
    void UpdateWindowCaption() override;
    // A corner off the drawing is kept as it was taken: nothing is clipped.
    void ClipOutsidePoint(const TQMVRealPoint&) override {}
    void InvalidatePlan() override;
    void OpenTabletHook() override;
    void RedrawPlan() override;
    void ReopenTabletHook() override;
    // Start Digitizing pressed: down starts digitizing, up stops it.
    void ResumeDigitizing() override;
    // Closes the area or region being traced on its first corner.
    void CloseCurrentObject() override;
    // Switching select mode on or off stops digitizing first.
    void SetSelectMode(bool endExamine) override;
    void BindDrawEvents() override;
    void SetFirstPointHook(bool firstPoint) override;
    // The pen takes the drawing attributes of the current object's record.
    void SetPenFromRecord() override;
    void EndSetElevation() override;
    void ResetZoomMode() override;
    bool DefineTrenchHook(bool isNew) override;
    // Digitizing opens the tablet's context and stopping closes it.
    void StartDigitizing() override;
    void StopDigitizing() override;
    void FollowTabletWithTemplate();
    // Take-off needs the scale and the drawing's place (and, for one of
    // several drawings, its alignment); then a grid size is chosen if none is.
    bool StartDigitizingVisible() const override;
    void UpdateTaskAvailability() override;

    void ApplyProjectHeader() override;
    // The plan shows the project's extents and the calculation grid the
    // header holds.
    void ProjectExtentsFound() override;
    void CalculationGridSetUp() override;
    // The frame's, then stream tracing allowed for the kind.
    void cmbTakeoffSelect() override;
    // The frame's; after a project boundary the plan learns its extents.
    void actNewObjectExecute() override;
    void actStopTakeoffExecute() override;
    // A fresh project: the tablet back at full resolution, the drawing
    // neither positioned nor aligned, one drawing.
    void InitializeControls() override;
    // "Positioned" or not; Align Dwg., its label and Fit Drawing follow.
    void SetPositioned(bool positioned) override;
    void ShowSkewShrink() override;
    // "Not Aligned": the sheet must be aligned again before take-off.
    void ResetAlignment();
    // The tablet's units follow the project's, and the tablet-to-paper
    // factor follows both.
    void SetUnits(std::int32_t units) override;
    // A tablet plugged in or unplugged while the program runs (the tablet
    // server looks every two seconds): menus, button map, the template and
    // an open context follow; an unplugged tablet is reported once.
    void TabletPresenceChanged();
    // Without a tablet a command that takes points from the puck says so
    // (once, plainly) and answers false.
    bool TabletReadyFor(const QString& command);
    void CopyAreaCommand() override;
    void EndCopyArea() override;

    // ---- digitizer input (frmEarth_Dispatch.cpp)
    TTakeoffCommands& Commands() { return *fCommands; }
    // The tablet component's button event, dispatched by take-off mode.
    void TabletInterfaceDigitizerButton(const TMyPacket& packet, bool moved, std::int32_t action,
                                        std::int32_t lastAction, std::int32_t buttonNo);
    // One button action in a drawing mode at tablet position X, Y.
    void DoDigitizerCommand(std::int32_t action, std::int32_t X, std::int32_t Y);
    // Takes the point at tablet position X, Y into the current object.
    void DigitizePoint(std::int32_t X, std::int32_t Y);
    // The elevation new objects and vertices take.
    double TakeoffElevation() const { return fElevation; }
    void SetTakeoffElevation(double e) { fElevation = e; }

    // ITakeoffHost: the plan view's and the document's side
    bool FirstPointFlag() const override;
    void SetFirstPointFlag(bool value) override;
    void MovePenTo(const TQMVRealPoint& p) override;
    void RepaintPlan() override { InvalidatePlan(); }
    void SaveNewObject() override;
    void SaveShapeVertex(const TQMVRealPoint& p) override;
    bool DeleteLastDocumentPoint(TQMVRealPoint& newLast) override;
    void DrawReviewView() override;
#define GV_PAINTER_DECL(name)                                                                                    \
    void name(std::int32_t, std::int32_t, TColor, std::int32_t, std::int32_t, TZRPointStyle, std::int32_t,        \
              pElevationArray, bool, pXYRealArray, std::int32_t, bool, void*) override
    GV_PAINTER_DECL(DrawArea);
    GV_PAINTER_DECL(DrawBoring);
    GV_PAINTER_DECL(DrawContour);
    GV_PAINTER_DECL(DrawDesignLine);
    GV_PAINTER_DECL(DrawLength);
    GV_PAINTER_DECL(DrawPoint);
    GV_PAINTER_DECL(DrawRegion);
    GV_PAINTER_DECL(DrawTrench);
#undef GV_PAINTER_DECL

    // The layers of the previous area copied to a new one (the document asks).
    void NewArea(std::int32_t previous, std::int32_t area, int attempt);
    static constexpr int NewAreaRetries = 50;
    static constexpr int NewAreaRetryMs = 100;

    // ---- command template and elevation entry (frmEarth_Template.cpp)
    // The tablet component's test: the template's answer while it is enabled.
    void TabletInterfaceTestCommand(const TMyPacket& packet, bool changed, bool& isCommand);
    void TemplateInterfaceNumericPad(std::int32_t keyCode);
    void TemplateInterfaceSelect();
    void TemplateInterfaceSetElevation();
    // A puck button as a keypad key during elevation entry.
    void DoSetElevationKey(std::int32_t action, std::int32_t buttonNo);
    // Elevation entry begins from a take-off mode; a template key types into it.
    void ElevationEntryBegins(TTakeoffMode from);
    void ElevationKeypad(std::int32_t keyCode);
    // Places the template where its settings say and enables it as the menu says.
    void PositionTemplate();
    void LocateTemplate(bool vertical);

    // ---- select mode (frmEarth_Dispatch.cpp)
    // What select mode shows while it lasts: the selection cross-hair, no
    // mouse pointer over the plan, the tablet open for the puck's pick.
    void SelectModeBegins();
    void SelectModeEnds(TTakeoffMode to);
    // The pointer over the plan in select mode: the cross-hair follows it
    // and the object under it is highlighted after a short rest.
    void SelectHover(const TQMVRealPoint& P);
    // The plan view's mouse is for zooming or panning, not for picking.
    bool PlanInZoomMode() const;
    // Picks the object of the current kind at drawing point P, leaving
    // select mode; true when one was hit.
    bool PickAt(TQMVRealPoint P, bool reopenTablet);
    void SelectWithPuck(std::int32_t action, std::int32_t X, std::int32_t Y);
    void timSelectTimer();
    QTimer* SelectTimer() const { return fTimSelect; }

    // ---- digitizer commands of the menus (frmEarth_DigitizerMenus.cpp)
    void actProjPosDwgExecute();
    void actProjAlignExecute();
    void mnuOptDigitizerButtonsClick();
    void mnuHelpDigitizerInfoClick();
    // Shows a puck dialog and answers its modal result; tests feed points.
    std::function<int(Tdlg_Digitizer_Base&)> RunPuckDialog;

protected:
    void HandleMessage(const gv::WindowMessage& message) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    // ---- zoom buttons, View and Options additions (frmEarth_View.cpp)
public:
    QToolButton* sbZoomIn = nullptr;
    QToolButton* sbZoomOut = nullptr;
    QToolButton* sbZoomSel = nullptr;
    QToolButton* sbPan = nullptr;
    QToolButton* sbZoomMax = nullptr;
    QToolButton* sbZoomProj = nullptr;
    void ResetZoomButtons() override;
    // A zoom mode button went down or up.
    void sbZoomClick(QToolButton* button, TQMVZoomMode mode);
    void sbZoomMaxClick();
    // Fits the project boundary's view into the plan.
    void sbZoomProjClick() override;
    bool PlanInvertsY() const override;
    // Captions by the project's units, the tick by the tablet's minimum move.
    void mnuOptTraceResolutionClick();
    void mnuViewGridColorClick();
    // The plan view's popup for the kind and zoom mode: the region popup for
    // boundaries, the area popup for areas, else the plan view's own; none
    // while a zoom mode is on.
    QMenu* PlanPopup();
    // The plan view's own menu (the puck's popup button shows it).
    QMenu* ViewPopup();
    void ShowPlanPopup(const QPoint& at);
    // A plan menu at a screen position; the tablet waits while it is open.
    void PopupPlanMenu(QMenu* menu, const QPoint& globalAt);
    void zpTakeoffZoomModeChange();
    // The Define Trench dialog, created on first use.
    class Tdlg_DefineTrench* TrenchDialog();

private:
    class Tdlg_DefineTrench* fTDefDialog = nullptr;
    QMenu* popCopyRegion = nullptr;
    QMenu* popArea = nullptr;
    QMenu* popView = nullptr;
    QWidget* CreateZoomBar(QWidget* view);
    void ConnectViewCommands();
    void CreatePlanView();
    void CreateTablet();
    // Without a tablet the status bar says why.
    void ShowTabletState();
    // The start-up message: the command line's project, else the start-up dialog.
    void StartupMessage();
    void PaintPlan();
    void DrawReview(const TReviewDisplay& r);
    // The whole drawing space in the view, once the view has its size.
    void FitDrawingSpace();
    // Ctrl and Shift switch the plan's zoom mode while the Takeoff page shows.
    void PreviewKey(QEvent* e);
    // The settings this window keeps in "Main Form" beside the frame's.
    void PlanSettingsRestoring();
    void PlanSettingsSaving();
    void CreateZoomCursors();
    // The mode of the zoom button that is down; zm_None when none is.
    TQMVZoomMode ZoomButtonMode() const;
    // Before a painter draws: stores the kind's default or saves the pen.
    // The engine's parameters saved (true) when the painter must not store
    // the object's style as its kind's default.
    bool BeginPaint(bool marked);
    // Whether the painter draws the picked object of the current kind.
    bool MarkedSelection(std::int32_t kind, std::int32_t objectNo);
    void Label(const TQMVRealPoint& at, double value);
    void Label(const TQMVRealPoint& at, const QString& text);
    // The labels printed since the plan was cleared, in screen pixels.
    TLabelSpace fLabelBoxes;
    bool LabelsShown() const;
    void LabelEach(const TQMVRealPoint* points, const double* elevations, std::int32_t count);

    TQMVPanZoomPanel* pzPlan = nullptr;
    TQMVTabletInterface* TabletInterface = nullptr;
    TQMVTemplateInterfaceDirt* TemplateInterface = nullptr;
    TQMVButtonHandler_Dirt* ButtonHandler = nullptr;
    QString fOldElevation;
    QTimer* fTimSelect = nullptr;
    double PickRadius() const;
    // The plan view's mouse, which it passes on only while no zoom mode is on.
    void PlanMouseMove(const QPoint& at);
    void PlanMouseUp(Qt::MouseButton button, const QPoint& at);
    void PlanMouseLeave();
    // One tool per take-off activity (TakeoffTools.h).
    std::unique_ptr<TTakeoffTool> fDigitizeTool;
    std::unique_ptr<TTakeoffTool> fSelectTool;
    std::unique_ptr<TTakeoffTool> fElevationTool;
    void CreateTools();
    // Select mode opened the tablet's context for the puck's pick.
    bool fSelectOpenedTablet = false;
    // A pick marks its hit: the painters keep the styles as they are.
    bool fPicking = false;
    void CreateReviewPanel();
    TQMVRealPoint fLastDigitized{};
    TReviewPanel* fReviewPanel = nullptr;
    void CreateTemplate();
    void BindTemplateMenu();
    void TemplateSettingsRestoring();
    void TemplateSettingsSaving();
    void BindDigitizerMenus();
    // Digitizer Buttons and Command Template, offered only with a tablet driver.
    void UpdateDeviceMenus();
    void UpdateAlignAction();
    TPuckDialogSettings PuckDialogSettings();
    void AfterPlacement(TDrawingPlacement& placement);
    int DigitizeScale(TdlgScale_base& dialog) override;
    void RunPlacement(bool (TDrawingPlacement::*command)(const TPuckDialogSettings&));
    QStringList fStartupArguments;
    // Opens the project dropped on the window: exactly one file with the
    // project extension; anything else is refused with a message saying why.
    void FileDrag1Drop();
    TFileDrag* FileDrag1 = nullptr;
    bool fStartupHandled = false;
    bool fLoading = false;
    bool fFitPending = false;
    // The fit the plan shows, kept while the user leaves the view as the fit
    // left it: a resize fits it again, so an enlarged window shows the plan
    // large, not small in its corner.
    enum class TPlanFit { None, DrawingSpace, Project };
    TPlanFit fPlanFit = TPlanFit::None;
    double fFitZoom = 0;
    TQMVRealPoint fFitOrigin{};
    void KeepPlanFit(TPlanFit fit);
    bool PlanAsFitted() const;
    // The plan draws the calculation grid: ticked in the View menu, with a
    // grid size, and for the current kind (the Review panel's own tick).
    bool PlanShowsGrid();
    // Sees the window's keys first; goes before the window's parts do.
    QObject* fKeyPreview = nullptr;
    TReviewDisplay fReview;
    TQMVRealPoint fLastLengthPoint{};
    // The current object kind of the take-off bar, -1 for none.
    std::int32_t CurrentKind() const;
};
