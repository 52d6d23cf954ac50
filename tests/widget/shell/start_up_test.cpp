// Start-up: the window's command line and the pattern file named on it,
// loaded through the load step of "Load Pat".
#include "app/shell/command_line.h"
#include "form_fixture.h"
#include "pattern/pattern_file.h"

#include <QFile>
#include <QTemporaryDir>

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
    [](const auto& info) { return info.param.name; });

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
    [](const auto& info) { return info.param.name; });

} // namespace
