// The window's display settings in "Main Form": the width of the Takeoff
// page's properties panel, the report font and the plan map's contours.

#include "frmEarth_Base.h"

#include "TakeoffPage.h"

#include "dialogframework/PosSaver.h"

namespace {

// Font pitches as the settings file numbers them.
enum : int { kDefaultPitch = 0, kVariablePitch = 1, kFixedPitch = 2 };

} // namespace

void TfrmEarthBase::RestoreDisplaySettings(TFormPosSaver& s)
{
    fTakeoff->setPropertiesWidth(s.restoreInteger(QStringLiteral("Takeoff Splitter Position"), 200));

    QFont font = fReportFont;
    font.setFamily(s.restoreString(QStringLiteral("Report Font Name"), font.family()));
    fReportFontColor = s.restoreInteger(QStringLiteral("Report Font Color"), fReportFontColor);
    const int size = s.restoreInteger(QStringLiteral("Report Font Size"), font.pointSize());
    if (size > 0)
        font.setPointSize(size);
    fReportFontPitch = s.restoreInteger(QStringLiteral("Report Font Pitch"), kDefaultPitch);
    font.setFixedPitch(fReportFontPitch == kFixedPitch);
    fReportFont = font;
    fPlanCFContour = s.restoreInteger(QStringLiteral("Plan Cut Fill Contour Lines"), 0);
}

void TfrmEarthBase::SaveDisplaySettings(TFormPosSaver& s)
{
    s.saveInteger(QStringLiteral("Takeoff Splitter Position"), fTakeoff->propertiesWidth());
    s.saveString(QStringLiteral("Report Font Name"), fReportFont.family());
    s.saveInteger(QStringLiteral("Report Font Color"), fReportFontColor);
    s.saveInteger(QStringLiteral("Report Font Size"), fReportFont.pointSize());
    const int pitch = fReportFont.fixedPitch()               ? kFixedPitch
                      : fReportFontPitch == kVariablePitch ? kVariablePitch
                                                           : kDefaultPitch;
    s.saveInteger(QStringLiteral("Report Font Pitch"), pitch);
    s.saveInteger(QStringLiteral("Plan Cut Fill Contour Lines"), fPlanCFContour);
}

void TfrmEarthBase::setReportFont(const QFont& font, TColor color)
{
    fReportFont = font;
    fReportFontColor = color;
}
