#pragma once
// The window's stack-up for the field solve and the finger it solves with,
// kept between sessions with QSettings. Stored values go through the same
// checks as quorvane-calc's options; a value never saved is the default
// (settings saved before the finger was part of them solve with the
// layout's grounded Finger cells, as they did).

#include "physics/capacitance_solve.h"
#include "physics/field_solve_setting.h"

#include <QString>
#include <functional>
#include <optional>

struct SavedStackUp : FieldSolveSetting {
    // Why the saved values are refused (a value that is not a number, or
    // one ValidateStackUp, ParseFingerModel or FingerDiscProblem refuses);
    // empty when they can be solved. Refused values leave the defaults.
    QString problem;
};

SavedStackUp LoadStackUp();
// The stack-up alone; the saved finger stays. Both return why the values
// could not be saved (WriteAppSettings), or nothing.
[[nodiscard]] QString SaveStackUp(const StackUp& stackUp);
[[nodiscard]] QString SaveStackUp(const FieldSolveSetting& setting);

// The solve's request for the saved setting.
CapacitanceRequest FieldSolveRequest(
    const FieldSolveSetting& setting, std::function<bool()> cancelled);
