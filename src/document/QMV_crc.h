#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// CRC-16/ARC (reflected polynomial 0xA001, initial 0, no final XOR) over the
// 8-bit text of a project file's lines.
class TQMVCRC_16 {
public:
    void Initialize() { fCRC16 = 0; }
    void Generate(std::string_view text);
    // True when the value, written as four upper-case hex digits, equals text exactly.
    bool Compare(std::string_view text) const { return AsText() == text; }
    std::string AsText() const;
    std::uint16_t Value() const { return fCRC16; }

private:
    std::uint16_t fCRC16 = 0;
};
