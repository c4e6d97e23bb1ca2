#pragma once

// Where a paper drawing lies on the tablet and how a tablet point becomes a
// drawing point: registration by three border corners, alignment of further
// sheets by two common points, the scale taken from two points, and the
// scaling of packet coordinates. Plain C++; the windows only show results.
//
// Tablet points are in scaled tablet units (packet counts x Resolution /
// 1000). The transform is a similarity: drawing = Shrink * R(Skew) * (T -
// Origin), with the drawing's Y axis pointing down from DrawingExtent.Y.

#include "document/HeaderInfo.h"
#include "geometry/QMV_Base_Const.h"

#include <cstdint>
#include <string>

namespace gv::tablet {

double PointDistance(const TQMVRealPoint& A, const TQMVRealPoint& B);

// A packet coordinate (1000 counts per axis unit) in scaled tablet units:
// coordinate x resolution / 1000, rounded once to the nearest (halves to
// even). Resolution is the project's lines per axis unit.
std::int32_t ScaleTabletCoordinate(std::int32_t coordinate, std::int32_t resolution);

// Converts a length in tablet axis units into the project's paper unit
// (inch for English projects, centimetre for metric ones).
double TabletFactor(std::int32_t projectUnits, std::int32_t tabletAxisUnits);

bool IsPositioned(const THeaderInfo& header);
bool IsAligned(const THeaderInfo_GV& info);

// The drawing point of a tablet point, each coordinate rounded to the
// nearest (halves to even).
TQMVRealPoint TabletToDrawing(const THeaderInfo& header, const TQMVRealPoint& tablet);

enum class RegisterResult {
    Registered,      // a further positioning: new origin, skew and shrink
    FirstPositioned, // the first: extents and drawing origin fixed too
    Refused,         // two corners coincide; the header is unchanged
};

// From the upper-left, lower-left and lower-right corners of the border.
RegisterResult RegisterDrawing(THeaderInfo& header, const TQMVRealPoint& UL, const TQMVRealPoint& LL,
                               const TQMVRealPoint& LR);

enum class AlignResult {
    Recorded,       // the first alignment: the points are kept, nothing moves
    Aligned,        // origin, skew and shrink follow the sheet
    HorizontalLine, // refused: the points lie on one horizontal tablet line
                    // (which includes two coinciding points)
};

// The two common points as digitized on the sheet now on the tablet.
AlignResult AlignDrawing(THeaderInfo& header, THeaderInfo_GV& info, const TQMVRealPoint& P0, const TQMVRealPoint& P1);

void ResetAlignment(THeaderInfo_GV& info);

struct DigitizedScale {
    bool valid = false; // false: the points coincide or the distance is not positive
    double factor = 0.0;
    std::string name;
};

// The drawing scale from two points a known real distance apart: feet for
// units 1 and 3, metres for units 2.
DigitizedScale ScaleFromPoints(std::int32_t units, double distance, const TQMVRealPoint& P0, const TQMVRealPoint& P1,
                               double tabletFactor, std::int32_t resolution);

} // namespace gv::tablet
