#pragma once
// The command line of a sweep:
//   quorvane-calc sweep FILE.pat [stack-up options]
//       (--vary KEY=FROM:TO:STEP|KEY=V1,V2,... ... | --cases CASES.csv)
//       [--jobs N] [--shard K/N] [--out CASES.jsonl [--resume]] [--png PLOT.png]
//       [--figure Q] [--pair DRIVE:SENSE] [--noise-ff N [--noise-rms]]
//       [--require REQS] [--csv FILE]
//   quorvane-calc sweep FILE.toml [--refine R] (--vary ... | --cases ...) ...

#include "decision_options.h"
#include "scan_options.h"
#include "study/scan_rows.h"
#include "study/sweep_plan.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct SweepCommand {
    std::string file; // the pattern file or the sensor file
    SweepSetting base; // the stack-up and finger options
    // The options given that a sensor file sets in its own keys, which its
    // sweep refuses (a sweep varies them with --vary).
    std::vector<std::string> sensorKeysGiven;
    // --pair: the drive-sense pair of a sensor file whose figures the plot
    // shows (its first pair when not given).
    std::optional<std::pair<std::string, std::string>> pair;
    std::vector<SweepAxis> axes; // the --vary options, in order
    std::optional<std::string> casesFile; // --cases instead of --vary
    std::optional<std::string> out;
    bool resume = false;
    std::optional<std::string> png; // the plot
    Quantity figure = Quantity::DeltaC; // a heat table's
    DecisionOptions decision;
    Shard shard;
    int jobs = 1; // processes solving cases side by side
};

std::variant<SweepCommand, CommandLineExit> ParseSweepCommand(const std::vector<std::string>& args);

// Every option of the sweep, as CLI11 defines them (OptionNames).
std::vector<std::string> SweepOptionNames();
