#pragma once

// The subsoil cut and fill of every square with the spoil and borrow worked
// out from the printed totals (TfrmCF_Sub_Rpt), and the stake report of
// every grid node (TfrmSq_Rpt).

#include "SquareReports.h"

class TfrmCF_Sub_Rpt : public TfrmSquares_Rpt {
public:
    TfrmCF_Sub_Rpt();

    bool StakeBeforeStrip = false;
    // Swell factors, printed with the report's length decimals (at least
    // two, so that a factor never prints as a whole number).
    void setSiteSwellFactor(double v);
    void setImportSwellFactor(double v);
    // Borings calculated: the line under the totals says the one swell
    // factor is used for every soil type.
    void setUseBorings(bool v);
    double TotalSubCut() const { return fTotalSubCut; }
    double TotalSubFill() const { return fTotalSubFill; }

    gv::report::Band* ColumnHeaderBand1 = nullptr;
    gv::report::Band* DetailBand1 = nullptr;
    gv::report::Band* SubsoilBand = nullptr;
    gv::report::Band* SwellBand = nullptr;

protected:
    void BeforePrint() override;

private:
    void ShowSwellFactors();
    double fSiteSwell = 1;
    double fImportSwell = 1;
    // Running totals of the printed squares, from zero at every run.
    double fTotalSubCut = 0;
    double fTotalSubFill = 0;
    gv::report::Control* lblVolumeHeading = nullptr;
    gv::report::Control* lblDimension = nullptr;
    gv::report::Control* lblHeight = nullptr;
    gv::report::Control* lblWidth = nullptr;
    gv::report::Control* lblCornerNote = nullptr;
    gv::report::Control* lblSwellNote = nullptr;
    std::vector<gv::report::Control*> sums_;
};

class TfrmSq_Rpt : public TfrmSquares_Rpt {
public:
    TfrmSq_Rpt();

    bool StakeBeforeStrip = false;
    gv::report::Band* ColumnHeaderBand1 = nullptr;
    gv::report::Band* DetailBand1 = nullptr;

protected:
    void BeforePrint() override;

private:
    gv::report::Control* lblCoordinates = nullptr;
    gv::report::Control* lblElevations = nullptr;
    gv::report::Control* lblStakeNote = nullptr;
};
