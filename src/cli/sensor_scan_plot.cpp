/*
 * Turns the rows of a finger scan into a plot description: a heat table for a rectangular area,
 * curves against the place along the line for any other shape. SensorScanPlot picks the branch
 * from the header's shape and hands the rows to MapOf or FigureAlong, which both pass figures
 * through WithError so that a missing number leaves a gap instead of a zero. Nothing is kept
 * between calls. A result is either the plot or a sentence saying why there is none.
 */
#include "sensor_scan_plot.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

using Json = nlohmann::ordered_json;

// A figure and its ± in its unit from the figure and its relative error;
// nullopt where the row has no number.
std::optional<std::pair<double, double>> WithError(const Json& value, const Json& error)
{
    if (!value.is_number())
        return std::nullopt;
    const double v = value.get<double>();
    // A figure without a relative error keeps its value and gets ± 0. The fabs keeps the ±
    // positive for negative figures: -2.0 with a relative error of 0.05 gives { -2.0, 0.1 }.
    const double relative = error.is_object() && error.value("relative", Json()).is_number()
        ? error["relative"].get<double>()
        : 0.0;
    return std::pair { v, relative * std::fabs(v) };
}

// The result points into row, so it is good only while that row lives and is unchanged; nullptr
// when no pair has both names.
const Json* PairOf(const Json& row, const PairChoice& name)
{
    for (const Json& pair : row["capacitance"]["pairs"])
        if (pair["drive"] == name.drive && pair["sense"] == name.sense)
            return &pair;
    return nullptr;
}

std::string Named(const PairChoice& pair)
{
    return pair.drive + "\u2013" + pair.sense;
}

// The index of value among the ascending distinct values.
std::size_t IndexOf(const std::vector<double>& values, double value)
{
    // The value must be among the values, since lower_bound otherwise gives the place of the next
    // larger one. MapOf meets this by building its axes from the same rows it looks up: 2.5 in {
    // 0, 2.5, 5 } gives 1.
    return static_cast<std::size_t>(
        std::lower_bound(values.begin(), values.end(), value) - values.begin());
}

SweepHeatTable MapOf(const std::vector<Json>& rows, const PairChoice& pair)
{
    SweepHeatTable table;
    table.columnKey = "x (mm)";
    table.rowKey = "y (mm)";
    table.figure = "\u0394Cm " + Named(pair);
    table.unit = "fF";
    for (const Json& row : rows) {
        table.columns.push_back(row["at_mm"][0].get<double>());
        table.rows.push_back(row["at_mm"][1].get<double>());
    }
    // Each row adds its x and y, so both axes hold repeats until they are sorted; unique drops
    // only neighbouring equals and needs the sort first.
    for (auto* axis : { &table.columns, &table.rows }) {
        std::sort(axis->begin(), axis->end());
        axis->erase(std::unique(axis->begin(), axis->end()), axis->end());
    }
    // y grows upward, as in the sensor's picture: the top row is the largest.
    std::reverse(table.rows.begin(), table.rows.end());
    // IndexOf searches ascending values, and table.rows now descends.
    std::vector<double> ascendingRows(table.rows.rbegin(), table.rows.rend());
    // Cells start out default and stay so for positions with no row, no such pair or no number.
    table.cells.resize(table.columns.size() * table.rows.size());
    for (const Json& row : rows) {
        const Json* figures = PairOf(row, pair);
        if (figures == nullptr)
            continue;
        const auto delta = WithError((*figures)["delta_ff"], (*figures)["error"]["delta"]);
        if (!delta)
            continue;
        const std::size_t c = IndexOf(table.columns, row["at_mm"][0].get<double>());
        // Counts down from the top: with y at 0, 5 and 10, y = 10 has ascending index 2 and lands
        // in row 3 - 1 - 2 = 0. Cells go row by row, so with 4 columns r = 2 and c = 1 is cell 9.
        const std::size_t r
            = table.rows.size() - 1 - IndexOf(ascendingRows, row["at_mm"][1].get<double>());
        table.cells[r * table.columns.size() + c]
            = SweepHeatCell { delta->first, delta->second, SweepHeatCell::Mark::Unjudged };
    }
    return table;
}

// A curve per name of the figure's values in the rows, against the place
// along the line.
SweepPlotFigure FigureAlong(const std::vector<Json>& rows, const std::string& name,
    const std::function<
        std::vector<std::pair<std::string, std::optional<std::pair<double, double>>>>(
            const Json& capacitance)>& values)
{
    SweepPlotFigure figure { name, {} };
    // Holds indices, not pointers, because a push_back on the curves may move them.
    std::map<std::string, std::size_t> curveOf;
    for (const Json& row : rows) {
        const double along = row["line"]["along_mm"].get<double>();
        for (const auto& [label, value] : values(row["capacitance"])) {
            if (!value)
                continue;
            // The size before the push_back is the new curve's index. Curves thus stand in the
            // order their labels first have a value, and a label without one gets no curve.
            auto [found, added] = curveOf.try_emplace(label, figure.curves.size());
            if (added)
                figure.curves.push_back({ label, {}, {}, {} });
            SweepPlotCurve& curve = figure.curves[found->second];
            curve.x.push_back(along);
            curve.y.push_back(value->first);
            curve.error.push_back(value->second);
        }
    }
    return figure;
}

} // namespace

std::optional<PairChoice> ParsePairName(const std::string& text)
{
    // Takes exactly one colon with text on both sides: "D:S" parses, while "D:", ":S" and "D:S:T"
    // give nullopt.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()
        || text.find(':', colon + 1) != std::string::npos)
        return std::nullopt;
    return PairChoice { text.substr(0, colon), text.substr(colon + 1) };
}

std::variant<SweepPlot, std::string> SensorScanPlot(
    const Json& header, const std::vector<Json>& rows, const std::optional<PairChoice>& pair)
{
    const Json& scan = header["sensor_scan"];
    SweepPlot plot;
    plot.title = scan["file"].get<std::string>();
    // Must come before the rect branch, which reads rows.front().
    if (rows.empty())
        return std::string("no position of the scan to draw");
    if (scan["area"]["shape"] == "rect") {
        std::optional<PairChoice> shown = pair;
        const Json& pairs = rows.front()["capacitance"]["pairs"];
        // Without a choice the first row's first pair is mapped. A chosen pair is checked against
        // the first row only; MapOf skips later rows that lack it.
        if (!shown) {
            if (pairs.empty())
                return std::string("the sensor has no drive-sense pair to map");
            shown = PairChoice { pairs[0]["drive"], pairs[0]["sense"] };
        } else if (PairOf(rows.front(), *shown) == nullptr)
            return "--pair " + shown->drive + ":" + shown->sense
                + ": the sensor has no such drive-sense pair";
        plot.xKey = "x (mm)";
        plot.table = MapOf(rows, *shown);
        return plot;
    }
    plot.xKey = "along the line (mm)";
    using Values = std::vector<std::pair<std::string, std::optional<std::pair<double, double>>>>;
    plot.figures.push_back(FigureAlong(rows, "\u0394Cp (fF)", [](const Json& c) {
        Values values;
        for (const auto& [name, e] : c["electrodes"].items())
            if (e["role"] == "sense")
                values.emplace_back(name, WithError(e["delta_cp_ff"], e["error"]["delta_cp"]));
        return values;
    }));
    plot.figures.push_back(FigureAlong(rows, "\u0394Cm (fF)", [](const Json& c) {
        Values values;
        for (const Json& p : c["pairs"])
            values.emplace_back(
                Named({ p["drive"], p["sense"] }), WithError(p["delta_ff"], p["error"]["delta"]));
        return values;
    }));
    SweepPlotFigure reported { "reported place (mm)", { { "reported", {}, {}, {} } } };
    SweepPlotFigure errors { "error (mm)", { { "reported - true", {}, {}, {} } } };
    for (const Json& row : rows) {
        const Json& line = row["line"];
        // A position where no place was reported is left out of both figures, so their curves keep
        // the same x values.
        if (!line["reported_mm"].is_number())
            continue;
        // The pairs carry pointers because the loop works on copies of them; the points must reach
        // reported and errors themselves.
        for (auto [figure, key] :
            { std::pair { &reported, "reported_mm" }, std::pair { &errors, "error_mm" } }) {
            SweepPlotCurve& curve = figure->curves.front();
            curve.x.push_back(line["along_mm"].get<double>());
            curve.y.push_back(line[key].get<double>());
            curve.error.push_back(0.0);
        }
    }
    for (SweepPlotFigure* figure : { &reported, &errors })
        plot.figures.push_back(std::move(*figure));
    // Drops a capacitance figure for which no row had a number, such as ΔCm for a sensor without
    // pairs.
    std::erase_if(plot.figures, [](const SweepPlotFigure& f) { return f.curves.empty(); });
    return plot;
}
