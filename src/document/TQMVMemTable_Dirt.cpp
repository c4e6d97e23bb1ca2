/*
 * Draws, restyles and hit-tests the objects of a drawing, one record per object, with the corners
 * in a linked XY table or, for single points, in the record itself. Scan walks the records through
 * PaintAll; the PaintCurrentObject of each kind gathers points and elevations, and RaiseObject
 * hands them to the listeners of OnObjectChange. The select tests turn a position into an object,
 * repaint the old and new selection and raise OnSelectionChange. All of this moves the table
 * cursor, and field reads follow the cursor, so the order of moves and reads matters and fSelected
 * is the way back. Loaded must have found the point number field before corners can be reported by
 * number.
 */
#include "document/TQMVMemTable_Dirt.h"

#include "geometry/QMVAreaPoly.h"
#include "platform/core/ScopeGuard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

// ---- TQMVMemTableDirt ----

TQMVMemTableDirt::TQMVMemTableDirt(std::string name) : TQMVwwMemTable(std::move(name)) {}

void TQMVMemTableDirt::setSelected(std::int32_t value)
{
    fSelected = value;
}

// Moves the cursor to the object with this number; an inactive table answers false without a
// search.
bool TQMVMemTableDirt::GoToObject(std::int32_t iObject)
{
    if (!active())
        return false;
    return FindKey(gv::Value(iObject));
}

void TQMVMemTableDirt::PaintObject(bool Selected)
{
    PaintCurrentObject(Selected);
}

// Moves the cursor to object n and leaves it there. The number -1 stands for no selection and
// paints nothing.
void TQMVMemTableDirt::RepaintObject(std::int32_t n, bool Selected)
{
    if (n == -1)
        return;
    if (GoToObject(n))
        PaintObject(Selected);
}

std::int32_t TQMVMemTableDirt::CurrentObjectNo() const
{
    return IntOf(IndexField);
}

TColor TQMVMemTableDirt::CurrentColor(bool Selected) const
{
    return SelectionColor(IntOf(ColorField), Selected);
}

TZRPointStyle TQMVMemTableDirt::PointStyleOf(std::int32_t value)
{
    if (value < zrpsCross || value > zrpsCustom)
        return zrpsCustom; // an unknown symbol draws nothing
    return static_cast<TZRPointStyle>(value);
}

void TQMVMemTableDirt::SetSelectionBox(const TQMVRealPoint& p, double Radius)
{
    fSelectionXMinus = p.X - Radius;
    fSelectionXPlus = p.X + Radius;
    fSelectionYMinus = p.Y - Radius;
    fSelectionYPlus = p.Y + Radius;
}

// The bounds themselves are outside, so a radius of 0 hits nothing. For a box around (10, 20) with
// radius 2, (12, 20) misses, while (11.9, 21.9) hits although it lies about 2.7 away: the reach is
// a square, not a circle.
bool TQMVMemTableDirt::InSelectionBox(double x, double y) const
{
    return x > fSelectionXMinus && x < fSelectionXPlus && y > fSelectionYMinus && y < fSelectionYPlus;
}

// Leaves the cursor past the last record; the Scan methods bring it back. The selected object is
// painted as selected only while fExamine is set.
void TQMVMemTableDirt::PaintAll()
{
    first();
    while (!eof()) {
        PaintCurrentObject(fExamine && CurrentObjectNo() == fSelected);
        next();
    }
}

// Copies the given fields of the current record to the records whose kindField has the same value,
// or to every record walked when kindField is null. Null entries in attributes are passed over.
void TQMVMemTableDirt::CopyStyles(const std::vector<gv::Field*>& attributes, gv::Field* kindField)
{
    if (!active() || isEmpty())
        return;
    // The values are taken before the walk starts, because a field gives the value of whichever
    // record the cursor is on.
    std::vector<std::pair<gv::Field*, gv::Value>> values;
    for (gv::Field* f : attributes)
        if (f)
            values.emplace_back(f, f->value());
    const gv::Value kind = kindField ? kindField->value() : gv::Value();
    // Posting moves the selection to the posted record; the selection the
    // user restyled from is the one to come back to.
    const std::int32_t selected = fSelected;
    {
        // Runs on an exception too: a record still being edited is cancelled first, so that the
        // move back to the selection doesn't start from a half-made edit.
        gv::ScopeGuard restore([&] {
            if (state() == gv::DatasetState::Edit)
                cancel();
            fSelected = selected;
            if (fSelected != -1)
                GoToObject(fSelected);
        });
        first();
        while (!eof()) {
            if (!kindField || kindField->value() == kind) {
                edit();
                for (auto& [f, v] : values)
                    f->setValue(v);
                post();
            }
            next();
        }
    }
}

void TQMVMemTableDirt::RaiseObject(std::int32_t Object_Type, TColor color, std::int32_t LineStyle,
                                   TZRPointStyle PointStyle, std::int32_t FillStyle,
                                   std::vector<double>& Elevations, bool Proposed,
                                   std::vector<TQMVRealPoint>& Points, std::int32_t Count, bool Negative)
{
    // Listeners get pointers into the caller's vectors, good only while the event runs. The object
    // number and line width are read here, so the cursor must still be on the object being
    // painted.
    OnObjectChange.raise(CurrentObjectNo(), Object_Type, color, IntOf(LineWidthField), LineStyle,
                         PointStyle, FillStyle, Elevations.data(), Proposed, Points.data(), Count,
                         Negative, this);
}

// ---- TQMVMemTableDirtXY ----

void TQMVMemTableDirtXY::Loaded()
{
    fIndexXY.clear();
    fPointNoXY = nullptr;
    if (!fTableXY)
        return;
    // The point number field is what follows the first semicolon of the index: "A;B" gives "B",
    // while a lone "A" is used whole. If no such field is found, fPointNoXY stays null and hits
    // report corner -1.
    const std::string& names = fTableXY->indexFieldNames();
    const auto semi = names.find(';');
    fIndexXY = semi == std::string::npos ? names : names.substr(semi + 1);
    if (!fIndexXY.empty())
        fPointNoXY = fTableXY->findField(fIndexXY);
}

// Reads the rows the XY table currently shows into points, in one block. A negative maxCount means
// no limit. When elevations are wanted but there is no field for them, each point gets 0.0, so
// both lists always have the same length; a table that can't be read leaves them empty.
void TQMVMemTableDirtXY::ReadPoints(TQMVwwMemTableXY& table, std::vector<TQMVRealPoint>& points,
                                    std::vector<double>* elevations, gv::Field* elevationField,
                                    std::int32_t maxCount)
{
    points.clear();
    if (elevations)
        elevations->clear();
    if (!table.active() || !table.FldX || !table.FldY)
        return;
    gv::ControlsDisabled quiet(table);
    const bool withElevation = elevations && elevationField;
    // The third slot may be null; the span then covers only the first two, so it is never read.
    const std::array<const gv::Field*, 3> all{table.FldX, table.FldY, elevationField};
    const std::span<const gv::Field* const> fields(all.data(), withElevation ? 3 : 2);
    std::vector<double> values;
    const std::size_t n = table.readFloats(fields, values, maxCount < 0 ? SIZE_MAX : static_cast<std::size_t>(maxCount));
    points.reserve(n);
    if (elevations)
        elevations->reserve(n);
    // The values lie row after row, and k is the start of row i: with three fields, row 2 has X at
    // 6, Y at 7 and the elevation at 8.
    for (std::size_t i = 0, k = 0; i < n; ++i, k += fields.size()) {
        points.push_back(RealPoint(values[k], values[k + 1]));
        if (elevations)
            elevations->push_back(withElevation ? values[k + 2] : 0.0);
    }
}

// True guarantees at least one point, which the paint methods rely on. Without a listener nothing
// is read, as nobody would draw the result.
bool TQMVMemTableDirtXY::ReadObject(std::vector<TQMVRealPoint>& points, std::vector<double>* elevations)
{
    if (!OnObjectChange || !fTableXY)
        return false;
    ReadPoints(*fTableXY, points, elevations, fTableXY->ElevationField);
    return !points.empty();
}

void TQMVMemTableDirtXY::Scan()
{
    fScanning = true;
    // The walk moves the XY table as well, so the corner it stands on is noted now to be found
    // again afterwards.
    std::int32_t rememberedPoint = -1;
    if (fTableXY && fTableXY->active() && !fTableXY->isEmpty() && fPointNoXY)
        rememberedPoint = fPointNoXY->asInteger();

    // The views of the objects and their points hear once, of the record the
    // walk comes back to: each record's edit boxes cost more than its drawing.
    gv::FamilyControlsDisabled quiet(*this);
    // Declared after quiet and therefore run before it ends: the cursors are back in place when
    // the views are told. The inner guard clears fScanning last, so the moves back still count as
    // scanning, and it is cleared on the early returns too.
    gv::ScopeGuard restore([&] {
        gv::ScopeGuard done([&] { fScanning = false; });
        if (!active())
            return;
        if (fSelected == -1) {
            last();
        } else if (GoToObject(fSelected)) {
            // The selected object may be on the other side, existing against proposed, from the
            // one being shown; the cursor then goes to the last record instead.
            if (ScanChecksProposed() && ProposedField && ProposedField->asBoolean() != fProposed) {
                last();
            } else if (fTableXY && fTableXY->active()) {
                // Finding the corner again takes a two-part key, object number and point number.
                if (fTableXY->indexFieldCount() == 2)
                    fTableXY->FindKey({gv::Value(fSelected), gv::Value(rememberedPoint)});
            }
        }
    });
    if (!active())
        return;
    PaintAll();
}

bool TQMVMemTableDirtXY::SelectTestReal(TQMVRealPoint& thePoint, double Radius)
{
    if (!fTableXY)
        return false;
    return SelectTestXY(*fTableXY, thePoint, Radius);
}

namespace {

// Distance from p to the segment a-b. The foot of the perpendicular is held between the ends by t:
// from (0, 0) to (10, 0), the point (3, 4) gives t = 0.3 and distance 4, while (13, 4) gives 1.3,
// held to 1, and distance 5 from the end. A segment of no length is measured from a.
double SegmentDistance(const TQMVRealPoint& p, const TQMVRealPoint& a, const TQMVRealPoint& b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0.0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

// Shoelace area of a ring whose last point repeats the first; the sign is dropped, so the
// direction of the outline doesn't matter. The square (0, 0), (2, 0), (2, 2), (0, 2), (0, 0) sums
// to 8 and gives 4.
double RingArea(const std::vector<TPolyPoint>& ring)
{
    double twice = 0.0;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        twice += ring[i].Point.X * ring[i + 1].Point.Y - ring[i + 1].Point.X * ring[i].Point.Y;
    return std::abs(twice) / 2.0;
}

} // namespace

// Second choice after the corner test of SelectTestXY, which has already checked the tables and
// the X and Y fields. It looks at every object before deciding, and on a hit thePoint becomes the
// found corner, not the place on the line. On a miss the arguments stay as they were.
bool TQMVMemTableDirtXY::HitLineOrInside(TQMVwwMemTableXY& table, TQMVRealPoint& thePoint, double Radius,
                                         std::int32_t& hitObject, std::int32_t& hitPoint)
{
    struct Hit {
        double key = 0.0; // distance to the line, or the outline's area
        std::int32_t object = -1, point = -1;
        TQMVRealPoint at;
    };
    Hit line, inside;
    const TQMVRealPoint p = thePoint;
    first();
    while (!eof()) {
        std::vector<TPolyPoint> ring;
        std::vector<std::int32_t> numbers;
        for (table.first(); !table.eof(); table.next()) {
            ring.push_back({RealPoint(table.FldX->asFloat(), table.FldY->asFloat()), 0.0});
            numbers.push_back(fPointNoXY ? fPointNoXY->asInteger() : -1);
        }
        // The closing point goes into ring but not into numbers, so the search for the nearest
        // corner below, which counts by numbers, doesn't meet the first corner twice.
        const bool closed = ClosedOutline() && ring.size() >= 3;
        if (closed)
            ring.push_back(ring.front());
        // A single point has no segment and is measured as one of zero length; an object without
        // points stays infinitely far away.
        double distance = ring.size() == 1 ? SegmentDistance(p, ring[0].Point, ring[0].Point) : HUGE_VAL;
        for (std::size_t i = 0; i + 1 < ring.size(); ++i)
            distance = std::min(distance, SegmentDistance(p, ring[i].Point, ring[i + 1].Point));
        // The object is then found at its corner nearest the click.
        std::size_t nearest = 0;
        for (std::size_t i = 1; i < numbers.size(); ++i)
            if (RealDistance(p, ring[i].Point) < RealDistance(p, ring[nearest].Point))
                nearest = i;
        // The comparison is strict, so of two lines equally near the one walked first is kept. The
        // test for an empty ring also protects numbers[nearest].
        if (!ring.empty() && distance < Radius && (line.object == -1 || distance < line.key))
            line = {distance, CurrentObjectNo(), numbers[nearest], ring[nearest].Point};
        // The smallest outline wins, so an area of 4 lying inside one of 100 can still be picked.
        if (closed && PointInRingWinding(ring, p)) {
            const double area = RingArea(ring);
            if (inside.object == -1 || area < inside.key)
                inside = {area, CurrentObjectNo(), numbers[nearest], ring[nearest].Point};
        }
        next();
    }
    // A line within reach goes before any outline around the point, even an outline of another
    // object.
    const Hit& hit = line.object != -1 ? line : inside;
    if (hit.object == -1)
        return false;
    hitObject = hit.object;
    hitPoint = hit.point;
    thePoint = hit.at;
    return true;
}

// Selects the object at thePoint and moves thePoint to the corner found. A miss answers false and
// keeps the present selection, unlike the test for single points, which clears it.
bool TQMVMemTableDirtXY::SelectTestXY(TQMVwwMemTableXY& table, TQMVRealPoint& thePoint, double Radius)
{
    SetSelectionBox(thePoint, Radius);
    if (!active() || !table.active() || !table.FldX || !table.FldY)
        return false;
    // Only objects that pass the filter can be hit; the filter stays on afterwards.
    if (!filtered())
        setFiltered(true);
    fScanning = true;
    // The walk is over once the hit is known: a table left marked as being
    // scanned would keep the document from reporting its next selection.
    gv::ScopeGuard clearScanning([&] { fScanning = false; });

    bool hit = false;
    std::int32_t hitObject = -1;
    std::int32_t hitPoint = -1;
    {
        gv::ControlsDisabled quiet(table);
        // The first corner inside the box ends the walk, in table order, even if a later one is
        // nearer.
        first();
        while (!eof() && !hit) {
            table.first();
            while (!table.eof()) {
                const double x = table.FldX->asFloat();
                const double y = table.FldY->asFloat();
                if (InSelectionBox(x, y)) {
                    hit = true;
                    hitObject = CurrentObjectNo();
                    hitPoint = fPointNoXY ? fPointNoXY->asInteger() : -1;
                    thePoint = RealPoint(x, y);
                    break;
                }
                table.next();
            }
            if (!hit)
                next();
        }
        // No corner in reach: the nearest line, else the smallest outline around the point.
        if (!hit)
            hit = HitLineOrInside(table, thePoint, Radius, hitObject, hitPoint);
    }
    if (!hit)
        return false;
    // The object is already selected: nothing is repainted and no event is raised.
    if (hitObject == fSelected)
        return true;

    // The old object is repainted before fSelected changes, the new one after it. This order also
    // leaves the object cursor on the new selection when the XY table is moved to the corner
    // below.
    RepaintObject(fSelected, false);
    fSelected = hitObject;
    if (!fIndexXY.empty())
        fSelectedXY = hitPoint;
    RepaintObject(fSelected, true);
    if (hitPoint != -1 && table.indexFieldCount() == 2)
        table.FindKey({gv::Value(hitObject), gv::Value(hitPoint)});
    // Cleared before the event rather than by the guard, which runs only on return, so that
    // listeners find the scan finished.
    fScanning = false;
    OnSelectionChange.raise(this);
    return true;
}

// ---- TQMVMemTableRegion ----

void TQMVMemTableRegion::PaintCurrentObject(bool Selected)
{
    std::vector<TQMVRealPoint> points;
    if (!ReadObject(points, nullptr))
        return;
    const auto count = static_cast<std::int32_t>(points.size());
    // Only the first entry carries the depth, the rest stay 0. ReadObject has made sure that there
    // is a first entry.
    std::vector<double> elevations(points.size(), 0.0);
    elevations[0] = FloatOf(DepthField);
    // The include flag goes out in the place of Proposed and its opposite as Negative, so an
    // excluded region arrives as a negative one.
    const bool include = BoolOf(IncExcField);
    RaiseObject(IntOf(TypeField), CurrentColor(Selected), IntOf(LineStyleField), zrpsCross,
                fClearFill ? 1 : IntOf(FillStyleField), elevations, include, points, count, !include);
}

// Restyles only the regions that have the same type as the current one.
void TQMVMemTableRegion::ChangeStyles()
{
    CopyStyles({ColorField, LineWidthField, LineStyleField, FillStyleField}, TypeField);
}

// ---- TQMVMemTableContour ----

void TQMVMemTableContour::PaintCurrentObject(bool Selected)
{
    std::vector<TQMVRealPoint> points;
    if (!ReadObject(points, nullptr))
        return;
    const auto count = static_cast<std::int32_t>(points.size());
    // One elevation for the whole line; every entry carries it so that a
    // painter reading one per point stays inside the list.
    std::vector<double> elevations(points.size(), FloatOf(ElevationField));
    RaiseObject(0, CurrentColor(Selected), IntOf(LineStyleField), zrpsCross, 0, elevations,
                BoolOf(ProposedField), points, count, false);
}

// Existing and proposed contours are restyled apart: only those on the current one's side change.
void TQMVMemTableContour::ChangeStyles()
{
    CopyStyles({ColorField, LineWidthField, LineStyleField}, ProposedField);
}

// ---- TQMVMemTableArea ----

void TQMVMemTableArea::PaintCurrentObject(bool Selected)
{
    std::vector<TQMVRealPoint> points;
    std::vector<double> elevations;
    if (!ReadObject(points, &elevations))
        return;
    const auto count = static_cast<std::int32_t>(points.size());
    const TColor color = CurrentColor(Selected);
    const std::int32_t type = IntOf(TypeField);
    const std::int32_t lineStyle = IntOf(LineStyleField);
    const std::int32_t fillStyle = IntOf(FillStyleField);
    const bool proposed = BoolOf(ProposedField);
    const bool negative = BoolOf(NegativeField);

    // An area with an offset is raised twice, first as its offset outline and then as the area
    // itself, both under the same object number. Without outline points only the area is raised.
    if (FloatOf(OffsetField) > 0.0 && !fInhibitOffsetPaint && fTableOffsetXY) {
        std::vector<TQMVRealPoint> outline;
        std::vector<double> outlineElevations;
        // At most count points are read, so the copy into elevations below can't run past its end.
        // With 5 corners and 4 outline points, the first 4 elevations are replaced and the fifth
        // keeps its own.
        ReadPoints(*fTableOffsetXY, outline, &outlineElevations, fTableOffsetXY->ElevationField, count);
        if (!outline.empty()) {
            const auto outlineCount = static_cast<std::int32_t>(outline.size());
            RaiseObject(type, color, lineStyle, static_cast<TZRPointStyle>(1), fillStyle,
                        outlineElevations, proposed, outline, outlineCount, negative);
            // The area follows with the elevations the outline carried.
            std::copy(outlineElevations.begin(), outlineElevations.end(), elevations.begin());
        }
    }
    RaiseObject(type, color, lineStyle, zrpsCross, fillStyle, elevations, proposed, points, count, negative);
}

void TQMVMemTableArea::ChangeStyles()
{
    CopyStyles({ColorField, LineWidthField, LineStyleField, FillStyleField}, ProposedField);
}

// Fills cursor with the corners and elevations of the selected area. Both an object and one of its
// corners must be selected, and the cursor must not be allocated yet; otherwise eSelectionError is
// thrown before the cursor is changed.
void TQMVMemTableArea::GetSelectedAreaReal(TCopyAreaCursor& cursor)
{
    if (fSelected == -1 || fSelectedXY == -1 || !fTableXY)
        throw eSelectionError("No area selected");
    if (!GoToObject(fSelected))
        throw eSelectionError("No area selected");
    if (cursor.Allocated)
        throw eSelectionError("Attempt to double allocate memory for CopyAreaCursor");
    std::vector<TQMVRealPoint> points;
    std::vector<double> elevations;
    ReadPoints(*fTableXY, points, &elevations, fTableXY->ElevationField);
    // Must come before the copies at the end, which write into the cursor's arrays without making
    // room.
    cursor.Allocate(static_cast<std::int32_t>(points.size()));
    // The first corner serves as the origin unless the selected corner is found by its key, which
    // then replaces it.
    cursor.RealOrigin = points.empty() ? TQMVRealPoint{} : points.front();
    if (fTableXY->indexFieldCount() == 2 &&
        fTableXY->FindKey({gv::Value(fSelected), gv::Value(fSelectedXY)}))
        cursor.RealOrigin = RealPoint(fTableXY->FldX->asFloat(), fTableXY->FldY->asFloat());
    std::copy(points.begin(), points.end(), cursor.RealPoints.begin());
    std::copy(elevations.begin(), elevations.end(), cursor.Elevations.begin());
}

// ---- TQMVMemTablePoint ----

void TQMVMemTablePoint::PaintCurrentObject(bool Selected)
{
    if (!OnObjectChange)
        return;
    // The coordinates are in the object's own record, so both lists have one entry and the count
    // is 1.
    std::vector<TQMVRealPoint> points{RealPoint(FloatOf(FldX), FloatOf(FldY))};
    std::vector<double> elevations{FloatOf(ElevationField)};
    RaiseObject(0, CurrentColor(Selected), 0, PointStyleOf(IntOf(PointStyleField)), 0, elevations,
                BoolOf(ProposedField), points, 1, false);
}

// Like the scan of objects with corners, but with no XY table to bring back. The second flag is
// also set during SelectTestReal.
void TQMVMemTablePoint::Scan()
{
    fScanning = true;
    fScan_or_Test = true;
    gv::ScopeGuard restore([&] {
        // Runs after the cursor has moved back, so both flags still cover that move.
        gv::ScopeGuard done([&] {
            fScanning = false;
            fScan_or_Test = false;
        });
        if (!active())
            return;
        if (fSelected == -1)
            last();
        else
            GoToObject(fSelected);
    });
    if (active())
        PaintAll();
}

void TQMVMemTablePoint::ChangeStyles()
{
    CopyStyles({ColorField, LineWidthField, PointStyleField}, ProposedField);
}

// Selects the first point of the current side found inside the box, in table order. A miss clears
// the selection.
bool TQMVMemTablePoint::SelectTestReal(TQMVRealPoint& thePoint, double Radius)
{
    SetSelectionBox(thePoint, Radius);
    if (!active() || !FldX || !FldY)
        return false;
    fScan_or_Test = true;
    const bool wasFiltered = filtered();
    disableControls();
    // The order counts: the filter goes back first, then the cursor, then the flag is cleared, and
    // the controls are enabled last, when the table is at rest.
    gv::ScopeGuard restore([&] {
        if (filtered() != wasFiltered)
            setFiltered(wasFiltered);
        // Turning the filter back on rewinds the table; the selection is where
        // the user looks next.
        if (fSelected != -1)
            GoToObject(fSelected);
        fScan_or_Test = false;
        enableControls();
    });
    if (wasFiltered)
        setFiltered(false);

    bool hit = false;
    std::int32_t hitObject = -1;
    first();
    while (!eof()) {
        // With the filter off, existing and proposed points both come by, so the side is checked
        // here.
        if (BoolOf(ProposedField) == fProposed) {
            const double x = FldX->asFloat();
            const double y = FldY->asFloat();
            if (InSelectionBox(x, y)) {
                hit = true;
                hitObject = CurrentObjectNo();
                thePoint = RealPoint(x, y);
                break;
            }
        }
        next();
    }
    // The event is raised before the guard runs, so listeners are called with the filter still off
    // and the controls disabled.
    if (hit) {
        if (hitObject != fSelected) {
            RepaintObject(fSelected, false);
            fSelected = hitObject;
            RepaintObject(fSelected, true);
            OnSelectionChange.raise(this);
        }
        return true;
    }
    // With nothing selected before, a miss changes nothing and raises no event.
    if (fSelected != -1) {
        RepaintObject(fSelected, false);
        fSelected = -1;
        OnSelectionChange.raise(this);
    }
    return false;
}

// ---- TQMVMemTableTrench ----

TQMVMemTableTrench::TQMVMemTableTrench(std::string name) : TQMVMemTableDirtXY_Prop(std::move(name))
{
    // Trenches count as proposed throughout; PaintCurrentObject passes true for them without
    // reading a field.
    fProposed = true;
}

void TQMVMemTableTrench::setTableTrenchXY(TQMVwwMemTableXYTrench* table)
{
    fTableXYTrench = table;
    fTableXY = table;
}

// Both pointers must name the same table. One that is not a trench table leaves fTableXYTrench
// null, and the trenches are then not painted.
void TQMVMemTableTrench::setTableXY(TQMVwwMemTableXY* table)
{
    fTableXY = table;
    fTableXYTrench = dynamic_cast<TQMVwwMemTableXYTrench*>(table);
}

void TQMVMemTableTrench::PaintCurrentObject(bool Selected)
{
    if (!OnObjectChange || !fTableXYTrench)
        return;
    TQMVwwMemTableXYTrench& t = *fTableXYTrench;
    if (!t.active() || !t.FldX || !t.FldY)
        return;
    std::vector<TQMVRealPoint> points;
    std::vector<double> elevations;
    {
        // Read row by row and not through ReadPoints, because each point decides by its own flag
        // whether its elevation is the stored one or the TrenchCalcElevation mark.
        gv::ControlsDisabled quiet(t);
        t.first();
        while (!t.eof()) {
            points.push_back(RealPoint(t.FldX->asFloat(), t.FldY->asFloat()));
            elevations.push_back(BoolOf(t.CalcElevationField) ? TrenchCalcElevation
                                                              : FloatOf(t.InverseElevationField));
            t.next();
        }
    }
    if (points.empty())
        return;
    // The trench type travels in the place of the fill style.
    RaiseObject(0, CurrentColor(Selected), IntOf(LineStyleField), zrpsCross, IntOf(TrenchTypeField),
                elevations, true, points, static_cast<std::int32_t>(points.size()), false);
}

void TQMVMemTableTrench::ChangeStyles()
{
    // No kind field: all trenches walked take the style, whatever their type.
    CopyStyles({ColorField, LineWidthField, LineStyleField}, nullptr);
}

// ---- TQMVMemTableDesignLine ----

void TQMVMemTableDesignLine::PaintCurrentObject(bool Selected)
{
    // Each point brings its own elevation from the XY table, where a contour repeats one value of
    // its record.
    std::vector<TQMVRealPoint> points;
    std::vector<double> elevations;
    if (!ReadObject(points, &elevations))
        return;
    RaiseObject(0, CurrentColor(Selected), IntOf(LineStyleField), zrpsCross, 0, elevations,
                BoolOf(ProposedField), points, static_cast<std::int32_t>(points.size()), false);
}

void TQMVMemTableDesignLine::ChangeStyles()
{
    CopyStyles({ColorField, LineWidthField, LineStyleField}, ProposedField);
}
