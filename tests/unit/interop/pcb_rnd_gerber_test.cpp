// Gerbers that another PCB program writes of a board of its own format read
// to the copper drawn on it: pcb-rnd exports a small board (a round touch
// button, a four-segment slider and a track) and every island comes back
// with its area.
#include "interop/gerber_import.h"
#include "scratch_dir.h"
#include "shell_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>

using namespace quorvane::interop;

namespace {

std::string Mm(double value)
{
    // Four decimals step by 0.0001 mm, so rounding a vertex shifts the areas far less than the
    // 1e-3 relative tolerance of the test.
    char text[32];
    std::snprintf(text, sizeof text, "%.4fmm", value);
    return text;
}

// Points go out in the order given, so callers must list the corners around the outline, without
// repeating the first at the end.
std::string Polygon(const std::vector<std::pair<double, double>>& points)
{
    std::string text = "\tPolygon(\"clearpoly\")\n\t(\n\t\t";
    for (const auto& [x, y] : points)
        text += "[" + Mm(x) + " " + Mm(y) + "] ";
    return text + "\n\t)\n";
}

// The board and the expected areas both use these sizes, so a change here reaches both.
constexpr int ButtonSides = 64;
constexpr double ButtonRadius = 5.0;
constexpr double Segment = 7.0;
constexpr double TrackLength = 15.0;
constexpr double TrackWidth = 1.0;

// The board in the gEDA PCB text format pcb-rnd reads: a 64-gon button, four
// square segments and a round-ended track on the top copper.
std::string Board()
{
    std::vector<std::pair<double, double>> button;
    for (int k = 0; k < ButtonSides; ++k) {
        const double t = 2.0 * std::numbers::pi * k / ButtonSides;
        button.emplace_back(20.0 + ButtonRadius * std::cos(t), 15.0 + ButtonRadius * std::sin(t));
    }
    std::string copper = Polygon(button);
    // Segments start at x = 5, 14, 23 and 32 and are 7 mm wide, leaving 2 mm gaps. A Segment of 9
    // or more would make them touch, and the island count would no longer hold.
    for (int i = 0; i < 4; ++i) {
        const double x = 5.0 + 9.0 * i;
        copper += Polygon({ { x, 25.0 }, { x + Segment, 25.0 }, { x + Segment, 25.0 + Segment },
            { x, 25.0 + Segment } });
    }
    copper += "\tLine[" + Mm(30.0) + " " + Mm(10.0) + " " + Mm(30.0 + TrackLength) + " " + Mm(10.0)
        + " " + Mm(TrackWidth) + " 0.5000mm \"clearline\"]\n";
    return "FileVersion[20091103]\nPCB[\"touch\" 50.0000mm 40.0000mm]\nGrid[0.5000mm 0.0000 "
           "0.0000 "
           "1]\nGroups(\"1,c:2,s\")\nStyles[\"Signal,0.2500mm,2.0000mm,1.0000mm,0.2500mm\"]\n"
           "Layer(1 \"component\")\n(\n"
        + copper
        + ")\nLayer(2 \"solder\")\n(\n)\nLayer(3 \"silk\")\n(\n)\nLayer(4 \"silk\")\n(\n)\n";
}

} // namespace

TEST(GerberFromPcbRnd, IslandsHaveTheAreasDrawn)
{
    const auto dir = ScratchDir("pcb_rnd");
    // The temporary stream closes at the end of this statement, so the board is fully on disk
    // before pcb-rnd opens it.
    std::ofstream(dir / "touch.pcb") << Board();
    const ShellRun run = RunShell(
        "cd '" + dir.string() + "' && pcb-rnd -x gerber --gerberfile out touch.pcb", dir);
    ASSERT_EQ(run.status, 0) << "pcb-rnd (scripts/install-deps installs it) failed:\n"
                             << run.out << run.err;
    std::filesystem::path top;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("out.top.copper"))
            top = entry.path();
    ASSERT_FALSE(top.empty()) << "pcb-rnd wrote no top copper:\n" << run.out << run.err;
    const auto copper = ReadGerberCopper(top);
    ASSERT_TRUE(copper) << copper.Error().message;

    // Nets are flattened into one list, so how the islands are grouped or named does not matter.
    std::vector<double> areas;
    for (const NetCopper& net : *copper)
        for (const Island& island : net.islands)
            areas.push_back(IslandArea(island));
    std::sort(areas.begin(), areas.end());
    // The area of the 64-gon, about 78.41 mm². The full circle's 78.54 is 0.16 % larger and would
    // miss the 0.1 % tolerance.
    const double button = 0.5 * ButtonSides * ButtonRadius * ButtonRadius
        * std::sin(2.0 * std::numbers::pi / ButtonSides);
    // The two half-round ends make one disc of the track's width: 15 + π/4, about 15.79 mm².
    const double track
        = TrackLength * TrackWidth + std::numbers::pi * TrackWidth * TrackWidth / 4.0;
    std::vector<double> expected { Segment * Segment, Segment * Segment, Segment * Segment,
        Segment * Segment, track, button };
    // Sorting both lists pairs islands by size: the track, four segments of 49 mm², then the
    // button.
    std::sort(expected.begin(), expected.end());
    // Merged or stray islands show up here, and the loop below relies on equal lengths to index
    // both lists.
    ASSERT_EQ(areas.size(), expected.size());
    for (std::size_t i = 0; i < areas.size(); ++i)
        EXPECT_NEAR(areas[i], expected[i], 1e-3 * expected[i]) << i;
}
