// Capture while digitizing: the window calls an object appender when an
// object begins and a point appender for each point. Each posts at once, so
// an object stays in the document whenever digitizing stops.

#include "document/dm_Dirt_Base.h"

#include "document/dm_Dirt_Internal.h"

#include <cmath>
#include <initializer_list>

using dmdirt::AppendPosted;
using dmdirt::AppendXY;
using dmdirt::SetLineStyle;

namespace {

// A point is taken only with a real position and elevation; anything else
// would poison every later calculation. The user is told, nothing is written.
bool TakesPoint(gv::IUserInterface& ui, std::initializer_list<double> values)
{
    // The first value that is not finite ends the check, so a point with several bad values brings
    // up one message. Callers test the result before they touch a table, which leaves no half-made
    // record behind.
    for (const double v : values)
        if (!std::isfinite(v)) {
            gv::showMessage(ui, gv::MsgIcon::Error, "Data Error",
                            "A point without a valid position or elevation was not taken.", gv::MsgButton::Ok);
            return false;
        }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Object appenders

void TdmDirt_Base::SaveContour(TColor LineColor, std::int32_t LineStyle, std::int32_t LineWidth, double Elevation,
                               bool, const std::string& Note)
{
    TQMVMemTableContour& c = tblContour;
    // The selection is dropped before the append, so no earlier contour stays marked while the new
    // one is drawn.
    c.setSelected(-1);
    AppendPosted(c, [&] {
        SetLineStyle(c, LineColor, LineStyle, LineWidth);
        c.ElevationField->setAsFloat(Elevation);
        // The flag comes from the table and not from the unnamed bool argument, which plays no
        // part: the new contour belongs to the section the table is set to.
        c.ProposedField->setAsBoolean(c.Proposed());
        c.fieldByName("Note").setAsString(Note);
    });
}

void TdmDirt_Base::SaveArea(TColor LineColor, std::int32_t LineStyle, std::int32_t FillStyle, std::int32_t LineWidth,
                            bool, std::int32_t iType)
{
    TQMVMemTableArea& a = tblPoly;
    // Holds the number of the area the new one follows; -1 means there was none. It has to be read
    // before the selection is cleared and the record appended, since both destroy the information.
    std::int32_t previous = -1;
    if (!a.isEmpty()) {
        previous = a.Selected();
        // Without a selected area the last one in the table stands in as the predecessor.
        if (previous <= 0) {
            a.last();
            previous = a.IndexField->asInteger();
        }
    }
    a.setSelected(-1);
    AppendPosted(a, [&] {
        a.ProposedField->setAsBoolean(a.Proposed());
        SetLineStyle(a, LineColor, LineStyle, LineWidth);
        a.FillStyleField->setAsInteger(FillStyle);
        a.TypeField->setAsInteger(iType);
    });
    // The message carries the old number and the new one, the latter read after the post. If area
    // 4 was selected and the new record got 9, it carries 4 and 9. The first area of a document
    // sends nothing, and neither does a CopyLayer setting of 1.
    if (previous != -1 && fHeaderInfo.CopyLayer != 1)
        fMessages.postMessage(gv::WM_NEWAREA, static_cast<std::uintptr_t>(previous), a.IndexField->asInteger());
}

void TdmDirt_Base::SaveRegion(TColor LineColor, std::int32_t LineStyle, std::int32_t FillStyle,
                              std::int32_t LineWidth, bool Include, const std::string& Note, double Depth,
                              std::int32_t iType)
{
    TQMVMemTableRegion& r = tblRegion;
    r.setSelected(-1);
    // The points follow the current region, so the table must show the new
    // one; hidden, its points would go to whichever region stayed current.
    if (r.filtered() && (r.RegionType() != iType || (!r.ShowBoth() && r.Include() != Include))) {
        // The filter is off while type and include flag change and goes on again afterwards, so
        // the records are judged by the new values. With ShowBoth on, a differing include flag
        // alone does not lead here, because both sorts are visible anyway.
        r.setFiltered(false);
        r.setRegionType(iType);
        if (!r.ShowBoth())
            r.setInclude(Include);
        r.setFiltered(true);
    }
    AppendPosted(r, [&] {
        SetLineStyle(r, LineColor, LineStyle, LineWidth);
        r.FillStyleField->setAsInteger(FillStyle);
        r.IncExcField->setAsBoolean(Include);
        r.fieldByName("Note").setAsString(Note);
        r.DepthField->setAsFloat(Depth);
        r.TypeField->setAsInteger(iType);
    });
}

void TdmDirt_Base::SaveTrench(TColor LineColor, std::int32_t LineStyle, std::int32_t LineWidth)
{
    TQMVMemTableTrench& t = tblTrench;
    bool copy = false;
    if (!t.isEmpty()) {
        // A setting of 0 copies without asking and 2 asks first; with another value, or with no
        // trench to copy from, the new trench takes the caller's line style.
        if (fHeaderInfo.CopyTrench == 0)
            copy = true;
        else if (fHeaderInfo.CopyTrench == 2)
            copy = gv::showMessage(fUI, gv::MsgIcon::Question, "", "Copy definition from selected trench?",
                                   gv::MsgButton::Ok | gv::MsgButton::Cancel) == gv::MsgButton::Ok;
    }
    std::vector<std::string> definition;
    if (copy) {
        // The source is the selected trench, or the last one when none is selected or it cannot be
        // reached. Its values are read out before the append, which makes another record current.
        if (t.Selected() <= 0 || !t.GoToObject(t.Selected()))
            t.last();
        t.CopyToList(definition);
    }
    AppendPosted(t, [&] {
        if (copy) {
            t.CopyFromList(definition);
            // The point counter belongs to the source's points, not to its definition.
            t.fieldByName("LastPoint").setAsInteger(0);
        } else {
            // The style arguments count only here; a copied definition brings its own style.
            SetLineStyle(t, LineColor, LineStyle, LineWidth);
        }
        // Set after the copy so that it replaces the name taken over from the source. A record
        // with index 7 is called "Number 7".
        t.NameField->setAsString("Number " + std::to_string(t.IndexField->asInteger()));
    });
}

void TdmDirt_Base::SaveDesignLine(TColor LineColor, std::int32_t LineStyle, std::int32_t LineWidth, bool)
{
    TQMVMemTableDesignLine& d = tblDes_Line;
    d.setSelected(-1);
    AppendPosted(d, [&] {
        d.ProposedField->setAsBoolean(d.Proposed());
        SetLineStyle(d, LineColor, LineStyle, LineWidth);
    });
}

void TdmDirt_Base::SaveLength(TColor LineColor, std::int32_t LineStyle, std::int32_t LineWidth)
{
    TQMVMemTableContour& l = tblLength;
    l.setSelected(-1);
    AppendPosted(l, [&] {
        // Lengths are stored as proposed throughout, which matches SelectTest setting their table
        // to proposed for a hit test.
        l.ProposedField->setAsBoolean(true);
        SetLineStyle(l, LineColor, LineStyle, LineWidth);
    });
    // SaveLengthPoint adds to whichever length record is current, so the position left here
    // matters to it.
    l.last();
}

void TdmDirt_Base::SavePoint(TColor LineColor, std::int32_t PointStyle, std::int32_t LineWidth, double Elevation,
                             bool Proposed, double X, double Y, const std::string& Note)
{
    // Tested before the record is opened, so a refused point changes neither an existing record
    // nor the table's position.
    if (!TakesPoint(fUI, {X, Y, Elevation}))
        return;
    TQMVMemTablePoint& p = tblPoint;
    // A point record made without a position (X -1) is filled in.
    if (!p.isEmpty() && p.FldX->asFloat() == -1.0)
        p.edit();
    else
        p.append();
    // If an assignment or the post throws, the guard cancels the open edit, so the table is not
    // left in edit state. It checks the state first and is dismissed once the post has succeeded.
    gv::ScopeGuard drop([&p] {
        if (dmdirt::Editing(p))
            p.cancel();
    });
    p.ColorField->setAsInteger(LineColor);
    p.LineWidthField->setAsInteger(LineWidth);
    p.PointStyleField->setAsInteger(PointStyle);
    p.ElevationField->setAsFloat(Elevation);
    p.ProposedField->setAsBoolean(Proposed);
    p.FldX->setAsFloat(X);
    p.FldY->setAsFloat(Y);
    p.fieldByName("Note").setAsString(Note);
    p.post();
    drop.dismiss();
    p.last();
}

void TdmDirt_Base::SaveBoringLog(TColor LineColor, std::int32_t PointStyle, std::int32_t LineWidth, double Elevation,
                                 double X, double Y)
{
    if (!TakesPoint(fUI, {X, Y, Elevation}))
        return;
    TQMVMemTablePoint& b = tblBorings;
    AppendPosted(b, [&] {
        b.FldX->setAsFloat(X);
        b.FldY->setAsFloat(Y);
        b.PointStyleField->setAsInteger(PointStyle);
        b.ColorField->setAsInteger(LineColor);
        b.LineWidthField->setAsInteger(LineWidth);
        // With type 2 the surface elevation is taken from the strata later.
        if (fHeaderInfo.BoringSurfaceElevationType != 2)
            b.ElevationField->setAsFloat(Elevation);
        b.fieldByName("Notes").setAsString("");
        // Borings are stored as existing, in line with SelectTest, which sets their table to not
        // proposed.
        b.ProposedField->setAsBoolean(false);
    });
}

// ---------------------------------------------------------------------------
// Point appenders

void TdmDirt_Base::SaveContourPoint(double X, double Y)
{
    // Contour points carry no elevation of their own; SaveContour stored it once on the contour
    // record.
    if (TakesPoint(fUI, {X, Y}))
        AppendXY(tblContourXY, X, Y);
}

void TdmDirt_Base::SaveAreaPoint(double X, double Y, double Elevation)
{
    // The elevation belongs to the single corner here, so it is checked along with the position.
    if (TakesPoint(fUI, {X, Y, Elevation}))
        AppendXY(tblPolyXY, X, Y, tblPolyXY.ElevationField, Elevation);
}

void TdmDirt_Base::SaveRegionPoint(double X, double Y)
{
    if (TakesPoint(fUI, {X, Y}))
        AppendXY(tblRegionXY, X, Y);
}

void TdmDirt_Base::SaveTrenchPoint(double X, double Y, double Elevation, bool bCalculate)
{
    if (!TakesPoint(fUI, {X, Y, Elevation}))
        return;
    TQMVwwMemTableXYTrench& xy = tblTrenchXY;
    // A trench point has two fields beyond its position, so it is filled in one AppendPosted call
    // and reaches the table complete in a single post.
    AppendPosted(xy, [&] {
        xy.FldX->setAsFloat(X);
        xy.FldY->setAsFloat(Y);
        xy.InverseElevationField->setAsFloat(Elevation);
        xy.CalcElevationField->setAsBoolean(bCalculate);
    });
}

void TdmDirt_Base::SaveDesignLinePoint(double X, double Y, double Elevation)
{
    if (TakesPoint(fUI, {X, Y, Elevation}))
        AppendXY(tblDes_LineXY, X, Y, tblDes_LineXY.ElevationField, Elevation);
}

void TdmDirt_Base::SaveLengthPoint(double X, double Y, double Length)
{
    if (!TakesPoint(fUI, {X, Y, Length}))
        return;
    // The segment is kept with its point because DeleteLastPoint needs it to take the same amount
    // off the total again.
    AppendXY(tblLengthXY, X, Y, &tblLengthXY.fieldByName("Length"), Length);
    TQMVMemTableContour& l = tblLength;
    l.edit();
    // The ElevationField of a length record holds its running total. Segments of 10 and 15 make
    // 25; deleting the last point brings it back to 10.
    l.ElevationField->setAsFloat(l.ElevationField->asFloat() + Length);
    l.post();
    l.last();
}

double TdmDirt_Base::CalculateLength(const TQMVRealPoint& pt1, const TQMVRealPoint& pt2) const
{
    // The distance is taken in drawing units and then converted with the project scale: (0,0) to
    // (3,4) gives 5 before conversion.
    return DrawingToRealLength(std::hypot(pt2.X - pt1.X, pt2.Y - pt1.Y), ProjectScaleOf(fHeaderInfo));
}
