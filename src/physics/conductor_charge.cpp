/*
 * Finds each conductor's charge by Gauss's law, summing the flux that leaves its nodes through
 * their dual-cell faces; potentials in volts give femtocoulombs.
 */
#include "physics/potential_solve.h"

std::vector<double> ConductorCharges(
    const FieldGrid& g, const std::vector<double>& phi, int conductorCount)
{
    std::vector<double> flux(static_cast<std::size_t>(conductorCount), 0.0);
    for (int k = 0; k < g.nz; ++k) {
        for (int j = 0; j < g.ny; ++j) {
            for (int i = 0; i < g.nx; ++i) {
                const std::size_t n = g.Index(i, j, k);
                const std::int8_t c = g.conductor[n];
                if (c == FreeNode || c >= conductorCount)
                    continue;
                const double v = phi[n];
                double out = 0.0;
                for (const NodeCoupling& to : g.Couplings(i, j, k)) {
                    // Walls are grounded.
                    const double neighbour = to.inside ? phi[g.Index(to.i, to.j, to.k)] : 0.0;
                    // Neighbours on the same conductor share its potential and add nothing, so
                    // only faces on its surface count and inner nodes need no special case.
                    out += to.weight * (v - neighbour);
                }
                flux[static_cast<std::size_t>(c)] += out;
            }
        }
    }
    for (double& q : flux)
        q *= VacuumPermittivityFemtofaradPerMm;
    return flux;
}
