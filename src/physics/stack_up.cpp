#include "physics/stack_up.h"

#include "physics/layout_grid.h"

#include <charconv>
#include <cmath>
#include <unistd.h>

std::optional<double> ParseNumber(std::string_view text)
{
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc {} || stop != end)
        return std::nullopt;
    return value;
}

std::optional<DielectricLayer> ParseLayer(std::string_view text)
{
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto thickness = ParseNumber(text.substr(0, colon));
    const auto permittivity = ParseNumber(text.substr(colon + 1));
    if (!thickness || !permittivity)
        return std::nullopt;
    return DielectricLayer { *thickness, *permittivity };
}

// Matrix (four stored stencil entries), right-hand side, solution, the
// conjugate-gradient work vectors and the multigrid hierarchy, measured on
// the examples: about 230 bytes per node, rounded up.
static constexpr std::size_t BytesPerNode = 256;

double EstimatedSolveBytes(const StackUp& stackUp)
{
    return LayoutNodeCount(stackUp) * BytesPerNode;
}

std::size_t SolveMemoryBudget()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::size_t { 1 } << 31;
    return static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(pageSize);
}

static std::string CheckLength(const char* name, double mm)
{
    if (!std::isfinite(mm) || mm <= 0.0)
        return std::string(name) + " must be a positive number of millimetres.";
    if (mm > 1000.0)
        return std::string(name) + " must be at most 1000 mm.";
    return {};
}

static std::string CheckPermittivity(const char* name, double er)
{
    if (!std::isfinite(er) || er < 1.0)
        return std::string(name) + " relative permittivity must be a number of at least 1.";
    if (er > 1e6)
        return std::string(name) + " relative permittivity must be at most 1e6.";
    return {};
}

std::string ValidateStackUp(const StackUp& s, std::size_t memoryBudget)
{
    for (std::string problem : { CheckLength("The pitch", s.pitchMm),
             CheckLength("The substrate thickness", s.substrate.thicknessMm),
             CheckPermittivity("The substrate", s.substrate.relativePermittivity),
             CheckLength("The cover thickness", s.cover.thicknessMm),
             CheckPermittivity("The cover", s.cover.relativePermittivity),
             CheckLength("The margin", s.marginMm) }) {
        if (!problem.empty())
            return problem;
    }
    if (s.refinement < MinRefinement || s.refinement > MaxRefinement)
        return "The refinement must be 1, 2, 3 or 4.";
    const double bytes = EstimatedSolveBytes(s);
    if (!(bytes <= static_cast<double>(memoryBudget))) {
        const double megabytes = bytes / double(1u << 20);
        return "The grid would need "
            + (megabytes < 1e9 ? std::to_string(std::llround(megabytes)) : std::string("over 1e9"))
            + " MB of memory, more than the " + std::to_string(memoryBudget >> 20)
            + " MB allowed: use a larger pitch, a smaller margin or a lower refinement.";
    }
    return {};
}
