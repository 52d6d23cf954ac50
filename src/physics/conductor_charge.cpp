#include "physics/potential_solve.h"

namespace {

// The discrete Gauss flux out of the conductor nodes, summed per group;
// groupOf(n) is node n's group or a negative number for a node counted in
// none. One loop serves conductors and any finer grouping of their nodes.
template <typename GroupOf>
std::vector<double> GroupFluxes(
    const FieldGrid& g, const std::vector<double>& phi, std::size_t groups, GroupOf groupOf)
{
    std::vector<double> flux(groups, 0.0);
    for (int k = 0; k < g.nz; ++k) {
        for (int j = 0; j < g.ny; ++j) {
            for (int i = 0; i < g.nx; ++i) {
                const std::size_t n = g.Index(i, j, k);
                if (g.conductor[n] == FreeNode)
                    continue;
                const int group = groupOf(n);
                if (group < 0 || static_cast<std::size_t>(group) >= groups)
                    continue;
                const double v = phi[n];
                double out = 0.0;
                for (const NodeCoupling& to : g.Couplings(i, j, k)) {
                    // Walls are grounded.
                    const double neighbour = to.inside ? phi[g.Index(to.i, to.j, to.k)] : 0.0;
                    out += to.weight * (v - neighbour);
                }
                flux[static_cast<std::size_t>(group)] += out;
            }
        }
    }
    for (double& q : flux)
        q *= VacuumPermittivityFemtofaradPerMm;
    return flux;
}

} // namespace

std::vector<double> ConductorCharges(
    const FieldGrid& g, const std::vector<double>& phi, int conductorCount)
{
    return GroupFluxes(g, phi, static_cast<std::size_t>(conductorCount),
        [&](std::size_t n) { return static_cast<int>(g.conductor[n]); });
}

std::vector<double> NodeGroupCharges(const FieldGrid& g, const std::vector<double>& phi,
    const std::vector<int>& groupOfNode, int groupCount)
{
    return GroupFluxes(g, phi, static_cast<std::size_t>(groupCount),
        [&](std::size_t n) { return groupOfNode[n]; });
}
