#pragma once
// The SHA-256 of a file's bytes, as `sha256sum` prints it: what a result
// records of its input, so that two results can be told to come from the
// same file whatever its name.

#include <optional>
#include <string>

// 64 lower-case hexadecimal digits; nothing when the path is no regular file
// (a pipe or standard input has been read already and cannot be again) or
// cannot be read to its end.
std::optional<std::string> FileSha256(const std::string& path);
