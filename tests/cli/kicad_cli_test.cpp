// quorvane-calc's footprints against KiCad itself (Debian's kicad, its pcbnew
// Python module, through kicad_footprints.py): every exported .kicad_mod
// loads in KiCad with one pad per electrode of the electrode's copper, and
// footprints KiCad's own writer saves import to their pads.
#include "interop/copper_layer.h"
#include "pattern/pattern_file.h"
#include "scratch_dir.h"
#include "sensor/pattern_sensor.h"
#include "sensor/sensor_file.h"
#include "shell_run.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <numbers>
#include <sstream>

using namespace quorvane::sensor;

namespace {

const std::string Calc = std::string("'") + QUORVANE_CALC_BINARY + "'";
// Debian's python3, whose path holds pcbnew (not a python3 of a user's own).
const std::string KicadScript = std::string("/usr/bin/python3 '") + QUORVANE_KICAD_SCRIPT + "'";

// A pad as KiCad sees it: its copper's area and box, in KiCad's y-down frame.
struct KicadPad {
    std::string layer;
    double area = 0.0;
    Box box;
};

std::map<std::string, KicadPad> KicadPads(
    const std::filesystem::path& library, const std::string& name, std::size_t& count)
{
    const ShellRun run = RunShell(
        KicadScript + " read '" + library.string() + "' '" + name + "'", library.parent_path());
    EXPECT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string word;
    lines >> word >> count;
    EXPECT_EQ(word, "pads") << run.out << run.err;
    std::map<std::string, KicadPad> pads;
    std::string number;
    KicadPad pad;
    while (lines >> number >> pad.layer >> pad.area >> pad.box.lo.x >> pad.box.lo.y >> pad.box.hi.x
        >> pad.box.hi.y)
        pads[number] = pad;
    return pads;
}

// The electrode's copper, as the sensor's frame has it.
void Copper(const Electrode& electrode, double& area, Box& box)
{
    area = 0.0;
    for (const auto& island : quorvane::interop::ElectrodeIslands(electrode)) {
        area += quorvane::interop::IslandArea(island);
        box.Add(BoundingBox(island.outline));
    }
}

void ExpectKicadSees(
    const Sensor& sensor, const std::filesystem::path& library, const std::string& name)
{
    std::size_t count = 0;
    const auto pads = KicadPads(library, name, count);
    EXPECT_EQ(count, sensor.electrodes.size()) << "one pad per electrode";
    for (const Electrode& electrode : sensor.electrodes) {
        const auto pad = pads.find(electrode.name);
        ASSERT_NE(pad, pads.end()) << electrode.name;
        EXPECT_EQ(pad->second.layer, electrode.layer == CopperLayer::Top ? "F.Cu" : "B.Cu")
            << electrode.name;
        double area = 0.0;
        Box box;
        Copper(electrode, area, box);
        EXPECT_NEAR(pad->second.area, area, area * 1e-3) << electrode.name;
        // KiCad's y is the sensor's -y.
        EXPECT_NEAR(pad->second.box.lo.x, box.lo.x, 1e-5) << electrode.name;
        EXPECT_NEAR(pad->second.box.hi.x, box.hi.x, 1e-5) << electrode.name;
        EXPECT_NEAR(pad->second.box.lo.y, -box.hi.y, 1e-5) << electrode.name;
        EXPECT_NEAR(pad->second.box.hi.y, -box.lo.y, 1e-5) << electrode.name;
    }
}

} // namespace

TEST(CliKicad, ExportedFootprintsLoadInKicadWithAPadPerElectrode)
{
    const auto dir = ScratchDir("cli_kicad_export");
    std::filesystem::create_directories(dir / "touch.pretty");
    // A button in its drive ring (a hole, carried by a cut-in), a slider
    // segment off the axes, and a ground of two islands with a hole on the
    // bottom, away from the origin.
    std::ofstream(dir / "touch.toml") << R"(
[[electrode]]
name = "BTN"
role = "sense"
shapes = [ { disc = { centre = [30, 25], diameter = 10 } } ]
[[electrode]]
name = "TX"
role = "drive"
shapes = [ { ring = { centre = [30, 25], inner_diameter = 11, outer_diameter = 13 } } ]
[[electrode]]
name = "SLD1"
role = "sense"
shapes = [ { polygon = { points = [[40, 20], [44, 21], [43, 25], [39, 24]] } } ]
[[electrode]]
name = "GND"
role = "ground"
layer = "bottom"
shapes = [ { rect = { from = [20, 15], to = [30, 45] } }, { rect = { from = [32, 15], to = [45, 45] } } ]
subtract = [ { disc = { centre = [35, 25], diameter = 2 } } ]
)";
    const std::string layout = std::string(QUORVANE_EXAMPLES_DIR) + "/button_ring.pat";
    struct Case {
        std::string input;
        std::string options;
        std::string name;
    };
    for (const Case& c : {
             Case { (dir / "touch.toml").string(), "", "Touch" },
             Case { layout, "--pitch 0.25", "ButtonRing" },
         }) {
        const auto footprint = dir / "touch.pretty" / (c.name + ".kicad_mod");
        const ShellRun run = RunShell(Calc + " export '" + c.input + "' " + c.options + " --kicad '"
                + footprint.string() + "' --gerber '" + (dir / "fab").string() + "'",
            dir);
        ASSERT_EQ(run.status, 0) << run.err;
        Sensor sensor;
        if (c.options.empty()) {
            auto read = ReadSensorFile(c.input);
            ASSERT_TRUE(read) << read.Error().message;
            sensor = *read;
        } else {
            PatternGridData grid;
            ASSERT_TRUE(LoadPatternFile(layout, grid, PatternReader::Sources::StreamsToo));
            sensor = PatternSensor(grid, 0.25);
        }
        ExpectKicadSees(sensor, dir / "touch.pretty", c.name);
        // What KiCad loads, import reads as the same electrodes.
        const ShellRun back = RunShell(Calc + " import '" + footprint.string() + "' --out '"
                + (dir / "back.toml").string() + "'",
            dir);
        ASSERT_EQ(back.status, 0) << back.err;
        const auto again = ReadSensorFile(dir / "back.toml");
        ASSERT_TRUE(again) << again.Error().message;
        ASSERT_EQ(again->electrodes.size(), sensor.electrodes.size()) << c.name;
        for (std::size_t i = 0; i < sensor.electrodes.size(); ++i) {
            EXPECT_EQ(again->electrodes[i].name, sensor.electrodes[i].name);
            EXPECT_EQ(again->electrodes[i].role, sensor.electrodes[i].role);
        }
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "fab" / "touch-B_Cu.gbr")) << "--gerber as well";
}

TEST(CliKicad, FootprintsKicadWritesImportToTheirPads)
{
    const auto dir = ScratchDir("cli_kicad_import");
    std::filesystem::create_directories(dir / "lib.pretty");
    const ShellRun written
        = RunShell(KicadScript + " write '" + (dir / "lib.pretty").string() + "' Touch", dir);
    ASSERT_EQ(written.status, 0) << written.err;
    const auto footprint = dir / "lib.pretty" / "Touch.kicad_mod";
    const ShellRun run = RunShell(
        Calc + " import '" + footprint.string() + "' --out '" + (dir / "t.toml").string() + "'",
        dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto sensor = ReadSensorFile(dir / "t.toml");
    ASSERT_TRUE(sensor) << sensor.Error().message;
    std::size_t count = 0;
    const auto pads = KicadPads(dir / "lib.pretty", "Touch", count);
    // The pads kicad_footprints.py makes, their areas in closed form.
    constexpr double Pi = std::numbers::pi;
    const std::map<std::string, double> areas {
        { "1", 4.0 * 2.0 }, // rect, turned 30°
        { "2", Pi * 9.0 }, // circle
        { "3", 3.0 * 5.0 + Pi * 1.5 * 1.5 }, // oval, turned 90°
        { "4", 8.0 * 4.0 - (4.0 - Pi) }, // roundrect, corners of 1 mm
        // custom, turned 45°: the anchor's three quarters outside the
        // polygon, the polygon, the circle (r 1.5 + 0.1), the line
        { "5", 0.75 * Pi * 0.25 + 24.0 + Pi * 1.6 * 1.6 + 6.0 + Pi * 0.25 },
    };
    ASSERT_EQ(sensor->electrodes.size(), areas.size());
    ASSERT_EQ(count, areas.size());
    for (const Electrode& electrode : sensor->electrodes) {
        ASSERT_TRUE(areas.contains(electrode.name)) << electrode.name;
        const KicadPad& pad = pads.at(electrode.name);
        EXPECT_EQ(pad.layer, electrode.layer == CopperLayer::Top ? "F.Cu" : "B.Cu")
            << electrode.name;
        double area = 0.0;
        Box box;
        Copper(electrode, area, box);
        const double expected = areas.at(electrode.name);
        EXPECT_NEAR(area, expected, expected * 1e-3) << electrode.name;
        // KiCad flattens arcs inside the curve by up to 5 µm; its y is ours
        // negated.
        EXPECT_NEAR(pad.box.lo.x, box.lo.x, 0.01) << electrode.name;
        EXPECT_NEAR(pad.box.hi.x, box.hi.x, 0.01) << electrode.name;
        EXPECT_NEAR(pad.box.lo.y, -box.hi.y, 0.01) << electrode.name;
        EXPECT_NEAR(pad.box.hi.y, -box.lo.y, 0.01) << electrode.name;
    }
}
