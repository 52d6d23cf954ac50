#include "physics/potential_interpolation.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// Where a coordinate falls on an axis with its walls (FieldGrid's x, y, z):
// the cell between entries `cell` and `cell + 1`, and the share of the way
// across it.
struct AxisPlace {
    int cell = 0;
    double share = 0.0;
};

std::vector<AxisPlace> Places(const std::vector<double>& from, const std::vector<double>& to)
{
    std::vector<AxisPlace> places;
    places.reserve(to.size() - 2);
    const int lastCell = static_cast<int>(from.size()) - 2;
    for (std::size_t n = 1; n + 1 < to.size(); ++n) {
        const auto above = std::upper_bound(from.begin(), from.end(), to[n]);
        const int cell = std::clamp(static_cast<int>(above - from.begin()) - 1, 0, lastCell);
        const auto c = static_cast<std::size_t>(cell);
        places.push_back({ cell, (to[n] - from[c]) / (from[c + 1] - from[c]) });
    }
    return places;
}

} // namespace

std::vector<double> InterpolatePotential(
    const FieldGrid& from, std::span<const double> potential, const FieldGrid& to)
{
    std::vector<double> result(to.NodeCount(), 0.0);
    AddInterpolatedPotential(from, potential, to, result);
    return result;
}

void AddInterpolatedPotential(const FieldGrid& from, std::span<const double> potential,
    const FieldGrid& to, std::span<double> into)
{
    // A corner by its axis entries (walls included): 0 V on a wall.
    const auto at = [&](int i, int j, int k) {
        if (i == 0 || j == 0 || k == 0 || i > from.nx || j > from.ny || k > from.nz)
            return 0.0;
        return potential[from.Index(i - 1, j - 1, k - 1)];
    };
    const std::vector<AxisPlace> px = Places(from.x, to.x), py = Places(from.y, to.y),
                                 pz = Places(from.z, to.z);
    for (int k = 0; k < to.nz; ++k) {
        const AxisPlace& z = pz[static_cast<std::size_t>(k)];
        for (int j = 0; j < to.ny; ++j) {
            const AxisPlace& y = py[static_cast<std::size_t>(j)];
            for (int i = 0; i < to.nx; ++i) {
                const AxisPlace& x = px[static_cast<std::size_t>(i)];
                double value = 0.0;
                for (int corner = 0; corner < 8; ++corner) {
                    const int dx = corner & 1, dy = (corner >> 1) & 1, dz = corner >> 2;
                    const double weight = (dx ? x.share : 1.0 - x.share)
                        * (dy ? y.share : 1.0 - y.share) * (dz ? z.share : 1.0 - z.share);
                    value += weight * at(x.cell + dx, y.cell + dy, z.cell + dz);
                }
                into[to.Index(i, j, k)] += value;
            }
        }
    }
}
