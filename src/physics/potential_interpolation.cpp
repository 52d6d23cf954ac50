#include "physics/potential_interpolation.h"

#include <algorithm>
#include <cstddef>
#include <span>

namespace {

// Where a coordinate lies on an axis (walls included): the plane at or
// below it and the weight of the next one.
struct Between {
    std::size_t low = 0;
    double weight = 0.0;
};

std::vector<Between> Locate(const std::vector<double>& axis, const std::vector<double>& targets)
{
    std::vector<Between> located;
    // The target's nodes only, not its walls.
    for (std::size_t n = 1; n + 1 < targets.size(); ++n) {
        const double at = targets[n];
        const auto above = std::upper_bound(axis.begin(), axis.end(), at);
        const std::size_t high = std::clamp<std::size_t>(
            static_cast<std::size_t>(above - axis.begin()), 1, axis.size() - 1);
        const std::size_t low = high - 1;
        const double weight = std::clamp((at - axis[low]) / (axis[high] - axis[low]), 0.0, 1.0);
        located.push_back({ low, weight });
    }
    return located;
}

// The core of both: from's axes (walls included) and its potential.
std::vector<double> Carry(const std::vector<double>& fx, const std::vector<double>& fy,
    const std::vector<double>& fz, std::span<const double> from, const FieldGrid& target)
{
    const auto nx = fx.size() - 2, ny = fy.size() - 2, nz = fz.size() - 2;
    // Plane indices count the walls: node i of from is plane i + 1.
    const auto value = [&](std::size_t i, std::size_t j, std::size_t k) {
        if (i == 0 || j == 0 || k == 0 || i > nx || j > ny || k > nz)
            return 0.0;
        return from[(i - 1) + nx * ((j - 1) + ny * (k - 1))];
    };
    const std::vector<Between> xs = Locate(fx, target.x), ys = Locate(fy, target.y),
                               zs = Locate(fz, target.z);
    std::vector<double> potential(target.NodeCount());
    std::size_t n = 0;
    for (const Between& z : zs)
        for (const Between& y : ys)
            for (const Between& x : xs) {
                const auto along = [&](std::size_t j, std::size_t k) {
                    return (1.0 - x.weight) * value(x.low, j, k)
                        + x.weight * value(x.low + 1, j, k);
                };
                const auto across = [&](std::size_t k) {
                    return (1.0 - y.weight) * along(y.low, k) + y.weight * along(y.low + 1, k);
                };
                potential[n++] = (1.0 - z.weight) * across(z.low) + z.weight * across(z.low + 1);
            }
    return potential;
}

} // namespace

std::vector<double> InterpolatePotential(const GridPotential& from, const FieldGrid& target)
{
    return Carry(from.x, from.y, from.z, from.potential, target);
}

std::vector<double> InterpolatePotential(
    const FieldGrid& from, std::span<const double> potential, const FieldGrid& target)
{
    return Carry(from.x, from.y, from.z, potential, target);
}
