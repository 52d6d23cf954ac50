/*
 * Chooses one reader for a list of PCB files by their extensions alone, without looking at the
 * contents. Combinations that make no sense are refused first, so each reader is called only with
 * a list of the right shape. Whatever is neither a drawing nor a footprint falls through to the
 * Gerber reader, an empty list included.
 */
#include "interop/pcb_import.h"

#include "interop/dxf_import.h"
#include "interop/gerber_import.h"
#include "interop/kicad_import.h"

#include <algorithm>
#include <cctype>

namespace quorvane::interop {

namespace {

// Compares without regard to case, so BOARD.DXF matches; wanted must itself be lower case and
// start with its dot.
bool HasExtension(const std::filesystem::path& file, const char* wanted)
{
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == wanted;
}

} // namespace

Result<sensor::Sensor> ImportPcbFiles(
    const std::vector<std::filesystem::path>& files, const ImportOptions& options)
{
    // A drawing or a footprint is the whole sensor; Gerber files are its
    // layers.
    struct Alone {
        const char* extension;
        const char* what;
    };
    for (const Alone alone :
        { Alone { ".dxf", "a DXF drawing" }, Alone { ".kicad_mod", "a footprint (.kicad_mod)" } }) {
        const bool given = std::any_of(files.begin(), files.end(),
            [&](const std::filesystem::path& file) { return HasExtension(file, alone.extension); });
        // Two .dxf files are refused with "not 2", and so is a footprint listed beside a Gerber
        // file.
        if (given && files.size() != 1)
            return Problem { std::string(alone.what)
                + " is imported on its own: give one file, not " + std::to_string(files.size())
                + "." };
    }
    if (files.size() == 1 && HasExtension(files.front(), ".dxf"))
        return ImportDxf(files.front(), options.dxfUnits);
    // Must follow the DXF return: from here on no file is a drawing, so units that were given
    // would be silently ignored.
    if (!options.dxfUnits.empty())
        return Problem { "--dxf-units goes with a .dxf file." };
    if (files.size() == 1 && HasExtension(files.front(), ".kicad_mod"))
        return ImportKicadFootprint(files.front());
    return ImportGerbers(files);
}

} // namespace quorvane::interop
