/*
 * Runs a command line with its output sent to two files, then reads both back whole.
 */
#include "shell_run.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

ShellRun RunShell(const std::string& line, const std::filesystem::path& capture)
{
    const auto out = std::filesystem::path(capture.string() + ".out");
    const auto err = std::filesystem::path(capture.string() + ".err");
    const std::string command = line + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    // The raw value is a wait status, and its exit code has a meaning only if the command exited
    // normally.
    return { WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(out), ReadAll(err) };
}
