// libFuzzer target for the pattern file's round trip: a grid of any 32-bit
// values, written and read back, is that grid again. The input's bytes are
// the cells in the grid's own order (column by column), four bytes each;
// cells past its end stay Empty.

#include "pattern/pattern_file.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static PatternGridData grid, back;
    grid.cells.fill(Empty);
    for (std::size_t i = 0; i + 4 <= size && i / 4 < GridCells; i += 4) {
        std::int32_t v;
        std::memcpy(&v, data + i, 4);
        grid.cells[i / 4] = v;
    }
    const std::string written = FormatPatternFile(grid);
    back.cells.fill(12345);
    PatternReader again(written);
    ReadPattern(again, back);
    if (!(back == grid))
        std::abort();
    return 0;
}
