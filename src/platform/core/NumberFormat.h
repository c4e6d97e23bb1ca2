#pragma once

// Number <-> text conversions that never depend on the user's locale: the
// decimal separator is always ".". Used by the dataset's fields and by
// anything that writes numbers into files.

#include <cstdint>
#include <string>
#include <string_view>

namespace gv {

// The shortest general form with at most 15 significant digits: no trailing
// zeros, no point for whole numbers, "E" notation when the decimal exponent
// is below -4 or above 15 digits (1E300, 1.5E-7, 0.0001, 123.25).
std::string formatFloatGeneral(double value);

// The shortest text that reads back to exactly the same double ("." and
// "E" notation as above, up to 17 significant digits).
std::string formatFloatExact(double value);

// Formats by a display mask: '0' a digit always shown, '#' a digit shown
// when significant, '.' the decimal point, ',' anywhere in the integer part
// groups thousands, text in quotes and other characters before the first or
// after the last digit placeholder are copied. Up to three sections separated
// by ';' (positive; negative; zero). A mask with an exponent ('E') falls back
// to the general form. A value whose mask leaves no digit at all (0 with
// "#.##") shows "0" rather than nothing.
std::string formatFloatMask(double value, std::string_view mask);

// Fixed notation with the given number of decimals (0 to 20), no grouping,
// as printf's "%.*f" writes it in the C locale ("nan", "inf", "-inf" for
// values that are not numbers) whatever locale the program runs in.
std::string formatFloatFixed(double value, int decimals);

// Strict parsers: optional blanks around, an optional sign, digits, for
// reals a "." fraction and an exponent. No other characters, no "nan"/"inf".
bool parseFloat(std::string_view text, double& value);
bool parseInt32(std::string_view text, std::int32_t& value);

// Rounds to the nearest integer, halves to even; throws std::range_error
// when the result leaves the signed 32-bit range (or the value is not a number).
std::int32_t roundToInt32(double value);

} // namespace gv
