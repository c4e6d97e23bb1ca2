/*
 * Turns numbers into text and text into numbers with to_chars and from_chars, so the locale has no
 * influence. The general and exact forms get scientific text, which splitScientific() reduces to
 * digits and exponent and layOut() arranges as plain or E notation. The mask form picks a section
 * of the mask by the sign of the value, has parseSection() turn it into counts and literals, and
 * then edits the digits of a fixed-point text. The parsers share takeSign() and change their
 * output argument only on success. No state is kept between calls.
 */
#include "platform/core/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace gv {

namespace {

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Significant digits (no trailing zeros) and the decimal exponent of the
// first digit, from a scientific text "d.ddde+XX".
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// "1.50000000000000e+02" gives digits "15" and exponent 2.
Decimal splitScientific(const char* first, const char* last)
{
    Decimal d;
    const char* p = first;
    for (; p != last && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits += *p;
    if (p != last) {
        ++p;
        // from_chars does not accept a leading plus.
        if (p != last && *p == '+')
            ++p;
        std::from_chars(p, last, d.exponent); // to_chars leaves no terminator to stop at
    }
    // One digit is always left, which layOut() relies on when it takes digits[0].
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Lays out digits the way the general form does.
std::string layOut(bool negative, const Decimal& d)
{
    std::string out = negative ? "-" : "";
    const int pointAt = d.exponent + 1; // digits before the decimal point
    const int n = static_cast<int>(d.digits.size());
    // E notation starts at 1E15 and below 0.0001: 1E-5 has pointAt -4, while 0.0001 has -3 and is
    // still written out.
    if (pointAt > 15 || pointAt < -3) {
        out += d.digits[0];
        if (n > 1) {
            out += '.';
            out.append(d.digits, 1);
        }
        out += 'E';
        if (d.exponent < 0)
            out += '-';
        out += std::to_string(std::abs(d.exponent));
    } else if (pointAt <= 0) {
        out += "0.";
        // 0.05 has digit "5" and exponent -2, so pointAt is -1 and one zero follows the point.
        out.append(static_cast<std::size_t>(-pointAt), '0');
        out += d.digits;
    } else if (n <= pointAt) {
        out += d.digits;
        // 1200 has digits "12" and pointAt 4, so two zeros are added.
        out.append(static_cast<std::size_t>(pointAt - n), '0');
    } else {
        out.append(d.digits, 0, static_cast<std::size_t>(pointAt));
        out += '.';
        out.append(d.digits, static_cast<std::size_t>(pointAt));
    }
    return out;
}

std::string nonFinite(double value)
{
    // Tested first because NaN < 0 is false and would come out as "INF".
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// The layout asked for by one mask section. "#,##0.0#" gives intPlaces 4, minInt 1, decPlaces 2,
// minDec 1 and thousands set.
struct MaskSection {
    std::string prefix, suffix;
    int intPlaces = 0, minInt = 0, decPlaces = 0, minDec = 0;
    bool thousands = false;
    bool scientific = false;
};

// Splits at semicolons outside quotes and leaves the quotes in for parseSection(). The result has
// at least one piece, and the pieces are views into mask, which must outlive them.
std::vector<std::string_view> splitSections(std::string_view mask)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            out.push_back(mask.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(mask.substr(start));
    return out;
}

// Literal text collects in pendingLiteral. What stands before the first placeholder becomes the
// prefix and what follows the last one the suffix; text between placeholders is cleared and lost.
MaskSection parseSection(std::string_view s)
{
    MaskSection m;
    bool seenPlaceholder = false, afterPoint = false;
    int firstZero = -1;  // index among integer placeholders
    std::string pendingLiteral;
    char quote = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                pendingLiteral += c;
            continue;
        }
        switch (c) {
        case '"':
        case '\'':
            quote = c;
            break;
        case '0':
        case '#':
            if (!seenPlaceholder) {
                m.prefix = pendingLiteral;
                seenPlaceholder = true;
            }
            pendingLiteral.clear();
            if (afterPoint) {
                ++m.decPlaces;
                // Ends as the position of the last "0", so a "#" before it is kept as well: "0.#0"
                // shows two decimals.
                if (c == '0')
                    m.minDec = m.decPlaces;
            } else {
                if (c == '0' && firstZero < 0)
                    firstZero = m.intPlaces;
                ++m.intPlaces;
            }
            break;
        case '.':
            // Only the first point separates the decimals; another one is literal text.
            if (!afterPoint) {
                afterPoint = true;
                if (!seenPlaceholder) {
                    m.prefix = pendingLiteral;
                    seenPlaceholder = true;
                }
                pendingLiteral.clear();
            } else {
                pendingLiteral += c;
            }
            break;
        case ',':
            // A comma anywhere before the point turns on grouping by three; its position does not
            // matter.
            if (!afterPoint)
                m.thousands = true;
            else
                pendingLiteral += c;
            break;
        case 'E':
        case 'e':
            if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-'))
                m.scientific = true;
            pendingLiteral += c;
            break;
        default:
            pendingLiteral += c;
        }
    }
    if (seenPlaceholder)
        m.suffix = pendingLiteral;
    else
        m.prefix = pendingLiteral;
    // Everything from the first "0" on is a required digit: "#00" has firstZero 1 of 3 places, so
    // minInt is 2.
    m.minInt = firstZero < 0 ? 0 : m.intPlaces - firstZero;
    return m;
}

} // namespace

std::string formatFloatGeneral(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    // Also catches negative zero, which therefore gets no sign.
    if (value == 0)
        return "0";
    char buf[64];
    // 14 decimals in scientific form are 15 significant digits, which hides binary noise: 0.1 +
    // 0.2 comes out as "0.3".
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    return layOut(value < 0, splitScientific(buf, r.ptr));
}

std::string formatFloatExact(double value)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    if (value == 0)
        return "0";
    char buf[64];
    // No precision means as many digits as are needed to read back the same double, so 0.1 + 0.2
    // comes out as "0.30000000000000004".
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    return layOut(value < 0, splitScientific(buf, r.ptr));
}

std::string formatFloatFixed(double value, int decimals)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // The upper limit keeps the longest result, 331 characters, within buf.
    decimals = decimals < 0 ? 0 : decimals > 20 ? 20 : decimals;
    // Room for the 309 digits of the largest double, sign, point and decimals.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

std::string formatFloatMask(double value, std::string_view mask)
{
    if (mask.empty() || !std::isfinite(value))
        return formatFloatGeneral(value);
    const auto sections = splitSections(mask);
    std::string_view chosen = sections[0];
    bool showSign = value < 0;
    // A negative section shows the sign in its own way: "0;(0)" turns -5 into "(5)". If it is
    // empty, the first section is used with a minus.
    if (value < 0 && sections.size() >= 2 && !sections[1].empty()) {
        chosen = sections[1];
        showSign = false;
    } else if (value == 0 && sections.size() >= 3 && !sections[2].empty()) {
        chosen = sections[2];
    }
    const MaskSection m = parseSection(chosen);
    if (m.scientific)
        return formatFloatGeneral(value);
    if (m.intPlaces == 0 && m.decPlaces == 0)
        return m.prefix; // a section of text only

    // Room for the 309 digits of the largest double, the point and every decimal.
    std::string buf(static_cast<std::size_t>(m.decPlaces) + 320, '\0');
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::fixed,
                           m.decPlaces);
    if (r.ec != std::errc())
        return formatFloatGeneral(value);
    std::string_view text(buf.data(), static_cast<std::size_t>(r.ptr - buf.data()));
    const auto point = text.find('.');
    std::string intPart(text.substr(0, point));
    std::string frac = point == std::string_view::npos ? std::string() : std::string(text.substr(point + 1));
    // Drops only the zeros that optional places produced: with "0.0#", 2.50 becomes "2.5" and 2.00
    // becomes "2.0".
    while (static_cast<int>(frac.size()) > m.minDec && frac.back() == '0')
        frac.pop_back();
    // Judged on the rounded digits, so -0.004 with "0.00" gives "0.00" and not "-0.00".
    const bool allZero = intPart.find_first_not_of('0') == std::string::npos &&
                         frac.find_first_not_of('0') == std::string::npos;
    // With no required integer digit the zero goes: 0.5 with "#.0" gives ".5".
    if (intPart == "0" && m.minInt == 0)
        intPart.clear();
    // Done before grouping so that padding zeros are grouped too: 7 with "0,000" gives "0,007".
    if (static_cast<int>(intPart.size()) < m.minInt)
        intPart.insert(0, static_cast<std::size_t>(m.minInt) - intPart.size(), '0');
    if (m.thousands && intPart.size() > 3) {
        std::string grouped;
        const std::size_t lead = intPart.size() % 3;
        for (std::size_t i = 0; i < intPart.size(); ++i) {
            // For 1234567 lead is 1, so commas go before index 1 and 4: "1,234,567". Adding 3
            // before subtracting lead keeps the unsigned value from wrapping.
            if (i != 0 && (i + 3 - lead) % 3 == 0)
                grouped += ',';
            grouped += intPart[i];
        }
        intPart = std::move(grouped);
    }
    std::string number = intPart;
    if (!frac.empty())
        number += "." + frac;
    // "#" with 0 has lost all its digits by now; a zero is still shown.
    if (number.empty())
        number = "0";
    std::string out;
    // The minus goes before the prefix, so a "$" prefix gives "-$5".
    if (showSign && !allZero)
        out += '-';
    out += m.prefix;
    out += number;
    out += m.suffix;
    return out;
}

// Trims blanks and takes an optional sign off the front; true for "-".
bool takeSign(std::string_view& text)
{
    // Changes the caller's view. Blanks after the sign stay, which makes both parsers refuse "-
    // 5".
    text = trimBlanks(text);
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    return negative;
}

bool parseFloat(std::string_view text, double& value)
{
    const bool negative = takeSign(text);
    // Refuses a second sign and the words "inf" and "nan", which from_chars would accept.
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.'))
        return false;
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return false;
    value = negative ? -v : v;
    return true;
}

bool parseInt32(std::string_view text, std::int32_t& value)
{
    const bool negative = takeSign(text);
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return false;
    // The wider type holds 2147483648 before the sign is applied, so "-2147483648" is accepted.
    std::int64_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return false;
    if (negative)
        v = -v;
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

std::int32_t roundToInt32(double value)
{
    if (std::isnan(value))
        throw std::range_error("Not a number cannot be rounded to an integer");
    double fl = std::floor(value);
    const double diff = value - fl;
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3, which is
    // odd, and gives -2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(fl, 2.0) != 0))
        fl += 1;
    // Checked after rounding and before the cast, which is undefined out of range: 2147483647.4
    // passes, 2147483647.5 rounds up and throws. Infinities end here too.
    if (fl < -2147483648.0 || fl > 2147483647.0)
        throw std::range_error("Value " + formatFloatGeneral(value) + " is out of the integer range");
    return static_cast<std::int32_t>(fl);
}

} // namespace gv
