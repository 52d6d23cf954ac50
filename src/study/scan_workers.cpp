/*
 * Hands a scan's positions to forked worker processes and takes their rows back as byte messages.
 * Bytes and Reader are the two ends of one format that holds no field names, so a change in the
 * order of the Puts needs the same change in the reads. Run first tells the workers the base
 * layout's starts, then sends positions with the finger-free charges known so far. Work answers
 * with the row's line and the charges of its meshes, which Run keeps in the plan for later tasks.
 * The number of processes is settled beforehand from the jobs, the tasks and the memory budget.
 */
#include "study/scan_workers.h"

#include "calc/line_source.h"
#include "physics/launcher_rank.h"
#include "physics/potential_solve.h"
#include "physics/stack_up.h"
#include "study/scan_rows_file.h"
#include "study/scan_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// A task and an answer as bytes: numbers in this machine's order (both
// ends are this program), doubles to the bit.
class Bytes {
public:
    // Copies the value's own bytes, so it suits numbers and single characters; a type that points
    // to its contents needs its own overload, as the ones below.
    template <typename Value> void Put(const Value& value)
    {
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void Put(const std::vector<double>& values)
    {
        // The count goes first, in 64 bits, so that the reader knows where the list ends: two
        // doubles take 8 + 16 = 24 bytes.
        Put(static_cast<std::uint64_t>(values.size()));
        for (double v : values)
            Put(v);
    }
    void Put(const std::string& text)
    {
        Put(static_cast<std::uint64_t>(text.size()));
        bytes_ += text;
    }
    void Put(const GridPotential& start)
    {
        for (const std::vector<double>* values : { &start.x, &start.y, &start.z, &start.potential })
            Put(*values);
    }
    void Put(const std::optional<FingerFreeSolves::Charges>& charges)
    {
        // One byte says whether charges follow, so an absent entry still takes its place and the
        // entries after it stay in step.
        Put(static_cast<std::uint8_t>(charges.has_value()));
        if (charges) {
            Put(charges->cm);
            Put(charges->channelCm);
            Put(charges->channelCp);
        }
    }
    // Moves the message out, so it is the last call on this object.
    std::string Take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// Reads a message from front to back in the order it was written. It refers to the message without
// copying it, so the string must outlive the reader. A read past the end throws.
class Reader {
public:
    explicit Reader(const std::string& bytes)
        : bytes_(bytes)
    { }
    template <typename Value> Value Get()
    {
        Value value {};
        Take(reinterpret_cast<char*>(&value), sizeof value);
        return value;
    }
    std::vector<double> Doubles()
    {
        std::vector<double> values(Count());
        for (double& v : values)
            v = Get<double>();
        return values;
    }
    std::string Text()
    {
        std::string text(Count(), '\0');
        Take(text.data(), text.size());
        return text;
    }
    GridPotential Start()
    {
        GridPotential start;
        for (std::vector<double>* values : { &start.x, &start.y, &start.z, &start.potential })
            *values = Doubles();
        return start;
    }
    std::optional<FingerFreeSolves::Charges> Charges()
    {
        if (Get<std::uint8_t>() == 0)
            return std::nullopt;
        FingerFreeSolves::Charges charges;
        charges.cm = Get<double>();
        charges.channelCm = Doubles();
        charges.channelCp = Doubles();
        return charges;
    }

private:
    std::size_t Count()
    {
        const auto count = Get<std::uint64_t>();
        // An element takes at least one byte, so a count above the bytes left is refused before
        // anything is allocated for it. For doubles the bound is loose: with 40 bytes left a count
        // of 30 passes here, and the sixth Get throws.
        if (count > bytes_.size() - at_)
            throw std::runtime_error("a worker's message is cut short");
        return static_cast<std::size_t>(count);
    }
    void Take(char* to, std::size_t size)
    {
        // at_ stays at or below the size, so this subtraction cannot wrap, while at_ + size could.
        if (size > bytes_.size() - at_)
            throw std::runtime_error("a worker's message is cut short");
        std::memcpy(to, bytes_.data() + at_, size);
        at_ += size;
    }
    const std::string& bytes_;
    std::size_t at_ = 0;
};

// The finger-free charges of the position's meshes the plan holds, one
// entry per density of the error estimate.
void PutFingerFree(Bytes& out, const ScanPlan& plan, int index)
{
    // One entry per mesh goes out even where the plan holds no charges, since KeepFingerFree reads
    // as many entries as the position has meshes.
    const PositionMeshes& meshes = plan.meshes[static_cast<std::size_t>(index)];
    for (std::size_t l = 0; l < meshes.size(); ++l)
        out.Put(plan.fingerFree->Find(l, meshes[l]));
}

// Used at both ends: a worker keeps what came with its task, and this process keeps what came with
// the answer. An absent entry leaves the plan as it is.
void KeepFingerFree(Reader& in, const ScanPlan& plan, int index)
{
    const PositionMeshes& meshes = plan.meshes[static_cast<std::size_t>(index)];
    for (std::size_t l = 0; l < meshes.size(); ++l)
        if (auto charges = in.Charges())
            plan.fingerFree->Put(l, meshes[l], std::move(*charges));
}

// What a worker is told: the base layout's starts, once; then positions.
constexpr char BaseSolved = 'B';
constexpr char SolvePosition = 'P';

std::string BaseStarts(const ScanPlan& plan)
{
    // The first position's meshes give the number of densities, so the plan must hold at least one
    // position. Work walks the same count on its copy.
    Bytes out;
    out.Put(BaseSolved);
    for (std::size_t l = 0; l < plan.meshes.front().size(); ++l) {
        const FingerFreeSolves::Starts& starts = plan.fingerFree->StartsOf(l);
        out.Put(static_cast<std::uint64_t>(starts.size()));
        for (const GridPotential& start : starts)
            out.Put(start);
    }
    return out.Take();
}

// A worker's part, on its copy of the plan: the base layout's starts; or
// the position named, with the finger-free charges sent along, its row's
// line and the finger-free charges of its meshes going back.
std::string Work(const ScanPlan& plan, const std::string& task)
{
    Reader in(task);
    // Whatever is not BaseSolved is taken for a position, so a third kind of task needs its own
    // branch here.
    if (in.Get<char>() == BaseSolved) {
        for (std::size_t l = 0; l < plan.meshes.front().size(); ++l) {
            FingerFreeSolves::Starts starts(in.Get<std::uint64_t>());
            for (GridPotential& start : starts)
                start = in.Start();
            plan.fingerFree->PutStarts(l, std::move(starts));
        }
        return {};
    }
    const int index = in.Get<std::int32_t>();
    // Comes before RunPosition both because the charges are next in the message and so that the
    // solve can find them in the plan.
    KeepFingerFree(in, plan, index);
    const std::string line = RowLine(RunPosition(plan, index));
    Bytes out;
    out.Put(line);
    PutFingerFree(out, plan, index);
    return out.Take();
}

} // namespace

SolvingProcesses SolvingProcessesFor(int tasks, int jobs, double bytesEach)
{
    // The default result: one process, with no memory limit named.
    if (LauncherRank())
        return {};
    // No jobs or no tasks still gives one process.
    const int wanted = std::max(1, std::min(jobs, tasks));
    const double fitting
        = std::floor(static_cast<double>(SolveMemoryBudget()) / std::max(bytesEach, 1.0));
    // With 5 tasks, 8 jobs, 3 GB each and a budget of 10 GB, wanted is 5 and fitting 3, so the
    // result is 3 processes at 3 GB; with 16 GB it is 5 and 0. The comparison is made in doubles,
    // so that the cast below sees a number under wanted, which fits an int.
    if (fitting >= wanted)
        return { wanted, 0.0 };
    return { std::max(1, static_cast<int>(fitting)), bytesEach };
}

SolvingProcesses SolvingProcessesFor(const ScanPlan& plan, int jobs)
{
    int positions = 0;
    // Counts the positions of this shard, not of the whole scan.
    for (int index = 0; index < plan.header.positions; ++index)
        positions += plan.header.shard.Holds(index) ? 1 : 0;
    return SolvingProcessesFor(positions, jobs,
        ScanSolveBytes(plan.header.capacitance->settings.setting.stackUp, plan.header.layout));
}

int DefaultSolvingJobs()
{
    return AllCoresLineSourceOptions().threads;
}

double ScanSolveBytes(const StackUp& stackUp, const PatternGridData& base)
{
    // A solve of the base layout's mesh grown by the finger's planes (a
    // quarter more nodes is more than any position's mesh has had) and the
    // base layout's potentials, the solves' starts (up to a quarter more).
    return 1.5 * EstimatedSolveBytes(stackUp, base);
}

namespace {

int Forkable(int count)
{
    // Called in the initializer of pool_, so the check runs before the pool is built and forks.
    if (PotentialSolverStarted())
        throw std::logic_error("solving processes are forked before this one starts its solver");
    return count;
}

} // namespace

ScanWorkers::ScanWorkers(const ScanPlan& plan, int count)
    // The worker's copy of the plan lies where this one does.
    : pool_(Forkable(count), [&plan](const std::string& task) { return Work(plan, task); })
{ }

void ScanWorkers::WatchStalls(std::chrono::seconds after, StallsSaid said)
{
    stallAfter_ = after;
    stallsSaid_ = std::move(said);
}

void ScanWorkers::Run(const ScanPlan& plan, const std::vector<int>& indices,
    const std::function<void(const ScanRow&)>& rowDone, const std::atomic<bool>* stop)
{
    if (stallsSaid_)
        pool_.WatchStalls(stallAfter_, [&](const std::vector<WorkerStall>& stalls) {
            std::vector<std::string> said;
            for (const WorkerStall& stall : stalls)
                said.push_back(
                    (stall.task ? "position " + std::to_string(indices[*stall.task]) + ": "
                                : std::string("before the positions: "))
                    + "the worker process " + std::to_string(stall.pid)
                    + " has made no progress for " + DurationText(stallAfter_)
                    + (stall.stopped ? " (stopped)" : ""));
            stallsSaid_(said);
        });
    // The watch speaks of these indices: it ends with this run.
    struct Unwatch {
        WorkerPool& pool;
        // Runs as well when Tell or Run throws, so the callback does not outlive the locals it
        // refers to.
        ~Unwatch() { pool.WatchStalls({}, {}); }
    } unwatch { pool_ };
    try {
        // The base was solved after the fork, so the workers' copies of the plan lack these starts
        // until they are told.
        pool_.Tell(BaseStarts(plan));
        // The pool counts tasks from 0 and indices turns them into positions: for indices {4, 9},
        // task 1 is position 9.
        pool_.Run(
            indices.size(),
            [&](std::size_t k) {
                Bytes task;
                task.Put(SolvePosition);
                task.Put(static_cast<std::int32_t>(indices[k]));
                PutFingerFree(task, plan, indices[k]);
                return task.Take();
            },
            [&](std::size_t k, const std::string& answer) {
                Reader in(answer);
                const std::string line = in.Text();
                // Read right after the line, in the order Work put them, and kept before rowDone
                // is called.
                KeepFingerFree(in, plan, indices[k]);
                rowDone(ReadRowLine(plan.header, line));
            },
            stop);
    } catch (const WorkerFailure& failure) {
        // Without a task there is no position to name in the message.
        if (!failure.Task())
            throw std::runtime_error(std::string(failure.what()) + " while waiting for a position");
        throw std::runtime_error("position " + std::to_string(indices[*failure.Task()]) + ": "
            + failure.what() + (failure.WorkerEnded() ? " while solving it" : ""));
    }
}
