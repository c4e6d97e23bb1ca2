#pragma once

// The printed 3-D picture and the plan cut/fill map: one report form with
// the picture, its colour bar and the three captions under the bar. The
// picture is drawn by the same height-field renderer as the 3-D View page,
// from the view of the window it was prepared in, framed as that window
// frames it.

#include "ReportForms.h"

#include "platform/plot3d/HeightField.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TQMVBaseGridArray;
class TdmDirt_Base;

// The view of a preview of one size for a picture of another: centre and
// magnification scaled alike by the ratio of the widths, so the picture
// shows what the preview shows.
gv::plot3d::ViewSettings PrintView(const gv::plot3d::ViewSettings& preview, const QSizeF& previewSize,
                                   const QSizeF& pictureSize);

// The view a fresh preview of the given size starts with: the grid fitted,
// a non-square grid centred, seen from the given angles.
gv::plot3d::ViewSettings FittedView(const QSizeF& size, int gridCols, int gridRows, double angleX, double angleZ);

// A grid node's label on the plan map; (Col, Row) the grid node from 0.
struct TNodeLabel {
    int Col = 0;
    int Row = 0;
    double Z = 0.0; // the height it sits at in the matrix
    QString Name;
    QString Depth;    // "F1.25" or "C0.40"
    QString Proposed; // with two decimals
    QString Existing;
};

// The labels of the square table's nodes inside the project (those whose
// stake is neither "O.B." nor "N.F."); the table's position is kept.
std::vector<TNodeLabel> NodeLabels(gv::Dataset& squares);

// A region of the plan (boundary, topsoil strip or respread), a contour or
// a spot elevation in matrix coordinates: (col, row) from 1, fractions
// allowed; drawn in the object's own style, as the plan draws it.
enum class TPlanShape { Region, Line, Spot };
struct TPlanOutline {
    QColor Color;
    std::vector<QPointF> Nodes;
    TPlanShape Shape = TPlanShape::Region;
    std::int32_t LineWidth = 0;
    std::int32_t LineStyle = 0;         // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
    std::int32_t FillStyle = 1;         // 0 solid, 1 outline only, 2 and up hatches
    std::int32_t PointStyle = 0;        // the point symbol of a spot
};

// What the plan map draws over the surface, each drawing point at its place
// between the grid's nodes: the project's regions, then for display 0
// (existing) or 1 (proposed) that side's contours and spot elevations as
// asked; the cut/fill display has neither.
std::vector<TPlanOutline> PlanObjects(TdmDirt_Base& doc, int display, bool contours, bool points);

// Draws the outlines; at gives the pixel of a matrix point at height 0.
void PaintOutlines(QPainter& p, const std::function<QPointF(double, double)>& at,
                   const std::vector<TPlanOutline>& outlines);

// The printed surface: its matrix, the view as the preview shows it, the
// preview's size and the cells drawn.
struct TSurfacePicture {
    gv::plot3d::ElevationMatrix Matrix;
    gv::plot3d::ViewSettings View;
    QSizeF Preview{300, 300};
    gv::plot3d::SkipCell Skip;
    // The plan map's node labels (drawn as text, scaled like the surface).
    std::vector<TNodeLabel> Labels;
    bool PrintElevations = true;
    // The plan map's regions.
    std::vector<TPlanOutline> Outlines;
    // The grid's columns and rows of nodes; with Skip, the plan map's frame.
    QSize Nodes;
};

// Paints the picture into target (device pixels of the report): the
// surface as an image, the labels and crosses over it as text and lines.
void PaintSurfacePicture(QPainter& p, const QRectF& target, const TSurfacePicture& picture);

// Draws the labels and crosses of the nodes inside frame (when it is not
// null); at gives the pixel of a matrix node (col, row from 1) at height z.
void PaintNodeLabels(QPainter& p, const std::function<QPointF(int, int, double)>& at,
                     const std::vector<TNodeLabel>& labels, bool elevations, const QRectF& frame = {});

// The plan map's frame: the rectangle around the cells of the surface that
// are drawn (of a grid of nodes.width() x nodes.height() nodes) and the
// outlines over them, at the pixels at gives for matrix points at height 0.
// Null when there is neither.
QRectF PlanMapFrame(const std::function<QPointF(double, double)>& at, const QSize& nodes,
                    const gv::plot3d::SkipCell& skip, const std::vector<TPlanOutline>& outlines);

// What the plan map draws over the surface, on the preview and the print:
// the outlines, then the node labels kept inside the map's frame (and
// inside bound, the picture, when it is not null).
void PaintPlanOverlay(QPainter& p, const std::function<QPointF(double, double, double)>& at, const QSize& nodes,
                      const gv::plot3d::SkipCell& skip, const std::vector<TPlanOutline>& outlines,
                      const std::vector<TNodeLabel>& labels, bool elevations, const QRectF& bound = {});

class Tfrm3D_Rpt : public TfrmBase_Rpt_G2 {
public:
    Tfrm3D_Rpt();

    gv::report::Control* lblPlotCaption = nullptr;
    gv::report::Control* QRImageScale = nullptr;
    gv::report::Control* lblMinElevation = nullptr;
    gv::report::Control* lblCtrElevation = nullptr;
    gv::report::Control* lblMaxElevation = nullptr;

    QString PlotCaption() const;
    // The caption over the picture and the report's title.
    void setPlotCaption(const QString& caption);
    QString MinElevation() const;
    QString CtrElevation() const;
    QString MaxElevation() const;
    void setMinElevation(const QString& v);
    void setCtrElevation(const QString& v);
    void setMaxElevation(const QString& v);

    const TSurfacePicture& Picture() const { return fPicture; }
    void setPicture(TSurfacePicture picture);
    // The picture's size in millimetres.
    QSizeF PictureSize() const;

    void AlignImages() override;

private:
    TSurfacePicture fPicture;
};
