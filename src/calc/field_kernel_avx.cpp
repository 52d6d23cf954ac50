// Four points at once on AVX; this file alone is compiled with -mavx.

#include "calc/field_kernel_builtin.h"
#include "calc/field_kernel_lanes.h"

#include <immintrin.h>

namespace {

// Being in an unnamed namespace, this type gives the template instances made from it internal
// linkage, so their AVX code stays within this object file.
struct AvxOps {
    using V = __m256d;
    static constexpr std::size_t Lanes = 4;
    static V Load(const double* p) { return _mm256_loadu_pd(p); }
    static void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
    static V Zero() { return _mm256_setzero_pd(); }
    static V Set(double value) { return _mm256_set1_pd(value); }
    static V Add(V a, V b) { return _mm256_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V Div(V a, V b) { return _mm256_div_pd(a, b); }
    static V Sqrt(V a) { return _mm256_sqrt_pd(a); }
};

} // namespace

// With count 10, two full vectors cover points 0 to 7; the third holds points 8, 9, 9, 9 and only
// its first two lanes are copied out.
void FieldAtPointsAvx(const ChargeArrays& charges, const double* px, const double* py, double* ex,
    double* ey, std::size_t count)
{
    FieldAtPointsLanes<AvxOps>(charges, px, py, ex, ey, count);
}
