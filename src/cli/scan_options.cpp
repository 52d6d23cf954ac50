#include "scan_options.h"

#include "calc/line_source.h"
#include "capacitance_options.h"
#include "cli_options.h"
#include "study/finger_stamp.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <string>
#include <tuple>

const char* const StudiesUsageText
    = "Studies (each with --help for its options):\n"
      "  quorvane-calc scan [--step N] [--rect c0,r0,c1,r1 | --line c0,r0,c1,r1]\n"
      "      [--finger-size N] [--shard K/N] [--out ROWS.jsonl [--resume]]\n"
      "      [--png MAP.png|.svg|.pdf [--size WxH] [--dpi N]] [--threads N]\n"
      "      [--capacitance [--self] [--jobs N] [stack-up options]\n"
      "       [--noise-ff N [--noise-rms]] [--require REQS] [--csv FILE]] FILE.pat\n"
      "                   finger scan: each position's figures as JSON Lines, a\n"
      "                   sensitivity map or a linearity plot; with --capacitance\n"
      "                   each position's field solve: Cm and ΔCm in fF of Cin\n"
      "                   and of each channel (with --self each channel's Cp);\n"
      "                   --require judges every position, --csv one row each\n"
      "  quorvane-calc map [--png MAP.png [--size WxH] [--dpi N]] [--out MERGED.jsonl]\n"
      "      ROWS.jsonl...\n"
      "                   the map or plot of rows files (shards merged)\n"
      "  quorvane-calc sweep FILE.pat [stack-up options] [--jobs N] [--shard K/N]\n"
      "      (--vary KEY=FROM:TO:STEP|KEY=V1,V2,... ... | --cases CASES.csv)\n"
      "      [--out CASES.jsonl [--resume]] [--png PLOT.png]\n"
      "                   settings varied over lists or ranges, each case a field\n"
      "                   solve: its figures with their errors as JSON Lines, and\n"
      "                   their plot\n"
      "PCB files (each with --help for its options):\n"
      "  quorvane-calc import TOP.gbr [BOTTOM.gbr] | FOOTPRINT.kicad_mod --out SENSOR.toml\n"
      "                   Gerber copper layers or a KiCad footprint into a sensor\n"
      "                   file, one electrode per net or pad\n"
      "  quorvane-calc export SENSOR.toml|LAYOUT.pat [--pitch MM] [--gerber DIR]\n"
      "                   [--kicad FILE.kicad_mod]\n"
      "                   a sensor or a layout as Gerber files (each copper layer,\n"
      "                   an X2 net per electrode, the board outline) or a KiCad\n"
      "                   footprint (a custom pad per electrode)\n";

namespace {

const char* const ScanFieldOptionsText
    = "  --capacitance      solve the field at each position: the finger-free\n"
      "                     layout once, then the layout with the finger standing on\n"
      "                     the cover there, on that layout's own mesh (each row is\n"
      "                     what a single --capacitance run of it gives)\n"
      "  --self             also each channel's Cp and ΔCp (one solve per channel)\n"
      "  --jobs N           processes solving positions side by side, 1 to 1024\n"
      "                     (default: one per core, as many as fit in memory; 1: in\n"
      "                     this process, on --threads taking turns at the solver);\n"
      "                     the rows are the same bits whatever N\n"
      "  --finger-model M   grounded (default), floating or body:PF\n"
      "  --finger-mm D      a round finger D mm across centred on each anchor cell,\n"
      "                     standing over electrodes too (the point charges paint\n"
      "                     its cells on empty cells)\n"
      "  --pitch MM, --substrate MM:ER, --cover MM:ER, --margin MM, --refine R\n"
      "                     the stack-up, as for a single --capacitance run\n"
      "  --noise-ff N, --noise-rms, --require REQS\n"
      "                     as for a single --capacitance run (quorvane-calc --help):\n"
      "                     each position where a finger stands is judged (Cp is the\n"
      "                     layout's without the finger); the weakest (smallest |ΔC|)\n"
      "                     is named on standard error. The rows file is the same\n"
      "                     with or without them\n"
      "  --csv FILE         one row per position (index, column, row, then the\n"
      "                     figures as for a single run); verdict empty where no\n"
      "                     finger stands";

const char* const ScanFooter
    = "The rows go to --out or standard output. A new --out file replaces the old one\n"
      "only when the scan is complete; --resume keeps its complete rows and appends\n"
      "(a file that is neither empty, nor rows, nor the start of them is refused).\n"
      "While a scan runs, its --out file is locked: a second scan on it is refused\n"
      "at once (status 1). Exit status: 0 done; 1 a file could not be read or\n"
      "written, or a field solve failed; 2 a usage error, or rows of another scan\n"
      "or another build; with --require 4 a position fails, else 5 one is marginal.";

const char* const MapFooter
    = "Exit status: 0 every position was there; 3 positions are missing (listed on\n"
      "standard error; the picture is drawn all the same); 1 a file could not be\n"
      "written; 2 a usage error or rows that cannot be read.";

// "c0,r0,c1,r1" as four whole numbers.
std::optional<CellRect> ParseCells(const std::string& text)
{
    int v[4];
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int k = 0; k < 4; ++k) {
        const auto [next, ec] = std::from_chars(p, end, v[k]);
        if (ec != std::errc())
            return std::nullopt;
        p = next;
        if (k < 3) {
            if (p == end || *p != ',')
                return std::nullopt;
            ++p;
        }
    }
    if (p != end)
        return std::nullopt;
    return CellRect { v[0], v[1], v[2], v[3] };
}

// The picture's size and resolution as given, checked by
// ApplyPictureOptions.
struct PictureRawValues {
    std::string size, dpi;
};

void AddPictureOptions(CLI::App& app, std::optional<std::string>& png, PictureRawValues& raw)
{
    app.add_option(
        "--png", png, "the picture to write: PNG, or SVG or PDF for a name ending in .svg or .pdf");
    app.add_option("--size", raw.size,
        "WxH: the picture's size in pixels, " + std::to_string(LeastPictureSide) + " to "
            + std::to_string(MostPictureSide)
            + " a side (default its own; text shrinks where it is small)");
    app.add_option("--dpi", raw.dpi,
        "N: its resolution, " + std::to_string(LeastDpi) + " to " + std::to_string(MostDpi)
            + " (default " + std::to_string(ScreenDpi) + "); without --size its own size drawn N/"
            + std::to_string(ScreenDpi) + " times as many pixels");
}

std::optional<std::string> ApplyPictureOptions(const CLI::App& app,
    const std::optional<std::string>& png, const PictureRawValues& raw, PictureOptions& options)
{
    for (const char* option : { "--size", "--dpi" })
        if (app.count(option) > 0 && !png)
            return std::string(option) + " goes with --png";
    if (app.count("--size") > 0) {
        const auto size = ParsePictureSize(raw.size);
        if (!size)
            return "--size " + ShortenedText(raw.size, ShownCharacters) + ": needs WxH in pixels, "
                + std::to_string(LeastPictureSide) + " to " + std::to_string(MostPictureSide)
                + " a side, e.g. 1600x1200";
        options.width = size->width;
        options.height = size->height;
    }
    if (app.count("--dpi") > 0) {
        const auto dpi = ParsePictureDpi(raw.dpi);
        if (!dpi)
            return "--dpi " + ShortenedText(raw.dpi, ShownCharacters) + ": needs a whole number "
                + std::to_string(LeastDpi) + " to " + std::to_string(MostDpi);
        options.dpi = *dpi;
    }
    return std::nullopt;
}

// The scan's option values as CLI11 splits them; checked by
// ParseScanCommand.
struct ScanRawValues {
    std::string rect, line, shard, threads, jobs;
    PictureRawValues picture;
    CapacitanceRawValues field;
    DecisionRawValues decision;
    bool self = false;
};

// The scan's options, bound to where their values go: one definition for
// the parser and for the list of names.
void DefineScanOptions(CLI::App& app, ScanCommand& command, ScanRawValues& raw)
{
    app.description(
        "Finger scan: the response as the finger moves over the layout; JSON Lines out.");
    app.name("quorvane-calc scan");
    app.add_option("--step", command.request.area.step, "cells between positions (default 2)");
    auto* rectOption = app.add_option(
        "--rect", raw.rect, "c0,r0,c1,r1: anchors in this rectangle (default the grid)");
    app.add_option("--line", raw.line, "c0,r0,c1,r1: a linearity study along this line")
        ->excludes(rectOption);
    app.add_option("--finger-size", command.request.fingerSize,
        "cells across the round finger of a file without Finger cells (default 4)");
    app.add_option("--shard", raw.shard, "K/N: only the positions whose index is K modulo N");
    auto* outOption = app.add_option("--out", command.out, "write the rows to this file");
    app.add_flag("--resume", command.resume, "keep the complete rows of --out, compute the rest")
        ->needs(outOption);
    AddPictureOptions(app, command.png, raw.picture);
    app.add_option("--threads", raw.threads,
        "positions computed side by side, 1 to " + std::to_string(MaxThreads)
            + " (default: every core; with --capacitance see --jobs)");
    app.add_option(
        "--jobs", raw.jobs, "with --capacitance: processes solving positions side by side");
    app.add_option("file", command.request.file, "the pattern file")->required();
    AddCapacitanceOptions(app, raw.field);
    app.add_flag("--self", raw.self, "with --capacitance: each channel's Cp and ΔCp too");
    AddDecisionOptions(app, raw.decision);
    app.footer(std::string(ScanFooter) + "\n\nField solves (--capacitance), lengths in mm:\n"
        + ScanFieldOptionsText);
}

void DefineMapOptions(CLI::App& app, MapCommand& command, PictureRawValues& picture)
{
    app.description("Draws the map or plot of a scan from its rows files (shards merged).");
    app.name("quorvane-calc map");
    AddPictureOptions(app, command.png, picture);
    app.add_option("--out", command.out,
        "the merged rows: one rows file of the whole scan, positions in order (refused while "
        "any is missing)");
    app.add_option("rows", command.rowsFiles, "rows files of one scan")->required();
    app.footer(MapFooter);
}

} // namespace

std::optional<Shard> ParseShard(const std::string& text)
{
    Shard shard;
    const char* end = text.data() + text.size();
    const auto [slash, ec] = std::from_chars(text.data(), end, shard.k);
    if (ec != std::errc() || slash == end || *slash != '/')
        return std::nullopt;
    const auto [last, ec2] = std::from_chars(slash + 1, end, shard.n);
    if (ec2 != std::errc() || last != end || shard.n < 1 || shard.k < 0 || shard.k >= shard.n)
        return std::nullopt;
    return shard;
}

// Runs CLI11 over args; a CommandLineExit when it stops the command.
std::optional<CommandLineExit> ParseArguments(CLI::App& app, const std::vector<std::string>& args)
{
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return CommandLineExit { true, app.help() };
    } catch (const CLI::ParseError& e) {
        return CommandLineExit { false, Cli11Message(e) };
    }
    return std::nullopt;
}

std::variant<ScanCommand, CommandLineExit> ParseScanCommand(const std::vector<std::string>& args)
{
    ScanCommand command;
    command.threads = command.jobs = AllCoresLineSourceOptions().threads;
    ScanRawValues raw;
    CLI::App app;
    DefineScanOptions(app, command, raw);
    if (auto exit = ParseArguments(app, args))
        return *exit;
    CapacitanceOptions capacitance;
    if (auto problem = ApplyCapacitanceOptions(app, raw.field, capacitance))
        return CommandLineExit { false, *problem };
    if (auto problem
        = ApplyDecisionOptions(app, raw.decision, capacitance.enabled, command.decision))
        return CommandLineExit { false, *problem };
    for (const char* option : { "--matrix", "--mesh" })
        if (app.count(option) > 0)
            return CommandLineExit { false,
                std::string(option) + " belongs to a single --capacitance run, not to a scan" };
    if (app.count("--finger-at") > 0)
        return CommandLineExit { false,
            "--finger-at belongs to a single --capacitance run: a scan stands the finger at each "
            "of its positions (--rect, --line)" };
    for (const char* option : { "--self", "--jobs" })
        if (app.count(option) > 0 && !capacitance.enabled)
            return CommandLineExit { false, std::string(option) + " goes with --capacitance" };
    if (capacitance.enabled)
        command.request.field
            = FieldScanSettings { .setting = capacitance.setting, .self = raw.self };

    for (auto [option, text, count] : { std::tuple { "--threads", &raw.threads, &command.threads },
             std::tuple { "--jobs", &raw.jobs, &command.jobs } }) {
        if (app.count(option) == 0)
            continue;
        const auto parsed = ParseCount(option, *text);
        if (const auto* problem = std::get_if<std::string>(&parsed))
            return CommandLineExit { false, *problem };
        *count = std::get<int>(parsed);
    }
    if (auto problem = ApplyPictureOptions(app, command.png, raw.picture, command.picture))
        return CommandLineExit { false, *problem };
    if (command.request.file.empty())
        return CommandLineExit { false, "the pattern file's name is empty" };

    if (!raw.rect.empty() || !raw.line.empty()) {
        const auto cells = ParseCells(raw.rect.empty() ? raw.line : raw.rect);
        if (!cells)
            return CommandLineExit { false,
                "--" + std::string(raw.rect.empty() ? "line" : "rect")
                    + " needs four whole numbers c0,r0,c1,r1" };
        command.request.area.cells = *cells;
        command.request.area.shape = raw.rect.empty() ? ScanShape::Line : ScanShape::Rectangle;
    }
    if (!raw.shard.empty()) {
        const auto parsed = ParseShard(raw.shard);
        if (!parsed)
            return CommandLineExit { false,
                "--shard " + ShortenedText(raw.shard, ShownCharacters)
                    + ": needs K/N with 0 <= K < N, e.g. 0/4" };
        command.request.shard = *parsed;
    }
    if (command.request.fingerSize < 1 || command.request.fingerSize > MaxFingerSize)
        return CommandLineExit { false,
            "--finger-size must be 1 to " + std::to_string(MaxFingerSize) + " cells" };
    return command;
}

std::variant<MapCommand, CommandLineExit> ParseMapCommand(const std::vector<std::string>& args)
{
    MapCommand command;
    PictureRawValues picture;
    CLI::App app;
    DefineMapOptions(app, command, picture);
    if (auto exit = ParseArguments(app, args))
        return *exit;
    if (auto problem = ApplyPictureOptions(app, command.png, picture, command.picture))
        return CommandLineExit { false, *problem };
    if (std::find(command.rowsFiles.begin(), command.rowsFiles.end(), "")
        != command.rowsFiles.end())
        return CommandLineExit { false, "a rows file's name is empty" };
    return command;
}

std::vector<std::string> ScanOptionNames()
{
    ScanCommand command;
    ScanRawValues raw;
    CLI::App app;
    DefineScanOptions(app, command, raw);
    return OptionNames(app);
}

std::vector<std::string> MapOptionNames()
{
    MapCommand command;
    PictureRawValues picture;
    CLI::App app;
    DefineMapOptions(app, command, picture);
    return OptionNames(app);
}
