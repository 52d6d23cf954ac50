#pragma once
// quorvane-calc's exit statuses and its way of saying what went wrong, for
// every command.

#include <string>

enum ExitStatus : int {
    ExitOk = 0,
    // A file could not be read or written, a solve failed, the rows file is
    // in use by another scan: the other files are still run.
    ExitFailed = 1,
    // The command line or a value on it is wrong; nothing was run.
    ExitUsage = 2,
    // map: the picture was drawn, but positions of the scan are missing.
    ExitIncomplete = 3,
    // --require: a case fails a requirement (the outputs are written).
    ExitRequirementFailed = 4,
    // --require: none fails, but a case's figure straddles a threshold
    // within its estimated error.
    ExitRequirementMarginal = 5,
};

// "quorvane-calc: MESSAGE" on standard error; returns status.
int Fail(int status, const std::string& message);

// Fail for a usage error, with where to find the options of command ("" for
// the calculation itself).
int UsageFailure(const std::string& message, const std::string& command);
