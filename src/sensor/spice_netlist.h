#pragma once
// A sensor's capacitances as a SPICE subcircuit, for a circuit simulation of
// the controller's front end: one port per electrode (and the finger), the
// grounded box as node 0, a capacitor between every two conductors that
// couple and one from each to the box, in farads. Comments say what was
// solved, so the netlist records the setting it came from.

#include "physics/capacitance_matrix.h"

#include <string>
#include <vector>

namespace quorvane::sensor {

struct NetlistInput {
    std::string subcircuit = "SENSOR";
    // The conductors and their Maxwell capacitance matrix (fF): the charge on
    // conductor i with conductor j at 1 V and every other one at 0 V.
    MaxwellMatrix maxwell;
    std::vector<std::string> comments; // one line each, without the '*'
};

// The port name SPICE sees for a conductor: the name itself, or NAME_N for
// a name SPICE would read as its ground node ("0", "gnd").
std::string SpicePortName(const std::string& name);

// The netlist's text: the mutual and to-box capacitances of the matrix made
// symmetric (the mean of M_ij and M_ji), so that the circuit is reciprocal
// (SpiceFromMaxwell). Throws std::invalid_argument when the matrix is not
// square over the names.
std::string SpiceNetlist(const NetlistInput& input);

} // namespace quorvane::sensor
