/*
 * Defines the options for noise, requirements and CSV output, and checks their values once CLI11
 * has split them. AddDecisionOptions has to run on the app before the parse and
 * ApplyDecisionOptions after it, on the same raw values. The checks stop at the first problem and
 * return its message.
 */
#include "decision_options.h"

#include "physics/stack_up.h"

#include <CLI/CLI.hpp>
#include <array>
#include <cmath>

// The 6.6 is written out by hand and has to follow RmsCrestFactor, which ApplyDecisionOptions
// multiplies by.
const char* const DecisionUsageText
    = "    --noise-ff N       the controller's noise, N fF peak to peak: the SNR\n"
      "                       |ΔC| / N beside ΔC; with --noise-rms N is an RMS\n"
      "                       figure, taken as 6.6 N peak to peak (Gaussian noise)\n"
      "    --require REQS     judge each case: REQS is REQ[, REQ...], REQ is\n"
      "                       QUANTITY OP NUMBER[UNIT] with QUANTITY dC, ratio, cm0,\n"
      "                       cm1, cp or snr, OP <, <=, > or >=, UNIT fF or pF (dC,\n"
      "                       cm0, cm1, cp), % (ratio), none (snr); e.g.\n"
      "                       'dC<=-100fF, ratio<=-5%, snr>=5'. A figure whose band\n"
      "                       (value ± error) straddles a threshold is marginal.\n"
      "                       Exit status 4 when any case fails, else 5 when any is\n"
      "                       marginal\n"
      "    --csv FILE         also one CSV row per file: figures at full precision,\n"
      "                       their relative errors, the SNR and the verdict\n";

void AddDecisionOptions(CLI::App& app, DecisionRawValues& raw)
{
    // Described in the usage texts, as the stack-up options are.
    app.add_flag("--noise-rms", raw.rms);
    // The app keeps references to these strings, so raw must live until the parse is done. An
    // option given twice takes its last value.
    for (auto [name, value] : { std::pair { "--noise-ff", &raw.noise },
             std::pair { "--require", &raw.require }, std::pair { "--csv", &raw.csv } })
        app.add_option(name, *value)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

std::optional<std::string> ApplyDecisionOptions(
    const CLI::App& app, const DecisionRawValues& raw, bool capacitance, DecisionOptions& options)
{
    // An option added to this group must be listed here too, or it would be accepted without
    // --capacitance and have no effect.
    constexpr std::array<const char*, 4> names { "--noise-ff", "--noise-rms", "--require",
        "--csv" };
    // Without a field solve there is nothing to judge, so the first of these options found is
    // refused; with none given, the options keep their defaults.
    if (!capacitance) {
        for (const char* name : names)
            if (app.count(name) > 0)
                return std::string(name) + " goes with --capacitance";
        return std::nullopt;
    }
    if (raw.rms && app.count("--noise-ff") == 0)
        return std::string("--noise-rms goes with --noise-ff");
    if (app.count("--noise-ff") > 0) {
        const auto noise = ParseNumber(raw.noise);
        // Written as !(x > 0) so that NaN is refused too, as every comparison with it is false;
        // isfinite refuses infinity.
        if (!noise || !(*noise > 0.0) || !std::isfinite(*noise))
            return "--noise-ff must be a number of femtofarads above 0, not "
                + QuotedValue(raw.noise);
        // The rest of the program works with the peak-to-peak figure. With the usage text's factor
        // of 6.6, 10 fF RMS becomes 66 fF; the 10 is kept as well, for the output.
        options.noisePeakToPeakFf = raw.rms ? RmsCrestFactor * *noise : *noise;
        if (raw.rms)
            options.noiseRmsFf = *noise;
    }
    // Has to follow the noise block, because the test for snr looks at the noise set there.
    if (app.count("--require") > 0) {
        auto parsed = ParseRequirements(raw.require);
        if (const auto* problem = std::get_if<std::string>(&parsed))
            return "--require: " + *problem;
        options.requirements = std::get<std::vector<Requirement>>(std::move(parsed));
        if (NeedsNoise(options.requirements) && !options.noisePeakToPeakFf)
            return std::string("--require: snr needs the controller's noise, --noise-ff N");
    }
    // Only an empty name is refused here; whether the file can be written shows when it is
    // written.
    if (app.count("--csv") > 0) {
        if (raw.csv.empty())
            return std::string("--csv needs a file name");
        options.csv = raw.csv;
    }
    return std::nullopt;
}
