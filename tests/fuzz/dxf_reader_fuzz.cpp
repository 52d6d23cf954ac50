// The DXF reader (dxflib and what we make of its entities) on arbitrary
// text: it never fails other than by its Problem, every refusal names the
// file, and what it accepts is closed, simple outlines within the bounds.
#include "interop/copper_layer.h"
#include "interop/dxf_reader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string_view>

using namespace quorvane::interop;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Units for drawings that name none, so that their outlines are read too.
    const auto drawing = ParseDxf(text, "fuzz.dxf", "mm");
    if (!drawing) {
        static const std::regex refusal("^fuzz\\.dxf(:[0-9]+)?: [^\\n]*\\.$");
        if (!std::regex_match(drawing.Error().message, refusal))
            std::abort();
        return 0;
    }
    if (drawing->layers.empty())
        std::abort();
    for (const DxfLayer& layer : drawing->layers) {
        for (const DxfFill& fill : layer.fills)
            for (const quorvane::sensor::Polygon& outline : fill) {
                if (outline.size() < 3 || !IsSimpleOutline(outline))
                    std::abort();
                for (const quorvane::sensor::Point p : outline)
                    if (!(std::abs(p.x) <= 1e6 && std::abs(p.y) <= 1e6))
                        std::abort();
            }
        for (const Island& island : RegionIslands(layer.fills))
            if (island.outline.size() < 3)
                std::abort();
    }
    return 0;
}
