#pragma once

// The start-up question: open the last project or another recent one, open
// any existing project, start a new one, or open drawings for a new one.

#include "dialogframework/dlg_Base.h"

#include <QPointer>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QToolButton;
class TMRUFileList;

namespace Ui {
class dlgStartup;
}

class TdlgStartup : public TdlgBase {
    Q_OBJECT
public:
    explicit TdlgStartup(QWidget* parent = nullptr);
    ~TdlgStartup() override;

    int LastProject() const { return fLastProject; }
    // "Open Last" is offered exactly for an index of 0 or more.
    void SetLastProject(int index);
    TMRUFileList* MRUFileList() const { return fMRUFileList; }
    void SetMRUFileList(TMRUFileList* list) { fMRUFileList = list; }
    bool OnScreen() const;
    // Offers "Open drawing(s) for a new project" or not; the form grows or
    // shrinks by the button's height and its spacing.
    void SetOnScreen(bool value);
    bool ShowAgain() const;
    void SetShowAgain(bool value);

    bool OpenLast() const { return fOpenLast; }
    bool OpenProject() const { return fOpenProject; }
    bool OpenDrawing() const { return fOpenDrawing; }

    // Fills the recent-project choice from the list; false without a list.
    bool FillProjects();
    // An entry of the recent-project choice was taken.
    void ChooseProject(int index);

    QPushButton* LastButton() const;
    QPushButton* ProjectButton() const;
    QToolButton* ListButton() const;
    QComboBox* ProjectList() const;
    QCheckBox* DoNotShowBox() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Choose(bool& flag);
    // As high as the buttons shown need, no higher.
    void FitHeight();

    std::unique_ptr<Ui::dlgStartup> ui;
    QPointer<TMRUFileList> fMRUFileList;
    int fLastProject = -1;
    bool fOpenLast = false;
    bool fOpenProject = false;
    bool fOpenDrawing = false;
};

class TQMVStartupDlg : public TQMVBaseDlg {
    Q_OBJECT
public:
    explicit TQMVStartupDlg(QObject* owner = nullptr);

    QString Caption;
    TMRUFileList* MRUFileList = nullptr;
    bool OnScreen = true;
    int LastProject = -1;
    bool ShowAgain = true;

    // The results of the last OK; an answer other than OK leaves them.
    bool OpenDrawing() const { return fOpenDrawing; }
    bool OpenLast() const { return fOpenLast; }
    bool OpenProject() const { return fOpenProject; }

    void InitDialog() override;
    // True for OK. Without a recent list the user is told "MRU File List
    // not assigned." and nothing is shown.
    bool Execute() override;

private:
    bool fOpenDrawing = false;
    bool fOpenLast = false;
    bool fOpenProject = false;
};
