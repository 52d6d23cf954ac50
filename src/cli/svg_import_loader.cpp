/*
 * Fetches the import function from its module on demand and turns its bool and message into a
 * Result.
 */
#include "svg_import_loader.h"

#include "interop_svg/svg_import_entry.h"
#include "modules/on_demand_module.h"

quorvane::Result<quorvane::sensor::Sensor> ImportSvgThroughModule(const std::string& path)
{
    std::string error;
    const auto entry = OnDemandModuleFunction<SvgImportEntry>(
        QUORVANE_INTEROP_SVG_MODULE_NAME, SvgImportEntryName, error);
    if (entry == nullptr)
        return quorvane::Problem { error };
    // The entry fills this in place; on failure it is dropped.
    quorvane::sensor::Sensor sensor;
    if (!entry(path, sensor, error))
        return quorvane::Problem { error };
    return sensor;
}
