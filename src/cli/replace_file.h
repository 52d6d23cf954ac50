#pragma once
// Writes a whole file so that a reader sees either the old file or the new
// one: the text goes to a temporary file in the same folder, is flushed to
// the disk and renamed over the target. On failure the target is untouched.

#include <optional>
#include <string>

// The system's reason when the file could not be written.
std::optional<std::string> ReplaceFile(const std::string& path, const std::string& text);
