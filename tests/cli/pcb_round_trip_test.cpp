// A sensor taken to the PCB tool and back: exported as Gerber and DXF,
// imported again, its electrodes put back under the sensor's own stack-up
// and finger, the field solve's figures the same.
//
// The copper comes back as polygons: the importers flatten arcs to chords
// with a sag of about 1e-4 mm (a 5 mm disc loses some 3e-5 of its area),
// while the mesh puts every curved outline on a plateau of 3/32 mm steps and
// takes the outline's crossings of the links (a share of a link): the
// figures move by the chords' few 1e-5 at most. Tolerance 1e-4 of each
// figure, well inside the solve's own ± (0.35 % and more).
#include "scratch_dir.h"
#include "sensor/sensor_file.h"
#include "sensor/sensor_file_write.h"
#include "shell_run.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

const std::string Calc = std::string("'") + QUORVANE_CALC_BINARY + "'";

constexpr double RoundTripTolerance = 1e-4;

struct Figures {
    double cm0 = 0.0, cm1 = 0.0, delta = 0.0, cp = 0.0;
    double cmError = 0.0; // Cm0's relative ±
};

Figures Solve(const std::filesystem::path& sensor, const std::filesystem::path& dir)
{
    const ShellRun run = RunShell(Calc + " --capacitance --json '" + sensor.string() + "'", dir);
    EXPECT_EQ(run.status, 0) << sensor << ": " << run.err;
    const auto document = nlohmann::json::parse(run.out, nullptr, false);
    if (document.is_discarded()) {
        ADD_FAILURE() << sensor << ": no JSON: " << run.out;
        return {};
    }
    const auto& c = document.at("capacitance");
    return { c.at("cm_ff").at(0).get<double>(), c.at("cm_ff").at(1).get<double>(),
        c.at("delta_ff").get<double>(), c.at("cp_ff").get<double>(),
        c.at("error").at("cm").at(0).at("relative").get<double>() };
}

struct Format {
    const char* name;
    const char* exportOption; // its target follows
    const char* target; // in the scratch folder
    const char* imported; // the file import reads, in the scratch folder
};

} // namespace

TEST(CliPcbRoundTripSlow, SensorThroughEachFormatGivesTheSameFigures)
{
    const auto dir = ScratchDir("pcb_round_trip");
    const std::filesystem::path original
        = std::string(QUORVANE_EXAMPLES_DIR) + "/sensors/round_button.toml";
    const auto sensor = quorvane::sensor::ReadSensorFile(original);
    ASSERT_TRUE(sensor) << sensor.Error().message;
    const Figures before = Solve(original, dir);
    ASSERT_GT(before.cm0, 0.0);

    // A KiCad footprint's pads come back with their 0.1 mm anchor discs
    // inside the copper: an outline with copper on both sides, which the
    // mesh leaves out (it once moved the level-1 figures by 3.7 %).
    const Format formats[] = {
        { "Gerber", "--gerber", "fab", "fab/round_button-F_Cu.gbr" },
        { "DXF", "--dxf", "button.dxf", "button.dxf" },
        { "KiCad", "--kicad", "button.kicad_mod", "button.kicad_mod" },
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const ShellRun out = RunShell(Calc + " export '" + original.string() + "' "
                + format.exportOption + " '" + (dir / format.target).string() + "'",
            dir);
        ASSERT_EQ(out.status, 0) << out.err;
        const auto imported = dir / (std::string(format.name) + ".toml");
        const ShellRun back = RunShell(Calc + " import '" + (dir / format.imported).string()
                + "' --out '" + imported.string() + "'",
            dir);
        ASSERT_EQ(back.status, 0) << back.err;
        const auto copper = quorvane::sensor::ReadSensorFile(imported);
        ASSERT_TRUE(copper) << copper.Error().message;
        ASSERT_EQ(copper->electrodes.size(), sensor->electrodes.size());
        for (std::size_t e = 0; e < sensor->electrodes.size(); ++e) {
            EXPECT_EQ(copper->electrodes[e].name, sensor->electrodes[e].name);
            EXPECT_EQ(copper->electrodes[e].role, sensor->electrodes[e].role);
        }

        // The imported copper under the sensor's stack-up and finger.
        quorvane::sensor::Sensor again = *sensor;
        again.electrodes = copper->electrodes;
        const auto againPath = dir / (std::string(format.name) + "_stacked.toml");
        std::ofstream file(againPath);
        file << quorvane::sensor::SensorFileText(again);
        file.close();
        ASSERT_TRUE(file) << againPath;
        const Figures after = Solve(againPath, dir);
        const struct {
            const char* name;
            double was, is;
        } rows[] = {
            { "Cm0", before.cm0, after.cm0 },
            { "Cm1", before.cm1, after.cm1 },
            { "dC", before.delta, after.delta },
            { "Cp", before.cp, after.cp },
        };
        for (const auto& row : rows) {
            const double moved = std::abs(row.is / row.was - 1.0);
            EXPECT_LT(moved, RoundTripTolerance)
                << row.name << ": " << row.is << " fF after the round trip, " << row.was
                << " fF before";
            EXPECT_LT(moved, before.cmError) << row.name;
        }
    }
}
