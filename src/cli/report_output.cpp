/*
 * Turns one file's RunReport into the text or JSON to print. JsonReport is JsonReportObject passed
 * through JsonLine, so both JSON forms carry the same members, in the order listed here.
 */
#include "report_output.h"

#include "output/json_line.h"

namespace {

using Json = nlohmann::ordered_json;

// A pass without counts becomes null, so "passes" keeps two entries and the position still tells
// which pass it is.
Json JsonCounts(const std::optional<PassLineCounts>& counts)
{
    if (!counts)
        return nullptr;
    return { { "live", counts->live }, { "cdrv", counts->cdrv }, { "gnd", counts->gnd },
        { "finger", counts->finger }, { "exhausted", counts->exhausted },
        { "steps", counts->steps } };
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
    return JsonLine(JsonReportObject(file, report, seconds));
}

Json JsonReportObject(const std::string& file, const RunReport& report, double seconds)
{
    const Figures& f = report.figures;
    // nlohmann makes an object of a braced list only when each element is itself a pair that
    // starts with a string; the two entries of "passes" are not, so they form an array.
    Json json = {
        { "file", file },
        { "messages", report.messages },
        { "point_count", { report.pointCount[0], report.pointCount[1] } },
        { "pass_result", { report.passResult[0], report.passResult[1] } },
        { "drive_coupling", report.driveCoupling },
        { "rate_of_change", f.rateOfChange },
        { "sensitivity", f.sensitivity },
        { "labels",
            { { "Label17", f.label17 }, { "Label28", f.label28 }, { "Label29", f.label29 } } },
        { "passes", { JsonCounts(report.passes[0]), JsonCounts(report.passes[1]) } },
        { "seconds", seconds },
    };
    return json;
}
