/*
 * Supplies the two layouts of a 33-button card and turns a press on it into an event. The
 * constructor gives both tables and sizes to the base class, which picks one by orientation and
 * calls DoTemplateCommand for a packet inside the card. That method finds the button under the
 * point and passes its code to RaiseCommand, which raises the matching event. The code alone links
 * layout and event, so both tables must use the same codes.
 */
#include "digitizing/qmv_Template_Dirt.h"

namespace {

// Left, Top, Right, Bottom -> code, in the card's table order.
constexpr TTemplateButtons HorizontalButtons{{
    {0, 375, 850, 0, 1},         {950, 375, 1800, 0, 2},      {950, 850, 1800, 475, 3},
    {1900, 375, 2750, 0, 4},     {1900, 850, 2750, 475, 5},   {1900, 1325, 2750, 950, 6},
    {1900, 1800, 2275, 1425, 7}, {2375, 1800, 2750, 1425, 8}, {2850, 375, 3700, 0, 9},
    {2850, 850, 3700, 475, 10},  {2850, 1325, 3700, 950, 11}, {2850, 1800, 3225, 1425, 12},
    {3325, 1800, 3700, 1425, 13}, {3800, 375, 4175, 0, 14},   {4275, 375, 4650, 0, 15},
    {3800, 850, 4650, 475, 16},  {3800, 1325, 4650, 950, 17}, {3800, 1800, 4650, 1425, 18},
    {4750, 375, 5600, 0, 20},    {4750, 850, 5125, 475, 21},  {4750, 1325, 5125, 950, 24},
    {4750, 1800, 5125, 1425, 27}, {5225, 850, 5600, 475, 22}, {5225, 1325, 5600, 950, 25},
    {5225, 1800, 5600, 1425, 28}, {5700, 375, 6075, 0, 31},   {5700, 850, 6075, 475, 23},
    {5700, 1325, 6075, 950, 26}, {5700, 1800, 6075, 1425, 29}, {6175, 850, 6550, 0, 30},
    {6175, 1325, 6550, 950, 32}, {6175, 1800, 6550, 1425, 33}, {0, 850, 850, 475, 19},
}};

// Holds the same codes as the horizontal table, each once. Buttons are set 100 units apart, and a
// point in a gap, such as (900, 5000), belongs to none.
constexpr TTemplateButtons VerticalButtons{{
    {0, 5600, 850, 5225, 1},     {950, 5125, 1800, 4750, 2},  {0, 5125, 850, 4750, 3},
    {950, 4175, 1800, 3800, 4},  {0, 4175, 850, 3800, 5},     {950, 4650, 1800, 4275, 6},
    {0, 4650, 375, 4275, 7},     {475, 4650, 850, 4275, 8},   {0, 3225, 850, 2850, 9},
    {950, 3225, 1800, 2850, 10}, {950, 3700, 1800, 3325, 11}, {0, 3700, 375, 3325, 12},
    {475, 3700, 850, 3325, 13},  {950, 2275, 1325, 1900, 14}, {1425, 2275, 1800, 1900, 15},
    {0, 2275, 850, 1900, 16},    {950, 2750, 1800, 2375, 17}, {0, 2750, 850, 2375, 18},
    {0, 375, 850, 0, 20},        {0, 850, 375, 475, 21},      {0, 1325, 375, 950, 24},
    {0, 1800, 375, 1425, 27},    {475, 850, 850, 475, 22},    {475, 1325, 850, 950, 25},
    {475, 1800, 850, 1425, 28},  {950, 375, 1325, 0, 31},     {950, 850, 1325, 475, 23},
    {950, 1325, 1325, 950, 26},  {950, 1800, 1325, 1425, 29}, {1425, 850, 1800, 0, 30},
    {1425, 1325, 1800, 950, 32}, {1425, 1800, 1800, 1425, 33}, {950, 5600, 1800, 5225, 19},
}};

// The key code of a keypad button (codes 14, 15 and 20 to 33); 0 for the others.
std::int32_t KeyOfCode(std::int32_t code)
{
    switch (code) {
    case 14:
        return 8; // backspace
    case 15:
        return 35; // End
    case 30:
        return 13; // Enter
    case 31:
        return '.';
    case 32:
        return '+';
    case 33:
        return '-';
    default:
        // Digit buttons run in order from code 20, so code 27 gives '0' + 7, the character '7'.
        return code >= 20 && code <= 29 ? '0' + (code - 20) : 0;
    }
}

} // namespace

TQMVTemplateInterfaceDirt::TQMVTemplateInterfaceDirt(QObject* owner) : TQMVCustomTemplateInterface(owner)
{
    fHoriz_coords = HorizontalButtons;
    fVert_coords = VerticalButtons;
    fHoriz_delta_X = 6550;
    fHoriz_delta_y = 1800;
    fVert_delta_X = 1800;
    fVert_delta_y = 5600;
}

bool TQMVTemplateInterfaceDirt::RaiseCommand(std::int32_t code)
{
    if (code < 1 || code > TemplateButtonCount)
        return false;
    // Keypad codes leave here, so the lookup below never meets the empty slots of 14 and 15, and
    // its array can end at code 19.
    if (const std::int32_t key = KeyOfCode(code)) {
        if (OnNumericPad)
            OnNumericPad(key);
        return true;
    }
    // Codes 1 to 13 and 16 to 19, in code order.
    TNotifyEvent* const commands[] = {&OnStopDigitizing, &OnDeleteLastPoint, &OnSelect, &OnTopsoilRespread,
                                      &OnTopsoilStrip, &OnProjectBoundary, &OnInclude, &OnExclude,
                                      &OnAreaElevation, &OnPointElevation, &OnContourLine, &OnExisting,
                                      &OnProposed, nullptr, nullptr, &OnSetElevation, &OnDecreaseElevation,
                                      &OnIncreaseElevation, &OnSaveFile};
    // The index is the code less one: 17 reads slot 16, OnDecreaseElevation. An event without a
    // handler is skipped, yet the code still counts as raised.
    if (TNotifyEvent* e = commands[code - 1]; e && *e)
        (*e)();
    return true;
}

void TQMVTemplateInterfaceDirt::DoTemplateCommand(const TMyPacket& packet, const TQMVRealPoint& at, bool Changed,
                                                  bool& isCommand)
{
    // Set before the press test, so that a release or a held button on the card is still claimed
    // as a command.
    isCommand = true;
    // A release, or the button held on, is no new press.
    if (packet.pkButtons == 0 || !Changed)
        return;
    // On the horizontal card (2000, 1500) lies in the button 1900 to 2275 by 1425 to 1800, code 7,
    // which raises OnInclude. A point in a gap gives -1 and only the error sound.
    const std::int32_t code = FindTemplateButton(TemplateToUnits(at));
    if (code < 1 || code > TemplateButtonCount) {
        PlaySound("SystemError");
        return;
    }
    PlaySound("SystemAsterisk");
    RaiseCommand(code);
}
