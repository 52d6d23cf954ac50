/*
 * Prints an error under the program's name and hands the status back, so that a caller can report
 * and return in one statement.
 */
#include "exit_status.h"

#include <cstdio>

int Fail(int status, const std::string& message)
{
    std::fprintf(stderr, "quorvane-calc: %s\n", message.c_str());
    return status;
}

int UsageFailure(const std::string& message, const std::string& command)
{
    const std::string help
        = command.empty() ? "quorvane-calc --help" : "quorvane-calc " + command + " --help";
    return Fail(ExitUsage, message + "\n(" + help + " lists the options)");
}
