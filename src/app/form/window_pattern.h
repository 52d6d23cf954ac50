#pragma once
// The window's one pattern, alive for the whole process: the form edits and
// draws it, "Start Cal" traces it and the studies take copies of it. Only the
// window has one; the pattern library itself holds no state.

#include "pattern/pattern_grid.h"

extern PatternGridData PatternGrid;
