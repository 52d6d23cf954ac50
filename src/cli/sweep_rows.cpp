/*
 * Writes the JSON Lines of a sweep and reads them back. SweepHeaderLine and the SweepRowLine
 * overloads produce the lines; SweepRowsContent::ReadEarlier checks an existing file against this
 * run's header and notes in kept which cases need no new solve. For decisions and plots,
 * CasePartsOfRows and PairFiguresOfRows turn row lines into figures with their errors, and
 * SweepPlotOf groups such figures into curves. A row's "case" number ties it all together: it is
 * the position of its values in header.cases.values.
 */
#include "sweep_rows.h"

#include "capacitance_report.h"
#include "output/json_line.h"
#include "physics/solver_revision.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <map>

namespace {

using Json = nlohmann::ordered_json;

// Serves both for writing the header and for comparing an earlier one with it, so an entry added
// here also becomes something a resume must match. ordered_json keeps the keys in the order
// listed.
Json HeaderJson(const SweepHeader& header)
{
    // Starts as an array, so that a sweep without cases gives [] and not null.
    Json cases = Json::array();
    for (const std::vector<double>& values : header.cases.values)
        cases.push_back(values);
    return Json { { "format", SweepRowsFormat }, { "solver", std::string(SolverRevision) },
        { "sweep",
            { { "file", header.base.file },
                { "setting",
                    header.sensorSetting.is_null() ? SettingJson(header.base)
                                                   : header.sensorSetting },
                { "keys", header.cases.keys }, { "cases", cases } } },
        { "shard", Json::array({ header.shard.k, header.shard.n }) } };
}

// The figures without the solves' times.
Json WithoutTimes(Json json)
{
    // Figures that are missing arrive as something other than an object, on which erase would
    // throw; they pass through unchanged.
    if (!json.is_object())
        return json;
    // Times differ from run to run, and with them the same case would not give the same bytes
    // twice.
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

// What makes two headers the same sweep: format, solver, keys, cases, shard and the rest of the
// setting stay, while file names and the setting's version go. A pattern file that was renamed
// therefore still matches its rows.
Json SweepIdentity(Json header)
{
    if (!header.contains("sweep") || !header["sweep"].is_object())
        return header;
    Json& sweep = header["sweep"];
    sweep.erase("file");
    // A setting that is not an object is left as it is and compared whole.
    if (sweep.contains("setting") && sweep["setting"].is_object())
        for (const char* key : { "file", "version" })
            sweep["setting"].erase(key);
    return header;
}

// The closing '\n' is more than layout: ReadEarlier takes a last line without it for one cut off
// in writing.
std::string SweepRowLine(std::size_t k, const Json& setting, Json capacitance)
{
    return JsonLine(Json { { "case", k }, { "setting", setting },
               { "capacitance", WithoutTimes(std::move(capacitance)) } })
        + "\n";
}

// For a pattern file's case; it goes through the overload above, so both kinds of row share one
// layout.
std::string SweepRowLine(
    std::size_t k, const ResultSetting& record, const std::optional<CapacitanceFigures>& figures)
{
    return SweepRowLine(k, SettingJson(record), CapacitanceJson(figures));
}

SweepRowsContent::SweepRowsContent(const SweepHeader& header)
    : header_(header)
    , line_(SweepHeaderLine(header))
{ }

// Passes once over the file and returns either where the usable rows end or the first reason to
// refuse it. Case numbers go into kept as they are read.
RowsFileContent::Earlier SweepRowsContent::ReadEarlier(std::istream& in, const std::string& path)
{
    using Kind = ScanRowsFileProblem::Kind;
    const Json mine = HeaderJson(header_);
    EarlierRows earlier;
    bool headerRead = false;
    std::string line;
    std::size_t offset = 0;
    for (int number = 1; std::getline(in, line); ++number) {
        // Follows the byte position of each line. getline drops the '\n', hence the 1, except at
        // the end of the file where there was none: a header of 100 characters puts the next line
        // at 101.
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
        // The first line that is not blank has to be the header.
        if (!headerRead) {
            if (!json.contains("sweep"))
                return ScanRowsError { number, "not a sweep's header" };
            // Checked before the identity, which holds these two keys as well and would report
            // another build as merely another sweep.
            for (const char* key : { "format", "solver" })
                if (json.value(key, Json()) != mine[key])
                    return ScanRowsFileProblem { Kind::AnotherBuild,
                        path + ": "
                            + AnotherBuildMessage(
                                BuildDifference { key, mine[key].dump(),
                                    json.contains(key) ? json[key].dump() : "none" },
                                "the file", "this build") };
            // The shard is still part of this comparison, so a file of 0/4 cannot be resumed as
            // 1/4.
            if (SweepIdentity(json) != SweepIdentity(mine))
                return ScanRowsFileProblem { Kind::AnotherScan,
                    path + ": holds the rows of another sweep or shard" };
            headerRead = true;
        } else {
            // The order of the tests matters: the number is known to be unsigned and within the
            // cases before it is converted for the shard's test.
            const Json index = json.value("case", Json());
            if (!index.is_number_unsigned()
                || index.get<std::size_t>() >= header_.cases.values.size()
                || !header_.shard.Holds(index.get<int>()))
                return ScanRowsError { number, "not a row of this sweep's shard" };
            // A second row for a case is an error here, since either of the two could be the one
            // to keep.
            if (!kept.insert(index.get<int>()).second)
                return ScanRowsError { number, "case " + index.dump() + " a second time" };
        }
        // Moves on only past a valid header or row, so a cut-off line or trailing blank lines lie
        // beyond rowsEnd.
        earlier.rowsEnd = offset;
    }
    if (in.bad())
        return ScanRowsError { 1, "cannot be read" };
    // Reached by an empty file, one of blank lines only, or one whose header was itself cut off.
    if (!headerRead)
        return ScanRowsError { 1, "no sweep header", true };
    return earlier;
}

namespace {

// A number of a row's JSON with its relative error, where both are numbers.
std::optional<Band> BandOf(const Json& value, const Json& error)
{
    // A null figure, or an error without a numeric "relative", gives no band, where get would
    // throw.
    if (!value.is_number() || !error.is_object() || !error.contains("relative")
        || !error["relative"].is_number())
        return std::nullopt;
    return Band { value.get<double>(), error["relative"].get<double>() };
}

// Reads a row's "capacitance" object. Cm without the finger and Cp are required, and the row is
// given up without them; Cm with the finger and ΔC may be absent.
std::optional<CaseParts> PartsOfRow(const Json& c)
{
    if (!c.is_object() || !c.contains("cm_ff") || !c.contains("error"))
        return std::nullopt;
    const Json& cm = c["cm_ff"];
    const Json& error = c["error"];
    if (!cm.is_array() || cm.size() != 2 || !error.is_object() || !error.contains("cm")
        || !error["cm"].is_array() || error["cm"].size() != 2)
        return std::nullopt;
    const auto cm0 = BandOf(cm[0], error["cm"][0]);
    // A missing key reads as null, which BandOf turns into no band.
    const auto cp = BandOf(c.value("cp_ff", Json()), error.value("cp", Json()));
    if (!cm0 || !cp)
        return std::nullopt;
    return CaseParts { *cm0, BandOf(cm[1], error["cm"][1]),
        BandOf(c.value("delta_ff", Json()), error.value("delta", Json())), *cp };
}

// The number as JsonLine writes it, so that a curve's label reads like the value in the header
// line.
std::string ValueText(double value)
{
    return JsonLine(Json(value));
}

// A pair of a sensor's row: its "pairs" entry, and its sense electrode's
// Cp from "electrodes".
std::optional<CaseParts> PartsOfPair(const Json& pair, const Json& electrodes)
{
    if (!pair.is_object() || !pair.contains("sense") || !pair["sense"].is_string()
        || !electrodes.is_object())
        return std::nullopt;
    const Json sense = electrodes.value(pair["sense"].get<std::string>(), Json());
    if (!sense.is_object())
        return std::nullopt;
    // A copy with the sense electrode's Cp moved in, which gives the pair the shape of a pattern
    // file's row and lets PartsOfRow read both.
    Json flat = pair;
    flat["cp_ff"] = sense.value("cp_ff", Json());
    // Asking for an absent "error" adds a null one to the copy; PartsOfRow then turns the pair
    // down.
    if (flat["error"].is_object() && sense.contains("error") && sense["error"].is_object())
        flat["error"]["cp"] = sense["error"].value("cp", Json());
    return PartsOfRow(flat);
}

// Each row of the header's cases with its case, as parsed.
template <typename Use>
void ForEachRow(const SweepHeader& header, const std::vector<std::string>& lines, Use use)
{
    // Lines that do not parse or have no case number, the header among them, are skipped without a
    // message.
    for (const std::string& line : lines) {
        const Json row = Json::parse(line, nullptr, false);
        if (row.is_discarded() || !row.is_object() || !row.contains("case")
            || !row["case"].is_number_unsigned())
            continue;
        const auto k = row["case"].get<std::size_t>();
        // Callers use k as an index into the header's values, so a row beyond them must not reach
        // them.
        if (k < header.cases.values.size())
            use(k, row.value("capacitance", Json()));
    }
}

} // namespace

// Keeps the order of the lines and leaves out rows without the figures PartsOfRow needs.
std::vector<std::pair<std::size_t, CaseParts>> CasePartsOfRows(
    const SweepHeader& header, const std::vector<std::string>& lines)
{
    std::vector<std::pair<std::size_t, CaseParts>> parts;
    ForEachRow(header, lines, [&](std::size_t k, const Json& capacitance) {
        if (auto read = PartsOfRow(capacitance))
            parts.emplace_back(k, *read);
    });
    return parts;
}

std::vector<SweepPairFigures> PairFiguresOfRows(
    const SweepHeader& header, const std::vector<std::string>& lines)
{
    std::vector<SweepPairFigures> parts;
    ForEachRow(header, lines, [&](std::size_t k, const Json& capacitance) {
        if (!capacitance.is_object() || !capacitance.contains("pairs")
            || !capacitance["pairs"].is_array())
            return;
        // PartsOfPair has to succeed first: it establishes that the pair is an object with a
        // "sense" string, which the calls after it rely on.
        for (const Json& pair : capacitance["pairs"])
            if (auto read = PartsOfPair(pair, capacitance.value("electrodes", Json()));
                read && pair.value("drive", Json()).is_string())
                parts.push_back({ k, pair["drive"].get<std::string>(),
                    pair["sense"].get<std::string>(), *read });
    });
    return parts;
}

SweepPlot SweepPlotOfRows(const SweepHeader& header, const std::vector<std::string>& lines)
{
    return SweepPlotOf(header, CasePartsOfRows(header, lines));
}

// Makes one figure for each entry of plotted, with the first key along x and a curve for each
// combination of the other keys' values.
SweepPlot SweepPlotOf(
    const SweepHeader& header, const std::vector<std::pair<std::size_t, CaseParts>>& parts)
{
    const SweepCases& cases = header.cases;
    SweepPlot plot { header.base.file, cases.keys.empty() ? std::string() : cases.keys[0], {}, {} };
    // Cm0 and Cp are in every case; as optional bands they go by the same
    // rule as the figures a case may lack.
    struct Plotted {
        const char* name;
        std::optional<Band> (*band)(const CaseParts&);
    };
    const Plotted plotted[] = {
        { "ΔCm (fF)", [](const CaseParts& p) { return p.delta; } },
        { "Cm without the finger (fF)", [](const CaseParts& p) { return std::optional(p.cm0); } },
        { "Cm with the finger (fF)", [](const CaseParts& p) { return p.cm1; } },
        { "Cp (fF)", [](const CaseParts& p) { return std::optional(p.cp); } },
    };
    // Filled in the order of plotted, because the index f below is used for both.
    for (const Plotted& figure : plotted)
        plot.figures.push_back(SweepPlotFigure { figure.name, {} });
    // The map finds a curve by its label, but would sort "b=10" before "b=9"; order remembers the
    // labels as they first appeared.
    std::vector<std::map<std::string, SweepPlotCurve>> curves(plot.figures.size());
    std::vector<std::vector<std::string>> order(plot.figures.size());
    for (const auto& [k, caseParts] : parts) {
        // Keys a, b, c with values 1, 2, 3 give "b=2, c=3". With a single key the label is empty
        // and all points share one curve.
        std::string label;
        for (std::size_t a = 1; a < cases.keys.size(); ++a)
            label += (label.empty() ? "" : ", ") + cases.keys[a] + "="
                + ValueText(cases.values[k][a]);
        for (std::size_t f = 0; f < plot.figures.size(); ++f) {
            const std::optional<Band> band = plotted[f].band(caseParts);
            // The curve simply lacks this point; the case's other figures are still plotted.
            if (!band)
                continue;
            auto [at, added] = curves[f].try_emplace(label);
            if (added)
                order[f].push_back(label);
            at->second.label = label;
            at->second.x.push_back(cases.values[k][0]);
            at->second.y.push_back(band->value);
            // From relative to absolute: 0.02 of a ΔCm of -5 fF is an error bar of 0.1 fF.
            at->second.error.push_back(band->relative * std::abs(band->value));
        }
    }
    for (std::size_t f = 0; f < plot.figures.size(); ++f)
        for (const std::string& label : order[f]) {
            // Along x, as a table of cases may list them in any order.
            SweepPlotCurve& curve = curves[f][label];
            // Positions are sorted instead of the points, so that x, y and error move together: x
            // of 3, 1, 2 gives the order 1, 2, 0.
            std::vector<std::size_t> byX(curve.x.size());
            for (std::size_t k = 0; k < byX.size(); ++k)
                byX[k] = k;
            // Stable, so points with equal x stay in the order of their rows.
            std::stable_sort(byX.begin(), byX.end(),
                [&](std::size_t a, std::size_t b) { return curve.x[a] < curve.x[b]; });
            SweepPlotCurve sorted { curve.label, {}, {}, {} };
            for (const std::size_t k : byX) {
                sorted.x.push_back(curve.x[k]);
                sorted.y.push_back(curve.y[k]);
                sorted.error.push_back(curve.error[k]);
            }
            plot.figures[f].curves.push_back(std::move(sorted));
        }
    return plot;
}
