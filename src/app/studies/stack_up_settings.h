#pragma once
// The window's stack-up for the field solve, kept between sessions with
// QSettings. Stored values go through the same check as quorvane-calc's
// options; a value never saved is the default.

#include "physics/stack_up.h"

#include <QString>

struct SavedStackUp {
    StackUp stackUp; // the defaults when the saved values are refused
    // Why the saved values are refused (a value that is not a number, or
    // one ValidateStackUp refuses); empty when they can be solved.
    QString problem;
};

SavedStackUp LoadStackUp();
void SaveStackUp(const StackUp& stackUp);
