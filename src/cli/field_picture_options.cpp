/*
 * Declares the field picture's options to CLI11 and, once the line is parsed, turns their raw
 * strings into FieldPictureOptions. AddFieldPictureOptions must run before parsing and
 * ApplyFieldPictureOptions after it, on the same app and raw values. Problems come back as message
 * texts, and no value means all is well.
 */
#include "field_picture_options.h"

#include <CLI/CLI.hpp>
#include <array>
#include <string_view>

const char* const FieldPictureUsageText
    = "    --field-png FILE   a picture of the solved field (one file only): its\n"
      "                       vertical cross-section without and with the finger,\n"
      "                       the potential with Cin at 1 V, equipotentials, field\n"
      "                       lines, the layers and electrodes, mm scales\n"
      "    --field-svg FILE   the same picture as SVG\n"
      "    --field-line X0,Y0,X1,Y1\n"
      "                       the section's line, mm from the layout's top left\n"
      "                       corner (x along the columns, y along the rows);\n"
      "                       default: along the columns through the finger's axis\n";

namespace {

// An option not given leaves `to` as it is and is no problem.
std::optional<std::string> ReadName(
    const CLI::App& app, const char* name, const std::string& text, std::optional<std::string>& to)
{
    if (app.count(name) == 0)
        return std::nullopt;
    // An empty name would still fill the optional, and Wanted() would then ask for a picture
    // without a file.
    if (text.empty())
        return std::string(name) + " needs a file name";
    to = text;
    return std::nullopt;
}

} // namespace

// CLI11 keeps references to raw's strings and fills them while parsing, so raw must outlive that.
// A repeated option takes its last value.
void AddFieldPictureOptions(CLI::App& app, FieldPictureRawValues& raw)
{
    for (const auto& [name, value] : { std::pair { "--field-png", &raw.png },
             std::pair { "--field-svg", &raw.svg }, std::pair { "--field-line", &raw.line } })
        app.add_option(name, *value)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

std::optional<SectionLine> ParseSectionLine(const std::string& text)
{
    std::array<double, 4> values {};
    std::string_view rest = text;
    for (std::size_t n = 0; n < values.size(); ++n) {
        const std::size_t comma = rest.find(',');
        // A comma must follow each number but the fourth: "1,2,3" stops at the third for want of
        // one, "1,2,3,4,5" at the fourth for having one.
        if ((comma == std::string_view::npos) != (n + 1 == values.size()))
            return std::nullopt;
        const auto value = ParseNumber(rest.substr(0, comma));
        if (!value)
            return std::nullopt;
        values[n] = *value;
        rest = comma == std::string_view::npos ? std::string_view {} : rest.substr(comma + 1);
    }
    return SectionLine { { values[0], values[1] }, { values[2], values[3] } };
}

// After a message, options may be partly filled: a good --field-png stays set when --field-svg is
// refused.
std::optional<std::string> ApplyFieldPictureOptions(const CLI::App& app,
    const FieldPictureRawValues& raw, bool capacitance, const StackUp& stackUp,
    FieldPictureOptions& options)
{
    for (const char* name : { "--field-png", "--field-svg", "--field-line" })
        if (app.count(name) > 0 && !capacitance)
            return std::string(name) + " goes with --capacitance";
    if (auto problem = ReadName(app, "--field-png", raw.png, options.png))
        return problem;
    if (auto problem = ReadName(app, "--field-svg", raw.svg, options.svg))
        return problem;
    if (app.count("--field-line") == 0)
        return std::nullopt;
    // Wanted() looks at the names read just above, so this check has to follow them.
    if (!options.Wanted())
        return std::string("--field-line goes with --field-png or --field-svg");
    const auto line = ParseSectionLine(raw.line);
    if (!line)
        return "--field-line must be X0,Y0,X1,Y1 (four numbers of millimetres), not "
            + QuotedValue(raw.line);
    // An empty text means that the line fits stackUp's box.
    if (const std::string problem = SectionLineProblem(*line, stackUp); !problem.empty())
        return "--field-line: " + problem;
    options.line = line;
    return std::nullopt;
}
