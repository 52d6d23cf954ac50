#pragma once

#include "toolkit/canvas.h"

#include <string>

// Writes the canvas as a PNG file; on failure returns false with a reason.
bool WritePng(const Canvas& canvas, const std::string& path, std::string& error);
