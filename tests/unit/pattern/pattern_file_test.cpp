/*
 * Checks the text form of a pattern in both directions: reading numbers into a grid, and
 * formatting a grid as 80 lines of 80 comma-ended numbers. Reading cases start from a grid filled
 * with a marker value, so a cell that no number reached still shows it and the point where reading
 * stopped can be told. The first tests work on strings in memory; the fixture at the end goes
 * through real files, devices and a pipe to check what may be opened and how large inputs are
 * read.
 */
#include "pattern/pattern_file.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr CellKind Before = 7; // what every cell holds before a load

PatternGridData Filled(CellKind value)
{
    PatternGridData grid;
    grid.cells.fill(value);
    return grid;
}

// The cell that the n-th number of a file goes to.
std::pair<int, int> FileOrderCell(int n)
{
    return { n % GridColumns, n / GridColumns };
}

// Takes the grid by value, so the caller's stays as it was; cells past the first failed read come
// back with the values passed in.
PatternGridData ReadInto(const std::string& bytes, PatternGridData grid)
{
    PatternReader reader(bytes);
    ReadPattern(reader, grid);
    return grid;
}

std::string Repeat(const std::string& s, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

struct ReadCase {
    const char* name;
    std::string bytes;
    // May be shorter than numbersRead: the numbers after the prefix are then expected to be 1,
    // which lets files of all ones leave it empty.
    std::vector<CellKind> expectedPrefix; // values of the first numbers in file order
    int numbersRead; // cells after this many keep their previous value
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class PatternReadingRules : public testing::TestWithParam<ReadCase> { };

TEST_P(PatternReadingRules, StoresNumbersInFileOrderAndStopsAtTheFirstFailedRead)
{
    const ReadCase& c = GetParam();
    const PatternGridData grid = ReadInto(c.bytes, Filled(Before));
    for (int n = 0; n < GridCells; ++n) {
        const auto [column, row] = FileOrderCell(n);
        CellKind expected = Before;
        // For OnlyHundredNumbers, numbers 0 to 99 must be 1, while number 100, at column 20 of row
        // 1, must still be 7.
        if (n < c.numbersRead)
            expected = n < static_cast<int>(c.expectedPrefix.size()) ? c.expectedPrefix[n] : 1;
        ASSERT_EQ(grid.At(column, row), expected) << "number " << n;
    }
}

// A comma is passed over only directly after a number, so "3 ,4,5," gives just the 3. A failed
// read is final: in "2,- 5,6," the 5 after the lone sign is not picked up. BinaryJunk gives its
// length because its bytes start with a NUL, and splits the literal so that the 1 does not join
// the hex escape.
INSTANTIATE_TEST_SUITE_P(Cases, PatternReadingRules,
    testing::Values(
        // Files of all ones: the prefix is empty, every read number is 1.
        ReadCase { "SavedFormCrLf", Repeat(Repeat("1,", 80) + "\r\n", 80), {}, GridCells },
        ReadCase { "LfLineEnds", Repeat(Repeat("1,", 80) + "\n", 80), {}, GridCells },
        ReadCase { "BlankAfterEachComma", Repeat(Repeat("1, ", 80) + "\n", 80), {}, GridCells },
        ReadCase { "NoCommasOnlyWhiteSpace", Repeat("1\t\n ", GridCells), {}, GridCells },
        ReadCase { "ExtraNumbersIgnored", Repeat("1,", GridCells + 50) + "junk", {}, GridCells },
        ReadCase { "OnlyHundredNumbers", Repeat("1,", 100), {}, 100 },
        ReadCase { "Semicolons", "1;2;3;", { 1 }, 1 },
        ReadCase { "BlankBeforeComma", "3 ,4,5,", { 3 }, 1 },
        ReadCase { "OddValuesKept", "9,-3,+4,0,", { 9, -3, 4, 0 }, 4 },
        ReadCase { "SignWithoutDigitFails", "2,-,5,", { 2 }, 1 },
        ReadCase { "SignThenBlankFailsForGood", "2,- 5,6,", { 2 }, 1 },
        ReadCase { "LeadingZeros", "007,-0,", { 7, 0 }, 2 }, ReadCase { "EmptyFile", "", {}, 0 },
        ReadCase { "OnlyWhiteSpace", " \r\n\t ", {}, 0 },
        ReadCase { "BinaryJunk",
            std::string("\0\x01\xff"
                        "1,",
                6),
            {}, 0 },
        ReadCase { "LetterStopsAtIt", "1,2,x3,4,", { 1, 2 }, 2 },
        ReadCase { "SaturatesAboveInt32", "2147483647,2147483648,99999999999999999999999,",
            { INT_MAX, INT_MAX, INT_MAX }, 3 },
        ReadCase { "SaturatesBelowInt32", "-2147483648,-2147483649,-99999999999999999999999,",
            { INT_MIN, INT_MIN, INT_MIN }, 3 }),
    [](const testing::TestParamInfo<ReadCase>& test) { return std::string(test.param.name); });

TEST(PatternReader, AMillionDigitNumberSaturatesAndReadingGoesOn)
{
    const std::string bytes = std::string(1'000'000, '9') + ",5,";
    const PatternGridData grid = ReadInto(bytes, Filled(Before));
    // The overlong number takes one cell and its comma is consumed as usual, so the 5 lands in the
    // next cell.
    EXPECT_EQ(grid.At(0, 0), INT_MAX);
    EXPECT_EQ(grid.At(1, 0), 5);
    EXPECT_EQ(grid.At(2, 0), Before);
}

TEST(PatternWriter, EmptyPatternIsEightyLinesOfEightyZeros)
{
    const std::string bytes = FormatPatternFile(PatternGridData {});
    // A line is 80 times "0," plus CR and LF, which makes 162 bytes.
    ASSERT_EQ(bytes.size(), 80u * 162u);
    EXPECT_EQ(bytes, Repeat(Repeat("0,", 80) + "\r\n", 80));
}

TEST(PatternWriter, OneCinCellAtColumnTwoOfRowZero)
{
    PatternGridData grid;
    // At takes the column first: the 1 is the third number of the first line, with 77 zeros after
    // it.
    grid.At(2, 0) = Cin;
    const std::string expected
        = "0,0,1," + Repeat("0,", 77) + "\r\n" + Repeat(Repeat("0,", 80) + "\r\n", 79);
    EXPECT_EQ(FormatPatternFile(grid), expected);
}

TEST(PatternWriter, ValuesAreWrittenAsHeld)
{
    PatternGridData grid;
    grid.At(0, 0) = 9;
    grid.At(1, 0) = -3;
    grid.At(2, 0) = INT_MIN;
    EXPECT_EQ(FormatPatternFile(grid).substr(0, 20), "9,-3,-2147483648,0,0");
}

TEST(PatternFile, SaveThenLoadRestoresEveryValue)
{
    PatternGridData original;
    for (int i = 0; i < GridCells; ++i)
        original.cells[i] = (i * 7919) % 11 - 3; // -3..7, all rows 64-79 included
    // The extremes go into both ends of the last row, where a lost sign or a row cut short would
    // show.
    original.At(79, 79) = INT_MAX;
    original.At(0, 79) = INT_MIN;

    const std::string bytes = FormatPatternFile(original);
    EXPECT_EQ(ReadInto(bytes, Filled(Before)), original);
    // Starting from zeros instead of the marker must give the same bytes, as a full file
    // overwrites all cells.
    EXPECT_EQ(FormatPatternFile(ReadInto(bytes, PatternGridData {})), bytes);
}

class PatternFileOnDisk : public testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the folder name, so tests of this fixture do not share files
        // within a run.
        dir_ = std::filesystem::temp_directory_path()
            / ("quorvane-pattern-"
                + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(PatternFileOnDisk, LoadsAWrittenFile)
{
    PatternGridData grid;
    grid.At(3, 70) = GND;
    const auto path = dir_ / "a.pat";
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before it is loaded.
    std::ofstream(path, std::ios::binary) << FormatPatternFile(grid);

    PatternGridData loaded = Filled(Before);
    ASSERT_TRUE(LoadPatternFile(path.string(), loaded));
    EXPECT_EQ(loaded, grid);
}

TEST_F(PatternFileOnDisk, FilesThatCannotBeOpenedLeaveTheGridAlone)
{
    PatternGridData grid = Filled(Before);
    EXPECT_FALSE(LoadPatternFile((dir_ / "missing.pat").string(), grid));
    EXPECT_FALSE(LoadPatternFile(dir_.string(), grid)); // a directory
    const auto fifo = dir_ / "pipe.pat";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(LoadPatternFile(fifo.string(), grid)); // must not wait for a writer
    EXPECT_FALSE(LoadPatternFile("/dev/zero", grid)); // endless, not a file
    // One comparison covers all the refusals above, since the same grid went through each.
    EXPECT_EQ(grid, Filled(Before));
}

// Large inputs are read in one pass through a fixed buffer: numbers that
// straddle a buffer boundary, a 100 MB number, 100 MB of numbers, junk.
TEST_F(PatternFileOnDisk, LargeInputsFollowTheReadingRules)
{
    // Here expectedPrefix must hold at least numbersRead values, as the check below indexes it
    // with no fallback to 1. The content is written by a function, so the large files need not be
    // held in memory whole.
    struct Case {
        const char* name;
        std::function<void(std::ofstream&)> write;
        std::vector<CellKind> expectedPrefix;
        int numbersRead;
    };
    // In the first case the digits of 12345 lie at offsets 65533 to 65537, on both sides of offset
    // 65536.
    const std::vector<Case> cases {
        { "NumberAcrossTheBufferBoundary",
            [](std::ofstream& out) { out << std::string(65533, ' ') << "12345,-678,"; },
            { 12345, -678 }, 2 },
        { "HundredMegabyteNumber",
            [](std::ofstream& out) {
                // A hundred blocks of 1,048,576 nines with nothing between them form a single
                // number, which must saturate and leave the 4 readable.
                const std::string block(1 << 20, '9');
                for (int i = 0; i < 100; ++i)
                    out << block;
                out << ",4,";
            },
            { INT_MAX, 4 }, 2 },
        { "HundredMegabytesOfNumbers",
            [](std::ofstream& out) {
                // Each block holds 524,288 numbers, so the first one alone far exceeds the 6400
                // cells; the rest must change nothing.
                const std::string block = Repeat("2,", 1 << 19);
                for (int i = 0; i < 100; ++i)
                    out << block;
            },
            std::vector<CellKind>(GridCells, 2), GridCells },
        { "BinaryJunk",
            [](std::ofstream& out) {
                // A fixed start value gives the same bytes on each run. They are all lowercase
                // letters, so the very first read fails.
                std::uint32_t x = 12345;
                for (int i = 0; i < (1 << 20); ++i) {
                    x = x * 1103515245u + 12345u;
                    out.put(static_cast<char>('a' + (x >> 16) % 26));
                }
            },
            {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir_ / "large.pat";
        {
            // The inner scope closes the stream before loading; otherwise its last buffered bytes
            // could be missing from the file. Opening it again for the next case empties the file.
            std::ofstream out(path, std::ios::binary);
            c.write(out);
        }
        PatternGridData grid = Filled(Before);
        ASSERT_TRUE(LoadPatternFile(path.string(), grid));
        for (int n = 0; n < GridCells; ++n) {
            const auto [column, row] = FileOrderCell(n);
            ASSERT_EQ(grid.At(column, row), n < c.numbersRead ? c.expectedPrefix[n] : Before) << n;
        }
    }
}

TEST_F(PatternFileOnDisk, TheCommandLineAlsoReadsStreams)
{
    PatternGridData grid = Filled(Before);
    // True tells that the source could be opened, not that it held a number.
    EXPECT_TRUE(LoadPatternFile("/dev/null", grid, PatternReader::Sources::StreamsToo));
    EXPECT_EQ(grid, Filled(Before)); // nothing read, nothing changed
    // A directory is refused even when streams are allowed.
    EXPECT_FALSE(LoadPatternFile(dir_.string(), grid, PatternReader::Sources::StreamsToo));
}

} // namespace
