#include "drawing/qmv_plot3d_options.h"

#include "geometry/QMVGridArrayBase.h"
#include "platform/core/IUserInterface.h"

#include <algorithm>

void ApplyPlot3DColors(const gv::plot3d::Plot3DWidget& plot, TQMVGradFill& lower, TQMVGradFill& upper)
{
    lower.setBeginColor(plot.ColorLow());
    lower.setEndColor(plot.ColorMid());
    upper.setBeginColor(plot.ColorMid());
    upper.setEndColor(plot.ColorHigh());
}

void Load3DMatrix(TQMVPlot3D& plot, const TQMVBaseGridArray& grid, T3DData data, gv::IUserInterface& ui)
{
    gv::CursorGuard busy(ui, gv::Cursor::Busy);
    const int cols = std::max(grid.NumCols(), 0);
    const int rows = std::max(grid.NumRows(), 0);
    if (cols == 0 || rows == 0 || !grid.Allocated())
        return;
    gv::plot3d::ElevationMatrix m = plot.GridMat();
    if (m.cols() < cols || m.rows() < rows) {
        gv::plot3d::ElevationMatrix grown(std::max(m.cols(), cols), std::max(m.rows(), rows));
        for (int r = 1; r <= m.rows(); ++r)
            for (int c = 1; c <= m.cols(); ++c)
                grown.set(c, r, m(c, r));
        m = std::move(grown);
    }
    const double base = grid.MinimumElevation();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            double v = 0.0;
            switch (data) {
            case T3DData::Existing: v = grid.Existing(c, r) - base; break;
            case T3DData::Proposed: v = grid.Proposed(c, r) - base; break;
            case T3DData::CutFill: v = grid.Proposed(c, r) - grid.Existing(c, r); break;
            }
            m.set(c + 1, r + 1, v);
        }
    plot.setGridMat(m);
}
