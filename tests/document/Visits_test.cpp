// The document's visits of one object kind, the area display filter and the
// selected area painted on its own.

#include "ProjectFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gvtest;

namespace {

class Visits : public ProjectFixture {
protected:
    ObjectRecorder recorder;
    using Numbers = std::vector<std::int32_t>;

    // Views of the table re-read by its controls.
    static int Rereads(gv::Dataset& t, const std::function<void()>& action)
    {
        int n = 0;
        const gv::ListenerId id = t.addListener([&n](gv::DataChange change, gv::Field*, gv::Dataset&) {
            n += change == gv::DataChange::DataSet;
        });
        action();
        t.removeListener(id);
        return n;
    }
};

} // namespace

TEST_F(Visits, ASecondVisitWithTheSameFlagsRefiltersNothing)
{
    BuildSampleProject();
    recorder.attach(doc.OnContourEvent());
    EXPECT_GT(Rereads(doc.tblContour, [this] { doc.ScanContour(true, false); }), 0);
    const std::vector<ObjectRecord> first = recorder.records;
    recorder.clear();
    EXPECT_EQ(Rereads(doc.tblContour, [this] { doc.ScanContour(true, false); }), 0);
    ASSERT_EQ(recorder.records.size(), first.size());
    EXPECT_EQ(recorder.numbers(), Numbers{2});
}

TEST_F(Visits, EveryKindIsVisitedWithItsOwnFilter)
{
    BuildSampleProject();
    AddBoring({"B-2", {7, 7}});

    // Borings are all existing, whatever section is asked for.
    recorder.attach(doc.OnBoringEvent());
    doc.ScanBoringLogs(true, false);
    EXPECT_EQ(recorder.numbers(), (Numbers{0, 1}));

    // Outlines only: every region with fill style 1.
    recorder.clear();
    recorder.attach(doc.OnRegionEvent());
    doc.ScanRegion(rt_TopsoilStrip, true, false, true);
    ASSERT_EQ(recorder.numbers(), Numbers{2});
    EXPECT_EQ(recorder.records[0].FillStyle, 1);
    recorder.clear();
    doc.ScanRegion(rt_TopsoilStrip, true, false, false);
    EXPECT_EQ(recorder.records[0].FillStyle, 5);

    recorder.clear();
    recorder.attach(doc.OnTrenchEvent());
    doc.ScanTrench();
    EXPECT_EQ(recorder.numbers(), Numbers{1});
}

TEST_F(Visits, TheAreaFilterAndTheSelectedArea)
{
    AddArea({false, {{0, 0, 1}, {5, 0, 1}, {5, 5, 1}}});
    AddArea({true, {{0, 0, 1}, {5, 0, 1}, {5, 5, 1}}, {}, {}, 0.0, at_Surface, false, true, 0x00FF00});
    AddArea({true, {{1, 1, 1}, {4, 1, 1}, {4, 4, 1}}});
    auto& a = doc.tblPoly;
    auto shown = [&a] {
        Numbers out;
        for (a.first(); !a.eof(); a.next())
            out.push_back(a.IndexField->asInteger());
        return out;
    };

    doc.AreaFilter(true, false, true);
    EXPECT_EQ(shown(), (Numbers{2, 3}));
    doc.AreaFilter(true, true, true);
    EXPECT_EQ(shown(), (Numbers{1, 2, 3}));
    doc.AreaFilter(false, false, false);
    EXPECT_FALSE(a.filtered());
    EXPECT_EQ(shown(), (Numbers{1, 2, 3}));

    // A table left without its filter handler gets the section filter back.
    a.onFilterRecord = nullptr;
    doc.AreaFilter(false, false, true);
    EXPECT_EQ(shown(), Numbers{1});
    EXPECT_EQ(a.IndexField->asInteger(), 1) << "rewound to the first";

    // The selected area alone, in its own colour.
    recorder.attach(doc.OnAreaEvent());
    a.setSelected(2);
    doc.AreaFilter(true, false, true);
    doc.ShowArea();
    ASSERT_EQ(recorder.numbers(), Numbers{2});
    EXPECT_EQ(recorder.records[0].Color, 0x00FF00);
    recorder.clear();
    a.setSelected(-1);
    doc.ShowArea();
    EXPECT_TRUE(recorder.records.empty());
}
