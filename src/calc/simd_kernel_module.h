#pragma once
// The vector kernel's module: the kernel for every instruction set Highway
// targets, with Highway itself, loaded on the first use of a function of
// field_kernel_simd.h. Highway's library measures its timer as it loads,
// some milliseconds that a run printing only figures need never spend.

#include "calc/field_kernel.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct SimdKernelEntries {
    void (*fieldAtPoints)(const ChargeArrays& charges, const double* px, const double* py,
        double* ex, double* ey, std::size_t count);
    std::string_view (*target)();
    std::vector<std::int64_t> (*runnableTargets)();
};

inline constexpr const char* SimdKernelModule = "libquorvane_simd_kernel.so";
inline constexpr const char* SimdKernelEntriesName = "quorvane_simd_kernel_entries";
