/*
 * Turns the command line's capacitance options into settings for the 3D field solve, or into a
 * message saying what is wrong. AddCapacitanceOptions registers the options, and parsing leaves
 * their values as text in CapacitanceRawValues. ApplyCapacitanceOptions must run after parsing: it
 * converts the text through the Read functions and then checks the values together.
 * UnplacedFingerProblem is a separate check because it needs the layout. An empty optional means
 * success throughout, and a string is the message for the user.
 */
#include "capacitance_options.h"

#include <CLI/CLI.hpp>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

// The defaults and the 1-4 range are written out as plain text here, so a change to the real
// values must be repeated by hand.
const char* const CapacitanceUsageText
    = "  --capacitance    also solve the field in 3D and print the physical\n"
      "                   capacitances (fF): Cm without and with the finger, the\n"
      "                   change, Cp; with these options (lengths in mm):\n"
      "    --pitch MM         one cell's size (default 0.5)\n"
      "    --substrate MM:ER  layer below the electrodes (default 1.6:4.4)\n"
      "    --cover MM:ER      layer above, the finger rests on it (default 1:3)\n"
      "    --margin MM        grounded box this far around (default 10)\n"
      "    --refine R         mesh level, 1-4 (default 1): each level splits every\n"
      "                       mesh interval of level 1 into R\n"
      "    --matrix           also the Maxwell capacitance matrix\n"
      "    --mesh             also the mesh: nodes per axis, smallest and largest step\n"

      "    --finger-model M   how the finger's potential is set: grounded (default),\n"
      "                       floating (isolated, no net charge) or body:PF (tied\n"
      "                       to the box through the body's PF picofarads)\n"
      "    --finger-mm D      a round finger D mm across, centred on the layout's\n"
      "                       Finger cells, instead of the cells themselves\n"
      "    --finger-at X,Y    with --finger-mm: its centre instead, X and Y mm from\n"
      "                       the layout's top left corner (a layout without Finger\n"
      "                       cells needs it)\n"
      "                   A sensor file (.toml) sets its own stack-up, margin and\n"
      "                   finger: --pitch, --substrate, --cover, --margin and the\n"
      "                   finger's options go with .pat layouts only.\n"
      "                   Figures are extrapolated from the level's mesh and one\n"
      "                   twice as coarse, each with its estimated error (±).\n";

namespace {

// Pairs an option's name with the raw text field it fills, so that one table serves the
// registration, the test for options given without --capacitance and the list of sensor keys.
struct ValueOption {
    const char* name;
    std::string CapacitanceRawValues::*text;
};

// A new entry needs the array size raised, and also its own reading step in
// ApplyCapacitanceOptions, since the table only gets the text stored.
constexpr std::array<ValueOption, 8> ValueOptions { { { "--pitch", &CapacitanceRawValues::pitch },
    { "--substrate", &CapacitanceRawValues::substrate },
    { "--cover", &CapacitanceRawValues::cover }, { "--margin", &CapacitanceRawValues::margin },
    { "--refine", &CapacitanceRawValues::refine },
    { "--finger-model", &CapacitanceRawValues::fingerModel },
    { "--finger-mm", &CapacitanceRawValues::fingerMm },
    { "--finger-at", &CapacitanceRawValues::fingerAt } } };

// Checks only that the text is a number; whether the length makes sense is left to the caller's
// later checks. On failure mm keeps its old value.
std::optional<std::string> ReadLength(const std::string& name, const std::string& text, double& mm)
{
    const auto value = ParseNumber(text);
    if (!value)
        return name + " must be a number of millimetres, not " + QuotedValue(text);
    mm = *value;
    return std::nullopt;
}

// "1.6:4.4" is a layer 1.6 mm thick with relative permittivity 4.4.
std::optional<std::string> ReadLayer(
    const std::string& name, const std::string& text, DielectricLayer& layer)
{
    const auto value = ParseLayer(text);
    if (!value)
        return name + " must be MM:ER (thickness in mm, relative permittivity), not "
            + QuotedValue(text);
    layer = *value;
    return std::nullopt;
}

std::optional<std::string> ReadRefinement(const std::string& text, int& refinement)
{
    const auto value = ParseNumber(text);
    // "2.5" fails the floor comparison and "5" the upper limit. A NaN is unequal to its own floor
    // and an infinity is out of range, so the cast below meets only small whole numbers.
    if (!value || *value != std::floor(*value) || *value < MinRefinement || *value > MaxRefinement)
        return "--refine must be 1, 2, 3 or 4, not " + QuotedValue(text);
    refinement = static_cast<int>(*value);
    return std::nullopt;
}

std::optional<std::string> ReadFingerModel(const std::string& text, FingerModel& model)
{
    const ParsedFingerModel parsed = ParseFingerModel(text);
    if (!parsed.problem.empty())
        return "--finger-model: " + parsed.problem;
    model = parsed.model;
    return std::nullopt;
}

std::optional<std::string> ReadFingerDisc(const std::string& text, std::optional<FingerDisc>& disc)
{
    double diameter = 0.0;
    if (auto problem = ReadLength("--finger-mm", text, diameter))
        return problem;
    if (const std::string problem = FingerDiscProblem(diameter); !problem.empty())
        return "--finger-mm: " + problem;
    // An empty centre stands for the middle of the layout's Finger cells, until --finger-at fills
    // it in. As this replaces the whole disc, it has to come before ReadFingerAt.
    disc = FingerDisc { .diameterMm = diameter, .centreMm = {} };
    return std::nullopt;
}

// "X,Y" in mm: where the round finger stands, checked against the box
// once the stack-up is known.
std::optional<std::string> ReadFingerAt(const std::string& text, FingerDisc& disc)
{
    // "12.5,8" gives x = 12.5 and y = 8. Without a comma both stay empty and the test below
    // refuses the text.
    const std::size_t comma = text.find(',');
    const auto x = comma == std::string::npos ? std::nullopt : ParseNumber(text.substr(0, comma));
    const auto y = comma == std::string::npos ? std::nullopt : ParseNumber(text.substr(comma + 1));
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y))
        return "--finger-at must be X,Y (two numbers of millimetres from the layout's top left "
               "corner), not "
            + QuotedValue(text);
    disc.centreMm = PlanePointMm { *x, *y };
    return std::nullopt;
}

} // namespace

std::optional<std::string> UnplacedFingerProblem(
    const PatternGridData& layout, const FieldSolveSetting& setting)
{
    // Nothing is wrong if no round finger was asked for, if its centre was given, or if the layout
    // has Finger cells to take a centre from.
    const auto& disc = setting.fingerDisc;
    if (!disc || disc->centreMm || FingerCellsCentreMm(layout, setting.stackUp.pitchMm))
        return std::nullopt;
    char diameter[32];
    // %g prints a diameter of 8 as "8", where std::to_string would give "8.000000".
    std::snprintf(diameter, sizeof diameter, "%g", disc->diameterMm);
    return std::string("a round finger of ") + diameter
        + " mm has no place: the layout has no Finger cells to centre it on; give its centre "
          "with --finger-at X,Y (mm from the layout's top left corner), or paint Finger cells "
          "where it stands";
}

// The parser keeps references to raw's fields and writes to them while parsing, so raw must stay
// alive and in place until then. Of an option given more than once, the last value counts.
void AddCapacitanceOptions(CLI::App& app, CapacitanceRawValues& raw)
{
    app.add_flag("--capacitance", raw.enabled);
    app.add_flag("--matrix", raw.matrix);
    app.add_flag("--mesh", raw.mesh);
    for (const ValueOption& option : ValueOptions)
        app.add_option(option.name, raw.*option.text)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

std::optional<std::string> ApplyCapacitanceOptions(
    const CLI::App& app, const CapacitanceRawValues& raw, CapacitanceOptions& options)
{
    options.enabled = raw.enabled;
    options.matrix = raw.matrix;
    options.mesh = raw.mesh;
    // Without --capacitance the options that depend on it are refused by name instead of being
    // silently ignored.
    if (!raw.enabled) {
        if (raw.matrix)
            return std::string("--matrix goes with --capacitance");
        if (raw.mesh)
            return std::string("--mesh goes with --capacitance");
        for (const ValueOption& option : ValueOptions)
            if (app.count(option.name) > 0)
                return std::string(option.name) + " goes with --capacitance";
        return std::nullopt;
    }
    // Records which options were given that a sensor file would set for itself. --refine is left
    // out because it sets the mesh level, which goes with either kind of layout.
    for (const ValueOption& option : ValueOptions)
        if (app.count(option.name) > 0 && std::string_view(option.name) != "--refine")
            options.sensorKeysGiven.emplace_back(option.name);
    StackUp& s = options.setting.stackUp;
    std::optional<std::string> problem;
    // The count tells an option that was given from one left out, whose setting keeps its default.
    // Each step below runs only while problem is empty, so the first problem in this order is the
    // one reported.
    if (app.count("--pitch") > 0)
        problem = ReadLength("--pitch", raw.pitch, s.pitchMm);
    if (!problem && app.count("--substrate") > 0)
        problem = ReadLayer("--substrate", raw.substrate, s.substrate);
    if (!problem && app.count("--cover") > 0)
        problem = ReadLayer("--cover", raw.cover, s.cover);
    if (!problem && app.count("--margin") > 0)
        problem = ReadLength("--margin", raw.margin, s.marginMm);
    if (!problem && app.count("--refine") > 0)
        problem = ReadRefinement(raw.refine, s.refinement);
    if (!problem && app.count("--finger-model") > 0)
        problem = ReadFingerModel(raw.fingerModel, options.setting.fingerModel);
    if (!problem && app.count("--finger-mm") > 0)
        problem = ReadFingerDisc(raw.fingerMm, options.setting.fingerDisc);
    if (!problem && app.count("--finger-at") > 0) {
        // The disc exists here only if the options hold one, normally from --finger-mm just above.
        // A bad --finger-mm has already set problem, so it is reported itself and does not lead to
        // this message. The dereference below relies on this test.
        if (!options.setting.fingerDisc)
            return std::string("--finger-at goes with --finger-mm: it places the round finger");
        problem = ReadFingerAt(raw.fingerAt, *options.setting.fingerDisc);
    }
    if (problem)
        return problem;
    // Comes after all the values are read, because the stack-up is judged as a whole and against
    // the memory the solve may use.
    if (std::string message = ValidateStackUp(s, SolveMemoryBudget()); !message.empty())
        return message;
    // Only a centre given outright can be tested against the box here; one taken from Finger cells
    // depends on the layout. The test needs the final pitch and margin, so it follows the
    // stack-up's own check.
    if (const auto& disc = options.setting.fingerDisc; disc && disc->centreMm)
        if (const std::string outside = DiscOutsideBoxProblem(*disc->centreMm, disc->diameterMm, s);
            !outside.empty())
            return "--finger-at: " + outside;
    return std::nullopt;
}
