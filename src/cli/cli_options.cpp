/*
 * Turns the argument list into checked options, a usage error, or a request for help or the
 * version. A command line of files and --json alone is read directly; any other goes through
 * CLI11, which only splits it into raw strings. The checks then run over those strings and fill
 * the options, and the first problem found ends the parse with its message. DefineOptions is
 * shared by the parser and by the list of option names, so the two cannot drift apart.
 */
#include "cli_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>

// The decision options have a usage text of their own, DecisionUsageText. The limits are written
// out by hand here, so 1024 has to follow MaxThreads and 0-3 the check in ApplyValues.
const char* const UsageText
    = "usage: quorvane-calc [--json] [--png OUT.png] [--density 0-3] [--threads N]\n"
      "                     [--kernel scalar|auto] FILE.pat|SENSOR.toml...\n"
      "Runs the two-pass field calculation of \"Start Cal\" on each pattern file and\n"
      "prints the rate of change, the sensitivity and the drive coupling. A sensor\n"
      "file (.toml: electrodes in mm, the stack, the finger) takes --capacitance,\n"
      "which solves it per electrode and pair, and --png, which draws it.\n"
      "  --json           one JSON object per file and line, every figure to the bit\n"
      "  --png OUT.png    write the drawing area after the run, or a sensor file's\n"
      "                   picture: its electrodes, finger and stack-up (one file only)\n"
      "  --spice FILE.cir with --capacitance, also the Maxwell matrix as a SPICE\n"
      "                   subcircuit: a port per electrode (and the finger), the\n"
      "                   box as node 0 (one file only)\n"
      "  --density 0-3    field lines drawn: 0 very strong, 1 strong, 2 weak (default),\n"
      "                   3 very weak; the figures do not depend on it\n"
      "  --threads N      worker threads for tracing, 1 to 1024 (default: one per core)\n"
      "  --kernel K       field kernel: auto (vector, the default) or scalar (the\n"
      "                   reference loop; with --threads 1 the plain reference run)\n"
      "  --version        print the version and exit\n"
      "Exit status: 0 when every file was run and every output written; 1 when a\n"
      "file could not be read, an output could not be written or a solve failed\n"
      "(the other files still run); 2 for a usage error; with --require, 4 when a\n"
      "file fails a requirement, else 5 when one is marginal.\n";

namespace {

// Accepts the text only when all of it is one int: "4x" stops before the end, "99999999999" is out
// of range, and an empty text has no digits, so each gives nullopt. from_chars takes a minus sign
// but no leading plus or space.
std::optional<int> ParseInt(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

// The upper limit is tested first so that it gets its own message: "2000" must be at most 1024,
// while "0", "-3" and "abc" are told to be a whole number of at least 1.
std::variant<int, std::string> ParseCount(const std::string& option, const std::string& given)
{
    const auto count = ParseInt(given);
    if (count && *count > MaxThreads)
        return option + " must be at most " + std::to_string(MaxThreads) + ", not "
            + QuotedValue(given);
    if (!count || *count < 1)
        return option + " must be a whole number of at least 1, not " + QuotedValue(given);
    return *count;
}

std::string Cli11Message(const std::exception& error)
{
    return ShortenedText(error.what(), Cli11MessageCharacters);
}

namespace {

// The option values as CLI11 splits them; checked afterwards.
struct RawValues {
    // Kept as typed, not converted by CLI11, so that the messages can quote the user's own text.
    std::string png;
    std::string spice;
    std::string density;
    std::string threads;
    std::string kernel;
};

// "--name value" or "--name=value"; given twice, the last one counts.
CLI::Option* AddValueOption(CLI::App& app, const std::string& name, std::string& value)
{
    return app.add_option(name, value)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// Applies the checked values; a message when one is out of range.
std::optional<std::string> ApplyValues(
    const CLI::App& app, const RawValues& raw, CliOptions& options)
{
    // The count, not an empty string, tells whether an option was given: "--png=" counts as given
    // and is refused, while an absent option leaves the default in place. CLI11 throws when asked
    // to count a name it does not know, so every name used here must have been added by
    // DefineOptions.
    if (app.count("--png") > 0) {
        if (raw.png.empty())
            return "--png needs a file name";
        options.png = raw.png;
    }
    if (app.count("--spice") > 0) {
        if (raw.spice.empty())
            return "--spice needs a file name";
        if (app.count("--capacitance") == 0)
            return "--spice goes with --capacitance";
        options.spice = raw.spice;
    }
    if (app.count("--density") > 0) {
        // A text that is no number and a number outside 0 to 3 share one message, and nothing is
        // stored in either case.
        const auto density = ParseInt(raw.density);
        if (!density || *density < 0 || *density > 3)
            return "--density must be 0, 1, 2 or 3, not " + QuotedValue(raw.density);
        options.densityIndex = *density;
    }
    if (app.count("--threads") > 0) {
        const auto threads = ParseCount("--threads", raw.threads);
        // ParseCount returns either the count or its finished message, which is passed on
        // unchanged.
        if (const auto* problem = std::get_if<std::string>(&threads))
            return *problem;
        options.threads = std::get<int>(threads);
    }
    if (app.count("--kernel") > 0) {
        if (raw.kernel == "scalar")
            options.kernel = FieldKernel::Reference;
        else if (raw.kernel == "auto")
            options.kernel = FieldKernel::Auto;
        else
            return "--kernel must be scalar or auto, not " + QuotedValue(raw.kernel);
    }
    return std::nullopt;
}

// The command line's options as CLI11 takes them, bound to where their
// values go: one definition for the parser and for the list of names.
void DefineOptions(CLI::App& app, CliOptions& options, RawValues& raw,
    CapacitanceRawValues& capacitanceRaw, DecisionRawValues& decisionRaw,
    FieldPictureRawValues& fieldPictureRaw)
{
    app.set_help_flag("-h,--help");
    app.set_version_flag("--version");
    // Unknown options are collected instead of thrown, so that ParseCommandLine can name them in
    // its own words.
    app.allow_extras();
    // The flag and the file list are bound straight to the options, as they have no value to
    // check; the others go through the raw strings.
    app.add_flag("--json", options.json);
    AddValueOption(app, "--png", raw.png);
    AddValueOption(app, "--spice", raw.spice);
    AddValueOption(app, "--density", raw.density);
    AddValueOption(app, "--threads", raw.threads);
    AddValueOption(app, "--kernel", raw.kernel);
    AddCapacitanceOptions(app, capacitanceRaw);
    AddDecisionOptions(app, decisionRaw);
    AddFieldPictureOptions(app, fieldPictureRaw);
    app.add_option("files", options.files);
}

// CLI11 names the option first in its message ("--png: 1 required TEXT
// missing"); the program says it in its own words.
std::string MissingValueMessage(const CLI::ArgumentMismatch& error)
{
    // When the message has no colon, find gives npos and substr keeps the whole text.
    const std::string what = error.what();
    return ShortenedText(what.substr(0, what.find(':')), ShownCharacters) + " needs a value";
}

// The arguments as CLI11 takes them: in reverse order, the next one last.
// "--name=" becomes "--name" and an empty value, which the checks then
// report; CLI11 itself would take the argument after it as the value.
std::vector<std::string> ArgumentsForCli11(const std::vector<std::string>& args)
{
    std::vector<std::string> out;
    // After "--" every argument is a file name, so one that ends in "=" has to stay as it is.
    bool optionsEnded = false;
    for (const auto& arg : args) {
        optionsEnded = optionsEnded || arg == "--";
        // The size test leaves a bare "--=" alone, since it has no name to split off. "--png="
        // followed by "a.pat" becomes "--png", "", "a.pat", and is then reversed.
        if (!optionsEnded && arg.size() > 3 && arg.starts_with("--") && arg.back() == '=') {
            out.push_back(arg.substr(0, arg.size() - 1));
            out.emplace_back();
        } else {
            out.push_back(arg);
        }
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// A command line of pattern files and --json alone, the way scripts run the
// program on many small layouts: read without building CLI11's parser, which
// costs a run that prints only figures as much as reading its layout. Every
// other argument starts with '-' and goes to CLI11.
std::optional<CliOptions> PlainCommandLine(const std::vector<std::string>& args)
{
    // Returns nullopt to hand the command line to CLI11, not to report an error. What it accepts
    // must mean the same there, because the checks in ParseCommandLine are skipped; that holds as
    // long as only json and files are set.
    CliOptions options;
    for (const auto& arg : args) {
        if (arg == "--json")
            options.json = true;
        else if (arg.starts_with('-'))
            return std::nullopt;
        else
            options.files.push_back(arg);
    }
    // Without a file the long way is taken, which ends in the "no pattern file given" message.
    if (options.files.empty())
        return std::nullopt;
    return options;
}

} // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    if (auto plain = PlainCommandLine(args))
        return *std::move(plain);
    // CLI11 keeps references to these variables and writes to them during the parse, so they must
    // outlive it.
    CliOptions options;
    RawValues raw;
    CapacitanceRawValues capacitanceRaw;
    DecisionRawValues decisionRaw;
    FieldPictureRawValues fieldPictureRaw;
    CLI::App app;
    DefineOptions(app, options, raw, capacitanceRaw, decisionRaw, fieldPictureRaw);

    std::vector<std::string> reversed = ArgumentsForCli11(args);
    // CLI11's help, version and mismatch exceptions all derive from ParseError, so they have to be
    // caught before it; otherwise a request for help would be reported as a usage error.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return HelpRequest {};
    } catch (const CLI::CallForVersion&) {
        return VersionRequest {};
    } catch (const CLI::ArgumentMismatch& error) {
        return UsageError { MissingValueMessage(error) };
    } catch (const CLI::ParseError& error) {
        return UsageError { Cli11Message(error) };
    }

    // With extras allowed, CLI11 also keeps the "--" that ends the options.
    const auto extras = app.remaining();
    // Only the first unknown argument is reported, and before any value is checked, so a mistyped
    // option is named first.
    const auto unknown
        = std::find_if(extras.begin(), extras.end(), [](const auto& a) { return a != "--"; });
    if (unknown != extras.end())
        return UsageError { "unknown option " + ShortenedText(*unknown, ShownCharacters) };
    if (const auto message = ApplyValues(app, raw, options))
        return UsageError { *message };
    // This has to come before the next two checks: both read capacitance.enabled, and the field
    // picture also needs the stack-up filled in here.
    if (const auto message = ApplyCapacitanceOptions(app, capacitanceRaw, options.capacitance))
        return UsageError { *message };
    if (const auto message
        = ApplyDecisionOptions(app, decisionRaw, options.capacitance.enabled, options.decision))
        return UsageError { *message };
    if (const auto message = ApplyFieldPictureOptions(app, fieldPictureRaw,
            options.capacitance.enabled, options.capacitance.setting.stackUp, options.fieldPicture))
        return UsageError { *message };
    if (options.files.empty())
        return UsageError { "no pattern file given" };
    // Each of these outputs has one path, which several files would have to share. The test waits
    // until here because the number of files is known only after the parse.
    if (options.png && options.files.size() > 1)
        return UsageError { "--png writes one picture: give a single pattern file" };
    // When both pictures are asked for, the message names --field-png.
    if (options.fieldPicture.Wanted() && options.files.size() > 1)
        return UsageError { std::string(options.fieldPicture.png ? "--field-png" : "--field-svg")
            + " draws one file's field: give a single pattern file" };
    if (options.spice && options.files.size() > 1)
        return UsageError { "--spice writes one netlist: give a single file" };
    return options;
}

std::vector<std::string> OptionNames(const CLI::App& app)
{
    std::vector<std::string> names;
    // The file list is the positional option and is passed over; the help and version flags are
    // options like the rest and are included.
    for (const CLI::Option* option : app.get_options())
        if (option->nonpositional())
            names.push_back(option->get_name());
    return names;
}

std::vector<std::string> CommandLineOptionNames()
{
    // Nothing is parsed here: the variables exist only so that DefineOptions has something to bind
    // to. The names are returned as copies, so they outlive the app.
    CliOptions options;
    RawValues raw;
    CapacitanceRawValues capacitanceRaw;
    DecisionRawValues decisionRaw;
    FieldPictureRawValues fieldPictureRaw;
    CLI::App app;
    DefineOptions(app, options, raw, capacitanceRaw, decisionRaw, fieldPictureRaw);
    return OptionNames(app);
}
