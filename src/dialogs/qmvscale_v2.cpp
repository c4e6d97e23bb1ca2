/*
 * Adds a second-phase mode that names the scale from its factor on showing, and a component whose
 * units bring their own scale and factor.
 */
#include "dialogs/qmvscale_v2.h"

#include "geometry/QMV_Base_Const.h"

TdlgScale_v2::TdlgScale_v2(QWidget* parent) : TdlgScale_base(parent)
{
    setObjectName(QStringLiteral("dlgScale_v2"));
}

void TdlgScale_v2::Prepare()
{
    if (fPhase_2) {
        std::int32_t row = -1;
        const QString name = QString::fromStdString(GetScaleName(fUnits, fFactor, row));
        fInhibitChanges = true;
        SetScale(name);
        fInhibitChanges = false;
    }
    TdlgScale_base::Prepare();
}

TQMVScaleDlg_v2::TQMVScaleDlg_v2(QObject* owner) : TQMVScaleDlg_base(owner) {}

// Overwrites any scale and factor set earlier, so callers must set the units first.
void TQMVScaleDlg_v2::SetUnits(int v)
{
    TQMVScaleDlg_base::SetUnits(v);
    const TScaleChoice d = TdlgScale_base::UnitsDefault(fUnits);
    fScale = d.Scale;
    fFactor = d.Factor;
}

TdlgScale_base* TQMVScaleDlg_v2::NewForm(bool phase2)
{
    auto* form = new TdlgScale_v2(dialogParent());
    form->fPhase_2 = phase2;
    return form;
}
