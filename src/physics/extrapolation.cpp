#include "physics/extrapolation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>

double ObservedOrder(double coarse, double medium, double fine)
{
    return std::log2((coarse - medium) / (medium - fine));
}

double RichardsonLimit(double coarse, double fine, double order)
{
    const double gain = std::exp2(order);
    return (gain * fine - coarse) / (gain - 1.0);
}

double BoxLimit(double c1, double d1, double c2, double d2)
{
    // 1/C = a - b/d: solve for a from both points.
    const double inverseLimit = (d2 / c2 - d1 / c1) / (d2 - d1);
    return 1.0 / inverseLimit;
}

namespace {

// The observed order for unequal ratios: the fixed point of
// p = |ln|e32 / e21| + ln((r21^p - s) / (r32^p - s))| / ln r21.
double UnequalRatioOrder(double e21, double e32, double r21, double r32, double start)
{
    const double s = e32 / e21 > 0.0 ? 1.0 : -1.0;
    double p = start;
    for (int step = 0; step < 100; ++step) {
        const double q = std::log((std::pow(r21, p) - s) / (std::pow(r32, p) - s));
        const double next = std::abs(std::log(std::abs(e32 / e21)) + q) / std::log(r21);
        if (!std::isfinite(next))
            return next;
        if (std::abs(next - p) < 1e-10)
            return next;
        p = next;
    }
    return p;
}

} // namespace

Extrapolated ExtrapolateFromThree(
    double fine, double medium, double coarse, double r21, double r32, double formalOrder)
{
    const double e21 = medium - fine;
    const double e32 = coarse - medium;
    Extrapolated result;
    result.order = formalOrder;
    // The same sign of both changes, shrinking toward the finer mesh.
    if (e21 != 0.0 && e32 / e21 > 0.0) {
        const double p = UnequalRatioOrder(e21, e32, r21, r32, formalOrder);
        if (p >= LowestCredibleOrder && p <= HighestCredibleOrder) {
            result.order = p;
            result.observedOrder = true;
        }
    }
    result.value = fine + (fine - medium) / (std::pow(r21, result.order) - 1.0);
    const double safety = result.observedOrder ? 1.25 : 3.0;
    result.relativeError = result.value == 0.0
        ? 0.0
        : safety * std::abs(result.value - fine) / std::abs(result.value);
    return result;
}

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
