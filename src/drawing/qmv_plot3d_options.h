#pragma once

// The 3-D page's colour bars and the filling of its matrix from the
// calculation grid, for the main window to call.

#include "drawing/qmv_plot3d.h"

#include <QString>

class TQMVBaseGridArray;
namespace gv {
class IUserInterface;
}

// Which surface the 3-D page shows (the "Existing" / "Proposed" / "Cut/Fill"
// choice).
enum class T3DData { Existing = 0, Proposed = 1, CutFill = 2 };

// The lower bar runs from the plot's low to its middle colour, the upper
// bar from the middle to the high colour.
void ApplyPlot3DColors(const gv::plot3d::Plot3DWidget& plot, TQMVGradFill& lower, TQMVGradFill& upper);

// Fills the plot's matrix from the grid: node (c, r) lands at (c + 1, r + 1)
// and holds existing or proposed elevation minus the grid's minimum, or
// proposed minus existing. A matrix smaller than the grid grows to hold it;
// a larger one keeps its size and its other entries. Shows the busy cursor
// meanwhile and puts the previous one back on every way out.
void Load3DMatrix(TQMVPlot3D& plot, const TQMVBaseGridArray& grid, T3DData data, gv::IUserInterface& ui);
// The same filling into a bare matrix (printed pictures).
void Fill3DMatrix(gv::plot3d::ElevationMatrix& m, const TQMVBaseGridArray& grid, T3DData data);

// Whether the cell (c, r), counted from 1, between the grid nodes c - 1 .. c
// and r - 1 .. r is drawn: only cells of real nodes, and with showOutside
// off only those whose four corners lie inside the project.
bool Plot3DCellShown(const TQMVBaseGridArray& grid, int c, int r, bool showOutside);

// The colour scale of a display and the captions under its bar: cut/fill
// from -D to D (D the largest depth, one decimal), elevations from 0 to the
// grid's height range, captioned with its lowest, middle and highest
// elevation (fewer decimals the larger the range). The screen and the
// printed picture show the same captions.
struct T3DScale {
    double Low = 0.0, High = 1.0;
    QString Min, Ctr, Max;
};
T3DScale Plot3DScale(const TQMVBaseGridArray& grid, T3DData data);

// Low, middle and high colours of the fixed colour schemes 0 to 2 (others
// give scheme 0).
void Plot3DSchemeColors(int scheme, QColor& low, QColor& mid, QColor& high);
