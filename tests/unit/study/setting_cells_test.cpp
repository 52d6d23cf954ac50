// A result's setting as table cells: every value of the JSON record under
// its path of keys, numbers reading back to the same bits.

#include "study/setting_cells.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Checks how SettingCells flattens a result's setting into pairs of key and text for a table.
// Painted builds a setting whose finger is counted in grid cells, RoundFromAStream turns it into a
// round finger with no file hash, and the suite compares the cells of both with lists written out
// by hand. The last test goes the other way and reads numbers back from the text. Values the
// builders leave alone, such as the 10 mm margin and the 1.6 mm substrate, are defaults of the
// setting's types, so a changed default changes the expected lists too.
struct CellsCase {
    const char* name;
    ResultSetting setting;
    CsvCells cells;
};

ResultSetting Painted()
{
    ResultSetting setting { .file = "examples/button_ring.pat",
        .sha256 = "15c1f02a99d34002b3a197252ce330ef818daf78bc2779e2f187bf4f93e3c668",
        .solve = {},
        .fingerCells = 5,
        .version = "2.3",
        .solver = "s7" };
    // The sum is not the double 0.3 but 0.30000000000000004, so a writer that rounds to fewer than
    // 17 digits fails on this cell.
    setting.solve.stackUp.pitchMm = 0.1 + 0.2;
    setting.solve.stackUp.cover = { 1e-3, 7.0 };
    return setting;
}

ResultSetting RoundFromAStream()
{
    ResultSetting setting = Painted();
    setting.file = "-";
    // An absent hash keeps its key: the expected list has a sha256 cell with empty text.
    setting.sha256.reset();
    setting.solve.fingerModel = { FingerModel::Kind::Body, 150.0 };
    setting.solve.fingerDisc = FingerDisc { .diameterMm = 8.5, .centreMm = {} };
    // With a count of 0 the list has no finger.cells, and finger.diameter_mm stands in its place.
    // The disc's empty centre adds no cell either.
    setting.fingerCells = 0;
    setting.solve.stackUp.refinement = 3;
    return setting;
}

class SettingCellsTest : public testing::TestWithParam<CellsCase> { };

TEST_P(SettingCellsTest, EveryValueUnderItsPathOfKeys)
{
    EXPECT_EQ(SettingCells(GetParam().setting), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingCellsTest,
    testing::Values(
        CellsCase { "PaintedFinger", Painted(),
            { { "file", "examples/button_ring.pat" },
                { "sha256", "15c1f02a99d34002b3a197252ce330ef818daf78bc2779e2f187bf4f93e3c668" },
                { "pitch_mm", "0.30000000000000004" }, { "margin_mm", "10" },
                { "substrate.thickness_mm", "1.6" }, { "substrate.er", "4.4" },
                { "cover.1.thickness_mm", "0.001" }, { "cover.1.er", "7" },
                { "finger.model", "grounded" }, { "finger.cells", "5" }, { "mesh_level", "1" },
                { "version", "2.3" }, { "solver", "s7" } } },
        CellsCase { "RoundFingerFromAStream", RoundFromAStream(),
            { { "file", "-" }, { "sha256", "" }, { "pitch_mm", "0.30000000000000004" },
                { "margin_mm", "10" }, { "substrate.thickness_mm", "1.6" },
                { "substrate.er", "4.4" }, { "cover.1.thickness_mm", "0.001" },
                { "cover.1.er", "7" }, { "finger.model", "body:150" },
                { "finger.diameter_mm", "8.5" }, { "mesh_level", "3" }, { "version", "2.3" },
                { "solver", "s7" } } }),
    [](const testing::TestParamInfo<CellsCase>& test) { return std::string(test.param.name); });

// The cells give back the setting's own doubles, to the bit.
TEST(SettingCells, NumbersReadBackToTheSameBits)
{
    const ResultSetting setting = Painted();
    const StackUp& s = setting.solve.stackUp;
    const std::vector<std::pair<const char*, double>> expected { { "pitch_mm", s.pitchMm },
        { "cover.1.thickness_mm", s.cover.thicknessMm },
        { "substrate.er", s.substrate.relativePermittivity } };
    const CsvCells cells = SettingCells(setting);
    for (const auto& [key, value] : expected) {
        // (Clang 14 takes no structured binding into a lambda.)
        const std::string name = key;
        const auto cell = std::find_if(
            cells.begin(), cells.end(), [&](const auto& c) { return c.first == name; });
        // A missing key has to end the test here, since the next lines dereference the iterator.
        ASSERT_NE(cell, cells.end()) << key;
        const double read = std::strtod(cell->second.c_str(), nullptr);
        // Bytes are compared because == would also accept 0.0 for -0.0.
        EXPECT_EQ(std::memcmp(&read, &value, sizeof read), 0) << key << ": " << cell->second;
    }
}

} // namespace
