// A rows file read while it is written: whatever the pieces its bytes come
// in, the header and rows are those a reading of the whole file gives, a
// line still being written waits, and a line that is not the scan's stops
// the reading with its number.

#include "pattern/pattern_file.h"
#include "scan_test_run.h"
#include "study/scan_rows_file.h"
#include "study/scan_rows_tail.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

// A line study of the slider's rows as quorvane-calc writes them, the
// linearity at the end.
std::string SliderRowsText()
{
    PatternGridData grid;
    EXPECT_TRUE(LoadPatternFile(std::string(QUORVANE_EXAMPLES_DIR) + "/slider.pat", grid));
    const ScanPlan plan
        = Plan(grid, { "slider.pat", { ScanShape::Line, { 20, 32, 60, 32 }, 8 }, 4, {} });
    std::vector<ScanRow> rows = RunAll(plan, 1);
    std::sort(rows.begin(), rows.end(),
        [](const ScanRow& a, const ScanRow& b) { return a.index < b.index; });
    std::string text = HeaderLine(plan.header);
    for (const ScanRow& row : rows)
        text += RowLine(row);
    const auto summary = LinearityOfRows(rows);
    EXPECT_TRUE(summary);
    return text + LinearityLine(*summary);
}

TEST(ScanRowsTailTest, ReadsWhatTheWholeFileHoldsWhateverThePiecesItComesIn)
{
    const std::string text = SliderRowsText();
    const auto whole = ReadScanRows(std::string_view(text));
    ASSERT_TRUE(std::holds_alternative<ScanRowsText>(whole));
    const ScanRowsText& expected = std::get<ScanRowsText>(whole);
    ASSERT_GE(expected.rows.size(), 4u);

    for (const std::size_t piece :
        { std::size_t { 1 }, std::size_t { 7 }, std::size_t { 4096 }, text.size() }) {
        SCOPED_TRACE(testing::Message() << "pieces of " << piece << " bytes");
        ScanRowsTail tail;
        std::vector<ScanRow> rows;
        std::size_t fed = 0;
        while (fed < text.size()) {
            const std::size_t size = std::min(piece, text.size() - fed);
            ASSERT_TRUE(tail.Feed(std::string_view(text).substr(fed, size))) << tail.Error();
            fed += size;
            for (ScanRow& row : tail.TakeRows())
                rows.push_back(std::move(row));
            // Only the lines complete so far: the header and as many rows as
            // newlines after it.
            const std::size_t lines = static_cast<std::size_t>(
                std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(fed), '\n'));
            EXPECT_EQ(tail.Header().has_value(), lines >= 1);
            EXPECT_EQ(rows.size(), std::min(lines == 0 ? 0 : lines - 1, expected.rows.size()));
        }
        ASSERT_TRUE(tail.Header());
        EXPECT_EQ(*tail.Header(), expected.header);
        EXPECT_EQ(rows, expected.rows);
        EXPECT_TRUE(tail.Error().empty());
    }
}

struct WrongLine {
    const char* name;
    std::string line; // after the header and the first row
    const char* said; // in the error, after "line 3: "
};

TEST(ScanRowsTailTest, ALineThatIsNotTheScansStopsTheReadingWithItsNumber)
{
    const std::string text = SliderRowsText();
    const std::size_t headerEnd = text.find('\n') + 1;
    const std::size_t firstRowEnd = text.find('\n', headerEnd) + 1;
    const std::string secondRow
        = text.substr(firstRowEnd, text.find('\n', firstRowEnd) + 1 - firstRowEnd);
    for (const WrongLine& c :
        { WrongLine { "not JSON", "{\"index\": 1,\n", "a row is not a JSON object" },
            WrongLine { "an array", "[1, 2]\n", "a row is not a JSON object" },
            WrongLine { "another header", text.substr(0, headerEnd), "a row:" },
            WrongLine { "a row beyond the positions", "{\"index\": 9999}\n", "a row:" } }) {
        SCOPED_TRACE(c.name);
        ScanRowsTail tail;
        ASSERT_TRUE(tail.Feed(text.substr(0, firstRowEnd)));
        EXPECT_EQ(tail.TakeRows().size(), 1u);
        EXPECT_FALSE(tail.Feed(c.line + secondRow));
        EXPECT_TRUE(tail.Error().starts_with(std::string("line 3: ") + c.said)) << tail.Error();
        EXPECT_TRUE(tail.TakeRows().empty()) << "nothing after the wrong line";
        EXPECT_FALSE(tail.Feed(secondRow)) << "nor later";
    }
    ScanRowsTail noHeader;
    EXPECT_FALSE(noHeader.Feed("{\"index\": 0}\n"));
    EXPECT_TRUE(noHeader.Error().starts_with("line 1: ")) << noHeader.Error();
}

} // namespace
