#pragma once
// The window's interaction state, shared by the handlers. All zero at start.

#include "canvas/canvas.h"

#include <cstdint>

// 1 while a calculation runs: mouse editing does nothing, "Clear EF" stops
// the run instead of repainting.
extern std::uint8_t Calculating;
// 1 while a right-button rectangle selection is open.
extern std::uint8_t EraseSelecting;
// Where the right button went down, in pixels of the drawing area.
extern TPoint EraseAnchor;
