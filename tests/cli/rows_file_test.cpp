// A scan's rows file as a careless user meets it: --resume on files that are
// not rows (only an empty file or the start of this scan's header starts
// afresh; anything else is left byte for byte), rows of another build for a
// resume and a merge, FIFOs and pipes, a scan ended by a signal (no
// temporary, no empty rows file, no worker left), the lock and the file's
// check before any solve, and a merge under the same lock.

#include "physics/solver_revision.h"
#include "scratch_dir.h"
#include "shell_run.h"
#include "study/scan_json.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path Scratch()
{
    return ScratchDir("rows");
}

const std::string Calc = std::string("'") + QUORVANE_CALC_BINARY + "'";
const std::string Ring = std::string(QUORVANE_EXAMPLES_DIR) + "/button_ring.pat";

// Runs a shell command line in a folder (the scratch directory's own
// unless given); $Q stands for quorvane-calc.
ShellRun Shell(const std::string& line, const fs::path& folder = Scratch())
{
    return RunShell("{ cd '" + folder.string() + "' || exit 99; Q=" + Calc + "; " + line + "; }",
        Scratch() / "run");
}

// Nine positions around the button's electrode, without and with field
// solves (a small box, so that the solves take a fraction of a second).
const std::string SmallScan = "scan --rect 38,28,42,32 --step 2 '" + Ring + "'";
const std::string FieldScan
    = "scan --capacitance --margin 2 --rect 38,30,40,30 --step 2 '" + Ring + "'";

// The rows file of a scan, made once.
const std::string& RowsOf(const std::string& scan)
{
    static std::map<std::string, std::string> made;
    auto it = made.find(scan);
    if (it == made.end()) {
        const std::string name = "reference" + std::to_string(made.size()) + ".jsonl";
        const ShellRun run = Shell("$Q " + scan + " --out " + name);
        EXPECT_EQ(run.status, 0) << run.err;
        it = made.emplace(scan, ReadAll(Scratch() / name)).first;
    }
    return it->second;
}

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n') + 1);
}

// The names in a folder but the test's own captures.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("run.", 0) != 0)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

fs::path Folder(const std::string& name)
{
    const fs::path folder = Scratch() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// What a file holds before --resume, and whether the scan goes on with it
// (afresh or from its rows) to the rows of an uninterrupted scan.
struct ExistingCase {
    const char* name;
    const std::string* scan;
    std::function<std::string()> contents;
    bool resumes;
    const char* says; // when refused
};

void PrintTo(const ExistingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResumeOfAnExistingFileTest : public testing::TestWithParam<ExistingCase> { };

TEST_P(ResumeOfAnExistingFileTest, GoesOnOnlyFromNothingOrWhatAScanWrote)
{
    const std::string& scan = *GetParam().scan;
    const std::string& reference = RowsOf(scan);
    ASSERT_FALSE(reference.empty());
    const fs::path folder = Folder(std::string("existing_") + GetParam().name);
    const std::string contents = GetParam().contents();
    Write(folder / "rows.jsonl", contents);
    const ShellRun run
        = Shell("$Q " + scan + " --resume --out '" + (folder / "rows.jsonl").string() + "'");
    if (GetParam().resumes) {
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(ReadAll(folder / "rows.jsonl") == reference) << "not the scan's rows";
    } else {
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
        EXPECT_TRUE(ReadAll(folder / "rows.jsonl") == contents) << "the file was changed";
    }
    EXPECT_EQ(Names(folder), std::vector<std::string> { "rows.jsonl" });
}

// 100 KB of every byte value but the newline.
std::string BinaryWithoutNewline()
{
    std::string bytes;
    for (int k = 0; bytes.size() < 100'000; ++k)
        if (const char c = static_cast<char>(k % 256); c != '\n')
            bytes += c;
    return bytes;
}

// The header line with one of its solved figures changed (its first digit).
std::string OtherFigure(const std::string& header)
{
    std::string other = header;
    const std::size_t at = other.find("\"cm_ff\": ") + 9;
    other[at] = other[at] == '9' ? '8' : static_cast<char>(other[at] + 1);
    return other;
}

const char* NotRows = "is not a rows file";

INSTANTIATE_TEST_SUITE_P(Files, ResumeOfAnExistingFileTest,
    testing::Values(ExistingCase { "Empty", &SmallScan, [] { return std::string(); }, true, "" },
        // As a scan killed while writing its header leaves it.
        ExistingCase { "HeaderCut", &SmallScan,
            [] { return FirstLine(RowsOf(SmallScan)).substr(0, 300); }, true, "" },
        ExistingCase { "FieldHeaderCutInItsFigures", &FieldScan,
            [] {
                const std::string header = FirstLine(RowsOf(FieldScan));
                return header.substr(0, header.find("\"cm_ff\": ") + 12);
            },
            true, "" },
        ExistingCase { "FieldHeaderCutBeforeItsFigures", &FieldScan,
            [] { return FirstLine(RowsOf(FieldScan)).substr(0, 200); }, true, "" },
        ExistingCase { "TextWithoutNewline", &SmallScan, [] { return std::string("my notes"); },
            false, NotRows },
        ExistingCase { "MinifiedJson", &SmallScan,
            [] { return std::string(R"({"notes":["a","b"],"count":2})"); }, false, NotRows },
        ExistingCase { "BinaryWithoutNewline", &SmallScan, BinaryWithoutNewline, false, NotRows },
        ExistingCase {
            "BlankLines", &SmallScan, [] { return std::string("\n \n"); }, false, NotRows },
        ExistingCase { "HeaderWithoutItsNewline", &SmallScan,
            [] {
                const std::string header = FirstLine(RowsOf(SmallScan));
                return header.substr(0, header.size() - 1);
            },
            true, "" },
        ExistingCase { "AnotherScansHeaderCut", &SmallScan,
            [] {
                const std::string header = FirstLine(RowsOf(SmallScan));
                std::string other = header.substr(0, header.size() - 1);
                other.replace(other.find("\"step\": 2"), 9, "\"step\": 4");
                return other;
            },
            false, NotRows },
        // Four rows and the start of the fifth, as a killed scan leaves them.
        ExistingCase { "LastRowCut", &SmallScan,
            [] {
                const std::string& rows = RowsOf(SmallScan);
                std::size_t cut = 0;
                for (int line = 0; line < 5; ++line)
                    cut = rows.find('\n', cut) + 1;
                return rows.substr(0, cut + 30);
            },
            true, "" },
        // Notes added to a file of rows without a newline: not a row cut off.
        ExistingCase { "RowsThenNotes", &SmallScan,
            [] {
                const std::string& rows = RowsOf(SmallScan);
                return rows.substr(0, rows.find('\n', rows.find('\n') + 1) + 1) + "my notes";
            },
            false, "rows.jsonl:3: ends in text that is not a row; it is left as it is" },
        // Told only once the base layout is solved.
        ExistingCase { "FieldHeaderCutPastOtherFigures", &FieldScan,
            [] {
                const std::string header = OtherFigure(FirstLine(RowsOf(FieldScan)));
                return header.substr(0, header.size() - 10);
            },
            false, "holds the start of another scan's header" }),
    [](const testing::TestParamInfo<ExistingCase>& named) { return named.param.name; });

// A rows file edited as another build would have written it.
struct BuildCase {
    const char* name;
    const std::string* scan;
    const char* sed; // applied to the rows file's header
    int status; // of the resume and of the merge
    const char* key;
    const char* theirs; // as the message gives them
    std::string mine;
};

void PrintTo(const BuildCase& c, std::ostream* os)
{
    *os << c.name;
}

class AnotherBuildTest : public testing::TestWithParam<BuildCase> { };

// A resume and a merge are refused with status 2, saying which key and both
// values, and the rows file is left as it was.
TEST_P(AnotherBuildTest, ResumeAndMergeSayWhichAndBothValues)
{
    const BuildCase& c = GetParam();
    const std::string& reference = RowsOf(*c.scan);
    ASSERT_FALSE(reference.empty());
    const fs::path folder = Folder(std::string("build_") + c.name);
    Write(folder / "mine.jsonl", reference);
    Write(folder / "other.jsonl", reference);
    ASSERT_EQ(Shell("sed -i '" + std::string(c.sed) + "' other.jsonl", folder).status, 0);
    const std::string edited = ReadAll(folder / "other.jsonl");
    ASSERT_NE(edited, reference) << "the edit changed nothing";

    const ShellRun resumed = Shell("$Q " + *c.scan + " --resume --out other.jsonl", folder);
    EXPECT_EQ(resumed.status, c.status) << resumed.err;
    const ShellRun merged = Shell("$Q map mine.jsonl other.jsonl", folder);
    EXPECT_EQ(merged.status, c.status) << merged.err;
    if (c.status != 2)
        return;
    const std::string says = "quorvane-calc: other.jsonl: holds the rows of another build: "
        + std::string(c.key) + " " + c.theirs;
    EXPECT_EQ(resumed.err, says + " in the file, " + c.mine + " in this build\n");
    EXPECT_EQ(merged.err, says + " in other.jsonl, " + c.mine + " in mine.jsonl\n");
    EXPECT_EQ(resumed.out + merged.out, "");
    EXPECT_TRUE(ReadAll(folder / "other.jsonl") == edited) << "the file was changed";
}

const std::string Revision = "\"" + std::string(SolverRevision) + "\"";
const std::string Format = std::to_string(RowsFormat);

INSTANTIATE_TEST_SUITE_P(Headers, AnotherBuildTest,
    testing::Values(BuildCase { "OtherSolver", &FieldScan,
                        "1s/\"solver\": \"[^\"]*\"/\"solver\": \"2026-11-30\"/", 2, "solver",
                        "\"2026-11-30\"", Revision },
        BuildCase { "OtherFormat", &SmallScan, "1s/\"format\": [0-9]*/\"format\": 1/", 2, "format",
            "1", Format },
        BuildCase { "WrittenBeforeVersions", &FieldScan,
            "1s/\"format\": [0-9]*, \"solver\": \"[^\"]*\", //", 2, "format", "none", Format },
        BuildCase { "WithoutSolver", &FieldScan, "1s/, \"solver\": \"[^\"]*\"//", 2, "solver",
            "none", Revision },
        // The point-charge figures are the same bits whatever the solver.
        BuildCase { "OtherSolverOfPointCharges", &SmallScan,
            "1s/\"solver\": \"[^\"]*\"/\"solver\": \"2026-11-30\"/", 0, "", "", "" }),
    [](const testing::TestParamInfo<BuildCase>& named) { return named.param.name; });

// A FIFO or a pipe as --out: refused for --resume at once (there are no rows
// to go on from, and reading its own output would never end); a new scan
// writes its rows to it for the reader, whichever of the two starts first.
struct StreamCase {
    const char* name;
    std::string line; // in a folder holding the FIFO "fifo"; timeout ends a hang
    int status;
    const char* says;
};

void PrintTo(const StreamCase& c, std::ostream* os)
{
    *os << c.name;
}

class RowsToAStreamTest : public testing::TestWithParam<StreamCase> { };

TEST_P(RowsToAStreamTest, IsRefusedForAResumeAndWrittenOtherwise)
{
    const std::string& reference = RowsOf(SmallScan);
    ASSERT_FALSE(reference.empty());
    const fs::path folder = Folder(std::string("stream_") + GetParam().name);
    ASSERT_EQ(Shell("mkfifo fifo", folder).status, 0);
    // A command that would hang is ended by timeout, so that it fails.
    const ShellRun run = Shell(GetParam().line, folder);
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    if (GetParam().status == 2) {
        EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    } else {
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(ReadAll(folder / "read.jsonl") == reference) << "not the scan's rows";
    }
    EXPECT_EQ(Names(folder),
        (GetParam().status == 2 ? std::vector<std::string> { "fifo" }
                                : std::vector<std::string> { "fifo", "read.jsonl" }));
}

const std::string Timed = "timeout 60 $Q " + SmallScan;

INSTANTIATE_TEST_SUITE_P(Streams, RowsToAStreamTest,
    testing::Values(StreamCase { "ResumeOfAFifo", Timed + " --resume --out fifo", 2,
                        "fifo: is a FIFO or pipe; --resume goes on from a regular rows file" },
        StreamCase { "ResumeOfAPipe", "bash -c \"" + Timed + " --resume --out >(cat >/dev/null)\"",
            2, "is a FIFO or pipe; --resume goes on from a regular rows file" },
        StreamCase { "ReaderFirst",
            "cat fifo > read.jsonl & reader=$!; " + Timed
                + " --out fifo; status=$?; wait $reader; exit $status",
            0, "" },
        // The scan waits for its reader, as any writer of a FIFO does.
        StreamCase { "ScanFirst",
            Timed + " --out fifo & scan=$!; sleep 0.5; cat fifo > read.jsonl; wait $scan", 0, "" }),
    [](const testing::TestParamInfo<StreamCase>& named) { return named.param.name; });

// A scan ended by a signal: started as a user's shell starts it (the three
// signals at their default), signalled while it runs, it removes its
// temporary and the rows file it made empty, takes its workers with it, and
// ends as the signal ends a process (the shell's status 128 + N).
struct SignalCase {
    const char* name;
    int signal;
    std::vector<std::string> options; // after the scan's own
    bool workers; // signalled once its workers are forked
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << c.name;
}

class EndedBySignalTest : public testing::TestWithParam<SignalCase> { };

// The pids of a process's children.
std::vector<pid_t> Children(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> children;
    for (pid_t child = 0; in >> child;)
        children.push_back(child);
    return children;
}

bool Alive(pid_t pid)
{
    return kill(pid, 0) == 0;
}

// Polls until done() or the scan has ended; false when it ended first.
bool WaitUntil(pid_t scan, const std::function<bool()>& done)
{
    while (!done()) {
        if (waitpid(scan, nullptr, WNOHANG) != 0)
            return false;
        usleep(10'000);
    }
    return true;
}

TEST_P(EndedBySignalTest, LeavesNoTemporaryNoEmptyRowsFileAndNoWorker)
{
    const SignalCase& c = GetParam();
    const fs::path folder = Folder(std::string("signal_") + c.name);
    const fs::path rows = folder / "rows.jsonl";
    std::vector<std::string> args { QUORVANE_CALC_BINARY, "scan", "--rect", "30,22,50,40", "--step",
        "1" };
    args.insert(args.end(), c.options.begin(), c.options.end());
    for (const std::string& more : { std::string("--out"), rows.string(), Ring })
        args.push_back(more);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : { SIGTERM, SIGINT, SIGHUP })
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t scan = -1;
    ASSERT_EQ(posix_spawn(&scan, argv[0], nullptr, &attributes, argv.data(), environ), 0);
    posix_spawnattr_destroy(&attributes);

    // Under way: its files made, and its workers forked where it has them.
    std::vector<pid_t> workers;
    const bool running = WaitUntil(scan, [&] {
        const std::vector<std::string> names = Names(folder);
        const bool temporary = std::any_of(names.begin(), names.end(),
            [](const std::string& name) { return name.rfind(".rows.jsonl.", 0) == 0; });
        const bool resumed
            = std::find(c.options.begin(), c.options.end(), "--resume") != c.options.end();
        if (!fs::exists(rows) || (!resumed && !temporary))
            return false;
        workers = Children(scan);
        return !c.workers || workers.size() == 2;
    });
    ASSERT_TRUE(running) << "the scan ended before it was signalled";
    ASSERT_EQ(kill(scan, c.signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(scan, &status, 0), scan);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
    EXPECT_EQ(128 + WTERMSIG(status), 128 + c.signal);
    EXPECT_EQ(Names(folder), std::vector<std::string> {});
    // They end with it (killed as their parent ends); polled, as that is
    // the kernel's doing after the scan has gone.
    for (const pid_t worker : workers) {
        for (int k = 0; k < 500 && Alive(worker); ++k)
            usleep(10'000);
        EXPECT_FALSE(Alive(worker)) << "worker " << worker;
    }
}

// 399 positions on one thread (seconds); with field solves a base solve of
// seconds at --refine 2, signalled while it runs.
const std::vector<std::string> PointCharges { "--threads", "1" };
const std::vector<std::string> Workers { "--capacitance", "--refine", "2", "--jobs", "2" };
const std::vector<std::string> WorkersResumed { "--capacitance", "--refine", "2", "--jobs", "2",
    "--resume" };

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignalTest,
    testing::Values(SignalCase { "TermOfPointCharges", SIGTERM, PointCharges, false },
        SignalCase { "IntOfPointCharges", SIGINT, PointCharges, false },
        SignalCase { "HupOfPointCharges", SIGHUP, PointCharges, false },
        SignalCase { "TermWithWorkers", SIGTERM, Workers, true },
        SignalCase { "IntWithWorkers", SIGINT, Workers, true },
        SignalCase { "HupWithWorkers", SIGHUP, Workers, true },
        SignalCase { "TermWithWorkersResumed", SIGTERM, WorkersResumed, true },
        SignalCase { "IntWithWorkersResumed", SIGINT, WorkersResumed, true },
        SignalCase { "HupWithWorkersResumed", SIGHUP, WorkersResumed, true }),
    [](const testing::TestParamInfo<SignalCase>& named) { return named.param.name; });

// A scan whose rows file cannot be had is refused before it forks a worker
// or loads the solver: the dynamic loader's log of the refused run names no
// solver module (--refine 3 would take a base solve of a minute and a few GB).
struct RefusalCase {
    const char* name;
    std::string setup; // makes rows.jsonl in the folder, then the scan runs
    int status;
    const char* says;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedBeforeTheSolveTest : public testing::TestWithParam<RefusalCase> { };

TEST_P(RefusedBeforeTheSolveTest, StartsNoWorkerAndNoSolver)
{
    const fs::path folder = Folder(std::string("refused_") + GetParam().name);
    const std::string scan
        = "$Q scan --capacitance --refine 3 --jobs 2 --rect 35,27,43,35 --step 4 '" + Ring
        + "' --resume --out rows.jsonl";
    const ShellRun run
        = Shell(GetParam().setup + "; LD_DEBUG=files LD_DEBUG_OUTPUT=loader " + scan, folder);
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    EXPECT_EQ(run.err, "quorvane-calc: rows.jsonl: " + std::string(GetParam().says) + "\n");
    std::string log;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("loader.", 0) == 0)
            log += ReadAll(entry.path());
    ASSERT_NE(log.find("quorvane-calc"), std::string::npos) << "no loader's log";
    EXPECT_EQ(log.find("hypre"), std::string::npos) << "a solver was loaded";
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedBeforeTheSolveTest,
    testing::Values(
        RefusalCase { "Locked",
            // This shell holds the lock, as a scan holds it.
            "exec 9>>rows.jsonl && flock -n 9", 1, "another scan is writing this file" },
        RefusalCase { "AnotherScan",
            "$Q scan --rect 38,28,42,32 --step 2 '" + Ring + "' --out rows.jsonl", 2,
            "holds the rows of another scan" },
        RefusalCase { "NotRows", "printf 'my notes' > rows.jsonl", 2,
            "is not a rows file (it holds no scan header); it is left as it is" }),
    [](const testing::TestParamInfo<RefusalCase>& named) { return named.param.name; });

// A merge writes its rows file as a scan does: under the lock, so that it
// never replaces a file a scan is appending to.
TEST(MergedRowsTest, AreRefusedWhileAScanWritesTheFile)
{
    const std::string& reference = RowsOf(SmallScan);
    ASSERT_FALSE(reference.empty());
    const fs::path folder = Folder("merge_locked");
    Write(folder / "shard.jsonl", reference);
    Write(folder / "merged.jsonl", "rows being written\n");
    const ShellRun run = Shell(
        "exec 9>>merged.jsonl && flock -n 9 && $Q map --out merged.jsonl shard.jsonl", folder);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "quorvane-calc: merged.jsonl: another scan is writing this file\n");
    EXPECT_EQ(ReadAll(folder / "merged.jsonl"), "rows being written\n");
    EXPECT_EQ(Names(folder), (std::vector<std::string> { "merged.jsonl", "shard.jsonl" }));

    ASSERT_EQ(Shell("$Q map --out merged.jsonl shard.jsonl", folder).status, 0);
    EXPECT_TRUE(ReadAll(folder / "merged.jsonl") == reference) << "not the scan's rows";
}

} // namespace
