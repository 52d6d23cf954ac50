#include "calc/format_fixed.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace {

// Every double is a finite binary fraction, so its decimal expansion is
// finite too: at most 767 significant digits.
constexpr int ExactSignificantDigits = 770;

struct Decimal {
    std::string digits; // significant digits, first one non-zero
    int exponent = 0; // power of ten of the first digit
};

// The exact decimal expansion of a finite, non-zero magnitude.
Decimal ExactDecimal(double magnitude)
{
    char buffer[ExactSignificantDigits + 16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
        std::chars_format::scientific, ExactSignificantDigits - 1);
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

} // namespace

std::string FormatFixed(double value, int precision, int digits)
{
    precision = std::max(precision, 1);
    digits = std::max(digits, 0);
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";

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
