#include "report_output.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

std::string JsonNumber(double value)
{
    if (!std::isfinite(value))
        return "null";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string JsonCounts(const std::optional<PassLineCounts>& counts)
{
    if (!counts)
        return "null";
    const auto field = [](const char* name, std::int64_t value) {
        return std::string("\"") + name + "\": " + std::to_string(value);
    };
    return "{" + field("live", counts->live) + ", " + field("cdrv", counts->cdrv) + ", "
        + field("gnd", counts->gnd) + ", " + field("finger", counts->finger) + ", "
        + field("exhausted", counts->exhausted) + ", " + field("steps", counts->steps) + "}";
}

} // namespace

std::string TextReport(const std::string& file, const RunReport& report)
{
    const Figures& f = report.figures;
    return file + "\n" + "  rate of change  " + f.label17 + "\n" + "  sensitivity     " + f.label28
        + "\n" + "  drive coupling  " + f.label29 + "\n";
}

std::string JsonReport(const std::string& file, const RunReport& report, double seconds)
{
    std::string messages;
    for (const auto& m : report.messages)
        messages += (messages.empty() ? "" : ", ") + JsonString(m);
    const Figures& f = report.figures;
    return "{\"file\": " + JsonString(file) + ", \"messages\": [" + messages + "]"
        + ", \"point_count\": [" + std::to_string(report.pointCount[0]) + ", "
        + std::to_string(report.pointCount[1]) + "]" + ", \"pass_result\": ["
        + JsonNumber(report.passResult[0]) + ", " + JsonNumber(report.passResult[1]) + "]"
        + ", \"drive_coupling\": " + JsonNumber(report.driveCoupling) + ", \"rate_of_change\": "
        + JsonNumber(f.rateOfChange) + ", \"sensitivity\": " + JsonNumber(f.sensitivity)
        + ", \"labels\": {\"Label17\": " + JsonString(f.label17)
        + ", \"Label28\": " + JsonString(f.label28) + ", \"Label29\": " + JsonString(f.label29)
        + "}" + ", \"passes\": [" + JsonCounts(report.passes[0]) + ", "
        + JsonCounts(report.passes[1]) + "]" + ", \"seconds\": " + JsonNumber(seconds) + "}";
}
