#pragma once

// The digitizer button map: an action and a sound for each of the 32 puck
// buttons (the bit numbers of a packet's button mask), kept in the settings
// file, and the tables of the button setup dialog.

#include "dialogframework/dlg_Base.h"
#include "digitizing/tablet_if.h"

#include <QPointer>
#include <QStringList>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum TDigitizerAction : std::int32_t {
    daNone = 0,
    daPoint = 1,
    daStopDigitizing = 2,
    daSelect = 3,
    daNewObject = 4,
    daToggleSubtype = 5,
    daSetElevation = 6,
    daIncreaseElevation = 7,
    daDecreaseElevation = 8,
    daPopupMenu = 9,
    daDeleteLastPoint = 10,
    daArc = 11,
    daCircleCenterRadius = 12,
    daCircle3Points = 13,
    daRectangle = 14,
    daNoAction = 15, // also: no button pressed
    daPositiveNegativeArea = 16,
};

struct TButtonInfo {
    std::int32_t Action = daNone;
    std::int32_t SoundAction = 0; // 0 none ... 7 default, 8 sound file
    std::string Sound;            // the sound file
};
constexpr int ButtonCount = 32;
using TButtonInfoArray = std::array<TButtonInfo, ButtonCount>;

namespace gv::tablet {

// The setup dialog's action list: the action an item stores, and the item
// an action shows (item 0, "No Action", for actions the list lacks).
QStringList ActionItemCaptions();
std::int32_t ActionOfItem(int item);
int ItemOfAction(std::int32_t action);

// "No Sound" ... "WAV File"; the index is the sound action.
QStringList SoundItemCaptions();

// The recommended actions of buttons 0, 1, ... (at most 16 of them).
std::vector<std::int32_t> RecommendedActions(bool virtualTablet, const std::string& wintabId, int buttons);

// The tab captions of the Buttons page. Default names (nameSource 1) or the
// driver's names (0, taken from driverNames).
QStringList ButtonTabCaptions(bool virtualTablet, int nameSource, int buttons, const QStringList& driverNames);

// A cursor type as listed: its name, with its button count unless the name
// speaks of buttons itself.
QString CursorTypeCaption(const QString& name, int buttons);

} // namespace gv::tablet

class TQMVButtonHandler : public TQMVBaseDlg {
    Q_OBJECT
public:
    explicit TQMVButtonHandler(QObject* owner = nullptr);

    // The button's entry; a button outside 0..31 answers no action, no sound.
    std::int32_t getAction(int button) const;
    std::int32_t getSoundAction(int button) const;
    std::string getSound(int button) const;
    TButtonInfo& entry(int button) { return fButtonInfo.at(static_cast<std::size_t>(button)); }
    TButtonInfoArray& ButtonInfo() { return fButtonInfo; }

    int Source() const { return fSource; }
    int Version() const { return fVersion; }
    // How many entries a save writes.
    int ButtonCount() const { return fButtonCount; }
    void SetButtonCount(int count) { fButtonCount = count; }
    QString ButtonKey() const { return GetRegKey(); }
    void SetButtonKey(const QString& key) { SetRegKey(key); }

    // From and to the section "Buttons" of the settings file. An unreadable
    // file leaves every entry at no action; a failing save is reported. A
    // file without the section (a first start) gives the default actions.
    virtual void LoadButtonInfo();
    virtual void SaveButtonInfo();

protected:
    // The actions of buttons 0, 1, ... before any were set up; none here.
    virtual std::vector<std::int32_t> DefaultActions() const { return {}; }

    TButtonInfoArray fButtonInfo{};
    int fSource = 1;
    int fButtonCount = 0;
    int fVersion = 0;
};

class TQMVButtonHandler_Dirt : public TQMVButtonHandler {
    Q_OBJECT
public:
    explicit TQMVButtonHandler_Dirt(QObject* owner = nullptr);

    TQMVTabletInterface* TabletInterface() const { return fTabletInterface; }
    void SetTabletInterface(TQMVTabletInterface* tablet) { fTabletInterface = tablet; }

    // Runs "Cursor/Button Setup" and answers its modal result (1 = OK).
    int SetupButtons();

protected:
    // The recommended actions for the tablet's puck, so that a first start
    // digitizes without a visit to the button setup.
    std::vector<std::int32_t> DefaultActions() const override;

private:
    QPointer<TQMVTabletInterface> fTabletInterface;
};
