#include "sensor_sweep.h"

#include "exit_status.h"
#include "sensor_input.h"

quorvane::Result<std::string> SolveSensorCase(
    const quorvane::sensor::Sensor&, const SweepSetting&, std::size_t k)
{
    return quorvane::Problem { "case " + std::to_string(k)
        + ": a sensor file's field solve is not in this build; its cases' sensors were read "
          "and checked" };
}

int RunSensorSweep(const SweepCommand& command, const SweepCases& cases)
{
    std::vector<quorvane::sensor::Sensor> sensors;
    std::vector<SweepSetting> settings;
    for (std::size_t k = 0; k < cases.values.size(); ++k) {
        auto setting = CaseSetting(command.base, cases, k);
        if (const auto* problem = std::get_if<std::string>(&setting))
            return Fail(ExitUsage, *problem);
        settings.push_back(std::get<SweepSetting>(std::move(setting)));
        auto sensor = ReadSensorInput(command.file, settings.back().parameters);
        if (!sensor)
            return Fail(ExitUsage, "case " + std::to_string(k) + ": " + sensor.Error().message);
        sensors.push_back(std::move(*sensor));
    }
    for (std::size_t k = 0; k < sensors.size(); ++k)
        if (command.shard.Holds(static_cast<int>(k))) {
            const auto row = SolveSensorCase(sensors[k], settings[k], k);
            if (!row)
                return Fail(ExitUsage, command.file + ": " + row.Error().message);
        }
    return ExitOk;
}
