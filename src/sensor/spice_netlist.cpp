/*
 * Writes a Maxwell matrix out as the text of a SPICE subcircuit. The matrix is checked, averaged
 * with its transpose, and turned by SpiceFromMaxwell into mutual and to-box capacitances, of which
 * the nonzero ones become capacitor lines. Ports, matrix rows and element numbers all follow the
 * order of the conductors.
 */
#include "sensor/spice_netlist.h"

#include "sensor/lengths.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace quorvane::sensor {

namespace {

constexpr double FaradsPerFemtofarad = 1e-15;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::string SpicePortName(const std::string& name)
{
    // The comparison ignores case but the result keeps the caller's spelling: "Gnd" becomes
    // "Gnd_N".
    const std::string lower = Lower(name);
    return lower == "0" || lower == "gnd" ? name + "_N" : name;
}

std::string SpiceNetlist(const NetlistInput& input)
{
    const MaxwellMatrix& maxwell = input.maxwell;
    const std::size_t n = maxwell.conductors.size();
    // Checked first, because the loops below index rows and columns up to n without bounds checks.
    if (maxwell.matrix.size() != n
        || std::any_of(maxwell.matrix.begin(), maxwell.matrix.end(),
            [n](const std::vector<double>& row) { return row.size() != n; }))
        throw std::invalid_argument("the Maxwell matrix must be square over the names");
    // The means go into a copy: with -10 and -12 both entries become -11, whereas averaging in
    // place would read the new -11 back and give -11.5 for the second.
    MaxwellMatrix symmetric = maxwell;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            symmetric.matrix[i][j] = (maxwell.matrix[i][j] + maxwell.matrix[j][i]) / 2.0;
    const SpiceCapacitances spice = SpiceFromMaxwell(symmetric);
    std::vector<std::string> ports;
    for (const std::string& name : maxwell.conductors)
        ports.push_back(SpicePortName(name));

    std::string text = "* " + input.subcircuit + ": capacitances of a touch sensor\n";
    for (const std::string& comment : input.comments)
        text += "* " + comment + "\n";
    for (std::size_t i = 0; i < n; ++i)
        if (ports[i] != maxwell.conductors[i])
            text += "* " + maxwell.conductors[i] + " is the port " + ports[i]
                + ": SPICE reads that name as its ground node 0.\n";
    text += "* Node 0 is the grounded box around the sensor.\n";
    text += ".subckt " + input.subcircuit;
    for (const std::string& port : ports)
        text += " " + port;
    text += "\n";
    // Starting j above i writes each pair once; indices 0 and 2 give C1_3.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if (spice.mutual[i][j] != 0.0)
                text += "C" + std::to_string(i + 1) + "_" + std::to_string(j + 1) + " " + ports[i]
                    + " " + ports[j] + " " + ShownNumber(spice.mutual[i][j] * FaradsPerFemtofarad)
                    + "\n";
    // Element numbers start at 1, so the suffix _0 for the box never clashes with a pair's name.
    for (std::size_t i = 0; i < n; ++i)
        if (spice.toBox[i] != 0.0)
            text += "C" + std::to_string(i + 1) + "_0 " + ports[i] + " 0 "
                + ShownNumber(spice.toBox[i] * FaradsPerFemtofarad) + "\n";
    text += ".ends " + input.subcircuit + "\n";
    return text;
}

} // namespace quorvane::sensor
