/*
 * Holds the one shared pattern, which starts out all Empty.
 */
#include "pattern/pattern_grid.h"

PatternGridData PatternGrid;
