// What a --capacitance run's JSON line and a field scan's header record of
// their setting: each value as it was asked for, the file's checksum as
// sha256sum gives it, and runs that differ in one option differ in that
// key of "setting" alone.

#include "quorvane_version.h"
#include "shell_run.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

fs::path Scratch(const std::string& name)
{
    return fs::path(::testing::TempDir())
        / ("quorvane_setting_" + std::to_string(::getpid()) + "_" + name);
}

ShellRun RunCalc(const std::string& args)
{
    return RunShell(std::string("'") + QUORVANE_CALC_BINARY + "' " + args, Scratch("run"));
}

const std::string Ring = std::string(QUORVANE_EXAMPLES_DIR) + "/button_ring.pat";
// A small box keeps each solve quick.
const std::string Quick = "--json --capacitance --margin 2 ";

Json SettingOf(const std::string& args, const std::string& file = Ring)
{
    const ShellRun run = RunCalc(Quick + args + " '" + file + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    return run.status == 0 ? Json::parse(run.out)["setting"] : Json();
}

std::string Sha256sum(const std::string& file)
{
    const ShellRun run = RunShell("sha256sum '" + file + "'", Scratch("sum"));
    return run.out.substr(0, 64);
}

std::set<std::string> DifferingKeys(const Json& a, const Json& b)
{
    std::set<std::string> keys;
    for (const auto& [key, value] : a.items())
        if (!b.contains(key) || b[key] != value)
            keys.insert(key);
    for (const auto& [key, value] : b.items())
        if (!a.contains(key))
            keys.insert(key);
    return keys;
}

TEST(CliSettingSlow, RecordsWhatTheRunWasAskedFor)
{
    const Json setting = SettingOf("--pitch 0.5 --substrate 1.2:4.1 --cover 2:7 --refine 1");
    EXPECT_EQ(setting,
        Json({ { "file", Ring }, { "sha256", Sha256sum(Ring) }, { "pitch_mm", 0.5 },
            { "margin_mm", 2 }, { "substrate", { { "thickness_mm", 1.2 }, { "er", 4.1 } } },
            { "cover", Json::array({ { { "thickness_mm", 2 }, { "er", 7 } } }) },
            { "finger", { { "model", "grounded" }, { "cells", 5 } } }, { "mesh_level", 1 },
            { "version", QUORVANE_VERSION }, { "solver", setting["solver"] } }));
    EXPECT_FALSE(setting["solver"].get<std::string>().empty());
    // Read from a pipe, the file has no checksum to give.
    const ShellRun piped
        = RunShell("cat '" + Ring + "' | '" + QUORVANE_CALC_BINARY + "' " + Quick + "/dev/stdin",
            Scratch("pipe"));
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(Json::parse(piped.out)["setting"]["sha256"].is_null()) << piped.out;
}

TEST(CliSettingSlow, RunsDifferInTheChangedKeysAlone)
{
    const Json base = SettingOf("");
    // The same layout under another name, and with one more byte after it.
    const fs::path copy = Scratch("copy.pat");
    fs::copy_file(Ring, copy, fs::copy_options::overwrite_existing);
    const fs::path longer = Scratch("longer.pat");
    fs::copy_file(Ring, longer, fs::copy_options::overwrite_existing);
    std::ofstream(longer, std::ios::app) << "\n";
    struct Case {
        const char* options;
        std::string file;
        std::set<std::string> keys;
    };
    for (const Case& c : { Case { "--cover 3:3", Ring, { "cover" } },
             Case { "--substrate 1.6:3.9", Ring, { "substrate" } },
             Case { "--pitch 0.45", Ring, { "pitch_mm" } },
             Case { "--margin 2.5", Ring, { "margin_mm" } },
             Case { "--finger-mm 4", Ring, { "finger" } },
             Case { "--finger-model floating", Ring, { "finger" } },
             Case { "", copy.string(), { "file" } },
             Case { "", longer.string(), { "file", "sha256" } } }) {
        SCOPED_TRACE(std::string(c.options) + " " + c.file);
        EXPECT_EQ(DifferingKeys(base, SettingOf(c.options, c.file)), c.keys);
    }
    fs::remove(copy);
    fs::remove(longer);
}

// A scan's rows header records the setting a single run of its file and
// options records, in its --out file as on standard output.
TEST(CliSettingSlow, AScanRecordsTheSettingOfASingleRun)
{
    const std::string options = "--capacitance --margin 2 --cover 1.5:4 --finger-model floating";
    const fs::path rows = Scratch("rows.jsonl");
    const ShellRun scan = RunCalc("scan " + options + " --step 40 --rect 36,36,37,37 --out '"
        + rows.string() + "' '" + Ring + "'");
    ASSERT_EQ(scan.status, 0) << scan.err;
    std::istringstream lines(ReadAll(rows));
    std::string header;
    ASSERT_TRUE(std::getline(lines, header));
    const Json single = SettingOf("--cover 1.5:4 --finger-model floating");
    EXPECT_EQ(Json::parse(header)["setting"], single);
    fs::remove(rows);
}

} // namespace
