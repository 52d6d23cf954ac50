#include "physics/extrapolation.h"

#include <cmath>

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
