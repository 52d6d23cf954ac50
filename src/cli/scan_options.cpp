/*
 * Turns the words after "scan" and "map" into checked commands, or into a CommandLineExit holding
 * the help or one sentence on what is wrong. CLI11 first splits the words, storing many values as
 * raw text; the Apply functions then parse that text, check which options go together and fill the
 * command. A scan takes one of two paths: a pattern file gets an area in cells, a sensor file gets
 * a SensorScanRequest in mm. Capacitance options are applied first, because both paths and the
 * decision options depend on whether field solves are enabled. The same Define functions also
 * supply the lists of option names.
 */
#include "scan_options.h"

#include "calc/line_source.h"
#include "capacitance_options.h"
#include "cli_options.h"
#include "sensor_input.h"
#include "study/area_mm.h"
#include "study/finger_stamp.h"
#include "study/scan_workers.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <tuple>

// Plain text, not derived from the CLI11 definitions below: an option added or renamed there has
// to be changed here by hand.
const char* const StudiesUsageText
    = "Studies (each with --help for its options):\n"
      "  quorvane-calc scan [--step N] [--rect c0,r0,c1,r1 | --line c0,r0,c1,r1] [--mm]\n"
      "      [--finger-size N] [--shard K/N] [--out ROWS.jsonl [--resume]]\n"
      "      [--png MAP.png|.svg|.pdf [--size WxH] [--dpi N]] [--threads N]\n"
      "      [--capacitance [--self] [--jobs N] [stack-up options]\n"
      "       [--noise-ff N [--noise-rms]] [--require REQS] [--csv FILE]] FILE.pat\n"
      "  quorvane-calc scan --capacitance (--rect x0,y0,x1,y1 | --line x0,y0,x1,y1)\n"
      "      --step MM [--refine R] [--jobs N] [--shard K/N] [--out ROWS.jsonl [--resume]]\n"
      "      [--png MAP.png [--pair DRIVE:SENSE]] FILE.toml\n"
      "                   finger scan: each position's figures as JSON Lines, a\n"
      "                   sensitivity map or a linearity plot; with --capacitance\n"
      "                   each position's field solve: Cm and ΔCm in fF of Cin\n"
      "                   and of each channel (with --self each channel's Cp);\n"
      "                   --require judges every position, --csv one row each;\n"
      "                   on a sensor file the finger at each point in mm, every\n"
      "                   sense electrode's ΔCp and every pair's ΔCm\n"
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

// DefineScanOptions joins this text, SensorScanText and ScanFooter into the footer of the scan's
// help. The defaults and limits quoted in it are typed out, so they have to follow the code that
// sets them.
const char* const ScanFieldOptionsText
    = "  --capacitance      solve the field at each position: the finger-free\n"
      "                     layout once, then the layout with the finger standing on\n"
      "                     the cover there, on that layout's own mesh (each row is\n"
      "                     what a single --capacitance run of it gives); a layout\n"
      "                     beyond the point-charge model's limit is solved too, the\n"
      "                     header's point_charges_not_computed saying why its rows\n"
      "                     have no point-charge figures\n"
      "  --mm               --rect and --line as x0,y0,x1,y1 and --step in mm from\n"
      "                     the layout's top left corner at --pitch: a point stands\n"
      "                     for the cell it lies in, the step must be whole cells\n"
      "  --self             also each channel's Cp and ΔCp (one solve per channel)\n"
      "  --jobs N           processes solving positions side by side, 1 to 1024\n"
      "                     (default: one per core, as many as fit in memory; 1: in\n"
      "                     this process, on --threads taking turns at the solver);\n"
      "                     the rows are the same bits whatever N\n"
      "  --finger-model M   grounded (default), floating or body:PF\n"
      "  --finger-mm D      a round finger D mm across centred on each anchor cell,\n"
      "                     standing over electrodes too (the point charges paint\n"
      "                     its cells on empty cells): a position is valid where\n"
      "                     the disc fits in the box\n"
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

const char* const SensorScanText
    = "  A sensor file's scan (FILE.toml) moves the file's [finger] (its diameter,\n"
      "  model and hover) to each point: --capacitance, --rect or --line x0,y0,x1,y1\n"
      "  and --step in mm in the file's coordinates, every point a field solve of the\n"
      "  sensor with the finger there (each row is what a single --capacitance run\n"
      "  of the file with `at` there gives: every sense electrode's ΔCp and every\n"
      "  pair's ΔCm with their errors). A rectangle's points go row by row from\n"
      "  (x0, y0), a line's every step of its length; a line study reads the\n"
      "  finger's place from the sense electrodes' centroids weighted by |ΔCp|,\n"
      "  errors in mm. The stack-up, margin and finger are the file's (--refine\n"
      "  sets the mesh level); a file without [finger], or a point where the\n"
      "  finger reaches beyond the box (the copper grown by margin_mm), is refused\n"
      "  before anything is solved. --jobs, --shard, --out and --resume as above;\n"
      "  --png draws a rectangle's map of one pair's ΔCm in mm (--pair DRIVE:SENSE,\n"
      "  default the first) or a line's ΔCp, ΔCm and reported place along it.";

// The statuses listed here are a promise to scripts that call the command; keep them in step with
// what the scan returns.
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
    // from_chars skips no leading blanks and takes no plus sign, so "0, 0,4,8" is refused at its
    // second number. The corners are returned as given: their order and whether they lie on the
    // grid are not checked here.
    int v[4];
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int k = 0; k < 4; ++k) {
        const auto [next, ec] = std::from_chars(p, end, v[k]);
        if (ec != std::errc())
            return std::nullopt;
        p = next;
        // A comma must follow each of the first three numbers: "1,2,3" ends after the third and is
        // refused here.
        if (k < 3) {
            if (p == end || *p != ',')
                return std::nullopt;
            ++p;
        }
    }
    // Anything after the fourth number is an error, so "1,2,3,4,5" and "1,2,3,4.5" are both
    // refused.
    if (p != end)
        return std::nullopt;
    return CellRect { v[0], v[1], v[2], v[3] };
}

// The picture's size and resolution as given, checked by
// ApplyPictureOptions.
struct PictureRawValues {
    // Kept as text so that a refusal can quote what was typed.
    std::string size, dpi;
};

// CLI11 keeps references to png and raw and writes to them during the parse, so both must live at
// least as long as the app is used for parsing.
void AddPictureOptions(CLI::App& app, std::optional<std::string>& png, PictureRawValues& raw)
{
    // The limits in the help come from the same constants as the error sentences in
    // ApplyPictureOptions, so the two cannot disagree.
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

// Returns the sentence for the first problem, or nothing when all is well. An option that was not
// given leaves its field in options at its default. The app must have been through
// AddPictureOptions, since CLI11's count throws for a name it does not know.
std::optional<std::string> ApplyPictureOptions(const CLI::App& app,
    const std::optional<std::string>& png, const PictureRawValues& raw, PictureOptions& options)
{
    // Size and resolution mean nothing without a picture, so they are refused rather than silently
    // dropped.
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

void AddPairOption(CLI::App& app, std::string& pair)
{
    app.add_option("--pair", pair,
        "DRIVE:SENSE: a sensor file's map shows this pair's ΔCm (default the first pair)");
}

// --pair's value into pair; the sentence when it is no pair's name.
std::optional<std::string> ApplyPair(
    const CLI::App& app, const std::string& text, std::optional<PairChoice>& pair)
{
    // Without the option, pair stays empty, which stands for the first pair.
    if (app.count("--pair") == 0)
        return std::nullopt;
    // Only the form of the name is checked here; whether the sensor has such electrodes is not
    // known at this point.
    pair = ParsePairName(text);
    if (!pair)
        return "--pair " + ShortenedText(text, ShownCharacters)
            + ": needs DRIVE:SENSE, two electrodes' names";
    return std::nullopt;
}

// The scan's option values as CLI11 splits them; checked by
// ParseScanCommand.
struct ScanRawValues {
    // An empty step, rect, line or shard counts as not given, and the code that reads them tests
    // for that instead of asking CLI11.
    std::string step, rect, line, shard, threads, jobs, pair;
    bool mm = false;
    PictureRawValues picture;
    CapacitanceRawValues field;
    DecisionRawValues decision;
    bool self = false;
};

// The scan's options, bound to where their values go: one definition for
// the parser and for the list of names.
void DefineScanOptions(CLI::App& app, ScanCommand& command, ScanRawValues& raw)
{
    // Everything bound below is held by reference, so command and raw must outlive the parse.
    // Options bound straight to command are converted by CLI11 itself; those bound to raw still
    // need the checks in ParseScanCommand.
    app.description(
        "Finger scan: the response as the finger moves over the layout; JSON Lines out.");
    app.name("quorvane-calc scan");
    app.add_option("--step", raw.step, "cells between positions (default 2); with --mm, mm");
    auto* rectOption = app.add_option(
        "--rect", raw.rect, "c0,r0,c1,r1: anchors in this rectangle (default the grid)");
    // Because the parser refuses --line together with --rect, later code can treat a non-empty
    // line as the choice of a line study and otherwise look at rect.
    app.add_option("--line", raw.line, "c0,r0,c1,r1: a linearity study along this line")
        ->excludes(rectOption);
    app.add_flag("--mm", raw.mm,
        "with --capacitance: --rect and --line as x0,y0,x1,y1 and --step in mm from the "
        "layout's top left corner (each point the cell it lies in, the step whole cells)");
    // CLI11 checks that this is an integer; its range is checked at the end of ParseScanCommand.
    app.add_option("--finger-size", command.request.fingerSize,
        "cells across the round finger of a file without Finger cells (default 4)");
    app.add_option("--shard", raw.shard, "K/N: only the positions whose index is K modulo N");
    // The returned option is kept so that --resume can name it as a requirement: resuming needs a
    // file whose rows can be kept.
    auto* outOption = app.add_option("--out", command.out, "write the rows to this file");
    app.add_flag("--resume", command.resume, "keep the complete rows of --out, compute the rest")
        ->needs(outOption);
    AddPictureOptions(app, command.png, raw.picture);
    app.add_option("--threads", raw.threads,
        "positions computed side by side, 1 to " + std::to_string(MaxThreads)
            + " (default: every core; with --capacitance see --jobs)");
    app.add_option(
        "--jobs", raw.jobs, "with --capacitance: processes solving positions side by side");
    app.add_option("file", command.request.file, "the pattern file, or a sensor file (.toml)")
        ->required();
    // This shared set also brings options meant for a single run. They are accepted by the parser
    // here and refused by name in ParseScanCommand, which gives a clearer message than an unknown
    // option would.
    AddCapacitanceOptions(app, raw.field);
    app.add_flag("--self", raw.self, "with --capacitance: each channel's Cp and ΔCp too");
    AddPairOption(app, raw.pair);
    AddDecisionOptions(app, raw.decision);
    app.footer(std::string(ScanFooter) + "\n\nField solves (--capacitance), lengths in mm:\n"
        + ScanFieldOptionsText + "\n\nSensor files:\n" + SensorScanText);
}

void DefineMapOptions(
    CLI::App& app, MapCommand& command, PictureRawValues& picture, std::string& pair)
{
    app.description("Draws the map or plot of a scan from its rows files (shards merged).");
    app.name("quorvane-calc map");
    AddPictureOptions(app, command.png, picture);
    app.add_option("--out", command.out,
        "the merged rows: one rows file of the whole scan, positions in order (refused while "
        "any is missing)");
    // A vector takes all the positional words, so shards can be listed one after another; required
    // means at least one.
    app.add_option("rows", command.rowsFiles, "rows files of one scan")->required();
    AddPairOption(app, pair);
    app.footer(MapFooter);
}

// "x0,y0,x1,y1" as four numbers.
std::optional<std::array<double, 4>> ParseMm(const std::string& text)
{
    // Each field runs from start to the next comma. For "0,0,10.5,20" the fields start at 0, 2, 4
    // and 9, and the last one ends at the text's size, 11.
    std::array<double, 4> mm {};
    std::size_t start = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        // The fourth field is everything that is left, further commas included, and ParseNumber
        // judges it as one text. A comma found lies before the end, so start is at most the text's
        // size and substr cannot throw; after "0,0,1," the last field is simply empty.
        const std::size_t comma = k < 3 ? text.find(',', start) : text.size();
        if (comma == std::string::npos)
            return std::nullopt;
        const auto value = ParseNumber(std::string_view(text).substr(start, comma - start));
        if (!value)
            return std::nullopt;
        mm[k] = *value;
        start = comma + 1;
    }
    return mm;
}

// The area of --step, --rect or --line, and --mm, into area.
std::optional<std::string> ApplyArea(
    const ScanRawValues& raw, const CapacitanceOptions& capacitance, ScanArea& area)
{
    // Both shapes share the same four corners, so one text and one option name serve the parsing
    // and the error sentences. Without --mm the values are cells and go straight into area; with
    // it they are gathered in an AreaMm and converted by AreaInCells.
    const bool line = !raw.line.empty();
    const std::string& corners = line ? raw.line : raw.rect;
    const std::string option = line ? "--line" : "--rect";
    if (!raw.mm) {
        if (!raw.step.empty()) {
            const char* end = raw.step.data() + raw.step.size();
            // The number must reach the end of the text: "2.5" stops at the point and is refused,
            // with a hint that --mm takes lengths. When no step is given, the default already in
            // area stays.
            const auto [stop, error] = std::from_chars(raw.step.data(), end, area.step);
            if (error != std::errc() || stop != end)
                return "--step must be a whole number of cells, not "
                    + ShortenedText(raw.step, ShownCharacters) + " (with --mm, a length in mm)";
        }
        // No corners means the area's own default cells and shape stay; only the step may have
        // changed.
        if (corners.empty())
            return std::nullopt;
        const auto cells = ParseCells(corners);
        if (!cells)
            return option + " needs four whole numbers c0,r0,c1,r1";
        area.cells = *cells;
        area.shape = line ? ScanShape::Line : ScanShape::Rectangle;
        return std::nullopt;
    }
    // The conversion divides the layout by the pitch, which belongs to the stack-up options, so
    // there is nothing to convert with unless field solves are on.
    if (!capacitance.enabled)
        return std::string(
            "--mm goes with --capacitance: a cell's size in mm is the stack-up's --pitch");
    AreaMm mm;
    mm.shape = line ? ScanShape::Line : ScanShape::Rectangle;
    const double pitchMm = capacitance.setting.stackUp.pitchMm;
    // Without corners the rectangle is the whole visible grid, its columns and rows turned into mm
    // by the pitch. At a pitch of 5 mm, for example, ten columns would span 0 to 50 mm.
    if (corners.empty())
        mm.corners = { 0.0, 0.0, GridColumns * pitchMm, VisibleRows * pitchMm };
    else if (const auto given = ParseMm(corners))
        mm.corners = *given;
    else
        return option + " with --mm needs four numbers of millimetres x0,y0,x1,y1, not "
            + ShortenedText(corners, ShownCharacters);
    // stepMm stays empty when no step is given, which leaves the choice of a step to AreaInCells.
    if (!raw.step.empty()) {
        mm.stepMm = ParseNumber(raw.step);
        if (!mm.stepMm)
            return "--step with --mm must be a number of millimetres, not "
                + ShortenedText(raw.step, ShownCharacters);
    }
    // Gives either the area in cells or the sentence saying why the lengths do not fit the grid.
    // area is replaced as a whole, and only after success.
    auto cells = AreaInCells(mm, pitchMm);
    if (auto* problem = std::get_if<std::string>(&cells))
        return *problem;
    area = std::get<ScanArea>(cells);
    return std::nullopt;
}

// The scan of a sensor file: its own stack-up and finger, an area and a step
// in mm, each point a single run's solve.
std::optional<std::string> ApplySensorScan(const CLI::App& app, const ScanRawValues& raw,
    const CapacitanceOptions& capacitance, ScanCommand& command)
{
    // The checks run from the general to the particular, so the user first hears that field solves
    // are needed, then which options do not apply, then which values are missing or malformed.
    if (!capacitance.enabled)
        return command.request.file
            + " is a sensor file: its scan solves the field at each "
              "position, give --capacitance";
    // The file is the one source of these settings; a value on the command line would compete with
    // it. Only the first such option is named.
    if (!capacitance.sensorKeysGiven.empty())
        return capacitance.sensorKeysGiven.front() + ": " + command.request.file
            + " sets its own stack-up, margin and finger; write them in the file";
    // Defaults do not trigger this, since count looks at what was typed. Each name listed must be
    // defined by DefineScanOptions or the sets it adds, or CLI11's count throws.
    for (const char* option : { "--self", "--finger-size", "--threads", "--size", "--dpi",
             "--noise-ff", "--noise-rms", "--require", "--csv" })
        if (app.count(option) > 0)
            return std::string(option) + " is not taken by the scan of a sensor file";
    const bool line = !raw.line.empty();
    const std::string option = line ? "--line" : "--rect";
    // Unlike a pattern file, a sensor has no grid to supply a default area or step, so both must
    // be given.
    if (raw.line.empty() && raw.rect.empty())
        return "the scan of a sensor file needs --rect or --line x0,y0,x1,y1 in mm";
    if (raw.step.empty())
        return "the scan of a sensor file needs --step in mm";
    // Filled in locally and handed to command once every value has passed, so a refused scan
    // leaves command.sensor empty.
    SensorScanRequest sensor;
    // The mesh level is the one stack-up value still taken from the command line.
    sensor.refinement = capacitance.setting.stackUp.refinement;
    sensor.area.shape = line ? ScanShape::Line : ScanShape::Rectangle;
    const auto corners = ParseMm(line ? raw.line : raw.rect);
    if (!corners)
        return option + " needs four numbers of millimetres x0,y0,x1,y1, not "
            + ShortenedText(line ? raw.line : raw.rect, ShownCharacters);
    sensor.area.corners = *corners;
    const auto step = ParseNumber(raw.step);
    if (!step)
        return "--step must be a number of millimetres, not "
            + ShortenedText(raw.step, ShownCharacters);
    sensor.stepMm = *step;
    // The points are worked out here just for the refusal they may bring, so a bad area or step is
    // reported as a usage error before any solving. The list itself is dropped; problem points
    // into it and is valid inside this if.
    if (const auto points = PointsOfArea(sensor.area, sensor.stepMm);
        const auto* problem = std::get_if<std::string>(&points))
        return *problem;
    // From here on a set sensor marks the command as a sensor scan, and ParseScanCommand skips
    // ApplyArea for it.
    command.sensor = sensor;
    return ApplyPair(app, raw.pair, command.pair);
}

} // namespace

std::optional<Shard> ParseShard(const std::string& text)
{
    // "3/8" gives k = 3, stops at the slash and then reads n = 8 up to the end. The end is tested
    // before the slash is read, so "3" alone is refused without reading past the text.
    Shard shard;
    const char* end = text.data() + text.size();
    const auto [slash, ec] = std::from_chars(text.data(), end, shard.k);
    if (ec != std::errc() || slash == end || *slash != '/')
        return std::nullopt;
    const auto [last, ec2] = std::from_chars(slash + 1, end, shard.n);
    // An empty part after the slash fails in from_chars. K counts from 0, so "0/4" to "3/4" are
    // the four shards of 4, and "4/4" is refused because no index is 4 modulo 4.
    if (ec2 != std::errc() || last != end || shard.n < 1 || shard.k < 0 || shard.k >= shard.n)
        return std::nullopt;
    return shard;
}

// Runs CLI11 over args; a CommandLineExit when it stops the command.
std::optional<CommandLineExit> ParseArguments(CLI::App& app, const std::vector<std::string>& args)
{
    // CLI11's vector overload takes the words from the back, so they must be handed over in
    // reverse; passed as they are, an option's value would come before its name.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        // CallForHelp derives from ParseError, so it has to be caught first: with the two swapped,
        // a request for help would be reported as a usage error.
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
    // command and raw are declared before app because its options refer to them. The defaults for
    // threads and jobs are set before the parse and replaced further down if the options were
    // given.
    ScanCommand command;
    command.threads = AllCoresLineSourceOptions().threads;
    command.jobs = DefaultSolvingJobs();
    ScanRawValues raw;
    CLI::App app;
    DefineScanOptions(app, command, raw);
    if (auto exit = ParseArguments(app, args))
        return *exit;
    CapacitanceOptions capacitance;
    // Has to come before the sensor, decision and area checks, which all read capacitance.enabled
    // or the settings filled in here.
    if (auto problem = ApplyCapacitanceOptions(app, raw.field, capacitance))
        return CommandLineExit { false, *problem };
    // The file's kind decides which rules apply. --pair picks among a sensor's electrode pairs, so
    // for a pattern file it is refused instead of ignored.
    if (IsSensorFile(command.request.file)) {
        if (auto problem = ApplySensorScan(app, raw, capacitance, command))
            return CommandLineExit { false, *problem };
    } else if (app.count("--pair") > 0)
        return CommandLineExit { false, "--pair goes with the scan of a sensor file (.toml)" };
    if (auto problem
        = ApplyDecisionOptions(app, raw.decision, capacitance.enabled, command.decision))
        return CommandLineExit { false, *problem };
    for (const char* option : { "--matrix", "--mesh" })
        if (app.count(option) > 0)
            return CommandLineExit { false,
                std::string(option) + " belongs to a single --capacitance run, not to a scan" };
    // Refused with a sentence of its own, because the user probably wants --rect or --line
    // instead.
    if (app.count("--finger-at") > 0)
        return CommandLineExit { false,
            "--finger-at belongs to a single --capacitance run: a scan stands the finger at each "
            "of its positions (--rect, --line)" };
    for (const char* option : { "--self", "--jobs" })
        if (app.count(option) > 0 && !capacitance.enabled)
            return CommandLineExit { false, std::string(option) + " goes with --capacitance" };
    // request.field is filled in only for a scan with field solves; without it the request keeps
    // the field it started with.
    if (capacitance.enabled)
        command.request.field
            = FieldScanSettings { .setting = capacitance.setting, .self = raw.self };

    // Each entry ties an option's name to its raw text and to the number it fills, so both go
    // through the same ParseCount and the same error path. The tuples hold pointers, which is why
    // writing through count changes command.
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
    // CLI11's required is satisfied by an empty word, such as a quoted empty argument, so the name
    // is checked again here.
    if (command.request.file.empty())
        return CommandLineExit { false, "the pattern file's name is empty" };

    // A sensor scan already carries its area in mm; reading the same corners as cells would refuse
    // a value such as 10.5.
    if (!command.sensor)
        if (auto problem = ApplyArea(raw, capacitance, command.request.area))
            return CommandLineExit { false, *problem };
    // Applies to both kinds of scan, since a shard picks positions by their index alone.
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

// Like the scan, but with nothing to solve: the pair and the picture options are checked as they
// are there. Whether a pair suits the rows cannot be told here, as no rows file has been opened.
std::variant<MapCommand, CommandLineExit> ParseMapCommand(const std::vector<std::string>& args)
{
    MapCommand command;
    PictureRawValues picture;
    std::string pair;
    CLI::App app;
    DefineMapOptions(app, command, picture, pair);
    if (auto exit = ParseArguments(app, args))
        return *exit;
    if (auto problem = ApplyPair(app, pair, command.pair))
        return CommandLineExit { false, *problem };
    if (auto problem = ApplyPictureOptions(app, command.png, picture, command.picture))
        return CommandLineExit { false, *problem };
    // One empty name among several is enough to refuse the command, before any of the files is
    // read.
    if (std::find(command.rowsFiles.begin(), command.rowsFiles.end(), "")
        != command.rowsFiles.end())
        return CommandLineExit { false, "a rows file's name is empty" };
    return command;
}

// Nothing is parsed here: the options are defined on a throwaway app just to read their names
// back. command and raw exist because the definitions need something to bind to. Using
// DefineScanOptions keeps the list the same as what the parser accepts.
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
    std::string pair;
    CLI::App app;
    DefineMapOptions(app, command, picture, pair);
    return OptionNames(app);
}
