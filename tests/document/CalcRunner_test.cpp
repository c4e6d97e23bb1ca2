// The calculation without a window, on the small real projects.

#include "document/CalcRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Fixture(const char* name) { return std::string(GRAVELON_CALC_DATA) + "/" + name; }

// Every quantity the calculation gives, by name.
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

// The same site kept in millimetres and in metres: switched to metres, the
// millimetre project must measure as the metre one does, its borings and
// design lines included.
TEST(CalcRunner, AMillimetreProjectSwitchedToMetresCalculatesAsTheMetreProject)
{
    for (const bool designLine : {false, true}) {
        SCOPED_TRACE(designLine ? "with a design line" : "as stored");
        headless::Calculator metres;
        metres.Open(Fixture("report_totals_m.ewd"));
        if (designLine)
            AddDesignLine(metres.doc, 97);
        metres.LayOutGrid();
        metres.Calculate();

        headless::Calculator switched;
        switched.Open(Fixture("report_totals_mm.ewd"));
        ASSERT_EQ(switched.doc.HeaderInfo()->Metric_Units, 0);
        if (designLine)
            AddDesignLine(switched.doc, 97000);
        switched.doc.ConvertMetric(1);
        switched.LayOutGrid();
        switched.Calculate();

        const Quantities want = Calculated(metres), got = Calculated(switched);
        ASSERT_FALSE(want.strata.empty()) << "the site's borings take part";
        ASSERT_GT(want.subCut, 0);
        const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(a)); };
        struct Case {
            const char* name;
            double want, got;
        };
        for (const Case& c : {Case{"area", want.area, got.area}, {"subsoil cut", want.subCut, got.subCut},
                              {"subsoil fill", want.subFill, got.subFill}, {"strip", want.strip, got.strip},
                              {"respread", want.respread, got.respread}, {"trench cut", want.trenchCut, got.trenchCut},
                              {"trench fill", want.trenchFill, got.trenchFill}, {"bedding", want.bedding, got.bedding},
                              {"balance", want.balance, got.balance}})
            EXPECT_PRED2(near, c.want, c.got) << c.name;
        ASSERT_EQ(got.strata.size(), want.strata.size());
        for (std::size_t i = 0; i < want.strata.size(); ++i) {
            EXPECT_EQ(got.strata[i].first, want.strata[i].first);
            EXPECT_PRED2(near, want.strata[i].second, got.strata[i].second) << want.strata[i].first;
        }
    }
}
