/*
 * Carries sensor files through a run in two stages. ReadSensorFiles reads and checks them all and
 * stops at the first one refused, so a usage error comes up before any solve. RunSensorFile then
 * takes one sensor through its steps in order: solve, decisions, standard output, netlist,
 * picture. A failed step is reported and makes the result false, but later steps that do not
 * depend on it still run. SolveSensorAsRank makes the same solve without any output.
 */
#include "sensor_run.h"

#include "base/failure_text.h"
#include "base/shown_number.h"
#include "capacitance_report.h"
#include "exit_status.h"
#include "output/file_checksum.h"
#include "output/json_line.h"
#include "quorvane_version.h"
#include "sensor/pattern_sensor.h"
#include "sensor/sensor_file.h"
#include "sensor_report.h"
#include "sensor_solve/sensor_solve.h"
#include "spice_output.h"
#include "standard_output.h"
#include "study/setting_json.h"
#include "study_picture_loader.h"

#include <algorithm>
#include <filesystem>

namespace {

using quorvane::Problem;
using quorvane::Result;
using quorvane::ShownNumber;
using quorvane::sensor::Sensor;
using quorvane::sensor::SensorFigures;

Result<SensorFigures> Solve(const Sensor& sensor, const CliOptions& options)
{
    const CapacitanceOptions& c = options.capacitance;
    quorvane::sensor::SensorSolveRequest request;
    request.refinement = c.setting.stackUp.refinement;
    // The netlist is written from the Maxwell matrix, so --spice requests it even when the matrix
    // itself was not asked for.
    request.maxwellMatrix = c.matrix || options.spice.has_value();
    try {
        return SolveSensor(sensor, request);
    } catch (const std::exception& error) {
        // Out of memory, hypre's failure: this file's, and the next runs.
        return Problem { FailureText(error) };
    }
}

std::string LayerText(const DielectricLayer& layer)
{
    return ShownNumber(layer.thicknessMm) + " mm er " + ShownNumber(layer.relativePermittivity);
}

// What the netlist records of the setting it was solved with.
std::vector<std::string> NetlistComments(const quorvane::sensor::SensorSolveSetting& s)
{
    std::string cover;
    for (const DielectricLayer& layer : s.cover)
        cover += (cover.empty() ? "" : ", ") + LayerText(layer);
    std::vector<std::string> comments {
        "Stack-up: cover " + cover + " (from the top copper upward), substrate "
            + LayerText(s.substrate) + " between the top and bottom copper; box margin "
            + ShownNumber(s.marginMm) + " mm; mesh level " + std::to_string(s.refinement) + ".",
    };
    if (s.layout)
        comments.push_back("Electrodes: the layout " + s.layout->path + " at "
            + ShownNumber(s.layout->pitchMm) + " mm a cell.");
    if (s.finger)
        comments.push_back("Finger: " + ShownNumber(s.finger->diameterMm) + " mm across at ("
            + ShownNumber(s.finger->at.x) + ", " + ShownNumber(s.finger->at.y) + ") mm, "
            + FingerModelText(s.finger->model) + ", " + ShownNumber(s.finger->hoverMm)
            + " mm above the cover; its port is the matrix's last.");
    else
        comments.emplace_back("No finger.");
    return comments;
}

bool HasRole(const Sensor& sensor, quorvane::sensor::Role role)
{
    return std::any_of(sensor.electrodes.begin(), sensor.electrodes.end(),
        [role](const auto& electrode) { return electrode.role == role; });
}

// The decisions judge drive-sense pairs: a sensor without one (a .pat's
// conductors are known only once it is read) has no case to judge.
std::optional<std::string> DecisionsProblem(
    const CliOptions& options, const std::string& path, const Sensor& sensor)
{
    const DecisionOptions& d = options.decision;
    // Only one option is named in the message, the first given in this order: with both --noise-ff
    // and --csv it is --noise-ff. With none of them given this is null, and a sensor without drive
    // or sense electrodes is accepted.
    const char* option = !d.requirements.empty() ? "--require"
        : d.noisePeakToPeakFf                    ? "--noise-ff"
        : d.csv                                  ? "--csv"
                                                 : nullptr;
    if (option == nullptr || sensor.layout
        || (HasRole(sensor, quorvane::sensor::Role::Drive)
            && HasRole(sensor, quorvane::sensor::Role::Sense)))
        return std::nullopt;
    return std::string(option) + " judges drive-sense pairs, and " + path
        + " has no drive electrode or no sense electrode";
}

} // namespace

std::variant<std::map<std::string, Sensor>, std::string> ReadSensorFiles(const CliOptions& options)
{
    std::map<std::string, Sensor> sensors;
    for (const std::string& path : options.files) {
        // Pattern files are passed over, and a sensor file named twice on the command line is read
        // once, since the map is keyed by the path as spelt.
        if (!IsSensorFile(path) || sensors.contains(path))
            continue;
        // Tested inside the loop, so these options are refused only when the run has a sensor
        // file.
        if (!options.capacitance.sensorKeysGiven.empty())
            return options.capacitance.sensorKeysGiven.front() + ": " + path
                + " sets its own stack-up, margin and finger; write them in the file";
        auto sensor = ReadSensorInput(path);
        if (!sensor)
            return sensor.Error().message;
        if (const auto problem = DecisionsProblem(options, path, *sensor))
            return *problem;
        sensors.emplace(path, *std::move(sensor));
    }
    return sensors;
}

bool RunSensorFile(const std::string& path, const Sensor& sensor, const CliOptions& options,
    CaseDecisions& decisions)
{
    const bool solving = options.capacitance.enabled;
    // Three states: empty when no solve was asked for, a Problem when it failed, or the figures. A
    // failure is reported without returning, because the output below still has to state it.
    std::optional<Result<SensorFigures>> solved;
    if (solving) {
        solved = Solve(sensor, options);
        if (!*solved)
            Fail(ExitFailed, path + ": field solve failed: " + solved->Error().message);
    }
    // Points into solved, which must stay unchanged for the rest of the function. Null means
    // either no solve or a failed one, so solving is needed below to tell the two apart.
    const SensorFigures* figures = solved && *solved ? &**solved : nullptr;

    PairDecisions decided;
    // One decision per pair in the order of the pairs, as the report functions index them. A
    // failed solve adds a single case without electrode names or bands, which is what makes
    // decided.front() valid in the text output; a solve that gave no pairs adds none.
    if (figures)
        for (const auto& pair : figures->pairs)
            decided.push_back(
                decisions.Add({ path, pair.drive, pair.sense }, PairBands(*figures, pair)));
    else if (solving)
        decided.push_back(decisions.Add({ path, "", "" }, std::nullopt));

    std::string out;
    if (options.json) {
        nlohmann::ordered_json json { { "file", path } };
        nlohmann::ordered_json electrodes = nlohmann::ordered_json::array();
        for (const auto& electrode : sensor.electrodes)
            electrodes.push_back({ { "name", electrode.name }, { "role", RoleName(electrode.role) },
                { "layer", LayerName(electrode.layer) } });
        json["electrodes"] = electrodes;
        if (solving) {
            json["setting"] = SensorSettingJson(
                SensorRunSetting(path, sensor, options.capacitance.setting.stackUp.refinement));
            // A failed solve keeps the capacitance key, with the reason under not_solved in place
            // of the figures.
            json["capacitance"] = figures
                ? SensorCapacitanceJson(*figures, decided, options.decision)
                : nlohmann::ordered_json { { "not_solved", solved->Error().message } };
            const Judgement judgement = FileJudgement(decided);
            if (!options.decision.requirements.empty())
                json["requirements"] = RequirementsJson(judgement, options.decision);
        }
        out = JsonLine(json) + "\n";
    } else {
        out = path + "\n" + TextLabel("sensor") + SensorText(sensor) + "\n";
        if (figures)
            out += SensorCapacitanceText(
                *figures, decided, options.decision, options.capacitance.mesh);
        else if (solving)
            out += TextLabel("capacitance") + "not solved: " + solved->Error().message + "\n"
                + DecisionText(decided.front(), options.decision);
    }
    // The write stands first so that it happens even after a failed solve; with the operands
    // swapped, && would skip it and the failure would be missing from the output.
    bool done = WriteStandardOutput(out) && (!solving || figures != nullptr);

    if (options.spice && figures) {
        if (!figures->maxwell) {
            Fail(ExitFailed, *options.spice + ": the solve gave no matrix to write");
            done = false;
        } else if (const auto problem = WriteSpiceFile(*options.spice, path, *figures->maxwell,
                       NetlistComments(figures->setting))) {
            Fail(ExitFailed, *problem);
            done = false;
        }
    }
    // The picture needs only the sensor, not its figures, so it is drawn after a failed solve too.
    if (options.png) {
        std::string error;
        const auto drawn = quorvane::sensor::WithLayoutElectrodes(sensor);
        if (!drawn) {
            Fail(ExitFailed, *options.png + ": " + drawn.Error().message);
            done = false;
        } else if (!WriteSensorPictureThroughModule(*drawn, path, {}, *options.png, error)) {
            Fail(ExitFailed, *options.png + ": " + error);
            done = false;
        }
    }
    return done;
}

std::optional<std::string> SolveSensorAsRank(const Sensor& sensor, const CliOptions& options)
{
    // Goes through the same Solve as RunSensorFile, so for the same options the rank makes the
    // same request; the figures are dropped here.
    const auto solved = Solve(sensor, options);
    return solved ? std::nullopt : std::optional(solved.Error().message);
}
