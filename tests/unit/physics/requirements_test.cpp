/*
 * Exercises the path from a requirement's text to a verdict: ParseRequirements yields either a
 * list of requirements or a message, and JudgeRequirement and Judge hold that list against a
 * case's figures, each figure a value with a relative error. FiguresOfCase derives those figures
 * from the measured parts, and CaseCells writes them as text that must read back to the same bits.
 * The parsing and judging tables are value-parameterised: a struct holds one row and a TEST_P body
 * runs once per row. Capacitances are compared in femtofarads and ratios as fractions, whatever
 * unit the text used.
 */
#include "physics/case_table.h"
#include "physics/requirements.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <variant>
#include <vector>

namespace {

// The last member of an expected requirement is its piece of the text with the blanks taken out,
// so " cm0 > 0.2 pF " is kept as "cm0>0.2pF".
struct GoodText {
    const char* text;
    std::vector<Requirement> expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the struct's
// namespace; without it a failing row would be shown as raw bytes.
void PrintTo(const GoodText& c, std::ostream* out)
{
    *out << c.text;
}

class RequirementsParse : public testing::TestWithParam<GoodText> { };

TEST_P(RequirementsParse, ReadsQuantityOperatorAndThresholdInItsOwnUnit)
{
    const auto parsed = ParseRequirements(GetParam().text);
    // The streamed std::get runs only when the assertion fails, that is when the variant holds the
    // message; evaluated on success it would throw.
    ASSERT_TRUE(std::holds_alternative<std::vector<Requirement>>(parsed))
        << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<std::vector<Requirement>>(parsed), GetParam().expected);
}

// A percentage becomes a fraction, so -5% is expected as -0.05, and 0.2 pF becomes 0.2 x 1000 =
// 200 fF. The requirements are expected in the order of the text, including two on the same
// quantity.
INSTANTIATE_TEST_SUITE_P(Texts, RequirementsParse,
    testing::Values(GoodText { "dC<=-100fF, ratio<=-5%, snr>=5",
                        { { Quantity::DeltaC, Comparison::AtMost, -100.0, "dC<=-100fF" },
                            { Quantity::Ratio, Comparison::AtMost, -0.05, "ratio<=-5%" },
                            { Quantity::Snr, Comparison::AtLeast, 5.0, "snr>=5" } } },
        // Picofarads are turned into femtofarads; blanks anywhere.
        GoodText { " cm0 > 0.2 pF ,cp<1.5pF",
            { { Quantity::Cm0, Comparison::Above, 200.0, "cm0>0.2pF" },
                { Quantity::Cp, Comparison::Below, 1500.0, "cp<1.5pF" } } },
        GoodText {
            "cm1>=+12.5fF", { { Quantity::Cm1, Comparison::AtLeast, 12.5, "cm1>=+12.5fF" } } },
        // The same quantity twice bounds it on both sides.
        GoodText { "dC<-10fF,dC>-2pF",
            { { Quantity::DeltaC, Comparison::Below, -10.0, "dC<-10fF" },
                { Quantity::DeltaC, Comparison::Above, -2000.0, "dC>-2pF" } } }));

// Rows are printed by name rather than by text, since the text of one of them is empty.
struct BadText {
    const char* name;
    const char* text;
    const char* message; // the start of the message
};

void PrintTo(const BadText& c, std::ostream* out)
{
    *out << c.name;
}

class RequirementsRefuse : public testing::TestWithParam<BadText> { };

TEST_P(RequirementsRefuse, SaysWhichPieceIsWrongAndHow)
{
    const auto parsed = ParseRequirements(GetParam().text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    const std::string& message = std::get<std::string>(parsed);
    // Only the start is compared, which leaves the rest of the sentence free to change; the next
    // check still demands that the expected form is spelled out somewhere in it.
    EXPECT_TRUE(message.starts_with(GetParam().message)) << message;
    EXPECT_NE(message.find("QUANTITY OP NUMBER[UNIT]"), std::string::npos) << message;
}

// Several rows pin where reading stops. "dCp" begins with the known name dC and is still refused
// as a quantity. In "-1e2fF" the complaint is about the unit, not the number, so the number ends
// at -1 and "e2fF" is left over as a unit that does not exist.
INSTANTIATE_TEST_SUITE_P(Texts, RequirementsRefuse,
    testing::Values(BadText { "empty", "", "an empty requirement" },
        BadText { "trailing_comma", "dC<=-100fF,", "an empty requirement" },
        BadText { "unknown_quantity", "dCp<=-1fF", "\"dCp<=-1fF\": starts with no quantity" },
        BadText { "quantity_in_capitals", "SNR>=5", "\"SNR>=5\": starts with no quantity" },
        BadText { "no_operator", "snr5", "\"snr5\": needs <, <=, > or >= after snr" },
        BadText {
            "equality_is_no_operator", "snr==5", "\"snr==5\": needs <, <=, > or >= after snr" },
        BadText { "no_number", "dC<=fF", "\"dC<=fF\": needs a number after <=" },
        BadText { "two_signs", "dC<=+-1fF", "\"dC<=+-1fF\": needs a number after <=" },
        BadText { "capacitance_without_unit", "dC<=-100", "\"dC<=-100\": dC takes fF or pF" },
        BadText { "capacitance_in_percent", "cp<5%", "\"cp<5%\": cp takes fF or pF, not \"%\"" },
        BadText { "ratio_in_femtofarads", "ratio<=-5fF", "\"ratio<=-5fF\": ratio takes %" },
        BadText { "ratio_as_fraction", "ratio<=-0.05", "\"ratio<=-0.05\": ratio takes %" },
        BadText { "snr_with_unit", "snr>=5dB", "\"snr>=5dB\": snr is a plain number" },
        BadText { "unit_in_wrong_case", "dC<=-1ff", "\"dC<=-1ff\": dC takes fF or pF" },
        BadText { "exponent", "dC<=-1e2fF", "\"dC<=-1e2fF\": dC takes fF or pF" }));

// A ΔC of −100 fF ± 10 %: its band is −110 to −90 fF.
CaseFigures DeltaOf(double value, double relative)
{
    // The figures not set here stay absent, so only requirements on dC can be met by this case.
    CaseFigures figures;
    figures[Quantity::DeltaC] = Band { value, relative };
    return figures;
}

struct JudgedCase {
    const char* requirement;
    Verdict verdict;
};

void PrintTo(const JudgedCase& c, std::ostream* out)
{
    *out << c.requirement;
}

class RequirementJudge : public testing::TestWithParam<JudgedCase> { };

// Each row holds a single requirement, so the front of the parsed list is the one judged.
TEST_P(RequirementJudge, PassesFailsOrIsMarginalByTheWholeBand)
{
    const auto parsed = ParseRequirements(GetParam().requirement);
    ASSERT_TRUE(std::holds_alternative<std::vector<Requirement>>(parsed));
    const auto& requirements = std::get<std::vector<Requirement>>(parsed);
    EXPECT_EQ(JudgeRequirement(requirements.front(), DeltaOf(-100.0, 0.1)), GetParam().verdict);
}

// Pass needs the whole band to meet the requirement, Fail needs none of it to, and anything
// between is Marginal. With the band from -110 to -90, dC<=-90fF passes because the top end still
// counts, while dC<-90fF loses just that end and turns Marginal. At the other end dC<=-110fF is
// met by one point and is Marginal, and dC<-110fF by none and fails. In the last rows -0.05 pF is
// -50 fF, above the whole band.
INSTANTIATE_TEST_SUITE_P(Bands, RequirementJudge,
    testing::Values(JudgedCase { "dC<=-90fF", Verdict::Pass }, // the band's top on it
        JudgedCase { "dC<-90fF", Verdict::Marginal }, JudgedCase { "dC<=-89.9fF", Verdict::Pass },
        JudgedCase { "dC<=-100fF", Verdict::Marginal }, // the value itself on it
        JudgedCase { "dC<=-109.9fF", Verdict::Marginal },
        JudgedCase { "dC<=-110fF", Verdict::Marginal }, // the band's bottom on it
        JudgedCase { "dC<-110fF", Verdict::Fail }, JudgedCase { "dC<=-110.1fF", Verdict::Fail },
        JudgedCase { "dC>=-110fF", Verdict::Pass }, JudgedCase { "dC>-110fF", Verdict::Marginal },
        JudgedCase { "dC>=-90fF", Verdict::Marginal }, JudgedCase { "dC>-90fF", Verdict::Fail },
        JudgedCase { "dC>=-0.05pF", Verdict::Fail }, // picofarads against femtofarads
        JudgedCase { "dC<=-0.05pF", Verdict::Pass }));

// Every ordered comparison with a NaN is false, so a judge that merely looked for a breach would
// find none; both a NaN and an absent figure have to come out as Fail.
TEST(RequirementJudge, AFigureTheCaseHasNotOrANanFails)
{
    const auto parsed = ParseRequirements("cm1>0fF");
    const Requirement& requirement = std::get<std::vector<Requirement>>(parsed).front();
    EXPECT_EQ(JudgeRequirement(requirement, CaseFigures {}), Verdict::Fail);
    CaseFigures nan;
    nan[Quantity::Cm1] = Band { std::nan(""), 0.0 };
    EXPECT_EQ(JudgeRequirement(requirement, nan), Verdict::Fail);
}

TEST(RequirementJudge, TheWorstVerdictOfAllAndWhichRequirementsGaveIt)
{
    // Against the band -110 to -90 the three thresholds give one verdict each: -50 lies above it
    // (Pass), -100 inside it (Marginal) and -200 below it (Fail).
    const auto parsed = ParseRequirements("dC<=-50fF, dC<=-100fF, dC<=-200fF");
    const auto& requirements = std::get<std::vector<Requirement>>(parsed);
    const Judgement all = Judge(requirements, DeltaOf(-100.0, 0.1));
    EXPECT_EQ(all.verdict, Verdict::Fail);
    EXPECT_EQ(all.failed, std::vector<std::string> { "dC<=-200fF" });
    EXPECT_EQ(all.marginal, std::vector<std::string> { "dC<=-100fF" });
    const Judgement firstTwo = Judge({ requirements[0], requirements[1] }, DeltaOf(-100.0, 0.1));
    EXPECT_EQ(firstTwo.verdict, Verdict::Marginal);
    EXPECT_EQ(Judge({ requirements[0] }, DeltaOf(-100.0, 0.1)).verdict, Verdict::Pass);
    // With no requirements there is nothing to miss, so even a case without figures passes.
    EXPECT_EQ(Judge({}, CaseFigures {}).verdict, Verdict::Pass);
}

// The ratio is -100 / 400 = -0.25 and the SNR |-100| / 8 = 12.5. The SNR carries only the error of
// ΔC, 0.05; the noise adds none.
TEST(CaseFigures, RatioAddsTheErrorsAndSnrIsTheMagnitudeOverTheNoise)
{
    const CaseParts parts { { 400.0, 0.01 }, Band { 300.0, 0.02 }, Band { -100.0, 0.05 },
        { 900.0, 0.03 } };
    const CaseFigures figures = FiguresOfCase(parts, 8.0);
    // The error is written as a sum because in doubles 0.05 + 0.01 differs from the literal 0.06
    // in the last bit.
    EXPECT_EQ(figures[Quantity::Ratio], (Band { -0.25, 0.05 + 0.01 }));
    EXPECT_EQ(figures[Quantity::Snr], (Band { 12.5, 0.05 }));
    EXPECT_EQ(figures[Quantity::Cp], (Band { 900.0, 0.03 }));
    EXPECT_FALSE(FiguresOfCase(parts, std::nullopt)[Quantity::Snr]);
    // Without a finger there is neither ΔC nor a ratio nor an SNR.
    const CaseFigures bare = FiguresOfCase({ { 400.0, 0.01 }, {}, {}, { 900.0, 0.03 } }, 8.0);
    EXPECT_FALSE(bare[Quantity::DeltaC] || bare[Quantity::Ratio] || bare[Quantity::Snr]);
}

TEST(CaseTable, CellsReadBackToTheSameDoublesAndAbsentFiguresAreEmpty)
{
    // These values have no short decimal form, so a cell written with too few digits would read
    // back to a neighbouring double.
    const double cm0 = 220.78233883070737;
    const double delta = -0.1 / 3.0;
    const CaseParts parts { { cm0, 0.10195946450992963 }, Band { cm0 + delta, 1e-7 },
        Band { delta, 0.0497 }, { 1.0 / 3.0, 0.0774 } };
    const CaseFigures figures = FiguresOfCase(parts, 6.6);
    const std::vector<std::string> cells = CaseCells(figures, Verdict::Marginal);
    const std::vector<std::string> columns = CaseColumns();
    ASSERT_EQ(cells.size(), columns.size());
    EXPECT_EQ(columns.front(), "cm0_ff");
    EXPECT_EQ(columns.back(), "verdict");
    EXPECT_EQ(cells.back(), "marginal");
    // The derived values repeat the arithmetic expected of FiguresOfCase, since another order of
    // operations could round differently. The delta is negative, so -delta / 6.6 is the magnitude
    // over the noise.
    const std::pair<const char*, double> expected[] = { { "cm0_ff", cm0 },
        { "cm1_ff", cm0 + delta }, { "cm1_err_rel", 1e-7 }, { "delta_ff", delta },
        { "ratio", delta / cm0 }, { "cp_ff", 1.0 / 3.0 }, { "snr", -delta / 6.6 } };
    for (const auto& [column, value] : expected) {
        // A column's position in the header picks its cell, which relies on both lists having the
        // same order and the equal length asserted above.
        const auto at = std::find(columns.begin(), columns.end(), column) - columns.begin();
        const std::string& cell = cells[static_cast<std::size_t>(at)];
        double read = 0.0;
        // from_chars ignores the locale, and the end pointer shows that the whole cell was a
        // number with nothing left behind it.
        const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), read);
        EXPECT_TRUE(error == std::errc() && end == cell.data() + cell.size()) << cell;
        // Comparing the bytes is stricter than ==, which would take -0.0 for 0.0.
        EXPECT_EQ(std::memcmp(&read, &value, sizeof value), 0) << column << " " << cell;
        // The permitted characters leave out separators, quotes and blanks, and also the letters
        // of nan and inf.
        EXPECT_EQ(cell.find_first_not_of("0123456789.-+e"), std::string::npos) << cell;
    }
    const std::vector<std::string> bare
        = CaseCells(FiguresOfCase({ { cm0, 0.1 }, {}, {}, { 1.0, 0.1 } }, std::nullopt), {});
    // Absent values keep their place as empty cells, so the columns after them do not shift; the
    // last cell is empty because no verdict was given.
    EXPECT_EQ(bare[2], "");
    EXPECT_EQ(bare.back(), "");
}

// A quantity's name reads back to it (--figure takes these names); names
// are matched whole and with their case.
TEST(QuantityNameTest, EachNameReadsBackToItsQuantity)
{
    for (const Quantity q : { Quantity::DeltaC, Quantity::Ratio, Quantity::Cm0, Quantity::Cm1,
             Quantity::Cp, Quantity::Snr })
        EXPECT_EQ(QuantityNamed(QuantityName(q)), q) << QuantityName(q);
    // Near misses: "cm" is only the beginning of two names, "snr2" runs on past one, and "dC " has
    // a trailing blank.
    for (const char* name : { "", "dc", "DC", "dC ", "cm", "snr2" })
        EXPECT_EQ(QuantityNamed(name), std::nullopt) << '"' << name << '"';
}

} // namespace
