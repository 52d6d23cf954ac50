/*
 * Pins the general behaviour of ParseCommandLine: which words become settings, which become files,
 * and which end in a help, version or usage result. Tests of accepted lines go through Parsed,
 * which unwraps the CliOptions, while the others look at the returned variant directly. The
 * closing table fixes the exact text of the usage errors.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

namespace {

// ASSERT macros cannot be used in a function that returns a value, so a wrong alternative is
// recorded by EXPECT and default options are returned. The caller then runs on to its own checks
// instead of ending in a std::get exception.
CliOptions Parsed(const std::vector<std::string>& args)
{
    const ParsedCommandLine parsed = ParseCommandLine(args);
    EXPECT_TRUE(std::holds_alternative<CliOptions>(parsed));
    return std::holds_alternative<CliOptions>(parsed) ? std::get<CliOptions>(parsed)
                                                      : CliOptions {};
}

TEST(CliOptions, DefaultsToTheWindowsDensity)
{
    const CliOptions o = Parsed({ "a.pat" });
    EXPECT_FALSE(o.json);
    EXPECT_FALSE(o.png);
    EXPECT_EQ(o.densityIndex, 2);
    // Only a lower bound is checked, so the test does not depend on a particular default thread
    // count.
    EXPECT_GE(o.threads, 1);
    EXPECT_EQ(o.files, std::vector<std::string>({ "a.pat" }));
}

TEST(CliOptions, ValuesInBothSpellings)
{
    // The word after "--" is a file even though it starts with a dash.
    const CliOptions o = Parsed({ "--density=0", "--png", "out.png", "--kernel", "auto",
        "--threads=4", "--json", "--", "-odd.pat" });
    // The word scalar selects the enumerator called Reference. It needs a command line of its own
    // because the one above already sets --kernel to auto.
    EXPECT_EQ(Parsed({ "--kernel=scalar", "a.pat" }).kernel, FieldKernel::Reference);
    EXPECT_TRUE(o.json);
    EXPECT_EQ(o.png, "out.png");
    EXPECT_EQ(o.densityIndex, 0);
    EXPECT_EQ(o.threads, 4);
    EXPECT_EQ(o.kernel, FieldKernel::Auto);
    EXPECT_EQ(o.files, std::vector<std::string>({ "-odd.pat" }));
}

TEST(CliOptions, OnePictureNeedsOneFile)
{
    const ParsedCommandLine parsed = ParseCommandLine({ "--png", "x.png", "a.pat", "b.pat" });
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    // Only the mention of the option is checked here, so the sentence around it can be reworded
    // freely.
    EXPECT_NE(std::get<UsageError>(parsed).message.find("--png"), std::string::npos);
}

TEST(CliOptions, HelpAndVersionWin)
{
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(ParseCommandLine({ "a.pat", "--help" })));
    // Help is granted without a pattern file, although a line of mere options is otherwise an
    // error.
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(ParseCommandLine({ "-h" })));
    EXPECT_TRUE(std::holds_alternative<VersionRequest>(ParseCommandLine({ "--version" })));
}

TEST(CliOptions, LastValueCountsAndEndOfOptionsKeepsDashes)
{
    // The second --density replaces the first, giving 3, and repeating --json is harmless. A lone
    // "-" is a file. The first "--" ends the options, so the second "--", "--png" and the empty
    // word are all files and png stays unset.
    const CliOptions o = Parsed(
        { "--density", "1", "--density=3", "--json", "--json", "-", "--", "--", "--png", "" });
    EXPECT_EQ(o.densityIndex, 3);
    EXPECT_TRUE(o.json);
    EXPECT_FALSE(o.png);
    EXPECT_EQ(o.files, std::vector<std::string>({ "-", "--", "--png", "" }));
}

// Pattern files and --json alone are read without CLI11; a closing "--",
// which changes nothing, sends the same words through it.
TEST(CliOptions, FilesAndJsonAloneParseAsThroughTheFullParser)
{
    const std::vector<std::vector<std::string>> lines {
        { "a.pat" },
        { "--json", "a.pat" },
        { "a.pat", "--json", "b.pat", "--json" },
        { "", "a.pat" },
    };
    // Fields are compared one by one, so a new option is covered only once it gets a line here.
    for (const auto& line : lines) {
        std::vector<std::string> closed = line;
        closed.push_back("--");
        const CliOptions plain = Parsed(line);
        const CliOptions full = Parsed(closed);
        EXPECT_EQ(plain.files, full.files);
        EXPECT_EQ(plain.json, full.json);
        EXPECT_EQ(plain.png, full.png);
        EXPECT_EQ(plain.densityIndex, full.densityIndex);
        EXPECT_EQ(plain.threads, full.threads);
        EXPECT_EQ(plain.kernel, full.kernel);
        EXPECT_EQ(plain.capacitance.enabled, full.capacitance.enabled);
    }
    // The loop shows only that both routes agree; this pins the result itself, with --json removed
    // and the files in order.
    EXPECT_EQ(Parsed({ "a.pat", "--json", "b.pat" }).files,
        std::vector<std::string>({ "a.pat", "b.pat" }));
}

// Here args is the whole command line, file included, because some cases are about the file being
// absent.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const UsageCase& c, std::ostream* os)
{
    *os << c.name;
}

class UsageTest : public ::testing::TestWithParam<UsageCase> { };

// The program's own words, whatever the parser underneath says.
TEST_P(UsageTest, SaysWhatIsWrong)
{
    const ParsedCommandLine parsed = ParseCommandLine(GetParam().args);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    EXPECT_EQ(std::get<UsageError>(parsed).message, GetParam().message);
}

// In "--density -1" the -1 is taken as the value, not as an unknown option. "--" shields only what
// follows it, so --fast before it is still refused, and "--" itself does not count as a file.
INSTANTIATE_TEST_SUITE_P(Errors, UsageTest,
    ::testing::Values(
        UsageCase { "EmptyAfterEquals", { "--png=", "a.pat" }, "--png needs a file name" },
        UsageCase { "EmptyValue", { "--png", "", "a.pat" }, "--png needs a file name" },
        UsageCase { "NegativeValue", { "--density", "-1", "a.pat" },
            "--density must be 0, 1, 2 or 3, not \"-1\"" },
        UsageCase {
            "EmptyDensity", { "--density=", "a.pat" }, "--density must be 0, 1, 2 or 3, not \"\"" },
        UsageCase { "ThreadsNotWhole", { "--threads=2.5", "a.pat" },
            "--threads must be a whole number of at least 1, not \"2.5\"" },
        UsageCase { "KernelUnknown", { "--kernel", "gpu", "a.pat" },
            "--kernel must be scalar or auto, not \"gpu\"" },
        UsageCase { "MissingValue", { "a.pat", "--threads" }, "--threads needs a value" },
        UsageCase { "UnknownLong", { "a.pat", "--fast" }, "unknown option --fast" },
        UsageCase { "UnknownShort", { "-x", "a.pat" }, "unknown option -x" },
        UsageCase { "UnknownBeforeEnd", { "--fast", "--", "a.pat" }, "unknown option --fast" },
        UsageCase { "OnlyOptions", { "--json", "--" }, "no pattern file given" }),
    [](const auto& test) { return test.param.name; });

} // namespace
