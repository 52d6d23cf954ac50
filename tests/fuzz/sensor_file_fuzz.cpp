// The sensor file's reader on arbitrary text: it never fails other than by
// its Problem, every refusal names the file and a line and ends with a full
// stop, and every sensor it accepts keeps the rules it checks (unique names,
// lengths within bounds, no copper of two electrodes touching on one layer).
#include "sensor/lengths.h"
#include "sensor/sensor_checks.h"
#include "sensor/sensor_file.h"

#include <cstdint>
#include <cstdlib>
#include <regex>
#include <set>
#include <string_view>

using namespace quorvane::sensor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto sensor = ParseSensor(text, "fuzz.toml");
    if (!sensor) {
        static const std::regex refusal("^fuzz\\.toml:[0-9]+: [^\\n]*\\.$");
        if (!std::regex_match(sensor.Error().message, refusal))
            std::abort();
        return 0;
    }
    std::set<std::string> names;
    for (const Electrode& electrode : sensor->electrodes)
        if (!names.insert(electrode.name).second || electrode.shapes.empty())
            std::abort();
    if (!LengthProblem("margin_mm", sensor->marginMm).empty() || sensor->cover.empty())
        std::abort();
    if (!NarrowGaps(*sensor, ShortestLengthMm).empty())
        std::abort();
    return 0;
}
