#include "physics/extrapolation.h"

#include <algorithm>
#include <cmath>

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
