#include "frmEarth_Main.h"

#include "digitizing/DrawingRegistration.h"
#include "digitizing/TabletDevice.h"
#include "digitizing/TakeoffTools.h"
#include "digitizing/dlgDigBase.h"
#include "mainwindow/PageControls.h"
#include "digitizing/qmv_Template_Dirt.h"
#include "digitizing/qmvbutton.h"
#include "digitizing/tablet_if.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "dialogframework/dlg_Busy.h"
#include "dialogframework/filedrag.h"
#include "platform/core/IUserInterface.h"
#include "platform/ui/UiServices.h"
#include "mainwindow/MainMenus.h"
#include "document/ProjectFile.h"
#include "drawing/QMVPanZoom.h"
#include "mainwindow/OverviewPage.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/TakeoffPage.h"
#include "platform/core/IUserInterface.h"
#include "platform/core/NumberFormat.h"
#include "platform/ui/GuardedCall.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QScopeGuard>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

TfrmEarthMain::TfrmEarthMain(const QStringList& arguments, QWidget* parent)
    : TfrmEarthBase(parent), fStartupArguments(arguments)
{
    setObjectName(QStringLiteral("frmEarthMain"));
    // Dropping is enabled once start-up is done.
    FileDrag1 = new TFileDrag(this);
    FileDrag1->OnDrop = [this](QObject*) { FileDrag1Drop(); };
    CreatePlanView();
    BindDrawEvents();
    CreateTablet();
    ConnectViewCommands();
    CreateTemplate();
    BindDigitizerMenus();
    CreateReviewPanel();
    CreateTools();
    UpdateWindowCaption();
    // The start-up message runs once the window is up and the loop runs.
    QTimer::singleShot(0, this, [this] { gv::guardedCall([&] { StartupMessage(); }); });
}

TfrmEarthMain::~TfrmEarthMain()
{
    // The plan is taken down with the pages after this part of the window
    // is gone; shown, it still hears the pointer leave and paints.
    if (pzPlan) {
        pzPlan->removeEventFilter(this);
        pzPlan->OnMouseMove.clear();
        pzPlan->OnMouseUp.clear();
        pzPlan->OnMouseLeave.clear();
        pzPlan->OnPaint.clear();
    }
    delete fKeyPreview;
    if (fLoading)
        qApp->removeEventFilter(this);
    if (dmDirt)
        for (auto* e : {&dmDirt->OnAreaEvent(), &dmDirt->OnBoringEvent(), &dmDirt->OnContourEvent(),
                        &dmDirt->OnLengthEvent(), &dmDirt->OnPointEvent(), &dmDirt->OnRegionEvent(),
                        &dmDirt->OnTrenchEvent(), &dmDirt->OnDesignLineEvent()})
            e->clear();
}

void TfrmEarthMain::CreatePlanView()
{
    pzPlan = new TQMVPanZoomPanel;
    pzPlan->setAccessibleName(QStringLiteral("Plan"));
    pzPlan->SetShowScrollBars(true);
    auto* view = pzPlan;
    const TQMVOnDrawingToScreenEvent toView = [view](const TQMVRealPoint& d, QPoint& s, QObject*) {
        s = view->BmptoPBox(d);
    };
    pzPlan->SetOnDrawingToScreen(toView);
    pzPlan->SetOnDrawingToScreenMany([view](const TQMVRealPoint* d, QPoint* s, std::int32_t n, QObject*) {
        view->BmptoPBox(d, s, n);
    });
    pzPlan->SetOnDeskewGridPoint(toView);
    pzPlan->OnPaint = [this](QObject*) { PaintPlan(); };
    // Only what the view passes on: in a zoom mode its clicks zoom or pan.
    pzPlan->OnMouseMove = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y, QObject*) {
        gv::guardedCall([&] { PlanMouseMove(QPoint(x, y)); });
    };
    pzPlan->OnMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y, QObject*) {
        gv::guardedCall([&] { PlanMouseUp(button, QPoint(x, y)); });
    };
    pzPlan->OnMouseLeave = [this](QObject*) { gv::guardedCall([&] { PlanMouseLeave(); }); };
    pzPlan->installEventFilter(this);
    CreateZoomCursors();
    fTimSelect = new QTimer(this);
    fTimSelect->setSingleShot(true);
    fTimSelect->setInterval(100);
    connect(fTimSelect, &QTimer::timeout, this, [this] { gv::guardedCall([&] { timSelectTimer(); }); });
    TakeoffPage()->setPlanView(CreateZoomBar(pzPlan));
    pzPlan->SetGridColor(0x808080);
    connect(TakeoffPage(), &TTakeoffPage::displayChoiceChanged, this, [this] { InvalidatePlan(); });
    connect(TakeoffPage()->cmbTakeoff(), &QComboBox::currentIndexChanged, this, [this] { InvalidatePlan(); });
    if (Menus().mnuViewTakeoffElevations)
        connect(Menus().mnuViewTakeoffElevations, &QAction::toggled, this, [this] { InvalidatePlan(); });
}

void TfrmEarthMain::CreateTablet()
{
    // The device chosen in the digitizer setup, before the server loads its driver.
    gv::tablet::ApplyDeviceChoice(IniFile());
    TabletInterface = new TQMVTabletInterface(this);
    TabletInterface->SetResolution(1000);
    TabletInterface->OnDigitizerButton = [this](const TMyPacket& packet, bool moved, std::int32_t action,
                                                std::int32_t lastAction, std::int32_t buttonNo,
                                                TQMVTabletInterface*) {
        gv::guardedCall([&] { TabletInterfaceDigitizerButton(packet, moved, action, lastAction, buttonNo); });
    };
    const std::uint32_t handle = TabletInterface->LibHandle();
    fLibHandle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(handle));
    TabletInterface->OnUpdateCursor = [this](const TMyPacket& packet, TQMVTabletInterface*) {
        gv::guardedCall([&] {
            pzPlan->SetCursorXY(pzPlan->BmptoPBox(TabletToDrawing(TQMVRealPoint{double(packet.pkX), double(packet.pkY)})));
        });
    };
    TabletInterface->OnTabletOpenChange = [this](bool open, TQMVTabletInterface*) {
        gv::guardedCall([&] {
            pzPlan->SetShowCursor(open);
            if (!open)
                EndCopyArea();
            // "Enable While Digitizing": the template works exactly while the context is open.
            if (Menus().mnuOptCommandTemplateEnableWhile->isChecked())
                TemplateInterface->SetEnabled(open);
            if (open && Menus().mnuCheckingExamine && Menus().mnuCheckingExamine->isChecked())
                Menus().mnuCheckingExamine->trigger();
        });
    };
    // Raised inside the server's call when a tablet comes or goes; the window
    // follows once that call has returned.
    TabletInterface->OnChangeAxisSettings = [this](TQMVTabletInterface*) {
        QTimer::singleShot(0, this, [this] { gv::guardedCall([&] { TabletPresenceChanged(); }); });
    };
    ShowTabletState();
}

void TfrmEarthMain::TabletPresenceChanged()
{
    const bool had = fLibHandle != nullptr;
    const std::uint32_t handle = TabletInterface->LibHandle();
    fLibHandle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(handle));
    if ((handle != 0) == had)
        return;
    UpdateDeviceMenus();
    if (handle != 0) {
        ButtonHandler->LoadButtonInfo();
        PositionTemplate();
        SetStatusText(tr("Tablet connected: %1").arg(TabletInterface->DvcName()));
        // Digitizing, or a dialog taking points, went on without it.
        if (StartDigitizingDown() || qobject_cast<Tdlg_Digitizer_Base*>(QApplication::activeModalWidget()))
            TabletInterface->OpenTablet();
        FollowTabletWithTemplate();
        return;
    }
    ShowTabletState();
    gv::MessageBoxRequest box;
    box.icon = gv::MsgIcon::Warning;
    box.title = "Tablet Disconnected";
    box.text = TabletInterface->NoTabletReason().toStdString() +
               "\n\nEverything digitized so far is kept. Plug the tablet in again: it is found within a few seconds" +
               (StartDigitizingDown() ? ", and digitizing goes on with the next point." : ".");
    gv::userInterface().messageBox(box);
}

bool TfrmEarthMain::TabletReadyFor(const QString& command)
{
    if (fLibHandle && TabletInterface && TabletInterface->LibHandle() != 0)
        return true;
    gv::MessageBoxRequest box;
    box.icon = gv::MsgIcon::Warning;
    box.title = "No Tablet";
    const QString reason = TabletInterface ? TabletInterface->NoTabletReason() : QString();
    box.text = tr("%1 takes its points from the tablet's puck, but no tablet is connected.\n\n%2\n\nConnect the "
                  "tablet: it is found within a few seconds. If it is not, see \"Setting up the tablet\" in the "
                  "help (Help > Contents, Digitizing).")
                   .arg(command, reason)
                   .toStdString();
    gv::userInterface().messageBox(box);
    return false;
}

void TfrmEarthMain::ShowTabletState()
{
    if (TabletInterface && TabletInterface->LibHandle() == 0)
        SetStatusText(TabletInterface->NoTabletReason());
}

bool TfrmEarthMain::IsProjectFile(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("ewd"), Qt::CaseInsensitive) == 0;
}

void TfrmEarthMain::StartupMessage()
{
    QStringList arguments = fStartupArguments;
    fStartupArguments.clear();
    if (!arguments.isEmpty() && !IsProjectFile(arguments.first())) {
        SetStatusText(tr("Not a project file: %1").arg(QFileInfo(arguments.first()).fileName()));
        arguments.clear();
    }
    fLoading = true;
    qApp->installEventFilter(this);
    const auto done = qScopeGuard([this] {
        qApp->removeEventFilter(this);
        fLoading = false;
        fStartupHandled = true;
        FileDrag1->SetEnableDrop(true);
    });
    // Without a project the window starts on a fresh one, ready to digitize:
    // every control of the window as New leaves it.
    InitializeControls();
    fShowing = true;
    if (!arguments.isEmpty() || OfferStartupDialog)
        StartUp(arguments);
    InvalidatePlan();
    ShowTabletState();
    // The busy windows are made while the window waits for the user: a
    // long step's first run then only shows one.
    if (isVisible()) {
        DocumentBusyDialog().prepareWindow();
        BusyDialog().prepareWindow();
        // So is the busy pointer: its first use reads the pointer theme's
        // files, which the first open would wait for. Put on the hidden busy
        // window and taken off again, it is loaded and nothing shows it.
        if (QWidget* hidden = BusyDialog().form(); hidden && !hidden->isVisible()) {
            hidden->setCursor(Qt::WaitCursor);
            hidden->unsetCursor();
        }
    }
}

bool TfrmEarthMain::LoadProject(const QString& path)
{
    if (fLoading || fBtnBusy)
        return false;
    fLoading = true;
    // Reading may show progress and messages: paint goes on, this window's input waits.
    qApp->installEventFilter(this);
    const auto done = qScopeGuard([this] {
        qApp->removeEventFilter(this);
        fLoading = false;
    });
    const bool ok = OpenProjectFile(QFileInfo(path).absoluteFilePath());
    if (ok)
        ApplyProjectHeader();
    InvalidatePlan();
    return ok;
}

bool TfrmEarthMain::eventFilter(QObject* watched, QEvent* e)
{
    // The drawing space is fitted to the view once the view has its size.
    if (watched == pzPlan && e->type() == QEvent::Resize && (fFitPending || PlanAsFitted())) {
        const TPlanFit fit = fFitPending ? TPlanFit::DrawingSpace : fPlanFit;
        QTimer::singleShot(0, this, [this, fit] {
            gv::guardedCall([&] {
                if (fit == TPlanFit::Project)
                    sbZoomProjClick();
                else
                    FitDrawingSpace();
            });
        });
    }
    // Only this window's input waits: a message box the reading shows still answers.
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (fLoading && (watched == this || (widget && widget->window() == this))) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Drop:
        case QEvent::DragEnter:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Close:
            e->ignore();
            return true;
        default:
            break;
        }
    }
    return TfrmEarthBase::eventFilter(watched, e);
}

bool TfrmEarthMain::AcceptsDrop() const { return FileDrag1->EnableDrop() && !fBtnBusy && !fLoading; }

namespace {

void TellDrop(const QString& text)
{
    gv::MessageBoxRequest box;
    box.icon = gv::MsgIcon::Information;
    box.title = "Open Project";
    box.text = text.toStdString();
    gv::userInterface().messageBox(box);
}
} // namespace

// Files of any kind are taken in, so that a drop that cannot be opened says why.
void TfrmEarthMain::FileDrag1Drop()
{
    if (!AcceptsDrop()) {
        FileDrag1->RefuseDrop();
        return;
    }
    if (FileDrag1->FileCount() > 1) {
        FileDrag1->RefuseDrop();
        TellDrop(tr("%1 files were dropped. A project is opened from one file at a time: drop a single project "
                    "file (.ewd).")
                     .arg(FileDrag1->FileCount()));
        return;
    }
    const QString file = QDir::fromNativeSeparators(FileDrag1->NameWithPath().value(0));
    if (!IsProjectFile(file)) {
        FileDrag1->RefuseDrop();
        TellDrop(tr("\"%1\" is not a project file. Drop a project file (.ewd).").arg(FileDrag1->NameOnly().value(0)));
        return;
    }
    LoadProject(file);
}

void TfrmEarthMain::UpdateWindowCaption()
{
    // The third caption style names the first overview field after its caption.
    if (QAction* item = TMainMenus::valueItem(Menus().mnuOptWindowTitle, 2)) {
        const QString caption = OverviewPage()->udfLabel(1)->text();
        item->setText(caption.isEmpty() ? QStringLiteral("Overview Field 1") : caption);
    }
    setWindowTitle(CaptionText());
}

void TfrmEarthMain::ApplyProjectHeader()
{
    const THeaderInfo& h = *dmDirt->HeaderInfo();
    pzPlan->SetDrawingOrigin(h.DrawingOrigin);
    pzPlan->SetDrawingExtent(h.DrawingExtent);
    pzPlan->SetProjectOrigin(h.ProjectOrigin);
    pzPlan->SetProjectExtent(h.ProjectExtents);
    if (TabletInterface) {
        TabletInterface->SetResolution(h.Resolution);
        TabletInterface->SetUnits(h.Units);
    }
    // The drawings choice first, so that positioning decides what it offers.
    setQuietly(OverviewPage()->rgDrawings(), dmDirt->HeaderInfo_GV()->MultipleDrawings ? 1 : 0);
    SetPositioned(gv::tablet::IsPositioned(h));
    TfrmEarthBase::ApplyProjectHeader();
    OverviewPage()->setDrawingsEnabled(OverviewPage()->positioned());
    UpdateTaskAvailability();
    cmbTakeoffSelect();
}

void TfrmEarthMain::InitializeControls()
{
    TfrmEarthBase::InitializeControls();
    fSelected = TQMVRealPoint{0, 0};
    if (TabletInterface) {
        TabletInterface->SetResolution(1000);
        TabletInterface->SetUnits(dmDirt->HeaderInfo()->Units);
    }
    setQuietly(OverviewPage()->rgDrawings(), 0);
    SetPositioned(false);
    ResetAlignment();
    OverviewPage()->setDrawingsEnabled(false);
}

void TfrmEarthMain::SetUnits(std::int32_t units)
{
    if (TabletInterface)
        TabletInterface->SetUnits(units);
    TfrmEarthBase::SetUnits(units);
    if (TabletInterface)
        dmDirt->HeaderInfo()->TabletFactor = TabletInterface->GetTabletFactor();
}

void TfrmEarthMain::AllocatePlanBitmap()
{
    const TQMVRealPoint& e = dmDirt->HeaderInfo()->DrawingExtent;
    fBitMapAllocated = true;
    try {
        pzPlan->setBitMapSize(gv::roundToInt32(std::trunc(e.Y + 1)), gv::roundToInt32(std::trunc(e.X + 1)));
    } catch (const std::range_error&) {
        // The plan keeps the space it had; the project itself is untouched.
        gv::showMessage(dmDirt->UI(), gv::MsgIcon::Warning, "Drawing Size",
                        "The drawing size stored in this project is too large to show on the plan.");
        return;
    }
    pzPlan->Clear();
    FitDrawingSpace();
}

void TfrmEarthMain::FitDrawingSpace()
{
    // A view not laid out yet is fitted again once it has its size.
    fFitPending = !pzPlan->isVisible();
    const TQMVRealPoint centre{pzPlan->BitmapWidth() / 2.0, pzPlan->BitmapHeight() / 2.0};
    pzPlan->ZoomProject(centre, pzPlan->DrawEngine()->MaxZoom());
    KeepPlanFit(TPlanFit::DrawingSpace);
}

void TfrmEarthMain::KeepPlanFit(TPlanFit fit)
{
    fPlanFit = fit;
    fFitZoom = pzPlan->Zoom();
    fFitOrigin = pzPlan->DrawEngine()->Origin();
}

bool TfrmEarthMain::PlanAsFitted() const
{
    // While points are being taken the view stays still under the puck.
    return fPlanFit != TPlanFit::None && TakeoffMode() == tm_None && pzPlan->Zoom() == fFitZoom &&
           pzPlan->DrawEngine()->Origin() == fFitOrigin;
}

bool TfrmEarthMain::GetCopyAreaActive() { return pzPlan && pzPlan->CopyArea(); }

bool TfrmEarthMain::GetTabletOpen() { return TabletInterface && TabletInterface->TabletOpen(); }

void TfrmEarthMain::CloseTabletHook()
{
    // Without a tablet there is nothing to close, and nothing to complain about.
    if (!TabletInterface || !fLibHandle)
        return;
    TabletInterface->CloseTablet();
    TabletInterface->CloseTabletContext();
}

void TfrmEarthMain::OpenTabletHook()
{
    if (TabletInterface)
        TabletInterface->OpenTablet();
}

void TfrmEarthMain::ReopenTabletHook()
{
    if (!TabletInterface || !fLibHandle)
        return;
    TabletInterface->ReOpenTablet();
    PositionTemplate();
}

void TfrmEarthMain::CreateTools()
{
    fDigitizeTool = std::make_unique<TDigitizeTool>(*this);
    fSelectTool = std::make_unique<TSelectTool>(*this);
    fElevationTool = std::make_unique<TElevationEntryTool>(*this);
    fTakeoffState->SetTool(TTakeoffActivity::Takeoff, fDigitizeTool.get());
    fTakeoffState->SetTool(TTakeoffActivity::Select, fSelectTool.get());
    fTakeoffState->SetTool(TTakeoffActivity::ElevationEntry, fElevationTool.get());
}

void TfrmEarthMain::ResumeDigitizing()
{
    if (TakeoffPage()->sbResume()->ItemIndex() == 0)
        StartDigitizing();
    else
        alTakeoff().execute(Menus().actStopTakeoff);
    UpdateTakeoffActions();
}

void TfrmEarthMain::CloseCurrentObject()
{
    // Only an object begun and not yet closed is closed: closing it twice
    // would add its first point again.
    if (!fCommands->NewObject()) {
        double x = 0.0, y = 0.0;
        bool closed = false;
        EndObjectIfClosingFails([&] {
            closed = (TakeoffMode() == tm_AreaElev && dmDirt->CloseArea(x, y)) ||
                     (TakeoffMode() == tm_Region && dmDirt->CloseRegion(x, y));
        });
        if (closed)
            pzPlan->LineToPoint(TQMVRealPoint{std::nearbyint(x), std::nearbyint(y)});
    }
    SetFirstPointFlag(true);
    TfrmEarthBase::CloseCurrentObject();
    InvalidatePlan();
}

void TfrmEarthMain::SetSelectMode(bool endExamine)
{
    pzPlan->SetShowCursor(false);
    if (SelectButtonDown() != fTakeoffState->Selecting()) {
        // Keep the user's choice of the button: stopping shows the state.
        const bool down = SelectButtonDown();
        StopDigitizing();
        setQuietly(TakeoffPage()->sbSelect(), down ? 0 : -1);
    }
    TfrmEarthBase::SetSelectMode(endExamine);
}

void TfrmEarthMain::StartDigitizing()
{
    // Without a tablet a take-off takes no point and only holds back the
    // project's commands (Save among them) on every page: it does not start,
    // and the user is told why. One already running goes on while the
    // tablet is away.
    if (!StartDigitizingDown() && !TabletReadyFor(tr("Take-off")))
        return;
    // Digitizing ends select mode before the tablet opens for it.
    if (fTakeoffState->Selecting()) {
        setQuietly(TakeoffPage()->sbSelect(), -1);
        SetSelectMode(true);
    }
    SetFirstPointHook(true);
    if (TabletInterface && fLibHandle)
        TabletInterface->OpenTablet();
    cmbTakeoffSelect();
    TfrmEarthBase::StartDigitizing();
    FollowTabletWithTemplate();
}

void TfrmEarthMain::StopDigitizing()
{
    EndCopyArea();
    CloseCurrentObject();
    CloseTabletHook();
    SetTakeoffMode(tm_None);
    TfrmEarthBase::StopDigitizing();
    FollowTabletWithTemplate();
}

// "Enable While Digitizing": the template follows the context, not the tablet's own switch.
void TfrmEarthMain::FollowTabletWithTemplate()
{
    if (!TemplateInterface || !Menus().mnuOptCommandTemplateEnableWhile->isChecked())
        return;
    TemplateInterface->SetUseTabletInterface(false);
    TemplateInterface->SetEnabled(GetTabletOpen());
}

void TfrmEarthMain::SetFirstPointHook(bool firstPoint)
{
    if (TabletInterface)
        TabletInterface->SetFirstPoint(firstPoint);
}

TQMVRealPoint TfrmEarthMain::TabletToDrawing(const TQMVRealPoint& tabletPoint)
{
    return gv::tablet::TabletToDrawing(*dmDirt->HeaderInfo(), tabletPoint);
}

std::int32_t TfrmEarthMain::GetProjectResolution() { return dmDirt->HeaderInfo()->Resolution; }

void TfrmEarthMain::InvalidatePlan()
{
    if (pzPlan && !fPaintInhibit)
        pzPlan->Invalidate();
}

void TfrmEarthMain::RedrawPlan()
{
    InvalidatePlan();
    // The painters write the style of the objects drawn into the defaults,
    // which the pen set next reads: the plan on screen is drawn now.
    if (pzPlan && !fPaintInhibit && pzPlan->PaintBox()->isVisible())
        pzPlan->PaintBox()->repaint();
}
