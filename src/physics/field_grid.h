#pragma once
// A box of nodes for the electrostatic solve: a tensor-product grid of
// nx x ny x nz free or conductor nodes inside grounded walls (potential 0).
// Each axis has its own node coordinates, so steps may vary along it.
// Permittivity is uniform in each horizontal layer between two node planes:
// layerPermittivity[k] is the layer between node planes k - 1 and k, so
// index 0 touches the bottom wall and index nz the top wall.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::int8_t FreeNode = -1;

// The coupling of a node to one of its six neighbours: the neighbour's
// indices, whether it is a node (false: a wall) and its weight in mm (times
// eps0 a capacitance).
struct NodeCoupling {
    int i, j, k;
    bool inside;
    double weight;
};

struct FieldGrid {
    int nx = 0, ny = 0, nz = 0;
    // Coordinates in mm with a wall at each end: x[0] and x[nx + 1] are the
    // walls and x[i + 1] is node i; likewise y and z.
    std::vector<double> x, y, z;
    std::vector<double> layerPermittivity; // nz + 1 relative permittivities
    std::vector<std::int8_t> conductor; // per node: FreeNode or a conductor number
    // Links that an outline crosses between their nodes (a curved copper
    // edge off the node planes): the coupling from node n to its +x (+y)
    // neighbour times plusXScale[n] (plusYScale[n]), 1 / the share of the
    // link that lies off the copper, so that a conductor node's potential
    // reaches the outline rather than the next node (Shortley-Weller for a
    // boundary between nodes). Empty: every link as it is. A link to a wall
    // is never scaled.
    std::vector<double> plusXScale, plusYScale;

    FieldGrid() = default;
    // Coordinates with the walls included; at least one node per axis.
    FieldGrid(std::vector<double> x, std::vector<double> y, std::vector<double> z);
    // Evenly spaced nodes, the walls one step beyond the outer ones.
    FieldGrid(int nx, int ny, int nz, double spacingMm);

    std::size_t NodeCount() const { return conductor.size(); }
    std::size_t Index(int i, int j, int k) const
    {
        return static_cast<std::size_t>(i)
            + static_cast<std::size_t>(nx)
            * (static_cast<std::size_t>(j)
                + static_cast<std::size_t>(ny) * static_cast<std::size_t>(k));
    }

    // Box integration on the dual cells (each node's box reaches half way
    // to its neighbours): the coupling across a dual face is the face's
    // permittivity-weighted area over the edge's length. A face normal to x
    // or y spans the layers below and above its node plane; a face normal to
    // z lies inside one layer. Order: -x, -y, -z, +x, +y, +z; a neighbour
    // beyond the outer nodes is a wall.
    std::array<NodeCoupling, 6> Couplings(int i, int j, int k) const
    {
        const double wx = DualWidth(x, i), wy = DualWidth(y, j);
        const double side = 0.5
            * (layerPermittivity[static_cast<std::size_t>(k)] * Step(z, k)
                + layerPermittivity[static_cast<std::size_t>(k) + 1] * Step(z, k + 1));
        const auto below = [&](int kk) {
            return layerPermittivity[static_cast<std::size_t>(kk)] * wx * wy / Step(z, kk);
        };
        // A lateral link's scale, kept by the link's lower node.
        const auto scaled = [&](double w, const std::vector<double>& scale, int li, int lj) {
            return scale.empty() ? w : w * scale[Index(li, lj, k)];
        };
        return { { { i - 1, j, k, i > 0,
                       i > 0 ? scaled(wy * side / Step(x, i), plusXScale, i - 1, j)
                             : wy * side / Step(x, i) },
            { i, j - 1, k, j > 0,
                j > 0 ? scaled(wx * side / Step(y, j), plusYScale, i, j - 1)
                      : wx * side / Step(y, j) },
            { i, j, k - 1, k > 0, below(k) },
            { i + 1, j, k, i + 1 < nx, scaled(wy * side / Step(x, i + 1), plusXScale, i, j) },
            { i, j + 1, k, j + 1 < ny, scaled(wx * side / Step(y, j + 1), plusYScale, i, j) },
            { i, j, k + 1, k + 1 < nz, below(k + 1) } } };
    }

    int ConductorCount() const; // highest conductor number + 1

private:
    // Step from node n - 1 (or the wall) to node n (or the wall, n = count).
    static double Step(const std::vector<double>& axis, int n)
    {
        return axis[static_cast<std::size_t>(n) + 1] - axis[static_cast<std::size_t>(n)];
    }
    static double DualWidth(const std::vector<double>& axis, int n)
    {
        return 0.5 * (axis[static_cast<std::size_t>(n) + 2] - axis[static_cast<std::size_t>(n)]);
    }
};
