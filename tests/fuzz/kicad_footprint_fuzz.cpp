// The footprint reader (and its S-expression reader) on arbitrary text: it
// never fails other than by its Problem, every refusal names the file (and
// a line, but for the sensor's own checks), and every footprint it takes
// makes a sensor file that reads back, as import writes it.
#include "interop/kicad_import.h"
#include "sensor/sensor_file.h"
#include "sensor/sensor_file_write.h"

#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string_view>

using namespace quorvane::interop;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto sensor = ParseKicadFootprint(text, "fuzz.kicad_mod");
    if (!sensor) {
        static const std::regex refusal("^fuzz\\.kicad_mod(:[0-9]+)?: [^]*\\.$");
        if (!std::regex_match(sensor.Error().message, refusal))
            std::abort();
        return 0;
    }
    if (sensor->electrodes.empty())
        std::abort();
    const auto back = quorvane::sensor::ParseSensor(
        quorvane::sensor::SensorFileText(*sensor, "fuzz"), "fuzz.toml");
    if (!back)
        std::abort();
    return 0;
}
