#include "sweep_command.h"

#include "base/failure_text.h"
#include "capacitance_options.h"
#include "exit_status.h"
#include "in_index_order.h"
#include "output/same_file.h"
#include "pattern/pattern_file.h"
#include "progress_line.h"
#include "scan_command.h"
#include "sensor_input.h"
#include "sensor_sweep.h"
#include "standard_output.h"
#include "study/run_setting.h"
#include "study/scan_workers.h"
#include "study/worker_pool.h"
#include "study_picture_loader.h"
#include "sweep_decisions.h"
#include "sweep_options.h"
#include "sweep_rows.h"
#include "sweep_run.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace {

// Everything a case needs, worked out before any solve: the worker
// processes are forked with it.
struct SweepPlan {
    PatternGridData layout;
    SweepHeader header;
    std::vector<SweepSetting> settings; // one per case
};

// The field solve of case k as a single --capacitance run makes it, and its
// row.
std::string SolveCase(const SweepPlan& plan, std::size_t k)
{
    const SweepSetting& setting = plan.settings[k];
    const CapacitanceRequest request { .setting = setting };
    return SweepRowLine(k, SolveRecord(plan.header.base, plan.layout, setting),
        SolveCapacitance(plan.layout, request));
}

// What the solve of case k takes: its mesh with the finger's planes (a
// round finger's edges are mesh planes too).
double SolveBytes(const SweepPlan& plan, std::size_t k)
{
    const SweepSetting& setting = plan.settings[k];
    try {
        const FingerPlacement placement
            = PlaceFinger(plan.layout, setting.fingerDisc, setting.stackUp);
        return EstimatedSolveBytes(setting.stackUp, placement.layout, placement.fingerCells);
    } catch (const std::invalid_argument&) {
        // A finger the solve refuses: it fails at once, whatever its size.
        return EstimatedSolveBytes(setting.stackUp, plan.layout);
    }
}

std::variant<SweepCases, std::string> CasesOf(const SweepCommand& command)
{
    if (!command.casesFile)
        return SweepGrid(command.axes);
    std::ifstream in(*command.casesFile, std::ios::binary);
    if (!in)
        return *command.casesFile + ": cannot be read";
    return ReadSweepCases(in, *command.casesFile);
}

// What is made of the rows once they are all written: the decisions and
// their CSV, and the plot.
int Conclude(
    const SweepHeader& header, const std::vector<std::string>& rows, const SweepCommand& command)
{
    std::vector<SweepCaseFigures> parts;
    for (auto& [k, caseParts] : CasePartsOfRows(header, rows))
        parts.push_back({ k, caseParts });
    return ConcludeSweep(header, parts, command, header.base.file);
}

} // namespace

int RunSweepCommand(const std::vector<std::string>& args)
{
    const auto parsed = ParseSweepCommand(args);
    if (const auto* exit = std::get_if<CommandLineExit>(&parsed))
        return CommandLineFailure(*exit, "sweep");
    const SweepCommand& command = std::get<SweepCommand>(parsed);
    std::vector<std::pair<std::string, std::string>> outputs; // option, file
    for (const auto& [option, output] : { std::pair { "--out", command.out },
             std::pair { "--png", command.png }, std::pair { "--csv", command.decision.csv } })
        if (output)
            outputs.emplace_back(option, *output);
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        const auto& [option, output] = outputs[k];
        for (const auto& input : { std::optional(command.file), command.casesFile })
            if (input && IsSameFile(output, *input))
                return UsageFailure(
                    output + ": is the input " + *input + "; write the output elsewhere", "sweep");
        for (std::size_t j = 0; j < k; ++j)
            if (IsSameFile(output, outputs[j].second))
                return UsageFailure(
                    output + ": is written twice, by " + outputs[j].first + " and by " + option,
                    "sweep");
    }

    if (IsSensorFile(command.file)) {
        auto cases = CasesOf(command);
        if (const auto* problem = std::get_if<std::string>(&cases))
            return Fail(ExitUsage, *problem);
        return RunSensorSweep(command, std::get<SweepCases>(cases));
    }
    if (command.pair)
        return Fail(ExitUsage,
            "--pair names a sensor file's drive and sense electrodes; " + command.file
                + " is a pattern file, whose one pair is Cdrv-Cin");
    SweepPlan plan;
    if (!LoadPatternFile(command.file, plan.layout, PatternReader::Sources::StreamsToo))
        return Fail(ExitFailed, command.file + ": cannot be read");
    if (!HasSenseAndDrive(plan.layout))
        return Fail(ExitUsage, command.file + ": has no Cin and Cdrv to solve between");
    auto cases = CasesOf(command);
    if (const auto* problem = std::get_if<std::string>(&cases))
        return Fail(ExitUsage, *problem);
    for (const std::string& key : std::get<SweepCases>(cases).keys)
        if (key.starts_with(ParameterKeyPrefix))
            return Fail(ExitUsage,
                key + ": " + command.file
                    + " is a pattern file, which names no parameters (a sensor file's "
                      "[parameters] do)");
    // The file's checksum is read once: every row records the bytes the
    // layout was read from, even if the file changes while the sweep runs.
    plan.header = SweepHeader { SolveRecord(FileSetting(command.file), plan.layout, command.base),
        std::get<SweepCases>(std::move(cases)), command.shard };

    // Every case is checked before the first solve: a sweep does not stop
    // half-way at a value it could have refused at once.
    const SweepCases& all = plan.header.cases;
    for (std::size_t k = 0; k < all.values.size(); ++k) {
        auto setting = CaseSetting(command.base, all, k);
        if (const auto* problem = std::get_if<std::string>(&setting))
            return Fail(ExitUsage, *problem);
        plan.settings.push_back(std::get<SweepSetting>(std::move(setting)));
        if (const std::string problem = SweepSettingProblem(plan.settings.back(), plan.layout);
            !problem.empty())
            return Fail(ExitUsage, "case " + std::to_string(k) + ": " + problem);
        if (const auto unplaced = UnplacedFingerProblem(plan.layout, plan.settings.back()))
            return Fail(ExitUsage, "case " + std::to_string(k) + ": " + *unplaced);
    }

    const SweepWork work { plan.header, [&plan](std::size_t k) { return SolveCase(plan, k); },
        [&plan](std::size_t k) { return SolveBytes(plan, k); },
        [&plan, &command](
            std::vector<std::string> rows) { return Conclude(plan.header, rows, command); } };
    return RunSweepWork(command, work);
}
