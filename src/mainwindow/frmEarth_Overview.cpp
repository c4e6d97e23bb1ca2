// The Overview page and the project header: an opened project's header put
// into the window's controls, the controls' values put back, and the
// window's answers to the document's status, state and data events.

#include "frmEarth_Base.h"

#include "CalculationsPage.h"
#include "DocumentNotifier.h"
#include "GridDataPage.h"
#include "OverviewPage.h"
#include "PageControls.h"
#include "TakeoffPage.h"
#include "View3DPage.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "dialogs/DialogSupport.h"
#include "drawing/qmv_plot3d.h"
#include "platform/core/NumberFormat.h"
#include "platform/ui/GuardedCall.h"
#include "platform/ui/ShownWidgets.h"
#include "platform/ui/UiServices.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <numbers>
#include <utility>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

void TfrmEarthBase::ConnectOverview()
{
    TOverviewPage* page = fOverview;
    const auto changed = [this] {
        if (!fApplyingHeader)
            dmDirt->setChanged(false, true);
    };
    connect(page, &TOverviewPage::udfEdited, this, [changed] { gv::guardedCall(changed); });
    connect(page, &TOverviewPage::maxElevationEdited, this, [this, changed] {
        dmDirt->HeaderInfo()->MaxElevation = fOverview->neMaxElevation()->text().toStdString();
        gv::guardedCall(changed);
    });
    connect(page, &TOverviewPage::minElevationEdited, this, [this, changed] {
        const QString text = fOverview->neMinElevation()->text();
        if (!text.isEmpty())
            fTakeoff->edtElevation()->setText(text);
        dmDirt->HeaderInfo()->MinElevation = text.toStdString();
        gv::guardedCall(changed);
    });
    connect(page, &TOverviewPage::elevationStepEdited, this, [this, changed] {
        const QString text = fOverview->neElevationStep()->text();
        if (!text.isEmpty())
            fTakeoff->edtElevationStep()->setText(text);
        dmDirt->HeaderInfo()->ContourIncrement = fTakeoff->edtElevationStep()->text().toStdString();
        gv::guardedCall(changed);
    });
    connect(page, &TOverviewPage::boringLogsChanged, this, [this, changed] {
        dmDirt->HeaderInfo()->BoringLogs = fOverview->boringLogs();
        gv::guardedCall([this] { UpdateSoilPage(); });
        gv::guardedCall(changed);
    });
    connect(fNotifier, &TDocumentNotifier::fileOpened, this, [this] { gv::guardedCall([this] { ApplyProjectHeader(); }); });
    connect(fNotifier, &TDocumentNotifier::dataChanged, this,
            [this] { gv::guardedCall([this] { dmDirtDataChange(dmDirt.get()); }); });
    connect(fNotifier, &TDocumentNotifier::selectionChanged, this,
            [this] { gv::guardedCall([this] { UpdateTakeoffActions(); }); });
}

void TfrmEarthBase::ApplyProjectHeader()
{
    struct Applying {
        TfrmEarthBase& f;
        explicit Applying(TfrmEarthBase& w) : f(w)
        {
            f.fApplyingHeader = true;
            f.fBtnBusy = true;
            f.fSizing->setInhibitGridMessage(true);
        }
        ~Applying()
        {
            f.fApplyingHeader = false;
            f.fBtnBusy = false;
            f.fSizing->setInhibitGridMessage(false);
        }
    } applying{*this};
    const std::int32_t gridSize = dmDirt->GridSize();
    THeaderInfo& h = *dmDirt->HeaderInfo();
    SetFileNameText(Q(dmDirt->FileName()));
    for (int i = 1; i <= TOverviewPage::FieldCount; ++i) {
        std::string caption, text;
        bool visible = false;
        dmDirt->getFieldInfo(caption, text, visible, i);
        fOverview->setFieldText(i, Q(text));
        fOverview->setUdfCaption(i, Q(caption));
        fOverview->udfPanel(i)->setVisible(visible);
    }
    UpdateWindowCaption();
    ShowSkewShrink();
    // The stored texts read as the edits read them; the edits show them
    // rounded, once, below.
    ReadElevationText(Q(h.MinElevation), fElevation);
    ReadElevationText(Q(h.ContourIncrement), fElevationStep);
    fCalculations->setMatchTexts(Q(h.Match_Rise), Q(h.Match_Run), Q(h.Match_Pitch));
    fCalculations->setSlopeBoundaries(h.Match_at_Boundary);
    rgSlopeBoundariesChange();
    // The stored size is chosen before the drawing counts as ready: a size
    // picked for the drawing would move the project's grid.
    if (gridSize < 1) {
        fSizing->setSelectedButton(-1);
        ShowGridChoice();
    } else {
        SelectGridSizeButton(gridSize);
    }
    SetScaleDisplay(Q(h.Scale), h.Units, h.Factor);
    fOverview->pnlMetricUnits()->setVisible(h.Units == 2);
    fOverview->rgMetricUnits()->SetItemIndex(h.Metric_Units == 0 ? 0 : 1);
    if (h.CalcRes > 3 || h.CalcRes < 0)
        h.CalcRes = 1;
    setQuietly(fCalculations->rgResolution(), h.CalcRes);
    setQuietly(fGridData->rgStake_CutFill(), h.GridTabView != 0 ? 0 : 1);
    setQuietly(fGridData->rgShowOB(), h.GridShowOB ? 0 : -1);
    fOverview->setBoringLogs(h.BoringLogs);
    Apply3DInfo();
    ShowGridDataView();
    ShowScale();
    // The same digits as a fresh project: the length decimals, not the stored text.
    fElevationEditsDue = false;
    ShowElevationRange();
    // Still loading: a size that gives many 3-D points is no reason to stop
    // the load behind a warning.
    ComputeGridSize();
    UpdateSlopePitch();
    InvalidateCalculation();
}

void TfrmEarthBase::Apply3DInfo()
{
    const T3DInfo& info = *dmDirt->Plot3DInfo();
    setQuietly(f3DView->rg3DView(), info.Plan_3D);
    setQuietly(f3DView->rg3DData(), info.Existing_Proposed_CutFill);
    f3DView->sb3DDisplayOB()->setChecked(info.Display_Outside);
    TQMVPlot3D& plot = *f3DView->Plot3DView();
    const bool plan = info.Plan_3D == 1;
    plot.setViewAngleX(plan ? 0.0 : info.AngleX);
    plot.setViewAngleZ(plan ? 0.0 : info.AngleZ);
    f3DView->sb3DMesh()->setChecked(info.Mesh);
    plot.setMeshVisible(info.Mesh);
    // A project never shown in 3-D keeps the page's own view until it is.
    if (!info.Scaled)
        return;
    plot.setCentre(QPoint(info.CenterX, info.CenterY));
    plot.setMagnification(info.Mag);
    plot.setScaleFactX(info.ScaleX);
    plot.setScaleFactY(info.ScaleY);
    f3DView->neZMag()->setValue(int(std::lround(info.ScaleZ * 100)));
}

void TfrmEarthBase::ShowElevationRange()
{
    const THeaderInfo& h = *dmDirt->HeaderInfo();
    const int decimals = int(fNumberDecimals_L);
    const auto shown = [decimals](double v) { return QString::number(v, 'f', decimals); };
    const auto number = [](const std::string& text) {
        double v = 0.0;
        return gv::parseFloat(text, v) ? v : 0.0;
    };
    // The edits' own handlers would read the shown, rounded values back.
    const double elevation = fElevation, step = fElevationStep;
    fOverview->setElevationTexts(shown(number(h.MaxElevation)), shown(number(h.MinElevation)), shown(step));
    if (!fElevationEditsDue) {
        showText(fTakeoff->edtElevationStep(), shown(step));
        showText(fTakeoff->edtElevation(), shown(elevation));
        fElevation = elevation;
        fElevationStep = step;
    }
    // The grids format their cells as they paint.
    gv::forEachShown<QAbstractItemView>(this, [](QAbstractItemView* view) { view->viewport()->update(); });
    InvalidatePlan();
}

void TfrmEarthBase::ShowDueElevations()
{
    if (std::exchange(fElevationEditsDue, false))
        ShowElevationRange();
}

void TfrmEarthBase::ShowSkewShrink()
{
    const THeaderInfo& h = *dmDirt->HeaderInfo();
    const double degrees = std::nearbyint(h.Skew * 180.0 / std::numbers::pi);
    fOverview->setSkewShrink(QString::number(degrees, 'f', 1) + QChar(0x00B0), degrees > 5 || degrees < -5,
                             QString::number(h.Shrink, 'f', 3), h.Shrink > 1.05 || h.Shrink < 0.95);
}

void TfrmEarthBase::SetScaleDisplay(const QString& scale, std::int32_t units, double factor)
{
    const QString unitsText = units == 2   ? QStringLiteral("Metric")
                              : units == 3 ? QStringLiteral("English Eng.")
                                           : QStringLiteral("English Arch.");
    fOverview->setScaleValues(scale, QString::number(factor, 'f', 2), unitsText, factor > 0);
    if (fOvercutCaption)
        fOvercutCaption->setText(OvercutCaption(units));
    InvalidateCalculation();
    UpdateTaskAvailability();
}

void TfrmEarthBase::SetUnits(std::int32_t units)
{
    dmDirt->setUnits(units);
    fOverview->setUnitsText(units == 1   ? QStringLiteral("Eng. Arch.")
                            : units == 2 ? QStringLiteral("Metric")
                                         : QStringLiteral("Eng. Engineer"));
    ShowScale();
}

void TfrmEarthBase::ShowScale()
{
    const THeaderInfo& h = *dmDirt->HeaderInfo();
    SetUnitLabels(h.Units, h.Metric_Units);
}

// Of several sheets, the first must be positioned before the scale is set.
void TfrmEarthBase::SetPositioned(bool positioned)
{
    fOverview->setPositioned(positioned);
    const bool multiple = fOverview->rgDrawings()->ItemIndex() == 1;
    QAction* scale = fMenus.actProjScale;
    scale->setEnabled((positioned || !multiple) && fAlProject->bound(scale));
}

void TfrmEarthBase::dmDirtDataChange(void*)
{
    InvalidateCalculation();
    if (dmDirt->TakeoffMode() == 6)
        fTakeoff->btnDefineTrench()->setEnabled(!dmDirt->tblTrench.isEmpty());
    // A due save waits for the change to be over, not for the timer.
    if (!GetTabletOpen() && !dmDirt->CheckEdit())
        AutosaveSoon();
}

void TfrmEarthBase::StoreUDFFields()
{
    for (int i = 1; i <= TOverviewPage::FieldCount; ++i)
        dmDirt->setFieldInfo(fOverview->udfLabel(i)->text().toStdString(),
                             fOverview->udfEdit(i)->text().toStdString(), !fOverview->udfPanel(i)->isHidden(), i);
}

void TfrmEarthBase::StoreOverviewFields()
{
    // So does a grid size still in its edit.
    TakeTypedGridSize();
    StoreUDFFields();
    THeaderInfo& h = *dmDirt->HeaderInfo();
    // An edit that only shows the header's value with the page's decimals
    // leaves the header's text as it is.
    const int decimals = int(fNumberDecimals_L);
    const auto store = [decimals](std::string& header, const QString& shown) {
        double v = 0.0;
        if (gv::parseFloat(header, v) && QString::number(v, 'f', decimals) == shown)
            return;
        header = shown.toStdString();
    };
    store(h.MaxElevation, fOverview->neMaxElevation()->text());
    store(h.MinElevation, fOverview->neMinElevation()->text());
    const QString step = fTakeoff->edtElevationStep()->text();
    store(h.ContourIncrement, step.isEmpty() ? fOverview->neElevationStep()->text() : step);
}
