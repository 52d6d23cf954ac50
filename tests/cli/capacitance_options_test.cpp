/*
 * Pins what ParseCommandLine makes of the options that describe the capacitance calculation. The
 * plain tests take the CliOptions alternative of the result and check the fields under its
 * capacitance member, both for values given and for values left out. The parameterised suite holds
 * the opposite side: each row is a command line that must come back as a UsageError with exactly
 * the expected message. Nothing is shared between tests, since every one parses its own words.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>
#include <string>
#include <variant>
#include <vector>

namespace {

// Both spellings appear, "--substrate=0.8:3.5" in one word and "--cover" followed by "2:7.5". The
// two layers get different numbers, so a parser that swapped substrate and cover, or thickness and
// permittivity, would fail here.
TEST(CapacitanceOptions, ValuesReachTheStackUp)
{
    const ParsedCommandLine parsed
        = ParseCommandLine({ "--capacitance", "--pitch", "0.25", "--substrate=0.8:3.5", "--cover",
            "2:7.5", "--margin", "4", "--refine", "2", "--matrix", "a.pat" });
    // Must be an ASSERT: it leaves the test on a wrong alternative, where the std::get below would
    // throw std::bad_variant_access.
    ASSERT_TRUE(std::holds_alternative<CliOptions>(parsed));
    // A reference into parsed, so the parse result has to stay a named variable for as long as c
    // is read.
    const CapacitanceOptions& c = std::get<CliOptions>(parsed).capacitance;
    EXPECT_TRUE(c.enabled);
    EXPECT_TRUE(c.matrix);
    EXPECT_EQ(c.setting.stackUp.pitchMm, 0.25);
    // The comparison is exact. 0.8 has no exact binary form, so this holds only while the parser
    // rounds the text to the same double as the compiler does the literal.
    EXPECT_EQ(c.setting.stackUp.substrate.thicknessMm, 0.8);
    EXPECT_EQ(c.setting.stackUp.substrate.relativePermittivity, 3.5);
    EXPECT_EQ(c.setting.stackUp.cover.thicknessMm, 2.0);
    EXPECT_EQ(c.setting.stackUp.cover.relativePermittivity, 7.5);
    EXPECT_EQ(c.setting.stackUp.marginMm, 4.0);
    EXPECT_EQ(c.setting.stackUp.refinement, 2);
}

TEST(CapacitanceOptions, FingerModelAndRoundFingerReachTheOptions)
{
    const ParsedCommandLine parsed = ParseCommandLine(
        { "--capacitance", "--finger-model", "body:150", "--finger-mm", "8.5", "a.pat" });
    ASSERT_TRUE(std::holds_alternative<CliOptions>(parsed));
    const CapacitanceOptions& c = std::get<CliOptions>(parsed).capacitance;
    // The outer parentheses are needed: the preprocessor does not see braces as grouping and would
    // split the macro's arguments at the comma.
    EXPECT_EQ(c.setting.fingerModel, (FingerModel { FingerModel::Kind::Body, 150.0 }));
    // --finger-mm supplies only the 8.5; the second member has to stay empty.
    EXPECT_EQ(c.setting.fingerDisc, (FingerDisc { 8.5, std::nullopt }));
}

// The pitch is compared with a default-constructed StackUp, so the test follows a change of that
// default, while the refinement is pinned to 1 and has to be edited along with it.
TEST(CapacitanceOptions, OffByDefaultWithTheDefaultStackUp)
{
    const ParsedCommandLine parsed = ParseCommandLine({ "a.pat" });
    ASSERT_TRUE(std::holds_alternative<CliOptions>(parsed));
    const CapacitanceOptions& c = std::get<CliOptions>(parsed).capacitance;
    EXPECT_FALSE(c.enabled || c.matrix);
    EXPECT_EQ(c.setting.stackUp.pitchMm, StackUp {}.pitchMm);
    EXPECT_EQ(c.setting.stackUp.refinement, 1);
    EXPECT_EQ(c.setting.fingerModel, FingerModel {});
    EXPECT_FALSE(c.setting.fingerDisc);
}

// One rejected command line. The args leave out the pattern file, which the test body adds. The
// name becomes part of the test's name, so it must be unique in the list and hold only letters,
// digits and underscores.
struct BadValue {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadValue.
void PrintTo(const BadValue& c, std::ostream* out)
{
    *out << c.name;
}

class BadValues : public testing::TestWithParam<BadValue> { };

TEST_P(BadValues, AreUsageErrors)
{
    std::vector<std::string> args = GetParam().args;
    // With a file present, the missing file cannot be what is reported, which leaves the row's
    // option as the only thing wrong. The copy above is needed because GetParam returns a const
    // reference.
    args.emplace_back("a.pat");
    const ParsedCommandLine parsed = ParseCommandLine(args);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    EXPECT_EQ(std::get<UsageError>(parsed).message, GetParam().message);
}

// The wording depends on how far a value gets. Text that cannot be read as a number is quoted as
// typed: "half", and also "1e400", which does not fit a double. A number that is read but out of
// range is named by its meaning and printed back, so "-Infinity:3" is reported as -inf. --refine
// quotes the typed word in either case, even for 0 and 5. Rows without --capacitance check that
// the dependent options are refused on their own, although their values are well formed.
INSTANTIATE_TEST_SUITE_P(Options, BadValues,
    testing::Values(BadValue { "pitch_not_a_number", { "--capacitance", "--pitch", "half" },
                        "--pitch must be a number of millimetres, not \"half\"" },
        BadValue { "substrate_without_permittivity", { "--capacitance", "--substrate", "1.6" },
            "--substrate must be MM:ER (thickness in mm, relative permittivity), not \"1.6\"" },
        BadValue { "cover_zero_thickness", { "--capacitance", "--cover", "0:3" },
            "The cover thickness must be a positive number of millimetres, not 0." },
        BadValue { "substrate_permittivity_below_one",
            { "--capacitance", "--substrate", "1.6:0.5" },
            "The substrate relative permittivity must be a number of at least 1, not 0.5." },
        BadValue { "negative_margin", { "--capacitance", "--margin=-3" },
            "The margin must be a positive number of millimetres, not -3." },
        // CLI11 hands a negative number to the option as its value, and the
        // words nan and inf are read as the numbers they name.
        BadValue { "negative_pitch_as_its_own_word", { "--capacitance", "--pitch", "-1" },
            "The pitch must be a positive number of millimetres, not -1." },
        BadValue { "pitch_nan", { "--capacitance", "--pitch", "nan" },
            "The pitch must be a number of millimetres, not nan." },
        BadValue { "margin_inf", { "--capacitance", "--margin", "inf" },
            "The margin must be at most 1000 mm, not inf." },
        BadValue { "cover_minus_infinity", { "--capacitance", "--cover", "-Infinity:3" },
            "The cover thickness must be a positive number of millimetres, not -inf." },
        BadValue { "substrate_permittivity_nan", { "--capacitance", "--substrate", "1.6:NaN" },
            "The substrate relative permittivity must be a number of at least 1, not nan." },
        BadValue { "pitch_beyond_a_double", { "--capacitance", "--pitch", "1e400" },
            "--pitch must be a number of millimetres, not \"1e400\"" },
        BadValue { "refine_huge", { "--capacitance", "--refine", "1000000000" },
            "--refine must be 1, 2, 3 or 4, not \"1000000000\"" },
        BadValue { "refine_inf", { "--capacitance", "--refine", "inf" },
            "--refine must be 1, 2, 3 or 4, not \"inf\"" },
        BadValue { "refine_zero", { "--capacitance", "--refine=0" },
            "--refine must be 1, 2, 3 or 4, not \"0\"" },
        BadValue { "refine_five", { "--capacitance", "--refine", "5" },
            "--refine must be 1, 2, 3 or 4, not \"5\"" },
        BadValue { "refine_fraction", { "--capacitance", "--refine", "1.5" },
            "--refine must be 1, 2, 3 or 4, not \"1.5\"" },
        BadValue { "matrix_alone", { "--matrix" }, "--matrix goes with --capacitance" },
        BadValue { "cover_alone", { "--cover", "1:3" }, "--cover goes with --capacitance" },
        BadValue { "finger_model_unknown", { "--capacitance", "--finger-model", "wet" },
            "--finger-model: the finger model must be grounded, floating or body:PF, not "
            "\"wet\"" },
        BadValue { "finger_body_negative", { "--capacitance", "--finger-model", "body:-1" },
            "--finger-model: the body's capacitance must be 0 pF or more, not \"body:-1\"" },
        BadValue { "finger_body_without_number", { "--capacitance", "--finger-model=body:" },
            "--finger-model: body:PF needs the body's capacitance in pF as a number, not "
            "\"body:\"" },
        BadValue { "finger_zero_mm", { "--capacitance", "--finger-mm", "0" },
            "--finger-mm: the round finger's diameter must be above 0 mm, not 0" },
        BadValue { "finger_mm_nan", { "--capacitance", "--finger-mm", "nan" },
            "--finger-mm: the round finger's diameter must be above 0 mm, not nan" },
        BadValue { "finger_mm_words", { "--capacitance", "--finger-mm", "wide" },
            "--finger-mm must be a number of millimetres, not \"wide\"" },
        BadValue { "finger_model_alone", { "--finger-model", "floating" },
            "--finger-model goes with --capacitance" }),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
