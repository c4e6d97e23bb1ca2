// The project commands of the File menu and of alProject, Calculate under
// the busy dialog, and autosave. Calculate runs the same steps as the
// calculation tool (document/CalcRunner.h).

#include "frmEarth_Base.h"

#include "CalculationsPage.h"
#include "MRUList.h"
#include "OverviewPage.h"

#include "dialogframework/QMV_RadioGroup.h"
#include "dialogframework/dlg_Busy.h"
#include "document/CalcGridSizing.h"
#include "document/CalcRunner.h"
#include "document/EarthworkTotals.h"
#include "document/PhaseSave.h"
#include "document/ProjectFile.h"
#include "document/ProjectFileLines.h"
#include "platform/core/ScopeGuard.h"
#include "platform/report/PrinterPage.h"
#include "platform/ui/GuardedCall.h"
#include "platform/ui/UiServices.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The pointer shown while a command runs; the one before comes back on every way out.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

gv::MsgButton ask(gv::MsgIcon icon, const std::string& title, const std::string& text, gv::MsgButtons buttons,
                  gv::MsgButton defaultButton)
{
    gv::MessageBoxRequest r;
    r.icon = icon;
    r.title = title;
    r.text = text;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return gv::userInterface().messageBox(r);
}

// Initialize sets only its defaults: the rest of the last project's header
// (scale, extents, grid offset, 3-D view) would stay in a new one. An open
// needs none of this: the file read sets the header.
void ClearProjectHeader(TdmDirt& d)
{
    ClearHeaders(*d.HeaderInfo(), *d.Plot3DInfo(), *d.HeaderInfo_GV());
    d.setCalcMethod(0);
}

} // namespace

void TfrmEarthBase::BindProjectCommands()
{
    fTimAutoSave->setSingleShot(true);
    connect(fTimAutoSave, &QTimer::timeout, this, [this] {
        gv::guardedCall([this] {
            fTimAutoSave->stop();
            fAutoSaveNow = true;
            AutosaveNow();
        });
    });

    TActionList& p = *fAlProject;
    const auto guarded = [this](void (TfrmEarthBase::*command)()) {
        return [this, command] { RunGuarded([&] { (this->*command)(); }); };
    };
    p.bind(fMenus.actProjNew, guarded(&TfrmEarthBase::actProjNewExecute));
    p.bind(fMenus.actProjOpen, guarded(&TfrmEarthBase::actProjOpenExecute));
    p.bind(fMenus.actProjSave, guarded(&TfrmEarthBase::actProjSaveExecute));
    p.bind(fMenus.actProjSaveAs, guarded(&TfrmEarthBase::actProjSaveAsExecute));
    p.bind(fMenus.actProjSavePartial, guarded(&TfrmEarthBase::actProjSavePartialExecute));
    p.bind(fMenus.actProjCalculate, guarded(&TfrmEarthBase::actProjCalculateExecute));
    p.bind(fMenus.actProjBalance, guarded(&TfrmEarthBase::actProjBalanceExecute));
    p.bind(fMenus.actProjUndoBalance, guarded(&TfrmEarthBase::actProjUndoBalanceExecute));
    fMenus.commands->bind(fMenus.mnuFileExit, [this] { close(); });
    fMenus.commands->bind(fMenus.mnuFilePrintSetup, [this] {
        RunGuarded([this] {
            // The choice stays for every print of the run.
            QPrinter printer(QPrinter::HighResolution);
            gv::report::useCurrentPrinter(printer);
            QPrintDialog dialog(&printer, this);
            dialog.setWindowTitle(QStringLiteral("Print Setup"));
            if (dialog.exec() == QDialog::Accepted)
                gv::report::setCurrentPrinter(printer);
        });
    });
    connect(fMenus.mnuFile, &QMenu::aboutToShow, this, [this] { gv::guardedCall([this] { mnuFileClick(); }); });
    // Nothing to balance or undo before the first calculation.
    InvalidateCalculation();
}

void TfrmEarthBase::BusyBegin()
{
    if (fTimAutoSave)
        fTimAutoSave->stop();
}

void TfrmEarthBase::BusyEnd()
{
    if (fTimAutoSave)
        ArmAutosave();
    KeepFocusShown();
}

void TfrmEarthBase::KeepFocusShown()
{
    // The window's keys reach it through the focused control: one that a
    // command hid or greyed (a page left, Calculate done) would keep them.
    const QWidget* focused = focusWidget();
    if (!isVisible() || (focused && focused->isVisible() && focused->isEnabled()))
        return;
    const int task = fRgTask->ItemIndex();
    if (task >= 0 && task < fRgTask->Buttons().size())
        fRgTask->Buttons().at(task)->setFocus();
    else
        setFocus();
}

gv::MsgButton TfrmEarthBase::QuerySaveChanges()
{
    if (!dmDirt->Changed())
        return gv::MsgButton::Ok;
    const gv::MsgButton answer =
        ask(gv::MsgIcon::Question, "Save Changes", "Save changes to current project?",
            gv::MsgButton::Yes | gv::MsgButton::No | gv::MsgButton::Cancel, gv::MsgButton::Yes);
    if (answer == gv::MsgButton::Yes) {
        actProjSaveExecute();
        // A save that failed keeps the project open and unsaved.
        if (dmDirt->Changed())
            return gv::MsgButton::Cancel;
    }
    return answer;
}

QString TfrmEarthBase::CaptionText() const
{
    if (fWindowTitle == 2) {
        // The first overview field, while it is shown.
        const QWidget* field = fOverview->udfPanel(1);
        if (field->isHidden())
            return fAppString;
        return fAppString + QStringLiteral("  (") + fOverview->fieldText(1) + QLatin1Char(')');
    }
    const QString file = QFileInfo(QString::fromStdString(dmDirt->FileName())).fileName();
    if (fWindowTitle == 0 || file.isEmpty())
        return fAppString;
    return fAppString + QStringLiteral(" (") + file + QLatin1Char(')');
}

void TfrmEarthBase::actProjNewExecute()
{
    if (QuerySaveChanges() == gv::MsgButton::Cancel)
        return;
    WaitCursor wait;
    ClearChecks();
    ClearProjectHeader(*dmDirt);
    InitializeControls();
    UpdateWindowCaption();
}

bool TfrmEarthBase::OpenProjectFile(const QString& fileName)
{
    bool opened = false;
    RunGuarded([&] { opened = OpenProject(fileName); });
    return opened;
}

void TfrmEarthBase::actProjOpenExecute() { OpenProject({}); }

bool TfrmEarthBase::OpenProject(const QString& fileName)
{
    if (QuerySaveChanges() == gv::MsgButton::Cancel)
        return false;
    TProjectFile file(*dmDirt);
    std::string chosen = fileName.toStdString();
    if (chosen.empty()) {
        // The file is asked for first: a cancelled dialog leaves the project as it is.
        const std::optional<std::string> picked = file.chooseFile();
        if (!picked)
            return false;
        chosen = *picked;
        dmDirt->setProjectDir(ExtractFileDir(chosen));
    }
    // The full name: Recent Projects and the lock find it from any folder.
    chosen = gv::absolutePath(chosen);
    // A file that cannot be read leaves the open project as it is.
    std::string bytes;
    if (!file.ReadFileBytes(chosen, bytes) || !ConfirmOpenElsewhere(chosen))
        return false;
    WaitCursor wait;
    ClearChecks();
    // The scale block and the task buttons show what the project read says,
    // not first what the cleared window says: a reopened sheet's values and
    // rows are not cleared and set again, its buttons not turned off and on.
    HoldOpenedState();
    const gv::ScopeGuard rows([this] { ReleaseOpenedState(); });
    bool opened = false;
    {
        const gv::ScopeGuard factors([this] {
            ShowDueDefaultFactors();
            ShowDueElevations();
        });
        const gv::ScopedValue waiting(fControlsWaitForRead, true);
        // The tables' views are told once, of the project read and its
        // header applied, not first of the fresh project that precedes it.
        const gv::ControlsDisabledOf quiet(dmDirt->AllTables());
        InitializeControls();
        dmDirt->SetFileName(chosen);
        // The cleared window is shown with the first line of the reading only
        // once the reading has taken a while: a short open paints it once, read.
        fStatusThrottle.wait();
        opened = file.OpenBytes(std::move(bytes));
    }
    AfterOpen(opened);
    return opened;
}

void TfrmEarthBase::RememberProjectFolder()
{
    if (dmDirt->FileName().empty())
        return;
    fDefaultProjectFolder = QFileInfo(QString::fromStdString(dmDirt->FileName())).absolutePath();
    dmDirt->dlgOpen.initialDir = fDefaultProjectFolder.toStdString();
    dmDirt->dlgSave.initialDir = dmDirt->dlgOpen.initialDir;
}

QString TfrmEarthBase::ProjectFolder() const
{
    if (dmDirt->FileName().empty())
        return fDefaultProjectFolder;
    return QFileInfo(QString::fromStdString(dmDirt->FileName())).absolutePath();
}

bool TfrmEarthBase::ConfirmOpenElsewhere(const std::string& fileName)
{
    const std::optional<TLockHolder> other = fLock.heldElsewhere(fileName);
    if (!other)
        return true;
    // Another program, on this computer or another one sharing the folder.
    const auto known = [](const std::string& s, const char* otherwise) { return s.empty() ? otherwise : s; };
    return ask(gv::MsgIcon::Warning, "Project In Use",
               "The project " + fileName + " is already open in another " + fAppString.toStdString() +
                   " window.\n\nUser:\t" +
                   known(other->user, "unknown") + "\nComputer:\t" + known(other->machine, "unknown") +
                   "\nOpened:\t" + known(other->time, "unknown") +
                   "\n\nIf you open it here too, a save in either window asks before it replaces what the other "
                   "saved.\n\nOpen it here too?",
               gv::MsgButton::Yes | gv::MsgButton::No, gv::MsgButton::No) == gv::MsgButton::Yes;
}

void TfrmEarthBase::AfterOpen(bool opened)
{
    if (opened) {
        headless::AcceptHeader(*dmDirt);
        dmDirt->ResetChanged();
        RememberProjectFolder();
        SetFileNameText(QString::fromStdString(dmDirt->FileName()));
        fLock.acquire(dmDirt->FileName());
    } else {
        // The file that failed is no recent project.
        dmDirt->SetFileName({});
        ClearProjectHeader(*dmDirt);
        InitializeControls();
    }
    InvalidateCalculation();
    UpdateWindowCaption();
}

void TfrmEarthBase::actProjSaveExecute()
{
    BusyScope busy(*this);
    WaitCursor wait;
    // What was typed on the Overview page belongs to the file.
    StoreOverviewFields();
    TProjectFile file(*dmDirt);
    if (file.SaveFile()) {
        fLock.acquire(dmDirt->FileName());
        RememberProjectFolder();
    }
    SetFileNameText(QString::fromStdString(dmDirt->FileName()));
    UpdateWindowCaption();
}

void TfrmEarthBase::actProjSaveAsExecute()
{
    BusyScope busy(*this);
    WaitCursor wait;
    StoreOverviewFields();
    TProjectFile file(*dmDirt);
    if (file.SaveFileAs()) {
        fLock.acquire(dmDirt->FileName());
        RememberProjectFolder();
    }
    SetFileNameText(QString::fromStdString(dmDirt->FileName()));
    UpdateWindowCaption();
}

void TfrmEarthBase::actProjSavePartialExecute()
{
    WaitCursor wait;
    TPhaseSave phase(*dmDirt);
    phase.SavePartial();
}

void TfrmEarthBase::actProjCalculateExecute()
{
    WaitCursor wait;
    // An entry not yet saved in the properties panel is part of the project
    // the user calculates; one the panel refuses stops the calculation.
    if (!CommitTakeoffEdits())
        return;
    if (!TakeTypedGridSize())
        return;
    dmDirt->SetupMaterialDisplay(false);
    if (QuerySaveChanges() == gv::MsgButton::Cancel)
        return;
    if (GetCalculated())
        return;
    const auto problem = [](const std::string& otherwise) { return otherwise; };
    try {
        // The tables' views hear once of what the calculation walked and
        // wrote, at its end, not at every record it passed: hidden pages'
        // controls would otherwise be told, and tell a screen reader, each time.
        const gv::ControlsDisabledOf quiet(dmDirt->AllTables());
        if (!fGridCalculated) {
            SetupCalculationGrid();
            // The size picked for a project without one is the user's to see.
            ShowGridChoice();
            headless::LoadCalcSets(*dmDirt, problem);
        }
        fGridCalculated = headless::CreateCalcGrid(*dmDirt, dmDirt->BusyDialog());
        if (fGridCalculated)
            CalculateTotals();
    } catch (const headless::CalcError& e) {
        // Nothing of a refused calculation is shown as current.
        InvalidateCalculation();
        ask(gv::MsgIcon::None, {}, headless::AsSentence(e.what()), gv::MsgButton::Ok, gv::MsgButton::Ok);
        return;
    }
    const bool calculated = GetCalculated();
    ShowBalanceState(calculated);
    fMenus.actProjCalculate->setEnabled(!calculated);
    fRgTask->setButtonEnabled(tpSoilAnalysis, calculated && dmDirt->HaveBorings());
    if (!calculated) {
        ask(gv::MsgIcon::Error, "Calculation", "Error detected, calculation incomplete.", gv::MsgButton::Ok,
            gv::MsgButton::Ok);
        InvalidateCalculation();
    }
}

void TfrmEarthBase::ShowBalanceState(bool calculated)
{
    QAction* balance = fMenus.actProjBalance;
    const bool moves = calculated && BalanceMoves();
    balance->setEnabled(moves);
    // A greyed Balance says why.
    const std::string none = TEarthworkTotals::NoBalanceReason(TEarthworkTotals::SiteOf(*dmDirt, false));
    QString why;
    if (!calculated)
        why = QStringLiteral("Balance needs the project calculated first.");
    else if (!none.empty())
        why = QStringLiteral("Balance is not available: %1.").arg(QString::fromStdString(none));
    else if (!moves)
        why = QStringLiteral("Cut and fill already balance.");
    balance->setToolTip(why);
}

void TfrmEarthBase::SetupCalculationGrid()
{
    headless::LayOutGrid(*dmDirt, *fSizing, [](const std::string& otherwise) { return otherwise; });
}

void TfrmEarthBase::actProjBalanceExecute()
{
    if (ask(gv::MsgIcon::Warning, {}, "You are about to change all proposed elevations. Are you sure you want to do this?",
            gv::MsgButton::Yes | gv::MsgButton::No, gv::MsgButton::Yes) != gv::MsgButton::Yes)
        return;
    WaitCursor wait;
    dmDirt->BalanceProject(fBalance);
    InvalidateCalculation();
}

void TfrmEarthBase::actProjUndoBalanceExecute()
{
    WaitCursor wait;
    dmDirt->UndoBalanceProject();
    InvalidateCalculation();
}

void TfrmEarthBase::mnuFileClick()
{
    const bool on = !fMenus.mnuReports || fMenus.mnuReports->isEnabled();
    for (QAction* a : {fMenus.actProjSave, fMenus.actProjSaveAs, fMenus.actProjSavePartial, fMenus.actProjNew,
                       fMenus.actProjOpen})
        a->setEnabled(on && fAlProject->bound(a));
    if (fMRUFileList)
        fMRUFileList->SetSubmenuEnabled(on);
}

// ---- autosave ----

void TfrmEarthBase::setAutoSave(std::int32_t value)
{
    fAutoSave = value;
    ArmAutosave();
}

void TfrmEarthBase::ArmAutosave()
{
    fTimAutoSave->stop();
    static constexpr int minutes[] = {0, 2, 5, 10};
    if (fAutoSave <= 0 || fAutoSave > 3)
        return;
    const bool waiting = GetTabletOpen() || dmDirt->CheckEdit();
    fTimAutoSave->start((waiting ? 1 : minutes[fAutoSave]) * 60000);
}

void TfrmEarthBase::AutosaveSoon()
{
    // Once the command that got here is over: it may still close the tablet
    // or end an edit, and a save in its midst would write half of it.
    if (fAutoSaveNow)
        QTimer::singleShot(0, this, [this] { gv::guardedCall([this] { AutosaveNow(); }); });
}

void TfrmEarthBase::AutosaveNow()
{
    if (!fAutoSaveNow)
        return;
    // A save never runs inside another busy run, nor without a file to save to.
    const bool busy = fBtnBusy || fBusyDialog->executing() || fDocBusyDialog->executing();
    const bool wanted = dmDirt->Changed() && !dmDirt->FileName().empty();
    const bool waiting = GetTabletOpen() || dmDirt->CheckEdit();
    if (busy || !wanted || waiting) {
        // Held back only by the tablet or an edit, the save stays due: the
        // document's first data change after them runs it.
        fAutoSaveNow = wanted && waiting && !busy;
        ArmAutosave();
        return;
    }
    struct Done {
        TfrmEarthBase& f;
        ~Done() { f.fAutoSaveNow = false; }
    } done{*this};
    RunGuarded([this] {
        WaitCursor wait;
        SaveKeepingTakeoffPlace();
    });
}
