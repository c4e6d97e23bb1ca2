#pragma once

// The application frame: the main window as far as it does not depend on
// the input device. It owns the project document, the settings savers, the
// dialog components, the menus and action lists and the seven task pages.
// The plan view and the tablet belong to the derived digitizing window,
// which the frame reaches only through the abstract hooks below.
//
// The frame is split by page and command group: each page is a class of
// its own (the *Page units); the frame's methods live in frmEarth_*.cpp
// files by subject, as the document's live in dm_Dirt_*.cpp.
//
// Commands bind to their actions through the action lists (alProject,
// alTakeoff, Menus().commands), which run them guarded. Any other slot or
// handler runs its body through gv::guardedCall (platform/ui/GuardedCall.h):
// no exception may reach Qt, and a failure leaves the window usable.

#include "document/CalcGridSizing.h"
#include "document/EarthworkTotals.h"
#include "document/ProjectLock.h"
#include "document/dm_Dirt.h"
#include "dialogframework/QMVwwdbCombo.h"
#include "geometry/QMV_Base_Const.h"
#include "mainwindow/ActionList.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/TakeoffCommands.h"
#include "mainwindow/TakeoffState.h"
#include "reports/ReportCommands.h"
#include "platform/core/IDocumentHost.h"
#include "platform/core/IMessageSink.h"
#include "platform/core/IUserInterface.h"
#include "platform/core/UpdateThrottle.h"

#include <QFont>
#include <QMainWindow>
#include <QPointer>

#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAbstractScrollArea;
class QCheckBox;
class QEvent;
class QLabel;
class QMenu;
class QTabWidget;
class QBoxLayout;
class QToolButton;
namespace gv {
class DBGrid;
class ElidedLabel;
}
class QStackedWidget;
class QTimer;
class TEarthworkTotals;
class TMRUFileList;
class TQMVBaseGridArray;
class TBusyDialog;
class TDocumentNotifier;
class TFormPosSaver;
class TQMVDefaultValues_Dirt;
class TQMVRadioGroup;
class TdlgScale_base;
class TQMVSaver;
class TOverviewPage;
class TTakeoffPage;
class TCalculationsPage;
class T3DViewPage;
class TCrossSectionsPage;
class TGridDataPage;
class TSoilAnalysisPage;
class TPanelSplitter;
class TQMVSectionDrawEngine;
class TQMVXSectionDrawEngine;
class TQMVBoringDrawEngine;
class TQMVPropertiesDlg;
class TBoringSetupDlg;
struct TBoringDefaults;
class TQMVElevationDlg;

// The plan drawing engine; the digitizing window hands its own over.
class TQMVDrawEngine;

// The seven task pages, in the order of the task choice.
enum TTaskPage : int {
    tpOverview,
    tpTakeoff,
    tpCalculations,
    tp3DView,
    tpCrossSections,
    tpGridData,
    tpSoilAnalysis,
    tpCount
};

class TfrmEarthBase : public QMainWindow, public gv::IDocumentHost, public gv::IMessageSink, public ITakeoffHost,
                      public IReportHost {
    Q_OBJECT
public:
    explicit TfrmEarthBase(QWidget* parent = nullptr);
    ~TfrmEarthBase() override;

    // The project document, for the whole run.
    std::unique_ptr<TdmDirt> dmDirt;

    // ---- the settings interface read by the document and the reports ----
    std::string TopsoilWasteFactor() const;
    void setTopsoilWasteFactor(const std::string& value) override;
    std::string TopsoilSwell() const;
    void setTopsoilSwell(const std::string& value) override;
    std::string TopsoilShrink() const; // topsoil import swell
    void setTopsoilShrink(const std::string& value) override;
    std::string SubsoilSwell() const;
    void setSubsoilSwell(const std::string& value) override;
    std::string SubsoilShrink() const; // subsoil import swell
    void setSubsoilShrink(const std::string& value) override;
    QString IniFile() const;
    QFont ReportFont() const { return fReportFont; }
    TColor ReportFontColor() const { return fReportFontColor; }
    void setReportFont(const QFont& font, TColor color);
    bool StakeBeforeStrip() const;
    bool CADScaling() const { return GetCADScaling(); }
    // Elevations and depths below zero are valid everywhere.
    bool PositiveOnly() const { return false; }
    // The grid sizing laid out the grid; it holds the sizes.
    double GridSizeTic() const { return fSizing ? fSizing->GridSizeTic() : 0.0; }
    double GridSizeView() const { return fSizing ? fSizing->GridSizeView() : 0.0; }
    std::int32_t ViewPerGrid() const { return fSizing ? fSizing->ViewPerGrid() : 1; }
    std::int32_t NumberDecimals_L() const { return fNumberDecimals_L; }
    void setNumberDecimals_L(std::int32_t v) { fNumberDecimals_L = v; }
    std::int32_t NumberDecimals_A() const { return fNumberDecimals_A; }
    void setNumberDecimals_A(std::int32_t v) { fNumberDecimals_A = v; }
    std::int32_t NumberDecimals_V() const { return fNumberDecimals_V; }
    void setNumberDecimals_V(std::int32_t v) { fNumberDecimals_V = v; }
    TTakeoffMode TakeoffMode() const override { return fTakeoffState->Mode(); }

    // gv::IDocumentHost
    std::string topsoilWasteFactor() const override { return TopsoilWasteFactor(); }
    std::string topsoilSwell() const override { return TopsoilSwell(); }
    std::string topsoilShrink() const override { return TopsoilShrink(); }
    std::string subsoilShrink() const override { return SubsoilShrink(); }
    std::string subsoilSwell() const override { return SubsoilSwell(); }
    std::string iniFileName() const override { return IniFile().toStdString(); }
    gv::FontInfo windowFont() const override;
    bool cadScaling() const override { return CADScaling(); }
    double gridSizeTic() const override { return GridSizeTic(); }
    bool stakeBeforeStrip() const override { return StakeBeforeStrip(); }
    int numberDecimalsL() const override { return NumberDecimals_L(); }
    int numberDecimalsA() const override { return NumberDecimals_A(); }
    int numberDecimalsV() const override { return NumberDecimals_V(); }

    // gv::IMessageSink: handled by HandleMessage after the current event.
    void post(const gv::WindowMessage& message) override;

    // ---- small operations ----
    bool GetCalculated();
    // Marks the totals stale: Calculate enabled, Balance disabled.
    void InvalidateCalculation();
    bool GridCalculated() const { return fGridCalculated; }

    // The parts of the window, for the page and command units and tests.
    TMainMenus& Menus() { return fMenus; }
    TActionList& alProject() { return *fAlProject; }
    TActionList& alTakeoff() { return *fAlTakeoff; }
    TQMVRadioGroup* rgTask() const { return fRgTask; }
    TDocumentNotifier& Notifier() const { return *fNotifier; }
    TOverviewPage* OverviewPage() const { return fOverview; }
    // How often the status line may change while an operation runs.
    gv::UpdateThrottle& StatusThrottle() { return fStatusThrottle; }
    TTakeoffPage* TakeoffPage() const { return fTakeoff; }
    TCalculationsPage* CalculationsPage() const { return fCalculations; }
    T3DViewPage* View3DPage() const { return f3DView; }
    TCrossSectionsPage* CrossSectionsPage() const { return fCrossSections; }
    TGridDataPage* GridDataPage() const { return fGridData; }
    TSoilAnalysisPage* SoilAnalysisPage() const { return fSoilAnalysis; }
    QWidget* Page(TTaskPage page) const;
    TTaskPage CurrentPage() const;
    TFormPosSaver* FormPosSaver1() const { return fFormPosSaver1; }
    TQMVSaver* QMVSaver1() const { return fQMVSaver1; }
    TQMVSaver* QMVSaver2() const { return fQMVSaver2; }
    TQMVSaver* QMVSaver4() const { return fQMVSaver4; }
    TBusyDialog& BusyDialog() const { return *fBusyDialog; }
    TBusyDialog& DocumentBusyDialog() const { return *fDocBusyDialog; }
    // Created stopped; the autosave and the 3-D page's Z damping run them.
    QTimer* timAutoSave() const { return fTimAutoSave; }
    QTimer* timZ() const { return fTimZ; }
    TQMVDefaultValues_Dirt& QMVDefaultValues_Dirt1() const { return *fDefaultValues; }
    // Status bar: panel 0 status messages, panel 1 the project file name.
    void SetStatusText(const QString& text);
    QString StatusText() const;
    void SetFileNameText(const QString& text);
    QString FileNameText() const;

    // ---- hooks the digitizing window implements ----
    virtual void AllocatePlanBitmap() = 0;
    virtual bool GetCopyAreaActive() = 0;
    virtual bool GetTabletOpen() = 0;
    virtual void CloseTabletHook() = 0;
    virtual TQMVRealPoint TabletToDrawing(const TQMVRealPoint& tabletPoint) = 0;
    virtual void SetDefaultPen() = 0;
    virtual std::int32_t GetProjectResolution() = 0;
    virtual TColor GetPlanGridColor() = 0;
    virtual void StorePenInRecord() = 0;
    virtual void UpdateWindowCaption() = 0;
    virtual void ClipOutsidePoint(const TQMVRealPoint& point) = 0;
    virtual void InvalidatePlan() = 0;
    virtual void OpenTabletHook() = 0;
    virtual void RedrawPlan() = 0;
    virtual void ReopenTabletHook() = 0;
    virtual void ResumeDigitizing() = 0;
    virtual void BindDrawEvents() = 0;
    virtual void SetFirstPointHook(bool firstPoint) = 0;
    virtual void SetPenFromRecord() = 0;
    virtual void EndSetElevation() = 0;
    virtual void ResetZoomMode() = 0;
    virtual bool DefineTrenchHook(bool isNew) = 0;

    // ---- hooks the frame implements ----
    virtual void GridSizeChanged(bool dataChanged);
    virtual void ShowTaskPage();
    virtual void DrawReviewView();
    virtual bool UndoCommandStep();
    virtual bool AskCopyTrenchInfo();
    virtual bool SelectAreaFilter(std::int32_t& which, bool& savedProposed, bool& savedShowBoth);
    virtual void AlignGrid(TQMVDrawEngine* drawEngine);
    virtual void DeleteLastPoint();
    virtual void ToggleSelectMode();
    virtual void CopyRegion(std::int32_t regionType);
    virtual void SetUnits(std::int32_t units);
    virtual void ApplyProjectHeader();
    virtual void SetDigitizingMenus(bool on);
    // The properties panel's Delete Object and Change All Styles buttons.
    void SetObjectButtons(bool deleteEnabled);
    // Change All Styles follows Delete Object, while the plan shows the take-off alone.
    void UpdateChangeAllStyles();
    virtual void StartDigitizing();
    virtual void StopDigitizing();
    virtual void EndCopyArea();
    virtual void CloseCurrentObject();
    // Runs `close`; when closing fails (the user was told why) the object
    // ends all the same, so the next point begins an object of its own.
    void EndObjectIfClosingFails(const std::function<void()>& close);
    virtual void SetSelectMode(bool endExamine);
    // Stop Takeoff while digitizing: the current object is closed in its own
    // mode (after elevation entry) and digitizing stops.
    void StopTakeoff();
    // The Select Object button is down.
    bool SelectButtonDown() const;
    // Start Digitizing and Select Object show the take-off state.
    void UpdateDigitizingButtons();
    virtual void ShowScale();
    virtual void SetAutoGridSize();
    // The plan painters, one per object event, in the document's argument
    // order: number, type, colour, line width, line style, point style,
    // fill style, elevations, proposed, points, count, negative, sender.
    using TDrawObject = void(std::int32_t, std::int32_t, TColor, std::int32_t, std::int32_t, TZRPointStyle,
                             std::int32_t, pElevationArray, bool, pXYRealArray, std::int32_t, bool, void*);
    virtual TDrawObject DrawArea;
    virtual TDrawObject DrawBoring;
    virtual TDrawObject DrawContour;
    virtual TDrawObject DrawDesignLine;
    virtual TDrawObject DrawLength;
    virtual TDrawObject DrawPoint;
    virtual TDrawObject DrawRegion;
    virtual TDrawObject DrawTrench;
    virtual void EditBoring();
    virtual void ShowSkewShrink();
    virtual void dmDirtDataChange(void* sender);
    // The current kind's record went into or out of editing (or the kind changed).
    void dmDirtStateChange(gv::DataSource* source);
    // The panels' Save and Cancel: on while an object is being edited.
    void ShowPanelEditing(bool editing);
    virtual void UpdateTaskAvailability();
    virtual void Load3DMatrix();
    virtual void UpdateTakeoffActions();
    virtual void CalculateIfNeeded();
    virtual void Set3DColorScale();
    virtual void Show3DView();
    virtual bool GetCADScaling() const;
    virtual void SetupCalculationGrid();
    virtual bool FindProjectExtents();
    // After the grid sizing looked for the project's extents and after it was
    // asked to lay out the grid, on every route; the digitizing window hands
    // the header's values to its plan view.
    virtual void ProjectExtentsFound();
    virtual void CalculationGridSetUp();
    // Fit project in window: the extents looked for while no grid size has
    // found them yet; the digitizing window then fits them into its plan.
    virtual void sbZoomProjClick();
    virtual void dmDirtCalcGridSize(void* sender);
    virtual void SetPositioned(bool positioned);
    void SetTakeoffMode(TTakeoffMode mode) override;
    virtual void BeginNewObject();
    virtual void ResetZoomButtons();
    virtual void InitializeControls();

    // ---- take-off kinds, grid sizing, totals and the overview page
    //      (frmEarth_Takeoff.cpp, frmEarth_Grid.cpp, frmEarth_Totals.cpp, frmEarth_Overview.cpp) ----
    // Applies the kind shown in the object kind box.
    virtual void cmbTakeoffSelect();
    // New Object: the kind command of the current kind.
    virtual void actNewObjectExecute();
    // Stop Takeoff / Start Takeoff.
    virtual void actStopTakeoffExecute();
    // Corrects the box as its list closes (kinds the project cannot take).
    void cmbTakeoffCloseUp();
    // A display choice changed (Takeoff/Both, Existing/Proposed,
    // Include/Exclude): the object being traced is closed and the kind's
    // table refiltered; select mode ends unless the change comes from it.
    void DisplayChoiceChange(bool leaveSelectMode);
    // Filters the kind's table to the Existing/Proposed (Include/Exclude)
    // and Takeoff/Both choices; a new object takes its side from there.
    void ApplyDisplayChoice();
    // The side the current kind takes off: regions include or exclude,
    // the other kinds existing or proposed.
    bool ProposedSide() const;
    void KindToTakeoffMode();
    QString GetObjectTypeCaption() const;
    // The caption of the kind on the given side (Include for regions, Proposed for the others).
    QString ObjectTypeCaption(bool side) const;
    // The caption of the object in the properties panel, by its own side.
    QString CurrentObjectCaption() const;
    void SetUnitLabels(std::int32_t units, std::int32_t meters);
    TTakeoffCommands& TakeoffCommands() { return *fCommands; }
    // Take-off actions still running (0 between commands).
    std::int32_t ActionNestLevel() const { return fActionNestLevel; }
    TTakeoffState& TakeoffState() { return *fTakeoffState; }
    double Elevation() const { return fElevation; }
    double ElevationStep() const { return fElevationStep; }
    void IncreaseElevation(double sign);
    TCalcGridSizing& GridSizing() { return *fSizing; }
    void SelectGridSizeButton(std::int32_t size);
    // The typed or chosen size laid out; false, after telling the user,
    // when the Other edit holds a size that lays out no squares.
    bool ComputeGridSize();
    // A size typed in Other counts from when the user leaves the edit; a
    // Calculate or a save before that takes it too.
    bool TakeTypedGridSize();
    // The factor edit lost focus: a text that is not a number is refused
    // and the last good one comes back.
    bool CheckFactorEdit(std::int32_t which);
    // Factor texts put into their edits (by TCalculationsPage::TFactor);
    // true when any text changed.
    bool SetFactorTexts(const std::vector<std::pair<int, QString>>& texts);
    // The soil factors of the style defaults into the five edits; true when any changed.
    bool ShowDefaultSoilFactors();
    // After a read: the defaults into the edits whose factor the project did not set.
    void ShowDueDefaultFactors();
    // After a read: a fresh project's elevation and step into the take-off's
    // edits when the project's header did not show its own.
    void ShowDueElevations();
    // A factor changed: the totals are stale and the project changed.
    void FactorsEdited();
    void CalculateTotals();
    // Whether Balance is offered: the shown balance moves the grade.
    bool BalanceMoves();
    void ClearTotalsList();
    // The totals list's column captions in the project's units.
    void ShowTotalsHeader();
    void ShowTotals();
    const TEarthworkTotals& Totals() const { return fTotals; }
    // The totals list as text: tabs between columns, a line per row.
    QString TotalsText() const;
    void CopyTotalsToClipboard();
    void UpdateSlopePitch();
    void SetScaleDisplay(const QString& scale, std::int32_t units, double factor);
    void StoreUDFFields();
    void StoreOverviewFields();
    // The 3-D page from the project's 3-D settings.
    void Apply3DInfo();
    // ITakeoffHost (the frame's side; the digitizing window adds the plan view's)
    TTakeoffMode OldTakeoffMode() const override { return fTakeoffState->OldMode(); }
    void SetOldTakeoffMode(TTakeoffMode mode) override { fTakeoffState->SetOldMode(mode); }
    bool StartDigitizingDown() const override;
    void ShowPrompt(const std::string& text) override;
    void ShowRefusal(const std::string& text) override;
    bool FirstPointFlag() const override { return fFirstPointFlag; }
    void SetFirstPointFlag(bool value) override;
    void CloseTablet() override { CloseTabletHook(); }
    void ReopenTablet() override { ReopenTabletHook(); }
    // The frame has no plan and no device: the digitizing window draws and stores the points.
    void MovePenTo(const TQMVRealPoint&) override {}
    void RepaintPlan() override { RedrawPlan(); }
    // As above: the digitizing window writes the new object.
    void SaveNewObject() override {}
    // As above: the digitizing window writes the vertex.
    void SaveShapeVertex(const TQMVRealPoint&) override {}
    bool DeleteLastDocumentPoint(TQMVRealPoint&) override { return true; }

protected:
    // Whether the plan's Y grows downwards; the frame has no plan, the digitizing window's says.
    virtual bool PlanInvertsY() const { return false; }
    // The Start Digitizing button is shown: a drawing is ready for take-off.
    virtual bool StartDigitizingVisible() const { return true; }
    // A tablet driver is there to digitize with.
    virtual bool TabletDriverPresent() const { return fLibHandle != nullptr; }
    // Task availability: the result pages follow take-off and the surfaces held.
    void UpdateResultPages();
    void UpdateSoilPage();
    // Shows what the grid sizing holds in the size choice and its edit.
    void ShowGridChoice();
    // The take-off mode and the object in progress, driven by this window
    // as their host; fCommands is the state's object in progress.
    std::unique_ptr<TTakeoffState> fTakeoffState = std::make_unique<TTakeoffState>(*this);
    TTakeoffCommands* fCommands = &fTakeoffState->Commands();

private:
    void ConnectTakeoff();
    void ConnectDigitizing();
    // Stops digitizing until the window gives the activities tools of its own.
    std::unique_ptr<TTakeoffTool> fStopTool;
    void ConnectGrid();
    void ConnectTotals();
    void ConnectOverview();
    void ShowKindPanels(std::int32_t kind);
    // ---- properties panel ----
    void ConnectProperties();
    gv::DataSource* KindDataSource(std::int32_t kind) const;
    bool FlushPanel(std::int32_t kind);
    QString PanelQuestion(const QString& text) const;
    // Save Changes of the properties panel; true when nothing is left unsaved.
    bool SavePanelChanges();
    // The panel's unsaved entry written and saved; false, the panel having
    // said why, when it was refused.
    bool CommitTakeoffEdits();
    void CancelPanelChanges();
    void DeletePanelObject();
    void ChangeAllStyles();
    // Editors only while the kind has a selected object.
    void EnablePanelEditors();
    QWidget* MakeGridPage(gv::DataSource& source, const QString& caption);
    void ConnectMaterialLookup(gv::DBGrid* grid);
    void ConnectPageChange(QTabWidget* tabs, std::int32_t kind);
    void ConnectRegionFill(QWidget* page);
    // The soil type lookup; true for OK with the chosen type in id.
    bool RunSoilLookup(std::int32_t& id);
    QToolButton* PanelButton(QBoxLayout* layout, const char* name, const QString& caption, const QString& hint,
                             std::function<void()> command);
    // Every property panel's Save, Cancel, Delete and All Styles, kept as
    // they are made: they are set at each change of a table's state.
    struct TPanelButtons {
        std::vector<QToolButton*> save, cancel, remove, allStyles;
    } fPanelButtons;
    // The property panels' tab pages and scrolled views, found once: a
    // fresh project shows each from its start.
    struct TPanelViews {
        std::vector<QPointer<QTabWidget>> tabs;
        std::vector<QPointer<QAbstractScrollArea>> scrolled;
    } fPanelViews;
    // The area panel's overcut caption, which names the project's units.
    QLabel* fOvercutCaption = nullptr;
    // The region pages' depth captions, in the project's depth unit.
    std::vector<QLabel*> fRegionDepthCaptions;
    void ShowPanelsFromTheirStart();
    void CalcVolumesButton(QBoxLayout* layout);
    // "Dialog...": the Boring Log Setup dialog on the current boring.
    void BoringDialog();

public:
    // Steps the current kind's selection; the new number, or -1.
    std::int32_t StepObject(TUpDownDirection direction);
    // The point-symbol and line-style pictures every style picker shows.
    const TQMVImageList& StyleImages() const { return fStyleImages; }

protected:
    TQMVImageList fStyleImages;

private:
    std::unique_ptr<TCalcGridSizing> fSizing;
    TEarthworkTotals fTotals;
    // fTotals holds a calculation of this project.
    bool fHaveTotals = false;
    QString fGoodFactor[TEarthworkTotals::FactorCount];
    // During an open, the edits a project read sets wait for the read, so
    // that a reopened project's edits are not set to the defaults and back:
    // the soil factors the project leaves take the defaults after it, and
    // the take-off's elevation edits show the header's elevation and step,
    // or a fresh project's when the header never came.
    bool fControlsWaitForRead = false;
    std::bitset<TEarthworkTotals::FactorCount> fDefaultFactorDue;
    bool fElevationEditsDue = false;
    bool fFirstPointFlag = true;
    bool fApplyingHeader = false;
    bool fGridSizeTyped = false;

public:

    // ---- page options ----
    // The slope-boundary toggle: labels and header follow the button.
    void rgSlopeBoundariesChange();
    void rgRowColChange();
    void rgShowOBChange();
    void seXSectionRowChange();
    void dmDirtAfterBoringScroll(void* sender);
    // The 3-D page's colour bars follow the plot's low, middle and high colours.
    void ApplyPlot3DColors();
    // The plot's matrix from a calculation grid, by the page's data choice.
    void Load3DMatrixFrom(const TQMVBaseGridArray& grid);
    // The Cross Sections page's update; the page Part fills it in.
    virtual void UpdateCrossSection();

    // ---- the calculated pages and the 3-D view (frmEarth_Pages.cpp, frmEarth_3DView.cpp) ----
    // Brings the shown page up to date with the calculation and gives its
    // first control the focus.
    void RefreshDataPage();
    void UpdateSoilSections();
    // "Cut/Fill" shows the squares, "Stake" the nodes and their "Show O.B.";
    // the header keeps the choice.
    void ShowGridDataView();
    // The square grid's footer: the grid's totals of the six volume columns.
    void gridSquareUpdateFooter();
    // "Before Strip"/"After Strip": the shown grid's stakes read again.
    void rgBeforeAfterChange();
    TQMVXSectionDrawEngine* XSectionEngine() const { return fXSectionEngine; }
    // The number of the ticked 3-D colour scheme.
    std::int32_t ColorScheme3D() const;
    // A fixed scheme's low, middle and high colours into the plot.
    void Set3DColorScheme(std::int32_t scheme);
    // The plot's colours as the settings keep them.
    TPlot3DColors Plot3DColors() const;
    void mnuOpt3DColorCustomClick();
    void sb3DResetClick();
    void Store3DView();
    void neZMagChange();
    void rg3DDataChange();
    void rg3DViewChange();
    // Whether the plot draws the cell of column c and row r (from 1).
    bool Draw3DCell(int c, int r) const;

private:
    void ConnectDataPages();
    void Connect3DView();
    void SetupSectionEngine(TQMVSectionDrawEngine& engine);
    TQMVXSectionDrawEngine* fXSectionEngine = nullptr;
    TQMVBoringDrawEngine* fBoringEngine = nullptr;

public:
    // ---- the Checking menu (frmEarth_Checking.cpp) ----
    // Enables and ticks the items by the kind, the display and the document.
    void UpdateCheckingMenu();
    // Every check and the examine mode off; the tables get back their own
    // filters and current records.
    void ClearChecks();
    void SetExamineFilter(bool on);
    bool Examining() const { return fExamining; }
    // A check filter or the examine mode is on.
    bool CheckingActive() const;

private:
    struct TCheckRecord {
        TQMVMemTableDirt* table;
        gv::Bookmark at;
        std::int32_t selected;
    };
    void ConnectChecking();
    void CheckCommand(QAction* item, std::int32_t kind, bool min, bool max, bool point, bool outside = false);
    std::vector<QAction*> CheckItems() const;
    // Lays out the calculation grid when the project has none yet; false,
    // with the reason shown, when it cannot be.
    bool LayOutGridForCheck();
    void ExamineCommand();
    void ContainmentCommand();
    void SaveCheckRecords();
    void RestoreCheckRecords();
    // The tables' current records from before a check or the examine mode.
    std::vector<TCheckRecord> fCheckRecords;

public:
    // ---- the copy commands (frmEarth_Copy.cpp) ----
    // The Copy Region actions by the kind and the selection.
    void UpdateCopyActions();
    // Arc, Circle and Rectangle follow the object in progress, which every
    // point changes: set when the take-off state changes and as the menus open.
    void UpdateShapeActions();
    QAction* actCopyAsStrip = nullptr;
    QAction* actCopyAsRespread = nullptr;
    QAction* actCopyAsArea = nullptr;
    // "Cut/Fill...": the cut and fill under the selected area.
    QAction* actCutFill = nullptr;
    void CopyAreaAsContour();
    void CopyAreaAsDesignLine();
    void ChangeAreaElevation();
    // The Elevation box's text, when it is a number; the words for one that is not.
    bool TypedElevation(double& elevation) const;
    // An elevation edit's text into its value: empty is 0, text that is no
    // number leaves the value as it was.
    static void ReadElevationText(const QString& text, double& field);
    // The window's size when the settings keep none: 1280 x 720, which shows
    // the plan, the properties panel and the totals whole, within the
    // screen's free area less room for the frame.
    static QSize FirstSize(const QSize& available);
    std::string NotAValidElevation() const;
    // "Cut/Fill..." of the plan's menu: the cut and fill under the selected area.
    void CutFillUnderArea();
    // The selected area is a surface or basement area (its outline carries
    // elevations); the area table is moved to it.
    bool SelectedAreaHasElevations();
    // Copy Area: the plan view carries the selected area's outline until a
    // point places the copy; run again, it ends.
    virtual void CopyAreaCommand() {}
    // The Copy Information question for a new trench (0) or area (1):
    // whether to copy, when copyMode says to ask (2). A user who asks not to
    // be asked again leaves the answer in copyMode.
    bool AskCopyInfo(std::int32_t infoType, std::int32_t& copyMode);

    // Options > User Defined Fields > Setup (frmEarth_UDF.cpp).
    void UDFSetup();
    // The field captions and use kept in the settings file as the defaults.
    void UDFSaveAsDefault();
    void UDFRestoreDefaults();

private:
    void ConnectCopy();
    void ConnectUDF();

public:
    // ---- the Grid Data page's export (frmEarth_GridExport.cpp) ----
    // The lines above and below the exported rows.
    QStringList GridExportHeaderLines();
    QStringList GridExportFooterLines();
    // Opens the export dialog on the page's table.
    void ExportGridData();

private:
    void ConnectGridExport();

public:
    // ---- new-object prompts (frmEarth_Prompts.cpp) ----
    TQMVPropertiesDlg* PropertiesDlg() const { return fPropertiesDlg; }
    TQMVElevationDlg* ElevationDlg() const { return fElevationDlg; }
    // The elevation of a new point, boring or trench corner into the current
    // record of dataSet; true for OK.
    virtual bool ShowElevationDialog(bool showUpDown, bool showCalculate, int helpContext, gv::Dataset* dataSet);
    // The properties of the new object of kind; Cancel takes the object back
    // out and stops digitizing. True for OK.
    virtual bool ShowPropertiesDialog(std::int32_t kind, gv::DataSource* dataSource, const QString& caption,
                                      gv::DataSource* elevationDataSource);
    // The prompt message of the current take-off mode, 0 for none.
    std::uint32_t PromptMessage() const;

protected:
    // Handles the point and prompt messages; false for any other message.
    bool HandlePromptMessage(const gv::WindowMessage& message);
    // A new boring's setup through the Boring Log Setup dialog.
    virtual void PromptBoringLog();

private:
    void ConnectPrompts();
    void PromptObject(std::uint32_t msg);
    TQMVPropertiesDlg* fPropertiesDlg = nullptr;
    TQMVElevationDlg* fElevationDlg = nullptr;

public:
    // ---- project commands, start-up and autosave (frmEarth_Project.cpp, frmEarth_Startup.cpp) ----
    // "Save changes to current project?": Ok when unchanged, else Yes, No or Cancel.
    gv::MsgButton QuerySaveChanges();
    // Opens a project without the open dialog (command line, recent list).
    bool OpenProjectFile(const QString& fileName);
    // The caption for the caption style and the project.
    QString CaptionText() const;
    void ArmAutosave();
    void AutosaveNow();
    // A due save, run after the present command.
    void AutosaveSoon();
    // Saves the project; the Takeoff page's current object, corner and
    // layer are found again afterwards (frmEarth_Autosave.cpp).
    void SaveKeepingTakeoffPlace();
    std::int32_t AutoSave() const { return fAutoSave; }
    void setAutoSave(std::int32_t value);
    TMRUFileList* MRUFileList() const { return fMRUFileList; }
    // The visual style; the position saver stays on afterwards.
    void ApplyTheme(const QString& name);
    // Start-up: the command line's project, else the start-up dialog.
    void StartUp(const QStringList& arguments);

protected:
    void BindProjectCommands();
    void CreateStartupParts();
    void actProjNewExecute();
    void actProjOpenExecute();
    void actProjSaveExecute();
    void actProjSaveAsExecute();
    void actProjSavePartialExecute();
    void actProjCalculateExecute();
    void actProjBalanceExecute();
    void actProjUndoBalanceExecute();
    void mnuFileClick();
    // Opens fileName, or the file the open dialog names when it is empty.
    bool OpenProject(const QString& fileName);
    void AfterOpen(bool opened);
    // The folder of the project just opened or saved: where the file
    // dialogs start, this run and the next.
    void RememberProjectFolder();
    // The open project's folder, else the one the file dialogs start in.
    QString ProjectFolder() const;
    // What a report's Save offers: the project's name and the report's
    // title, in the project's folder.
    QString ReportFileSuggestion(const QString& title) const;
    // False when the project is open elsewhere and the user would rather
    // not open it here too.
    bool ConfirmOpenElsewhere(const std::string& fileName);
    void FormPosSaver1Restoring();
    void FormPosSaver1Saving();
    // "Main Form": the pages' panel sizes, the report font, the cross-section
    // choices, and the grids' column widths (frmEarth_Settings.cpp).
    void RestoreDisplaySettings(TFormPosSaver& s);
    void SaveDisplaySettings(TFormPosSaver& s);
    // "Main Form": the 3-D colours and "Display OB" (frmEarth_3DView.cpp), the Grid Data choice (frmEarth_Pages.cpp).
    void Restore3DSettings(TFormPosSaver& s);
    void Save3DSettings(TFormPosSaver& s);
    void RestoreGridDataSettings(TFormPosSaver& s);
    void SaveGridDataSettings(TFormPosSaver& s);
    std::vector<std::pair<QString, TPanelSplitter*>> PanelSplits() const;
    std::vector<std::pair<QString, QCheckBox*>> CrossSectionChoices() const;
    std::vector<gv::DBGrid*> GridsOver(const gv::DataSource& source) const;
    using GridWidthVisitor =
        std::function<void(const QString& key, const std::string& field, const std::vector<gv::DBGrid*>& grids)>;
    void VisitGridWidths(TFormPosSaver& s, const GridWidthVisitor& visit) const;
    void RestoreGridWidths(TFormPosSaver& s);
    void SaveGridWidths(TFormPosSaver& s);
    void closeEvent(QCloseEvent* event) override;
    // properties panel: refusals are watched once the window is up
    void showEvent(QShowEvent* event) override;
    // Busy runs pause autosave; the outermost one re-arms it.
    void BusyBegin();
    void BusyEnd();
    // Balance offered when the project can be balanced, or greyed with the reason.
    void ShowBalanceState(bool calculated);
    // Focus back on a control the user sees when the focused one went.
    void KeepFocusShown();

protected:
    // A message posted through post(); the digitizing window adds its own.
    virtual void HandleMessage(const gv::WindowMessage& message);
    // The task choice changed: the page is shown under the busy pointer.
    void rgTaskChange();
    // Runs a guarded command: nothing while fBtnBusy is set, else sets it
    // for the run and clears it on every way out. False when skipped.
    template <class F>
    bool RunGuarded(F&& command)
    {
        if (fBtnBusy)
            return false;
        BusyScope busy(*this);
        command();
        return true;
    }
    struct BusyScope {
        explicit BusyScope(TfrmEarthBase& f) : frame(f), was(f.fBtnBusy)
        {
            frame.fBtnBusy = true;
            if (!was)
                frame.BusyBegin();
        }
        ~BusyScope()
        {
            frame.fBtnBusy = was;
            if (!was)
                frame.BusyEnd();
        }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
        TfrmEarthBase& frame;
        bool was;
    };

    // ---- shared fields ----
    double fElevation = 0.0;
    double fElevationStep = 0.0;
    std::int32_t fLastTakeoffIndex = -1;
    TQMVRealPoint fSelected{};
    std::int32_t fSelectedType = 0;
    void* fLibHandle = nullptr;
    TQMVDrawEngine* fDrawEngine = nullptr;
    bool fBtnBusy = false;
    bool fShowing = false;
    QString fThemeName;
    std::int32_t fWindowTitle = 2;
    bool fGridCalculated = false;
    bool fInhibitGridMessage = false;
    bool fGridMessageShown = false;
    bool fBitMapAllocated = false;
    std::int32_t fView2Index = -1;
    bool fPaintInhibit = false;
    bool fExamining = false;
    std::int32_t fPlanCFContour = 0;
    QString fDefaultProjectFolder;
    // The lock file beside the project this window has open.
    TProjectLock fLock;
    QString fAppString = QStringLiteral("Gravelon");
    std::int32_t fNumberDecimals_L = 2;
    std::int32_t fNumberDecimals_A = 1;
    std::int32_t fNumberDecimals_V = 1;
    double fBalance = 0.0;

private:
    std::string factor(int which) const;
    void setFactor(int which, const std::string& value);
    void CreateComponents();
    void CreatePages();
    void CreateStatusBar();
    void ConnectPages();
    void BindDocumentEvents();

    std::int32_t fActionNestLevel = 0;
    Qt::CursorShape fActionCursor = Qt::ArrowCursor;
    bool fStyleChanging = false;
    std::int32_t fAutoSave = 0;
    bool fAutoSaveNow = false;
    bool fGridMessageDisplayed = false;

    // Factors parsed at the last totals computation.
    double fTopsoilWasteFactor = 0.0;
    double fTopsoilSiteSwell = 0.0;
    double fTopsoilImportSwell = 0.0;
    double fSubsoilSiteSwell = 0.0;
    double fSubsoilImportSwell = 0.0;
    // Results of the last totals computation.
    double fTopsoilCut = 0.0, fTopsoilFill = 0.0, fTopsoilFillLoose = 0.0, fTopsoilWaste = 0.0;
    double fTopsoilBank = 0.0, fTopsoilExcess = 0.0, fTopsoilRequired = 0.0;
    double fSubsoilCut = 0.0, fSubsoilFill = 0.0, fSubSoilBorrow = 0.0, fSubSoilSpoil = 0.0;
    double fTotalCut = 0.0, fTotalFill = 0.0, fNetCut = 0.0, fNetFill = 0.0;
    double fTotalSpoil = 0.0, fTotalBorrow = 0.0, fSubsoilCutLoose = 0.0;
    double fAvailableFill = 0.0, fAvailableFillLoose = 0.0;
    double fSubSoilBorrowLoose = 0.0, fSubSoilSpoilLoose = 0.0, fSubSoilFillLoose = 0.0;

    TMainMenus fMenus;
    TActionList* fAlProject = nullptr;
    TActionList* fAlTakeoff = nullptr;
    TFormPosSaver* fFormPosSaver1 = nullptr;
    TQMVSaver* fQMVSaver1 = nullptr;
    TQMVSaver* fQMVSaver2 = nullptr;
    TQMVSaver* fQMVSaver4 = nullptr;
    TBusyDialog* fBusyDialog = nullptr;
    TBusyDialog* fDocBusyDialog = nullptr;
    QTimer* fTimAutoSave = nullptr;
    QTimer* fTimZ = nullptr;
    TQMVDefaultValues_Dirt* fDefaultValues = nullptr;
    TDocumentNotifier* fNotifier = nullptr;
    QFont fReportFont;
    TColor fReportFontColor = 0;
    std::int32_t fReportFontPitch = 0;

    TQMVRadioGroup* fRgTask = nullptr;
    QStackedWidget* fPages = nullptr;
    TOverviewPage* fOverview = nullptr;
    TTakeoffPage* fTakeoff = nullptr;
    TCalculationsPage* fCalculations = nullptr;
    T3DViewPage* f3DView = nullptr;
    TCrossSectionsPage* fCrossSections = nullptr;
    TGridDataPage* fGridData = nullptr;
    TSoilAnalysisPage* fSoilAnalysis = nullptr;
    QLabel* fStatusPanel0 = nullptr;
    gv::ElidedLabel* fStatusPanel1 = nullptr;
    // The document's status lines (one a line read, while a project opens)
    // show at most 20 times a second; the last one shows once events run.
    void ShowDocumentStatus(const std::string& text);
    std::string fDocumentStatus;
    // Asked at every line a file reports: it reads the coarse clock.
    gv::UpdateThrottle fStatusThrottle{20, gv::UpdateThrottle::coarseNow};
    QTimer* fStatusLater = nullptr;
    // During an open, the controls that show the project read (the scale
    // block, the task buttons, the file name) change once, at release; a
    // status repaint releases them.
    void HoldOpenedState();
    void ReleaseOpenedState();
    std::optional<QString> fHeldFileName;

    // project commands, start-up and autosave
    TMRUFileList* fMRUFileList = nullptr;
    bool fShowStartupDialog = true;

    // ---- the Reports menu, Scale, Boring Log Setup and the metric units (frmEarth_Reports.cpp) ----
public:
    TReportCommands& ReportCommands() { return *fReports; }
    // IReportHost (Totals, GridCalculated and StoreUDFFields are above)
    TdmDirt_Base& Document() override;
    gv::IDocumentHost& DocumentHost() override { return *this; }
    gv::IUserInterface& UserInterface() override;
    TReportOptions ReportOptions() const override;
    bool Calculate() override;
    bool FullyCalculated() const override;
    bool Busy() const override { return fBtnBusy; }
    void SetBusy(bool busy) override;
    void ShowReport(gv::report::Report& report) override;
    bool TakeoffAvailable() const override;
    std::optional<int> ChooseAreaFilter() override;
    void SubsoilReportShown() override;
    TSectionOptions SectionOptions() const override;
    void ShowReports(const std::vector<gv::report::Report*>& reports, const std::string& title) override;
    // The picture reports' preparation dialogs (frmEarth_PictureReports.cpp).
    void Prepare3DReport(Tfrm3D_Rpt& form, bool plan) override;
    void PrepareTakeoffReport(TfrmTakeoff_Rpt& form) override;
    // True when there is no scale yet or the user confirms changing it.
    bool ConfirmScaleChange();
    void actProjScaleExecute();
    // The scale dialog's Digitize: measures the scale on the tablet and puts
    // it on the dialog; the measurement's modal result. A frame without a
    // tablet measures nothing.
    virtual int DigitizeScale(TdlgScale_base& dialog);
    void actProjBoringSetupExecute();
    // The Boring Log Setup dialog filled from the project, and its answer taken.
    void PrepareBoringSetup(TBoringSetupDlg& dlg);
    // The dialog opened on the current boring, its ID and strata to type.
    void PrepareBoringEntry(TBoringSetupDlg& dlg);
    // Runs the prepared dialog; OK applies it, Cancel takes back what the
    // open dialog passed on. True for OK.
    bool RunBoringSetup(TBoringSetupDlg& dlg);
    void ApplyBoringSetup(const TBoringSetupDlg& dlg);
    // The boring choices into the header and the document (the strata's
    // editable column, the topsoil soil types' swell); true when the header
    // changed, which then counts as a change of the project.
    bool PassBoringSetup(const TBoringDefaults& values);
    // The Overview page's millimetre/metre choice: 0 millimetres, 1 metres.
    void rgMetricUnitsChange();

private:
    void BindReportCommands();
    void mnuReportsClick();
    std::unique_ptr<TReportCommands> fReports;

    // ---- the View, Options and Help menus, the about box (frmEarth_Menus.cpp) ----
public:
    // "#0" for no decimals, else "#0." and n zeros.
    static QString DecimalFormat(int n);
    // A decimals item of the Length, Area or Volume submenu chosen.
    void ChooseDecimals(QMenu* submenu, int value);
    // The ticked decimal items applied again (a fresh project's tables).
    void ReapplyDecimals();
    // "Confirm Deletions" into the delete buttons of the properties panel's grids.
    void ApplyConfirmDeletions();
    void mnuOptDecimalPlacesAutomaticClick();
    // The styles the Themes submenu offers, sorted, each once.
    static QStringList ThemeNames();
    void mnuOptSetupClick();
    void mnuOptionsClick();
    void mnuViewClick();
    void mnuHelpClick();
    bool ToolTipsShown() const { return fShowToolTips; }
    void SetToolTipsShown(bool on);
    void mnuHelpAboutClick();
    // The menus' settings in "Main Form".
    void RestoreMenuSettings(TQMVSaver& saver);
    void SaveMenuSettings(TQMVSaver& saver);
    // The elevations shown follow the length and area decimals: the
    // elevation edits, the grids and the plan.
    void ShowElevationRange();

protected:
    bool event(QEvent* e) override;

private:
    void ConnectMenus();
    void BindLeftoverCommands();
    void BindMenuToggles();
    void BindMenuValues();
    void ApplyTakeoffGrid(QAction* item);
    bool fShowToolTips = true;
    QObject* fToolTipGate = nullptr;
    class TZRAboutBox* fAboutBox = nullptr;
};
