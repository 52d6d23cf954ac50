#pragma once
// A box of nodes for the electrostatic solve: a regular grid of nx x ny x nz
// free or conductor nodes inside grounded walls (one step beyond the outer
// nodes, potential 0). Permittivity is uniform in each horizontal layer of
// voxels; layerPermittivity[k] is the layer between node planes k - 1 and k,
// so index 0 touches the bottom wall and index nz the top wall.

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::int8_t FreeNode = -1;

struct FieldGrid {
    int nx = 0, ny = 0, nz = 0;
    double spacingMm = 1.0;
    std::vector<double> layerPermittivity; // nz + 1 relative permittivities
    std::vector<std::int8_t> conductor; // per node: FreeNode or a conductor number

    FieldGrid() = default;
    FieldGrid(int nx, int ny, int nz, double spacingMm);

    std::size_t NodeCount() const { return conductor.size(); }
    std::size_t Index(int i, int j, int k) const
    {
        return static_cast<std::size_t>(i)
            + static_cast<std::size_t>(nx)
            * (static_cast<std::size_t>(j)
                + static_cast<std::size_t>(ny) * static_cast<std::size_t>(k));
    }
    // Box integration: an edge's coefficient is the mean permittivity of the
    // four voxels around it. Horizontal edges in plane k see the layers below
    // and above; a vertical edge lies inside one layer.
    double HorizontalEdge(int k) const
    {
        return 0.5 * (layerPermittivity[k] + layerPermittivity[k + 1]);
    }
    double VerticalEdgeBelow(int k) const { return layerPermittivity[k]; }
    int ConductorCount() const; // highest conductor number + 1
};
