/*
 * Joins the rows files that the shards of a sweep wrote into one file, or only reports how
 * complete they are. MapSweepRows reads each file whole through ReadShard, holds its header
 * against the first file's, and pools the rows in a map keyed by case number, which both orders
 * them and exposes duplicates. The counts are reported before any output is opened, and a file is
 * written only when no case is missing. MergedContent then supplies the header line to
 * ScanRowsFile.
 */
#include "sweep_merge.h"

#include "exit_status.h"
#include "output/json_line.h"
#include "standard_output.h"
#include "study/scan_rows_file.h"
#include "sweep_rows.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

namespace {

using Json = nlohmann::ordered_json;

// Gives nothing for a file that cannot be read, is empty or does not start with a JSON object; the
// false makes parse return a discarded value instead of throwing.
std::optional<Json> FirstLine(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!std::getline(in, line))
        return std::nullopt;
    Json json = Json::parse(line, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

// A header without what differs between the shards of one sweep: the
// shard, and what SweepIdentity leaves out.
Json OfTheWholeSweep(Json header)
{
    // Shards 0/4 and 1/4 differ here and must still compare equal. The format and solver entries
    // stay, so rows of another build are told apart.
    header.erase("shard");
    return SweepIdentity(std::move(header));
}

// The merged file is written anew, never resumed.
class MergedContent : public RowsFileContent {
public:
    explicit MergedContent(std::string line)
        : line_(std::move(line))
    { }
    std::string Study() const override { return "sweep"; }
    std::string HeaderLine() const override { return line_; }
    Earlier ReadEarlier(std::istream&, const std::string& path) override
    {
        return ScanRowsFileProblem { ScanRowsFileProblem::Kind::NotRows, path + ": not resumed" };
    }
    std::vector<std::string_view> LineStarts() const override { return { "{\"case\": " }; }

private:
    std::string line_;
};

struct ShardRows {
    Json header;
    std::map<int, std::string> rows; // each row's line as written
};

// A shard's rows; the message names the file and the line.
std::variant<ShardRows, std::string> ReadShard(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return path + ": cannot be read";
    ShardRows shard;
    std::string line;
    // Blank lines are counted too, so that the number in a message is the line's place in the
    // file.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        // getline meets the end of the file only when the last line has no '\n'. Such a line is
        // dropped even if it parses, and its case then counts as missing unless another file has
        // it.
        if (in.eof()) {
            std::fprintf(
                stderr, "quorvane-calc: %s:%d: line cut off, left out\n", path.c_str(), number);
            break;
        }
        const Json json = Json::parse(line, nullptr, false);
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (json.is_discarded() || !json.is_object())
            return where + "not a JSON object";
        if (number == 1) {
            if (!json.contains("sweep"))
                return where + "not a sweep's header";
            shard.header = json;
            continue;
        }
        // An absent key reads as null, which is refused like a negative or fractional number.
        const Json index = json.value("case", Json());
        if (!index.is_number_unsigned())
            return where + "not a row of a sweep";
        // getline took the '\n' away, so it is put back and the line can be written out unchanged.
        shard.rows.emplace(index.get<int>(), line + "\n");
    }
    if (shard.header.is_null())
        return path + ": holds no sweep header";
    return shard;
}

} // namespace

bool IsSweepRowsFile(const std::string& path)
{
    const auto header = FirstLine(path);
    return header && header->contains("sweep");
}

int MapSweepRows(const MapCommand& command)
{
    if (command.png)
        return UsageFailure("--png draws a scan's rows; a sweep's rows have no map", "map");
    std::optional<Json> whole;
    std::map<int, std::string> rows;
    std::size_t duplicates = 0;
    for (const std::string& path : command.rowsFiles) {
        auto read = ReadShard(path);
        if (const auto* problem = std::get_if<std::string>(&read))
            return Fail(ExitUsage, *problem);
        ShardRows& shard = std::get<ShardRows>(read);
        // The first file sets the reference, so at least one rows file is needed for the code
        // after the loop.
        if (!whole)
            whole = shard.header;
        else if (OfTheWholeSweep(shard.header) != OfTheWholeSweep(*whole))
            return Fail(ExitUsage,
                path + ": holds the rows of another sweep or build than "
                    + command.rowsFiles.front());
        // emplace leaves an existing row alone: a case found in two files keeps the first file's
        // line and adds one to duplicates.
        for (auto& [index, line] : shard.rows)
            duplicates += rows.emplace(index, std::move(line)).second ? 0 : 1;
    }
    const std::size_t cases = (*whole)["sweep"].value("cases", Json::array()).size();
    std::string missingList;
    std::size_t missing = 0;
    // The count goes on past ten while the list stops there: 12 missing cases list ten numbers and
    // then " ...".
    for (std::size_t k = 0; k < cases; ++k)
        if (rows.count(static_cast<int>(k)) == 0 && ++missing <= 10)
            missingList += (missingList.empty() ? "" : " ") + std::to_string(k);
    WriteStandardOutput((*whole)["sweep"].value("file", std::string()) + ": "
        + std::to_string(rows.size()) + " of " + std::to_string(cases) + " cases\n");
    if (missing > 0)
        std::fprintf(stderr, "quorvane-calc: %zu cases missing: %s%s\n", missing,
            missingList.c_str(), missing > 10 ? " ..." : "");
    if (duplicates > 0)
        std::fprintf(
            stderr, "quorvane-calc: %zu cases given more than once (first kept)\n", duplicates);
    // Without --out the report is the whole job, and the exit status tells whether the set is
    // complete.
    if (!command.out)
        return missing > 0 ? ExitIncomplete : ExitOk;
    if (missing > 0)
        return Fail(ExitFailed, *command.out + ": not written, cases are missing");

    // The header of the whole sweep: the first shard's, as one run of every
    // case writes it.
    (*whole)["shard"] = Json::array({ 0, 1 });
    // Built after the shard was set to 0 of 1, since the line is fixed from here on.
    MergedContent content(JsonLine(*whole) + "\n");
    auto opened = ScanRowsFile::Open(*command.out, content, false);
    if (const auto* problem = std::get_if<ScanRowsFileProblem>(&opened))
        return Fail(problem->Usage() ? ExitUsage : ExitFailed, problem->message);
    ScanRowsFile& file = *std::get<std::unique_ptr<ScanRowsFile>>(opened);
    if (const auto problem = file.Start(content))
        return Fail(ExitFailed, problem->message);
    bool written = true;
    // The map runs in rising case number. A row numbered beyond the header's cases is passed over
    // without counting as a failure, and the first failed write ends the loop.
    for (auto row = rows.begin(); written && row != rows.end(); ++row)
        written = static_cast<std::size_t>(row->first) < cases ? file.Write(row->second) : true;
    // Finish is reached only if every write succeeded.
    return written && file.Finish() ? ExitOk : Fail(ExitFailed, file.Error());
}
