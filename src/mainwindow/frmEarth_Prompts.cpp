// What follows a digitized point: the prompt of the current take-off mode,
// and the properties or elevation dialog it opens for the new object or
// vertex. The document's change messages for regions, areas and borings
// are answered here too.

#include "frmEarth_Base.h"

#include "TakeoffPage.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "dialogs/dlgBoringSetup.h"
#include "dialogs/dlgElevation.h"
#include "dialogs/dlgProperties.h"
#include "platform/core/IMessageSink.h"
#include "platform/ui/HelpWindow.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

namespace {

// A record being edited or inserted is posted (post) or given up.
void Settle(gv::Dataset* t, bool post)
{
    // Null and a dataset that is merely browsing are both left alone, so callers may pass the
    // table of an optional source. If the object and its elevation share one table, the second
    // call for it acts only when the first left an edit open.
    if (!t || (t->state() != gv::DatasetState::Edit && t->state() != gv::DatasetState::Insert))
        return;
    if (post)
        t->post();
    else
        t->cancel();
}

gv::Dataset* DataSetOf(gv::DataSource* s) { return s ? s->dataSet() : nullptr; }

} // namespace

// Both dialogs are made once here and used again by every prompt, so a choice kept in them, such
// as CalculateInverse, carries over from one vertex to the next. ShowPropertiesDialog and
// ShowElevationDialog fill in the rest on each run.
void TfrmEarthBase::ConnectPrompts()
{
    fPropertiesDlg = new TQMVPropertiesDlg(this);
    fPropertiesDlg->setObjectName(QStringLiteral("PropertiesDlg"));
    fPropertiesDlg->SetINIFile(IniFile());
    fPropertiesDlg->SetINISection(QStringLiteral("Properties Dialog"));
    fPropertiesDlg->setHelpFile(gv::helpIndexFile());
    fPropertiesDlg->StyleImageList = &fStyleImages;
    fElevationDlg = new TQMVElevationDlg(this);
    fElevationDlg->setObjectName(QStringLiteral("ElevationDlg"));
    fElevationDlg->SetINIFile(IniFile());
    fElevationDlg->SetINISection(QStringLiteral("Elevation Dialog"));
    fElevationDlg->setHelpFile(gv::helpIndexFile());
}

// Zero stands for a mode that asks nothing after a point; HandlePromptMessage then posts no
// prompt.
std::uint32_t TfrmEarthBase::PromptMessage() const
{
    switch (TakeoffMode()) {
    case tm_PointElev: return gv::WM_PROMPTPOINTELEV;
    case tm_DesignLine: return gv::WM_PROMPTDESIGNLINE;
    case tm_ContourLine: return gv::WM_PROMPTCONTOUR;
    case tm_AreaElev: return gv::WM_PROMPTAREA;
    case tm_Trench: return gv::WM_PROMPTTRENCH;
    case tm_Region: return gv::WM_PROMPTREGION;
    case tm_Length: return gv::WM_PROMPTLENGTH;
    case tm_BoringLog: return gv::WM_PROMPTBORINGLOG;
    default: return 0;
    }
}

// True means the message was answered here, false leaves it to the caller. A digitized point opens
// no dialog directly: it posts the prompt of the current mode, and that second message brings up
// the dialog.
bool TfrmEarthBase::HandlePromptMessage(const gv::WindowMessage& message)
{
    switch (message.msg) {
    case gv::WM_POINTDIGITIZED:
        // The mode is read now and travels as the message number, so a later change of mode does
        // not alter which prompt was asked for.
        if (const std::uint32_t prompt = PromptMessage())
            post({prompt, 0, 0});
        return true;
    case gv::WM_AREASCHANGED:
        dmDirt->LoadAreas();
        return true;
    case gv::WM_REGIONSCHANGED:
        dmDirt->LoadRegions();
        return true;
    case gv::WM_BORINGSCHANGED:
        dmDirt->RefreshBorings();
        return true;
    case gv::WM_PROMPTBORINGLOG:
        PromptBoringLog();
        return true;
    case gv::WM_PROMPTPOINTELEV:
    case gv::WM_PROMPTDESIGNLINE:
    case gv::WM_PROMPTCONTOUR:
    case gv::WM_PROMPTAREA:
    case gv::WM_PROMPTTRENCH:
    case gv::WM_PROMPTREGION:
    case gv::WM_PROMPTLENGTH:
        PromptObject(message.msg);
        return true;
    default:
        return false;
    }
}

// The first point of an object brings the properties dialog, or the trench definition for a
// trench. Later points ask for an elevation on areas, design lines and trenches, and for nothing
// on contours, regions and lengths.
void TfrmEarthBase::PromptObject(std::uint32_t msg)
{
    TdmDirt& d = *dmDirt;
    const std::int32_t kind = fTakeoff->cmbTakeoff()->currentIndex();
    const bool first = fCommands->WasFirst();
    // The pen follows the record only after OK. A false result means that the dialog is switched
    // off or was cancelled, and a cancel has already reset the take-off.
    const auto properties = [&](gv::DataSource* source, const char* caption, gv::DataSource* elevation) {
        if (ShowPropertiesDialog(kind, source, QString::fromLatin1(caption), elevation))
            SetPenFromRecord();
    };
    switch (msg) {
    case gv::WM_PROMPTPOINTELEV:
        // Every point is an object of its own.
        properties(&d.dsPoint, "Point Elevation Properties", &d.dsPoint);
        break;
    case gv::WM_PROMPTCONTOUR:
        if (first)
            properties(&d.dsContour, "Contour Line Properties", &d.dsContour);
        break;
    case gv::WM_PROMPTAREA:
        if (first) {
            properties(&d.dsPoly, "Area Elevation Properties", &d.dsPolyXY);
        } else {
            // Without an area the type is -1, which matches none of the stored types 0 to 3.
            // Corner elevations are asked for surfaces and basements alone, and need both menu
            // options ticked, since ShowElevationDialog tests the general one itself.
            const std::int32_t type = d.tblPoly.isEmpty() ? -1 : d.tblPoly.fieldByName("Type").asInteger();
            if ((type == at_Surface || type == at_Basement) && fMenus.mnuOptShowAreaElevDlg->isChecked())
                ShowElevationDialog(false, false, 2320, &d.tblPolyXY);
        }
        break;
    case gv::WM_PROMPTDESIGNLINE:
        if (first)
            properties(&d.dsDes_Line, "Design Line Properties", &d.dsDes_LineXY);
        else
            ShowElevationDialog(false, false, 2360, &d.tblDes_LineXY);
        break;
    case gv::WM_PROMPTTRENCH:
        if (first) {
            if (DefineTrenchHook(true))
                SetPenFromRecord();
        } else {
            ShowElevationDialog(false, true, 2350, &d.tblTrenchXY);
        }
        break;
    case gv::WM_PROMPTREGION:
        if (first)
            properties(&d.dsRegion, "Region Properties", nullptr);
        break;
    case gv::WM_PROMPTLENGTH:
        if (first)
            properties(&d.dsLength, "Length Properties", nullptr);
        break;
    default:
        break;
    }
}

// The value goes to the current record of dataSet, which is not moved here. With showCalculate the
// dialog deals with a trench's inverse elevation and its calculate flag instead of the plain
// elevation.
bool TfrmEarthBase::ShowElevationDialog(bool showUpDown, bool showCalculate, int helpContext, gv::Dataset* dataSet)
{
    if (!fMenus.mnuOptShowElevDlg->isChecked())
        return false;
    TQMVElevationDlg& dlg = *fElevationDlg;
    dlg.setHelpContext(helpContext);
    dlg.ShowCalculate = showCalculate;
    const char* field = "Elevation";
    if (showCalculate) {
        // A new trench starts with the calculation off; further vertices keep what the dialog was
        // last left with.
        if (fCommands->WasFirst())
            dlg.CalculateInverse = false;
        dlg.Caption = QStringLiteral("Inverse Elevation");
        field = "Inverse_Elevation";
    } else {
        dlg.Caption = QStringLiteral("Elevation");
    }
    dlg.IncreaseElevationShortcut = fMenus.actIncreaseElevation->shortcut();
    dlg.DecreaseElevationShortcut = fMenus.actDecreaseElevation->shortcut();
    dlg.Elevation = fElevation;
    dlg.ElevationStep = fElevationStep;
    dlg.NumberDecimals_L = fNumberDecimals_L;
    dlg.ShowUpDown = showUpDown;
    const bool ok = dlg.Execute();
    if (!ok) {
        // Cancel drops an open edit of the vertex, but a vertex already posted stays with the
        // elevation it had.
        Settle(dataSet, false);
        return false;
    }
    // The box shows the value formatted to the set decimals. fElevation is assigned after it, so
    // it ends as the dialog's own value and not as that text.
    fTakeoff->edtElevation()->setText(Tdlg_Elevation::FormatElevation(dlg.Elevation, fNumberDecimals_L));
    fElevation = dlg.Elevation;
    // In area mode, unticking "show again" silences the area corners alone. In the other modes it
    // clears the general option, which ShowPropertiesDialog and the area prompt obey as well.
    QAction* showAgain = TakeoffMode() == tm_AreaElev ? fMenus.mnuOptShowAreaElevDlg : fMenus.mnuOptShowElevDlg;
    showAgain->setChecked(dlg.ShowAgain);
    if (dataSet && dataSet->active() && !dataSet->isEmpty()) {
        // A record already being edited or inserted is carried on with; the post below ends either
        // case.
        if (dataSet->state() == gv::DatasetState::Browse)
            dataSet->edit();
        dataSet->fieldByName(field).setAsFloat(dlg.Elevation);
        if (showCalculate)
            dataSet->fieldByName("Calculate _Elevation").setAsBoolean(dlg.CalculateInverse);
        dataSet->post();
    }
    return true;
}

// OK posts the object and its elevation record and takes over the elevation. Cancel undoes the new
// object and ends its take-off. When the option is off, false comes back at once and the object
// stays as digitized.
bool TfrmEarthBase::ShowPropertiesDialog(std::int32_t kind, gv::DataSource* dataSource, const QString& caption,
                                         gv::DataSource* elevationDataSource)
{
    if (!fMenus.mnuOptShowElevDlg->isChecked())
        return false;
    TQMVPropertiesDlg& dlg = *fPropertiesDlg;
    gv::Dataset* table = DataSetOf(dataSource);
    gv::Dataset* elevationTable = DataSetOf(elevationDataSource);
    dlg.TakeoffType = kind;
    dlg.Datasource = dataSource;
    // The record just digitized is taken to be the last one, so the dialog is put on it. A
    // separate point table is moved likewise; a shared one is not moved twice.
    if (table)
        table->last();
    dlg.ElevationDatasource = elevationDataSource;
    if (elevationTable && elevationTable != table)
        elevationTable->last();
    dlg.IncreaseElevationShortcut = fMenus.actIncreaseElevation->shortcut();
    dlg.DecreaseElevationShortcut = fMenus.actDecreaseElevation->shortcut();
    dlg.Elevation = fElevation;
    dlg.ElevationStep = fElevationStep;
    dlg.NumberDecimals_L = fNumberDecimals_L;
    dlg.AllowTypeChange = fTakeoff->rgView()->ItemIndex() == 1;
    dlg.Units = dmDirt->HeaderInfo()->Units;
    dlg.MetricUnits = dmDirt->HeaderInfo()->Metric_Units;
    dlg.Caption = caption;
    const bool ok = dlg.Execute();
    // The component keeps no hold on the document's sources between prompts.
    dlg.Datasource = nullptr;
    dlg.ElevationDatasource = nullptr;
    // This runs after OK and Cancel alike, so a type change noted during this prompt is not
    // carried into the next.
    dmDirt->ResetTypeChanged();
    if (ok) {
        Settle(table, true);
        Settle(elevationTable, true);
        fTakeoff->edtElevation()->setText(Tdlg_Elevation::FormatElevation(dlg.Elevation, fNumberDecimals_L));
        fElevation = dlg.Elevation;
        fMenus.mnuOptShowElevDlg->setChecked(dlg.ShowAgain);
        return true;
    }
    Settle(table, false);
    Settle(elevationTable, false);
    // The new object goes again, with its points; a new trench or boring stays.
    if (kind != 6 && kind != 8) {
        // The pending edits were given up above, so the delete meets a settled table. Kinds 6 and
        // 8 are the trench and the boring in the take-off box's order.
        TQMVMemTableDirt* objects = dmDirt->KindTable(kind);
        if (objects && objects->active() && !objects->isEmpty())
            objects->deleteRecord();
    }
    // The next point has to start a new object, as the one it would have continued is gone. The
    // mode is cleared while digitizing is stopped, and digitizing resumes last.
    fCommands->setNewObject(true);
    SetFirstPointHook(true);
    StopDigitizing();
    CloseTabletHook();
    SetTakeoffMode(tm_None);
    ResumeDigitizing();
    return false;
}

// Borings have a menu option of their own and a dialog built for each run, unlike the two shared
// dialogs above.
void TfrmEarthBase::PromptBoringLog()
{
    if (!fMenus.mnuOptShowBoringLogDlg->isChecked())
        return;
    TBoringSetupDlg dlg(this);
    PrepareBoringEntry(dlg);
    const bool ok = RunBoringSetup(dlg);
    // Cancel gives up an open edit but does not delete the boring. The plan is redrawn in both
    // cases.
    Settle(&dmDirt->tblBorings, ok);
    InvalidatePlan();
}
