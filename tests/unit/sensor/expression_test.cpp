// The numbers of a sensor file written as expressions of its parameters:
// each value the written arithmetic to the bit (left to right within a
// level, * and / before + and -), every malformed text refused with the
// character where it goes wrong.

#include "sensor/expression.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace quorvane::sensor;

namespace {

// `_w2` shows that a name may start with an underscore and hold a digit. Both parameterised suites
// below read these same three values.
const ParameterValues Parameters { { "gap", 0.5 }, { "button", 10.0 }, { "_w2", 0.1 } };

// `value` is the double that C++ computes for the same arithmetic, so a case whose sum rounds
// expects the rounded result and not the decimal one.
struct Valued {
    const char* text;
    double value;
};

class ExpressionValue : public testing::TestWithParam<Valued> { };

// Compared as bits: the expression is the arithmetic a C++ line writes.
TEST_P(ExpressionValue, IsTheWrittenArithmetic)
{
    const auto value = EvaluateExpression(GetParam().text, Parameters);
    // Stops the test here on a refusal, because the lines below dereference the result.
    ASSERT_TRUE(value) << value.Error().message;
    const double expected = GetParam().value;
    // There is no tolerance: a last-bit difference fails, and so would -0.0 against 0.0, which ==
    // takes as equal.
    EXPECT_EQ(std::memcmp(&*value, &expected, sizeof expected), 0)
        << GetParam().text << " = " << *value << ", not " << expected;
}

// The chains show the grouping: "8 / 4 / 2" is 1 from left to right but would be 4 from the right,
// and "button - gap - 1" is 8.5, not 10.5. Signs may be stacked or follow an operator, as in
// "2*-gap", which is 2 * -0.5 = -1.
INSTANTIATE_TEST_SUITE_P(Texts, ExpressionValue,
    testing::Values(Valued { "2", 2.0 }, Valued { "button + 2*gap", 10.0 + 2 * 0.5 },
        Valued { " button+2 * gap ", 11.0 }, Valued { "(button + 2) * gap", (10.0 + 2) * 0.5 },
        Valued { "button - gap - 1", (10.0 - 0.5) - 1 }, Valued { "8 / 4 / 2", (8.0 / 4) / 2 },
        Valued { "0.1 + 0.2 + _w2", (0.1 + 0.2) + 0.1 }, Valued { "-gap", -0.5 },
        Valued { "--gap", 0.5 }, Valued { "2*-gap", -1.0 }, Valued { "+1.5e1 / 3", 5.0 },
        Valued { "1E-3*button", 1e-3 * 10.0 }, Valued { "((gap))", 0.5 },
        Valued { "button/3", 10.0 / 3 }));

struct Refused {
    const char* text;
    const char* says;
};

class ExpressionRefused : public testing::TestWithParam<Refused> { };

TEST_P(ExpressionRefused, SaysWhereAndWhy)
{
    const auto value = EvaluateExpression(GetParam().text, Parameters);
    ASSERT_FALSE(value) << GetParam().text << " = " << *value;
    EXPECT_EQ(value.Error().message, GetParam().says);
}

// Characters count from 1, spaces included: "button +" has 8, so its missing operand is at 9. An
// unclosed parenthesis is reported where it opens, and a division by zero at its operator,
// character 8 of "button / (gap - 0.5)". "2mm" is a malformed number, while the space in "2 gap"
// ends the number and leaves a missing operator.
INSTANTIATE_TEST_SUITE_P(Texts, ExpressionRefused,
    testing::Values(Refused { "",
                        "at character 1 the expression ends where a number, a "
                        "parameter's name or ( is expected" },
        Refused { "button +",
            "at character 9 the expression ends where a number, a "
            "parameter's name or ( is expected" },
        Refused { "buttons + 1",
            "at character 1 the expression names \"buttons\", which is not "
            "a parameter" },
        Refused { "2 gap",
            "at character 3 the expression has \"g\" where an operator (+ - * /) "
            "or the end is expected" },
        Refused { "(gap + 1",
            "at character 1 the expression opens a parenthesis it does not "
            "close" },
        Refused { "gap)",
            "at character 4 the expression has \")\" where an operator (+ - * /) "
            "or the end is expected" },
        Refused { "button / (gap - 0.5)", "at character 8 the expression divides by zero" },
        Refused { "1.",
            "at character 1 the expression has a number without digits on both "
            "sides of its point" },
        Refused { ".5",
            "at character 1 the expression has a number without digits on both "
            "sides of its point" },
        Refused { "2e", "at character 1 the expression has a malformed number" },
        Refused { "2mm", "at character 1 the expression has a malformed number" },
        Refused { "1e999", "at character 1 the expression has a number out of range" },
        Refused { "1e300 * 1e300", "the expression's value is not a finite number" },
        Refused { "gap ^ 2",
            "at character 5 the expression has \"^\" where an operator (+ - * /) "
            "or the end is expected" }));

// Depth and length are bounded, so that any file is read in bounded stack
// and time.
TEST(ExpressionLimits, DeepOrLongTextsAreRefused)
{
    const std::string deep = std::string(40, '(') + "1" + std::string(40, ')');
    const auto nested = EvaluateExpression(deep, {});
    ASSERT_FALSE(nested);
    // Matches a fragment, so that the number in the message may change without breaking the test.
    EXPECT_NE(nested.Error().message.find("inside each other"), std::string::npos);
    // Signs nest as parentheses do: two are accepted above, forty are refused.
    const auto signs = EvaluateExpression(std::string(40, '-') + "1", {});
    EXPECT_FALSE(signs);
    // With 40 levels refused and 30 accepted, the limit may move between these two without a
    // change here.
    EXPECT_TRUE(EvaluateExpression(std::string(30, '(') + "1" + std::string(30, ')'), {}));
    // The sum stays well formed and unnested as it grows by two characters a turn, so length is
    // the one reason left to refuse it.
    std::string sum = "1";
    while (sum.size() <= LongestExpression)
        sum += "+1";
    const auto longest = EvaluateExpression(sum, {});
    ASSERT_FALSE(longest);
    EXPECT_NE(longest.Error().message.find("longer than"), std::string::npos);
}

} // namespace
