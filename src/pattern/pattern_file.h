#pragma once
// The pattern file: 80 lines (rows 0-79), each holding the 80 values of its
// row as "%d," and ending in CR LF. Reading follows the "%d," rules: white
// space skipped, an optional sign, the digits, a comma consumed when it
// follows. The first read that finds no number ends the reading: that value
// and all later ones keep what the grid held before.

#include "pattern/pattern_grid.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

std::string FormatPatternFile(const PatternGridData& grid);

class PatternReader {
public:
    // Reads from memory (the view must outlive the reader).
    explicit PatternReader(std::string_view bytes);
    // What Open accepts besides regular files.
    enum class Sources {
        RegularFilesOnly, // the window: a pipe or device must not block it
        StreamsToo, // the command line: pipes and /dev/stdin read as files do
    };
    // Opens a file for reading; nullopt when it cannot be opened, is a
    // directory, or is not a regular file where only those are accepted.
    static std::optional<PatternReader> Open(
        const std::string& path, Sources sources = Sources::RegularFilesOnly);

    // Stores the next number into value and returns true; returns false and
    // leaves value alone when no number can be read here, and from then on.
    // Numbers beyond the 32-bit range saturate at INT32_MIN / INT32_MAX.
    bool Next(CellKind& value);

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    explicit PatternReader(std::FILE* file);
    bool Refill();
    // The bytes of the buffer not read yet; after a refill from `at` on.
    struct Unread {
        const char* at;
        const char* end;
    };
    Unread RefilledAt(const char* at);
    // Reads up to count numbers, as many calls of Next would, handing each to
    // store(number) in file order; returns how many were read: fewer once a
    // read fails.
    template <class Store> std::size_t ReadNumbers(std::size_t count, Store store);
    friend void ReadPattern(PatternReader& reader, PatternGridData& grid);

    std::unique_ptr<std::FILE, FileCloser> file_;
    std::unique_ptr<char[]> buffer_;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// Reads up to 6,400 numbers into the grid in file order (row 0 left to
// right, then row 1, ...), without drawing.
void ReadPattern(PatternReader& reader, PatternGridData& grid);

// Opens and reads a whole file into grid; false when it cannot be opened
// (the grid is then unchanged).
bool LoadPatternFile(const std::string& path, PatternGridData& grid,
    PatternReader::Sources sources = PatternReader::Sources::RegularFilesOnly);
