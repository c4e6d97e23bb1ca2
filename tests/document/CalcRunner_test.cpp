// The calculation without a window, on the small real projects.

#include "document/CalcRunner.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Fixture(const char* name) { return std::string(GRAVELON_CALC_DATA) + "/" + name; }

// The quantities a calculation gives.
struct Quantities {
    double area, subCut, subFill, strip, respread, trenchCut, trenchFill, bedding, balance;
    std::vector<std::pair<std::string, double>> strata;
};

Quantities Calculated(headless::Calculator& c)
{
    TdmDirt& d = c.doc;
    Quantities q{d.baProject.Area(), d.GridTotalSubCut(), d.GridTotalSubFill(), d.GridTotalStrip(),
                 d.GridTotalRespread(), 0, 0, 0, c.totals.Balance, {}};
    gv::Dataset& t = d.tblTrench;
    t.setFiltered(false);
    for (t.first(); !t.eof(); t.next()) {
        q.trenchCut += t.fieldByName("Cut").asFloat();
        q.trenchFill += t.fieldByName("Fill").asFloat();
        q.bedding += t.fieldByName("Bedding").asFloat();
    }
    if (d.BoringsCalculated())
        for (d.tblMaterial.first(); !d.tblMaterial.eof(); d.tblMaterial.next())
            q.strata.emplace_back(d.tblMaterial.fieldByName("Description").asString(),
                                  d.tblMaterial.fieldByName("Cut").asFloat());
    return q;
}

// A proposed design line along the site's north edge, at elevation (in the project's unit).
void AddDesignLine(TdmDirt& d, double elevation)
{
    d.tblDes_Line.setProposed(true);
    d.SaveDesignLine(0x00FFFF, 0, 1, false);
    d.SaveDesignLinePoint(10, 190, elevation);
    d.SaveDesignLinePoint(190, 190, elevation);
}

} // namespace

// The same site kept in millimetres and in metres: switched to the other
// unit, each project must measure as the other one does, its borings and
// design lines included.
TEST(CalcRunner, AProjectSwitchedBetweenMillimetresAndMetresCalculatesAsTheOther)
{
    struct Case {
        const char *from, *to;
        std::int32_t unit; // the unit switched to
        bool designLine;
    };
    for (const Case& c : {Case{"report_totals_mm.ewd", "report_totals_m.ewd", 1, false},
                          Case{"report_totals_mm.ewd", "report_totals_m.ewd", 1, true},
                          Case{"report_totals_m.ewd", "report_totals_mm.ewd", 0, true}}) {
        SCOPED_TRACE(std::string(c.from) + (c.designLine ? " with a design line" : ""));
        const auto open = [&c](headless::Calculator& calc, const char* file) {
            calc.Open(Fixture(file));
            if (c.designLine)
                AddDesignLine(calc.doc, calc.doc.HeaderInfo()->Metric_Units == 0 ? 97000 : 97);
        };
        headless::Calculator target;
        open(target, c.to);
        ASSERT_EQ(target.doc.HeaderInfo()->Metric_Units, c.unit);
        target.LayOutGrid();
        target.Calculate();

        headless::Calculator switched;
        open(switched, c.from);
        switched.doc.ConvertMetric(c.unit);
        switched.LayOutGrid();
        switched.Calculate();

        const Quantities want = Calculated(target), got = Calculated(switched);
        ASSERT_FALSE(want.strata.empty()) << "the site's borings take part";
        ASSERT_GT(want.subCut, 0);
        const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(a)); };
        struct Figure {
            const char* name;
            double want, got;
        };
        for (const Figure& f : {Figure{"area", want.area, got.area}, {"subsoil cut", want.subCut, got.subCut},
                              {"subsoil fill", want.subFill, got.subFill}, {"strip", want.strip, got.strip},
                              {"respread", want.respread, got.respread}, {"trench cut", want.trenchCut, got.trenchCut},
                              {"trench fill", want.trenchFill, got.trenchFill}, {"bedding", want.bedding, got.bedding},
                              {"balance", want.balance, got.balance}})
            EXPECT_PRED2(near, f.want, f.got) << f.name;
        ASSERT_EQ(got.strata.size(), want.strata.size());
        for (std::size_t i = 0; i < want.strata.size(); ++i) {
            EXPECT_EQ(got.strata[i].first, want.strata[i].first);
            EXPECT_PRED2(near, want.strata[i].second, got.strata[i].second) << want.strata[i].first;
        }
    }
}

// The tools lay out the grid before they calculate: a project whose
// boundary cannot carry a grid is refused there, with the reason the
// window shows as a sentence of its own.
TEST(CalcRunner, AProjectWithoutAnIncludedBoundaryIsRefused)
{
    const struct {
        const char* file;
        const char* reason;
        const char* sentence;
    } cases[] = {
        {"exclude_only.ewd", "the project has no project boundary", "The project has no project boundary."},
        {"flat_boundary.ewd", "the project boundary has no width or no height",
         "The project boundary has no width or no height."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        headless::Calculator calc;
        calc.Open(Fixture(c.file));
        try {
            calc.LayOutGrid();
            ADD_FAILURE() << "laid out";
        } catch (const headless::CalcError& e) {
            EXPECT_STREQ(e.what(), c.reason);
            EXPECT_EQ(headless::AsSentence(e.what()), c.sentence);
        }
    }
    EXPECT_EQ(headless::AsSentence("No existing elevations. Can not calculate."),
              "No existing elevations. Can not calculate.");
}

// A damaged file whose area has a corner far off the grid calculates in the
// memory the grid needs: nothing is sized by the corner's distance.
TEST(CalcRunner, AnAreaCornerFarOffTheGridTakesNoMemoryForIt)
{
    auto peakMB = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return u.ru_maxrss / 1024;
    };
    const long before = peakMB();
    headless::Calculator calc;
    calc.Open(Fixture("area_corner_far_off.ewd"));
    calc.LayOutGrid();
    calc.Calculate();
    EXPECT_GT(calc.doc.baProject.Area(), 0);
    EXPECT_LT(peakMB() - before, 400);
}

// The tool prints the balance the Calculations page shows: a project with
// boring logs shows none, and the tool says so and why rather than print a
// balance of 0.
TEST(CalcRunner, TheToolPrintsNoBalanceWhereThePageShowsNone)
{
    const struct {
        const char* file;
        bool balanced;
    } cases[] = {{"report_totals.ewd", false}, {"level_fill.ewd", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        headless::Calculator calc;
        calc.Open(Fixture(c.file));
        calc.LayOutGrid();
        calc.Calculate();
        ASSERT_EQ(calc.doc.HaveBorings(), !c.balanced);
        const std::string json = calc.Json();
        const std::string reason = TEarthworkTotals::NoBalanceReason(TEarthworkTotals::SiteOf(calc.doc, false));
        bool listed = false;
        for (const TTotalsRow& row : calc.totals.Rows(TEarthworkTotals::SiteOf(calc.doc, false)))
            listed = listed || row.Label.find("proposed elevations by") != std::string::npos;
        EXPECT_EQ(listed, c.balanced);
        EXPECT_EQ(reason.empty(), c.balanced);
        if (c.balanced) {
            EXPECT_NE(json.find("\"balance\": {\"direction\": \"Lower\", \"depth\": "), std::string::npos) << json;
            EXPECT_NEAR(calc.totals.Balance, -2, 1e-9);
        } else {
            EXPECT_NE(reason.find("boring logs"), std::string::npos) << reason;
            EXPECT_NE(json.find("\"balance\": {\"none\": \"" + reason + "\"}"), std::string::npos) << json;
            EXPECT_EQ(json.find("direction"), std::string::npos) << json;
        }
    }
}

// The tool balances where the window offers Balance, and only there: a
// change that shows as 0.00 moves nothing, and a second Balance asks for none.
TEST(CalcRunner, TheToolBalancesOnlyWhereTheWindowOffersBalance)
{
    headless::Calculator calc;
    calc.Open(Fixture("level_fill.ewd"));
    calc.LayOutGrid();
    calc.Calculate();
    calc.Balance();
    ASSERT_EQ(calc.doc.BalanceAdjustmentCount(), 1);
    calc.Calculate();
    EXPECT_FALSE(calc.totals.BalanceMoves(TEarthworkTotals::SiteOf(calc.doc, false)));
    calc.Balance();
    EXPECT_EQ(calc.doc.BalanceAdjustmentCount(), 1);

    // Off by less than the last decimal shown: the window greys Balance.
    calc.doc.BalanceProject(0.0004);
    calc.Calculate();
    ASSERT_NEAR(calc.totals.Balance, -0.0004, 1e-9);
    calc.Balance();
    EXPECT_EQ(calc.doc.BalanceAdjustmentCount(), 2);

    headless::Calculator borings;
    borings.Open(Fixture("report_totals.ewd"));
    borings.LayOutGrid();
    borings.Calculate();
    borings.Balance();
    EXPECT_EQ(borings.doc.BalanceAdjustmentCount(), 0);
}
