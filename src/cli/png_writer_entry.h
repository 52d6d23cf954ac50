#pragma once
// The one symbol the PNG module exports: quorvane-calc loads libpng with it
// only when it writes a picture, so its other runs never load libpng and
// zlib. Both sides are built by this project with the same compiler, so the
// plain C++ types cross the boundary unchanged.

#include "canvas/canvas.h"

#include <string>

inline constexpr const char* PngWriterEntryName = "quorvane_write_png";

using PngWriterEntry = bool (*)(const Canvas& canvas, const std::string& path, std::string& error);
