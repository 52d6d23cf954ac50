/*
 * Formats a double with std::to_chars, whose shortest form takes at most 24 characters and so fits
 * the buffer.
 */
#include "base/shown_number.h"

#include <charconv>

namespace quorvane {

std::string ShownNumber(double value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

} // namespace quorvane
