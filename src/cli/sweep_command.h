#pragma once
// quorvane-calc sweep: a pattern file's field solve over lists or ranges of
// its settings (sweep_options.h), each case's row as JSON Lines. A thin host
// over src/study; returns the exit status.

#include <string>
#include <vector>

// args are the words after "sweep".
int RunSweepCommand(const std::vector<std::string>& args);
