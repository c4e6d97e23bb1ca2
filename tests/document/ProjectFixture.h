/*
 * Describes test objects as plain structs, writes them into the document's tables and captures the
 * object events the document raises. An Add helper takes the next number of its kind and, except
 * for materials, hands AddMaster two lambdas: one fills the master row, the other appends the
 * detail rows once that row is posted and current. Detail rows are never given their owner's
 * number, so they depend on that order. The recorder works independently of the helpers and sees
 * only events attached to it. SetUp has to run before any helper, since the helpers write straight
 * into the initialized tables.
 */
#pragma once

// A project built in code: a fresh document on fake ports, helpers that add
// every kind of object through the tables, and a recorder of object events.
// Later document tests build on it.

#include "document/dm_Dirt.h"
#include "document/dm_Dirt_Internal.h"
#include "platform/core/Fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// The object descriptions below are written with only the members a test cares
// about; the others keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace gvtest {

// Elevation reaches the table only where the point table has a stored elevation field; elsewhere
// AddCorners drops it.
struct CornerSpec {
    double X = 0.0;
    double Y = 0.0;
    double Elevation = 0.0;
};

// Layers are numbered from 1 in the order of the vector, separately for each area.
struct LayerSpec {
    double Depth = 0.0;
    std::string Material;
    bool IncludeOffset = false;
};

// The one Elevation goes on the contour's own row; the points carry none.
struct ContourSpec {
    bool Proposed = false;
    double Elevation = 0.0;
    std::vector<TQMVRealPoint> Points;
    TColor Color = 0x0000FF;
    std::int32_t LineWidth = 1;
    std::int32_t LineStyle = 0;
};

struct PointSpec {
    bool Proposed = false;
    double Elevation = 0.0;
    TQMVRealPoint Point;
    TColor Color = 0x008000;
    std::int32_t LineWidth = 1;
    std::int32_t PointStyle = zrpsX;
};

struct AreaSpec {
    bool Proposed = false;
    std::vector<CornerSpec> Corners;
    std::vector<LayerSpec> Layers;
    // The overcut outline, one point per corner; with Offset > 0 it is drawn.
    std::vector<CornerSpec> Outline;
    double Offset = 0.0;
    std::int32_t Type = at_Surface;
    bool Negative = false;
    bool Completed = true;
    TColor Color = 0xFF0000;
    std::int32_t LineWidth = 2;
    std::int32_t LineStyle = 0;
    std::int32_t FillStyle = 1;
    // Left empty, the area is called "Area " and its number, such as "Area 1".
    std::string Name;
};

struct RegionSpec {
    std::int32_t Type = rt_IncludeExclude;
    bool Include = true;
    std::vector<TQMVRealPoint> Points;
    double Depth = 0.0;
    TColor Color = 0x000000;
    std::int32_t LineWidth = 1;
    std::int32_t LineStyle = 0;
    std::int32_t FillStyle = 1;
};

// Both values are stored as given; the sample trench leaves the elevation at 0 for the point that
// sets CalculateElevation.
struct TrenchPointSpec {
    double X = 0.0;
    double Y = 0.0;
    double InverseElevation = 0.0;
    bool CalculateElevation = false;
};

struct TrenchSpec {
    std::vector<TrenchPointSpec> Points;
    std::int32_t Type = 0;
    TColor Color = 0x808080;
    std::int32_t LineWidth = 1;
    std::int32_t LineStyle = 0;
};

struct DesignLineSpec {
    bool Proposed = true;
    std::vector<CornerSpec> Points;
    TColor Color = 0x00FFFF;
    std::int32_t LineWidth = 1;
    std::int32_t LineStyle = 0;
};

// Depth is stored as given, not derived from the elevations. The sample boring at 100 uses depths
// 5 and 10 for strata 100 to 95 and 95 to 90, so there it runs from the top of the boring to the
// bottom of the stratum.
struct StratumSpec {
    // An id returned by AddMaterial; the default 0 is the first material a test adds.
    std::int32_t Material_id = 0;
    double TopElevation = 0.0;
    double BottomElevation = 0.0;
    double Depth = 0.0;
};

struct BoringSpec {
    std::string Boring_id;
    TQMVRealPoint Point;
    double Elevation = 100.0;
    std::vector<StratumSpec> Strata;
    TColor Color = 0x000080;
    std::int32_t LineWidth = 1;
    std::int32_t PointStyle = zrpsCircle;
};

// The length itself is not given here, because AddLength sums it from the points.
struct LengthSpec {
    std::vector<TQMVRealPoint> Points;
    TColor Color = 0x404040;
    std::int32_t LineWidth = 1;
    std::int32_t LineStyle = 0;
};

// One raised object event, with copies of its lists (Count elevations).
struct ObjectRecord {
    std::int32_t Object_No = 0;
    std::int32_t Object_Type = 0;
    TColor Color = 0;
    std::int32_t LineWidth = 0;
    std::int32_t LineStyle = 0;
    TZRPointStyle PointStyle = zrpsCross;
    std::int32_t FillStyle = 0;
    std::vector<double> Elevations;
    bool Proposed = false;
    std::vector<TQMVRealPoint> Points;
    std::int32_t Count = 0;
    bool Negative = false;
    // Kept as a bare pointer for comparing identity; the record does not own it.
    void* Sender = nullptr;
};

// Collects events in the order they are raised, until clear is called. One recorder can be
// attached to several events, and their records then share the one list.
class ObjectRecorder {
public:
    std::vector<ObjectRecord> records;

    // The handler captures this, so the recorder must stay at the same address and outlive every
    // later raise of the event.
    void attach(TObjectChangeEvent& event)
    {
        event = [this](std::int32_t no, std::int32_t type, TColor color, std::int32_t width, std::int32_t style,
                       TZRPointStyle pointStyle, std::int32_t fill, pElevationArray elevations, bool proposed,
                       pXYRealArray points, std::int32_t count, bool negative, void* sender) {
            ObjectRecord r;
            r.Object_No = no;
            r.Object_Type = type;
            r.Color = color;
            r.LineWidth = width;
            r.LineStyle = style;
            r.PointStyle = pointStyle;
            r.FillStyle = fill;
            // The event passes bare pointers, so the values are copied while the call lasts. Both
            // arrays must hold count entries; a count of 0 leaves both lists empty.
            r.Elevations.assign(elevations, elevations + count);
            r.Proposed = proposed;
            r.Points.assign(points, points + count);
            r.Count = count;
            r.Negative = negative;
            r.Sender = sender;
            records.push_back(std::move(r));
        };
    }

    // Keeps repeats and the order of raising. Each kind has its own numbering, so contour 1 and
    // point 1 both appear as 1; Object_Type in the records tells them apart.
    std::vector<std::int32_t> numbers() const
    {
        std::vector<std::int32_t> out;
        for (const auto& r : records)
            out.push_back(r.Object_No);
        return out;
    }
    void clear() { records.clear(); }
};

// The ports and a fresh, initialized document; the helpers add objects the
// way a project file brings them, with the numbering suspended: objects are
// numbered 1, 2, 3 ... per kind (borings and soil types from 0), their points
// 1, 2, 3 ... per object, and the document's counters are kept past them, so
// that an object added afterwards by the tables' own numbering comes next.
class ProjectFixture : public ::testing::Test {
protected:
    // The order of declaration matters: busy takes the address of ui, and doc is built from the
    // four fakes. Members are destroyed in reverse, so doc goes before the fakes it was given.
    gv::FakeUserInterface ui;
    gv::FakeBusyDialog busy{&ui};
    gv::FakeMessageSink messages;
    gv::FakeDocumentHost host;
    TdmDirt doc{host, ui, busy, messages};

    // A derived fixture that overrides this must call it before adding objects. ResetChanged comes
    // after Initialize so that it also covers whatever Initialize changed.
    void SetUp() override
    {
        doc.Initialize();
        doc.ResetChanged();
    }

    // Returns the number of the new contour, as the other helpers do for their kind. The lambdas
    // may capture by reference because AddMaster runs both before it returns.
    std::int32_t AddContour(const ContourSpec& s)
    {
        return AddMaster(doc.tblContour, ++contourNo, PointCount(s.Points), [&](gv::Dataset& t) {
            t.fieldByName("Proposed").setAsBoolean(s.Proposed);
            t.fieldByName("Elevation").setAsFloat(s.Elevation);
            SetStyle(t, "Color", s.Color, s.LineWidth, s.LineStyle);
        }, [&] {
            AddCorners(doc.tblContourXY, CornersOf(s.Points));
        });
    }

    std::int32_t AddLength(const LengthSpec& s)
    {
        // Sums the distances between neighbouring points, starting at the second. The line is not
        // closed back to its start, and none or one point gives 0.
        double total = 0.0;
        for (std::size_t i = 1; i < s.Points.size(); ++i)
            total += RealDistance(s.Points[i - 1], s.Points[i]);
        return AddMaster(doc.tblLength, ++lengthNo, PointCount(s.Points), [&](gv::Dataset& t) {
            t.fieldByName("Proposed").setAsBoolean(true);
            t.fieldByName("Length").setAsFloat(total);
            SetStyle(t, "Color", s.Color, s.LineWidth, s.LineStyle);
        }, [&] {
            AddCorners(doc.tblLengthXY, CornersOf(s.Points));
        });
    }

    std::int32_t AddPoint(const PointSpec& s)
    {
        // A point keeps its coordinates on its own row, so -1 leaves LastPoint unwritten and the
        // details lambda is empty.
        return AddMaster(doc.tblPoint, ++pointNo, -1, [&](gv::Dataset& t) {
            t.fieldByName("Proposed").setAsBoolean(s.Proposed);
            t.fieldByName("Elevation").setAsFloat(s.Elevation);
            t.fieldByName("Color").setAsInteger(s.Color);
            t.fieldByName("LineWidth").setAsInteger(s.LineWidth);
            t.fieldByName("PointStyle").setAsInteger(s.PointStyle);
            t.fieldByName("X").setAsFloat(s.Point.X);
            t.fieldByName("Y").setAsFloat(s.Point.Y);
        }, [] {});
    }

    std::int32_t AddArea(const AreaSpec& s)
    {
        return AddMaster(doc.tblPoly, ++areaNo, PointCount(s.Corners), [&](gv::Dataset& t) {
            t.fieldByName("Proposed").setAsBoolean(s.Proposed);
            SetStyle(t, "Color", s.Color, s.LineWidth, s.LineStyle);
            t.fieldByName("FillStyle").setAsInteger(s.FillStyle);
            t.fieldByName("Type").setAsInteger(s.Type);
            // areaNo was already raised when the arguments were evaluated, so the name carries the
            // number of this area and not the one before.
            t.fieldByName("Area_Name").setAsString(s.Name.empty() ? "Area " + std::to_string(areaNo) : s.Name);
            t.fieldByName("Negative").setAsBoolean(s.Negative);
            t.fieldByName("Offset").setAsFloat(s.Offset);
            t.fieldByName("Completed").setAsBoolean(s.Completed);
            // Equals the last Poly_Layer_No given out below: two layers are numbered 1 and 2, and
            // LastLayer is 2.
            t.fieldByName("LastLayer").setAsInteger(static_cast<std::int32_t>(s.Layers.size()));
        }, [&] {
            AddCorners(doc.tblPolyXY, s.Corners);
            // The outline has its own table and its own numbering from 1. LastPoint counts only
            // the corners, and an empty outline adds no rows.
            AddCorners(doc.tblPolyOffsetXY, s.Outline);
            std::int32_t layerNo = 0;
            for (const LayerSpec& l : s.Layers) {
                auto& layers = doc.tblPolyLayer;
                layers.append();
                layers.fieldByName("Poly_Layer_No").setAsInteger(++layerNo);
                layers.fieldByName("Depth").setAsFloat(l.Depth);
                layers.fieldByName("Material").setAsString(l.Material);
                layers.fieldByName("IncludeOffset").setAsBoolean(l.IncludeOffset);
                layers.fieldByName("CutAll").setAsBoolean(false);
                layers.fieldByName("Backfill").setAsBoolean(false);
                layers.post();
            }
        });
    }

    std::int32_t AddRegion(const RegionSpec& s)
    {
        return AddMaster(doc.tblRegion, ++regionNo, PointCount(s.Points), [&](gv::Dataset& t) {
            t.fieldByName("Type").setAsInteger(s.Type);
            t.fieldByName("Include").setAsBoolean(s.Include);
            t.fieldByName("Area_Name").setAsString("Region " + std::to_string(regionNo));
            t.fieldByName("Depth").setAsFloat(s.Depth);
            SetStyle(t, "Color", s.Color, s.LineWidth, s.LineStyle);
            t.fieldByName("FillStyle").setAsInteger(s.FillStyle);
        }, [&] {
            AddCorners(doc.tblRegionXY, CornersOf(s.Points));
        });
    }

    std::int32_t AddTrench(const TrenchSpec& s)
    {
        return AddMaster(doc.tblTrench, ++trenchNo, PointCount(s.Points), [&](gv::Dataset& t) {
            t.fieldByName("Trench_Type").setAsInteger(s.Type);
            t.fieldByName("Proposed").setAsBoolean(true);
            t.fieldByName("Trench_Name").setAsString("Number " + std::to_string(trenchNo));
            // The trench table names its colour field LineColor, which is why SetStyle takes the
            // field name.
            SetStyle(t, "LineColor", s.Color, s.LineWidth, s.LineStyle);
        }, [&] {
            // Trench points need an inverse elevation and a calculation flag, which AddCorners
            // does not write, so they have their own loop.
            auto& xy = doc.tblTrenchXY;
            std::int32_t p = 0;
            for (const TrenchPointSpec& tp : s.Points) {
                xy.append();
                xy.PointNoField->setAsInteger(++p);
                xy.FldX->setAsFloat(tp.X);
                xy.FldY->setAsFloat(tp.Y);
                xy.InverseElevationField->setAsFloat(tp.InverseElevation);
                xy.CalcElevationField->setAsBoolean(tp.CalculateElevation);
                xy.post();
            }
        });
    }

    std::int32_t AddDesignLine(const DesignLineSpec& s)
    {
        return AddMaster(doc.tblDes_Line, ++designNo, PointCount(s.Points), [&](gv::Dataset& t) {
            t.fieldByName("Proposed").setAsBoolean(s.Proposed);
            t.fieldByName("Line_Name").setAsString("Line " + std::to_string(designNo));
            SetStyle(t, "Color", s.Color, s.LineWidth, s.LineStyle);
        }, [&] {
            // Unlike contours and lengths, the points are passed on as they are, so each keeps its
            // own elevation.
            AddCorners(doc.tblDes_LineXY, s.Points);
        });
    }

    // Does the work of AddMaster by hand for a table that has no detail rows. Usable is stored as
    // the opposite of topsoil.
    std::int32_t AddMaterial(const std::string& description, bool topsoil = false, TColor color = 0xC0C0C0)
    {
        auto& t = doc.tblMaterial;
        const std::int32_t id = ++materialId;
        // Must be in place before append, so that the id set below is the one that stays.
        TdmDirt_Base::NumberingSuspension keep(doc);
        KeepCounter(TdmDirt_Base::ctMaterial, id);
        t.append();
        t.fieldByName("Material_Id").setAsInteger(id);
        t.fieldByName("Description").setAsString(description);
        t.fieldByName("Topsoil").setAsBoolean(topsoil);
        t.fieldByName("Usable").setAsBoolean(!topsoil);
        t.fieldByName("Color").setAsInteger(color);
        t.fieldByName("Fill").setAsInteger(1);
        t.fieldByName("LineWidth").setAsInteger(2);
        t.fieldByName("SwellFactor").setAsFloat(1.31);
        t.post();
        return id;
    }

    std::int32_t AddBoring(const BoringSpec& s)
    {
        return AddMaster(doc.tblBorings, ++boringNo, -1, [&](gv::Dataset& t) {
            // Borings count from 0, so the first one without a name becomes "B-0".
            t.fieldByName("Boring_id").setAsString(s.Boring_id.empty() ? "B-" + std::to_string(boringNo)
                                                                       : s.Boring_id);
            t.fieldByName("Elevation").setAsFloat(s.Elevation);
            t.fieldByName("Color").setAsInteger(s.Color);
            t.fieldByName("LineWidth").setAsInteger(s.LineWidth);
            t.fieldByName("PointStyle").setAsInteger(s.PointStyle);
            t.fieldByName("X").setAsFloat(s.Point.X);
            t.fieldByName("Y").setAsFloat(s.Point.Y);
            t.fieldByName("Proposed").setAsBoolean(false);
            t.fieldByName("CheckAccept").setAsBoolean(true);
        }, [&] {
            auto& logs = doc.tblBoringLogs;
            std::int32_t strata = 0;
            // These are created before the loop and live until the lambda ends, so they cover the
            // writes to the same four fields in every stratum.
            dmdirt::WritableField number(*logs.StrataNoField), top(logs.fieldByName("TopElevation")),
                bottom(logs.fieldByName("BottomElevation")), depth(*logs.DepthField);
            for (const StratumSpec& st : s.Strata) {
                logs.append();
                // Strata are numbered in steps of two, starting again for each boring: the two
                // strata of the sample get 2 and 4.
                logs.fieldByName("Strata_No").setAsInteger(strata += 2);
                logs.fieldByName("Material_id").setAsInteger(st.Material_id);
                logs.fieldByName("TopElevation").setAsFloat(st.TopElevation);
                logs.fieldByName("BottomElevation").setAsFloat(st.BottomElevation);
                logs.fieldByName("Depth").setAsFloat(st.Depth);
                logs.post();
            }
        });
    }

    // A small project with one object of every kind and both sections.
    void BuildSampleProject()
    {
        // The side of 1000 encloses every coordinate used below. In a fresh fixture the regions,
        // contours and points get 1 and 2, the area, trench, design line and length get 1, and the
        // material and the boring get 0.
        AddRegion({rt_IncludeExclude, true, Square(0, 0, 1000), 0.0, 0x000000, 1, 0, 1});
        AddRegion({rt_TopsoilStrip, true, Square(100, 100, 200), 0.5, 0x008080, 2, 1, 5});
        AddContour({false, 100.0, {{0, 0}, {500, 10}, {1000, 0}}});
        AddContour({true, 101.0, {{0, 50}, {1000, 50}}, 0x00FF00});
        AddPoint({false, 99.5, {250, 250}});
        AddPoint({true, 100.5, {260, 260}, 0x00AAAA, 1, zrpsBox});
        AddArea({true, {{300, 300, 98}, {400, 300, 98}, {400, 400, 98}, {300, 400, 98}}, {{0.5, "Gravel"}}});
        // The middle point gives no elevation of its own and asks for it to be calculated, between
        // neighbours at 95 and 94.
        AddTrench({{{10, 10, 95}, {20, 10, 0, true}, {30, 10, 94}}, 1});
        AddDesignLine({true, {{0, 900, 102}, {900, 900, 103}}});
        // The material comes before the boring because both strata store its id.
        const std::int32_t clay = AddMaterial("Clay");
        AddBoring({"B-1", {500, 500}, 100.0, {{clay, 100, 95, 5}, {clay, 95, 90, 10}}});
        AddLength({{{0, 0}, {30, 40}}});
    }

    // Feet at 1" = 100' on a tablet of 100 points per inch: a drawing unit is a foot.
    void DrawInFeet()
    {
        THeaderInfo& h = *doc.HeaderInfo();
        h.Units = 3;
        // One inch stands for 100 feet, which is 1200 inches. At 100 points to the inch, one point
        // is 1200 / 100 = 12 inches, or one foot.
        h.Factor = 1200;
        h.Resolution = 100;
        h.TabletFactor = 1;
    }

    // Goes round from the low corner, first along X, and does not repeat the start: Square(100,
    // 100, 200) gives (100,100), (300,100), (300,300), (100,300).
    static std::vector<TQMVRealPoint> Square(double x, double y, double side)
    {
        return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    }

    // Each holds the last number its helper gave out and is raised before use. They do not follow
    // the document's counters, so call the helpers before letting the tables number objects of the
    // same kind themselves.
    std::int32_t contourNo = 0;
    std::int32_t lengthNo = 0;
    std::int32_t pointNo = 0;
    std::int32_t areaNo = 0;
    std::int32_t regionNo = 0;
    std::int32_t trenchNo = 0;
    std::int32_t designNo = 0;
    // Starts at -1 so that the first boring is number 0; materials do the same.
    std::int32_t boringNo = -1;
    std::int32_t materialId = -1;

private:
    // Adding goes around the display filter, so that the new object stays
    // current whatever section the table shows.
    class Unfiltered {
    public:
        // The old state is read in the initializer list, before the body switches the filter off;
        // the destructor puts it back however the scope is left.
        explicit Unfiltered(gv::Dataset& t) : t_(t), was_(t.filtered()) { t_.setFiltered(false); }
        ~Unfiltered() { t_.setFiltered(was_); }

    private:
        gv::Dataset& t_;
        bool was_;
    };

    // Raises the document's counter but never lowers it: with the counter at 5, keeping 3 leaves
    // 5, while keeping 7 makes it 7.
    void KeepCounter(TdmDirt_Base::TCounter which, std::int32_t no)
    {
        std::int32_t& counter = doc.Counter(which);
        counter = std::max(counter, no);
    }

    // Recognizes a table by its address. Whatever is not listed counts as a boring, so a new kind
    // passed to AddMaster needs its own branch here. Materials do not come through here, as
    // AddMaterial names its counter itself.
    TdmDirt_Base::TCounter CounterOf(const TQMVMemTableDirt& t) const
    {
        if (&t == &doc.tblContour)
            return TdmDirt_Base::ctContour;
        if (&t == &doc.tblLength)
            return TdmDirt_Base::ctLength;
        if (&t == &doc.tblPoint)
            return TdmDirt_Base::ctPoint;
        if (&t == &doc.tblPoly)
            return TdmDirt_Base::ctPoly;
        if (&t == &doc.tblRegion)
            return TdmDirt_Base::ctRegion;
        if (&t == &doc.tblTrench)
            return TdmDirt_Base::ctTrench;
        if (&t == &doc.tblDes_Line)
            return TdmDirt_Base::ctDesign;
        return TdmDirt_Base::ctBoring;
    }

    // Fills in elevation 0, which AddCorners writes if the target table stores elevations.
    static std::vector<CornerSpec> CornersOf(const std::vector<TQMVRealPoint>& pts)
    {
        std::vector<CornerSpec> out;
        for (const auto& p : pts)
            out.push_back({p.X, p.Y, 0.0});
        return out;
    }

    // Also serves as LastPoint, since points are numbered from 1 without gaps. An empty list gives
    // 0, which AddMaster still writes.
    template <typename T>
    static std::int32_t PointCount(const std::vector<T>& points)
    {
        return static_cast<std::int32_t>(points.size());
    }

    // Only for tables with a LineStyle field; points and borings have a PointStyle instead and set
    // their fields one by one.
    static void SetStyle(gv::Dataset& t, const char* colorField, TColor color, std::int32_t width, std::int32_t style)
    {
        t.fieldByName(colorField).setAsInteger(color);
        t.fieldByName("LineWidth").setAsInteger(width);
        t.fieldByName("LineStyle").setAsInteger(style);
    }

    // Appends an object numbered no, filled by fill, with lastPoint as its
    // point counter (none for -1), and leaves it current.
    // Then runs details (which add its points) while it is current.
    template <typename Fill, typename Details>
    std::int32_t AddMaster(TQMVMemTableDirt& t, std::int32_t no, std::int32_t lastPoint, Fill fill,
                           Details details)
    {
        // Declared before the suspension, so it is undone after it; both last until the details
        // have been added.
        Unfiltered keep(t);
        // Covers the detail rows too, so that the point, layer and stratum numbers written by the
        // lambdas are kept as well.
        TdmDirt_Base::NumberingSuspension stored(doc);
        KeepCounter(CounterOf(t), no);
        t.append();
        t.IndexField->setAsInteger(no);
        fill(t);
        if (lastPoint >= 0)
            t.fieldByName("LastPoint").setAsInteger(lastPoint);
        t.post();
        // The row is looked up again after posting, because details attaches its rows to the
        // current object. A failed lookup is reported as a test failure but does not stop the
        // helper.
        EXPECT_TRUE(t.GoToObject(no));
        details();
        return no;
    }

    // Numbers the points from 1 on each call and adds them to the object that is current in the
    // master table.
    static void AddCorners(TQMVwwMemTableXY& xy, const std::vector<CornerSpec>& points)
    {
        std::int32_t p = 0;
        for (const CornerSpec& c : points) {
            xy.append();
            xy.PointNoField->setAsInteger(++p);
            xy.FldX->setAsFloat(c.X);
            xy.FldY->setAsFloat(c.Y);
            // Some point tables have no elevation field, and in others it is not a stored one; the
            // elevation is written only to a field of kind Data. The null test has to come first.
            if (xy.ElevationField && xy.ElevationField->kind() == gv::FieldKind::Data)
                xy.ElevationField->setAsFloat(c.Elevation);
            xy.post();
        }
    }
};

} // namespace gvtest
