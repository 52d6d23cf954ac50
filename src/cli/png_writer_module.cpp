// The PNG module's entry point: WritePng under a name that dlsym can find.

#include "canvas/canvas_png.h"
#include "modules/on_demand_module.h"
#include "png_writer_entry.h"

#include <type_traits>

QUORVANE_MODULE_ENTRY bool quorvane_write_png(
    const Canvas& canvas, const std::string& path, std::string& error)
{
    return WritePng(canvas, path, error);
}

// The signature the loader casts to must stay the one defined here.
static_assert(std::is_same_v<decltype(&quorvane_write_png), PngWriterEntry>);
