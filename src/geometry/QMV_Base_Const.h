#pragma once

// Small types shared by every part of the program and a few stateless
// helpers for scales and grid cell names; the colour and point types and
// the pen and fill style tables come from platform/core/BaseTypes.h.
// Plain C++: the Qt painting helpers live in platform/ui/QMV_Base_Paint.h.

#include "platform/core/BaseTypes.h"
#include "platform/core/Event.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The outline of an area being copied, shown by the plan view while the user
// places it: Count drawing points with one elevation each, their pixel
// offsets from the anchor, and the drawing point the outline is anchored at.
struct TCopyAreaCursor {
    bool Allocated = false;
    std::int32_t Count = 0;
    std::vector<TXYPoint> Cursor;
    std::vector<double> Elevations;
    TQMVRealPoint RealOrigin;
    std::vector<TQMVRealPoint> RealPoints;

    // Sizes the three lists for count points (zeroed) and marks them allocated.
    void Allocate(std::int32_t count);
    // Frees the three lists and clears Allocated and Count.
    void Free();
};
using pCopyAreaCursor = TCopyAreaCursor*;

enum TTakeoffMode : std::int32_t {
    tm_None,
    tm_ContourLine,
    tm_PointElev,
    tm_AreaElev,
    tm_SetElev,
    tm_Edit,
    tm_Register,
    tm_Region,
    tm_SetElevStep,
    tm_Trench,
    tm_CopyArea,
    tm_BoreLog,
    tm_ScaleRegister,
    tm_DesignLine,
    tm_BoringLog,
    tm_Length,
    tm_Review
};

enum TQMVZoomMode : std::int32_t { zm_None, zm_In, zm_Out, zm_Selection, zm_Pan, zm_Zoom };

enum TZRPointStyle : std::uint8_t {
    zrpsCross,
    zrpsX,
    zrpsBox,
    zrpsCircle,
    zrpsTriangle,
    zrpsDiamond,
    zrpsBoxCross,
    zrpsBoxX,
    zrpsCircleCross,
    zrpsCircleX,
    zrpsDiamondCross,
    zrpsDiamondX,
    zrpsCustom
};

enum TTakeoffCommand : std::int32_t {
    tc_Normal,
    tc_Circle3_1,
    tc_Circle3_2,
    tc_Circle3_3,
    tc_Circle2_1,
    tc_Circle2_2,
    tc_Rectangle3_1,
    tc_Rectangle3_2,
    tc_Rectangle3_3,
    tc_Arc2_1,
    tc_Arc2_2,
    tc_Arc3_1,
    tc_Arc3_2,
    tc_Arc3_3
};

enum TAreaType : std::int32_t { at_Surface, at_Other, at_ElevationAdj, at_Basement, at_None };

enum TRegionType : std::int32_t { rt_IncludeExclude, rt_TopsoilStrip, rt_TopsoilSpread, rt_Other };

enum TUpDownDirection : std::int32_t { updNone, updUp, updDown };

// The object kind shared by the document, the main window, the style
// defaults and the properties dialog.
constexpr std::int32_t ok_ProjectBoundary = 0;
constexpr std::int32_t ok_TopsoilStrip = 1;
constexpr std::int32_t ok_TopsoilRespread = 2;
constexpr std::int32_t ok_ContourLine = 3;
constexpr std::int32_t ok_PointElevation = 4;
constexpr std::int32_t ok_AreaElevation = 5;
constexpr std::int32_t ok_Trench = 6;
constexpr std::int32_t ok_DesignLine = 7;
constexpr std::int32_t ok_BoringLog = 8;
constexpr std::int32_t ok_Length = 9;
constexpr std::int32_t ok_Review = 10;

// Maps a drawing point (X, Y) to a grid node (Col, Row); the sender comes last.
using TQMVXYtoColRowEvent = gv::Event<double, double, std::int32_t&, std::int32_t&, void*>;

TQMVRealPoint RealPoint(double X, double Y);
double RealDistance(const TQMVRealPoint& A, const TQMVRealPoint& B);

// Standard drawing scales: a name of at most 15 characters and the number of
// real-world units one paper unit stands for.
struct TQMVScaleRow {
    const char* Name;
    double Factor;
};
constexpr std::int32_t ScaleRowCount = 27;
using TQMVScaleTable = std::array<TQMVScaleRow, ScaleRowCount>;

extern const TQMVScaleTable ArchitecturalScales;
extern const TQMVScaleTable EngineeringScales;
extern const TQMVScaleTable MetricScales;

// The table for a units kind: 1 architectural, 2 metric, any other engineering.
const TQMVScaleTable& ScaleTable(std::int32_t unitsKind);

// The name of the nearest standard scale within 10 % of factor ("Nonstandard"
// when there is none); Row receives its row, or -1.
std::string GetScaleName(std::int32_t unitsKind, double factor, std::int32_t& Row);

// The name of a grid cell: column letters ('A' is 0, most significant first)
// and the row number plus one, so (0, 0) is A1 and (26, 0) is BA1. A negative
// column or row has no name (empty string).
std::string ColRowToCellName(std::int32_t col, std::int32_t row);

struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};

// The rectangle grown by N on every side (a negative N shrinks it). Throws
// std::range_error when a side leaves the 32-bit range.
TRect GrowRect(const TRect& rect, std::int32_t N);
