#pragma once
// Runs a shell command line the way a user's shell would, with its standard
// output and error captured, for the tests of the command-line programs.

#include <filesystem>
#include <optional>
#include <string>

struct ShellRun {
    int status; // the exit status, -1 when the command did not exit
    std::string out;
    std::string err;
};

std::string ReadAll(const std::filesystem::path& path);

// Runs `line` through /bin/sh; its output goes through the files
// capture.out and capture.err, which must be the caller's own (ctest runs
// cases in parallel).
ShellRun RunShell(const std::string& line, const std::filesystem::path& capture);

// command (a program and its arguments, quoted for the shell) run as a user
// of its own, a uid no account has, so that no other process counts against
// it, allowed at most `processes` processes and threads in all (1: not one
// thread or process beyond its own). Nothing when this process cannot take
// another uid (only root can); the test then skips.
std::optional<std::string> UnderProcessLimit(const std::string& command, int processes);
