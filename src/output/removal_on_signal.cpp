#include "output/removal_on_signal.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A slot's state: the handler reads a name only in a state that says it is
// complete.
enum State : int { Free, Filling, Remove, RemoveIfEmpty };

struct Slot {
    std::atomic<int> state { Free };
    pid_t owner = 0; // the process that registered the name
    int fd = -1;
    char path[PATH_MAX] {};
};

static_assert(std::atomic<int>::is_always_lock_free,
    "the signal handler reads the table through lock-free atomics only");

// More than a run ever has at once (a scan: its rows file and one
// temporary; a picture: one temporary).
std::array<Slot, 32> slots;

constexpr std::array<int, 3> EndingSignals { SIGTERM, SIGINT, SIGHUP };
// What each signal did before this handler, called after it.
std::array<struct sigaction, EndingSignals.size()> earlier {};
std::atomic<bool> installed = false;

void RemoveRegistered()
{
    const pid_t self = getpid();
    for (Slot& slot : slots) {
        const int state = slot.state.load(std::memory_order_acquire);
        if ((state != Remove && state != RemoveIfEmpty) || slot.owner != self)
            continue;
        struct stat open {
        }, named {};
        if (state == Remove
            || (fstat(slot.fd, &open) == 0 && stat(slot.path, &named) == 0
                && open.st_dev == named.st_dev && open.st_ino == named.st_ino
                && named.st_size == 0))
            unlink(slot.path);
    }
}

// Only async-signal-safe calls: getpid, fstat, stat, unlink, sigaction,
// raise, and the handler installed before.
void RemoveAndEnd(int signal, siginfo_t* info, void* context)
{
    const int saved = errno;
    RemoveRegistered();
    errno = saved;
    for (std::size_t k = 0; k < EndingSignals.size(); ++k) {
        if (EndingSignals[k] != signal)
            continue;
        const struct sigaction& before = earlier[k];
        if (before.sa_flags & SA_SIGINFO) {
            before.sa_sigaction(signal, info, context);
        } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
            before.sa_handler(signal);
        } else {
            // Blocked while this handler runs, so delivered as it returns.
            struct sigaction fallback { };
            fallback.sa_handler = SIG_DFL;
            sigaction(signal, &fallback, nullptr);
            raise(signal);
        }
    }
}

void Install()
{
    if (installed.exchange(true))
        return;
    for (std::size_t k = 0; k < EndingSignals.size(); ++k) {
        struct sigaction action { };
        action.sa_sigaction = RemoveAndEnd;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        // One removal at a time, whichever signals come.
        for (const int other : EndingSignals)
            sigaddset(&action.sa_mask, other);
        if (sigaction(EndingSignals[k], nullptr, &earlier[k]) == 0
            && earlier[k].sa_handler != SIG_IGN)
            sigaction(EndingSignals[k], &action, nullptr);
    }
}

bool Register(const char* path, int fd, State state)
{
    if (std::strlen(path) >= PATH_MAX)
        return false;
    Install();
    for (Slot& slot : slots) {
        int expected = Free;
        if (!slot.state.compare_exchange_strong(expected, Filling))
            continue;
        std::strcpy(slot.path, path);
        slot.owner = getpid();
        slot.fd = fd;
        slot.state.store(state, std::memory_order_release);
        return true;
    }
    return false;
}

} // namespace

bool RemoveOnSignal(const char* path)
{
    return Register(path, -1, Remove);
}

bool RemoveOnSignalIfEmpty(const char* path, int fd)
{
    return Register(path, fd, RemoveIfEmpty);
}

void KeepOnSignal(const char* path)
{
    const pid_t self = getpid();
    for (Slot& slot : slots) {
        const int state = slot.state.load(std::memory_order_acquire);
        if ((state == Remove || state == RemoveIfEmpty) && slot.owner == self
            && std::strcmp(slot.path, path) == 0) {
            slot.state.store(Free, std::memory_order_release);
            return;
        }
    }
}
