// The document's data: header records and their defaults, the tables, their
// fields, indexes and master-detail links.

#include "ProjectFixture.h"

#include <gtest/gtest.h>

using namespace gvtest;

namespace {

// Creates documents on fake ports and checks their header defaults, open tables, field and index
// definitions, and the way detail tables and filters follow their masters. The life-cycle tests
// build TdmDirt by hand on a Ports object, since they must see it before Initialize or control
// when that runs; the tests that need records use the project fixture. A document is built on
// references to these members, so Ports is declared before it and destroyed after it. The busy
// dialog takes the address of ui, which is why ui comes first.
struct Ports {
    gv::FakeUserInterface ui;
    gv::FakeBusyDialog busy{&ui};
    gv::FakeMessageSink messages;
    gv::FakeDocumentHost host;
};

} // namespace

TEST(DocumentLifeCycle, FreshDocumentHasZeroHeaderAndClosedTables)
{
    Ports p;
    TdmDirt doc(p.host, p.ui, p.busy, p.messages);
    // A reference into the document, so checks after later calls see current values and not a
    // copy.
    const THeaderInfo& h = *doc.HeaderInfo();
    EXPECT_EQ(h.Units, 0);
    EXPECT_EQ(h.Resolution, 0);
    EXPECT_EQ(h.DrawingExtent, TQMVRealPoint{});
    EXPECT_EQ(h.Calc_Min_X, 0.0);
    // Before Initialize the elevation texts are empty; afterwards they read "0".
    EXPECT_TRUE(h.MaxElevation.empty());
    EXPECT_FALSE(h.DefaultUseAsFill);
    EXPECT_EQ(doc.Plot3DInfo()->Mag, 0.0);
    EXPECT_FALSE(doc.Plot3DInfo()->Mesh);
    EXPECT_EQ(doc.HeaderInfo_GV()->AlignPoint0, TQMVRealPoint{});
    // The tables have different classes, so the list names gv::Dataset* as the common type; it
    // could not be deduced from the elements.
    for (gv::Dataset* t : std::initializer_list<gv::Dataset*>{&doc.tblContour, &doc.tblPoint, &doc.tblPoly,
                                                              &doc.tblRegion, &doc.tblBorings, &doc.tblMaterial,
                                                              &doc.tblStrata, &doc.tblGrid})
        EXPECT_FALSE(t->active()) << t->name();
    EXPECT_EQ(doc.GridSize(), 100);
    EXPECT_EQ(doc.DefaultCopyLayer(), 0);
    // The document's constructor has set this caption on the dialog it was given.
    EXPECT_EQ(p.busy.caption(), "Calculating");
    EXPECT_EQ(doc.dlgSave.defaultExt, "ewd");
    EXPECT_EQ(doc.dlgOpen.filter, "Hollenbrak Earth Data|*.ewd|All Files|*.*");
}

// Fills the header with values first, because a default can be told from a kept value just when
// the field held something else. Shrink and Match_Rise must be reset; the scale, the factors, the
// swell and the calculation offset must survive.
TEST(DocumentLifeCycle, InitializeSetsDefaultsAndKeepsWhatAFreshProjectKeeps)
{
    Ports p;
    TdmDirt doc(p.host, p.ui, p.busy, p.messages);
    THeaderInfo& h = *doc.HeaderInfo();
    h.Scale = "1\" = 20'";
    h.Factor = 240.0;
    h.TabletFactor = 2.5;
    h.Shrink = 3.0;
    h.BoringDefaultSwell = 1.2;
    h.CalculationOffset = {5, 6};
    h.Match_Rise = "1";
    doc.Plot3DInfo()->Existing_Proposed_CutFill = 2;
    doc.setDefaultCopyLayer(1);
    doc.setDefaultCopyTrench(2);

    doc.Initialize();

    EXPECT_EQ(h.Units, 3); // 0 is no units code
    EXPECT_EQ(h.MaxElevation, "0");
    EXPECT_EQ(h.MinElevation, "0");
    EXPECT_EQ(h.ContourIncrement, "0");
    EXPECT_EQ(h.DrawingExtent, (TQMVRealPoint{8500, 11000}));
    EXPECT_EQ(h.Origin, TQMVRealPoint{});
    EXPECT_EQ(h.Resolution, 1000);
    EXPECT_EQ(h.Metric_Units, 1);
    // Taken from the document's default copy settings made above, 1 for layers and 2 for trenches,
    // and not from fixed values.
    EXPECT_EQ(h.CopyLayer, 1);
    EXPECT_EQ(h.CopyTrench, 2);
    EXPECT_EQ(h.Shrink, 0.0);
    EXPECT_TRUE(h.Match_Rise.empty());
    // The extent starts inverted, with the minimum at 1e300 and the maximum at -1e300, so the
    // first point compared becomes both limits. Starting at 0 would keep the origin inside every
    // extent.
    EXPECT_EQ(h.Calc_Min_X, 1e300);
    EXPECT_EQ(h.Calc_Max_Y, -1e300);
    EXPECT_TRUE(h.DefaultUseAsFill);
    // Kept.
    EXPECT_EQ(h.Scale, "1\" = 20'");
    EXPECT_EQ(h.Factor, 240.0);
    EXPECT_EQ(h.TabletFactor, 2.5);
    EXPECT_EQ(h.BoringDefaultSwell, 1.2);
    EXPECT_EQ(h.CalculationOffset, (TQMVRealPoint{5, 6}));

    const T3DInfo& d = *doc.Plot3DInfo();
    EXPECT_FALSE(d.Scaled);
    EXPECT_EQ(d.CenterX, 100);
    EXPECT_EQ(d.CenterY, 100);
    EXPECT_EQ(d.Mag, 1.0);
    EXPECT_TRUE(d.Mesh);
    EXPECT_EQ(d.ScaleZ, 1.0);
    EXPECT_EQ(d.AngleX, 50.0);
    EXPECT_EQ(d.AngleZ, 45.0);
    // The one 3D setting here that is kept: it was 2 before Initialize, while the others get their
    // defaults.
    EXPECT_EQ(d.Existing_Proposed_CutFill, 2);
    // Both alignment points move from (0, 0), a real position, to (-1, -1).
    EXPECT_EQ(doc.HeaderInfo_GV()->AlignPoint0, (TQMVRealPoint{-1, -1}));
    EXPECT_EQ(doc.HeaderInfo_GV()->AlignPoint1, (TQMVRealPoint{-1, -1}));
}

// A new project in the window: the last project's header is cleared first,
// so that after Initialize the header is the first start's, units aside.
TEST(DocumentLifeCycle, ClearedHeadersThenInitializeAreTheFirstStartsButTheUnits)
{
    Ports p;
    // Serves as the yardstick: the other document is compared with what a first start gives, not
    // with numbers written out here.
    TdmDirt first(p.host, p.ui, p.busy, p.messages);
    first.Initialize();
    TdmDirt doc(p.host, p.ui, p.busy, p.messages);
    THeaderInfo& h = *doc.HeaderInfo();
    h.Units = 2;
    h.Factor = 240.0;
    h.GridOffsetX = 40.0;
    h.ProjectExtents = {1400, 1100};
    h.TopsoilStrip = true;
    h.BoringTopsoilSwell = 1.25;
    doc.Plot3DInfo()->Existing_Proposed_CutFill = 2;
    doc.HeaderInfo_GV()->MultipleDrawings = true;

    // The order matters. Initialize keeps fields such as Factor, so without clearing first the old
    // project's 240 would carry over. Units pass through both calls because 2 is a valid code.
    ClearHeaders(*doc.HeaderInfo(), *doc.Plot3DInfo(), *doc.HeaderInfo_GV());
    doc.Initialize();

    EXPECT_EQ(h.Units, 2);
    h.Units = first.HeaderInfo()->Units;
    const THeaderInfo& f = *first.HeaderInfo();
    EXPECT_EQ(h.Factor, f.Factor);
    EXPECT_EQ(h.GridOffsetX, f.GridOffsetX);
    EXPECT_EQ(h.ProjectExtents, f.ProjectExtents);
    EXPECT_EQ(h.TopsoilStrip, f.TopsoilStrip);
    EXPECT_EQ(h.BoringTopsoilSwell, f.BoringTopsoilSwell);
    EXPECT_EQ(doc.Plot3DInfo()->Existing_Proposed_CutFill, first.Plot3DInfo()->Existing_Proposed_CutFill);
    EXPECT_EQ(doc.HeaderInfo_GV()->MultipleDrawings, first.HeaderInfo_GV()->MultipleDrawings);
}

// Each code gets a new document, so no value can be left over from the pass before. Code 0, tested
// above, is replaced by 3.
TEST(DocumentLifeCycle, InitializeKeepsValidUnits)
{
    for (std::int32_t units : {1, 2, 3}) {
        Ports p;
        TdmDirt doc(p.host, p.ui, p.busy, p.messages);
        doc.HeaderInfo()->Units = units;
        doc.Initialize();
        EXPECT_EQ(doc.HeaderInfo()->Units, units);
    }
}

TEST(DocumentLifeCycle, InitializeOpensTheTablesItShould)
{
    Ports p;
    TdmDirt doc(p.host, p.ui, p.busy, p.messages);
    doc.Initialize();
    for (gv::Dataset* t : std::initializer_list<gv::Dataset*>{
             &doc.tblContour, &doc.tblContourXY, &doc.tblPoint, &doc.tblPoly, &doc.tblPolyXY, &doc.tblPolyOffsetXY,
             &doc.tblPolyLayer, &doc.tblRegion, &doc.tblRegionXY, &doc.tblTrench, &doc.tblTrenchXY, &doc.tblDes_Line,
             &doc.tblDes_LineXY, &doc.tblBorings, &doc.tblBoringLogs, &doc.tblMaterial, &doc.tblLength,
             &doc.tblLengthXY})
        EXPECT_TRUE(t->active()) << t->name();
    // Initialize leaves the work, strata, analysis and grid tables closed, so code that needs them
    // has to open them itself.
    for (gv::Dataset* t : std::initializer_list<gv::Dataset*>{&doc.tblBoringLogs_Work, &doc.tblStrata,
                                                              &doc.tblAnalysis, &doc.tblGrid, &doc.tblSquare})
        EXPECT_FALSE(t->active()) << t->name();
    EXPECT_TRUE(doc.tblLength.Proposed());
    EXPECT_EQ(doc.tblContourXY.masterSource(), &doc.dsContour);
    EXPECT_EQ(doc.tblBoringLogs.masterSource(), &doc.dsBorings);
    // The work and strata tables have no master yet, unlike the boring logs;
    // SetupMaterialDisplay(true) links them to the borings.
    EXPECT_EQ(doc.tblBoringLogs_Work.masterSource(), nullptr);
    EXPECT_EQ(doc.tblStrata.masterSource(), nullptr);
    // These are the highest numbers in use on an empty project. Contours count from 1 and borings
    // from 0, so one more than each gives the first number.
    EXPECT_EQ(doc.MaxContour(), 0);
    EXPECT_EQ(doc.MaxBoring(), -1);
}

// Point and layer tables are indexed by their object's number and then their own, which keeps one
// object's points together and in order. The length points use Contour_No as their object field,
// so a lookup by another name would fail.
TEST(DocumentModel, IndexesAndIndexNames)
{
    Ports p;
    TdmDirt doc(p.host, p.ui, p.busy, p.messages);
    doc.Initialize();
    struct Case {
        TQMVwwMemTable* table;
        const char* fields;
        const char* name;
    };
    for (const Case& c : std::initializer_list<Case>{
             {&doc.tblContour, "Contour_No", "tblContourPrimary"},
             {&doc.tblContourXY, "Contour_No;Contour_Point_No", "tblContourXYPrimary"},
             {&doc.tblPoint, "Point_No", "tblPointPrimary"},
             {&doc.tblPolyOffsetXY, "Poly_No;Poly_Point_No", "tblPolyOffsetXYPrimary"},
             {&doc.tblPolyLayer, "Poly_No;Poly_Layer_No", "tblPolyLayerPrimary"},
             {&doc.tblTrenchXY, "Trench_No;Trench_Point_No", "tblTrenchXYPrimary"},
             {&doc.tblLengthXY, "Contour_No;Length_Point_No", "tblLengthXYPrimary"},
             {&doc.tblBorings, "Point_No", "tblBoringsPrimary"},
             {&doc.tblBoringLogs_Work, "Point_No;Strata_No", "tblBoringLogs_WorkIdx"},
             {&doc.tblMaterial, "Description", "tblMaterialDesc"},
             {&doc.tblGrid, "Row;Col", "tblGridPrimary"},
             {&doc.tblSquare, "", "tblSquarePrimary"},
         }) {
        EXPECT_EQ(c.table->indexFieldNames(), c.fields) << c.table->name();
        EXPECT_EQ(c.table->IndexName(), c.name) << c.table->name();
    }
    // The point-number field each object table derives from its point table.
    EXPECT_EQ(doc.tblContour.IndexXY(), "Contour_Point_No");
    EXPECT_EQ(doc.tblLength.IndexXY(), "Length_Point_No");
    EXPECT_EQ(doc.tblPoly.IndexXY(), "Poly_Point_No");
    EXPECT_EQ(doc.tblTrench.IndexXY(), "Trench_Point_No");
}

TEST(DocumentModel, FieldDefinitions)
{
    Ports p;
    TdmDirt doc(p.host, p.ui, p.busy, p.messages);
    // Field order of a point table and of the areas.
    auto names = [](const gv::Dataset& t) {
        std::string s;
        for (int i = 0; i < t.fieldCount(); ++i)
            s += (i ? ";" : "") + t.field(i).fieldName();
        return s;
    };
    EXPECT_EQ(names(doc.tblPolyOffsetXY), "Poly_Point_No;Elevation;Poly_No;X;Y");
    EXPECT_EQ(names(doc.tblPoly),
              "Poly_No;Proposed;Color;LineWidth;Note;LineStyle;FillStyle;Type;Area_Name;Area;Perimeter;"
              "LastPoint;LastLayer;Group;Negative;Shape;Offset;OffsetArea;OffsetPerimeter;Depth;Completed;"
              "Signed_Area;Area_Type");
    EXPECT_EQ(names(doc.tblBoringLogs),
              "Material;Display;TopElevation;BottomElevation;Depth;Topsoil;Point_No;Strata_No;Material_id;"
              "Color;Fill;LineWidth");

    const gv::Field& offsetArea = doc.tblPoly.fieldByName("OffsetArea");
    EXPECT_EQ(offsetArea.displayLabel(), "Overcut~Area");
    EXPECT_EQ(offsetArea.displayFormat(), "#.00");
    EXPECT_EQ(offsetArea.tag(), 1);
    EXPECT_FALSE(doc.tblPoly.fieldByName("Completed").visible());
    EXPECT_EQ(doc.tblPoly.fieldByName("Signed_Area").kind(), gv::FieldKind::Calculated);
    EXPECT_EQ(doc.tblPoly.fieldByName("Area_Type").size(), 16);
    EXPECT_EQ(doc.tblPolyLayer.fieldByName("Volume").tag(), 2);
    EXPECT_EQ(doc.tblTrench.fieldByName("Slope_Wall_Run").displayFormat(), "0.00");
    EXPECT_EQ(doc.tblTrench.fieldByName("Cut").tag(), 2);
    EXPECT_EQ(doc.tblTrench.fieldByName("LineColor").displayLabel(), "Color");
    // The blank before the underscore belongs to the field's name; fieldByName needs it spelled
    // this way.
    const gv::Field& calc = doc.tblTrenchXY.fieldByName("Calculate _Elevation");
    EXPECT_EQ(calc.displayLabel(), "Calc~Elev");
    EXPECT_EQ(calc.trueText(), "Yes");
    EXPECT_EQ(calc.falseText(), "No");
    const gv::Field& material = doc.tblBoringLogs.fieldByName("Material");
    // Material is not stored in the log. It is looked up in the material table and shows the
    // Description found there.
    EXPECT_EQ(material.kind(), gv::FieldKind::Lookup);
    EXPECT_EQ(material.lookupDataSet(), &doc.tblMaterial);
    EXPECT_EQ(material.lookupResultField(), "Description");
    EXPECT_EQ(doc.tblBorings.fieldByName("Notes").dataType(), gv::FieldType::Memo);
    EXPECT_EQ(doc.tblRegion.fieldByName("Depth").displayLabel(), "Depth (ft)");
    EXPECT_EQ(doc.tblSquare.fieldByName("Vol_Fill_2").tag(), 2);
    EXPECT_EQ(doc.tblSquare.fieldByName("Vol_Fill_2").displayFormat(), "#0.0");
    EXPECT_EQ(doc.tblViewGrid.fieldByName("Elev_Exist_3").kind(), gv::FieldKind::Calculated);
}

// Adds nothing to the fixture, but gives these tests a suite name of their own: GoogleTest does
// not let TEST and TEST_F share the name DocumentModel.
class DocumentModelProject : public ProjectFixture {};

TEST_F(DocumentModelProject, AreaTypeAndSignedArea)
{
    // Not completed: its area figures are not computed and can be set here.
    const std::int32_t a = AddArea({false, {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}}, {}, {}, 0.0, at_Surface, false, false});
    auto& t = doc.tblPoly;
    t.setFiltered(false);
    ASSERT_TRUE(t.GoToObject(a));
    gv::Field& signedArea = t.fieldByName("Signed_Area");
    gv::Field& areaType = t.fieldByName("Area_Type");
    EXPECT_EQ(areaType.asString(), "Surface");
    // The area figure is still empty, and the calculated field passes that on as null, not as 0.
    EXPECT_TRUE(signedArea.isNull());

    struct Case {
        std::int32_t type;
        const char* name;
    };
    // Types 0 to 3 have names. Values on either side of that range, 4 and -1, read "Unknown" and
    // raise no error.
    for (const Case& c : std::initializer_list<Case>{
             {0, "Surface"}, {1, "Other"}, {2, "Subgrade"}, {3, "Basement"}, {4, "Unknown"}, {-1, "Unknown"}}) {
        t.edit();
        t.TypeField->setAsInteger(c.type);
        t.post();
        EXPECT_EQ(areaType.asString(), c.name) << c.type;
    }
    t.edit();
    t.AreaField->setAsFloat(250.0);
    t.post();
    EXPECT_EQ(signedArea.asFloat(), 250.0);
    t.edit();
    // The sign comes from the Negative flag: the stored 250 now reads -250 in the calculated
    // field.
    t.NegativeField->setAsBoolean(true);
    t.post();
    EXPECT_EQ(signedArea.asFloat(), -250.0);
}

TEST_F(DocumentModelProject, DetailTablesFollowTheirMasters)
{
    BuildSampleProject();
    // Four points against the three of the sample contour, so the two counts below cannot be
    // confused.
    const std::int32_t second = AddContour({false, 90.0, {{5, 5}, {6, 6}, {7, 7}, {8, 8}}});
    auto& t = doc.tblContour;
    ASSERT_TRUE(t.GoToObject(1));
    EXPECT_EQ(doc.tblContourXY.QMVRecordCount(), 3);
    // Nothing is done to the point table itself. Moving the master is enough to change its visible
    // records from three to four, beginning with X = 5.
    ASSERT_TRUE(t.GoToObject(second));
    EXPECT_EQ(doc.tblContourXY.QMVRecordCount(), 4);
    doc.tblContourXY.first();
    EXPECT_EQ(doc.tblContourXY.FldX->asFloat(), 5.0);

    doc.tblPoly.setFiltered(false);
    ASSERT_TRUE(doc.tblPoly.GoToObject(1));
    // One master drives two details at once: the area's four corners and its single layer.
    EXPECT_EQ(doc.tblPolyXY.QMVRecordCount(), 4);
    EXPECT_EQ(doc.tblPolyLayer.QMVRecordCount(), 1);
    EXPECT_EQ(doc.tblPolyLayer.MaterialField->asString(), "Gravel");

    ASSERT_TRUE(doc.tblBorings.GoToObject(0));
    EXPECT_EQ(doc.tblBoringLogs.QMVRecordCount(), 2);
    doc.tblBoringLogs.first();
    EXPECT_EQ(doc.tblBoringLogs.fieldByName("Material").asString(), "Clay");

    // Reopening the project empties every table.
    doc.Initialize();
    EXPECT_TRUE(doc.tblContour.isEmpty());
    EXPECT_TRUE(doc.tblContourXY.isEmpty());
    EXPECT_TRUE(doc.tblBorings.isEmpty());
}

TEST_F(DocumentModelProject, RecordFiltersFollowTheTableFlags)
{
    BuildSampleProject();
    AddRegion({rt_IncludeExclude, false, Square(10, 10, 20)});
    auto& c = doc.tblContour;
    c.setProposed(false);
    // The flag by itself does not filter again; refresh applies it, so the two go together before
    // each count.
    c.refresh();
    EXPECT_EQ(c.QMVRecordCount(), 1);
    c.setShowBoth(true);
    c.refresh();
    EXPECT_EQ(c.QMVRecordCount(), 2);

    auto& r = doc.tblRegion;
    // Two conditions apply to regions, the type and the include flag. With ShowBoth off, just the
    // included boundary passes.
    r.setShowBoth(false);
    r.setRegionType(rt_IncludeExclude);
    r.setInclude(true);
    r.refresh();
    EXPECT_EQ(r.QMVRecordCount(), 1);
    r.setShowBoth(true);
    r.refresh();
    EXPECT_EQ(r.QMVRecordCount(), 2); // both boundaries, not the strip
    // ShowBoth is still on and lifts the include condition, not the type, so the strip is now the
    // single record.
    r.setRegionType(rt_TopsoilStrip);
    r.refresh();
    EXPECT_EQ(r.QMVRecordCount(), 1);

    // Trenches and lengths pass every record.
    EXPECT_EQ(doc.tblTrench.QMVRecordCount(), 1);
    EXPECT_EQ(doc.tblLength.QMVRecordCount(), 1);
}
