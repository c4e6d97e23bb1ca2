#pragma once

// The command template: a printed card of buttons laid on the tablet beside
// the drawing. Once its two corners are located, a puck packet inside it is
// a command, not a point. This unit holds the location, the geometry and the
// box test; the earthwork card's buttons and commands are in
// qmv_Template_Dirt.

#include "dialogframework/dlg_Base.h"
#include "digitizing/qmvbutton.h"
#include "digitizing/tablet_if.h"
#include "geometry/QMV_Base_Const.h"

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class Tdlg_Digitizer_Base;
namespace gv::tablet {
class SoundPlayer;
}

// A button of the card in template units, Y up (Top is the upper edge).
struct TButtonDef {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    std::int32_t Action = 0;
};
constexpr int TemplateButtonCount = 33;
using TTemplateButtons = std::array<TButtonDef, TemplateButtonCount>;

class TQMVCustomTemplateInterface : public TQMVBaseDlg {
    Q_OBJECT
public:
    using TQMVNumericPadEvent = std::function<void(std::int32_t KeyCode)>;
    using TNotifyEvent = std::function<void()>;

    explicit TQMVCustomTemplateInterface(QObject* owner = nullptr);

    // Tablet coordinates of the card's corners; (-1, -1) until located.
    TQMVRealPoint LowerLeft() const { return fLowerLeft; }
    TQMVRealPoint UpperRight() const { return fUpperRight; }
    // A corner is replaced when either coordinate differs; an enabled
    // template then takes its new skew and shrink.
    void SetLowerLeft(const TQMVRealPoint& p) { SetCorner(fLowerLeft, p); }
    void SetUpperRight(const TQMVRealPoint& p) { SetCorner(fUpperRight, p); }
    bool TemplateLocated() const;

    bool Enabled() const { return fEnabled; }
    // Enabling needs a located template with two distinct corners; else the
    // state stays as it is.
    void SetEnabled(bool value);
    bool VerticalTemplate() const { return fVerticalTemplate; }
    double Skew() const { return fSkew; }
    double Shrink() const { return fShrink; }

    TQMVTabletInterface* TabletInterface() const { return fTabletInterface; }
    void SetTabletInterface(TQMVTabletInterface* tablet) { fTabletInterface = tablet; }
    TQMVButtonHandler* ButtonHandler() const { return fButtonHandler; }
    void SetButtonHandler(TQMVButtonHandler* handler) { fButtonHandler = handler; }
    bool UseTabletInterface() const { return fUseTabletInterface; }
    void SetUseTabletInterface(bool v) { fUseTabletInterface = v; }
    // Without a tablet component there is no tablet.
    bool GetNoTabletConnected() const;
    // The sounds of commands; the system's player unless a test gives one.
    void SetSoundPlayer(gv::tablet::SoundPlayer* player) { fSound = player; }
    // Plays a system sound alias without waiting.
    void PlaySound(const char* alias);

    // The card's layout: size and buttons of the chosen orientation.
    TQMVRealPoint LayoutSize() const;
    const TTemplateButtons& Buttons() const { return fVerticalTemplate ? fVert_coords : fHoriz_coords; }

    // Locates the card with the puck (only with a tablet component); true
    // when it was located.
    bool LocateCommandTemplate(bool vertical);
    // Places the card from A, the lower-left corner of its first located
    // button, and B, the upper-right corner of the second. The template is
    // left disabled: the caller enables it.
    void PositionCommandTemplate(bool vertical, bool enable, const TQMVRealPoint& A, const TQMVRealPoint& B);
    // The tablet component's test: a packet inside the card is a command.
    void IsCommand(const TMyPacket& packet, bool Changed, bool& isCommand);
    // A tablet point in template units, rounded.
    TQMVRealPoint TemplateToUnits(const TQMVRealPoint& p) const;
    // The code of the first button holding the template point; -1 for none.
    std::int32_t FindTemplateButton(const TQMVRealPoint& t) const;

    QString RegisterMsg1Horiz, RegisterMsg2Horiz, RegisterMsg1Vert, RegisterMsg2Vert;
    TQMVNumericPadEvent OnNumericPad;
    TNotifyEvent OnStopDigitizing;

    // Runs the locate dialog and answers its modal result; tests put one in
    // place that feeds points.
    std::function<int(Tdlg_Digitizer_Base&)> RunDialog;

protected:
    // Acts on a packet inside the card (tablet point already in the
    // located corners' unit).
    virtual void DoTemplateCommand(const TMyPacket& packet, const TQMVRealPoint& at, bool Changed, bool& isCommand);

    TTemplateButtons fHoriz_coords{};
    TTemplateButtons fVert_coords{};
    double fHoriz_delta_X = 0, fHoriz_delta_y = 0, fVert_delta_X = 0, fVert_delta_y = 0;

private:
    void ComputeSkewShrink();
    void SetCorner(TQMVRealPoint& corner, const TQMVRealPoint& p);
    // A packet as the located corners were taken: scaled by the tablet
    // component's resolution.
    TQMVRealPoint PacketPoint(const TMyPacket& packet) const;

    TQMVRealPoint fLowerLeft{-1, -1};
    TQMVRealPoint fUpperRight{-1, -1};
    double fSkew = 0.0;
    double fShrink = 1.0;
    bool fVerticalTemplate = false;
    bool fEnabled = false;
    bool fUseTabletInterface = false;
    QPointer<TQMVTabletInterface> fTabletInterface;
    QPointer<TQMVButtonHandler> fButtonHandler;
    gv::tablet::SoundPlayer* fSound = nullptr;
};
