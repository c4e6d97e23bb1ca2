#pragma once

// How a length traced on the tablet becomes a length on the site. Every
// length and area of a project goes through these functions, so that the
// plan, the areas, the trenches, the slopes, the backfill and the grid
// squares all measure alike:
//
//   real length = drawing length x TabletFactor x AdjFactor
//   AdjFactor   = Factor / 12 / Resolution    (English projects)
//               = Factor / 100 / Resolution   (metric projects)
//
// Resolution is what the tablet counts per paper unit, Factor the drawing
// ratio (1 : Factor, so Factor / 12 is feet and Factor / 100 metres per
// paper inch or centimetre), and
// TabletFactor converts the tablet's paper unit into the project's (2.54 for
// a metric project on a tablet that counts in inches, 1 when they agree). A
// metric project traced on an inch tablet therefore measures the same as one
// traced on a centimetre tablet: no separate 2.54 appears anywhere else.

#include <cstdint>

struct TProjectScale {
    std::int32_t Units = 3;      // 1 architectural, 2 metric, 3 engineering
    double Factor = 0.0;         // drawing ratio 1 : Factor
    std::int32_t Resolution = 0; // tablet points per paper unit
    double TabletFactor = 1.0;   // tablet paper unit to the project's paper unit

    bool Metric() const { return Units == 2; }
};

// Site units per drawing unit before the tablet factor: Factor / 12 /
// Resolution, or Factor / 100 / Resolution for metric (Units 2). 0 while
// there is no resolution, so that an unscaled project measures nothing
// rather than dividing by zero.
double ScaleAdjFactor(double Factor, std::int32_t Resolution, std::int32_t Units);
double ScaleAdjFactor(const TProjectScale& scale);

// Site units per drawing unit: TabletFactor x AdjFactor.
double RealLengthPerDrawingUnit(const TProjectScale& scale);

// A drawing-unit length in site units, and back. Going back from a scale
// of 0 gives 0.
double DrawingToRealLength(double drawingLength, const TProjectScale& scale);
double RealToDrawingLength(double realLength, const TProjectScale& scale);

// A drawing-unit area in square site units.
double DrawingToRealArea(double drawingArea, const TProjectScale& scale);
