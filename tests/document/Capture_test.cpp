// Objects captured point by point through the document's capture calls, as
// the digitizing window makes them: their numbers, defaults and points.

#include "ProjectFixture.h"
#include "TableRows.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

using namespace gvtest;

namespace {

// Each test drives the document's Save calls on the fixture's document and compares the tables
// with rows of text, field values joined by spaces in the order of the field list. A Save call
// opens a master record and the point calls after it carry no object number, so the order of calls
// alone ties points to their object. One table-driven test covers the plain result for every kind;
// the others cover what depends on state: header options, the selected record, queued answers,
// posted messages and coordinates that are not finite.
class Capture : public ProjectFixture {};

// One kind of object: capture makes the calls, then master and points pick the tables to read
// back. The functions take the document as an argument, so the table can be built before any case
// runs. A row lists its values in the order of its field list, so the two must be edited together.
struct CaptureCase {
    const char* kind;
    std::function<void(TdmDirt&)> capture;
    std::function<gv::Dataset&(TdmDirt&)> master;
    std::vector<const char*> masterFields;
    Rows masterRows;
    // Empty for kinds that hold their position in the master record itself.
    std::function<gv::Dataset&(TdmDirt&)> points;
    std::vector<const char*> pointFields;
    Rows pointRows;
};

TEST_F(Capture, EveryKindPointByPoint)
{
    // Colours are passed in hexadecimal and read back in decimal, so 0xFF0000 is expected as
    // 16711680. LastPoint must equal the number of point calls made, and an empty text field
    // leaves only its separating space in the row.
    const std::vector<CaptureCase> cases{
        {"contour",
         [](TdmDirt& d) {
             d.DisplayFilter(3, true, false);
             d.SaveContour(0x0000FF, 2, 3, 101.5, true, "north");
             d.SaveContourPoint(10, 20);
             d.SaveContourPoint(30, 40);
         },
         [](TdmDirt& d) -> gv::Dataset& { return d.tblContour; },
         {"Contour_No", "Proposed", "Elevation", "Color", "LineStyle", "LineWidth", "Note", "LastPoint"},
         {"1 1 101.5 255 2 3 north 2"},
         [](TdmDirt& d) -> gv::Dataset& { return d.tblContourXY; },
         {"Contour_No", "Contour_Point_No", "X", "Y"},
         {"1 1 10 20", "1 2 30 40"}},
        {"area",
         [](TdmDirt& d) {
             d.DisplayFilter(5, false, false);
             d.SaveArea(0xFF0000, 1, 7, 2, false, at_Basement);
             // Three points do not mark the area as finished: Completed is still expected as 0
             // while LastPoint is 3.
             d.SaveAreaPoint(0, 0, 98);
             d.SaveAreaPoint(50, 0, 98.5);
             d.SaveAreaPoint(50, 50, 99);
         },
         [](TdmDirt& d) -> gv::Dataset& { return d.tblPoly; },
         {"Poly_No", "Proposed", "Color", "LineStyle", "FillStyle", "LineWidth", "Type", "Area_Name", "Completed",
          "LastPoint"},
         {"1 0 16711680 1 7 2 3 Area_1 0 3"},
         [](TdmDirt& d) -> gv::Dataset& { return d.tblPolyXY; },
         {"Poly_No", "Poly_Point_No", "X", "Y", "Elevation"},
         {"1 1 0 0 98", "1 2 50 0 98.5", "1 3 50 50 99"}},
        {"region",
         [](TdmDirt& d) {
             // The table shows included boundaries; the new strip region
             // must still be the one its points go to.
             d.SaveRegion(0x00FF00, 0, 5, 1, false, "pond", 0.25, rt_TopsoilStrip);
             // Neither call names a region. Both rows must carry Region_No 1 even though the
             // record was saved with Include 0.
             d.SaveRegionPoint(1, 2);
             d.SaveRegionPoint(3, 4);
         },
         [](TdmDirt& d) -> gv::Dataset& { return d.tblRegion; },
         {"Region_No", "Type", "Include", "Area_Name", "Depth", "Color", "FillStyle", "Note", "LastPoint"},
         {"1 1 0 Region_1 0.25 65280 5 pond 2"},
         [](TdmDirt& d) -> gv::Dataset& { return d.tblRegionXY; },
         {"Region_No", "Region_Point_No", "X", "Y"},
         {"1 1 1 2", "1 2 3 4"}},
        {"trench",
         [](TdmDirt& d) {
             d.SaveTrench(0x808080, 3, 4);
             d.SaveTrenchPoint(5, 5, 95.5, false);
             // The flag ends up in the calculate field: this point stores elevation 0 with 1, the
             // one before it 95.5 with 0.
             d.SaveTrenchPoint(9, 5, 0, true);
         },
         [](TdmDirt& d) -> gv::Dataset& { return d.tblTrench; },
         {"Trench_No", "Trench_Name", "LineColor", "LineStyle", "LineWidth", "Proposed", "LastPoint"},
         {"1 Number_1 8421504 3 4 1 2"},
         [](TdmDirt& d) -> gv::Dataset& { return d.tblTrenchXY; },
         {"Trench_No", "Trench_Point_No", "X", "Y", "Inverse_Elevation", "Calculate _Elevation"},
         {"1 1 5 5 95.5 0", "1 2 9 5 0 1"}},
        {"design line",
         [](TdmDirt& d) {
             d.DisplayFilter(7, true, false);
             d.SaveDesignLine(0x00FFFF, 1, 2, true);
             d.SaveDesignLinePoint(0, 0, 102);
             d.SaveDesignLinePoint(10, 0, 103);
         },
         [](TdmDirt& d) -> gv::Dataset& { return d.tblDes_Line; },
         {"Line_No", "Proposed", "Color", "LineStyle", "LineWidth", "Line_Name", "LastPoint"},
         {"1 1 65535 1 2 Line_1 2"},
         [](TdmDirt& d) -> gv::Dataset& { return d.tblDes_LineXY; },
         {"Line_No", "Line_Point_No", "X", "Y", "Elevation"},
         {"1 1 0 0 102", "1 2 10 0 103"}},
        {"length",
         [](TdmDirt& d) {
             d.SaveLength(0x404040, 0, 1);
             // The last argument is the length of the segment ending at the point, not a running
             // total: 0, then 10 up, then 5 across. The master's Length is their sum, 15.
             d.SaveLengthPoint(0, 0, 0);
             d.SaveLengthPoint(0, 10, 10);
             d.SaveLengthPoint(5, 10, 5);
         },
         [](TdmDirt& d) -> gv::Dataset& { return d.tblLength; },
         {"Contour_No", "Proposed", "Length", "Color", "LastPoint"},
         {"1 1 15 4210752 3"},
         [](TdmDirt& d) -> gv::Dataset& { return d.tblLengthXY; },
         {"Contour_No", "Length_Point_No", "X", "Y", "Length"},
         {"1 1 0 0 0", "1 2 0 10 10", "1 3 5 10 5"}},
        {"point elevation",
         [](TdmDirt& d) {
             d.SavePoint(0x008000, zrpsBox, 2, 99.25, true, 12, 34, "spot");
             d.SavePoint(0x008000, zrpsBox, 2, 99.5, false, 56, 78, "");
         },
         [](TdmDirt& d) -> gv::Dataset& { return d.tblPoint; },
         {"Point_No", "Proposed", "Elevation", "Color", "PointStyle", "LineWidth", "X", "Y", "Note"},
         {"1 1 99.25 32768 2 2 12 34 spot", "2 0 99.5 32768 2 2 56 78 "},
         nullptr,
         {},
         {}},
        {"boring",
         [](TdmDirt& d) { d.SaveBoringLog(0x000080, zrpsCircle, 1, 100.5, 7, 8); },
         [](TdmDirt& d) -> gv::Dataset& { return d.tblBorings; },
         {"Point_No", "X", "Y", "PointStyle", "Color", "LineWidth", "Elevation", "Notes", "Proposed"},
         {"0 7 8 3 128 1 100.5  0"},
         nullptr,
         {},
         {}},
    };
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // The cases share one document, and the expected numbers count from an initialized one.
        doc.Initialize();
        c.capture(doc);
        EXPECT_EQ(AllRows(c.master(doc), c.masterFields), c.masterRows);
        // Calling an empty std::function would throw std::bad_function_call.
        if (c.points) {
            EXPECT_EQ(AllRows(c.points(doc), c.pointFields), c.pointRows);
        }
    }
}

TEST_F(Capture, ANewAreaAsksToCopyLayersFromThePreviousOne)
{
    doc.SaveArea(0, 0, 1, 1, false, at_Surface);
    EXPECT_EQ(messages.count(gv::WM_NEWAREA), 0u) << "the first area has none before it";
    doc.SaveArea(0, 0, 1, 1, false, at_Surface);
    // The message carries the previous area's number and then the new one's. Taking the messages
    // also empties the queue, so the next check sees only its own.
    EXPECT_EQ(messages.take(), (std::vector<gv::WindowMessage>{{gv::WM_NEWAREA, 1, 2}}));

    // The selected area is the previous one; none is posted with CopyLayer 1.
    doc.tblPoly.setSelected(1);
    doc.SaveArea(0, 0, 1, 1, false, at_Surface);
    // Area 2 is the newest at this point, so the 1 shows that the selection decides, not the order
    // of creation.
    EXPECT_EQ(messages.take(), (std::vector<gv::WindowMessage>{{gv::WM_NEWAREA, 1, 3}}));
    doc.HeaderInfo()->CopyLayer = 1;
    doc.SaveArea(0, 0, 1, 1, false, at_Surface);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Capture, ANewTrenchCopiesTheDefinitionAsTheHeaderSays)
{
    AddTrench({{{0, 0, 90}, {10, 0, 91}}, 2, 0x112233, 3, 2});
    auto& t = doc.tblTrench;
    ASSERT_TRUE(t.GoToObject(1));
    t.edit();
    t.fieldByName("Width").setAsFloat(2.5);
    t.fieldByName("Pipe_Diameter").setAsFloat(0.75);
    t.fieldByName("Note").setAsString("storm");
    t.post();
    // Number, name and LastPoint are left out because each trench keeps its own.
    const std::vector<const char*> definition{"Trench_Type", "LineColor", "LineStyle", "LineWidth", "Width",
                                              "Pipe_Diameter", "Note"};

    doc.HeaderInfo()->CopyTrench = 0;
    // These style arguments differ from the first trench's, so equal rows below prove that the
    // copy wins over them. LastPoint 0 shows that the points are not copied.
    doc.SaveTrench(0x0000FF, 0, 1);
    EXPECT_EQ(AllRows(t, {"Trench_No", "Trench_Name", "LastPoint"}),
              (Rows{"1 Number_1 2", "2 Number_2 0"}));
    const Rows copied = AllRows(t, definition);
    EXPECT_EQ(copied[1], copied[0]);

    // 2 asks; Cancel keeps the arguments' style and nothing else.
    doc.HeaderInfo()->CopyTrench = 2;
    // The answer has to be queued first, since the question comes up inside SaveTrench.
    ui.answer(gv::MsgButton::Cancel);
    doc.SaveTrench(0x0000FF, 1, 4);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Copy definition from selected trench?");
    // Index 2 is the third trench. 255, 1 and 4 are the arguments; the type, width, diameter and
    // note stay at 0 or empty.
    EXPECT_EQ(AllRows(t, definition)[2], "0 255 1 4 0 0 ");

    // Any other value never copies, and does not ask.
    doc.HeaderInfo()->CopyTrench = 1;
    doc.SaveTrench(0x00FF00, 0, 1);
    // Still the single box from the Cancel step.
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(AllRows(t, {"Trench_Name", "LineColor"})[3], "Number_4 65280");
}

TEST_F(Capture, APointWithoutPositionIsFilledIn)
{
    doc.tblPoint.append();
    doc.tblPoint.post(); // a point record with X and Y -1
    // The blank record is reused: the result is one row numbered 1, not a second point.
    doc.SavePoint(1, zrpsX, 1, 55, false, 3, 4, "");
    EXPECT_EQ(AllRows(doc.tblPoint, {"Point_No", "X", "Y", "Elevation"}), Rows{"1 3 4 55"});
}

TEST_F(Capture, ABoringTakesItsSurfaceLaterWhenTheHeaderSaysSo)
{
    doc.HeaderInfo()->BoringSurfaceElevationType = 2;
    doc.SaveBoringLog(0, zrpsCircle, 1, 100.5, 7, 8);
    // The 100.5 passed in is dropped and 0 stored. Boring numbers start at 0, unlike those of the
    // other kinds.
    EXPECT_EQ(AllRows(doc.tblBorings, {"Point_No", "Elevation"}), Rows{"0 0"});
}

TEST_F(Capture, APointWithoutARealPositionIsNotTaken)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each object is opened with good values first, so that only its point can be refused.
    doc.SaveContour(0, 0, 1, 100, false, "");
    doc.SaveContourPoint(nan, 1);
    doc.SaveArea(0, 0, 1, 1, false, at_Surface);
    doc.SaveAreaPoint(1, 1, inf);
    doc.SaveTrench(0, 0, 1);
    doc.SaveTrenchPoint(1, -inf, 90, false);
    doc.SavePoint(0, zrpsX, 1, 90, false, nan, nan, "");
    doc.SaveLength(0, 0, 1);
    doc.SaveLengthPoint(1, 1, nan);
    // One box for each of the five bad calls, whether the bad value is a coordinate, an elevation
    // or a length.
    EXPECT_EQ(ui.boxes.size(), 5u);
    EXPECT_EQ(ui.boxes.front().title, "Data Error");
    for (gv::Dataset* t : std::initializer_list<gv::Dataset*>{&doc.tblContourXY, &doc.tblPolyXY, &doc.tblTrenchXY,
                                                              &doc.tblPoint, &doc.tblLengthXY})
        EXPECT_TRUE(AllRows(*t, {"X"}).empty()) << t->name();
    // A NaN added to the total would have made it NaN for good, so the refusal must come before
    // the sum.
    EXPECT_EQ(AllRows(doc.tblLength, {"Length"}), Rows{"0"});
}

TEST_F(Capture, MeasuredLengthsFollowTheProjectScale)
{
    struct Case {
        std::int32_t units;
        double factor;
        std::int32_t resolution;
        double tabletFactor;
        double expected;
    };
    // 100 drawing units apart. A metric project on an inch tablet carries
    // its 2.54 in the tablet factor, never on top of it.
    for (const Case& c : {Case{2, 500, 1000, 1.0, 0.5}, Case{2, 500, 1000, 2.54, 1.27},
                          Case{3, 240, 1000, 1.0, 2.0}, Case{1, 240, 0, 1.0, 0.0}}) {
        THeaderInfo& h = *doc.HeaderInfo();
        h.Units = c.units;
        h.Factor = c.factor;
        h.Resolution = c.resolution;
        h.TabletFactor = c.tabletFactor;
        // The offsets 60 and 80 give the distance 100. With units 2, 100 / 1000 * 500 = 50 becomes
        // 0.5, and a tablet factor of 2.54 makes it 1.27. With units 3, 100 / 1000 * 240 = 24
        // becomes 2. Resolution 0 must give 0 instead of a division by zero.
        EXPECT_NEAR(doc.CalculateLength({10, 10}, {70, 90}), c.expected, 1e-12) << c.units << " " << c.tabletFactor;
    }
}

} // namespace
