#include "cli/cli_options.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_GE(o.threads, 1);
    EXPECT_EQ(o.files, std::vector<std::string>({ "a.pat" }));
}

TEST(CliOptions, ValuesInBothSpellings)
{
    const CliOptions o = Parsed({ "--density=0", "--png", "out.png", "--kernel", "auto",
        "--threads=4", "--json", "--", "-odd.pat" });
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
    EXPECT_NE(std::get<UsageError>(parsed).message.find("--png"), std::string::npos);
}

TEST(CliOptions, HelpWins)
{
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(ParseCommandLine({ "a.pat", "--help" })));
}

} // namespace
