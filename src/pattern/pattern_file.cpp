#include "pattern/pattern_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

std::string FormatPatternFile(const PatternGridData& grid)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(GridRows) * (GridColumns * 12 + 2));
    char number[16];
    for (int row = 0; row < GridRows; ++row) {
        for (int column = 0; column < GridColumns; ++column) {
            const auto [end, ec]
                = std::to_chars(number, number + sizeof number, grid.At(column, row));
            (void)ec; // 16 bytes always hold an int32
            out.append(number, end);
            out.push_back(',');
        }
        // The file is defined with CR LF line ends on every platform.
        out.append("\r\n");
    }
    return out;
}

namespace {
constexpr std::size_t FileBufferSize = 1 << 16;

bool IsSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

PatternReader::PatternReader(std::string_view bytes)
    : data_(bytes.data())
    , size_(bytes.size())
{ }

PatternReader::PatternReader(std::FILE* file)
    : file_(file)
    , buffer_(new char[FileBufferSize])
    , data_(buffer_.get())
{ }

std::optional<PatternReader> PatternReader::Open(const std::string& path, Sources sources)
{
    // For regular files only, opened without blocking and checked before any
    // read: a named pipe or a device chosen in the dialog must not freeze the
    // window. (Reads of a regular file never block either way.)
    const bool regularOnly = sources == Sources::RegularFilesOnly;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
    if (fd < 0)
        return std::nullopt;
    struct stat st { };
    const bool accepted
        = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode) && (S_ISREG(st.st_mode) || !regularOnly);
    if (!accepted) {
        ::close(fd);
        return std::nullopt;
    }
    std::FILE* f = fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return std::nullopt;
    }
    return PatternReader(f);
}

bool PatternReader::Refill()
{
    if (!file_)
        return false;
    size_ = std::fread(buffer_.get(), 1, FileBufferSize, file_.get());
    pos_ = 0;
    return size_ > 0;
}

int PatternReader::PeekAfterRefill()
{
    if (!Refill())
        return EOF;
    return static_cast<unsigned char>(data_[pos_]);
}

bool PatternReader::Next(CellKind& value)
{
    if (failed_)
        return false;

    int c = Peek();
    while (IsSpace(c)) {
        Advance();
        c = Peek();
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        Advance();
        c = Peek();
    }
    if (c < '0' || c > '9') {
        failed_ = true;
        return false;
    }

    // Accumulate the magnitude with saturation: a number of any length is read
    // in one linear pass and clamps to the 32-bit range.
    constexpr std::int64_t Limit = std::int64_t { std::numeric_limits<std::int32_t>::max() } + 1;
    std::int64_t magnitude = 0;
    while (c >= '0' && c <= '9') {
        if (magnitude <= Limit)
            magnitude = magnitude * 10 + (c - '0');
        Advance();
        c = Peek();
    }
    if (negative)
        value = static_cast<CellKind>(-std::min(magnitude, Limit));
    else
        value = static_cast<CellKind>(std::min(magnitude, Limit - 1));

    if (c == ',')
        Advance();
    return true;
}

void ReadPattern(PatternReader& reader, PatternGridData& grid)
{
    // Once a read has failed every later one fails too, leaving its cell.
    for (int row = 0; row < GridRows; ++row)
        for (int column = 0; column < GridColumns; ++column)
            if (!reader.Next(grid.At(column, row)))
                return;
}

bool LoadPatternFile(const std::string& path, PatternGridData& grid, PatternReader::Sources sources)
{
    auto reader = PatternReader::Open(path, sources);
    if (!reader)
        return false;
    ReadPattern(*reader, grid);
    return true;
}
