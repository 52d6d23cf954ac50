// libFuzzer target for the calculation: the bytes become a small layout, and
// "Start Cal" runs on it twice, once with the plain scalar reference on one
// thread and once with the vector kernel on worker threads tracing ahead.
// Every message, figure, pass result, line count and step, every caption in
// order and every pixel of both drawings must be identical.
//
// Input: byte 0 picks the line density (bits 0-1) and the worker count
// (bits 2-3: 2-5 workers); byte 1, when its top bit is set, presses "Skip
// Cal" after (byte 1 & 127) x 16 progress texts. Then up to MaxCells
// triples (column, row, kind) place cells; rows 64-79 are the hidden rows
// the run clears. The kinds include values no palette produces, 9 (the
// value that counts as finger in pass 0) among them. At most MaxCin Cin
// cells are placed, which bounds one execution's tracing.

#include "calc/conductor_census.h"
#include "run_outcome.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <span>

namespace {

constexpr std::size_t MaxCells = 40;
constexpr int MaxCin = 3;

constexpr CellKind Kinds[16] = {
    Empty,
    Cin,
    Cdrv,
    GND,
    Finger,
    Cdrv,
    GND,
    Finger,
    Cdrv,
    GND,
    Empty,
    NoFingerKind, // a finger in pass 0 as well
    -1,
    5,
    std::numeric_limits<CellKind>::min(),
    std::numeric_limits<CellKind>::max(),
};

struct FuzzRun {
    PatternGridData grid;
    int densityIndex = 0;
    int threads = 2;
    std::optional<std::size_t> stopAfter;
};

FuzzRun Decode(std::span<const std::uint8_t> bytes)
{
    FuzzRun run;
    if (bytes.size() < 2)
        return run;
    run.densityIndex = bytes[0] & 3;
    run.threads = 2 + ((bytes[0] >> 2) & 3);
    if (bytes[1] & 0x80)
        run.stopAfter = std::size_t { bytes[1] & 0x7fu } * 16;
    int cin = 0;
    for (std::size_t i = 2; i + 3 <= bytes.size() && (i - 2) / 3 < MaxCells; i += 3) {
        const CellKind kind = Kinds[bytes[i + 2] % 16];
        if (kind == Cin && ++cin > MaxCin)
            continue;
        run.grid.At(bytes[i] % GridColumns, bytes[i + 1] % GridRows) = kind;
    }
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzRun run = Decode({ data, size });
    const RunOutcome reference
        = RunStartCal(run.grid, run.densityIndex, { FieldKernel::Reference, 1 }, run.stopAfter);
    const RunOutcome fast = RunStartCal(
        run.grid, run.densityIndex, { FieldKernel::Auto, run.threads }, run.stopAfter);
    const std::vector<std::string> differences = Differences(reference, fast);
    if (differences.empty())
        return 0;
    std::fprintf(
        stderr, "The vector kernel on %d workers differs from the reference:\n", run.threads);
    for (const std::string& difference : differences)
        std::fprintf(stderr, "  %s\n", difference.c_str());
    std::abort();
}
