#include "sweep_rows.h"

#include "capacitance_report.h"
#include "output/json_line.h"
#include "physics/solver_revision.h"

#include <istream>

namespace {

using Json = nlohmann::ordered_json;

Json HeaderJson(const SweepHeader& header)
{
    Json cases = Json::array();
    for (const std::vector<double>& values : header.cases.values)
        cases.push_back(values);
    return Json { { "format", SweepRowsFormat }, { "solver", std::string(SolverRevision) },
        { "sweep",
            { { "file", header.file }, { "setting", SweepSettingJson(header.base) },
                { "keys", header.cases.keys }, { "cases", cases } } },
        { "shard", Json::array({ header.shard.k, header.shard.n }) } };
}

// What makes two headers the same sweep: all but the file's name as spelt.
Json WithoutFileName(Json header)
{
    if (header.contains("sweep") && header["sweep"].is_object())
        header["sweep"].erase("file");
    return header;
}

// The figures without the solves' times.
Json FiguresJson(const std::optional<CapacitanceFigures>& figures)
{
    Json json = CapacitanceJson(figures);
    if (!json.is_object())
        return json;
    json.erase("seconds");
    if (json.contains("levels"))
        for (Json& level : json["levels"])
            level.erase("seconds");
    return json;
}

} // namespace

std::string SweepHeaderLine(const SweepHeader& header)
{
    return JsonLine(HeaderJson(header)) + "\n";
}

std::string SweepRowLine(
    std::size_t k, const SweepSetting& setting, const std::optional<CapacitanceFigures>& figures)
{
    return JsonLine(Json { { "case", k }, { "setting", SweepSettingJson(setting) },
               { "capacitance", FiguresJson(figures) } })
        + "\n";
}

SweepRowsContent::SweepRowsContent(const SweepHeader& header)
    : header_(header)
    , line_(SweepHeaderLine(header))
{ }

RowsFileContent::Earlier SweepRowsContent::ReadEarlier(std::istream& in, const std::string& path)
{
    using Kind = ScanRowsFileProblem::Kind;
    const Json mine = HeaderJson(header_);
    EarlierRows earlier;
    bool headerRead = false;
    std::string line;
    std::size_t offset = 0;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::size_t start = offset;
        offset += line.size() + (in.eof() ? 0 : 1);
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        if (in.eof()) {
            // Cut off before its '\n': a run killed while writing it.
            earlier.cutOffLine = number;
            earlier.cutOffStart = start;
            break;
        }
        const Json json = Json::parse(line, nullptr, false);
        if (json.is_discarded() || !json.is_object())
            return ScanRowsError { number, "not a JSON object" };
        if (!headerRead) {
            if (!json.contains("sweep"))
                return ScanRowsError { number, "not a sweep's header" };
            for (const char* key : { "format", "solver" })
                if (json.value(key, Json()) != mine[key])
                    return ScanRowsFileProblem { Kind::AnotherBuild,
                        path + ": "
                            + AnotherBuildMessage(
                                BuildDifference { key, mine[key].dump(),
                                    json.contains(key) ? json[key].dump() : "none" },
                                "the file", "this build") };
            if (WithoutFileName(json) != WithoutFileName(mine))
                return ScanRowsFileProblem { Kind::AnotherScan,
                    path + ": holds the rows of another sweep or shard" };
            headerRead = true;
        } else {
            const Json index = json.value("case", Json());
            if (!index.is_number_unsigned()
                || index.get<std::size_t>() >= header_.cases.values.size()
                || !header_.shard.Holds(index.get<int>()))
                return ScanRowsError { number, "not a row of this sweep's shard" };
            if (!kept.insert(index.get<int>()).second)
                return ScanRowsError { number, "case " + index.dump() + " a second time" };
        }
        earlier.rowsEnd = offset;
    }
    if (in.bad())
        return ScanRowsError { 1, "cannot be read" };
    if (!headerRead)
        return ScanRowsError { 1, "no sweep header", true };
    return earlier;
}
