// libFuzzer target for the pattern reader: any byte sequence is read by the
// reading rules without crashing, in one linear pass, and the reader agrees
// with a slow model of those rules. (Writing and reading back a grid has its
// own target, pattern_round_trip_fuzz.cpp: formatting a whole grid on every
// input would slow this one down eightfold.)

#include "pattern/pattern_file.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace {

// A deliberately plain model of the reading rules, kept apart from the reader:
// stores the numbers of the well-formed prefix into grid in file order.
void ModelRead(std::string_view in, PatternGridData& grid)
{
    std::size_t i = 0;
    for (int count = 0; count < GridCells; ++count) {
        while (i < in.size() && std::isspace(static_cast<unsigned char>(in[i])))
            ++i;
        bool negative = false;
        if (i < in.size() && (in[i] == '+' || in[i] == '-'))
            negative = in[i++] == '-';
        if (i >= in.size() || !std::isdigit(static_cast<unsigned char>(in[i])))
            return;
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Both grids start from the same values that no file sets by accident,
    // so cells the reading leaves alone are compared too.
    static PatternGridData read, modelled;
    read.cells.fill(-7);
    modelled.cells.fill(-7);

    PatternReader reader(bytes);
    ReadPattern(reader, read);
    ModelRead(bytes, modelled);
    if (!(read == modelled))
        std::abort();
    return 0;
}
