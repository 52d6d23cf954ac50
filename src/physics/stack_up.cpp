/*
 * Reads a stack-up's numbers from text, checks them and weighs the memory a solve would take. The
 * parsers return nullopt for text they cannot read, while the checks return a sentence for the
 * user, empty when nothing is wrong. ValidateStackUp checks the single values first and only then
 * lays out the mesh whose node count gives the memory estimate. EnsureSolveMemory instead tries a
 * real allocation and throws when it is refused.
 */
#include "physics/stack_up.h"

#include "base/shown_number.h"
#include "machine/process_share.h"
#include "physics/layout_grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

std::optional<double> ParseNumber(std::string_view text)
{
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be the number: "1.5mm" stops early and is refused, as are leading blanks
    // and a plus sign. "nan" and "inf" do parse, and it is left to the later checks to refuse
    // them.
    if (text.empty() || error != std::errc {} || stop != end)
        return std::nullopt;
    return value;
}

// Where text is cut to show at most this many characters: between
// characters, never inside one's UTF-8 bytes.
static std::size_t CutPoint(std::string_view text, std::size_t characters)
{
    std::size_t end = 0;
    for (std::size_t counted = 0; end < text.size() && counted < characters; ++counted) {
        ++end;
        // Bytes of the form 10xxxxxx continue a character, so they go with the one before: "µm"
        // cut to one character keeps the two bytes of "µ".
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return end;
}

static std::string BytesNote(std::string_view text)
{
    return " (" + std::to_string(text.size()) + " bytes)";
}

std::string ShortenedText(std::string_view text, std::size_t characters)
{
    const std::size_t end = CutPoint(text, characters);
    // The note appears only when something was cut and counts the full text: "abcdef" cut to three
    // characters becomes "abc… (6 bytes)".
    if (end == text.size())
        return std::string(text);
    return std::string(text.substr(0, end)) + "…" + BytesNote(text);
}

std::string QuotedValue(std::string_view text)
{
    // Appended, not "\"" + std::string(text): GCC 12 at -O3 takes that for an
    // overlapping copy (a false -Wrestrict).
    const std::size_t end = CutPoint(text, ShownCharacters);
    std::string quoted = "\"";
    quoted.append(text.substr(0, end));
    if (end == text.size())
        return quoted.append("\"");
    // The ellipsis stands inside the quotes and the byte count outside them.
    return quoted.append("…\"").append(BytesNote(text));
}

std::optional<DielectricLayer> ParseLayer(std::string_view text)
{
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto thickness = ParseNumber(text.substr(0, colon));
    // Only the first colon divides: "1.6:4.5" gives 1.6 mm and 4.5, while "1:2:3" leaves "2:3",
    // which is no number. Ranges are not checked here.
    const auto permittivity = ParseNumber(text.substr(colon + 1));
    if (!thickness || !permittivity)
        return std::nullopt;
    return DielectricLayer { *thickness, *permittivity };
}

// The grids with and without the finger, the matrix (seven entries a row),
// right-hand side, solution, the conjugate-gradient work vectors and the
// algebraic multigrid hierarchy: peak resident memory of a level-2 solve of
// button_ring over its nodes, 302 bytes (solve_memory_bench), rounded up.
static constexpr std::size_t BytesPerNode = 320;

double EstimatedSolveBytes(const StackUp& stackUp, const PatternGridData& layout)
{
    return EstimatedSolveBytes(stackUp, layout, layout);
}

double EstimatedSolveBytes(
    const StackUp& stackUp, const PatternGridData& layout, const PatternGridData& fingerCells)
{
    return SolveBytesOfNodes(static_cast<double>(
        BuildLayoutMesh(layout, stackUp, stackUp.refinement, fingerCells).NodeCount()));
}

double SolveBytesOfNodes(double nodes)
{
    // Kept as a double so that a huge node count cannot overflow. A million nodes come to 320
    // million bytes, which GridMemoryProblem shows as 305 MB.
    return nodes * BytesPerNode;
}

std::string GridMemoryProblem(double bytes, std::size_t memoryBudget, std::string_view remedy)
{
    if (bytes <= static_cast<double>(memoryBudget))
        return {};
    const double megabytes = bytes / double(1u << 20);
    // Very large sizes are put in words, since llround has no defined result for a value beyond
    // its integer type.
    return "The grid would need "
        + (megabytes < 1e9 ? std::to_string(std::llround(megabytes)) : std::string("over 1e9"))
        + " MB of memory, more than the " + std::to_string(memoryBudget >> 20)
        + " MB allowed: " + std::string(remedy) + ".";
}

// Where the probe's address goes, so that the compiler keeps the malloc and
// free it would otherwise drop as unused.
static void* volatile ProbeAddress = nullptr;

void EnsureSolveMemory(double nodes)
{
    const double bytes = SolveBytesOfNodes(nodes);
    // Compared before the cast, because converting a double too large for size_t is undefined. A
    // size at or over the limit counts as a failed allocation.
    void* probe = bytes < static_cast<double>(std::numeric_limits<std::ptrdiff_t>::max())
        ? std::malloc(static_cast<std::size_t>(bytes))
        : nullptr;
    if (probe == nullptr)
        throw std::bad_alloc();
    ProbeAddress = probe;
    std::free(probe);
}

std::size_t SolveMemoryBudget()
{
    const std::uint64_t half = UsableMemoryBytes() / 2;
    // The limit matters where size_t is narrower than 64 bits: the cast would otherwise drop the
    // upper bits.
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(half, std::numeric_limits<std::size_t>::max()));
}

// A value as the program read it, in its shortest exact form ("nan", "inf",
// "-0", "1e+300"), so the message shows what was wrong with it.
static std::string Shown(double value)
{
    return quorvane::ShownNumber(value);
}

std::string LengthProblem(const char* name, double mm)
{
    const std::string tail = ", not " + Shown(mm) + ".";
    // NaN has to be tested first: it compares false with everything and would slip through the
    // range tests below.
    if (std::isnan(mm))
        return std::string(name) + " must be a number of millimetres" + tail;
    if (mm <= 0.0)
        return std::string(name) + " must be a positive number of millimetres" + tail;
    if (mm < MinLengthMm)
        return std::string(name) + " must be at least " + Shown(MinLengthMm) + " mm (1 µm)" + tail;
    if (mm > MaxLengthMm)
        return std::string(name) + " must be at most " + Shown(MaxLengthMm) + " mm" + tail;
    return {};
}

static std::string CheckPermittivity(const char* name, double er)
{
    const std::string tail = ", not " + Shown(er) + ".";
    if (std::isnan(er) || er < 1.0)
        return std::string(name) + " relative permittivity must be a number of at least 1" + tail;
    if (er > 1e6)
        return std::string(name) + " relative permittivity must be at most 1e6" + tail;
    return {};
}

std::string RefinementProblem(double refinement)
{
    // Compared as a double, so 2.5 or NaN matches no level. The message below spells the levels
    // out and has to change together with the two bounds.
    for (int r = MinRefinement; r <= MaxRefinement; ++r)
        if (refinement == r)
            return {};
    return "The refinement must be 1, 2, 3 or 4, not " + Shown(refinement) + ".";
}

std::string ValidateStackUp(
    const StackUp& s, std::size_t memoryBudget, const PatternGridData& layout)
{
    return ValidateStackUp(s, memoryBudget, layout, layout);
}

std::string ValidateStackUp(const StackUp& s, std::size_t memoryBudget,
    const PatternGridData& layout, const PatternGridData& fingerCells)
{
    // The checks all run while the list is built, and the first problem in the list's order is the
    // one returned.
    for (std::string problem : { LengthProblem("The pitch", s.pitchMm),
             LengthProblem("The substrate thickness", s.substrate.thicknessMm),
             CheckPermittivity("The substrate", s.substrate.relativePermittivity),
             LengthProblem("The cover thickness", s.cover.thicknessMm),
             CheckPermittivity("The cover", s.cover.relativePermittivity),
             LengthProblem("The margin", s.marginMm), RefinementProblem(s.refinement) }) {
        if (!problem.empty())
            return problem;
    }
    // Reached only with values in range, because the estimate lays out a mesh from them.
    return GridMemoryProblem(EstimatedSolveBytes(s, layout, fingerCells), memoryBudget,
        "use a larger pitch, a smaller margin or a lower refinement");
}
