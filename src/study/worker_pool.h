#pragma once
// Worker processes forked from this one, each doing one task at a time
// handed to it over its own socket and sending the answer back. Processes,
// not threads: a library with global state (hypre) solves one problem at a
// time in a process, so solves run side by side only in processes of their
// own. A worker is forked with a copy of everything this process holds, so a
// task names its work in a few bytes; fork them before this process starts
// anything a fork does not carry over (MPI, other threads).
//
// A worker ends when the pool closes its socket, and with this process
// (PR_SET_PDEATHSIG): a killed scan leaves no worker solving on. A worker
// that ends while the pool lives (killed, crashed) fails the task it held.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

// Why Run stopped: a task's work threw (what() is its message), or a worker
// ended ("the worker process 1234 was killed by signal 9 (Killed)") while
// doing a task or waiting for one.
class WorkerFailure : public std::runtime_error {
public:
    WorkerFailure(std::optional<std::size_t> task, bool workerEnded, const std::string& message)
        : std::runtime_error(message)
        , task_(task)
        , workerEnded_(workerEnded)
    { }
    std::optional<std::size_t> Task() const { return task_; }
    bool WorkerEnded() const { return workerEnded_; }

private:
    std::optional<std::size_t> task_;
    bool workerEnded_;
};

// A worker that has made no progress for a while: its processor time has
// stood still (the process is stopped, or hangs) while it held a task, or an
// instruction of Tell (no task).
struct WorkerStall {
    std::optional<std::size_t> task;
    pid_t pid = -1;
    bool stopped = false; // stopped by a signal (SIGSTOP, a debugger)
};

// A stall's length as its message says it: "2 min", "1 min 30 s", "45 s".
std::string DurationText(std::chrono::seconds duration);

class WorkerPool {
public:
    // What a worker does with a task's bytes: the answer's bytes. An
    // exception fails the task with its what() ("out of memory" for
    // std::bad_alloc); the worker goes on with the next one.
    using Work = std::function<std::string(const std::string& task)>;

    // Forks up to count workers, each running work: as many as the system
    // gives (a process or memory limit may refuse some; Size says how many).
    // Throws std::system_error when not one socket or process can be made.
    WorkerPool(int count, Work work);
    // Closes the sockets and waits for the workers to end; a worker still
    // busy (Run left by an exception) is killed.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Size() const { return static_cast<int>(workers_.size()); }

    // From now on, Tell and Run watch the workers they wait for: one whose
    // processor time stands still for `after` is stalled, and changed is
    // called on this thread with every stalled worker each time that set
    // changes (empty once they all go on). A stall alone ends nothing: a
    // worker stopped and continued goes on with its task.
    using StallsChanged = std::function<void(const std::vector<WorkerStall>&)>;
    void WatchStalls(std::chrono::steady_clock::duration after, StallsChanged changed);

    // Hands every worker the same task and waits for their answers (which
    // are dropped): what each needs before its first task. A failure is
    // thrown as a WorkerFailure of no task.
    void Tell(const std::string& task);

    // Hands the tasks 0 to count - 1 to the free workers in order, task(k)
    // made when it is handed out, and gives each answer to done(k, answer)
    // on this thread as it comes. Once stop (if given) is set, a task fails
    // or a worker ends, no further task is handed out; the ones under way
    // finish and are handed over, then the first failure is thrown as a
    // WorkerFailure.
    void Run(std::size_t count, const std::function<std::string(std::size_t)>& task,
        const std::function<void(std::size_t, std::string)>& done,
        const std::atomic<bool>* stop = nullptr);

private:
    struct Worker {
        pid_t pid = -1;
        int socket = -1;
        bool busy = false; // holds a task, or an instruction of Tell
        bool told = false; // busy with Tell's instruction, not a task
        std::size_t task = 0;
        // The watch: processor time last seen (-1: not yet), and when it last moved.
        long long cpuTicks = -1;
        std::chrono::steady_clock::time_point movedAt {};
        bool stalled = false;
        bool stopped = false;
    };
    // Reaps a worker whose socket closed: how it ended, for the message.
    static std::string Ended(Worker& worker);
    void EndAll();
    // Hands a worker its message; it is watched from now.
    static void Busy(Worker& worker, bool told, std::size_t task);
    // Looks at the busy workers' processor time; says a change of the
    // stalled ones.
    void WatchBusy();

    std::vector<Worker> workers_;
    std::chrono::steady_clock::duration stallAfter_ {};
    StallsChanged stallsChanged_;
};
