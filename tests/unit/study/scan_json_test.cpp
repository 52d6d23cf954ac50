// A scan's rows written as JSON Lines read back to the same values, and a
// damaged or foreign file is refused with the line at fault.

#include "study/scan_json.h"

#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>

namespace {

// Builds the header that the tests below start from, with values that are hard to carry through
// text. The quotes in the file name need escaping, and the sum of 0.1 and 0.2 is not the double
// nearest to 0.3, so a shortened decimal would read back as another number. The area works for
// either shape: as a rectangle and as a line it covers the same cells of row 3.
ScanHeader SmallHeader(ScanShape shape)
{
    ScanHeader header;
    header.file = "examples/slider \"one\".pat";
    header.passResult = 10445.371620945138;
    header.driveCoupling = 0.1 + 0.2;
    header.stamp = { { -1, 0 }, { 0, 0 }, { 1, 2 } };
    header.channels = { { 6, 25.0, 30.5 }, { 6, 1.0 / 3.0, 30.5 } };
    header.channelPassResults = { 5000.25, 5445.121 };
    header.positions = 7; // columns 2, 4 ... 14 of row 3
    // Of the seven positions 0 to 6 this shard holds the odd ones, so rows 1 and 3 are accepted
    // below and row 2 is refused.
    header.shard = { 1, 2 };
    header.area = { shape, { 2, 3, 14, 3 }, 2 };
    // The first and the last cell of the visible grid are set, so a layout written with a row or
    // column too few would not compare equal. The second value is a plain negative number, not one
    // of the named kinds.
    header.layout.At(0, 0) = Cin;
    header.layout.At(79, 63) = -12345;
    return header;
}

// Makes a row that fits SmallHeader. The column follows from the index as the area's step demands:
// index 1 gives column 4 and index 3 gives column 8. The reader checks this, so a test that
// changes one must change the other or expect an error.
ScanRow SmallRow(int index, bool line)
{
    // A format with a fixed number of decimals would turn 1e-300 into 0. The channel list has two
    // entries because the header has two channels.
    ScanRow row { index, 2 + 2 * index, 3, 3, 8733.641289034895, -0.0, 1e-300,
        { { 1.0, 2.0, -50.0 }, { 0.0, 0.0, 0.0 } }, std::nullopt, std::nullopt };
    // A place along the line without a reported position or an error, as for a finger that no
    // channel responds to. The 4.5 is not worked out from the cell (index 1 lies 2 cells along),
    // and the reader takes it as written.
    if (line)
        row.line = LinePlacement { 4.5, std::nullopt, std::nullopt };
    return row;
}

// Writes one JSON value per line and ends the last line too. That final newline matters: text
// after the last newline is treated as a line cut off in writing, not as a complete row.
std::string Lines(const std::vector<nlohmann::ordered_json>& values)
{
    std::string text;
    for (const auto& value : values)
        text += value.dump() + "\n";
    return text;
}

TEST(ScanJsonTest, RowsReadBackToTheSameValues)
{
    // Both shapes are run because rows of a line scan carry a placement and rows of a rectangle
    // scan do not.
    for (const ScanShape shape : { ScanShape::Rectangle, ScanShape::Line }) {
        const bool line = shape == ScanShape::Line;
        const ScanHeader header = SmallHeader(shape);
        // Index 3 follows index 1 because index 2 belongs to the other shard.
        ScanRow withReport = SmallRow(3, line);
        if (line)
            withReport.line = LinePlacement { 4.5, 4.25, -0.25 };
        const std::string text = Lines({ HeaderJson(header), RowJson(SmallRow(1, line)),
            RowJson(withReport), LinearityJson({ 0.25, 0.125 }) });
        const auto read = ReadScanRows(text);
        // The message is evaluated only when the assertion fails, that is, when the variant does
        // hold the error. On success std::get for the error type would throw.
        ASSERT_TRUE(std::holds_alternative<ScanRowsText>(read))
            << std::get<ScanRowsError>(read).message;
        const ScanRowsText& rows = std::get<ScanRowsText>(read);
        EXPECT_EQ(rows.header, header);
        EXPECT_EQ(rows.rows, (std::vector<ScanRow> { SmallRow(1, line), withReport }));
        EXPECT_EQ(rows.linearity, (LinearitySummary { 0.25, 0.125 }));
        // The rows end where the summary line starts, not at the end of the text, so the offset
        // separates the rows from what was worked out from them.
        EXPECT_EQ(rows.rowsEnd, text.rfind("{\"linearity"));
        EXPECT_FALSE(rows.cutOffLine);
        EXPECT_TRUE(rows.header.SameScan(SmallHeader(shape)));
    }
}

// A scan with field solves: the stack-up, finger model and mesh in the
// header, each row's figures in fF, with and without self-capacitance; a
// row without them in such a scan (or with them in another) is refused.
TEST(ScanJsonTest, FieldSolvesReadBackToTheSameValues)
{
    // The two passes cover the optional figures both present and absent.
    for (const bool self : { false, true }) {
        SCOPED_TRACE(self);
        ScanHeader header = SmallHeader(ScanShape::Line);
        ScanFieldHeader field;
        field.settings.setting.stackUp = { 0.3, { 1.2, 4.1 }, { 0.7, 3.3 }, 12.5, 2 };
        field.settings.self = self;
        field.settings.setting.fingerModel = { FingerModel::Kind::Body, 100.0 };
        // Set in one pass only, so that a header with a finger disc and one without it both have
        // to compare equal after reading.
        if (self)
            field.settings.setting.fingerDisc = FingerDisc { .diameterMm = 8.5, .centreMm = {} };
        field.cm0 = 234.02019547363628;
        field.cm0Error = 0.1 + 0.2;
        field.cp = 316.8;
        field.cpError = 1e-300;
        field.mesh = { { 78, 79, 32 }, 0.11522924699915205, 10.0 };
        header.capacitance = field;
        ScanRow row = SmallRow(1, true);
        // The difference is computed rather than written as -8.1, since the subtraction need not
        // give the double nearest to that decimal.
        PositionCapacitance c { 234.2, 226.1, 226.1 - 234.2, 0.11, 0.12, 0.15, {}, 197184 };
        // One entry for each of the header's two channels. The shares add up to 1, so the
        // channels' figures sum to the position's: 0.25 and 0.75 of 234.2 are 58.55 and 175.65.
        for (const double share : { 0.25, 0.75 }) {
            ChannelCapacitance channel { share * c.cm0, share * c.cm1, share * c.delta, 0.2, {}, {},
                {}, {} };
            // Without self-capacitance these four stay empty, which must read back as empty and
            // not as zero.
            if (self) {
                channel.cp0 = 100.0 * share;
                channel.cp1 = 101.5 * share;
                channel.deltaCp = 1.5 * share;
                channel.deltaCpError = 1.0 / 3.0;
            }
            c.channels.push_back(channel);
        }
        row.capacitance = c;
        // Given the pitch as a second argument, the summary also states its errors in mm, which
        // the check on the text below relies on.
        const std::string text = Lines({ HeaderJson(header), RowJson(row),
            LinearityJson({ 0.25, 0.125 }, field.settings.setting.stackUp.pitchMm) });
        const auto read = ReadScanRows(text);
        ASSERT_TRUE(std::holds_alternative<ScanRowsText>(read))
            << std::get<ScanRowsError>(read).message;
        const ScanRowsText& rows = std::get<ScanRowsText>(read);
        EXPECT_EQ(rows.header, header);
        EXPECT_EQ(rows.rows, std::vector<ScanRow> { row });
        // The largest error of 0.25 cells at a pitch of 0.3 mm is 0.075 mm. The parsed summary
        // holds the errors in cells, so the mm figure is looked for in the text itself.
        EXPECT_NE(text.find("\"max_error_mm\":0.075"), std::string::npos) << text;

        // The finger-free figures are worked out again on a resume: they do
        // not tell scans apart, the stack-up does.
        ScanHeader resumed = header;
        // A change this small still gives a different double, so the headers are no longer equal,
        // yet they must count as the same scan.
        resumed.capacitance->cm0 += 1e-9;
        EXPECT_TRUE(header.SameScan(resumed));
        resumed.capacitance->settings.setting.stackUp.cover.thicknessMm = 0.8;
        EXPECT_FALSE(header.SameScan(resumed));
        // The same layout and area with and without field solves are two different scans.
        EXPECT_FALSE(header.SameScan(SmallHeader(ScanShape::Line)));

        // The row is otherwise valid for this header, so the missing figures are the reason it is
        // refused.
        const auto without
            = ReadScanRows(Lines({ HeaderJson(header), RowJson(SmallRow(1, true)) }));
        ASSERT_TRUE(std::holds_alternative<ScanRowsError>(without));
        EXPECT_NE(std::get<ScanRowsError>(without).message.find("\"capacitance\" is missing"),
            std::string::npos);
        const auto foreign
            = ReadScanRows(Lines({ HeaderJson(SmallHeader(ScanShape::Line)), RowJson(row) }));
        ASSERT_TRUE(std::holds_alternative<ScanRowsError>(foreign));
    }
}

// A field scan of a layout beyond the point-charge model's limit: the
// header says why its point-charge figures were not computed, and neither
// it nor a row carries a pass result, rate or sensitivity that would read
// as one.
ScanHeader HeaderWithoutPointCharges()
{
    ScanHeader header = SmallHeader(ScanShape::Rectangle);
    header.capacitance = ScanFieldHeader {};
    // These figures have no keys in the JSON, so they must be zero here for the header read back
    // to compare equal. The channel list still needs its two entries.
    header.passResult = header.driveCoupling = 0.0;
    header.channelPassResults = { 0.0, 0.0 };
    header.pointChargesNotComputed = "Too Much Points: 767720 points without the finger, 100000 "
                                     "at most; the point-charge figures were not computed";
    return header;
}

ScanRow RowWithoutPointCharges()
{
    // The two empty channel entries are expected back although the row's JSON has no "channels"
    // key: their number comes from the header's channels.
    ScanRow row { 1, 4, 3, 0, 0.0, 0.0, 0.0, { {}, {} }, std::nullopt, std::nullopt };
    // Two equal channels share the position's figures: twice 117.1 is 234.2 and twice 113.05 is
    // 226.1.
    row.capacitance = PositionCapacitance { 234.2, 226.1, 226.1 - 234.2, 0.11, 0.12, 0.15,
        { { 117.1, 113.05, -4.05, 0.2, {}, {}, {}, {} },
            { 117.1, 113.05, -4.05, 0.2, {}, {}, {}, {} } },
        197184 };
    // This flag tells zeros that stand for nothing computed from zeros that were results. Without
    // it the row would not match the one read back.
    row.pointCharges = false;
    return row;
}

TEST(ScanJsonTest, PointChargesNotComputedReadBackWithoutTheirKeys)
{
    const ScanHeader header = HeaderWithoutPointCharges();
    const ScanRow row = RowWithoutPointCharges();
    const std::string text = Lines({ HeaderJson(header), RowJson(row) });
    const auto read = ReadScanRows(text);
    ASSERT_TRUE(std::holds_alternative<ScanRowsText>(read))
        << std::get<ScanRowsError>(read).message;
    const ScanRowsText& rows = std::get<ScanRowsText>(read);
    EXPECT_EQ(rows.header, header);
    EXPECT_EQ(rows.rows, std::vector<ScanRow> { row });
    // Reads a single row without its newline and without the header's text, so the header must be
    // passed in to say which keys the row may have.
    EXPECT_EQ(ReadRowLine(header, RowJson(row).dump()), row) << "as the workers hand rows over";

    // The keys are checked in the JSON as well, because equality after reading cannot tell a
    // figure left out from a zero that was written.
    const auto headerText = HeaderJson(header);
    EXPECT_EQ(headerText["point_charges_not_computed"], *header.pointChargesNotComputed);
    EXPECT_FALSE(headerText.contains("pass_result"));
    EXPECT_FALSE(headerText.contains("drive_coupling"));
    EXPECT_FALSE(headerText["channels"][0].contains("pass_result"));
    const auto rowText = RowJson(row);
    for (const char* key : { "pass_result", "rate_of_change", "sensitivity", "channels" })
        EXPECT_FALSE(rowText.contains(key)) << key;
    EXPECT_TRUE(rowText.contains("capacitance"));
    // An ordinary header does not mention the matter at all, so the presence of the key is what
    // marks such a scan.
    EXPECT_FALSE(
        HeaderJson(SmallHeader(ScanShape::Rectangle)).contains("point_charges_not_computed"));
}

// A line that ends without a newline is reported beside the rows instead of as an error, so the
// complete rows stay usable. The same kind of fragment followed by a newline is an error, as the
// NotJson case below shows.
TEST(ScanJsonTest, LastLineCutOffIsLeftOutForAResume)
{
    const std::string complete
        = Lines({ HeaderJson(SmallHeader(ScanShape::Rectangle)), RowJson(SmallRow(1, false)) });
    // Forty characters stop inside the object, and no newline follows.
    const std::string cut = RowJson(SmallRow(3, false)).dump().substr(0, 40);
    // With a blank line between, the cut line starts after it.
    for (const std::string blank : { "", "\n" }) {
        const auto read = ReadScanRows(complete + blank + cut);
        ASSERT_TRUE(std::holds_alternative<ScanRowsText>(read));
        const ScanRowsText& rows = std::get<ScanRowsText>(read);
        EXPECT_EQ(rows.rows.size(), 1u);
        // The rows end after the last complete row's newline, before any blank line, while the
        // cut-off line starts after the blank one. The two offsets therefore differ by one in the
        // second pass.
        EXPECT_EQ(rows.rowsEnd, complete.size());
        EXPECT_EQ(rows.cutOffLine, 3 + static_cast<int>(blank.size()));
        EXPECT_EQ(rows.cutOffStart, complete.size() + blank.size());
    }
}

TEST(ScanJsonTest, HeadersOfOneScanDifferOnlyInTheirShard)
{
    const ScanHeader header = SmallHeader(ScanShape::Rectangle);
    ScanHeader other = header;
    other.shard = { 0, 2 };
    EXPECT_TRUE(header.SameScan(other));
    other.area.step = 4;
    EXPECT_FALSE(header.SameScan(other));
    // Starts again from the first header, so the changed layout cell is the only difference and
    // must be enough by itself.
    other = header;
    other.layout.At(3, 3) = GND;
    EXPECT_FALSE(header.SameScan(other));
}

// Which build wrote a header, as read back from its text: the format and,
// for a scan with field solves, the solver revision tell builds apart;
// headers written before rows files had either are another build.
struct BuildCase {
    const char* name;
    bool fieldSolves;
    // Works on the JSON rather than on a ScanHeader, so a case can remove a key or write a value
    // that this build would not write.
    std::function<void(nlohmann::ordered_json&)> edit; // of the other header's JSON
    // Empty when the two headers count as written by the same build.
    std::optional<BuildDifference> expected;
};

// GoogleTest finds this function by its name and prints the case with it. Otherwise it would fall
// back to the raw bytes of the struct, which say nothing useful.
void PrintTo(const BuildCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScanBuildTest : public testing::TestWithParam<BuildCase> { };

TEST_P(ScanBuildTest, OtherBuildSaysWhichAndBothValues)
{
    ScanHeader mine = SmallHeader(ScanShape::Rectangle);
    // The solver revision counts only for a scan with field solves, so the same edit of "solver"
    // gives a difference with them and none without.
    if (GetParam().fieldSolves) {
        ScanFieldHeader field;
        field.mesh = { { 78, 79, 32 }, 0.1, 10.0 };
        mine.capacitance = field;
    }
    auto json = HeaderJson(mine);
    // The build's two keys come first in the line. This can be checked because ordered_json keeps
    // keys in the order they were inserted.
    EXPECT_EQ(json.begin().key(), "format");
    EXPECT_EQ(std::next(json.begin()).key(), "solver");
    GetParam().edit(json);
    // A header line alone is a valid file with no rows. Another format number or a missing key
    // does not stop the reading; the difference is left for OtherBuild to tell.
    const auto read = ReadScanRows(json.dump() + "\n");
    ASSERT_TRUE(std::holds_alternative<ScanRowsText>(read))
        << std::get<ScanRowsError>(read).message;
    const ScanHeader& theirs = std::get<ScanRowsText>(read).header;
    const auto difference = mine.OtherBuild(theirs);
    ASSERT_EQ(difference.has_value(), GetParam().expected.has_value());
    if (difference) {
        EXPECT_EQ(difference->key, GetParam().expected->key);
        EXPECT_EQ(difference->mine, GetParam().expected->mine);
        EXPECT_EQ(difference->theirs, GetParam().expected->theirs);
    }
    // Whatever the build, the scan is the same one: the two are said apart.
    EXPECT_TRUE(mine.SameScan(theirs));
}

// Differences give values as JSON text, so a revision stands in quotes and a format number does
// not. A missing key is the bare word none, which cannot be confused with a revision of that name.
const std::string ThisSolver = "\"" + std::string(SolverRevision) + "\"";

INSTANTIATE_TEST_SUITE_P(Headers, ScanBuildTest,
    testing::Values(BuildCase { "SameBuild", true, [](auto&) {}, std::nullopt },
        BuildCase { "OtherSolverOfFieldSolves", true,
            [](auto& json) { json["solver"] = "2026-11-30"; },
            BuildDifference { "solver", ThisSolver, "\"2026-11-30\"" } },
        // The point-charge figures are the same bits whatever the solver.
        BuildCase { "OtherSolverOfPointCharges", false,
            [](auto& json) { json["solver"] = "2026-11-30"; }, std::nullopt },
        BuildCase { "NextFormat", false, [](auto& json) { json["format"] = RowsFormat + 1; },
            BuildDifference {
                "format", std::to_string(RowsFormat), std::to_string(RowsFormat + 1) } },
        BuildCase { "WithoutSolver", true, [](auto& json) { json.erase("solver"); },
            BuildDifference { "solver", ThisSolver, "none" } },
        BuildCase { "WrittenBeforeVersions", true,
            [](auto& json) {
                // Both keys are gone, but one difference is returned, and it names the format
                // rather than the solver.
                json.erase("format");
                json.erase("solver");
            },
            BuildDifference { "format", std::to_string(RowsFormat), "none" } }),
    [](const testing::TestParamInfo<BuildCase>& named) { return named.param.name; });

struct BadCase {
    const char* name;
    // A function, so the text is built when its test runs and not while the table is set up.
    std::function<std::string()> text;
    int line;
    // Part of the message, so the wording around it may change without touching the table.
    const char* says;
};

std::string HeaderLine()
{
    return HeaderJson(SmallHeader(ScanShape::Rectangle)).dump() + "\n";
}

std::string RowWith(const char* key, nlohmann::ordered_json value)
{
    auto row = RowJson(SmallRow(1, false));
    row[key] = std::move(value);
    return HeaderLine() + "\n" + row.dump() + "\n";
}

// A JSON text with the string "@" in it replaced by raw text: numbers that
// no double or 64-bit integer holds, written as a hand-edited file would.
std::string Spliced(const nlohmann::ordered_json& json, const char* raw)
{
    std::string text = json.dump();
    // The three characters replaced include the quotes, so the raw text stands as a bare number.
    // The marker must be present: otherwise find returns npos and replace throws.
    text.replace(text.find("\"@\""), 3, raw);
    return text + "\n";
}

std::string HeaderWith(const char* key, nlohmann::ordered_json value)
{
    auto header = HeaderJson(SmallHeader(ScanShape::Rectangle));
    header[key] = std::move(value);
    return header.dump() + "\n";
}

// The header of a scan with field solves, its "setting" edited.
std::string FieldHeaderWith(const std::function<void(nlohmann::ordered_json&)>& edit)
{
    // The edit reaches only the "setting" object and leaves the rest of the header alone, which is
    // how the two can be made to disagree.
    ScanHeader header = SmallHeader(ScanShape::Rectangle);
    header.capacitance = ScanFieldHeader {};
    header.capacitance->sha256 = std::string(64, 'a');
    auto json = HeaderJson(header);
    edit(json["setting"]);
    return json.dump() + "\n";
}

class ScanJsonBadInputTest : public testing::TestWithParam<BadCase> { };

TEST_P(ScanJsonBadInputTest, NamesTheLineAndWhatIsWrong)
{
    const auto read = ReadScanRows(GetParam().text());
    ASSERT_TRUE(std::holds_alternative<ScanRowsError>(read));
    const ScanRowsError& error = std::get<ScanRowsError>(read);
    EXPECT_EQ(error.line, GetParam().line);
    EXPECT_NE(error.message.find(GetParam().says), std::string::npos) << error.message;
}

// Neighbouring cases are told apart by the value chosen. Index 7 is odd, as this shard's indices
// are, but past the last position 6; index 2 is in range but in the other shard. Column 80 is
// outside the grid, whereas column 6 is inside it but not where position 1 lies.
INSTANTIATE_TEST_SUITE_P(Texts, ScanJsonBadInputTest,
    testing::Values(BadCase { "Empty", [] { return std::string(); }, 1, "no scan header" },
        BadCase {
            "NotJson", [] { return HeaderLine() + "{\"index\": 1,\n"; }, 2, "not a JSON object" },
        BadCase { "ArrayLine", [] { return std::string("[1, 2]\n"); }, 1, "not a JSON object" },
        BadCase { "HeaderWithoutLayout",
            [] {
                auto header = HeaderJson(SmallHeader(ScanShape::Rectangle));
                header.erase("layout");
                return header.dump() + "\n";
            },
            1, "\"layout\" is missing" },
        BadCase { "ShardThreeOfTwo",
            [] {
                auto header = HeaderJson(SmallHeader(ScanShape::Rectangle));
                header["shard"] = { 3, 2 };
                return header.dump() + "\n";
            },
            1, "shard number" },
        BadCase { "IndexPastTheEnd", [] { return RowWith("index", 7); }, 3, "\"index\"" },
        BadCase {
            "IndexOfAnotherShard", [] { return RowWith("index", 2); }, 3, "not in this shard" },
        BadCase { "ResultAsText", [] { return RowWith("pass_result", "12.5"); }, 3,
            "\"pass_result\" must be a number" },
        BadCase { "ColumnOutside", [] { return RowWith("column", 80); }, 3, "\"column\"" },
        BadCase { "ChannelMissing",
            [] { return RowWith("channels", nlohmann::ordered_json::array()); }, 3,
            "one entry per channel" },
        BadCase { "RowWithoutSensitivity",
            [] {
                auto row = RowJson(SmallRow(1, false));
                row.erase("sensitivity");
                return HeaderLine() + row.dump() + "\n";
            },
            2, "\"sensitivity\" is missing" },
        BadCase { "SensitivityBeyondADouble",
            [] {
                // The largest double is about 1.8e308, so the JSON parser itself refuses this
                // number and the whole line counts as unreadable, without naming the key.
                auto row = RowJson(SmallRow(1, false));
                row["sensitivity"] = "@";
                return HeaderLine() + Spliced(row, "1e400");
            },
            2, "not a JSON object" },
        BadCase { "LayoutCellBeyondInt64",
            [] {
                // This number still fits an unsigned 64-bit integer, so the JSON parser accepts
                // it. The check on layout cells has to refuse it, and the message says so.
                auto header = HeaderJson(SmallHeader(ScanShape::Rectangle));
                header["layout"][0][1] = "@";
                return Spliced(header, "18446744073709551615");
            },
            1, "a layout cell must be a whole number" },
        BadCase { "AreaOutsideTheGrid",
            [] {
                // Row 64 is one past the last visible row, 63.
                return HeaderWith("rect", { 2, 3, 14, 64 });
            },
            1, "the scan area is wrong: the rectangle must lie in the visible grid" },
        BadCase { "PositionsOfAnotherArea", [] { return HeaderWith("positions", 8); }, 1,
            "\"positions\" must be 7" },
        BadCase { "RowAtAnotherCell", [] { return RowWith("column", 6); }, 3,
            "position 1 lies at column 4, row 3" },
        BadCase { "PositionTwice",
            [] {
                // The second copy is valid by itself, so the message names the line of the first
                // one as well.
                const std::string row = RowJson(SmallRow(1, false)).dump() + "\n";
                return HeaderLine() + row + row;
            },
            3, "position 1 is on line 2 already" },
        BadCase { "FormatZero", [] { return HeaderWith("format", 0); }, 1, "\"format\"" },
        BadCase { "SolverAsNumber", [] { return HeaderWith("solver", 7); }, 1,
            "\"solver\" must be a revision's name" },
        BadCase { "PlacedBeyondTheStamp", [] { return RowWith("placed", 4); }, 3,
            "\"placed\" must be a whole number from 0 to 3" },
        // A field-solve header says what it was solved with in "setting" too;
        // the two must agree.
        BadCase { "FieldSolvesWithoutSetting",
            [] {
                // The helper's edit sees only the inside of "setting", so the line is parsed again
                // to remove the key itself.
                auto header = nlohmann::ordered_json::parse(FieldHeaderWith([](auto&) {}));
                header.erase("setting");
                return header.dump() + "\n";
            },
            1, "\"setting\" is missing" },
        BadCase { "SettingOfAnotherCover",
            [] { return FieldHeaderWith([](auto& s) { s["cover"][0]["thickness_mm"] = 2.5; }); }, 1,
            "\"setting\" must say what the rest of the header says" },
        BadCase { "SettingOfAnotherFile",
            [] { return FieldHeaderWith([](auto& s) { s["file"] = "other.pat"; }); }, 1,
            "\"setting\" must say what the rest of the header says" },
        BadCase { "SettingWithoutFinger",
            [] { return FieldHeaderWith([](auto& s) { s.erase("finger"); }); }, 1,
            "\"setting\": \"finger\" is missing" },
        BadCase { "SettingWithTwoCovers",
            [] { return FieldHeaderWith([](auto& s) { s["cover"].push_back(s["cover"][0]); }); }, 1,
            "\"cover\" must be a list of one layer" },
        BadCase { "SettingWithAWordForThePitch",
            [] { return FieldHeaderWith([](auto& s) { s["pitch_mm"] = "0.5"; }); }, 1,
            "\"pitch_mm\" has the wrong type" },
        BadCase { "PointChargesInARowOfAScanWithout",
            [] {
                // The header says the point-charge figures were not computed, so a row may not
                // carry one, even a well-formed number.
                auto row = RowJson(RowWithoutPointCharges());
                row["pass_result"] = 1.0;
                return HeaderJson(HeaderWithoutPointCharges()).dump() + "\n" + row.dump() + "\n";
            },
            2,
            "\"pass_result\" is in a row of a scan whose point-charge figures were not computed" },
        BadCase { "NoPointChargesWithoutFieldSolves",
            [] { return HeaderWith("point_charges_not_computed", "Too Much Points"); }, 1,
            "in a scan without field solves" },
        BadCase { "NoPointChargesSaidWithANumber",
            [] {
                // The value is the reason shown to a reader, so it must be a string; a number is
                // refused even though the key is allowed in this scan.
                auto header = HeaderJson(HeaderWithoutPointCharges());
                header["point_charges_not_computed"] = 1;
                return header.dump() + "\n";
            },
            1, "\"point_charges_not_computed\" must say why" }),
    [](const testing::TestParamInfo<BadCase>& test) { return test.param.name; });

} // namespace
