#pragma once
// Channels: Cin cells that touch along an edge form one channel, numbered in
// the reading order (row by row, left to right) of their first cell. A
// channel's share of a pass is the flux of the lines that start in its
// cells.

#include "calc/charge_model.h"
#include "calc/field_line_tracer.h"
#include "pattern/pattern_grid.h"

#include <array>
#include <vector>

struct Channel {
    int cells = 0;
    // Mean column and row of its cells, in cells.
    double column = 0.0;
    double row = 0.0;
    bool operator==(const Channel&) const = default;
};

struct ChannelMap {
    std::vector<Channel> channels;
    std::array<int, GridCells> channelOf {}; // -1 for a cell that is not Cin
};

ChannelMap FindChannels(const PatternGridData& grid);

// The channel of each Cin charge of the model, in the model's order.
std::vector<int> ChannelOfCinCharges(const ChannelMap& map, const ChargeModel& model);

// Adds up each channel's flux in candidate order, as the pass adds up its own.
class ChannelShares {
public:
    ChannelShares(const std::vector<int>& channelOfCin, std::size_t channelCount);
    void Add(int cin, const LineResult& line);
    // Each channel's FluxSum x 100, like a pass result.
    std::vector<double> PassResults() const;

private:
    const std::vector<int>& channelOfCin_;
    std::vector<double> flux_;
};

// A channel's rate of change: the figures' rule, 0 where either share is 0.
double ChannelRateOfChange(double share0, double share1);
