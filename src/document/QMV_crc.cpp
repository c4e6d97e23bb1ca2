/*
 * Computes the checksum a byte at a time from two 16-entry tables built at compile time, one for
 * each half of a byte; Generate carries its value from call to call, so text fed in pieces gives
 * the same result as text fed whole.
 */
#include "QMV_crc.h"

#include <array>

namespace {

constexpr std::uint16_t crcOfNibble(unsigned nibble, int shift)
{
    // CRC of one nibble placed at the given bit offset, reflected 0xA001.
    std::uint16_t crc = static_cast<std::uint16_t>(nibble << shift);
    for (int i = 0; i < 8; ++i)
        crc = (crc & 1u) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001u) : static_cast<std::uint16_t>(crc >> 1);
    return crc;
}

constexpr std::array<std::uint16_t, 16> makeTable(int shift)
{
    std::array<std::uint16_t, 16> t{};
    for (unsigned n = 0; n < 16; ++n)
        t[n] = crcOfNibble(n, shift);
    return t;
}

constexpr auto kLow = makeTable(0);
constexpr auto kHigh = makeTable(4);

} // namespace

void TQMVCRC_16::Generate(std::string_view text)
{
    std::uint16_t crc = fCRC16;
    for (unsigned char b : text) {
        // Example: from 0, byte 0x31 gives x = 0x31, so entry 3 of kHigh and entry 1 of kLow are
        // combined.
        const unsigned x = (b ^ crc) & 0xFFu;
        crc = static_cast<std::uint16_t>(kHigh[(x >> 4) & 15u] ^ kLow[x & 15u] ^ (crc >> 8));
    }
    fCRC16 = crc;
}

std::string TQMVCRC_16::AsText() const
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s(4, '0');
    // Highest digit first, leading zeros kept: 0x0A1F gives "0A1F".
    for (int i = 0; i < 4; ++i)
        s[static_cast<std::size_t>(i)] = kHex[(fCRC16 >> (12 - 4 * i)) & 15u];
    return s;
}
