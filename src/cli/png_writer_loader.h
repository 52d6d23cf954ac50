#pragma once
// Writes the drawing area as a PNG file through the PNG module, loaded on
// first use, so runs that write no picture never load libpng.

#include "canvas/canvas.h"

#include <string>

// False with a reason when the module cannot be loaded or the file cannot be
// written.
bool WritePngThroughModule(const Canvas& canvas, const std::string& path, std::string& error);
