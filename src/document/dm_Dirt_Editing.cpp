// Selecting, stepping through, changing and deleting objects of the kind
// taken off, the display and examine filters, and the checking filters that
// show only objects with suspect data.

#include "document/dm_Dirt_Base.h"

#include "document/dm_Dirt_Internal.h"
#include "geometry/QMVStrataArray.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/ScopeGuard.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <unordered_set>

using dmdirt::Detached;
using dmdirt::Editing;
using dmdirt::SameValue;
using dmdirt::WritableField;

namespace {

// The elevation range texts of the header; empty reads as 0.
double ElevationLimit(const std::string& text, const char* what)
{
    if (text.empty())
        return 0.0;
    double v = 0.0;
    // A text that cannot be read throws std::invalid_argument. setCheckFilters lets it pass to its
    // caller, while RestoreCheckFilters catches it.
    if (!gv::parseFloat(text, v))
        throw std::invalid_argument(std::string("The ") + what + " elevation \"" + text + "\" is not a number.");
    return v;
}

} // namespace

// ---------------------------------------------------------------------------
// Hit tests and stepping

bool TdmDirt_Base::SelectTest(std::int32_t Takeoff_Type, bool bProposed, TQMVRealPoint& thePoint, double Radius)
{
    TQMVMemTableDirt* table = KindTable(Takeoff_Type);
    if (!table)
        return false;
    if (table == &tblRegion) {
        // A table already set to this section and type alone is left as it is. Otherwise the
        // filter goes off first, so the three flags are not applied one at a time.
        if (tblRegion.Proposed() != bProposed || tblRegion.ShowBoth() || tblRegion.RegionType() != Takeoff_Type) {
            tblRegion.setFiltered(false);
            tblRegion.setProposed(bProposed);
            tblRegion.setShowBoth(false);
            tblRegion.setRegionType(Takeoff_Type);
        }
    } else if (table == &tblTrench || table == &tblLength) {
        // Trenches and lengths are tested as proposed and borings as existing, whatever bProposed
        // says, because that is how they are stored.
        table->setProposed(true);
    } else if (table == &tblBorings) {
        table->setProposed(false);
    } else if (table->Proposed() != bProposed || table->ShowBoth()) {
        // The record filter reads the flags: refilter for the section asked
        // for alone, also while the plan shows both (its next visit sets
        // them back).
        const bool filtered = table->filtered();
        // The earlier filter state is put back afterwards, so a table that was unfiltered stays
        // unfiltered.
        table->setFiltered(false);
        table->setProposed(bProposed);
        table->setShowBoth(false);
        table->setFiltered(filtered);
    }
    return table->SelectTestReal(thePoint, Radius);
}

std::int32_t TdmDirt_Base::Step(TQMVMemTableDirt& table, TUpDownDirection Direction)
{
    // A closed table keeps its selection and reports it unchanged.
    if (!table.active())
        return table.Selected();
    // Up means the next record in table order and down the one before it. Another direction moves
    // nothing but still sets the selection to the current record.
    if (Direction == updUp)
        table.next();
    else if (Direction == updDown)
        table.prior();
    // The selection follows the record reached, and an empty table gives -1, the value for no
    // selection.
    table.setSelected(table.isEmpty() ? -1 : table.IndexField->asInteger());
    return table.Selected();
}

// The per-kind steppers differ just in the table they hand to Step, so a change in how selection
// follows the record belongs there.
std::int32_t TdmDirt_Base::stepArea(TUpDownDirection Direction) { return Step(tblPoly, Direction); }
std::int32_t TdmDirt_Base::StepBoring(TUpDownDirection Direction) { return Step(tblBorings, Direction); }
std::int32_t TdmDirt_Base::StepContour(TUpDownDirection Direction) { return Step(tblContour, Direction); }
std::int32_t TdmDirt_Base::StepLength(TUpDownDirection Direction) { return Step(tblLength, Direction); }
std::int32_t TdmDirt_Base::StepPoint(TUpDownDirection Direction) { return Step(tblPoint, Direction); }
std::int32_t TdmDirt_Base::StepRegion(TUpDownDirection Direction) { return Step(tblRegion, Direction); }
std::int32_t TdmDirt_Base::StepTrench(TUpDownDirection Direction) { return Step(tblTrench, Direction); }
std::int32_t TdmDirt_Base::StepDesignLine(TUpDownDirection Direction) { return Step(tblDes_Line, Direction); }

// ---------------------------------------------------------------------------
// Deleting and changing objects

void TdmDirt_Base::DeleteObject()
{
    TQMVMemTableDirt* table = KindTable(fTakeoffMode);
    if (!table || !table->active())
        return;
    // A record still being inserted was never stored, so cancelling removes it; deleting would be
    // meant for a stored one.
    if (table->state() == gv::DatasetState::Insert) {
        table->cancel();
        return;
    }
    if (!table->isEmpty())
        table->deleteRecord();
}

// The result tells whether the object has run out of points. False comes with the new last point
// in newPoint, so digitizing can go on from there. With points (0,0) and (10,0) the first call
// returns false and (0,0), and the second returns true.
bool TdmDirt_Base::DeleteLastPoint(std::int32_t TakeoffType, TQMVRealPoint& newPoint)
{
    // An unknown kind also returns false, but newPoint is then untouched.
    if (TakeoffType < 0 || TakeoffType > 9)
        return false;
    // Points and borings are objects of a single point, so the last record itself goes. The result
    // is true even if there was nothing to delete, and newPoint keeps its value.
    if (TakeoffType == 4 || TakeoffType == 8) {
        gv::Dataset& t = TakeoffType == 4 ? static_cast<gv::Dataset&>(tblPoint) : tblBorings;
        if (t.active() && !t.isEmpty()) {
            t.last();
            t.deleteRecord();
        }
        return true;
    }
    // The cast holds because the kinds without a point table, 4 and 8, have been dealt with above.
    // A new kind of that sort must be caught there as well.
    auto* master = static_cast<TQMVMemTableDirtXY*>(KindTable(TakeoffType));
    TQMVwwMemTableXY& xy = *master->TableXY();
    if (TakeoffType == 9 && xy.active() && !xy.isEmpty()) {
        // The length loses its last segment before the point goes.
        xy.last();
        // Read before the deletion, which takes the value with it. A total of 25 with a last
        // segment of 15 becomes 10, undoing what SaveLengthPoint added.
        const double segment = xy.fieldByName("Length").asFloat();
        tblLength.edit();
        tblLength.ElevationField->setAsFloat(tblLength.ElevationField->asFloat() - segment);
        tblLength.post();
    }
    // Gives the caller a defined position for the cases below that end without a remaining point.
    newPoint = TQMVRealPoint{0.0, 0.0};
    if (!xy.active() || xy.isEmpty())
        return true;
    xy.last();
    xy.deleteRecord();
    if (xy.isEmpty())
        return true;
    // The table is placed on the last remaining point explicitly, without relying on where the
    // deletion left it.
    xy.last();
    newPoint = TQMVRealPoint{xy.FldX->asFloat(), xy.FldY->asFloat()};
    return false;
}

void TdmDirt_Base::ChangeObject()
{
    // Lengths, kind 9, are left out. The range also stands in for the null test that DeleteObject
    // makes on KindTable, so both must be kept in step.
    if (fTakeoffMode < 0 || fTakeoffMode > 8)
        return;
    TQMVMemTableDirt* table = KindTable(fTakeoffMode);
    if (table->active() && !table->isEmpty())
        table->ChangeStyles();
}

void TdmDirt_Base::ChangeAreaElevation(double newElevation)
{
    const TAreaType type = SelectedAreaType();
    // Corner elevations are changed for surface and basement areas alone; other types return
    // before anything is written.
    if (type != at_Surface && type != at_Basement)
        return;
    ++fInhibitPolyChange;
    // On leaving, the counter is lowered first and CalculateOffset runs after it, once for the
    // whole change and no longer under the inhibition. An exception in the loop takes the same way
    // out.
    gv::ScopeGuard done([this] {
        --fInhibitPolyChange;
        CalculateOffset();
    });
    // The walk goes by bookmarks rather than by next(), so posting a corner cannot make it skip or
    // repeat one. A bookmark that can no longer be reached is passed over.
    for (const gv::Bookmark b : dmdirt::Bookmarks(tblPolyXY)) {
        if (!tblPolyXY.gotoBookmark(b))
            continue;
        tblPolyXY.edit();
        tblPolyXY.ElevationField->setAsFloat(newElevation);
        tblPolyXY.post();
    }
}

// ---------------------------------------------------------------------------
// Copying layers and corners

void TdmDirt_Base::CopyPolyLayers(std::int32_t idxOld, std::int32_t idxNew)
{
    // Both areas must be reachable by number, even if the present filter hides one of them.
    dmdirt::Unfiltered all(tblPoly);
    if (!tblPoly.GoToObject(idxOld))
        return;
    TQMVwwMemTableAreaLayer& l = tblPolyLayer;
    // The layer table follows the current area, so the old layers are gathered in memory before
    // the move to the new area. Each number is kept beside its values because it is written
    // separately.
    std::vector<std::pair<std::int32_t, std::vector<std::string>>> layers;
    for (l.first(); !l.eof(); l.next()) {
        layers.emplace_back(l.LayerNoField->asInteger(), std::vector<std::string>());
        l.CopyToList(layers.back().second);
    }
    // If the new area is not found nothing has been written yet.
    if (!tblPoly.GoToObject(idxNew))
        return;
    std::int32_t highest = 0;
    {
        // The layer number is assigned by hand here, so the field is made writable for the length
        // of this block.
        WritableField w(*l.LayerNoField);
        for (const auto& [number, values] : layers) {
            l.append();
            l.CopyFromList(values);
            l.fieldByName("Poly_No").setAsInteger(idxNew);
            // Set after CopyFromList, so that the number of the source layer is the one that is
            // posted.
            l.LayerNoField->setAsInteger(number);
            l.post();
            highest = std::max(highest, number);
        }
    }
    // The copies keep their numbers; the next new layer must come after them.
    gv::Field& lastLayer = tblPoly.fieldByName("LastLayer");
    // With layers 1, 2 and 5 highest is 5, and a counter still below that is raised to 5. A
    // counter that is already high enough is not touched.
    if (lastLayer.asInteger() < highest) {
        // Raised by one for this post and put back at the end of the block, which also works
        // inside CopyArea, where it is raised already.
        gv::ScopedValue inhibit(fInhibitPolyChange, fInhibitPolyChange + 1);
        tblPoly.edit();
        lastLayer.setAsInteger(highest);
        tblPoly.post();
    }
}

void TdmDirt_Base::CopyPolyPoints(std::int32_t idxNew, const TCopyAreaCursor& CopyAreaCursor,
                                  const TQMVRealPoint& Position)
{
    dmdirt::Unfiltered all(tblPoly);
    if (!tblPoly.GoToObject(idxNew))
        return;
    // The smallest of the three sizes bounds the loop: a Count of 5 with four points and four
    // elevations copies four corners. A negative Count is made 0 before the cast, since it would
    // otherwise turn into a huge unsigned number.
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(CopyAreaCursor.Count, 0)),
                                    CopyAreaCursor.RealPoints.size(), CopyAreaCursor.Elevations.size()});
    TQMVwwMemTableXY& xy = tblPolyXY;
    for (std::size_t i = 0; i < n; ++i) {
        xy.append();
        xy.fieldByName("Poly_No").setAsInteger(idxNew);
        // The outline is moved so that its origin falls on Position. With the origin at X 100, a
        // corner at 130 and Position at 500 the new corner lies at 530. Elevations are copied
        // without a shift.
        xy.FldX->setAsFloat(Position.X + CopyAreaCursor.RealPoints[i].X - CopyAreaCursor.RealOrigin.X);
        xy.FldY->setAsFloat(Position.Y + CopyAreaCursor.RealPoints[i].Y - CopyAreaCursor.RealOrigin.Y);
        xy.ElevationField->setAsFloat(CopyAreaCursor.Elevations[i]);
        xy.post();
    }
}

// ---------------------------------------------------------------------------
// Display and examine filters

void TdmDirt_Base::DisplayFilter(std::int32_t TakeOffType, bool newProposed, bool newShowBoth)
{
    TQMVMemTableDirt* table = nullptr;
    // Kinds 0 to 2 share the region table. Kinds not listed return without a change.
    switch (TakeOffType) {
    case 0:
    case 1:
    case 2:
        tblRegion.setFiltered(false);
        tblRegion.setRegionType(fTakeoffMode);
        table = &tblRegion;
        break;
    case 3:
    case 4:
    case 5:
    case 7:
        table = KindTable(TakeOffType);
        table->setFiltered(false);
        break;
    default: return;
    }
    // Both flags are set while the filter is off, so switching it on runs through the records once
    // with the final values.
    table->setProposed(newProposed);
    table->setShowBoth(newShowBoth);
    table->setFiltered(true);
}

// The one place where a record filter is swapped. The old filter is taken off before the handler
// changes, and an empty handler leaves the table unfiltered.
void TdmDirt_Base::setFilter(gv::Dataset& theTable, const TFilterHandler& theFilter)
{
    theTable.setFiltered(false);
    theTable.onFilterRecord = theFilter;
    if (theFilter)
        theTable.setFiltered(true);
}

TFilterHandler TdmDirt_Base::NormalFilter(gv::Dataset& table) const
{
    // Tables are told apart by address. One without an entry gets an empty handler, which
    // setFilter takes as no filter.
    for (const auto& [t, filter] : fNormalFilters)
        if (t == &table)
            return filter;
    return {};
}

void TdmDirt_Base::RestoreNormalFilters()
{
    // Trenches and borings are not in this list; setCheckFilters clears their filters itself.
    for (gv::Dataset* t : std::initializer_list<gv::Dataset*>{&tblRegion, &tblContour, &tblPoly, &tblPoint,
                                                              &tblDes_Line})
        setFilter(*t, NormalFilter(*t));
}

void TdmDirt_Base::setExamine(bool Value, std::int32_t Takeoff, std::int32_t Filter_Value)
{
    if (Value) {
        // A value above 9 leaves the examine state as it is.
        if (Takeoff > 9)
            return;
        TQMVMemTableDirt* table = KindTable(Takeoff);
        if (!table)
            return;
        // These kinds may still carry a checking filter, so the normal one is put back before the
        // table is narrowed to one section.
        if (Takeoff == 3 || Takeoff == 4 || Takeoff == 5 || Takeoff == 7)
            setFilter(*table, NormalFilter(*table));
        table->setExamine(true);
        table->setFiltered(false);
        // Filter_Value is read the other way round for regions: 0 sets Proposed for a region,
        // whereas for the other kinds 1 does.
        table->setProposed(table == &tblRegion ? Filter_Value == 0 : Filter_Value == 1);
        table->setFiltered(true);
        table->first();
        // Examining starts with the first visible object selected, or with -1 when the filter
        // shows none.
        table->setSelected(table->isEmpty() ? -1 : table->IndexField->asInteger());
        return;
    }
    // The normal handlers are put back first, and the loop below then switches filtering off, so
    // the tables end up unfiltered with the right handler in place for the next time.
    for (gv::Dataset* t : std::initializer_list<gv::Dataset*>{&tblContour, &tblPoint, &tblPoly, &tblDes_Line})
        setFilter(*t, NormalFilter(*t));
    for (TQMVMemTableDirt* t : KindTables()) {
        t->setExamine(false);
        t->setFiltered(false);
        t->setSelected(-1);
    }
}

// ---------------------------------------------------------------------------
// Checking filters

void TdmDirt_Base::setCheckFilters(std::int32_t iTOIdx, bool Min, bool Max, bool Point, bool Outside)
{
    // Read the limits before anything changes: a malformed text leaves the
    // filters as they were.
    const double maxElevation = ElevationLimit(fHeaderInfo.MaxElevation, "maximum");
    const double minElevation = ElevationLimit(fHeaderInfo.MinElevation, "minimum");
    // Keeps the request in the form that RestoreCheckFilters accepts.
    fCheckFilters = TCheckFilters{iTOIdx, Min, Max, Point, Outside};
    // The two flags select three different checks: Min alone looks for values below the minimum,
    // Max alone for values above the maximum, and both together for objects with too few points.
    // Setting both therefore does not mean checking both limits.
    fCheckBelow = Min && !Max;
    fCheckAbove = Max && !Min;
    fCheckCount = Min && Max;
    fCheckPoint = Point;
    fMaxElevation = maxElevation;
    fMinElevation = minElevation;

    // No flag at all ends checking. Besides the normal filters, the detail tables are linked to
    // their masters again, because a check may have changed how they are filtered.
    if (!Min && !Max && !Point && !Outside) {
        RestoreNormalFilters();
        setFilter(tblTrench, nullptr);
        setFilter(tblBorings, nullptr);
        tblBoringLogs.setFiltered(false);
        SetupDetailTable(tblBoringLogs, &dsBorings, "tblBoringLogsPrimary", "Point_No;Strata_No", "Point_No",
                         "Point_No", false);
        // The filters go off before the tables are linked again.
        for (gv::Dataset* t : std::initializer_list<gv::Dataset*>{&tblDes_LineXY, &tblPolyXY, &tblTrenchXY})
            t->setFiltered(false);
        SetupDetailTable(tblDes_LineXY, &dsDes_Line, "tblDes_LineXYPrimary", "Line_No;Line_Point_No", "Line_No",
                         "Line_No", false);
        SetupDetailTable(tblPolyXY, &dsPoly, "tblPolyXYPrimary", "Poly_No;Poly_Point_No", "Poly_No", "Poly_No",
                         false);
        SetupDetailTable(tblTrenchXY, &dsTrench, "tblTrenchXYPrimary", "Trench_No;Trench_Point_No", "Trench_No",
                         "Trench_No", false);
        // The polygon belongs to the point-in-area check, so it is emptied when checking ends.
        fAreaPoly.initialize();
        return;
    }

    // Copied into locals so that the handlers keep the values of this check, even if the members
    // change later.
    const bool above = fCheckAbove;
    const bool below = fCheckBelow;
    const bool count = fCheckCount;
    // An elevation beyond the limit that is checked.
    auto outOfRange = [above, below, maxElevation, minElevation](double e) {
        // The limits themselves are within range: with a maximum of 100, 100 is accepted and 100.1
        // is reported. The negated comparison makes a value that is not a number count as below
        // the minimum. In the count check neither side applies and the result is false.
        return (above && e > maxElevation) || (below && !(e >= minElevation));
    };

    switch (iTOIdx) {
    case 0:
    case 1:
    case 2: {
        tblRegion.setSelected(-1);
        // Points that differ from their predecessor, per region.
        auto distinct = std::make_shared<std::unordered_map<std::int32_t, std::int32_t>>();
        if (count) {
            TQMVwwMemTableXY& xy = tblRegionXY;
            gv::ControlsDisabled quiet(xy);
            // Without the link to the current region the walk covers the points of every region in
            // one pass.
            Detached all(xy);
            gv::Field& no = xy.fieldByName("Region_No");
            // A start value that no ordinary region number equals, so the first point read opens a
            // new region.
            std::int32_t previousRegion = std::numeric_limits<std::int32_t>::min();
            TQMVRealPoint previous;
            for (xy.first(); !xy.eof(); xy.next()) {
                const std::int32_t r = no.asInteger();
                const TQMVRealPoint p{xy.FldX->asFloat(), xy.FldY->asFloat()};
                // Repeated points in a row count once, while a return to an earlier position
                // counts again: (0,0), (0,0), (5,0), (0,0) gives 3. This depends on the points of
                // a region standing together in the table.
                if (r != previousRegion || !(p == previous))
                    ++(*distinct)[r];
                previousRegion = r;
                previous = p;
            }
        }
        gv::Field* type = tblRegion.TypeField;
        gv::Field* include = tblRegion.IncExcField;
        gv::Field* index = tblRegion.IndexField;
        setFilter(tblRegion, [this, type, include, index, count, distinct](bool& accept, gv::Dataset&) {
            // For regions the table's Proposed flag is compared with the include field. The count
            // narrows the result further just when both limits were requested.
            accept = type->asInteger() == tblRegion.RegionType() && include->asBoolean() == tblRegion.Proposed();
            if (accept && count) {
                const auto it = distinct->find(index->asInteger());
                const std::int32_t n = it == distinct->end() ? 0 : it->second;
                // One to three distinct points are too few for a proper outline here. A region
                // with none is not shown.
                accept = n >= 1 && n <= 3;
            }
        });
        break;
    }
    case 3: {
        gv::Field* proposed = tblContour.ProposedField;
        gv::Field* elevation = tblContour.ElevationField;
        setFilter(tblContour, [this, proposed, elevation, outOfRange](bool& accept, gv::Dataset&) {
            accept = proposed->asBoolean() == tblContour.Proposed() && outOfRange(elevation->asFloat());
        });
        break;
    }
    case 4:
        // The outside check takes precedence over the point-in-area check when both are requested.
        if (Outside) {
            // Worked out before the filter goes on: the walk puts the table's own filter back.
            auto outside = std::make_shared<std::unordered_set<std::int32_t>>();
            // The spots are reduced to a set of object numbers, so the filter needs one lookup per
            // record.
            for (const TSpotOutside& spot : ProposedSpotsOutside())
                outside->insert(spot.Object_No);
            gv::Field* proposed = tblPoint.ProposedField;
            gv::Field* index = tblPoint.IndexField;
            setFilter(tblPoint, [this, proposed, index, outside](bool& accept, gv::Dataset&) {
                accept = proposed->asBoolean() == tblPoint.Proposed() && outside->contains(index->asInteger());
            });
        } else if (Point) {
            // This check needs an area to test against. Without a selected one the user is told
            // and the point filter stays as it was.
            if (!tblPoly.active() || tblPoly.isEmpty() || tblPoly.Selected() == -1) {
                gv::showMessage(fUI, gv::MsgIcon::Warning, "Select Area",
                                "Select an area before performing this test.", gv::MsgButton::Ok);
                break;
            }
            SetupPointinAreaFilter();
        } else {
            gv::Field* proposed = tblPoint.ProposedField;
            gv::Field* elevation = tblPoint.ElevationField;
            setFilter(tblPoint, [this, proposed, elevation, outOfRange](bool& accept, gv::Dataset&) {
                accept = proposed->asBoolean() == tblPoint.Proposed() && outOfRange(elevation->asFloat());
            });
        }
        break;
    case 5: {
        // Per area: its corner count and whether a corner lies beyond the limit.
        struct Corners {
            std::int32_t n = 0;
            bool beyond = false;
        };
        // Gathered in one walk before the filter goes on. Counting inside the filter would mean
        // reading the corners again for each area.
        auto corners = std::make_shared<std::unordered_map<std::int32_t, Corners>>();
        {
            TQMVwwMemTableXY& xy = tblPolyXY;
            gv::ControlsDisabled quiet(xy);
            Detached all(xy);
            gv::Field& no = xy.fieldByName("Poly_No");
            for (xy.first(); !xy.eof(); xy.next()) {
                // The first corner of an area creates its entry with a count of 0 and beyond
                // false.
                Corners& c = (*corners)[no.asInteger()];
                ++c.n;
                // Stays true once one corner is beyond the limit, so the order of the corners does
                // not matter.
                c.beyond = c.beyond || outOfRange(xy.ElevationField->asFloat());
            }
        }
        gv::Field* proposed = tblPoly.ProposedField;
        gv::Field* type = tblPoly.TypeField;
        gv::Field* index = tblPoly.IndexField;
        setFilter(tblPoly, [this, proposed, type, index, count, corners](bool& accept, gv::Dataset&) {
            accept = proposed->asBoolean() == tblPoly.Proposed();
            if (!accept)
                return;
            const auto it = corners->find(index->asInteger());
            // An area without corners gets a count of 0 and beyond false, so neither check shows
            // it.
            const Corners c = it == corners->end() ? Corners{} : it->second;
            if (count) {
                // An area with four or more corners passes the count check and is hidden.
                accept = c.n >= 1 && c.n <= 3;
            } else {
                const std::int32_t t = type->asInteger();
                // The elevation check is limited to surface and basement areas.
                accept = (t == at_Surface || t == at_Basement) && c.beyond;
            }
        });
        break;
    }
    case 6: {
        // An earlier filter is taken off before the selection is cleared and the points are
        // counted.
        setFilter(tblTrench, nullptr);
        tblTrench.setSelected(-1);
        auto points = std::make_shared<std::unordered_map<std::int32_t, std::int32_t>>();
        {
            TQMVwwMemTableXYTrench& xy = tblTrenchXY;
            gv::ControlsDisabled quiet(xy);
            Detached all(xy);
            gv::Field& no = xy.fieldByName("Trench_No");
            for (xy.first(); !xy.eof(); xy.next())
                ++(*points)[no.asInteger()];
        }
        gv::Field* index = tblTrench.IndexField;
        setFilter(tblTrench, [index, points](bool& accept, gv::Dataset&) {
            const auto it = points->find(index->asInteger());
            // Shows trenches with one point or none, since a run needs two. Neither the limits nor
            // the section play a part.
            accept = it == points->end() || it->second < 2;
        });
        break;
    }
    case 7: {
        setFilter(tblDes_Line, nullptr);
        tblDes_Line.setSelected(-1);
        auto beyond = std::make_shared<std::unordered_set<std::int32_t>>();
        {
            TQMVwwMemTableXY& xy = tblDes_LineXY;
            gv::ControlsDisabled quiet(xy);
            Detached all(xy);
            // The points may carry a filter as well as a link to their line, and both must be off
            // for the walk to see the points of all lines.
            dmdirt::Unfiltered every(xy);
            gv::Field& no = xy.fieldByName("Line_No");
            for (xy.first(); !xy.eof(); xy.next())
                if (outOfRange(xy.ElevationField->asFloat()))
                    beyond->insert(no.asInteger());
        }
        gv::Field* proposed = tblDes_Line.ProposedField;
        gv::Field* index = tblDes_Line.IndexField;
        setFilter(tblDes_Line, [this, proposed, index, beyond](bool& accept, gv::Dataset&) {
            accept = proposed->asBoolean() == tblDes_Line.Proposed() && beyond->contains(index->asInteger());
        });
        break;
    }
    case 8:
        setFilter(tblBorings, nullptr);
        tblBorings.setSelected(-1);
        // CheckBorings reads fCheckBelow, so the members must have been set before this call.
        CheckBorings();
        break;
    default: break;
    }
}

void TdmDirt_Base::RestoreCheckFilters(const TCheckFilters& check)
{
    if (!check.On())
        return;
    struct Place {
        TQMVMemTableDirt* table;
        gv::Bookmark at;
        std::int32_t selected;
    };
    // Position and selection are noted first, because setCheckFilters clears selections and moves
    // through the tables. A closed table gets an empty bookmark.
    std::vector<Place> places;
    for (TQMVMemTableDirt* t : KindTables())
        places.push_back({t, t->active() ? t->bookmark() : gv::Bookmark{}, t->Selected()});
    try {
        // The limits are read again from the header, so the check follows their present values.
        setCheckFilters(check.Kind, check.Min, check.Max, check.Point, check.Outside);
    } catch (const std::invalid_argument&) {
        // A malformed limit throws before setCheckFilters changes anything, so there is nothing to
        // put back.
        return;
    }
    for (const Place& p : places) {
        if (!p.table->active())
            continue;
        // The new filter may hide the former record, and the outcome is not tested; the selected
        // number is put back either way.
        p.table->gotoBookmark(p.at);
        p.table->setSelected(p.selected);
    }
}

void TdmDirt_Base::CheckBorings()
{
    TQMVwwMemTableBoring& s = tblBoringLogs;
    // The strata get their normal filter and their link to the boring back first, because the walk
    // below expects to see the strata of the current boring.
    setFilter(s, NormalFilter(s));
    SetupDetailTable(s, &dsBorings, "tblBoringLogsPrimary", "Point_No;Strata_No", "Point_No", "Point_No", false);

    // The soil types by id, and which of them are topsoil.
    std::unordered_map<std::int32_t, bool> soils;
    if (tblMaterial.active()) {
        gv::ControlsDisabled quiet(tblMaterial);
        const gv::Bookmark here = tblMaterial.bookmark();
        // Soils without an id are left out. An id missing from the map later means that a stratum
        // names an unknown soil.
        for (tblMaterial.first(); !tblMaterial.eof(); tblMaterial.next())
            if (!tblMaterial.IndexField->isNull())
                soils[tblMaterial.IndexField->asInteger()] = tblMaterial.TopsoilField->asBoolean();
        if (here.valid())
            tblMaterial.gotoBookmark(here);
    }
    gv::Field& top = s.fieldByName("TopElevation");
    gv::Field& bottom = s.fieldByName("BottomElevation");
    gv::Field& depth = *s.DepthField;
    gv::Field& checkAccept = tblBorings.fieldByName("CheckAccept");
    // For borings a minimum check alone stands for the soil check; the other combinations test
    // whether the strata join up.
    const bool soilCheck = fCheckBelow;

    {
        // A check marks the borings that fail it; that is no change of the project.
        gv::ScopedValue quietPost(tblBorings.afterPost, nullptr);
        // Made after quietPost and therefore released before it, so the post handler is still off
        // while the boring table is being put back.
        QuietBorings walk(*this);
        gv::ControlsDisabled quiet(s);
        for (tblBorings.first(); !tblBorings.eof(); tblBorings.next()) {
            bool fails = false;
            if (soilCheck) {
                std::int32_t topsoils = 0;
                for (s.first(); !s.eof(); s.next()) {
                    // A stratum without a material id is treated like one with an unknown id, and
                    // both make the boring fail.
                    const auto it =
                        s.MaterialIDField->isNull() ? soils.end() : soils.find(s.MaterialIDField->asInteger());
                    if (it == soils.end())
                        fails = true;
                    else if (it->second)
                        ++topsoils;
                }
                // One topsoil stratum is allowed per boring; a second one fails it.
                fails = fails || topsoils > 1;
            } else {
                // The surface serves as the bottom above the first stratum. With a surface of 100,
                // strata 100 to 96 at depth 4 and 96 to 90 at depth 10 pass; a second stratum
                // starting at 95 fails.
                double previousBottom = tblBorings.ElevationField->asFloat();
                double previousDepth = 0.0;
                for (s.first(); !s.eof() && !fails; s.next()) {
                    // A missing value fails the boring at once, before a comparison could treat it
                    // as a number.
                    if (top.isNull() || bottom.isNull() || depth.isNull())
                        fails = true;
                    else
                        fails = !SameValue(top.asFloat(), previousBottom) || depth.asFloat() < previousDepth;
                    previousBottom = bottom.asFloat();
                    previousDepth = depth.asFloat();
                }
            }
            tblBorings.edit();
            // True marks a failing boring, which is the sense the filter below uses. Each boring
            // is written, so a mark from an earlier check is replaced.
            checkAccept.setAsBoolean(fails);
            tblBorings.post();
        }
    }
    gv::Field* failed = &checkAccept;
    // Filtered, the table stands on the first failing boring and tells the window.
    setFilter(tblBorings, [failed](bool& accept, gv::Dataset&) { accept = failed->asBoolean(); });
    tblBorings.first();
}

void TdmDirt_Base::SetupPointinAreaFilter()
{
    SetupPointinAreaFilterOf(tblPoly.Selected());
}

void TdmDirt_Base::SetupPointinAreaFilterOf(std::int32_t AreaNo)
{
    // The area is often the current one already (the calculation's walk).
    std::optional<dmdirt::Unfiltered> all;
    // Filter and position are changed just when another area has to be found; all then keeps the
    // filter off until the end of the function.
    if (!tblPoly.active() || tblPoly.isEmpty() || tblPoly.IndexField->asInteger() != AreaNo) {
        all.emplace(tblPoly);
        // An area that is not found leaves the polygon and the point filter as they were.
        if (!tblPoly.GoToObject(AreaNo))
            return;
    }
    std::vector<TQMVRealPoint> corners;
    std::vector<double> elevations;
    {
        gv::ControlsDisabled quiet(tblPolyXY);
        // Corners and elevations are filled in step, so the same index in both lists belongs to
        // one corner.
        for (tblPolyXY.first(); !tblPolyXY.eof(); tblPolyXY.next()) {
            corners.push_back({tblPolyXY.FldX->asFloat(), tblPolyXY.FldY->asFloat()});
            elevations.push_back(tblPolyXY.ElevationField->asFloat());
        }
    }
    fAreaPoly.initialize();
    // The polygon is emptied and given its size before the corners are loaded.
    fAreaPoly.SetPolyCount(static_cast<std::int32_t>(corners.size()));
    const double limit = std::numeric_limits<std::int32_t>::max();
    fAreaPoly.LoadFromArray(corners, elevations, limit, limit, tblPoly.NameField->asString());
    // The handler reads fAreaPoly for each record, so loading another area changes what an already
    // installed filter accepts.
    setFilter(tblPoint, [this](bool& accept, gv::Dataset& ds) { PointInAreaFilterRecord(accept, ds); });
}

void TdmDirt_Base::PointInAreaFilterRecord(bool& Accept, gv::Dataset&)
{
    // Refused from the start, so the early returns below need not set it.
    Accept = false;
    if (tblPoint.ProposedField->asBoolean() != tblPoint.Proposed())
        return;
    const double x = tblPoint.FldX->asFloat();
    const double y = tblPoint.FldY->asFloat();
    // The polygon test works on 32-bit whole numbers. The bound of 2e9 lies below their maximum of
    // 2147483647, so rounding cannot overflow; a point beyond it counts as outside. An X of 1234.6
    // is tested as 1235.
    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 2e9 || std::abs(y) > 2e9)
        return;
    Accept = fAreaPoly.PointInPoly(TXYPoint{gv::roundToInt32(x), gv::roundToInt32(y)});
}

std::int32_t TdmDirt_Base::GetAreaParentFillStyle(std::int32_t AreaNo, bool Proposed) const
{
    // Existing and proposed areas are held in separate sets, so the same number has to be looked
    // up in the set of its own section.
    return (Proposed ? aaProposed : aaExisting).FindParentFillPattern(AreaNo);
}

// Counts errors over the borings without marking them or changing a filter. CheckBorings stops at
// the first break in a log, whereas this goes through each stratum. The result is also 0 when one
// of the two tables is closed.
std::int32_t TdmDirt_Base::CheckLogs()
{
    if (!tblBorings.active() || !tblBoringLogs.active())
        return 0;
    // Each topsoil id is in both sets: the first answers whether a soil is known, the second
    // whether it is topsoil.
    std::unordered_set<std::int32_t> soils, topsoils;
    if (tblMaterial.active()) {
        gv::ControlsDisabled quiet(tblMaterial);
        const gv::Bookmark here = tblMaterial.bookmark();
        for (tblMaterial.first(); !tblMaterial.eof(); tblMaterial.next()) {
            if (tblMaterial.IndexField->isNull())
                continue;
            soils.insert(tblMaterial.IndexField->asInteger());
            if (tblMaterial.TopsoilField->asBoolean())
                topsoils.insert(tblMaterial.IndexField->asInteger());
        }
        if (here.valid())
            tblMaterial.gotoBookmark(here);
    }
    TQMVwwMemTableBoring& s = tblBoringLogs;
    gv::Field& top = s.fieldByName("TopElevation");
    gv::Field& bottom = s.fieldByName("BottomElevation");
    gv::Field& depth = *s.DepthField;
    std::int32_t errors = 0;
    // Kept outside the block, so the boring shown before is visited again after the quiet walk has
    // ended.
    const gv::Bookmark current = tblBorings.bookmark();
    {
        QuietBorings walk(*this);
        gv::ControlsDisabled quiet(s);
        for (tblBorings.first(); !tblBorings.eof(); tblBorings.next()) {
            const double surface = tblBorings.ElevationField->asFloat();
            // Starts afresh for each boring, so the first stratum is compared with that boring's
            // own surface.
            double previousBottom = surface;
            std::int32_t topsoilStrata = 0;
            for (s.first(); !s.eof(); s.next()) {
                // A stratum can add two errors, one for its soil and one for its elevations; an
                // unknown soil with a missing depth gives 2.
                const bool known = !s.MaterialIDField->isNull() && soils.contains(s.MaterialIDField->asInteger());
                if (!known)
                    ++errors;
                else if (topsoils.contains(s.MaterialIDField->asInteger()))
                    ++topsoilStrata;
                // Besides joining the stratum above, the bottom must agree with the depth measured
                // from the surface: with a surface of 100 and a depth of 4 it has to be 96.
                if (top.isNull() || bottom.isNull() || depth.isNull() || !SameValue(top.asFloat(), previousBottom) ||
                    !SameValue(bottom.asFloat(), surface - depth.asFloat()))
                    ++errors;
                previousBottom = bottom.asFloat();
            }
            // Too many topsoil strata count as one error per boring, however many there are.
            if (topsoilStrata > 1)
                ++errors;
        }
    }
    if (current.valid())
        tblBorings.gotoBookmark(current);
    return errors;
}

// ---------------------------------------------------------------------------
// Queries

bool TdmDirt_Base::HaveElevations(bool Proposed)
{
    // All three tables must be open; otherwise the answer is false even if one of them holds
    // elevations.
    if (!tblPoly.active() || !tblPoint.active() || !tblContour.active())
        return false;
    for (TQMVMemTableDirt* t : std::initializer_list<TQMVMemTableDirt*>{&tblPoint, &tblContour, &tblPoly}) {
        // Declared before keep and so released after it: the filter is back before the table
        // returns to its record.
        const dmdirt::KeptRecord back(*t);
        dmdirt::KeptFilter keep(*t);
        gv::ControlsDisabled quiet(*t);
        // The normal filter is used instead of the one in force, so a running check does not hide
        // elevations from the answer.
        keep.Show(NormalFilter(*t), Proposed, false);
        // For points and contours one visible record is enough, so these tables are not walked.
        if (t != &tblPoly) {
            if (!t->isEmpty())
                return true;
            continue;
        }
        // Areas give elevations when they are surface or basement areas.
        for (t->first(); !t->eof(); t->next()) {
            const std::int32_t type = tblPoly.TypeField->asInteger();
            if (type == at_Surface || type == at_Basement)
                return true;
        }
    }
    return false;
}

bool TdmDirt_Base::FindBoundsMinMax(double& MinX, double& MaxX, double& MinY, double& MaxY)
{
    // Starting from reversed extremes lets the first corner set all four limits. On a false result
    // they still hold these values, so the caller must test the result before using them.
    MinX = MinY = 1e300;
    MaxX = MaxY = -1e300;
    if (!tblRegion.active())
        return false;
    TQMVMemTableRegion& r = tblRegion;
    TQMVwwMemTableXY& xy = tblRegionXY;
    // The corners' views hear nothing of the walk, and the corner shown is
    // shown again once the regions are back.
    gv::ControlsDisabled quietPoints(xy);
    const dmdirt::KeptRecord corner(xy);
    dmdirt::KeptFilter keep(r);
    gv::ControlsDisabled quietRegions(r);
    // The bounds come from regions of type rt_IncludeExclude, shown through the normal filter with
    // Proposed true and without the other section.
    r.setRegionType(rt_IncludeExclude);
    keep.Show(NormalFilter(r), true, false);
    if (r.isEmpty())
        return false;
    // The corner table follows the current region, so the inner walk covers that region's corners.
    // Corners at X 10, 40 and 25 give 10 and 40.
    for (r.first(); !r.eof(); r.next())
        for (xy.first(); !xy.eof(); xy.next()) {
            const double x = xy.FldX->asFloat();
            const double y = xy.FldY->asFloat();
            if (!(x >= MinX))
                MinX = x;
            if (x > MaxX)
                MaxX = x;
            if (!(y >= MinY))
                MinY = y;
            if (y > MaxY)
                MaxY = y;
        }
    return true;
}

void TdmDirt_Base::getTotals(double& totCut, double& totFill, double& totTopsoilCut, double& totTopsoilFill,
                             double& totSubCut, double& totSubFill, double& fSubsoilCutLoose,
                             double& fAvailableFill, double& fAvailbleFillLoose)
{
    // The sums come by position: cut and fill for the whole, then for topsoil, then for subsoil. A
    // change of order in SquareTotals has to be repeated here.
    const std::array<double, 6> sums = SquareTotals();
    totCut = sums[0];
    totFill = sums[1];
    totTopsoilCut = sums[2];
    totTopsoilFill = sums[3];
    totSubCut = sums[4];
    totSubFill = sums[5];
    // Set first, so the caller gets zeros when the borings are not calculated or there is no
    // strata model.
    fSubsoilCutLoose = fAvailableFill = fAvailbleFillLoose = 0.0;
    // The loose subsoil figures come from the strata model once borings are calculated.
    if (BoringsCalculated() && fStrataArray) {
        fSubsoilCutLoose = fStrataArray->SubsoilCut_Loose();
        fAvailableFill = fStrataArray->AvailableFill();
        fAvailbleFillLoose = fStrataArray->AvailableFill_Loose();
    }
}

void TdmDirt_Base::GoToLast()
{
    // Moves the position alone and leaves the selection as it is; closed tables are skipped.
    for (gv::Dataset* t : std::initializer_list<gv::Dataset*>{&tblContour, &tblPoint, &tblPoly})
        if (t->active())
            t->last();
}
