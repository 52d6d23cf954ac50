// The SVG import module's entry point: ImportSvg under a name that dlsym can
// find.

#include "modules/on_demand_module.h"
#include "svg_import.h"
#include "svg_import_entry.h"

#include <type_traits>

QUORVANE_MODULE_ENTRY bool quorvane_import_svg(
    const std::string& path, quorvane::sensor::Sensor& sensor, std::string& error)
{
    auto imported = quorvane::interop::ImportSvg(path);
    if (!imported) {
        error = imported.Error().message;
        return false;
    }
    sensor = std::move(*imported);
    return true;
}

// The signature the loader casts to must stay the one defined here.
static_assert(std::is_same_v<decltype(&quorvane_import_svg), SvgImportEntry>);
