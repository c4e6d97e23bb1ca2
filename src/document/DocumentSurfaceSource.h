#pragma once

// The document's tables as the surface model's source of objects: each walk
// filters the table the way the document's visits do and puts the table's
// filter, flags and current record back afterwards. The points of contours,
// design lines and regions are read once per build, in one pass over each
// point table.

#include "geometry/QMVSurfaceSource.h"
#include "platform/core/Dataset.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class TdmDirt_Base;
class TQMVMemTableDirt;

class TdmSurfaceSource : public TQMVSurfaceSource {
public:
    explicit TdmSurfaceSource(TdmDirt_Base& doc);

    // Forgets the points read, so that the next build reads them again.
    void Invalidate();

    void BeginWalk(TSurfaceTable table, TSurfaceView view) override;
    void EndWalk(TSurfaceTable table) override;
    std::int32_t WalkCount(TSurfaceTable table) override;
    void Walk(TSurfaceTable table, const std::function<bool(const TSurfaceObject&)>& visit) override;
    void PostArea(const TAreaRecord& area) override;
    void DeleteArea(std::int32_t Poly_No) override;

private:
    struct Saved {
        TSurfaceTable Table;
        std::function<void(bool&, gv::Dataset&)> Handler;
        bool Filtered = false;
        bool Proposed = false;
        bool ShowBoth = false;
        std::int32_t RegionType = 0;
        gv::Bookmark Here;
        // The views of the table and of its points rest during the walk.
        std::unique_ptr<gv::FamilyControlsDisabled> Quiet;
    };
    // Points (and elevations) of every object of a point table.
    struct Group {
        std::vector<TQMVRealPoint> Points;
        std::vector<double> Elevations;
    };
    using Groups = std::unordered_map<std::int32_t, Group>;

    TQMVMemTableDirt& Table(TSurfaceTable table) const;
    const Groups& PointsOf(TSurfaceTable table);

    TdmDirt_Base& fDoc;
    std::vector<Saved> fSaved;
    std::array<Groups, 5> fGroups;
    std::array<bool, 5> fRead{};
    // The area the walk is on, as read and as the model changed it.
    TAreaRecord* fCurrent = nullptr;
    TAreaRecord* fBefore = nullptr;
};
