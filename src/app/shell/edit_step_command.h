#pragma once
// One step of PatternEdits on the undo stack. The step has already happened
// when it is pushed, so the first redo (QUndoStack::push calls it) does
// nothing; later ones write the cells' new values again.

#include "pattern/pattern_edits.h"

#include <QUndoCommand>

class EditStepCommand : public QUndoCommand {
public:
    EditStepCommand(PatternEdits& edits, EditStep step);

    void undo() override;
    void redo() override;

    const EditStep& Step() const { return step_; }

private:
    PatternEdits& edits_;
    EditStep step_;
    bool done_ = true;
};
