#include "frmEarth_Base.h"

#include "CalculationsPage.h"
#include "CrossSectionsPage.h"
#include "DocumentNotifier.h"
#include "GridDataPage.h"
#include "OverviewPage.h"
#include "PageControls.h"
#include "SoilAnalysisPage.h"
#include "TakeoffPage.h"
#include "View3DPage.h"

#include "dialogframework/PosSaver.h"
#include "dialogframework/QMV_RadioGroup.h"
#include "dialogframework/dlg_Busy.h"
#include "dialogs/def_values_dirt.h"
#include "document/EarthworkTotals.h"
#include "platform/ui/ElidedLabel.h"
#include "platform/ui/GuardedCall.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/QtUserInterface.h"
#include "platform/ui/SettingsLocation.h"
#include "platform/ui/UiServices.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>

#include <QTimer>

#include <algorithm>
#include <utility>

TfrmEarthBase::TfrmEarthBase(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmEarthBase"));
    setWindowTitle(fAppString);
    CreateComponents();
    dmDirt = std::make_unique<TdmDirt>(*this, gv::userInterface(), *fDocBusyDialog, *this);
    dmDirt->setININame(IniFile().toStdString());
    fNotifier = new TDocumentNotifier(*dmDirt, this);
    fMenus.build(*this, *fAlProject, *fAlTakeoff);
    CreatePages();
    CreateStatusBar();
    ConnectPages();
    BindDocumentEvents();
    ApplyPlot3DColors();
    BindProjectCommands();
    BindReportCommands();
    CreateStartupParts();
    resize(fFormPosSaver1->DefaultWidth, fFormPosSaver1->DefaultHeight);
}

QSize TfrmEarthBase::FirstSize(const QSize& available)
{
    // The frame's border and title bar stay on the screen too.
    constexpr int frameWidth = 16;
    constexpr int frameHeight = 40;
    return {std::clamp(available.width() - frameWidth, 640, 1280), std::clamp(available.height() - frameHeight, 480, 720)};
}

TfrmEarthBase::~TfrmEarthBase()
{
    // A window destroyed while shown is hidden after this class is gone.
    fFormPosSaver1->Saving = nullptr;
    fFormPosSaver1->Restoring = nullptr;
    // The pages and the notifier look into the document: they go first.
    delete fNotifier;
    delete takeCentralWidget();
    dmDirt.reset();
}

void TfrmEarthBase::CreateComponents()
{
    fAlProject = new TActionList(this);
    fAlProject->setObjectName(QStringLiteral("alProject"));
    fAlTakeoff = new TActionList(this);
    fAlTakeoff->setObjectName(QStringLiteral("alTakeoff"));
    // Project actions are reported handled while a modal command runs.
    fAlProject->OnExecute = [this](QAction*) { return fBtnBusy; };

    const QString ini = gv::settingsFilePath();
    fFormPosSaver1 = new TFormPosSaver(this);
    fFormPosSaver1->setObjectName(QStringLiteral("FormPosSaver1"));
    fFormPosSaver1->setIniName(ini);
    fFormPosSaver1->setIniSection(QStringLiteral("Main Form"));
    fFormPosSaver1->DefaultCenter = true;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize first = FirstSize(screen ? screen->availableGeometry().size() : QSize(800, 600));
    fFormPosSaver1->DefaultWidth = first.width();
    fFormPosSaver1->DefaultHeight = first.height();
    const auto saver = [this, &ini](const char* name, const QString& section) {
        auto* s = new TQMVSaver(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setIniName(ini);
        s->setIniSection(section);
        return s;
    };
    fQMVSaver1 = saver("QMVSaver1", QStringLiteral("User Defined Fields"));
    fQMVSaver2 = saver("QMVSaver2", QStringLiteral("Project Files"));
    fQMVSaver4 = saver("QMVSaver4", QStringLiteral("Main Form"));

    // The document's long runs (saving, calculating, balancing) and the
    // window's own each have their busy window, centred on this window.
    fBusyDialog = new TBusyDialog(this);
    fBusyDialog->setObjectName(QStringLiteral("BusyDialog"));
    fBusyDialog->setCaption("Calculating 3D Data");
    fBusyDialog->setScreenCenter(false);
    fDocBusyDialog = new TBusyDialog(this);
    fDocBusyDialog->setObjectName(QStringLiteral("DocumentBusyDialog"));
    fDocBusyDialog->setCaption("Calculating");
    fDocBusyDialog->setScreenCenter(false);
    fDefaultValues = new TQMVDefaultValues_Dirt(this);
    fDefaultValues->setObjectName(QStringLiteral("QMVDefaultValues_Dirt1"));
    // The window's own seeds: what a settings file without soil factors gives.
    fDefaultValues->LengthLineColor = 0x4080FF;
    fDefaultValues->BoringLogPointStyle = zrpsCross;
    fDefaultValues->DesignLineWidth = 2;
    fDefaultValues->TopsoilWaste = QStringLiteral("25");
    for (QString* swell : {&fDefaultValues->TopsoilSiteSwell, &fDefaultValues->TopsoilImportSwell,
                           &fDefaultValues->SubsoilSiteSwell, &fDefaultValues->SubsoilImportSwell})
        *swell = QStringLiteral("1.31");
    fDefaultValues->UseBoringLogs = false;
    fDefaultValues->UseDesignLines = false;
    fDefaultValues->setHelpContext(188);
    fDefaultValues->setHelpFile(gv::helpIndexFile());
    fDefaultValues->SetINISection(QStringLiteral("Defaults"));
    fDefaultValues->SetINIFile(ini);
    fReportFont = QApplication::font();
    fTimAutoSave = new QTimer(this);
    fTimAutoSave->setObjectName(QStringLiteral("timAutoSave"));
    fTimZ = new QTimer(this);
    fTimZ->setObjectName(QStringLiteral("timZ"));
    fTimZ->setInterval(100);
}

void TfrmEarthBase::CreatePages()
{
    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("pnlMain"));
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);

    fRgTask = new TQMVRadioGroup;
    fRgTask->setObjectName(QStringLiteral("rgTask"));
    fRgTask->SetVertical(true);
    fRgTask->SetItems({QStringLiteral("Overview"), QStringLiteral("Takeoff"), QStringLiteral("Calculations"),
                       QStringLiteral("3D View"), QStringLiteral("Cross Sections"), QStringLiteral("Grid Data"),
                       QStringLiteral("Soil Analysis")});
    fRgTask->SetItemIndex(tpOverview);
    fRgTask->setAccessibleName(QStringLiteral("Task"));
    fRgTask->setFixedWidth(112);
    fRgTask->setMinimumHeight(7 * 32);
    auto* taskColumn = new QVBoxLayout;
    taskColumn->addWidget(fRgTask);
    taskColumn->addStretch(1);
    layout->addLayout(taskColumn);

    fPages = new QStackedWidget;
    fPages->setObjectName(QStringLiteral("pnlPages"));
    fOverview = new TOverviewPage;
    fTakeoff = new TTakeoffPage;
    fCalculations = new TCalculationsPage;
    f3DView = new T3DViewPage;
    fCrossSections = new TCrossSectionsPage;
    fGridData = new TGridDataPage;
    fSoilAnalysis = new TSoilAnalysisPage;
    int index = 0;
    for (QWidget* page : {static_cast<QWidget*>(fOverview), static_cast<QWidget*>(fTakeoff),
                          static_cast<QWidget*>(fCalculations), static_cast<QWidget*>(f3DView),
                          static_cast<QWidget*>(fCrossSections), static_cast<QWidget*>(fGridData),
                          static_cast<QWidget*>(fSoilAnalysis)}) {
        page->setAccessibleName(fRgTask->Items()[index++]);
        // A page larger than the window scrolls; the window never grows to
        // make room for the page the user turns to.
        auto* scroller = new QScrollArea;
        scroller->setObjectName(page->objectName() + QStringLiteral("Scroller"));
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        scroller->setWidget(page);
        fPages->addWidget(scroller);
    }
    layout->addWidget(fPages, 1);
    setCentralWidget(central);
}

void TfrmEarthBase::CreateStatusBar()
{
    // The panels show values; they keep no accessible name of their own.
    fStatusPanel0 = new QLabel;
    fStatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    // The project file reads from the left; a long path loses its middle.
    fStatusPanel1 = new gv::ElidedLabel;
    fStatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(fStatusPanel0, 1);
    statusBar()->addPermanentWidget(fStatusPanel1, 2);
    fStatusPanel0->hide();
}

QWidget* TfrmEarthBase::Page(TTaskPage page) const
{
    return static_cast<QScrollArea*>(fPages->widget(page))->widget();
}
TTaskPage TfrmEarthBase::CurrentPage() const { return TTaskPage(fPages->currentIndex()); }

// An empty message panel gives its room to the file name.
void TfrmEarthBase::SetStatusText(const QString& text)
{
    if (fStatusLater)
        fStatusLater->stop();
    fStatusPanel0->setText(text);
    fStatusPanel0->setVisible(!text.isEmpty());
}
void TfrmEarthBase::ShowDocumentStatus(const std::string& text)
{
    fDocumentStatus = text;
    // Under the busy window the line waits for the busy window's own
    // updates, so that the screen changes no more often than they do.
    if (fBusyDialog->executing() || !fStatusThrottle.due()) {
        if (!fStatusLater->isActive())
            fStatusLater->start();
        return;
    }
    SetStatusText(QString::fromStdString(text));
    // What the window shows while it paints is what it holds now.
    ReleaseOpenedState();
    // The status shows at once, even inside a long operation; only painting
    // runs, no input or timer that would act on a half-read project.
    gv::userInterface().pumpEvents(gv::PumpMode::RepaintOnly);
}

void TfrmEarthBase::HoldOpenedState()
{
    fOverview->holdScaleBlock();
    fRgTask->holdButtonStates();
    if (!fHeldFileName)
        fHeldFileName = fStatusPanel1->text();
}

void TfrmEarthBase::ReleaseOpenedState()
{
    fOverview->releaseScaleBlock();
    fRgTask->releaseButtonStates();
    if (const std::optional<QString> name = std::exchange(fHeldFileName, std::nullopt))
        fStatusPanel1->setText(*name);
}

QString TfrmEarthBase::StatusText() const { return fStatusPanel0->text(); }
void TfrmEarthBase::SetFileNameText(const QString& text)
{
    if (fHeldFileName)
        *fHeldFileName = text;
    else
        fStatusPanel1->setText(text);
}
QString TfrmEarthBase::FileNameText() const { return fHeldFileName ? *fHeldFileName : fStatusPanel1->text(); }

// ---- the settings interface ----

using TFactor = TCalculationsPage::TFactor;

std::string TfrmEarthBase::factor(int which) const
{
    return fCalculations->factorText(TFactor(which)).toStdString();
}
void TfrmEarthBase::setFactor(int which, const std::string& value)
{
    if (which >= 0 && which < TEarthworkTotals::FactorCount)
        fDefaultFactorDue.reset(static_cast<std::size_t>(which));
    const QString text = QString::fromStdString(value);
    fCalculations->setFactorText(TFactor(which), text);
    // A number set from outside is the one a refused entry goes back to.
    double v = 0.0;
    if (TEarthworkTotals::ReadFactor(value, v))
        fGoodFactor[which] = text;
}
std::string TfrmEarthBase::TopsoilWasteFactor() const { return factor(TFactor::fcTopsoilWaste); }
void TfrmEarthBase::setTopsoilWasteFactor(const std::string& v) { setFactor(TFactor::fcTopsoilWaste, v); }
std::string TfrmEarthBase::TopsoilSwell() const { return factor(TFactor::fcTopsoilSiteSwell); }
void TfrmEarthBase::setTopsoilSwell(const std::string& v) { setFactor(TFactor::fcTopsoilSiteSwell, v); }
std::string TfrmEarthBase::TopsoilShrink() const { return factor(TFactor::fcTopsoilImportSwell); }
void TfrmEarthBase::setTopsoilShrink(const std::string& v) { setFactor(TFactor::fcTopsoilImportSwell, v); }
std::string TfrmEarthBase::SubsoilSwell() const { return factor(TFactor::fcSubsoilSiteSwell); }
void TfrmEarthBase::setSubsoilSwell(const std::string& v) { setFactor(TFactor::fcSubsoilSiteSwell, v); }
std::string TfrmEarthBase::SubsoilShrink() const { return factor(TFactor::fcSubsoilImportSwell); }
void TfrmEarthBase::setSubsoilShrink(const std::string& v) { setFactor(TFactor::fcSubsoilImportSwell, v); }

QString TfrmEarthBase::IniFile() const { return fFormPosSaver1->IniName(); }
bool TfrmEarthBase::StakeBeforeStrip() const { return fGridData->beforeStrip(); }

gv::FontInfo TfrmEarthBase::windowFont() const
{
    return gv::fromQFont(font());
}

void TfrmEarthBase::post(const gv::WindowMessage& message)
{
    QMetaObject::invokeMethod(
        this, [this, message] { gv::guardedCall([&] { HandleMessage(message); }); }, Qt::QueuedConnection);
}

void TfrmEarthBase::HandleMessage(const gv::WindowMessage& message) { HandlePromptMessage(message); }

// ---- small operations ----

bool TfrmEarthBase::GetCalculated()
{
    if (!fGridCalculated)
        return false;
    return !dmDirt->HaveBorings() || (dmDirt->BoringsCalculated() && dmDirt->StrataCalculated());
}

// Drawing units are tablet points here, never CAD units.
bool TfrmEarthBase::GetCADScaling() const { return false; }

void TfrmEarthBase::CloseCurrentObject()
{
    if (TakeoffMode() == tm_AreaElev && !fCommands->NewObject())
        EndObjectIfClosingFails([this] { dmDirt->CloseAreaEndLine(); });
    SetFirstPointHook(true);
    fCommands->setNewObject(true);
    // An object ended is a point where a due save may run.
    AutosaveSoon();
}

void TfrmEarthBase::EndObjectIfClosingFails(const std::function<void()>& close)
{
    try {
        close();
    } catch (...) {
        SetFirstPointHook(true);
        fCommands->setNewObject(true);
        throw;
    }
}

void TfrmEarthBase::CalculateIfNeeded()
{
    if (!fGridCalculated)
        fAlProject->execute(fMenus.actProjCalculate);
}


// The zoom buttons belong to the digitizing window's plan; the frame has none to put up.
void TfrmEarthBase::ResetZoomButtons() {}

// ---- the task pages ----

void TfrmEarthBase::rgTaskChange()
{
    // A project whose strip comes from its boring logs traces none.
    QAction* strip = fMenus.actTopsoilStrip;
    strip->setEnabled(!fOverview->boringLogs() && fAlTakeoff->bound(strip));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    gv::guardedCall([this] {
        // What was typed on the properties panel is saved as the user leaves
        // the take-off: the other pages show and calculate the project with it.
        // An entry the panel refuses keeps the user there.
        if (CurrentPage() == tpTakeoff && fRgTask->ItemIndex() != tpTakeoff && !CommitTakeoffEdits()) {
            const auto change = std::exchange(fRgTask->OnChange, nullptr);
            fRgTask->SetItemIndex(tpTakeoff);
            fRgTask->OnChange = change;
            return;
        }
        ShowTaskPage();
    });
    QGuiApplication::restoreOverrideCursor();
}

void TfrmEarthBase::ShowTaskPage()
{
    fGridMessageShown = false;
    const int page = fRgTask->ItemIndex();
    if (page < 0 || page >= tpCount)
        return;
    if (page >= tpCalculations && !fGridCalculated)
        GridSizeChanged(false);
    if (page >= tp3DView)
        CalculateIfNeeded();
    // Without results the 3-D view and the cross sections would show the
    // last ones: the page shown stays, and so does the task choice.
    const int shown = (page == tp3DView || page == tpCrossSections) && !fGridCalculated ? CurrentPage() : page;
    if (shown != page)
        setQuietly(fRgTask, shown);
    fMenus.mnuTakeoff->menuAction()->setVisible(shown == tpTakeoff);
    fMenus.mnuChecking->menuAction()->setVisible(shown == tpTakeoff);
    // The strata grid follows the current boring on the soil page only.
    dmDirt->SetupMaterialDisplay(shown == tpSoilAnalysis);
    if (shown == tpTakeoff) {
        if (!fBitMapAllocated)
            AllocatePlanBitmap();
        // Empty elevation edits start from the project's lowest elevation and its step.
        const auto fillEmpty = [](QLineEdit* edit, const QLineEdit* from) {
            if (edit->text().trimmed().isEmpty() && !from->text().trimmed().isEmpty())
                edit->setText(from->text().trimmed());
        };
        fillEmpty(fTakeoff->edtElevation(), fOverview->neMinElevation());
        fillEmpty(fTakeoff->edtElevationStep(), fOverview->neElevationStep());
        // Take-off goes on after the objects traced last.
        dmDirt->GoToLast();
    }
    fPages->setCurrentIndex(shown);
    RefreshDataPage();
    KeepFocusShown();
}

void TfrmEarthBase::ConnectPages()
{
    fRgTask->OnChange = [this](QObject*) { rgTaskChange(); };
    fOverview->bindActions(fMenus);
    fCalculations->bindActions(fMenus);
    connect(fCalculations, &TCalculationsPage::slopeBoundariesChanged, this,
            [this] { gv::guardedCall([this] { rgSlopeBoundariesChange(); }); });
    connect(fGridData, &TGridDataPage::rowColChanged, this, [this] { gv::guardedCall([this] { rgRowColChange(); }); });
    connect(fGridData, &TGridDataPage::showOBChanged, this, [this] { gv::guardedCall([this] { rgShowOBChange(); }); });
    connect(fCrossSections, &TCrossSectionsPage::sectionChanged, this,
            [this] { gv::guardedCall([this] { seXSectionRowChange(); }); });
    fMenus.mnuTakeoff->menuAction()->setVisible(false);
    fMenus.mnuChecking->menuAction()->setVisible(false);
    fSizing = std::make_unique<TCalcGridSizing>(*dmDirt);
    ConnectTakeoff();
    ConnectDigitizing();
    ConnectProperties();
    ConnectGrid();
    ConnectTotals();
    ConnectOverview();
    ConnectDataPages();
    Connect3DView();
    ConnectChecking();
    ConnectCopy();
    ConnectUDF();
    ConnectGridExport();
    ConnectMenus();
    ConnectPrompts();
}

void TfrmEarthBase::BindDocumentEvents()
{
    fStatusLater = new QTimer(this);
    fStatusLater->setSingleShot(true);
    fStatusLater->setInterval(50);
    connect(fStatusLater, &QTimer::timeout, this, [this] { SetStatusText(QString::fromStdString(fDocumentStatus)); });
    fNotifier->setStatusHandler([this](const std::string& text) { ShowDocumentStatus(text); });
    connect(fNotifier, &TDocumentNotifier::afterBoringScroll, this,
            [this] { gv::guardedCall([this] { dmDirtAfterBoringScroll(dmDirt.get()); }); });
}
