/*
 * Converts lengths and areas between drawing units and site units through one shared factor, so a
 * length taken to the site and back returns unchanged, unless the scale is 0.
 */
#include "geometry/QMVProjectScale.h"

double ScaleAdjFactor(double Factor, std::int32_t Resolution, std::int32_t Units)
{
    if (Resolution == 0)
        return 0.0;
    // Units other than 2 divide by 12: Factor 240 at Resolution 1000 gives 240 / 12 / 1000 = 0.02.
    const double perPaperUnit = Units == 2 ? 100.0 : 12.0;
    return Factor / perPaperUnit / Resolution;
}

double ScaleAdjFactor(const TProjectScale& scale)
{
    return ScaleAdjFactor(scale.Factor, scale.Resolution, scale.Units);
}

double RealLengthPerDrawingUnit(const TProjectScale& scale)
{
    return scale.TabletFactor * ScaleAdjFactor(scale);
}

double DrawingToRealLength(double drawingLength, const TProjectScale& scale)
{
    return drawingLength * RealLengthPerDrawingUnit(scale);
}

double RealToDrawingLength(double realLength, const TProjectScale& scale)
{
    const double perUnit = RealLengthPerDrawingUnit(scale);
    return perUnit == 0.0 ? 0.0 : realLength / perUnit;
}

double DrawingToRealArea(double drawingArea, const TProjectScale& scale)
{
    const double perUnit = RealLengthPerDrawingUnit(scale);
    return drawingArea * perUnit * perUnit;
}
