#pragma once

#include "pattern/pattern_grid.h"

#include <QString>
#include <optional>

// Writes the pattern file as AtomicFile does (output/atomic_file.h): through
// a temporary file that replaces the target only once everything was
// written, so a failure leaves any file that was there untouched; in place
// only where the folder allows no new file. Returns the reason when the
// pattern could not be saved.
std::optional<QString> SavePatternFile(const QString& path, const PatternGridData& grid);
