// The boring-log analysis on a project's own tables: common strata from
// borings that list their soil types in different orders, repeated soil
// types, and the logs that stop the analysis with a message.

#include "SoilTables.h"

#include "geometry/QMVBoringLog.h"
#include "geometry/QMVTableView.h"
#include "platform/core/Fakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace gvtest;

namespace {

// Joins a GoogleTest fixture with the SoilTables project tables. The public base lets the free log
// builders further down call AddMaterial, AddBoring and Log on a fixture reference, while the
// analysis and the recorded messages stay protected. A test adds soil types and borings first,
// then calls Execute and reads the tables back.
class BoringLogAnalysis : public ::testing::Test, public SoilTables {
protected:
    gv::FakeUserInterface ui;
    TQMVBoringLog analysis;
    // Holds one entry for each status message, position first, such as "3 Create Strata", so a
    // single comparison checks both the order and the wording of the steps.
    std::vector<std::string> steps;

    void SetUp() override
    {
        analysis.UserInterface = &ui;
        // The cancel argument is left unnamed and untouched here, so a run goes through to its end
        // unless a test puts its own handler in place.
        analysis.OnStatusMessage = [this](const std::string& text, std::int32_t position, std::int32_t max,
                                          bool show, bool&, void*) {
            EXPECT_EQ(max, 5);
            EXPECT_TRUE(show);
            steps.push_back(std::to_string(position) + " " + text);
        };
        Bind(analysis);
    }

    // The soil type of every stratum position, from the strata of one boring.
    std::vector<std::int32_t> StrataSoilTypes(std::int32_t boring)
    {
        // Keeps the order in which Strata() returns the records, so the position in the result is
        // the position of the stratum in that boring. Strata of zero thickness are included.
        std::vector<std::int32_t> out;
        for (const StrataRow& r : Strata())
            if (r.Point_No == boring)
                out.push_back(r.Material_id);
        return out;
    }

    // (Strata_No, stratum's soil type) of the work table's layers of one boring.
    std::vector<std::pair<std::int32_t, std::int32_t>> WorkLayers(std::int32_t boring)
    {
        // A work record carries a Strata_id but no soil type is read from it; the soil type comes
        // from the analysis record with the same id. The map is therefore filled before the work
        // table is walked.
        std::map<std::int32_t, std::int32_t> soilOf;
        {
            TTableAllRecords all(analysisTable);
            ForEachRecord(analysisTable, [&](gv::Bookmark b) {
                soilOf[IntAt(analysisTable.fieldByName("Strata_id"), b)] =
                    IntAt(analysisTable.fieldByName("Material_Id"), b);
            });
        }
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        TTableAllRecords all(work);
        ForEachRecord(work, [&](gv::Bookmark b) {
            if (IntAt(work.fieldByName("Point_No"), b) == boring)
                out.emplace_back(IntAt(work.fieldByName("Strata_No"), b),
                                 soilOf[IntAt(work.fieldByName("Strata_id"), b)]);
        });
        return out;
    }
};

// Sand is layer 2 in the first boring and 4 in the second, clay the reverse, so both average 3 and
// tie. No single order of two strata fits both borings, hence the third. A boring without a
// stratum gets it at zero thickness where it would lie: sand at 95 below the first log, sand at 90
// on top of the second.
TEST_F(BoringLogAnalysis, ReversedSoilTypesGiveAThirdStratumAndEveryBoringAllStrata)
{
    const std::int32_t sand = AddMaterial("Sand");
    const std::int32_t clay = AddMaterial("Clay");
    AddBoring({0, 0}, 100.0, Log(100.0, {{sand, 2}, {clay, 3}}));
    AddBoring({50, 0}, 90.0, Log(90.0, {{clay, 4}, {sand, 1}}));

    ASSERT_TRUE(analysis.Execute());
    EXPECT_EQ(steps, (std::vector<std::string>{"0 Check Topsoil Layers I", "1 Create Analysis Table",
                                               "2 Check Strata Order", "3 Create Strata",
                                               "4 Check Topsoil Layers II"}));
    EXPECT_TRUE(ui.boxes.empty());
    // Sand first (ties keep soil-type order), clay, then the sand below clay.
    EXPECT_EQ(Strata(), (std::vector<StrataRow>{
                            {0, 0, sand, 100, 98}, {0, 1, clay, 98, 95}, {0, 2, sand, 95, 95},
                            {1, 0, sand, 90, 90}, {1, 1, clay, 90, 86}, {1, 2, sand, 86, 85}}));
    // No soil type was marked as topsoil, which is reported as -1 and not as stratum 0, a valid
    // number.
    EXPECT_EQ(analysis.TopsoilStrata(), -1);
    EXPECT_EQ(analysis.Analysis_Index(), 4);
    // The strata hang under the borings again: the current boring's three show.
    EXPECT_EQ(strata.masterSource(), &dsBorings);
    EXPECT_EQ(work.masterSource(), &dsBorings);
    EXPECT_EQ(logs.masterSource(), &dsBorings);
    // The logs themselves are untouched.
    EXPECT_EQ(logs.recordCount(), 2u);
}

TEST_F(BoringLogAnalysis, AnalysisRecordsCountTheLayersOfEachStratum)
{
    const std::int32_t sand = AddMaterial("Sand");
    const std::int32_t clay = AddMaterial("Clay");
    const std::int32_t rock = AddMaterial("Rock");
    AddBoring({0, 0}, 100.0, Log(100.0, {{sand, 2}, {clay, 3}}));  // layers 2, 4
    AddBoring({50, 0}, 100.0, Log(100.0, {{sand, 1}, {clay, 1}})); // layers 2, 4
    ASSERT_TRUE(analysis.Execute());

    gv::Dataset& a = analysisTable;
    ASSERT_EQ(a.recordCount(), 3u);
    a.first(); // No order
    // The field object is fetched once and read again after each next(), since it gives the value
    // of the record the cursor stands on.
    auto& matl = a.fieldByName("Material_Id");
    std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> seen;
    for (; !a.eof(); a.next())
        seen.emplace_back(a.fieldByName("No").asInteger(), matl.asInteger(), a.fieldByName("Use_Count").asInteger());
    // The unused soil type has no mean layer number and sorts first.
    EXPECT_EQ(seen, (std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>>{
                        {1, rock, 0}, {2, sand, 2}, {3, clay, 2}}));
    // locate moves the cursor to the clay record, and the reads that follow depend on that
    // position. Clay is layer 4 in both borings, so its mean and its minimum are both 4.
    ASSERT_TRUE(a.locate("Material_Id", {gv::Value(clay)}));
    EXPECT_DOUBLE_EQ(a.fieldByName("Ave_Level_Top").asFloat(), 4.0);
    EXPECT_EQ(a.fieldByName("Min_Top").asInteger(), 4);
    EXPECT_DOUBLE_EQ(a.fieldByName("Ave_Level_Bottom").asFloat(), 96.0);
    // Use_Count is 2 for clay, yet Multiple_Use is false, because the two layers lie in two
    // different borings.
    EXPECT_FALSE(a.fieldByName("Multiple_Use").asBoolean());
    ASSERT_TRUE(a.locate("Material_Id", {gv::Value(rock)}));
    // A soil type found in no log has a null mean, not 0, so code reading this field has to allow
    // for null.
    EXPECT_TRUE(a.fieldByName("Ave_Level_Top").isNull());
}

// Gravel is layer 8 in the first boring and 6 in the second, but must not be split over two strata
// because of that. The second boring has no lower sand, so that stratum is squeezed to zero
// thickness at 98, between its clay and its gravel.
TEST_F(BoringLogAnalysis, ARepeatedSoilTypeGetsAStratumOfItsOwnAndTheLayersBelowKeepTheirs)
{
    const std::int32_t sand = AddMaterial("Sand");
    const std::int32_t clay = AddMaterial("Clay");
    const std::int32_t gravel = AddMaterial("Gravel");
    AddBoring({0, 0}, 100.0, Log(100.0, {{sand, 1}, {clay, 1}, {sand, 1}, {gravel, 1}}));
    AddBoring({50, 0}, 100.0, Log(100.0, {{sand, 1}, {clay, 1}, {gravel, 1}}));

    ASSERT_TRUE(analysis.Execute());
    // The gravel stays gravel: one gravel stratum serves both borings.
    EXPECT_EQ(WorkLayers(0), (std::vector<std::pair<std::int32_t, std::int32_t>>{
                                 {2, sand}, {4, clay}, {6, sand}, {8, gravel}}));
    EXPECT_EQ(StrataSoilTypes(0), (std::vector<std::int32_t>{sand, clay, sand, gravel}));
    EXPECT_EQ(Strata(), (std::vector<StrataRow>{
                            {0, 0, sand, 100, 99}, {0, 1, clay, 99, 98}, {0, 2, sand, 98, 97}, {0, 3, gravel, 97, 96},
                            {1, 0, sand, 100, 99}, {1, 1, clay, 99, 98}, {1, 2, sand, 98, 98}, {1, 3, gravel, 98, 97}}));
}

TEST_F(BoringLogAnalysis, RepeatsAreFoundInBoringsAfterAGapInTheNumbering)
{
    const std::int32_t sand = AddMaterial("Sand");
    const std::int32_t clay = AddMaterial("Clay");
    AddBoring({0, 0}, 100.0, Log(100.0, {{sand, 1}, {clay, 1}, {sand, 1}}));
    // AddBoring counts on from this value, so the next boring is number 7. Code that took the two
    // borings to be numbers 0 and 1 would miss its repeated clay.
    boringNo = 6; // borings 1 to 6 were deleted
    AddBoring({50, 0}, 100.0, Log(100.0, {{clay, 1}, {sand, 1}, {clay, 1}}));

    ASSERT_TRUE(analysis.Execute());
    for (std::int32_t boring : {0, 7}) {
        // The two layers of one soil type lie in two strata of that soil type.
        std::set<std::int32_t> ids;
        TTableAllRecords all(work);
        ForEachRecord(work, [&](gv::Bookmark b) {
            if (IntAt(work.fieldByName("Point_No"), b) == boring)
                ids.insert(IntAt(work.fieldByName("Strata_id"), b));
        });
        // Three layers with three different ids: the repeated soil type did not fall back into the
        // stratum of its first layer.
        EXPECT_EQ(ids.size(), 3u) << boring;
        // One record per stratum, adding up to the log.
        double total = 0;
        std::int32_t records = 0;
        for (const StrataRow& r : Strata())
            if (r.Point_No == boring) {
                total += r.Top - r.Bottom;
                ++records;
            }
        EXPECT_EQ(records, 5) << boring; // sand, clay, the sand and clay below, and B's sand below clay
        // The three layers are 1 thick, so the five records can add up to 3 only if the strata a
        // boring lacks have no thickness.
        EXPECT_DOUBLE_EQ(total, 3.0) << boring;
    }
}

// With no layers to place a stratum by, the top and the bottom both take the surface elevation
// given to AddBoring, 87.5. The empty boring still gets its record, so both borings have the same
// number of strata.
TEST_F(BoringLogAnalysis, ABoringWithoutLayersGetsZeroThickStrataAtItsSurface)
{
    const std::int32_t sand = AddMaterial("Sand", true);
    AddBoring({0, 0}, 100.0, Log(100.0, {{sand, 2}}));
    AddBoring({50, 0}, 87.5, {});

    ASSERT_TRUE(analysis.Execute());
    EXPECT_EQ(Strata(), (std::vector<StrataRow>{{0, 0, sand, 100, 98}, {1, 0, sand, 87.5, 87.5}}));
    EXPECT_EQ(analysis.TopsoilMaterial(), sand);
    EXPECT_EQ(analysis.TopsoilStrata(), 0);
}

// The return value differs with the moment of cancelling: position 0 gives false, position 3 gives
// true although no strata were written. A true result alone therefore does not prove that there
// are strata.
TEST_F(BoringLogAnalysis, CancelBeforeTheFirstStepFailsAndLaterStopsQuietly)
{
    const std::int32_t sand = AddMaterial("Sand");
    AddBoring({0, 0}, 100.0, Log(100.0, {{sand, 2}}));
    for (std::int32_t at : {0, 3}) {
        steps.clear();
        // Assigns false at the other positions, so the run goes on until the chosen one is
        // announced.
        analysis.OnStatusMessage = [&](const std::string&, std::int32_t position, std::int32_t, bool, bool& cancel,
                                       void*) { cancel = position == at; };
        strata.close();
        EXPECT_EQ(analysis.Execute(), at != 0) << at;
        EXPECT_TRUE(Strata().empty()) << at;
    }
}

// Logs that stop the analysis, each with the message the user sees.
struct BadLog {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the list.
    const char* name;
    // Fills the tables of the fixture it is given. It runs in the test body, after SetUp and
    // before Execute.
    std::function<void(BoringLogAnalysis&)> build;
    const char* message;
    bool strataWritten; // the run failed after the strata were made
};

class BadLogs : public BoringLogAnalysis, public ::testing::WithParamInterface<BadLog> {};

// Peat appears in no log. The mark on a second soil type is enough to stop the run, whether that
// soil is used or not.
void TwoTopsoils(BoringLogAnalysis& t)
{
    const std::int32_t a = t.AddMaterial("Loam", true);
    t.AddMaterial("Peat", true);
    t.AddBoring({0, 0}, 100.0, t.Log(100.0, {{a, 1}}));
}

// The count of soil types in the project matters here, not the count in use: 257 are defined, one
// above the limit, and a single one has a layer.
void TooManySoilTypes(BoringLogAnalysis& t)
{
    for (int i = 0; i < 257; ++i)
        t.AddMaterial("Soil " + std::to_string(i));
    t.AddBoring({0, 0}, 100.0, t.Log(100.0, {{0, 1}}));
}

// 129 sands and 129 clays alternating: each repeat is a stratum of its own.
void TooManyStrata(BoringLogAnalysis& t)
{
    // Two soil types stay far below the limit on soil types, so the message can come only from the
    // count of strata, where 2 * 129 = 258 layers exceed 256.
    const std::int32_t a = t.AddMaterial("Sand");
    const std::int32_t b = t.AddMaterial("Clay");
    std::vector<std::pair<std::int32_t, double>> layers;
    for (int i = 0; i < 129; ++i) {
        layers.emplace_back(a, 0.1);
        layers.emplace_back(b, 0.1);
    }
    t.AddBoring({0, 0}, 100.0, t.Log(100.0, layers));
}

void TopsoilTwiceInABoring(BoringLogAnalysis& t)
{
    const std::int32_t top = t.AddMaterial("Topsoil", true);
    const std::int32_t sand = t.AddMaterial("Sand");
    t.AddBoring({0, 0}, 100.0, t.Log(100.0, {{top, 1}, {sand, 1}, {top, 1}}));
}

// Neither boring repeats its topsoil. The two logs have opposite orders, so one topsoil stratum
// above the sand and one below it are needed, which breaks the same rule as a repeat within one
// boring.
void TopsoilBelowAnotherSoilElsewhere(BoringLogAnalysis& t)
{
    const std::int32_t top = t.AddMaterial("Topsoil", true);
    const std::int32_t sand = t.AddMaterial("Sand");
    t.AddBoring({0, 0}, 100.0, t.Log(100.0, {{top, 1}, {sand, 1}}));
    t.AddBoring({9, 0}, 100.0, t.Log(100.0, {{sand, 1}, {top, 1}}));
}

TEST_P(BadLogs, StopWithTheirMessage)
{
    const BadLog& p = GetParam();
    p.build(*this);
    EXPECT_FALSE(analysis.Execute());
    // Asserted and not merely expected, because the lines below index the first box.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Soil Type Error");
    EXPECT_EQ(ui.boxes[0].text, p.message);
    EXPECT_EQ(ui.boxes[0].icon, gv::MsgIcon::Error);
    EXPECT_EQ(ui.boxes[0].buttons, gv::MsgButtons(gv::MsgButton::Ok));
    // For the cases marked as written, nothing is asserted about the strata. For the others a
    // closed table counts as empty, and the active() test comes first so that Strata() is not
    // called on a closed one.
    if (!p.strataWritten) {
        EXPECT_TRUE(!strata.active() || Strata().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Logs, BadLogs,
    ::testing::Values(
        BadLog{"TwoTopsoils", TwoTopsoils, "Only one soil type can be marked as topsoil.  Calculation aborted.",
               false},
        BadLog{"TooManySoilTypes", TooManySoilTypes,
               "Too many soil types. Maximum allowed is 256. Calculation aborted.", false},
        BadLog{"TooManyStrata", TooManyStrata, "Too many strata. Maximum allowed is 256. Calculation aborted.",
               false},
        BadLog{"TopsoilTwiceInABoring", TopsoilTwiceInABoring,
               "Multiple topsoil strata generated. All topsoil must be in one layer. Calculation aborted.", true},
        BadLog{"TopsoilBelowAnotherSoilElsewhere", TopsoilBelowAnotherSoilElsewhere,
               "Multiple topsoil strata generated. All topsoil must be in one layer. Calculation aborted.", true}),
    [](const ::testing::TestParamInfo<BadLog>& info) { return std::string(info.param.name); });

// The limit is inclusive. One layer is logged, yet the boring gets 256 strata, since unused soil
// types have theirs too, at zero thickness.
TEST_F(BoringLogAnalysis, TwoHundredFiftySixSoilTypesAreAllowed)
{
    for (int i = 0; i < 256; ++i)
        AddMaterial("Soil " + std::to_string(i));
    AddBoring({0, 0}, 100.0, Log(100.0, {{0, 1}}));
    EXPECT_TRUE(analysis.Execute());
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(StrataSoilTypes(0).size(), 256u);
}

} // namespace
