/*
 * Defines the one grid that the form and the run share.
 */
#include "app/form/window_pattern.h"

PatternGridData PatternGrid;
