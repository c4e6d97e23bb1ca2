#pragma once

// An orthographic height-field renderer on QPainter.
//
// The matrix holds one height per node, counted from 1 in both directions.
// A cell (c, r), 1 <= c < Cols, 1 <= r < Rows, is the quadrilateral of the
// nodes (c, r), (c + 1, r), (c + 1, r + 1), (c, r + 1); it is filled with the
// colour of its mean height on the low / middle / high scale and outlined in
// the mesh colour. Cells are drawn back to front, so nearer ones cover the
// ones behind them.
//
// The view is a value: the same settings and the same surface size give the
// same picture on the screen, in an image and on paper.

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

namespace gv::plot3d {

// Heights by (column, row), both from 1. A new or resized matrix is all 0.
class ElevationMatrix {
public:
    ElevationMatrix() = default;
    ElevationMatrix(int cols, int rows) { resize(cols, rows); }

    int cols() const { return cols_; }
    int rows() const { return rows_; }
    // Sizes below 0 count as 0; the old values are dropped.
    void resize(int cols, int rows);
    bool contains(int col, int row) const { return col >= 1 && col <= cols_ && row >= 1 && row <= rows_; }
    // std::out_of_range outside 1..cols, 1..rows.
    double at(int col, int row) const;
    void set(int col, int row, double value);
    // Unchecked.
    double operator()(int col, int row) const { return v_[index(col, row)]; }

    // Lowest and highest finite height; both 0 for an empty matrix. Kept
    // until the next change, so projecting a point costs no pass over the
    // matrix.
    void range(double& low, double& high) const;

    friend bool operator==(const ElevationMatrix& a, const ElevationMatrix& b)
    {
        return a.cols_ == b.cols_ && a.rows_ == b.rows_ && a.v_ == b.v_;
    }

private:
    std::size_t index(int col, int row) const
    {
        return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(col - 1);
    }
    int cols_ = 0;
    int rows_ = 0;
    std::vector<double> v_;
    mutable bool rangeKnown_ = false;
    mutable double low_ = 0.0, high_ = 0.0;
};

// What the picture looks like, apart from the data.
struct ViewSettings {
    QColor colorLow{0, 0, 255};
    QColor colorMid{255, 255, 255};
    QColor colorHigh{255, 0, 0};
    QColor colorMesh{0, 0, 0};
    QColor colorFrame{0, 0, 0};
    QColor colorBackground{255, 255, 255};
    // Heights at the low and high ends of the colour scale; the middle colour
    // sits half-way.
    double colorScaleLow = 0.0;
    double colorScaleHigh = 1.0;
    bool meshVisible = true;
    bool frameVisible = false; // the bounding box of the data
    // Pixels per model unit. The matrix spans 300 model units along its
    // longer side, so 0.9 x the smaller side / 300 fits it to the surface.
    double magnification = 1.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    // At 0.01 the height range of the data spans a quarter of the matrix.
    double scaleZ = 0.01;
    double viewAngleX = 50.0; // degrees of tilt; 0 looks straight down
    double viewAngleZ = 45.0; // degrees of turn about the vertical
    QPointF centre{0.0, 0.0}; // pixel where the middle of the data appears

    friend bool operator==(const ViewSettings&, const ViewSettings&) = default;
};

// The mapping from matrix coordinates to surface pixels for one matrix and
// one view.
class Projection {
public:
    Projection(const ElevationMatrix& m, const ViewSettings& view);

    // The pixel of the point at (col, row) (fractions allowed, from 1) and
    // height z, in the units of the matrix.
    QPointF project(double col, double row, double z) const;
    // Distance towards the viewer; larger is nearer.
    double depth(double col, double row, double z) const;
    // Whether columns and rows are walked from the high end to draw back to
    // front.
    bool colsDescending() const { return colsDescending_; }
    bool rowsDescending() const { return rowsDescending_; }

private:
    double midCol_, midRow_, midZ_;
    double unitXY_, unitZ_;
    double m_, cx_, cy_;
    double sx_, sy_, sz_;
    double cosZ_, sinZ_, cosX_, sinX_;
    bool colsDescending_ = false;
    bool rowsDescending_ = false;
};

// Answers true for a cell (col, row) that is not to be drawn.
using SkipCell = std::function<bool(int col, int row)>;

// The colour of a height on the low / middle / high scale; heights beyond
// the scale take the end colours, NaN the middle one.
QColor scaleColor(const ViewSettings& view, double z);

// Paints the background, the cells and the frame onto g, in surface pixels.
// With step > 1 only every step-th node is used (a coarse picture for
// dragging); such a block is drawn when skip keeps both its first and its
// last cell. Never throws: a throwing skip test leaves the cell out.
void paintHeightField(QPainter& g, const QSizeF& surface, const ElevationMatrix& m,
                      const ViewSettings& view, const SkipCell& skip, int step = 1);

// The step that keeps a drag frame to about maxCells cells.
int decimationStep(const ElevationMatrix& m, int maxCells = 12000);

} // namespace gv::plot3d
