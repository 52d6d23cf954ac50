#pragma once
// Under an MPI launcher the ranks take every collective step of the field
// solve together: a rank that never comes to a step (its memory ran out, it
// read another input, it has nothing to solve) would leave the others
// waiting in it forever. So before each step every rank says which step it
// has come to, a fingerprint of what it brings (the grid, the voltages) or
// why it cannot take its part, in one small exchange; then every rank goes
// on, or every rank stops with the same message. After a failed exchange
// the ranks exchange no more: every later step fails at once.

#include <cstdint>
#include <mpi.h>
#include <optional>
#include <span>
#include <string>

enum class RankStep : std::int32_t {
    SetUp = 1, // a solver made for a grid
    SwitchGrid, // a solver switched to another grid
    Solve, // one solve for a voltage set
    Finish, // the end of the rank's run: it will solve no more
    Decline, // the rank cannot take its part
};

// The exchange before `step`: nullopt when every rank came to the same step
// with the same fingerprint, otherwise the reason ("rank 1 of 2 cannot take
// its part: out of memory"), the same on every rank. `failure` is this
// rank's reason for RankStep::Decline. While the others have not come, the
// rank sleeps rather than polls: a rank waiting while the first calculates
// takes no core from it. Throws std::runtime_error when MPI fails.
std::optional<std::string> AgreeOnStep(
    MPI_Comm comm, RankStep step, std::uint64_t fingerprint, const std::string& failure = {});

// Whether an exchange has failed: the ranks are stopping.
bool RanksStopped();

// For a failure between an exchange and the end of its step, when the
// other ranks are inside a collective call and can no longer be told:
// "rank R of P: field solve failed: WHAT" on standard error, then the whole
// job ends (MPI_Abort with status 1).
[[noreturn]] void AbortRanks(MPI_Comm comm, const std::string& what);

// A fingerprint of bytes (64-bit FNV-1a), to compare what ranks bring.
std::uint64_t Fingerprint(std::span<const std::byte> bytes, std::uint64_t seed = 0);
