#pragma once

// "Enter Scale Factor": a factor typed directly (TdlgGetFactorCAD) or
// worked out from a paper length and the real length it stands for
// (TdlgGetFactor: 1/8 in = 1 ft gives 96).

#include "dialogframework/dlg_Base.h"

#include <memory>
#include <optional>

class QLineEdit;

namespace Ui {
class dlgGetFactor;
}

class TdlgGetFactor : public TdlgBase {
    Q_OBJECT
public:
    explicit TdlgGetFactor(QWidget* parent = nullptr);
    ~TdlgGetFactor() override;

    // Real units per paper unit for a paper length of inches standing for
    // feet (centimetres and metres in metric); nullopt unless both are
    // numbers greater than 0.
    static std::optional<double> FactorOf(double inches, double feet, bool metric);

    // Metric shows "cm" and "m" and a factor of 100; else "in", "ft" and 12.
    void SetUnits(int units);
    int Units() const { return fUnits; }
    // The factor typed or worked out; 0 until it is a number greater than 0.
    double Factor() const;
    void SetFactor(double value);

    QLineEdit* Numerator() const;
    QLineEdit* Denominator() const;
    QLineEdit* Inches() const;
    QLineEdit* Feet() const;
    QLineEdit* FactorEdit() const;

    // OK only with a factor greater than 0; otherwise a message and the
    // dialog stays open.
    void done(int r) override;

protected:
    std::unique_ptr<Ui::dlgGetFactor> ui;

private:
    void FractionChanged();
    void LengthsChanged();
    bool Metric() const { return fUnits == 2; }

    int fUnits = 1;
    bool fUpdating = false;
};

// The factor alone, for engineering and metric drawings.
class TdlgGetFactorCAD : public TdlgGetFactor {
    Q_OBJECT
public:
    explicit TdlgGetFactorCAD(QWidget* parent = nullptr);
};
