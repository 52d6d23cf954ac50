#pragma once
// The field of one point charge, exactly the four written steps. Every fast
// path must reproduce these roundings bit for bit.

#include <cmath>

struct FieldVector {
    double x = 0.0;
    double y = 0.0;
};

inline FieldVector PointChargeField(
    double x, double y, double chargeX, double chargeY, double charge)
{
    const double dx = x - chargeX;
    const double dy = y - chargeY;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double f = charge / (r * r);
    return { (dx / r) * f, (dy / r) * f };
}
