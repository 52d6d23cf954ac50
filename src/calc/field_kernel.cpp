/*
 * Sums the field of all charges at each point with the kernel the caller picks. Points are
 * independent of each other, but the charges at a point are added strictly in array order, because
 * floating-point sums depend on the order and the kernels have to agree bit for bit. Baseline
 * works on pairs of points and leaves any remainder to the reference loop.
 */
#include "calc/field_kernel.h"

#include "calc/field_kernel_simd.h"
#include "calc/point_charge_field.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

void FieldAtPointsBaseline(const ChargeArrays& charges, const double* px, const double* py,
    double* ex, double* ey, std::size_t count)
{
    std::size_t i = 0;
#ifdef __SSE2__
    // The steps of PointChargeField and the running sums, one lane per point:
    // every operation rounds as its scalar twin does.
    for (; i + 2 <= count; i += 2) {
        // Unaligned loads, matched by unaligned stores below, so the arrays need no 16-byte
        // alignment.
        const __m128d x = _mm_loadu_pd(px + i);
        const __m128d y = _mm_loadu_pd(py + i);
        __m128d sumX = _mm_setzero_pd();
        __m128d sumY = _mm_setzero_pd();
        for (std::size_t j = 0; j < charges.count; ++j) {
            const __m128d dx = _mm_sub_pd(x, _mm_set1_pd(charges.x[j]));
            const __m128d dy = _mm_sub_pd(y, _mm_set1_pd(charges.y[j]));
            const __m128d r = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)));
            // f is q / r^2, and dx / r and dy / r give it a direction. With q = 50, dx = 3 and dy
            // = 4, r is 5, f is 2 and the parts are 1.2 and 1.6.
            const __m128d f = _mm_div_pd(_mm_set1_pd(charges.q[j]), _mm_mul_pd(r, r));
            sumX = _mm_add_pd(sumX, _mm_mul_pd(_mm_div_pd(dx, r), f));
            sumY = _mm_add_pd(sumY, _mm_mul_pd(_mm_div_pd(dy, r), f));
        }
        _mm_storeu_pd(ex + i, sumX);
        _mm_storeu_pd(ey + i, sumY);
    }
#endif
    // Takes what the pairs left over: the last of five points, or all of them where SSE2 is not
    // available.
    FieldAtPointsReference(charges, px + i, py + i, ex + i, ey + i, count - i);
}

void FieldAtPoints(FieldKernel kernel, const ChargeArrays& charges, const double* px,
    const double* py, double* ex, double* ey, std::size_t count)
{
    switch (kernel) {
    case FieldKernel::Auto:
        FieldAtPointsSimd(charges, px, py, ex, ey, count);
        return;
    case FieldKernel::Baseline:
        FieldAtPointsBaseline(charges, px, py, ex, ey, count);
        return;
    case FieldKernel::Reference:
        break;
    }
    FieldAtPointsReference(charges, px, py, ex, ey, count);
}

std::string_view AutoKernelTarget()
{
    return SimdKernelTarget();
}
