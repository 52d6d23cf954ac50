#include "physics/hypre_status.h"

#include <array>
#include <stdexcept>
#include <string>

namespace {

// hypre's words for a status ("[Error in argument 2] "), without the
// brackets and blanks around them.
std::string Description(HYPRE_Int status)
{
    std::array<char, 256> text {};
    HYPRE_DescribeError(status, text.data());
    std::string words(text.data());
    const auto first = words.find_first_not_of("[ ");
    const auto last = words.find_last_not_of("] ");
    return first == std::string::npos ? std::string() : words.substr(first, last - first + 1);
}

} // namespace

void CheckHypre(HYPRE_Int status, const char* what)
{
    const HYPRE_Int failure = status & ~HYPRE_ERROR_CONV;
    if (failure == 0)
        return;
    // hypre describes one bit of a status, the last it looks at (the
    // convergence's): the failure's own.
    std::string message = std::string("hypre failed in ") + what;
    if (const std::string words = Description(failure); !words.empty())
        message += ": " + words;
    HYPRE_ClearAllErrors();
    throw std::runtime_error(message);
}
