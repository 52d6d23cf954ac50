/*
 * Turns a solved Maxwell matrix into a netlist file: the input's path gives the subcircuit its
 * name and the first comment line, and the caller's comments follow.
 */
#include "spice_output.h"

#include "output/atomic_file.h"
#include "quorvane_version.h"
#include "sensor/spice_netlist.h"

#include <cctype>
#include <filesystem>

std::string SubcircuitName(const std::string& input)
{
    std::string name = std::filesystem::path(input).stem().string();
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Works byte by byte, so a two-byte UTF-8 letter becomes two underscores; the unsigned
        // byte keeps isalnum and toupper defined above 127.
        c = std::isalnum(byte) != 0 && byte < 0x80 ? static_cast<char>(std::toupper(byte)) : '_';
    }
    // A name starts with a letter.
    if (name.empty() || std::isalpha(static_cast<unsigned char>(name.front())) == 0)
        name = "S_" + name;
    // "2-ring.toml" ends as S_2_RING, and an empty stem as S_.
    return name;
}

std::optional<std::string> WriteSpiceFile(const std::string& path, const std::string& input,
    const MaxwellMatrix& maxwell, const std::vector<std::string>& comments)
{
    quorvane::sensor::NetlistInput netlist;
    netlist.subcircuit = SubcircuitName(input);
    netlist.maxwell = maxwell;
    netlist.comments = { "Solved by quorvane-calc " QUORVANE_VERSION " from " + input + "." };
    netlist.comments.insert(netlist.comments.end(), comments.begin(), comments.end());
    if (const auto reason = WriteFileAtomically(path, quorvane::sensor::SpiceNetlist(netlist)))
        return path + ": " + *reason;
    return std::nullopt;
}
