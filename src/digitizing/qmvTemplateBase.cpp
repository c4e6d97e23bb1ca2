/*
 * Keeps where a card of buttons lies on the tablet and converts tablet points into the card's own
 * units. LocateCommandTemplate gets two points from a dialog, PositionCommandTemplate turns them
 * into the stored corners, and enabling the template derives skew and shrink from those corners.
 * IsCommand scales a packet, tests it against the corners and hands a hit to the virtual
 * DoTemplateCommand. Skew and shrink are refreshed only while the template is enabled, so
 * TemplateToUnits relies on SetEnabled(true) having run for the current corners.
 */
#include "digitizing/qmvTemplateBase.h"

#include "digitizing/DrawingRegistration.h"
#include "digitizing/TabletSound.h"
#include "digitizing/dlgDigBase.h"

#include <cmath>

namespace {

// Clockwise from the Y axis.
double AngleFromY(double x, double y) { return std::atan2(x, y); }
// Counter-clockwise from the X axis.
double AngleFromX(double x, double y) { return std::atan2(y, x); }

} // namespace

TQMVCustomTemplateInterface::TQMVCustomTemplateInterface(QObject* owner) : TQMVBaseDlg(owner) {}

void TQMVCustomTemplateInterface::SetCorner(TQMVRealPoint& corner, const TQMVRealPoint& p)
{
    if (p.X == corner.X && p.Y == corner.Y)
        return;
    corner = p;
    if (fEnabled)
        ComputeSkewShrink();
}

// A single coordinate of -1 is enough to count as not located, so a corner placed at exactly -1 on
// either axis reads the same way.
bool TQMVCustomTemplateInterface::TemplateLocated() const
{
    return fLowerLeft.X != -1 && fLowerLeft.Y != -1 && fUpperRight.X != -1 && fUpperRight.Y != -1;
}

void TQMVCustomTemplateInterface::SetEnabled(bool value)
{
    if (value == fEnabled || !TemplateLocated())
        return;
    // Two corners on one spot give no card to find buttons on.
    if (value && fLowerLeft.X == fUpperRight.X && fLowerLeft.Y == fUpperRight.Y)
        return;
    fEnabled = value;
    if (fEnabled)
        ComputeSkewShrink();
}

void TQMVCustomTemplateInterface::ComputeSkewShrink()
{
    const TQMVRealPoint size = LayoutSize();
    const double dx = fUpperRight.X - fLowerLeft.X, dy = fUpperRight.Y - fLowerLeft.Y;
    const double length = std::hypot(dx, dy);
    // Card direction minus layout direction, both clockwise from Y and in radians: a card turned
    // counter-clockwise gives a negative skew. Shrink is layout units per tablet unit, so a 6550 x
    // 1800 layout lying on 3275 x 900 gives 2.
    fSkew = AngleFromY(dx, dy) - AngleFromY(size.X, size.Y);
    // Corners on one spot keep the factor at 1.0 instead of dividing by zero.
    fShrink = length > 0 ? std::hypot(size.X, size.Y) / length : 1.0;
}

bool TQMVCustomTemplateInterface::GetNoTabletConnected() const
{
    return !fTabletInterface || fTabletInterface->NoTabletConnected();
}

TQMVRealPoint TQMVCustomTemplateInterface::LayoutSize() const
{
    return fVerticalTemplate ? TQMVRealPoint{fVert_delta_X, fVert_delta_y} : TQMVRealPoint{fHoriz_delta_X, fHoriz_delta_y};
}

bool TQMVCustomTemplateInterface::LocateCommandTemplate(bool vertical)
{
    if (!fTabletInterface)
        return false;
    TdlgLocateTemplate dialog(qobject_cast<QWidget*>(parent()));
    if (Font())
        dialog.setFont(*Font());
    dialog.SetTabletInterface(fTabletInterface);
    if (fButtonHandler)
        dialog.SetButtonHandler(fButtonHandler);
    dialog.fVerticalTemplate = vertical;
    dialog.fRegisterMsg1Horiz = RegisterMsg1Horiz;
    dialog.fRegisterMsg2Horiz = RegisterMsg2Horiz;
    dialog.fRegisterMsg1Vert = RegisterMsg1Vert;
    dialog.fRegisterMsg2Vert = RegisterMsg2Vert;
    dialog.setHelpContext(HelpContext());
    dialog.SetINIFile(GetINIFile());
    dialog.SetINISection(GetINISection());
    const int result = RunDialog ? RunDialog(dialog) : dialog.exec();
    // Any other result leaves the earlier corners and the enabled state as they were.
    if (result != mrOk)
        return false;
    PositionCommandTemplate(vertical, true, dialog.fLocatePoint0, dialog.fLocatePoint1);
    return true;
}

void TQMVCustomTemplateInterface::PositionCommandTemplate(bool vertical, bool, const TQMVRealPoint& A,
                                                          const TQMVRealPoint& B)
{
    // Disabling has to come before the corner is cleared: with a corner at (-1, -1) SetEnabled
    // returns early and the template would stay enabled.
    SetEnabled(false);
    SetUpperRight({-1, -1});
    fVerticalTemplate = vertical;
    const TQMVRealPoint size = LayoutSize();
    // k and scale carry the layout's diagonal onto the line from A to B, so place(0, 0) gives A
    // and place(size.X, size.Y) gives B, up to rounding.
    const double k = AngleFromY(B.X - A.X, B.Y - A.Y) - AngleFromY(size.X, size.Y);
    const double scale = std::hypot(B.X - A.X, B.Y - A.Y) / std::hypot(size.X, size.Y);
    const auto place = [&](double x, double y) {
        const double d = std::hypot(x, y) * scale;
        const double alpha = AngleFromX(x, y) - k;
        return TQMVRealPoint{std::nearbyint(d * std::cos(alpha)) + A.X, std::nearbyint(d * std::sin(alpha)) + A.Y};
    };
    SetLowerLeft(place(0, 0));
    SetUpperRight(place(size.X, size.Y));
}

TQMVRealPoint TQMVCustomTemplateInterface::TemplateToUnits(const TQMVRealPoint& p) const
{
    const double dx = p.X - fLowerLeft.X, dy = p.Y - fLowerLeft.Y;
    // Undoes the card's scale and turn about its lower-left corner. With shrink 2 and skew 0, a
    // point 100 right of that corner and 50 above it becomes (200, 100).
    const double d = std::hypot(dx, dy) * fShrink;
    const double alpha = AngleFromX(dx, dy) + fSkew;
    return {std::nearbyint(d * std::cos(alpha)), std::nearbyint(d * std::sin(alpha))};
}

std::int32_t TQMVCustomTemplateInterface::FindTemplateButton(const TQMVRealPoint& t) const
{
    for (const TButtonDef& b : Buttons())
        if (b.Left <= t.X && t.X <= b.Right && b.Bottom <= t.Y && t.Y <= b.Top)
            return b.Action;
    return -1;
}

TQMVRealPoint TQMVCustomTemplateInterface::PacketPoint(const TMyPacket& packet) const
{
    const int resolution = fTabletInterface ? fTabletInterface->Resolution() : 1000;
    return {double(gv::tablet::ScaleTabletCoordinate(packet.pkX, resolution)),
            double(gv::tablet::ScaleTabletCoordinate(packet.pkY, resolution))};
}

void TQMVCustomTemplateInterface::IsCommand(const TMyPacket& packet, bool Changed, bool& isCommand)
{
    isCommand = false;
    if (!TemplateLocated())
        return;
    // The corners were taken from scaled packets: the packet is compared in that unit.
    const TQMVRealPoint p = PacketPoint(packet);
    isCommand = fLowerLeft.X <= p.X && p.X <= fUpperRight.X && fLowerLeft.Y <= p.Y && p.Y <= fUpperRight.Y;
    if (isCommand)
        DoTemplateCommand(packet, p, Changed, isCommand);
}

void TQMVCustomTemplateInterface::DoTemplateCommand(const TMyPacket&, const TQMVRealPoint&, bool, bool& isCommand)
{
    isCommand = true;
}

void TQMVCustomTemplateInterface::PlaySound(const char* alias)
{
    (fSound ? *fSound : gv::tablet::SystemSoundPlayer()).PlayAlias(alias);
}
