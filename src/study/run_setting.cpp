/*
 * Builds the records of what a solve is computed with. FileSetting computes the checksum and
 * leaves the solve's part empty; SolveRecord fills that part in on its own copy, so one file
 * record can serve many solves, and RunSetting chains the two. SensorSolveRecord carries the same
 * file part over into a sensor's kind of record.
 */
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

ResultSetting FileSetting(const std::string& path)
{
    return { .file = path,
        .sha256 = FileSha256(path),
        .solve = {},
        .fingerCells = 0,
        .version = QUORVANE_VERSION,
        .solver = std::string(SolverRevision) };
}

ResultSetting SolveRecord(
    ResultSetting file, const PatternGridData& layout, const FieldSolveSetting& solve)
{
    file.solve = solve;
    // With a round finger the count is 0 even when the layout holds Finger cells: the disc
    // describes the finger then.
    file.fingerCells = solve.fingerDisc ? 0 : VisibleFingerCells(layout);
    return file;
}

ResultSetting RunSetting(
    const std::string& path, const PatternGridData& layout, const FieldSolveSetting& solve)
{
    return SolveRecord(FileSetting(path), layout, solve);
}

SensorResultSetting SensorSolveRecord(
    const ResultSetting& file, const quorvane::sensor::Sensor& sensor, int refinement)
{
    return { .file = file.file,
        .sha256 = file.sha256,
        .marginMm = sensor.marginMm,
        .substrate = sensor.substrate,
        .cover = sensor.cover,
        .finger = sensor.finger,
        .layout = sensor.layout,
        .refinement = refinement,
        .version = file.version,
        .solver = file.solver };
}
