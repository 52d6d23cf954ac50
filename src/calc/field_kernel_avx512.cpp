// Eight points at once on AVX-512; this file alone is compiled with -mavx512f.

#include "calc/field_kernel_builtin.h"
#include "calc/field_kernel_lanes.h"

#include <immintrin.h>

namespace {

struct Avx512Ops {
    using V = __m512d;
    static constexpr std::size_t Lanes = 8;
    static V Load(const double* p) { return _mm512_loadu_pd(p); }
    static void Store(double* p, V v) { _mm512_storeu_pd(p, v); }
    static V Zero() { return _mm512_setzero_pd(); }
    static V Set(double value) { return _mm512_set1_pd(value); }
    static V Add(V a, V b) { return _mm512_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm512_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
    static V Div(V a, V b) { return _mm512_div_pd(a, b); }
    // Every lane kept: the same square root as _mm512_sqrt_pd, whose
    // undefined pass-through GCC 12 warns of as maybe uninitialised.
    static V Sqrt(V a) { return _mm512_maskz_sqrt_pd(0xFF, a); }
};

} // namespace

void FieldAtPointsAvx512(const ChargeArrays& charges, const double* px, const double* py,
    double* ex, double* ey, std::size_t count)
{
    FieldAtPointsLanes<Avx512Ops>(charges, px, py, ex, ey, count);
}
