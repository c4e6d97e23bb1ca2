// Units, display formats and project options: the header settings that the
// main window applies to the project and to the tables.

#include "document/dm_Dirt_Base.h"

#include "document/dm_Dirt_Internal.h"
#include "geometry/QMVPolyOffset.h"
#include "geometry/QMVViewArray.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/ScopeGuard.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

using dmdirt::WritableField;

// Takes 1, 2 or 3 and refuses other values before the header changes. The tablet factor goes back
// to 1 with each call, even when the units stay the same.
void TdmDirt_Base::setUnits(std::int32_t newUnits)
{
    if (newUnits < 1 || newUnits > 3)
        throw std::invalid_argument("Units " + std::to_string(newUnits) +
                                    " are not 1 (architectural), 2 (metric) or 3 (engineering).");
    fHeaderInfo.Units = newUnits;
    fHeaderInfo.TabletFactor = 1.0;
}

// Runs convert over the named fields in each record of a table, including those of other masters
// and those a filter hides, and then returns to the record it started on. An inactive table is
// left alone.
void TdmDirt_Base::ScaleAll(gv::Dataset& table, const std::vector<const char*>& fields,
                            const std::function<double(double)>& convert)
{
    if (!table.active())
        return;
    std::vector<gv::Field*> targets;
    for (const char* name : fields)
        targets.push_back(&table.fieldByName(name));
    // A pending edit is settled first, so that its values are converted along with the rest.
    table.checkBrowseMode();
    // Some of these (a stratum's top, say) follow from other values and are
    // read-only to the user; the conversion keeps them in step all the same.
    std::vector<std::unique_ptr<WritableField>> writable;
    // The objects live until the method returns, which keeps the fields writable through the whole
    // loop and closes them again even after an exception.
    for (gv::Field* f : targets)
        writable.push_back(std::make_unique<WritableField>(*f));
    gv::ControlsDisabled quiet(table);
    // Taken first: lifting the filter moves to the first record.
    const gv::Bookmark here = table.bookmark();
    {
        // Without this a detail table would show just the current master's records, and the others
        // would keep the old unit.
        dmdirt::Detached all(table);
        dmdirt::Unfiltered every(table);
        // By bookmark: a handler may move the cursor after each post.
        for (const gv::Bookmark b : dmdirt::Bookmarks(table)) {
            // A bookmark that can no longer be reached is passed over.
            if (!table.gotoBookmark(b))
                continue;
            table.edit();
            // Empty fields stay empty; converting them would turn "not entered" into 0.
            for (gv::Field* f : targets)
                if (!f->isNull())
                    f->setAsFloat(convert(f->asFloat()));
            table.post();
        }
    }
    // Comes after the block, so that the link and the filter are in force again when the cursor
    // returns.
    if (here.valid())
        table.gotoBookmark(here);
}

// Changes the project's elevation unit between millimetres and metres: header texts, applied
// balances, then the tables. Texts are parsed before the first change, so a bad one throws with
// the project untouched. The same setting again does nothing, since a second scaling would be off
// by 1000.
void TdmDirt_Base::ConvertMetric(std::int32_t iMetric)
{
    THeaderInfo& h = fHeaderInfo;
    if (iMetric == h.Metric_Units)
        return;
    // Millimetres to metres, or metres to millimetres (dividing keeps a
    // value that goes there and back exactly what it was).
    const bool toMetres = iMetric != 0;
    // 1500 mm becomes 1.5 m, and 1.5 m becomes 1500 mm.
    const std::function<double(double)> scaled = [toMetres](double v) { return toMetres ? v / 1000.0 : v * 1000.0; };

    // The header's texts in the elevation unit: the rise, and the range and
    // step the checks and the take-off go by. The run is in metres either way.
    struct Text {
        // A reference to the header's own string, so assigning to it below updates the header
        // directly.
        std::string& text;
        const char* name;
        double value = 0.0;
    };
    std::array<Text, 4> texts{{{h.Match_Rise, "boundary match rise"},
                               {h.MinElevation, "minimum elevation"},
                               {h.MaxElevation, "maximum elevation"},
                               {h.ContourIncrement, "elevation step"}}};
    // Everything that can fail is read before anything changes.
    for (Text& t : texts)
        if (!t.text.empty() && !gv::parseFloat(t.text, t.value))
            throw std::invalid_argument(std::string("The ") + t.name + " \"" + t.text + "\" is not a number.");
    // The balances applied, so that an undo takes back the same height.
    std::vector<double> balances(fBalanceList.size());
    // The balances are kept as text too, so each is parsed here and written back only after all of
    // them have passed.
    for (std::size_t i = 0; i < balances.size(); ++i)
        if (!gv::parseFloat(fBalanceList[i], balances[i]))
            throw std::invalid_argument("The balance adjustment \"" + fBalanceList[i] + "\" is not a number.");

    h.Metric_Units = iMetric;
    // A text left empty is not filled in: the parsed value would be 0, which is not what an empty
    // setting says.
    for (Text& t : texts)
        if (!t.text.empty())
            t.text = gv::formatFloatGeneral(scaled(t.value));
    for (std::size_t i = 0; i < balances.size(); ++i)
        fBalanceList[i] = gv::formatFloatGeneral(scaled(balances[i]));
    // The array need not exist yet; when it does, it must work in the same unit as the header.
    if (fCalcArray)
        fCalcArray->setMetric_Units(iMetric);

    // The selection stays what it was: posting selects the posted object.
    std::vector<std::pair<TQMVMemTableDirt*, std::int32_t>> selections;
    // Recorded before the first table is scaled, as the posts in ScaleAll change the selections.
    for (TQMVMemTableDirt* t : KindTables())
        selections.emplace_back(t, t->Selected());
    // Runs on leaving the method, so the selections also come back when a conversion throws.
    gv::ScopeGuard reselect([&selections] {
        for (const auto& [t, selected] : selections)
            t->setSelected(selected);
    });

    // From here on each listed field must be scaled exactly once. A new field that holds a height
    // or depth in the elevation unit has to join one of these lists, or it will be off by a factor
    // of 1000 after a switch.
    ScaleAll(tblContour, {"Elevation"}, scaled);
    ScaleAll(tblPoint, {"Elevation"}, scaled);
    ScaleAll(tblPolyXY, {"Elevation"}, scaled);
    // The overcut outline carries its corners' elevations into the surface.
    ScaleAll(tblPolyOffsetXY, {"Elevation"}, scaled);
    ScaleAll(tblPolyLayer, {"Depth"}, scaled);
    ScaleAll(tblRegion, {"Depth"}, scaled);
    ScaleAll(tblTrench,
             {"Slope_Wall_Rise", "Width", "Max_Vert_Wall", "Pipe_Diameter", "Bottom_Bed", "Side_Bed", "Top_Bed",
              "Lining_Depth"},
             scaled);
    ScaleAll(tblTrenchXY, {"Inverse_Elevation"}, scaled);
    // Design lines shape the surfaces, and the strata are cut out of the
    // ground in its own unit: left alone they would stand 1000 times off.
    ScaleAll(tblDes_LineXY, {"Elevation"}, scaled);
    {
        // The strata are kept in step here, not rebuilt from the surface.
        gv::ScopedValue rebuilding(fUpdatingElevations, true);
        // The surface, the strata and their working copies are scaled by the same factor, so
        // depths still equal surface less bottom afterwards.
        ScaleAll(tblBorings, {"Elevation"}, scaled);
        ScaleAll(tblBoringLogs, {"TopElevation", "BottomElevation", "Depth"}, scaled);
        ScaleAll(tblBoringLogs_Work, {"TopElevation", "BottomElevation", "Depth"}, scaled);
        ScaleAll(tblStrata, {"TopElevation", "BottomElevation"}, scaled);
    }
    SetLastStratum();
    setChanged(true, true);
}

// Sets the column captions for the current units. UseExponents matters only outside metric, where
// it chooses between forms such as "ft²" and "SF"; metric captions have exponents either way.
void TdmDirt_Base::updateLabels(bool UseExponents)
{
    std::string depth, area, volume;
    if (fHeaderInfo.Units == 2) {
        // Depths follow the metre or millimetre setting, while areas and volumes are captioned in
        // metres in both cases.
        depth = fHeaderInfo.Metric_Units != 0 ? "Depth~(m)" : "Depth~(mm)";
        area = "Area~(m\u00B2)";
        volume = "Volume~(m\u00B3)";
    } else {
        depth = "Depth~(ft)";
        area = UseExponents ? "Area~(ft\u00B2)" : "Area~(SF)";
        volume = UseExponents ? "Volume~(y\u00B3)" : "Volume~(CY)";
    }
    tblPolyLayer.DepthField->setDisplayLabel(depth);
    tblPoly.PerimeterField->setDisplayLabel(depth);
    tblPoly.OffsetPerimeterField->setDisplayLabel(depth);
    tblPoly.AreaField->setDisplayLabel(area);
    tblPoly.OffsetAreaField->setDisplayLabel(area);
    tblPolyLayer.VolumeField->setDisplayLabel(volume);
    // The region captions are copied from the layer and area captions, so these lines must stay
    // after the ones that set them.
    tblRegion.DepthField->setDisplayLabel(tblPolyLayer.DepthField->displayLabel());
    tblRegion.fieldByName("Area").setDisplayLabel(tblPoly.AreaField->displayLabel());
}

// Sets a format on the real-number fields that carry the given tag. The callers use tags 0, 1 and
// 2, so a table may be in several lists, as tblPoly is, without one format overwriting another.
void TdmDirt_Base::ApplyDisplayFormat(int tag, const std::string& format, const std::vector<gv::Dataset*>& tables)
{
    for (gv::Dataset* t : tables)
        for (int i = 0; i < t->fieldCount(); ++i) {
            gv::Field& f = t->field(i);
            // The type is checked as well as the tag, which keeps a number format off text,
            // integer and Boolean fields.
            if (f.dataType() == gv::FieldType::Float && f.tag() == tag)
                f.setDisplayFormat(format);
        }
}

void TdmDirt_Base::setDisplayFormat_L(const std::string& Value)
{
    // An unchanged format returns at once and spares the walk over the tables.
    if (Value == fDisplayFormat_L)
        return;
    ApplyDisplayFormat(0, Value,
                       {&tblContour, &tblPoint, &tblPoly, &tblPolyXY, &tblPolyOffsetXY, &tblPolyLayer, &tblRegion,
                        &tblViewGrid, &tblGrid, &tblSquare, &tblTrench, &tblTrenchXY, &tblDes_Line, &tblDes_LineXY,
                        &tblBorings, &tblBoringLogs, &tblLength, &tblLengthXY});
    // Stored last: if applying it throws, the old value remains and a repeated call is not taken
    // for unchanged.
    fDisplayFormat_L = Value;
}

void TdmDirt_Base::setDisplayFormat_A(const std::string& Value)
{
    if (Value == fDisplayFormat_A)
        return;
    ApplyDisplayFormat(1, Value, {&tblPoly, &tblRegion});
    fDisplayFormat_A = Value;
}

void TdmDirt_Base::setDisplayFormat_V(const std::string& Value)
{
    if (Value == fDisplayFormat_V)
        return;
    ApplyDisplayFormat(2, Value, {&tblPolyLayer, &tblSquare, &tblTrench, &tblMaterial});
    fDisplayFormat_V = Value;
}

// Orders the grid and its squares by row first for 0 or by column first for 1. Other values are
// ignored.
void TdmDirt_Base::SetGridIndex(std::int32_t Index)
{
    const char* gridName = Index == 0 ? "tblGridPrimary" : "tblGridIdxCol";
    // Only tblGrid's index is looked at, so tblSquare's must be changed together with it, as is
    // done below.
    if ((Index != 0 && Index != 1) || tblGrid.IndexName() == gridName)
        return;
    const char* fields = Index == 0 ? "Row;Col" : "Col;Row";
    tblGrid.setIndexFieldNames(fields);
    tblGrid.setIndexName(gridName);
    tblSquare.setIndexFieldNames(fields);
    tblSquare.setIndexName(Index == 0 ? "tblSquarePrimary" : "tblSquareIdxCol");
}

void TdmDirt_Base::setGridShowOB(bool Value)
{
    if (fHeaderInfo.GridShowOB != Value)
        fHeaderInfo.GridShowOB = Value;
    // The grid's record filter hides the nodes outside the boundary.
    tblGrid.setFiltered(!Value);
}

// Stores the defaults for new materials and gives the topsoil swell to the topsoil materials
// already there. Other materials keep their own swell, and DefaultUse affects only those added
// later.
void TdmDirt_Base::setBoringDefaults(const std::string& DefaultSwell, const std::string& TopsoilSwell, bool DefaultUse)
{
    auto swell = [](const std::string& text) {
        double v = 0.0;
        // Text that is not a number gives 1.31 instead of an error: "1.25" gives 1.25, "abc" gives
        // 1.31.
        return gv::parseFloat(text, v) ? v : 1.31;
    };
    fHeaderInfo.BoringDefaultSwell = swell(DefaultSwell);
    fHeaderInfo.BoringTopsoilSwell = swell(TopsoilSwell);
    fHeaderInfo.DefaultUseAsFill = DefaultUse;

    TQMVwwMemTableMaterial& m = tblMaterial;
    if (!m.active())
        return;
    // Settles a pending edit before the walk moves the cursor.
    m.checkBrowseMode();
    {
        gv::ControlsDisabled quiet(m);
        // Walks by bookmark, so a post that moves the cursor cannot make it skip or repeat a
        // material.
        for (const gv::Bookmark b : dmdirt::Bookmarks(m)) {
            if (!m.gotoBookmark(b) || !m.TopsoilField->asBoolean())
                continue;
            m.edit();
            // The header must already hold the new swell here, because the beforePost handler
            // writes the topsoil swell from the header once more.
            m.SwellFactorField->setAsFloat(fHeaderInfo.BoringTopsoilSwell);
            m.post();
        }
    }
    m.first();
}

void TdmDirt_Base::setBoringProperties(bool EnterDepths, std::int32_t SurfaceElevationType, bool Strip)
{
    fHeaderInfo.BoringEnterDepths = EnterDepths;
    fHeaderInfo.BoringSurfaceElevationType = SurfaceElevationType;
    fHeaderInfo.TopsoilStrip = Strip;
    // The two flags are opposites, so one of bottom and depth is entered and the other follows
    // from it. RefreshBorings restores the same pair after a rebuild.
    tblBoringLogs.fieldByName("BottomElevation").setReadOnly(EnterDepths);
    tblBoringLogs.DepthField->setReadOnly(!EnterDepths);
}

// Turns the link between areas and layers round. In report mode the layers lead, ordered by
// material, and the area table follows to the layer's area; otherwise the layers follow the area.
void TdmDirt_Base::setMaterialReport(bool ModeOn)
{
    if (ModeOn) {
        // The old link is cut with a null master before the opposite one is made; in the other
        // order each table would be the other's master for a moment. The else branch keeps the
        // same order.
        SetupDetailTable(tblPolyLayer, nullptr, "tblPolyLayerMaterial", "Material;Poly_No", "", "", false);
        tblPolyLayer.first();
        SetupDetailTable(tblPoly, &dsPolyLayer, "tblPolyPrimary", "Poly_No", "Poly_No", "Poly_No", false);
    } else {
        SetupDetailTable(tblPoly, nullptr, "tblPolyPrimary", "Poly_No", "", "", false);
        SetupDetailTable(tblPolyLayer, &dsPoly, "tblPolyLayerPrimary", "Poly_No;Poly_Layer_No", "Poly_No", "Poly_No",
                         false);
        tblPolyLayer.first();
    }
}

// ---------------------------------------------------------------------------
// The overcut outline of an area

namespace {

// A real field's new value: false when it already holds it.
bool Differs(const gv::Field& f, double v)
{
    // An exact comparison, with no tolerance: a change in the last digit counts, and an empty
    // field counts as different even from 0.
    return f.isNull() || f.asFloat() != v;
}

// Copies the points in the table's current order and leaves the cursor at the end.
std::vector<TAreaVertex> Vertices(TQMVwwMemTableXY& xy)
{
    std::vector<TAreaVertex> out;
    gv::ControlsDisabled quiet(xy);
    for (xy.first(); !xy.eof(); xy.next())
        out.push_back({xy.FldX->asFloat(), xy.FldY->asFloat(), xy.ElevationField->asFloat()});
    return out;
}

// Equal to the last bit, so that a corner that is not a number still equals itself.
bool SameBits(const std::vector<TAreaVertex>& a, const std::vector<TAreaVertex>& b)
{
    // Sizes are compared first, so memcmp stays within both arrays, and empty ones are settled
    // without it, as their data pointer may be null.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(TAreaVertex)) == 0);
}

} // namespace

// Gathers the current area with its corners, overcut outline and layers into one record. It relies
// on the detail tables being linked to tblPoly, and it moves their cursors.
TAreaRecord TdmDirt_Base::ReadCurrentArea()
{
    TQMVMemTableArea& a = tblPoly;
    TAreaRecord rec;
    rec.Poly_No = a.IndexField->asInteger();
    rec.Name = a.NameField->asString();
    rec.Type = a.TypeField->asInteger();
    rec.Proposed = a.ProposedField->asBoolean();
    rec.Negative = a.NegativeField->asBoolean();
    rec.Offset = a.OffsetField->asFloat();
    rec.Depth = a.DepthField->asFloat();
    rec.Area = a.AreaField->asFloat();
    rec.Perimeter = a.PerimeterField->asFloat();
    rec.OffsetArea = a.OffsetAreaField->asFloat();
    rec.OffsetPerimeter = a.OffsetPerimeterField->asFloat();
    rec.Corners = Vertices(tblPolyXY);
    rec.OffsetCorners = Vertices(tblPolyOffsetXY);
    TQMVwwMemTableAreaLayer& l = tblPolyLayer;
    gv::ControlsDisabled quiet(l);
    for (l.first(); !l.eof(); l.next())
        rec.Layers.push_back({l.DepthField->asFloat(), l.IncludeOffsetField->asBoolean(), l.BackFillField->asBoolean(),
                              l.VolumeField->asFloat(), l.MaterialField->asString()});
    return rec;
}

// Writes rec back to the current area, but only the parts that differ from the tables or from
// before, the state read ahead of the calculation. An unchanged area therefore causes no posts.
void TdmDirt_Base::StoreCurrentArea(const TAreaRecord& rec, const TAreaRecord& before)
{
    TQMVMemTableArea& a = tblPoly;
    // What is written back here is no new area change.
    ++fInhibitPolyChange;
    // Lowered on each way out, including an exception from a post.
    gv::ScopeGuard lower([this] { --fInhibitPolyChange; });

    // The corners as the load cleaned them, so that the overcut outline and
    // the backfill walk pair corner with corner.
    if (!SameBits(rec.Corners, before.Corners))
        ReplacePoints(tblPolyXY, rec.Corners, &a);

    if (Differs(*a.AreaField, rec.Area) || Differs(*a.PerimeterField, rec.Perimeter) ||
        Differs(*a.OffsetAreaField, rec.OffsetArea) || Differs(*a.OffsetPerimeterField, rec.OffsetPerimeter) ||
        Differs(*a.DepthField, rec.Depth)) {
        // One edit and one post cover the five values, so they are stored together.
        a.edit();
        a.AreaField->setAsFloat(rec.Area);
        a.PerimeterField->setAsFloat(rec.Perimeter);
        a.OffsetAreaField->setAsFloat(rec.OffsetArea);
        a.OffsetPerimeterField->setAsFloat(rec.OffsetPerimeter);
        a.DepthField->setAsFloat(rec.Depth);
        a.post();
    }

    // The layers the user entered, in order: their volumes.
    TQMVwwMemTableAreaLayer& l = tblPolyLayer;
    // These point into rec.Layers, which must not change while they are in use.
    std::vector<const TAreaLayer*> entered, backfill;
    for (const TAreaLayer& layer : rec.Layers)
        (layer.Backfill ? backfill : entered).push_back(&layer);
    {
        gv::ControlsDisabled quiet(l);
        std::size_t i = 0;
        for (l.first(); !l.eof(); l.next()) {
            // Backfill layers are skipped without counting, so the second entered layer in the
            // table meets the second in rec even when a backfill layer lies between them.
            if (l.BackFillField->asBoolean() || i >= entered.size())
                continue;
            // The index moves on before the volumes are compared; otherwise one unchanged volume
            // would shift the pairing for the layers after it.
            const double volume = entered[i++]->Volume;
            if (!Differs(*l.VolumeField, volume))
                continue;
            l.edit();
            l.VolumeField->setAsFloat(volume);
            l.post();
        }
    }
    // The backfill layer, replaced when it changed.
    std::vector<TAreaLayer> oldBackfill, newBackfill;
    for (const TAreaLayer& layer : before.Layers)
        if (layer.Backfill)
            oldBackfill.push_back(layer);
    for (const TAreaLayer* layer : backfill)
        newBackfill.push_back(*layer);
    // Both lists keep their order, so a change in order counts as a change too.
    if (oldBackfill != newBackfill) {
        {
            gv::ControlsDisabled quiet(l);
            l.first();
            while (!l.eof()) {
                // A delete already brings the next record under the cursor, so next is called only
                // for a layer that stays.
                if (l.BackFillField->asBoolean())
                    l.deleteRecord();
                else
                    l.next();
            }
        }
        for (const TAreaLayer& layer : newBackfill) {
            l.append();
            // These values come after the append on purpose: tblPolyLayer's afterInsert sets the
            // flags to false and gives the number, and the flags are then overwritten here.
            l.DepthField->setAsFloat(layer.Depth);
            l.IncludeOffsetField->setAsBoolean(layer.IncludeOffset);
            l.BackFillField->setAsBoolean(true);
            l.VolumeField->setAsFloat(layer.Volume);
            l.MaterialField->setAsString(layer.Material);
            l.post();
        }
    }

    // Numbered 1, 2, 3 ... like the corners they follow, whoever adds the area.
    if (rec.OffsetCorners != before.OffsetCorners)
        ReplacePoints(tblPolyOffsetXY, rec.OffsetCorners, nullptr);
}

// Replaces the points of the current object and numbers them from 1. With a master given,
// automatic numbering is suspended and the master's counter is brought up to date at the end;
// without one, any number the insert handler gives is overwritten.
void TdmDirt_Base::ReplacePoints(TQMVwwMemTableXY& xy, const std::vector<TAreaVertex>& points,
                                 TQMVMemTableDirt* master)
{
    DeleteDetails(xy);
    // Optional, because the suspension should last to the end of the method, yet exist only when
    // there is a master.
    std::optional<NumberingSuspension> numbering;
    if (master)
        numbering.emplace(*this);
    {
        gv::ControlsDisabled quiet(xy);
        dmdirt::WritableField number(*xy.PointNoField);
        // Some point tables have no elevation field, or one that is not stored data; nothing is
        // written to those.
        const bool elevations = xy.ElevationField && xy.ElevationField->kind() == gv::FieldKind::Data;
        std::int32_t n = 0;
        for (const TAreaVertex& v : points) {
            xy.append();
            xy.PointNoField->setAsInteger(++n);
            xy.FldX->setAsFloat(v.X);
            xy.FldY->setAsFloat(v.Y);
            if (elevations)
                xy.ElevationField->setAsFloat(v.Elevation);
            xy.post();
        }
    }
    if (!master)
        return;
    gv::Field& counter = master->fieldByName("LastPoint");
    const auto last = static_cast<std::int32_t>(points.size());
    // The counter is raised but not lowered. With 12 points a LastPoint of 9 becomes 12; with 6
    // points it stays 9, and the next point gets 10.
    if (counter.asInteger() < last) {
        master->edit();
        counter.setAsInteger(last);
        master->post();
    }
}

// Messages appear only while no caller has raised fQuietAreaErrors.
void TdmDirt_Base::CalculateOffset() { LoadCurrentAreaOffset(fQuietAreaErrors == 0); }

void TdmDirt_Base::WarnAreaClosed(gv::IUserInterface& ui, const std::string& area)
{
    gv::showMessage(ui, gv::MsgIcon::Warning, "Area not closed",
                    "Area " + area + " has been closed by the program. Please check this area.");
}

// Tells the user how far from its first corner the area ended. The result says whether a message
// was shown, so that LoadCurrentAreaOffset does not add a second one. A negative gap means there
// is nothing to report.
bool TdmDirt_Base::WarnAreaClosedOnFirstCorner(const std::string& area)
{
    if (!fPolyOffset || fAreaClosingGap < 0)
        return false;
    const double gap = fAreaClosingGap;
    const char* unit = fPolyOffset->Units() == 2 ? " m" : " ft";
    char distance[64];
    // Below 0.005 two decimals would print 0.00, which reads as no gap at all. So 0.004 gives
    // "less than 0.01 ft", while 0.126 gives "0.13 ft".
    if (gap < 0.005)
        std::snprintf(distance, sizeof distance, "less than 0.01%s", unit);
    else
        std::snprintf(distance, sizeof distance, "%.2f%s", gap, unit);
    gv::showMessage(fUI, gv::MsgIcon::Warning, "Area not closed",
                    "Area " + area + " ended " + distance +
                        " from its first corner. The program took that last corner out and closed the area on "
                        "its first corner. Please check this area.");
    return true;
}

// Number 7 with the name "Pond" gives "7 - Pond"; without a name it is just "7".
std::string TdmDirt_Base::AreaLabel(std::int32_t polyNo, const std::string& name)
{
    std::string area = std::to_string(polyNo);
    if (!name.empty())
        area += " - " + name;
    return area;
}

// Recalculates the current area: reads it, lets fPolyOffset clean and measure the copy, then
// stores what changed. A caught failure returns before the storing, so the tables keep their
// values.
void TdmDirt_Base::LoadCurrentAreaOffset(bool tellUser)
{
    TQMVMemTableArea& a = tblPoly;
    // Reset before the early returns, so that an earlier area's gap is not reported for this one.
    fAreaClosingGap = -1;
    if (!fPolyOffset || !a.active() || a.isEmpty() || dmdirt::Editing(a))
        return;
    // Remembered because the call may come from within a calculation, which must still count as
    // running afterwards.
    const bool wasCalculating = fCalculating;
    SetCalculating(true);
    ++fInhibitPolyChange;
    gv::ScopeGuard restore([this, wasCalculating] {
        --fInhibitPolyChange;
        SetCalculating(wasCalculating);
    });

    // Kept unchanged beside the working copy, since StoreCurrentArea needs both to find the
    // differences.
    const TAreaRecord before = ReadCurrentArea();
    TAreaRecord rec = before;
    TQMVPolyOffset& p = *fPolyOffset;
    // The scale and units go in before the load, which measures by them.
    p.setAdjFactor(baProject.AdjFactor());
    p.setUnits(fHeaderInfo.Units);
    p.setMetric_Units(fHeaderInfo.Metric_Units);
    // If either project dimension is 0 the product is 0, and both limits become the largest
    // double, so the corners are not bounded.
    const bool limited = fProjectWidth * fProjectHeight != 0.0;
    const double largest = std::numeric_limits<double>::max();
    try {
        p.LoadAreaPolyReal(rec, limited ? fProjectWidth : largest, limited ? fProjectHeight : largest);
    } catch (const e_AreaPolyError& e) {
        // The ring cannot be measured: said here as the set loads say it.
        if (tellUser)
            gv::showMessage(fUI, gv::MsgIcon::Error, e_AreaPolyError::Title(), e.what(), gv::MsgButton::Ok);
        return;
    } catch (const e_AreaCalcException&) {
        // No scale yet: nothing to measure by, and Calculate says so itself.
        return;
    } catch (const std::out_of_range& e) {
        if (tellUser)
            gv::showMessage(fUI, gv::MsgIcon::Error, e_AreaPolyError::Title(), e.what(), gv::MsgButton::Ok);
        return;
    }
    // Storing the cleaned ring may load the area again, closed by then.
    const double closingGap = p.ClosedOnFirstCorner() ? p.ClosingGap() : -1;
    // Copied out together with the gap, ahead of the storing, because a nested load would replace
    // the state in fPolyOffset.
    const bool nearlyClosed = p.NearlyClosed();
    StoreCurrentArea(rec, before);
    // Set after the storing, as a nested load resets this field on entry.
    fAreaClosingGap = closingGap;
    // The order of the conditions matters: the message about the first corner comes first, and the
    // general one appears only if that one had nothing to say.
    if (tellUser && !WarnAreaClosedOnFirstCorner(AreaLabel(rec.Poly_No, rec.Name)) && nearlyClosed)
        WarnAreaClosed(fUI, AreaLabel(rec.Poly_No, rec.Name));
}
