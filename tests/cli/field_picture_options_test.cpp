// --field-png, --field-svg and --field-line as the command line reads them:
// the line's millimetres reach the options, and every malformed or misplaced
// value is a usage error saying what is wrong.
#include "cli/cli_options.h"

#include <gtest/gtest.h>
#include <string>
#include <variant>
#include <vector>

namespace {

// Covers both spellings, a value after a space and one after "=". The line's value starts with a
// hyphen and must still be read as a value, and 1e1 must come out as 10.
TEST(FieldPictureOptions, TheLineAndFilesReachTheOptions)
{
    const ParsedCommandLine parsed = ParseCommandLine({ "--capacitance", "--field-png", "f.png",
        "--field-svg=f.svg", "--field-line", "-2.5,3,40,1e1", "a.pat" });
    // std::get throws if the other alternative is held, so this has to stop the test first.
    ASSERT_TRUE(std::holds_alternative<CliOptions>(parsed));
    const FieldPictureOptions& f = std::get<CliOptions>(parsed).fieldPicture;
    EXPECT_EQ(f.png, "f.png");
    EXPECT_EQ(f.svg, "f.svg");
    // `line` is optional, and an empty one never equals a SectionLine, so this also shows that it
    // was set. The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(f.line, (SectionLine { { -2.5, 3.0 }, { 40.0, 10.0 } }));
}

// An omitted line stays empty and is not filled with a default, so later code can tell it from one
// the user gave. One picture file is enough for Wanted().
TEST(FieldPictureOptions, TheLineIsTheFingersAxisUnlessGiven)
{
    const ParsedCommandLine parsed
        = ParseCommandLine({ "--capacitance", "--field-svg", "f.svg", "a.pat" });
    ASSERT_TRUE(std::holds_alternative<CliOptions>(parsed));
    EXPECT_FALSE(std::get<CliOptions>(parsed).fieldPicture.line);
    EXPECT_TRUE(std::get<CliOptions>(parsed).fieldPicture.Wanted());
}

// `message` is the complete text, compared for equality, so any change of wording in the parser
// has to be repeated here.
struct BadFieldPicture {
    const char* name;
    std::vector<std::string> args; // before a.pat
    std::string message;
};

void PrintTo(const BadFieldPicture& c, std::ostream* out)
{
    *out << c.name;
}

class BadFieldPictures : public testing::TestWithParam<BadFieldPicture> { };

TEST_P(BadFieldPictures, AreUsageErrors)
{
    // A copy, since GetParam() is const and the pattern file has to come last.
    std::vector<std::string> args = GetParam().args;
    args.emplace_back("a.pat");
    const ParsedCommandLine parsed = ParseCommandLine(args);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    EXPECT_EQ(std::get<UsageError>(parsed).message, GetParam().message);
}

const std::string Png = "--field-png=f.png";
// Ends where the message quotes the value as it was typed; each case adds its own.
const std::string NotFour = "--field-line must be X0,Y0,X1,Y1 (four numbers of millimetres), not ";

// The box is a 40 by 32 mm area widened by the margin: 10 mm unless given makes x -10 to 50 and y
// -10 to 42, and `--margin 2` makes them -2 to 42 and -2 to 34. So y = -3 is refused only with the
// smaller margin. "nan" does parse as a number, and as it compares false with everything, the
// check must ask whether the point is inside, not whether it is outside. A line lacking both
// --capacitance and a picture is told of --capacitance first.
INSTANTIATE_TEST_SUITE_P(Options, BadFieldPictures,
    testing::Values(BadFieldPicture { "png_without_capacitance", { Png },
                        "--field-png goes with --capacitance" },
        BadFieldPicture { "line_without_capacitance", { "--field-line", "0,0,1,1" },
            "--field-line goes with --capacitance" },
        BadFieldPicture { "line_without_picture", { "--capacitance", "--field-line", "0,0,1,1" },
            "--field-line goes with --field-png or --field-svg" },
        BadFieldPicture {
            "png_empty", { "--capacitance", "--field-png=" }, "--field-png needs a file name" },
        BadFieldPicture { "three_numbers", { "--capacitance", Png, "--field-line", "1,2,3" },
            NotFour + "\"1,2,3\"" },
        BadFieldPicture { "five_numbers", { "--capacitance", Png, "--field-line", "1,2,3,4,5" },
            NotFour + "\"1,2,3,4,5\"" },
        BadFieldPicture {
            "words", { "--capacitance", Png, "--field-line", "a,b,c,d" }, NotFour + "\"a,b,c,d\"" },
        BadFieldPicture { "empty_number", { "--capacitance", Png, "--field-line", "1,,3,4" },
            NotFour + "\"1,,3,4\"" },
        BadFieldPicture { "outside_the_box", { "--capacitance", Png, "--field-line", "-11,0,20,0" },
            "--field-line: the line must lie inside the grounded box, x from -10 to 50 mm and y "
            "from -10 to 42 mm" },
        BadFieldPicture { "outside_a_smaller_box",
            { "--capacitance", "--margin", "2", Png, "--field-line", "0,0,20,-3" },
            "--field-line: the line must lie inside the grounded box, x from -2 to 42 mm and y "
            "from -2 to 34 mm" },
        BadFieldPicture { "a_point", { "--capacitance", Png, "--field-line", "5,5,5,5" },
            "--field-line: the line must be at least 0.001 mm long" },
        BadFieldPicture { "not_a_number", { "--capacitance", Png, "--field-line", "nan,0,1,1" },
            "--field-line: the line must lie inside the grounded box, x from -10 to 50 mm and y "
            "from -10 to 42 mm" },
        BadFieldPicture { "two_files", { "--capacitance", Png, "b.pat" },
            "--field-png draws one file's field: give a single pattern file" }),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
