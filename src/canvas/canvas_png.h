#pragma once
// The drawing area as a PNG file, written from the Canvas's own pixels. The
// one PNG writer: quorvane-calc --png and the window's "Export Picture..."
// both use it, so the two pictures of one drawing are the same file.

#include "canvas/canvas.h"

#include <string>

// Writes the canvas as a PNG file; on failure returns false with a reason.
bool WritePng(const Canvas& canvas, const std::string& path, std::string& error);
