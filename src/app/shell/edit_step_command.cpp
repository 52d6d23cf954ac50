/*
 * Replays a recorded step in either direction through PatternEdits; done_ tells whether its new
 * values are in the grid, which keeps redo from applying them twice.
 */
#include "app/shell/edit_step_command.h"

// The base is initialised first, so step.name is read before step is moved from.
EditStepCommand::EditStepCommand(PatternEdits& edits, EditStep step)
    : QUndoCommand(QString::fromStdString(step.name))
    , edits_(edits)
    , step_(std::move(step))
{ }

void EditStepCommand::undo()
{
    edits_.Apply(step_, PatternEdits::Direction::Undo);
    done_ = false;
}

void EditStepCommand::redo()
{
    if (!done_)
        edits_.Apply(step_, PatternEdits::Direction::Redo);
    done_ = true;
}
