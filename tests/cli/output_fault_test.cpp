// quorvane-calc's outputs when writing fails: every output on a full device,
// a full disk and an unwritable folder ends with a message naming the file
// and the system's reason and a failure status, and the file that was there
// before is kept whole. Beside them: two scans on one rows file, an output
// that is an input, resume identity, the field solve under a memory limit
// and the bounds of --threads. (What a resume makes of a file that holds no
// header is in rows_file_test.cpp.)

#include "other_user.h"
#include "scratch_dir.h"
#include "shell_run.h"
#include "study/scan_json.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

fs::path Scratch()
{
    return ScratchDir("output");
}

const std::string Calc = std::string("'") + QUORVANE_CALC_BINARY + "'";

std::string Example(const std::string& name)
{
    return std::string("'") + QUORVANE_EXAMPLES_DIR + "/" + name + ".pat'";
}

// Runs a shell command line in the scratch directory; $Q stands for
// quorvane-calc, $R for a rows file of SmallScan made beforehand.
ShellRun Shell(const std::string& line)
{
    return RunShell(
        "{ cd '" + Scratch().string() + "' && Q=" + Calc + " R=small.jsonl; " + line + "; }",
        Scratch() / "run");
}

const std::string Ring = " " + Example("button_ring");

// Nine positions around the button's electrode.
const std::string SmallScan = "scan --rect 38,28,42,32 --step 2 " + Example("button_ring");
// One field solve at a coarse pitch, half a second.
const std::string SmallSweep = "sweep --pitch 1 --vary margin_mm=10 " + Example("button_ring");

bool RowsOfSmallScanReady()
{
    static const bool made = Shell("$Q " + SmallScan + " --out small.jsonl").status == 0;
    return made;
}

// Where an output is written, and how writing there fails.
enum class Place { DevFull, FullDisk, UnwritableFolder };

// A folder for the output: a small tmpfs filled to the last byte, or one
// mounted read-only. Each holds a file "old" written before it was made
// full or read-only. Mounting needs root; without it the full disk cannot be
// had and the unwritable folder is a folder without write permission.
class FaultyFolder {
public:
    explicit FaultyFolder(Place place)
        : path_(Scratch() / (place == Place::FullDisk ? "full" : "readonly"))
    {
        fs::create_directories(path_);
        mounted_
            = std::system(("mount -t tmpfs -o size=256k tmpfs '" + path_.string() + "' 2>/dev/null")
                              .c_str())
            == 0;
        std::ofstream(path_ / "old") << OldContents;
        if (place == Place::FullDisk && mounted_)
            std::system(
                ("cat /dev/zero > '" + (path_ / "filler").string() + "' 2>/dev/null").c_str());
        if (place == Place::UnwritableFolder)
            std::system((mounted_ ? "mount -o remount,ro '" + path_.string() + "'"
                                  : "chmod a-w '" + path_.string() + "'")
                            .c_str());
    }
    ~FaultyFolder()
    {
        if (mounted_)
            std::system(("umount '" + path_.string() + "'").c_str());
        else
            std::system(("chmod u+w '" + path_.string() + "'").c_str());
        fs::remove_all(path_);
    }
    bool Mounted() const { return mounted_; }
    std::string Old() const { return (path_ / "old").string(); }
    std::string New() const { return (path_ / "new").string(); }
    // Everything in the folder but the filler.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_))
            if (entry.path().filename() != "filler")
                names.push_back(entry.path().filename().string());
        return names;
    }

    static constexpr const char* OldContents = "the picture or rows of yesterday\n";

private:
    fs::path path_;
    bool mounted_ = false;
};

struct OutputCase {
    const char* name;
    // The command line; {} stands for the output file, or for the file
    // standard output goes to when toStandardOutput.
    std::string line;
    bool toStandardOutput = false;
};

void PrintTo(const OutputCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string WithTarget(const std::string& line, const std::string& target)
{
    std::string result = line;
    const auto at = result.find("{}");
    return result.replace(at, 2, "'" + target + "'");
}

struct FaultCase {
    Place place;
    OutputCase output;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.output.name;
}

class OutputFaultTest : public testing::TestWithParam<FaultCase> { };

TEST_P(OutputFaultTest, FailsWithTheReasonAndKeepsTheOldFile)
{
    const auto& [place, output] = GetParam();
    ASSERT_TRUE(RowsOfSmallScanReady());
    if (place == Place::DevFull) {
        const ShellRun run = Shell(WithTarget(output.line, "/dev/full"));
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(output.toStandardOutput ? "standard output" : "/dev/full"),
            std::string::npos)
            << run.err;
        return;
    }
    const FaultyFolder folder(place);
    if (place == Place::FullDisk && !folder.Mounted())
        GTEST_SKIP() << "a full disk needs a tmpfs, and mounting one needs root";
    // Standard output goes to a new file: the shell would truncate the old
    // one and free its space.
    const ShellRun run
        = Shell(WithTarget(output.line, output.toStandardOutput ? folder.New() : folder.Old()));
    EXPECT_EQ(run.status, 1) << run.err;
    const char* reason = place == Place::FullDisk ? "No space left on device"
        : folder.Mounted()                        ? "Read-only file system"
                                                  : "Permission denied";
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
    if (!output.toStandardOutput) {
        EXPECT_NE(run.err.find(folder.Old()), std::string::npos) << run.err;
        EXPECT_EQ(ReadAll(folder.Old()), FaultyFolder::OldContents);
    }
    std::vector<std::string> expected { "old" };
    if (output.toStandardOutput)
        expected.push_back("new");
    std::vector<std::string> names = folder.Names();
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << "a temporary file is left";
}

const std::vector<OutputCase> Outputs {
    { "Json", "{ $Q --json " + Example("button_ring") + " >{}; }", true },
    { "Text", "{ $Q " + Example("button_ring") + " >{}; }", true },
    { "Help", "{ $Q --help >{}; }", true },
    { "Png", "$Q --png {} " + Example("button_ring") },
    { "ScanOut", "$Q " + SmallScan + " --out {}" },
    { "ScanRowsToStandardOutput", "{ $Q " + SmallScan + " >{}; }", true },
    { "ScanPng", "$Q " + SmallScan + " --out rows.jsonl --png {}" },
    { "MapPng", "$Q map --png {} $R" },
    { "MapToStandardOutput", "{ $Q map $R >{}; }", true },
    { "SweepOut", "$Q " + SmallSweep + " --out {}" },
    { "SweepRowsToStandardOutput", "{ $Q " + SmallSweep + " >{}; }", true },
    { "SweepCsv", "$Q " + SmallSweep + " --out rows.jsonl --csv {}" },
};

std::vector<FaultCase> Faults(Place place)
{
    std::vector<FaultCase> cases;
    // Standard output's file in an unwritable folder is the shell's to open.
    for (const OutputCase& output : Outputs)
        if (!(output.toStandardOutput && place == Place::UnwritableFolder))
            cases.push_back({ place, output });
    return cases;
}

std::string FaultName(const testing::TestParamInfo<FaultCase>& info)
{
    return info.param.output.name;
}

INSTANTIATE_TEST_SUITE_P(
    DevFull, OutputFaultTest, testing::ValuesIn(Faults(Place::DevFull)), FaultName);
INSTANTIATE_TEST_SUITE_P(
    FullDisk, OutputFaultTest, testing::ValuesIn(Faults(Place::FullDisk)), FaultName);
INSTANTIATE_TEST_SUITE_P(UnwritableFolder, OutputFaultTest,
    testing::ValuesIn(Faults(Place::UnwritableFolder)), FaultName);

// Every output through a link that another user planted in a shared folder
// (sticky and open to everyone, as /tmp is) and that points at a file only
// its owner may read: the link is refused, and it and the file it points at
// stay as they were.
class PlantedLinkTest : public testing::TestWithParam<OutputCase> { };

TEST_P(PlantedLinkTest, IsRefusedAndWhatItPointsAtKept)
{
    if (const auto why = WhyNoOtherUser()) {
        GTEST_SKIP() << *why;
    }
    ASSERT_TRUE(RowsOfSmallScanReady());
    const fs::path shared = Scratch() / "shared";
    const fs::path secret = Scratch() / "secret";
    fs::remove_all(shared);
    fs::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    std::ofstream(secret) << "the owner's own\n";
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    ASSERT_TRUE(RunAsOtherUser("ln -s " + secret.string() + " " + (shared / "link").string()));

    const ShellRun run = Shell(WithTarget(GetParam().line, "shared/link"));

    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(
        run.err.find("shared/link: a link made by another user in a shared folder is not followed"),
        std::string::npos)
        << run.err;
    EXPECT_EQ(ReadAll(secret), "the owner's own\n");
    EXPECT_EQ(fs::read_symlink(shared / "link"), secret);
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1)
        << "a temporary file is left";
}

std::vector<OutputCase> FileOutputs()
{
    std::vector<OutputCase> cases { { "ScanOutResumed", "$Q " + SmallScan + " --resume --out {}" },
        { "MapOut", "$Q map --out {} $R" } };
    for (const OutputCase& output : Outputs)
        if (!output.toStandardOutput)
            cases.push_back(output);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Outputs, PlantedLinkTest, testing::ValuesIn(FileOutputs()),
    [](const testing::TestParamInfo<OutputCase>& instance) { return instance.param.name; });

// A link the user keeps on purpose still leads to the file it points at:
// rows written and resumed through it, a picture replaced through it.
TEST(OwnOutputLinkTest, OutputsGoWhereItPointsAndItStays)
{
    ASSERT_TRUE(RowsOfSmallScanReady());
    const ShellRun run = Shell("rm -rf results own.jsonl own.png && mkdir results"
                               " && ln -s results/rows.jsonl own.jsonl"
                               " && ln -s results/map.png own.png && $Q "
        + SmallScan + " --out own.jsonl && $Q " + SmallScan
        + " --resume --out own.jsonl && $Q map --png own.png own.jsonl"
          " && cmp results/rows.jsonl $R && test -L own.jsonl && test -L own.png"
          " && test -s results/map.png");
    EXPECT_EQ(run.status, 0) << run.err;
}

ScanRowsText ReadRows(const std::string& text)
{
    auto read = ReadScanRows(text);
    if (auto* error = std::get_if<ScanRowsError>(&read)) {
        ADD_FAILURE() << "line " << error->line << ": " << error->message;
        return {};
    }
    return std::get<ScanRowsText>(std::move(read));
}

class ConcurrentScanTest : public testing::TestWithParam<const char*> { };

// The first scan (399 positions on one thread: seconds) holds its rows file
// to the end; the second is refused at once, and the file holds the first
// scan's rows, each once.
TEST_P(ConcurrentScanTest, TheSecondScanOnARowsFileIsRefused)
{
    const std::string scan = "$Q scan --rect 30,22,50,40 --step 1 --threads 1" + Ring + " --out ";
    const std::string rows = std::string("busy") + (*GetParam() ? "_resumed" : "") + ".jsonl";
    const ShellRun run = Shell("rm -f " + rows + "; " + scan + rows
        + " --resume & first=$!; while [ ! -s " + rows + " ]; do sleep 0.02; done; " + scan + rows
        + " " + GetParam() + "; second=$?; wait $first; echo $? $second");
    EXPECT_EQ(run.out, "0 1\n") << run.err;
    EXPECT_EQ(run.err, "quorvane-calc: " + rows + ": another scan is writing this file\n");
    EXPECT_EQ(ReadRows(ReadAll(Scratch() / rows)).rows.size(), 399u);
}

INSTANTIATE_TEST_SUITE_P(Second, ConcurrentScanTest, testing::Values("", "--resume"),
    [](const testing::TestParamInfo<const char*>& test) {
        return *test.param ? std::string("Resumed") : std::string("Anew");
    });

struct OverInputCase {
    const char* name;
    std::string line; // in a folder holding in.pat, a link to it and $R
};

void PrintTo(const OverInputCase& c, std::ostream* os)
{
    *os << c.name;
}

class OutputOverInputTest : public testing::TestWithParam<OverInputCase> { };

TEST_P(OutputOverInputTest, IsRefusedAndTheInputKept)
{
    ASSERT_TRUE(RowsOfSmallScanReady());
    const ShellRun run = Shell("cp " + Example("button_ring")
        + " in.pat && ln -sf in.pat link.pat && cp $R r.jsonl && " + GetParam().line
        + "; echo $? >status; cmp in.pat " + Example("button_ring") + " && cmp r.jsonl $R");
    EXPECT_EQ(ReadAll(Scratch() / "status"), "2\n") << run.err;
    EXPECT_NE(run.err.find("is the input"), std::string::npos) << run.err;
    EXPECT_EQ(run.status, 0) << "an input was changed";
}

INSTANTIATE_TEST_SUITE_P(Lines, OutputOverInputTest,
    testing::Values(OverInputCase { "Png", "$Q --png in.pat in.pat" },
        OverInputCase { "PngThroughALink", "$Q --png link.pat ./in.pat" },
        OverInputCase {
            "PngThroughAHardLink", "ln -f in.pat hard.pat && $Q --png hard.pat in.pat" },
        OverInputCase { "ScanOut", "$Q scan --out ./in.pat in.pat" },
        OverInputCase { "ScanPng", "$Q scan --png in.pat link.pat" },
        OverInputCase { "MapPng", "$Q map --png ./r.jsonl r.jsonl" }),
    [](const testing::TestParamInfo<OverInputCase>& test) { return test.param.name; });

// What defines a scan is its layout, finger, step, area and shard: the
// spelling of the pattern file's name is not part of it.
TEST(ResumeIdentityTest, AnotherSpellingOfTheSameLayoutResumesAndAnotherLayoutIsRefused)
{
    const std::string odd = "odd\xff.pat";
    const ShellRun run = Shell("cp " + Example("button_ring") + " ring.pat && cp ring.pat '" + odd
        + "' && $Q scan --rect 38,28,42,32 --out same.jsonl ring.pat"
        + " && $Q scan --rect 38,28,42,32 --resume --out same.jsonl ./ring.pat"
        + " && $Q scan --rect 38,28,42,32 --resume --out same.jsonl '" + odd + "'" + " && cp "
        + Example("slider") + " ring.pat"
        + " && $Q scan --rect 38,28,42,32 --resume --out same.jsonl ring.pat");
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err, "quorvane-calc: same.jsonl: holds the rows of another scan\n");
}

// A limit on the address space that leaves room for a default solve (about
// 100 MB at its peak) but not for a refinement-3 one (several GB).
TEST(SolveMemoryTest, AFailedSolveNamesItsFileAndTheNextFilesStillRun)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under ulimit -v";
#endif
    const ShellRun run = Shell("(ulimit -v 1200000; exec $Q --capacitance --refine 3 --json "
        + Example("button_ring") + " " + Example("slider") + ")");
    EXPECT_EQ(run.status, 1) << run.err;
    for (const char* name : { "button_ring.pat", "slider.pat" }) {
        EXPECT_NE(run.err.find(std::string(name) + ": field solve failed: out of memory"),
            std::string::npos)
            << run.err;
        EXPECT_NE(run.out.find(std::string(name) + "\""), std::string::npos) << run.out;
    }
    EXPECT_EQ(run.err.find("MPI_ABORT"), std::string::npos) << run.err;
    std::size_t notSolved = 0;
    for (auto at = run.out.find("\"not_solved\""); at != std::string::npos;
         at = run.out.find("\"not_solved\"", at + 1))
        ++notSolved;
    EXPECT_EQ(notSolved, 2u) << run.out;
}

struct MessageCase {
    const char* name;
    std::string line;
    const char* says;
    int status = 2;
};

void PrintTo(const MessageCase& c, std::ostream* os)
{
    *os << c.name;
}

class MessageTest : public testing::TestWithParam<MessageCase> { };

TEST_P(MessageTest, SaysWhatIsWrongInPlainWords)
{
    const ShellRun run = Shell(GetParam().line);
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    EXPECT_LT(run.err.size(), 200u) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Lines, MessageTest,
    testing::Values(MessageCase { "ThreadsZero", "$Q --threads 0" + Ring, "at least 1, not \"0\"" },
        MessageCase { "ThreadsBeyondTheBound", "$Q --threads 100000" + Ring,
            "--threads must be at most 1024, not \"100000\"" },
        MessageCase { "ScanThreadsZero", "$Q scan --threads 0" + Ring, "at least 1, not \"0\"" },
        MessageCase { "ScanThreadsBeyondTheBound", "$Q scan --threads 1025" + Ring,
            "--threads must be at most 1024, not \"1025\"" },
        // Like a file that cannot be read: the other files still run.
        MessageCase {
            "EmptyFileName", "$Q ''" + Ring, "quorvane-calc: a pattern file's name is empty\n", 1 },
        MessageCase { "ScanOfAnEmptyFileName", "$Q scan ''", "the pattern file's name is empty" },
        MessageCase { "MapOfAnEmptyFileName", "$Q map ''", "a rows file's name is empty" }),
    [](const testing::TestParamInfo<MessageCase>& test) { return test.param.name; });

} // namespace
