#pragma once

// The report forms every printed report descends from: the page header with
// three title captions and the page footer with the project's file name and
// the page number (TfrmBase_Rpt_Graphic); the tabular forms with a summary,
// unit texts and every export (TfrmBase_Rpt); the picture forms that fit
// their page to the printer (TfrmBase_Rpt_G2, TfrmXSecRpt_Base).

#include "platform/core/Dataset.h"
#include "platform/core/FontInfo.h"
#include "platform/report/PrinterPage.h"
#include "platform/report/Report.h"

#include <cstdint>
#include <functional>
#include <string>

namespace gv::report {
class Control;
class Band;
} // namespace gv::report

// Fixed notation with the given decimals ("." as separator).
std::string FixedText(double value, int decimals);

// One line of corners printing two consecutive points: fills the left side
// from the current point, steps on, and fills the right side from the next
// point, or empties it at the end. The report steps on again after the line.
void TwoPointsPerLine(gv::Dataset& points, const std::function<void(int side, bool empty)>& fill);

class TfrmBase_Rpt_Graphic {
public:
    TfrmBase_Rpt_Graphic();
    virtual ~TfrmBase_Rpt_Graphic() = default;
    TfrmBase_Rpt_Graphic(const TfrmBase_Rpt_Graphic&) = delete;
    TfrmBase_Rpt_Graphic& operator=(const TfrmBase_Rpt_Graphic&) = delete;

    gv::report::Report QuickRep1;
    gv::report::Band* PageHeaderBand1 = nullptr;
    gv::report::Control* lblCaption1 = nullptr;
    gv::report::Control* lblCaption2 = nullptr;
    gv::report::Control* lblCaption3 = nullptr;
    gv::report::Band* PageFooterBand1 = nullptr;
    gv::report::Control* lblFileName = nullptr;
    gv::report::Control* QRSysData1 = nullptr;

    gv::Dataset* Dataset() const { return QuickRep1.dataset(); }
    virtual void SetDataset(gv::Dataset* value);
    virtual void setFieldInfo(const std::string& caption, const std::string& text, std::int32_t field, bool visible);

    std::string FileName() const;
    void setFileName(const std::string& value);
    std::int32_t Units() const { return fUnits; }
    void setUnits(std::int32_t v) { fUnits = v; }
    std::int32_t NumDecArea() const { return fNumDecArea; }
    void setNumDecArea(std::int32_t v) { fNumDecArea = v; }
    std::int32_t NumDecLen() const { return fNumDecLen; }
    void setNumDecLen(std::int32_t v) { fNumDecLen = v; }
    std::int32_t NumDecVol() const { return fNumDecVol; }
    void setNumDecVol(std::int32_t v) { fNumDecVol = v; }

    // The form's own font (the main window's) and the report's font.
    void setFont(const gv::FontInfo& font);
    void setReportFont(const gv::FontInfo& font);

protected:
    // Before the report prints, each time it is prepared.
    virtual void BeforePrint();
    // Page width between the margins.
    double Width() const { return QuickRep1.contentWidth(); }

    std::int32_t fUnits = 3;
    std::string fWriteOnly = "Write Only Property";
    std::int32_t fNumDecArea = 2;
    std::int32_t fNumDecLen = 2;
    std::int32_t fNumDecVol = 2;
    double fFormFontSize = 10;
};

class TfrmBase_Rpt : public TfrmBase_Rpt_Graphic {
public:
    TfrmBase_Rpt();

    gv::report::Band* SummaryBand1 = nullptr;
    gv::report::Control* QRMemoFooter = nullptr;
    gv::report::Control* QRSysData2 = nullptr;

    std::string AreaUnits;
    std::string LengthUnits;
    std::string VolumeUnits;
    bool ExportHeader = true;

    void setFieldInfo(const std::string& caption, const std::string& text, std::int32_t field,
                      bool visible) override;
    void setCsvSeparator(QChar separator) { QuickRep1.csvSeparator = separator; }

protected:
    void BeforePrint() override;
    // Lines of the footer memo (its band grows with them).
    int MemoLines() const;
    // Height of the summary band above its memo.
    double fSummaryTop = 0;
};

class TfrmBase_Rpt_G2 : public TfrmBase_Rpt_Graphic {
public:
    TfrmBase_Rpt_G2();

    gv::report::Band* DetailBand1 = nullptr;
    gv::report::Control* QRImagePlot = nullptr;
    // Raised before the detail band prints.
    std::function<void(TfrmBase_Rpt_G2&)> OnGetImage;
    // One record: the detail band, the picture, prints once.
    gv::Dataset tblPage{"tblPage"};

    virtual void AlignImages() = 0;
    // Fits the page to the printer and the picture to the page.
    virtual void ApplyPrinterSettings(const gv::report::PrinterPage& printer);
};

class TfrmXSecRpt_Base : public TfrmBase_Rpt_Graphic {
public:
    TfrmXSecRpt_Base();

    gv::report::Band* DetailBand1 = nullptr;
    gv::report::Control* QRImagePlot = nullptr;
    gv::Dataset tblSlices{"tblSlices"};

    bool CADScaling() const { return FCADScaling; }
    virtual void setCADScaling(bool v) { FCADScaling = v; }
    double CalcPerGrid() const { return fCalcPerGrid; }
    virtual void setCalcPerGrid(double v) { fCalcPerGrid = v; }
    std::int32_t NumCols() const { return fNumCols; }
    virtual void setNumCols(std::int32_t v) { fNumCols = v; }
    std::int32_t NumRows() const { return fNumRows; }
    virtual void setNumRows(std::int32_t v) { fNumRows = v; }
    bool Portrait() const { return fPortrait; }

    // Three pictures to a landscape page, four to a portrait one.
    virtual void ApplyPrinterSettings(const gv::report::PrinterPage& printer);
    // One slice per grid row, then one per grid column, each run padded
    // with blank slices to whole pages.
    virtual void InitTable();

protected:
    void AppendSlice(std::int32_t slice, std::int32_t col, std::int32_t row, bool vertical, bool blank);

    bool FCADScaling = false;
    std::int32_t fNumCols = 0;
    std::int32_t fNumRows = 0;
    gv::report::Rect fDrawRect;
    bool fPortrait = true;
    double fCalcPerGrid = 5;
};
