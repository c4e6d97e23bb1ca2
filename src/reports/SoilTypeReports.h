#pragma once

// The cut of every soil type with its swell factor and loose volume, and
// the project's cut totals (TfrmCutBySoilType_Rpt).

#include "ReportForms.h"

#include <string>
#include <vector>

class TfrmCutBySoilType_Rpt : public TfrmBase_Rpt {
public:
    TfrmCutBySoilType_Rpt();

    void setTopsoilStrip(const std::string& v) { SetTotal(0, false, v); }
    void setTopsoilStrip_Loose(const std::string& v) { SetTotal(0, true, v); }
    void setSubSoilCut(const std::string& v) { SetTotal(1, false, v); }
    void setSubSoilCut_Loose(const std::string& v) { SetTotal(1, true, v); }
    void setSubsoilAvailable(const std::string& v) { SetTotal(2, false, v); }
    void setSubsoilAvailable_Loose(const std::string& v) { SetTotal(2, true, v); }
    void setSubsoilSpoil(const std::string& v) { SetTotal(3, false, v); }
    void setSubsoilSpoil_Loose(const std::string& v) { SetTotal(3, true, v); }
    // The swell the topsoil strip's loose figure is taken at (the
    // Calculations page's site swell), named in its caption: the topsoil
    // soil type's own row is taken at the soil type's swell.
    void setTopsoilSiteSwell(double swell);

    gv::report::Band* ColumnHeaderBand1 = nullptr;
    gv::report::Band* DetailBand1 = nullptr;

protected:
    void BeforePrint() override;

private:
    void SetTotal(int line, bool loose, const std::string& text);
    std::string CutMask() const;

    gv::report::Control* lblVolumeUnits = nullptr;
    gv::report::Control* lblLooseUnits = nullptr;
    gv::report::Control* lblCut = nullptr;
    gv::report::Control* lblSwell = nullptr;
    gv::report::Control* lblLoose = nullptr;
    gv::report::Control* lblTotalCut = nullptr;
    gv::report::Control* lblTotalLoose = nullptr;
    std::vector<gv::report::Control*> totals_; // bank, loose per line
    gv::report::Control* lblTopsoilStrip = nullptr;
    double fLooseTotal = 0;
};
