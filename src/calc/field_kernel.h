#pragma once
// The field of all charges of a model at many points at once. Charges are
// given in their field order (Cin, Cdrv, GND, Finger) with signed strengths
// (+CinWeight, -CounterWeight). For every point the result is exactly
//   ex = 0.0; for j in order: ex = ex + PointChargeField(p, charge j).x
// (likewise ey), so every kernel gives the same bits as the reference.

#include <cstddef>
#include <string_view>

struct ChargeArrays {
    const double* x = nullptr;
    const double* y = nullptr;
    const double* q = nullptr;
    std::size_t count = 0;
};

enum class FieldKernel {
    Reference, // plain scalar loop, the arithmetic as written
    Auto, // the widest vector unit this processor offers
    // Two points at once on the vector unit every x86-64 processor has
    // (SSE2), built into the program: nothing to load before the first call.
    // Elsewhere the reference loop.
    Baseline,
};

// Field at points (px[i], py[i]) for i < count into ex[i], ey[i].
void FieldAtPoints(FieldKernel kernel, const ChargeArrays& charges, const double* px,
    const double* py, double* ex, double* ey, std::size_t count);

// The plain scalar loop, the arithmetic as written: the reference every other
// kernel is compared against.
void FieldAtPointsReference(const ChargeArrays& charges, const double* px, const double* py,
    double* ex, double* ey, std::size_t count);

// The Baseline kernel.
void FieldAtPointsBaseline(const ChargeArrays& charges, const double* px, const double* py,
    double* ex, double* ey, std::size_t count);

// Name of the instruction set the Auto kernel uses on this machine.
std::string_view AutoKernelTarget();
