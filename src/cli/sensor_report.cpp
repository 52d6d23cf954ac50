/*
 * Turns the figures of a solved sensor into two parallel forms, a JSON object and labelled lines
 * of text. Both walk the electrodes and the pairs, and take each pair's decision from the list at
 * the same index, so the decisions must keep the order of the pairs. Figures that need a finger
 * are optional: the JSON writes null for them and the text falls back to a shorter form. Two
 * further functions describe a sensor without needing a solve and fold the decisions of several
 * pairs into one judgement for the file.
 */
#include "sensor_report.h"

#include "base/shown_number.h"
#include "capacitance_report.h"
#include "physics/capacitance_summary.h"

#include <algorithm>

namespace {

using Json = nlohmann::ordered_json;
using quorvane::sensor::ElectrodeFigures;
using quorvane::sensor::PairFigures;
using quorvane::sensor::Role;
using quorvane::sensor::SensorFigures;

std::string Picofarads(double femtoFarads, double relative)
{
    return PicofaradText(femtoFarads) + " pF " + ErrorText(relative);
}

// "0.950 → 1.200 pF ± 0.5 % (ΔCp 0.250 pF ± 1.0 %)", or without a finger
// "0.950 pF ± 0.4 % (no finger)".
std::string CpText(const ElectrodeFigures& e)
{
    // Needs cp and cpError set, which SensorCapacitanceText checks before calling. One missing
    // finger figure is enough to drop the whole finger part.
    if (!e.cp1 || !e.cp1Error || !e.deltaCp || !e.deltaCpError)
        return Picofarads(*e.cp, e.cpError->relative) + " (no finger)";
    // One error stands for both values, the larger: of relative errors 0.004 and 0.005 the 0.005
    // is shown. ΔCp has an error of its own, because a small difference of two large values can be
    // relatively far less certain than either.
    return PicofaradText(*e.cp) + " \u2192 " + PicofaradText(*e.cp1) + " pF "
        + ErrorText(std::max(e.cpError->relative, e.cp1Error->relative)) + " (\u0394Cp "
        + Picofarads(*e.deltaCp, e.deltaCpError->relative) + ")";
}

// As the layout's summary: "0.412 → 0.298 pF ± 0.6 % (ΔCm −0.114 pF ± 1.2 %,
// −27.7 %)".
std::string CmText(const PairFigures& p)
{
    if (!p.cm1 || !p.cm1Error || !p.delta || !p.deltaError || !p.ratio)
        return Picofarads(p.cm0, p.cm0Error.relative) + " (no finger)";
    return PicofaradText(p.cm0) + " \u2192 " + PicofaradText(*p.cm1) + " pF "
        + ErrorText(std::max(p.cm0Error.relative, p.cm1Error->relative)) + " (\u0394Cm "
        + Picofarads(*p.delta, p.deltaError->relative) + ", " + PercentText(*p.ratio) + ")";
}

Json ElectrodeJson(const ElectrodeFigures& e)
{
    Json json { { "role", RoleName(e.role) }, { "layer", LayerName(e.layer) } };
    // Without a Cp the electrode keeps only its role and layer, the other keys being left out
    // instead of null.
    if (e.cp) {
        json["cp_ff"] = *e.cp;
        json["cp1_ff"] = NumberOrNull(e.cp1);
        json["delta_cp_ff"] = NumberOrNull(e.deltaCp);
        json["error"] = { { "cp", OptionalError(e.cpError) }, { "cp1", OptionalError(e.cp1Error) },
            { "delta_cp", OptionalError(e.deltaCpError) } };
    }
    return json;
}

Json PairJson(const PairFigures& p)
{
    // cm_ff comes out as an array, not an object: the JSON library makes an object of a braced
    // list only when each element is a pair starting with a string, and here the first is a
    // number.
    return { { "drive", p.drive }, { "sense", p.sense },
        { "cm_ff", { p.cm0, NumberOrNull(p.cm1) } }, { "delta_ff", NumberOrNull(p.delta) },
        { "ratio", NumberOrNull(p.ratio) },
        { "error",
            { { "cm", { ErrorJson(p.cm0Error), OptionalError(p.cm1Error) } },
                { "delta", OptionalError(p.deltaError) } } } };
}

Json MatrixJson(const MaxwellMatrix& maxwell)
{
    // The mutual and to-box capacitances are derived from the same Maxwell matrix that is written
    // beside them, not solved separately.
    const SpiceCapacitances spice = SpiceFromMaxwell(maxwell);
    return { { "names", maxwell.conductors }, { "maxwell_ff", maxwell.matrix },
        { "mutual_ff", spice.mutual }, { "to_box_ff", spice.toBox } };
}

// The scan erases seconds from each level by that key, so renaming it here would let solve times
// into rows that are meant to be the same bytes wherever they are made.
Json LevelJson(const quorvane::sensor::SensorMeshLevel& level)
{
    return { { "density", level.density }, { "nodes", level.nodes },
        { "iterations", level.iterations }, { "seconds", level.seconds } };
}

void AddUnique(std::vector<std::string>& list, const std::string& text)
{
    if (std::find(list.begin(), list.end(), text) == list.end())
        list.push_back(text);
}

} // namespace

Json SensorCapacitanceJson(
    const SensorFigures& f, const PairDecisions& decided, const DecisionOptions& options)
{
    const ElectrodeFigures* sense = FirstSense(f);
    const PairFigures* pair = f.pairs.empty() ? nullptr : &f.pairs.front();
    Json json;
    json["cm_ff"] = pair ? Json { pair->cm0, NumberOrNull(pair->cm1) } : Json(nullptr);
    json["delta_ff"] = pair ? NumberOrNull(pair->delta) : Json(nullptr);
    json["ratio"] = pair ? NumberOrNull(pair->ratio) : Json(nullptr);
    json["cp_ff"] = sense ? NumberOrNull(sense->cp) : Json(nullptr);
    json["error"] = {
        { "cm",
            pair ? Json { ErrorJson(pair->cm0Error), OptionalError(pair->cm1Error) }
                 : Json(nullptr) },
        { "delta", pair ? OptionalError(pair->deltaError) : Json(nullptr) },
        { "cp", sense ? OptionalError(sense->cpError) : Json(nullptr) },
        { "warning", f.LargestError() > ErrorWarningThreshold },
    };
    // Starts as an explicit object so that a sensor without electrodes gives {} and not null; the
    // pairs and levels below start as arrays for the same reason.
    Json electrodes = Json::object();
    for (const ElectrodeFigures& e : f.electrodes)
        electrodes[e.name] = ElectrodeJson(e);
    json["electrodes"] = electrodes;
    Json pairs = Json::array();
    for (std::size_t k = 0; k < f.pairs.size(); ++k) {
        Json one = PairJson(f.pairs[k]);
        // The list of decisions may be shorter than the pairs: the scan passes an empty one, and
        // its pairs then have neither snr nor requirements.
        if (k < decided.size()) {
            if (options.noisePeakToPeakFf)
                one["snr"] = SnrJson(decided[k], options);
            if (decided[k].judgement)
                one["requirements"] = RequirementsJson(*decided[k].judgement, options);
        }
        pairs.push_back(one);
    }
    json["pairs"] = pairs;
    if (f.maxwell)
        json["matrix"] = MatrixJson(*f.maxwell);
    json["warnings"] = f.warnings;
    Json levels = Json::array();
    for (const auto& level : f.levels)
        levels.push_back(LevelJson(level));
    json["nodes"] = f.nodes;
    json["iterations"] = f.iterations;
    json["seconds"] = f.seconds;
    json["mesh"] = MeshJson(f.mesh);
    json["levels"] = levels;
    return json;
}

std::string SensorCapacitanceText(const SensorFigures& f, const PairDecisions& decided,
    const DecisionOptions& options, bool showMesh)
{
    std::string text;
    for (const ElectrodeFigures& e : f.electrodes)
        if (e.cp && e.cpError)
            text += TextLabel("Cp " + e.name) + CpText(e) + "\n";
    for (std::size_t k = 0; k < f.pairs.size(); ++k) {
        const std::string name = PairName(f.pairs[k]);
        text += TextLabel("Cm " + name) + CmText(f.pairs[k]) + "\n";
        if (k < decided.size())
            text += DecisionText(decided[k], options, name);
    }
    if (f.pairs.empty() && !decided.empty())
        text += DecisionText(decided.front(), options);
    std::vector<std::pair<std::size_t, std::vector<int>>> meshes;
    for (const auto& level : f.levels)
        meshes.emplace_back(level.nodes, level.iterations);
    text += SolvesText(meshes, f.seconds);
    // The same test sets error.warning in the JSON, so the two outputs agree on when to warn.
    if (f.LargestError() > ErrorWarningThreshold)
        text += TextLabel("warning") + "error above "
            + quorvane::ShownNumber(100.0 * ErrorWarningThreshold)
            + " %: a higher --refine lowers it\n";
    for (const std::string& warning : f.warnings)
        text += TextLabel("warning") + warning + "\n";
    if (showMesh)
        text += MeshText(f.mesh);
    if (f.maxwell)
        text += MatrixText(*f.maxwell);
    return text;
}

std::string SensorText(const quorvane::sensor::Sensor& sensor)
{
    std::string text;
    for (const auto& electrode : sensor.electrodes) {
        // The separator depends on text being empty, so it precedes every electrode but the first;
        // the layout below follows the same rule.
        text += text.empty() ? "" : ", ";
        text += electrode.name + " " + RoleName(electrode.role);
        if (electrode.layer == quorvane::sensor::CopperLayer::Bottom)
            text += " (bottom)";
    }
    if (sensor.layout)
        text += (text.empty() ? "" : ", ") + std::string("the layout ") + sensor.layout->path
            + " at " + quorvane::ShownNumber(sensor.layout->pitchMm) + " mm a cell";
    if (!sensor.finger)
        return text + "; no finger";
    const auto& finger = *sensor.finger;
    text += "; " + FingerModelText(finger.model) + " finger "
        + quorvane::ShownNumber(finger.diameterMm) + " mm at (" + quorvane::ShownNumber(finger.at.x)
        + ", " + quorvane::ShownNumber(finger.at.y) + ") mm";
    if (finger.hoverMm > 0)
        text += ", " + quorvane::ShownNumber(finger.hoverMm) + " mm above the cover";
    return text;
}

Judgement FileJudgement(const PairDecisions& decided)
{
    Judgement file;
    for (const DecidedCase& one : decided) {
        if (!one.judgement)
            continue;
        file.verdict = Worse(file.verdict, one.judgement->verdict);
        for (const std::string& text : one.judgement->failed)
            AddUnique(file.failed, text);
    }
    // A second pass, because a requirement marginal for one pair may be failed by a later one. If
    // the first pair leaves a requirement marginal and the second fails it, the first pass puts it
    // in failed and this one skips it; a single pass would put it in both lists.
    for (const DecidedCase& one : decided)
        if (one.judgement)
            for (const std::string& text : one.judgement->marginal)
                if (std::find(file.failed.begin(), file.failed.end(), text) == file.failed.end())
                    AddUnique(file.marginal, text);
    return file;
}
