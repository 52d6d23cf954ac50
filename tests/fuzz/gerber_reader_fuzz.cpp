// The Gerber reader on arbitrary text, with its copper evaluated: it never
// fails other than by its Problem, every refusal names the file and a line,
// and the limits hold.
#include "interop/copper_layer.h"
#include "interop/gerber_reader.h"

#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string_view>

using namespace quorvane::interop;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const GerberLimits limits { 2000, 200000 };
    const auto image = ParseGerber(text, "fuzz.gbr", limits);
    if (!image) {
        static const std::regex refusal("^fuzz\\.gbr:[0-9]+: [^\\n]*\\.$");
        if (!std::regex_match(image.Error().message, refusal))
            std::abort();
        return 0;
    }
    if (image->objects.size() > limits.objects)
        std::abort();
    for (const NetCopper& net : CopperByNet(*image))
        for (const Island& island : net.islands)
            if (island.outline.size() < 3)
                std::abort();
    return 0;
}
