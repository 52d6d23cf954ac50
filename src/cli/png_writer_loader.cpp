/*
 * Fetches the PNG module's entry function and calls it; a null entry returns false without a call.
 */
#include "png_writer_loader.h"

#include "modules/on_demand_module.h"
#include "png_writer_entry.h"

#include <string>

bool WritePngThroughModule(const Canvas& canvas, const std::string& path, std::string& error)
{
    const auto entry = OnDemandModuleFunction<PngWriterEntry>(
        QUORVANE_PNG_MODULE_NAME, PngWriterEntryName, error);
    return entry != nullptr && entry(canvas, path, error);
}
