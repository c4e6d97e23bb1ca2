#pragma once

// The scale dialog as the program runs it: a change of units on the
// component brings that units' default scale and factor, and the second
// phase names the scale from the factor when the form opens.

#include "dialogs/qmvscale_base.h"

class TdlgScale_v2 : public TdlgScale_base {
    Q_OBJECT
public:
    explicit TdlgScale_v2(QWidget* parent = nullptr);
    bool fPhase_2 = false;

protected:
    void Prepare() override;
};

class TQMVScaleDlg_v2 : public TQMVScaleDlg_base {
    Q_OBJECT
public:
    explicit TQMVScaleDlg_v2(QObject* owner = nullptr);

    // Units, with their default scale and factor.
    void SetUnits(int v) override;
    // The dialog in its second phase.
    int Execute_2() { return Run(true); }

protected:
    TdlgScale_base* NewForm(bool phase2) override;
};
