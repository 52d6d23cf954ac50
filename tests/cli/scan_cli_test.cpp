// quorvane-calc scan and map as a user runs them: bad input refused with exit
// status 2, a killed scan resumed, shards run through GNU Parallel merging to
// the whole scan, and the map's colours where the response is lowest and
// highest.

#include "render/colour_scale.h"
#include "render/map_painting.h"
#include "render/map_picture.h"
#include "scratch_dir.h"
#include "shell_run.h"
#include "study/scan_json.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path Scratch(const std::string& name)
{
    return ScratchDir("scan") / name;
}

const std::string Calc = std::string("'") + QUORVANE_CALC_BINARY + "'";

std::string Example(const std::string& name)
{
    // The single quotes keep the whole path one shell word when a case pastes it into a command
    // line.
    return std::string("'") + QUORVANE_EXAMPLES_DIR + "/" + name + ".pat'";
}

// Runs a shell command line in the scratch directory; $Q stands for
// quorvane-calc.
ShellRun Shell(const std::string& line)
{
    const fs::path capture = Scratch("run");
    // The cd lets a case name its files without a path, as o.jsonl. The assignment to Q ends with
    // a semicolon because a shell expands $Q before it applies an assignment that stands in front
    // of the same command. As a variable of the shell, Q also serves the later commands of an &&
    // chain.
    return RunShell(
        "cd '" + capture.parent_path().string() + "' && Q=" + Calc + "; " + line, capture);
}

ScanRowsText ReadRows(const std::string& text)
{
    auto read = ReadScanRows(text);
    // ADD_FAILURE records the reader's message but does not return. On refused text the std::get
    // below then throws, so a caller never goes on with rows that were not read.
    if (auto* error = std::get_if<ScanRowsError>(&read))
        ADD_FAILURE() << "line " << error->line << ": " << error->message;
    return std::get<ScanRowsText>(std::move(read));
}

// The row lines of a rows text, in index order, each exactly as written.
std::vector<std::string> RowLines(const std::string& text)
{
    // Threads may finish rows in any order, so each line is paired with its index, and the sort
    // compares the index as a number first.
    std::vector<std::pair<int, std::string>> rows;
    std::size_t start = text.find('\n') + 1;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        // A rfind from position 0 asks whether the line starts with the key, which leaves out a
        // linearity line. The prefix {"index" has 8 characters and the colon is the ninth, so
        // substr(9) starts at the number, and stoi stops at the comma after it.
        if (line.rfind("{\"index\"", 0) == 0)
            rows.emplace_back(std::stoi(line.substr(9)), line);
        start = end + 1;
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> lines;
    for (auto& row : rows)
        lines.push_back(row.second);
    return lines;
}

// A .pat file in the scratch directory, kindAt(column, row) each cell
// (1 Cin, 2 Cdrv), quoted for the shell.
std::string PatternFile(const std::string& name, const std::function<int(int, int)>& kindAt)
{
    const fs::path path = Scratch(name);
    std::ofstream out(path, std::ios::binary);
    for (int r = 0; r < 80; ++r) {
        for (int c = 0; c < 80; ++c)
            out << kindAt(c, r) << ',';
        out << "\r\n";
    }
    return "'" + path.string() + "'";
}

// A 16 x 16 Cin pad beside a 20 x 20 Cdrv block: 105680 points, past the
// point-charge model's limit of 100000; a 2 x 2 finger fits between them
// at column 41.
std::string PastThePointChargeLimitFile()
{
    return PatternFile("past_the_limit.pat", [](int c, int r) {
        const bool pad = c >= 24 && c < 40 && r >= 24 && r < 40;
        const bool drive = c >= 42 && c < 62 && r >= 22 && r < 42;
        return pad ? 1 : drive ? 2 : 0;
    });
}

// Nine positions around the button's electrode.
const std::string SmallScan = "scan --rect 38,28,42,32 --step 2 " + Example("button_ring");

// One refused command line: name becomes the test's name, line is run by the shell, and says must
// occur in what it prints on stderr.
struct BadCase {
    const char* name;
    std::string line;
    const char* says;
};

// GoogleTest finds this overload by the argument's type and prints the name where it would
// otherwise dump the struct's bytes.
void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScanBadInputTest : public testing::TestWithParam<BadCase> { };

TEST_P(ScanBadInputTest, ExitsWithStatusTwoAndSaysWhy)
{
    // In a chain joined by && the status is that of the last command run, while out and err cover
    // the whole line. The preparing scans must therefore succeed and print nothing on stdout, or
    // the checks below fail.
    const ShellRun run = Shell(GetParam().line);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

// The leading space lets a case append this straight after an option's value.
const std::string Ring = " " + Example("button_ring");

INSTANTIATE_TEST_SUITE_P(Lines, ScanBadInputTest,
    testing::Values(BadCase { "StepZero", "$Q scan --step 0" + Ring, "step must be at least 1" },
        BadCase { "RectOutside", "$Q scan --rect 0,0,80,10" + Ring, "visible grid" },
        BadCase { "LineBelowTheGrid", "$Q scan --line 0,0,10,64" + Ring, "visible grid" },
        BadCase { "RectOfThreeNumbers", "$Q scan --rect 1,2,3" + Ring, "four whole numbers" },
        BadCase { "RectAndLine", "$Q scan --rect 0,0,5,5 --line 0,0,5,5" + Ring, "excludes" },
        BadCase { "ShardThreeOfTwo", "$Q scan --shard 3/2" + Ring, "--shard 3/2" },
        BadCase { "ResumeWithoutOut", "$Q scan --resume" + Ring, "--out" },
        BadCase { "FingerSizeZero", "$Q scan --finger-size 0 " + Example("button_no_finger"),
            "finger-size" },
        // Its stamp would be billions of cells.
        BadCase { "FingerSizeHuge", "$Q scan --finger-size 50000 " + Example("button_no_finger"),
            "finger-size" },
        // A single cell of the GND ring: no empty cell under a one-cell finger.
        BadCase { "StampNowhere",
            "$Q scan --rect 33,25,33,25 --finger-size 1 " + Example("button_no_finger"),
            "cannot be placed" },
        BadCase { "NoElectrodes", "$Q scan /dev/null", "no Cin or no Cdrv" },
        BadCase {
            "SelfWithoutCapacitance", "$Q scan --self" + Ring, "--self goes with --capacitance" },
        BadCase { "SelfWithoutCin", "$Q scan --capacitance --self /dev/null", "no Cin or no Cdrv" },
        BadCase { "StackUpWithoutCapacitance", "$Q scan --pitch 0.3" + Ring,
            "--pitch goes with --capacitance" },
        BadCase { "MatrixInAScan", "$Q scan --capacitance --matrix" + Ring,
            "--matrix belongs to a single --capacitance run" },
        BadCase { "FlatCover", "$Q scan --capacitance --cover 0:3" + Ring, "cover" },
        BadCase { "NegativeBody", "$Q scan --capacitance --finger-model body:-1" + Ring,
            "--finger-model" },
        BadCase {
            "RoundFingerOfNothing", "$Q scan --capacitance --finger-mm 0" + Ring, "--finger-mm" },
        // The disc reaches 4.5 mm from the anchor's centre, 0.25 mm inside the
        // layout: past the wall a millimetre beyond it.
        BadCase { "RoundFingerPastTheWall",
            "$Q scan --capacitance --finger-mm 9 --margin 1 --rect 0,32,0,32" + Ring,
            "position 0 (x 0.25 mm, y 16.25 mm [column 0, row 32]): a round finger of 9 mm at "
            "(0.25, 16.25) mm reaches past the box's walls" },
        BadCase { "MmWithoutCapacitance", "$Q scan --mm --rect 1,1,2,2" + Ring,
            "--mm goes with --capacitance" },
        BadCase { "MmStepBetweenCells", "$Q scan --capacitance --mm --step 0.75" + Ring,
            "--step 0.75 mm is not a whole number of cells of 0.5 mm" },
        BadCase { "MmRectBeyondTheLayout", "$Q scan --capacitance --mm --rect 0,0,41,5" + Ring,
            "--rect: x 41 mm lies beyond the layout, which is 0 to 40 mm across" },
        BadCase { "MmRectInCells", "$Q scan --capacitance --mm --rect 1,2,3" + Ring,
            "--rect with --mm needs four numbers of millimetres x0,y0,x1,y1, not 1,2,3" },
        BadCase { "StepOfAHalfCell", "$Q scan --step 1.5" + Ring,
            "--step must be a whole number of cells, not 1.5 (with --mm, a length in mm)" },
        BadCase { "FingerAtInAScan", "$Q scan --capacitance --finger-mm 9 --finger-at 20,16" + Ring,
            "--finger-at belongs to a single --capacitance run" },

        BadCase { "FingerModelWithoutCapacitance", "$Q scan --finger-model floating" + Ring,
            "--finger-model goes with --capacitance" },
        BadCase { "JobsZero", "$Q scan --capacitance --jobs 0" + Ring,
            "--jobs must be a whole number of at least 1, not \"0\"" },
        BadCase { "JobsInWords", "$Q scan --capacitance --jobs two" + Ring,
            "--jobs must be a whole number of at least 1, not \"two\"" },
        BadCase { "JobsPastTheLimit", "$Q scan --capacitance --jobs 1025" + Ring,
            "--jobs must be at most 1024, not \"1025\"" },
        BadCase {
            "JobsWithoutCapacitance", "$Q scan --jobs 2" + Ring, "--jobs goes with --capacitance" },
        BadCase { "ResumeAnotherScan",
            "$Q " + SmallScan
                + " --out o.jsonl && $Q scan --rect 38,28,42,32 --step 1 --resume --out o.jsonl"
                + Ring,
            "rows of another scan" },
        BadCase { "MapOfTwoScans",
            "$Q " + SmallScan + " --out a.jsonl && $Q scan --rect 38,28,40,30 --out b.jsonl" + Ring
                + " && $Q map a.jsonl b.jsonl",
            "another scan" },
        BadCase { "MapOfABadRow",
            "$Q " + SmallScan
                + " --out c.jsonl && sed -i '3s/\"placed\"/\"pieces\"/' c.jsonl && $Q map c.jsonl",
            "c.jsonl:3: \"placed\" is missing" }),
    [](const testing::TestParamInfo<BadCase>& test) { return test.param.name; });

TEST(ScanCliTest, ResumeAfterAPartialFileGivesTheWholeScan)
{
    const fs::path whole = Scratch("whole.jsonl"), partial = Scratch("partial.jsonl");
    ASSERT_EQ(Shell("$Q " + SmallScan + " --threads 2 --out '" + whole.string() + "'").status, 0);
    const std::string wholeText = ReadAll(whole);
    const std::vector<std::string> wholeRows = RowLines(wholeText);
    // Columns 38, 40, 42 by rows 28, 30, 32 make nine.
    ASSERT_EQ(wholeRows.size(), 9u);

    // As a killed scan leaves it: the header, four rows, half of the fifth.
    std::size_t cut = 0;
    // Five newlines end the header and four rows, so cut is the offset where the fifth row begins.
    for (int line = 0; line < 5; ++line)
        cut = wholeText.find('\n', cut) + 1;
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the resumed scan opens it.
    std::ofstream(partial, std::ios::binary) << wholeText.substr(0, cut + 30);
    const ShellRun resumed
        = Shell("$Q " + SmallScan + " --threads 1 --resume --out '" + partial.string() + "'");
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    const std::string resumedText = ReadAll(partial);
    // The complete lines must survive byte for byte. The rows after them are compared in index
    // order, because the two-threaded scan may have written them in another order.
    EXPECT_EQ(resumedText.substr(0, cut), wholeText.substr(0, cut));
    EXPECT_EQ(RowLines(resumedText), wholeRows);
    EXPECT_EQ(ReadRows(resumedText).rows.size(), 9u);

    // A complete file has nothing left to compute.
    ASSERT_EQ(Shell("$Q " + SmallScan + " --resume --out '" + partial.string() + "'").status, 0);
    // Comparing the whole text also catches a header or row appended a second time.
    EXPECT_EQ(ReadAll(partial), resumedText);
}

TEST(ScanCliTest, TwoShardsThroughGnuParallelMergeToTheWholeScan)
{
    // Seven columns (20 to 44) by two rows (26 and 30) make 14 positions, seven for each shard.
    const std::string area = "scan --rect 20,26,44,32 --step 4 " + Example("slider");
    const fs::path whole = Scratch("unsharded.jsonl");
    ASSERT_EQ(Shell("$Q " + area + " --out '" + whole.string() + "'").status, 0);
    const std::string shards = Scratch("shard").string();
    // The outer shell expands $Q before parallel starts, so the jobs need no variable of that
    // name. Each {} becomes 0 or 1, in the shard number and in the file name alike. With --halt
    // now,fail=1 one failing job stops the other and gives parallel a status other than 0.
    const ShellRun parallel = Shell("parallel --will-cite --halt now,fail=1 $Q " + area
        + " --threads 1 --shard {}/2 --out '" + shards + "{}.jsonl' ::: 0 1");
    ASSERT_EQ(parallel.status, 0) << parallel.err;

    const std::string shard0 = ReadAll(shards + "0.jsonl"), shard1 = ReadAll(shards + "1.jsonl");
    std::vector<std::string> merged = RowLines(shard0);
    for (const std::string& line : RowLines(shard1))
        merged.push_back(line);
    // The order must be numeric: compared as text, index 10 would come before index 2.
    std::sort(merged.begin(), merged.end(), [](const std::string& a, const std::string& b) {
        return std::stoi(a.substr(9)) < std::stoi(b.substr(9));
    });
    EXPECT_EQ(merged, RowLines(ReadAll(whole)));
    EXPECT_EQ(ReadRows(shard1).header.shard, (Shard { 1, 2 }));

    const ShellRun map = Shell("$Q map '" + shards + "0.jsonl' '" + shards + "1.jsonl'");
    EXPECT_EQ(map.status, 0) << map.err;
    EXPECT_NE(map.out.find("14 of 14 positions"), std::string::npos) << map.out;
    EXPECT_EQ(map.err, "");
    const ShellRun alone = Shell("$Q map '" + shards + "1.jsonl'");
    // Shard 1 of 2 holds the odd indexes, so the seven even ones are reported missing.
    EXPECT_EQ(alone.status, 3) << "positions missing is not success";
    EXPECT_NE(alone.err.find("7 positions missing: 0 2 4 6 8 10 12\n"), std::string::npos)
        << alone.err;
}

// map --out, as the cluster recipes merge: the shards of a line study become
// the bytes one single-threaded process writes, linearity line included; with
// a shard missing nothing is written and an earlier merged file stays.
TEST(ScanCliTest, MapOutWritesTheShardsAsTheWholeScanOrNothing)
{
    // One thread fixes the order of the rows, which the byte comparison below depends on.
    const std::string line = "scan --line 22,29,42,29 --step 4 --threads 1 " + Example("slider");
    const std::string whole = Scratch("line_whole.jsonl").string();
    const std::string shard = Scratch("line_shard").string();
    const std::string merged = Scratch("line_merged.jsonl").string();
    ASSERT_EQ(Shell("$Q " + line + " --out '" + whole + "'").status, 0);
    for (const char* k : { "0", "1", "2" })
        ASSERT_EQ(
            Shell("$Q " + line + " --shard " + k + "/3 --out '" + shard + k + ".jsonl'").status, 0);

    // The shards are named out of order, 2, 0, 1, so joining the files as given would not pass.
    const ShellRun map = Shell("$Q map --out '" + merged + "' '" + shard + "2.jsonl' '" + shard
        + "0.jsonl' '" + shard + "1.jsonl'");
    ASSERT_EQ(map.status, 0) << map.err;
    EXPECT_EQ(ReadAll(merged), ReadAll(whole));
    // Equality alone would also hold if both files lacked the linearity line.
    EXPECT_NE(ReadAll(merged).find("{\"linearity\""), std::string::npos);

    const ShellRun missing
        = Shell("$Q map --out '" + merged + "' '" + shard + "0.jsonl' '" + shard + "1.jsonl'");
    // With --out a missing shard gives status 1, unlike the 3 of a map that is only printed.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("not written, positions are missing"), std::string::npos)
        << missing.err;
    EXPECT_EQ(ReadAll(merged), ReadAll(whole));
}

TEST(ScanCliTest, MapColoursTheLowestAndHighestResponseAtTheEndsOfViridis)
{
    // Row 29 of the slider lies between its drive bar and its pads: every
    // anchor there is an empty cell, white under its square.
    const fs::path rows = Scratch("row29.jsonl"), png = Scratch("row29.png");
    const ShellRun run = Shell("$Q scan --rect 22,29,42,29 --step 2 --out '" + rows.string()
        + "' --png '" + png.string() + "' " + Example("slider"));
    ASSERT_EQ(run.status, 0) << run.err;
    const ScanRowsText scan = ReadRows(ReadAll(rows));
    const auto [lowest, highest] = std::minmax_element(scan.rows.begin(), scan.rows.end(),
        [](const ScanRow& a, const ScanRow& b) { return a.rateOfChange < b.rateOfChange; });
    ASSERT_LT(lowest->rateOfChange, highest->rateOfChange);

    const QImage map(QString::fromStdString(png.string()));
    ASSERT_FALSE(map.isNull());
    EnsureGuiApplication(); // the layout measures its text
    const MapPictureLayout layout = LayOutMapPicture(scan.header, scan.rows);
    EXPECT_EQ(map.size(), layout.size);
    const Rgb white { 255, 255, 255 };
    for (const auto& [row, t] : { std::pair { *lowest, 0.0 }, std::pair { *highest, 1.0 } }) {
        SCOPED_TRACE(row.index);
        const QRgb pixel = map.pixel(layout.CellCentre(row.column, row.row));
        const Rgb expected = BlendOver(white, Viridis(t), MapOpacity);
        EXPECT_EQ(
            (Rgb { static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
                static_cast<std::uint8_t>(qBlue(pixel)) }),
            expected);
    }
}

// A scan with field solves: shards merge to the bytes of the whole scan, a
// killed scan resumes to it, and its map colours the largest |ΔCm| dark.
TEST(ScanCliSlow, FieldSolveScansShardAndResumeLikeOthers)
{
    const std::string scan
        = "scan --capacitance --rect 36,28,44,28 --step 4 --threads 1 " + Example("button_ring");
    const std::string whole = Scratch("field_whole.jsonl").string();
    const std::string png = Scratch("field_map.png").string();
    const ShellRun run = Shell("$Q " + scan + " --out '" + whole + "' --png '" + png + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string wholeText = ReadAll(whole);
    const ScanRowsText rows = ReadRows(wholeText);
    ASSERT_EQ(rows.rows.size(), 3u);
    ASSERT_TRUE(rows.header.capacitance);
    EXPECT_NE(wholeText.find("\"unit\": \"fF\""), std::string::npos);

    const std::string shard = Scratch("field_shard").string();
    for (const char* k : { "0", "1" })
        ASSERT_EQ(
            Shell("$Q " + scan + " --shard " + k + "/2 --out '" + shard + k + ".jsonl'").status, 0);
    const std::string merged = Scratch("field_merged.jsonl").string();
    ASSERT_EQ(
        Shell("$Q map --out '" + merged + "' '" + shard + "1.jsonl' '" + shard + "0.jsonl'").status,
        0);
    EXPECT_EQ(ReadAll(merged), wholeText);

    // The header, one row and half of the next, as a killed scan leaves it.
    const std::size_t cut = wholeText.find('\n', wholeText.find('\n') + 1) + 1;
    const fs::path partial = Scratch("field_partial.jsonl");
    std::ofstream(partial, std::ios::binary) << wholeText.substr(0, cut + 40);
    const ShellRun resumed = Shell("$Q " + scan + " --resume --out '" + partial.string() + "'");
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(RowLines(ReadAll(partial)), RowLines(wholeText));

    const auto strongest = std::min_element(
        rows.rows.begin(), rows.rows.end(), [](const ScanRow& a, const ScanRow& b) {
            return a.capacitance->delta < b.capacitance->delta;
        });
    const QImage map(QString::fromStdString(png));
    ASSERT_FALSE(map.isNull());
    EnsureGuiApplication(); // the layout measures its text
    const QRgb pixel = map.pixel(
        LayOutMapPicture(rows.header, rows.rows).CellCentre(strongest->column, strongest->row));
    const QRgb below = LayoutImage(rows.header.layout)
                           .pixel(strongest->column * CellPixels + CellPixels / 2,
                               strongest->row * CellPixels + CellPixels / 2);
    const Rgb expected = BlendOver(
        { static_cast<std::uint8_t>(qRed(below)), static_cast<std::uint8_t>(qGreen(below)),
            static_cast<std::uint8_t>(qBlue(below)) },
        Viridis(0.0), MapOpacity);
    EXPECT_EQ(
        (Rgb { static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
            static_cast<std::uint8_t>(qBlue(pixel)) }),
        expected);
}

// Two Cin pads below a Cdrv bar, without Finger cells (the field scans'
// unit tests' layout), as a pattern file.
std::string TwoPadsFile()
{
    return PatternFile("two_pads.pat", [](int c, int r) {
        const bool bar = r == 20 && c >= 34 && c <= 45;
        const bool pad = (r == 23 || r == 24) && c >= 34 && c <= 45 && (c <= 38 || c >= 41);
        return bar ? 2 : pad ? 1 : 0;
    });
}

// Positions solved in worker processes give the bytes one process writes:
// rows in the order of the positions, each the same bits whichever process
// solved it after whatever else. Two pairs of the positions share meshes
// the base layout lacks (their finger-free solves shared between workers
// or not, as it falls out), one places no finger; with --self each
// channel's Cp too.
TEST(ScanCliSlow, FieldSolveRowsAreTheSameBytesWhateverTheJobs)
{
    const std::string scan = "scan --capacitance --margin 4 --finger-size 2 --step 2 --rect "
                             "30,22,36,24 "
        + TwoPadsFile();
    for (const char* self : { "", " --self" }) {
        SCOPED_TRACE(self);
        const std::string one = Scratch("jobs1.jsonl").string();
        const std::string three = Scratch("jobs3.jsonl").string();
        for (const auto& [jobs, out] : { std::pair { "1", one }, std::pair { "3", three } }) {
            const ShellRun run
                = Shell("$Q " + scan + self + " --jobs " + jobs + " --out '" + out + "'");
            ASSERT_EQ(run.status, 0) << run.err;
        }
        EXPECT_EQ(ReadAll(three), ReadAll(one));
        const ScanRowsText rows = ReadRows(ReadAll(one));
        ASSERT_EQ(rows.rows.size(), 8u);
        EXPECT_EQ(rows.rows.back().placed, 0);
        EXPECT_EQ(rows.rows.back().capacitance->delta, 0.0);
    }
}

// A layout past the point-charge model's limit, which a single
// --capacitance run solves, is scanned in fF (its rows handed over by worker
// processes): the header says in a key of its own why the point-charge
// figures are missing, standard error in one line, no row carries them, and
// map draws the rows.
TEST(ScanCliSlow, APhysicalScanIsNotLimitedByThePointChargeModel)
{
    const std::string rows = Scratch("past_the_limit.jsonl").string();
    const std::string png = Scratch("past_the_limit.png").string();
    const std::string why = "Too Much Points: 105680 points without the finger, 100000 at most; "
                            "the point-charge figures were not computed";
    const ShellRun run = Shell("$Q scan --capacitance --margin 4 --finger-size 2 --jobs 2 --rect "
                               "41,31,41,32 --step 1 --out '"
        + rows + "' " + PastThePointChargeLimitFile());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        run.err, "quorvane-calc: " + Scratch("past_the_limit.pat").string() + ": " + why + "\n");
    const std::string text = ReadAll(rows);
    const ScanRowsText read = ReadRows(text);
    EXPECT_EQ(read.header.pointChargesNotComputed, why);
    ASSERT_EQ(read.rows.size(), 2u);
    for (const ScanRow& row : read.rows) {
        EXPECT_FALSE(row.pointCharges);
        ASSERT_TRUE(row.capacitance);
        EXPECT_LT(row.capacitance->delta, 0.0) << "the finger takes field from Cin";
    }
    const auto header = nlohmann::json::parse(text.substr(0, text.find('\n')));
    EXPECT_EQ(header["point_charges_not_computed"], why);
    EXPECT_EQ(text.find("\"pass_result\""), std::string::npos) << text.substr(0, 400);
    EXPECT_EQ(text.find("\"rate_of_change\""), std::string::npos);

    const ShellRun map = Shell("$Q map --png '" + png + "' '" + rows + "'");
    EXPECT_EQ(map.status, 0) << map.err;
    EXPECT_FALSE(QImage(QString::fromStdString(png)).isNull());

    // Without field solves the scan would have no figures at all.
    const ShellRun pointCharges
        = Shell("$Q scan --rect 41,31,41,31 " + PastThePointChargeLimitFile());
    EXPECT_EQ(pointCharges.status, 2);
    EXPECT_NE(pointCharges.err.find("the layout is too large to calculate (Too Much Points)"),
        std::string::npos)
        << pointCharges.err;
    EXPECT_EQ(pointCharges.out, "");
}

// A round finger stands over electrodes in fF: one position at the centre
// of a pad wider than the disc, no empty cell under it (given in mm), is
// scanned, and its row is the bytes of a larger scan's row of that
// position.
TEST(ScanCliSlow, ARoundFingerOverAPadAloneIsScannedAsAmongOthers)
{
    const std::string pad = PatternFile("wide_pad.pat", [](int c, int r) {
        const bool bar = r == 22 && c >= 34 && c < 46;
        const bool cin = r >= 26 && r < 38 && c >= 34 && c < 46;
        return bar ? 2 : cin ? 1 : 0;
    });
    // In mm: the centre of cell (40, 32), the one position.
    const std::string scan = "$Q scan --capacitance --margin 4 --finger-mm 2.6 ";
    const ShellRun alone
        = Shell(scan + "--mm --rect 20.25,16.25,20.25,16.25 --step 0.5 --jobs 1 " + pad);
    const ShellRun among = Shell(scan + "--rect 40,32,40,38 --step 3 --jobs 2 " + pad);
    ASSERT_EQ(alone.status, 0) << alone.err;
    ASSERT_EQ(among.status, 0) << among.err;
    const std::vector<std::string> aloneRows = RowLines(alone.out), amongRows = RowLines(among.out);
    ASSERT_EQ(aloneRows.size(), 1u);
    ASSERT_EQ(amongRows.size(), 3u);
    EXPECT_EQ(aloneRows[0], amongRows[0]);
    const ScanRowsText read = ReadRows(alone.out);
    EXPECT_EQ(read.header.area, (ScanArea { ScanShape::Rectangle, { 40, 32, 40, 32 }, 1 }));
    EXPECT_EQ(read.rows.at(0).placed, 0);
    EXPECT_LT(read.rows.at(0).capacitance->delta, 0.0);
}

// Worker processes and threads that a process limit refuses: the scan goes
// on with those it gets, in this process alone at the least, says so in one
// line when it asked for processes, and writes the same bytes.
TEST(ScanCliSlow, UnderAProcessLimitAScanWritesTheSameBytes)
{
    struct LimitedScan {
        std::string args;
        const char* saidWithOne; // on standard error under a limit of one
        const char* saidWithTwo;
    };
    for (const LimitedScan& scan :
        { LimitedScan { "scan --step 8 " + Example("button_ring"), nullptr, nullptr },
            LimitedScan { "scan --capacitance --margin 4 --finger-size 2 --step 2 --rect "
                          "30,22,36,24 --jobs 3 "
                    + TwoPadsFile(),
                "quorvane-calc: no worker process could be started (Resource temporarily "
                "unavailable): the positions are solved in this one\n",
                "quorvane-calc: 1 of 3 worker processes could be started\n" } }) {
        SCOPED_TRACE(scan.args);
        const ShellRun unlimited = Shell("$Q " + scan.args);
        ASSERT_EQ(unlimited.status, 0) << unlimited.err;
        for (const int processes : { 1, 2 }) {
            const auto limited = UnderProcessLimit(Calc + " " + scan.args, processes);
            if (!limited)
                GTEST_SKIP() << "only root can run a command as a user of its own";
            const ShellRun run = Shell(*limited);
            EXPECT_EQ(run.status, 0) << processes << ": " << run.err;
            EXPECT_EQ(run.out, unlimited.out) << processes;
            const char* said = processes == 1 ? scan.saidWithOne : scan.saidWithTwo;
            if (said)
                EXPECT_TRUE(run.err.starts_with(said)) << processes << ": " << run.err;
            else
                EXPECT_EQ(run.err, "") << processes;
        }
    }
}

// A worker killed while the scan runs (as the kernel's out-of-memory killer
// would): the scan fails with status 1 and says so, its --out file keeps
// the rows finished, and a resume completes it.
TEST(ScanCliSlow, AKilledWorkerFailsTheScanAndLeavesItResumable)
{
    // Nine positions of about a second each, on two workers.
    const std::string scan
        = "scan --capacitance --step 4 --rect 35,27,43,35 " + Example("button_ring");
    const std::string rows = Scratch("killed.jsonl").string();
    fs::remove(rows);
    // The header is written once the base layout is solved, when the
    // workers are about to get their positions.
    const ShellRun killed = Shell("($Q " + scan + " --jobs 2 --resume --out '" + rows
        + "' & scan=$!; until [ -s '" + rows + "' ]; do sleep 0.05; done; "
        + "kill -9 $(cut -d' ' -f1 /proc/$scan/task/$scan/children); wait $scan)");
    EXPECT_EQ(killed.status, 1) << killed.err;
    EXPECT_NE(killed.err.find("field solve: "), std::string::npos) << killed.err;
    EXPECT_NE(killed.err.find(" was killed by signal 9 (Killed)"), std::string::npos) << killed.err;
    EXPECT_LT(ReadRows(ReadAll(rows)).rows.size(), 9u);

    const ShellRun resumed = Shell("$Q " + scan + " --resume --out '" + rows + "'");
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(ReadRows(ReadAll(rows)).rows.size(), 9u);
}

// A worker stopped while the scan runs (SIGSTOP, a debugger) no longer
// stalls it unsaid: once its processor time has stood still for the stall
// time (2 minutes; 1 s here) the position it holds is named on standard
// error, and continued, the worker finishes it and the scan completes.
TEST(ScanCliSlow, AStoppedWorkerIsSaidAndTheScanCompletesWhenItContinues)
{
    const std::string scan
        = "scan --capacitance --step 4 --rect 35,27,43,35 " + Example("button_ring");
    const std::string rows = Scratch("stopped.jsonl").string();
    fs::remove(rows);
    const std::string err = Scratch("stopped.err").string();
    // Both workers are stopped once each has worked a tenth of a second of
    // processor time, so that each holds a position: on a busy machine they
    // start after the header is written, and a worker stopped before it had
    // asked for a position holds none (the other then takes them all).
    // Continued once the stall has been said, or after 60 s. The scan runs
    // as a job of its own (set -m): a stopped process in a process group
    // left without a parent outside it (as a test's may be) is hung up by
    // the kernel when another process of the group ends.
    const fs::path script = Scratch("stop_a_worker.sh");
    std::ofstream(script)
        << "set -m\n"
        << "QUORVANE_STALL_SECONDS=1 \"$1\" " << scan << " --jobs 2 --resume --out '" << rows
        << "' 2>'" << err << "' & scan=$!\n"
        << "until [ -s '" << rows << "' ]; do sleep 0.05; done\n"
        << "until workers=$(cat /proc/$scan/task/*/children) && "
           "[ $(echo $workers | wc -w) -ge 2 ]; do sleep 0.05; done\n"
        << "for w in $workers; do until [ $(awk '{print $14 + $15}' /proc/$w/stat) -gt 10 ]; "
           "do sleep 0.05; done; done\n"
        << "kill -STOP $workers\n"
        << "for k in $(seq 600); do grep -q 'no progress' '" << err
        << "' && break; sleep 0.1; done\n"
        << "kill -CONT $workers\n"
        << "wait $scan\n";
    const ShellRun stopped = Shell("bash '" + script.string() + "' \"$Q\"");
    EXPECT_EQ(stopped.status, 0) << ReadAll(err);
    const std::string said = ReadAll(err);
    // A line "quorvane-calc: position N: the worker process P has made no
    // progress for 1 s (stopped)" (or "before the positions: ...").
    const auto stallSaid = [](const std::string& text) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const bool where = line.starts_with("quorvane-calc: position ")
                || line.starts_with("quorvane-calc: before the positions: ");
            if (where && line.find(": the worker process ") != std::string::npos
                && line.ends_with(" has made no progress for 1 s (stopped)"))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(stallSaid(said)) << said;
    EXPECT_EQ(ReadRows(ReadAll(rows)).rows.size(), 9u);
}

TEST(ScanCliTest, APatternFileNamedScanIsPassedAsDotSlashScan)
{
    const fs::path file = Scratch("scan");
    // Overwriting lets the case run again in the same process, where the copy already exists.
    fs::copy_file(std::string(QUORVANE_EXAMPLES_DIR) + "/button_ring.pat", file,
        fs::copy_options::overwrite_existing);
    const ShellRun run = Shell("cd '" + file.parent_path().string() + "' && $Q ./scan");
    EXPECT_EQ(run.status, 0) << run.err;
    // The figure shows that the file was calculated as a pattern, which status 0 alone would not.
    EXPECT_NE(run.out.find("56.08%"), std::string::npos) << run.out;
}

} // namespace
