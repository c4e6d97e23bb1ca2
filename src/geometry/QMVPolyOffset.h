#pragma once

// An area polygon with its overcut ring: the area's outline moved outward by
// the overcut (inward for a negative area), its area and perimeter, the
// layer volumes of the area record, and the backfill of the overcut band.
//
// The polygon reads and writes the area as a plain record (TAreaRecord): the
// document copies its table's current area into one, lets the polygon load
// or compute, and stores what the polygon changed (corners cleaned, offset
// outline, area fields, layer volumes, the backfill layer).

#include "geometry/QMVAreaPoly.h"
#include "geometry/QMV_Base_Const.h"
#include "platform/core/Event.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace gv {
class IUserInterface;
}

// A corner of an area or of its offset outline, in drawing units.
struct TAreaVertex {
    double X = 0.0;
    double Y = 0.0;
    double Elevation = 0.0;
    friend bool operator==(const TAreaVertex&, const TAreaVertex&) = default;
};

// One layer of an area.
struct TAreaLayer {
    double Depth = 0.0;
    bool IncludeOffset = false;
    bool Backfill = false;
    double Volume = 0.0;
    std::string Material;
    friend bool operator==(const TAreaLayer&, const TAreaLayer&) = default;
};

// The area table's record of one area with its corners, offset outline and layers.
struct TAreaRecord {
    std::int32_t Poly_No = 0;
    std::string Name;
    std::int32_t Type = at_Surface; // TAreaType as stored
    bool Proposed = false;
    bool Negative = false;
    double Offset = 0.0; // overcut width in project units
    double Depth = 0.0;
    double Area = 0.0;
    double Perimeter = 0.0;
    double OffsetArea = 0.0;
    double OffsetPerimeter = 0.0;
    std::vector<TAreaVertex> Corners;       // in point order
    std::vector<TAreaVertex> OffsetCorners; // one per corner
    std::vector<TAreaLayer> Layers;

    friend bool operator==(const TAreaRecord&, const TAreaRecord&) = default;

    // The overcut takes part in volumes and backfill: surface, adjustment or
    // basement, proposed, with an overcut.
    bool UsesOffset() const
    {
        return (Type == at_Surface || Type == at_ElevationAdj || Type == at_Basement) && Proposed &&
               Offset > 0;
    }
    // The surface model works on the offset outline: surface or basement,
    // proposed, not negative, with an overcut.
    bool UseOffsetOutline() const
    {
        return (Type == at_Surface || Type == at_Basement) && Proposed && !Negative && Offset > 0;
    }
    // The depth of all layers, negative for a negative area.
    double LayerDepth() const;
};

// Grid elevation at a node: (Col, Row, Proposed, var Elevation, Sender).
using TQMVGetElevationEvent = gv::Event<std::int32_t, std::int32_t, bool, double&, void*>;

class TQMVPolyOffset : public TQMVAreaPoly {
public:
    TQMVPolyOffset();
    ~TQMVPolyOffset() override;

    TQMVXYtoColRowEvent OnXYtoColRow;
    TQMVGetElevationEvent OnGetElevation;
    // Shows the negative-backfill warning; without it the warning is skipped.
    gv::IUserInterface* UserInterface = nullptr;

    double Offset() const { return fOffset; }
    double OffsetPerimeter() const { return fOffsetPerimeter; }
    void setOffsetPerimeter(double v) { fOffsetPerimeter = v; }
    double OffsetArea() const { return fOffsetArea; }
    bool Busy() const { return fBusy; }
    std::int32_t Metric_Units() const { return fMetric_Units; }
    void setMetric_Units(std::int32_t v) { fMetric_Units = v; }
    double GridFactor() const { return fGridFactor; }
    // Throws e_AreaCalcException for 0 (after storing it).
    void setGridFactor(double v);
    // Whether the record last loaded uses its overcut.
    bool UsesOffset() const { return fUsesOffset; }

    void SetPolyCount(std::int32_t count) override;
    void initialize() override;

    // Loads the area's corners (cleaned, and written back to the record
    // unless Calculating) and its offset ring: with Calculating, read from the
    // record's offset outline with the record's area fields; otherwise
    // computed and written to the record's offset outline. Then the record's
    // layer volumes and area fields are updated. Nothing while Busy.
    void LoadAreaPolyReal(TAreaRecord& theRecord, double ProjWidth, double ProjHeight);

    // The offset ring of the loaded area, OffsetArea and OffsetPerimeter.
    void CreatePolyOffset();
    // Replaces the record's backfill layer by the backfill of its overcut band.
    void CalculateBackfill(TAreaRecord& theRecord);

    // The offset ring, vertex 0 first (its last vertex repeats the first).
    std::span<const TPolyPoint> OffsetVertices() const { return fPolyOffset; }

    // The ring PointInPolyReal tests; empty when it answers false everywhere.
    std::span<const TPolyPoint> TestedRing() const;

    // Inside the offset ring when the area uses its overcut, else inside the area.
    bool PointInPolyReal(const TQMVRealPoint& p0) const override;
    bool PointInPoly(const TXYPoint& p0) const override;
    void PointInPolyRow(std::int32_t Row, std::int32_t Col0, std::int32_t Col1,
                        std::uint8_t* Inside) const override;
    TNodeRange InsideNodeRange() const override;

protected:
    void LoadOffsetFromTable(const TAreaRecord& theRecord);
    void UpdateAreaRecord(TAreaRecord& theRecord, bool fromRecord);
    // Vertices in polygon units back to drawing units.
    std::vector<TAreaVertex> ToDrawing(std::span<const TPolyPoint> ring) const;

private:
    struct EdgeLine {
        double MidX = 0, MidY = 0, Angle = 0, Slope = 0, Intercept = 0;
        bool Vertical = false, Horizontal = false;
    };
    static EdgeLine MakeEdgeLine(const TQMVRealPoint& P, const TQMVRealPoint& Q);
    static TQMVRealPoint Intersect(const EdgeLine& L1, const EdgeLine& L2, const TQMVRealPoint& corner,
                                   double d);
    void BuildOffsetRing(bool rightSide, double d);
    double BackfillSlice(const TAreaRecord& rec, double bottom, double top, const TQMVRealPoint& A,
                         const TQMVRealPoint& B, bool& warned);
    void OffsetChanged() { fOffsetScanner.reset(); }
    bool TestsOffsetRing() const { return fUsesOffset && fPolyOffset.size() >= 3; }
    TPolyRingScanner& OffsetScanner() const;

    std::vector<TPolyPoint> fPolyOffset;
    double fOffset = 0.0;
    double fOffsetPerimeter = 0.0;
    double fOffsetArea = 0.0;
    bool fBusy = false;
    std::int32_t fMetric_Units = 0;
    bool fNegative = false;
    double fGridFactor = 0.0;
    bool fUsesOffset = false;
    std::int32_t fType = at_Surface;
    mutable std::unique_ptr<TPolyRingScanner> fOffsetScanner;
};
