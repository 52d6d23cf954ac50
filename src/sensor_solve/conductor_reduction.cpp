/*
 * Inverts the eliminated conductors' block once, for Reduced to use on every entry. With no
 * conductors eliminated the inverse is empty and Reduced returns c(a, b) unchanged.
 */
#include "sensor_solve/conductor_reduction.h"

#include <cmath>
#include <utility>

std::vector<std::vector<double>> ConductorReduction::Inverse(std::vector<std::vector<double>> m)
{
    const std::size_t n = m.size();
    std::vector<std::vector<double>> inverse(n, std::vector<double>(n, 0.0));
    for (std::size_t r = 0; r < n; ++r)
        inverse[r][r] = 1.0;
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r)
            if (std::abs(m[r][col]) > std::abs(m[pivot][col]))
                pivot = r;
        std::swap(m[col], m[pivot]);
        std::swap(inverse[col], inverse[pivot]);
        // Copied because the loop overwrites m[col][col] with 1 while later entries still need the
        // divisor.
        const double p = m[col][col];
        for (std::size_t s = 0; s < n; ++s) {
            m[col][s] /= p;
            inverse[col][s] /= p;
        }
        for (std::size_t r = 0; r < n; ++r) {
            if (r == col)
                continue;
            // Copied for the same reason: at s = col the entry becomes 0 before the row is
            // finished.
            const double f = m[r][col];
            for (std::size_t s = 0; s < n; ++s) {
                m[r][s] -= f * m[col][s];
                inverse[r][s] -= f * inverse[col][s];
            }
        }
    }
    return inverse;
}
