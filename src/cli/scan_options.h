#pragma once
// The command lines of the finger scan:
//   quorvane-calc scan [--step N] [--rect c0,r0,c1,r1 | --line c0,r0,c1,r1] [--mm]
//       [--finger-size N] [--shard K/N] [--out ROWS.jsonl [--resume]]
//       [--png MAP.png|.svg|.pdf [--size WxH] [--dpi N]] [--threads N]
//       [--capacitance [--self] [--jobs N] [stack-up options]
//        [--noise-ff N [--noise-rms]] [--require REQS] [--csv FILE]] FILE.pat
//   quorvane-calc scan --capacitance (--rect x0,y0,x1,y1 | --line x0,y0,x1,y1) --step MM
//       [--refine R] [--jobs N] [--shard K/N] [--out ROWS.jsonl [--resume]]
//       [--png MAP.png [--pair DRIVE:SENSE]] FILE.toml
//   quorvane-calc map [--png MAP.png [--pair DRIVE:SENSE]] [--out MERGED.jsonl] ROWS.jsonl...
//   quorvane-calc map [--png MAP.png [--size WxH] [--dpi N]] [--out MERGED.jsonl] ROWS.jsonl...

#include "decision_options.h"
#include "render/picture_options.h"
#include "sensor_scan_plot.h"
#include "study/area_mm.h"
#include "study/scan_plan.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// The study commands in a few lines, for quorvane-calc --help.
extern const char* const StudiesUsageText;

// The scan of a sensor file (FILE.toml): its finger moved to every point of
// the area, every step mm, each point a field solve of the sensor at the
// mesh level.
struct SensorScanRequest {
    AreaMm area;
    double stepMm = 1.0;
    int refinement = 1;
};

struct ScanCommand {
    ScanRequest request; // request.file is the pattern file
    std::optional<std::string> out;
    bool resume = false;
    std::optional<std::string> png;
    PictureOptions picture; // --size, --dpi
    int threads = 1; // positions side by side in this process
    int jobs = 1; // with field solves: processes solving positions side by side
    DecisionOptions decision; // with field solves: noise, requirements, CSV
    std::optional<SensorScanRequest> sensor; // request.file is a sensor file
    std::optional<PairChoice> pair; // a sensor scan's map: this pair's ΔCm
};

struct MapCommand {
    std::optional<std::string> png;
    PictureOptions picture; // --size, --dpi
    std::optional<std::string> out; // the merged rows, in the order of the positions
    std::vector<std::string> rowsFiles;
    std::optional<PairChoice> pair; // a sensor scan's map: this pair's ΔCm
};

namespace CLI {
class App;
}

// What went wrong on the command line, or the help text when it was asked
// for.
struct CommandLineExit {
    bool help = false;
    std::string text;
};

// Runs CLI11 over the words of a command; a CommandLineExit when it stops
// the command (help asked for, a usage error).
std::optional<CommandLineExit> ParseArguments(CLI::App& app, const std::vector<std::string>& args);

// "K/N" with 0 <= K < N, as --shard takes it.
std::optional<Shard> ParseShard(const std::string& text);

std::variant<ScanCommand, CommandLineExit> ParseScanCommand(const std::vector<std::string>& args);
std::variant<MapCommand, CommandLineExit> ParseMapCommand(const std::vector<std::string>& args);

// Every option of each study command, as CLI11 defines them (OptionNames).
std::vector<std::string> ScanOptionNames();
std::vector<std::string> MapOptionNames();
