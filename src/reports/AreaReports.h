#pragma once

// The area reports: each area with its layers (TfrmArea_rpt_sum), the same
// with type, offset figures and corners (TfrmArea_rpt), areas grouped by
// colour or group with group totals (TfrmArea_rpt_grp), and the layer
// volumes grouped by material (TfrmMaterial_rpt).

#include "ReportForms.h"

#include <string>
#include <vector>

// The common part of the layer reports: the area's heading lines, its style
// swatch and the layers with their total.
class TfrmArea_Layers_Base : public TfrmBase_Rpt {
public:
    explicit TfrmArea_Layers_Base(bool full);

    gv::Dataset* Detail1Dataset() const { return SubDetailBand1->dataset; }
    void setDetail1Dataset(gv::Dataset* ds) { SubDetailBand1->dataset = ds; }
    std::int32_t NumDecElev = 2;

    gv::report::Band* DetailBand1 = nullptr;
    gv::report::Band* LayersHeader = nullptr;
    gv::report::Band* SubDetailBand1 = nullptr;

protected:
    void BeforePrint() override;
    // The swatch of the current area.
    void DrawSwatch();
    std::string FormatOf(gv::Dataset* ds, const char* field) const;

    struct Masked {
        gv::report::Control* control;
        bool layers; // a layer field, else an area field
        const char* field;
    };
    std::vector<Masked> masked_;
    // Unit labels: 'a' area, 'l' length; headings 'L' thickness, 'V'
    // volume, 'E' elevation with the unit in brackets.
    std::vector<std::pair<gv::report::Control*, char>> units_;
    gv::report::Control* imgSwatch = nullptr;
    gv::report::Control* chkOffset = nullptr;
    gv::report::Control* lblOffsetCaption = nullptr;
    gv::report::Control* lblLayerNote = nullptr;
};

class TfrmArea_rpt_sum : public TfrmArea_Layers_Base {
public:
    TfrmArea_rpt_sum();
};

class TfrmArea_rpt : public TfrmArea_Layers_Base {
public:
    TfrmArea_rpt();

    gv::Dataset* Detail2Dataset() const { return SubDetailBand2->dataset; }
    void setDetail2Dataset(gv::Dataset* ds) { SubDetailBand2->dataset = ds; }
    gv::Dataset* Detail3Dataset() const { return SubDetailBand3->dataset; }
    void setDetail3Dataset(gv::Dataset* ds) { SubDetailBand3->dataset = ds; }

    gv::report::Band* CornersHeader = nullptr;
    gv::report::Band* SubDetailBand2 = nullptr;
    gv::report::Band* SubDetailBand3 = nullptr;

private:
    void BeforeArea();
    void BeforeCorners(gv::Dataset* xy);
    std::vector<gv::report::Control*> offsetLine_;
    gv::report::Control* lblNotesCaption = nullptr;
    gv::report::Control* lblNotes = nullptr;
    gv::report::Control* corner_[2][2] = {};
};

class TfrmArea_rpt_grp : public TfrmBase_Rpt {
public:
    TfrmArea_rpt_grp();

    bool GroupByColor() const { return fByColor; }
    void setGroupByColor(bool v);
    std::int32_t NumDecElev = 2;

    gv::report::Band* GroupHeaderBand1 = nullptr;
    gv::report::Band* DetailBand1 = nullptr;
    gv::report::Band* GroupFooterBand1 = nullptr;

protected:
    void BeforePrint() override;

private:
    bool fByColor = true;
    gv::report::Control* lblHeading = nullptr;
    gv::report::Control* lblGroup = nullptr;
    gv::report::Control* lblAreaHeading = nullptr;
    gv::report::Control* lblPerimeterHeading = nullptr;
    std::vector<std::pair<gv::report::Control*, const char*>> masked_;
};

class TfrmMaterial_rpt : public TfrmBase_Rpt {
public:
    TfrmMaterial_rpt();

    gv::Dataset* DataSetArea = nullptr;

    gv::report::Band* DetailBand1 = nullptr;

protected:
    void BeforePrint() override;

private:
    gv::report::Control* lblVolumeHeading = nullptr;
    gv::report::Control* lblAreaName = nullptr;
    std::vector<gv::report::Control*> volumes_;
};
