#include "study/run_setting.h"

#include "output/file_checksum.h"
#include "quorvane_version.h"

namespace {

int VisibleFingerCells(const PatternGridData& layout)
{
    int cells = 0;
    for (int row = 0; row < VisibleRows; ++row)
        for (int column = 0; column < GridColumns; ++column)
            cells += layout.At(column, row) == Finger ? 1 : 0;
    return cells;
}

} // namespace

ResultSetting RunSetting(
    const std::string& path, const PatternGridData& layout, const FieldSolveSetting& solve)
{
    return { .file = path,
        .sha256 = FileSha256(path),
        .solve = solve,
        .fingerCells = solve.fingerDisc ? 0 : VisibleFingerCells(layout),
        .version = QUORVANE_VERSION,
        .solver = std::string(SolverRevision) };
}
