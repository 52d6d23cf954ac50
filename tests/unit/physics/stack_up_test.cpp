/*
 * Checks how a stack-up is read, judged and refused before any field is solved. ParseLayer only
 * splits a text into two numbers; whether they are usable is decided by ValidateStackUp, which
 * returns an empty string for a good stack-up and a full sentence for a bad one. One table of
 * stack-ups feeds two tests, the first asking the validator directly and the second requiring
 * SolveCapacitance to throw the same sentence. The last tests cover a refinement given as a double
 * and the way refused text is quoted and cut.
 */
#include "physics/capacitance_solve.h"
#include "physics/stack_up.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Thickness and permittivity count only when valid is true; the refused rows fill them with zeros
// that are not compared.
struct LayerText {
    const char* text;
    bool valid;
    double thickness;
    double permittivity;
};

void PrintTo(const LayerText& c, std::ostream* out)
{
    *out << '"' << c.text << '"';
}

class ParseLayerCases : public testing::TestWithParam<LayerText> { };

TEST_P(ParseLayerCases, ReadsTwoPlainNumbers)
{
    const LayerText& c = GetParam();
    const auto layer = ParseLayer(c.text);
    // This has to be an ASSERT: it settles whether a layer was due at all, and the numbers are
    // compared below only when there is one.
    ASSERT_EQ(layer.has_value(), c.valid) << c.text;
    if (layer) {
        EXPECT_EQ(layer->thicknessMm, c.thickness);
        EXPECT_EQ(layer->relativePermittivity, c.permittivity);
    }
}

// "-1:3" is accepted here because parsing looks at form alone; a negative thickness is refused
// later by ValidateStackUp. A leading blank, a unit or a third number spoils the form.
INSTANTIATE_TEST_SUITE_P(Texts, ParseLayerCases,
    testing::Values(LayerText { "1.6:4.4", true, 1.6, 4.4 }, LayerText { "2:1", true, 2.0, 1.0 },
        LayerText { "1e-1:3", true, 0.1, 3.0 }, LayerText { "-1:3", true, -1.0, 3.0 },
        LayerText { "1.6", false, 0, 0 }, LayerText { ":4.4", false, 0, 0 },
        LayerText { "1.6:", false, 0, 0 }, LayerText { "a:b", false, 0, 0 },
        LayerText { "1.6:4.4:1", false, 0, 0 }, LayerText { " 1.6:4.4", false, 0, 0 },
        LayerText { "1.6mm:4.4", false, 0, 0 }, LayerText { "", false, 0, 0 }));

// The name also becomes the test's name through the lambda at the end of the table, so it must be
// unique and made of letters, digits and underscores.
struct StackUpCase {
    const char* name;
    StackUp stackUp;
    const char* messagePart; // empty when valid
};

// Starting from the defaults keeps a row down to the setting it is about. The parameter is a plain
// function pointer, so the lambdas passed in cannot capture anything.
StackUp With(void (*change)(StackUp&))
{
    StackUp s;
    change(s);
    return s;
}

void PrintTo(const StackUpCase& c, std::ostream* out)
{
    *out << c.name;
}

// Both TEST_P bodies below use this fixture, so a row added to the table runs through the
// validator and through the solve.
class ValidateCases : public testing::TestWithParam<StackUpCase> { };

// Enough for the comb's mesh at level 2 (1.3 GB: every one-cell segment
// takes a multiple of four intervals at level 1), not at level 4 (10 GB).
constexpr std::size_t Budget = std::size_t { 2 } << 30;

// Electrodes with edges at many cell boundaries: the mesh grows with them.
PatternGridData Comb()
{
    PatternGridData pattern;
    // Columns 20, 24, ... 56 become Cin and 22, 26, ... 58 become Cdrv, with an empty column
    // between neighbours. That makes 20 strips one cell wide and 40 rows long.
    for (int column = 20; column < 60; column += 2)
        for (int row = 10; row < 50; ++row)
            pattern.At(column, row) = column % 4 == 0 ? Cin : Cdrv;
    return pattern;
}

TEST_P(ValidateCases, RefusesWhatCannotBeSolved)
{
    const StackUpCase& c = GetParam();
    // The fixed budget and pattern make the memory verdict the same on any machine.
    const std::string message = ValidateStackUp(c.stackUp, Budget, Comb());
    // An empty string is found in any message, so a valid row needs its own comparison; the search
    // alone would pass whatever was returned.
    if (*c.messagePart == '\0')
        EXPECT_EQ(message, "");
    else
        EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
}

// Whatever a host lets through, the solve itself refuses it with the same
// sentence before it builds a grid (the layout has no Cin or Cdrv, so a
// stack-up it accepted would return at once with nothing).
TEST_P(ValidateCases, SolveRefusesTheSameBeforeAnyGrid)
{
    // The validator is asked again instead of using the row's messagePart, because the budget here
    // is the solve's own and no pattern is given. A row such as grid_too_large may therefore be
    // judged differently than in the test above, and the solve has to agree with this answer.
    const std::string message = ValidateStackUp(GetParam().stackUp, SolveMemoryBudget());
    const PatternGridData empty {};
    const CapacitanceRequest request { .setting = { .stackUp = GetParam().stackUp } };
    if (message.empty()) {
        EXPECT_FALSE(SolveCapacitance(empty, request).has_value());
        return;
    }
    // The exception is caught by hand because its text is compared too. The failure line is
    // reached only if nothing was thrown, and an exception of another type leaves the body and is
    // reported by GoogleTest.
    try {
        SolveCapacitance(empty, request);
        ADD_FAILURE() << "solved: " << message;
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(error.what(), message);
    }
}

// Constants at namespace scope can be used in the lambdas below without a capture, which keeps
// those convertible to the function pointer With takes.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// The expected sentence depends on how a length is bad: zero, negative zero, negatives and minus
// infinity are "not positive", 1e-7 is below the least length, 1e300 and infinity are above the
// greatest, and a NaN is not a number at all. Permittivities run from 1 to 1e6.
INSTANTIATE_TEST_SUITE_P(Values, ValidateCases,
    testing::Values(StackUpCase { "defaults", StackUp {}, "" },
        StackUpCase { "refined_twice", With([](StackUp& s) { s.refinement = 2; }), "" },
        StackUpCase { "zero_substrate", With([](StackUp& s) { s.substrate.thicknessMm = 0; }),
            "substrate thickness" },
        StackUpCase { "negative_cover", With([](StackUp& s) { s.cover.thicknessMm = -1; }),
            "cover thickness" },
        StackUpCase {
            "nan_cover", With([](StackUp& s) { s.cover.thicknessMm = NaN; }), "cover thickness" },
        StackUpCase { "permittivity_below_one",
            With([](StackUp& s) { s.substrate.relativePermittivity = 0.99; }),
            "substrate relative permittivity" },
        StackUpCase { "infinite_permittivity",
            With([](StackUp& s) { s.cover.relativePermittivity = Inf; }),
            "cover relative permittivity" },
        StackUpCase { "zero_pitch", With([](StackUp& s) { s.pitchMm = 0; }), "pitch" },
        StackUpCase { "nan_margin", With([](StackUp& s) { s.marginMm = NaN; }), "margin" },
        StackUpCase { "refinement_zero", With([](StackUp& s) { s.refinement = 0; }), "refinement" },
        StackUpCase { "refinement_five", With([](StackUp& s) { s.refinement = 5; }), "refinement" },
        StackUpCase { "grid_too_large", With([](StackUp& s) { s.refinement = 4; }), "memory" },
        StackUpCase { "tiny_pitch", With([](StackUp& s) { s.pitchMm = 1e-300; }),
            "The pitch must be at least 0.001 mm (1 µm), not 1e-300." },
        // A micrometre to a metre, both bounds taken.
        StackUpCase { "smallest_lengths", With([](StackUp& s) {
                         // The lengths go down to the bound together. The same pitch beside a 1000
                         // mm margin is refused for its memory in the table's last row.
                         s.pitchMm = s.substrate.thicknessMm = s.cover.thicknessMm = 0.001;
                         s.marginMm = 0.001;
                     }),
            "" },
        StackUpCase { "largest_margin", With([](StackUp& s) { s.marginMm = 1000; }), "" },
        StackUpCase { "pitch_below_a_micrometre", With([](StackUp& s) { s.pitchMm = 1e-7; }),
            "The pitch must be at least 0.001 mm (1 µm), not 1e-07." },
        StackUpCase { "thin_substrate", With([](StackUp& s) { s.substrate.thicknessMm = 9e-4; }),
            "The substrate thickness must be at least 0.001 mm (1 µm), not 9e-04." },
        StackUpCase { "thin_cover", With([](StackUp& s) { s.cover.thicknessMm = 5e-324; }),
            "The cover thickness must be at least 0.001 mm (1 µm), not 5e-324." },
        StackUpCase { "narrow_margin", With([](StackUp& s) { s.marginMm = 1e-6; }),
            "The margin must be at least 0.001 mm (1 µm), not 1e-06." },
        StackUpCase { "margin_above_a_metre", With([](StackUp& s) { s.marginMm = 1000.001; }),
            "The margin must be at most 1000 mm, not 1000.001." },
        // Each bad value is named with the value as read.
        StackUpCase { "negative_pitch", With([](StackUp& s) { s.pitchMm = -0.5; }),
            "The pitch must be a positive number of millimetres, not -0.5." },
        StackUpCase { "negative_zero_margin", With([](StackUp& s) { s.marginMm = -0.0; }),
            "The margin must be a positive number of millimetres, not -0." },
        StackUpCase { "nan_pitch", With([](StackUp& s) { s.pitchMm = NaN; }),
            "The pitch must be a number of millimetres, not nan." },
        StackUpCase { "infinite_substrate", With([](StackUp& s) { s.substrate.thicknessMm = Inf; }),
            "The substrate thickness must be at most 1000 mm, not inf." },
        StackUpCase { "minus_infinite_cover", With([](StackUp& s) { s.cover.thicknessMm = -Inf; }),
            "The cover thickness must be a positive number of millimetres, not -inf." },
        StackUpCase { "huge_margin", With([](StackUp& s) { s.marginMm = 1e300; }),
            "The margin must be at most 1000 mm, not 1e+300." },
        StackUpCase { "nan_permittivity",
            With([](StackUp& s) { s.substrate.relativePermittivity = NaN; }),
            "The substrate relative permittivity must be a number of at least 1, not nan." },
        StackUpCase { "zero_permittivity",
            With([](StackUp& s) { s.cover.relativePermittivity = 0; }),
            "The cover relative permittivity must be a number of at least 1, not 0." },
        StackUpCase { "huge_permittivity",
            With([](StackUp& s) { s.cover.relativePermittivity = 1e7; }),
            "The cover relative permittivity must be at most 1e6, not 1e+07." },
        StackUpCase { "negative_refinement", With([](StackUp& s) { s.refinement = -1; }),
            "The refinement must be 1, 2, 3 or 4, not -1." },
        StackUpCase { "huge_refinement",
            With([](StackUp& s) { s.refinement = std::numeric_limits<int>::max(); }),
            "The refinement must be 1, 2, 3 or 4, not 2147483647." },
        StackUpCase { "box_beyond_any_memory", With([](StackUp& s) {
                         // Each value is within its own limits, so only the memory estimate can
                         // refuse them together. The margin alone is 1000 / 0.001 = 1,000,000
                         // pitches; an estimate that wrapped round in integer arithmetic could
                         // come out small and let this through.
                         s.pitchMm = 0.001;
                         s.marginMm = 1000;
                         s.refinement = 4;
                     }),
            "The grid would need" }),
    [](const auto& test) { return std::string(test.param.name); });

// A refinement read as a number (a saved setting) is judged before it is an
// int: fractions and values no int holds are refused, not converted.
TEST(RefinementProblem, OnlyOneToFourAsWholeNumbers)
{
    for (const double good : { 1.0, 2.0, 3.0, 4.0 })
        EXPECT_EQ(RefinementProblem(good), "") << good;
    // Converting 1e300, a NaN or an infinity to int is undefined behaviour in C++, and 2.5 would
    // silently become 2, so the range and the fraction have to be judged on the double.
    for (const auto& [bad, shown] : std::vector<std::pair<double, const char*>> { { 0.0, "0" },
             { 2.5, "2.5" }, { 5.0, "5" }, { 1e300, "1e+300" }, { NaN, "nan" }, { -Inf, "-inf" } })
        EXPECT_EQ(RefinementProblem(bad),
            std::string("The refinement must be 1, 2, 3 or 4, not ") + shown + ".");
}

// A value refused is shown as read, but cut when long, so that a message
// stays readable whatever was typed; UTF-8 is cut between characters.
TEST(QuotedValue, ShowsShortTextWholeAndCutsLongText)
{
    EXPECT_EQ(QuotedValue("half"), "\"half\"");
    EXPECT_EQ(QuotedValue(""), "\"\"");
    // Text of exactly the limit is still shown whole; one character more is cut.
    const std::string forty(ShownCharacters, '7');
    EXPECT_EQ(QuotedValue(forty), "\"" + forty + "\"");
    // The literal 41 is 40 + 1, so this line also ties ShownCharacters to 40.
    EXPECT_EQ(QuotedValue(forty + "8"), "\"" + forty + "…\" (41 bytes)");
    EXPECT_EQ(QuotedValue(std::string(100'000, '9')),
        "\"" + std::string(ShownCharacters, '9') + "…\" (100000 bytes)");
    // In UTF-8 a "µ" takes two bytes. The 41 characters are 82 bytes, of which the first 40
    // characters, 80 bytes, are shown; the limit counts characters while the size in brackets
    // counts bytes. A cut at 40 bytes would show only 20 of them.
    std::string micro;
    for (std::size_t k = 0; k < ShownCharacters + 1; ++k)
        micro += "µ";
    EXPECT_EQ(QuotedValue(micro),
        "\"" + micro.substr(0, 2 * ShownCharacters) + "…\" (" + std::to_string(micro.size())
            + " bytes)");
    // The same cut without the quotes and with a limit of the caller's choice: six characters
    // against three are cut, three against three are not.
    EXPECT_EQ(ShortenedText("abcdef", 3), "abc… (6 bytes)");
    EXPECT_EQ(ShortenedText("abc", 3), "abc");
}

} // namespace
