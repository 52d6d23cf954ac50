#include "physics/potential_interpolation.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <span>

namespace {

// Where a coordinate lies on an axis (walls included): the plane at or
// below it and the weight of the next one.
struct Between {
    std::size_t low = 0;
    double weight = 0.0;
};

// The planes either side of one coordinate, walls included; beyond the
// walls the nearest wall interval.
Between LocateOne(const std::vector<double>& axis, double at)
{
    const auto above = std::upper_bound(axis.begin(), axis.end(), at);
    const std::size_t high = std::clamp<std::size_t>(
        static_cast<std::size_t>(above - axis.begin()), 1, axis.size() - 1);
    const std::size_t low = high - 1;
    const double weight = std::clamp((at - axis[low]) / (axis[high] - axis[low]), 0.0, 1.0);
    return { low, weight };
}

std::vector<Between> Locate(const std::vector<double>& axis, const std::vector<double>& targets)
{
    std::vector<Between> located;
    // The target's nodes only, not its walls.
    for (std::size_t n = 1; n + 1 < targets.size(); ++n)
        located.push_back(LocateOne(axis, targets[n]));
    return located;
}

// A node's value by plane indices that count the walls (node i is plane
// i + 1); a wall is 0 V.
struct PlaneValues {
    const std::vector<double>& fx;
    const std::vector<double>& fy;
    const std::vector<double>& fz;
    std::span<const double> from;

    double operator()(std::size_t i, std::size_t j, std::size_t k) const
    {
        const auto nx = fx.size() - 2, ny = fy.size() - 2, nz = fz.size() - 2;
        if (i == 0 || j == 0 || k == 0 || i > nx || j > ny || k > nz)
            return 0.0;
        return from[(i - 1) + nx * ((j - 1) + ny * (k - 1))];
    }
};

// The trilinear blend around (x, y, z), in the one order both roads use.
double Blend(const PlaneValues& value, const Between& x, const Between& y, const Between& z)
{
    const auto along = [&](std::size_t j, std::size_t k) {
        return (1.0 - x.weight) * value(x.low, j, k) + x.weight * value(x.low + 1, j, k);
    };
    const auto across = [&](std::size_t k) {
        return (1.0 - y.weight) * along(y.low, k) + y.weight * along(y.low + 1, k);
    };
    return (1.0 - z.weight) * across(z.low) + z.weight * across(z.low + 1);
}

// The core of both: from's axes (walls included) and its potential.
std::vector<double> Carry(const std::vector<double>& fx, const std::vector<double>& fy,
    const std::vector<double>& fz, std::span<const double> from, const FieldGrid& target)
{
    const PlaneValues value { fx, fy, fz, from };
    const std::vector<Between> xs = Locate(fx, target.x), ys = Locate(fy, target.y),
                               zs = Locate(fz, target.z);
    std::vector<double> potential(target.NodeCount());
    std::size_t n = 0;
    for (const Between& z : zs)
        for (const Between& y : ys)
            for (const Between& x : xs)
                potential[n++] = Blend(value, x, y, z);
    return potential;
}

// The blend's slope along one axis in the cell at `at`: the difference of
// the blends on the cell's two faces over its width.
double Slope(const std::vector<double>& axis, const Between& at,
    const std::function<double(const Between&)>& blendAt)
{
    const double width = axis[at.low + 1] - axis[at.low];
    return (blendAt({ at.low, 1.0 }) - blendAt({ at.low, 0.0 })) / width;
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

PotentialSample SamplePotential(
    const FieldGrid& from, std::span<const double> potential, const std::array<double, 3>& point)
{
    const PlaneValues value { from.x, from.y, from.z, potential };
    const Between x = LocateOne(from.x, point[0]), y = LocateOne(from.y, point[1]),
                  z = LocateOne(from.z, point[2]);
    PotentialSample sample;
    sample.value = Blend(value, x, y, z);
    sample.gradient = { Slope(from.x, x, [&](const Between& b) { return Blend(value, b, y, z); }),
        Slope(from.y, y, [&](const Between& b) { return Blend(value, x, b, z); }),
        Slope(from.z, z, [&](const Between& b) { return Blend(value, x, y, b); }) };
    return sample;
}
