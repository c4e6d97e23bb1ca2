#pragma once

// The properties of a newly taken-off object: the editors of its kind bound
// to its record, and its elevation, which arrows and keys step.

#include "dialogframework/QMVwwdbCombo.h"
#include "dialogframework/dlg_Base.h"
#include "platform/core/Dataset.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DataLink.h"

#include <QKeySequence>
#include <QString>

#include <cstdint>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QToolButton;
class QWidget;
class TQMVwwDBFillStyleDisplay;

class Tdlg_Properties : public TdlgBase {
    Q_OBJECT

public:
    explicit Tdlg_Properties(QWidget* parent = nullptr);
    ~Tdlg_Properties() override;

    // Object kinds: 0-2 regions, 3 contour, 4 point, 5 area, 6 trench,
    // 7 design line, 8 boring, 9 length, 10 review.
    void SetTakeoffType(std::int32_t kind);
    std::int32_t TakeoffType() const { return fTakeoffType; }
    void SetDataSource(gv::DataSource* source);
    void SetElevationDataSource(gv::DataSource* source);
    void SetAllowTypeChange(bool allow);
    void SetStyleImageList(const TQMVImageList* list);
    // The depth and overcut captions in the project's units (header Units
    // and Metric_Units).
    void SetUnits(std::int32_t units, std::int32_t metricUnits);

    double Elevation() const { return fElevation; }
    // Stores the elevation and writes it into the bound record when it differs.
    void SetElevation(double value);
    double ElevationStep() const { return fElevationStep; }
    void SetElevationStep(double value) { fElevationStep = value; }
    int NumberDecimals_L() const { return fNumberDecimals_L; }
    void SetNumberDecimals_L(int value) { fNumberDecimals_L = value; }
    bool ElevationChanged() const { return fElevationChanged; }
    bool ShowAgain() const;
    void SetShowAgain(bool value);

    // Steps the elevation by tag (+1 or -1) times the step.
    void StepElevation(int tag);

    std::function<void(QObject*)> OnIncludeChange;
    std::function<void(QObject*)> OnProposedChange;

    void done(int r) override;

    // Panels, top to bottom.
    QWidget* pnlRegion;
    TQMVwwDBComboBox* cmbRegionType;
    gv::DBRadioGroup* rgInclude;
    gv::DBColorCombo* cmbRegionColor;
    QLabel* lblDepth;
    gv::DBEdit* edtDepth;
    QLabel* lblRegionFill;
    TQMVwwDBFillStyleDisplay* dbRegionFill;
    gv::DBSpinEdit* edtRegionWidth;
    TQMVwwDBComboBox* cmbRegionLineStyle;

    QWidget* pnlElevation;
    gv::DBEdit* edtElevation;
    QToolButton* btnUp;
    QToolButton* btnDown;

    QWidget* pnlContour;
    gv::DBColorCombo* cmbContourColor;
    gv::DBSpinEdit* edtContourWidth;
    TQMVwwDBComboBox* cmbContourLineStyle;
    gv::DBRadioGroup* rgContourProposed;

    QWidget* pnlPoint;
    gv::DBColorCombo* cmbPointColor;
    gv::DBSpinEdit* edtPointWidth;
    TQMVwwDBComboBox* cmbPointStyle;
    gv::DBRadioGroup* rgPointProposed;

    QWidget* pnlArea;
    TQMVwwDBComboBox* cmbAreaType;
    QLabel* lblOvercut;
    gv::DBEdit* edtOvercut;
    gv::DBColorCombo* cmbAreaColor;
    QLabel* lblAreaFill;
    TQMVwwDBFillStyleDisplay* dbAreaFill;
    gv::DBSpinEdit* edtAreaWidth;
    TQMVwwDBComboBox* cmbAreaLineStyle;
    gv::DBCheckBox* cbNegative;
    gv::DBRadioGroup* rgAreaProposed;

    QWidget* pnlName;
    gv::DBEdit* edtName;
    QLabel* lblGroup;
    gv::DBEdit* edtGroup;

    QWidget* pnlNotes;
    gv::DBMemo* memNotes;

    QCheckBox* cbShowAgain;
    QPushButton* btnHelp;
    QAction* actIncrease;
    QAction* actDecrease;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateFillVisibility();
    gv::Field* ElevationField() const;
    // Puts the value into the bound elevation field (always, or only when
    // it differs); false when the dataset refused.
    bool WriteElevation(double value, bool always);

    double fElevation = 0;
    double fElevationStep = 1;
    int fNumberDecimals_L = 2;
    std::int32_t fTakeoffType = 4;
    bool fElevationChanged = false;
    bool fPropertyChanged = false;
    bool fSettingElevation = false;
    gv::DataSource* fDataSource = nullptr;
    gv::DataSource* fElevationDataSource = nullptr;
    gv::DatasetLink fRecordLink;
};

class TQMVPropertiesDlg : public TQMVBaseDlg {
    Q_OBJECT

public:
    explicit TQMVPropertiesDlg(QObject* owner = nullptr);

    double Elevation = 0;
    bool ShowAgain = true;
    QString Caption;
    double ElevationStep = 1;
    int NumberDecimals_L = 2;
    std::int32_t TakeoffType = 4;
    // Not owned; forgotten when destroyed first.
    gv::DataSource* Datasource = nullptr;
    gv::DataSource* ElevationDatasource = nullptr;
    const TQMVImageList* StyleImageList = nullptr;
    QKeySequence DecreaseElevationShortcut{Qt::Key_F12};
    QKeySequence IncreaseElevationShortcut{Qt::Key_F11};
    std::function<void(QObject*)> OnIncludeChange;
    std::function<void(QObject*)> OnProposedChange;
    bool AllowTypeChange = true;
    // The project's units (header Units and Metric_Units), for the captions.
    std::int32_t Units = 3;
    std::int32_t MetricUnits = 1;

    void InitDialog() override;
    // True for OK, with ShowAgain and Elevation copied back.
    bool Execute() override;
};
