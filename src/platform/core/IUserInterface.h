#pragma once

// Everything the core asks of the user: message boxes, file choices, the
// save-phase choice, the mouse pointer, and letting pending events run.

#include "platform/core/FontInfo.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gv {

enum class MsgIcon { None, Information, Warning, Error, Question };

enum class MsgButton : unsigned {
    None = 0,
    Ok = 1u << 0,
    Cancel = 1u << 1,
    Yes = 1u << 2,
    No = 1u << 3,
    Abort = 1u << 4,
    Retry = 1u << 5,
    Ignore = 1u << 6,
    All = 1u << 7,
    YesToAll = 1u << 8,
    NoToAll = 1u << 9,
    Close = 1u << 10,
};

// A set of buttons: MsgButton::Yes | MsgButton::No.
class MsgButtons {
public:
    constexpr MsgButtons() = default;
    constexpr MsgButtons(MsgButton b) : bits_(static_cast<unsigned>(b)) {}
    constexpr bool has(MsgButton b) const
    {
        return b != MsgButton::None && (bits_ & static_cast<unsigned>(b)) == static_cast<unsigned>(b);
    }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr unsigned bits() const { return bits_; }
    constexpr MsgButtons operator|(MsgButtons o) const { return fromBits(bits_ | o.bits_); }
    friend constexpr bool operator==(MsgButtons, MsgButtons) = default;
    static constexpr MsgButtons fromBits(unsigned b)
    {
        MsgButtons r;
        r.bits_ = b;
        return r;
    }

private:
    unsigned bits_ = 0;
};

constexpr MsgButtons operator|(MsgButton a, MsgButton b)
{
    return MsgButtons(a) | MsgButtons(b);
}

struct MessageBoxRequest {
    MsgIcon icon = MsgIcon::None;
    std::string title;
    std::string text;
    MsgButtons buttons = MsgButton::Ok;
    // The button Enter presses; None: the first of the buttons.
    MsgButton defaultButton = MsgButton::None;
    // Non-zero: F1 in the box opens this help context.
    int helpContext = 0;
    // Captions in place of the standard ones, for choices that are no plain
    // yes or no: {MsgButton::Yes, "&Overwrite"}.
    std::vector<std::pair<MsgButton, std::string>> captions;
};

// A file choice. `filter` uses the design's form "Name|*.ext|All Files|*.*".
struct FileDialogRequest {
    std::string title;
    std::string initialDir;
    std::string fileName;   // preset name (may include a folder)
    std::string defaultExt; // without the dot, e.g. "ewd"
    std::string filter;
};

// The choices of the Save Phase dialog.
struct SavePhaseChoice {
    bool SaveExistingAsProposed = false;
    bool SaveProposedAsExisting = true;
    bool SaveNormal = false;
    bool SaveExistingContourLines = false;
    bool SaveExistingPoints = false;
    bool SaveExistingAreas = false;
    bool SaveExistingDesignLines = false;
    bool SaveProposedContourLines = true;
    bool SaveProposedPoints = true;
    bool SaveProposedAreas = true;
    bool SaveProposedDesignLines = true;
    bool SaveTopsoilStrip = false;
    bool SaveTopsoilRespread = false;
    bool SaveTrenches = false;
    bool SaveBoringLogs = false;

    friend bool operator==(const SavePhaseChoice&, const SavePhaseChoice&) = default;
};

enum class Cursor { Default, Busy };

enum class PumpMode {
    RepaintOnly, // only paint pending updates; no input is handled
    All,         // every pending event, input included (inside the busy dialog)
};

class IUserInterface {
public:
    virtual ~IUserInterface() = default;

    // Shows a modal message box and returns the button pressed. A box closed
    // without a button (Esc, close box) answers Cancel when offered, else No,
    // else the only button.
    virtual MsgButton messageBox(const MessageBoxRequest& request) = 0;

    // Shows an error message under the program's title: the way exceptions
    // that end an operation reach the user.
    virtual void showException(const std::string& message) = 0;

    // The open dialog accepts only an existing file; the save dialog asks
    // before overwriting. nullopt when the user cancelled.
    virtual std::optional<std::string> chooseOpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> chooseSaveFile(const FileDialogRequest& request) = 0;

    // The Save Phase dialog; it keeps its place in the settings file named.
    // nullopt when the user cancelled.
    virtual std::optional<SavePhaseChoice> chooseSavePhase(const std::string& iniFileName,
                                                           const FontInfo& font) = 0;

    virtual Cursor cursor() const = 0;
    virtual void setCursor(Cursor cursor) = 0;

    virtual void pumpEvents(PumpMode mode) = 0;
};

// Convenience forms of messageBox.
inline MsgButton showMessage(IUserInterface& ui, MsgIcon icon, const std::string& title,
                             const std::string& text, MsgButtons buttons = MsgButton::Ok,
                             MsgButton defaultButton = MsgButton::None, int helpContext = 0)
{
    return ui.messageBox(MessageBoxRequest{icon, title, text, buttons, defaultButton, helpContext, {}});
}

// Sets a pointer for a scope and puts the previous one back on every way out.
class CursorGuard {
public:
    CursorGuard(IUserInterface& ui, Cursor c) : ui_(ui), saved_(ui.cursor()) { ui_.setCursor(c); }
    ~CursorGuard() { ui_.setCursor(saved_); }
    CursorGuard(const CursorGuard&) = delete;
    CursorGuard& operator=(const CursorGuard&) = delete;

private:
    IUserInterface& ui_;
    Cursor saved_;
};

} // namespace gv
