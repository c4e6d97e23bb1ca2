#pragma once

// Where the surface model reads the traced objects from.
//
// The model walks the document's object tables the way the document's
// visits do: one call per object, in table order, with the object's number,
// proposed flag, points and elevations. Before a walk it switches the
// table's filter to the rows it needs (BeginWalk) and puts the table's
// filter settings back afterwards (EndWalk), on every way out: cancel and
// failure included. The document implements this over its tables; the
// plain TQMVSurfaceData holds the objects in vectors (tests, benchmarks,
// and any caller without tables).

#include "geometry/QMVPolyOffset.h"
#include "geometry/QMV_Base_Const.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

enum class TSurfaceTable : std::uint8_t { Contours, Points, DesignLines, Areas, Regions };

// The rows a walk shows.
enum class TSurfaceView : std::uint8_t {
    All,      // filtering off: every row
    Existing, // filtering on, ShowBoth off, Proposed off
    Proposed, // filtering on, ShowBoth off, Proposed on
    Boundary, // regions: filtering on, ShowBoth on, region type 0
};

inline TSurfaceView SurfaceView(bool Proposed)
{
    return Proposed ? TSurfaceView::Proposed : TSurfaceView::Existing;
}

// One object as a walk hands it over.
struct TSurfaceObject {
    std::int32_t Object_No = 0;
    std::int32_t Object_Type = 0; // regions: the region type; areas: the area type
    bool Proposed = false;
    bool Negative = false;
    std::span<const TQMVRealPoint> Points; // drawing units
    // Contours: one value, the contour's elevation; points: one value;
    // design lines: one per point; regions and areas: none (areas: see Area).
    std::span<const double> Elevations;
    // Areas: the whole record. The model may change it (the polygon's load
    // updates its layer volumes and area fields) and then calls PostArea.
    TAreaRecord* Area = nullptr;
};

class TQMVSurfaceSource {
public:
    virtual ~TQMVSurfaceSource() = default;

    // Remembers the table's filter settings and shows the rows of the view.
    virtual void BeginWalk(TSurfaceTable table, TSurfaceView view) = 0;
    // Puts back the settings of the matching BeginWalk.
    virtual void EndWalk(TSurfaceTable table) = 0;
    // The number of objects the table shows now.
    virtual std::int32_t WalkCount(TSurfaceTable table) = 0;
    // Calls visit for every object the table shows, in table order; the
    // object is the table's current record during the call. Stops when visit
    // returns false.
    virtual void Walk(TSurfaceTable table, const std::function<bool(const TSurfaceObject&)>& visit) = 0;
    // Stores the area the walk is on, as the model changed it.
    virtual void PostArea(const TAreaRecord& area) = 0;
    // Deletes the area the walk is on (the user asked to).
    virtual void DeleteArea(std::int32_t Poly_No) = 0;
};

// Ends a walk on every way out of a scope.
class TSurfaceWalkGuard {
public:
    TSurfaceWalkGuard(TQMVSurfaceSource& source, TSurfaceTable table, TSurfaceView view)
        : fSource(source), fTable(table)
    {
        fSource.BeginWalk(table, view);
    }
    ~TSurfaceWalkGuard() { fSource.EndWalk(fTable); }
    TSurfaceWalkGuard(const TSurfaceWalkGuard&) = delete;
    TSurfaceWalkGuard& operator=(const TSurfaceWalkGuard&) = delete;

private:
    TQMVSurfaceSource& fSource;
    TSurfaceTable fTable;
};

// The objects of a project in plain vectors, with the filter settings a
// table would have, so that a caller can see what a build changed.
class TQMVSurfaceData : public TQMVSurfaceSource {
public:
    struct Contour {
        std::int32_t Contour_No = 0;
        double Elevation = 0.0;
        bool Proposed = false;
        std::vector<TQMVRealPoint> Points;
    };
    struct Point {
        double X = 0.0, Y = 0.0, Elevation = 0.0;
        bool Proposed = false;
    };
    struct DesignLine {
        std::int32_t Line_No = 0;
        bool Proposed = false;
        std::vector<TQMVRealPoint> Points;
        std::vector<double> Elevations; // one per point
    };
    struct Region {
        std::int32_t Region_No = 0;
        std::int32_t Type = rt_IncludeExclude;
        bool Include = true;
        std::vector<TQMVRealPoint> Points;
    };
    // A table's filter settings.
    struct FilterState {
        bool Filtered = false;
        bool ShowBoth = false;
        bool Proposed = false;
        std::int32_t RegionType = 0;
        friend bool operator==(const FilterState&, const FilterState&) = default;
    };

    std::vector<Contour> Contours;
    std::vector<Point> Points;
    std::vector<DesignLine> DesignLines;
    std::vector<TAreaRecord> Areas;
    std::vector<Region> Regions;

    FilterState& Filter(TSurfaceTable table) { return fFilters[static_cast<std::size_t>(table)]; }
    // Walks begun and not yet ended.
    std::int32_t OpenWalks() const { return static_cast<std::int32_t>(fSaved.size()); }

    // The point-in-area filter of the point table: while it is on, the point
    // table shows only the points inside the area the area walk is on (the
    // point rounded to whole drawing units, inside or on its corner ring).
    void SetPIPFilter();
    void ResetPIPFilter();
    bool PIPFilterOn() const { return fPIPArea != nullptr; }

    void BeginWalk(TSurfaceTable table, TSurfaceView view) override;
    void EndWalk(TSurfaceTable table) override;
    std::int32_t WalkCount(TSurfaceTable table) override;
    void Walk(TSurfaceTable table, const std::function<bool(const TSurfaceObject&)>& visit) override;
    void PostArea(const TAreaRecord& area) override;
    void DeleteArea(std::int32_t Poly_No) override;

    std::int32_t PostedAreas = 0;

private:
    bool Shows(TSurfaceTable table, bool proposed, std::int32_t regionType) const;
    bool PointShown(const Point& p) const;

    FilterState fFilters[5];
    std::vector<std::pair<TSurfaceTable, FilterState>> fSaved;
    TAreaRecord* fCurrentArea = nullptr;
    const TAreaRecord* fPIPArea = nullptr;
    std::vector<TPolyPoint> fPIPRing;
    std::vector<std::int32_t> fDeleted;
};
