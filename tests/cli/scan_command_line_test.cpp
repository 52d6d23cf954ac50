// The words a program hands quorvane-calc for a scan read back, through the
// command line's own parser, to the scan it asked for: every setting to the
// bit, so that the rows are those of the request.

#include "cli/scan_options.h"
#include "study/scan_command_line.h"

#include <gtest/gtest.h>
#include <limits>
#include <variant>

namespace {

// Round-trip test of the scan command line. A table pairs scan requests with the file names and
// resume flag that go with them. Each pair is turned into words by ScanCommandLine, the leading
// "scan" is taken off, and ParseScanCommand reads the rest. The resulting command is then compared
// with the request part by part using exact equality, so a number rounded on its way through text
// fails.
struct RequestCase {
    const char* name;
    ScanRequest request;
    ScanCommandWords where;
};

FieldScanSettings Awkward()
{
    FieldScanSettings field;
    StackUp& s = field.setting.stackUp;
    // Values whose shortest text has every digit a double can hold.
    s.pitchMm = 0.1 + 0.2;
    s.substrate = { 1.0 / 3.0, 4.4000000000000004 };
    // 3.0 + 1e-15 is two doubles above 3 and prints as 3.000000000000001; text cut to 15 digits
    // would read back as plain 3.
    s.cover = { 2.0 / 7.0, 3.0 + 1e-15 };
    s.marginMm = 2.5e-1;
    s.refinement = 3;
    field.setting.fingerModel = { FingerModel::Kind::Body, 123.45678901234567 };
    field.setting.fingerDisc = FingerDisc { .diameterMm = 9.000000000000002, .centreMm = {} };
    field.self = true;
    return field;
}

TEST(ScanCommandLineTest, ReadsBackThroughTheCommandLinesParserToTheRequest)
{
    FieldScanSettings floating;
    floating.setting.fingerModel = { FingerModel::Kind::Floating, 0.0 };
    const RequestCase cases[] = {
        { "point charges, the default area", { "", {}, 4, {}, std::nullopt },
            { "layout.pat", "rows.jsonl", false } },
        { "a field line study resumed",
            { "", { ScanShape::Line, { 3, 60, 77, 2 }, 5 }, 1, {}, FieldScanSettings {} },
            { "untitled", "r.jsonl", true } },
        { "every stack-up value awkward, a shard",
            { "", { ScanShape::Rectangle, { 10, 11, 12, 13 }, 1 }, 13, { 2, 3 }, Awkward() },
            { "two words.pat", "/tmp/a b/rows.jsonl", true } },
        { "a floating finger, a name like an option",
            { "", { ScanShape::Rectangle, { 0, 0, 79, 63 }, 2 }, 2, {}, floating },
            { "-x.pat", "rows.jsonl", false } },
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> words = ScanCommandLine(c.request, c.where);
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words.front(), "scan");
        // The parser is given only the words after the subcommand's name.
        words.erase(words.begin());
        const auto parsed = ParseScanCommand(words);
        // FAIL returns from the test, so the std::get below runs only when the variant holds a
        // ScanCommand.
        if (const auto* exit = std::get_if<CommandLineExit>(&parsed))
            FAIL() << exit->text;
        const ScanCommand& command = std::get<ScanCommand>(parsed);
        // The pattern's name is compared with c.where, which supplies it, not with c.request.file.
        EXPECT_EQ(command.request.file, c.where.patternFile);
        EXPECT_EQ(command.request.area, c.request.area);
        EXPECT_EQ(command.request.fingerSize, c.request.fingerSize);
        EXPECT_EQ(command.request.shard, c.request.shard);
        EXPECT_EQ(command.request.field, c.request.field);
        EXPECT_EQ(command.out, c.where.rowsFile);
        EXPECT_EQ(command.resume, c.where.resume);
        // No case asks for a picture or requirements, so neither may appear in the parsed command.
        EXPECT_FALSE(command.png);
        EXPECT_TRUE(command.decision.requirements.empty());
    }
}

} // namespace
