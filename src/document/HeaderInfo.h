#pragma once

// The project header records: the project header, the 3-D view settings and
// the digitizing extension. The document allocates them zero-filled; readers
// and writers reach them through pointers and may write through them.

#include "geometry/QMVProjectScale.h"
#include "geometry/QMV_Base_Const.h"

#include <cstdint>
#include <string>

struct THeaderInfo {
    bool BoringLogs = false;
    bool BoringEnterDepths = false;
    // 0: boring elevations are shown; 2: a new boring starts at elevation 0.
    std::int32_t BoringSurfaceElevationType = 0;
    double BoringDefaultSwell = 0.0;
    double BoringTopsoilSwell = 0.0;
    double BoundaryPitch = 0.0; // not stored in the project file
    std::int32_t CalcRes = 0;
    TQMVRealPoint CalculationOrigin;
    TQMVRealPoint CalculationSize;
    TQMVRealPoint CalculationOffset;
    // Extent of the project boundary's points.
    double Calc_Min_X = 0.0;
    double Calc_Max_X = 0.0;
    double Calc_Min_Y = 0.0;
    double Calc_Max_Y = 0.0;
    std::string ContourIncrement;
    std::int32_t CopyLayer = 0;
    std::int32_t CopyTrench = 0;
    bool DefaultUseAsFill = false;
    TQMVRealPoint DrawingOrigin;
    TQMVRealPoint DrawingExtent; // tablet units
    double Factor = 0.0;
    TXYPoint GridOffset_Square;
    double GridOffsetX = 0.0;
    double GridOffsetY = 0.0;
    TQMVRealPoint GridOrigin;
    bool GridShowOB = false;
    std::int32_t GridTabView = 0;
    std::int32_t IntDrawingSize = 0;
    bool Match_at_Boundary = false;
    std::string Match_Pitch;
    std::string Match_Rise;
    std::string Match_Run;
    std::string MaxElevation;
    std::string MinElevation;
    std::int32_t Metric_Units = 0; // metric projects: 1 metres, 0 millimetres
    std::int32_t NumCols = 0;
    std::int32_t NumRows = 0;
    TQMVRealPoint Origin;
    double OriginalDistance = 0.0;
    double OriginalShrink = 0.0;
    double OriginalSkew = 0.0;
    TQMVRealPoint ProjectExtents;
    TQMVRealPoint ProjectOrigin;
    TQMVRealPoint ProjectView;
    std::int32_t Resolution = 0; // tablet lines per inch
    std::string Scale;
    double Shrink = 0.0;
    double Skew = 0.0;
    double TabletFactor = 0.0; // real-world units per drawing unit
    bool TopsoilStrip = false;
    std::int32_t Units = 0; // 1 architectural, 2 metric, 3 engineering
    bool UseCaptionInTitle = false;
};
using pHeaderinfo = THeaderInfo*;

struct T3DInfo {
    bool Scaled = false;
    std::int32_t CenterX = 0;
    std::int32_t CenterY = 0;
    double Mag = 0.0;
    bool Mesh = false;
    double ScaleX = 0.0;
    double ScaleY = 0.0;
    double ScaleZ = 0.0;
    double AngleX = 0.0;
    double AngleZ = 0.0;
    std::int32_t Plan_3D = 0;
    std::int32_t Existing_Proposed_CutFill = 0;
    bool Display_Outside = false;
};
using pT3DInfo = T3DInfo*;

struct THeaderInfo_GV {
    bool MultipleDrawings = false;
    TQMVRealPoint AlignPoint0;
    TQMVRealPoint AlignPoint1;
};
using pHeaderInfo_GV = THeaderInfo_GV*;

// The defaults of a fresh project. Fields a fresh project keeps (the scale,
// the factor, the registration, the grid placement...) are left alone; Units
// is reset to engineering only when it is not a valid units code.
void InitializeHeader(THeaderInfo& header, std::int32_t defaultCopyLayer, std::int32_t defaultCopyTrench);
void Initialize3DInfo(T3DInfo& info);
void InitializeHeaderGV(THeaderInfo_GV& info);
// Every header value back to what a document has before its first project
// (the initializers above then set their defaults), but the units the user
// works in: a new project keeps nothing of the last one's header.
void ClearHeaders(THeaderInfo& header, T3DInfo& info, THeaderInfo_GV& gv);

// The project's scale: what every length and area of the project is measured by.
TProjectScale ProjectScaleOf(const THeaderInfo& header);
