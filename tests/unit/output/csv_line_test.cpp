/*
 * Checks how a list of cells becomes one CSV line: a comma, quote, line feed or carriage return
 * puts its cell in quotes, with inner quotes doubled.
 */
#include "output/csv_line.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct CsvCase {
    std::vector<std::string> cells;
    const char* line;
};

class CsvLineTest : public testing::TestWithParam<CsvCase> { };

TEST_P(CsvLineTest, QuotesOnlyTheCellsThatNeedIt)
{
    EXPECT_EQ(CsvLine(GetParam().cells), GetParam().line);
}

// An empty cell stays unquoted, and no cells at all still give the line end.
INSTANTIATE_TEST_SUITE_P(Cells, CsvLineTest,
    testing::Values(CsvCase { { "a", "-1.5", "" }, "a,-1.5,\n" },
        CsvCase { { "dir,1/b.pat", "x" }, "\"dir,1/b.pat\",x\n" },
        CsvCase { { "say \"hi\"" }, "\"say \"\"hi\"\"\"\n" },
        CsvCase { { "two\nlines", "cr\r" }, "\"two\nlines\",\"cr\r\"\n" }, CsvCase { {}, "\n" }));

} // namespace
