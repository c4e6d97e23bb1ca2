/*
 * Hands out the document's contours, points, design lines, areas and regions one object at a time.
 * BeginWalk saves how a table is filtered and sets the view asked for, Walk visits the records
 * that view lets through, and EndWalk puts the table back; each BeginWalk needs its EndWalk.
 * Points of contours, design lines and regions are read once per table and kept, grouped by object
 * number, until Invalidate. During a walk over the areas, fCurrent and fBefore point at the area
 * being visited, which is what lets PostArea store changes from inside the visit.
 */
#include "document/DocumentSurfaceSource.h"

#include "document/dm_Dirt_Base.h"
#include "geometry/QMVTableView.h"
#include "platform/core/ScopeGuard.h"

#include <stdexcept>

TdmSurfaceSource::TdmSurfaceSource(TdmDirt_Base& doc) : fDoc(doc) {}

// Needed after any change to the point tables, or the old points are served again. It must not be
// called from inside a visit, because the visited object's spans point into these groups.
void TdmSurfaceSource::Invalidate()
{
    for (Groups& g : fGroups)
        g.clear();
    fRead.fill(false);
}

TQMVMemTableDirt& TdmSurfaceSource::Table(TSurfaceTable table) const
{
    switch (table) {
    case TSurfaceTable::Contours: return fDoc.tblContour;
    case TSurfaceTable::Points: return fDoc.tblPoint;
    case TSurfaceTable::DesignLines: return fDoc.tblDes_Line;
    case TSurfaceTable::Areas: return fDoc.tblPoly;
    case TSurfaceTable::Regions: return fDoc.tblRegion;
    }
    throw std::logic_error("unknown surface table");
}

// Everything saved here is what EndWalk restores. The entries form a stack, so a walk can be begun
// while another is open, even on the same table.
void TdmSurfaceSource::BeginWalk(TSurfaceTable table, TSurfaceView view)
{
    TQMVMemTableDirt& t = Table(table);
    Saved s;
    s.Table = table;
    s.Handler = t.onFilterRecord.handler();
    s.Filtered = t.filtered();
    s.Proposed = t.Proposed();
    s.ShowBoth = t.ShowBoth();
    if (table == TSurfaceTable::Regions)
        s.RegionType = fDoc.tblRegion.RegionType();
    // The place is noted before the filter changes below can move the table off its record.
    s.Here = t.active() ? t.bookmark() : gv::Bookmark{};
    // Controls stay disabled for as long as the saved entry lives, that is until EndWalk has
    // restored the table.
    s.Quiet = std::make_unique<gv::FamilyControlsDisabled>(t);
    fSaved.push_back(std::move(s));

    // The filter is off while its handler and settings change, so no half-set filter is applied.
    // The All view simply leaves it off.
    t.setFiltered(false);
    switch (view) {
    case TSurfaceView::All: break;
    case TSurfaceView::Existing:
    case TSurfaceView::Proposed:
        // The normal filter gets one side only: Proposed is set for the proposed view and cleared
        // for the existing one, whatever the user had showing.
        t.onFilterRecord = fDoc.NormalFilter(t);
        t.setShowBoth(false);
        t.setProposed(view == TSurfaceView::Proposed);
        t.setFiltered(true);
        break;
    case TSurfaceView::Boundary:
        // Boundary regions count for both sides, so ShowBoth is on and the region type does the
        // choosing.
        t.onFilterRecord = fDoc.NormalFilter(t);
        t.setShowBoth(true);
        fDoc.tblRegion.setRegionType(rt_IncludeExclude);
        t.setFiltered(true);
        break;
    }
}

void TdmSurfaceSource::EndWalk(TSurfaceTable table)
{
    // Searched from the newest entry, so nested walks of one table are undone in reverse order,
    // while open walks of other tables are left alone.
    for (auto it = fSaved.rbegin(); it != fSaved.rend(); ++it) {
        if (it->Table != table)
            continue;
        // The entry is moved out before it is erased, which keeps the controls disabled until s
        // goes at the return. A reverse iterator's base() lies one past its element, hence the
        // std::next.
        const Saved s = std::move(*it);
        fSaved.erase(std::next(it).base());
        TQMVMemTableDirt& t = Table(table);
        t.setFiltered(false);
        t.onFilterRecord = s.Handler;
        t.setProposed(s.Proposed);
        t.setShowBoth(s.ShowBoth);
        if (table == TSurfaceTable::Regions)
            fDoc.tblRegion.setRegionType(s.RegionType);
        // The filter goes on last, once its handler, side and region type are back. The table is
        // then moved only if it is no longer on its old record.
        t.setFiltered(s.Filtered);
        if (t.active() && s.Here.valid() && t.bookmark() != s.Here)
            t.gotoBookmark(s.Here);
        return;
    }
    throw std::logic_error("EndWalk without BeginWalk");
}

std::int32_t TdmSurfaceSource::WalkCount(TSurfaceTable table)
{
    TQMVMemTableDirt& t = Table(table);
    // A closed table counts as 0, in line with Walk, which visits nothing there.
    return t.active() ? static_cast<std::int32_t>(t.recordCount()) : 0;
}

// Returns the kept groups, reading the table on first use. Only contours, design lines and regions
// have point tables; any other table is a programming error and throws.
const TdmSurfaceSource::Groups& TdmSurfaceSource::PointsOf(TSurfaceTable table)
{
    const auto i = static_cast<std::size_t>(table);
    Groups& groups = fGroups[i];
    if (fRead[i])
        return groups;
    TQMVwwMemTableXY* xy = nullptr;
    const char* objectField = nullptr;
    switch (table) {
    case TSurfaceTable::Contours: xy = &fDoc.tblContourXY; objectField = "Contour_No"; break;
    case TSurfaceTable::DesignLines: xy = &fDoc.tblDes_LineXY; objectField = "Line_No"; break;
    case TSurfaceTable::Regions: xy = &fDoc.tblRegionXY; objectField = "Region_No"; break;
    default: throw std::logic_error("a table without a point table");
    }
    // A read that threw earlier may have left part of its points here, since fRead is set only
    // after a full pass; without this they would be doubled.
    groups.clear();
    if (xy->active()) {
        // Every point of every object in one pass, in point order.
        TTableAllRecords all(*xy);
        // Records numbered 3, 3, 5 give group 3 two points and group 5 one. Elevations are
        // collected only from a stored elevation field; otherwise the groups keep that list empty.
        const gv::Field& no = xy->fieldByName(objectField);
        const gv::Field& x = *xy->FldX;
        const gv::Field& y = *xy->FldY;
        const gv::Field* e = xy->ElevationField && xy->ElevationField->kind() == gv::FieldKind::Data
                                 ? xy->ElevationField
                                 : nullptr;
        ForEachRecord(*xy, [&](gv::Bookmark b) {
            Group& g = groups[IntAt(no, b)];
            g.Points.push_back(TQMVRealPoint{FloatAt(x, b), FloatAt(y, b)});
            if (e)
                g.Elevations.push_back(FloatAt(*e, b));
        });
    }
    // Set for a closed point table as well, so its empty result is kept until Invalidate.
    fRead[i] = true;
    return groups;
}

// Visits the records in the table's present view until visit returns false. The object and its
// spans refer to locals and kept groups, so a visitor must copy whatever it needs after it
// returns.
void TdmSurfaceSource::Walk(TSurfaceTable table, const std::function<bool(const TSurfaceObject&)>& visit)
{
    TQMVMemTableDirt& t = Table(table);
    if (!t.active())
        return;
    // Returned by reference for an object without points, so it has to outlive the call; such an
    // object is still visited, with empty spans.
    static const Group none;
    auto groupOf = [](const Groups& groups, std::int32_t no) -> const Group& {
        const auto it = groups.find(no);
        return it == groups.end() ? none : it->second;
    };
    TSurfaceObject o;
    // An object the model cannot place (a coordinate of 1E308) is named in
    // the message, which would otherwise give only the number.
    static constexpr const char* kinds[] = {"Contour Line", "Point Elevation", "Design Line", "Area", "Region"};
    auto call = [&](const TSurfaceObject& object) {
        try {
            return visit(object);
        } catch (const std::range_error& e) {
            const bool sided = table != TSurfaceTable::Regions;
            throw std::range_error((sided ? (object.Proposed ? "Proposed " : "Existing ") : std::string()) +
                                   kinds[static_cast<int>(table)] + " " + std::to_string(object.Object_No) +
                                   " lies too far from the grid to be calculated: " + e.what());
        }
    };
    switch (table) {
    case TSurfaceTable::Contours: {
        const Groups& groups = PointsOf(table);
        TQMVMemTableContour& c = fDoc.tblContour;
        for (c.first(); !c.eof(); c.next()) {
            o.Object_No = c.IndexField->asInteger();
            o.Proposed = c.ProposedField->asBoolean();
            // A contour has one elevation for all its points, so the span holds a single value;
            // the local lives until the visit is over.
            const double elevation = c.ElevationField->asFloat();
            o.Elevations = std::span<const double>(&elevation, 1);
            o.Points = groupOf(groups, o.Object_No).Points;
            if (!call(o))
                return;
        }
        break;
    }
    case TSurfaceTable::Points: {
        TQMVMemTablePoint& p = fDoc.tblPoint;
        for (p.first(); !p.eof(); p.next()) {
            const TQMVRealPoint xy{p.FldX->asFloat(), p.FldY->asFloat()};
            const double elevation = p.ElevationField->asFloat();
            o.Object_No = p.IndexField->asInteger();
            o.Proposed = p.ProposedField->asBoolean();
            o.Points = std::span<const TQMVRealPoint>(&xy, 1);
            o.Elevations = std::span<const double>(&elevation, 1);
            if (!call(o))
                return;
        }
        break;
    }
    case TSurfaceTable::DesignLines: {
        const Groups& groups = PointsOf(table);
        TQMVMemTableDesignLine& d = fDoc.tblDes_Line;
        for (d.first(); !d.eof(); d.next()) {
            o.Object_No = d.IndexField->asInteger();
            o.Proposed = d.ProposedField->asBoolean();
            // Points and elevations were added record by record, so when elevations are present,
            // entry i of both belongs to the same point.
            const Group& g = groupOf(groups, o.Object_No);
            o.Points = g.Points;
            o.Elevations = g.Elevations;
            if (!call(o))
                return;
        }
        break;
    }
    case TSurfaceTable::Areas: {
        TQMVMemTableArea& a = fDoc.tblPoly;
        // Clears the pointers when the visit throws; otherwise they would point at locals that are
        // gone, and a later PostArea would write through them.
        gv::ScopeGuard done([this] {
            fCurrent = nullptr;
            fBefore = nullptr;
        });
        for (a.first(); !a.eof(); a.next()) {
            // Two copies are kept: rec is what the visitor sees, before is what the table holds,
            // so that storing can tell what changed.
            TAreaRecord before = fDoc.ReadCurrentArea();
            TAreaRecord rec = before;
            fCurrent = &rec;
            fBefore = &before;
            o.Object_No = rec.Poly_No;
            o.Object_Type = rec.Type;
            o.Proposed = rec.Proposed;
            o.Negative = rec.Negative;
            o.Area = &rec;
            const bool more = call(o);
            fCurrent = nullptr;
            fBefore = nullptr;
            if (!more)
                return;
        }
        break;
    }
    case TSurfaceTable::Regions: {
        const Groups& groups = PointsOf(table);
        TQMVMemTableRegion& r = fDoc.tblRegion;
        for (r.first(); !r.eof(); r.next()) {
            o.Object_No = r.IndexField->asInteger();
            o.Object_Type = r.TypeField->asInteger();
            // For a region, Proposed carries the include flag and Negative its opposite, so an
            // excluded region arrives as Negative.
            o.Proposed = r.IncExcField->asBoolean();
            o.Negative = !o.Proposed;
            o.Points = groupOf(groups, o.Object_No).Points;
            if (!call(o))
                return;
        }
        break;
    }
    }
}

void TdmSurfaceSource::PostArea(const TAreaRecord& area)
{
    // Outside a visit to an area there is no current record to store into, so the call does
    // nothing.
    if (!fCurrent || !fBefore)
        return;
    // The two copies are updated only after the store, so if it throws they still show the earlier
    // state.
    fDoc.StoreCurrentArea(area, *fBefore);
    // What is stored now is what a later post compares against.
    if (fCurrent != &area)
        *fCurrent = area;
    *fBefore = area;
}

void TdmSurfaceSource::DeleteArea(std::int32_t Poly_No)
{
    TQMVMemTableArea& a = fDoc.tblPoly;
    if (!a.active())
        return;
    // The area being visited is already the table's current record, so it is deleted without a
    // search; any other number has to be found first, and one that is not found is ignored.
    if (fCurrent && a.IndexField->asInteger() == Poly_No) {
        a.deleteRecord();
        return;
    }
    if (a.GoToObject(Poly_No))
        a.deleteRecord();
}
