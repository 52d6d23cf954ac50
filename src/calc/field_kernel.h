#pragma once
// The field of all charges of a model at many points at once. Charges are
// given in their field order (Cin, Cdrv, GND, Finger) with signed strengths
// (+CinWeight, -CounterWeight). For every point the result is exactly
//   ex = 0.0; for j in order: ex = ex + PointChargeField(p, charge j).x
// (likewise ey), so every kernel gives the same bits as the reference.

#include <cstddef>
#include <string_view>
#include <vector>

struct ChargeArrays {
    const double* x = nullptr;
    const double* y = nullptr;
    const double* q = nullptr;
    std::size_t count = 0;
};

enum class FieldKernel {
    Reference, // plain scalar loop, the arithmetic as written
    // The widest vector unit this processor offers: the BuiltIn kernel where
    // it has vectors (x86-64: as wide as any instruction set Highway would
    // choose there, with nothing to load), the Highway kernel elsewhere.
    Auto,
    // Built into the program, nothing to load before the first call: on
    // x86-64 the widest of AVX-512 (eight points at once), AVX (four) and
    // SSE2 (two, on every such processor) that this processor runs, chosen
    // by the compiler's own processor test. Elsewhere the reference loop.
    BuiltIn,
    // The vector kernel's module (field_kernel_simd.h): every instruction set
    // Highway targets, loaded on first use.
    Highway,
};

// Field at points (px[i], py[i]) for i < count into ex[i], ey[i].
void FieldAtPoints(FieldKernel kernel, const ChargeArrays& charges, const double* px,
    const double* py, double* ex, double* ey, std::size_t count);

// The plain scalar loop, the arithmetic as written: the reference every other
// kernel is compared against.
void FieldAtPointsReference(const ChargeArrays& charges, const double* px, const double* py,
    double* ex, double* ey, std::size_t count);

// The BuiltIn kernel.
void FieldAtPointsBuiltIn(const ChargeArrays& charges, const double* px, const double* py,
    double* ex, double* ey, std::size_t count);

// The points per vector of the BuiltIn kernel's widths this processor runs,
// widest first (8, 4, 2 on a processor with AVX-512); 1 alone where only the
// reference loop is built in.
std::vector<int> RunnableBuiltInLanes();

// Pins the BuiltIn kernel to one of RunnableBuiltInLanes(), or back to the
// widest with 0: for tests, which run every width this machine has.
void SetBuiltInLanesForTest(int lanes);

// The instruction set of the BuiltIn kernel at this many lanes: "AVX-512",
// "AVX", "SSE2" or "scalar".
std::string_view BuiltInTarget(int lanes);

// Name of the instruction set the Auto kernel uses on this machine: the
// BuiltIn kernel's ("AVX-512", "AVX", "SSE2") or Highway's.
std::string_view AutoKernelTarget();
