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

// ' ', and '\t' '\n' '\v' '\f' '\r', which follow one another in ASCII.
bool IsSpace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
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

PatternReader::Unread PatternReader::RefilledAt(const char* at)
{
    pos_ = static_cast<std::size_t>(at - data_);
    Refill();
    return { data_ + pos_, data_ + size_ };
}

template <class Store> std::size_t PatternReader::ReadNumbers(std::size_t count, Store store)
{
    if (failed_)
        return 0;
    // The unread bytes in locals, so that they are scanned from registers
    // rather than through the reader, number after number; the place is
    // written back at the end.
    Unread unread { data_ + pos_, data_ + size_ };
    const auto peek = [&]() -> int {
        if (unread.at == unread.end) {
            unread = RefilledAt(unread.at);
            if (unread.at == unread.end)
                return EOF;
        }
        return static_cast<unsigned char>(*unread.at);
    };
    std::size_t read = 0;
    for (; read < count; ++read) {
        // The saved form, a lone digit and its comma, taken at once; the
        // general reading below gives the same for it.
        if (unread.end - unread.at >= 2 && unread.at[1] == ','
            && static_cast<unsigned char>(unread.at[0]) - unsigned { '0' } <= 9) {
            store(static_cast<CellKind>(unread.at[0] - '0'));
            unread.at += 2;
            continue;
        }
        int c = peek();
        while (IsSpace(c)) {
            ++unread.at;
            c = peek();
        }
        bool negative = false;
        if (c == '+' || c == '-') {
            negative = c == '-';
            ++unread.at;
            c = peek();
        }
        if (c < '0' || c > '9') {
            failed_ = true;
            break;
        }

        // Accumulate the magnitude with saturation: a number of any length is
        // read in one linear pass and clamps to the 32-bit range.
        constexpr std::int64_t Limit
            = std::int64_t { std::numeric_limits<std::int32_t>::max() } + 1;
        std::int64_t magnitude = 0;
        while (c >= '0' && c <= '9') {
            if (magnitude <= Limit)
                magnitude = magnitude * 10 + (c - '0');
            ++unread.at;
            c = peek();
        }
        store(static_cast<CellKind>(
            negative ? -std::min(magnitude, Limit) : std::min(magnitude, Limit - 1)));

        if (c == ',')
            ++unread.at;
    }
    pos_ = static_cast<std::size_t>(unread.at - data_);
    return read;
}

bool PatternReader::Next(CellKind& value)
{
    return ReadNumbers(1, [&](CellKind number) { value = number; }) == 1;
}

void ReadPattern(PatternReader& reader, PatternGridData& grid)
{
    // File order is row after row; once a read has failed every later one
    // fails too, leaving its cell.
    int column = 0;
    int row = 0;
    reader.ReadNumbers(GridCells, [&](CellKind number) {
        grid.At(column, row) = number;
        if (++column == GridColumns) {
            column = 0;
            ++row;
        }
    });
}

bool LoadPatternFile(const std::string& path, PatternGridData& grid, PatternReader::Sources sources)
{
    auto reader = PatternReader::Open(path, sources);
    if (!reader)
        return false;
    ReadPattern(*reader, grid);
    return true;
}
