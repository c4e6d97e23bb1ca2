// Start-up, the "Main Form" settings, the recent projects, the visual
// style and closing the window.

#include "frmEarth_Base.h"

#include "MRUList.h"
#include "dlg_Startup.h"

#include "dialogframework/PosSaver.h"
#include "platform/core/IniFile.h"
#include "platform/ui/GuardedCall.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/SettingsLocation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>

namespace {

const std::string kProjectFiles = "Project Files";

} // namespace

void TfrmEarthBase::CreateStartupParts()
{
    fWindowTitle = 1;
    fAutoSave = 3;
    // Open and Save start in Documents until a project has been opened.
    fDefaultProjectFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dmDirt->dlgOpen.initialDir = fDefaultProjectFolder.toStdString();
    dmDirt->dlgSave.initialDir = dmDirt->dlgOpen.initialDir;

    fMRUFileList = new TMRUFileList(this);
    fMRUFileList->setObjectName(QStringLiteral("MRUFileList1"));
    fMRUFileList->SetMaximum(12);
    fMRUFileList->RemoveOnClick = false;
    fMRUFileList->SetUseSubmenu(true);
    fMRUFileList->SetInsertSeparator(false);
    fMRUFileList->SetSubmenuName(QStringLiteral("Recent Projects"));
    fMRUFileList->HelpContext = 1360;
    fMRUFileList->AutoSave = false;
    fMRUFileList->SetFileMenu(fMenus.mnuFile, fMenus.mnuFileSep1);
    fMRUFileList->OnMRUItemClick = [this](QObject*, const QString& fileName) {
        gv::guardedCall([&] {
            if (OpenProjectFile(fileName))
                fMRUFileList->RemoveItem(fileName);
        });
    };

    // The style of the last run, when one was kept; else the platform's own.
    QString theme;
    QMVSaver4()->Restoring = [&theme](TQMVSaver* s) { theme = s->restoreString(QStringLiteral("Theme Name")); };
    QMVSaver4()->Restore();
    QMVSaver4()->Restoring = nullptr;
    if (!theme.isEmpty())
        ApplyTheme(theme);
    UDFRestoreDefaults();

    FormPosSaver1()->Restoring = [this](TQMVSaver*) { FormPosSaver1Restoring(); };
    FormPosSaver1()->Saving = [this](TQMVSaver*) { FormPosSaver1Saving(); };
}

void TfrmEarthBase::FormPosSaver1Restoring()
{
    TFormPosSaver& s = *FormPosSaver1();
    const QString lastPath = s.restoreString(QStringLiteral("Last Open Path"));
    if (!lastPath.isEmpty() && QDir(lastPath).exists()) {
        fDefaultProjectFolder = lastPath;
        dmDirt->dlgOpen.initialDir = lastPath.toStdString();
        dmDirt->dlgSave.initialDir = dmDirt->dlgOpen.initialDir;
    }
    RestoreDisplaySettings(s);
    fShowStartupDialog = s.restoreBool(QStringLiteral("Show Startup Dialog"), true);
    fMenus.mnuOptShowStartupDialog->setChecked(fShowStartupDialog);
    RestoreMenuSettings(s); // the View, Options and Help menus
    Restore3DSettings(s);   // after "Use Exponents"
    RestoreGridDataSettings(s);
    fWindowTitle = s.restoreInteger(QStringLiteral("Window Caption Style"), 1);
    UpdateWindowCaption();
    setAutoSave(s.restoreInteger(QStringLiteral("AutoSave"), 3));
    try {
        fMRUFileList->LoadFromSettings(*gv::IniFile::open(IniFile().toStdString()), kProjectFiles);
    } catch (const gv::IniFileError& e) {
        gv::reportSettingsProblem(e.what());
    }
}

void TfrmEarthBase::FormPosSaver1Saving()
{
    TFormPosSaver& s = *FormPosSaver1();
    s.saveString(QStringLiteral("Last Open Path"), fDefaultProjectFolder);
    SaveDisplaySettings(s);
    s.saveBool(QStringLiteral("Show Startup Dialog"), fShowStartupDialog);
    s.saveInteger(QStringLiteral("Window Caption Style"), fWindowTitle);
    s.saveInteger(QStringLiteral("AutoSave"), fAutoSave);
    SaveMenuSettings(s); // the View, Options and Help menus
    Save3DSettings(s);
    SaveGridDataSettings(s);
    s.saveString(QStringLiteral("Theme Name"), fThemeName.isEmpty() ? QApplication::style()->name() : fThemeName);
    UDFSaveAsDefault();
    try {
        fMRUFileList->SaveToSettings(*gv::IniFile::open(IniFile().toStdString()), kProjectFiles);
    } catch (const gv::IniFileError& e) {
        gv::reportSettingsProblem(e.what());
    }
}

void TfrmEarthBase::closeEvent(QCloseEvent* event)
{
    bool mayClose = true;
    gv::guardedCall([&] {
        if (fBtnBusy) {
            mayClose = false;
            return;
        }
        BusyScope busy(*this);
        mayClose = QuerySaveChanges() != gv::MsgButton::Cancel;
        if (mayClose && !dmDirt->FileName().empty())
            fMRUFileList->InsertItem(0, QString::fromStdString(dmDirt->FileName()));
    });
    if (!mayClose) {
        event->ignore();
        return;
    }
    fTimAutoSave->stop();
    fLock.release();
    QMainWindow::closeEvent(event);
    // The program ends with its window: the help and any other window of
    // its own would keep it running unseen.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != this && top->isVisible() && !top->parentWidget())
            top->close();
}

void TfrmEarthBase::ApplyTheme(const QString& name)
{
    fStyleChanging = true;
    FormPosSaver1()->setEnabled(false);
    fThemeName = name;
    // A style this build lacks (kept by another installation) gives way to
    // one every build has, and the Themes menu ticks the style in use.
    if (!QApplication::setStyle(name)) {
        fThemeName = QStringLiteral("Windows");
        QApplication::setStyle(fThemeName);
    }
    // Qt restyles in place and shows nothing again: the saver comes back on here.
    FormPosSaver1()->setEnabled(true);
    fStyleChanging = false;
}

void TfrmEarthBase::StartUp(const QStringList& arguments)
{
    // Run from the event loop: nothing may escape to Qt.
    gv::guardedCall([&] {
        if (!arguments.isEmpty()) {
            OpenProjectFile(arguments.first());
            return;
        }
        if (!fShowStartupDialog)
            return;
        TQMVStartupDlg dialog(this);
        dialog.SetINIFile(IniFile());
        dialog.SetINISection(QStringLiteral("Startup Dialog"));
        dialog.setHelpContext(2040);
        dialog.setHelpFile(gv::helpIndexFile());
        dialog.Caption = fAppString;
        dialog.MRUFileList = fMRUFileList;
        dialog.OnScreen = false;
        dialog.LastProject = fMRUFileList->Items().isEmpty() ? -1 : 0;
        dialog.ShowAgain = fShowStartupDialog;
        if (dialog.Execute()) {
            fShowStartupDialog = dialog.ShowAgain;
            fMenus.mnuOptShowStartupDialog->setChecked(fShowStartupDialog);
            if (dialog.OpenLast() && dialog.LastProject >= 0 && dialog.LastProject < fMRUFileList->Items().size()) {
                const QString name = fMRUFileList->Items().at(dialog.LastProject);
                if (OpenProjectFile(name))
                    fMRUFileList->RemoveItem(name);
            } else if (dialog.OpenProject()) {
                fAlProject->execute(fMenus.actProjOpen);
            }
        }
    });
}
