#pragma once
// The physical setting of a layout for the field solve: cell pitch, the
// dielectric layers below and above the electrode plane, the grounded box's
// margin and the grid refinement. All lengths in millimetres.

#include "pattern/pattern_grid.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct DielectricLayer {
    double thicknessMm = 0.0;
    double relativePermittivity = 1.0;
    bool operator==(const DielectricLayer&) const = default;
};

struct StackUp {
    double pitchMm = 0.5;
    DielectricLayer substrate { 1.6, 4.4 };
    DielectricLayer cover { 1.0, 3.0 };
    double marginMm = 10.0;
    int refinement = 1;
    bool operator==(const StackUp&) const = default;
};

inline constexpr int MinRefinement = 1;
inline constexpr int MaxRefinement = 4;

// Reads "MM:ER" (thickness, relative permittivity) as typed on the command
// line. Returns nothing when the text is not two plain numbers; the values
// themselves are judged by ValidateStackUp.
std::optional<DielectricLayer> ParseLayer(std::string_view text);

// Reads one plain decimal number, the whole text and nothing else.
std::optional<double> ParseNumber(std::string_view text);

// Text as read, in quotes, for a message that refuses it: a long one is cut
// after ShownCharacters characters, with an ellipsis and its length, so that
// a message stays readable whatever was typed.
inline constexpr std::size_t ShownCharacters = 40;
std::string QuotedValue(std::string_view text);
// The text itself cut after that many characters (never inside one's UTF-8
// bytes), with an ellipsis and its length when it was cut.
std::string ShortenedText(std::string_view text, std::size_t characters);

// The lengths a field solve takes, in millimetres: below a micrometre a
// mesh step no longer tells the layout from the rounding of its box (the
// finger's change comes out with the wrong sign), above a metre the box is
// no touch sensor's.
inline constexpr double MinLengthMm = 1e-3;
inline constexpr double MaxLengthMm = 1000.0;
// Empty when mm lies in those bounds; otherwise the sentence saying so,
// naming the length ("The pitch") and the value as read.
std::string LengthProblem(const char* name, double mm);

// Bytes the solve of this layout with this stack-up needs, from the nodes of
// its mesh at the stack-up's level. A double so that absurd values stay
// comparable.
double EstimatedSolveBytes(const StackUp& stackUp, const PatternGridData& layout);
// The same with the finger over fingerCells' Finger cells (layout_grid.h):
// a round finger's edges are mesh planes too.
double EstimatedSolveBytes(
    const StackUp& stackUp, const PatternGridData& layout, const PatternGridData& fingerCells);

// Bytes a solve of a grid of this many nodes needs, whatever its geometry.
double SolveBytesOfNodes(double nodes);

// Empty when bytes fit in memoryBudget; otherwise the sentence saying how
// much the grid would need against what is allowed, ending with the remedy
// ("use a larger pitch, ...").
std::string GridMemoryProblem(double bytes, std::size_t memoryBudget, std::string_view remedy);

// Throws std::bad_alloc when the memory a solve of this many nodes takes
// cannot be had now (a memory limit, an exhausted machine); reserves nothing.
void EnsureSolveMemory(double nodes);

// Half of the memory this process may use (the machine's, or less under a
// cgroup's limit or a Slurm job's --mem; machine/process_share.h): what one
// solve may take, and what the solves of --jobs side by side may take.
std::size_t SolveMemoryBudget();

// Empty when refinement is 1, 2, 3 or 4; otherwise the sentence saying so.
// Takes a double so that a refinement read as a number (2.5, 1e9, nan) is
// judged before it is turned into an int.
std::string RefinementProblem(double refinement);

// Empty when the values make a solvable problem; otherwise one sentence that
// says which value is wrong, why, and the value as read. Non-finite values,
// thicknesses, pitch and margin outside MinLengthMm-MaxLengthMm, permittivities below
// 1, a refinement outside 1-4 and a mesh of the layout larger than
// memoryBudget bytes are refused. The mesh grows with the layout's edges:
// without a layout (the hosts' check of typed values) the empty one stands
// for it, the least any layout needs, and the solve checks again with its
// own.
std::string ValidateStackUp(const StackUp& stackUp, std::size_t memoryBudget,
    const PatternGridData& layout = PatternGridData {});
// The same with the finger over fingerCells' Finger cells.
std::string ValidateStackUp(const StackUp& stackUp, std::size_t memoryBudget,
    const PatternGridData& layout, const PatternGridData& fingerCells);
