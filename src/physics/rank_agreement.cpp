/*
 * Gathers one fixed-size report from each rank and lets each rank judge the whole set by the same
 * rules, so that no second message is needed to share the outcome. AgreeOnStep fills in this
 * rank's report, gathers the others', waits, and returns the text Disagreement makes of them. A
 * problem sets a process-wide flag that later calls check before they touch MPI. Fingerprint makes
 * the number the reports are compared by, and AbortRanks is the way out when no exchange is
 * possible.
 */
#include "physics/rank_agreement.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> Stopped = false;

// What each rank says before a step: bytes alike on every rank of one
// program.
struct StepReport {
    std::int32_t step = 0;
    std::int32_t declined = 0;
    std::uint64_t fingerprint = 0;
    char reason[240] = {};
};

const char* Doing(std::int32_t step)
{
    switch (static_cast<RankStep>(step)) {
    case RankStep::SetUp:
        return "sets up a solve";
    case RankStep::SwitchGrid:
        return "switches a solve to another grid";
    case RankStep::Solve:
        return "solves";
    case RankStep::Finish:
        return "has finished its run";
    case RankStep::Decline:
        return "cannot take its part";
    }
    // The number arrives from another rank as raw bytes, so a value outside the enum still needs a
    // text.
    return "is at an unknown step";
}

// The exchange's completion, tested every millisecond: a rank may wait here
// for seconds while the first one calculates the point-charge figures on
// every core.
void Wait(MPI_Request& request)
{
    for (;;) {
        int done = 0;
        if (MPI_Test(&request, &done, MPI_STATUS_IGNORE) != MPI_SUCCESS)
            throw std::runtime_error("MPI failed between the ranks");
        if (done)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string Rank(std::size_t rank, std::size_t ranks)
{
    return "rank " + std::to_string(rank) + " of " + std::to_string(ranks);
}

// Where a launcher's ranks part most often: each reads its own input.
constexpr const char* SameInputHint = ": do all ranks read the same input? (a launcher gives "
                                      "standard input to rank 0 only)";

std::optional<std::string> Disagreement(const std::vector<StepReport>& reports)
{
    const std::size_t ranks = reports.size();
    // Declined reports are looked for on all ranks before anything is compared: a declining rank
    // also differs in its step, and a mismatch found first would hide its reason.
    for (std::size_t r = 0; r < ranks; ++r)
        if (reports[r].declined)
            return Rank(r, ranks) + " cannot take its part: " + reports[r].reason;
    // Nobody declined, so comparing with rank 0 is enough: ranks that all equal the first equal
    // each other. A single rank skips the loop and agrees with itself.
    const StepReport& first = reports.front();
    for (std::size_t r = 1; r < ranks; ++r) {
        if (reports[r].step != first.step)
            return Rank(r, ranks) + " " + Doing(reports[r].step) + " while rank 0 "
                + Doing(first.step) + SameInputHint;
        if (reports[r].fingerprint != first.fingerprint)
            return Rank(r, ranks) + " " + Doing(reports[r].step)
                + (first.step == static_cast<std::int32_t>(RankStep::Solve)
                        ? " with other voltages than rank 0"
                        : " on another grid than rank 0")
                + SameInputHint;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> AgreeOnStep(
    MPI_Comm comm, RankStep step, std::uint64_t fingerprint, const std::string& failure)
{
    if (Stopped)
        return "the ranks have stopped after an earlier failure";
    int ranks = 1;
    MPI_Comm_size(comm, &ranks);
    StepReport mine;
    mine.step = static_cast<std::int32_t>(step);
    mine.declined = step == RankStep::Decline;
    mine.fingerprint = fingerprint;
    // At most 239 bytes are copied, so the zeroed array keeps its closing null and a longer reason
    // is cut.
    std::memcpy(mine.reason, failure.data(), std::min(failure.size(), sizeof mine.reason - 1));
    std::vector<StepReport> reports(static_cast<std::size_t>(ranks));
    MPI_Request request = MPI_REQUEST_NULL;
    if (MPI_Iallgather(
            &mine, sizeof mine, MPI_BYTE, reports.data(), sizeof mine, MPI_BYTE, comm, &request)
        != MPI_SUCCESS)
        throw std::runtime_error("MPI failed between the ranks");
    // The gather may use mine and reports until the request completes, so neither is read or
    // changed before this returns.
    Wait(request);
    auto problem = Disagreement(reports);
    // All ranks judge the same reports, so they set their flags at the same exchange. Nothing here
    // clears the flag again.
    if (problem)
        Stopped = true;
    return problem;
}

bool RanksStopped()
{
    return Stopped;
}

void AbortRanks(MPI_Comm comm, const std::string& what)
{
    int ranks = 1, rank = 0;
    MPI_Comm_size(comm, &ranks);
    MPI_Comm_rank(comm, &rank);
    std::fprintf(stderr, "%s: field solve failed: %s\n",
        Rank(static_cast<std::size_t>(rank), static_cast<std::size_t>(ranks)).c_str(),
        what.c_str());
    std::fflush(stderr);
    MPI_Abort(comm, 1);
    std::abort(); // MPI_Abort does not return
}

std::uint64_t Fingerprint(std::span<const std::byte> bytes, std::uint64_t seed)
{
    // FNV-1a over eight bytes at a time: a grid's million conductor bytes in
    // well under a millisecond.
    constexpr std::uint64_t Prime = 1099511628211u;
    // Seed 0 leaves the usual FNV start value. Another seed gives another fingerprint for the same
    // bytes, and empty input returns this start value itself.
    std::uint64_t hash = seed ^ 14695981039346656037u;
    std::size_t k = 0;
    for (; k + 8 <= bytes.size(); k += 8) {
        std::uint64_t word = 0;
        // Copied rather than read through a cast pointer, since the bytes need not be aligned for
        // a 64-bit word.
        std::memcpy(&word, bytes.data() + k, 8);
        hash = (hash ^ word) * Prime;
    }
    // The rest goes in byte by byte: 20 bytes make two words and then four single bytes.
    for (; k < bytes.size(); ++k)
        hash = (hash ^ static_cast<std::uint64_t>(bytes[k])) * Prime;
    return hash;
}
