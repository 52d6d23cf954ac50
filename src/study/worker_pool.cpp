/*
 * Runs tasks in forked child processes and gathers their answers over one socket pair per child.
 * The constructor forks the workers, which stay in Serve reading a task, doing it and sending a
 * reply whose first byte tells an answer from a failure. Tell and Run work the parent's ends: they
 * send, mark the worker busy, poll, read the replies and let WatchBusy compare processor times
 * between polls. A worker whose socket fails goes through Ended, which reaps it and sets its
 * socket and pid to -1, so later loops pass over it. The first failure is kept until the busy
 * workers have finished, and only then thrown.
 */
#include "study/worker_pool.h"

#include "base/failure_text.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace {

// A message is its length (8 bytes, this machine's order: both ends are
// this program) and its bytes.
bool SendAll(int socket, const char* data, std::size_t size)
{
    while (size > 0) {
        // A stream socket may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
        // write to a closed end into an error return; without it SIGPIPE would by default end this
        // process.
        const ssize_t sent = send(socket, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Blocks until exactly size bytes have come. An end of stream in the middle counts as a failure
// just as one before the first byte does.
bool ReceiveAll(int socket, char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t received = recv(socket, data, size, 0);
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0)
            return false;
        data += received;
        size -= static_cast<std::size_t>(received);
    }
    return true;
}

bool SendMessage(int socket, const std::string& message)
{
    const std::uint64_t size = message.size();
    return SendAll(socket, reinterpret_cast<const char*>(&size), sizeof size)
        && SendAll(socket, message.data(), message.size());
}

// False at the end of the stream (the other end closed or died).
bool ReceiveMessage(int socket, std::string& message)
{
    std::uint64_t size = 0;
    if (!ReceiveAll(socket, reinterpret_cast<char*>(&size), sizeof size))
        return false;
    // With a length of 0 the message becomes empty and nothing more is read, which still counts as
    // success. Tell and Run therefore test for an empty reply themselves: Serve puts at least the
    // marker byte in each one.
    message.resize(size);
    return ReceiveAll(socket, message.data(), message.size());
}

// An answer starts with one of these.
constexpr char Answered = 'A';
constexpr char Failed = 'F';

// A worker's life: tasks until the pool closes the socket.
void Serve(int socket, const WorkerPool::Work& work)
{
    std::string task;
    while (ReceiveMessage(socket, task)) {
        std::string reply;
        try {
            reply = Answered + work(task);
        } catch (...) {
            // Catching everything keeps the worker in its loop after a failed task; the text
            // travels back as an ordinary reply behind the marker.
            reply = Failed + FailureText(std::current_exception());
        }
        if (!SendMessage(socket, reply))
            return;
    }
}

// How long the pool waits on its workers' sockets before it looks again at
// a stall or a stop.
constexpr int PollMilliseconds = 250;

// The defaults stand for a process that could not be read. WatchBusy takes a reading of -1 as
// movement, so an unreadable process is not reported as stalled.
struct ProcessState {
    long long cpuTicks = -1; // user and system time in clock ticks; -1 unread
    bool stopped = false;
};

// From /proc/PID/stat: after the command's name in parentheses (which may
// hold anything, so the last ')'), the state is the first field and user
// and system time the 12th and 13th.
ProcessState ReadProcessState(pid_t pid)
{
    ProcessState state;
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (file == nullptr)
        return state;
    char text[1024];
    const std::size_t size = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[size] = '\0';
    const char* close = std::strrchr(text, ')');
    if (close == nullptr)
        return state;
    char status = 0;
    unsigned long long user = 0, system = 0;
    // The starred fields are skipped and not counted, so 3 means that the state and both times
    // were read.
    if (std::sscanf(close + 1, " %c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu %llu", &status,
            &user, &system)
        != 3)
        return state;
    state.cpuTicks = static_cast<long long>(user + system);
    state.stopped = status == 'T' || status == 't';
    return state;
}

} // namespace

WorkerPool::WorkerPool(int count, Work work)
{
    // Taken before the fork, so that the child has a value to compare its getppid with.
    const pid_t parent = getpid();
    for (int k = 0; k < count; ++k) {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            if (!workers_.empty())
                return; // the ones made do the work
            throw std::system_error(errno, std::generic_category(), "a worker's socket");
        }
        // What this process has buffered would otherwise be written twice.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) {
            // Saved first, since the close calls may change errno.
            const int error = errno;
            close(ends[0]);
            close(ends[1]);
            if (!workers_.empty())
                return;
            throw std::system_error(error, std::generic_category(), "a worker process");
        }
        if (pid == 0) {
            // The child drops its copies of the pool's ends, its own and those of the workers
            // forked before it. A copy left open would keep the stream alive after the pool closes
            // its end, and the worker reading there would wait for ever.
            close(ends[0]);
            for (const Worker& earlier : workers_)
                close(earlier.socket);
            // Ends with this process, even when it is killed.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // If the parent died between fork and prctl, no death signal will come any more; the
            // changed parent pid shows it.
            if (getppid() != parent)
                _exit(1);
            Serve(ends[1], work);
            // Through exit, so that a solver's library shuts down as in any
            // run (MPI removes its session files).
            std::exit(0);
        }
        // With the worker holding the only copy of its end, its death shows here as an end of
        // stream.
        close(ends[1]);
        workers_.push_back({ pid, ends[0] });
    }
}

WorkerPool::~WorkerPool()
{
    EndAll();
}

void WorkerPool::EndAll()
{
    // All sockets are closed before the first wait, so idle workers end side by side. A busy one
    // would see the close only after its task, so it is killed. The pid test matters: kill with -1
    // would signal every process this one may signal.
    for (Worker& worker : workers_) {
        if (worker.socket >= 0)
            close(worker.socket);
        worker.socket = -1;
        if (worker.busy && worker.pid > 0)
            kill(worker.pid, SIGKILL);
    }
    for (Worker& worker : workers_)
        while (worker.pid > 0 && waitpid(worker.pid, nullptr, 0) < 0 && errno == EINTR) { }
    workers_.clear();
}

std::string WorkerPool::Ended(Worker& worker)
{
    // Closed before the wait: a worker still alive then reads an end of stream and ends, so that
    // waitpid can return. The entry stays in workers_, so Size still counts it.
    close(worker.socket);
    worker.socket = -1;
    worker.busy = false;
    int status = 0;
    pid_t reaped = -1;
    while ((reaped = waitpid(worker.pid, &status, 0)) < 0 && errno == EINTR) { }
    const std::string who = "the worker process " + std::to_string(worker.pid);
    worker.pid = -1;
    if (reaped > 0 && WIFSIGNALED(status))
        return who + " was killed by signal " + std::to_string(WTERMSIG(status)) + " ("
            + strsignal(WTERMSIG(status)) + ")";
    if (reaped > 0 && WIFEXITED(status))
        return who + " ended with status " + std::to_string(WEXITSTATUS(status));
    return who + " ended";
}

void WorkerPool::WatchStalls(std::chrono::steady_clock::duration after, StallsChanged changed)
{
    stallAfter_ = after;
    stallsChanged_ = std::move(changed);
}

void WorkerPool::Busy(Worker& worker, bool told, std::size_t task)
{
    worker.busy = true;
    worker.told = told;
    worker.task = task;
    // Forgets the last reading, so the stall time starts at the next look and idle time before
    // this task does not count.
    worker.cpuTicks = -1;
}

void WorkerPool::WatchBusy()
{
    if (!stallsChanged_)
        return;
    const auto now = std::chrono::steady_clock::now();
    bool changed = false;
    for (Worker& worker : workers_) {
        const bool was = worker.stalled, wasStopped = worker.stopped;
        if (!worker.busy || worker.pid <= 0) {
            worker.stalled = worker.stopped = false;
        } else {
            const ProcessState state = ReadProcessState(worker.pid);
            worker.stopped = state.stopped;
            // With a limit of 120 s, a worker seen at 500 ticks and still at 500 when 120 s have
            // passed is stalled; a reading of 501 clears it and restarts the time.
            if (worker.cpuTicks < 0 || state.cpuTicks != worker.cpuTicks) {
                worker.cpuTicks = state.cpuTicks;
                worker.movedAt = now;
                worker.stalled = false;
            } else if (now - worker.movedAt >= stallAfter_) {
                worker.stalled = true;
            }
        }
        // Stopping or continuing is news only for a worker that is stalled; otherwise it waits
        // until the stall is reported.
        changed
            = changed || was != worker.stalled || (worker.stalled && wasStopped != worker.stopped);
    }
    if (!changed)
        return;
    std::vector<WorkerStall> stalls;
    for (const Worker& worker : workers_)
        if (worker.stalled)
            stalls.push_back({ worker.told ? std::nullopt : std::optional(worker.task), worker.pid,
                worker.stopped });
    stallsChanged_(stalls);
}

void WorkerPool::Tell(const std::string& task)
{
    // Later failures are still reaped or read, but only the first is reported.
    std::optional<WorkerFailure> failure;
    for (Worker& worker : workers_) {
        if (worker.socket < 0)
            continue;
        if (SendMessage(worker.socket, task))
            Busy(worker, true, 0);
        else if (!failure)
            failure.emplace(std::nullopt, true, Ended(worker));
        else
            Ended(worker);
    }
    // Every answer, however long a worker takes: watched while waiting.
    for (;;) {
        std::vector<pollfd> polled;
        std::vector<Worker*> of;
        for (Worker& worker : workers_)
            if (worker.socket >= 0 && worker.busy) {
                polled.push_back({ worker.socket, POLLIN, 0 });
                of.push_back(&worker);
            }
        if (polled.empty())
            break;
        // An interrupted poll passes as a round in which nothing was ready.
        if (poll(polled.data(), polled.size(), PollMilliseconds) < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "waiting for the workers");
        for (std::size_t k = 0; k < polled.size(); ++k) {
            if (polled[k].revents == 0)
                continue;
            Worker& worker = *of[k];
            worker.busy = false;
            std::string reply;
            if (!ReceiveMessage(worker.socket, reply) || reply.empty()) {
                const std::string how = Ended(worker);
                if (!failure)
                    failure.emplace(std::nullopt, true, how);
            } else if (reply[0] != Answered && !failure) {
                failure.emplace(std::nullopt, false, reply.substr(1));
            }
        }
        WatchBusy();
    }
    WatchBusy();
    if (failure)
        throw *failure;
}

void WorkerPool::Run(std::size_t count, const std::function<std::string(std::size_t)>& task,
    const std::function<void(std::size_t, std::string)>& done, const std::atomic<bool>* stop)
{
    std::optional<WorkerFailure> failure;
    const auto fail = [&](std::optional<std::size_t> k, bool ended, const std::string& message) {
        if (!failure)
            failure.emplace(k, ended, message);
    };
    std::size_t next = 0;
    int busy = 0;
    for (;;) {
        for (Worker& worker : workers_) {
            // After a failure or a stop this hands out nothing more, while the loop goes on until
            // busy is 0.
            if (worker.socket < 0 || worker.busy || next >= count || failure || (stop && *stop))
                continue;
            // When sending fails, next stays as it is and the failure names no task, since the
            // worker never took it on.
            if (!SendMessage(worker.socket, task(next))) {
                fail(std::nullopt, true, Ended(worker));
                continue;
            }
            Busy(worker, false, next++);
            ++busy;
        }
        if (busy == 0)
            break;
        // Every live worker: an idle one's socket becomes readable only when
        // it ends.
        std::vector<pollfd> polled;
        std::vector<Worker*> of;
        for (Worker& worker : workers_)
            if (worker.socket >= 0) {
                polled.push_back({ worker.socket, POLLIN, 0 });
                of.push_back(&worker);
            }
        if (poll(polled.data(), polled.size(), PollMilliseconds) < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "waiting for the workers");
        for (std::size_t k = 0; k < polled.size(); ++k) {
            if (polled[k].revents == 0)
                continue;
            Worker& worker = *of[k];
            // Copied now because Ended clears the busy flag, and the count and the message below
            // need to know whether a task was held.
            const bool wasBusy = worker.busy;
            const std::size_t held = worker.task;
            std::string reply;
            // An idle worker owes no reply, so a readable socket means its end and is not read.
            // Only a busy one lowers the count.
            if (!wasBusy || !ReceiveMessage(worker.socket, reply) || reply.empty()) {
                busy -= wasBusy ? 1 : 0;
                fail(wasBusy ? std::optional(held) : std::nullopt, true, Ended(worker));
                continue;
            }
            worker.busy = false;
            --busy;
            if (reply[0] == Answered)
                done(held, reply.substr(1));
            else
                fail(held, false, reply.substr(1));
        }
        WatchBusy();
    }
    WatchBusy();
    if (failure)
        throw *failure;
}

std::string DurationText(std::chrono::seconds duration)
{
    // Appended piece by piece: GCC 12 at -O3 takes " " + std::string&& for
    // an overlapping copy (a false -Wrestrict).
    const long long total = duration.count();
    if (total < 60)
        return std::to_string(total) + " s";
    // Minutes do not roll over into hours: 3700 gives "61 min 40 s", and 3600 gives "60 min"
    // without seconds.
    std::string text = std::to_string(total / 60) + " min";
    if (total % 60 != 0)
        text.append(" ").append(std::to_string(total % 60)).append(" s");
    return text;
}
