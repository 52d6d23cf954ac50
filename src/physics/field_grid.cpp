/*
 * Builds grids whose nodes all start free and whose layers all start at permittivity 1, from given
 * or evenly spaced axes.
 */
#include "physics/field_grid.h"

#include <algorithm>
#include <utility>

namespace {

std::vector<double> EvenAxis(int nodes, double step)
{
    std::vector<double> axis(static_cast<std::size_t>(nodes) + 2);
    // Puts node 0 at coordinate 0: two nodes at step 0.5 give -0.5, 0, 0.5, 1.
    for (std::size_t t = 0; t < axis.size(); ++t)
        axis[t] = (static_cast<double>(t) - 1.0) * step;
    return axis;
}

int Nodes(const std::vector<double>& axis)
{
    return static_cast<int>(axis.size()) - 2;
}

} // namespace

// The counts are declared before the axes, so they are read before the vectors are moved from.
FieldGrid::FieldGrid(std::vector<double> x_, std::vector<double> y_, std::vector<double> z_)
    : nx(Nodes(x_))
    , ny(Nodes(y_))
    , nz(Nodes(z_))
    , x(std::move(x_))
    , y(std::move(y_))
    , z(std::move(z_))
    , layerPermittivity(static_cast<std::size_t>(nz) + 1, 1.0)
    , conductor(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny)
              * static_cast<std::size_t>(nz),
          FreeNode)
{ }

FieldGrid::FieldGrid(int nx_, int ny_, int nz_, double spacingMm)
    : FieldGrid(EvenAxis(nx_, spacingMm), EvenAxis(ny_, spacingMm), EvenAxis(nz_, spacingMm))
{ }

int FieldGrid::ConductorCount() const
{
    std::int8_t highest = FreeNode;
    for (std::int8_t c : conductor)
        highest = std::max(highest, c);
    // Without conductors this is -1 + 1 = 0; unused numbers below the highest still count.
    return highest + 1;
}
