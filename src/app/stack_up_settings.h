#pragma once
// The window's stack-up for the field solve, kept between sessions with
// QSettings. Stored values go through the same check as quorvane-calc's
// options: a stored stack-up that fails it is replaced by the defaults.

#include "physics/stack_up.h"

StackUp LoadStackUp();
void SaveStackUp(const StackUp& stackUp);
