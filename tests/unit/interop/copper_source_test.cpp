// A sensor file's electrodes taking their copper from PCB files: the files
// are the ones our writers make of a known sensor, read back through `from`
// entries, and each electrode must have the copper it had.
#include "interop/copper_layer.h"
#include "interop/copper_source.h"
#include "interop/layout_files.h"
#include "scratch_dir.h"
#include "sensor/sensor_file.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace quorvane::interop;
using namespace quorvane::sensor;

namespace {

// A button in its drive ring on the top copper, a ground pad under them.
Sensor ButtonOverGround()
{
    const auto sensor = ParseSensor(R"(
[[electrode]]
name = "BTN"
role = "sense"
shapes = [ { disc = { centre = [0, 0], diameter = 10 } } ]
[[electrode]]
name = "TX"
role = "drive"
shapes = [ { ring = { centre = [0, 0], inner_diameter = 11, outer_diameter = 13 } } ]
[[electrode]]
name = "GND"
role = "ground"
layer = "bottom"
shapes = [ { rect = { from = [-8, -8], to = [8, 8] } } ]
)",
        "button.toml");
    // ASSERT_TRUE returns without a value, so it cannot be used in a function that returns a
    // Sensor.
    EXPECT_TRUE(sensor) << sensor.Error().message;
    return *sensor;
}

// Measures the electrode by its islands, not its shapes, so drawn copper and copper taken from a
// file are compared by the same sum.
double CopperArea(const Electrode& electrode)
{
    double area = 0.0;
    for (const Island& island : ElectrodeIslands(electrode))
        area += IslandArea(island);
    return area;
}

// The reference points into the sensor passed in, which must outlive it. A name that is not there
// throws, which fails the test at once instead of comparing against a wrong electrode.
const Electrode& Named(const Sensor& sensor, const std::string& name)
{
    for (const Electrode& electrode : sensor.electrodes)
        if (electrode.name == name)
            return electrode;
    throw std::logic_error("no electrode " + name);
}

// The button's files in every format our writers make, in one folder.
class CopperFromFiles : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can count on all three
    // formats having been written.
    void SetUp() override
    {
        dir_ = ScratchDir("copper_from");
        for (const LayoutFormat format :
            { LayoutFormat::Gerber, LayoutFormat::Dxf, LayoutFormat::Kicad }) {
            // Gerber gets a bare path, as its copper layers end up in separate files, which the
            // tests find later by endings such as F_Cu.gbr. The other two formats are looked up by
            // the extension given here.
            const char* extension = format == LayoutFormat::Dxf ? ".dxf"
                : format == LayoutFormat::Kicad                 ? ".kicad_mod"
                                                                : "";
            const auto files = LayoutFiles(format, button_,
                (dir_ / (std::string("button") + extension)).string(), "button", "a test");
            ASSERT_TRUE(files) << files.Error().message;
            // Unlike the results tested with ASSERT_TRUE, what the write returns must test false
            // for the setup to go on.
            ASSERT_FALSE(WriteLayoutFiles(*files));
        }
    }

    // Gives the path relative to dir_, the folder that from.toml is also written to, so it can
    // stand in a `from` entry as it is. The first match wins and directory order is unspecified,
    // so an ending must fit one file only. With no match the failure is recorded, but the test
    // runs on with an empty name.
    std::string FileNamed(const std::string& ending) const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_))
            if (entry.path().string().ends_with(ending))
                return std::filesystem::relative(entry.path(), dir_).string();
        ADD_FAILURE() << "no file ending in " << ending;
        return {};
    }

    // Writes the text to from.toml beside the layout files and reads it back with the PCB
    // importer. Each call overwrites the file of the one before, so a test can call this
    // repeatedly, and line numbers in errors count from the start of the text passed in.
    quorvane::Result<Sensor> Read(const std::string& electrodes) const
    {
        const auto path = dir_ / "from.toml";
        std::ofstream(path) << electrodes;
        return ReadSensorFile(path, { .importer = PcbCopperImporter() });
    }

    // Built with the fixture object, before SetUp runs and writes it out.
    Sensor button_ = ButtonOverGround();
    std::filesystem::path dir_;
};

} // namespace

TEST_F(CopperFromFiles, EveryFormatGivesTheElectrodesTheirCopper)
{
    const std::string top = FileNamed("F_Cu.gbr");
    const std::string bottom = FileNamed("B_Cu.gbr");
    const std::string drawing = FileNamed(".dxf");
    const std::string footprint = FileNamed(".kicad_mod");
    struct Case {
        const char* electrode;
        std::string from;
        const char* layer;
    };
    // The button and the ring share the top Gerber file, so the point alone picks the copper: (1,
    // 1) is 1.41 mm from the centre, inside the disc's 5 mm radius, and (6, 0) lies between the
    // ring's radii of 5.5 and 6.5 mm. DXF picks by layer name and KiCad by pad. The role is
    // \"sense\" throughout, even for TX and GND, as only the copper is compared.
    for (const Case& c : std::vector<Case> {
             { "BTN", "gerber = \"" + top + "\", at = [1, 1]", "top" },
             { "TX", "gerber = \"" + top + "\", at = [6, 0]", "top" },
             { "GND", "gerber = \"" + bottom + "\", at = [0, 0]", "bottom" },
             { "TX", "dxf = \"" + drawing + "\", layer = \"TX\", units = \"mm\"", "top" },
             { "BTN", "kicad = \"" + footprint + "\", pad = \"BTN\"", "top" },
             { "GND", "kicad = \"" + footprint + "\", pad = \"GND\"", "bottom" },
         }) {
        SCOPED_TRACE(c.from);
        const auto sensor = Read(std::string("[[electrode]]\nname = \"") + c.electrode
            + "\"\nrole = \"sense\"\nlayer = \"" + c.layer + "\"\nfrom = { " + c.from + " }\n");
        ASSERT_TRUE(sensor) << sensor.Error().message;
        ASSERT_EQ(sensor->electrodes.size(), 1u);
        const Electrode& read = sensor->electrodes.front();
        ASSERT_TRUE(read.from);
        const double expected = CopperArea(Named(button_, c.electrode));
        // Arcs come back flattened, finely enough for the solve.
        EXPECT_NEAR(CopperArea(read), expected, 2e-3 * expected);
    }
}

// A `from` electrode is an electrode like any other: repeated, it is
// shifted; beside shapes, it adds to them; beside other electrodes, it is
// checked against them.
TEST_F(CopperFromFiles, ImportedCopperIsRepeatedAndChecked)
{
    const std::string top = FileNamed("F_Cu.gbr");
    // The rectangle is clear of both discs and of its own copy: the second disc reaches from x =
    // 15 to 25, the rectangle from 30 to 31 and its copy from 50 to 51. The two electrodes
    // therefore do not touch.
    const auto repeated = Read("[[electrode]]\nname = \"K\"\nrole = \"sense\"\nfrom = { gerber = \""
        + top + "\", at = [0, 0] }\nrepeat = { count = 2, step = [20, 0] }\n"
        + "shapes = [ { rect = { from = [30, 0], to = [31, 1] } } ]\n");
    ASSERT_TRUE(repeated) << repeated.Error().message;
    ASSERT_EQ(repeated->electrodes.size(), 2u);
    const double disc = CopperArea(Named(button_, "BTN"));
    // The disc is 25π = 78.54 mm², so the tolerance is about 0.16 mm². That is well below the
    // rectangle's 1 mm², and losing the added shape would fail here.
    EXPECT_NEAR(CopperArea(repeated->electrodes[1]), disc + 1.0, 2e-3 * disc);
    EXPECT_NEAR(CopperArea(repeated->electrodes[1]), CopperArea(repeated->electrodes[0]), 1e-9);

    const auto overlapping
        = Read("[[electrode]]\nname = \"A\"\nrole = \"sense\"\nfrom = { gerber = \"" + top
            + "\", at = [0, 0] }\n[[electrode]]\nname = \"B\"\nrole = \"drive\"\nshapes = [ { "
            + "disc = { centre = [0, 0], diameter = 2 } } ]\n");
    ASSERT_FALSE(overlapping);
    EXPECT_NE(overlapping.Error().message.find("from.toml:5: "), std::string::npos)
        << overlapping.Error().message;
}

TEST_F(CopperFromFiles, WhatIsNotInTheFileIsRefusedWithTheSensorsLine)
{
    const std::string top = FileNamed("F_Cu.gbr");
    const std::string drawing = FileNamed(".dxf");
    const std::string footprint = FileNamed(".kicad_mod");
    struct Case {
        std::string from;
        std::string reason; // after "from.toml:4: electrode A: from: "
    };
    // The point (5.25, 0) falls in the gap between the disc's edge at 5 mm and the ring's inner
    // edge at 5.5 mm. No button.svg is written either, yet the expected reason is the kind of
    // file, not its absence.
    for (const Case& c : std::vector<Case> {
             { "gerber = \"" + top + "\", at = [5.25, 0]",
                 (dir_ / top).string() + ": no copper under (5.25, 0) mm." },
             { "gerber = \"missing.gbr\", at = [0, 0]",
                 (dir_ / "missing.gbr").string() + ": the file cannot be read." },
             { "dxf = \"" + drawing + "\", layer = \"RX\", units = \"mm\"",
                 (dir_ / drawing).string()
                     + ": no layer \"RX\" with copper (there are: BTN, TX, GND)." },
             { "kicad = \"" + footprint + "\", pad = \"7\"",
                 (dir_ / footprint).string() + ":1: the footprint has no pad 7 on F.Cu or B.Cu." },
             { "svg = \"button.svg\", id = \"BTN\"",
                 (dir_ / "button.svg").string() + ": SVG drawings cannot be read here." },
         }) {
        SCOPED_TRACE(c.from);
        const auto sensor
            = Read("[[electrode]]\nname = \"A\"\nrole = \"sense\"\nfrom = { " + c.from + " }\n");
        ASSERT_FALSE(sensor);
        EXPECT_EQ(sensor.Error().message,
            (dir_ / "from.toml").string() + ":4: electrode A: from: " + c.reason);
    }
}
