#pragma once
// Aperture macros of a Gerber file (%AM...%): their primitives, variables
// and arithmetic, turned into outlines for one set of parameters.

#include "interop/gerber_reader.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvane::interop {

struct GerberMacro {
    std::string name;
    std::vector<std::string> statements; // "1,1,$1,0,0" or "$3=$1x2", as written
};

// The macro's pieces, centred on the origin, for the parameters $1, $2, ...
// (in mm, the file's units already applied by `scale`: lengths in the macro
// are multiplied by it). Empty `problem` on success; otherwise the reason.
struct MacroOutlines {
    std::vector<GerberPiece> pieces;
    std::string problem;
};
MacroOutlines EvaluateMacro(
    const GerberMacro& macro, const std::vector<double>& parameters, double scale);

// An arithmetic expression of a macro: numbers, $n, + - x / and brackets.
// Nothing when it is none.
std::optional<double> EvaluateExpression(
    std::string_view text, const std::vector<double>& variables);

} // namespace quorvane::interop
