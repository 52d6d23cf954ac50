/*
 * Defines the command line of a sweep and turns it into a SweepCommand. DefineSweepOptions
 * registers the options for both ParseSweepCommand and SweepOptionNames, binding some directly to
 * the command and the rest as text in SweepRawValues. After CLI11 has parsed, ParseSweepCommand
 * converts that text step by step and returns a CommandLineExit at the first problem. The order
 * matters in places: the capacitance options need their enabled flag set beforehand, and --figure
 * looks at the noise that the decision options have filled in.
 */
#include "sweep_options.h"

#include "capacitance_options.h"
#include "cli_options.h"
#include "study/scan_workers.h"

#include <CLI/CLI.hpp>

namespace {

// Ends with a colon because the list of keys, SweepKeysText, is joined on directly after it. The
// lines are broken by hand.
const char* const SweepFooter
    = "Each case is a full field solve of FILE.pat with the stack-up and finger options\n"
      "and the case's values: its row holds the same figures, to the bit, as a single\n"
      "--capacitance run with those options (without the solves' times). --vary takes\n"
      "KEY=FROM:TO:STEP (FROM, FROM+STEP, ... up to TO) or KEY=V1,V2,...; the cases are\n"
      "every combination, the last --vary changing fastest. --cases takes a CSV table\n"
      "instead: a header of keys, then one case per line. A sensor file (FILE.toml)\n"
      "sets its own stack-up, margin and finger (only --refine is given): its cases\n"
      "vary its keys and its [parameters] (parameters.NAME), every case's sensor read\n"
      "and checked before the first solve; each row holds the figures, to the bit, of\n"
      "a single --capacitance --json run of the case's sensor, per electrode and pair,\n"
      "and its setting as that run records it. The keys are the sensor file's:\n";

// The leading blank line sets this text off from the list of keys before it. The option names and
// defaults given here are repeated from the definitions below, so a change there needs one here.
const char* const SweepRowsText
    = "\n\nThe rows go to --out or standard output, one JSON line per case in the order\n"
      "of the cases after a header line, each with the case's \"setting\" as a single\n"
      "run records it; --out, --resume and --shard follow the rules of a scan's rows\n"
      "file (locked while written, replaced only when complete, a resume keeps the\n"
      "complete rows of the same sweep and build; rows of format 1, which recorded the\n"
      "setting in another shape, are refused as another build's). The stack-up:\n"
      "  --pitch MM, --substrate MM:ER, --cover MM:ER, --margin MM, --refine R,\n"
      "  --finger-model M, --finger-mm D, --finger-at X,Y (--capacitance is implied)\n"
      "Decisions, as for a single --capacitance run (quorvane-calc --help), over\n"
      "every case of the rows (a resumed file's too); the rows are the same with or\n"
      "without them:\n"
      "  --noise-ff N, --noise-rms, --require REQS\n"
      "                     each case judged; standard error says how many pass and\n"
      "                     names the weakest (smallest |ΔC|)\n"
      "  --csv FILE         one row per case: the varied keys' values, then the\n"
      "                     figures as for a single run; of a sensor file one row\n"
      "                     per case and drive-sense pair, each pair judged\n"
      "A sensor file's plot shows the figures of --pair DRIVE:SENSE (each case's\n"
      "first pair by default). With two varied keys --png draws a heat table\n"
      "instead of the curves: a cell per case (a column per value of the first key,\n"
      "a row per value of the second), coloured by --figure Q (dC, the default;\n"
      "ratio, cm0, cm1, cp or snr, the names of --require), labelled with its value\n"
      "and ±, framed where the case fails (red) or is marginal (orange) by --require.\n"
      "Exit status: 0 done; 1 a file could not be read or written, or a field solve\n"
      "failed; 2 a usage error (a bad --vary, a case that cannot be solved), or rows\n"
      "of another sweep or another build; with --require 4 when any case fails, else\n"
      "5 when any is marginal.";

// Values held as typed until ParseSweepCommand checks them, so that its messages can quote the
// user's text.
struct SweepRawValues {
    std::vector<std::string> vary;
    std::string shard, jobs, figure, pair;
    CapacitanceRawValues field;
    DecisionRawValues decision;
};

// CLI11 keeps references to the fields bound here and fills them while parsing, so command and raw
// must outlive the app's parse.
void DefineSweepOptions(CLI::App& app, SweepCommand& command, SweepRawValues& raw)
{
    app.description("Sweep: settings varied over lists or ranges, each case a field solve; JSON "
                    "Lines out.");
    app.name("quorvane-calc sweep");
    // One value each --vary: the pattern file after one is not another.
    auto* vary = app.add_option("--vary", raw.vary,
                        "KEY=FROM:TO:STEP or KEY=V1,V2,...: a setting's values (repeat for a grid)")
                     ->allow_extra_args(false);
    // CLI11 refuses the two together; that neither was given is found only later, in
    // ParseSweepCommand.
    app.add_option("--cases", command.casesFile, "CASES.csv: a table of cases instead of --vary")
        ->excludes(vary);
    app.add_option("--shard", raw.shard, "K/N: only the cases whose index is K modulo N");
    // The option is kept in a variable because --resume depends on it: without --out there are no
    // earlier rows to keep.
    auto* outOption = app.add_option("--out", command.out, "write the rows to this file");
    app.add_flag("--resume", command.resume, "keep the complete rows of --out, compute the rest")
        ->needs(outOption);
    app.add_option("--png", command.png,
        "PLOT.png (or .svg): each figure against the first varied setting, a curve per value of "
        "the others, error bars from the ±; a heat table when two settings vary");
    app.add_option("--figure", raw.figure,
        "Q: the figure of a heat table: dC (default), ratio, cm0, cm1, cp or snr");
    app.add_option("--pair", raw.pair,
        "DRIVE:SENSE: a sensor file's pair whose figures the plot shows (default: its first)");
    app.add_option("--jobs", raw.jobs,
        "processes solving cases side by side, 1 to 1024 (default: one per core, as many as fit "
        "in memory)");
    // required() asks only that an argument is there. An empty one gets past it and is caught
    // after parsing.
    app.add_option("file", command.file, "the pattern file, or a sensor file FILE.toml")
        ->required();
    // Shared with the single run, so these bring in options that a sweep has to turn down itself,
    // such as --matrix and --mesh.
    AddCapacitanceOptions(app, raw.field);
    AddDecisionOptions(app, raw.decision);
    // The two spaces indent the first line of the key list.
    app.footer(std::string(SweepFooter) + "  " + SweepKeysText + SweepRowsText);
}

} // namespace

std::variant<SweepCommand, CommandLineExit> ParseSweepCommand(const std::vector<std::string>& args)
{
    SweepCommand command;
    // Set before parsing, so it holds unless --jobs is given.
    command.jobs = DefaultSolvingJobs();
    SweepRawValues raw;
    CLI::App app;
    DefineSweepOptions(app, command, raw);
    if (auto exit = ParseArguments(app, args))
        return *exit;
    // Refused by name here, since CLI11 has accepted them as defined options.
    for (const char* option : { "--matrix", "--mesh" })
        if (app.count(option) > 0)
            return CommandLineExit { false,
                std::string(option) + " belongs to a single --capacitance run, not to a sweep" };
    // A sweep implies --capacitance, so the flag is set for the user before the options that
    // belong to it are applied.
    raw.field.enabled = true;
    CapacitanceOptions capacitance;
    if (auto problem = ApplyCapacitanceOptions(app, raw.field, capacitance))
        return CommandLineExit { false, *problem };
    // The settings every case starts from; the second member is left empty here.
    command.base = SweepSetting { capacitance.setting, {} };
    command.sensorKeysGiven = capacitance.sensorKeysGiven;
    // count() tells whether the option was given at all, so an empty --pair is refused instead of
    // passing for an absent one.
    if (app.count("--pair") > 0) {
        // Exactly one colon with text on both sides: D1:S2 splits at 2 into D1 and S2, while :S2,
        // D1: and A:B:C are refused.
        const std::size_t colon = raw.pair.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == raw.pair.size()
            || raw.pair.find(':', colon + 1) != std::string::npos)
            return CommandLineExit { false,
                "--pair " + ShortenedText(raw.pair, ShownCharacters)
                    + ": needs DRIVE:SENSE, the names of a drive and a sense electrode" };
        // Only the form has been checked; whether the sensor has such electrodes is not known at
        // this point.
        command.pair = std::pair { raw.pair.substr(0, colon), raw.pair.substr(colon + 1) };
    }
    // Has to run before --figure is checked, which reads command.decision.
    if (auto problem = ApplyDecisionOptions(app, raw.decision, true, command.decision))
        return CommandLineExit { false, *problem };
    if (app.count("--figure") > 0) {
        const auto figure = QuantityNamed(raw.figure);
        if (!figure)
            return CommandLineExit { false,
                "--figure " + ShortenedText(raw.figure, ShownCharacters)
                    + ": needs dC, ratio, cm0, cm1, cp or snr" };
        // An SNR cannot be formed without a noise figure, so this is refused before any case is
        // solved.
        if (*figure == Quantity::Snr && !command.decision.noisePeakToPeakFf)
            return CommandLineExit { false,
                std::string("--figure snr needs the controller's noise, --noise-ff N") };
        command.figure = *figure;
    }
    if (command.file.empty())
        return CommandLineExit { false, "the pattern file's name is empty" };
    // A sweep with no source of cases would have nothing to solve.
    if (raw.vary.empty() && !command.casesFile)
        return CommandLineExit { false, "a sweep needs --vary KEY=VALUES or --cases CASES.csv" };
    // The axes keep the order of the command line, as it decides the numbering of the cases: the
    // last --vary changes fastest. With a=1,2 and then b=5,6 the cases run 1 5, 1 6, 2 5, 2 6.
    for (const std::string& text : raw.vary) {
        auto axis = ParseSweepAxis(text);
        if (auto* problem = std::get_if<std::string>(&axis))
            return CommandLineExit { false, "--vary " + *problem };
        command.axes.push_back(std::get<SweepAxis>(std::move(axis)));
    }
    if (app.count("--jobs") > 0) {
        const auto parsed = ParseCount("--jobs", raw.jobs);
        if (const auto* problem = std::get_if<std::string>(&parsed))
            return CommandLineExit { false, *problem };
        command.jobs = std::get<int>(parsed);
    }
    if (!raw.shard.empty()) {
        // 1/4 takes cases 1, 5, 9 and so on; 4/4 is refused because K must stay below N.
        const auto parsed = ParseShard(raw.shard);
        if (!parsed)
            return CommandLineExit { false,
                "--shard " + ShortenedText(raw.shard, ShownCharacters)
                    + ": needs K/N with 0 <= K < N, e.g. 0/4" };
        command.shard = *parsed;
    }
    return command;
}

// Parses nothing: command and raw serve only as targets for the bindings. As the definitions are
// the ones the parser uses, a new option shows up here without further work.
std::vector<std::string> SweepOptionNames()
{
    SweepCommand command;
    SweepRawValues raw;
    CLI::App app;
    DefineSweepOptions(app, command, raw);
    return OptionNames(app);
}
