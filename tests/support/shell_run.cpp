/*
 * Builds shell command lines, runs them with std::system and reads back what they wrote;
 * UnderProcessLimit only returns a command's text, ready for RunShell.
 */
#include "shell_run.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

ShellRun RunShell(const std::string& line, const std::filesystem::path& capture)
{
    const auto out = std::filesystem::path(capture.string() + ".out");
    const auto err = std::filesystem::path(capture.string() + ".err");
    // The redirections follow the line, so they bind to its last command.
    const std::string command = line + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    return { WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(out), ReadAll(err) };
}

// setpriv changes the uid before ulimit sets the limit, and exec then replaces bash with the
// command, so bash takes no place in the count. The word limited becomes $0, which leaves the
// command's own words as $@.
std::optional<std::string> UnderProcessLimit(const std::string& command, int processes)
{
    if (geteuid() != 0 || std::system("command -v setpriv >/dev/null") != 0)
        return std::nullopt;
    // One uid per test process: ctest runs tests side by side.
    const std::string uid = std::to_string(20000 + getpid() % 30000);
    // LeakSanitizer's check at exit needs a thread of its own.
    return "ASAN_OPTIONS=detect_leaks=0 setpriv --reuid=" + uid + " --regid=" + uid
        + " --clear-groups bash -c 'ulimit -u " + std::to_string(processes)
        + " && exec \"$@\"' limited " + command;
}
