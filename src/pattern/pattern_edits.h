#pragma once
// Every change to the pattern goes through here, so that each can be undone.
// A change is written to the grid and remembered, with the value it
// replaced, in the step it belongs to: a paint stroke, an erase, a load, the
// clean-up at the start of a calculation. A finished step that changed
// anything goes to the listener (the window's undo stack).

#include "canvas/canvas.h"
#include "pattern/pattern_grid.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CellChange {
    std::int16_t column;
    std::int16_t row;
    CellKind before;
    CellKind after;

    bool operator==(const CellChange&) const = default;
};

// One undoable step: each cell it changed, once, in the order first changed.
struct EditStep {
    std::string name;
    std::vector<CellChange> changes;
};

// A step being collected. While open it keeps an index of the cells it has
// already touched; a finished step keeps only its changes.
class OpenStep {
public:
    explicit OpenStep(std::string name = {})
        : name_(std::move(name))
    { }

    bool HasChanges() const { return !changes_.empty(); }

private:
    friend class PatternEdits;
    std::string name_;
    std::vector<CellChange> changes_;
    std::vector<std::int32_t> slotOfCell_; // position in changes_, -1 when untouched
};

class PatternEdits {
public:
    using Listener = std::function<void(EditStep&&)>;
    enum class Direction { Undo, Redo };

    // canvas: the drawing surface that shows grid, reached when drawing.
    PatternEdits(PatternGridData& grid, std::function<Canvas&()> canvas);

    // Writes kind into cell (column, row) of the grid as part of step.
    void Set(OpenStep& step, int column, int row, CellKind kind);
    // Names the step when it has no changes yet (a new stroke or erase).
    void Begin(OpenStep& step, std::string name);
    // Ends step: the cells that now hold another value than before go to
    // the listener as one step; the step is then empty again.
    void Finish(OpenStep& step);

    // Writes a finished step's values back into the grid (the values before
    // it to undo, after it to redo) and redraws exactly its cells, then the
    // grid lines, as painting a cell does.
    void Apply(const EditStep& step, Direction direction);

    void SetListener(Listener listener) { listener_ = std::move(listener); }

    // The mouse's step: from a press on the drawing area to its release.
    OpenStep Mouse;

private:
    PatternGridData& grid_;
    std::function<Canvas&()> canvas_;
    Listener listener_;
};
