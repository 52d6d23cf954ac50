#pragma once
// quorvane-calc's options of the physical field solve:
//   --capacitance [--pitch MM] [--substrate MM:ER] [--cover MM:ER]
//   [--margin MM] [--refine R] [--matrix] [--mesh]
//   [--finger-model grounded|floating|body:PF] [--finger-mm D [--finger-at X,Y]]
// The stack-up values are judged by the physics library's own check, the
// same one the window's stack-up dialog uses.

#include "physics/field_solve_setting.h"

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

struct CapacitanceOptions {
    bool enabled = false;
    bool matrix = false;
    bool mesh = false;
    // The options given that a sensor file sets in its own keys (the stack,
    // the margin, the finger), which it refuses.
    std::vector<std::string> sensorKeysGiven;
    // A round finger is centred on the layout's Finger cells, or at
    // --finger-at (a scan's on each position).
    FieldSolveSetting setting;
};

// The values as CLI11 splits them; checked by ApplyCapacitanceOptions.
struct CapacitanceRawValues {
    bool enabled = false;
    bool matrix = false;
    bool mesh = false;
    std::string pitch, substrate, cover, margin, refine, fingerModel, fingerMm, fingerAt;
};

void AddCapacitanceOptions(CLI::App& app, CapacitanceRawValues& raw);

// A message when a value is malformed, out of range, or given without
// --capacitance.
std::optional<std::string> ApplyCapacitanceOptions(
    const CLI::App& app, const CapacitanceRawValues& raw, CapacitanceOptions& options);

extern const char* const CapacitanceUsageText;

// The sentence refusing a round finger that has no place on the layout (no
// --finger-at, no Finger cells to centre it on), or nullopt: a finger
// asked for is never dropped.
std::optional<std::string> UnplacedFingerProblem(
    const PatternGridData& layout, const FieldSolveSetting& setting);
