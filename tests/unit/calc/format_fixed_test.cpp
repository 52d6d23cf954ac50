#include "calc/format_fixed.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

struct FormatCase {
    double value;
    int precision;
    int digits;
    const char* text;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.text;
}

class FormatFixedTest : public ::testing::TestWithParam<FormatCase> { };

TEST_P(FormatFixedTest, WritesTheRoundedValue)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatFixed(c.value, c.precision, c.digits), c.text)
        << c.value << " at (" << c.precision << ", " << c.digits << ")";
}

INSTANTIATE_TEST_SUITE_P(Figures, FormatFixedTest,
    ::testing::Values(FormatCase { 0.0, 7, 2, "0.00" }, FormatCase { -0.0, 7, 2, "0.00" },
        FormatCase { 25.0, 7, 2, "25.00" }, FormatCase { -100.0, 7, 2, "-100.00" },
        FormatCase { 31.622776601683793, 7, 2, "31.62" },
        FormatCase { 7.905694150420948, 7, 2, "7.91" },
        // Halves away from zero on the exact value of the double.
        FormatCase { 0.125, 7, 2, "0.13" }, FormatCase { -0.125, 7, 2, "-0.13" },
        FormatCase { 0.015, 7, 2, "0.01" }, // the double lies below the half
        FormatCase { 2.675, 7, 2, "2.67" }, // likewise
        FormatCase { 0.375, 7, 2, "0.38" },
        // Rounding to zero drops the sign.
        FormatCase { -0.004, 7, 2, "0.00" }, FormatCase { -0.005, 7, 2, "-0.01" },
        FormatCase { 1e-300, 7, 2, "0.00" },
        // Seven significant digits is the coarser limit for large values.
        FormatCase { 12345.678, 7, 2, "12345.68" }, FormatCase { 123456.78, 7, 2, "123456.80" },
        FormatCase { 1234567.8, 7, 2, "1234568.00" }, FormatCase { 9999999.4, 7, 2, "9999999.00" },
        // More integer digits than the precision: scientific form.
        FormatCase { 9999999.5, 7, 2, "1E7" }, FormatCase { 12345678.0, 7, 2, "1.234568E7" },
        FormatCase { -12345678.0, 7, 2, "-1.234568E7" }, FormatCase { 1e20, 7, 2, "1E20" },
        FormatCase { 1e9 * 100.0, 7, 2, "1E11" }, FormatCase { 1.5e300, 7, 2, "1.5E300" }));

INSTANTIATE_TEST_SUITE_P(Progress, FormatFixedTest,
    ::testing::Values(FormatCase { 0.0, 3, 0, "0" }, FormatCase { 50.0 / 256.0, 3, 0, "0" },
        FormatCase { 0.5, 3, 0, "1" }, FormatCase { 49.8046875, 3, 0, "50" },
        FormatCase { 50.0, 3, 0, "50" }, FormatCase { 12.5, 3, 0, "13" },
        // The last candidate of pass 1 with one Cin cell.
        FormatCase { 50.0 + 50.0 * 255.0 / 256.0, 3, 0, "100" },
        // Decided after rounding: 999.5 becomes 1000, one digit too many.
        FormatCase { 999.5, 3, 0, "1E3" }, FormatCase { 999.4, 3, 0, "999" },
        FormatCase { 1234.0, 3, 0, "1.23E3" }));

// The digit after the cut comes from the exact expansion however deep it
// lies: just below a half, at the far end of the smallest subnormal, and in
// the longest integer.
TEST(FormatFixedExactExpansion, ReachesItsLastDigit)
{
    EXPECT_EQ(FormatFixed(std::nextafter(0.5, 0.0), 3, 0), "0");
    EXPECT_EQ(FormatFixed(std::nextafter(2.5, 0.0), 3, 0), "2");
    EXPECT_EQ(FormatFixed(std::nextafter(2.5, 3.0), 3, 0), "3");
    EXPECT_EQ(FormatFixed(std::nextafter(0.125, 0.0), 20, 3), "0.125");
    EXPECT_EQ(FormatFixed(std::nextafter(0.125, 0.0), 20, 30), "0.124999999999999986120000000000");
    const double smallest = std::nextafter(0.0, 1.0); // 4.9406564584124654...e-324
    EXPECT_EQ(FormatFixed(smallest, 3, 330), "0." + std::string(323, '0') + "4940000");
    EXPECT_EQ(FormatFixed(smallest, 17, 340), "0." + std::string(323, '0') + "49406564584124654");
    EXPECT_EQ(FormatFixed(DBL_MAX, 7, 2), "1.797693E308");
    EXPECT_EQ(FormatFixed(DBL_MAX, 400, 0),
        "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558"
        "632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245"
        "490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168"
        "738177180919299881250404026184124858368");
}

TEST(FormatFixedSpecialValues, AreNamed)
{
    EXPECT_EQ(FormatFixed(std::nan(""), 7, 2), "NAN");
    EXPECT_EQ(FormatFixed(INFINITY, 7, 2), "INF");
    EXPECT_EQ(FormatFixed(-INFINITY, 7, 2), "-INF");
}

} // namespace
