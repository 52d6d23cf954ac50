/*
 * Turns the text of a sweep into cases and a case into a setting. Axes from ParseSweepAxis are
 * multiplied out by SweepGrid, or a table of cases is read by ReadSweepCases; both give the same
 * SweepCases, a list of keys and rows of values in that order. Keys pass through SweepKeyName on
 * the way in, and the later steps rely on its spelling. CaseSetting then applies one row to a copy
 * of the base through SetSweepValue. Problems come back as sentences in place of the result.
 */
#include "study/sweep_plan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Shown by UnknownKey. It is written apart from the table Keys, so a key added there needs its
// name here as well.
const char* const SweepKeysText
    = "pitch_mm, substrate.thickness_mm, substrate.er, cover.thickness_mm, cover.er\n"
      "(cover.1.thickness_mm, cover.1.er), margin_mm, finger.diameter_mm,\n"
      "finger.body_pf, mesh_level; of a sensor file (not pitch_mm) also\n"
      "cover.N.thickness_mm and cover.N.er (N from 1), finger.hover_mm and\n"
      "parameters.NAME";

namespace {

// A value in a message: its shortest form that reads back the same.
std::string ValueText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    // Tries one digit more each time until the text reads back to the same double: 1.25 stops at
    // three digits. Seventeen digits are enough for any finite double.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value)
            break;
    }
    return text;
}

// A key in the spelling SweepKeyName returns and the field it sets. The setter does not check the
// value; SetSweepValue does what checking there is before it calls it.
struct KeyRule {
    const char* name;
    void (*set)(SweepSetting&, double);
};

// Both SweepKeyName and SetSweepValue search this table, so an entry makes a key known and
// settable at once. A value with bounds of its own also needs a check in SetSweepValue.
const std::array<KeyRule, 9> Keys { {
    { "pitch_mm", [](SweepSetting& s, double v) { s.stackUp.pitchMm = v; } },
    { "substrate.thickness_mm",
        [](SweepSetting& s, double v) { s.stackUp.substrate.thicknessMm = v; } },
    { "substrate.er",
        [](SweepSetting& s, double v) { s.stackUp.substrate.relativePermittivity = v; } },
    { "cover.1.thickness_mm", [](SweepSetting& s, double v) { s.stackUp.cover.thicknessMm = v; } },
    { "cover.1.er", [](SweepSetting& s, double v) { s.stackUp.cover.relativePermittivity = v; } },
    { "margin_mm", [](SweepSetting& s, double v) { s.stackUp.marginMm = v; } },
    { "finger.diameter_mm",
        [](SweepSetting& s, double v) {
            // Where --finger-at placed it, it stays.
            s.fingerDisc = FingerDisc { v, s.fingerDisc ? s.fingerDisc->centreMm : std::nullopt };
        } },
    { "finger.body_pf",
        [](SweepSetting& s, double v) {
            s.fingerModel = FingerModel { FingerModel::Kind::Body, v };
        } },
    { "mesh_level", [](SweepSetting& s, double v) { s.stackUp.refinement = static_cast<int>(v); } },
} };

// The decimals of a number as typed ("0.25": 2); nullopt for a form whose
// decimals do not say its precision (an exponent).
std::optional<int> Decimals(std::string_view text)
{
    // "1e-3" has no decimals to count, so RangeValues then adds plain doubles.
    if (text.find_first_of("eE") != std::string_view::npos)
        return std::nullopt;
    const std::size_t point = text.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

std::variant<std::vector<double>, std::string> RangeValues(
    std::string_view text, const std::string& key)
{
    std::array<std::string_view, 3> parts;
    std::size_t at = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        // The third part takes the rest of the text, so in "1:2:3:4" it is "3:4", which the colon
        // check after the loop refuses.
        const std::size_t colon = k < 2 ? text.find(':', at) : text.size();
        if (colon == std::string_view::npos)
            return key + ": a range is FROM:TO:STEP";
        parts[k] = text.substr(at, colon - at);
        at = colon + 1;
    }
    if (parts[2].find(':') != std::string_view::npos)
        return key + ": a range is FROM:TO:STEP";
    std::array<double, 3> v {};
    for (std::size_t k = 0; k < 3; ++k) {
        const auto value = ParseNumber(parts[k]);
        if (!value || !std::isfinite(*value))
            return key + ": " + QuotedValue(parts[k]) + " is not a number";
        v[k] = *value;
    }
    const auto [from, to, step] = v;
    if (!(step > 0.0))
        return key + ": the step must be above 0, not " + QuotedValue(parts[2]);
    // FROM equal to TO is allowed and gives one value.
    if (to < from)
        return key + ": the range runs from " + QuotedValue(parts[0]) + " up to "
            + QuotedValue(parts[1]) + ", which is below it";
    // A count a little above a whole number is that number: 1:3:0.1 ends at 3.
    const double steps = std::floor((to - from) / step * (1.0 + 1e-12) + 1e-9);
    // 1:3:0.1 has 20 steps and so 21 values, while 0:1:0.3 has 3 steps and ends at 0.9, short of
    // TO. The limit is tested in doubles before steps is cast to int, so a huge range is refused
    // here instead of overflowing.
    if (steps + 1.0 > static_cast<double>(MaxSweepCases))
        return key + ": more than " + std::to_string(MaxSweepCases) + " values";
    // Each value as typed: FROM and STEP as whole numbers of their smallest
    // decimal, so that 0.1 steps give 1.3, not 1.3000000000000003.
    std::optional<int> decimals = 0;
    // TO does not count, since the values are built from FROM and STEP alone. One part with an
    // exponent leaves decimals empty, whatever the other part is.
    for (const std::string_view part : { parts[0], parts[2] }) {
        const auto d = Decimals(part);
        decimals = d && decimals ? std::optional(std::max(*d, *decimals)) : std::nullopt;
    }
    // Beyond 15 decimals the scaled numbers would go past the digits a double holds, so scale 0
    // picks the plain sum below.
    const double scale = decimals && *decimals <= 15 ? std::pow(10.0, *decimals) : 0.0;
    std::vector<double> values;
    for (int k = 0; k <= static_cast<int>(steps); ++k) {
        // For 0.25:1:0.5 the scale is 100, so the values are 25 / 100 and (25 + 50) / 100, that is
        // 0.25 and 0.75. The division comes last, so the result is the double nearest to the typed
        // decimal.
        if (scale > 0.0)
            values.push_back(std::round(from * scale + k * std::round(step * scale)) / scale);
        else
            values.push_back(from + k * step);
    }
    return values;
}

std::variant<std::vector<double>, std::string> ListValues(
    std::string_view text, const std::string& key)
{
    std::vector<double> values;
    std::size_t at = 0;
    while (true) {
        // Without a further comma the item runs to the end of the text, and comma == text.size()
        // marks it as the last. A trailing comma leaves an empty item, which goes to ParseNumber
        // like the others.
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string_view item = text.substr(at, comma - at);
        const auto value = ParseNumber(item);
        if (!value || !std::isfinite(*value))
            return key + ": " + QuotedValue(item) + " is not a number";
        values.push_back(*value);
        // Tested after each value, so an overlong list stops at the first one too many.
        if (values.size() > MaxSweepCases)
            return key + ": more than " + std::to_string(MaxSweepCases) + " values";
        if (comma == text.size())
            return values;
        at = comma + 1;
    }
}

std::string Trimmed(std::string_view text)
{
    // The carriage return is among the blanks because getline leaves it at the end of a line from
    // a file with CRLF endings.
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// Splits at each comma, with no quoting. "a,b," gives three fields, the last one empty, and an
// empty line gives one empty field.
std::vector<std::string> CsvFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = std::min(line.find(',', at), line.size());
        fields.push_back(Trimmed(std::string_view(line).substr(at, comma - at)));
        if (comma == line.size())
            return fields;
        at = comma + 1;
    }
}

// Compares spellings after SweepKeyName, so "cover.er" and "cover.1.er" count as the same key. It
// compares pairs, which is fine for a handful of keys.
std::optional<std::string> RepeatedKey(const std::vector<std::string>& keys)
{
    for (std::size_t k = 0; k < keys.size(); ++k)
        for (std::size_t j = 0; j < k; ++j)
            if (keys[j] == keys[k])
                return keys[k];
    return std::nullopt;
}

std::string UnknownKey(std::string_view key)
{
    return QuotedValue(key)
        + " is not a setting a sweep varies; these are: " + std::string(SweepKeysText);
}

} // namespace

namespace {

// A parameter's name as a sensor file writes it: a letter or '_', then
// letters, digits or '_', up to 64.
bool IsParameterName(std::string_view name)
{
    // isalpha is undefined for negative values, which a plain char can have, hence the cast.
    const auto letter
        = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
    return !name.empty() && name.size() <= 64 && letter(name.front())
        && std::all_of(name.begin(), name.end(),
            [&](char c) { return letter(c) || std::isdigit(static_cast<unsigned char>(c)); });
}

// "cover.N.thickness_mm" or "cover.N.er" with N a whole number from 1
// (no leading 0): a sensor file's cover has as many layers as it lists.
bool IsCoverEntryKey(std::string_view key)
{
    if (!key.starts_with("cover."))
        return false;
    const std::string_view rest = key.substr(std::string_view("cover.").size());
    const std::size_t dot = rest.find('.');
    // N has one to six digits. An empty rest has no dot, so the test stops before front(), which
    // needs at least one character. "cover.2.er" passes; "cover.0.er" and "cover.02.er" do not.
    if (dot == 0 || dot == std::string_view::npos || dot > 6 || rest.front() == '0')
        return false;
    for (std::size_t k = 0; k < dot; ++k)
        if (!std::isdigit(static_cast<unsigned char>(rest[k])))
            return false;
    const std::string_view member = rest.substr(dot + 1);
    return member == "thickness_mm" || member == "er";
}

// The keys only a sensor file has: its second and further cover layers, a
// hovering finger.
bool IsSensorOnlyKey(std::string_view key)
{
    // The first cover layer is left out because a pattern file has it too, through the table Keys.
    return key == "finger.hover_mm" || (IsCoverEntryKey(key) && !key.starts_with("cover.1."));
}

} // namespace

// Gives a key the one spelling that the rest of the sweep compares with, or an empty string for an
// unknown key: "cover.er" becomes "cover.1.er". Whether the key suits the kind of input is not
// settled here: sensor-only keys pass and SetSweepValue refuses them.
std::string SweepKeyName(std::string_view key)
{
    if (key.starts_with(ParameterKeyPrefix))
        return IsParameterName(key.substr(ParameterKeyPrefix.size())) ? std::string(key)
                                                                      : std::string();
    const std::string name = key == "cover.thickness_mm" ? "cover.1.thickness_mm"
        : key == "cover.er"                              ? "cover.1.er"
        : key == "mesh.level"                            ? "mesh_level"
                                                         : std::string(key);
    for (const KeyRule& rule : Keys)
        if (name == rule.name)
            return name;
    return IsSensorOnlyKey(name) ? name : std::string();
}

std::string SetSweepValue(SweepSetting& setting, const std::string& key, double value)
{
    // A parameter is stored under its bare name, and a second value for the same name replaces the
    // first.
    if (key.starts_with(ParameterKeyPrefix)) {
        setting.parameters.insert_or_assign(key.substr(ParameterKeyPrefix.size()), value);
        return {};
    }
    // The checks come before the setter, so a refused value leaves the setting unchanged. The
    // level is judged as a double because the rule's cast to int would cut 1.5 to 1 unseen. Bounds
    // of the other keys are left to SweepSettingProblem.
    if (key == "mesh_level") {
        if (std::string problem = RefinementProblem(value); !problem.empty())
            return "mesh_level: " + problem;
    } else if (key == "finger.body_pf") {
        if (std::string problem
            = FingerModelProblem(FingerModel { FingerModel::Kind::Body, value });
            !problem.empty())
            return "finger.body_pf: " + problem;
    } else if (key == "finger.diameter_mm") {
        if (std::string problem = FingerDiscProblem(value); !problem.empty())
            return "finger.diameter_mm: " + problem;
    }
    for (const KeyRule& rule : Keys)
        if (key == rule.name) {
            rule.set(setting, value);
            return {};
        }
    if (IsSensorOnlyKey(key))
        return key
            + ": a sensor file's key; a pattern file's stack-up has one cover layer and "
              "its finger lies on the cover";
    return UnknownKey(key);
}

// Judges the setting as a whole, after its keys are set, since the stack-up is checked together
// with the layout and the memory budget. An empty string means no problem.
std::string SweepSettingProblem(const SweepSetting& setting, const PatternGridData& layout)
{
    if (std::string problem = FingerModelProblem(setting.fingerModel); !problem.empty())
        return problem;
    return ValidateStackUp(setting.stackUp, SolveMemoryBudget(), layout);
}

std::variant<SweepAxis, std::string> ParseSweepAxis(std::string_view text)
{
    // The text is split at the first '='.
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return QuotedValue(text) + " is not KEY=FROM:TO:STEP or KEY=V1,V2,...";
    SweepAxis axis;
    axis.key = SweepKeyName(Trimmed(text.substr(0, equals)));
    // The message quotes the key as typed, because the name is empty for an unknown one.
    if (axis.key.empty())
        return UnknownKey(Trimmed(text.substr(0, equals)));
    const std::string_view values = text.substr(equals + 1);
    // A single colon anywhere in the values makes it a range, so ranges and lists cannot be mixed
    // on one axis.
    auto parsed = values.find(':') != std::string_view::npos ? RangeValues(values, axis.key)
                                                             : ListValues(values, axis.key);
    if (auto* problem = std::get_if<std::string>(&parsed))
        return std::move(*problem);
    axis.values = std::get<std::vector<double>>(std::move(parsed));
    return axis;
}

std::variant<SweepCases, std::string> SweepGrid(const std::vector<SweepAxis>& axes)
{
    SweepCases cases;
    // The product is taken in doubles, so that many long axes cannot wrap it around below the
    // limit. No axes at all give one case without values.
    double count = 1.0;
    for (const SweepAxis& axis : axes) {
        cases.keys.push_back(axis.key);
        count *= static_cast<double>(axis.values.size());
    }
    if (const auto repeated = RepeatedKey(cases.keys))
        return *repeated + " is varied twice";
    if (count > static_cast<double>(MaxSweepCases))
        return "the grid has " + ValueText(count) + " cases, more than "
            + std::to_string(MaxSweepCases);
    cases.values.assign(static_cast<std::size_t>(count), std::vector<double>(axes.size()));
    for (std::size_t k = 0; k < cases.values.size(); ++k) {
        std::size_t rest = k;
        // The last axis changes fastest. With axes of 2 and 3 values, case 4 takes value 4 % 3 = 1
        // of the last axis, and rest becomes 1, which picks value 1 of the first.
        for (std::size_t a = axes.size(); a-- > 0;) {
            const std::size_t n = axes[a].values.size();
            cases.values[k][a] = axes[a].values[rest % n];
            rest /= n;
        }
    }
    return cases;
}

std::variant<SweepCases, std::string> ReadSweepCases(std::istream& in, const std::string& source)
{
    SweepCases cases;
    bool header = false;
    std::string line;
    // Blank lines are skipped but counted, so a message names the line as an editor shows it.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = source + ":" + std::to_string(number) + ": ";
        if (Trimmed(line).empty())
            continue;
        const std::vector<std::string> fields = CsvFields(line);
        // The first line that is not blank is the header. An empty field in it, as a trailing
        // comma leaves, is refused as an unknown key.
        if (!header) {
            for (const std::string& field : fields) {
                cases.keys.push_back(SweepKeyName(field));
                if (cases.keys.back().empty())
                    return where + UnknownKey(field);
            }
            if (const auto repeated = RepeatedKey(cases.keys))
                return where + *repeated + " is given twice";
            header = true;
            continue;
        }
        // Rows must match the header exactly, since CaseSetting pairs values with keys by their
        // place.
        if (fields.size() != cases.keys.size())
            return where + std::to_string(fields.size()) + " values for "
                + std::to_string(cases.keys.size()) + " keys";
        std::vector<double> values;
        for (const std::string& field : fields) {
            const auto value = ParseNumber(field);
            if (!value || !std::isfinite(*value))
                return where + QuotedValue(field) + " is not a number";
            values.push_back(*value);
        }
        // Tested before the row is added, so a file of exactly MaxSweepCases cases passes.
        if (cases.values.size() == MaxSweepCases)
            return where + "more than " + std::to_string(MaxSweepCases) + " cases";
        cases.values.push_back(std::move(values));
    }
    // getline stops in the same way at the end and on a read error, so this comes first: rows read
    // before an error must not pass for the whole table.
    if (in.bad())
        return source + ": cannot be read";
    if (!header)
        return source + ": holds no header of keys";
    if (cases.values.empty())
        return source + ": holds no case";
    return cases;
}

std::variant<SweepSetting, std::string> CaseSetting(
    const SweepSetting& base, const SweepCases& cases, std::size_t k)
{
    // Starts from the base and not from the case before, so cases do not depend on their order.
    // The index k must be below the number of cases, and it counts from 0 in the message as well.
    SweepSetting setting = base;
    for (std::size_t a = 0; a < cases.keys.size(); ++a)
        if (std::string problem = SetSweepValue(setting, cases.keys[a], cases.values[k][a]);
            !problem.empty())
            return "case " + std::to_string(k) + ": " + problem;
    return setting;
}
