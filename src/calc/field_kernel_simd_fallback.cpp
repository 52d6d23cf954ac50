// Stand-in for the vector kernel until it exists: the reference loop itself,
// so FieldKernel::Auto already gives the right bits.

#include "calc/field_kernel_simd.h"

void FieldAtPointsSimd(const ChargeArrays& charges, const double* px, const double* py, double* ex,
    double* ey, std::size_t count)
{
    FieldAtPointsReference(charges, px, py, ex, ey, count);
}

std::string_view SimdKernelTarget()
{
    return "scalar";
}
