#pragma once

#include <cstdint>
#include <string>

namespace gv {

// A font as the core hands it on to dialogs and reports; the UI maps it to
// a real font (a family this system lacks falls back to the system font).
struct FontInfo {
    std::string family;
    double pointSize = 0.0; // 0: the UI's default size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::int32_t color = 0; // 0x00BBGGRR

    friend bool operator==(const FontInfo&, const FontInfo&) = default;
};

} // namespace gv
