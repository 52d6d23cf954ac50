#pragma once
// "[#####     ] 123/1280 positions, ETA 4 min 10 s" on one terminal line, for
// the studies that run many solves (scan, sweep): the time still to go at
// the pace of the items finished by this run (items kept from an earlier
// run do not count towards the pace). Off a terminal it shows nothing but
// the stalls it is told of.

#include <chrono>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

class ProgressLine {
public:
    // unit names the items in the line: "positions", "cases".
    ProgressLine(std::size_t total, std::size_t done, std::string unit);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Step();
    // Workers making no progress (WorkerPool::WatchStalls): in the progress
    // line on a terminal; elsewhere (a log) each stall once, as a line of
    // its own.
    void SayStalls(const std::vector<std::string>& stalls);

private:
    void Show() const;

    std::vector<std::string> stalls_;
    std::set<std::string> said_;
    std::size_t total_;
    std::size_t done_;
    std::size_t startedWith_;
    std::string unit_;
    bool shown_;
    std::chrono::steady_clock::time_point start_;
};

// How long a worker process may make no progress before a study says so:
// two minutes, or QUORVANE_STALL_SECONDS (a whole number of at least 1).
std::chrono::seconds StallTime();
