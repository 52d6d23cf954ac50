// The texts that describe quorvane-calc's commands, held against the
// commands themselves: the whole --help of every command against its
// expected text under tests/cli/help/, and every option of every command's
// CLI11 definition named in its --help and in its part of the man page.

#include "cli/cli_options.h"
#include "cli/pcb_files_options.h"
#include "cli/scan_options.h"
#include "cli/sweep_options.h"
#include "scratch_dir.h"
#include "shell_run.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Command {
    const char* name;
    const char* arguments; // before --help
    const char* helpFile; // under tests/cli/help
    std::vector<std::string> (*optionNames)();
};

void PrintTo(const Command& c, std::ostream* out)
{
    *out << c.name;
}

const Command Commands[] = {
    { "Calculation", "", "quorvane-calc.txt", &CommandLineOptionNames },
    { "Scan", "scan", "quorvane-calc-scan.txt", &ScanOptionNames },
    { "Map", "map", "quorvane-calc-map.txt", &MapOptionNames },
    { "Sweep", "sweep", "quorvane-calc-sweep.txt", &SweepOptionNames },
    { "Import", "import", "quorvane-calc-import.txt", &ImportOptionNames },
    { "Export", "export", "quorvane-calc-export.txt", &ExportOptionNames },
};

ShellRun Help(const Command& c)
{
    return RunShell(std::string("'") + QUORVANE_CALC_BINARY + "' " + c.arguments + " --help",
        ScratchDir("texts") / c.name);
}

// Set to regenerate the expected texts from the program as built.
constexpr const char* UpdateVariable = "QUORVANE_UPDATE_HELP_TEXTS";

std::string UpdateLine()
{
    return std::string(UpdateVariable) + "=1 '" + fs::read_symlink("/proc/self/exe").string()
        + "' --gtest_filter='*HelpText*'";
}

// Writes the expected text beside the old one and renames it into place.
void WriteExpected(const fs::path& path, const std::string& text)
{
    const fs::path temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << text;
        out.close();
        ASSERT_TRUE(out) << "cannot write " << temporary;
    }
    fs::rename(temporary, path);
}

class HelpTextOf : public testing::TestWithParam<Command> { };

TEST_P(HelpTextOf, IsTheExpectedText)
{
    const Command& c = GetParam();
    const ShellRun run = Help(c);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const fs::path expected = fs::path(QUORVANE_HELP_TEXTS_DIR) / c.helpFile;
    if (std::getenv(UpdateVariable)) {
        WriteExpected(expected, run.out);
        return;
    }
    ASSERT_TRUE(fs::exists(expected)) << expected << " is missing; write it with\n" << UpdateLine();
    EXPECT_EQ(run.out, ReadAll(expected))
        << "The help differs from " << expected
        << ". Where the change is meant, write the expected texts anew and commit them:\n"
        << UpdateLine();
}

INSTANTIATE_TEST_SUITE_P(Commands, HelpTextOf, testing::ValuesIn(Commands),
    [](const auto& test) { return std::string(test.param.name); });

// The man page as plain text: "\-" is a hyphen, and font changes ("\fB")
// go.
std::string PlainMan(const std::string& page)
{
    std::string plain;
    for (std::size_t k = 0; k < page.size(); ++k) {
        if (page[k] == '\\' && k + 1 < page.size() && page[k + 1] == '-') {
            plain += '-';
            ++k;
        } else if (page[k] == '\\' && k + 2 < page.size() && page[k + 1] == 'f') {
            k += 2;
        } else {
            plain += page[k];
        }
    }
    return plain;
}

// The lines from the first line `from` on (searched after `after`) to the
// line before the next one that starts with `to` or ".SH".
std::string Part(const std::string& page, const std::string& after, const std::string& from,
    const std::string& to)
{
    std::istringstream lines(page);
    std::string line, part;
    bool afterSeen = after.empty(), in = false;
    while (std::getline(lines, line)) {
        if (in && (line.starts_with(".SH") || (!to.empty() && line.starts_with(to))))
            break;
        afterSeen = afterSeen || line == after;
        in = in || (afterSeen && line == from);
        if (in)
            part += line + "\n";
    }
    return part;
}

// Where the man page speaks of each command's options.
std::string ManPartOf(const Command& c, const std::string& page)
{
    const std::string map = ".B quorvane-calc map";
    if (c.arguments == std::string("scan"))
        return Part(page, "", ".SH STUDIES", map);
    const std::string sweep = ".B quorvane-calc sweep";
    if (c.arguments == std::string("map"))
        return Part(page, ".SH STUDIES", map, sweep);
    if (c.arguments == std::string("sweep"))
        return Part(page, ".SH STUDIES", sweep, "");
    const std::string exportCommand = ".B quorvane-calc export";
    if (c.arguments == std::string("import"))
        return Part(page, "", ".SH PCB FILES", exportCommand);
    if (c.arguments == std::string("export"))
        return Part(page, ".SH PCB FILES", exportCommand, "");
    return Part(page, "", ".SH OPTIONS", "");
}

// Whether `name` stands in `text` as a word of its own ("--mesh", not the
// start of "--meshes").
bool Names(const std::string& text, const std::string& name)
{
    const auto partOfName
        = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
    for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || !partOfName(text[at - 1]))
            && (end == text.size() || !partOfName(text[end])))
            return true;
    }
    return false;
}

class OptionsOf : public testing::TestWithParam<Command> { };

TEST_P(OptionsOf, AreEachNamedInTheHelpAndTheManPage)
{
    const Command& c = GetParam();
    const std::vector<std::string> names = c.optionNames();
    ASSERT_GT(names.size(), 1u);
    const std::string help = Help(c).out;
    const std::string man
        = ManPartOf(c, PlainMan(ReadAll(fs::path(QUORVANE_MAN_DIR) / "quorvane-calc.1")));
    ASSERT_FALSE(man.empty()) << "the man page has no part for " << c.name;
    for (const std::string& name : names) {
        EXPECT_TRUE(Names(help, name)) << name << " is missing from the help";
        EXPECT_TRUE(Names(man, name)) << name << " is missing from the man page's part:\n" << man;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, OptionsOf, testing::ValuesIn(Commands),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
