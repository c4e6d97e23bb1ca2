// Loading the region and area sets from the document's tables.

#include "ProjectFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gvtest;

namespace {

// Reaches the document's guard of set loads, which the tables' data cannot
// make fail in every way.
class GuardedDocument : public TdmDirt {
public:
    using TdmDirt::TdmDirt;
    template <typename F>
    void Guarded(F&& load)
    {
        GuardSetLoad(std::forward<F>(load));
    }
};

class Sets : public ProjectFixture {
protected:
    static std::vector<std::int32_t> NumbersOf(const TQMVCustomBoundsArray& set)
    {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 0; i < set.Count(); ++i)
            out.push_back(set.Region_No(i));
        return out;
    }
    using Numbers = std::vector<std::int32_t>;
};

} // namespace

TEST_F(Sets, EveryRegionGoesToTheSetOfItsTypeWhateverItsIncludeFlag)
{
    BuildSampleProject();                                                    // boundary 1, strip 2
    AddRegion({rt_IncludeExclude, false, Square(400, 400, 100)});            // 3: a hole in the boundary
    AddRegion({rt_TopsoilSpread, true, Square(600, 600, 100), 0.25});        // 4
    AddRegion({rt_TopsoilStrip, false, Square(120, 120, 20)});               // 5: excluded from the strip
    AddRegion({rt_Other, true, Square(0, 0, 5)});                            // 6: in no set
    AddArea({false, {{10, 10, 1}, {20, 10, 1}, {20, 20, 1}}, {}, {}, 0.0, at_Surface, false, true, 0, 1, 0, 7});
    // The tables' display state before the load.
    auto& r = doc.tblRegion;
    r.setRegionType(rt_TopsoilStrip);
    r.setProposed(true);
    r.setSelected(2);
    ObjectRecorder painter;
    painter.attach(doc.OnRegionEvent());
    painter.attach(doc.OnAreaEvent());
    doc.HeaderInfo()->TabletFactor = 1.0;

    doc.LoadRegions();
    EXPECT_EQ(NumbersOf(doc.baProject), (Numbers{1, 3}));
    EXPECT_EQ(NumbersOf(doc.baTopsoilStrip), (Numbers{2, 5}));
    EXPECT_EQ(NumbersOf(doc.baTopsoilSpread), Numbers{4});
    EXPECT_EQ(doc.baTopsoilSpread.AreaPoly(0)->Depth(), 0.25);
    EXPECT_FALSE(doc.baProject.AreaPoly(1)->Include());
    EXPECT_EQ(doc.baProject.Parent_No(1), 1);
    // The net area in drawing units (an adjustment factor of 1).
    doc.baProject.setAdjFactor(1.0);
    doc.baProject.CalcRegionArea();
    EXPECT_NEAR(doc.baProject.Area(), 1000.0 * 1000.0 - 100.0 * 100.0, 1e-6);
    EXPECT_TRUE(painter.records.empty()) << "the plan's painters are not called";

    // The table is back as it was, on its selected region.
    EXPECT_EQ(r.RegionType(), rt_TopsoilStrip);
    EXPECT_TRUE(r.Proposed());
    EXPECT_FALSE(r.ShowBoth());
    EXPECT_TRUE(r.filtered());
    EXPECT_EQ(r.IndexField->asInteger(), 2);
    EXPECT_TRUE(r.OnObjectChange.assigned());
    doc.ScanRegion(rt_TopsoilStrip, true, false, false);
    EXPECT_EQ(painter.numbers(), Numbers{2});

    // Areas: each section into its set, each area once with its own corners.
    painter.clear();
    auto& a = doc.tblPoly;
    a.setProposed(true);
    a.setSelected(1);
    doc.LoadAreas();
    EXPECT_EQ(NumbersOf(doc.aaProposed), Numbers{1});
    EXPECT_EQ(NumbersOf(doc.aaExisting), Numbers{2});
    EXPECT_EQ(doc.aaExisting.AreaPoly(0)->FillPattern(), 7);
    EXPECT_TRUE(painter.records.empty());
    EXPECT_TRUE(a.Proposed());
    EXPECT_EQ(a.IndexField->asInteger(), 1);
    EXPECT_FALSE(a.InhibitOffsetPaint());
    doc.ScanArea(true, false);
    EXPECT_EQ(painter.numbers(), Numbers{1});

    EXPECT_EQ(doc.GetRegionParentFillStyle(3, rt_IncludeExclude), 1);
    EXPECT_EQ(doc.GetRegionParentFillStyle(5, rt_TopsoilStrip), 5);
    EXPECT_EQ(doc.GetRegionParentFillStyle(6, rt_Other), 1);
}

TEST_F(Sets, TheSetsSpanTheProjectAndUseTheCalculationsScale)
{
    AddRegion({rt_IncludeExclude, true, {{-50, -50}, {30000, -50}, {30000, 20000}, {-50, 20000}}});
    doc.LoadRegions();
    // Before the first calculation: 100 drawing units between nodes.
    ASSERT_EQ(doc.baProject.Count(), 1);
    EXPECT_EQ(doc.baProject.TicPerGrid(), 100.0);
    EXPECT_GE(doc.baProject.ProjectWidthReal(), 30000.0);
    EXPECT_GE(doc.baProject.ProjectHeightReal(), 20000.0);
    EXPECT_EQ(doc.baProject.AreaPoly(0)->MinX(), -50.0);
    EXPECT_EQ(doc.baProject.AreaPoly(0)->MaxY(), 20000.0);
    EXPECT_FALSE(doc.baProject.GridNodesCached());

    // Once the grid is sized, its scale and offset; the per-node answers
    // are left to the calculation, which asks about every node.
    doc.setTicPerSquare(50.0);
    doc.HeaderInfo()->CalculationOffset = {50, 50};
    doc.HeaderInfo()->CalculationSize = {35000, 20050};
    doc.setCADOriginY(20000.0); // rows count down from the top
    host.CADScaling = true;
    doc.LoadRegions();
    EXPECT_EQ(doc.baProject.TicPerGrid(), 50.0);
    EXPECT_EQ(doc.baProject.CalculationOffset(), (TQMVRealPoint{50, 50}));
    EXPECT_TRUE(doc.baProject.CADCoordinates());
    EXPECT_EQ(doc.baProject.CADOriginY(), 20000.0);
    EXPECT_FALSE(doc.baProject.GridNodesCached());
    std::int32_t cols = 0, rows = 0;
    ASSERT_TRUE(doc.CalcGridSize(cols, rows));
    EXPECT_EQ(cols, 701);
    EXPECT_EQ(rows, 402);
    EXPECT_TRUE(doc.baProject.InCalculation(300, 200));
    EXPECT_FALSE(doc.baProject.InCalculation(650, 200));

    // Without regions every set is empty and the boundary takes in every point.
    doc.tblRegion.setFiltered(false);
    doc.tblRegion.first();
    doc.tblRegion.deleteRecord();
    doc.LoadRegions();
    EXPECT_EQ(doc.baProject.Count(), 0);
    EXPECT_EQ(doc.baTopsoilStrip.Count(), 0);
    EXPECT_EQ(doc.baTopsoilSpread.Count(), 0);
    EXPECT_TRUE(doc.baProject.InCalculation(-5000, 9));
    EXPECT_FALSE(doc.baTopsoilStrip.InCalculation(5, 5));
}

TEST_F(Sets, APolygonThatCannotBeMeasuredStopsTheLoadSilently)
{
    AddRegion({rt_IncludeExclude, true, Square(0, 0, 100)});
    AddRegion({rt_IncludeExclude, true, {{10, 10}}}); // too few corners
    auto& r = doc.tblRegion;
    r.setProposed(true);
    r.setSelected(1);
    EXPECT_THROW(doc.LoadRegions(), gv::Abort);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Area Error");
    EXPECT_EQ(ui.boxes[0].icon, gv::MsgIcon::Error);
    EXPECT_NE(ui.boxes[0].text.find("region 2"), std::string::npos) << ui.boxes[0].text;
    // The table is back as it was.
    EXPECT_TRUE(r.Proposed());
    EXPECT_FALSE(r.ShowBoth());
    EXPECT_TRUE(r.filtered());
    EXPECT_EQ(r.IndexField->asInteger(), 1);
}

TEST(SetLoads, AnInvalidPolygonIsDeletedWhenTheUserSaysSo)
{
    gv::FakeUserInterface ui;
    gv::FakeBusyDialog busy{&ui};
    gv::FakeMessageSink messages;
    gv::FakeDocumentHost host;
    GuardedDocument doc{host, ui, busy, messages};
    doc.Initialize();
    for (int i = 0; i < 2; ++i) {
        doc.tblPoly.append();
        doc.tblPoly.post();
    }

    ui.answer(gv::MsgButton::No);
    EXPECT_THROW(doc.Guarded([] { throw e_InvalidPolygon("Error creating area - 2: bad.\n\nDelete?", 2, false); }),
                 gv::Abort);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Invalid Area");
    EXPECT_EQ(ui.boxes[0].icon, gv::MsgIcon::Error);
    EXPECT_EQ(ui.boxes[0].buttons, gv::MsgButton::Yes | gv::MsgButton::No);
    EXPECT_TRUE(doc.tblPoly.GoToObject(2));

    ui.answer(gv::MsgButton::Yes);
    EXPECT_THROW(doc.Guarded([] { throw e_InvalidPolygon("Error creating area - 2: bad.\n\nDelete?", 2, false); }),
                 gv::Abort);
    EXPECT_FALSE(doc.tblPoly.GoToObject(2));
    EXPECT_TRUE(doc.tblPoly.GoToObject(1));
    EXPECT_EQ(messages.count(gv::WM_AREASCHANGED), 1u);
}
