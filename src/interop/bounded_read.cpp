/*
 * Reads a file in binary, one mebibyte at a time, and gives up soon after the bound is passed.
 */
#include "interop/bounded_read.h"

#include <fstream>

namespace quorvane::interop {

Result<std::string> ReadBoundedFile(const std::filesystem::path& path, std::size_t largestMiB)
{
    const std::size_t largest = largestMiB << 20;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Problem { path.string() + ": the file cannot be read." };
    // Read in pieces, so that the memory taken follows the file's size and
    // not the bound.
    std::string text;
    std::string piece(std::size_t { 1 } << 20, '\0');
    // The text can pass the bound by one piece at most, which is enough to detect an oversized
    // file.
    while (text.size() <= largest && in) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        text.append(piece.data(), static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end sets eof and fail, not bad, so a normal end passes here.
    if (in.bad())
        return Problem { path.string() + ": the file cannot be read." };
    if (text.size() > largest)
        return Problem { path.string() + ": larger than " + std::to_string(largestMiB)
            + " MiB, too large to import." };
    return text;
}

} // namespace quorvane::interop
