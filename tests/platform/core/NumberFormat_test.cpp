/*
 * Checks the conversions between numbers and text and the rounding to 32-bit integers. Most tests
 * walk a table of values and expected texts; two add random values from a fixed seed, so a failure
 * can be repeated. The exact form is checked together with parseFloat, since its promise is that
 * the pair loses nothing, while the general, mask and fixed forms round for display.
 */
#include "platform/core/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>

TEST(NumberFormat, GeneralFormIsShortestWithFifteenDigits)
{
    // Rounding to 15 digits turns 0.1 + 0.2, which is 0.30000000000000004, into 0.3. The exponent
    // appears once the whole part needs more than 15 digits, as for 1e15, and for small values
    // from 0.00001 down.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},           {100, "100"},          {-1.5, "-1.5"},        {0.1 + 0.2, "0.3"},
        {1e300, "1E300"},   {-1e300, "-1E300"},    {1.5e-7, "1.5E-7"},    {0.0001, "0.0001"},
        {0.00001, "1E-5"},  {123456789012345.0, "123456789012345"},   {1e15, "1E15"},
        {2.0 / 3.0, "0.666666666666667"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gv::formatFloatGeneral(c.value), c.text) << c.value;
}

TEST(NumberFormat, ExactFormReadsBackToTheSameDouble)
{
    EXPECT_EQ(gv::formatFloatExact(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(gv::formatFloatExact(1e300), "1E300");
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mant(-1, 1);
    std::uniform_int_distribution<int> exp(-300, 300);
    for (int i = 0; i < 2000; ++i) {
        // Scaling by a power of two from -300 to 300 covers very small and very large values of
        // both signs.
        const double v = std::ldexp(mant(rng), exp(rng));
        double back = 0;
        ASSERT_TRUE(gv::parseFloat(gv::formatFloatExact(v), back));
        EXPECT_EQ(back, v);
    }
}

TEST(NumberFormat, MasksOfTheDisplayFormats)
{
    // A value that rounds to zero loses its minus sign, and a point without decimals behind it is
    // dropped. 12.25 is exact in binary, so it is a true tie and goes to the even 12.2. Sections
    // separated by semicolons serve positive, negative and zero values; the negative one gets no
    // minus of its own, hence "(2.00)".
    const struct {
        const char* mask;
        double value;
        const char* text;
    } cases[] = {
        {"0.00", 3.14159, "3.14"},
        {"0.00", -0.001, "0.00"},
        {"#.##", 0, "0"}, // never an empty cell for a value
        {"#.##", 0.5, ".5"},
        {"#.##", 2, "2"},
        {"#0.0", 12.25, "12.2"},
        {"#.00", 7, "7.00"},
        {"0.0000", 1.31, "1.3100"},
        {"######.####", 12.5, "12.5"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"#,##0", 999, "999"},
        {"$#,##0", 1234, "$1,234"},
        {"0.0 \"ft\"", 2, "2.0 ft"},
        {"0.00;(0.00);\"zero\"", -2, "(2.00)"},
        {"0.00;(0.00);\"zero\"", 0, "zero"},
        {"0.00;(0.00);\"zero\"", 2, "2.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gv::formatFloatMask(c.value, c.mask), c.text) << c.mask << " " << c.value;
}

TEST(NumberFormat, MasksWithManyDecimalsOrHugeValuesShowEveryDigit)
{
    const std::string decimals(120, '0');
    EXPECT_EQ(gv::formatFloatMask(1.5, "0." + decimals), "1.5" + std::string(119, '0'));
    const std::string huge = gv::formatFloatMask(1e308, "#,##0." + decimals);
    EXPECT_EQ(huge.substr(0, 8), "100,000,");
    // 1e308 has 309 digits before the point, in 103 groups of three with 102 commas between them;
    // the point and 120 decimals follow.
    EXPECT_EQ(huge.size(), 309u + 102u + 1u + 120u);
}

TEST(NumberFormat, StrictParsers)
{
    double d = 0;
    EXPECT_TRUE(gv::parseFloat(" -2.5 ", d));
    EXPECT_EQ(d, -2.5);
    EXPECT_TRUE(gv::parseFloat("1E300", d));
    EXPECT_EQ(d, 1e300);
    EXPECT_TRUE(gv::parseFloat(".5", d));
    EXPECT_EQ(d, 0.5);
    // Blanks around a number are accepted, but the rest of the text must be one finite decimal
    // number with a point.
    for (const char* bad : {"", "1,5", "abc", "nan", "inf", "1.5x", "--1", "0x10"})
        EXPECT_FALSE(gv::parseFloat(bad, d)) << bad;

    std::int32_t i = 0;
    EXPECT_TRUE(gv::parseInt32("-2147483648", i));
    EXPECT_EQ(i, INT32_MIN);
    EXPECT_TRUE(gv::parseInt32("+12", i));
    EXPECT_EQ(i, 12);
    for (const char* bad : {"", "2147483648", "12.0", "1e3", "x"})
        EXPECT_FALSE(gv::parseInt32(bad, i)) << bad;
}

TEST(NumberFormat, RoundingGoesHalfToEvenAndChecksTheRange)
{
    EXPECT_EQ(gv::roundToInt32(2.5), 2);
    EXPECT_EQ(gv::roundToInt32(3.5), 4);
    EXPECT_EQ(gv::roundToInt32(-2.5), -2);
    EXPECT_EQ(gv::roundToInt32(-2.6), -3);
    EXPECT_EQ(gv::roundToInt32(2147483647.4), 2147483647);
    // The range is checked after rounding: 2147483647.4 comes down to the largest integer, while
    // this tie goes to the even 2147483648, which no longer fits.
    EXPECT_THROW(gv::roundToInt32(2147483647.5), std::range_error);
    EXPECT_THROW(gv::roundToInt32(-2147483649.0), std::range_error);
    EXPECT_THROW(gv::roundToInt32(std::nan("")), std::range_error);
}

// Fixed notation as printf writes it in the C locale, and so the same in
// every locale (a decimal comma set by the user changes nothing).
TEST(NumberFormat, FixedFormIsPrintfsInTheCLocale)
{
    // 7.35 is stored slightly below its decimal value and gives 7.3, whereas -2.5 and 1234567.125
    // are exact ties that go to even. Unlike the masks, this form keeps the sign of -0.00.
    // Decimals are held between 0 and 20: 25 gives 20 of them and -4 gives none.
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0, 2, "0.00"},        {7.35, 1, "7.3"},      {-2.5, 0, "-2"},        {1234567.125, 2, "1234567.12"},
        {-0.001, 2, "-0.00"},  {1e20, 1, "100000000000000000000.0"},           {0.1, 25, "0.10000000000000000555"},
        {3.0, -4, "3"},        {NAN, 2, "nan"},        {INFINITY, 1, "inf"},  {-INFINITY, 1, "-inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gv::formatFloatFixed(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> any(-1e7, 1e7);
    for (int i = 0; i < 2000; ++i) {
        const double v = any(random);
        const int d = i % 8;
        char expected[64];
        // snprintf follows the locale of the process, so this comparison relies on the tests
        // running in the C locale, which a program starts with.
        std::snprintf(expected, sizeof expected, "%.*f", d, v);
        EXPECT_EQ(gv::formatFloatFixed(v, d), expected) << v;
    }
}
