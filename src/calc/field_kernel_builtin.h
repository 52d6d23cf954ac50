#pragma once
// The widths of the built-in kernel beyond SSE2, each in its own source file
// compiled for its instruction set; called only on a processor that runs it.

#include "calc/field_kernel.h"

#include <cstddef>

void FieldAtPointsAvx(const ChargeArrays& charges, const double* px, const double* py, double* ex,
    double* ey, std::size_t count);

void FieldAtPointsAvx512(const ChargeArrays& charges, const double* px, const double* py,
    double* ex, double* ey, std::size_t count);
