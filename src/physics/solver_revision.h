#pragma once
// The revision of the field solve's figures: recorded in every rows file,
// so that rows solved by builds whose figures differ are never mixed (a
// resume or a merge across two revisions is refused).
//
// Change it with any change that can move a physical figure, by however
// little: the mesh (its planes, grading, margins, levels), the assembly,
// the solver's tolerance or start, the finger models, the charges, the
// error estimate or the extrapolation. Write the day of the change; the
// same day twice gets ".2". tests/unit/physics/solver_revision_test.cpp
// keeps the figures of a small solve for each revision and fails when they
// move under an unchanged one.

#include <string_view>

inline constexpr std::string_view SolverRevision = "2027-01-04.2";
