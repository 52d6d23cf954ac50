#pragma once
// The vector kernel behind FieldKernel::Highway, and behind Auto where the
// BuiltIn kernel has no vectors. One lane per point; inside every
// lane the charges are visited in order with the same roundings as
// PointChargeField and the running sums, so each lane gives exactly the bits
// of the reference loop. The instruction set (AVX-512, AVX2, SSE4, SSSE3 or
// plain scalar code) is chosen at run time from what the processor offers.

#include "calc/field_kernel.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Field at points (px[i], py[i]) for i < count into ex[i], ey[i]. Any count;
// no alignment needed; nothing beyond ex[count - 1], ey[count - 1] is written.
void FieldAtPointsSimd(const ChargeArrays& charges, const double* px, const double* py, double* ex,
    double* ey, std::size_t count);

// Name of the instruction set FieldAtPointsSimd uses on this machine.
std::string_view SimdKernelTarget();

// The instruction sets this binary carries a kernel for and this processor
// can run, best first, as Highway target bits. Tests and benchmarks pin one
// with hwy::SetSupportedTargetsForTest(target) to exercise every variant;
// ask while no target is pinned, since pinning narrows the list.
std::vector<std::int64_t> RunnableSimdTargets();
