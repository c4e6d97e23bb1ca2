#pragma once

// The earthwork command template: the card's 33 buttons in its horizontal
// (6550 x 1800) and vertical (1800 x 5600) layouts and the take-off commands
// they raise. Keypad buttons go through OnNumericPad as key codes.

#include "digitizing/qmvTemplateBase.h"

class TQMVTemplateInterfaceDirt : public TQMVCustomTemplateInterface {
    Q_OBJECT
public:
    explicit TQMVTemplateInterfaceDirt(QObject* owner = nullptr);

    TNotifyEvent OnSelect, OnProjectBoundary, OnTopsoilStrip, OnTopsoilRespread, OnInclude, OnExclude;
    TNotifyEvent OnContourLine, OnPointElevation, OnAreaElevation, OnExisting, OnProposed;
    TNotifyEvent OnIncreaseElevation, OnDecreaseElevation, OnSetElevation, OnDeleteLastPoint, OnSaveFile;
    // No button raises these two.
    TNotifyEvent OnTrench, OnBoreLog;

    // Raises the command of a code (1 to 33); false for any other code.
    bool RaiseCommand(std::int32_t code);

protected:
    void DoTemplateCommand(const TMyPacket& packet, const TQMVRealPoint& at, bool Changed, bool& isCommand) override;
};
