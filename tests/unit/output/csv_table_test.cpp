// Rows of named cells as one CSV table: every column once, in the order the
// rows first name them, an empty cell where a row has none.

#include "output/csv_table.h"

#include <gtest/gtest.h>

namespace {

struct TableCase {
    const char* name;
    std::vector<CsvCells> rows;
    const char* table;
};

class CsvTableTest : public testing::TestWithParam<TableCase> { };

TEST_P(CsvTableTest, ColumnsInTheOrderFirstNamed)
{
    EXPECT_EQ(CsvTable(GetParam().rows), GetParam().table);
}

INSTANTIATE_TEST_SUITE_P(Tables, CsvTableTest,
    testing::Values(TableCase { "NoRows", {}, "\n" },
        TableCase { "SameColumns",
            { { { "file", "a.pat" }, { "cm0_ff", "412.5" } },
                { { "file", "b.pat" }, { "cm0_ff", "-0.25" } } },
            "file,cm0_ff\na.pat,412.5\nb.pat,-0.25\n" },
        // A later row's own columns come after; each row's cells under
        // their names whatever its order.
        TableCase { "RowsOfDifferentKinds",
            { { { "file", "a.pat" }, { "rate_of_change_pct", "56.08" } },
                { { "file", "b.pat" }, { "cm0_ff", "412.5" } },
                { { "cm0_ff", "1e-07" }, { "file", "c,d.pat" }, { "rate_of_change_pct", "0" } } },
            "file,rate_of_change_pct,cm0_ff\na.pat,56.08,\nb.pat,,412.5\n\"c,d.pat\",0,1e-07\n" }),
    [](const testing::TestParamInfo<TableCase>& test) { return std::string(test.param.name); });

} // namespace
