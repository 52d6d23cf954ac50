#pragma once
// Whether the whole finger lands on the layout along a study's positions: a
// stamp cell over an electrode or outside the visible grid is not painted,
// and a position with fewer cells than the stamp measures another finger.

#include "study/finger_stamp.h"
#include "study/scan_area.h"

#include <optional>

// The fewest stamp cells painted at any of the area's positions on the base
// layout; the stamp's size when the whole finger lands everywhere.
int FewestPlacedCells(const PatternGridData& base, const FingerStamp& stamp, const ScanArea& area);

// The line a slider is studied along by default with this finger: SliderLine
// of the base layout, moved to the nearest row (or column, for an upright
// line) where the whole stamp lands at every cell of it, trying one step up
// (left) before one step down (right). SliderLine itself when no such row or
// column exists; nullopt without a visible Cin cell.
std::optional<CellRect> FingerLine(const PatternGridData& base, const FingerStamp& stamp);
