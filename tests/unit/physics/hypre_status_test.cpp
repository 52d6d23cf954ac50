// hypre's statuses as the program's errors: a failure says where and what
// hypre says of it, and leaves hypre's sticky flag clear for the next call;
// a solve that stopped short of its tolerance is left to the residual check.

#include "physics/hypre_status.h"

#include <HYPRE_parcsr_ls.h>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

struct StatusCase {
    const char* name;
    HYPRE_Int status;
    const char* message; // empty: the status passes
};

void PrintTo(const StatusCase& c, std::ostream* out)
{
    *out << c.name;
}

class HypreStatus : public testing::TestWithParam<StatusCase> { };

TEST_P(HypreStatus, FailsWithHypresWordsOrPasses)
{
    const StatusCase& c = GetParam();
    const std::string expected = c.message;
    if (expected.empty()) {
        EXPECT_NO_THROW(CheckHypre(c.status, "the solve"));
        return;
    }
    try {
        CheckHypre(c.status, "the solve");
        FAIL() << "no error for status " << c.status;
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), expected);
    }
    EXPECT_EQ(HYPRE_GetError(), 0) << "hypre's flag is left set";
}

INSTANTIATE_TEST_SUITE_P(Statuses, HypreStatus,
    testing::Values(StatusCase { "Success", 0, "" },
        StatusCase { "NotConverged", HYPRE_ERROR_CONV, "" },
        StatusCase { "Generic", HYPRE_ERROR_GENERIC, "hypre failed in the solve: Generic error" },
        StatusCase { "Memory", HYPRE_ERROR_MEMORY, "hypre failed in the solve: Memory error" },
        StatusCase { "MemoryAfterNotConverging", HYPRE_ERROR_MEMORY | HYPRE_ERROR_CONV,
            "hypre failed in the solve: Memory error" }),
    [](const auto& test) { return std::string(test.param.name); });

// A call hypre refuses: its flag stays set until cleared, so every later
// call would return it too.
TEST(HypreStatusOfACall, NamesTheArgumentHypreRefusedAndClearsItsFlag)
{
    try {
        CheckHypre(HYPRE_BoomerAMGSetCoarsenType(nullptr, 10), "the coarsening");
        FAIL() << "hypre took a null solver";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "hypre failed in the coarsening: Error in argument 1");
    }
    EXPECT_EQ(HYPRE_GetError(), 0);
}

} // namespace
