// Two runs' figures and settings compared line by line: a figure is marked
// only where the two bands of ± do not overlap (or, without ±, where it is
// not the same), a setting where its text differs or one run lacks it, and
// a time never.
#include "app/studies/run_comparison.h"

#include <gtest/gtest.h>

namespace {

struct ComparisonCase {
    const char* name;
    ResultLine first;
    ResultLine second;
    bool differs;
    const char* difference;
};

void PrintTo(const ComparisonCase& c, std::ostream* out)
{
    *out << c.name;
}

ResultLine Femtofarads(double value, double relative)
{
    return { QStringLiteral("Cm"), QString(), QStringLiteral("pF"), QString(),
        QString::number(value, 'g', 17), QStringLiteral("fF"), QString::number(relative, 'g', 17) };
}

KeptRun RunOf(const ResultLine& line, CsvCells setting = {})
{
    KeptRun run;
    run.figures = { QStringLiteral("Field solve"), { line } };
    run.setting = std::move(setting);
    return run;
}

class RunComparisonTest : public testing::TestWithParam<ComparisonCase> { };

TEST_P(RunComparisonTest, MarksAFigureWhoseBandsDoNotOverlap)
{
    const ComparisonCase& c = GetParam();
    const std::vector<ComparedLine> lines = CompareRuns(RunOf(c.first), RunOf(c.second));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].differs, c.differs);
    EXPECT_EQ(lines[0].difference, QString::fromUtf8(c.difference));
}

INSTANTIATE_TEST_SUITE_P(Figures, RunComparisonTest,
    testing::Values(
        // 100 ± 1 and 101.5 ± 1.015: the bands overlap by half a femtofarad.
        ComparisonCase { "WithinTheBands", Femtofarads(100, 0.01), Femtofarads(101.5, 0.01), false,
            "+1.5 fF ± 2 fF" },
        ComparisonCase {
            "BeyondTheBands", Femtofarads(100, 0.01), Femtofarads(97, 0.01), true, "−3 fF ± 2 fF" },
        ComparisonCase { "Equal", Femtofarads(-16.25, 0.004), Femtofarads(-16.25, 0.004), false,
            "0 fF ± 0.13 fF" },
        // Without ±, any difference counts.
        ComparisonCase { "NoErrorAndOneBitApart",
            { QStringLiteral("sensitivity"), QStringLiteral("143.18"), QStringLiteral("relative"),
                {}, QStringLiteral("143.18"), QStringLiteral("relative") },
            { QStringLiteral("sensitivity"), QStringLiteral("143.18"), QStringLiteral("relative"),
                {}, QStringLiteral("143.18000000000004"), QStringLiteral("relative") },
            true, "+2.842e−14 relative" },
        ComparisonCase { "Text",
            { QStringLiteral("finger"), QStringLiteral("floating finger"), {}, {} },
            { QStringLiteral("finger"), QStringLiteral("grounded finger"), {}, {} }, true, "" },
        ComparisonCase { "ATimeNeverDiffers",
            { QStringLiteral("solving time"), QStringLiteral("1.50"), QStringLiteral("s"), {},
                QStringLiteral("1.5"), QStringLiteral("s") },
            { QStringLiteral("solving time"), QStringLiteral("2.25"), QStringLiteral("s"), {},
                QStringLiteral("2.25"), QStringLiteral("s") },
            false, "+0.75 s" }),
    [](const testing::TestParamInfo<ComparisonCase>& test) {
        return std::string(test.param.name);
    });

// Settings by key: the same text is not marked, another text or a key one
// run lacks is; a figure only one run has is marked too.
TEST(RunComparison, MarksTheSettingsThatDiffer)
{
    const KeptRun first = RunOf(Femtofarads(100, 0.01),
        { { "pitch_mm", "0.5" }, { "cover.1.thickness_mm", "1" }, { "finger.cells", "5" } });
    KeptRun second = RunOf(Femtofarads(100, 0.01),
        { { "pitch_mm", "0.5" }, { "cover.1.thickness_mm", "2" }, { "finger.diameter_mm", "9" } });
    second.figures.lines.push_back({ QStringLiteral("Cp"), QStringLiteral("0.309"),
        QStringLiteral("pF"), QStringLiteral("± 0.4 %") });
    std::vector<std::pair<QString, bool>> marks;
    for (const ComparedLine& line : CompareRuns(first, second))
        marks.emplace_back(line.name, line.differs);
    const std::vector<std::pair<QString, bool>> expected { { QStringLiteral("Cm"), false },
        { QStringLiteral("Cp"), true }, { QStringLiteral("pitch_mm"), false },
        { QStringLiteral("cover.1.thickness_mm"), true }, { QStringLiteral("finger.cells"), true },
        { QStringLiteral("finger.diameter_mm"), true } };
    EXPECT_EQ(marks, expected);
}

} // namespace
