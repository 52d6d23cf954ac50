// The vector kernel comes from its module, loaded on first use; a module or
// an entry that is not there is named in the error instead of ending the
// process.

#include "calc/field_kernel_simd.h"
#include "calc/simd_kernel_module.h"
#include "modules/on_demand_module.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

std::string LoadError(const char* file, const char* symbol)
{
    try {
        OnDemandModuleSymbol(file, symbol);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "loaded";
}

TEST(OnDemandModule, LoadsTheKernelOnceAndNamesWhatIsMissing)
{
    const auto& first
        = OnDemandModuleEntries<SimdKernelEntries>(SimdKernelModule, SimdKernelEntriesName);
    const auto& again
        = OnDemandModuleEntries<SimdKernelEntries>(SimdKernelModule, SimdKernelEntriesName);
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(first.target(), SimdKernelTarget());

    EXPECT_EQ(LoadError("libquorvane_nothing.so", SimdKernelEntriesName),
        "the module libquorvane_nothing.so was not found");
    const std::string noEntry = LoadError(SimdKernelModule, "quorvane_nothing");
    EXPECT_NE(noEntry.find("libquorvane_simd_kernel.so lacks quorvane_nothing"), std::string::npos)
        << noEntry;

    // The same reasons, without an exception, for callers that report them.
    std::string reason;
    EXPECT_EQ(OnDemandModuleFunction<void (*)()>("libquorvane_nothing.so", "x", reason), nullptr);
    EXPECT_EQ(reason, "the module libquorvane_nothing.so was not found");
    EXPECT_EQ(
        OnDemandModuleFunction<void (*)()>(SimdKernelModule, "quorvane_nothing", reason), nullptr);
    EXPECT_EQ(reason, noEntry);
}

} // namespace
