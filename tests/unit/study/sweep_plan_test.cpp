// A sweep's cases from --vary and from a table: the values exactly as typed
// (a range's steps included), the grid's order, every malformed text refused
// with what is wrong, and each key setting what its sensor file name says.

#include "study/setting_json.h"
#include "study/sweep_plan.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Follows a sweep from its text to the settings it solves with. ParseSweepAxis reads one --vary
// text into a key and its values, SweepGrid combines such axes into cases, and ReadSweepCases
// fills the same SweepCases from a table. CaseSetting then applies one row of the cases to a base
// setting, and SweepSettingProblem judges the result as a whole. The first four return either
// their result or a text saying what is wrong, so the tests check which alternative is held before
// taking it.
struct AxisCase {
    const char* name;
    const char* text;
    const char* key;
    std::vector<double> values;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; otherwise it
// would dump the struct's raw bytes, pointers included.
void PrintTo(const AxisCase& c, std::ostream* out)
{
    *out << c.name;
}

class SweepAxisTest : public testing::TestWithParam<AxisCase> { };

// Compared with ==: each value is the double its text reads as, so that a
// case equals a single run given that text.
TEST_P(SweepAxisTest, GivesTheValuesAsTyped)
{
    const auto parsed = ParseSweepAxis(GetParam().text);
    // The streamed std::get runs only when the assertion fails, which is when the variant holds
    // the error text; on success it would throw.
    ASSERT_TRUE(std::holds_alternative<SweepAxis>(parsed)) << std::get<std::string>(parsed);
    const SweepAxis& axis = std::get<SweepAxis>(parsed);
    // The key is the full form, which may differ from the one typed: cover.er comes back as
    // cover.1.er.
    EXPECT_EQ(axis.key, GetParam().key);
    EXPECT_EQ(axis.values, GetParam().values);
}

INSTANTIATE_TEST_SUITE_P(Texts, SweepAxisTest,
    testing::Values(
        AxisCase { "List", "finger.diameter_mm=7,9,12", "finger.diameter_mm", { 7, 9, 12 } },
        AxisCase { "OneValue", "margin_mm=15", "margin_mm", { 15 } },
        AxisCase { "Range", "cover.1.thickness_mm=1:3:0.5", "cover.1.thickness_mm",
            { 1, 1.5, 2, 2.5, 3 } },
        // 1 + 3 * 0.1 is 1.3000000000000003; the range gives 1.3 as typed.
        AxisCase {
            "TenthSteps", "substrate.er=1:1.4:0.1", "substrate.er", { 1, 1.1, 1.2, 1.3, 1.4 } },
        AxisCase { "StepPastTheEnd", "pitch_mm=0.5:1.2:0.25", "pitch_mm", { 0.5, 0.75, 1 } },
        // The cover's only entry, named with or without its number.
        AxisCase { "CoverWithoutNumber", "cover.thickness_mm=2", "cover.1.thickness_mm", { 2 } },
        AxisCase { "CoverPermittivity", "cover.er=3,7", "cover.1.er", { 3, 7 } },
        AxisCase { "Levels", "mesh_level=1:2:1", "mesh_level", { 1, 2 } },
        // An earlier spelling of the mesh level.
        AxisCase { "LevelsAsOnceSpelt", "mesh.level=3", "mesh_level", { 3 } },
        AxisCase { "Exponent", "finger.body_pf=1e2,2e2", "finger.body_pf", { 100, 200 } },
        // A sensor file's named parameter.
        AxisCase { "Parameter", "parameters.gap=0.3:1.0:0.1", "parameters.gap",
            { 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0 } }),
    [](const auto& test) { return std::string(test.param.name); });

struct BadAxis {
    const char* name;
    const char* text;
    // A part of the message, found anywhere in it, so the wording around it may change freely.
    const char* says;
};

void PrintTo(const BadAxis& c, std::ostream* out)
{
    *out << c.name;
}

class BadSweepAxisTest : public testing::TestWithParam<BadAxis> { };

TEST_P(BadSweepAxisTest, IsRefusedSayingWhy)
{
    const auto parsed = ParseSweepAxis(GetParam().text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_NE(std::get<std::string>(parsed).find(GetParam().says), std::string::npos)
        << std::get<std::string>(parsed);
}

// Some texts could be read as numbers and are still refused. For 2:1:-0.5 the complaint is about
// the step, although stepping down would reach 1; "inf" does not count as a number; and
// 0:1:0.000001 would make 1,000,001 values, beyond the limit for one axis.
INSTANTIATE_TEST_SUITE_P(Texts, BadSweepAxisTest,
    testing::Values(BadAxis { "NoEquals", "pitch_mm", "KEY=FROM:TO:STEP" },
        BadAxis { "UnknownKey", "pitch=1,2", "not a setting a sweep varies" },
        BadAxis { "CoverLayerZero", "cover.0.thickness_mm=1", "not a setting" },
        BadAxis { "CoverLayerWithALeadingZero", "cover.01.er=2", "not a setting" },
        BadAxis { "ParameterWithoutAName", "parameters.=1", "not a setting" },
        BadAxis { "ParameterOfADigit", "parameters.2gap=1", "not a setting" },
        BadAxis { "TwoParts", "pitch_mm=1:2", "FROM:TO:STEP" },
        BadAxis { "FourParts", "pitch_mm=1:2:0.5:1", "FROM:TO:STEP" },
        BadAxis { "StepZero", "pitch_mm=1:2:0", "step must be above 0" },
        BadAxis { "NegativeStep", "pitch_mm=2:1:-0.5", "step must be above 0" },
        BadAxis { "Downwards", "pitch_mm=2:1:0.5", "below it" },
        BadAxis { "Word", "pitch_mm=1,two", "\"two\" is not a number" },
        BadAxis { "EmptyItem", "pitch_mm=1,,2", "is not a number" },
        BadAxis { "Infinite", "pitch_mm=inf", "is not a number" },
        BadAxis { "TooMany", "pitch_mm=0:1:0.000001", "more than" }),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SweepGridTest, CombinesEveryValueTheLastAxisFastest)
{
    const auto grid = SweepGrid({ SweepAxis { "cover.1.thickness_mm", { 1, 2 } },
        SweepAxis { "finger.diameter_mm", { 7, 9, 12 } } });
    ASSERT_TRUE(std::holds_alternative<SweepCases>(grid));
    const SweepCases& cases = std::get<SweepCases>(grid);
    EXPECT_EQ(
        cases.keys, (std::vector<std::string> { "cover.1.thickness_mm", "finger.diameter_mm" }));
    // Two values by three make six rows. The first axis stays at 1 while the second runs through
    // 7, 9 and 12, then moves on to 2. Each row holds its values in the order of the keys.
    EXPECT_EQ(cases.values,
        (std::vector<std::vector<double>> {
            { 1, 7 }, { 1, 9 }, { 1, 12 }, { 2, 7 }, { 2, 9 }, { 2, 12 } }));

    const auto twice
        = SweepGrid({ SweepAxis { "cover.1.er", { 3 } }, SweepAxis { "cover.1.er", { 4 } } });
    ASSERT_TRUE(std::holds_alternative<std::string>(twice));
    EXPECT_NE(std::get<std::string>(twice).find("varied twice"), std::string::npos);

    // Parentheses make a thousand copies of 10; braces would make a vector of two numbers. The two
    // axes then ask for 1,000,000 cases, and equal values are not merged before the limit is
    // applied.
    const std::vector<double> many(1000, 10.0);
    const auto huge
        = SweepGrid({ SweepAxis { "margin_mm", many }, SweepAxis { "pitch_mm", many } });
    ASSERT_TRUE(std::holds_alternative<std::string>(huge));
    EXPECT_NE(std::get<std::string>(huge).find("more than"), std::string::npos);
}

TEST(SweepCasesTest, ReadsATableOfCases)
{
    // The untidiness is deliberate: a space after a comma, one before it, a carriage return at the
    // end of the header and a blank line between the cases. None of it may reach a key or a value,
    // nor may the blank line become a case.
    std::istringstream in("cover.thickness_mm, finger.diameter_mm\r\n1,7\n\n2.5 , 12\n");
    const auto read = ReadSweepCases(in, "cases.csv");
    ASSERT_TRUE(std::holds_alternative<SweepCases>(read)) << std::get<std::string>(read);
    const SweepCases& cases = std::get<SweepCases>(read);
    EXPECT_EQ(
        cases.keys, (std::vector<std::string> { "cover.1.thickness_mm", "finger.diameter_mm" }));
    EXPECT_EQ(cases.values, (std::vector<std::vector<double>> { { 1, 7 }, { 2.5, 12 } }));
}

TEST(SweepCasesTest, RefusesAMalformedTableNamingItsLine)
{
    const struct {
        const char* text;
        const char* says;
    } tables[] = {
        { "pitch_mm,margin\n1,2\n", "cases.csv:1: \"margin\" is not a setting" },
        { "pitch_mm,cover.er,cover.1.er\n", "cases.csv:1: cover.1.er is given twice" },
        { "pitch_mm,margin_mm\n1,2\n1\n", "cases.csv:3: 1 values for 2 keys" },
        { "pitch_mm\n0.5\nhalf\n", "cases.csv:3: \"half\" is not a number" },
        { "pitch_mm\n", "cases.csv: holds no case" },
        { "\n\n", "cases.csv: holds no header" },
    };
    for (const auto& table : tables) {
        std::istringstream in(table.text);
        const auto read = ReadSweepCases(in, "cases.csv");
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << table.text;
        EXPECT_NE(std::get<std::string>(read).find(table.says), std::string::npos)
            << std::get<std::string>(read);
    }
}

// Each key sets the member of the result's record it names (finger.body_pf
// the finger's model).
TEST(SweepSettingTest, EachKeySetsItsOwnSetting)
{
    const std::vector<std::string> keys { "pitch_mm", "substrate.thickness_mm", "substrate.er",
        "cover.1.thickness_mm", "cover.1.er", "margin_mm", "finger.diameter_mm", "finger.body_pf",
        "mesh_level" };
    // One row, its values in the order of the keys above. They differ from one another, so two
    // settings swapped by mistake would show in the JSON.
    const SweepCases cases { keys, { { 0.4, 1.2, 4.1, 2.5, 7.5, 12, 8.5, 150, 2 } } };
    const auto setting = CaseSetting(SweepSetting {}, cases, 0);
    ASSERT_TRUE(std::holds_alternative<SweepSetting>(setting)) << std::get<std::string>(setting);
    ResultSetting record;
    record.solve = std::get<SweepSetting>(setting);
    // Going through SettingJson checks each key against the name its value is written under,
    // rather than against a member picked by this test.
    nlohmann::ordered_json json = SettingJson(record);
    // These describe where a result came from, not what a sweep varies.
    for (const char* left : { "file", "sha256", "version", "solver" })
        json.erase(left);
    // Lengths are doubles and print as such, 12 as 12.0, while the mesh level, given as the double
    // 2, has become an integer.
    EXPECT_EQ(json.dump(),
        R"({"pitch_mm":0.4,"margin_mm":12.0,"substrate":{"thickness_mm":1.2,"er":4.1},)"
        R"("cover":[{"thickness_mm":2.5,"er":7.5}],"finger":{"model":"body:150","diameter_mm":8.5},)"
        R"("mesh_level":2})");

    const struct {
        const char* key;
        double value;
        const char* says;
    } refused[] = { { "mesh_level", 2.5, "mesh_level:" }, { "mesh_level", 5, "mesh_level:" },
        { "finger.body_pf", -1, "finger.body_pf:" },
        { "finger.diameter_mm", 0, "finger.diameter_mm:" } };
    for (const auto& r : refused) {
        // The refused value sits in the second row and index 1 is asked for, so the expected "case
        // 1: " shows that cases are counted from 0 and that the row asked for is the one judged.
        const auto bad
            = CaseSetting(SweepSetting {}, SweepCases { { r.key }, { { 0 }, { r.value } } }, 1);
        ASSERT_TRUE(std::holds_alternative<std::string>(bad)) << r.key << " " << r.value;
        EXPECT_EQ(std::get<std::string>(bad).rfind(std::string("case 1: ") + r.says, 0), 0u)
            << std::get<std::string>(bad);
    }
    // A parameter's value is kept for the sensor file to be read with.
    const auto named = CaseSetting(SweepSetting {},
        SweepCases { { "parameters.gap", "parameters.button" }, { { 0.5, 10 } } }, 0);
    ASSERT_TRUE(std::holds_alternative<SweepSetting>(named));
    // The parameters are kept under their names alone, without the "parameters." prefix.
    EXPECT_EQ(std::get<SweepSetting>(named).parameters,
        (std::map<std::string, double, std::less<>> { { "gap", 0.5 }, { "button", 10 } }));
    // Compares only the base part of the setting: named parameters leave everything the solve
    // itself uses at its defaults.
    EXPECT_EQ(
        static_cast<const FieldSolveSetting&>(std::get<SweepSetting>(named)), FieldSolveSetting {});
    // A length or permittivity is judged with the whole stack-up.
    SweepSetting flat;
    // Below 1, the relative permittivity of vacuum.
    flat.stackUp.cover.relativePermittivity = 0.5;
    // An empty text means there is no problem, as the default setting shows on the next line.
    EXPECT_NE(SweepSettingProblem(flat, PatternGridData {}), "");
    EXPECT_EQ(SweepSettingProblem(SweepSetting {}, PatternGridData {}), "");
}

} // namespace
