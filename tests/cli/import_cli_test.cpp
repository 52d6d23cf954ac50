// quorvane-calc import as a user runs it: Gerber files in, a sensor file
// out that the sensor reader takes; bad input refused with nothing written.
#include "scratch_dir.h"
#include "sensor/sensor_file.h"
#include "shell_run.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// Runs the import command through the shell on small Gerber files and judges it by exit status,
// error text and what is left on disk. The accepted file is read back in-process with
// ReadSensorFile, which tests writer and reader against each other; the refusals are a table of
// command lines. The binary's path is quoted so that spaces in it do not split the command.
const std::string Calc = std::string("'") + QUORVANE_CALC_BINARY + "'";

// Coordinates have six decimals, so X6000000 is 6 mm. BTN is a 10 mm disc at the origin; TX is a 1
// mm wide stroke at radius 6, so its copper runs from 5.5 to 6.5 mm and clears the disc by 0.5 mm.
// G75 makes an arc that ends at its start a full circle.
const char* Button = "%TF.FileFunction,Copper,L1,Top*%\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,10*%\n"
                     "%ADD11C,1*%\n%TO.N,BTN*%\nD10*\nX0Y0D03*\n%TD*%\n%TO.N,TX*%\nD11*\nG75*\n"
                     "X6000000Y0D02*\nG03X6000000Y0I-6000000J0D01*\n%TD*%\nM02*\n";

} // namespace

TEST(CliImport, WritesASensorFileThatReadsBack)
{
    const auto dir = ScratchDir("cli_import");
    std::ofstream(dir / "F_Cu.gbr") << Button;
    const auto out = dir / "button.toml";
    const ShellRun run = RunShell(
        Calc + " import '" + (dir / "F_Cu.gbr").string() + "' --out '" + out.string() + "'", dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto sensor = quorvane::sensor::ReadSensorFile(out);
    ASSERT_TRUE(sensor) << sensor.Error().message;
    ASSERT_EQ(sensor->electrodes.size(), 2u);
    EXPECT_EQ(sensor->electrodes[0].name, "BTN");
    EXPECT_EQ(sensor->electrodes[1].name, "TX");
    EXPECT_NE(ReadAll(out).find("# Imported by quorvane-calc from"), std::string::npos);
}

TEST(CliImport, BadInputIsRefusedAndNothingWritten)
{
    const auto dir = ScratchDir("cli_import_bad");
    std::ofstream(dir / "cut.gbr") << "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,1*%\nD10*\n";
    const auto out = dir / "out.toml";
    struct Case {
        std::string arguments;
        int status;
        const char* message;
    };
    for (const Case& c : {
             Case { "'" + (dir / "cut.gbr").string() + "' --out '" + out.string() + "'", 2,
                 "cut.gbr:5: the file ends without M02 (it may be cut short)." },
             Case { "'" + (dir / "none.gbr").string() + "' --out '" + out.string() + "'", 2,
                 "none.gbr: the file cannot be read." },
             Case { "'" + (dir / "cut.gbr").string() + "'", 2, "--out is required" },
             Case {
                 "'" + (dir / "cut.gbr").string() + "' --out '" + (dir / "cut.gbr").string() + "'",
                 2, "is the input" },
         }) {
        const ShellRun run = RunShell(Calc + " import " + c.arguments, dir);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.arguments;
    }
}
