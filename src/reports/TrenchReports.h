#pragma once

// Every trench with its type, quantities, dimensions and corner points
// (TfrmTrench_rpt).

#include "ReportForms.h"

#include <string>
#include <vector>

// The name of a trench type: "Vee Bottom Drain", "Flat Bottom Drain",
// "Pipe/Conduit Trench", or "Unknown".
std::string TrenchTypeName(std::int32_t type);

class TfrmTrench_rpt : public TfrmBase_Rpt {
public:
    TfrmTrench_rpt();

    gv::Dataset* Detail1Dataset() const { return SubDetailBand1->dataset; }
    void setDetail1Dataset(gv::Dataset* ds) { SubDetailBand1->dataset = ds; }
    std::int32_t NumDecElev = 2;

    gv::report::Band* DetailBand1 = nullptr;
    gv::report::Band* CornersHeader = nullptr;
    gv::report::Band* SubDetailBand1 = nullptr;

protected:
    void BeforePrint() override;

private:
    void BeforeTrench();
    void BeforeCorners();

    struct Unit {
        gv::report::Control* label;
        enum Kind { Length, Volume, Small, Run } kind;
    };
    std::vector<Unit> units_;
    std::vector<gv::report::Control*> pipeOnly_;
    std::vector<gv::report::Control*> widthOnly_;
    std::vector<gv::report::Control*> cornerUnits_;
    std::vector<gv::report::Control*> dimensions_; // data texts masked by their own field
    gv::report::Control* lblType = nullptr;
    gv::report::Control* imgStyle = nullptr;
    gv::report::Control* corner_[2][3] = {};
};
