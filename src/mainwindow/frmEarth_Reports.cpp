// The Reports menu (the window as the report commands' host), Scale,
// Boring Log Setup and the millimetre/metre switch of a metric project.

#include "frmEarth_Base.h"

#include "CalculationsPage.h"
#include "CrossSectionsPage.h"
#include "DocumentNotifier.h"
#include "OverviewPage.h"
#include "SoilAnalysisPage.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "dialogframework/dlg_Busy.h"
#include "dialogs/def_values_dirt.h"
#include "dialogs/dlgBoringSetup.h"
#include "dialogs/qmvscale_v2.h"
#include "document/ProjectFileLines.h"
#include "platform/report/CompositeReport.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/GuardedCall.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/QtUserInterface.h"
#include "platform/ui/UiServices.h"
#include "reports/dlg_AreaFilter.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>

#include <utility>

namespace {

// The Reports menu's report items and their commands.
std::vector<std::pair<QAction*, TReportId>> reportActions(const TMainMenus& m)
{
    // This table drives two places: BindReportCommands binds each action to its command, and
    // mnuReportsClick sets each action's enabled state. A report added to the menu but not here
    // gets neither a command nor an enabled state from this code. The list is built anew on each
    // call from the actions in the menu record.
    return {
        {m.mnuRptAreaLayers, TReportId::AreaLayers},
        {m.mnuRptAreaFull, TReportId::AreaFull},
        {m.mnuRptAreaByColor, TReportId::AreaByColor},
        {m.mnuRptAreaByGroup, TReportId::AreaByGroup},
        {m.mnuRptAreaMaterial, TReportId::MaterialVolumes},
        {m.mnuRptCutbySoilType, TReportId::CutBySoilType},
        {m.mnuRptCutFill, TReportId::CutFill},
        {m.mnuRptCutFillSummary, TReportId::CutFillSummary},
        {m.mnuRptSubsoil, TReportId::Subsoil},
        {m.mnuRptStake, TReportId::Stake},
        {m.mnuRpt3D, TReportId::ThreeD},
        {m.mnuRptCrossSection, TReportId::CrossSections},
        {m.mnuRptSoilAnalysisComp, TReportId::SoilAnalysis},
        {m.mnuRptTrench, TReportId::Trench},
        {m.mnuRptTrenchDefinition, TReportId::TrenchDefinition},
        {m.mnuRptPlanCF, TReportId::PlanCutFill},
        {m.mnuRptTakeoff, TReportId::Takeoff},
    };
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

using TFactor = TCalculationsPage::TFactor;

} // namespace

// Must run once the menus, the action lists and the overview page exist, because it attaches
// handlers to all of them.
void TfrmEarthBase::BindReportCommands()
{
    // Created before the handlers are attached, since both the report items and the menu opening
    // reach the commands through fReports. The window passes itself as the host, so the commands
    // call back into the host methods further down.
    fReports = std::make_unique<TReportCommands>(*this);
    // The id is copied into the lambda by its own initializer, so the handler keeps the right
    // report after the loop and its temporary list are gone.
    for (const auto& [action, id] : reportActions(fMenus)) {
        // The command keeps its own busy guard.
        fMenus.commands->bind(action, [this, id = id] { fReports->Run(id); });
        // Offered when the menu opens; the derived window's hooks are not there yet.
        action->setEnabled(false);
    }
    // One handler serves the Reports menu and its area submenu, so opening either one recomputes
    // the enabled states.
    const auto onOpen = [this] { gv::guardedCall([this] { mnuReportsClick(); }); };
    connect(fMenus.mnuReports, &QMenu::aboutToShow, this, onOpen);
    connect(fMenus.mnuRptArea, &QMenu::aboutToShow, this, onOpen);

    // Turns a member function into a handler that runs it through RunGuarded. The returned lambda
    // holds the window and the member pointer by value, because the parameter is gone by the time
    // the action fires.
    const auto guarded = [this](void (TfrmEarthBase::*command)()) {
        return [this, command] { RunGuarded([&] { (this->*command)(); }); };
    };
    fAlProject->bind(fMenus.actProjScale, guarded(&TfrmEarthBase::actProjScaleExecute));
    fAlProject->bind(fMenus.actProjBoringSetup, guarded(&TfrmEarthBase::actProjBoringSetupExecute));
    fAlTakeoff->bind(fMenus.actBoringSetup, guarded(&TfrmEarthBase::actProjBoringSetupExecute));
    // The radio group has a single callback slot and not a Qt signal, which is why
    // rgMetricUnitsChange can lift the handler out and put it back when it resets the choice
    // itself.
    fOverview->rgMetricUnits()->OnChange = [this](QObject*) { gv::guardedCall([this] { rgMetricUnitsChange(); }); };
}

void TfrmEarthBase::mnuReportsClick()
{
    // States are worked out at opening time and not when the project changes, so they are as fresh
    // as the last opening of the menu.
    for (const auto& [action, id] : reportActions(fMenus))
        action->setEnabled(fReports->Enabled(id));
    // The area reports need a take-off to report on.
    fMenus.mnuRptArea->menuAction()->setEnabled(fRgTask->getButtonEnabled(tpTakeoff));
}

bool TfrmEarthBase::SelectAreaFilter(std::int32_t& which, bool& savedProposed, bool& savedShowBoth)
{
    // The commands take an int reference while the caller holds an int32_t, hence the local. It is
    // copied back even when the result is false, so a caller should look at the return value
    // before using which.
    int w = 0;
    const bool chosen = fReports->SelectAreaFilter(w, savedProposed, savedShowBoth);
    which = w;
    return chosen;
}

// ---- the report commands' host ----

TdmDirt_Base& TfrmEarthBase::Document() { return *dmDirt; }

gv::IUserInterface& TfrmEarthBase::UserInterface() { return gv::userInterface(); }

TReportOptions TfrmEarthBase::ReportOptions() const
{
    // The options are a snapshot returned by value: a menu item toggled later does not alter
    // options already handed out.
    TReportOptions o;
    o.ReportFont = gv::fromQFont(fReportFont);
    // Set after the font conversion, which assigns the whole ReportFont; a QFont carries no
    // colour, so the colour is kept in a separate field.
    o.ReportFont.color = fReportFontColor;
    o.CsvSeparatorIsComma = fMenus.mnuRptCSVComma->isChecked();
    o.ExportHeaders = fMenus.mnuRptExportHeaders->isChecked();
    o.UseExponents = fMenus.mnuOptDimensionsUseExponents->isChecked();
    o.PlanCFContour = fPlanCFContour;
    o.Plot3DColors = Plot3DColors();
    return o;
}

bool TfrmEarthBase::Calculate()
{
    // The command gives no result of its own, so success is read from the flag that tells whether
    // the grid is calculated.
    actProjCalculateExecute();
    return fGridCalculated;
}

bool TfrmEarthBase::FullyCalculated() const
{
    // Borings count only if the project has some: a calculated grid without borings is enough,
    // while a calculated grid with uncalculated borings is not.
    return fGridCalculated && (!dmDirt->HaveBorings() || dmDirt->BoringsCalculated());
}

void TfrmEarthBase::SetBusy(bool busy)
{
    // The busy state is a flag and not a counter. Two calls with true followed by one with false
    // leave the window idle, and BusyBegin and BusyEnd stay paired.
    if (busy == fBtnBusy)
        return;
    fBtnBusy = busy;
    if (busy)
        BusyBegin();
    else
        BusyEnd();
}

void TfrmEarthBase::ShowReport(gv::report::Report& report)
{
    gv::report::previewReport(report, this, ReportFileSuggestion(report.title));
}

QString TfrmEarthBase::ReportFileSuggestion(const QString& title) const
{
    QString name = title;
    // "Area Cut/Fill" names one file, not a folder.
    static const QRegularExpression notInNames(QStringLiteral(R"([/\\:*?"<>|])"));
    // Only the title is cleaned, before the project name goes in front. "Area Cut/Fill" in a
    // project saved as "North.v2.abc" becomes "North.v2 Area Cut-Fill", because completeBaseName
    // drops just the last suffix.
    name.replace(notInNames, QStringLiteral("-"));
    // A project without a file name yet contributes nothing, and the title stands alone.
    if (!dmDirt->FileName().empty()) {
        const QString project = QFileInfo(QString::fromStdString(dmDirt->FileName())).completeBaseName();
        name = name.isEmpty() ? project : project + QLatin1Char(' ') + name;
    }
    // Reached with an empty name when there is neither a title nor a project name to use.
    if (name.isEmpty())
        name = QStringLiteral("Report");
    // Without a project folder the bare name is returned, with no path in front.
    const QString folder = ProjectFolder();
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

void TfrmEarthBase::ShowReports(const std::vector<gv::report::Report*>& reports, const std::string& title)
{
    // The code below reads the first report, so an empty list has to leave here; nothing is shown
    // then.
    if (reports.empty())
        return;
    const gv::report::PreparedReport prepared = gv::report::prepareComposite(reports, Q(title));
    // The first report decides the export formats and the CSV separator for the whole composite.
    // The file suggestion uses the prepared title, not the one passed in.
    gv::report::previewModally(prepared, reports.front()->exportFormats, reports.front()->csvSeparator, this,
                               ReportFileSuggestion(prepared.title));
}

bool TfrmEarthBase::TakeoffAvailable() const { return fRgTask->getButtonEnabled(tpTakeoff); }

std::optional<int> TfrmEarthBase::ChooseAreaFilter() { return AskAreaFilter(this, font(), IniFile()); }

void TfrmEarthBase::SubsoilReportShown()
{
    // The sections need a repaint only while their page is the one showing.
    if (CurrentPage() == tpSoilAnalysis)
        fSoilAnalysis->repaintSections();
}

TSectionOptions TfrmEarthBase::SectionOptions() const
{
    TSectionOptions o;
    o.AfterStrip = fCrossSections->afterStrip();
    o.BeforeRespread = fCrossSections->beforeRespread();
    o.CrossSectionsPage = CurrentPage() == tpCrossSections;
    // This method is const but GetPlanGridColor is not, hence the cast.
    o.GridColor = const_cast<TfrmEarthBase*>(this)->GetPlanGridColor();
    // The style defaults' own colours: the records follow the object the
    // plan drew last.
    o.BoundaryColor = fDefaultValues->BoundaryLineColor;
    o.ExistingColor = fDefaultValues->ExistingLineColor;
    o.ProposedColor = fDefaultValues->ProposedLineColor;
    return o;
}

// ---- Scale ----

bool TfrmEarthBase::ConfirmScaleChange()
{
    // A factor of zero or less means no scale has been set yet, so there is nothing to warn about
    // and the change goes ahead unasked.
    if (dmDirt->HeaderInfo()->Factor <= 0)
        return true;
    gv::MessageBoxRequest r;
    r.icon = gv::MsgIcon::Warning;
    r.title = "Change Scale";
    r.text = "It is not normally necessary to change scale once a takeoff has started. If you have a new drawing "
             "with a different scale, registering the drawing will convert the new scale to the previous scale.\n\n"
             "Press OK to continue and change the scale. Press Cancel to continue with the same scale.";
    r.buttons = gv::MsgButton::Ok | gv::MsgButton::Cancel;
    // Cancel is the default button, so a hasty Enter keeps the existing scale. An answer other
    // than OK counts as a refusal.
    r.defaultButton = gv::MsgButton::Cancel;
    return gv::userInterface().messageBox(r) == gv::MsgButton::Ok;
}

// This window does no digitizing itself, so the scale dialog's request is answered as cancelled.
int TfrmEarthBase::DigitizeScale(TdlgScale_base&) { return mrCancel; }

void TfrmEarthBase::actProjScaleExecute()
{
    if (!ConfirmScaleChange())
        return;
    // A reference to the live header. The dialog works on the values handed to it, and the header
    // is written only after Execute succeeds, so cancelling needs no undo.
    THeaderInfo& h = *dmDirt->HeaderInfo();
    TQMVScaleDlg_v2 dlg(this);
    dlg.setFont(font());
    dlg.SetINIFile(IniFile());
    dlg.SetINISection(QStringLiteral("Scale Dialog"));
    dlg.setHelpFile(gv::helpIndexFile());
    dlg.SetUnits(h.Units);
    dlg.SetScale(Q(h.Scale));
    dlg.SetFactor(h.Factor);
    dlg.OnDigitizeScale = [this](TdlgScale_base& form) { return DigitizeScale(form); };
    if (!dlg.Execute())
        return;
    h.Scale = dlg.GetScale().toStdString();
    h.Factor = dlg.GetFactor();
    // Comes before the panel and the scale display are updated, since both read the units back
    // from the header.
    SetUnits(dlg.GetUnits());
    dmDirt->setChanged(false, true);
    fOverview->pnlMetricUnits()->setVisible(h.Units == 2);
    SetScaleDisplay(Q(h.Scale), h.Units, h.Factor);
    GridSizeChanged(true);
}

// ---- Boring Log Setup ----

void TfrmEarthBase::actProjBoringSetupExecute()
{
    TBoringSetupDlg dlg(this);
    PrepareBoringSetup(dlg);
    RunBoringSetup(dlg);
}

bool TfrmEarthBase::RunBoringSetup(TBoringSetupDlg& dlg)
{
    // While the dialog is open its pages already work with the choices
    // made so far: new soil types, the strata's editable column.
    TBoringSetupDlg* open = &dlg;
    // The result of PassBoringSetup is not needed here; the call matters for passing the current
    // choices to the document. The pointer stays good because the callback belongs to the dialog
    // it points to.
    dlg.OnDefaultChange = [this, open] { gv::guardedCall([&] { PassBoringSetup(open->Current()); }); };
    // A full copy, not a reference, taken before the dialog opens: PassBoringSetup writes into the
    // live header while the user is still choosing, and Cancel needs the earlier values.
    const THeaderInfo before = *dmDirt->HeaderInfo();
    if (dlg.Execute()) {
        ApplyBoringSetup(dlg);
        return true;
    }
    // Cancel: what was passed on while the dialog was open goes back.
    THeaderInfo& h = *dmDirt->HeaderInfo();
    // These three settings share one setter, so a difference in one of them sends back all three.
    // If none differs the document is left alone.
    if (h.BoringEnterDepths != before.BoringEnterDepths ||
        h.BoringSurfaceElevationType != before.BoringSurfaceElevationType || h.TopsoilStrip != before.TopsoilStrip)
        dmDirt->setBoringProperties(before.BoringEnterDepths, before.BoringSurfaceElevationType, before.TopsoilStrip);
    // The swells and the use-as-fill default go back the same way, through their own setter.
    if (h.BoringDefaultSwell != before.BoringDefaultSwell || h.BoringTopsoilSwell != before.BoringTopsoilSwell ||
        h.DefaultUseAsFill != before.DefaultUseAsFill)
        dmDirt->setBoringDefaults(FileReal(before.BoringDefaultSwell), FileReal(before.BoringTopsoilSwell),
                                  before.DefaultUseAsFill);
    return false;
}

void TfrmEarthBase::PrepareBoringSetup(TBoringSetupDlg& dlg)
{
    TdmDirt& doc = *dmDirt;
    // Save Changes and Cancel Changes follow the boring record's state; the
    // connection lives as long as the dialog component.
    connect(fNotifier, &TDocumentNotifier::stateChanged, &dlg, [&dlg, &doc](gv::DataSource* source) {
        if (source == &doc.dsBorings)
            dlg.StateChange();
    });
    dlg.setFont(font());
    dlg.SetINIFile(IniFile());
    dlg.SetINISection(QStringLiteral("Boring Log Setup"));
    dlg.setHelpContext(1420);
    dlg.setHelpFile(gv::helpIndexFile());
    dlg.BoringDatasource = &doc.dsBorings;
    dlg.BoringLogDatasource = &doc.dsBoringLogs;
    dlg.SoilTypeDatasource = &doc.dsMaterial;
    dlg.ImageList = &fStyleImages;
    dlg.ReadHeader(*doc.HeaderInfo());
    // The dialog edits only part of this style. ApplyBoringSetup reads the record again for the
    // line and fill styles, which the dialog does not carry.
    const TQMVDefaultValue style = fDefaultValues->Record(drBoringLogExisting);
    dlg.Values.LineWidth = style.LineWidth;
    dlg.Values.PointStyle = static_cast<std::int32_t>(style.PointStyle);
    dlg.Values.PointColor = style.ObjectColor;
    // These three start from the calculation factors' texts and return to them as texts in
    // ApplyBoringSetup, so no number conversion happens here.
    dlg.Values.DefaultSwell = Q(SubsoilSwell());
    dlg.Values.TopsoilSwell = Q(TopsoilSwell());
    dlg.Values.TopsoilWaste = Q(TopsoilWasteFactor());
    dlg.Values.ShowDialog = fMenus.mnuOptShowBoringLogDlg->isChecked();
    // The choice to show the boring log dialog can be edited only while the elevation dialog
    // option is unchecked.
    dlg.EnableShowDialog = !fMenus.mnuOptShowElevDlg->isChecked();
    dlg.OnSetupMaterialDisplay = [&doc](bool isLookup) { doc.SetupMaterialDisplay(isLookup); };
    // The new soil type's id goes back to the dialog through the reference parameter.
    dlg.OnAddMaterial = [&doc](const std::string& description, std::int32_t& id) { id = doc.AddMaterial(description); };
}

bool TfrmEarthBase::PassBoringSetup(const TBoringDefaults& values)
{
    TdmDirt& doc = *dmDirt;
    THeaderInfo& h = *doc.HeaderInfo();
    // Saved before ApplyHeader overwrites them in the header. The comparison below is exact, so a
    // swell going from 1.2 to 1.25 calls setBoringDefaults, while an unchanged one does not.
    const double defaultSwell = h.BoringDefaultSwell, topsoilSwell = h.BoringTopsoilSwell;
    const bool defaultUse = h.DefaultUseAsFill;
    // Runs first, because the setters below take their arguments from the updated header and not
    // from the dialog's values.
    const bool changed = TBoringSetupDlg::ApplyHeader(values, h);
    // Depths or bottoms: the strata take the one the user enters.
    doc.setBoringProperties(h.BoringEnterDepths, h.BoringSurfaceElevationType, h.TopsoilStrip);
    // The topsoil soil types follow a new topsoil swell at once.
    if (h.BoringDefaultSwell != defaultSwell || h.BoringTopsoilSwell != topsoilSwell || h.DefaultUseAsFill != defaultUse)
        doc.setBoringDefaults(FileReal(h.BoringDefaultSwell), FileReal(h.BoringTopsoilSwell), h.DefaultUseAsFill);
    // The project is marked changed and its calculation dropped only when ApplyHeader reports a
    // difference, so confirming the same values keeps the results.
    if (changed) {
        doc.setChanged(false, true);
        InvalidateCalculation();
    }
    return changed;
}

void TfrmEarthBase::ApplyBoringSetup(const TBoringSetupDlg& dlg)
{
    // Read before the new defaults are set, so that the line and fill styles can be passed back
    // unchanged beside the dialog's colour, width and point style.
    const TQMVDefaultValue style = fDefaultValues->Record(drBoringLogExisting);
    const TBoringDefaults& v = dlg.Values;
    fDefaultValues->setBoringLogDefaults(v.PointColor, v.LineWidth, style.LineStyle,
                                         static_cast<TZRPointStyle>(v.PointStyle), style.FillStyle, false);
    fMenus.mnuOptShowBoringLogDlg->setChecked(v.ShowDialog);
    // FactorsEdited follows only if SetFactorTexts returns true.
    const bool factors = SetFactorTexts({{TFactor::fcSubsoilSiteSwell, v.DefaultSwell},
                                         {TFactor::fcTopsoilSiteSwell, v.TopsoilSwell},
                                         {TFactor::fcTopsoilWaste, v.TopsoilWaste}});
    if (factors)
        FactorsEdited();
    // OK passes the final values through the same path as the changes made while the dialog was
    // open, so both apply the same rules.
    PassBoringSetup(v);
}

// ---- millimetres and metres ----

void TfrmEarthBase::rgMetricUnitsChange()
{
    // Index 0 means millimetres, and every other index is taken as metres, which matches how the
    // header's value is read next.
    const int choice = fOverview->rgMetricUnits()->ItemIndex() == 0 ? 0 : 1;
    // Any units but millimetres show as metres.
    const int current = dmDirt->HeaderInfo()->Metric_Units == 0 ? 0 : 1;
    // Leaves when the window is busy or the project already has the chosen units. Without the
    // second test, setting the radio group to match the project would start a conversion.
    if (fBtnBusy || choice == current)
        return;
    RunGuarded([&] {
        fBusyDialog->setCaption(choice == 1 ? "Converting from millimeters to meters"
                                            : "Converting from meters to millimeters");
        // The calculating mark is set by a local object's constructor and cleared by its
        // destructor, so it is also cleared if the conversion throws.
        fBusyDialog->execute([this, choice] {
            struct Calculating {
                TdmDirt& d;
                explicit Calculating(TdmDirt& doc) : d(doc) { d.SetCalculating(true); }
                ~Calculating() { d.SetCalculating(false); }
            } calculating(*dmDirt);
            // Converts the document only. The window's own elevation and step follow below, once
            // the header confirms success: 1500 millimetres then becomes 1.5 metres.
            dmDirt->ConvertMetric(choice);
        });
        const THeaderInfo& h = *dmDirt->HeaderInfo();
        // Success is judged by the header's units after the conversion, not by a return value.
        if (h.Metric_Units != choice) {
            // The conversion failed (and said why): the choice shows the project's units again.
            TQMVRadioGroup* units = fOverview->rgMetricUnits();
            // The handler is taken out while the index is set, so this correction does not run
            // rgMetricUnitsChange again, and is then put back.
            const auto change = std::exchange(units->OnChange, nullptr);
            units->SetItemIndex(h.Metric_Units == 0 ? 0 : 1);
            units->OnChange = change;
            // Skips all the follow-up steps, so the elevation, the step and the calculation stay
            // as they were.
            return;
        }
        // The take-off's elevation and step go with the header's range and step.
        for (double* v : {&fElevation, &fElevationStep})
            *v = choice == 1 ? *v / 1000.0 : *v * 1000.0;
        // With automatic decimals, metres get two places and millimetres none. A manual setting is
        // left as it is. This is set before the texts below are shown again.
        if (fMenus.mnuOptDecimalPlacesAutomatic->isChecked())
            setNumberDecimals_L(choice == 1 ? 2 : 0);
        ShowElevationRange();
        fCalculations->setMatchTexts(Q(h.Match_Rise), Q(h.Match_Run), Q(h.Match_Pitch));
        ShowScale();
        // Results worked out in the previous units no longer fit the converted project.
        InvalidateCalculation();
        dmDirt->setChanged(true, true);
    });
}
