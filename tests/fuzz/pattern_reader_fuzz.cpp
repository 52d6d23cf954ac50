// libFuzzer target for the pattern reader.
// 1. Any byte sequence is read by the reading rules without crashing, in one
//    linear pass, and the reader agrees with a slow model of those rules.
// 2. Writing a grid built from the input and reading it back gives that grid.

#include "pattern/pattern_file.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// A deliberately plain model of the reading rules, kept apart from the reader:
// returns how many numbers a well-formed prefix yields and their values.
int ModelRead(std::string_view in, PatternGridData& grid)
{
    std::size_t i = 0;
    int count = 0;
    for (; count < GridCells; ++count) {
        while (i < in.size() && std::isspace(static_cast<unsigned char>(in[i])))
            ++i;
        bool negative = false;
        if (i < in.size() && (in[i] == '+' || in[i] == '-'))
            negative = in[i++] == '-';
        if (i >= in.size() || !std::isdigit(static_cast<unsigned char>(in[i])))
            break;
        long double magnitude = 0; // saturation only matters beyond 2^31
        while (i < in.size() && std::isdigit(static_cast<unsigned char>(in[i]))) {
            if (magnitude < 1e12L)
                magnitude = magnitude * 10 + (in[i] - '0');
            ++i;
        }
        const long double value = negative ? -magnitude : magnitude;
        CellKind stored;
        if (value > std::numeric_limits<CellKind>::max())
            stored = std::numeric_limits<CellKind>::max();
        else if (value < std::numeric_limits<CellKind>::min())
            stored = std::numeric_limits<CellKind>::min();
        else
            stored = static_cast<CellKind>(value);
        grid.cells[CellIndex(count % GridColumns, count / GridColumns)] = stored;
        if (i < in.size() && in[i] == ',')
            ++i;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    PatternGridData read;
    read.cells.fill(-7);
    PatternReader reader(bytes);
    ReadPattern(reader, read);

    PatternGridData modelled;
    modelled.cells.fill(-7);
    ModelRead(bytes, modelled);
    if (!(read == modelled))
        std::abort();

    PatternGridData grid;
    for (std::size_t i = 0; i + 4 <= size && i / 4 < GridCells; i += 4) {
        std::int32_t v;
        std::memcpy(&v, data + i, 4);
        grid.cells[i / 4] = v;
    }
    const std::string written = FormatPatternFile(grid);
    PatternGridData back;
    back.cells.fill(12345);
    PatternReader again(written);
    ReadPattern(again, back);
    if (!(back == grid))
        std::abort();
    return 0;
}
