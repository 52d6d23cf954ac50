/*
 * Judges solved cases by the requirements and reports the outcome as text, JSON, CSV and an exit
 * status. CaseDecisions gathers what spans the cases: each Add works out one case's figures,
 * updates the worst verdict and appends a CSV row, and WriteCsv writes the rows once all cases are
 * in. The text and JSON functions work on the DecidedCase that Add returns and do not touch that
 * shared state.
 */
#include "decision_report.h"

#include "capacitance_report.h"
#include "exit_status.h"
#include "output/atomic_file.h"
#include "output/csv_line.h"
#include "physics/case_table.h"

#include <cmath>
#include <cstdio>

// The switch has no default, so a compiler can warn when a verdict is added. A value outside the
// enum counts as a failure, not as a pass.
int DecisionStatus(Verdict worst)
{
    switch (worst) {
    case Verdict::Pass:
        return ExitOk;
    case Verdict::Fail:
        return ExitRequirementFailed;
    case Verdict::Marginal:
        return ExitRequirementMarginal;
    }
    return ExitRequirementFailed;
}

// The id columns head the CSV, so each id given to Add needs the same number of cells in the same
// order.
CaseDecisions::CaseDecisions(const DecisionOptions& options, std::vector<std::string> idColumns)
    : options_(options)
    , idColumns_(std::move(idColumns))
{ }

// A case without parts keeps its default figures, but is still judged and still gets its CSV row.
// With judged false it has no judgement and leaves the worst verdict as it was, and its row is
// written without a verdict.
DecidedCase CaseDecisions::Add(
    std::vector<std::string> id, const std::optional<CaseParts>& parts, bool judged)
{
    DecidedCase decided;
    if (parts)
        decided.figures = FiguresOfCase(*parts, options_.noisePeakToPeakFf);
    if (Judges() && judged) {
        decided.judgement = Judge(options_.requirements, decided.figures);
        worst_ = Worse(worst_, decided.judgement->verdict);
    }
    if (options_.csv) {
        const std::optional<Verdict> verdict
            = decided.judgement ? std::optional(decided.judgement->verdict) : std::nullopt;
        // The id is moved from here on and must not be read afterwards.
        std::vector<std::string> cells = std::move(id);
        for (std::string& cell : CaseCells(decided.figures, verdict))
            cells.push_back(std::move(cell));
        rows_ += CsvLine(cells);
    }
    return decided;
}

// Returns nullopt both on success and when no CSV was asked for; otherwise the path and the
// reason. The rows are held in memory until this call, so cases added later are not in the file.
// With no cases the file holds just the header.
std::optional<std::string> CaseDecisions::WriteCsv() const
{
    if (!options_.csv)
        return std::nullopt;
    std::vector<std::string> header = idColumns_;
    for (std::string& column : CaseColumns())
        header.push_back(std::move(column));
    if (auto reason = WriteFileAtomically(*options_.csv, CsvLine(header) + rows_))
        return *options_.csv + ": " + *reason;
    return std::nullopt;
}

// Lists what was not met, failures first: "fail: A B; marginal: C". A group without entries is
// left out with its name.
std::string JudgementText(const Judgement& judgement)
{
    if (judgement.verdict == Verdict::Pass)
        return "pass";
    std::string text;
    for (const auto& [name, list] : { std::pair { "fail", &judgement.failed },
             std::pair { "marginal", &judgement.marginal } }) {
        if (list->empty())
            continue;
        if (!text.empty())
            text += "; ";
        text += std::string(name) + ":";
        for (const std::string& requirement : *list)
            text += " " + requirement;
    }
    return text;
}

namespace {

// Needs the peak-to-peak noise to be set, which DecisionText checks before calling.
std::string NoiseText(const DecisionOptions& options)
{
    char text[96];
    if (options.noiseRmsFf)
        std::snprintf(text, sizeof text, "%g fF RMS, %g fF peak to peak", *options.noiseRmsFf,
            *options.noisePeakToPeakFf);
    else
        std::snprintf(text, sizeof text, "%g fF peak to peak", *options.noisePeakToPeakFf);
    return text;
}

} // namespace

std::string DecisionText(
    const DecidedCase& decided, const DecisionOptions& options, const std::string& of)
{
    // With a name in of, the label tells cases apart: "SNR" becomes "SNR X" for a case called X.
    const auto label = [&of](const char* what) {
        return TextLabel(of.empty() ? std::string(what) : std::string(what) + " " + of);
    };
    std::string text;
    if (options.noisePeakToPeakFf) {
        if (const auto& snr = decided.figures[Quantity::Snr]) {
            char line[128];
            // The error is stored relative to the value and shown absolute: 15 with 0.02 prints as
            // 15.0 ± 0.3. The bracket opened here is closed after the noise text.
            std::snprintf(line, sizeof line, "%.1f \u00b1 %.1f (|\u0394C| over ", snr->value,
                std::fabs(snr->value) * snr->relative);
            text += label("SNR") + line + NoiseText(options) + " of noise)\n";
        } else {
            // Noise was given, so the line is printed even without a figure, and says why there is
            // none.
            text += label("SNR") + "none: no \u0394C (no finger, or not solved)\n";
        }
    }
    if (decided.judgement)
        text += label("requirements") + JudgementText(*decided.judgement) + "\n";
    return text;
}

// Reads the peak-to-peak noise without a test, so it must be set; AddDecisionJson sees to that.
// The RMS noise and the crest factor are null unless the noise was given as RMS.
nlohmann::ordered_json SnrJson(const DecidedCase& decided, const DecisionOptions& options)
{
    using Json = nlohmann::ordered_json;
    const auto& snr = decided.figures[Quantity::Snr];
    return {
        { "value", snr ? Json(snr->value) : Json(nullptr) },
        { "error", snr ? Json(snr->relative) : Json(nullptr) },
        { "noise_pp_ff", *options.noisePeakToPeakFf },
        { "noise_rms_ff", options.noiseRmsFf ? Json(*options.noiseRmsFf) : Json(nullptr) },
        { "crest_factor", options.noiseRmsFf ? Json(RmsCrestFactor) : Json(nullptr) },
    };
}

nlohmann::ordered_json RequirementsJson(const Judgement& judgement, const DecisionOptions& options)
{
    using Json = nlohmann::ordered_json;
    Json required = Json::array();
    for (const Requirement& requirement : options.requirements)
        required.push_back(requirement.text);
    return { { "verdict", VerdictText(judgement.verdict) }, { "required", required },
        { "failed", judgement.failed }, { "marginal", judgement.marginal } };
}

void AddDecisionJson(
    nlohmann::ordered_json& json, const DecidedCase& decided, const DecisionOptions& options)
{
    // Call this after the capacitance member is in place. It is null for an unsolved layout, and
    // assigning a key to a null would turn it into an object, so such a file gets no snr.
    if (options.noisePeakToPeakFf && json.contains("capacitance")
        && json["capacitance"].is_object())
        json["capacitance"]["snr"] = SnrJson(decided, options);
    // The verdict goes beside the capacitance member, not into it, so it is written even when that
    // is null.
    if (decided.judgement)
        json["requirements"] = RequirementsJson(*decided.judgement, options);
}
