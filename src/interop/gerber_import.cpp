/*
 * Turns one or two copper layers into a sensor. ImportGerbers reads each file through
 * ReadGerberCopper, which loads the text, parses it and gathers the copper by net; it then settles
 * the file's layer and makes electrodes of the nets or of their single islands. The names given
 * and the count of unnamed islands carry over from the first file to the second, so the order of
 * the files affects the result. The finished sensor is checked as a whole before it is returned.
 */
#include "interop/gerber_import.h"

#include "interop/bounded_read.h"
#include "sensor/sensor_checks.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace quorvane::interop {

namespace {

constexpr std::size_t LargestFileMiB = 256;

std::optional<sensor::CopperLayer> LayerOfFunction(const std::string& function)
{
    // "Copper,L1,Top" / "Copper,L2,Bot"; inner layers are no sensor layer.
    if (function.rfind("Copper,", 0) != 0)
        return std::nullopt;
    if (function.find(",Top") != std::string::npos)
        return sensor::CopperLayer::Top;
    if (function.find(",Bot") != std::string::npos)
        return sensor::CopperLayer::Bottom;
    return std::nullopt;
}

std::string Upper(std::string text)
{
    // toupper is undefined for negative values, so each char is passed as unsigned.
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

// "/Sheet/TX 1" gives "Sheet_TX_1": the first '/' goes, while a later one turns into '_' like
// other characters outside the set. A net of "/" alone gives an empty name, which ImportGerbers
// treats as no name.
std::string ElectrodeName(const std::string& net)
{
    std::string name;
    for (const unsigned char c : net.substr(net.starts_with('/') ? 1 : 0))
        name += std::isalnum(c) || c == '_' || c == '-' || c == '.' ? static_cast<char>(c) : '_';
    return name.substr(0, 48);
}

// Only the start of the name counts, in upper or lower case: "tx3" is drive, but "RX_TX" is sense.
sensor::Role RoleFromName(const std::string& name)
{
    const std::string upper = Upper(name);
    for (const char* ground : { "GND", "GROUND", "VSS", "SHIELD" })
        if (upper.rfind(ground, 0) == 0)
            return sensor::Role::Ground;
    for (const char* drive : { "TX", "DRV", "DRIVE", "CDRV" })
        if (upper.rfind(drive, 0) == 0)
            return sensor::Role::Drive;
    return sensor::Role::Sense;
}

Result<std::vector<NetCopper>> ReadGerberCopper(
    const std::filesystem::path& path, std::string* fileFunction)
{
    const auto text = ReadBoundedFile(path, LargestFileMiB);
    if (!text)
        return text.Error();
    const auto image = ParseGerber(*text, path.string());
    if (!image)
        return image.Error();
    // Handed over before the copper is tested, so the caller has it even when the file draws none.
    if (fileFunction)
        *fileFunction = image->fileFunction;
    auto copper = CopperByNet(*image);
    if (copper.empty())
        return Problem { path.string() + ": the file draws no copper." };
    return copper;
}

Result<sensor::Sensor> ImportGerbers(const std::vector<std::filesystem::path>& files)
{
    if (files.empty() || files.size() > 2)
        return Problem { "give one or two copper layers (top, then bottom), not "
            + std::to_string(files.size()) + "." };
    sensor::Sensor sensor;
    std::set<sensor::CopperLayer> layersSeen;
    std::set<std::string> names;
    int unnamed = 0;
    for (std::size_t f = 0; f < files.size(); ++f) {
        std::string function;
        auto copper = ReadGerberCopper(files[f], &function);
        if (!copper)
            return copper.Error();
        const auto named = LayerOfFunction(function);
        const sensor::CopperLayer layer
            = named.value_or(f == 0 ? sensor::CopperLayer::Top : sensor::CopperLayer::Bottom);
        if (!layersSeen.insert(layer).second)
            return Problem { files[f].string() + ": a second " + sensor::LayerName(layer)
                + " copper layer." };
        for (NetCopper& net : *copper) {
            // `names` also catches two nets of one layer that ElectrodeName makes equal: on the
            // top, "A B" and "A/B" become "A_B" and "A_B_T".
            const auto add = [&](std::string name, std::vector<Island> islands) {
                // The same net on both layers: two electrodes (vias are not
                // modelled), the bottom one marked.
                if (names.contains(name))
                    name += layer == sensor::CopperLayer::Bottom ? "_B" : "_T";
                names.insert(name);
                sensor::Electrode electrode;
                electrode.name = name;
                electrode.role = RoleFromName(name);
                electrode.layer = layer;
                for (Island& island : islands)
                    electrode.shapes.push_back(sensor::PolygonShape {
                        std::move(island.outline), std::move(island.holes) });
                sensor.electrodes.push_back(std::move(electrode));
            };
            if (!net.net.empty() && !ElectrodeName(net.net).empty()) {
                add(ElectrodeName(net.net), std::move(net.islands));
            } else {
                // `unnamed` runs on through both files, so the second file's islands continue the
                // numbers of the first.
                for (Island& island : net.islands)
                    add("E" + std::to_string(++unnamed), { std::move(island) });
            }
        }
    }
    if (const sensor::SensorFault fault = sensor::CheckSensor(sensor); !fault.reason.empty())
        return Problem { fault.reason + "." };
    return sensor;
}

} // namespace quorvane::interop
