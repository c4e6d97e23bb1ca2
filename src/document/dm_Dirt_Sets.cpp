// The region and area sets: rebuilt from the region and area tables by a
// visit of each table, and single regions and areas added as they are closed.

#include "document/dm_Dirt_Base.h"

#include "document/dm_Dirt_Internal.h"
#include "geometry/QMVPolyOffset.h"
#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <cmath>

namespace {

// Half the width of a box around the origin that holds every point given.
double Span(double span, const std::vector<TAreaPolySource>& sources, bool horizontal)
{
    for (const TAreaPolySource& s : sources)
        for (const TQMVRealPoint& p : s.Points) {
            const double v = std::abs(horizontal ? p.X : p.Y);
            // A coordinate that is infinite or not a number is passed over, since it would swallow
            // the whole extent. The added 1.0 keeps a point off the edge: Y = -250 gives 251.
            if (std::isfinite(v))
                span = std::max(span, v + 1.0);
        }
    return span;
}

// The settings widened so that the project's extent holds every source.
TBoundsLoadSettings Spanning(TBoundsLoadSettings settings, const std::vector<TAreaPolySource>& sources)
{
    // X coordinates widen the width and Y coordinates the height. Span starts from the value
    // already set, so the extent can grow here but never shrink.
    settings.ProjectWidth = Span(settings.ProjectWidth, sources, true);
    settings.ProjectHeight = Span(settings.ProjectHeight, sources, false);
    return settings;
}

// Visits a table with its object event pointed at a collector of sources.
class SourceCollector {
public:
    SourceCollector(TQMVMemTableDirt& table, gv::Field* nameField) : table_(table), saved_(table.OnObjectChange)
    {
        // The handler captures this collector's address, which is why copying is deleted. The name
        // is not among the event's arguments, so it is read from the field while the visit stands
        // on the object.
        table_.OnObjectChange = [this, nameField](std::int32_t no, std::int32_t type, TColor, std::int32_t,
                                                  std::int32_t, TZRPointStyle, std::int32_t fill,
                                                  pElevationArray elevations, bool, pXYRealArray points,
                                                  std::int32_t count, bool negative, void*) {
            sources.push_back(TAreaPolySource::FromObjectEvent(no, type, fill, elevations, points, count, negative,
                                                               nameField ? nameField->asString() : std::string()));
        };
    }
    ~SourceCollector() { table_.OnObjectChange = saved_; }
    SourceCollector(const SourceCollector&) = delete;
    SourceCollector& operator=(const SourceCollector&) = delete;

    std::vector<TAreaPolySource> sources;

private:
    TQMVMemTableDirt& table_;
    TObjectChangeEvent saved_;
};

} // namespace

TBoundsLoadSettings TdmDirt_Base::SetSettings(double ticPerGrid) const
{
    TBoundsLoadSettings s;
    // Only an exact zero falls back to 100; every other value goes through as given.
    s.TicPerGrid = ticPerGrid != 0.0 ? ticPerGrid : 100.0;
    s.CalculationOffset = fHeaderInfo.CalculationOffset;
    s.CADCoordinates = fHost.cadScaling();
    s.CADOriginY = fCADOriginY;
    // The polygons' boxes start from the project's extent, so it must hold
    // the whole drawing; the loads widen it to every point they see.
    const THeaderInfo& h = fHeaderInfo;
    // The largest of three candidates wins. With a project width of 500, a drawing extent of 800,
    // an origin at -300 and extents of 700, the result is max(500, 800, 300 + 700) = 1000.
    s.ProjectWidth = std::max({fProjectWidth, std::abs(h.DrawingExtent.X),
                               std::abs(h.ProjectOrigin.X) + std::abs(h.ProjectExtents.X)});
    s.ProjectHeight = std::max({fProjectHeight, std::abs(h.DrawingExtent.Y),
                                std::abs(h.ProjectOrigin.Y) + std::abs(h.ProjectExtents.Y)});
    // Zero is a start that Span can still raise to the real points, while an infinite width would
    // win every later comparison.
    if (!std::isfinite(s.ProjectWidth))
        s.ProjectWidth = 0.0;
    if (!std::isfinite(s.ProjectHeight))
        s.ProjectHeight = 0.0;
    return s;
}

void TdmDirt_Base::LoadRegions()
{
    TQMVMemTableRegion& r = tblRegion;
    if (!r.active())
        return;
    // The table's views hear once, after the walk and the cursor's return.
    const gv::FamilyControlsDisabled quiet(r);
    // Guards run in reverse order, so this one runs after the region type and the filter are back
    // and before the views are enabled. The cursor thus returns among the records the user sees;
    // with no selection (-1), or one that is not found, it goes to the last record.
    gv::ScopeGuard toSelection([this, &r] {
        // Once the load is over, the remembered message is dropped, so that the same text is told
        // again if a later load fails the same way.
        fSetErrorTold.clear();
        if (r.Selected() == -1 || !r.GoToObject(r.Selected()))
            r.last();
    });
    dmdirt::KeptFilter keep(r);
    gv::ScopeGuard typeBack([&r, type = r.RegionType(), clearFill = r.ClearFill()] {
        r.setRegionType(type);
        r.setClearFill(clearFill);
    });
    for (const TRegionType type : {rt_IncludeExclude, rt_TopsoilStrip, rt_TopsoilSpread}) {
        // These three types must each have a set, because the pointer is used unchecked.
        // AddCurrentRegionToSet, which takes its type from a record, does check it.
        TQMVBoundsArray& set = *RegionSet(type);
        set.ClearArray();
        std::vector<TAreaPolySource> sources;
        {
            SourceCollector collect(r, r.NameField);
            r.setClearFill(false);
            r.setRegionType(type);
            keep.Show(NormalFilter(r), true, true);
            r.Scan();
            // The list belongs to the collector, so it is moved out before the block ends and the
            // table gets its own event back.
            sources = std::move(collect.sources);
        }
        GuardSetLoad([&] { set.LoadFromSources(Spanning(SetSettings(fTicPerSquare), sources), sources); });
    }
}

void TdmDirt_Base::LoadAreas()
{
    TQMVMemTableArea& a = tblPoly;
    if (!a.active())
        return;
    const gv::FamilyControlsDisabled quiet(a);
    gv::ScopeGuard toSelection([this, &a] {
        fSetErrorTold.clear();
        // Repeats the reset made after the scan, for the case where the scan throws before
        // reaching it.
        a.setInhibitOffsetPaint(false);
        if (a.Selected() == -1 || !a.GoToObject(a.Selected()))
            a.last();
    });
    dmdirt::KeptFilter keep(a);
    // The flag that picks the set is also the proposed flag given to the filter, with showBoth
    // off. This matches AddCurrentAreaToSet, which picks the set by the record's ProposedField.
    for (const bool section : {false, true}) {
        TQMVAreaArray& set = AreaSet(section);
        set.ClearArray();
        std::vector<TAreaPolySource> sources;
        {
            SourceCollector collect(a, a.NameField);
            // Each area once, with its own corners.
            a.setInhibitOffsetPaint(true);
            keep.Show(NormalFilter(a), section, false);
            a.Scan();
            a.setInhibitOffsetPaint(false);
            sources = std::move(collect.sources);
        }
        GuardSetLoad([&] { set.LoadFromSources(Spanning(SetSettings(fTicPerSquare), sources), sources); });
    }
}

std::int32_t TdmDirt_Base::GetRegionParentFillStyle(std::int32_t RegionNo, std::int32_t RegionType) const
{
    // The answer comes from the loaded set and not from the table, so it reflects the last load or
    // add.
    switch (RegionType) {
    case rt_IncludeExclude: return baProject.FindParentFillPattern(RegionNo);
    case rt_TopsoilStrip: return baTopsoilStrip.FindParentFillPattern(RegionNo);
    case rt_TopsoilSpread: return baTopsoilSpread.FindParentFillPattern(RegionNo);
    default: return 1;
    }
}

// ---------------------------------------------------------------------------
// Closing a region or an area adds it to its set

namespace {

// The current object of a table with its points (and their elevations when a field is given).
TAreaPolySource CurrentSource(TQMVMemTableDirtXY& t, bool negative, gv::Field* elevation)
{
    TAreaPolySource s;
    s.Object_No = t.IndexField->asInteger();
    s.Name = t.NameField->asString();
    s.FillStyle = t.FillStyleField->asInteger();
    s.Negative = negative;
    s.Type = t.TypeField->asInteger();
    // The points read are those of the table's current record. The walk leaves the point table at
    // its end, so callers must not count on its cursor.
    TQMVwwMemTableXY& xy = *t.TableXY();
    gv::ControlsDisabled quiet(xy);
    for (xy.first(); !xy.eof(); xy.next()) {
        s.Points.push_back({xy.FldX->asFloat(), xy.FldY->asFloat()});
        // Elevations either match Points one for one or stay empty.
        if (elevation)
            s.Elevations.push_back(elevation->asFloat());
    }
    return s;
}

} // namespace

TAreaPolySource TdmDirt_Base::CurrentRegionSource()
{
    // The table stores whether a region is included, while a source stores whether it is negative,
    // hence the inversion.
    TAreaPolySource s = CurrentSource(tblRegion, !tblRegion.IncExcField->asBoolean(), nullptr);
    s.Depth = tblRegion.DepthField->asFloat();
    return s;
}

TAreaPolySource TdmDirt_Base::CurrentAreaSource()
{
    return CurrentSource(tblPoly, tblPoly.NegativeField->asBoolean(), tblPolyXY.ElevationField);
}

namespace {

// A set that gets one more polygon keeps the scale its polygons were loaded
// with, and its box grows to hold the new one.
void PrepareForOne(TQMVCustomBoundsArray& set, const TBoundsLoadSettings& settings, const TAreaPolySource& source)
{
    // A set loaded at 50 tics per grid keeps 50 even if the settings now say 100. Only an empty
    // set, or one without a scale, takes the new values.
    if (set.Count() == 0 || set.TicPerGrid() == 0.0) {
        set.setTicPerGrid(settings.TicPerGrid);
        set.setCalculationOffset(settings.CalculationOffset);
    }
    set.setCADCoordinates(settings.CADCoordinates);
    set.setCADOriginY(settings.CADOriginY);
    set.setGridOffsetXReal(0.0);
    set.setGridOffsetYReal(0.0);
    const std::vector<TAreaPolySource> one{source};
    // With a set width of 1000, a settings width of 800 and a new point at X = 1200, the width
    // becomes 1201.
    set.setProjectWidthReal(Span(std::max(set.ProjectWidthReal(), settings.ProjectWidth), one, true));
    set.setProjectHeightReal(Span(std::max(set.ProjectHeightReal(), settings.ProjectHeight), one, false));
}

} // namespace

bool TdmDirt_Base::CloseArea(double& X, double& Y)
{
    TQMVMemTableArea& a = tblPoly;
    if (!a.active() || a.isEmpty())
        return false;
    gv::Field& completed = a.fieldByName("Completed");
    const bool result = completed.asBoolean();
    TQMVwwMemTableXY& xy = tblPolyXY;
    if (xy.isEmpty())
        return result;
    // The first point is read before the append moves the cursor to a new record. X and Y are left
    // untouched on the earlier returns.
    xy.first();
    X = xy.FldX->asFloat();
    Y = xy.FldY->asFloat();
    const double elevation = xy.ElevationField->asFloat();
    if (result)
        return true;
    // Repeats the first point to close the ring: (0,0), (10,0), (10,5) gains a second (0,0). A
    // completed area has returned already, so it gets no further point.
    xy.append();
    xy.FldX->setAsFloat(X);
    xy.FldY->setAsFloat(Y);
    xy.ElevationField->setAsFloat(elevation);
    xy.post();
    // Ending the area next adds it to its set, which tells what is wrong.
    ++fQuietAreaErrors;
    // A counter lets quiet scopes nest, and the guard lowers it even when the offset calculation
    // throws.
    gv::ScopeGuard loud([this] { --fQuietAreaErrors; });
    CalculateOffset();
    return true;
}

void TdmDirt_Base::CloseAreaEndLine()
{
    TQMVMemTableArea& a = tblPoly;
    if (!a.active() || a.isEmpty())
        return;
    if (tblPolyXY.isEmpty()) {
        a.deleteRecord();
        return;
    }
    gv::Field& completed = a.fieldByName("Completed");
    if (!completed.asBoolean()) {
        // Adding the area to its set tells what is wrong with its ring, once.
        ++fQuietAreaErrors;
        gv::ScopeGuard loud([this] { --fQuietAreaErrors; });
        a.edit();
        completed.setAsBoolean(true);
        a.post();
    }
    // The quiet scope has ended by now, so a bad ring is reported from here.
    AddCurrentAreaToSet();
}

void TdmDirt_Base::AddCurrentAreaToSet()
{
    TQMVAreaArray& set = AreaSet(tblPoly.ProposedField->asBoolean());
    const TAreaPolySource source = CurrentAreaSource();
    PrepareForOne(set, SetSettings(fTicPerSquare), source);
    // Passing true makes GuardSetLoad remember the message, so a reload failing with the same text
    // does not tell it twice.
    GuardSetLoad([&] { set.AddArea(source); }, true);
}

bool TdmDirt_Base::CloseRegion(double& X, double& Y)
{
    TQMVMemTableRegion& r = tblRegion;
    if (!r.active() || r.isEmpty())
        return false;
    TQMVwwMemTableXY& xy = tblRegionXY;
    // Unlike CloseArea, a region without points is deleted here and false is returned.
    if (xy.isEmpty()) {
        r.deleteRecord();
        return false;
    }
    xy.first();
    X = xy.FldX->asFloat();
    Y = xy.FldY->asFloat();
    xy.append();
    xy.FldX->setAsFloat(X);
    xy.FldY->setAsFloat(Y);
    xy.post();

    // Taken after the closing point is posted and before the reloads, which move the region
    // table's cursor. CleanRegionPoints needs this exact point order.
    const TAreaPolySource source = CurrentRegionSource();
    const std::int32_t type = r.TypeField->asInteger();
    // An including region of this type raises the grid size event, after which every set is
    // rebuilt, and the new region enters its set through LoadRegions. Other regions are simply
    // added.
    if (type == rt_IncludeExclude && r.IncExcField->asBoolean() && OnCalcGridSize) {
        OnCalcGridSize.raise(this);
        LoadRegions();
        LoadAreas();
    } else {
        AddCurrentRegionToSet();
    }
    CleanRegionPoints(source, type);
    return true;
}

void TdmDirt_Base::CleanRegionPoints(const TAreaPolySource& source, std::int32_t type)
{
    const TQMVBoundsArray* set = RegionSet(type);
    const TQMVAreaPoly* poly = set ? set->AreaPoly(set->GetAreaIndex(source.Object_No)) : nullptr;
    // Nothing is rewritten when the type has no set, the set has no such polygon, or no point was
    // dropped.
    if (!poly || poly->KeptEverySourcePoint(source.Points.size()))
        return;
    TQMVMemTableRegion& r = tblRegion;
    // The points are replaced under the table's current region, and a reload may have left the
    // cursor on another one.
    if (r.IndexField->asInteger() != source.Object_No && !r.GoToObject(source.Object_No))
        return;
    std::vector<TAreaVertex> points;
    points.reserve(poly->KeptSource().size());
    // The kept entries are indexes into source.Points. If five points came in and 0, 1, 3 and 4
    // were kept, the region is rewritten with those four.
    for (const std::size_t i : poly->KeptSource())
        points.push_back({source.Points[i].X, source.Points[i].Y, 0.0});
    ReplacePoints(tblRegionXY, points, &r);
}

void TdmDirt_Base::AddCurrentRegionToSet()
{
    // A region whose type has no set is left out silently.
    if (TQMVBoundsArray* set = RegionSet(tblRegion.TypeField->asInteger())) {
        const TAreaPolySource source = CurrentRegionSource();
        PrepareForOne(*set, SetSettings(fTicPerSquare), source);
        GuardSetLoad([&] { set->AddRegion(source); }, true);
    }
}
