#pragma once

// The reports that print one section per grid line, three to a landscape
// page and four to a portrait one: the existing and proposed ground
// (TfrmXSecRpt), the soil strata from the borings (TfrmSoilsRpt) and the
// soil types' legend printed after the strata (TfrmSoilsLegendRpt).
//
// The sections are drawn when a page is painted, each into a picture of
// its slice at a fixed resolution, so preparing a large grid stays quick.

#include "ReportForms.h"

#include "drawing/QMVBoringDrawEngine.h"

#include <cstdint>
#include <functional>

class QPainter;
class QRect;

class TfrmXSecRpt : public TfrmXSecRpt_Base {
public:
    TfrmXSecRpt();

    TQMVXSectionDrawEngine& Engine() { return fEngine; }

    bool AfterStrip() const { return fAfterStrip; }
    void setAfterStrip(bool v) { fAfterStrip = v; }
    bool BeforeRespread() const { return fBeforeRespread; }
    void setBeforeRespread(bool v) { fBeforeRespread = v; }
    void setBoundaryColor(TColor v) { fEngine.setBoundaryColor(v); }
    void setExistingColor(TColor v) { fEngine.setExistingColor(v); }
    void setProposedColor(TColor v) { fEngine.setProposedColor(v); }
    void setGridColor(TColor v) { fEngine.setGridColor(v); }
    void setCalcArray(TQMVBaseGridArray* v) { fEngine.setCalcArray(v); }
    void setRespreadArray(TQMVBoundsArray* v) { fEngine.setRespreadArray(v); }
    void setStripArray(TQMVBoundsArray* v) { fEngine.setStripArray(v); }
    void setGridSizeTic(double v) { fEngine.setGridSizeTic(v); }
    void setNumCols(std::int32_t v) override;
    void setNumRows(std::int32_t v) override;
    void setCalcPerGrid(double v) override;
    void setCADScaling(bool v) override;

    // The base table, then a blank slice at the end for the legend when
    // the last slice is not blank.
    void InitTable() override;

    // The two legend lines.
    QString ExistingLegend() const;
    QString ProposedLegend() const;

protected:
    void BeforePrint() override;

private:
    TQMVXSectionDrawEngine fEngine;
    bool fAfterStrip = false;
    bool fBeforeRespread = false;
    bool fLegendPrinted = false;
};

class TfrmSoilsRpt : public TfrmXSecRpt_Base {
public:
    TfrmSoilsRpt();

    TQMVBoringDrawEngine& Engine() { return fEngine; }

    void setBoringLog(TQMVBoringLog* v) { fEngine.setBoringLog(v); }
    void setBoringTable(gv::Dataset* v) { fEngine.setBoringTable(v); }
    void setBoundsArray(TQMVBoundsArray* v) { fEngine.setBoundsArray(v); }
    void setMaterialTable(gv::Dataset* v) { fEngine.setMaterialTable(v); }
    void setStrataArray(TQMVStrataArray* v) { fEngine.setStrataArray(v); }
    void setStrataTable(gv::Dataset* v) { fEngine.setStrataTable(v); }
    void setGridColor(TColor v) { fEngine.setGridColor(v); }
    void setCalcArray(TQMVBaseGridArray* v) { fEngine.setCalcArray(v); }
    void setRespreadArray(TQMVBoundsArray* v) { fEngine.setRespreadArray(v); }
    void setNumCols(std::int32_t v) override;
    void setNumRows(std::int32_t v) override;
    void setCalcPerGrid(double v) override;
    void setCADScaling(bool v) override;

    // The base table with its last slice marked.
    void InitTable() override;

private:
    TQMVBoringDrawEngine fEngine;
};

class TfrmSoilsLegendRpt : public TfrmBase_Rpt_Graphic {
public:
    TfrmSoilsLegendRpt();

    gv::report::Band* ColumnHeaderBand1 = nullptr;
    gv::report::Band* DetailBand1 = nullptr;
    gv::report::Control* QRImageSwatch = nullptr;
    gv::report::Control* lblLegend = nullptr;

    void setMaterialTable(gv::Dataset* v) { SetDataset(v); }
    // Fits the page to the printer; the bands keep their layout.
    void ApplyPrinterSettings(const gv::report::PrinterPage& printer);
};

// Draws a slice: a white picture of the image control at a fixed
// resolution in the report's font, handed to `draw` with the drawing
// rectangle in its pixels, then scaled into the printed rectangle.
std::function<void(QPainter&, const QRectF&)> SlicePicture(const gv::report::Rect& image,
                                                           const gv::report::Rect& drawRect,
                                                           const gv::report::TextStyle& font,
                                                           std::function<void(QPainter&, const QRect&, const QSize&)> draw);
