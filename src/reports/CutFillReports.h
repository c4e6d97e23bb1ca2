#pragma once

// The earthwork quantity reports: cut and fill square by square with the
// project summary (TfrmCF_SQ_Rpt), and the project summary alone with the
// total cut and fill (TfrmCF_Sum_Rpt). The command computes every summary
// value and hands it over as text; a text that is a number is also
// exported as that number.

#include "SquareReports.h"

#include <string>

// The summary box both reports share: project, topsoil, subsoil, site
// balance and note bands under the summary.
class TfrmCF_Rpt_Common : public TfrmSquares_Rpt {
public:
    explicit TfrmCF_Rpt_Common(bool totalsLine);


    void setTopsoilWasteFactor(const std::string& v);
    void setTopsoilSiteSwell(const std::string& v);
    void setTopsoilImportSwell(const std::string& v);
    void setTopsoilStrip(const std::string& v);
    void setTopsoilWaste(const std::string& v);
    void setTopsoilBank(const std::string& v);
    void setTopsoilBankLoose(const std::string& v);
    void setTopsoilExcess(const std::string& v);
    void setTopsoilExcessLoose(const std::string& v);
    void setTopsoilRespread(const std::string& v);
    void setTopsoilRequired(const std::string& v);
    void setTopsoilRequiredLoose(const std::string& v);

    void setSiteSwellFactor(const std::string& v);
    void setImportSwellFactor(const std::string& v);
    void setSubCut(const std::string& v);
    void setSubCutLoose(const std::string& v);
    void setSubFill(const std::string& v);
    void setSubFillLoose(const std::string& v);
    void setSubsoilCutForFill(const std::string& v);
    void setSubsoilCutForFillLoose(const std::string& v);
    void setSubsoilSpoil(const std::string& v);
    void setSubsoilSpoilLoose(const std::string& v);
    void setSubsoilBorrow(const std::string& v);
    void setSubsoilBorrowLoose(const std::string& v);

    void setSiteBalanceAdjustment(const std::string& v);
    void setSiteBalance(const std::string& v);

    bool UseBorings() const { return fUseBorings; }
    void setUseBorings(bool v);
    void DisableTopsoil();

    // The bands of the summary box, for the report's layout and its tests.
    gv::report::Band* TopsoilBand = nullptr;
    gv::report::Band* SubsoilBand = nullptr;
    gv::report::Band* SiteBalanceBand = nullptr;
    gv::report::Band* NoteBand = nullptr;
    gv::report::Band* SwellBand = nullptr;
    // The line under the subsoil figures that names the swell of their loose volumes.
    static QString SwellNote(bool borings);

protected:
    void BeforePrint() override;

    bool fUseBorings = false;
    gv::report::Control* lblSiteSwell = nullptr;
    gv::report::Control* lblBalanceWording = nullptr;
    gv::report::Control* lblBalance = nullptr;
    gv::report::Control* lblSummary = nullptr;
    gv::report::Control* lblBalanceUnits = nullptr;
    gv::report::Control* lblSwellNote = nullptr;
};

class TfrmCF_SQ_Rpt : public TfrmCF_Rpt_Common {
public:
    TfrmCF_SQ_Rpt();

    // Stake heights are reported before the topsoil strip.
    bool StakeBeforeStrip = false;

    gv::report::Band* ColumnHeaderBand1 = nullptr;
    gv::report::Band* DetailBand1 = nullptr;
    gv::report::Control* lblCornerNote = nullptr;

protected:
    void BeforePrint() override;

private:
    std::vector<gv::report::Control*> columnUnits_;
    gv::report::Control* lblDimension = nullptr;
    gv::report::Control* lblHeight = nullptr;
    gv::report::Control* lblWidth = nullptr;
    std::vector<std::pair<gv::report::Control*, std::string>> totals_;
};

class TfrmCF_Sum_Rpt : public TfrmCF_Rpt_Common {
public:
    TfrmCF_Sum_Rpt();

    void setTotalCut(const std::string& v);
    void setTotalFill(const std::string& v);
};
