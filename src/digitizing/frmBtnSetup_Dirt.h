#pragma once

// "Cursor/Button Setup": the puck's cursor type, its buttons by name, and an
// action and a sound for each button, kept in the settings file.

#include "dialogframework/dlg_Base.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QTabBar;
class QTabWidget;
class QWidget;
class RadioGroupBox;
class TQMVButtonHandler;
class TQMVButtonHandler_Dirt;
class TQMVTabletInterface;

class TfrmBtnSetup_Dirt : public TdlgBase {
    Q_OBJECT
public:
    explicit TfrmBtnSetup_Dirt(QWidget* parent = nullptr);

    void SetTabletInterface(TQMVTabletInterface* tablet);
    void SetINIFile(const QString& value) override;
    void SetRegKey(const QString& value) override;
    void SetUseINI(bool value) override;
    TQMVButtonHandler* ButtonMap() const;

    // The widgets, for tests.
    QTabWidget* pcCursor;
    QWidget* tsCursor;
    QComboBox* cmbDevice; // the input device serving as the digitizer
    QLabel* lblDevice;    // what the chosen device reports
    QWidget* tsButtons;
    QLabel* Label1;
    RadioGroupBox* rgCursorType;
    RadioGroupBox* rgNames;
    QPushButton* btnDefaultButtons;
    QTabBar* tcButtons;
    RadioGroupBox* rgAction;
    QComboBox* cmbSound;
    QLineEdit* edtFileName;
    QPushButton* btnOpenFile;
    QPushButton* btnTest;
    QPushButton* btnHelp;

    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void ListDevices();
    void ShowDevice();
    void ChooseCursor(int item);
    void ShowButtonsPage();
    void ShowTab(int button);
    void StoreTab(int button);
    void DefaultButtons();
    void SoundChanged();
    void TestSound();

    TQMVButtonHandler_Dirt* QMVButtonHandler1;
    QPointer<TQMVTabletInterface> fTabletInterface;
    QList<int> fCursorNumbers; // cursor number of each listed type
    QString fDevice;           // the stored device choice
    QStringList fDeviceDetails; // per listed device
    QString fDeviceProblem;
    int fNameSource = 1;
    int fCursor = -1;
    int fNumButtons = 0;
    int fShownTab = -1;
    bool fActivated = false;
    bool fViewerMode = false;
    bool fIsGTCO = false;
};
