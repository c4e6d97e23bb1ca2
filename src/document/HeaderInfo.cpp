/*
 * Gives the project header, the 3-D settings and the digitizing extension their defaults, empties
 * all three between projects, and hands out the header's scale fields as one value. ClearHeaders
 * has to run before the initializers, because it replaces whole records and would wipe defaults
 * already set.
 */
#include "document/HeaderInfo.h"

void InitializeHeader(THeaderInfo& h, std::int32_t defaultCopyLayer, std::int32_t defaultCopyTrench)
{
    // Built, then moved in: assigning a short literal in place trips a false
    // overlap warning of GCC 12 at -O3.
    h.MaxElevation = std::string("0");
    h.MinElevation = std::string("0");
    h.ContourIncrement = std::string("0");
    // A zero-filled record has units 0 and so becomes 3; codes 1 to 3 stay.
    if (h.Units < 1 || h.Units > 3)
        h.Units = 3;
    h.OriginalDistance = 0.0;
    h.Shrink = 0.0;
    h.Skew = 0.0;
    h.DrawingExtent = RealPoint(8500.0, 11000.0);
    h.Origin = RealPoint(0.0, 0.0);
    h.Resolution = 1000;
    h.CalcRes = 0;
    h.CopyLayer = defaultCopyLayer;
    h.CopyTrench = defaultCopyTrench;
    h.Metric_Units = 1;
    h.Match_at_Boundary = false;
    h.Match_Pitch.clear();
    h.Match_Rise.clear();
    h.Match_Run.clear();
    h.GridShowOB = false;
    h.GridTabView = 0;
    h.BoringLogs = false;
    h.BoringEnterDepths = false;
    h.BoringSurfaceElevationType = 0;
    h.CalculationSize = RealPoint(0.0, 0.0);
    // The minimum starts above the maximum, so the extent is empty and the first point folded in
    // by min and max sets both ends.
    h.Calc_Min_X = 1e300;
    h.Calc_Min_Y = 1e300;
    h.Calc_Max_X = -1e300;
    h.Calc_Max_Y = -1e300;
    h.DefaultUseAsFill = true;
}

void Initialize3DInfo(T3DInfo& d)
{
    d.Scaled = false;
    d.CenterX = 100;
    d.CenterY = 100;
    d.Mag = 1.0;
    d.Mesh = true;
    d.ScaleX = 1.0;
    d.ScaleY = 1.0;
    d.ScaleZ = 1.0;
    d.AngleX = 50.0;
    d.AngleZ = 45.0;
    d.Plan_3D = 0;
}

void InitializeHeaderGV(THeaderInfo_GV& g)
{
    g.AlignPoint0 = RealPoint(-1.0, -1.0);
    g.AlignPoint1 = RealPoint(-1.0, -1.0);
}

void ClearHeaders(THeaderInfo& header, T3DInfo& info, THeaderInfo_GV& gv)
{
    // Read before the assignment below, which overwrites every field.
    const std::int32_t units = header.Units;
    header = THeaderInfo{};
    header.Units = units;
    info = T3DInfo{};
    gv = THeaderInfo_GV{};
}

TProjectScale ProjectScaleOf(const THeaderInfo& h)
{
    return TProjectScale{h.Units, h.Factor, h.Resolution, h.TabletFactor};
}
