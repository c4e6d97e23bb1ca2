// The View, Options and Help menus: display switches, the dialogs take-off
// opens, copy defaults, the set-up submenu (decimals, autosave, caption
// style, visual style, soil factor defaults), help and the about box.

#include "frmEarth_Base.h"

#include "ExPopupList.h"
#include "TakeoffPage.h"
#include "zrabtbox.h"

#include "dialogframework/PosSaver.h"
#include "dialogs/def_values_dirt.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/GuardedCall.h"
#include "platform/ui/UiServices.h"
#include "reports/dlg_ReportFont.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QStyle>
#include <QStackedWidget>
#include <QStyleFactory>

#include <set>

namespace {

// Holds back the tool tips of one window's widgets while they are off.
class TToolTipGate : public QObject {
public:
    // The flag is held by reference to the window's fShowToolTips, so a change there takes effect
    // with the next tip and the gate need not be told.
    TToolTipGate(QWidget* window, const bool& shown) : QObject(window), fWindow(window), fShown(shown) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Returning true swallows the event before the widget sees it. Installed on the
        // application, the filter meets events of all its windows and of objects that are not
        // widgets; the cast and the window test let those through, so dialogs keep their tips.
        if (e->type() == QEvent::ToolTip && !fShown) {
            const auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->window() == fWindow)
                return true;
        }
        return false;
    }

private:
    QWidget* fWindow;
    const bool& fShown;
};

// The item of a radio submenu that is ticked, -1 when none.
int checkedValue(QMenu* menu)
{
    // Items without a tag are passed over. Callers test for >= 0, not > 0, because 0 decimals is a
    // real choice.
    for (QAction* a : menu->actions())
        if (a->isChecked() && a->data().isValid())
            return a->data().toInt();
    return -1;
}

} // namespace

QString TfrmEarthBase::DecimalFormat(int n)
{
    // 2 gives "#0.00"; 0 and negative numbers give "#0", with no trailing point.
    return n <= 0 ? QStringLiteral("#0") : QStringLiteral("#0.") + QString(n, QLatin1Char('0'));
}

// Ticks and enabled states that can go stale are refreshed as a menu opens, by the aboutToShow
// handlers; what an item does is bound in the command list. Code that changes such a state
// elsewhere therefore need not touch the menu.
void TfrmEarthBase::ConnectMenus()
{
    TExPopupList::install();
    fToolTipGate = new TToolTipGate(this, fShowToolTips);
    // The filter goes on the application because Qt sends a tool tip event to the widget under the
    // cursor, where a filter on the window alone would not see it.
    qApp->installEventFilter(fToolTipGate);
    fAboutBox = new TZRAboutBox(this);
    fAboutBox->Caption = QStringLiteral("About ") + fAppString;
    fAboutBox->Notice = QStringLiteral("Gravelon is provided as it is, without warranty of any kind.");

    connect(fMenus.mnuView, &QMenu::aboutToShow, this, [this] { gv::guardedCall([&] { mnuViewClick(); }); });
    connect(fMenus.mnuOptions, &QMenu::aboutToShow, this, [this] { gv::guardedCall([&] { mnuOptionsClick(); }); });
    connect(fMenus.mnuOptSetup, &QMenu::aboutToShow, this, [this] { gv::guardedCall([&] { mnuOptSetupClick(); }); });
    connect(fMenus.mnuHelp, &QMenu::aboutToShow, this, [this] { gv::guardedCall([&] { mnuHelpClick(); }); });
    BindMenuToggles();
    BindMenuValues();

    TActionList& c = *fMenus.commands;
    c.bind(fMenus.mnuOptSaveDefaults, [this] { RunGuarded([this] { fDefaultValues->Execute(); }); });
    // The names cross here for both soils: the shrink fields go to the ImportSwell members and the
    // swell fields to the SiteSwell members. Keep the pairs as they are, or stored factors land in
    // the wrong field.
    c.bind(fMenus.mnuOptSoilSave, [this] {
        RunGuarded([this] {
            TQMVDefaultValues_Dirt& d = *fDefaultValues;
            d.SubsoilImportSwell = QString::fromStdString(SubsoilShrink());
            d.SubsoilSiteSwell = QString::fromStdString(SubsoilSwell());
            d.TopsoilImportSwell = QString::fromStdString(TopsoilShrink());
            d.TopsoilSiteSwell = QString::fromStdString(TopsoilSwell());
            d.TopsoilWaste = QString::fromStdString(TopsoilWasteFactor());
            d.saveTopsoilFactors();
        });
    });
    // The saved factors are read back into fDefaultValues first, then shown. FactorsEdited follows
    // only when ShowDefaultSoilFactors returns true.
    c.bind(fMenus.mnuOptSoilRestoreDefault, [this] {
        RunGuarded([this] {
            fDefaultValues->restoreTopsoilFactors();
            if (ShowDefaultSoilFactors())
                FactorsEdited();
        });
    });
    c.bind(fMenus.mnuHelpContents, [] { gv::help().showContents(); });
    c.bind(fMenus.mnuHelpIndex, [] { gv::help().showIndex(); });
    c.bind(fMenus.mnuHelpAbout, [this] { mnuHelpAboutClick(); });
    BindLeftoverCommands();
}

// Items of other menus whose commands are one line each.
void TfrmEarthBase::BindLeftoverCommands()
{
    TActionList& c = *fMenus.commands;
    // Invisible, and do nothing.
    c.bind(fMenus.mnuReportStrata, [] {});
    c.bind(fMenus.mnuReportStrataLegend, [] {});
    // Read when a report is set up.
    c.bind(fMenus.mnuRptExportHeaders, [] {});
    // Ticking the item again means that choosing the separator already in force leaves it ticked.
    for (QAction* a : {fMenus.mnuRptCSVComma, fMenus.mnuRptCSVTab})
        c.bind(a, [a] { a->setChecked(true); });
    c.bind(fMenus.mnuRptFont, [this] { TdlgReportFont::Execute(this, fReportFont, fReportFontColor); });
    // A step of the running command is undone first; a point is deleted only when there was no
    // such step. ConnectDigitizing binds the same action to the same steps, so a change here
    // belongs there too.
    fAlTakeoff->bind(fMenus.actDeleteLastPoint, [this] {
        if (!UndoCommandStep())
            DeleteLastPoint();
    });
    fAlTakeoff->bind(fMenus.actCalcVols, [this] { dmDirt->CalculateOffset(); });
}

// Items that tick themselves: Qt has flipped the tick when the command runs.
void TfrmEarthBase::BindMenuToggles()
{
    TActionList& c = *fMenus.commands;
    // Hidden, and does nothing.
    c.bind(fMenus.mnuViewTakeoffToolbar, [] {});
    c.bind(fMenus.mnuViewTakeoffGrid, [this] { ApplyTakeoffGrid(fMenus.mnuViewTakeoffGrid); });
    // When showing or hiding the panel fails, the tick is turned back so that it still tells the
    // panel's state.
    c.bind(fMenus.mnuViewTakeoffProperties, [this] {
        QAction* item = fMenus.mnuViewTakeoffProperties;
        if (!RunGuarded([&] { fTakeoff->pnlProperties()->setVisible(item->isChecked()); }))
            item->setChecked(!item->isChecked());
    });
    c.bind(fMenus.mnuViewTakeoffElevations, [this] { RedrawPlan(); });
    // Switching the elevation dialog on ticks the trench and boring log dialogs with it; switching
    // it off leaves their ticks alone. mnuOptionsClick and RestoreMenuSettings rely on the same
    // rule.
    c.bind(fMenus.mnuOptShowElevDlg, [this] {
        if (fMenus.mnuOptShowElevDlg->isChecked()) {
            fMenus.mnuOptShowTrenchDefDlg->setChecked(true);
            fMenus.mnuOptShowBoringLogDlg->setChecked(true);
        }
    });
    // While the elevation dialog is on, the trench dialog cannot be switched off: the tick that
    // the click removed is put back.
    c.bind(fMenus.mnuOptShowTrenchDefDlg, [this] {
        if (fMenus.mnuOptShowElevDlg->isChecked())
            fMenus.mnuOptShowTrenchDefDlg->setChecked(true);
    });
    c.bind(fMenus.mnuOptShowAreaElevDlg, [] {});
    // Mirrors the Boring Log Setup dialog's option: a click changes nothing.
    c.bind(fMenus.mnuOptShowBoringLogDlg,
           [this] { fMenus.mnuOptShowBoringLogDlg->setChecked(!fMenus.mnuOptShowBoringLogDlg->isChecked()); });
    c.bind(fMenus.mnuOptConfirmDeletions, [this] { ApplyConfirmDeletions(); });
    // Both the scale and the totals have to be shown again, or one of them would keep the old
    // notation until its next refresh.
    c.bind(fMenus.mnuOptDimensionsUseExponents, [this] {
        ShowScale();
        ShowTotals();
    });
    c.bind(fMenus.mnuOptShowStartupDialog,
           [this] { fShowStartupDialog = fMenus.mnuOptShowStartupDialog->isChecked(); });
    c.bind(fMenus.mnuOptDecimalPlacesAutomatic, [this] { mnuOptDecimalPlacesAutomaticClick(); });
    c.bind(fMenus.mnuHelpToolTips, [this] { SetToolTipsShown(fMenus.mnuHelpToolTips->isChecked()); });
}

void TfrmEarthBase::ApplyTakeoffGrid(QAction* item)
{
    // A failed redraw or pen change turns the tick back. The item is passed in, so the method
    // works for whichever action carries the switch.
    if (!RunGuarded([this] {
            RedrawPlan();
            SetDefaultPen();
        }))
        item->setChecked(!item->isChecked());
}

// Value submenus: one command per submenu reads the chosen item's tag.
void TfrmEarthBase::BindMenuValues()
{
    TActionList& c = *fMenus.commands;
    // Items without a tag, such as separators, get no command. The action and the chosen function
    // are captured by copy because the parameters of this lambda are gone when a command runs.
    const auto each = [&c](QMenu* menu, const std::function<void(int)>& choose) {
        for (QAction* a : menu->actions())
            if (a->data().isValid())
                c.bind(a, [a, choose] {
                    a->setChecked(true);
                    choose(a->data().toInt());
                });
    };
    // The old value is compared before it is overwritten, so picking the ticked item again does
    // not mark the project as changed. The choice also becomes the default, and it is the default
    // that SaveMenuSettings stores.
    each(fMenus.mnuOptCopyTrenchDef, [this](int v) {
        // The project keeps the choice.
        if (dmDirt->HeaderInfo()->CopyTrench != v)
            dmDirt->setChanged(false, true);
        dmDirt->HeaderInfo()->CopyTrench = v;
        dmDirt->setDefaultCopyTrench(v);
    });
    // Works as for the trench definition: compare, mark the change, then store in both the project
    // and the default.
    each(fMenus.mnuOptCopyLayerInfo, [this](int v) {
        if (dmDirt->HeaderInfo()->CopyLayer != v)
            dmDirt->setChanged(false, true);
        dmDirt->HeaderInfo()->CopyLayer = v;
        dmDirt->setDefaultCopyLayer(v);
    });
    each(fMenus.mnuOptAutosave, [this](int v) { setAutoSave(v); });
    each(fMenus.mnuOptWindowTitle, [this](int v) {
        fWindowTitle = v;
        UpdateWindowCaption();
    });
    // The submenu is captured by value, since the loop variable ends with each turn and
    // ChooseDecimals needs to know which of the three was used.
    for (QMenu* m : {fMenus.mnuOptDecimalsLength, fMenus.mnuOptDecimalsArea, fMenus.mnuOptDecimalsVolume})
        each(m, [this, m](int v) { ChooseDecimals(m, v); });
    // These two ticks are taken from the project's header at each opening, because another project
    // can bring another value without the menu being used.
    connect(fMenus.mnuOptCopyTrenchDef, &QMenu::aboutToShow, this,
            [this] { TMainMenus::checkValue(fMenus.mnuOptCopyTrenchDef, dmDirt->HeaderInfo()->CopyTrench); });
    connect(fMenus.mnuOptCopyLayerInfo, &QMenu::aboutToShow, this,
            [this] { TMainMenus::checkValue(fMenus.mnuOptCopyLayerInfo, dmDirt->HeaderInfo()->CopyLayer); });
    connect(fMenus.mnuOptAutosave, &QMenu::aboutToShow, this,
            [this] { TMainMenus::checkValue(fMenus.mnuOptAutosave, fAutoSave); });
    connect(fMenus.mnuOptWindowTitle, &QMenu::aboutToShow, this,
            [this] { TMainMenus::checkValue(fMenus.mnuOptWindowTitle, fWindowTitle); });
}

// Applies a number of decimals to one of three quantities and refreshes what shows it; a submenu
// that is neither volume nor area counts as length. Besides the user's choice it serves
// ReapplyDecimals, the automatic choice and the restoring of settings.
void TfrmEarthBase::ChooseDecimals(QMenu* submenu, int value)
{
    TMainMenus::checkValue(submenu, value);
    const std::string format = DecimalFormat(value).toStdString();
    // A choice made by hand ends the automatic one. Callers that want automatic to stay on must
    // tick it after their last call of this method.
    fMenus.mnuOptDecimalPlacesAutomatic->setChecked(false);
    if (submenu == fMenus.mnuOptDecimalsVolume) {
        dmDirt->setDisplayFormat_V(format);
        fNumberDecimals_V = value;
        // Volumes appear in the totals and in the footer of the squares, so both are refreshed.
        // The elevation range at the end does not depend on them, hence the early return.
        ShowTotals();
        gridSquareUpdateFooter();
        return;
    }
    if (submenu == fMenus.mnuOptDecimalsArea) {
        dmDirt->setDisplayFormat_A(format);
        fNumberDecimals_A = value;
    } else {
        dmDirt->setDisplayFormat_L(format);
        fNumberDecimals_L = value;
    }
    ShowElevationRange();
}

void TfrmEarthBase::ApplyConfirmDeletions()
{
    // The four grids of the properties panel whose rows the user deletes.
    TdmDirt& d = *dmDirt;
    // Navigators are recognised by the dataset they drive, not by name or place. Those on other
    // tables keep their own setting, and a new grid that should follow the option must have its
    // table added here.
    const std::set<const gv::Dataset*> tables{&d.tblPolyXY, &d.tblRegionXY, &d.tblPolyLayer, &d.tblBoringLogs};
    const bool confirm = fMenus.mnuOptConfirmDeletions->isChecked();
    for (gv::DBNavigator* nav : fTakeoff->propertyPages()->findChildren<gv::DBNavigator*>())
        if (tables.contains(nav->dataSet()))
            nav->setConfirmDelete(confirm);
}

// The formats are pushed into dmDirt again from the ticks in the menus; InitializeControls calls
// this after dmDirt has been initialized.
void TfrmEarthBase::ReapplyDecimals()
{
    // Applying the ticked items again keeps the user's choice of automatic decimals.
    QAction* automatic = fMenus.mnuOptDecimalPlacesAutomatic;
    // Remembered because each ChooseDecimals below clears the tick; without the restore at the
    // end, a new project would silently switch automatic decimals off.
    const bool wasAutomatic = automatic->isChecked();
    // A submenu with nothing ticked yields -1 and is left out, so its format stays as it is.
    for (QMenu* menu : {fMenus.mnuOptDecimalsVolume, fMenus.mnuOptDecimalsLength, fMenus.mnuOptDecimalsArea})
        if (const int ticked = checkedValue(menu); ticked >= 0)
            ChooseDecimals(menu, ticked);
    automatic->setChecked(wasAutomatic);
}

void TfrmEarthBase::mnuOptDecimalPlacesAutomaticClick()
{
    QAction* automatic = fMenus.mnuOptDecimalPlacesAutomatic;
    // Qt ticked it as it was clicked; cleared, it only stays cleared.
    if (!automatic->isChecked())
        return;
    const THeaderInfo& h = *dmDirt->HeaderInfo();
    // Metric units count as millimetres only when both values match; lengths then show as "#0".
    // With Units 2 and Metric_Units 1, or with other units, they get two decimals, "#0.00".
    const bool millimetres = h.Units == 2 && h.Metric_Units == 0;
    ChooseDecimals(fMenus.mnuOptDecimalsLength, millimetres ? 0 : 2);
    ChooseDecimals(fMenus.mnuOptDecimalsArea, 1);
    ChooseDecimals(fMenus.mnuOptDecimalsVolume, 1);
    // Comes last because the three calls above have each cleared it.
    automatic->setChecked(true);
}

void TfrmEarthBase::mnuViewClick()
{
    // isHidden tells whether the panel itself was hidden. isVisible would also be false whenever
    // the page around it is not showing, and the tick would be wrong on other pages.
    fMenus.mnuViewTakeoffProperties->setChecked(!fTakeoff->pnlProperties()->isHidden());
}

void TfrmEarthBase::mnuOptionsClick()
{
    // With the elevation dialog on, the trench and boring log items are held ticked and so greyed,
    // while the area elevation item becomes available; with it off it is the other way round.
    const bool dialogs = fMenus.mnuOptShowElevDlg->isChecked();
    fMenus.mnuOptShowTrenchDefDlg->setEnabled(!dialogs);
    fMenus.mnuOptShowBoringLogDlg->setEnabled(!dialogs);
    fMenus.mnuOptShowAreaElevDlg->setEnabled(dialogs);
}

QStringList TfrmEarthBase::ThemeNames()
{
    QStringList names = QStyleFactory::keys();
    // The name is added even when Qt already lists it. The loop below drops repeats regardless of
    // case, so "windows" and "Windows" give one entry, the one that sorts first.
    names << QStringLiteral("Windows");
    names.sort(Qt::CaseInsensitive);
    QStringList unique;
    for (const QString& n : names)
        if (!unique.contains(n, Qt::CaseInsensitive))
            unique << n;
    return unique;
}

// The list is built anew at each opening, so the tick follows the theme in force.
void TfrmEarthBase::mnuOptSetupClick()
{
    QMenu* themes = fMenus.mnuOptThemes;
    // Freed once back in the event loop: the menu may still be handling one.
    for (QAction* a : themes->actions()) {
        // Removal takes effect at once, so old entries never stand beside the new ones, while the
        // object lives on until deleteLater frees it.
        themes->removeAction(a);
        a->deleteLater();
    }
    // An empty fThemeName means none was chosen, and the style the application runs with is ticked
    // instead.
    const QString current = fThemeName.isEmpty() ? QApplication::style()->name() : fThemeName;
    for (const QString& name : ThemeNames()) {
        QAction* a = themes->addAction(name);
        a->setCheckable(true);
        // Case is ignored because a style can report its name in other letters than the factory
        // lists it, such as "fusion" and "Fusion".
        a->setChecked(name.compare(current, Qt::CaseInsensitive) == 0);
        connect(a, &QAction::triggered, this, [this, name] { gv::guardedCall([&] { ApplyTheme(name); }); });
    }
}

void TfrmEarthBase::mnuHelpClick()
{
    fMenus.mnuHelpToolTips->setChecked(fShowToolTips);
    QAction* info = fMenus.mnuHelpDigitizerInfo;
    // SetDigitizingMenus disables the Reports menu while digitizing, so its state serves here as
    // the sign that digitizing is off. Anything else that disables that menu also greys this item.
    info->setEnabled(fMenus.commands->bound(info) && fMenus.mnuReports->isEnabled());
}

// Both the menu's command and RestoreMenuSettings come through here, which keeps the flag read by
// the gate and the tick the same.
void TfrmEarthBase::SetToolTipsShown(bool on)
{
    fShowToolTips = on;
    fMenus.mnuHelpToolTips->setChecked(on);
}

void TfrmEarthBase::mnuHelpAboutClick()
{
    RunGuarded([this] {
        {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            // The inner block ends before the box opens, so the wait cursor covers just the
            // setting of ExeName. The guard also restores it when that step throws; a cursor left
            // on the override stack would stay for the whole application.
            const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
            fAboutBox->ExeName = QCoreApplication::applicationFilePath();
        }
        fAboutBox->execute();
    });
}

bool TfrmEarthBase::event(QEvent* e)
{
    if (e->type() == TExPopupList::MenuLoopClosedEvent()) {
        // Guarded because Qt does not support exceptions that leave an event handler. The event is
        // finished here and is not passed on to QMainWindow.
        gv::guardedCall([&] { fCommands->MenuLoopClosed(); });
        return true;
    }
    // A box shown while a project is read (a damaged file) shows the window
    // as it stands: not the previous project's held parts beside the cleared rest.
    if (e->type() == QEvent::WindowBlocked && fHeldFileName)
        ReleaseOpenedState();
    return QMainWindow::event(e);
}

// Changing a tick from code does not trigger an action, so settings with an effect beyond their
// tick are applied explicitly: decimals through ChooseDecimals, tool tips through SetToolTipsShown
// and deletions through ApplyConfirmDeletions. Keys must stay equal to those in SaveMenuSettings,
// or a setting falls back to its default.
void TfrmEarthBase::RestoreMenuSettings(TQMVSaver& s)
{
    const auto flag = [&s](QAction* item, const char* key, bool byDefault) {
        item->setChecked(s.restoreBool(QString::fromLatin1(key), byDefault));
    };
    fTakeoff->pnlProperties()->setVisible(s.restoreBool(QStringLiteral("Show Takeoff Properties"), true));
    flag(fMenus.mnuOptConfirmDeletions, "Confirm Deletions", true);
    flag(fMenus.mnuOptShowElevDlg, "Show Elevation Dialog", true);
    flag(fMenus.mnuOptShowTrenchDefDlg, "Show Trench Dialog", true);
    flag(fMenus.mnuOptShowBoringLogDlg, "Show Boring Dialog", true);
    flag(fMenus.mnuOptShowAreaElevDlg, "Show Area Elevation Dialog", false);
    // Stored ticks may contradict the rule of the menu: with the elevation dialog stored as on and
    // the trench dialog as off, both end up ticked.
    if (fMenus.mnuOptShowElevDlg->isChecked()) {
        fMenus.mnuOptShowTrenchDefDlg->setChecked(true);
        fMenus.mnuOptShowBoringLogDlg->setChecked(true);
    }
    const std::pair<QMenu*, const char*> decimals[] = {
        {fMenus.mnuOptDecimalsVolume, "Volume"}, {fMenus.mnuOptDecimalsLength, "Length"}, {fMenus.mnuOptDecimalsArea, "Area"}};
    for (const auto& [menu, name] : decimals) {
        // Each item has a key of its own, built from its tag and the quantity, such as "2 Decimals
        // Volume". A missing key leaves the tick the item already has.
        for (QAction* a : menu->actions())
            a->setChecked(s.restoreBool(QStringLiteral("%1 Decimals %2").arg(a->data().toInt()).arg(QLatin1String(name)),
                                        a->isChecked()));
        const int ticked = checkedValue(menu);
        if (ticked >= 0)
            ChooseDecimals(menu, ticked);
    }
    // Must follow the loop above: ChooseDecimals clears this tick, so restoring it earlier would
    // lose the stored value.
    flag(fMenus.mnuOptDecimalPlacesAutomatic, "Automatic Decimal Selection", true);
    flag(fMenus.mnuOptDimensionsUseExponents, "Use Exponents", false);
    flag(fMenus.mnuViewTakeoffGrid, "Show Takeoff Grid", true);
    bool tips = s.restoreBool(QStringLiteral("Show Tool Tips"), true);
    flag(fMenus.mnuViewTakeoffElevations, "Show Takeoff Elevations", true);
    // Two keys hold this setting, and the first serves as the default for the second. If "Show
    // Tool Tips" is false and "Show Tooltips" is missing, tips are off; if the second is present,
    // it decides.
    tips = s.restoreBool(QStringLiteral("Show Tooltips"), tips);
    SetToolTipsShown(tips);
    dmDirt->setDefaultCopyTrench(s.restoreInteger(QStringLiteral("Copy Trench"), 0));
    dmDirt->setDefaultCopyLayer(s.restoreInteger(QStringLiteral("Copy Layer"), 0));
    const bool comma = s.restoreBool(QStringLiteral("CSV Separator is Comma"), true);
    fMenus.mnuRptCSVComma->setChecked(comma);
    // One stored value drives both items, so exactly one separator is ticked after restoring.
    fMenus.mnuRptCSVTab->setChecked(!comma);
    flag(fMenus.mnuRptExportHeaders, "Export Report Headers", true);
    // Runs after the tick has been restored, since it reads the option from the menu item.
    ApplyConfirmDeletions();
}

// The counterpart of RestoreMenuSettings. A key renamed or added here needs the same change there.
void TfrmEarthBase::SaveMenuSettings(TQMVSaver& s)
{
    const auto flag = [&s](QAction* item, const char* key) { s.saveBool(QString::fromLatin1(key), item->isChecked()); };
    // Asks isHidden for the same reason as mnuViewClick: saved while another page is showing,
    // isVisible would record an open panel as closed.
    s.saveBool(QStringLiteral("Show Takeoff Properties"), !fTakeoff->pnlProperties()->isHidden());
    flag(fMenus.mnuOptConfirmDeletions, "Confirm Deletions");
    flag(fMenus.mnuOptShowElevDlg, "Show Elevation Dialog");
    flag(fMenus.mnuOptShowTrenchDefDlg, "Show Trench Dialog");
    flag(fMenus.mnuOptShowBoringLogDlg, "Show Boring Dialog");
    flag(fMenus.mnuOptShowAreaElevDlg, "Show Area Elevation Dialog");
    const std::pair<QMenu*, const char*> decimals[] = {
        {fMenus.mnuOptDecimalsVolume, "Volume"}, {fMenus.mnuOptDecimalsLength, "Length"}, {fMenus.mnuOptDecimalsArea, "Area"}};
    // Ticked and unticked items are both written. If only the ticked one were stored, the others
    // would come back with whatever tick they had by default, and two could end up ticked.
    for (const auto& [menu, name] : decimals)
        for (QAction* a : menu->actions())
            s.saveBool(QStringLiteral("%1 Decimals %2").arg(a->data().toInt()).arg(QLatin1String(name)), a->isChecked());
    flag(fMenus.mnuOptDecimalPlacesAutomatic, "Automatic Decimal Selection");
    flag(fMenus.mnuOptDimensionsUseExponents, "Use Exponents");
    flag(fMenus.mnuViewTakeoffGrid, "Show Takeoff Grid");
    s.saveBool(QStringLiteral("Show Tool Tips"), fShowToolTips);
    flag(fMenus.mnuViewTakeoffElevations, "Show Takeoff Elevations");
    // Written with the same value as "Show Tool Tips", so the two keys agree whichever one is
    // read.
    s.saveBool(QStringLiteral("Show Tooltips"), fShowToolTips);
    // The defaults are stored, not the values in the open project's header, which can differ when
    // the project brought its own.
    s.saveInteger(QStringLiteral("Copy Trench"), dmDirt->DefaultCopyTrench());
    s.saveInteger(QStringLiteral("Copy Layer"), dmDirt->DefaultCopyLayer());
    s.saveBool(QStringLiteral("CSV Separator is Comma"), fMenus.mnuRptCSVComma->isChecked());
    flag(fMenus.mnuRptExportHeaders, "Export Report Headers");
}
