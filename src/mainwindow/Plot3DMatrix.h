#pragma once

// The 3-D plot's matrix from the calculation grid. The matrix counts from 1
// in both directions: grid node (c, r) lands at (c + 1, r + 1). Heights
// are taken above the grid's lowest elevation, so the picture starts at 0;
// cut/fill is proposed less existing.

#include "geometry/QMVGridArrayBase.h"
#include "mainwindow/View3DPage.h"

#include <cstdint>

// Matrix: resize(cols, rows) and set(col, row, value), both from 1.
template <class Matrix>
void Fill3DMatrix(const TQMVBaseGridArray& grid, T3DData data, Matrix& matrix)
{
    const std::int32_t cols = grid.NumCols();
    const std::int32_t rows = grid.NumRows();
    matrix.resize(cols, rows);
    if (!grid.Allocated())
        return;
    const double base = grid.MinimumElevation();
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t c = 0; c < cols; ++c) {
            double v = 0.0;
            switch (data) {
            case d3Existing: v = grid.Existing(c, r) - base; break;
            case d3Proposed: v = grid.Proposed(c, r) - base; break;
            case d3CutFill: v = grid.Proposed(c, r) - grid.Existing(c, r); break;
            }
            matrix.set(c + 1, r + 1, v);
        }
}
