#include "cli/cli_options.h"

#include <gtest/gtest.h>
#include <string>
#include <variant>
#include <vector>

namespace {

TEST(CapacitanceOptions, ValuesReachTheStackUp)
{
    const ParsedCommandLine parsed
        = ParseCommandLine({ "--capacitance", "--pitch", "0.25", "--substrate=0.8:3.5", "--cover",
            "2:7.5", "--margin", "4", "--refine", "2", "--matrix", "a.pat" });
    ASSERT_TRUE(std::holds_alternative<CliOptions>(parsed));
    const CapacitanceOptions& c = std::get<CliOptions>(parsed).capacitance;
    EXPECT_TRUE(c.enabled);
    EXPECT_TRUE(c.matrix);
    EXPECT_EQ(c.stackUp.pitchMm, 0.25);
    EXPECT_EQ(c.stackUp.substrate.thicknessMm, 0.8);
    EXPECT_EQ(c.stackUp.substrate.relativePermittivity, 3.5);
    EXPECT_EQ(c.stackUp.cover.thicknessMm, 2.0);
    EXPECT_EQ(c.stackUp.cover.relativePermittivity, 7.5);
    EXPECT_EQ(c.stackUp.marginMm, 4.0);
    EXPECT_EQ(c.stackUp.refinement, 2);
}

TEST(CapacitanceOptions, OffByDefaultWithTheDefaultStackUp)
{
    const ParsedCommandLine parsed = ParseCommandLine({ "a.pat" });
    ASSERT_TRUE(std::holds_alternative<CliOptions>(parsed));
    const CapacitanceOptions& c = std::get<CliOptions>(parsed).capacitance;
    EXPECT_FALSE(c.enabled || c.matrix);
    EXPECT_EQ(c.stackUp.pitchMm, StackUp {}.pitchMm);
    EXPECT_EQ(c.stackUp.refinement, 1);
}

struct BadValue {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

void PrintTo(const BadValue& c, std::ostream* out)
{
    *out << c.name;
}

class BadValues : public testing::TestWithParam<BadValue> { };

TEST_P(BadValues, AreUsageErrors)
{
    std::vector<std::string> args = GetParam().args;
    args.emplace_back("a.pat");
    const ParsedCommandLine parsed = ParseCommandLine(args);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    EXPECT_EQ(std::get<UsageError>(parsed).message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Options, BadValues,
    testing::Values(BadValue { "pitch_not_a_number", { "--capacitance", "--pitch", "half" },
                        "--pitch must be a number of millimetres, not \"half\"" },
        BadValue { "substrate_without_permittivity", { "--capacitance", "--substrate", "1.6" },
            "--substrate must be MM:ER (thickness in mm, relative permittivity), not \"1.6\"" },
        BadValue { "cover_zero_thickness", { "--capacitance", "--cover", "0:3" },
            "The cover thickness must be a positive number of millimetres." },
        BadValue { "substrate_permittivity_below_one",
            { "--capacitance", "--substrate", "1.6:0.5" },
            "The substrate relative permittivity must be a number of at least 1." },
        BadValue { "negative_margin", { "--capacitance", "--margin=-3" },
            "The margin must be a positive number of millimetres." },
        BadValue { "refine_five", { "--capacitance", "--refine", "5" },
            "--refine must be 1, 2, 3 or 4, not \"5\"" },
        BadValue { "refine_fraction", { "--capacitance", "--refine", "1.5" },
            "--refine must be 1, 2, 3 or 4, not \"1.5\"" },
        BadValue { "matrix_alone", { "--matrix" }, "--matrix goes with --capacitance" },
        BadValue { "cover_alone", { "--cover", "1:3" }, "--cover goes with --capacitance" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CapacitanceOptions, GridBeyondMemoryIsRefusedBeforeSolving)
{
    const ParsedCommandLine parsed
        = ParseCommandLine({ "--capacitance", "--pitch", "0.001", "--margin", "1000", "a.pat" });
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    EXPECT_NE(std::get<UsageError>(parsed).message.find("memory"), std::string::npos);
}

} // namespace
