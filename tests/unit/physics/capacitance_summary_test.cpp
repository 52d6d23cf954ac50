#include "physics/capacitance_summary.h"

#include <gtest/gtest.h>

namespace {

struct SummaryCase {
    const char* name;
    double cm0;
    std::optional<double> cm1;
    const char* text;
};

void PrintTo(const SummaryCase& c, std::ostream* out)
{
    *out << c.name;
}

class SummaryCases : public testing::TestWithParam<SummaryCase> { };

TEST_P(SummaryCases, ReadsAsTheStatusBarShowsIt)
{
    const SummaryCase& c = GetParam();
    CapacitanceFigures figures;
    figures.cm0 = c.cm0;
    if (c.cm1) {
        figures.cm1 = c.cm1;
        figures.delta = *c.cm1 - c.cm0;
        figures.ratio = *figures.delta / c.cm0;
    }
    EXPECT_EQ(CapacitanceSummary(figures), c.text);
}

INSTANTIATE_TEST_SUITE_P(Figures, SummaryCases,
    testing::Values(SummaryCase { "finger_lowers", 412.0, 298.0,
                        "Cm 0.412 → 0.298 pF (ΔC −0.114 pF, −27.7 %)" },
        SummaryCase { "finger_raises", 100.0, 150.0, "Cm 0.100 → 0.150 pF (ΔC 0.050 pF, 50.0 %)" },
        // A change below the last digit shows no sign.
        SummaryCase { "tiny_change", 412.0, 411.9999, "Cm 0.412 → 0.412 pF (ΔC 0.000 pF, 0.0 %)" },
        SummaryCase { "no_finger", 1234.5678, std::nullopt, "Cm 1.235 pF (no finger)" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
