#pragma once
// What a field solve is computed with, whoever asks for it (a single run, a
// scan's positions, the window's studies): the stack-up (pitch, layers,
// margin, mesh level), how the finger's potential is set and, when the
// finger is round, its disc. Two solves of one layout with equal settings
// give the same figures.

#include "physics/finger_disc.h"
#include "physics/finger_model.h"
#include "physics/stack_up.h"

#include <optional>

struct FieldSolveSetting {
    // (Initialised here so that a setting written with some members alone
    // is complete.)
    StackUp stackUp {};
    FingerModel fingerModel {};
    // A round finger instead of painted Finger cells: in a single run
    // centred on the layout's Finger cells unless the disc names its centre;
    // in a scan centred on each position's anchor cell.
    std::optional<FingerDisc> fingerDisc {};
    bool operator==(const FieldSolveSetting&) const = default;
};
