// The field of all charges at many points, one point per vector lane.
//
// This file is compiled once for every instruction set Highway targets
// (foreach_target re-includes it) into the vector kernel's module, whose
// entries dispatch to the best one the processor runs. Every lane performs exactly the scalar
// sequence of PointChargeField and the running sums, in charge order:
// separate Mul and Add (never MulAdd, which would round once instead of
// twice), true Div and Sqrt (never reciprocal approximations).

// foreach_target re-includes the file named here once per target. __BASE_FILE__
// (the file being compiled) rather than __FILE__, which would expand inside
// foreach_target.h to that header's own name.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE __BASE_FILE__
#include "calc/simd_kernel_module.h"
#include "modules/on_demand_module.h"

#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace field_kernel_simd {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;

// ex += (dx / r) * f and ey += (dy / r) * f for one charge, as written.
HWY_INLINE void AddChargeField(V px, V py, V cx, V cy, V q, V& ex, V& ey)
{
    const V dx = hn::Sub(px, cx);
    const V dy = hn::Sub(py, cy);
    const V r = hn::Sqrt(hn::Add(hn::Mul(dx, dx), hn::Mul(dy, dy)));
    const V f = hn::Div(q, hn::Mul(r, r));
    ex = hn::Add(ex, hn::Mul(hn::Div(dx, r), f));
    ey = hn::Add(ey, hn::Mul(hn::Div(dy, r), f));
}

// One vector of points against all charges. A single vector already keeps
// the divider, the limit here, busy: the charges' chains are independent
// apart from the final additions, so the processor overlaps them.
HWY_INLINE void FieldAtOneVector(const ChargeArrays& charges, const double* HWY_RESTRICT px,
    const double* HWY_RESTRICT py, double* HWY_RESTRICT ex, double* HWY_RESTRICT ey)
{
    const D d;
    const V px0 = hn::LoadU(d, px);
    const V py0 = hn::LoadU(d, py);
    V ex0 = hn::Zero(d), ey0 = hn::Zero(d);
    for (std::size_t j = 0; j < charges.count; ++j) {
        AddChargeField(px0, py0, hn::Set(d, charges.x[j]), hn::Set(d, charges.y[j]),
            hn::Set(d, charges.q[j]), ex0, ey0);
    }
    hn::StoreU(ex0, d, ex);
    hn::StoreU(ey0, d, ey);
}

void FieldAtPointsLanes(const ChargeArrays& charges, const double* HWY_RESTRICT px,
    const double* HWY_RESTRICT py, double* HWY_RESTRICT ex, double* HWY_RESTRICT ey,
    std::size_t count)
{
    const D d;
    const std::size_t n = hn::Lanes(d);
    std::size_t i = 0;
    for (; i + n <= count; i += n) {
        FieldAtOneVector(charges, px + i, py + i, ex + i, ey + i);
    }
    if (i == count) {
        return;
    }
    // The last points fill only part of a vector: run them through a full
    // one padded with copies of the last point (lanes never mix, so the
    // padding cannot change a real lane), then keep the real lanes.
    const std::size_t rest = count - i;
    double tx[HWY_LANES(double)], ty[HWY_LANES(double)];
    double tex[HWY_LANES(double)], tey[HWY_LANES(double)];
    for (std::size_t k = 0; k < n; ++k) {
        tx[k] = px[i + (k < rest ? k : rest - 1)];
        ty[k] = py[i + (k < rest ? k : rest - 1)];
    }
    FieldAtOneVector(charges, tx, ty, tex, tey);
    for (std::size_t k = 0; k < rest; ++k) {
        ex[i + k] = tex[k];
        ey[i + k] = tey[k];
    }
}

const char* TargetName()
{
    return hwy::TargetName(HWY_TARGET);
}

// NOLINTNEXTLINE(google-readability-namespace-comments)
} // namespace HWY_NAMESPACE
} // namespace field_kernel_simd
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace field_kernel_simd {
HWY_EXPORT(FieldAtPointsLanes);
HWY_EXPORT(TargetName);

void FieldAtPointsDispatched(const ChargeArrays& charges, const double* px, const double* py,
    double* ex, double* ey, std::size_t count)
{
    HWY_DYNAMIC_DISPATCH(FieldAtPointsLanes)(charges, px, py, ex, ey, count);
}

std::string_view DispatchedTarget()
{
    return HWY_DYNAMIC_DISPATCH(TargetName)();
}

std::vector<std::int64_t> RunnableTargets()
{
    // Highway lists the best target in the lowest bit; keep that order.
    return hwy::SupportedAndGeneratedTargets();
}

} // namespace field_kernel_simd

QUORVANE_MODULE_ENTRY const SimdKernelEntries* quorvane_simd_kernel_entries()
{
    static constexpr SimdKernelEntries entries { &field_kernel_simd::FieldAtPointsDispatched,
        &field_kernel_simd::DispatchedTarget, &field_kernel_simd::RunnableTargets };
    return &entries;
}

#endif // HWY_ONCE
