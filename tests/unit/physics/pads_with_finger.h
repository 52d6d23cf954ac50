#pragma once
// Cin and Cdrv pads three cells apart with Finger cells filling the gap
// between them: a layout small enough for quick solves.

#include "pattern/pattern_grid.h"

inline PatternGridData PadsWithFingerBetween()
{
    PatternGridData pattern;
    for (int row = 10; row < 18; ++row) {
        for (int column = 10; column < 18; ++column)
            pattern.At(column, row) = Cin;
        for (int column = 21; column < 29; ++column)
            pattern.At(column, row) = Cdrv;
        for (int column = 18; column < 21; ++column)
            pattern.At(column, row) = Finger;
    }
    return pattern;
}
