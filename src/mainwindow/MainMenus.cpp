/*
 * Builds the main window's menu bar, together with the project and takeoff actions behind it, in
 * one pass. A local helper creates the actions and menus, gives them object names, and registers
 * the actions in one of three lists: the two passed in for project and takeoff commands, and one
 * made here for the other menu items. Choice menus are exclusive groups whose items carry an
 * integer tag, and two small lookups find or check an item by that tag. No action is connected to
 * a handler here, so connections are made after build has filled the pointers.
 */
#include "MainMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <initializer_list>
#include <utility>

namespace {

// Gives actions and menus one common setup. It holds references to the window and the command
// list, so it is meant to live no longer than the build call that makes it. The list is a
// parameter of action() because project and takeoff commands go elsewhere than plain menu items
// do.
struct Builder {
    QMainWindow& window;
    TActionList& commands;

    // Makes an action owned by the window and registers it in the given list, without putting it
    // in a menu. Its object name is the same text as the member that receives it, which lets it be
    // found by name as well as by pointer.
    QAction* action(TActionList& list, const char* name, const QString& caption, const QKeySequence& key = {})
    {
        auto* a = new QAction(caption, &window);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            // A key sequence has to be unique within the window. If two enabled actions share one,
            // Qt reports the shortcut as ambiguous and triggers neither.
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        window.addAction(a); // shortcuts work for actions without a menu item
        list.add(a);
        return a;
    }
    // For commands that live in a menu and belong to neither the project nor the takeoff list:
    // they are registered in menuCommands.
    QAction* item(QMenu* menu, const char* name, const QString& caption, const QKeySequence& key = {})
    {
        QAction* a = action(commands, name, caption, key);
        menu->addAction(a);
        return a;
    }
    // An independent on/off item. The starting mark is set before build returns, so handlers
    // connected later are not told of it and have to read isChecked themselves.
    QAction* check(QMenu* menu, const char* name, const QString& caption, bool checked)
    {
        QAction* a = item(menu, name, caption);
        a->setCheckable(true);
        a->setChecked(checked);
        return a;
    }
    // Shows an existing action in a menu. The action is shared, not copied: disabling it or
    // changing its text shows in every place it appears, buttons included.
    QAction* add(QMenu* menu, QAction* a)
    {
        menu->addAction(a);
        return a;
    }
    QMenu* menu(QMenu* parent, const char* name, const QString& caption)
    {
        // A null parent means a top-level menu. Menus appear on the bar in the order they are
        // created, so moving a block of build moves its menu.
        QMenu* m = parent ? parent->addMenu(caption) : window.menuBar()->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    }
    QAction* separator(QMenu* menu, const char* name = nullptr)
    {
        QAction* s = menu->addSeparator();
        if (name)
            s->setObjectName(QString::fromLatin1(name));
        return s;
    }
    // A submenu of radio items, each carrying its value as its tag.
    QMenu* values(QMenu* parent, const char* name, const QString& caption,
                  std::initializer_list<std::pair<QString, int>> items, int checkedValue)
    {
        QMenu* m = menu(parent, name, caption);
        // Owned by the menu, so the group goes when the menu goes. Being exclusive, it unchecks
        // the previous choice when another is checked.
        auto* group = new QActionGroup(m);
        group->setExclusive(true);
        for (const auto& [text, value] : items) {
            // The tag is part of the object name: value 2 under "mnuOptAutosave" gives
            // "mnuOptAutosave_2". The bytes last for one pass of the loop, which is enough because
            // action() copies them into a QString.
            const QByteArray itemName = QByteArray(name) + '_' + QByteArray::number(value);
            // The comparison is with the tag, not the position. A checkedValue that matches no tag
            // leaves the menu without a mark.
            QAction* a = check(m, itemName.constData(), text, value == checkedValue);
            // valueItem and checkValue find the item by this number, and handlers can read the
            // choice from it.
            a->setData(value);
            group->addAction(a);
        }
        return m;
    }
};

} // namespace

// Meant to run once for a window: a second call would add another set of menus to the bar and
// point the members at the new ones. The order of the statements is the order on screen. Until it
// has run, the members it fills must not be used.
void TMainMenus::build(QMainWindow& window, TActionList& alProject, TActionList& alTakeoff)
{
    // Has to exist before the builder, which keeps a reference to it. The window is its parent.
    commands = new TActionList(&window);
    commands->setObjectName(QStringLiteral("menuCommands"));
    Builder b{window, *commands};

    // Project actions; the pages put most of them on buttons.
    actProjNew = b.action(alProject, "actProjNew", QStringLiteral("&New Project"), QKeySequence(Qt::CTRL | Qt::Key_N));
    actProjOpen = b.action(alProject, "actProjOpen", QStringLiteral("&Open Project..."),
                           QKeySequence(Qt::CTRL | Qt::Key_O));
    actProjSave = b.action(alProject, "actProjSave", QStringLiteral("&Save Project"), QKeySequence(Qt::CTRL | Qt::Key_S));
    actProjSaveAs = b.action(alProject, "actProjSaveAs", QStringLiteral("Save Project &As..."));
    actProjSavePartial = b.action(alProject, "actProjSavePartial", QStringLiteral("Save Partial Project..."));
    // This action and those down to actProjBoringSetup join alProject and the window but no menu
    // in this method.
    actProjCalculate = b.action(alProject, "actProjCalculate", QStringLiteral("Calculate"));
    actProjBalance = b.action(alProject, "actProjBalance", QStringLiteral("Balance"));
    actProjBalance->setToolTip(QStringLiteral("Adjust proposed elevations to balance project"));
    actProjUndoBalance = b.action(alProject, "actProjUndoBalance", QStringLiteral("Undo Last Balance"));
    actProjUndoBalance->setToolTip(QStringLiteral("Undo last project balance elevation adjustment"));
    actProjScale = b.action(alProject, "actProjScale", QStringLiteral("Scale"));
    actProjAlign = b.action(alProject, "actProjAlign", QStringLiteral("Align Dwg."));
    actProjPosDwg = b.action(alProject, "actProjPosDwg", QStringLiteral("Pos. Drawing"));
    actProjBoringSetup = b.action(alProject, "actProjBoringSetup", QStringLiteral("Boring Log Setup"));

    mnuFile = b.menu(nullptr, "mnuFile", QStringLiteral("&File"));
    // The File menu shows the same action objects that are in alProject, so enabling or disabling
    // one there changes the menu entry too.
    b.add(mnuFile, actProjNew);
    b.add(mnuFile, actProjOpen);
    b.add(mnuFile, actProjSave);
    b.add(mnuFile, actProjSaveAs);
    b.add(mnuFile, actProjSavePartial);
    // The one separator in this method that gets a name and a member, which makes it a fixed point
    // in the File menu that can be found again.
    mnuFileSep1 = b.separator(mnuFile, "mnuFileSep1");
    mnuFilePrintSetup = b.item(mnuFile, "mnuFilePrintSetup", QStringLiteral("Print Set&up..."));
    b.separator(mnuFile);
    mnuFileExit = b.item(mnuFile, "mnuFileExit", QStringLiteral("E&xit"), QKeySequence(Qt::ALT | Qt::Key_F4));

    mnuTakeoff = b.menu(nullptr, "mnuTakeoff", QStringLiteral("&Takeoff"));
    // Creates a takeoff command and shows it in one step. It differs from b.item in the list used:
    // the action is registered in alTakeoff and not in menuCommands, so code going through the
    // takeoff list meets it.
    auto take = [&](QMenu* m, const char* name, const QString& caption, const QKeySequence& key = {}) {
        return b.add(m, b.action(alTakeoff, name, caption, key));
    };
    actDeleteLastPoint = take(mnuTakeoff, "actDeleteLastPoint", QStringLiteral("Delete Last Point"),
                              QKeySequence(Qt::ALT | Qt::Key_Backspace));
    // The first caption says Start although the name says Stop, so look this action up by its
    // member or object name and not by its text.
    actStopTakeoff = take(mnuTakeoff, "actStopTakeoff", QStringLiteral("Start Takeoff"), QKeySequence(Qt::Key_F8));
    b.separator(mnuTakeoff);
    actProjectBoundary = take(mnuTakeoff, "actProjectBoundary", QStringLiteral("Project &Boundary"));
    actTopsoilStrip = take(mnuTakeoff, "actTopsoilStrip", QStringLiteral("&Topsoil Strip"));
    actTopsoilRespread = take(mnuTakeoff, "actTopsoilRespread", QStringLiteral("Topsoil &Respread"));
    actContourLine = take(mnuTakeoff, "actContourLine", QStringLiteral("&Contour Line"), QKeySequence(Qt::Key_F5));
    actPointElevation = take(mnuTakeoff, "actPointElevation", QStringLiteral("&Point Elevation"), QKeySequence(Qt::Key_F6));
    actAreaElevation = take(mnuTakeoff, "actAreaElevation", QStringLiteral("&Area Elevation"), QKeySequence(Qt::Key_F7));
    actTrench = take(mnuTakeoff, "actTrench", QStringLiteral("Trenc&h"));
    actDesignLine = take(mnuTakeoff, "actDesignLine", QStringLiteral("Design Line"));
    mnuTakeoffBoringLog = b.menu(mnuTakeoff, "mnuTakeoffBoringLog", QStringLiteral("Boring Log"));
    // A separate action from actProjBoringSetup despite the same caption: they sit in different
    // lists, and a handler or enabled state given to one does not reach the other.
    actBoringSetup = take(mnuTakeoffBoringLog, "actBoringSetup", QStringLiteral("Boring Log Setup"));
    actBoringLog = take(mnuTakeoffBoringLog, "actBoringLog", QStringLiteral("Boring Log"));
    actLength = take(mnuTakeoff, "actLength", QStringLiteral("Length Measurement"));
    actReview = take(mnuTakeoff, "actReview", QStringLiteral("Review"));
    b.separator(mnuTakeoff);
    // Opposite commands share a function key and differ by modifier: F9 includes and Shift+F9
    // excludes, F10 is proposed and Ctrl+F10 existing. Qt treats these as different sequences, so
    // they don't clash.
    actInclude = take(mnuTakeoff, "actInclude", QStringLiteral("I&nclude"), QKeySequence(Qt::Key_F9));
    actExclude = take(mnuTakeoff, "actExclude", QStringLiteral("E&xclude"), QKeySequence(Qt::SHIFT | Qt::Key_F9));
    actProposed = take(mnuTakeoff, "actProposed", QStringLiteral("Pr&oposed"), QKeySequence(Qt::Key_F10));
    actExisting = take(mnuTakeoff, "actExisting", QStringLiteral("&Existing"), QKeySequence(Qt::CTRL | Qt::Key_F10));
    actIncreaseElevation = take(mnuTakeoff, "actIncreaseElevation", QStringLiteral("&Increase Elevation"),
                                QKeySequence(Qt::Key_F11));
    actDecreaseElevation = take(mnuTakeoff, "actDecreaseElevation", QStringLiteral("&Decrease Elevation"),
                                QKeySequence(Qt::Key_F12));
    b.separator(mnuTakeoff);
    actCopyArea = take(mnuTakeoff, "actCopyArea", QStringLiteral("Cop&y Area"), QKeySequence(Qt::ALT | Qt::Key_F7));
    // take() makes plain commands, so the on/off state is added afterwards. It starts unchecked.
    actCopyArea->setCheckable(true);
    actCopyAreaContour = take(mnuTakeoff, "actCopyAreaContour", QStringLiteral("Copy Area as Contour"));
    actChangeAreaElevation = take(mnuTakeoff, "actChangeAreaElevation", QStringLiteral("Change Area Elevation"));
    b.separator(mnuTakeoff);
    actArc = take(mnuTakeoff, "actArc", QStringLiteral("Arc"));
    mnuTakeoffCircle = b.menu(mnuTakeoff, "mnuTakeoffCircle", QStringLiteral("Circle"));
    // The submenu's own entry serves as the action here. Disabling it greys the whole submenu. It
    // did not come from action(), so it is not in alTakeoff, and code that goes through that list
    // has to handle it separately.
    actCircle = mnuTakeoffCircle->menuAction();
    actCircle->setObjectName(QStringLiteral("actCircle"));
    // The doubled ampersand shows as one: "Center & Radius".
    actCircleCenterRadius = take(mnuTakeoffCircle, "actCircleCenterRadius", QStringLiteral("Center && Radius"));
    actCircle3Points = take(mnuTakeoffCircle, "actCircle3Points", QStringLiteral("3 Points"));
    actRectangle = take(mnuTakeoff, "actRectangle", QStringLiteral("Rectangle"));
    // In the plan view's popup and on the properties panel only.
    actNewObject = b.action(alTakeoff, "actNewObject", QStringLiteral("New Object"), QKeySequence(Qt::ALT | Qt::Key_Return));
    actCopyAreaDesignLine = b.action(alTakeoff, "actCopyAreaDesignLine", QStringLiteral("Copy Area as Design Line"));
    actCalcVols = b.action(alTakeoff, "actCalcVols", QStringLiteral("Calculate Areas and Volumes"));

    mnuChecking = b.menu(nullptr, "mnuChecking", QStringLiteral("&Checking"));
    // The checks in this menu are independent of one another, so several can be on together. They
    // start off.
    mnuCheckingAboveMax = b.check(mnuChecking, "mnuCheckingAboveMax", QStringLiteral("Above Ma&ximum"), false);
    mnuCheckingBelowMin = b.check(mnuChecking, "mnuCheckingBelowMin", QStringLiteral("Below &Minimum"), false);
    mnuCheckingPointsinArea = b.check(mnuChecking, "mnuCheckingPointsinArea", QStringLiteral("&Points in Area"), false);
    mnuCheckingSpotsOutside =
        b.check(mnuChecking, "mnuCheckingSpotsOutside", QStringLiteral("Spots &Outside Project"), false);
    mnuCheckingInvalidAreas = b.check(mnuChecking, "mnuCheckingInvalidAreas", QStringLiteral("Invalid &Areas"), false);
    mnuCheckingInvalidRegions = b.check(mnuChecking, "mnuCheckingInvalidRegions", QStringLiteral("Invalid &Regions"), false);
    mnuCheckingInvalidSoilTypes =
        b.check(mnuChecking, "mnuCheckingInvalidSoilTypes", QStringLiteral("Invalid &Soil Types"), false);
    mnuCheckingInvalidStrata =
        b.check(mnuChecking, "mnuCheckingInvalidStrata", QStringLiteral("Invalid Strata &Depths"), false);
    b.separator(mnuChecking);
    mnuCheckingContainment = b.item(mnuChecking, "mnuCheckingContainment", QStringLiteral("&Containment..."));
    mnuCheckingExamine = b.check(mnuChecking, "mnuCheckingExamine", QStringLiteral("&Examine"), false);

    mnuView = b.menu(nullptr, "mnuView", QStringLiteral("&View"));
    mnuViewTakeoffToolbar = b.item(mnuView, "mnuViewTakeoffToolbar", QStringLiteral("&Takeoff Toolbar"));
    // Hidden rather than left out, so the member and the object name stay usable and code can show
    // the entry again.
    mnuViewTakeoffToolbar->setVisible(false);
    // The marks in this menu are menu state alone: build does not show or hide the views
    // themselves. Whoever connects them has to bring the views in line with properties, grid and
    // scrollbars on, and elevations off.
    mnuViewTakeoffProperties = b.check(mnuView, "mnuViewTakeoffProperties", QStringLiteral("Takeoff &Properties"), true);
    mnuViewTakeoffElevations = b.check(mnuView, "mnuViewTakeoffElevations", QStringLiteral("Takeoff &Elevations"), false);
    mnuViewTakeoffGrid = b.check(mnuView, "mnuViewTakeoffGrid", QStringLiteral("Takeoff &Grid"), true);
    mnuViewGridColor = b.item(mnuView, "mnuViewGridColor", QStringLiteral("Takeoff Grid &Color..."));
    mnuViewScrollbars = b.check(mnuView, "mnuViewScrollbars", QStringLiteral("Takeoff Scrollbars"), true);

    mnuOptions = b.menu(nullptr, "mnuOptions", QStringLiteral("&Options"));
    mnuOptShowElevDlg = b.check(mnuOptions, "mnuOptShowElevDlg", QStringLiteral("Show &Properties/Elevation Dialog"), false);
    mnuOptShowBoringLogDlg = b.check(mnuOptions, "mnuOptShowBoringLogDlg", QStringLiteral("Show &Boring Log Dialog"), false);
    mnuOptShowTrenchDefDlg =
        b.check(mnuOptions, "mnuOptShowTrenchDefDlg", QStringLiteral("Show &Trench Definition Dialog"), false);
    mnuOptShowAreaElevDlg = b.check(mnuOptions, "mnuOptShowAreaElevDlg", QStringLiteral("Show &Area Elevation Dialog"), false);
    b.separator(mnuOptions);
    // Shared by the two menus below. The array behind a named initializer_list lives as long as
    // the list does, so both calls can read it. Each menu still gets its own actions and group, so
    // a choice in one leaves the other alone.
    const std::initializer_list<std::pair<QString, int>> copyChoices = {
        {QStringLiteral("&Always"), 0}, {QStringLiteral("&Never"), 1}, {QStringLiteral("As&k"), 2}};
    mnuOptCopyTrenchDef = b.values(mnuOptions, "mnuOptCopyTrenchDef", QStringLiteral("&Copy Trench Def"), copyChoices, 0);
    mnuOptCopyLayerInfo = b.values(mnuOptions, "mnuOptCopyLayerInfo", QStringLiteral("Copy Area &Layer Info"), copyChoices, 0);
    b.separator(mnuOptions);
    mnuOptSetup = b.menu(mnuOptions, "mnuOptSetup", QStringLiteral("Setup"));
    mnuOptSaveDefaults = b.item(mnuOptSetup, "mnuOptSaveDefaults", QStringLiteral("Save Takeoff Properties..."));
    mnuOptSoil = b.menu(mnuOptSetup, "mnuOptSoil", QStringLiteral("Soil Factors"));
    mnuOptSoilSave = b.item(mnuOptSoil, "mnuOptSoilSave", QStringLiteral("Save as Default"));
    mnuOptSoilRestoreDefault = b.item(mnuOptSoil, "mnuOptSoilRestoreDefault", QStringLiteral("Restore Default"));
    b.separator(mnuOptSetup);
    // The tag here stands for a colour scheme by number, with 0 checked at first.
    mnuOpt3DColors = b.values(mnuOptSetup, "mnuOpt3DColors", QStringLiteral("3D Colors"),
                              {{QStringLiteral("Red, White and Blue"), 0},
                               {QStringLiteral("Red, Yellow and Green"), 1},
                               {QStringLiteral("Earth Tones"), 2},
                               {QStringLiteral("Customize..."), 3}},
                              0);
    // values() returns just the menu, so the single items are fetched back by tag. Reordering the
    // captions does no harm, but changing a tag would: if Customize became 4, the lookup for 3
    // would give null.
    mnuOpt3DColorRWB = valueItem(mnuOpt3DColors, 0);
    mnuOpt3DColorRYG = valueItem(mnuOpt3DColors, 1);
    mnuOpt3DColorEarth = valueItem(mnuOpt3DColors, 2);
    mnuOpt3DColorCustom = valueItem(mnuOpt3DColors, 3);
    // These tags are choice numbers, not minutes: "10 Min." carries 3. A handler has to translate
    // the tag into a time.
    mnuOptAutosave = b.values(mnuOptSetup, "mnuOptAutosave", QStringLiteral("Autosave"),
                              {{QStringLiteral("Off"), 0},
                               {QStringLiteral("2 Min."), 1},
                               {QStringLiteral("5 Min."), 2},
                               {QStringLiteral("10 Min."), 3}},
                              0);
    mnuOptConfirmDeletions = b.check(mnuOptSetup, "mnuOptConfirmDeletions", QStringLiteral("Confirm Deletions"), true);
    mnuOptDecimalPlaces = b.menu(mnuOptSetup, "mnuOptDecimalPlaces", QStringLiteral("Decimal Places"));
    // Stands outside the three groups below, so checking it does not clear the digits chosen
    // there.
    mnuOptDecimalPlacesAutomatic =
        b.check(mnuOptDecimalPlaces, "mnuOptDecimalPlacesAutomatic", QStringLiteral("&Automatic"), false);
    // Makes caption and tag from the same number, so they cannot disagree: n(2) is the text "2"
    // with tag 2. In menus built this way the tag is the setting itself and needs no translation.
    const auto n = [](int v) { return std::pair<QString, int>(QString::number(v), v); };
    // Lengths offer 0 to 4 places and start at 2, while areas and volumes offer 0 to 2 and start
    // at 1. A value outside the offered range has no item to check.
    mnuOptDecimalsLength =
        b.values(mnuOptDecimalPlaces, "mnuOptDecimalsLength", QStringLiteral("&Length"), {n(0), n(1), n(2), n(3), n(4)}, 2);
    mnuOptDecimalsArea = b.values(mnuOptDecimalPlaces, "mnuOptDecimalsArea", QStringLiteral("A&rea"), {n(0), n(1), n(2)}, 1);
    mnuOptDecimalsVolume =
        b.values(mnuOptDecimalPlaces, "mnuOptDecimalsVolume", QStringLiteral("&Volume"), {n(0), n(1), n(2)}, 1);
    mnuOptDimensions = b.menu(mnuOptSetup, "mnuOptDimensions", QStringLiteral("Dimensions"));
    mnuOptDimensionsUseExponents =
        b.check(mnuOptDimensions, "mnuOptDimensionsUseExponents", QStringLiteral("&Use Exponents"), true);
    mnuOptShowStartupDialog = b.check(mnuOptSetup, "mnuOptShowStartupDialog", QStringLiteral("Show Startup Dialog"), true);
    // The last argument is the tag 50, which is the third item. Passing its index, 2, would match
    // nothing and leave the menu without a mark.
    mnuOptTraceResolution = b.values(mnuOptSetup, "mnuOptTraceResolution", QStringLiteral("Trace Resolution"),
                                     {n(10), n(20), n(50), n(100)}, 50);
    mnuOptDigitizerButtons = b.item(mnuOptSetup, "mnuOptDigitizerButtons", QStringLiteral("Digitizer &Buttons..."));
    mnuOptCommandTemplate = b.menu(mnuOptSetup, "mnuOptCommandTemplate", QStringLiteral("Co&mmand Template"));
    mnuOptCommandTemplateHorizontal =
        b.item(mnuOptCommandTemplate, "mnuOptCommandTemplateHorizontal", QStringLiteral("Locate &Horizontal..."));
    mnuOptCommandTemplateVertical =
        b.item(mnuOptCommandTemplate, "mnuOptCommandTemplateVertical", QStringLiteral("Locate &Vertical..."));
    mnuOptCommandTemplateEnabled =
        b.check(mnuOptCommandTemplate, "mnuOptCommandTemplateEnabled", QStringLiteral("&Enabled"), false);
    // Hidden, but its checked state can still be read and set from code. The entry that follows is
    // a separate setting with its own state.
    mnuOptCommandTemplateEnabled->setVisible(false);
    mnuOptCommandTemplateEnableWhile =
        b.check(mnuOptCommandTemplate, "mnuOptCommandTemplateEnableWhile", QStringLiteral("Enable &While Digitizing"), false);
    mnuOptUDF = b.menu(mnuOptSetup, "mnuOptUDF", QStringLiteral("User Defined Fields"));
    mnuOptUDFSetup = b.item(mnuOptUDF, "mnuOptUDFSetup", QStringLiteral("&Setup"));
    mnuOptUDFSaveAsDefault = b.item(mnuOptUDF, "mnuOptUDFSaveAsDefault", QStringLiteral("Save As &Default"));
    mnuOptUDFRestoreDefaults = b.item(mnuOptUDF, "mnuOptUDFRestoreDefaults", QStringLiteral("&Restore Defaults"));
    // Starts on tag 2, the last item, not on the first as most choice menus here do.
    mnuOptWindowTitle = b.values(mnuOptSetup, "mnuOptWindowTitle", QStringLiteral("Window Title"),
                                 {{QStringLiteral("Gravelon"), 0},
                                  {QStringLiteral("File Name"), 1},
                                  {QStringLiteral("Overview Field 1"), 2}},
                                 2);
    mnuOptThemes = b.menu(mnuOptSetup, "mnuOptThemes", QStringLiteral("Themes"));

    mnuReports = b.menu(nullptr, "mnuReports", QStringLiteral("&Reports"));
    mnuRptArea = b.menu(mnuReports, "mnuRptArea", QStringLiteral("&Area"));
    mnuRptAreaLayers = b.item(mnuRptArea, "mnuRptAreaLayers", QStringLiteral("&Layers..."));
    mnuRptAreaFull = b.item(mnuRptArea, "mnuRptAreaFull", QStringLiteral("&Full..."));
    mnuRptAreaByColor = b.item(mnuRptArea, "mnuRptAreaByColor", QStringLiteral("By &Color..."));
    mnuRptAreaByGroup = b.item(mnuRptArea, "mnuRptAreaByGroup", QStringLiteral("By &Group..."));
    mnuRptAreaMaterial = b.item(mnuReports, "mnuRptAreaMaterial", QStringLiteral("Material &Volumes..."));
    mnuRptCutbySoilType = b.item(mnuReports, "mnuRptCutbySoilType", QStringLiteral("Cut by Soil Type..."));
    mnuRptCutFill = b.item(mnuReports, "mnuRptCutFill", QStringLiteral("&Cut/Fill..."));
    mnuRptCutFillSummary = b.item(mnuReports, "mnuRptCutFillSummary", QStringLiteral("Cut/Fill &Summary..."));
    mnuRptSubsoil = b.item(mnuReports, "mnuRptSubsoil", QStringLiteral("Subsoil..."));
    mnuRptStake = b.item(mnuReports, "mnuRptStake", QStringLiteral("&Stake..."));
    mnuRpt3D = b.item(mnuReports, "mnuRpt3D", QStringLiteral("&3D..."));
    mnuRptCrossSection = b.item(mnuReports, "mnuRptCrossSection", QStringLiteral("Cross Sections..."));
    mnuRptSoilAnalysisComp = b.item(mnuReports, "mnuRptSoilAnalysisComp", QStringLiteral("Soil Analysis..."));
    mnuRptTakeoff = b.item(mnuReports, "mnuRptTakeoff", QStringLiteral("&Takeoff..."));
    mnuRptPlanCF = b.item(mnuReports, "mnuRptPlanCF", QStringLiteral("&Plan Cut/Fill..."));
    mnuRptTrench = b.item(mnuReports, "mnuRptTrench", QStringLiteral("T&rench..."));
    mnuRptTrenchDefinition = b.item(mnuReports, "mnuRptTrenchDefinition", QStringLiteral("Trench &Definition..."));
    mnuReportStrata = b.item(mnuReports, "mnuReportStrata", QStringLiteral("Soil Analysis..."));
    // Its caption repeats that of mnuRptSoilAnalysisComp above. While it is hidden the menu shows
    // one "Soil Analysis..." entry; making it visible gives two that look alike unless the other
    // is hidden.
    mnuReportStrata->setVisible(false);
    mnuReportStrataLegend = b.item(mnuReports, "mnuReportStrataLegend", QStringLiteral("Soil Analysis Legend..."));
    mnuReportStrataLegend->setVisible(false);
    b.separator(mnuReports);
    mnuRptFont = b.item(mnuReports, "mnuRptFont", QStringLiteral("Font..."));
    // The tag names the separator by number and is not the character itself, so export code has to
    // map 0 to a comma and 1 to a tab.
    mnuRptCSVSeparator = b.values(mnuReports, "mnuRptCSVSeparator", QStringLiteral("CSV Separator"),
                                  {{QStringLiteral("Comma"), 0}, {QStringLiteral("Tab"), 1}}, 0);
    mnuRptCSVComma = valueItem(mnuRptCSVSeparator, 0);
    mnuRptCSVTab = valueItem(mnuRptCSVSeparator, 1);
    mnuRptExportHeaders = b.check(mnuReports, "mnuRptExportHeaders", QStringLiteral("Export Headers"), true);

    mnuHelp = b.menu(nullptr, "mnuHelp", QStringLiteral("&Help"));
    mnuHelpContents = b.item(mnuHelp, "mnuHelpContents", QStringLiteral("&Contents..."));
    mnuHelpIndex = b.item(mnuHelp, "mnuHelpIndex", QStringLiteral("&Index..."));
    b.separator(mnuHelp);
    // Starts checked. As with the other marks, this sets the menu entry and does not itself turn
    // tips on or off.
    mnuHelpToolTips = b.check(mnuHelp, "mnuHelpToolTips", QStringLiteral("&Tool Tips"), true);
    b.separator(mnuHelp);
    mnuHelpDigitizerInfo = b.item(mnuHelp, "mnuHelpDigitizerInfo", QStringLiteral("&Digitizer Info..."));
    b.separator(mnuHelp);
    mnuHelpAbout = b.item(mnuHelp, "mnuHelpAbout", QStringLiteral("&About..."));
}

// Finds the first item of a menu that carries the given tag. It looks at the menu's direct entries
// and not into submenus, and gives null when there is no match, so callers that may pass an
// unknown value must test the result.
QAction* TMainMenus::valueItem(QMenu* menu, int value)
{
    // The isValid test matters for tag 0: separators and plain items have no data, and toInt on an
    // empty QVariant gives 0, so they would match without it.
    for (QAction* a : menu->actions())
        if (a->data().isValid() && a->data().toInt() == value)
            return a;
    return nullptr;
}

// Sets a choice from code, for a menu made by values(). The exclusive group clears the former
// mark. A value with no item, such as 7 for Autosave, leaves the present choice standing.
void TMainMenus::checkValue(QMenu* menu, int value)
{
    if (QAction* a = valueItem(menu, value))
        a->setChecked(true);
}
