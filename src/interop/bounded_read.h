#pragma once
// A PCB file's whole text, refused past a size so that a hostile file cannot
// take the memory.

#include "base/result.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace quorvane::interop {

// The file's text, or why it cannot be had: unreadable, or larger than
// `largestMiB` MiB.
Result<std::string> ReadBoundedFile(const std::filesystem::path& path, std::size_t largestMiB);

} // namespace quorvane::interop
