#include "physics/stack_up.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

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
    ASSERT_EQ(layer.has_value(), c.valid) << c.text;
    if (layer) {
        EXPECT_EQ(layer->thicknessMm, c.thickness);
        EXPECT_EQ(layer->relativePermittivity, c.permittivity);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseLayerCases,
    testing::Values(LayerText { "1.6:4.4", true, 1.6, 4.4 }, LayerText { "2:1", true, 2.0, 1.0 },
        LayerText { "1e-1:3", true, 0.1, 3.0 }, LayerText { "-1:3", true, -1.0, 3.0 },
        LayerText { "1.6", false, 0, 0 }, LayerText { ":4.4", false, 0, 0 },
        LayerText { "1.6:", false, 0, 0 }, LayerText { "a:b", false, 0, 0 },
        LayerText { "1.6:4.4:1", false, 0, 0 }, LayerText { " 1.6:4.4", false, 0, 0 },
        LayerText { "1.6mm:4.4", false, 0, 0 }, LayerText { "", false, 0, 0 }));

struct StackUpCase {
    const char* name;
    StackUp stackUp;
    const char* messagePart; // empty when valid
};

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

class ValidateCases : public testing::TestWithParam<StackUpCase> { };

// Enough for the default grid refined twice (about 1.1 GB), not for r = 4.
constexpr std::size_t Budget = std::size_t { 2 } << 30;

TEST_P(ValidateCases, RefusesWhatCannotBeSolved)
{
    const StackUpCase& c = GetParam();
    const std::string message = ValidateStackUp(c.stackUp, Budget);
    if (*c.messagePart == '\0')
        EXPECT_EQ(message, "");
    else
        EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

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
        StackUpCase { "tiny_pitch", With([](StackUp& s) { s.pitchMm = 1e-300; }), "memory" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
