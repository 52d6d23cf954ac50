#pragma once
// The command line of quorvane-calc:
//   quorvane-calc [--json] [--png OUT.png] [--density 0-3] [--threads N]
//                 [--kernel scalar|auto] FILE.pat...
// split by CLI11; the values are checked here so every message stays the
// program's own.

#include "calc/field_kernel.h"
#include "calc/line_source.h"
#include "capacitance_options.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

struct CliOptions {
    bool json = false;
    std::optional<std::string> png;
    int densityIndex = 2; // "Weak", the window's default
    // The fastest way by default; the figures are the same bits either way.
    int threads = AllCoresLineSourceOptions().threads;
    FieldKernel kernel = FieldKernel::Auto;
    CapacitanceOptions capacitance;
    std::vector<std::string> files;
};

// More threads than any machine this runs on has cores: a count beyond it is
// a typing error, and would ask the system for more threads than it gives.
inline constexpr int MaxThreads = 1024;

// The usage error of a --threads value that is not 1 to MaxThreads: too
// many, or not a whole number of at least 1.
std::string ThreadsMessage(const std::string& given, bool tooMany);

struct UsageError {
    std::string message;
};

struct HelpRequest { };

struct VersionRequest { };

using ParsedCommandLine = std::variant<CliOptions, UsageError, HelpRequest, VersionRequest>;

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

extern const char* const UsageText;
