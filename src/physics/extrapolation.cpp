#include "physics/extrapolation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

Extrapolated ExtrapolateBracketed(
    double fine, double coarse, double ratio, double lowOrder, double highOrder)
{
    const auto limit
        = [&](double order) { return fine + (fine - coarse) / (std::pow(ratio, order) - 1.0); };
    Extrapolated result;
    result.order = 0.5 * (lowOrder + highOrder);
    result.value = limit(result.order);
    // The low order's limit lies farther from the middle order's than the
    // high order's does: the error reaches it.
    const double reach = std::max(
        std::abs(limit(lowOrder) - result.value), std::abs(limit(highOrder) - result.value));
    result.relativeError = result.value == 0.0 ? 0.0 : 1.25 * reach / std::abs(result.value);
    return result;
}

namespace {

// The polynomial in the step through (1 / densities[m], values[m]) for the
// first `count` meshes, at step 0: Lagrange's weights
// prod over j != m of h_j / (h_j - h_m).
double PolynomialLimit(
    std::span<const double> values, std::span<const double> densities, std::size_t count)
{
    double limit = 0.0;
    for (std::size_t m = 0; m < count; ++m) {
        const double hm = 1.0 / densities[m];
        double weight = 1.0;
        for (std::size_t j = 0; j < count; ++j)
            if (j != m) {
                const double hj = 1.0 / densities[j];
                weight *= hj / (hj - hm);
            }
        limit += weight * values[m];
    }
    return limit;
}

} // namespace

Extrapolated ExtrapolateSeries(std::span<const double> values, std::span<const double> densities)
{
    if (values.size() != densities.size() || values.size() < 2)
        throw std::invalid_argument("a series limit takes one value per mesh, two meshes or more");
    const std::size_t count = values.size();
    Extrapolated result;
    result.value = PolynomialLimit(values, densities, count);
    result.order = static_cast<double>(count - 1);
    result.observedOrder = false;
    const double lastTerm = std::abs(result.value - PolynomialLimit(values, densities, count - 1));
    result.relativeError = result.value == 0.0
        ? 0.0
        : std::max(
            SeriesErrorSafety * lastTerm / std::abs(result.value), SeriesErrorFloor / densities[0]);
    return result;
}
