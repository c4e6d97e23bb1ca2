/*
 * Gathers the pointers to the main window's menus and menu items in one struct that other units
 * can take by reference. The members start as null, so build has to run before code follows them.
 * After that a page can pick out single actions, as TOverviewPage::bindActions does for its four
 * buttons. The two static helpers need no struct object: they find or tick an entry of a given
 * submenu by the integer it carries.
 */
#pragma once

// The main menu and the two action lists' actions. Every item of the
// program exists here with its caption; an item stays disabled until a
// command unit binds its command (TActionList::bind). Each item's object
// name is its name in the design, so code and checks can find it.

#include "mainwindow/ActionList.h"

// Declaring these classes is enough for the pointers and references below. A source file that
// calls into a menu or action needs the full Qt header for it.
class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;

// There is no destructor and the pointers are raw, so destroying this struct deletes no menu or
// action, and a copy refers to the same objects. Whoever keeps a reference or copy must not use it
// after those objects are gone.
struct TMainMenus {
    // Items without an action list of their own bind their commands here.
    TActionList* commands = nullptr;

    // Whether a menu's entry shows in its parent is the state of its menuAction(); isVisible() on
    // the QMenu itself only tells whether it is popped up.
    QMenu* mnuFile = nullptr;
    QMenu* mnuTakeoff = nullptr;
    QMenu* mnuChecking = nullptr;
    QMenu* mnuView = nullptr;
    QMenu* mnuOptions = nullptr;
    QMenu* mnuReports = nullptr;
    QMenu* mnuHelp = nullptr;

    // Project actions (alProject).
    QAction* actProjNew = nullptr;
    QAction* actProjOpen = nullptr;
    QAction* actProjSave = nullptr;
    QAction* actProjSaveAs = nullptr;
    QAction* actProjSavePartial = nullptr;
    QAction* actProjCalculate = nullptr;
    QAction* actProjBalance = nullptr;
    QAction* actProjUndoBalance = nullptr;
    // TOverviewPage::bindActions hands this action, the next two and actProjBoringSetup to the
    // page's buttons, so it must be called after these pointers are set.
    QAction* actProjScale = nullptr;
    QAction* actProjAlign = nullptr;
    QAction* actProjPosDwg = nullptr;
    // The overview page hides the button for this action while its "Boring Logs" choice is No.
    // That handler changes the button's visibility only, not the action.
    QAction* actProjBoringSetup = nullptr;

    // File menu.
    QAction* mnuFileSep1 = nullptr; // the recent projects go before it
    QAction* mnuFilePrintSetup = nullptr;
    // The mnu prefix does not tell the type: mnuFile is a QMenu*, this is a QAction*. Only the
    // former kind can go to valueItem and checkValue.
    QAction* mnuFileExit = nullptr;

    // Take-off actions (alTakeoff).
    QAction* actDeleteLastPoint = nullptr;
    QAction* actStopTakeoff = nullptr;
    QAction* actProjectBoundary = nullptr;
    QAction* actTopsoilStrip = nullptr;
    QAction* actTopsoilRespread = nullptr;
    QAction* actContourLine = nullptr;
    QAction* actPointElevation = nullptr;
    QAction* actAreaElevation = nullptr;
    QAction* actTrench = nullptr;
    QAction* actDesignLine = nullptr;
    // A different action from actProjBoringSetup, which is the one the overview page's button
    // takes; changing one pointer's action does not change the other's.
    QAction* actBoringSetup = nullptr;
    QAction* actBoringLog = nullptr;
    QAction* actLength = nullptr;
    QAction* actReview = nullptr;
    QAction* actNewObject = nullptr;
    QAction* actInclude = nullptr;
    QAction* actExclude = nullptr;
    QAction* actProposed = nullptr;
    QAction* actExisting = nullptr;
    QAction* actIncreaseElevation = nullptr;
    QAction* actDecreaseElevation = nullptr;
    QAction* actCopyArea = nullptr;
    QAction* actCopyAreaContour = nullptr;
    QAction* actCopyAreaDesignLine = nullptr;
    QAction* actChangeAreaElevation = nullptr;
    QAction* actArc = nullptr;
    QAction* actCircle = nullptr;
    QAction* actCircleCenterRadius = nullptr;
    QAction* actCircle3Points = nullptr;
    QAction* actRectangle = nullptr;
    QAction* actCalcVols = nullptr;
    // A QMenu is not a QAction, so code that needs an action for this submenu has to ask it for
    // menuAction().
    QMenu* mnuTakeoffBoringLog = nullptr;
    QMenu* mnuTakeoffCircle = nullptr;

    // Checking menu.
    QAction* mnuCheckingAboveMax = nullptr;
    QAction* mnuCheckingBelowMin = nullptr;
    QAction* mnuCheckingPointsinArea = nullptr;
    QAction* mnuCheckingSpotsOutside = nullptr;
    QAction* mnuCheckingInvalidAreas = nullptr;
    QAction* mnuCheckingInvalidRegions = nullptr;
    QAction* mnuCheckingInvalidSoilTypes = nullptr;
    QAction* mnuCheckingInvalidStrata = nullptr;
    QAction* mnuCheckingContainment = nullptr;
    QAction* mnuCheckingExamine = nullptr;

    // View menu.
    QAction* mnuViewTakeoffToolbar = nullptr;
    QAction* mnuViewTakeoffProperties = nullptr;
    QAction* mnuViewTakeoffElevations = nullptr;
    QAction* mnuViewTakeoffGrid = nullptr;
    QAction* mnuViewGridColor = nullptr;
    QAction* mnuViewScrollbars = nullptr;

    // Options menu.
    QAction* mnuOptShowElevDlg = nullptr;
    QAction* mnuOptShowBoringLogDlg = nullptr;
    QAction* mnuOptShowTrenchDefDlg = nullptr;
    QAction* mnuOptShowAreaElevDlg = nullptr;
    QMenu* mnuOptCopyTrenchDef = nullptr;
    QMenu* mnuOptCopyLayerInfo = nullptr;
    QMenu* mnuOptSetup = nullptr;
    QAction* mnuOptSaveDefaults = nullptr;
    QMenu* mnuOptSoil = nullptr;
    QAction* mnuOptSoilSave = nullptr;
    QAction* mnuOptSoilRestoreDefault = nullptr;
    QMenu* mnuOpt3DColors = nullptr;
    QAction* mnuOpt3DColorRWB = nullptr;
    QAction* mnuOpt3DColorRYG = nullptr;
    QAction* mnuOpt3DColorEarth = nullptr;
    QAction* mnuOpt3DColorCustom = nullptr;
    // No member points to a single autosave choice, so code reaches one through this menu.
    QMenu* mnuOptAutosave = nullptr;
    QAction* mnuOptConfirmDeletions = nullptr;
    QMenu* mnuOptDecimalPlaces = nullptr;
    QAction* mnuOptDecimalPlacesAutomatic = nullptr;
    // Length, area and volume each have a menu of their own, so the same number may occur in more
    // than one. A lookup for 2, say, depends on which menu is passed as well as on the value.
    QMenu* mnuOptDecimalsLength = nullptr;
    QMenu* mnuOptDecimalsArea = nullptr;
    QMenu* mnuOptDecimalsVolume = nullptr;
    QMenu* mnuOptDimensions = nullptr;
    QAction* mnuOptDimensionsUseExponents = nullptr;
    QAction* mnuOptShowStartupDialog = nullptr;
    QMenu* mnuOptTraceResolution = nullptr;
    QMenu* mnuOptUDF = nullptr;
    QAction* mnuOptUDFSetup = nullptr;
    QAction* mnuOptUDFSaveAsDefault = nullptr;
    QAction* mnuOptUDFRestoreDefaults = nullptr;
    QMenu* mnuOptWindowTitle = nullptr;
    QMenu* mnuOptThemes = nullptr;
    QAction* mnuOptDigitizerButtons = nullptr;
    QMenu* mnuOptCommandTemplate = nullptr;
    QAction* mnuOptCommandTemplateHorizontal = nullptr;
    QAction* mnuOptCommandTemplateVertical = nullptr;
    QAction* mnuOptCommandTemplateEnabled = nullptr;
    QAction* mnuOptCommandTemplateEnableWhile = nullptr;

    // Reports menu.
    QMenu* mnuRptArea = nullptr;
    QAction* mnuRptAreaLayers = nullptr;
    QAction* mnuRptAreaFull = nullptr;
    QAction* mnuRptAreaByColor = nullptr;
    QAction* mnuRptAreaByGroup = nullptr;
    QAction* mnuRptAreaMaterial = nullptr;
    QAction* mnuRptCutbySoilType = nullptr;
    QAction* mnuRptCutFill = nullptr;
    QAction* mnuRptCutFillSummary = nullptr;
    QAction* mnuRptSubsoil = nullptr;
    QAction* mnuRptStake = nullptr;
    QAction* mnuRpt3D = nullptr;
    QAction* mnuRptCrossSection = nullptr;
    QAction* mnuRptSoilAnalysisComp = nullptr;
    QAction* mnuRptTakeoff = nullptr;
    QAction* mnuRptPlanCF = nullptr;
    QAction* mnuRptTrench = nullptr;
    QAction* mnuRptTrenchDefinition = nullptr;
    // This member and the next begin with mnuReport where the rest of the group begins with
    // mnuRpt, so a search by the shorter prefix misses both.
    QAction* mnuReportStrata = nullptr;
    QAction* mnuReportStrataLegend = nullptr;
    QAction* mnuRptFont = nullptr;
    QMenu* mnuRptCSVSeparator = nullptr;
    QAction* mnuRptCSVComma = nullptr;
    QAction* mnuRptCSVTab = nullptr;
    QAction* mnuRptExportHeaders = nullptr;

    // Help menu.
    QAction* mnuHelpContents = nullptr;
    QAction* mnuHelpIndex = nullptr;
    QAction* mnuHelpToolTips = nullptr;
    QAction* mnuHelpDigitizerInfo = nullptr;
    // A member added to this struct stays null until code assigns it; declaring it does not put an
    // item in the menu bar.
    QAction* mnuHelpAbout = nullptr;

    // Builds the menu bar of window; the actions go into the two lists.
    void build(QMainWindow& window, TActionList& alProject, TActionList& alTakeoff);

    // The item of a value submenu (its tag) whose data equals value.
    static QAction* valueItem(QMenu* menu, int value);
    // Ticks the item of a value submenu that carries value.
    static void checkValue(QMenu* menu, int value);
};
