/*
 * Computes the summed field of all charges at a batch of points by handing the batch to one of
 * several kernels that give the same bits. FieldAtPoints picks the kernel from its enum argument;
 * the built-in path then picks a vector width from a list made once by testing the processor.
 * Three things share that list: the default choice, the test pin and the reported target names.
 * The pin is the one piece of state that changes after start-up, and it affects only calls that
 * reach the built-in kernel.
 */
#include "calc/field_kernel.h"

#include "calc/field_kernel_builtin.h"
#include "calc/field_kernel_lanes.h"
#include "calc/field_kernel_simd.h"
#include "calc/point_charge_field.h"

#include <atomic>

#ifdef QUORVANE_X86_KERNELS
#include <emmintrin.h>
#endif

void FieldAtPointsReference(const ChargeArrays& charges, const double* px, const double* py,
    double* ex, double* ey, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        double sumX = 0.0;
        double sumY = 0.0;
        // Floating-point addition depends on order, so summing the charges in another order could
        // change the last bits and break equality with the vector kernels. With no charges the
        // point gets 0.0 in both components.
        for (std::size_t j = 0; j < charges.count; ++j) {
            const FieldVector e
                = PointChargeField(px[i], py[i], charges.x[j], charges.y[j], charges.q[j]);
            sumX = sumX + e.x;
            sumY = sumY + e.y;
        }
        ex[i] = sumX;
        ey[i] = sumY;
    }
}

namespace {

#ifdef QUORVANE_X86_KERNELS
// Two points at once on SSE2, which every x86-64 processor has.
struct Sse2Ops {
    using V = __m128d;
    static constexpr std::size_t Lanes = 2;
    // Unaligned load and store, because the callers' arrays may start at any double.
    static V Load(const double* p) { return _mm_loadu_pd(p); }
    static void Store(double* p, V v) { _mm_storeu_pd(p, v); }
    static V Zero() { return _mm_setzero_pd(); }
    static V Set(double value) { return _mm_set1_pd(value); }
    static V Add(V a, V b) { return _mm_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V Div(V a, V b) { return _mm_div_pd(a, b); }
    static V Sqrt(V a) { return _mm_sqrt_pd(a); }
};

void FieldAtPointsSse2(const ChargeArrays& charges, const double* px, const double* py, double* ex,
    double* ey, std::size_t count)
{
    FieldAtPointsLanes<Sse2Ops>(charges, px, py, ex, ey, count);
}
#endif

using KernelFunction = void (*)(const ChargeArrays& charges, const double* px, const double* py,
    double* ex, double* ey, std::size_t count);

struct BuiltInWidth {
    int lanes;
    std::string_view target;
    KernelFunction kernel;
};

// Widest first.
std::vector<BuiltInWidth> RunnableWidths()
{
    std::vector<BuiltInWidth> widths;
#ifdef QUORVANE_X86_KERNELS
    // The test may run before the compiler's run-time library has asked the
    // processor, when called from a static initialiser.
    __builtin_cpu_init();
    // The order of these tests is what puts the widest kernel at the front, which the default
    // choice and Auto rely on.
    if (__builtin_cpu_supports("avx512f"))
        widths.push_back({ 8, "AVX-512", &FieldAtPointsAvx512 });
    if (__builtin_cpu_supports("avx"))
        widths.push_back({ 4, "AVX", &FieldAtPointsAvx });
    // Added without a test, so the list is never empty and front() is valid.
    widths.push_back({ 2, "SSE2", &FieldAtPointsSse2 });
#else
    widths.push_back({ 1, "scalar", &FieldAtPointsReference });
#endif
    return widths;
}

const std::vector<BuiltInWidth>& Widths()
{
    // Built on first use, so a call from another file's static initialiser still finds it filled.
    static const std::vector<BuiltInWidth> widths = RunnableWidths();
    return widths;
}

// Null means no pin: the widest kernel runs.
std::atomic<KernelFunction> pinnedKernel { nullptr };

} // namespace

void FieldAtPointsBuiltIn(const ChargeArrays& charges, const double* px, const double* py,
    double* ex, double* ey, std::size_t count)
{
    static const KernelFunction widest = Widths().front().kernel;
    // Read on every call, so a new pin takes effect from the next batch. Relaxed order is enough
    // since the pointer refers to code and publishes no other data.
    const KernelFunction pinned = pinnedKernel.load(std::memory_order_relaxed);
    (pinned ? pinned : widest)(charges, px, py, ex, ey, count);
}

std::vector<int> RunnableBuiltInLanes()
{
    std::vector<int> lanes;
    for (const BuiltInWidth& width : Widths())
        lanes.push_back(width.lanes);
    return lanes;
}

void SetBuiltInLanesForTest(int lanes)
{
    // A lane count not in the list leaves this null, so 0 unpins, and so does 8 on a processor
    // without AVX-512.
    KernelFunction kernel = nullptr;
    for (const BuiltInWidth& width : Widths())
        if (width.lanes == lanes)
            kernel = width.kernel;
    pinnedKernel.store(kernel, std::memory_order_relaxed);
}

std::string_view BuiltInTarget(int lanes)
{
    for (const BuiltInWidth& width : Widths())
        if (width.lanes == lanes)
            return width.target;
    return "none";
}

namespace {

// Whether the Auto kernel is the BuiltIn one: wherever that has vectors, so
// that Highway's module, whose library measures its timer for some
// milliseconds as it loads, is loaded only where nothing built in is as wide.
bool AutoIsBuiltIn()
{
    // Decided from the widest width, not the pinned one: pinning 2 lanes on an AVX machine keeps
    // Auto on the built-in kernel.
    static const bool builtIn = Widths().front().lanes > 1;
    return builtIn;
}

} // namespace

void FieldAtPoints(FieldKernel kernel, const ChargeArrays& charges, const double* px,
    const double* py, double* ex, double* ey, std::size_t count)
{
    switch (kernel) {
    case FieldKernel::Auto:
        if (AutoIsBuiltIn())
            FieldAtPointsBuiltIn(charges, px, py, ex, ey, count);
        else
            FieldAtPointsSimd(charges, px, py, ex, ey, count);
        return;
    case FieldKernel::Highway:
        FieldAtPointsSimd(charges, px, py, ex, ey, count);
        return;
    case FieldKernel::BuiltIn:
        FieldAtPointsBuiltIn(charges, px, py, ex, ey, count);
        return;
    case FieldKernel::Reference:
        // Leaves the switch for the reference loop below, which also takes any value outside the
        // enum.
        break;
    }
    FieldAtPointsReference(charges, px, py, ex, ey, count);
}

std::string_view AutoKernelTarget()
{
    return AutoIsBuiltIn() ? Widths().front().target : SimdKernelTarget();
}
