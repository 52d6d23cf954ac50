#include "sensor_sweep.h"

#include "exit_status.h"
#include "physics/stack_up.h"
#include "sensor/sensor_checks.h"
#include "sensor_input.h"
#include "sensor_report.h"
#include "sensor_solve/sensor_solve.h"
#include "study/run_setting.h"
#include "study/sensor_sweep_keys.h"
#include "sweep_run.h"

#include <algorithm>
#include <stdexcept>

namespace {

using quorvane::Result;
using quorvane::sensor::Role;
using quorvane::sensor::Sensor;

// Everything a case needs, worked out before any solve: the worker
// processes are forked with it.
struct SensorSweepPlan {
    ResultSetting file; // the file's name, checksum, version and solver, read once
    std::vector<Sensor> sensors; // one per case
    std::vector<int> refinements; // one per case
};

// The sensor of case k: the file read with the case's parameters, then its
// own keys set; mesh_level goes to refinement.
Result<Sensor> CaseSensor(
    const SweepCommand& command, const SweepCases& cases, std::size_t k, int& refinement)
{
    quorvane::sensor::ParameterValues overrides;
    std::vector<std::size_t> keys; // the sensor's own, set once it is read
    refinement = command.base.stackUp.refinement;
    for (std::size_t a = 0; a < cases.keys.size(); ++a) {
        const std::string& key = cases.keys[a];
        const double value = cases.values[k][a];
        if (key.starts_with(ParameterKeyPrefix))
            overrides.insert_or_assign(key.substr(ParameterKeyPrefix.size()), value);
        else if (key == "mesh_level") {
            if (std::string problem = RefinementProblem(value); !problem.empty())
                return quorvane::Problem { "mesh_level: " + problem };
            refinement = static_cast<int>(value);
        } else
            keys.push_back(a);
    }
    auto sensor = ReadSensorInput(command.file, overrides);
    if (!sensor)
        return sensor;
    for (const std::size_t a : keys)
        if (std::string problem = SetSensorSweepValue(*sensor, cases.keys[a], cases.values[k][a]);
            !problem.empty())
            return quorvane::Problem { std::move(problem) };
    if (const auto fault = quorvane::sensor::CheckSensor(*sensor); !fault.reason.empty())
        return quorvane::Problem { command.file
            + (fault.line > 0 ? ":" + std::to_string(fault.line) : "") + ": " + fault.reason };
    return sensor;
}

// The row of case k, as a single --capacitance --json run of its sensor
// writes its "setting" and "capacitance" (no decisions: the rows are the
// same with or without them).
std::string SolveCase(const SensorSweepPlan& plan, std::size_t k)
{
    quorvane::sensor::SensorSolveRequest request;
    request.refinement = plan.refinements[k];
    const auto figures = SolveSensor(plan.sensors[k], request);
    if (!figures)
        throw std::runtime_error(figures.Error().message);
    static const DecisionOptions NoDecisions {};
    return SweepRowLine(k,
        SensorSettingJson(SensorSolveRecord(plan.file, plan.sensors[k], request.refinement)),
        SensorCapacitanceJson(*figures, {}, NoDecisions));
}

bool HasElectrode(const Sensor& sensor, const std::string& name, Role role)
{
    return std::any_of(sensor.electrodes.begin(), sensor.electrodes.end(),
        [&](const auto& electrode) { return electrode.name == name && electrode.role == role; });
}

// Why the pairs the decisions and the plot take cannot be had from the
// sensor: no drive-sense pair, or --pair naming none of its electrodes. A
// sensor of a .pat layout has its pair Cdrv-Cin.
std::optional<std::string> PairProblem(const SweepCommand& command, const Sensor& sensor)
{
    if (sensor.layout)
        return command.pair
                && *command.pair != std::pair<std::string, std::string> { "Cdrv", "Cin" }
            ? std::optional("--pair " + command.pair->first + ":" + command.pair->second + ": "
                + command.file + "'s layout has the one pair Cdrv:Cin")
            : std::nullopt;
    if (command.pair) {
        if (!HasElectrode(sensor, command.pair->first, Role::Drive))
            return "--pair: " + command.file + " has no drive electrode " + command.pair->first;
        if (!HasElectrode(sensor, command.pair->second, Role::Sense))
            return "--pair: " + command.file + " has no sense electrode " + command.pair->second;
        return std::nullopt;
    }
    if (SweepConcludes(command) && !(HasRole(sensor, Role::Drive) && HasRole(sensor, Role::Sense)))
        return std::string(command.png ? "--png draws the figures of"
                                       : "--require, --noise-ff and --csv judge")
            + " drive-sense pairs, and " + command.file
            + " has no drive electrode or no sense electrode";
    return std::nullopt;
}

// The decisions over every pair of every row, and the plot of the shown
// pair's figures: --pair's, or each case's first.
int Conclude(
    const SweepHeader& header, const std::vector<std::string>& rows, const SweepCommand& command)
{
    std::vector<SweepCaseFigures> parts;
    std::optional<std::pair<std::string, std::string>> shown = command.pair;
    std::optional<std::size_t> lastCase;
    for (auto& pair : PairFiguresOfRows(header, rows)) {
        const bool first = pair.k != lastCase;
        lastCase = pair.k;
        if (!command.pair && first && !shown)
            shown = std::pair { pair.drive, pair.sense };
        const bool isShown
            = command.pair ? *command.pair == std::pair { pair.drive, pair.sense } : first;
        parts.push_back({ pair.k, pair.parts, { pair.drive, pair.sense }, isShown });
    }
    const std::string title = header.base.file
        + (shown ? " (" + shown->first + "\u2013" + shown->second + ")" : std::string());
    return ConcludeSweep(header, parts, command, title);
}

} // namespace

int RunSensorSweep(const SweepCommand& command, const SweepCases& cases)
{
    if (!command.sensorKeysGiven.empty())
        return Fail(ExitUsage,
            command.sensorKeysGiven.front() + ": " + command.file
                + " sets its own stack-up, margin and finger; vary its keys with --vary");
    for (const std::string& key : cases.keys)
        if (key == "pitch_mm")
            return Fail(ExitUsage,
                key + ": " + command.file
                    + " is a sensor file, whose shapes are drawn in millimetres (pitch_mm is a "
                      "pattern file's cell size)");

    SensorSweepPlan plan;
    plan.file = FileSetting(command.file);
    // Every case is checked before the first solve.
    for (std::size_t k = 0; k < cases.values.size(); ++k) {
        int refinement = 1;
        auto sensor = CaseSensor(command, cases, k, refinement);
        if (!sensor)
            return Fail(ExitUsage, "case " + std::to_string(k) + ": " + sensor.Error().message);
        plan.sensors.push_back(*std::move(sensor));
        plan.refinements.push_back(refinement);
    }
    auto base = ReadSensorInput(command.file);
    if (!base)
        return Fail(ExitUsage, base.Error().message);
    if (const auto problem = PairProblem(command, *base))
        return Fail(ExitUsage, *problem);

    SweepHeader header { plan.file, cases, command.shard,
        SensorSettingJson(SensorSolveRecord(plan.file, *base, command.base.stackUp.refinement)) };
    const SweepWork work { header, [&plan](std::size_t k) { return SolveCase(plan, k); },
        [](std::size_t) { return 0.0; },
        [&header, &command](
            std::vector<std::string> rows) { return Conclude(header, rows, command); } };
    return RunSweepWork(command, work);
}
