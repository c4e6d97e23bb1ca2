// Units, the metric elevation unit, display formats and captions, the
// project options, and the one scale every real-world length goes by.

#include "ProjectFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gvtest;

namespace {

// Drives the document's unit and scale settings and checks what they do to stored values, texts,
// captions and formats. The metric switch is tested by snapshots: a filled project is read into a
// list in a fixed order, switched, read again, and the two lists are compared place by place.
// Later tests turn to the scale, where the header's units, factor, resolution and tablet factor
// decide how far a drawing unit reaches on the site, and to the area figures built on it.
class Units : public ProjectFixture {
protected:
    // An English project drawn at a foot per drawing unit.
    void FootPerUnit()
    {
        // Feet per drawing unit come out as Factor / 12 / Resolution, here 12 / 12 / 1 = 1.
        // Drawing coordinates can then be read as feet and the areas checked by hand.
        THeaderInfo& h = *doc.HeaderInfo();
        h.Units = 3;
        h.Factor = 12.0;
        h.Resolution = 1;
        h.TabletFactor = 1.0;
    }

    // A metric project in millimetres with one value in every field the
    // unit switch converts, and the runs and pitch it leaves alone (metres
    // and a percentage whatever the elevation unit).
    void MetricProject()
    {
        THeaderInfo& h = *doc.HeaderInfo();
        h.Units = 2;
        h.Metric_Units = 0;
        h.Match_Rise = "250";
        h.MinElevation = "95000";
        h.MaxElevation = "105000";
        h.ContourIncrement = "500";
        h.Match_Run = "10";
        h.Match_Pitch = "2.50";
        AddContour({false, 12500.0, {{0, 0}, {1, 1}}});
        AddContour({true, 12345.6, {{0, 0}, {1, 1}}});
        AddPoint({false, 101300.0, {5, 5}});
        AddArea({true,
                 {{0, 0, 12000}, {5, 0, 12100}, {5, 5, 12200}},
                 {{600.0, "Gravel"}},
                 {{-1, -1, 12000}, {6, -1, 12100}, {6, 6, 12200}},
                 0.5});
        AddRegion({rt_TopsoilStrip, true, Square(0, 0, 10), 150.0});
        AddTrench({{{0, 0, 9000}, {5, 0, 8950}}});
        auto& t = doc.tblTrench;
        t.edit();
        for (const char* name : {"Slope_Wall_Rise", "Width", "Max_Vert_Wall", "Pipe_Diameter", "Bottom_Bed",
                                 "Side_Bed", "Top_Bed", "Lining_Depth"})
            t.fieldByName(name).setAsFloat(600.0);
        t.fieldByName("Slope_Wall_Run").setAsFloat(1.5);
        t.post();
        AddDesignLine({true, {{0, 0, 12500}, {5, 5, 12750}}});
        const std::int32_t clay = AddMaterial("Clay");
        AddBoring({"B-2", {4, 4}, 13000.0, {}});
        // Depths count from the surface: 12400 - 11900 = 500 and 12400 - 9400 = 3000.
        AddBoring({"B-1", {2, 2}, 12400.0, {{clay, 12400, 11900, 500}, {clay, 11900, 9400, 3000}}});
        // Filling the tables must not count as a change, or a test could not tell a switch that
        // does nothing from one that converts.
        doc.ResetChanged();
    }

    // Every value the switch converts, in a fixed order.
    std::vector<double> Converted()
    {
        std::vector<double> out;
        auto all = [&out](gv::Dataset& t, std::vector<const char*> fields) {
            gv::DataSource* master = t.masterSource();
            // A detail table with its master on would list only the current object's records, and
            // the filter could hide more. Both are put back, since the tests go on with the same
            // tables.
            t.setMasterSource(nullptr);
            const bool filtered = t.filtered();
            t.setFiltered(false);
            // The list runs record by record and, within a record, field by field. A place in it
            // means the same value on each call as long as no record is added or moved.
            for (t.first(); !t.eof(); t.next())
                for (const char* f : fields)
                    out.push_back(t.fieldByName(f).asFloat());
            t.setFiltered(filtered);
            t.setMasterSource(master);
        };
        all(doc.tblContour, {"Elevation"});
        all(doc.tblPoint, {"Elevation"});
        all(doc.tblPolyXY, {"Elevation"});
        all(doc.tblPolyOffsetXY, {"Elevation"});
        all(doc.tblPolyLayer, {"Depth"});
        all(doc.tblRegion, {"Depth"});
        all(doc.tblTrench, {"Slope_Wall_Rise", "Width", "Max_Vert_Wall", "Pipe_Diameter", "Bottom_Bed", "Side_Bed",
                            "Top_Bed", "Lining_Depth"});
        all(doc.tblTrenchXY, {"Inverse_Elevation"});
        all(doc.tblDes_LineXY, {"Elevation"});
        all(doc.tblBorings, {"Elevation"});
        all(doc.tblBoringLogs, {"TopElevation", "BottomElevation", "Depth"});
        return out;
    }
};

} // namespace

TEST_F(Units, SwitchingTheMetricUnitConvertsTheStoredValuesBothWays)
{
    MetricProject();
    const std::vector<double> millimetres = Converted();
    doc.tblContour.setSelected(2);

    doc.ConvertMetric(0);
    EXPECT_FALSE(doc.Changed()) << "the unit it already has";

    doc.ConvertMetric(1);
    EXPECT_EQ(doc.HeaderInfo()->Metric_Units, 1);
    EXPECT_TRUE(doc.DataChanged());
    EXPECT_TRUE(doc.HeaderChanged());
    const std::vector<double> metres = Converted();
    ASSERT_EQ(metres.size(), millimetres.size());
    for (std::size_t i = 0; i < metres.size(); ++i)
        EXPECT_DOUBLE_EQ(metres[i], millimetres[i] / 1000.0) << i;
    EXPECT_EQ(metres[0], 12.5); // existing and proposed contours alike
    const THeaderInfo& h = *doc.HeaderInfo();
    // The texts are rewritten in short form: 250 / 1000 becomes 0.25 and 95000 / 1000 becomes 95,
    // with no zeros added.
    EXPECT_EQ(std::vector<std::string>({h.Match_Rise, h.MinElevation, h.MaxElevation, h.ContourIncrement}),
              std::vector<std::string>({"0.25", "95", "105", "0.5"}));
    doc.tblTrench.first();
    EXPECT_EQ(doc.tblTrench.fieldByName("Width").asFloat(), 0.6);
    EXPECT_EQ(doc.tblTrench.fieldByName("Slope_Wall_Run").asFloat(), 1.5);
    EXPECT_EQ(doc.HeaderInfo()->Match_Run, "10");
    EXPECT_EQ(doc.HeaderInfo()->Match_Pitch, "2.50");
    EXPECT_EQ(doc.tblContour.Selected(), 2) << "the selection stays";
    EXPECT_TRUE(doc.tblContour.filtered());

    doc.ConvertMetric(0);
    // Exact equality, not nearness: 12345.6 goes to 12.3456 and must come back as the same number,
    // or switching to and fro would let the elevations drift.
    EXPECT_EQ(Converted(), millimetres);
    EXPECT_EQ(std::vector<std::string>({h.Match_Rise, h.MinElevation, h.MaxElevation, h.ContourIncrement}),
              std::vector<std::string>({"250", "95000", "105000", "500"}));
}

TEST_F(Units, ANewStratumAfterTheSwitchStartsAtTheConvertedLastBottom)
{
    MetricProject();
    ASSERT_EQ(doc.tblBorings.fieldByName("Boring_id").asString(), "B-1");
    doc.ConvertMetric(1);
    EXPECT_EQ(doc.tblBorings.fieldByName("Boring_id").asString(), "B-1") << "the current boring stays";
    auto& logs = doc.tblBoringLogs;
    logs.last();
    logs.append();
    // B-1 ends at 9400 mm, so the new top is 9.4. The last elevation kept for new strata has to
    // follow the switch, or the top would start at 9400.
    EXPECT_EQ(logs.fieldByName("TopElevation").asFloat(), 9.4);
    logs.cancel();
}

TEST_F(Units, AMalformedTextStopsTheSwitchBeforeAnythingChanges)
{
    // Each pass spoils one text, and the null pointer stands for the entry in the balance list.
    // The pointers are taken before Initialize runs, so the header has to stay the same object
    // through it.
    for (std::string* text : {&doc.HeaderInfo()->Match_Rise, &doc.HeaderInfo()->MinElevation,
                              &doc.HeaderInfo()->MaxElevation, &doc.HeaderInfo()->ContourIncrement,
                              static_cast<std::string*>(nullptr)}) {
        doc.Initialize();
        MetricProject();
        THeaderInfo& h = *doc.HeaderInfo();
        // The list gets an entry so that the last pass has something to spoil. The comma in 2,5
        // makes a text unreadable, as these texts use a point.
        doc.BalanceList() = {"250"};
        (text ? *text : doc.BalanceList()[0]) = "2,5";
        const auto texts = [&] {
            return std::vector<std::string>{h.Match_Rise, h.MinElevation, h.MaxElevation, h.ContourIncrement,
                                            doc.BalanceList()[0]};
        };
        const std::vector<std::string> before = texts();
        const std::vector<double> values = Converted();
        // The bad text may be the last one looked at, so all five have to be read before the first
        // value is written. Converting along the way would leave part of the project in metres and
        // part in millimetres.
        EXPECT_THROW(doc.ConvertMetric(1), std::invalid_argument);
        EXPECT_EQ(h.Metric_Units, 0);
        EXPECT_EQ(texts(), before);
        EXPECT_EQ(Converted(), values);
    }
}

// A balance applied in millimetres and taken back after the switch takes
// back the same height.
TEST_F(Units, ABalanceMadeInMillimetresIsTakenBackInMetres)
{
    MetricProject();
    const std::vector<double> millimetres = Converted();
    // The height is given in metres and noted as a text in the project's elevation unit, so 0.25
    // becomes 250.
    doc.BalanceProject(0.25);
    ASSERT_EQ(doc.BalanceList(), std::vector<std::string>{"250"});
    ASSERT_NE(Converted(), millimetres);
    doc.ConvertMetric(1);
    // Taking the balance back uses the height in this list, so the entry must change with the
    // elevations. Left at 250 it would stand for 250 m.
    EXPECT_EQ(doc.BalanceList(), std::vector<std::string>{"0.25"});
    doc.UndoBalanceProject();
    const std::vector<double> metres = Converted();
    ASSERT_EQ(metres.size(), millimetres.size());
    // A tolerance here, because adding and subtracting the height in different units can round the
    // last digits differently.
    for (std::size_t i = 0; i < metres.size(); ++i)
        EXPECT_NEAR(metres[i], millimetres[i] / 1000.0, 1e-9) << i;
}

TEST_F(Units, UnitsAndCaptions)
{
    doc.HeaderInfo()->TabletFactor = 2.54;
    // Choosing the units puts the tablet factor back to 1, so any other factor has to be set after
    // them.
    doc.setUnits(2);
    EXPECT_EQ(doc.HeaderInfo()->Units, 2);
    EXPECT_EQ(doc.HeaderInfo()->TabletFactor, 1.0);
    EXPECT_THROW(doc.setUnits(4), std::invalid_argument);

    struct Case {
        std::int32_t units, metric;
        bool exponents;
        const char *depth, *area, *volume;
    };
    // The metric unit counts only for units 2, and there it changes the depth caption alone: area
    // and volume stay in square and cubic metres. In the last two cases it is 1 and the captions
    // are still in feet and yards.
    for (const Case& c : std::initializer_list<Case>{
             {2, 1, false, "Depth~(m)", "Area~(m\u00B2)", "Volume~(m\u00B3)"},
             {2, 0, true, "Depth~(mm)", "Area~(m\u00B2)", "Volume~(m\u00B3)"},
             {3, 1, true, "Depth~(ft)", "Area~(ft\u00B2)", "Volume~(y\u00B3)"},
             {1, 1, false, "Depth~(ft)", "Area~(SF)", "Volume~(CY)"}}) {
        doc.HeaderInfo()->Units = c.units;
        doc.HeaderInfo()->Metric_Units = c.metric;
        doc.updateLabels(c.exponents);
        SCOPED_TRACE(c.depth);
        EXPECT_EQ(doc.tblPolyLayer.DepthField->displayLabel(), c.depth);
        EXPECT_EQ(doc.tblPoly.PerimeterField->displayLabel(), c.depth);
        EXPECT_EQ(doc.tblPoly.OffsetPerimeterField->displayLabel(), c.depth);
        EXPECT_EQ(doc.tblRegion.DepthField->displayLabel(), c.depth);
        EXPECT_EQ(doc.tblPoly.AreaField->displayLabel(), c.area);
        EXPECT_EQ(doc.tblPoly.OffsetAreaField->displayLabel(), c.area);
        EXPECT_EQ(doc.tblRegion.fieldByName("Area").displayLabel(), c.area);
        EXPECT_EQ(doc.tblPolyLayer.VolumeField->displayLabel(), c.volume);
    }
}

TEST_F(Units, DisplayFormatsGoToTheFieldsOfTheirTag)
{
    // Every real field whose format changed, by table and name.
    auto formats = [this] {
        // One entry per field, in the same order on each call, so that two lists can be compared
        // by index.
        std::vector<std::string> out;
        for (gv::Dataset* t : std::initializer_list<gv::Dataset*>{
                 &doc.tblContour, &doc.tblPoint, &doc.tblPoly, &doc.tblPolyXY, &doc.tblPolyOffsetXY,
                 &doc.tblPolyLayer, &doc.tblRegion, &doc.tblRegionXY, &doc.tblTrench, &doc.tblTrenchXY,
                 &doc.tblDes_Line, &doc.tblDes_LineXY, &doc.tblLength, &doc.tblLengthXY, &doc.tblBorings,
                 &doc.tblBoringLogs, &doc.tblMaterial, &doc.tblStrata, &doc.tblGrid, &doc.tblSquare,
                 &doc.tblViewGrid, &doc.tblAnalysis})
            for (int i = 0; i < t->fieldCount(); ++i)
                out.push_back(t->name() + "." + t->field(i).fieldName() + "=" + t->field(i).displayFormat());
        return out;
    };
    auto changed = [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                out.push_back(b[i]);
        return out;
    };

    std::vector<std::string> before = formats();
    doc.setDisplayFormat_A("#,##0.00");
    EXPECT_EQ(changed(before, formats()),
              (std::vector<std::string>{"tblPoly.Area=#,##0.00", "tblPoly.OffsetArea=#,##0.00",
                                        "tblRegion.Area=#,##0.00"}));
    EXPECT_EQ(doc.DisplayFormat_A(), "#,##0.00");

    // Taken afresh, or the area formats set above would show up among the volumes.
    before = formats();
    doc.setDisplayFormat_V("0.0");
    const std::vector<std::string> volumes = changed(before, formats());
    EXPECT_EQ(volumes, (std::vector<std::string>{"tblPolyLayer.Volume=0.0", "tblTrench.Cut=0.0",
                                                 "tblTrench.Fill=0.0", "tblTrench.Bedding=0.0", "tblMaterial.Cut=0.0",
                                                 "tblSquare.Vol_Cut=0.0", "tblSquare.Vol_Fill=0.0",
                                                 "tblSquare.Topsoil_Strip=0.0", "tblSquare.Topsoil_Respread=0.0",
                                                 "tblSquare.Vol_Cut_2=0.0", "tblSquare.Vol_Fill_2=0.0"}));

    before = formats();
    doc.setDisplayFormat_L("0.000");
    const std::vector<std::string> lengths = changed(before, formats());
    // Lengths reach many fields, so a few are looked up by name, and the loop below rules out the
    // tables and the field that must be left alone.
    EXPECT_NE(std::find(lengths.begin(), lengths.end(), "tblContour.Elevation=0.000"), lengths.end());
    EXPECT_NE(std::find(lengths.begin(), lengths.end(), "tblPolyXY.X=0.000"), lengths.end());
    EXPECT_NE(std::find(lengths.begin(), lengths.end(), "tblBoringLogs.Depth=0.000"), lengths.end());
    for (const std::string& f : lengths) {
        EXPECT_EQ(f.find("tblRegionXY."), std::string::npos) << f; // not a table the lengths go to
        EXPECT_EQ(f.find("tblPoly.Area="), std::string::npos) << f;
        EXPECT_EQ(f.find("tblMaterial."), std::string::npos) << f;
    }

    // The same text again changes nothing, even where a field was changed by hand.
    doc.tblPoly.AreaField->setDisplayFormat("0");
    // The document holds this text already, so the call leaves the fields alone. It cannot be used
    // to restore a field that was changed on its own.
    doc.setDisplayFormat_A("#,##0.00");
    EXPECT_EQ(doc.tblPoly.AreaField->displayFormat(), "0");
}

TEST_F(Units, ProjectOptions)
{
    // Boring defaults: texts with a point, 1.31 for what does not read.
    AddMaterial("Loam", true);
    AddMaterial("Clay");
    // "abc" falls back to 1.31 without an exception, unlike the metric switch, which throws on a
    // text it cannot read.
    doc.setBoringDefaults("abc", "1.2", true);
    EXPECT_EQ(doc.HeaderInfo()->BoringDefaultSwell, 1.31);
    EXPECT_EQ(doc.HeaderInfo()->BoringTopsoilSwell, 1.2);
    EXPECT_TRUE(doc.HeaderInfo()->DefaultUseAsFill);
    auto& m = doc.tblMaterial;
    ASSERT_TRUE(m.locate("Description", {"Loam"}));
    // The defaults are also written to materials already in the table, not just used for new ones.
    EXPECT_EQ(m.SwellFactorField->asFloat(), 1.2);
    ASSERT_TRUE(m.locate("Description", {"Clay"}));
    EXPECT_EQ(m.SwellFactorField->asFloat(), 1.31) << "not a topsoil";

    doc.setBoringProperties(true, 2, true);
    EXPECT_TRUE(doc.HeaderInfo()->BoringEnterDepths);
    EXPECT_EQ(doc.HeaderInfo()->BoringSurfaceElevationType, 2);
    EXPECT_FALSE(doc.DisplayBoringElevation());
    EXPECT_TRUE(doc.tblBoringLogs.fieldByName("BottomElevation").readOnly());
    EXPECT_FALSE(doc.tblBoringLogs.DepthField->readOnly());
    doc.tblBorings.append();
    EXPECT_EQ(doc.tblBorings.ElevationField->asFloat(), 0.0) << "a new boring starts at 0";
    EXPECT_FALSE(doc.tblBorings.ElevationField->isNull());
    doc.tblBorings.cancel();

    doc.SetGridIndex(1);
    // One call orders both the grid and the squares: 1 puts the column first and 0 the row.
    EXPECT_EQ(doc.tblGrid.indexFieldNames(), "Col;Row");
    EXPECT_EQ(doc.tblGrid.IndexName(), "tblGridIdxCol");
    EXPECT_EQ(doc.tblSquare.IndexName(), "tblSquareIdxCol");
    doc.SetGridIndex(0);
    EXPECT_EQ(doc.tblSquare.indexFieldNames(), "Row;Col");
    EXPECT_EQ(doc.tblSquare.IndexName(), "tblSquarePrimary");

    doc.setGridShowOB(false);
    // Hiding works through the grid table's filter, and showing takes the filter off again.
    EXPECT_TRUE(doc.tblGrid.filtered());
    doc.setGridShowOB(true);
    EXPECT_TRUE(doc.GridShowOB());
    EXPECT_FALSE(doc.tblGrid.filtered());
}

TEST_F(Units, TheMaterialReportShowsEachLayerWithItsArea)
{
    AddArea({false, {{0, 0, 1}}, {{0.5, "Sand"}, {0.2, "Clay"}}});
    AddArea({false, {{0, 0, 1}}, {{0.3, "Clay"}}});
    doc.setMaterialReport(true);
    auto& l = doc.tblPolyLayer;
    std::vector<std::pair<std::string, std::int32_t>> rows;
    // The report turns the usual link round: the layers of all areas are walked, and the area
    // table follows to the owner of the current layer. That is why tblPoly can be read in the loop
    // without being moved.
    for (l.first(); !l.eof(); l.next())
        rows.emplace_back(l.MaterialField->asString(), doc.tblPoly.IndexField->asInteger());
    // Sorted by material and then by area, so the two Clay layers come together although area 1
    // has Sand first.
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::int32_t>>{{"Clay", 1}, {"Clay", 2}, {"Sand", 1}}));
    doc.setMaterialReport(false);
    EXPECT_EQ(doc.tblPoly.masterSource(), nullptr);
    EXPECT_EQ(l.masterSource(), &doc.dsPoly);
    EXPECT_EQ(l.indexFieldNames(), "Poly_No;Poly_Layer_No");
}

// ---------------------------------------------------------------------------
// The scale of real-world lengths

TEST(ProjectScale, AMetricProjectMeasuresAlikeOnAnInchAndACentimetreTablet)
{
    // One inch of paper at 1:500: 12.7 m on the site, whichever way the
    // tablet counts it.
    const TProjectScale inchTablet{2, 500.0, 1000, 2.54}; // 1000 points per inch
    const TProjectScale cmTablet{2, 500.0, 1000, 1.0};    // 1000 points per centimetre
    // 1000 points are 1 inch, or 2.54 cm of paper, and 2.54 cm x 500 = 1270 cm = 12.7 m.
    EXPECT_DOUBLE_EQ(DrawingToRealLength(1000.0, inchTablet), 12.7);
    EXPECT_DOUBLE_EQ(DrawingToRealLength(2540.0, cmTablet), 12.7);
    EXPECT_DOUBLE_EQ(DrawingToRealArea(1000.0 * 1000.0, inchTablet), 12.7 * 12.7);
    EXPECT_DOUBLE_EQ(RealToDrawingLength(12.7, inchTablet), 1000.0);
    EXPECT_DOUBLE_EQ(RealToDrawingLength(12.7, cmTablet), 2540.0);

    // English: 1/8 inch to the foot on a 1000 point tablet is 8 ft per inch.
    const TProjectScale english{3, 96.0, 1000, 1.0};
    // 96 inches on the site to an inch of paper is 8 ft, spread over 1000 points: 0.008 ft per
    // point.
    EXPECT_DOUBLE_EQ(ScaleAdjFactor(english), 96.0 / 12.0 / 1000.0);
    EXPECT_DOUBLE_EQ(DrawingToRealLength(1000.0, english), 8.0);
    EXPECT_DOUBLE_EQ(ScaleAdjFactor(TProjectScale{1, 96.0, 1000, 1.0}), ScaleAdjFactor(english));

    // An unscaled project measures nothing rather than dividing by zero.
    const TProjectScale unscaled{2, 500.0, 0, 1.0};
    // With a resolution of 0 both directions answer 0, so a caller gets neither an infinite length
    // nor an exception.
    EXPECT_EQ(DrawingToRealLength(100.0, unscaled), 0.0);
    EXPECT_EQ(RealToDrawingLength(100.0, unscaled), 0.0);
}

TEST_F(Units, TheDocumentMeasuresByTheProjectScale)
{
    THeaderInfo& h = *doc.HeaderInfo();
    h.Units = 2;
    h.Factor = 500.0;
    h.Resolution = 1000;
    h.TabletFactor = 2.54;
    const TProjectScale scale = ProjectScaleOf(h);
    EXPECT_DOUBLE_EQ(DrawingToRealLength(1000.0, scale), 12.7);

    // The sets' areas: drawing units through the coordinate answer (times the
    // tablet factor), then the adjustment factor squared.
    doc.SetCalculating(true);
    EXPECT_DOUBLE_EQ(doc.baProject.AdjFactor(), ScaleAdjFactor(scale));
    doc.SetCalculating(false);
    AddRegion({rt_IncludeExclude, true, Square(0, 0, 1000)});
    // The set calculates from the regions loaded into it, so loading comes after the region is
    // stored and before CalcRegionArea.
    doc.LoadRegions();
    doc.SetCalculating(false);
    doc.baProject.CalcRegionArea();
    // The square is 12.7 m on a side, so both ways of measuring must come to 161.29 square metres.
    EXPECT_NEAR(doc.baProject.Area(), DrawingToRealArea(1000.0 * 1000.0, scale), 1e-6);
}

TEST_F(Units, ACompletedAreaGetsItsOvercutOutlineAreasAndLayerVolumes)
{
    FootPerUnit();
    // Rock carries the overcut flag and Sand does not, so one layer is measured on the widened
    // square and the other on the drawn one.
    AddArea({true, {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 10, 1}}, {{3.0, "Sand"}, {2.7, "Rock", true}}, {}, 1.0});
    auto& a = doc.tblPoly;
    a.setFiltered(false);
    ASSERT_TRUE(a.GoToObject(1));
    doc.ResetChanged();
    messages.take();
    doc.CalculateOffset();

    EXPECT_DOUBLE_EQ(a.AreaField->asFloat(), 100.0);
    EXPECT_DOUBLE_EQ(a.PerimeterField->asFloat(), 40.0);
    // An overcut of 1 ft on each side makes the 10 by 10 square 12 by 12, with an area of 144 and
    // a perimeter of 48.
    EXPECT_NEAR(a.OffsetAreaField->asFloat(), 144.0, 1e-9);
    EXPECT_NEAR(a.OffsetPerimeterField->asFloat(), 48.0, 1e-9);
    EXPECT_DOUBLE_EQ(a.DepthField->asFloat(), 5.7);
    auto& l = doc.tblPolyLayer;
    l.first();
    EXPECT_DOUBLE_EQ(l.VolumeField->asFloat(), 3.0 * 100.0 / 27.0); // cubic yards
    l.next();
    // 2.7 x 144 / 27 = 14.4, where the drawn square would give 10.
    EXPECT_NEAR(l.VolumeField->asFloat(), 2.7 * 144.0 / 27.0, 1e-9) << "with the overcut";
    auto& outline = doc.tblPolyOffsetXY;
    outline.first();
    EXPECT_NEAR(outline.FldX->asFloat(), -1.0, 1e-9);
    EXPECT_NEAR(outline.FldY->asFloat(), -1.0, 1e-9);
    EXPECT_EQ(outline.recordCount(), 5u) << "one per corner of the closed ring";
    EXPECT_EQ(outline.PointNoField->asInteger(), 1);
    EXPECT_FALSE(doc.Calculating());
    EXPECT_FALSE(doc.Changed()) << "figures follow the area, they are no edit";
    EXPECT_TRUE(messages.empty());

    // Posting the completed area computes them again: a wider overcut.
    a.edit();
    a.OffsetField->setAsFloat(2.0);
    a.post();
    // An overcut of 2 ft on each side makes the square 14 by 14.
    EXPECT_NEAR(a.OffsetAreaField->asFloat(), 196.0, 1e-9);
    // Still 5: the new outline replaces the old one and is not added to it.
    EXPECT_EQ(outline.recordCount(), 5u);
    // The one message belongs to the edit. Writing the new figures back during the same post adds
    // none.
    EXPECT_EQ(messages.count(gv::WM_AREASCHANGED), 1u);

    EXPECT_TRUE(ui.boxes.empty());

    // An area that cannot be measured keeps its figures, and the edit says
    // why, as loading the areas and Calculate do.
    AddArea({true, {{5, 5, 1}}});
    ASSERT_TRUE(a.GoToObject(2));
    a.edit();
    // A figure that no calculation would give, so it shows whether the failed run wrote over the
    // field.
    a.AreaField->setAsFloat(7.0);
    a.post();
    EXPECT_EQ(a.AreaField->asFloat(), 7.0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Area Error");
    EXPECT_EQ(ui.boxes[0].icon, gv::MsgIcon::Error);
    EXPECT_EQ(ui.boxes[0].text, "Error 41 calculating area and perimeter of area 2 - Area 2.\n\n"
                                "Not enough points to calculate area.");
    doc.CalculateOffset();
    EXPECT_EQ(a.AreaField->asFloat(), 7.0);
    EXPECT_EQ(ui.boxes.size(), 2u);
}

// The last corner equals the first only to 4 decimals: the program closes
// the ring on the first corner, puts that in the table and says what it
// changed, at the edit as when the area is read from a file.
TEST_F(Units, ANearlyClosedAreaIsClosedOnItsFirstCornerAndTheUserIsTold)
{
    FootPerUnit();
    // The fifth corner lies 0.00003 and 0.00002 off the first, equal when rounded to 4 decimals
    // but not the same number. The name is given because the box quotes it.
    AddArea({true, {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 10, 1}, {0.00003, -0.00002, 1}}, {}, {}, 0.0,
             at_Surface, false, true, 0xFF0000, 2, 0, 1, "Lot"});
    auto& a = doc.tblPoly;
    a.setFiltered(false);
    ASSERT_TRUE(a.GoToObject(1));
    doc.CalculateOffset();
    EXPECT_DOUBLE_EQ(a.AreaField->asFloat(), 100.0);
    auto& xy = doc.tblPolyXY;
    // Still five: the near corner is taken out and a copy of the first stands in its place.
    ASSERT_EQ(xy.recordCount(), 5u);
    xy.last();
    EXPECT_EQ(xy.FldX->asFloat(), 0.0);
    EXPECT_EQ(xy.FldY->asFloat(), 0.0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].title, "Area not closed");
    EXPECT_EQ(ui.boxes[0].text, "Area 1 - Lot ended less than 0.01 ft from its first corner. The program took that "
                                "last corner out and closed the area on its first corner. Please check this area.");
    // Closed now: the next edit has nothing to say.
    doc.CalculateOffset();
    // The stored last corner now equals the first, so there is nothing left to correct and no
    // second box appears.
    EXPECT_EQ(ui.boxes.size(), 1u);
}
