#pragma once

// "Scale": the drawing's units and scale, chosen from the units' scale
// list, typed as a factor ("Manual") or measured on the tablet
// ("Autoscale"). The factor is real units per paper unit.

#include "dialogframework/dlg_Base.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace Ui {
class dlgScale;
}

class TdlgScale_base;

// (Sender, new scale, new factor, new units)
using TDigScaleChangeEvent = std::function<void(QObject*, const QString&, double, int)>;
using TDigUnitChangeEvent = std::function<void(QObject*, int)>;
// Measures the scale on the tablet and sets it on the form; returns a modal
// result: anything but OK ends the scale dialog with that result.
using TDigitizeScaleEvent = std::function<int(TdlgScale_base&)>;

struct TScaleChoice {
    QString Scale;
    double Factor = 0;
};

class TdlgScale_base : public TdlgBase {
    Q_OBJECT
public:
    explicit TdlgScale_base(QWidget* parent = nullptr);
    ~TdlgScale_base() override;

    // 1 architectural, 2 metric, 3 engineering; anything else reads as 1.
    static int ValidUnits(int units);
    // What a change of units starts with: 1/8" and 96, 1:1000 and 1000,
    // 1:100 and 1200.
    static TScaleChoice UnitsDefault(int units);
    // The scale an empty name stands for, and the factor 0 stands for.
    static QString DefaultScaleName(int units);
    static double DefaultFactor(int units);
    // The names of the units' scale table
    // from the last row to the first, then "Nonstandard" when asked.
    static QStringList ScaleNames(int units, bool nonstandard);

    int Units() const { return fUnits; }
    // Units, with the list refilled and the units controls set to match.
    void SetUnits(int units);
    QString Scale() const { return fScale; }
    // An empty name takes the units' default scale.
    void SetScale(const QString& name);
    double Factor() const { return fFactor; }
    // 0 or less takes the units' default factor; the list follows the factor.
    void SetFactor(double factor);
    double ScaleSkew() const { return fScaleSkew; }
    void SetScaleSkew(double v) { fScaleSkew = v; }
    bool DualScales() const { return fDualScales; }
    void SetDualScales(bool v);
    bool XScale() const { return fXScale; }
    void SetXScale(bool v);
    void SetShowHelpButton(bool v);

    TDigUnitChangeEvent OnChangeUnits;
    TDigitizeScaleEvent OnDigitizeScale;
    // Runs the manual factor dialog; replaceable so that a test can answer it.
    std::function<std::optional<double>(TdlgScale_base&)> OnManualFactor;

    // A user's choices.
    void UnitsClicked();
    void cmbScaleSelect(int index);
    void ManualClick();
    void DigitizeClick();

    QComboBox* ScaleList() const;
    QLabel* FactorLabel() const;
    QRadioButton* UnitsButton(int units) const; // Architectural, Metric or Engineering
    QPushButton* ManualButton() const;
    QPushButton* DigitizeButton() const;

protected:
    void showEvent(QShowEvent* event) override;
    // The form is shown: the list filled, the index kept, the factor shown.
    virtual void Prepare();
    void FillList(bool nonstandard);
    void ShowFactor(char format);
    // Selects a standard name in the list; else the last item.
    void SelectName(const QString& name);
    void UpdateCaption();

    std::unique_ptr<Ui::dlgScale> ui;
    int fUnits = 1;
    QString fScale;
    double fFactor = 0;
    double fScaleSkew = 0;
    bool fDualScales = false;
    bool fXScale = false;
    int fOldIndex = -1;
    bool fInhibitChanges = false;
};

// The dialog component: the caller sets the units, scale and factor, runs
// it, and on OK reads them back (OnChangeScale is raised then too).
class TQMVScaleDlg_base : public TQMVBaseDlg {
    Q_OBJECT
public:
    explicit TQMVScaleDlg_base(QObject* owner = nullptr);

    int GetUnits() const;
    virtual void SetUnits(int v);
    QString GetScale() const;
    void SetScale(const QString& v) { fScale = v; }
    double GetFactor() const;
    void SetFactor(double v) { fFactor = v; }
    double ScaleSkew = 0;
    bool DualScales = false;
    bool XScale = false;
    bool OnScreen = false;
    bool ShowHelpButton = true;

    TDigScaleChangeEvent OnChangeScale;
    TDigUnitChangeEvent OnChangeUnits;
    TDigitizeScaleEvent OnDigitizeScale;
    std::function<std::optional<double>(TdlgScale_base&)> OnManualFactor;

    void InitDialog() override;
    int Execute_Int() override;
    bool Execute() override { return Execute_Int() == mrOk; }

protected:
    // Creates the form, runs it, frees it; phase2 looks the scale name up
    // from the factor when shown.
    int Run(bool phase2);
    virtual TdlgScale_base* NewForm(bool phase2);

    int fUnits = 1;
    QString fScale;
    double fFactor = 0;
};
