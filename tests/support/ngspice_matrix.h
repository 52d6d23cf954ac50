#pragma once
// What ngspice makes of a capacitance subcircuit, as a user would check it:
// an AC analysis with port k driven at 1 V and every other port held at 0 V
// gives the current into port j as j ω M_jk, so each drive gives back one
// column of the Maxwell matrix the netlist stands for.

#include <filesystem>
#include <string>
#include <vector>

struct NgspiceMatrix {
    std::vector<std::vector<double>> maxwellFf; // row j, column k
    std::string failure; // empty when ngspice ran and printed every current
};

// netlist (a file in dir) holds .subckt subcircuit with `ports` ports; the
// decks and ngspice's output go to dir.
NgspiceMatrix MatrixByNgspice(const std::filesystem::path& dir, const std::string& netlist,
    const std::string& subcircuit, std::size_t ports);
