/*
 * Derives both kinds of capacitor in one pass over a square matrix. A row of 5 and -3 gives 3
 * between the pair and 2 to the box.
 */
#include "physics/capacitance_matrix.h"

SpiceCapacitances SpiceFromMaxwell(const MaxwellMatrix& maxwell)
{
    const std::size_t n = maxwell.matrix.size();
    SpiceCapacitances spice { maxwell.conductors,
        std::vector<std::vector<double>>(n, std::vector<double>(n, 0.0)),
        std::vector<double>(n, 0.0) };
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            spice.toBox[i] += maxwell.matrix[i][j];
            if (i != j)
                spice.mutual[i][j] = -maxwell.matrix[i][j];
        }
    }
    return spice;
}
