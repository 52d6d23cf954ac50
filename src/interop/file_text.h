#pragma once
// A PCB file's whole text, refused when it cannot be read or is larger than
// the reader takes.

#include "base/result.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace quorvane::interop {

// The file's bytes; at most `largest` of them (stated in MiB in the refusal).
Result<std::string> ReadFileText(const std::filesystem::path& path, std::size_t largest);

} // namespace quorvane::interop
