/*
 * Checks the document checksum against the known CRC-16/ARC check value and against a separate
 * bit-at-a-time computation, for text fed whole or in pieces.
 */
#include "document/QMV_crc.h"

#include <gtest/gtest.h>

namespace {

std::uint16_t bitwiseArc(std::string_view s)
{
    std::uint16_t crc = 0;
    for (unsigned char b : s) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

TEST(QMVCrc, CheckValueAndText)
{
    TQMVCRC_16 crc;
    crc.Initialize();
    crc.Generate("123456789");
    EXPECT_EQ(crc.Value(), 0xBB3D);
    EXPECT_TRUE(crc.Compare("BB3D"));
    EXPECT_FALSE(crc.Compare("bb3d"));
    EXPECT_FALSE(crc.Compare("BB3D "));
}

TEST(QMVCrc, PiecewiseEqualsWholeAndMatchesBitwise)
{
    // The explicit length 6 spans the raw bytes above 0x7F, and the empty line must leave the
    // running value as it is.
    const std::string lines[] = {"[Header]=12", std::string("1=\xE9\t\xFF\x80", 6), "", "Z=9\t1.25"};
    TQMVCRC_16 crc;
    std::string all;
    for (const auto& l : lines) {
        crc.Generate(l);
        all += l;
    }
    EXPECT_EQ(crc.Value(), bitwiseArc(all));
    // Initialize drops the running value, and zero still prints as four digits.
    crc.Initialize();
    EXPECT_EQ(crc.AsText(), "0000");
}

} // namespace
