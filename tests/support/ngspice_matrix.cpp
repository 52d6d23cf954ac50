/*
 * Writes one small deck per port, runs ngspice on each in batch mode through the shell, and turns
 * the printed currents into one matrix column. The decks share the name drive.cir, so the runs
 * must follow one another. The first failed run or missing current ends the work with its text in
 * failure, leaving the later columns at zero.
 */
#include "ngspice_matrix.h"

#include "shell_run.h"

#include <cstdlib>
#include <fstream>
#include <numbers>

NgspiceMatrix MatrixByNgspice(const std::filesystem::path& dir, const std::string& netlist,
    const std::string& subcircuit, std::size_t ports)
{
    // The deck below spells this frequency again as 1e6, so change both together or every entry is
    // scaled wrongly.
    constexpr double Hertz = 1e6;
    const double omega = 2.0 * std::numbers::pi * Hertz;
    NgspiceMatrix result;
    result.maxwellFf.assign(ports, std::vector<double>(ports, 0.0));
    for (std::size_t k = 0; k < ports; ++k) {
        std::string deck = "* drive port " + std::to_string(k) + "\n.include " + netlist + "\nX1";
        for (std::size_t j = 0; j < ports; ++j)
            deck += " p" + std::to_string(j);
        deck += " " + subcircuit + "\n";
        for (std::size_t j = 0; j < ports; ++j)
            deck += "V" + std::to_string(j) + " p" + std::to_string(j) + " 0 dc 0 ac "
                + (j == k ? "1" : "0") + "\n";
        deck += ".control\nset numdgt=12\nac lin 1 1e6 1e6\nprint";
        for (std::size_t j = 0; j < ports; ++j)
            deck += " i(v" + std::to_string(j) + ")";
        deck += "\nquit 0\n.endc\n.end\n";
        // The temporary stream closes at the end of this statement, so the deck is complete before
        // ngspice opens it.
        std::ofstream(dir / "drive.cir") << deck;
        const ShellRun run = RunShell("cd '" + dir.string() + "' && ngspice -b drive.cir", dir);
        if (run.status != 0) {
            result.failure = "ngspice could not be run (scripts/install-deps installs it):\n"
                + run.out + run.err;
            return result;
        }
        for (std::size_t j = 0; j < ports; ++j) {
            // ngspice prints "i(v3) = real,imaginary".
            const std::string label = "i(v" + std::to_string(j) + ") = ";
            const auto at = run.out.find(label);
            const auto comma = at == std::string::npos ? at : run.out.find(',', at);
            if (comma == std::string::npos) {
                result.failure = "ngspice printed no " + label + "\n" + run.out;
                return result;
            }
            // At 1 V, an imaginary part of -6.283e-6 A gives 1e-12 F, stored as 1000 fF.
            const double reactive = std::strtod(run.out.c_str() + comma + 1, nullptr);
            // The source's current runs from its + terminal through it: the
            // negative of what flows into the port.
            result.maxwellFf[j][k] = -reactive / omega * 1e15;
        }
    }
    return result;
}
