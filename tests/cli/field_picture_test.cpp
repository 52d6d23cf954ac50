// quorvane-calc --field-png and --field-svg as a user runs them: the
// button's field as PNG and SVG, a line of one's own, a layout without a
// field to draw, and the refusals that come before any solve.
#include "scratch_dir.h"
#include "shell_run.h"

#include <QImage>
#include <QSvgRenderer>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path Scratch(const std::string& name)
{
    return ScratchDir("field_picture") / name;
}

std::string Calc()
{
    return std::string("'") + QUORVANE_CALC_BINARY + "'";
}

std::string Example(const char* name)
{
    return std::string(" '") + QUORVANE_EXAMPLES_DIR + "/" + name + "'";
}

// The picture's own width, its colours viridis' (the potential), and the
// SVG a document Qt renders at the PNG's size, titled with the file.
TEST(FieldPictureCliSlow, DrawsTheButtonsFieldAsPngAndSvg)
{
    const fs::path png = Scratch("ring.png"), svg = Scratch("ring.svg");
    const ShellRun run = RunShell(Calc() + " --capacitance --field-png '" + png.string()
            + "' --field-svg '" + svg.string() + "'" + Example("button_ring.pat"),
        Scratch("ring_run"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("capacitance     Cm"), std::string::npos) << run.out;
    const QImage picture(QString::fromStdString(png.string()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 1500);
    EXPECT_GT(picture.height(), 300);
    // Cin's 1 V shows as viridis' yellow end, the walls' 0 V as its violet.
    int yellow = 0, violet = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            yellow += qRed(p) > 230 && qGreen(p) > 200 && qBlue(p) < 80;
            violet += qRed(p) < 80 && qGreen(p) < 30 && qBlue(p) > 70;
        }
    EXPECT_GT(yellow, 100);
    EXPECT_GT(violet, 10000);
    QSvgRenderer document(QString::fromStdString(svg.string()));
    ASSERT_TRUE(document.isValid());
    EXPECT_EQ(document.viewBox().size(), picture.size());
    EXPECT_NE(ReadAll(svg).find("<title>button_ring.pat — Potential and field with Cin at 1 V, "
                                "section along y = 15.25 mm</title>"),
        std::string::npos);
}

TEST(FieldPictureCliSlow, DrawsTheLineGivenAndALayoutWithoutFinger)
{
    const fs::path given = Scratch("line.svg"), alone = Scratch("alone.svg");
    const ShellRun run = RunShell(Calc() + " --capacitance --field-svg '" + given.string()
            + "' --field-line 12,10,28,20" + Example("button_ring.pat") + " && " + Calc()
            + " --capacitance --field-svg '" + alone.string() + "'"
            + Example("button_no_finger.pat"),
        Scratch("line_run"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadAll(given).find("<title>button_ring.pat — Potential and field with Cin at 1 "
                                  "V, section from (12, 10) to (28, 20) mm</title>"),
        std::string::npos);
    const std::string single = ReadAll(alone);
    EXPECT_NE(single.find("No finger in the layout"), std::string::npos);
    EXPECT_EQ(single.find("With the finger"), std::string::npos);
}

// A layout without Cdrv has no field solved: the figures say so and the
// picture fails with the reason, the run with status 1.
TEST(FieldPictureCli, ALayoutWithoutAFieldFailsItsPicture)
{
    const fs::path layout = Scratch("cin_only.pat"), png = Scratch("cin_only.png");
    std::string rows;
    for (int row = 0; row < 80; ++row) {
        for (int column = 0; column < 80; ++column)
            rows += (row > 30 && row < 35 && column > 30 && column < 35) ? "1," : "0,";
        rows += "\n";
    }
    const ShellRun run
        = RunShell("printf '%s' '" + rows + "' > '" + layout.string() + "' && " + Calc()
                + " --capacitance --field-png '" + png.string() + "' '" + layout.string() + "'",
            Scratch("cin_only_run"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(png.string() + ": no field to draw: " + layout.string()
                  + " has no Cin or no Cdrv"),
        std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(png));
}

struct RefusalCase {
    const char* name;
    std::string options;
    const char* message;
};

class FieldPictureRefusal : public testing::TestWithParam<RefusalCase> { };

// Refused with status 2 before anything is solved or written.
TEST_P(FieldPictureRefusal, IsAUsageError)
{
    const RefusalCase& c = GetParam();
    const fs::path png = Scratch(std::string(c.name) + ".png");
    const ShellRun run = RunShell(Calc() + " --capacitance --field-png '" + png.string() + "' "
            + c.options + Example("button_ring.pat"),
        Scratch(std::string(c.name) + "_run"));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(png));
}

INSTANTIATE_TEST_SUITE_P(Options, FieldPictureRefusal,
    testing::Values(RefusalCase { "BadLine", "--field-line 1,2,3", "--field-line must be" },
        RefusalCase { "LineOutsideTheBox", "--field-line 0,0,60,0",
            "--field-line: the line must lie inside the grounded box" },
        RefusalCase { "OverTheInput",
            "--field-svg '" + std::string(QUORVANE_EXAMPLES_DIR) + "/button_ring.pat'",
            "is the input" },
        RefusalCase { "TwiceTheSameFile",
            "--field-svg '" + Scratch("TwiceTheSameFile.png").string() + "'",
            "is given for --field-png and --field-svg; write each elsewhere" }),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
