#pragma once
// What quorvane-calc makes of the decision options (decision_options.h):
// each case's figures judged, the SNR and the verdict in its text or JSON,
// the CSV of all cases and the exit status they give.

#include "decision_options.h"
#include "physics/capacitance_solve.h"
#include "physics/requirements.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// Exit status when every case was judged: 0 all pass, 4 any fails, else 5
// any is marginal.
int DecisionStatus(Verdict worst);

// One case's figures with the noise applied and, with requirements, its
// judgement.
struct DecidedCase {
    CaseFigures figures;
    std::optional<Judgement> judgement;
};

// The cases of one command, in the order given; the CSV's rows.
class CaseDecisions {
public:
    // idColumns: the columns naming a case ("file"; "index", "column", "row").
    CaseDecisions(const DecisionOptions& options, std::vector<std::string> idColumns);

    // A case solved (parts) or not (nullopt, judged as failing); with judged
    // false its figures are tabulated but not judged.
    DecidedCase Add(
        std::vector<std::string> id, const std::optional<CaseParts>& parts, bool judged = true);

    bool Judges() const { return !options_.requirements.empty(); }
    Verdict Worst() const { return worst_; }
    // The CSV to --csv, replaced atomically; the message on failure.
    std::optional<std::string> WriteCsv() const;

private:
    const DecisionOptions& options_;
    std::vector<std::string> idColumns_;
    std::string rows_;
    Verdict worst_ = Verdict::Pass;
};

// "  SNR ..." and "  requirements ..." lines of a single run's text; empty
// without noise or requirements. `of` names the case among a file's several
// (a sensor's pair, "TX–BTN"), after the line's label.
std::string DecisionText(
    const DecidedCase& decided, const DecisionOptions& options, const std::string& of = {});

// {"value", "error", "noise_pp_ff", "noise_rms_ff", "crest_factor"}, with
// the noise given.
nlohmann::ordered_json SnrJson(const DecidedCase& decided, const DecisionOptions& options);

// {"verdict", "required", "failed", "marginal"}.
nlohmann::ordered_json RequirementsJson(const Judgement& judgement, const DecisionOptions& options);

// Adds the SNR to the capacitance object and the requirements' verdict to
// the file's object.
void AddDecisionJson(
    nlohmann::ordered_json& json, const DecidedCase& decided, const DecisionOptions& options);

// "pass", or "fail: dC<=-100fF; marginal: snr>=5".
std::string JudgementText(const Judgement& judgement);
