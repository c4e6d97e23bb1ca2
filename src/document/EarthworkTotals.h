#pragma once

// The earthwork balance an estimator quotes, from the grid totals of a
// calculation and the five soil factors: topsoil stripped, wasted,
// respread, exported or imported; subsoil cut, used as fill, spoiled,
// borrowed; each as bank and as loose volume; and the uniform change of the
// proposed elevations that would balance the site. Also the slope-match
// inputs (rise, run, pitch) of the calculation page.
//
//   TEarthworkTotals totals;
//   totals.Calculate(doc);            // factors from the host, totals from the document
//   for (auto& row : totals.Rows(site)) ...
//
// Volumes are in the project's volume unit (cubic yards, cubic metres).

#include <cstdint>
#include <string>
#include <vector>

class TdmDirt_Base;
namespace gv {
class IUserInterface;
class IDocumentHost;
} // namespace gv

// The document's totals, in the order its totals query gives them.
struct TGridTotals {
    double TotalCut = 0.0;
    double TotalFill = 0.0;
    double TopsoilCut = 0.0;
    double TopsoilFill = 0.0;
    double SubsoilCut = 0.0;
    double SubsoilFill = 0.0;
    double SubsoilCutLoose = 0.0;
    double AvailableFill = 0.0;
    double AvailableFillLoose = 0.0;
    bool BoringsCalculated = false;
};

// What the totals list shows besides the volumes.
struct TTotalsSite {
    std::int32_t Units = 3;       // 2 metric
    std::int32_t Metric_Units = 1; // metric: 0 millimetres
    std::int32_t CalcRes = 0;
    double Res = 0.0;              // node spacing in project units
    double ProjectArea = 0.0;      // square project units
    bool UsesBoringLogs = false;   // no site balance then
    bool UseExponents = false;
    std::int32_t DecimalsL = 2;
    std::int32_t DecimalsA = 2;
    std::int32_t DecimalsV = 2;
};

// One line of the totals list: a label, the bank and the loose column.
struct TTotalsRow {
    std::string Label;
    std::string Bank;
    std::string Loose;
    friend bool operator==(const TTotalsRow&, const TTotalsRow&) = default;
};

class TEarthworkTotals {
public:
    // ---- soil factors ----
    double TopsoilWasteFactor = 0.0; // a fraction (the text is a percentage)
    double TopsoilSiteSwell = 0.0;
    double TopsoilImportSwell = 0.0;
    double SubsoilSiteSwell = 0.0;
    double SubsoilImportSwell = 0.0;

    // A factor text as a number (full stop as separator, blanks before it
    // allowed) times multiplier. A blank or non-numeric text is named to the
    // user under "Invalid Factor" and counts as 0.
    static double ParseFactor(gv::IUserInterface& ui, const std::string& text, const std::string& name,
                              double multiplier);
    // The number a factor text stands for; false (value untouched) when it is
    // blank or not a number.
    static bool ReadFactor(const std::string& text, double& value);
    // Tells the user that the factor so named is blank or non-numeric.
    static void RefuseFactor(gv::IUserInterface& ui, const std::string& name);
    // The five factors in the order of the window's edits and the project file.
    static constexpr std::int32_t FactorCount = 5;
    static const char* FactorName(std::int32_t which);
    // The five factors from the main window's texts.
    void ParseFactors(const gv::IDocumentHost& host, gv::IUserInterface& ui);

    // ---- results ----
    double TopsoilCut = 0.0;  // stripped, bank
    double TopsoilFill = 0.0; // respread, bank
    double TopsoilWaste = 0.0;
    double TopsoilBank = 0.0; // stripped less waste
    double TopsoilExcess = 0.0;
    double TopsoilRequired = 0.0;
    double TopsoilFillLoose = 0.0;
    double SubsoilCut = 0.0;
    double SubsoilFill = 0.0;
    double SubsoilCutLoose = 0.0;
    double AvailableFill = 0.0;
    double AvailableFillLoose = 0.0;
    double SubSoilSpoil = 0.0;
    double SubSoilSpoilLoose = 0.0;
    double SubSoilBorrow = 0.0;
    double SubSoilBorrowLoose = 0.0;
    double SubSoilFillLoose = 0.0;
    double TotalCut = 0.0;
    double TotalFill = 0.0;
    double NetCut = 0.0;
    double NetFill = 0.0;
    double TotalSpoil = 0.0;
    double TotalBorrow = 0.0;
    // The change of every proposed elevation that balances the site, in
    // feet or metres (also in millimetre projects); > 0 raises.
    double Balance = 0.0;

    // The results from grid totals and the parsed factors.
    void Compute(const TGridTotals& grid);
    // The balance when the site shows one (an area and no boring logs);
    // otherwise Balance keeps its value. True when it was computed.
    bool ComputeBalance(const TTotalsSite& site);
    // Why the site shows no balance; empty when it shows one.
    static std::string NoBalanceReason(const TTotalsSite& site);
    // Whether Balance is offered: the site shows a balance, and it moves the
    // grade (a change that rounds to nothing at the length decimals asks for
    // none). The window and the tool go by it alike.
    bool BalanceMoves(const TTotalsSite& site) const;

    // Factors from the document's host, its totals, the results and the balance.
    void Calculate(TdmDirt_Base& doc);
    // What the list shows besides the volumes, from the document.
    static TTotalsSite SiteOf(TdmDirt_Base& doc, bool useExponents);

    // ---- the totals list ----
    // The captions of the bank and the loose column.
    static std::string BankCaption(const TTotalsSite& site);
    static std::string LooseCaption(const TTotalsSite& site);
    // A value with fixed decimals, every digit kept.
    static std::string FormatValue(double value, std::int32_t decimals);
    // Every row of the list, in order.
    std::vector<TTotalsRow> Rows(const TTotalsSite& site) const;
};

// The slope-match inputs: rise and run as typed, the pitch in percent.
struct TSlopeMatch {
    std::string Rise;
    std::string Run;
    std::string Pitch;

    // From rise and run, when the run is above 0: the pitch (2 decimals),
    // the header's Match_Rise, Match_Run, Match_Pitch and BoundaryPitch
    // (100 / pitch, -1 for a level pitch). Units as the header says.
    // False, changing nothing, without a positive run.
    bool UpdateSlopePitch(TdmDirt_Base& doc);
    // From a typed pitch: a rise and run that give it (whole inches per foot,
    // or hundredths, in English projects), then UpdateSlopePitch.
    bool PitchChanged(TdmDirt_Base& doc);
};
