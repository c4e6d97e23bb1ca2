// The earthwork balance from grid totals and soil factors, the totals list,
// and the slope-match inputs.

#include "ProjectFixture.h"

#include "document/EarthworkTotals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace gvtest;

namespace {

// Checks how grid volumes and soil factors become an earthwork balance, how that balance is
// listed, and how a slope's rise, run and pitch are kept in step. WithFactors sets the five
// factors first, because Compute works them into the waste and the loose figures. Compute fills
// the totals from volumes given as cut and fill pairs (overall, topsoil, subsoil), ComputeBalance
// turns the leftover into a height over the site's area, and Rows lists the results, so the calls
// go in that order. The slope tests need a project document, since their result is written to its
// header.
TEarthworkTotals WithFactors(double waste, double topSwell, double topImport, double subSwell, double subImport)
{
    TEarthworkTotals t;
    t.TopsoilWasteFactor = waste;
    t.TopsoilSiteSwell = topSwell;
    t.TopsoilImportSwell = topImport;
    t.SubsoilSiteSwell = subSwell;
    t.SubsoilImportSwell = subImport;
    return t;
}

// The strip less its waste is set against the respread: a surplus goes to TopsoilExcess, a
// shortage to TopsoilRequired, and the other of the two is 0.
TEST(EarthworkTotals, TopsoilIsStrippedWastedAndRespread)
{
    // Stripped 1000 with 20 % waste: 800 usable.
    TEarthworkTotals excess = WithFactors(0.2, 1.25, 1.4, 1, 1);
    excess.Compute({1000, 700, 1000, 700, 0, 0});
    EXPECT_DOUBLE_EQ(excess.TopsoilWaste, 200);
    EXPECT_DOUBLE_EQ(excess.TopsoilBank, 800);
    EXPECT_DOUBLE_EQ(excess.TopsoilExcess, 100);
    EXPECT_DOUBLE_EQ(excess.TopsoilRequired, 0);
    EXPECT_DOUBLE_EQ(excess.TopsoilFillLoose, 700 * 1.25);

    TEarthworkTotals short_ = WithFactors(0.2, 1.25, 1.4, 1, 1);
    short_.Compute({1000, 900, 1000, 900, 0, 0});
    EXPECT_DOUBLE_EQ(short_.TopsoilRequired, 100);
    EXPECT_DOUBLE_EQ(short_.TopsoilExcess, 0);
    // The 800 usable swell by the site factor and the missing 100 by the import factor: 1000 + 140
    // = 1140 loose.
    EXPECT_DOUBLE_EQ(short_.TopsoilFillLoose, 800 * 1.25 + 100 * 1.4);
}

// Cut is used for fill first, so the smaller of the two stays on site and the difference leaves as
// spoil or comes in as borrow. Loose figures are the bank figures with a swell factor applied.
TEST(EarthworkTotals, SubsoilCutFillsAndTheRestIsSpoiledOrBorrowed)
{
    // Usable cut 500 (loose 600), fill 300.
    TEarthworkTotals spoil = WithFactors(0, 1, 1, 1.2, 1.1);
    spoil.Compute({500, 300, 0, 0, 500, 300});
    EXPECT_DOUBLE_EQ(spoil.AvailableFill, 300);
    EXPECT_DOUBLE_EQ(spoil.AvailableFillLoose, 360);
    EXPECT_DOUBLE_EQ(spoil.SubSoilSpoil, 200);
    EXPECT_DOUBLE_EQ(spoil.SubSoilSpoilLoose, 240);
    EXPECT_DOUBLE_EQ(spoil.SubSoilFillLoose, 360);
    EXPECT_DOUBLE_EQ(spoil.TotalSpoil, 200);
    EXPECT_DOUBLE_EQ(spoil.TotalBorrow, 0);

    // Usable cut 300 (loose 330), fill 500.
    TEarthworkTotals borrow = WithFactors(0, 1, 1, 1.1, 1.3);
    borrow.Compute({300, 500, 0, 0, 300, 500});
    EXPECT_DOUBLE_EQ(borrow.SubSoilBorrow, 200);
    EXPECT_DOUBLE_EQ(borrow.SubSoilBorrowLoose, 200 * 1.3);
    // Two swells meet here: 200 borrowed at 1.3 make 260 and 300 from the site at 1.1 make 330,
    // together 590.
    EXPECT_DOUBLE_EQ(borrow.SubSoilFillLoose, 200 * 1.3 + 330);
    EXPECT_DOUBLE_EQ(borrow.TotalBorrow, 200);

    // With borings the strata give the loose and usable figures.
    TEarthworkTotals strata = WithFactors(0, 1, 1, 9, 1);
    // The last four values are the loose cut, the usable bank volume, its loose volume and the
    // flag that puts them to use. The site swell of 9 must then have no effect: 400 * 9 would give
    // 3600 where 520 is expected.
    strata.Compute({400, 100, 0, 0, 400, 100, 520, 350, 455, true});
    EXPECT_DOUBLE_EQ(strata.SubsoilCutLoose, 520);
    EXPECT_DOUBLE_EQ(strata.AvailableFill, 100);
    EXPECT_DOUBLE_EQ(strata.AvailableFillLoose, 100.0 / 350 * 455);
    // Spoil is measured against the whole cut, 400 - 100, and not against the usable 350.
    EXPECT_DOUBLE_EQ(strata.SubSoilSpoil, 300);

    // Nothing cut and nothing usable: no division by zero.
    TEarthworkTotals none = WithFactors(0, 1, 1, 1, 1);
    none.Compute({0, 0, 0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(none.AvailableFillLoose, 0);
    EXPECT_DOUBLE_EQ(none.SubSoilFillLoose, 0);
}

TEST(EarthworkTotals, TheBalanceSpreadsTheExcessOverTheProjectArea)
{
    TTotalsSite english;
    english.ProjectArea = 40000; // square feet
    TEarthworkTotals fill = WithFactors(0, 1, 1, 1, 1);
    // 2000 / 27 * 40 cubic yards are 80,000 cubic feet, which stand 2 ft high over 40,000 square
    // feet.
    fill.Compute({0, 2000.0 / 27 * 40, 0, 0, 0, 2000.0 / 27 * 40});
    ASSERT_TRUE(fill.ComputeBalance(english));
    EXPECT_NEAR(fill.Balance, -2.0, 1e-12); // 2 ft of fill over 40,000 ft²: lower by 2 ft

    TTotalsSite metric;
    metric.Units = 2;
    metric.ProjectArea = 5000;
    TEarthworkTotals cut = WithFactors(0, 1, 1, 1, 1);
    // Metric volumes need no factor of 27: 1500 / 5000 is 0.3, positive because soil is left over.
    cut.Compute({1500, 0, 0, 0, 1500, 0});
    ASSERT_TRUE(cut.ComputeBalance(metric));
    EXPECT_DOUBLE_EQ(cut.Balance, 0.3);

    // No area, or boring logs: the balance keeps its value.
    TTotalsSite borings = metric;
    // The area of 5000 is still set, so the boring logs alone make the call answer false.
    borings.UsesBoringLogs = true;
    EXPECT_FALSE(cut.ComputeBalance(borings));
    TTotalsSite empty;
    EXPECT_FALSE(cut.ComputeBalance(empty));
    EXPECT_DOUBLE_EQ(cut.Balance, 0.3);
}

// The parsed number is multiplied by the last argument, so a percentage is passed with 0.01 and a
// plain factor with 1.
TEST(EarthworkTotals, ABlankOrNonNumericFactorIsNamedAndCountsZero)
{
    gv::FakeUserInterface ui;
    EXPECT_DOUBLE_EQ(TEarthworkTotals::ParseFactor(ui, "  20", "Topsoil Waste", 0.01), 0.2);
    EXPECT_DOUBLE_EQ(TEarthworkTotals::ParseFactor(ui, "1.25", "Subsoil Site Swell", 1), 1.25);
    EXPECT_TRUE(ui.boxes.empty());
    // Leading blanks are accepted above, but anything after the number is not: a comma, a letter
    // or a trailing blank makes the whole text invalid, even though it starts with digits.
    for (const char* bad : {"", "1,25", "1.2x", "1.2 ", "abc"}) {
        SCOPED_TRACE(bad);
        ui.boxes.clear();
        EXPECT_EQ(TEarthworkTotals::ParseFactor(ui, bad, "Subsoil Import Swell", 1), 0.0);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].title, "Invalid Factor");
        EXPECT_EQ(ui.boxes[0].text, "Factor Subsoil Import Swell is blank or non-numeric.");
    }
}

// Both soils end with a surplus here, so the list has export rows and none for soil brought in.
TEST(EarthworkTotals, TheListShowsItsRowsInOrder)
{
    TEarthworkTotals t = WithFactors(0.2, 1.25, 1.4, 1.2, 1.1);
    t.Compute({1500, 900, 1000, 700, 500, 200});
    TTotalsSite site;
    site.CalcRes = 2;
    site.Res = 1;
    // One acre in square feet, which makes the acre row read 1.00.
    site.ProjectArea = 43560;
    t.ComputeBalance(site);
    const std::vector<TTotalsRow> rows = t.Rows(site);
    std::vector<std::string> labels;
    for (const TTotalsRow& r : rows)
        if (!r.Label.empty())
            labels.push_back(r.Label);
    const std::vector<std::string> expected{"High Calculation Resolution (ft): ",
                                            "Project Area (SF): ",
                                            "             (A): ",
                                            "Summary by Topsoil/Subsoil",
                                            "Topsoil",
                                            "  Strip:",
                                            "    Waste:",
                                            "  After Waste:",
                                            "  Respread:",
                                            "  Excess(Export):",
                                            "Subsoil",
                                            "  Cut:",
                                            "    For Fill:",
                                            "    Spoil(Export):",
                                            "  Fill:",
                                            "    From Cut:",
                                            "Summary by Cut/Fill",
                                            "Cut",
                                            "  Topsoil Strip:",
                                            "  Subsoil Cut:",
                                            "  Total Cut:",
                                            "Fill",
                                            "  Topsoil Respread:",
                                            "  Subsoil From Cut:",
                                            "  Total Fill:",
                                            "Site balance: (ft)",
                                            "   Raise proposed elevations by "};
    EXPECT_EQ(labels, expected);
    const auto acres = std::find_if(rows.begin(), rows.end(), [](const TTotalsRow& r) { return r.Label == "             (A): "; });
    EXPECT_EQ(acres->Bank, "1.00");
    const auto strip = std::find_if(rows.begin(), rows.end(), [](const TTotalsRow& r) { return r.Label == "  Strip:"; });
    EXPECT_EQ(strip->Bank, "1000.00");
    // The strip is swollen before its waste comes off: 1000 * 1.25.
    EXPECT_EQ(strip->Loose, "1250.00");
    // 300 CY of spoil over an acre: 0.19 ft.
    EXPECT_EQ(rows.back().Bank, "0.19");

    // A total keeps every digit, however wide.
    EXPECT_EQ(TEarthworkTotals::FormatValue(123456789012.5, 2), "123456789012.50");
    EXPECT_EQ(TEarthworkTotals::BankCaption(site), "    CY");
    site.Units = 2;
    EXPECT_EQ(TEarthworkTotals::LooseCaption(site), "    Lm\u00B3");
}

TEST(EarthworkTotals, AMillimetreProjectShowsItsLengthsInMillimetres)
{
    TEarthworkTotals t = WithFactors(0, 1, 1, 1, 1);
    t.Compute({0, 100, 0, 0, 0, 100});
    TTotalsSite site;
    site.Units = 2;
    site.Metric_Units = 0;
    // The resolution is held in metres and becomes 400 only in the list.
    site.Res = 0.4;
    site.ProjectArea = 1000;
    t.ComputeBalance(site);
    EXPECT_DOUBLE_EQ(t.Balance, -0.1); // metres: the balance command takes metres
    const std::vector<TTotalsRow> rows = t.Rows(site);
    EXPECT_EQ(rows.front().Label, "Low Calculation Resolution (mm): ");
    EXPECT_EQ(rows.front().Bank, "400");
    EXPECT_EQ(rows[rows.size() - 2].Label, "Site balance: (mm)");
    EXPECT_EQ(rows.back().Label, "   Lower proposed elevations by ");
    // The amount is shown without its sign, because the label already gives the direction: -0.1 m
    // becomes "Lower" and 100.00.
    EXPECT_EQ(rows.back().Bank, "100.00");
}

class SlopeMatch : public ProjectFixture {};

TEST_F(SlopeMatch, PitchRiseAndRunFollowEachOther)
{
    // This refers to the document's own header, so a change of units here reaches the next call,
    // and what one call stores is still there for the following ones.
    THeaderInfo& h = *doc.HeaderInfo();
    h.Units = 3;
    struct Case {
        const char* pitch;
        const char* rise;
        const char* run;
        double boundaryPitch;
    };
    // With these units the rise counts in twelfths of the run's unit: 24 / 12 over 100 is 2 %, and
    // 6 / 12 over 1 is 50 %. BoundaryPitch is run over rise, 100 / 2 = 50 and 1 / 0.5 = 2.
    for (const Case c : {Case{"2", "24", "100", 50.0}, Case{"50", "6", "1", 2.0}}) {
        SCOPED_TRACE(c.pitch);
        TSlopeMatch m{"", "", c.pitch};
        ASSERT_TRUE(m.PitchChanged(doc));
        EXPECT_EQ(m.Rise, c.rise);
        EXPECT_EQ(m.Run, c.run);
        EXPECT_EQ(h.Match_Rise, c.rise);
        EXPECT_DOUBLE_EQ(h.BoundaryPitch, c.boundaryPitch);
    }

    h.Units = 2;
    h.Metric_Units = 0;
    TSlopeMatch mm{"", "", "25"};
    ASSERT_TRUE(mm.PitchChanged(doc));
    EXPECT_EQ(mm.Rise, "250");
    // The pitch entered as 25 is written back with two decimals.
    EXPECT_EQ(mm.Pitch, "25.00");
    h.Metric_Units = 1;
    TSlopeMatch m{"", "", "25"};
    ASSERT_TRUE(m.PitchChanged(doc));
    EXPECT_EQ(m.Rise, "0.25");

    // A level slope, and a run of 0 that changes nothing.
    TSlopeMatch level{"0", "1", ""};
    ASSERT_TRUE(level.UpdateSlopePitch(doc));
    // Run over rise has no value at a rise of 0, so a level slope is stored as -1.
    EXPECT_DOUBLE_EQ(h.BoundaryPitch, -1.0);
    TSlopeMatch noRun{"3", "0", "7"};
    // A refused call leaves both the pitch text and the header alone, so the -1 checked below is
    // still that of the level slope.
    EXPECT_FALSE(noRun.UpdateSlopePitch(doc));
    EXPECT_EQ(noRun.Pitch, "7");
    EXPECT_DOUBLE_EQ(h.BoundaryPitch, -1.0);
}

} // namespace
