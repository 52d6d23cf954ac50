#include "calc/field_kernel.h"

#include "calc/field_kernel_simd.h"
#include "calc/point_charge_field.h"

void FieldAtPointsReference(const ChargeArrays& charges, const double* px, const double* py,
    double* ex, double* ey, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        double sumX = 0.0;
        double sumY = 0.0;
        for (std::size_t j = 0; j < charges.count; ++j) {
            const FieldVector e
                = PointChargeField(px[i], py[i], charges.x[j], charges.y[j], charges.q[j]);
            sumX = sumX + e.x;
            sumY = sumY + e.y;
        }
        ex[i] = sumX;
        ey[i] = sumY;
    }
}

void FieldAtPoints(FieldKernel kernel, const ChargeArrays& charges, const double* px,
    const double* py, double* ex, double* ey, std::size_t count)
{
    if (kernel == FieldKernel::Auto)
        FieldAtPointsSimd(charges, px, py, ex, ey, count);
    else
        FieldAtPointsReference(charges, px, py, ex, ey, count);
}

std::string_view AutoKernelTarget()
{
    return SimdKernelTarget();
}
