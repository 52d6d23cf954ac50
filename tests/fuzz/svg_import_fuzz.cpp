// The SVG import on arbitrary text: it never fails other than by its
// Problem, every refusal names the file (and a line where the XML has one),
// and what it accepts is a sensor with copper.
#include "interop/copper_layer.h"
#include "interop_svg/svg_import.h"

#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string_view>

using namespace quorvane::interop;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto sensor = ImportSvgText(text, "fuzz.svg");
    if (!sensor) {
        static const std::regex refusal("^fuzz\\.svg(:[0-9]+)?: [^\\n]*\\.$");
        if (!std::regex_match(sensor.Error().message, refusal))
            std::abort();
        return 0;
    }
    if (sensor->electrodes.empty())
        std::abort();
    for (const auto& electrode : sensor->electrodes)
        if (electrode.name.empty() || ElectrodeIslands(electrode).empty())
            std::abort();
    return 0;
}
