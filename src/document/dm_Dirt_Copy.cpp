// Copying objects: an area placed again elsewhere, an area's outline as a
// contour line, design line or region, a region as a region of another
// type or as an area. New records and points are numbered by the tables'
// insert rules; a region or area copy joins its set at once.

#include "document/dm_Dirt_Base.h"

#include "document/dm_Dirt_Internal.h"
#include "platform/core/ScopeGuard.h"

#include <string>
#include <vector>

using dmdirt::AppendPosted;
using dmdirt::AppendXY;
using dmdirt::SetLineStyle;

namespace {

// A corner held outside the tables, so that it can still be written after the source object has
// stopped being the current one.
struct OutlinePoint {
    double X = 0.0;
    double Y = 0.0;
    double Elevation = 0.0;
};

// Reads the points the table shows at the moment, in its order, so the caller must first make the
// wanted object current in the master table. The walk leaves the point table at its end.
std::vector<OutlinePoint> ReadOutline(TQMVwwMemTableXY& xy)
{
    std::vector<OutlinePoint> out;
    gv::ControlsDisabled quiet(xy);
    // A point table without an elevation field yields 0 for the elevation.
    for (xy.first(); !xy.eof(); xy.next())
        out.push_back({xy.FldX->asFloat(), xy.FldY->asFloat(), xy.ElevationField ? xy.ElevationField->asFloat() : 0.0});
    return out;
}

// The outline a copy of the current area takes: the overcut outline when the
// area has an overcut (and it was worked out), else the corners.
std::vector<OutlinePoint> AreaOutline(TQMVMemTableArea& a)
{
    // With an offset of 2.0 and four stored offset points those four are returned; with the same
    // offset but an empty offset table the result is the corners.
    if (a.OffsetField->asFloat() > 0.0) {
        std::vector<OutlinePoint> outline = ReadOutline(*a.TableOffsetXY());
        if (!outline.empty())
            return outline;
    }
    return ReadOutline(*a.TableXY());
}

// What a contour or design line copied from the current area takes of it.
struct AreaAsLine {
    std::vector<OutlinePoint> outline;
    std::int32_t areaNo = 0;
    bool proposed = false;
    TColor color = 0;
    std::int32_t lineStyle = 0;
    std::int32_t lineWidth = 0;

    // Must run while the target record is open for writing, as it is inside the fill function of
    // AppendPostedByRules. Area 12 leaves the note "Copied from area 12".
    void Write(TQMVMemTableDirtXY& line) const
    {
        line.ProposedField->setAsBoolean(proposed);
        SetLineStyle(line, color, lineStyle, lineWidth);
        line.fieldByName("Note").setAsString("Copied from area " + std::to_string(areaNo));
    }
};

AreaAsLine ReadAreaAsLine(TQMVMemTableArea& a)
{
    // The values are matched to the members of AreaAsLine by position. A member added or moved
    // there needs the same change here, or values of compatible types would silently change
    // places.
    return {AreaOutline(a), a.IndexField->asInteger(), a.ProposedField->asBoolean(),
            a.ColorField->asInteger(), a.LineStyleField->asInteger(), a.LineWidthField->asInteger()};
}

// The value part of a CopyToList line.
std::string ListValue(const std::string& line)
{
    // A line is a field index, a tab and the value, so "5\tClay" gives "Clay". The cut is at the
    // first tab, which keeps later tabs in the value; a line without a tab gives an empty text.
    const std::size_t tab = line.find('\t');
    return tab == std::string::npos ? std::string() : line.substr(tab + 1);
}

// Appends and posts a record filled by fill and tells the user about every
// value the table's own rules changed while it was stored.
template <typename F>
void AppendPostedByRules(TQMVwwMemTable& t, gv::IUserInterface& ui, F&& fill)
{
    std::vector<std::string> written;
    AppendPosted(t, [&] {
        fill();
        // The snapshot is taken as the last step before the post, when fill has set its values but
        // the rules applied at posting have not yet run.
        t.CopyToList(written);
    });
    std::vector<std::string> stored;
    // Reads the current record, so it relies on the new record still being current after the post.
    t.CopyToList(stored);
    std::string changes;
    // Both lists come from the same table, so lines are compared by position. If "5\t1.5" comes
    // back as "5\t2", the message names field 5 by its label and says that 1.5 is now 2.
    for (std::size_t i = 0; i < written.size() && i < stored.size(); ++i) {
        if (written[i] == stored[i])
            continue;
        // The digits before the tab are the field index, which leads to the label shown to the
        // user.
        const std::int32_t index = std::stoi(written[i].substr(0, written[i].find('\t')));
        changes += "\n" + t.field(index).displayLabel() + ": " + ListValue(written[i]) + " is now " +
                   ListValue(stored[i]);
    }
    if (!changes.empty())
        gv::showMessage(ui, gv::MsgIcon::Information, "Copy",
                        "The copy was changed to suit the rules of its kind:" + changes, gv::MsgButton::Ok);
}

} // namespace

// ---------------------------------------------------------------------------
// Areas

void TdmDirt_Base::CopyArea(const TCopyAreaCursor& CopyAreaCursor, const TQMVRealPoint& Position)
{
    TQMVMemTableArea& a = tblPoly;
    if (!a.active() || a.isEmpty())
        return;
    // A counter rather than a flag, because CopyPolyLayers raises it again inside this call. The
    // guard lowers it on an early exit or exception too.
    ++fInhibitPolyChange;
    gv::ScopeGuard lower([this] { --fInhibitPolyChange; });

    std::int32_t oldNo = a.Selected();
    // With no selected area, or one that cannot be reached, the current record serves as the
    // source and its number is used from here on.
    if (oldNo == -1 || !a.GoToObject(oldNo))
        oldNo = a.IndexField->asInteger();
    std::vector<std::string> source;
    // Taken before the append, while the source is still the current record.
    a.CopyToList(source);
    AppendPostedByRules(a, fUI, [&] {
        a.CopyFromList(source);
        // The counters of the copy's own corners and layers start afresh.
        a.fieldByName("LastPoint").setAsInteger(0);
        a.fieldByName("LastLayer").setAsInteger(0);
    });
    // Read while the copy is still current; the steps below move through the table and find both
    // areas by number.
    const std::int32_t newNo = a.IndexField->asInteger();
    CopyPolyPoints(newNo, CopyAreaCursor, Position);
    // Runs with the copy's layer counter at 0 and raises it to suit the layers it writes.
    CopyPolyLayers(oldNo, newNo);

    // The helpers move the area table, so the copy is made current again for two calls that take
    // no area number. The offset can be worked out only now that the corners exist.
    if (a.GoToObject(newNo)) {
        CalculateOffset();
        AddCurrentAreaToSet();
    }
    // The selection returns to the source. If nothing was selected before, the area that served as
    // the source is selected now.
    a.setSelected(oldNo);
    a.GoToObject(oldNo);
}

void TdmDirt_Base::CopyAreaToContour()
{
    if (!tblPoly.active() || tblPoly.isEmpty())
        return;
    // Source values and corners are read in full before the contour table is touched.
    const AreaAsLine source = ReadAreaAsLine(tblPoly);
    const std::vector<OutlinePoint> corners = ReadOutline(tblPolyXY);
    TQMVMemTableContour& c = tblContour;
    // Holds the contour filter off until the function ends. A filtered table could hide the new
    // contour, and its points would then follow another record.
    dmdirt::Unfiltered all(c);
    AppendPostedByRules(c, fUI, [&] {
        source.Write(c);
        // A contour has one elevation, so the first corner supplies it: corners at 101.5 and 103
        // give 101.5. It comes from the true corners even when the points below are those of the
        // overcut outline; without corners it is 0.
        c.ElevationField->setAsFloat(corners.empty() ? 0.0 : corners.front().Elevation);
    });
    for (const OutlinePoint& p : source.outline)
        AppendXY(tblContourXY, p.X, p.Y);
}

void TdmDirt_Base::CopyAreaToDesignLine()
{
    if (!tblPoly.active() || tblPoly.isEmpty())
        return;
    const AreaAsLine source = ReadAreaAsLine(tblPoly);
    TQMVMemTableDesignLine& d = tblDes_Line;
    dmdirt::Unfiltered all(d);
    AppendPostedByRules(d, fUI, [&] {
        source.Write(d);
        d.NameField->setAsString("Design Line " + std::to_string(d.IndexField->asInteger()));
    });
    // Unlike a contour, a design line keeps the elevation of each outline point.
    for (const OutlinePoint& p : source.outline)
        AppendXY(tblDes_LineXY, p.X, p.Y, tblDes_LineXY.ElevationField, p.Elevation);
}

void TdmDirt_Base::CopyAreaToRegion(std::int32_t iNewType, TColor iColor, std::int32_t iLineWidth,
                                    std::int32_t iLineStyle, std::int32_t iFillStyle, bool bInclude,
                                    const std::string& sArea_Name, const std::string& sNote, double dDepth)
{
    TQMVMemTableArea& a = tblPoly;
    if (!a.active() || a.isEmpty())
        return;
    // Region points have no elevation, so that part of the outline is dropped and dDepth describes
    // the region instead.
    const std::vector<OutlinePoint> outline = AreaOutline(a);
    TQMVMemTableRegion& r = tblRegion;
    dmdirt::Unfiltered all(r);
    AppendPostedByRules(r, fUI, [&] {
        r.TypeField->setAsInteger(iNewType);
        r.IncExcField->setAsBoolean(bInclude);
        r.NameField->setAsString(sArea_Name);
        SetLineStyle(r, iColor, iLineStyle, iLineWidth);
        r.FillStyleField->setAsInteger(iFillStyle);
        r.fieldByName("Note").setAsString(sNote);
        r.DepthField->setAsFloat(dDepth);
    });
    for (const OutlinePoint& p : outline)
        AppendXY(tblRegionXY, p.X, p.Y);
    // Comes after the points are written, so the region joins its set with its outline complete.
    AddCurrentRegionToSet();
}

// ---------------------------------------------------------------------------
// Regions

void TdmDirt_Base::CopyRegion(std::int32_t iNewType, TColor iColor, std::int32_t iLineWidth, std::int32_t iLineStyle,
                              std::int32_t iFillStyle, bool CopyArea, bool bInclude, const std::string& sArea_Name,
                              const std::string& sNote, double dDepth)
{
    // CopyArea decides first, and the source is then the current area. Otherwise a topsoil type
    // makes a region, and any other type makes a surface area, for which iNewType is not passed
    // on.
    if (CopyArea)
        CopyAreaToRegion(iNewType, iColor, iLineWidth, iLineStyle, iFillStyle, bInclude, sArea_Name, sNote, dDepth);
    else if (iNewType == rt_TopsoilStrip || iNewType == rt_TopsoilSpread)
        CopyRegionToRegion(iNewType, iColor, iLineWidth, iLineStyle, iFillStyle, bInclude, sArea_Name, sNote, dDepth);
    else
        CopyRegionToArea(iColor, iLineWidth, iLineStyle, iFillStyle, bInclude, sArea_Name, sNote, dDepth);
}

void TdmDirt_Base::CopyRegionToRegion(std::int32_t iNewType, TColor iColor, std::int32_t iLineWidth,
                                      std::int32_t iLineStyle, std::int32_t iFillStyle, bool bInclude,
                                      const std::string& sArea_Name, const std::string& sNote, double dDepth)
{
    TQMVMemTableRegion& r = tblRegion;
    // The source is the selected region, which need not be the current record; without a selection
    // nothing is copied.
    const std::int32_t sourceNo = r.Selected();
    if (sourceNo == -1 || !r.active())
        return;
    {
        // The block limits how long the filter is off: it is back in force before the selection is
        // set at the end.
        dmdirt::Unfiltered all(r);
        if (!r.GoToObject(sourceNo))
            return;
        // The outline is copied unchanged, so its stored area is carried over instead of being
        // worked out again.
        const double area = r.fieldByName("Area").asFloat();
        // The points' data fields in point order; the index (region and
        // point number) comes from the new region.
        std::vector<std::vector<std::string>> points;
        {
            gv::ControlsDisabled quiet(tblRegionXY);
            // emplace_back returns the list just added, and CopyToList fills it in place. The
            // points must be in memory before the append, because the point table follows the
            // current region.
            for (tblRegionXY.first(); !tblRegionXY.eof(); tblRegionXY.next())
                tblRegionXY.CopyToList(points.emplace_back());
        }
        AppendPostedByRules(r, fUI, [&] {
            r.TypeField->setAsInteger(iNewType);
            r.IncExcField->setAsBoolean(bInclude);
            r.NameField->setAsString(sArea_Name);
            r.DepthField->setAsFloat(dDepth);
            SetLineStyle(r, iColor, iLineStyle, iLineWidth);
            r.FillStyleField->setAsInteger(iFillStyle);
            r.fieldByName("Note").setAsString(sNote);
            r.fieldByName("Area").setAsFloat(area);
        });
        // The new region is current by now, so the appended points take its number.
        for (const std::vector<std::string>& values : points)
            AppendPosted(tblRegionXY, [&] { tblRegionXY.CopyFromList(values); });
        AddCurrentRegionToSet();
    }
    r.setSelected(sourceNo);
}

void TdmDirt_Base::CopyRegionToArea(TColor iColor, std::int32_t iLineWidth, std::int32_t iLineStyle,
                                    std::int32_t iFillStyle, bool bInclude, const std::string& sArea_Name,
                                    const std::string& sNote, double dDepth)
{
    TQMVMemTableRegion& r = tblRegion;
    const std::int32_t sourceNo = r.Selected();
    if (sourceNo == -1 || !r.active())
        return;
    std::vector<OutlinePoint> points;
    double area = 0.0;
    {
        // The region filter is off just for reading and comes back before the area table is
        // changed.
        dmdirt::Unfiltered all(r);
        if (!r.GoToObject(sourceNo))
            return;
        points = ReadOutline(tblRegionXY);
        area = r.fieldByName("Area").asFloat();
    }
    TQMVMemTableArea& a = tblPoly;
    dmdirt::Unfiltered all(a);
    AppendPostedByRules(a, fUI, [&] {
        // The include flag is turned round: an included region becomes an existing area, an
        // excluded one a proposed area.
        a.ProposedField->setAsBoolean(!bInclude);
        SetLineStyle(a, iColor, iLineStyle, iLineWidth);
        a.fieldByName("Note").setAsString(sNote);
        a.FillStyleField->setAsInteger(iFillStyle);
        a.TypeField->setAsInteger(at_Surface);
        a.NameField->setAsString(sArea_Name);
        a.AreaField->setAsFloat(area);
        // Counters and derived figures get definite values, because this record is filled field by
        // field and not from a source record of its own kind.
        for (const char* zero : {"LastPoint", "LastLayer", "Shape"})
            a.fieldByName(zero).setAsInteger(0);
        for (gv::Field* zero : {a.PerimeterField, a.OffsetField, a.OffsetAreaField, a.OffsetPerimeterField, a.DepthField})
            zero->setAsFloat(0.0);
        a.fieldByName("Group").setAsString("0");
        a.NegativeField->setAsBoolean(false);
        // Stays false while the corners are being added and is set to true in a second post below,
        // so the area does not count as completed with part of its outline.
        a.fieldByName("Completed").setAsBoolean(false);
    });
    // A region has one depth and no elevations, so dDepth becomes the elevation of each corner.
    for (const OutlinePoint& p : points)
        AppendXY(tblPolyXY, p.X, p.Y, tblPolyXY.ElevationField, dDepth);
    // Relies on the new area still being current after its corners were appended, since it is not
    // looked up again.
    a.edit();
    a.fieldByName("Completed").setAsBoolean(true);
    a.post();
    AddCurrentAreaToSet();
}
