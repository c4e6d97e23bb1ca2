/*
 * Keeps project objects in plain vectors and walks them one table at a time through a visitor
 * callback, under per-table filter settings. BeginWalk saves a table's settings on a shared stack
 * before changing them, EndWalk restores them, and WalkCount and Walk apply the same row tests in
 * between. During an area walk the current record is remembered, and SetPIPFilter, PostArea and
 * DeleteArea all act through it. An area walk can therefore contain a point walk limited to that
 * area's corner ring.
 */
#include "geometry/QMVSurfaceSource.h"

#include "geometry/GKernel.h"
#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <stdexcept>

void TQMVSurfaceData::BeginWalk(TSurfaceTable table, TSurfaceView view)
{
    FilterState& f = Filter(table);
    // Stores a copy, taken before the switch below edits the live settings through the reference.
    fSaved.emplace_back(table, f);
    switch (view) {
    case TSurfaceView::All:
        // The other settings stay as they were, because Shows ignores them while Filtered is off.
        f.Filtered = false;
        break;
    case TSurfaceView::Existing:
    case TSurfaceView::Proposed:
        f.Filtered = false;
        f.ShowBoth = false;
        f.Proposed = view == TSurfaceView::Proposed;
        f.Filtered = true;
        break;
    case TSurfaceView::Boundary:
        f.Filtered = false;
        f.ShowBoth = true;
        f.RegionType = rt_IncludeExclude;
        f.Filtered = true;
        break;
    }
}

void TQMVSurfaceData::EndWalk(TSurfaceTable table)
{
    // Walks end in the reverse order they began.
    for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it) {
        // The newest entry of this table is taken, so nested walks on one table unwind inside out,
        // and entries of other tables are left alone.
        if (it->first == table) {
            Filter(table) = it->second;
            // A reverse iterator's base() lies one element past it, so it is advanced first: for
            // the last of three entries this erases index 2.
            fSaved.erase(std::next(it).base());
            return;
        }
    }
    throw std::logic_error("EndWalk without BeginWalk");
}

bool TQMVSurfaceData::Shows(TSurfaceTable table, bool proposed, std::int32_t regionType) const
{
    const FilterState& f = fFilters[static_cast<std::size_t>(table)];
    if (!f.Filtered)
        return true;
    if (table == TSurfaceTable::Regions && regionType != f.RegionType)
        return false;
    // For regions the proposed argument carries Include, so the Existing view shows excluding
    // regions and the Proposed view including ones.
    return f.ShowBoth || proposed == f.Proposed;
}

bool TQMVSurfaceData::PointShown(const Point& p) const
{
    if (!Shows(TSurfaceTable::Points, p.Proposed, 0))
        return false;
    if (!fPIPArea)
        return true;
    // Only the test uses rounded coordinates: (10.4, 7.8) is tested as (10, 8), while Walk hands
    // over the exact values.
    const TQMVRealPoint q{static_cast<double>(RoundToInt32(p.X)), static_cast<double>(RoundToInt32(p.Y))};
    return PointInRingWinding(fPIPRing, q);
}

void TQMVSurfaceData::SetPIPFilter()
{
    // Outside an area walk this is null, which leaves the filter off. The ring is a copy, so later
    // corner edits don't reach it until the next call.
    fPIPArea = fCurrentArea;
    fPIPRing.clear();
    if (!fPIPArea)
        return;
    for (const TAreaVertex& v : fPIPArea->Corners)
        fPIPRing.push_back(TPolyPoint{TQMVRealPoint{v.X, v.Y}, v.Elevation});
    // Closes the ring by repeating the first corner: three corners give four ring points.
    if (!fPIPRing.empty())
        fPIPRing.push_back(fPIPRing.front());
}

void TQMVSurfaceData::ResetPIPFilter()
{
    fPIPArea = nullptr;
    fPIPRing.clear();
}

std::int32_t TQMVSurfaceData::WalkCount(TSurfaceTable table)
{
    std::int32_t n = 0;
    switch (table) {
    case TSurfaceTable::Contours:
        for (const Contour& c : Contours)
            n += Shows(table, c.Proposed, 0);
        break;
    case TSurfaceTable::Points:
        for (const Point& p : Points)
            n += PointShown(p);
        break;
    case TSurfaceTable::DesignLines:
        for (const DesignLine& d : DesignLines)
            n += Shows(table, d.Proposed, 0);
        break;
    case TSurfaceTable::Areas:
        for (const TAreaRecord& a : Areas)
            n += Shows(table, a.Proposed, 0);
        break;
    case TSurfaceTable::Regions:
        for (const Region& r : Regions)
            n += Shows(table, r.Include, r.Type);
        break;
    }
    return n;
}

void TQMVSurfaceData::Walk(TSurfaceTable table, const std::function<bool(const TSurfaceObject&)>& visit)
{
    TSurfaceObject o;
    switch (table) {
    case TSurfaceTable::Contours:
        for (const Contour& c : Contours) {
            if (!Shows(table, c.Proposed, 0))
                continue;
            o.Object_No = c.Contour_No;
            o.Proposed = c.Proposed;
            o.Points = c.Points;
            o.Elevations = std::span<const double>(&c.Elevation, 1);
            if (!visit(o))
                return;
        }
        break;
    case TSurfaceTable::Points:
        for (std::size_t i = 0; i < Points.size(); ++i) {
            const Point& p = Points[i];
            if (!PointShown(p))
                continue;
            const TQMVRealPoint xy{p.X, p.Y};
            // Numbers count hidden rows too: if only the first and third points show, they are 1
            // and 3.
            o.Object_No = static_cast<std::int32_t>(i + 1);
            o.Proposed = p.Proposed;
            // The span refers to a local of this iteration, so a visitor that needs the point
            // later must copy it.
            o.Points = std::span<const TQMVRealPoint>(&xy, 1);
            o.Elevations = std::span<const double>(&p.Elevation, 1);
            if (!visit(o))
                return;
        }
        break;
    case TSurfaceTable::DesignLines:
        for (const DesignLine& d : DesignLines) {
            if (!Shows(table, d.Proposed, 0))
                continue;
            o.Object_No = d.Line_No;
            o.Proposed = d.Proposed;
            o.Points = d.Points;
            o.Elevations = d.Elevations;
            if (!visit(o))
                return;
        }
        break;
    case TSurfaceTable::Areas: {
        // Deletions wait until the walk ends, since erasing from Areas inside the loop would
        // invalidate its iterators and the current record's pointer.
        gv::ScopeGuard done([this] {
            fCurrentArea = nullptr;
            if (!fDeleted.empty()) {
                std::erase_if(Areas, [&](const TAreaRecord& a) {
                    return std::find(fDeleted.begin(), fDeleted.end(), a.Poly_No) != fDeleted.end();
                });
                fDeleted.clear();
            }
        });
        for (TAreaRecord& a : Areas) {
            if (!Shows(table, a.Proposed, 0))
                continue;
            fCurrentArea = &a;
            o.Object_No = a.Poly_No;
            o.Object_Type = a.Type;
            o.Proposed = a.Proposed;
            o.Negative = a.Negative;
            o.Area = &a;
            if (!visit(o))
                return;
        }
        break;
    }
    case TSurfaceTable::Regions:
        for (const Region& r : Regions) {
            if (!Shows(table, r.Include, r.Type))
                continue;
            o.Object_No = r.Region_No;
            o.Object_Type = r.Type;
            o.Proposed = r.Include;
            o.Negative = !r.Include;
            o.Points = r.Points;
            if (!visit(o))
                return;
        }
        break;
    }
}

void TQMVSurfaceData::PostArea(const TAreaRecord& area)
{
    ++PostedAreas;
    // A visitor that edited the record through Area has already changed it in place, so only a
    // separate copy is written back. Without a current area only the counter moves.
    if (fCurrentArea && fCurrentArea != &area)
        *fCurrentArea = area;
}

void TQMVSurfaceData::DeleteArea(std::int32_t Poly_No)
{
    if (fCurrentArea) {
        fDeleted.push_back(Poly_No);
        return;
    }
    std::erase_if(Areas, [&](const TAreaRecord& a) { return a.Poly_No == Poly_No; });
}
