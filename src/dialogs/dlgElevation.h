#pragma once

// Asks for one elevation (or a trench corner's inverse elevation), with an
// optional area type, the "Calculate Inverse Elevation" choice and arrows
// that step the elevation.

#include "dialogframework/dlg_Base.h"
#include "geometry/QMV_Base_Const.h"

#include <QKeySequence>
#include <QString>

#include <cstdint>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

class Tdlg_Elevation : public TdlgBase {
    Q_OBJECT

public:
    explicit Tdlg_Elevation(QWidget* parent = nullptr);

    double Elevation() const { return fElevation; }
    // Stores the elevation and shows it in the edit.
    void SetElevation(double value);
    double ElevationStep() const { return fElevationStep; }
    void SetElevationStep(double value) { fElevationStep = value; }
    int NumberDecimals_L() const { return fNumberDecimals_L; }
    void SetNumberDecimals_L(int value);

    // TAreaType: list item 0 Surface, 1 Subgrade Only, 2 Basement, 3 Other.
    std::int32_t AreaType() const;
    void SetAreaType(std::int32_t value);
    bool CalculateInverse() const;
    void SetCalculateInverse(bool value);
    bool ShowAgain() const;
    void SetShowAgain(bool value);

    void SetShowCalculate(bool value);
    void SetShowUpDown(bool value);
    void SetShowAreaType(bool value);

    // Steps the elevation up (+1) or down (-1) by the step.
    void StepElevation(int direction);

    // The text of an elevation as the edit shows it.
    static QString FormatElevation(double value, int decimals);
    // A number typed by the user: "." decimals or the user's locale.
    static bool ParseElevation(const QString& text, double& value);
    // Tells the user that the elevation typed is no number.
    static void ReportInvalidElevation();

    QWidget* pnlAreaType;
    QComboBox* cmbAreaType;
    QWidget* pnlCalculate;
    QCheckBox* cbCalculate;
    QWidget* pnlElevation;
    QLineEdit* edtElevation;
    QToolButton* btnUp;
    QToolButton* btnDown;
    QCheckBox* cbShowAgain;
    QPushButton* btnHelp;
    QAction* actIncrease;
    QAction* actDecrease;

    void done(int r) override;

private:
    void EditChanged(const QString& text);
    void FitHeight();

    double fElevation = 0;
    double fElevationStep = 1;
    int fNumberDecimals_L = 2;
    bool fSettingText = false;
};

class TQMVElevationDlg : public TQMVBaseDlg {
    Q_OBJECT

public:
    explicit TQMVElevationDlg(QObject* owner = nullptr);

    double Elevation = 0;
    bool ShowAgain = true;
    bool ShowUpDown = false;
    QString Caption;
    double ElevationStep = 1;
    int NumberDecimals_L = 2;
    bool ShowCalculate = false;
    bool CalculateInverse = false;
    bool ShowAreaType = false;
    std::int32_t AreaType = at_Surface;
    std::int32_t TakeoffType = 0;
    QKeySequence IncreaseElevationShortcut{Qt::Key_F11};
    QKeySequence DecreaseElevationShortcut{Qt::Key_F12};

    void InitDialog() override;
    // True for OK, with CalculateInverse, Elevation, ShowAgain and AreaType
    // copied back; nothing changes otherwise.
    bool Execute() override;
};
