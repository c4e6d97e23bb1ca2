// The tables' rules: new records get their numbers and defaults, a few
// values are checked before a record is stored, deleting an object deletes
// its points, layers and strata, and the strata of a boring stay chained.

#include "document/dm_Dirt_Base.h"

#include "document/dm_Dirt_Internal.h"
#include "platform/core/ScopeGuard.h"

#include <limits>
#include <stdexcept>

using dmdirt::Editing;
using dmdirt::WritableField;

namespace {

// Runs a new record's handler; a failure drops the half-made record.
template <typename F>
void NewRecord(gv::Dataset& t, F&& fill)
{
    // The cancel runs only when fill throws, because dismiss follows it directly. A number already
    // taken from a counter is not handed back, so a failed insert can leave a gap in the
    // numbering.
    gv::ScopeGuard drop([&t] { t.cancel(); });
    fill();
    drop.dismiss();
}

} // namespace

// Returns a reference, so a caller can set a counter as well as read it. The counters do not all
// mean the same: fMaxOffsetPoint and fLastSoilLayer hold the next number to give, the others the
// last one given.
std::int32_t& TdmDirt_Base::Counter(TCounter which)
{
    switch (which) {
    case ctContour: return fMaxContour;
    case ctPoint: return fMaxPoint;
    case ctPoly: return fMaxPoly;
    case ctRegion: return fMaxRegion;
    case ctTrench: return fMaxTrench;
    case ctDesign: return fMaxDesign;
    case ctLength: return fMaxLength;
    case ctBoring: return fMaxBoring;
    case ctMaterial: return fLastMaterial;
    case ctOffsetPoint: return fMaxOffsetPoint;
    case ctSoilLayer: return fLastSoilLayer;
    }
    // Reached only by a value that none of the cases names; there is no member to refer to, so it
    // throws.
    throw std::out_of_range("No such counter");
}

// Counts up first and returns the result: a counter at 7 becomes 8 and 8 is handed out. The
// argument is changed in place, so a caller that passes a copy has to store it itself.
std::int32_t TdmDirt_Base::NextNumber(std::int32_t& counter)
{
    // Tested before the increment, since overflowing a signed integer is undefined behaviour in
    // C++.
    if (counter == std::numeric_limits<std::int32_t>::max())
        throw std::range_error("The object numbers run past the largest number");
    return ++counter;
}

// Raises and posts the counter kept in the master's current record, before the detail record is
// made. With LastPoint at 4 it stores 5, and the detail's afterInsert then reads 5 as its own
// number. Because the counter only goes up here, deleting a point does not free its number.
void TdmDirt_Base::RaiseMasterCounter(TQMVMemTableDirt& master, const char* counterField)
{
    // Area-change work waits while an area only counts its corners and layers.
    const bool area = &master == &tblPoly;
    // The inhibit is a depth, not a flag, so this may run inside StoreCurrentArea, which raises it
    // too.
    if (area)
        ++fInhibitPolyChange;
    // The guard lowers the depth again even if the edit or the post throws; otherwise area changes
    // would stay inhibited.
    gv::ScopeGuard lower([this, area] {
        if (area)
            --fInhibitPolyChange;
    });
    gv::Field& counter = master.fieldByName(counterField);
    master.edit();
    // A copy of the field's value: NextNumber raises the copy, and the next line writes it back to
    // the record.
    std::int32_t n = counter.asInteger();
    counter.setAsInteger(NextNumber(n));
    master.post();
}

// Empties a detail table of the records it shows for the current master. Filters are lifted but
// the link to the master is left alone, unlike in ScaleAll, which detaches the table as well.
void TdmDirt_Base::DeleteDetails(gv::Dataset& detail)
{
    if (!detail.active())
        return;
    // A half-entered detail record is thrown away first, so that moving the cursor does not post
    // it.
    detail.cancel();
    // Records hidden by a filter have to go too, or they would outlive their master.
    dmdirt::Unfiltered all(detail);
    gv::ControlsDisabled quiet(detail);
    detail.first();
    // A delete brings the next record under the cursor, so the loop tests for an empty table and
    // does not call next.
    while (!detail.isEmpty())
        detail.deleteRecord();
}

// Gives the bounds set that holds regions of this type. Other types have none and yield null,
// which the caller must test for.
TQMVBoundsArray* TdmDirt_Base::RegionSet(std::int32_t type)
{
    switch (type) {
    case rt_IncludeExclude: return &baProject;
    case rt_TopsoilStrip: return &baTopsoilStrip;
    case rt_TopsoilSpread: return &baTopsoilSpread;
    default: return nullptr;
    }
}

// Attaches the event handlers that keep the tables' rules. They capture this, so the module must
// outlive its tables' events. While numbering is suspended the handlers leave record numbers
// alone, and the code that inserts has to set them, as ReplacePoints does.
void TdmDirt_Base::BindTableRules()
{
    // ---- new objects: their number and defaults
    tblContour.afterInsert = [this](gv::Dataset& t) {
        NewRecord(t, [&] {
            tblContour.ProposedField->setAsBoolean(fProposed);
            if (!NumberingSuspended())
                tblContour.IndexField->setAsInteger(NextNumber(fMaxContour));
            // Points are numbered by raising LastPoint first, so starting at 0 gives the first
            // point number 1.
            tblContour.fieldByName("LastPoint").setAsInteger(0);
        });
    };
    tblPoint.afterInsert = [this](gv::Dataset& t) {
        NewRecord(t, [&] {
            tblPoint.ProposedField->setAsBoolean(fProposed);
            tblPoint.FldX->setAsFloat(-1.0);
            tblPoint.FldY->setAsFloat(-1.0);
            if (!NumberingSuspended())
                tblPoint.IndexField->setAsInteger(NextNumber(fMaxPoint));
        });
    };
    tblPoly.afterInsert = [this](gv::Dataset& t) {
        NewRecord(t, [&] {
            TQMVMemTableArea& a = tblPoly;
            a.ProposedField->setAsBoolean(fProposed);
            a.TypeField->setAsInteger(at_Surface);
            a.fieldByName("Group").clear();
            a.NegativeField->setAsBoolean(false);
            if (!NumberingSuspended()) {
                // One number serves both index and name, so area 5 is called "Area 5". With
                // numbering suspended neither is set here.
                const std::int32_t n = NextNumber(fMaxPoly);
                a.IndexField->setAsInteger(n);
                a.NameField->setAsString("Area " + std::to_string(n));
            }
            a.fieldByName("Note").clear();
            a.OffsetField->setAsFloat(0.0);
            a.OffsetAreaField->setAsFloat(0.0);
            a.OffsetPerimeterField->setAsFloat(0.0);
            a.fieldByName("Completed").setAsBoolean(false);
        });
    };
    tblRegion.afterInsert = [this](gv::Dataset& t) {
        NewRecord(t, [&] {
            TQMVMemTableRegion& r = tblRegion;
            r.IncExcField->setAsBoolean(true);
            r.TypeField->setAsInteger(rt_IncludeExclude);
            if (!NumberingSuspended()) {
                const std::int32_t n = NextNumber(fMaxRegion);
                r.IndexField->setAsInteger(n);
                r.NameField->setAsString("Region " + std::to_string(n));
            }
            r.fieldByName("LastPoint").setAsInteger(0);
        });
    };
    tblTrench.afterInsert = [this](gv::Dataset& t) {
        NewRecord(t, [&] {
            TQMVMemTableTrench& tr = tblTrench;
            if (!NumberingSuspended()) {
                const std::int32_t n = NextNumber(fMaxTrench);
                tr.IndexField->setAsInteger(n);
                tr.NameField->setAsString("Number " + std::to_string(n));
            }
            tr.TrenchTypeField->setAsInteger(0);
            // A new trench is marked proposed whatever fProposed says, unlike contours, points,
            // areas, design lines and lengths.
            tr.ProposedField->setAsBoolean(true);
        });
    };
    tblDes_Line.afterInsert = [this](gv::Dataset& t) {
        NewRecord(t, [&] {
            TQMVMemTableDesignLine& d = tblDes_Line;
            d.ProposedField->setAsBoolean(fProposed);
            if (!NumberingSuspended()) {
                const std::int32_t n = NextNumber(fMaxDesign);
                d.IndexField->setAsInteger(n);
                d.NameField->setAsString("Line " + std::to_string(n));
            }
            d.fieldByName("Note").clear();
        });
    };
    tblLength.afterInsert = [this](gv::Dataset& t) {
        NewRecord(t, [&] {
            tblLength.ProposedField->setAsBoolean(fProposed);
            if (!NumberingSuspended())
                tblLength.IndexField->setAsInteger(NextNumber(fMaxLength));
            tblLength.fieldByName("Note").clear();
        });
    };
    tblBorings.onNewRecord = [this](gv::Dataset&) {
        TQMVMemTablePoint& b = tblBorings;
        if (!NumberingSuspended())
            b.IndexField->setAsInteger(NextNumber(fMaxBoring));
        b.ProposedField->setAsBoolean(false);
        // Other elevation types leave the field as the new record has it, so no elevation is made
        // up for them.
        if (fHeaderInfo.BoringSurfaceElevationType == 2)
            b.ElevationField->setAsFloat(0.0);
        b.fieldByName("CheckAccept").setAsBoolean(true);
    };
    tblMaterial.onNewRecord = [this](gv::Dataset&) {
        TQMVwwMemTableMaterial& m = tblMaterial;
        if (!NumberingSuspended())
            m.IndexField->setAsInteger(NextNumber(fLastMaterial));
        m.FillStyleField->setAsInteger(1);
        m.ColorField->setAsInteger(0xC0C0C0);
        m.fieldByName("Demolition").setAsBoolean(false);
        // These two fields can be read-only, so they are opened for the length of this handler.
        WritableField topsoil(*m.TopsoilField), usable(*m.UsableField);
        m.TopsoilField->setAsBoolean(false);
        // Both this and the swell factor below are starting values from the header; beforePost
        // replaces them if the material is stored as topsoil.
        m.UsableField->setAsBoolean(fHeaderInfo.DefaultUseAsFill);
        m.LineWidthField->setAsInteger(2);
        m.fieldByName("Notes").clear();
        m.SwellFactorField->setAsFloat(fHeaderInfo.BoringDefaultSwell);
    };

    // ---- points, corners and layers: numbered from their master's counter
    auto pointTable = [this](TQMVwwMemTableXY& xy, TQMVMemTableDirt& master) {
        // The counter is raised before the insert, so the master's own edit and post are finished
        // by the time the point's record is open.
        xy.beforeInsert = [this, &master](gv::Dataset&) {
            if (!NumberingSuspended())
                RaiseMasterCounter(master, "LastPoint");
        };
        // The handlers refer to the tables passed in, not to copies, so these must be tables that
        // live as long as the module, as the members below do.
        xy.afterInsert = [this, &xy, &master](gv::Dataset& t) {
            if (NumberingSuspended())
                return;
            NewRecord(t, [&] {
                WritableField w(*xy.PointNoField);
                // Reads back what beforeInsert has just posted. This is right only while the
                // master's cursor stays on the same record between the two events.
                xy.PointNoField->setAsInteger(master.fieldByName("LastPoint").asInteger());
            });
        };
    };
    pointTable(tblContourXY, tblContour);
    pointTable(tblPolyXY, tblPoly);
    pointTable(tblRegionXY, tblRegion);
    pointTable(tblTrenchXY, tblTrench);
    pointTable(tblDes_LineXY, tblDes_Line);
    pointTable(tblLengthXY, tblLength);

    tblPolyLayer.beforeInsert = [this](gv::Dataset&) {
        if (!NumberingSuspended())
            RaiseMasterCounter(tblPoly, "LastLayer");
    };
    tblPolyLayer.afterInsert = [this](gv::Dataset& t) {
        NewRecord(t, [&] {
            TQMVwwMemTableAreaLayer& l = tblPolyLayer;
            // Only the number depends on the suspension; the three flags below are set for each
            // new layer, and code that wants other values writes them after the append.
            if (!NumberingSuspended()) {
                WritableField w(*l.LayerNoField);
                l.LayerNoField->setAsInteger(tblPoly.fieldByName("LastLayer").asInteger());
            }
            l.IncludeOffsetField->setAsBoolean(false);
            l.fieldByName("CutAll").setAsBoolean(false);
            l.BackFillField->setAsBoolean(false);
        });
    };
    tblPolyOffsetXY.onNewRecord = [this](gv::Dataset&) {
        if (NumberingSuspended())
            return;
        WritableField w(*tblPolyOffsetXY.PointNoField);
        // The record takes the counter's present value and the counter then moves on: at 4, the
        // record gets 4 and the counter becomes 5.
        tblPolyOffsetXY.PointNoField->setAsInteger(fMaxOffsetPoint);
        NextNumber(fMaxOffsetPoint);
    };

    // ---- strata: 2, 4, 6 ... below their boring
    tblBoringLogs.beforeInsert = [this](gv::Dataset&) { BeforeStratumInsert(); };
    tblBoringLogs.onNewRecord = [this](gv::Dataset&) {
        TQMVwwMemTableBoring& s = tblBoringLogs;
        // The stratum is tied to the current boring through that boring's number; without a boring
        // the field is left alone.
        if (tblBorings.active() && !tblBorings.isEmpty())
            s.PointNoField->setAsInteger(tblBorings.IndexField->asInteger());
        gv::Field& top = s.fieldByName("TopElevation");
        WritableField w1(*s.StrataNoField), w2(top);
        // The flag is read and cleared at once, so a choice made by BeforeStratumInsert counts for
        // one insert and cannot leak into the next.
        const bool middle = fStratumInsertInMiddle;
        fStratumInsertInMiddle = false;
        if (NumberingSuspended()) {
            // With numbering suspended the number is left to the inserter, but the top still
            // continues from the last known bottom.
            top.setAsFloat(fLastElevation);
        } else if (middle) {
            // Takes the free number and the top of the stratum that will follow, both worked out
            // in BeforeStratumInsert.
            s.StrataNoField->setAsInteger(fStratumInsertNo);
            top.setAsFloat(fStratumInsertTop);
        } else {
            s.StrataNoField->setAsInteger(fLastSoilLayer);
            top.setAsFloat(fLastElevation);
            // Compared with the maximum less 2, so that the step below cannot overflow.
            if (fLastSoilLayer > std::numeric_limits<std::int32_t>::max() - 2)
                throw std::range_error("The strata numbers run past the largest number");
            // Steps of two leave an odd number free between neighbours, which lets one stratum go
            // between 4 and 6 as 5 without renumbering.
            fLastSoilLayer += 2;
        }
    };

    // ---- checks before storing
    tblPoly.beforePost = [this](gv::Dataset&) {
        // Only surface and basement areas carry an overcut, also when a
        // project read brings one in with another type.
        const std::int32_t type = tblPoly.TypeField->asInteger();
        if (type == at_Other || type == at_ElevationAdj)
            tblPoly.OffsetField->setAsFloat(0.0);
    };
    tblTrench.beforePost = [this](gv::Dataset&) {
        gv::Field& rise = tblTrench.fieldByName("Slope_Wall_Rise");
        // Only a rise without a run is corrected; a rise of 0 with a run of 0 passes. The post
        // continues with the changed value after the message.
        if (rise.asFloat() != 0.0 && tblTrench.fieldByName("Slope_Wall_Run").asFloat() == 0.0) {
            rise.setAsFloat(0.0);
            gv::showMessage(fUI, gv::MsgIcon::Warning, "",
                            "Slope Wall Run can only be 0 if Slope Wall Rise is 0. Setting Slope Wall Rise to 0",
                            gv::MsgButton::Ok);
        }
    };
    tblMaterial.beforePost = [this](gv::Dataset&) {
        TQMVwwMemTableMaterial& m = tblMaterial;
        if (m.TopsoilField->asBoolean()) {
            // Topsoil takes its swell from the header and is not usable as fill, so values the
            // user entered for these two are overwritten at each post.
            m.SwellFactorField->setAsFloat(fHeaderInfo.BoringTopsoilSwell);
            WritableField usable(*m.UsableField);
            m.UsableField->setAsBoolean(false);
        }
        const std::int32_t width = m.LineWidthField->asInteger();
        // A width outside 1 to 8 becomes 1, not the nearest limit: 12 is stored as 1.
        if (width < 1 || width > 8)
            m.LineWidthField->setAsInteger(1);
    };

    // ---- deleting an object deletes what belongs to it
    tblContour.beforeDelete = [this](gv::Dataset&) { DeleteDetails(tblContourXY); };
    tblLength.beforeDelete = [this](gv::Dataset&) { DeleteDetails(tblLengthXY); };
    tblTrench.beforeDelete = [this](gv::Dataset&) { DeleteDetails(tblTrenchXY); };
    tblDes_Line.beforeDelete = [this](gv::Dataset&) { DeleteDetails(tblDes_LineXY); };
    tblBorings.beforeDelete = [this](gv::Dataset&) { DeleteDetails(tblBoringLogs); };
    tblRegion.beforeDelete = [this](gv::Dataset&) {
        DeleteDetails(tblRegionXY);
        // The index is read while the record is still there; a region type without a set has
        // nothing more to remove.
        if (TQMVBoundsArray* set = RegionSet(tblRegion.TypeField->asInteger()))
            set->DeleteRegion(tblRegion.IndexField->asInteger());
    };
    tblPoly.beforeDelete = [this](gv::Dataset&) {
        // The overcut outline goes too: left behind it would belong to the
        // next area that takes the number.
        DeleteDetails(tblPolyXY);
        DeleteDetails(tblPolyLayer);
        DeleteDetails(tblPolyOffsetXY);
        // Existing and proposed areas are kept in separate sets, so the area's own flag picks the
        // one to take it from.
        AreaSet(tblPoly.ProposedField->asBoolean()).DeleteArea(tblPoly.IndexField->asInteger());
    };
    // Refuses to delete a material that strata still refer to. It walks the borings and, inside
    // each, the strata, and counts the matches for the message.
    tblMaterial.beforeDelete = [this](gv::Dataset&) {
        const std::int32_t id = tblMaterial.IndexField->asInteger();
        std::int32_t uses = 0;
        if (tblBorings.active() && tblBoringLogs.active()) {
            QuietBorings walk(*this);
            gv::ControlsDisabled quietBorings(tblBorings);
            gv::ControlsDisabled quietStrata(tblBoringLogs);
            // Taken before the filters are lifted, since lifting one moves the cursor to the first
            // record.
            const gv::Bookmark current = tblBorings.bookmark();
            {
                dmdirt::Unfiltered all(tblBorings);
                dmdirt::Unfiltered allStrata(tblBoringLogs);
                // Moving the outer cursor changes which strata the inner loop sees, as the strata
                // follow the current boring. Strata without a material are skipped, so a null is
                // not read as a number.
                for (tblBorings.first(); !tblBorings.eof(); tblBorings.next())
                    for (tblBoringLogs.first(); !tblBoringLogs.eof(); tblBoringLogs.next())
                        if (!tblBoringLogs.MaterialIDField->isNull() &&
                            tblBoringLogs.MaterialIDField->asInteger() == id)
                            ++uses;
            }
            // Done after the inner block, when the filters are back in place.
            if (current.valid())
                tblBorings.gotoBookmark(current);
        }
        if (uses > 0) {
            gv::showMessage(fUI, gv::MsgIcon::Error, "Delete Soil Type",
                            "This soil type can not be deleted because it is used in " + std::to_string(uses) +
                                " boring log strata. " + "Change or delete the usages before deleting the soil type.",
                            gv::MsgButton::Ok);
            // Stops the delete; the user has already had the message above, so no second one
            // follows.
            gv::abortSilently();
        }
    };

    // ---- scrolling
    tblLength.afterScroll = [this](gv::Dataset&) {
        // Fetches the length's points so that their count is known.
        if (tblLength.Scanning() || !tblLengthXY.active())
            return;
        gv::ControlsDisabled quiet(tblLengthXY);
        tblLengthXY.last();
        tblLengthXY.first();
    };
}

// Decides, before a stratum is inserted, whether it goes above the current one or at the end, and
// leaves the answer in the fStratumInsert fields or in fLastSoilLayer and fLastElevation for
// onNewRecord.
void TdmDirt_Base::BeforeStratumInsert()
{
    // Cleared before the early returns, so that these lead to an ordinary append.
    fStratumInsertInMiddle = false;
    if (fUpdatingElevations || NumberingSuspended())
        return;
    TQMVwwMemTableBoring& s = tblBoringLogs;
    if (!s.active() || s.isEmpty())
        return;
    gv::Field& top = s.fieldByName("TopElevation");
    gv::Field& bottom = s.fieldByName("BottomElevation");
    // Noted before the cursor moves; afterwards it would tell nothing about where the user stood.
    const bool atEof = s.eof();
    gv::ControlsDisabled quiet(s);
    const gv::Bookmark here = s.bookmark();
    const std::int32_t current = s.StrataNoField->asInteger();
    const double currentTop = top.asFloat();
    s.last();
    const std::int32_t lastNo = s.StrataNoField->asInteger();
    const double lastBottom = bottom.asFloat();
    const bool onLast = s.bookmark() == here;
    // Stays at the minimum when there is no stratum before the current one, so the first stratum
    // has room above it.
    std::int32_t previous = std::numeric_limits<std::int32_t>::min();
    s.gotoBookmark(here);
    s.prior();
    if (s.bookmark() != here)
        previous = s.StrataNoField->asInteger();
    s.gotoBookmark(here);

    // Inserted above the current stratum when there is room for a number
    // between it and the one before; otherwise it goes to the end.
    if (!atEof && !onLast && current > std::numeric_limits<std::int32_t>::min() && current - 1 > previous) {
        // With strata 2, 4 and 6 and the cursor on 4, 3 is above 2, so the new one gets 3 and
        // starts at the top of 4. If 3 is already taken, 3 is not above 3 and the stratum goes to
        // the end. On the last stratum it goes to the end as well.
        fStratumInsertInMiddle = true;
        fStratumInsertNo = current - 1;
        fStratumInsertTop = currentTop;
        return;
    }
    // A new stratum never takes the number of one already there.
    if (fLastSoilLayer <= lastNo) {
        // With a last number of 6 and a counter at 6 or less, the next is 8. A counter already
        // past the last number is kept, along with its elevation.
        fLastSoilLayer = lastNo + 2;
        fLastElevation = lastBottom;
    }
}

// ---------------------------------------------------------------------------
// Soil types and strata

std::int32_t TdmDirt_Base::AddMaterial(const std::string& Description)
{
    TQMVwwMemTableMaterial& m = tblMaterial;
    // Held open across the append and the post, because both handlers of this table write these
    // fields.
    WritableField topsoil(*m.TopsoilField), usable(*m.UsableField);
    m.append();
    gv::ScopeGuard drop([&m] { m.cancel(); });
    m.fieldByName("Description").setAsString(Description);
    // The append has given the number through onNewRecord. It is read before the post, while the
    // new record is surely the current one.
    const std::int32_t id = m.IndexField->asInteger();
    m.post();
    drop.dismiss();
    return id;
}

void TdmDirt_Base::setSoilType(std::int32_t SoilType_ID)
{
    TQMVwwMemTableBoring& s = tblBoringLogs;
    // An edit or insert already under way is continued, and the post below then stores its other
    // changes too.
    if (!Editing(s))
        s.edit();
    s.MaterialIDField->setAsInteger(SoilType_ID);
    s.post();
}

// Rebuilds the current boring's strata from its surface down: copies them out, deletes them, and
// appends them again with fresh numbers, tops and bottoms or depths.
void TdmDirt_Base::RefreshBorings()
{
    if (fUpdatingElevations)
        return;
    TQMVwwMemTableBoring& s = tblBoringLogs;
    if (!tblBorings.active() || tblBorings.isEmpty() || !s.active())
        return;
    // Settles a pending edit first, so that the copies hold what was last entered.
    s.checkBrowseMode();

    std::vector<std::vector<std::string>> strata;
    {
        gv::ControlsDisabled quiet(s);
        for (s.first(); !s.eof(); s.next()) {
            strata.emplace_back();
            s.CopyToList(strata.back());
        }
    }

    // Keeps a nested call of this method out and makes BeforeStratumInsert return early, so the
    // records are appended in the order they were copied.
    gv::ScopedValue rebuilding(fUpdatingElevations, true);
    gv::ControlsDisabled quiet(s);
    const double surface = tblBorings.ElevationField->asFloat();
    const bool enterDepths = fHeaderInfo.BoringEnterDepths;
    gv::Field& top = s.fieldByName("TopElevation");
    gv::Field& bottom = s.fieldByName("BottomElevation");
    gv::Field& depth = *s.DepthField;
    gv::Field& number = *s.StrataNoField;
    {
        // Puts the read-only state back even when a step throws. Of bottom and depth, only the one
        // the user enters in this mode stays writable.
        gv::ScopeGuard readOnlyAgain([&] {
            number.setReadOnly(true);
            top.setReadOnly(true);
            bottom.setReadOnly(enterDepths);
            depth.setReadOnly(!enterDepths);
        });
        for (gv::Field* f : {&number, &top, &bottom, &depth})
            f->setReadOnly(false);
        s.first();
        while (!s.isEmpty())
            s.deleteRecord();
        double running = surface;
        std::int32_t i = 0;
        for (const std::vector<std::string>& record : strata) {
            s.append();
            s.CopyFromList(record);
            // Numbers run 2, 4, 6 again, so strata 2, 3 and 4 become 2, 4 and 6 and there is room
            // between them once more.
            number.setAsInteger(2 * ++i);
            top.setAsFloat(running);
            // Depths are measured from the surface, not from the stratum's top. With a surface of
            // 100 and depths of 3 and 7, the strata run from 100 to 97 and from 97 to 93.
            if (enterDepths)
                bottom.setAsFloat(surface - depth.asFloat());
            else
                depth.setAsFloat(surface - bottom.asFloat());
            // Each bottom is the next top, which leaves no gap or overlap between strata.
            running = bottom.asFloat();
            s.post();
        }
    }
    if (s.isEmpty()) {
        fLastSoilLayer = 0;
        fLastElevation = surface;
    } else {
        s.last();
        // The field holds the next number, hence the 2. The appends above moved it through
        // onNewRecord as well, so it is set afresh from the last record.
        fLastSoilLayer = number.asInteger() + 2;
        fLastElevation = bottom.asFloat();
    }
}
