#include "scan_command.h"

#include "headless_host.h"
#include "json_line.h"
#include "pattern/pattern_file.h"
#include "replace_file.h"
#include "scan_options.h"
#include "study/scan_json.h"
#include "study/scan_runner.h"
#include "study_picture_loader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

int Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "quorvane-calc: %s\n", message.c_str());
    return status;
}

int CommandLineFailure(const CommandLineExit& exit, const char* command)
{
    if (exit.help) {
        std::fputs(exit.text.c_str(), stdout);
        return ExitOk;
    }
    return Fail(
        ExitUsage, exit.text + "\n(quorvane-calc " + command + " --help lists the options)");
}

std::string Line(const nlohmann::ordered_json& json)
{
    return JsonLine(json) + "\n";
}

bool ReadWholeFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Reads a rows file; a message naming the file and line when it cannot.
std::variant<ScanRowsText, std::string> ReadRowsFile(const std::string& path)
{
    std::string text;
    if (!ReadWholeFile(path, text))
        return path + ": cannot be read";
    auto read = ReadScanRows(text);
    if (const auto* error = std::get_if<ScanRowsError>(&read))
        return path + ":" + std::to_string(error->line) + ": " + error->message;
    return std::get<ScanRowsText>(std::move(read));
}

// "123/1280 positions" on one terminal line.
class ScanProgress {
public:
    ScanProgress(std::size_t total, std::size_t done)
        : total_(total)
        , done_(done)
        , shown_(StderrIsTerminal())
    { }
    void Step()
    {
        ++done_;
        if (shown_)
            std::fprintf(stderr, "\rscan %zu/%zu positions", done_, total_);
    }
    ~ScanProgress()
    {
        if (shown_)
            std::fputs("\r\033[K", stderr);
    }

private:
    std::size_t total_;
    std::size_t done_;
    bool shown_;
};

int WritePicture(
    const ScanHeader& header, const std::vector<ScanRow>& rows, const std::string& path)
{
    std::string error;
    if (!WriteStudyPictureThroughModule(header, rows, path, error))
        return Fail(ExitFailed, path + ": " + error);
    return ExitOk;
}

// The shards' rows as the rows file of the whole scan: what one process
// scanning everything with one thread writes, row for row.
std::string MergedRowsText(ScanHeader header, std::vector<ScanRow> rows)
{
    header.shard = Shard {};
    std::sort(rows.begin(), rows.end(),
        [](const ScanRow& a, const ScanRow& b) { return a.index < b.index; });
    std::string text = Line(HeaderJson(header));
    for (const ScanRow& row : rows)
        text += Line(RowJson(row));
    if (const auto summary = LinearityOfRows(rows))
        text += Line(LinearityJson(*summary));
    return text;
}

} // namespace

int RunScanCommand(const std::vector<std::string>& args)
{
    const auto parsed = ParseScanCommand(args);
    if (const auto* exit = std::get_if<CommandLineExit>(&parsed))
        return CommandLineFailure(*exit, "scan");
    const ScanCommand& command = std::get<ScanCommand>(parsed);

    PatternGridData layout;
    if (!LoadPatternFile(command.request.file, layout, PatternReader::Sources::StreamsToo))
        return Fail(ExitFailed, command.request.file + ": cannot be read");
    auto planned = PlanScan(layout, command.request);
    if (const auto* problem = std::get_if<ScanProblem>(&planned))
        return Fail(ExitUsage, command.request.file + ": " + problem->message);
    const ScanPlan& plan = std::get<ScanPlan>(planned);

    // The rows kept from an earlier run of the same scan.
    std::vector<ScanRow> rows;
    std::size_t keepBytes = 0;
    if (command.resume && std::filesystem::exists(*command.out)) {
        auto read = ReadRowsFile(*command.out);
        if (const auto* error = std::get_if<std::string>(&read))
            return Fail(ExitUsage, *error);
        ScanRowsText& earlier = std::get<ScanRowsText>(read);
        if (!(earlier.header == plan.header))
            return Fail(ExitUsage, *command.out + ": holds the rows of another scan");
        rows = std::move(earlier.rows);
        keepBytes = earlier.rowsEnd;
    }

    std::FILE* out = stdout;
    if (command.out) {
        if (keepBytes > 0)
            std::filesystem::resize_file(*command.out, keepBytes);
        out = std::fopen(command.out->c_str(), keepBytes > 0 ? "ab" : "wb");
        if (out == nullptr)
            return Fail(ExitFailed, *command.out + ": cannot be written");
    }
    if (keepBytes == 0)
        std::fputs(Line(HeaderJson(plan.header)).c_str(), out);
    std::fflush(out);

    const std::vector<int> pending = PendingIndices(plan, rows);
    {
        ScanProgress progress(rows.size() + pending.size(), rows.size());
        RunScan(plan, pending, command.threads, [&](const ScanRow& row) {
            std::fputs(Line(RowJson(row)).c_str(), out);
            std::fflush(out);
            rows.push_back(row);
            progress.Step();
        });
    }
    if (plan.header.shard.n == 1)
        if (const auto summary = LinearityOfRows(rows))
            std::fputs(Line(LinearityJson(*summary)).c_str(), out);
    const bool written = std::fflush(out) == 0 && (out == stdout || std::fclose(out) == 0);
    if (!written)
        return Fail(ExitFailed, command.out.value_or("standard output") + ": cannot be written");
    return command.png ? WritePicture(plan.header, rows, *command.png) : ExitOk;
}

int RunMapCommand(const std::vector<std::string>& args)
{
    const auto parsed = ParseMapCommand(args);
    if (const auto* exit = std::get_if<CommandLineExit>(&parsed))
        return CommandLineFailure(*exit, "map");
    const MapCommand& command = std::get<MapCommand>(parsed);

    std::optional<ScanHeader> header;
    std::vector<ScanRow> rows;
    std::vector<int> seen;
    for (const std::string& path : command.rowsFiles) {
        auto read = ReadRowsFile(path);
        if (const auto* error = std::get_if<std::string>(&read))
            return Fail(ExitUsage, *error);
        ScanRowsText& file = std::get<ScanRowsText>(read);
        if (file.cutOffLine)
            std::fprintf(stderr, "quorvane-calc: %s:%d: line cut off, left out\n", path.c_str(),
                *file.cutOffLine);
        if (!header)
            header = file.header;
        else if (!header->SameScan(file.header))
            return Fail(ExitUsage,
                path + ": holds the rows of another scan than " + command.rowsFiles.front());
        seen.resize(static_cast<std::size_t>(header->positions), 0);
        for (ScanRow& row : file.rows)
            if (seen[static_cast<std::size_t>(row.index)]++ == 0)
                rows.push_back(std::move(row));
    }

    std::size_t missing = 0, duplicates = 0;
    std::string missingList, duplicateList;
    const auto note = [](std::string& list, int index) {
        if (list.size() >= 60)
            return;
        if (!list.empty())
            list += ' ';
        list += std::to_string(index);
    };
    for (std::size_t k = 0; k < seen.size(); ++k) {
        if (seen[k] == 0) {
            ++missing;
            note(missingList, static_cast<int>(k));
        } else if (seen[k] > 1) {
            ++duplicates;
            note(duplicateList, static_cast<int>(k));
        }
    }
    std::printf("%s: %zu of %d positions", header->file.c_str(), rows.size(), header->positions);
    if (const auto summary = LinearityOfRows(rows))
        std::printf(
            ", max error %.3f cells, RMS error %.3f cells", summary->maxError, summary->rmsError);
    std::printf("\n");
    if (missing > 0)
        std::fprintf(stderr, "quorvane-calc: %zu positions missing: %s%s\n", missing,
            missingList.c_str(), missing > 10 ? " ..." : "");
    if (duplicates > 0)
        std::fprintf(stderr, "quorvane-calc: %zu positions given more than once (first kept): %s\n",
            duplicates, duplicateList.c_str());
    if (command.out) {
        if (missing > 0)
            return Fail(ExitFailed, *command.out + ": not written, positions are missing");
        if (const auto error = ReplaceFile(*command.out, MergedRowsText(*header, rows)))
            return Fail(ExitFailed, *command.out + ": " + *error);
    }
    return command.png ? WritePicture(*header, rows, *command.png) : ExitOk;
}
