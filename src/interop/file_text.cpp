/*
 * Loads a file's raw bytes into memory and refuses one that is over the caller's size limit.
 */
#include "interop/file_text.h"

#include <fstream>

namespace quorvane::interop {

Result<std::string> ReadFileText(const std::filesystem::path& path, std::size_t largest)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Problem { path.string() + ": the file cannot be read." };
    // One byte more than allowed is asked for, so an oversized file betrays itself by filling it.
    // A shorter file merely sets eof and fail, hence bad() below.
    std::string text(largest + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad())
        return Problem { path.string() + ": the file cannot be read." };
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > largest)
        return Problem { path.string() + ": larger than " + std::to_string(largest >> 20)
            + " MiB, too large to import." };
    return text;
}

} // namespace quorvane::interop
