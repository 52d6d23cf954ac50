/*
 * Appends the value's text to one growing string by walking it recursively. Objects, arrays and
 * doubles are written here, because their spacing and number format are fixed here; every other
 * kind goes through the library's own dump.
 */
#include "output/json_line.h"

#include <charconv>
#include <cmath>

namespace {

void WriteDouble(double value, std::string& out)
{
    // JSON has no text for NaN or infinity.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The longest shortest form of a double, such as -2.2250738585072014e-308, takes 24
    // characters, so 32 always suffice and the error code needs no check.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void Write(const nlohmann::ordered_json& value, std::string& out)
{
    using Json = nlohmann::ordered_json;
    switch (value.type()) {
    case Json::value_t::object: {
        out += '{';
        // Empty before the first member, so an empty object gives {} and no comma trails.
        const char* separator = "";
        for (const auto& [key, member] : value.items()) {
            out += separator;
            // Wrapping the key in a JSON value gets it quoted and escaped like any other string.
            out += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
            out += ": ";
            Write(member, out);
            separator = ", ";
        }
        out += '}';
        break;
    }
    case Json::value_t::array: {
        out += '[';
        const char* separator = "";
        for (const auto& element : value) {
            out += separator;
            Write(element, out);
            separator = ", ";
        }
        out += ']';
        break;
    }
    case Json::value_t::number_float:
        WriteDouble(value.get<double>(), out);
        break;
    default:
        // Strings, integers, booleans and null as the library writes them.
        out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

} // namespace

std::string JsonLine(const nlohmann::ordered_json& value)
{
    std::string out;
    Write(value, out);
    return out;
}
