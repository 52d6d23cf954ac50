#include "study/linearity.h"

#include <algorithm>
#include <cmath>

double AlongLine(const CellRect& line, double column, double row)
{
    const double dc = line.c1 - line.c0, dr = line.r1 - line.r0;
    const double length = std::sqrt(dc * dc + dr * dr);
    // + 0.0 turns the -0 of the first end into 0.
    return ((column - line.c0) * dc + (row - line.r0) * dr) / length + 0.0;
}

std::optional<double> ReportedAlong(
    const CellRect& line, const std::vector<Channel>& channels, const std::vector<double>& rates)
{
    double weights = 0.0, column = 0.0, row = 0.0;
    for (std::size_t k = 0; k < channels.size(); ++k) {
        const double w = std::max(rates[k], 0.0);
        weights += w;
        column += w * channels[k].column;
        row += w * channels[k].row;
    }
    if (weights == 0.0)
        return std::nullopt;
    return AlongLine(line, column / weights, row / weights);
}

std::optional<LinearitySummary> SummariseErrors(const std::vector<double>& errors)
{
    if (errors.empty())
        return std::nullopt;
    LinearitySummary summary;
    double squares = 0.0;
    for (const double e : errors) {
        summary.maxError = std::max(summary.maxError, std::fabs(e));
        squares += e * e;
    }
    summary.rmsError = std::sqrt(squares / static_cast<double>(errors.size()));
    return summary;
}
