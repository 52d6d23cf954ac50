#pragma once
// The built-in kernel's arithmetic, written once for every vector width: one
// lane per point, and inside every lane the steps of PointChargeField and the
// running sums in charge order, so each lane rounds exactly as the reference
// loop does. Ops names the width's vector type and its operations: separate
// Mul and Add (never a fused multiply-add), true Div and Sqrt.
//
// Each width's Ops lives in a source file of its own compiled for that
// instruction set (field_kernel_avx.cpp, field_kernel_avx512.cpp): such a
// file uses nothing of a shared header but this template and plain types, so
// that no inline function compiled there for a wider unit can stand in for
// the copy the rest of the program calls.

#include "calc/field_kernel.h"

#include <cstddef>

template <class Ops>
void FieldAtOneVector(
    const ChargeArrays& charges, const double* px, const double* py, double* ex, double* ey)
{
    using V = typename Ops::V;
    const V x = Ops::Load(px);
    const V y = Ops::Load(py);
    V sumX = Ops::Zero();
    V sumY = Ops::Zero();
    for (std::size_t j = 0; j < charges.count; ++j) {
        const V dx = Ops::Sub(x, Ops::Set(charges.x[j]));
        const V dy = Ops::Sub(y, Ops::Set(charges.y[j]));
        const V r = Ops::Sqrt(Ops::Add(Ops::Mul(dx, dx), Ops::Mul(dy, dy)));
        const V f = Ops::Div(Ops::Set(charges.q[j]), Ops::Mul(r, r));
        sumX = Ops::Add(sumX, Ops::Mul(Ops::Div(dx, r), f));
        sumY = Ops::Add(sumY, Ops::Mul(Ops::Div(dy, r), f));
    }
    Ops::Store(ex, sumX);
    Ops::Store(ey, sumY);
}

// Whole vectors of points, then the last few through one vector padded with
// copies of the last point (lanes never mix, so the padding cannot change a
// real lane). Nothing beyond ex[count - 1], ey[count - 1] is written.
template <class Ops>
void FieldAtPointsLanes(const ChargeArrays& charges, const double* px, const double* py, double* ex,
    double* ey, std::size_t count)
{
    constexpr std::size_t n = Ops::Lanes;
    std::size_t i = 0;
    for (; i + n <= count; i += n)
        FieldAtOneVector<Ops>(charges, px + i, py + i, ex + i, ey + i);
    if (i == count)
        return;
    const std::size_t rest = count - i;
    double tx[n], ty[n], tex[n], tey[n];
    for (std::size_t k = 0; k < n; ++k) {
        tx[k] = px[i + (k < rest ? k : rest - 1)];
        ty[k] = py[i + (k < rest ? k : rest - 1)];
    }
    FieldAtOneVector<Ops>(charges, tx, ty, tex, tey);
    for (std::size_t k = 0; k < rest; ++k) {
        ex[i + k] = tex[k];
        ey[i + k] = tey[k];
    }
}
