#pragma once
// A scan's rows file on the disk, in one place: its lines (the JSON values of
// scan_json.h, one per line as JsonLine writes them), reading it back as a
// stream, and writing it for a scan, anew or resumed.
//
// A scan holds an exclusive lock (flock) on its rows file from start to end,
// taken before its first solve; a second scan on the same file is refused at
// once rather than kept waiting, so that two runs can never interleave their
// rows.

#include "output/atomic_file.h"
#include "study/scan_json.h"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The lines of a rows file, each with its '\n'.
std::string HeaderLine(const ScanHeader& header);
std::string RowLine(const ScanRow& row);
std::string LinearityLine(
    const LinearitySummary& summary, std::optional<double> pitchMm = std::nullopt);

// Reads a rows file; the message names the file and, for a wrong line, the
// line.
std::variant<ScanRowsText, std::string> ReadScanRowsFile(const std::string& path);

struct ScanRowsFileProblem {
    enum class Kind {
        AnotherScan, // --resume of a file that holds another scan's rows
        AnotherBuild, // --resume of rows another build wrote (format, solver)
        NotRows, // --resume of a file that is neither rows nor the start of them
        Locked, // another scan is writing it
        CannotWrite, // the system's reason is in the message
        CannotRead, // a rows file that cannot be resumed from
    } kind;
    std::string message; // names the file
    // Whether the command line asked for the impossible (status 2) rather
    // than the system failing it.
    bool Usage() const { return kind != Kind::Locked && kind != Kind::CannotWrite; }
};

// What a resume or a merge says of rows from another build: "holds the rows
// of another build: solver "a" in the file, "b" in this build", naming
// theirs and mine.
std::string AnotherBuildMessage(
    const BuildDifference& difference, const std::string& theirs, const std::string& mine);

// Where an earlier rows file's complete lines end, as its study's reading
// finds them.
struct EarlierRows {
    // Bytes up to the end of the last complete line that holds the header or
    // a row: where a resumed study goes on writing.
    std::size_t rowsEnd = 0;
    // The line number of a last line cut off before its end, and where in
    // the file it starts.
    std::optional<int> cutOffLine;
    std::size_t cutOffStart = 0;
};

// What a rows file holds, as the study that writes it reads and writes its
// lines; ScanRowsFile does the rest (the lock, the new file put in place,
// the resumed one cut after its last complete row) for scans and sweeps
// alike.
class RowsFileContent {
public:
    virtual ~RowsFileContent() = default;
    // The study in messages: "another scan is writing this file".
    virtual std::string Study() const { return "scan"; }
    // The header line of this run, '\n' included.
    virtual std::string HeaderLine() const = 0;
    // How many bytes of that line are known before the study's solves.
    virtual std::size_t KnownBeforeSolves(const std::string& line) const { return line.size(); }
    // Reads an earlier file of the study and keeps its rows: where they end,
    // or why they cannot be resumed from (a ScanRowsError with noHeader when
    // the file holds no complete header).
    using Earlier = std::variant<EarlierRows, ScanRowsError, ScanRowsFileProblem>;
    virtual Earlier ReadEarlier(std::istream& in, const std::string& path) = 0;
    // How each line after the header starts ("{\"index\": "): a line cut off
    // at the end of the file is one of these, or text of other hands.
    virtual std::vector<std::string_view> LineStarts() const = 0;
};

// The rows file a scan writes, in two steps: Open locks it and checks what
// it holds before the scan spends anything on solves; Start writes the
// header once the base layout's figures are known.
//
// A new scan goes to a temporary file that replaces the old one only when
// the scan is complete (Finish). A resumed scan keeps the complete rows of
// the file and appends to it, so that a killed run can be resumed again; it
// starts afresh only on an empty file or the start of this scan's header (a
// scan killed while writing it), and refuses anything else, which it leaves
// as it was. A resumed file must be a regular file: the lock is taken
// without waiting on the open, and a FIFO or pipe is refused. A new scan's
// rows go to a FIFO, pipe or device as they are written, without a lock.
class ScanRowsFile {
public:
    // Opens path for the scan of header, with the rows kept from an earlier
    // run of the same scan and shard when resume is set. The header's base
    // figures need not be known yet.
    static std::variant<std::unique_ptr<ScanRowsFile>, ScanRowsFileProblem> Open(
        const std::string& path, const ScanHeader& header, bool resume);
    // The same for any study's rows: content keeps the earlier rows.
    static std::variant<std::unique_ptr<ScanRowsFile>, ScanRowsFileProblem> Open(
        const std::string& path, RowsFileContent& content, bool resume);
    // Writes the header of the scan opened, now with its base figures,
    // where the file starts afresh.
    std::optional<ScanRowsFileProblem> Start(const ScanHeader& header);
    std::optional<ScanRowsFileProblem> Start(const RowsFileContent& content);
    ~ScanRowsFile();

    // The rows kept from the earlier run (empty for a new scan).
    std::vector<ScanRow>& Kept() { return kept_; }

    // Each false after the first failure; Error() names the file and says why.
    bool Write(const std::string& line);
    bool Finish();
    const std::string& Error() const;

private:
    ScanRowsFile() = default;
    std::optional<ScanRowsFileProblem> CheckEarlier(RowsFileContent& content);
    bool IsStartOf(const std::string& headerLine, std::size_t known) const;

    std::string path_; // the name given, for messages
    std::string written_; // the file it leads to (output_target.h)
    int lockFd_ = -1; // the lock, and for a resumed scan the file written
    bool created_ = false; // made empty by Open, removed again if the scan fails
    bool finished_ = false;
    std::optional<AtomicFile> anew_; // a new scan's temporary file
    // A resumed file: where its rows end, or its size when it holds the
    // start of a header only.
    std::optional<std::size_t> rowsEnd_;
    std::size_t headerStart_ = 0;
    std::vector<ScanRow> kept_;
    std::string error_;
};
