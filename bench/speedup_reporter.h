#pragma once
// The usual console table, followed by each benchmark's speed-up over the
// baseline of its group, measured side by side in the same run. A benchmark
// registered as "Group/Variant" is compared with "Group/<baseline>": the
// baseline's time per iteration divided by the variant's (both do the same
// work per iteration).

#include <benchmark/benchmark.h>
#include <iomanip>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

class SpeedupReporter : public benchmark::ConsoleReporter {
public:
    explicit SpeedupReporter(std::string baseline)
        : ConsoleReporter(OO_Tabular)
        , baseline_(std::move(baseline))
    { }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            const std::string& name = run.run_name.function_name;
            const auto slash = name.rfind('/');
            if (slash == std::string::npos)
                continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            Group& group = groups_[name.substr(0, slash)];
            const std::string variant = name.substr(slash + 1);
            if (variant == baseline_)
                group.baselineSeconds = seconds;
            else
                group.variants.emplace_back(variant, seconds);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::ostream& out = GetOutputStream();
        out << "\nSpeed-up over " << baseline_ << ", measured side by side in this run:\n";
        for (const auto& [name, group] : groups_) {
            if (group.baselineSeconds <= 0.0)
                continue;
            for (const auto& [variant, seconds] : group.variants)
                out << "  " << name << "/" << variant << ": " << std::fixed << std::setprecision(1)
                    << group.baselineSeconds / seconds << "x\n";
        }
    }

private:
    struct Group {
        double baselineSeconds = 0.0;
        std::vector<std::pair<std::string, double>> variants;
    };
    std::string baseline_;
    std::map<std::string, Group> groups_;
};

// A benchmark main whose report ends with the speed-ups over `baseline`.
inline int RunBenchmarksWithSpeedups(int argc, char** argv, const std::string& baseline)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SpeedupReporter reporter(baseline);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
