// Runs one command with its output thrown away and prints the wall time and
// the CPU time (user + system) of that process, in microseconds: the clock
// of the whole-process bench (scripts/calc-process-times). The CPU time is
// the child's own, from wait4, so it stays meaningful on a loaded machine
// where the wall time mostly measures the wait for a core.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

long long Microseconds(const timeval& time)
{
    return static_cast<long long>(time.tv_sec) * 1000000 + time.tv_usec;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: process_clock COMMAND [ARGUMENT...]\n");
        return 2;
    }
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (const int failed = posix_spawnp(&child, argv[1], &quiet, nullptr, argv + 1, environ)) {
        std::fprintf(stderr, "process_clock: %s: %s\n", argv[1], std::strerror(failed));
        return 1;
    }
    int status = 0;
    rusage usage {};
    while (wait4(child, &status, 0, &usage) < 0)
        if (errno != EINTR) {
            std::perror("process_clock: wait4");
            return 1;
        }
    const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    std::printf("%lld %lld\n", static_cast<long long>(wall.count()),
        Microseconds(usage.ru_utime) + Microseconds(usage.ru_stime));
    return 0;
}
