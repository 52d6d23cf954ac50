#pragma once
// A sensor file's numbers written as short expressions of its named
// parameters: "button + 2*gap". The grammar, as a recursive descent reads it
// (blanks between the pieces are skipped):
//   expression = term { ("+" | "-") term }
//   term       = factor { ("*" | "/") factor }
//   factor     = ("+" | "-") factor | number | name | "(" expression ")"
//   number     = digits [ "." digits ] [ ("e" | "E") [ "+" | "-" ] digits ]
//   name       = a letter or "_", then letters, digits or "_"
// Operators of one level go from left to right, in IEEE double, so that an
// expression is the written arithmetic to the bit. A name that is not a
// parameter, a piece out of place, a division by zero or a result that is
// not finite is refused, saying where.

#include "base/result.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace quorvane::sensor {

using ParameterValues = std::map<std::string, double, std::less<>>;

// Longer expressions, or deeper parentheses, are refused: a number in a
// sensor file is short, and the reader's depth stays bounded for any file.
inline constexpr std::size_t LongestExpression = 1000;
inline constexpr int DeepestParentheses = 32;

// The value of text with the parameters' values; the Problem's message says
// what is wrong at which character (counted from 1), without a full stop and
// without the expression, so that a caller can place it.
Result<double> EvaluateExpression(std::string_view text, const ParameterValues& parameters);

// Whether text is a parameter's name.
bool IsParameterName(std::string_view text);

} // namespace quorvane::sensor
