#pragma once

// Every trench's cross-section definition with its sketch
// (TfrmTrench_Def_Rpt).

#include "ReportForms.h"

#include "drawing/QMVTrenchDefPanel.h"

#include <QImage>

#include <string>
#include <vector>

class TfrmTrench_Def_Rpt : public TfrmBase_Rpt_Graphic {
public:
    TfrmTrench_Def_Rpt();

    // "(in)", "(m)" or "(mm)"; "(ft)" or "(m)".
    std::string RiseUnits;
    std::string RunUnits;

    gv::report::Band* DetailBand1 = nullptr;
    gv::report::Control* QRImage1 = nullptr;
    gv::report::Control* lblNoSketch = nullptr;

    // The sketch engine's code for the rise unit (0 mm over m, 1 m over m,
    // 2 in over ft).
    int RiseUnitCode() const;

protected:
    void BeforePrint() override;

private:
    void BeforeTrench();

    TQMVTrenchDrawEngine TrenchDrawEng;
    std::vector<gv::report::Control*> riseUnits_;
    gv::report::Control* lblRunUnits = nullptr;
    std::vector<gv::report::Control*> widthLine_;
    std::vector<gv::report::Control*> pipeLines_;
};
