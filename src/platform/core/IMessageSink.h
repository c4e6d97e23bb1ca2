#pragma once

// Messages the document and the windows post to the main window, so that
// follow-up work runs after the current event has finished.

#include <cstdint>

namespace gv {

struct WindowMessage {
    std::uint32_t msg = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;

    friend bool operator==(const WindowMessage&, const WindowMessage&) = default;
};

inline constexpr std::uint32_t WM_USER = 0x0400;

// Posted by the main window to itself on its first activation.
inline constexpr std::uint32_t WM_STARTUP = WM_USER + 26; // 0x041A

// Posted by the document.
inline constexpr std::uint32_t WM_NEWAREA = 0x8100;        // wParam previous area, lParam new area
inline constexpr std::uint32_t WM_REGIONSCHANGED = 0x8120;
inline constexpr std::uint32_t WM_AREASCHANGED = 0x8121;
inline constexpr std::uint32_t WM_BORINGSCHANGED = 0x8130;

// Posted by the windows: point digitized and the new-object prompts.
inline constexpr std::uint32_t WM_PROMPTBORINGLOG = 0x8103;
inline constexpr std::uint32_t WM_POINTDIGITIZED = 0x8108;
inline constexpr std::uint32_t WM_PROMPTPOINTELEV = 0x8110;
inline constexpr std::uint32_t WM_PROMPTDESIGNLINE = 0x8111;
inline constexpr std::uint32_t WM_PROMPTCONTOUR = 0x8112;
inline constexpr std::uint32_t WM_PROMPTAREA = 0x8113;
inline constexpr std::uint32_t WM_PROMPTTRENCH = 0x8114;
inline constexpr std::uint32_t WM_PROMPTREGION = 0x8115;
inline constexpr std::uint32_t WM_PROMPTLENGTH = 0x8116;

// Popup-menu notifications, delivered at once to the active form.
inline constexpr std::uint32_t WM_POPUPLOOPLEFT = 0xAFFD;
inline constexpr std::uint32_t WM_POPUPLOOPENTERED = 0xAFFE;
inline constexpr std::uint32_t WM_POPUPMENUCLOSED = 0xAFFF;

class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    // Queues the message; it is handled later, after the current event.
    virtual void post(const WindowMessage& message) = 0;

    void postMessage(std::uint32_t msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0)
    {
        post(WindowMessage{msg, wParam, lParam});
    }
};

} // namespace gv
