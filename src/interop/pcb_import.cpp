#include "interop/pcb_import.h"

#include "interop/gerber_import.h"
#include "interop/kicad_import.h"

#include <algorithm>

namespace quorvane::interop {

Result<sensor::Sensor> ImportPcbFiles(const std::vector<std::filesystem::path>& files)
{
    const auto footprint
        = [](const std::filesystem::path& file) { return file.extension() == ".kicad_mod"; };
    if (std::any_of(files.begin(), files.end(), footprint)) {
        if (files.size() != 1)
            return Problem { "a footprint (.kicad_mod) is imported alone, not with other files." };
        return ImportKicadFootprint(files.front());
    }
    return ImportGerbers(files);
}

} // namespace quorvane::interop
