/*
 * Turns an elevation grid into what a 3-D plot shows: matrix heights, visible cells, colours and
 * scale captions. Load3DMatrix passes a copy of the plot's matrix through Fill3DMatrix and hands
 * it back. Elevations are stored above the grid's minimum and Plot3DScale starts from the same
 * zero, so the two must change together.
 */
#include "drawing/qmv_plot3d_options.h"

#include "geometry/QMVGridArrayBase.h"
#include "platform/core/IUserInterface.h"

#include <algorithm>
#include <cmath>

void ApplyPlot3DColors(const gv::plot3d::Plot3DWidget& plot, TQMVGradFill& lower, TQMVGradFill& upper)
{
    // The bars meet at the middle colour, so together they read as one continuous gradient.
    lower.setBeginColor(plot.ColorLow());
    lower.setEndColor(plot.ColorMid());
    upper.setBeginColor(plot.ColorMid());
    upper.setEndColor(plot.ColorHigh());
}

void Load3DMatrix(TQMVPlot3D& plot, const TQMVBaseGridArray& grid, T3DData data, gv::IUserInterface& ui)
{
    gv::CursorGuard busy(ui, gv::Cursor::Busy);
    gv::plot3d::ElevationMatrix m = plot.GridMat();
    if (grid.NumCols() <= 0 || grid.NumRows() <= 0 || !grid.Allocated())
        return;
    Fill3DMatrix(m, grid, data);
    plot.setGridMat(m);
}

void Fill3DMatrix(gv::plot3d::ElevationMatrix& m, const TQMVBaseGridArray& grid, T3DData data)
{
    const int cols = std::max(grid.NumCols(), 0);
    const int rows = std::max(grid.NumRows(), 0);
    if (cols == 0 || rows == 0 || !grid.Allocated())
        return;
    // Each dimension grows on its own and old values are kept: a 5 by 20 matrix with a 10 by 8
    // grid becomes 10 by 20.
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
            // A difference needs no base. Existing 100 and proposed 103 give 3, a fill; cuts are
            // negative.
            case T3DData::CutFill: v = grid.Proposed(c, r) - grid.Existing(c, r); break;
            }
            // Grid indices start at 0, matrix indices at 1.
            m.set(c + 1, r + 1, v);
        }
}

bool Plot3DCellShown(const TQMVBaseGridArray& g, int c, int r, bool showOutside)
{
    // A cell spans two neighbouring grid points each way, so 10 columns give cells 1 to 9.
    if (c < 1 || r < 1 || c >= g.NumCols() || r >= g.NumRows() || !g.Allocated())
        return false;
    if (showOutside)
        return true;
    return g.InBounds(c - 1, r - 1) && g.InBounds(c, r) && g.InBounds(c, r - 1) && g.InBounds(c - 1, r);
}

void Plot3DSchemeColors(int scheme, QColor& low, QColor& mid, QColor& high)
{
    // red, white and blue; red, yellow and green; earth tones
    static const QColor schemes[3][3] = {
        {QColor(255, 0, 0), QColor(255, 255, 255), QColor(0, 0, 255)},
        {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 128, 0)},
        {QColor(64, 0, 0), QColor(128, 64, 0), QColor(0, 128, 0)},
    };
    if (scheme < 0 || scheme > 2)
        scheme = 0;
    low = schemes[scheme][0];
    mid = schemes[scheme][1];
    high = schemes[scheme][2];
}

namespace {
// Halves away from zero, as the captions have always read (3.25 is 3.3).
QString fixed(double v, int decimals)
{
    const double p = std::pow(10.0, decimals);
    const double r = std::round(v * p) / p;
    // The comparison also catches negative zero, so -0.04 at one decimal reads 0.0, not -0.0.
    return QString::number(r == 0.0 ? 0.0 : r, 'f', decimals);
}
} // namespace

T3DScale Plot3DScale(const TQMVBaseGridArray& g, T3DData data)
{
    T3DScale s;
    if (data == T3DData::CutFill) {
        // One magnitude serves both ends, which keeps zero at the middle of the scale.
        const double d = g.MaximumDelta();
        s.Low = -d;
        s.High = d;
        s.Min = fixed(d, 1) + QStringLiteral(" (Max Cut)");
        s.Ctr = QStringLiteral("0");
        s.Max = fixed(d, 1) + QStringLiteral(" (Max Fill)");
        return s;
    }
    const double lo = g.MinimumElevation(), hi = g.MaximumElevation();
    s.Low = 0.0;
    s.High = hi - lo;
    // Smaller ranges get more decimals: elevations 102 to 110 span 8, so the captions read 102.0,
    // 106.0 and 110.0 while the scale runs from 0 to 8.
    const int decimals = hi - lo >= 10 ? 0 : hi - lo >= 1 ? 1 : 2;
    s.Min = fixed(lo, decimals);
    s.Ctr = fixed((lo + hi) / 2, decimals);
    s.Max = fixed(hi, decimals);
    return s;
}
