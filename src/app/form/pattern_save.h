#pragma once

#include "pattern/pattern_grid.h"

#include <QString>
#include <optional>

// Writes the pattern file through a temporary file that replaces the target
// only once everything was written: a failure leaves any file that was there
// untouched. Returns the reason when the pattern could not be saved.
std::optional<QString> SavePatternFile(const QString& path, const PatternGridData& grid);
