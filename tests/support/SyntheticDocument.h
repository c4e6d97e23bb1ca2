/*
 * Writes a synthetic project into a document's tables row by row, and can save the result as a
 * project file. Fill appends each object's row, posts it, and then appends its vertices to the
 * matching XY table. SaveProject sets the header and grid size first, fills the tables from Make,
 * lays out the grid and saves. Object numbers of the source data are not carried over.
 */
#pragma once

// A synthetic project (SyntheticProject.h) put into a document's tables.

#include "SyntheticProject.h"
#include "document/CalcRunner.h"
#include "document/dm_Dirt.h"

#include <string>

#include <vector>

namespace synthetic {

// The objects of a synthetic project in the document's tables.
inline void Fill(TdmDirt& doc, const TQMVSurfaceData& d)
{
    // With a filter on, a freshly posted row could drop out of view, while the vertices and the
    // later edit of an area rely on it staying current.
    for (TQMVMemTableDirt* t : doc.KindTables())
        t->setFiltered(false);
    auto style = [](gv::Dataset& t, const char* color) {
        t.fieldByName(color).setAsInteger(0);
        t.fieldByName("LineWidth").setAsInteger(1);
        // LineStyle is optional: a table without that field is passed over, whereas the other two
        // fields are required.
        if (gv::Field* s = t.findField("LineStyle"))
            s->setAsInteger(0);
    };
    // Appends one row per vertex in outline order. No owner is written here, so the owning row
    // must be posted first. When elev is given it needs an entry for each point; null leaves the
    // elevation unset.
    auto points = [](TQMVwwMemTableXY& xy, const std::vector<TQMVRealPoint>& pts, const std::vector<double>* elev) {
        for (std::size_t i = 0; i < pts.size(); ++i) {
            xy.append();
            xy.FldX->setAsFloat(pts[i].X);
            xy.FldY->setAsFloat(pts[i].Y);
            if (elev)
                xy.ElevationField->setAsFloat((*elev)[i]);
            xy.post();
        }
    };
    for (const auto& c : d.Contours) {
        auto& t = doc.tblContour;
        t.append();
        t.fieldByName("Proposed").setAsBoolean(c.Proposed);
        t.fieldByName("Elevation").setAsFloat(c.Elevation);
        style(t, "Color");
        t.post();
        points(doc.tblContourXY, c.Points, nullptr);
    }
    for (const auto& p : d.Points) {
        auto& t = doc.tblPoint;
        t.append();
        t.fieldByName("Proposed").setAsBoolean(p.Proposed);
        t.fieldByName("Elevation").setAsFloat(p.Elevation);
        style(t, "Color");
        t.fieldByName("PointStyle").setAsInteger(0);
        t.fieldByName("X").setAsFloat(p.X);
        t.fieldByName("Y").setAsFloat(p.Y);
        t.post();
    }
    for (const auto& l : d.DesignLines) {
        auto& t = doc.tblDes_Line;
        t.append();
        t.fieldByName("Proposed").setAsBoolean(l.Proposed);
        t.fieldByName("Line_Name").setAsString("Line");
        style(t, "Color");
        t.post();
        points(doc.tblDes_LineXY, l.Points, &l.Elevations);
    }
    for (const TAreaRecord& a : d.Areas) {
        auto& t = doc.tblPoly;
        t.append();
        t.fieldByName("Proposed").setAsBoolean(a.Proposed);
        style(t, "Color");
        t.fieldByName("FillStyle").setAsInteger(1);
        t.fieldByName("Type").setAsInteger(a.Type);
        t.fieldByName("Area_Name").setAsString(a.Name);
        t.fieldByName("Negative").setAsBoolean(a.Negative);
        t.fieldByName("Offset").setAsFloat(a.Offset);
        // The area starts out incomplete because its corners and layers do not exist yet. It is
        // marked complete in a second post, once both are in.
        t.fieldByName("Completed").setAsBoolean(false);
        t.post();
        std::vector<TQMVRealPoint> corners;
        std::vector<double> elevations;
        for (const TAreaVertex& v : a.Corners) {
            corners.push_back({v.X, v.Y});
            elevations.push_back(v.Elevation);
        }
        points(doc.tblPolyXY, corners, &elevations);
        for (const TAreaLayer& l : a.Layers) {
            auto& layers = doc.tblPolyLayer;
            layers.append();
            layers.DepthField->setAsFloat(l.Depth);
            layers.MaterialField->setAsString(l.Material);
            layers.IncludeOffsetField->setAsBoolean(l.IncludeOffset);
            layers.post();
        }
        // This edits the current row, which must still be the area appended above, so nothing in
        // between may move tblPoly.
        t.edit();
        t.fieldByName("Completed").setAsBoolean(true);
        t.post(); // the overcut outline and the layer volumes follow
    }
    for (const auto& r : d.Regions) {
        auto& t = doc.tblRegion;
        t.append();
        t.fieldByName("Type").setAsInteger(r.Type);
        t.fieldByName("Include").setAsBoolean(r.Include);
        t.fieldByName("Area_Name").setAsString("Boundary");
        t.fieldByName("Depth").setAsFloat(0);
        style(t, "Color");
        t.fieldByName("FillStyle").setAsInteger(1);
        t.post();
        points(doc.tblRegionXY, r.Points, nullptr);
    }
    // Comes after the last post, so that filling the tables does not itself count as a change.
    doc.ResetChanged();
}

// A synthetic project saved as a project file, laid out and ready to open:
// a drawing unit per foot, laid on the tablet as it is, with the given
// square size and calculation resolution.
inline void SaveProject(const std::string& path, const Size& size, std::int32_t gridSize, std::int32_t calcRes,
                        bool match)
{
    headless::Calculator calc;
    calc.doc.Initialize();
    THeaderInfo& h = *calc.doc.HeaderInfo();
    h.Units = 3;
    h.Scale = "1\" = 100'";
    // The same scale as a plain ratio: 100 feet to the inch is 100 * 12 = 1200.
    h.Factor = 1200;
    h.Resolution = 100;
    h.TabletFactor = 1;
    h.CalcRes = calcRes;
    h.Match_at_Boundary = match;
    TSlopeMatch slope{"4", "1", ""}; // 4 inches a foot: a boundary pitch of 3
    slope.UpdateSlopePitch(calc.doc);
    h.Origin = {0, 0};
    h.Shrink = 1;
    h.Skew = 0;
    h.DrawingOrigin = {0, 0};
    h.DrawingExtent = {double(size.Cols), double(size.Rows)};
    calc.doc.setGridSize(gridSize);
    // Make runs with its default seed, so equal sizes give the same objects.
    Fill(calc.doc, Make(size));
    // Takes no arguments and works from what the calculator holds, so header, grid size and
    // objects have to be in place before it.
    calc.LayOutGrid();
    calc.Save(path);
}

} // namespace synthetic
