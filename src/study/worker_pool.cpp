#include "study/worker_pool.h"

#include "calc/failure_text.h"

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
            reply = Failed + FailureText(std::current_exception());
        }
        if (!SendMessage(socket, reply))
            return;
    }
}

} // namespace

WorkerPool::WorkerPool(int count, Work work)
{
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
            const int error = errno;
            close(ends[0]);
            close(ends[1]);
            if (!workers_.empty())
                return;
            throw std::system_error(error, std::generic_category(), "a worker process");
        }
        if (pid == 0) {
            close(ends[0]);
            for (const Worker& earlier : workers_)
                close(earlier.socket);
            // Ends with this process, even when it is killed.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(1);
            Serve(ends[1], work);
            // Through exit, so that a solver's library shuts down as in any
            // run (MPI removes its session files).
            std::exit(0);
        }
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

void WorkerPool::Tell(const std::string& task)
{
    std::optional<WorkerFailure> failure;
    for (Worker& worker : workers_)
        if (worker.socket >= 0 && !SendMessage(worker.socket, task) && !failure)
            failure.emplace(std::nullopt, true, Ended(worker));
    for (Worker& worker : workers_) {
        std::string reply;
        if (worker.socket < 0)
            continue;
        if (!ReceiveMessage(worker.socket, reply) || reply.empty()) {
            const std::string how = Ended(worker);
            if (!failure)
                failure.emplace(std::nullopt, true, how);
        } else if (reply[0] != Answered && !failure) {
            failure.emplace(std::nullopt, false, reply.substr(1));
        }
    }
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
            if (worker.socket < 0 || worker.busy || next >= count || failure || (stop && *stop))
                continue;
            if (!SendMessage(worker.socket, task(next))) {
                fail(std::nullopt, true, Ended(worker));
                continue;
            }
            worker.busy = true;
            worker.task = next++;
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
        if (poll(polled.data(), polled.size(), 250) < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "waiting for the workers");
        for (std::size_t k = 0; k < polled.size(); ++k) {
            if (polled[k].revents == 0)
                continue;
            Worker& worker = *of[k];
            const bool wasBusy = worker.busy;
            const std::size_t held = worker.task;
            std::string reply;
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
    }
    if (failure)
        throw *failure;
}
