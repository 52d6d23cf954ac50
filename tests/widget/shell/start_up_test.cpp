// Start-up: the window's command line and the pattern file named on it,
// loaded through the load step of "Load Pat".
#include "app/shell/command_line.h"
#include "form_fixture.h"
#include "pattern/pattern_file.h"
#include "quorvane_version.h"
#include "shell_run.h"

#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

class StartUpTest : public FormTest { };

TEST_F(StartUpTest, NamedExampleIsLoadedAndDrawn)
{
    const QString path = QStringLiteral(QUORVANE_EXAMPLES_DIR "/button_ring.pat");
    PatternGridData expected;
    ASSERT_TRUE(LoadPatternFile(QFile::encodeName(path).toStdString(), expected));

    form->LoadPatternFrom(path);

    EXPECT_EQ(messages, QStringList {});
    EXPECT_EQ(PatternGrid, expected);
    // Every Cin cell on the drawing surface is drawn in its colour.
    int drawnCells = 0;
    for (int column = 0; column < 80; ++column)
        for (int row = 0; row < 64; ++row)
            if (expected.At(column, row) == Cin) {
                EXPECT_NE(CellColour(column, row), clWhite) << column << "," << row;
                ++drawnCells;
            }
    EXPECT_GT(drawnCells, 0);
}

TEST_F(StartUpTest, MissingFileOrFolderShowsFileNotFoundAndLeavesTheGridEmpty)
{
    QTemporaryDir dir;
    for (const QString& path : { dir.filePath("missing.pat"), dir.path() }) {
        messages.clear();
        form->LoadPatternFrom(path);
        EXPECT_EQ(messages, QStringList { "File Not Found." }) << qPrintable(path);
        EXPECT_EQ(PatternGrid, PatternGridData {}) << qPrintable(path);
    }
}

struct ArgumentsCase {
    const char* name;
    QStringList arguments;
    QString patternFile;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ArgumentsCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> { };

TEST_P(WindowArgumentsTest, NamesThePatternFile)
{
    EXPECT_EQ(ParseWindowArguments(GetParam().arguments).patternFile, GetParam().patternFile);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, WindowArgumentsTest,
    ::testing::Values(ArgumentsCase { "None", { "quorvane" }, "" },
        ArgumentsCase { "OneFile", { "quorvane", "a b.pat" }, "a b.pat" },
        ArgumentsCase { "DashedAfterEnd", { "quorvane", "--", "-x.pat" }, "-x.pat" }),
    [](const auto& test) { return test.param.name; });

struct EndingCase {
    const char* name;
    QStringList arguments;
    int status;
    const char* stderrPattern;
};

void PrintTo(const EndingCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowArgumentsEndingTest : public ::testing::TestWithParam<EndingCase> { };

// Help and version end the process at once; so does a wrong command line,
// with its reason on stderr and no window shown.
TEST_P(WindowArgumentsEndingTest, EndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ParseWindowArguments(GetParam().arguments),
        testing::ExitedWithCode(GetParam().status), GetParam().stderrPattern);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, WindowArgumentsEndingTest,
    ::testing::Values(EndingCase { "Help", { "quorvane", "--help" }, 0, "" },
        EndingCase { "Version", { "quorvane", "--version" }, 0, "" },
        EndingCase { "UnknownOption", { "quorvane", "--fast" }, 1, "Unknown option 'fast'" },
        EndingCase { "TwoFiles", { "quorvane", "a.pat", "b.pat" }, 1, "at most one pattern file" }),
    [](const auto& test) { return test.param.name; });

struct NoDisplayCase {
    const char* name;
    const char* arguments;
    const char* answer; // a line the answer holds
};

class NoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> { };

// The program itself, from a terminal without a display: no platform
// asked for, no X or Wayland server. Help and version are answered, not
// refused for want of a display.
TEST_P(NoDisplayTest, AnswersWithoutADisplay)
{
    const std::filesystem::path capture = std::filesystem::path(testing::TempDir())
        / ("quorvane_no_display_" + std::to_string(getpid()) + GetParam().name);
    const ShellRun run
        = RunShell(std::string("env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY '")
                + QUORVANE_WINDOW_BINARY + "' " + GetParam().arguments,
            capture);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(GetParam().answer), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(CommandLines, NoDisplayTest,
    ::testing::Values(NoDisplayCase { "Help", "--help", "[FILE.pat]" },
        NoDisplayCase { "ShortHelp", "-h", "--version" },
        NoDisplayCase { "Version", "--version", QUORVANE_VERSION },
        NoDisplayCase { "VersionAfterAFile", "some.pat -v", QUORVANE_VERSION }),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
