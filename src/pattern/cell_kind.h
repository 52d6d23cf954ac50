#pragma once
// What one cell of the electrode pattern holds. Stored as a plain signed
// 32-bit value because a pattern file may put any number there; values other
// than 0-4 are kept as they are and drawn white.

#include "canvas/canvas.h"

#include <cstdint>

using CellKind = std::int32_t;

inline constexpr CellKind Empty = 0;
inline constexpr CellKind Cin = 1;
inline constexpr CellKind Cdrv = 2;
inline constexpr CellKind GND = 3;
inline constexpr CellKind Finger = 4;

constexpr TColor KindColour(CellKind kind)
{
    switch (kind) {
    case Cin:
        return clBlue;
    case Cdrv:
        return clRed;
    case GND:
        return clGreen;
    case Finger:
        return clGray;
    default:
        return clWhite;
    }
}
