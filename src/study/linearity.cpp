/*
 * Chooses a line across the Cin cells and turns channel weights into a distance along it. The line
 * comes from the Cin bounding box or from the spread of the channel centroids. A position is the
 * weighted centroid of the channels projected onto that line, and a set of errors is reduced to
 * its largest magnitude and root mean square. Missing input, such as no Cin cell or a zero weight
 * sum, gives nullopt.
 */
#include "study/linearity.h"

#include <algorithm>
#include <cmath>

// Projects the point onto the line and returns cells from its first end. From (2, 5) to (10, 5),
// the point (6, 9) gives 4 * 8 / 8 = 4. The two ends must differ, because their distance is the
// divisor.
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
    std::vector<double> weights;
    // A negative rate would push the centroid away from its channel, so it counts as 0; with no
    // positive rate the result is nullopt.
    for (const double rate : rates)
        weights.push_back(std::max(rate, 0.0));
    return WeightedAlong(line, channels, weights);
}

std::optional<double> WeightedAlong(
    const CellRect& line, const std::vector<Channel>& channels, const std::vector<double>& weight)
{
    double weights = 0.0, column = 0.0, row = 0.0;
    for (std::size_t k = 0; k < channels.size(); ++k) {
        // weight needs an entry for each channel, in the same order. Weights 1 and 3 at columns 2
        // and 6 give 20 / 4 = 5.
        const double w = weight[k];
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

std::optional<CellRect> SliderLine(const PatternGridData& grid)
{
    std::optional<CellRect> box;
    for (int row = 0; row < VisibleRows; ++row)
        for (int column = 0; column < GridColumns; ++column) {
            if (grid.At(column, row) != Cin)
                continue;
            if (!box)
                box = CellRect { column, row, column, row };
            box->c0 = std::min(box->c0, column);
            box->c1 = std::max(box->c1, column);
            box->r1 = row; // rows are visited in order
        }
    if (!box)
        return std::nullopt;
    // A square box gives a horizontal line. Columns 4 to 19 and rows 10 to 13 give row 11, from
    // column 4 to 19.
    if (box->c1 - box->c0 >= box->r1 - box->r0) {
        const int middle = (box->r0 + box->r1) / 2;
        return CellRect { box->c0, middle, box->c1, middle };
    }
    const int middle = (box->c0 + box->c1) / 2;
    return CellRect { middle, box->r0, middle, box->r1 };
}

std::optional<CellRect> ChannelAxisLine(const PatternGridData& grid)
{
    // Cin cells below the visible rows would otherwise add channels or shift their centroids.
    PatternGridData visible = grid;
    for (int row = VisibleRows; row < GridRows; ++row)
        for (int column = 0; column < GridColumns; ++column)
            visible.At(column, row) = Empty;
    const std::vector<Channel> channels = FindChannels(visible).channels;
    if (channels.size() < 2)
        return SliderLine(visible);
    const auto count = static_cast<double>(channels.size());
    double meanColumn = 0.0, meanRow = 0.0;
    for (const Channel& channel : channels) {
        meanColumn += channel.column / count;
        meanRow += channel.row / count;
    }
    // Each centroid counts once, however many cells its channel has. Centroids (2, 2) and (6, 6)
    // give cc = rr = cr = 8, hence an angle of 45 degrees.
    double cc = 0.0, rr = 0.0, cr = 0.0;
    for (const Channel& channel : channels) {
        const double dc = channel.column - meanColumn, dr = channel.row - meanRow;
        cc += dc * dc;
        rr += dr * dr;
        cr += dc * dr;
    }
    // The direction of the largest spread; along the row when the
    // centroids spread alike in every direction.
    const double angle = 0.5 * std::atan2(2.0 * cr, cc - rr);
    const double uc = std::cos(angle), ur = std::sin(angle);
    double first = 0.0, last = 0.0;
    for (int row = 0; row < VisibleRows; ++row)
        for (int column = 0; column < GridColumns; ++column)
            if (visible.At(column, row) == Cin) {
                // The signed distance from the mean along the axis; its extremes over the Cin
                // cells, not the centroids, set the line's ends.
                const double t = (column - meanColumn) * uc + (row - meanRow) * ur;
                first = std::min(first, t);
                last = std::max(last, t);
            }
    // An end on a slanted axis can fall outside the grid, so it is rounded and then clamped to a
    // visible cell.
    const auto cell = [](double value, int cells) {
        return std::clamp(static_cast<int>(std::lround(value)), 0, cells - 1);
    };
    return CellRect { cell(meanColumn + first * uc, GridColumns),
        cell(meanRow + first * ur, VisibleRows), cell(meanColumn + last * uc, GridColumns),
        cell(meanRow + last * ur, VisibleRows) };
}
