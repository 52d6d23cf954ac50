#include "cli_options.h"

#include <charconv>

const char* const UsageText
    = "usage: quorvane-calc [--json] [--png OUT.png] [--density 0-3] [--threads N]\n"
      "                     [--kernel scalar|auto] FILE.pat...\n"
      "Runs the two-pass field calculation of \"Start Cal\" on each pattern file and\n"
      "prints the rate of change, the sensitivity and the drive coupling.\n"
      "  --json           one JSON object per file and line, every figure to the bit\n"
      "  --png OUT.png    write the drawing area after the run (one file only)\n"
      "  --density 0-3    field lines drawn: 0 very strong, 1 strong, 2 weak (default),\n"
      "                   3 very weak; the figures do not depend on it\n"
      "  --threads N      worker threads for tracing (default: one per core)\n"
      "  --kernel K       field kernel: auto (vector, the default) or scalar (the\n"
      "                   reference loop; with --threads 1 the plain reference run)\n";

namespace {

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

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CliOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help")
            return HelpRequest {};
        if (arg == "--json") {
            options.json = true;
            continue;
        }

        // Options with a value: "--name value" or "--name=value".
        std::optional<std::string> value;
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        }
        if (arg != "--png" && arg != "--density" && arg != "--threads" && arg != "--kernel")
            return UsageError { "unknown option " + args[i] };
        if (!value) {
            if (i + 1 >= args.size())
                return UsageError { arg + " needs a value" };
            value = args[++i];
        }

        if (arg == "--png") {
            if (value->empty())
                return UsageError { "--png needs a file name" };
            options.png = *value;
        } else if (arg == "--density") {
            const auto density = ParseInt(*value);
            if (!density || *density < 0 || *density > 3)
                return UsageError { "--density must be 0, 1, 2 or 3, not \"" + *value + "\"" };
            options.densityIndex = *density;
        } else if (arg == "--threads") {
            const auto threads = ParseInt(*value);
            if (!threads || *threads < 1)
                return UsageError { "--threads must be a whole number of at least 1, not \""
                    + *value + "\"" };
            options.threads = *threads;
        } else {
            if (*value == "scalar")
                options.kernel = FieldKernel::Reference;
            else if (*value == "auto")
                options.kernel = FieldKernel::Auto;
            else
                return UsageError { "--kernel must be scalar or auto, not \"" + *value + "\"" };
        }
    }
    if (options.files.empty())
        return UsageError { "no pattern file given" };
    if (options.png && options.files.size() > 1)
        return UsageError { "--png writes one picture: give a single pattern file" };
    return options;
}
