/*
 * Collects cell changes into an open step, hands the finished step to the listener, and later
 * replays it in either direction. Set writes the grid but does not draw; Apply does both.
 */
#include "pattern/pattern_edits.h"

#include "pattern/drawing.h"

#include <algorithm>

PatternEdits::PatternEdits(PatternGridData& grid, std::function<Canvas&()> canvas)
    : grid_(grid)
    , canvas_(std::move(canvas))
{ }

void PatternEdits::Set(OpenStep& step, int column, int row, CellKind kind)
{
    CellKind& cell = grid_.At(column, row);
    if (step.slotOfCell_.empty())
        step.slotOfCell_.assign(GridCells, -1);
    std::int32_t& slot = step.slotOfCell_[static_cast<std::size_t>(CellIndex(column, row))];
    // The first touch records the old value and later ones only replace the new one: a cell going
    // 0, 1, 3 within a step is kept as one change from 0 to 3.
    if (slot < 0) {
        slot = static_cast<std::int32_t>(step.changes_.size());
        step.changes_.push_back(
            { static_cast<std::int16_t>(column), static_cast<std::int16_t>(row), cell, kind });
    } else {
        step.changes_[static_cast<std::size_t>(slot)].after = kind;
    }
    cell = kind;
}

void PatternEdits::Begin(OpenStep& step, std::string name)
{
    // A name arriving in mid-step is ignored.
    if (!step.HasChanges())
        step.name_ = std::move(name);
}

void PatternEdits::Finish(OpenStep& step)
{
    EditStep finished { step.name_, std::move(step.changes_) };
    step.changes_.clear();
    step.slotOfCell_.clear();
    step.slotOfCell_.shrink_to_fit();
    // A cell painted over with its own kind, or set back to what it was,
    // did not change.
    std::erase_if(finished.changes, [](const CellChange& c) { return c.before == c.after; });
    if (!finished.changes.empty() && listener_)
        listener_(std::move(finished));
}

// Each cell occurs once in a step, so undo needs no reverse order. The grid lines come last
// because the squares cover them.
void PatternEdits::Apply(const EditStep& step, Direction direction)
{
    Canvas& canvas = canvas_();
    for (const CellChange& change : step.changes) {
        const CellKind kind = direction == Direction::Undo ? change.before : change.after;
        grid_.At(change.column, change.row) = kind;
        DrawCellSquare(canvas, change.column, change.row, kind);
    }
    DrawGridLines(canvas);
}
