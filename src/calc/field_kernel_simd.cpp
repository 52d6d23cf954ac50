/*
 * Forwards each call through a table of entries obtained from the on-demand vector module.
 */
#include "calc/field_kernel_simd.h"

#include "calc/simd_kernel_module.h"
#include "modules/on_demand_module.h"

namespace {

const SimdKernelEntries& Kernel()
{
    // Initialised at the first call, not at program start; threads that arrive meanwhile wait for
    // it to finish.
    static const SimdKernelEntries& entries
        = OnDemandModuleEntries<SimdKernelEntries>(SimdKernelModule, SimdKernelEntriesName);
    return entries;
}

} // namespace

void FieldAtPointsSimd(const ChargeArrays& charges, const double* px, const double* py, double* ex,
    double* ey, std::size_t count)
{
    Kernel().fieldAtPoints(charges, px, py, ex, ey, count);
}

std::string_view SimdKernelTarget()
{
    return Kernel().target();
}

std::vector<std::int64_t> RunnableSimdTargets()
{
    return Kernel().runnableTargets();
}
