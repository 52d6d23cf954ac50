#pragma once
// quorvane-calc's options that turn field-solve figures into a decision, on
// single --capacitance runs and on scans alike:
//   --noise-ff N [--noise-rms]   the controller's noise (peak to peak, or RMS
//                                turned into peak to peak with RmsCrestFactor)
//   --require 'dC<=-100fF, ...'  requirements every case is judged by
//   --csv FILE                   one row per case
// All three go with --capacitance.

#include "physics/requirements.h"

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

struct DecisionOptions {
    std::optional<double> noisePeakToPeakFf;
    std::optional<double> noiseRmsFf; // as given with --noise-rms
    std::vector<Requirement> requirements;
    std::optional<std::string> csv;
};

// The values as CLI11 splits them; checked by ApplyDecisionOptions.
struct DecisionRawValues {
    std::string noise, require, csv;
    bool rms = false;
};

void AddDecisionOptions(CLI::App& app, DecisionRawValues& raw);

// A message when a value is malformed, --noise-rms comes without
// --noise-ff, snr is required without the noise, or any is given without
// --capacitance.
std::optional<std::string> ApplyDecisionOptions(
    const CLI::App& app, const DecisionRawValues& raw, bool capacitance, DecisionOptions& options);

extern const char* const DecisionUsageText;
