#include "interop/bounded_read.h"

#include <fstream>

namespace quorvane::interop {

Result<std::string> ReadBoundedFile(const std::filesystem::path& path, std::size_t largestMiB)
{
    const std::size_t largest = largestMiB << 20;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Problem { path.string() + ": the file cannot be read." };
    std::string text(largest + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad())
        return Problem { path.string() + ": the file cannot be read." };
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > largest)
        return Problem { path.string() + ": larger than " + std::to_string(largestMiB)
            + " MiB, too large to import." };
    return text;
}

} // namespace quorvane::interop
