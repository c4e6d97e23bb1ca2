#pragma once

// The 3-D page's colour bars and the filling of its matrix from the
// calculation grid, for the main window to call.

#include "drawing/qmv_plot3d.h"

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
