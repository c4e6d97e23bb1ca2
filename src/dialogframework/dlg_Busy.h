#pragma once

// The busy dialog: a modal "please wait" window that stays on top, has no
// close box, runs a long operation on the UI thread once it is on screen,
// and offers an optional progress bar and Cancel button. Esc acts as Cancel.
// The operation polls Cancelled; the window closes when the operation
// returns. An exception of the operation is caught, shown once the window
// has closed, and read by the caller as Cancelled.

#include "platform/core/Event.h"
#include "platform/core/IBusyDialog.h"
#include "platform/core/UpdateThrottle.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;
namespace gv {
class IUserInterface;
}

class TdlgBusy : public QDialog {
    Q_OBJECT
public:
    explicit TdlgBusy(QWidget* parent = nullptr);
    ~TdlgBusy() override;

    bool CancelPressed() const { return fCancelPressed; }
    void setCancelPressed(bool v) { fCancelPressed = v; }
    bool CancelVisible() const { return fCancelVisible; }
    void setCancelVisible(bool v);
    int Progress() const { return fProgress; }
    void setProgress(int v);
    int ProgressMax() const { return fProgressMax; }
    void setProgressMax(int v);
    bool ProgressVisible() const;
    void setProgressVisible(bool v);
    bool ScreenCenter() const { return fScreenCenter; }
    void setScreenCenter(bool v) { fScreenCenter = v; }
    bool UseTimer() const { return fUseTimer; }
    void setUseTimer(bool v) { fUseTimer = v; }
    QString StatusMessage() const;
    void setStatusMessage(const QString& text);
    // The same from UTF-8, made text only when it is shown or read: an
    // operation may report thousands of times between two updates.
    void setStatusMessage(const std::string& utf8);
    // Status, position, range and the bar at once, shown as the setters
    // show them.
    void report(const std::string& status, int position, int max, bool showProgress);
    // The title: while the operation runs, it changes with the status line.
    void setCaption(const QString& caption);
    void setStayOnTop(bool v);

    // Places the form and resets its run state.
    void Initialize();
    bool Executing() const { return fExecuting; }

    // The operation started once the form is shown; the form closes with
    // mrOk when it returns, with mrAbort when it throws.
    void setOperation(std::function<void()> op) { fOperation = std::move(op); }
    // The message of the exception that ended the last run; empty if none.
    QString failure() const { return fFailure; }

    QLabel* Label1;        // "Please wait."
    QLabel* Label3;        // status line
    QProgressBar* Gauge1;  // progress
    QWidget* Panel1;       // holds the progress bar
    QWidget* Panel2;       // holds the cancel controls
    QPushButton* btnCancel;
    QLabel* lblCancel;     // "Cancelling. Please be patient."

    static constexpr int kCancelPanelHeight = 49;

public slots:
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override; // Esc: Cancel, never close
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void startOperation();
    // Starts the operation once, when the window is exposed (and so painted)
    // or after a short wait for a server that never exposes it.
    void startWhenExposed();

private:
    // Ends the run and hands the keys back to the window below.
    void finish(int result);
    void letEventsRun();
    // A modal window tells every widget of the windows it blocks, one by one,
    // when it shows and again when it hides: only their shown parts are told.
    void tellOnlyShownPartsOfBlockedWindows();
    void tellAllPartsAgain();
    // Shows the latest status and position and lets events run, at most 20
    // times a second; a later one shows when events next run.
    void showLatest();
    void showNow();

    const QString& status() const;

    std::function<void()> fOperation;
    mutable QString fStatus;
    mutable std::string fStatusUtf8;
    mutable bool fStatusPending = false;
    QString fCaption;
    gv::UpdateThrottle fThrottle;
    QTimer* fShowLater;
    QObject* fBlockedUntold;
    QList<QPointer<QWidget>> fUntold;
    QString fFailure;
    bool fExecuting = false;
    bool fStarted = false;
    bool fAwaitingExpose = false;
    bool fCancelPressed = false;
    bool fCancelVisible = true;
    bool fScreenCenter = true;
    bool fUseTimer = false;
    int fProgress = 0;
    int fProgressMax = 0;
    bool fProgressShown = false; // the bar as last asked for
};

class TBusyDialog : public QObject, public gv::IBusyDialog {
    Q_OBJECT
public:
    // The form is shown over the owner's window (or the active window).
    // Exceptions of operations are shown through ui (the program's UI when
    // null).
    explicit TBusyDialog(QObject* owner = nullptr, gv::IUserInterface* ui = nullptr);
    ~TBusyDialog() override;

    // gv::IBusyDialog
    void setCaption(const std::string& caption) override;
    std::string caption() const override;
    void setStatusMessage(const std::string& text) override;
    std::string statusMessage() const override;
    void setProgressMax(int value) override;
    int progressMax() const override;
    void setProgress(int value) override;
    int progress() const override;
    void setProgressVisible(bool visible) override;
    bool progressVisible() const override;
    void report(const std::string& status, int position, int max, bool showProgress) override;
    void setCancelVisible(bool visible) override;
    bool cancelVisible() const override;
    bool cancelled() const override;
    void setCancelled(bool value) override;
    bool execute(std::function<void()> operation) override;
    bool executing() const override;
    void closeDialog() override;

    // Centre on the screen (true) or on the main window (false).
    bool ScreenCenter() const { return fScreenCenter; }
    void setScreenCenter(bool v);
    bool StayOnTop() const { return fStayOnTop; }
    void setStayOnTop(bool v) { fStayOnTop = v; }
    // Each progress step lasts at least 500 ms.
    bool UseTimer() const { return fUseTimer; }
    void setUseTimer(bool v) { fUseTimer = v; }

    // Makes the form's window and the image it paints into now, while
    // nothing runs, so that its first run only shows it.
    void prepareWindow();

    // The operation as an assignable event; Execute() runs it.
    gv::Event<QObject*> OnExecute;
    void Execute();

    TdlgBusy* form() const { return fDialog; }

private:
    QPointer<TdlgBusy> fDialog;
    gv::IUserInterface* fUi;
    QString fDialogCaption;
    bool fScreenCenter = true;
    bool fStayOnTop = true;
    int fProgressMax = 0;
    int fProgress = 0;
    bool fProgressVisible = false;
    bool fCancelVisible = false;
    bool fUseTimer = false;
};
