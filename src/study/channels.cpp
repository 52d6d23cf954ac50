/*
 * Groups the touching Cin cells of a layout into channels and splits a pass's flux among them.
 * FindChannels labels the cells, ChannelOfCinCharges carries the labels over to the model's
 * charges, and ChannelShares uses that list to credit each line's flux to the channel its charge
 * belongs to. The list and the channel count must come from the same map, since channel numbers
 * index the flux sums directly.
 */
#include "study/channels.h"

#include "calc/figures.h"
#include "calc/headless_pass.h"

#include <cmath>
#include <vector>

ChannelMap FindChannels(const PatternGridData& grid)
{
    ChannelMap map;
    map.channelOf.fill(-1);
    std::vector<int> stack;
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridColumns; ++c) {
            // Besides "not Cin", -1 also marks a Cin cell no flood has reached yet; the first such
            // cell in reading order starts a new channel.
            if (grid.At(c, r) != Cin || map.channelOf[CellIndex(c, r)] >= 0)
                continue;
            const int id = static_cast<int>(map.channels.size());
            // Flood the channel, then take its centroid over its cells in
            // reading order so the sums do not depend on the flood's path.
            map.channelOf[CellIndex(c, r)] = id;
            stack.assign(1, CellIndex(c, r));
            while (!stack.empty()) {
                const int cell = stack.back();
                stack.pop_back();
                // Undoes CellIndex, which counts down each column in turn: the quotient by
                // GridRows is the column, the remainder the row.
                const int cc = cell / GridRows, rr = cell % GridRows;
                const int neighbours[4][2]
                    = { { cc, rr - 1 }, { cc, rr + 1 }, { cc - 1, rr }, { cc + 1, rr } };
                for (const auto& [nc, nr] : neighbours) {
                    if (nc < 0 || nc >= GridColumns || nr < 0 || nr >= GridRows)
                        continue;
                    const int next = CellIndex(nc, nr);
                    if (grid.At(nc, nr) == Cin && map.channelOf[next] < 0) {
                        // Labelled when pushed, not when popped, so a cell that touches several
                        // flooded ones enters the stack only once.
                        map.channelOf[next] = id;
                        stack.push_back(next);
                    }
                }
            }
            map.channels.push_back({});
        }
    std::vector<double> sumC(map.channels.size()), sumR(map.channels.size());
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridColumns; ++c)
            if (const int id = map.channelOf[CellIndex(c, r)]; id >= 0) {
                const auto k = static_cast<std::size_t>(id);
                ++map.channels[k].cells;
                sumC[k] += c;
                sumR[k] += r;
            }
    for (std::size_t k = 0; k < map.channels.size(); ++k) {
        // The count is at least 1 here, because a channel is only created from a Cin cell that
        // then carries its id.
        map.channels[k].column = sumC[k] / map.channels[k].cells;
        map.channels[k].row = sumR[k] / map.channels[k].cells;
    }
    return map;
}

std::vector<int> ChannelOfCinCharges(const ChannelMap& map, const ChargeModel& model)
{
    std::vector<int> channelOfCin;
    channelOfCin.reserve(model.CinCount());
    for (std::size_t i = 0; i < model.CinCount(); ++i) {
        // The charge sits at the cell's centre: 10c + 5 - 400.
        const int c = (static_cast<int>(model.CinX[i]) + 395) / CellPixels;
        // Row 3 has its charge at -365, and (-365 + 395) / 10 gives 3 back.
        const int r = (static_cast<int>(model.CinY[i]) + 395) / CellPixels;
        channelOfCin.push_back(map.channelOf[CellIndex(c, r)]);
    }
    return channelOfCin;
}

// Keeps a reference to channelOfCin, not a copy, so the caller's vector must outlive this object.
ChannelShares::ChannelShares(const std::vector<int>& channelOfCin, std::size_t channelCount)
    : channelOfCin_(channelOfCin)
    , flux_(channelCount, 0.0)
{ }

void ChannelShares::Add(int cin, const LineResult& line)
{
    double& flux = flux_[static_cast<std::size_t>(channelOfCin_[static_cast<std::size_t>(cin)])];
    flux = AddLineFlux(flux, line);
}

std::vector<double> ChannelShares::PassResults() const
{
    std::vector<double> results;
    results.reserve(flux_.size());
    for (const double flux : flux_)
        results.push_back(flux * 100.0);
    return results;
}

double ChannelRateOfChange(double share0, double share1)
{
    return share0 == 0.0 ? 0.0 : RateOfChange(share0, share1);
}
