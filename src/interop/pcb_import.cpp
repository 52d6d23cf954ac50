#include "interop/pcb_import.h"

#include "interop/dxf_import.h"
#include "interop/gerber_import.h"

#include <algorithm>
#include <cctype>

namespace quorvane::interop {

namespace {

bool IsDxf(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".dxf";
}

} // namespace

Result<sensor::Sensor> ImportPcbFiles(
    const std::vector<std::filesystem::path>& files, const ImportOptions& options)
{
    const bool dxf = std::any_of(files.begin(), files.end(), IsDxf);
    if (dxf && files.size() != 1)
        return Problem { "a DXF drawing is imported on its own: give one file, not "
            + std::to_string(files.size()) + "." };
    if (dxf)
        return ImportDxf(files.front(), options.dxfUnits);
    if (!options.dxfUnits.empty())
        return Problem { "--dxf-units goes with a .dxf file." };
    return ImportGerbers(files);
}

} // namespace quorvane::interop
