#include "calc/format_fixed.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Every double is a finite binary fraction, so its decimal expansion is
// finite too: at most 767 significant digits.
constexpr int ExactSignificantDigits = 770;

// Enough significant digits for the whole expansion of this magnitude, and
// usually far fewer than the most any double needs: asking for all of those
// every time made the formatting of the window's progress a tenth of a run.
// With magnitude = f * 2^e, f in [0.5, 1): the first digit stands at most at
// 10^floor(e log10 2); the 53-bit f puts the lowest bit at 2^(e - 53) or
// above, and the expansion of 2^-k ends at 10^-k. Too many only appends
// zeros, so the first digit's bound is rounded up generously.
int SignificantDigitsBound(double magnitude)
{
    int e = 0;
    std::frexp(magnitude, &e);
    const int first = static_cast<int>(std::floor(e * 0.30103)) + 1;
    const int last = std::min(0, e - 53);
    return std::clamp(first - last + 1, 1, ExactSignificantDigits);
}

struct Decimal {
    std::string digits; // significant digits, first one non-zero
    int exponent = 0; // power of ten of the first digit
};

// The exact decimal expansion of a finite, non-zero magnitude.
Decimal ExactDecimal(double magnitude)
{
    char buffer[ExactSignificantDigits + 16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
        std::chars_format::scientific, SignificantDigitsBound(magnitude) - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    Decimal decimal;
    for (char c : text.substr(0, e))
        if (c >= '0' && c <= '9')
            decimal.digits.push_back(c);
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
        decimal.exponent);
    while (decimal.digits.size() > 1 && decimal.digits.back() == '0')
        decimal.digits.pop_back();
    return decimal;
}

// Rounds half away from zero so that the last kept digit stands at the power
// of ten `last`. The result may be empty (rounded to zero).
Decimal RoundAt(Decimal d, int last)
{
    const int keep = d.exponent - last + 1; // digits before the cut
    if (keep < 0)
        return {};
    if (static_cast<std::size_t>(keep) >= d.digits.size())
        return d;
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9')
            d.digits[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++d.digits[static_cast<std::size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

std::string Scientific(const Decimal& d)
{
    // Appended in place: joining temporaries with + here makes GCC 12 at -O3
    // report a false -Wrestrict from inside the string library.
    const std::string_view digits = d.digits;
    std::string text(digits.substr(0, 1));
    if (digits.size() > 1) {
        text += '.';
        text += digits.substr(1);
    }
    text += 'E';
    text += std::to_string(d.exponent);
    return text;
}

std::string Fixed(const Decimal& d, int digits)
{
    // Digit at power p, zero where the expansion has none.
    const auto digitAt = [&](int p) {
        const int index = d.exponent - p;
        if (d.digits.empty() || index < 0 || index >= static_cast<int>(d.digits.size()))
            return '0';
        return d.digits[static_cast<std::size_t>(index)];
    };
    std::string text;
    const int top = d.digits.empty() ? 0 : std::max(d.exponent, 0);
    for (int p = top; p >= 0; --p)
        text.push_back(digitAt(p));
    if (digits > 0) {
        text.push_back('.');
        for (int p = -1; p >= -digits; --p)
            text.push_back(digitAt(p));
    }
    return text;
}

// Below 10^15 a double's integer part and its fraction are both exact, and
// the tenth power is too.
constexpr int MaxUnitsPrecision = 15;

// No decimals and fewer integer digits than `precision` (the progress, once
// per candidate): the rounding falls on the units and the half is decided
// exactly without the expansion. Empty when the result is not a whole number
// of at most `precision` digits.
std::optional<std::string> RoundedToUnits(double value, int precision)
{
    const double magnitude = std::fabs(value);
    double limit = 1.0;
    for (int i = 0; i < precision; ++i)
        limit *= 10.0;
    if (!(magnitude < limit))
        return std::nullopt;
    const double whole = std::floor(magnitude);
    const double units = magnitude - whole >= 0.5 ? whole + 1.0 : whole;
    if (units >= limit)
        return std::nullopt;
    std::string text = value < 0 && units != 0.0 ? "-" : "";
    text += std::to_string(static_cast<long long>(units));
    return text;
}

} // namespace

std::string FormatFixed(double value, int precision, int digits)
{
    precision = std::max(precision, 1);
    digits = std::max(digits, 0);
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";

    if (digits == 0 && precision <= MaxUnitsPrecision) {
        if (const auto text = RoundedToUnits(value, precision))
            return *text;
    }

    Decimal rounded;
    if (value != 0.0) {
        const Decimal exact = ExactDecimal(std::fabs(value));
        rounded = RoundAt(exact, std::max(exact.exponent - precision + 1, -digits));
    }
    if (rounded.digits.empty())
        return Fixed(rounded, digits);

    const std::string sign = value < 0 ? "-" : "";
    if (rounded.exponent + 1 > precision)
        return sign + Scientific(rounded);
    return sign + Fixed(rounded, digits);
}
