#pragma once
// The command line of quorvane-calc:
//   quorvane-calc [--json] [--png OUT.png] [--density 0-3] [--threads N]
//                 [--kernel scalar|auto] FILE.pat...
// split by CLI11; the values are checked here so every message stays the
// program's own.

#include "calc/field_kernel.h"
#include "calc/line_source.h"
#include "capacitance_options.h"
#include "decision_options.h"
#include "field_picture_options.h"

#include <cstddef>
#include <exception>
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
    // With --capacitance, the Maxwell matrix as a SPICE subcircuit
    // (sensor/spice_netlist.h).
    std::optional<std::string> spice;
    DecisionOptions decision;
    FieldPictureOptions fieldPicture;
    std::vector<std::string> files;
};

// More threads than any machine this runs on has cores: a count beyond it is
// a typing error, and would ask the system for more threads than it gives.
inline constexpr int MaxThreads = 1024;

// A count of things side by side (--threads, --jobs) as typed: 1 to
// MaxThreads, or the usage error saying what is wrong with it.
std::variant<int, std::string> ParseCount(const std::string& option, const std::string& given);

// CLI11's own message for what it refused ("Could not convert: --step =
// ..."), which quotes the argument whole: cut to a readable length.
inline constexpr std::size_t Cli11MessageCharacters = 160;
std::string Cli11Message(const std::exception& error);

struct UsageError {
    std::string message;
};

struct HelpRequest { };

struct VersionRequest { };

using ParsedCommandLine = std::variant<CliOptions, UsageError, HelpRequest, VersionRequest>;

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// Each option of a CLI11 command line by its name: the long one where it has
// one ("--help", not "-h"); arguments without a name (the files) left out.
std::vector<std::string> OptionNames(const CLI::App& app);

// Every option ParseCommandLine knows, as CLI11 defines them, for checking
// that the help and the man page name each.
std::vector<std::string> CommandLineOptionNames();

extern const char* const UsageText;
