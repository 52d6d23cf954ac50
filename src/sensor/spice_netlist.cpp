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
    const std::string lower = Lower(name);
    return lower == "0" || lower == "gnd" ? name + "_N" : name;
}

std::string SpiceNetlist(const NetlistInput& input)
{
    const std::size_t n = input.names.size();
    if (input.maxwellFf.size() != n
        || std::any_of(input.maxwellFf.begin(), input.maxwellFf.end(),
            [n](const std::vector<double>& row) { return row.size() != n; }))
        throw std::invalid_argument("the Maxwell matrix must be square over the names");
    const auto symmetric = [&](std::size_t i, std::size_t j) {
        return (input.maxwellFf[i][j] + input.maxwellFf[j][i]) / 2.0;
    };
    std::vector<std::string> ports;
    for (const std::string& name : input.names)
        ports.push_back(SpicePortName(name));

    std::string text = "* " + input.subcircuit + ": capacitances of a touch sensor\n";
    for (const std::string& comment : input.comments)
        text += "* " + comment + "\n";
    for (std::size_t i = 0; i < n; ++i)
        if (ports[i] != input.names[i])
            text += "* " + input.names[i] + " is the port " + ports[i]
                + ": SPICE reads that name as its ground node 0.\n";
    text += "* Node 0 is the grounded box around the sensor.\n";
    text += ".subckt " + input.subcircuit;
    for (const std::string& port : ports)
        text += " " + port;
    text += "\n";
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const double mutualFf = -symmetric(i, j);
            if (mutualFf != 0.0)
                text += "C" + std::to_string(i + 1) + "_" + std::to_string(j + 1) + " " + ports[i]
                    + " " + ports[j] + " " + ShownNumber(mutualFf * FaradsPerFemtofarad) + "\n";
        }
    for (std::size_t i = 0; i < n; ++i) {
        double toBoxFf = 0.0;
        for (std::size_t j = 0; j < n; ++j)
            toBoxFf += symmetric(i, j);
        if (toBoxFf != 0.0)
            text += "C" + std::to_string(i + 1) + "_0 " + ports[i] + " 0 "
                + ShownNumber(toBoxFf * FaradsPerFemtofarad) + "\n";
    }
    text += ".ends " + input.subcircuit + "\n";
    return text;
}

} // namespace quorvane::sensor
