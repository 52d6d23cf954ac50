#include "physics/potential_solve.h"

std::vector<double> ConductorCharges(
    const FieldGrid& g, const std::vector<double>& phi, int conductorCount)
{
    std::vector<double> flux(static_cast<std::size_t>(conductorCount), 0.0);
    const auto potentialAt = [&](int i, int j, int k) {
        const bool inside = i >= 0 && j >= 0 && k >= 0 && i < g.nx && j < g.ny && k < g.nz;
        return inside ? phi[g.Index(i, j, k)] : 0.0; // walls are grounded
    };
    for (int k = 0; k < g.nz; ++k) {
        const double side = g.HorizontalEdge(k);
        const double below = g.VerticalEdgeBelow(k);
        const double above = g.VerticalEdgeBelow(k + 1);
        for (int j = 0; j < g.ny; ++j) {
            for (int i = 0; i < g.nx; ++i) {
                const std::size_t n = g.Index(i, j, k);
                const std::int8_t c = g.conductor[n];
                if (c == FreeNode || c >= conductorCount)
                    continue;
                const double v = phi[n];
                const double out = side
                        * ((v - potentialAt(i - 1, j, k)) + (v - potentialAt(i + 1, j, k))
                            + (v - potentialAt(i, j - 1, k)) + (v - potentialAt(i, j + 1, k)))
                    + below * (v - potentialAt(i, j, k - 1))
                    + above * (v - potentialAt(i, j, k + 1));
                flux[static_cast<std::size_t>(c)] += out;
            }
        }
    }
    for (double& q : flux)
        q *= VacuumPermittivityFemtofaradPerMm * g.spacingMm;
    return flux;
}
