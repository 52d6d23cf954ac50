#include "physics/field_grid.h"

#include <algorithm>

FieldGrid::FieldGrid(int nx_, int ny_, int nz_, double spacingMm_)
    : nx(nx_)
    , ny(ny_)
    , nz(nz_)
    , spacingMm(spacingMm_)
    , layerPermittivity(static_cast<std::size_t>(nz_) + 1, 1.0)
    , conductor(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_)
              * static_cast<std::size_t>(nz_),
          FreeNode)
{ }

int FieldGrid::ConductorCount() const
{
    std::int8_t highest = FreeNode;
    for (std::int8_t c : conductor)
        highest = std::max(highest, c);
    return highest + 1;
}
