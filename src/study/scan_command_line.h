#pragma once
// The words of `quorvane-calc scan` for a scan request: what a user would
// type for the same rows, so that a program handing its scan to
// quorvane-calc gets the command line's bytes. Numbers are written in their
// shortest form that reads back to the same double.

#include "study/scan_plan.h"

#include <string>
#include <vector>

struct ScanCommandWords {
    std::string patternFile; // as the header's "file" names it
    std::string rowsFile; // --out
    bool resume = false; // --resume: keep its complete rows, append the rest
};

// The words after the program's name, "scan" first. request.file is not
// used: the pattern file is where.patternFile.
std::vector<std::string> ScanCommandLine(const ScanRequest& request, const ScanCommandWords& where);
