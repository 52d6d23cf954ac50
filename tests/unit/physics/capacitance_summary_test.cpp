/*
 * Checks the wording and rounding of the texts made from capacitance figures: a one-line summary,
 * a status line, a list of named figures and a description of the finger. The figures are filled
 * in by hand, so no field solve runs. Capacitances go in as femtofarads and errors as fractions,
 * and come out as picofarads and percent. The table-driven cases cover the summary alone; the two
 * tests after them take one set of figures through several states, so the order of their steps
 * matters.
 */
#include "physics/capacitance_summary.h"

#include <gtest/gtest.h>

namespace {

// An empty cm1 stands for a layout without a finger; cm1Error and deltaError are then ignored,
// which is why those rows pass 0 for them.
struct SummaryCase {
    const char* name;
    double cm0;
    std::optional<double> cm1;
    double cm0Error, cm1Error, deltaError;
    const char* text;
    // Left empty, it means there is no finer level to suggest, which changes the ending of the
    // warning.
    std::optional<LevelCost> nextLevel {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SummaryCase; failures then name the case instead of dumping its bytes.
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
    figures.cm0Error.relative = c.cm0Error;
    // The touched figures are set together or not at all, so a case without a finger leaves every
    // one of them empty.
    if (c.cm1) {
        figures.cm1 = c.cm1;
        figures.delta = *c.cm1 - c.cm0;
        figures.ratio = *figures.delta / c.cm0;
        figures.cm1Error = FigureError { c.cm1Error, 1.0, true };
        figures.deltaError = FigureError { c.deltaError, 1.0, true };
    }
    figures.nextLevel = c.nextLevel;
    EXPECT_EQ(CapacitanceSummary(figures), c.text);
}

// Worked through for the first row: 298 − 412 = −114 fF gives −0.114 pF, and −114 / 412 gives
// −27.7 %. Level costs are rounded too: 41.7 s reads as 42 s, and 400 s as 7 min.
INSTANTIATE_TEST_SUITE_P(Figures, SummaryCases,
    testing::Values(SummaryCase { "finger_lowers", 412.0, 298.0, 0.004, 0.006, 0.012,
                        "Cm 0.412 → 0.298 pF ± 0.6 % (ΔC −0.114 pF ± 1.2 %, −27.7 %)" },
        SummaryCase { "finger_raises", 100.0, 150.0, 0.0, 0.0, 0.0,
            "Cm 0.100 → 0.150 pF ± 0.0 % (ΔC 0.050 pF ± 0.0 %, 50.0 %)" },
        // A change below the last digit shows no sign.
        SummaryCase { "tiny_change", 412.0, 411.9999, 0.001, 0.001, 0.001,
            "Cm 0.412 → 0.412 pF ± 0.1 % (ΔC 0.000 pF ± 0.1 %, 0.0 %)" },
        SummaryCase {
            "no_finger", 1234.5678, std::nullopt, 0.006, 0, 0, "Cm 1.235 pF ± 0.6 % (no finger)" },
        // Any estimate above 2 % (here ΔC's) warns, with what the next
        // level takes.
        SummaryCase { "large_error", 412.0, 298.0, 0.004, 0.006, 0.025,
            "Cm 0.412 → 0.298 pF ± 0.6 % (ΔC −0.114 pF ± 2.5 %, −27.7 %; error above 2 %: "
            "refinement 2 lowers it (about 1.5 GB, 42 s))",
            LevelCost { 2, 1.5 * 1024 * 1024 * 1024, 41.7 } },
        SummaryCase { "large_error_small_mesh", 1234.5678, std::nullopt, 0.031, 0, 0,
            "Cm 1.235 pF ± 3.1 % (no finger; error above 2 %: refinement 3 lowers it (about "
            "300 MB, 7 min))",
            LevelCost { 3, 300.0 * 1024 * 1024, 400.0 } },
        // At the highest level there is none to go to.
        SummaryCase { "large_error_no_finger", 1234.5678, std::nullopt, 0.031, 0, 0,
            "Cm 1.235 pF ± 3.1 % (no finger; error above 2 % at the highest refinement)" }),
    [](const auto& test) { return std::string(test.param.name); });

// The window's list and status line: every figure with its unit and error,
// Cp included; a layout without a finger lists no change.
TEST(CapacitanceFigureListTest, NamesEveryFigureWithUnitAndError)
{
    CapacitanceFigures figures;
    figures.cm0 = 412.0;
    figures.cm0Error.relative = 0.004;
    figures.cp = 950.4;
    figures.cpError.relative = 0.003;
    figures.nodes = 123456;
    figures.seconds = 4.256;
    using L = std::vector<NamedFigure>;
    // The comparison covers the order of the entries as well as their text.
    EXPECT_EQ(CapacitanceFigureList(figures),
        (L { { "Cm without the finger", "0.412", "pF", "± 0.4 %" },
            { "Cp (Cin to everything else)", "0.950", "pF", "± 0.3 %" },
            { "mesh nodes of one solve", "123456", "", "" },
            { "solving time", "4.26", "s", "" } }));
    EXPECT_EQ(
        CapacitanceStatusLine(figures), "Cm 0.412 pF ± 0.4 % (no finger) · Cp 0.950 pF ± 0.3 %");

    // The same object now gains a finger, which puts three entries after the first: four become
    // seven.
    figures.cm1 = 298.0;
    figures.delta = -114.0;
    figures.ratio = -114.0 / 412.0;
    figures.cm1Error = FigureError { 0.006, 2.0, true };
    // The 1.6 % expected for ΔC/C is this 1.2 % plus the 0.4 % of cm0.
    figures.deltaError = FigureError { 0.012, 2.0, true };
    const L withFinger = CapacitanceFigureList(figures);
    // Stops the test here on a short list, before the indexing below could run past its end.
    ASSERT_EQ(withFinger.size(), 7u);
    EXPECT_EQ(withFinger[1], (NamedFigure { "Cm with the finger", "0.298", "pF", "± 0.6 %" }));
    EXPECT_EQ(withFinger[2], (NamedFigure { "ΔC (with − without)", "−0.114", "pF", "± 1.2 %" }));
    // The quotient's error bounds both of its parts' errors.
    EXPECT_EQ(withFinger[3], (NamedFigure { "ΔC/C", "−27.7", "%", "± 1.6 %" }));
    EXPECT_EQ(CapacitanceStatusLine(figures),
        "Cm 0.412 → 0.298 pF ± 0.6 % (ΔC −0.114 pF ± 1.2 %, −27.7 %) · Cp 0.950 pF ± 0.3 %");
    // Only Cp's error passes 2 % now, so the warning must come from it.
    figures.cpError.relative = 0.031;
    EXPECT_EQ(CapacitanceStatusLine(figures),
        "Cm 0.412 → 0.298 pF ± 0.6 % (ΔC −0.114 pF ± 1.2 %, −27.7 %) · Cp 0.950 pF ± 3.1 % · "
        "error above 2 %");
}

// A finger other than the layout's grounded cells is named in the summary,
// the status line and the list; the default one is not.
TEST(CapacitanceFigureListTest, NamesAFingerOtherThanTheDefault)
{
    CapacitanceFigures figures;
    figures.cm0 = 412.0;
    figures.cm1 = 298.0;
    figures.delta = -114.0;
    figures.ratio = -114.0 / 412.0;
    // A default error prints as ± 0.0 %.
    figures.cm1Error = FigureError {};
    figures.deltaError = FigureError {};
    const std::size_t plain = CapacitanceFigureList(figures).size();
    EXPECT_EQ(FingerText(figures), "grounded finger, the layout's Finger cells");
    // This search works only because cm1 is set; without it the summary would say "no finger" and
    // match.
    EXPECT_EQ(CapacitanceSummary(figures).find("finger"), std::string::npos);

    figures.setting.fingerModel = { FingerModel::Kind::Body, 100.0 };
    figures.setting.fingerDisc = FingerDisc { 9.0, std::nullopt };
    EXPECT_EQ(CapacitanceSummary(figures),
        "Cm 0.412 → 0.298 pF ± 0.0 % (ΔC −0.114 pF ± 0.0 %, −27.7 %; finger on a body of 100 pF, "
        "round 9 mm)");
    // The closing bracket in the pattern pins the finger's text inside the Cm part, ahead of Cp.
    EXPECT_NE(CapacitanceStatusLine(figures).find("; finger on a body of 100 pF, round 9 mm) · Cp"),
        std::string::npos);
    const std::vector<NamedFigure> list = CapacitanceFigureList(figures);
    ASSERT_EQ(list.size(), plain + 1);
    EXPECT_EQ(
        list.back(), (NamedFigure { "finger", "finger on a body of 100 pF, round 9 mm", "", "" }));

    // Dropping the disc brings back the wording for the layout's own cells, and a floating finger
    // shows no body capacitance.
    figures.setting.fingerModel = { FingerModel::Kind::Floating, 0.0 };
    figures.setting.fingerDisc.reset();
    EXPECT_EQ(FingerText(figures), "floating finger, the layout's Finger cells");
}

} // namespace
