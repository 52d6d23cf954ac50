#include "machine/cgroup_limits.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One line of the membership file: "ID:controller,controller:/path" (v1) or
// "0::/path" (v2).
struct Membership {
    std::string controllers;
    std::string path;
};

std::vector<Membership> ReadMembership(const fs::path& file)
{
    std::vector<Membership> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find(':');
        const auto second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        // The path is the rest of the line: it may hold a colon of its own.
        lines.push_back({ line.substr(first + 1, second - first - 1), line.substr(second + 1) });
    }
    return lines;
}

bool ListsController(const std::string& controllers, std::string_view controller)
{
    std::string_view rest = controllers;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        if (rest.substr(0, comma) == controller)
            return true;
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

// The folders of a cgroup and of its ancestors, its own first. A path that
// climbs out of the mount ("/../x": a cgroup outside this namespace) leaves
// the mount's root alone.
std::vector<fs::path> CgroupAndAncestors(const fs::path& mount, const std::string& path)
{
    std::vector<fs::path> folders { mount };
    const fs::path relative = fs::path(path).relative_path();
    for (const fs::path& part : relative) {
        if (part == "..")
            return { mount };
        if (part.empty() || part == ".")
            continue;
        folders.push_back(folders.back() / part);
    }
    std::reverse(folders.begin(), folders.end());
    return folders;
}

// The file's words, or none when it cannot be read.
std::optional<std::vector<std::string>> ReadWords(const fs::path& file)
{
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    if (in.bad())
        return std::nullopt;
    return words;
}

template <typename Number> std::optional<Number> ParseNumber(const std::string& text)
{
    Number value {};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A quota of quota microseconds in every period: the CPUs' worth, or none
// for "max", -1 or what does not read as a quota.
std::optional<double> CpusOf(const std::string& quota, const std::string& period)
{
    const auto q = ParseNumber<std::int64_t>(quota);
    const auto p = ParseNumber<std::int64_t>(period);
    if (!q || !p || *q <= 0 || *p <= 0)
        return std::nullopt;
    return static_cast<double>(*q) / static_cast<double>(*p);
}

template <typename T> void KeepSmaller(std::optional<T>& kept, std::optional<T> found)
{
    if (found && (!kept || *found < *kept))
        kept = found;
}

std::optional<double> CpusV2(const fs::path& folder)
{
    const auto words = ReadWords(folder / "cpu.max");
    if (!words || words->size() != 2)
        return std::nullopt;
    return CpusOf((*words)[0], (*words)[1]);
}

std::optional<double> CpusV1(const fs::path& folder)
{
    // Without a quota (-1, the usual case) the period is not worth a read.
    const auto quota = ReadWords(folder / "cpu.cfs_quota_us");
    if (!quota || quota->size() != 1 || quota->front().starts_with('-'))
        return std::nullopt;
    const auto period = ReadWords(folder / "cpu.cfs_period_us");
    if (!period || period->size() != 1)
        return std::nullopt;
    return CpusOf(quota->front(), period->front());
}

// memory.max ("max" or bytes) or memory.limit_in_bytes (bytes).
std::optional<std::uint64_t> MemoryIn(const fs::path& file)
{
    const auto words = ReadWords(file);
    if (!words || words->size() != 1)
        return std::nullopt;
    return ParseNumber<std::uint64_t>(words->front());
}

// Where a v1 controller's hierarchy is mounted: under the name of its
// controllers together ("cpu,cpuacct") or under its own.
fs::path V1Mount(const fs::path& root, const Membership& line, const std::string& controller)
{
    std::error_code error;
    const fs::path together = root / line.controllers;
    return fs::is_directory(together, error) ? together : root / controller;
}

} // namespace

CgroupLimits ReadCgroupLimits(CgroupLimit which, const fs::path& root, const fs::path& membership)
{
    const bool cpu = which != CgroupLimit::Memory;
    const bool memory = which != CgroupLimit::Cpu;
    CgroupLimits limits;
    for (const Membership& line : ReadMembership(membership)) {
        if (line.controllers.empty()) {
            // v2: at the root, or under "unified" beside the v1 controllers.
            for (const fs::path& mount : { root, root / "unified" }) {
                std::error_code error;
                if (!fs::exists(mount / "cgroup.controllers", error))
                    continue;
                for (const fs::path& folder : CgroupAndAncestors(mount, line.path)) {
                    if (cpu)
                        KeepSmaller(limits.cpus, CpusV2(folder));
                    if (memory)
                        KeepSmaller(limits.memoryBytes, MemoryIn(folder / "memory.max"));
                }
            }
            continue;
        }
        if (cpu && ListsController(line.controllers, "cpu"))
            for (const fs::path& folder : CgroupAndAncestors(V1Mount(root, line, "cpu"), line.path))
                KeepSmaller(limits.cpus, CpusV1(folder));
        if (memory && ListsController(line.controllers, "memory"))
            for (const fs::path& folder :
                CgroupAndAncestors(V1Mount(root, line, "memory"), line.path))
                KeepSmaller(limits.memoryBytes, MemoryIn(folder / "memory.limit_in_bytes"));
    }
    return limits;
}
