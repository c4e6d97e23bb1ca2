/*
 * Builds sets of polygons, nests them by containment and answers whether a point takes part in the
 * calculation and at what depth. Source records become polygons that are appended to one owned
 * list; DefineParentage then links each to its parent by list index and, for include/exclude sets
 * with several roots, appends a surrounding rectangle. Point queries walk down that nesting from
 * the outermost polygon, or read a node cache that CacheGridNodes fills for a whole grid. Since
 * parents and cache entries are list positions, a change to the list has to drop the cache and
 * redo the nesting.
 */
#include "geometry/QMVBoundsArray.h"

#include <algorithm>
#include <cmath>

namespace {

// Supplies the word for the error text in CreateAreaPoly, chosen by the type of the source record,
// which may differ from the type of the set.
const char* RegionKindName(std::int32_t type)
{
    switch (type) {
    case rt_IncludeExclude:
        return "boundary";
    case rt_TopsoilStrip:
        return "topsoil strip";
    case rt_TopsoilSpread:
        return "topsoil respread";
    default:
        return "other";
    }
}

} // namespace

// Copies the caller's arrays into the record, so they need not outlive the call. Null arrays are
// accepted and leave the matching list empty.
TAreaPolySource TAreaPolySource::FromObjectEvent(std::int32_t Object_No, std::int32_t Object_Type,
                                                 std::int32_t FillStyle, pElevationArray Elevations,
                                                 pXYRealArray Points, std::int32_t Count,
                                                 bool Negative, const std::string& Name)
{
    TAreaPolySource s;
    s.Object_No = Object_No;
    s.Name = Name;
    s.FillStyle = FillStyle;
    s.Negative = Negative;
    s.Type = Object_Type;
    // A negative count is treated as zero, which keeps the conversion to an unsigned size from
    // producing a huge length.
    const std::size_t n = Count > 0 ? static_cast<std::size_t>(Count) : 0;
    if (Points)
        s.Points.assign(Points, Points + n);
    if (Elevations) {
        s.Elevations.assign(Elevations, Elevations + n);
        // The first elevation stands for the depth of the whole polygon; without elevations Depth
        // keeps its default.
        s.Depth = n > 0 ? Elevations[0] : 0.0;
    }
    return s;
}

// ---------------------------------------------------------------------------
// TQMVCustomBoundsArray

TQMVCustomBoundsArray::TQMVCustomBoundsArray() = default;
TQMVCustomBoundsArray::~TQMVCustomBoundsArray() = default;

// The extents and offsets are kept as real numbers; these four accessors give rounded copies,
// while AddOuterPolygon works with the unrounded values.
std::int32_t TQMVCustomBoundsArray::ProjectHeight() const { return RoundToInt32(fProjectHeight); }
std::int32_t TQMVCustomBoundsArray::ProjectWidth() const { return RoundToInt32(fProjectWidth); }
std::int32_t TQMVCustomBoundsArray::GridOffsetX() const { return RoundToInt32(fGridOffsetX); }
std::int32_t TQMVCustomBoundsArray::GridOffsetY() const { return RoundToInt32(fGridOffsetY); }

// Returns null for an index outside the list instead of throwing. The parent lookups rely on this,
// because a parent index of -1 then simply yields no parent. The set keeps ownership of the
// polygon.
TQMVAreaPoly* TQMVCustomBoundsArray::AreaPoly(std::int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return fAreaPolyArray[static_cast<std::size_t>(Index)].get();
}

namespace {
// The throwing counterpart of AreaPoly, for accessors that return a value and have no way to
// report a missing polygon.
const TQMVAreaPoly& CheckedPoly(const TQMVCustomBoundsArray& set, std::int32_t Index)
{
    const TQMVAreaPoly* p = set.AreaPoly(Index);
    if (!p)
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    return *p;
}
} // namespace

std::int32_t TQMVCustomBoundsArray::Region_No(std::int32_t Index) const
{
    return CheckedPoly(*this, Index).Region_No();
}

std::string TQMVCustomBoundsArray::Region_Name(std::int32_t Index) const
{
    return CheckedPoly(*this, Index).PolyName();
}

// Gives -1 for a root, and also for a region directly under the generated outer polygon, whose
// region number is -1. Index itself must be valid or CheckedPoly throws.
std::int32_t TQMVCustomBoundsArray::Parent_No(std::int32_t Index) const
{
    const TQMVAreaPoly* parent = AreaPoly(CheckedPoly(*this, Index).ParentIdx());
    return parent ? parent->Region_No() : -1;
}

std::string TQMVCustomBoundsArray::Parent_Name(std::int32_t Index) const
{
    const TQMVAreaPoly* parent = AreaPoly(CheckedPoly(*this, Index).ParentIdx());
    return parent ? parent->PolyName() : std::string();
}

// The list owns the polygons and fOuterPolygons only points into it, so both are emptied together.
void TQMVCustomBoundsArray::ClearArray()
{
    fAreaPolyArray.clear();
    fOuterPolygons.clear();
    fRegionArea = 0.0;
    fOuterRegion = -1;
    PolygonsChanged();
}

// Must run before polygons are created, since NewPolygon copies these settings into each one. It
// also empties the set, so a load that starts here never mixes with earlier polygons.
void TQMVCustomBoundsArray::Prepare(const TBoundsLoadSettings& settings)
{
    ClearArray();
    fTicPerGrid = settings.TicPerGrid;
    fCalculationOffset = settings.CalculationOffset;
    fCADCoordinates = settings.CADCoordinates;
    fCADOriginY = settings.CADOriginY;
    fProjectWidth = settings.ProjectWidth;
    fProjectHeight = settings.ProjectHeight;
    fGridOffsetX = 0.0;
    fGridOffsetY = 0.0;
}

// Finds the parent as the nearest earlier polygon in the list that contains every vertex of this
// one. Going backwards picks the innermost container when enclosing polygons are listed before the
// ones they hold: with A around B around C in that order, C tests B first and gets B, not A. Only
// vertices are tested, not edges, and an empty vertex list counts as contained.
std::int32_t TQMVCustomBoundsArray::FindEnclosingPoly(std::int32_t Index) const
{
    const TQMVAreaPoly* inner = AreaPoly(Index);
    if (!inner)
        return -1;
    const auto vertices = inner->Vertices();
    for (std::int32_t j = Index - 1; j >= 0; --j) {
        const TQMVAreaPoly& outer = *fAreaPolyArray[static_cast<std::size_t>(j)];
        const bool holds = std::all_of(vertices.begin(), vertices.end(), [&](const TPolyPoint& v) {
            return outer.PointInPolyReal(v.Point);
        });
        if (holds)
            return j;
    }
    return -1;
}

// Rebuilds the whole nesting from scratch, so it can be called after any change to the list. For
// include/exclude sets it also settles fOuterRegion, the polygon from which the point queries
// start.
void TQMVCustomBoundsArray::DefineParentage()
{
    // An outer polygon of an earlier nesting would be taken for a region.
    if (!fOuterPolygons.empty()) {
        // Removing the rectangle moves later polygons down one place, which is harmless here
        // because all parent indices are computed anew below.
        std::erase_if(fAreaPolyArray, [&](const std::unique_ptr<TQMVAreaPoly>& p) {
            return std::find(fOuterPolygons.begin(), fOuterPolygons.end(), p.get()) !=
                   fOuterPolygons.end();
        });
        // The polygons behind these pointers have just been destroyed, so the pointers must go
        // too.
        fOuterPolygons.clear();
    }
    for (auto& p : fAreaPolyArray)
        p->setParentIdx(-1);
    // A second pass would find the same parents: the candidates come earlier
    // in the list and do not depend on the parents found.
    for (std::int32_t i = 0; i < Count(); ++i)
        fAreaPolyArray[static_cast<std::size_t>(i)]->setParentIdx(FindEnclosingPoly(i));
    PolygonsChanged();

    // Other region types get no outer polygon; their roots keep parent -1 and the queries start
    // from there.
    if (fRegionType != rt_IncludeExclude)
        return;
    std::vector<std::int32_t> roots;
    for (std::int32_t i = 0; i < Count(); ++i)
        if (fAreaPolyArray[static_cast<std::size_t>(i)]->ParentIdx() == -1)
            roots.push_back(i);
    // A single root already surrounds the rest and serves as the outer region itself. With no
    // polygons there is no outer region, which WalkInCalculation answers with true.
    if (roots.size() <= 1) {
        fOuterRegion = roots.empty() ? -1 : roots.front();
        return;
    }
    // The outer polygon excludes, whatever the first root is: a node outside
    // every region never takes part in the calculation.
    AddOuterPolygon(false);
    // Append puts the rectangle last in the list. FindEnclosingPoly looks at earlier entries only
    // and could not find it, so the roots are attached to it by hand.
    fOuterRegion = Count() - 1;
    for (std::int32_t r : roots)
        fAreaPolyArray[static_cast<std::size_t>(r)]->setParentIdx(fOuterRegion);
    PolygonsChanged();
}

// Appends a generated rectangle and remembers it in fOuterPolygons, so that later nesting and the
// area sum can tell it from a real region. It does not set fOuterRegion; DefineParentage does that
// when it needs the rectangle as a root.
void TQMVCustomBoundsArray::AddOuterPolygon(bool Include)
{
    // The project extent, widened to hold every polygon of the set, so that
    // the rectangle lies around all of them whatever extent the owner gave.
    const double W = fProjectWidth;
    const double H = fProjectHeight;
    // A quarter of the extent is added on each side: a width of 100 gives -25 to 125. A vertex at
    // X = 130 then moves the right edge to 131, so vertices stay strictly inside.
    double minX = -W / 4, minY = -H / 4, maxX = 1.25 * W, maxY = 1.25 * H;
    for (const auto& p : fAreaPolyArray)
        for (const auto& v : p->Vertices()) {
            minX = std::min(minX, v.Point.X - 1);
            minY = std::min(minY, v.Point.Y - 1);
            maxX = std::max(maxX, v.Point.X + 1);
            maxY = std::max(maxY, v.Point.Y + 1);
        }

    std::unique_ptr<TQMVAreaPoly> poly;
    try {
        poly = NewPolygon();
        poly->setInclude(Include);
        poly->setDepth(0.0);
        poly->setParentIdx(-1);
        poly->setFillPattern(1);
        // The number -1 is what Parent_No also returns for no parent, so callers of it see the
        // rectangle as no region.
        poly->setRegion_No(-1);
        poly->setMinX(minX);
        poly->setMinY(minY);
        poly->setMaxX(maxX);
        poly->setMaxY(maxY);
        // Points are numbered from 1, and the fifth repeats the first to close the ring.
        poly->SetPolyCount(5);
        poly->setPolyPointReal(1, TQMVRealPoint{minX, minY});
        poly->setPolyPointReal(2, TQMVRealPoint{minX, maxY});
        poly->setPolyPointReal(3, TQMVRealPoint{maxX, maxY});
        poly->setPolyPointReal(4, TQMVRealPoint{maxX, minY});
        poly->setPolyPointReal(5, TQMVRealPoint{minX, minY});
        poly->CalcArea();
    } catch (const e_AreaCalcException& e) {
        throw e_AreaPolyError(geNoError, std::string("Error creating boundary polygon - ") + e.what());
    }
    // The pointer is taken before the move, which leaves poly null; the polygon itself stays at
    // the same address in the list.
    fOuterPolygons.push_back(poly.get());
    Append(std::move(poly));
}

// Adds including polygons and subtracts excluding ones, leaving out the generated rectangle. An
// including area of 100 and an excluding one of 30 give 70; with an fAdjFactor of 2 the result is
// 280, the factor being squared because it scales lengths.
void TQMVCustomBoundsArray::CalcRegionArea()
{
    double area = 0;
    for (const auto& p : fAreaPolyArray) {
        if (std::find(fOuterPolygons.begin(), fOuterPolygons.end(), p.get()) != fOuterPolygons.end())
            continue;
        area += p->Include() ? p->Area() : -p->Area();
    }
    fRegionArea = area * fAdjFactor * fAdjFactor;
}

// Returns false when no polygon has this number. Otherwise the nesting is rebuilt, because the
// erase shifts the positions that the parent indices refer to.
bool TQMVCustomBoundsArray::DeleteRegion(std::int32_t RegionNo)
{
    const std::int32_t i = GetAreaIndex(RegionNo);
    if (i < 0)
        return false;
    const TQMVAreaPoly* gone = fAreaPolyArray[static_cast<std::size_t>(i)].get();
    // Done while the polygon still exists, so that fOuterPolygons never holds a pointer to a
    // destroyed one. For an ordinary region it removes nothing.
    std::erase(fOuterPolygons, gone);
    fAreaPolyArray.erase(fAreaPolyArray.begin() + i);
    PolygonsChanged();
    DefineParentage();
    return true;
}

// Searches from the end, so of several polygons with the same number the one added last is found.
std::int32_t TQMVCustomBoundsArray::GetAreaIndex(std::int32_t RegionNo) const
{
    for (std::int32_t i = Count() - 1; i >= 0; --i)
        if (fAreaPolyArray[static_cast<std::size_t>(i)]->Region_No() == RegionNo)
            return i;
    return -1;
}

// Falls back to pattern 1, the same one the generated rectangle carries, when the region is
// unknown or has no parent.
std::int32_t TQMVCustomBoundsArray::FindParentFillPattern(std::int32_t RegionNo) const
{
    const TQMVAreaPoly* poly = AreaPoly(GetAreaIndex(RegionNo));
    const TQMVAreaPoly* parent = poly ? AreaPoly(poly->ParentIdx()) : nullptr;
    return parent ? parent->FillPattern() : 1;
}

// Gives a new polygon the coordinate settings and the conversion handler of the set. The values
// are copied at this moment, so a later Prepare does not reach polygons made earlier.
std::unique_ptr<TQMVAreaPoly> TQMVCustomBoundsArray::NewPolygon() const
{
    auto poly = std::make_unique<TQMVAreaPoly>();
    poly->setCalculationOffset(fCalculationOffset);
    poly->setCADOriginY(fCADOriginY);
    poly->setCADCoordinates(fCADCoordinates);
    poly->OnMakeRXYReal.assign(OnMakeRXYReal.handler());
    poly->SetTicsPerGrid(fTicPerGrid);
    return poly;
}

// Shared by regions and areas. Without loadVertices the polygon keeps its number, sign and fill
// but gets no points from the source.
std::unique_ptr<TQMVAreaPoly> TQMVCustomBoundsArray::NewSourcePolygon(const TAreaPolySource& source,
                                                                       bool isRegion, double depth,
                                                                       bool loadVertices) const
{
    auto poly = NewPolygon();
    poly->setIsRegion(isRegion);
    poly->setInclude(!source.Negative);
    poly->setDepth(depth);
    poly->setFillPattern(source.FillStyle);
    poly->setRegion_No(source.Object_No);
    if (loadVertices) {
        poly->SetPolyCount(static_cast<std::int32_t>(source.Points.size()));
        poly->LoadFromArray(source.Points, source.Elevations, fProjectWidth, fProjectHeight,
                            source.Name);
    }
    return poly;
}

// Takes ownership. Additions go through here so that the node cache is dropped with each of them.
void TQMVCustomBoundsArray::Append(std::unique_ptr<TQMVAreaPoly> poly)
{
    fAreaPolyArray.push_back(std::move(poly));
    PolygonsChanged();
}

// ---------------------------------------------------------------------------
// TQMVBoundsArray

TQMVBoundsArray::TQMVBoundsArray(TRegionType type) { fRegionType = type; }

// The cache depends on the type: without an outer region, an include/exclude set answers true
// everywhere and other types do not.
void TQMVBoundsArray::setRegionType(TRegionType v)
{
    fRegionType = v;
    PolygonsChanged();
}

// Loads the vertices only when the source has the type of the set. A failed area calculation is
// turned into e_InvalidPolygon, which carries the object number so that the caller can offer to
// delete the region; its last argument is true here and false for areas.
std::unique_ptr<TQMVAreaPoly> TQMVBoundsArray::CreateAreaPoly(const TAreaPolySource& source)
{
    const bool include = !source.Negative;
    // Only an including region of a type other than include/exclude has a depth; an excluding one
    // is given 0.
    const double depth = include && fRegionType != rt_IncludeExclude ? source.Depth : 0.0;
    try {
        return NewSourcePolygon(source, true, depth, source.Type == fRegionType);
    } catch (const e_AreaCalcException& e) {
        throw e_InvalidPolygon(std::string("Error creating ") + RegionKindName(source.Type) +
                                   " region - " + std::to_string(source.Object_No) + ": " +
                                   e.what() + ".\n\nDo you want to delete this region?",
                               source.Object_No, true);
    }
}

void TQMVBoundsArray::LoadPolygons(std::span<const TAreaPolySource> sources)
{
    // Checked before anything is appended, since the polygons take their handler from the set when
    // they are created.
    if (!OnMakeRXYReal)
        throw e_MakeRXYException("TQMVBoundsArray: OnMakeRXYReal is not assigned.");
    if (sources.empty()) {
        // No outer region is set, so every point is in the calculation.
        if (fRegionType == rt_IncludeExclude)
            AddOuterPolygon(true);
    } else {
        for (const auto& s : sources)
            Append(CreateAreaPoly(s));
        // Nesting waits until the list is complete, as each pass starts over from the beginning.
        DefineParentage();
    }
    CalcRegionArea();
}

// A region whose number is already present is ignored, not replaced.
void TQMVBoundsArray::AddRegion(const TAreaPolySource& source)
{
    if (GetAreaIndex(source.Object_No) >= 0)
        return;
    Append(CreateAreaPoly(source));
    DefineParentage();
}

// Unlike CreateAreaPoly, this loads the vertices whatever the source type and lets a calculation
// error pass through unchanged. It neither nests nor checks for duplicate numbers; the caller does
// the nesting once at the end.
void TQMVBoundsArray::ScanAddRegion(const TAreaPolySource& source)
{
    const bool include = !source.Negative;
    const double depth = include && fRegionType != rt_IncludeExclude ? source.Depth : 0.0;
    Append(NewSourcePolygon(source, true, depth, true));
}

// Replaces the contents of the set. The order matters: settings first, then the polygons that copy
// them, then the nesting, and the area last. An empty list leaves the set without polygons.
void TQMVBoundsArray::LoadFromSources(const TBoundsLoadSettings& settings,
                                      std::span<const TAreaPolySource> sources)
{
    Prepare(settings);
    for (const auto& s : sources)
        ScanAddRegion(s);
    DefineParentage();
    CalcRegionArea();
}

// Descends from the outer region to the innermost polygon holding the point, and that polygon's
// Include decides the answer. The depth is left in fDepth as a second result. An excluding polygon
// does not reset it: inside an excluding B within an including A of depth 2, the answer is false
// and fDepth is 2.
bool TQMVBoundsArray::WalkInCalculation(const TQMVRealPoint& p)
{
    fDepth = 0.0;
    bool answer = false;
    const std::int32_t n = Count();
    // An index beyond the end of the list is treated as no outer region.
    const std::int32_t outer = fOuterRegion < n ? fOuterRegion : -1;
    if (n > 0 && outer >= 0) {
        const TQMVAreaPoly& o = *fAreaPolyArray[static_cast<std::size_t>(outer)];
        if (o.PointInPolyReal(p)) {
            answer = o.Include();
            if (answer)
                fDepth = o.Depth();
        }
    } else if (fRegionType == rt_IncludeExclude) {
        return true;
    }
    std::int32_t current = outer;
    for (std::int32_t i = 0; i < n;) {
        const TQMVAreaPoly& poly = *fAreaPolyArray[static_cast<std::size_t>(i)];
        // With no outer region current is -1, which matches the roots. Of overlapping siblings the
        // first in the list wins; CacheGridNodes has to make the same choice.
        if (poly.ParentIdx() == current && poly.PointInPolyReal(p)) {
            answer = poly.Include();
            if (answer)
                fDepth = poly.Depth();
            current = i;
            // Restarts the scan because it now looks for children of a different parent.
            i = 0;
            continue;
        }
        ++i;
    }
    return answer;
}

// Uses the cache only for whole-number points within the cached grid and walks the polygons for
// anything else. Both ways set fDepth as well as the answer.
bool TQMVBoundsArray::InCalculationReal(const TQMVRealPoint& thePoint)
{
    if (fCacheCols > 0 && thePoint.X >= 0 && thePoint.Y >= 0 && thePoint.X < fCacheCols &&
        thePoint.Y < fCacheRows && thePoint.X == std::floor(thePoint.X) &&
        thePoint.Y == std::floor(thePoint.Y)) {
        // Column by column, the order in which the grid walks its nodes.
        const std::size_t at = static_cast<std::size_t>(thePoint.X) * static_cast<std::size_t>(fCacheRows) +
                               static_cast<std::size_t>(thePoint.Y);
        const std::int32_t v = fNodeCache[at];
        // Bit 0 holds the answer and the rest holds the depth polygon's index plus one. For
        // example, 9 is inside with the depth of polygon 3, 8 is outside but keeps that depth, and
        // 1 is inside with depth 0.
        const std::int32_t depthIdx = (v >> 1) - 1;
        fDepth = depthIdx >= 0 ? fAreaPolyArray[static_cast<std::size_t>(depthIdx)]->Depth() : 0.0;
        return (v & 1) != 0;
    }
    return WalkInCalculation(thePoint);
}

bool TQMVBoundsArray::InCalculation(std::int32_t X, std::int32_t Y)
{
    return InCalculationReal(TQMVRealPoint{static_cast<double>(X), static_cast<double>(Y)});
}

// Fills In for rows 0 to LastRow inclusive, so it needs room for LastRow + 1 entries. Cached rows
// are copied without touching fDepth; the last row goes through InCalculation, so fDepth ends up
// as it would after asking node by node.
void TQMVBoundsArray::InCalculationColumn(std::int32_t X, std::int32_t LastRow, std::uint8_t* In)
{
    std::int32_t r = 0;
    if (fCacheCols > 0 && X >= 0 && X < fCacheCols) {
        // Every row but the last, which also leaves the depth.
        const std::int32_t* cached = fNodeCache.data() + static_cast<std::size_t>(X) * static_cast<std::size_t>(fCacheRows);
        // If LastRow is 10 and 8 rows are cached, rows 0 to 7 come from here and 8 to 10 from the
        // loop below.
        for (const std::int32_t end = std::min(LastRow, fCacheRows); r < end; ++r)
            In[r] = static_cast<std::uint8_t>(cached[r] & 1);
    }
    for (; r <= LastRow; ++r)
        In[r] = InCalculation(X, r) ? 1 : 0;
}

// Zero columns switch the cache off for the queries. The shrink asks for the memory back too, as a
// grid's cache can be large.
void TQMVBoundsArray::PolygonsChanged()
{
    fNodeCache.clear();
    fNodeCache.shrink_to_fit();
    fCacheCols = 0;
    fCacheRows = 0;
}

// Precomputes for each node what WalkInCalculation would give, a row at a time so that each
// polygon is evaluated for a whole row at once. Returns false only when onRows asks to stop, and
// then no cache is left. Run it after the nesting is final, because changes to the list discard
// the result.
bool TQMVBoundsArray::CacheGridNodes(std::int32_t NumCols, std::int32_t NumRows,
                                     const std::function<bool(std::int32_t, std::int32_t)>& onRows)
{
    PolygonsChanged();
    if (NumCols < 0 || NumRows < 0)
        return true;
    // A grid of NumCols by NumRows cells has one more node than cells in each direction.
    const std::int32_t cols = NumCols + 1;
    const std::int32_t rows = NumRows + 1;
    const std::int32_t n = Count();
    const std::int32_t outer = fOuterRegion < n ? fOuterRegion : -1;
    std::vector<std::int32_t> cache(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0);

    if (!(n > 0 && outer >= 0) && fRegionType == rt_IncludeExclude) {
        // The value 1 means inside with no depth polygon, matching the early true in
        // WalkInCalculation.
        std::fill(cache.begin(), cache.end(), 1);
    } else if (n > 0) {
        // Each polygon's inside nodes of the current row, over its own columns.
        std::vector<TNodeRange> range(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) {
            TNodeRange r = fAreaPolyArray[static_cast<std::size_t>(i)]->InsideNodeRange();
            // Clamping to the grid keeps the masks small and may leave an empty range, which the
            // row loop skips.
            r.Col0 = std::max(r.Col0, 0);
            r.Col1 = std::min(r.Col1, cols - 1);
            r.Row0 = std::max(r.Row0, 0);
            r.Row1 = std::min(r.Row1, rows - 1);
            range[static_cast<std::size_t>(i)] = r;
        }
        std::vector<std::vector<std::uint8_t>> mask(static_cast<std::size_t>(n));
        // Children of each parent (slot n: no parent) that reach this row, in list order.
        std::vector<std::vector<std::int32_t>> children(static_cast<std::size_t>(n) + 1);
        // Parent -1 cannot index the vector, so it uses the extra last slot: with 3 polygons the
        // roots are in slot 3.
        auto slot = [n](std::int32_t parent) { return static_cast<std::size_t>(parent < 0 ? n : parent); };
        // The mask starts at the polygon's first column, so with Col0 = 5 node 7 is entry 2. Masks
        // are reused between rows, so this may be asked only for polygons evaluated on the current
        // row; the child lists and the active flags see to that.
        auto inside = [&](std::int32_t i, std::int32_t c) {
            const TNodeRange& r = range[static_cast<std::size_t>(i)];
            return c >= r.Col0 && c <= r.Col1 && mask[static_cast<std::size_t>(i)][static_cast<std::size_t>(c - r.Col0)] != 0;
        };

        std::vector<std::uint8_t> active(static_cast<std::size_t>(n), 0);
        for (std::int32_t row = 0; row < rows; ++row) {
            // Reports on row 0 and every 256th row after it, which keeps the callback's cost low.
            if (onRows && row % 256 == 0 && !onRows(row, rows))
                return false;
            for (auto& c : children)
                c.clear();
            std::fill(active.begin(), active.end(), std::uint8_t{0});
            for (std::int32_t i = 0; i < n; ++i) {
                const TNodeRange& r = range[static_cast<std::size_t>(i)];
                if (r.empty() || row < r.Row0 || row > r.Row1)
                    continue;
                auto& m = mask[static_cast<std::size_t>(i)];
                m.resize(static_cast<std::size_t>(r.Col1 - r.Col0) + 1);
                fAreaPolyArray[static_cast<std::size_t>(i)]->PointInPolyRow(row, r.Col0, r.Col1, m.data());
                active[static_cast<std::size_t>(i)] = 1;
                const std::int32_t parent = fAreaPolyArray[static_cast<std::size_t>(i)]->ParentIdx();
                if (parent >= -1 && parent < n)
                    children[slot(parent)].push_back(i);
            }
            for (std::int32_t c = 0; c < cols; ++c) {
                bool answer = false;
                std::int32_t depthIdx = -1;
                if (outer >= 0 && active[static_cast<std::size_t>(outer)] && inside(outer, c)) {
                    answer = fAreaPolyArray[static_cast<std::size_t>(outer)]->Include();
                    if (answer)
                        depthIdx = outer;
                }
                // The same descent as in WalkInCalculation, but over short child lists instead of
                // the whole list. It ends when no child of the current polygon holds the node.
                std::int32_t current = outer;
                for (bool descended = true; descended;) {
                    descended = false;
                    for (std::int32_t child : children[slot(current)]) {
                        if (inside(child, c)) {
                            answer = fAreaPolyArray[static_cast<std::size_t>(child)]->Include();
                            if (answer)
                                depthIdx = child;
                            current = child;
                            descended = true;
                            break;
                        }
                    }
                }
                // Rows are computed one after another but stored column by column, the layout the
                // queries index. The added 1 makes room for -1, no depth polygon, as 0.
                cache[static_cast<std::size_t>(c) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(row)] =
                    (depthIdx + 1) * 2 + (answer ? 1 : 0);
            }
        }
    }
    // Published only when complete, so a stopped run cannot leave a partly filled cache in use.
    fNodeCache = std::move(cache);
    fCacheCols = cols;
    fCacheRows = rows;
    return true;
}

// ---------------------------------------------------------------------------
// TQMVAreaArray

TQMVAreaArray::TQMVAreaArray() { fRegionType = rt_IncludeExclude; }

// Areas carry no depth, and their vertices are loaded without comparing the source type.
std::unique_ptr<TQMVAreaPoly> TQMVAreaArray::CreateAreaPoly(const TAreaPolySource& source)
{
    try {
        return NewSourcePolygon(source, false, 0.0, true);
    } catch (const e_AreaCalcException& e) {
        throw e_InvalidPolygon("Error creating area - " + std::to_string(source.Object_No) + ": " +
                                   e.what() + ".\n\nDo you want to delete this area?",
                               source.Object_No, false);
    }
}

void TQMVAreaArray::LoadPolygons(std::span<const TAreaPolySource> sources)
{
    if (!OnMakeRXYReal)
        throw e_MakeRXYException("TQMVAreaArray: OnMakeRXYReal is not assigned.");
    for (const auto& s : sources)
        Append(CreateAreaPoly(s));
}

// A number already in the set is ignored, as in AddRegion.
void TQMVAreaArray::AddArea(const TAreaPolySource& source)
{
    if (GetAreaIndex(source.Object_No) >= 0)
        return;
    Append(CreateAreaPoly(source));
    DefineParentage();
}

// Lets a calculation error through unchanged and leaves the nesting to the caller.
void TQMVAreaArray::ScanAddArea(const TAreaPolySource& source)
{
    Append(NewSourcePolygon(source, false, 0.0, true));
}

void TQMVAreaArray::LoadFromSources(const TBoundsLoadSettings& settings,
                                    std::span<const TAreaPolySource> sources)
{
    Prepare(settings);
    for (const auto& s : sources)
        ScanAddArea(s);
    // Areas have the include/exclude type, so several roots bring in the generated rectangle here
    // too, and Count then includes it.
    DefineParentage();
}
