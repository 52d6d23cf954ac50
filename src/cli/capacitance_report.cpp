/*
 * Turns the figures of a field solve into an ordered JSON object or into aligned lines of text.
 * CapacitanceJson and CapacitanceText each deal with missing figures first, then put their result
 * together from the smaller formatters. Those formatters are plain functions, so other output can
 * be built from the same pieces. Nothing is kept between calls: each result depends on the
 * arguments alone.
 */
#include "capacitance_report.h"

#include "physics/capacitance_summary.h"

#include <algorithm>
#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

// One table line: the label indented by 4 and padded to 12, then 11 characters per value. Label
// "A" and value 1.5 give 5 characters, 7 spaces and "      1.500". The widths must stay equal to
// Header's, or the names no longer stand over their columns.
std::string Row(const std::string& label, const std::vector<double>& values)
{
    std::string line = "    " + label;
    // The maximum keeps resize from cutting a label of more than 8 characters; such a label pushes
    // its numbers to the right instead.
    line.resize(std::max<std::size_t>(line.size(), 12), ' ');
    for (double v : values) {
        char cell[32];
        std::snprintf(cell, sizeof cell, " %10.3f", v);
        line += cell;
    }
    return line + "\n";
}

std::string Joined(const std::vector<int>& values)
{
    std::string text;
    // Appended piece by piece: GCC 12 at -O3 takes "…" + std::string&& for
    // an overlapping copy (a false -Wrestrict).
    for (int n : values) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(n);
    }
    return text;
}

// The 12 spaces stand over Row's label column, and each name is right-aligned in the 11 characters
// of a value.
std::string Header(const std::vector<std::string>& conductors)
{
    std::string line(12, ' ');
    for (const auto& name : conductors) {
        // snprintf stops at the buffer's end, so a name longer than 30 characters is cut.
        char cell[32];
        std::snprintf(cell, sizeof cell, " %10s", name.c_str());
        line += cell;
    }
    return line + "\n";
}

} // namespace

std::string TextLabel(const std::string& label)
{
    // Counted in characters: a UTF-8 sequence's continuation bytes take no
    // column.
    const auto characters = static_cast<std::size_t>(std::count_if(label.begin(), label.end(),
        [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    // The labels written out in MeshText, SolvesText and CapacitanceText are padded by hand to
    // this same width, so a change here has to be made there too.
    constexpr std::size_t Column = 16;
    // "Cp" gets 14 spaces. The comparison comes before the subtraction because the type is
    // unsigned and would wrap for a longer label.
    return "  " + label + std::string(characters < Column ? Column - characters : 1, ' ');
}

Json NumberOrNull(const std::optional<double>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json ErrorJson(const FigureError& e)
{
    return { { "relative", e.relative }, { "order", e.order },
        { "observed_order", e.observedOrder } };
}

Json OptionalError(const std::optional<FigureError>& e)
{
    return e ? ErrorJson(*e) : Json(nullptr);
}

Json MeshJson(const MeshSummary& mesh)
{
    return { { "nodes_per_axis", mesh.nodes }, { "smallest_step_mm", mesh.smallestStepMm },
        { "largest_step_mm", mesh.largestStepMm } };
}

std::string MeshText(const MeshSummary& mesh)
{
    char text[160];
    std::snprintf(text, sizeof text,
        "  mesh            %d x %d x %d nodes, steps %.4g to %.4g mm\n", mesh.nodes[0],
        mesh.nodes[1], mesh.nodes[2], mesh.smallestStepMm, mesh.largestStepMm);
    return text;
}

std::string SolvesText(
    const std::vector<std::pair<std::size_t, std::vector<int>>>& meshes, double seconds)
{
    std::string solves;
    for (const auto& [nodes, iterations] : meshes) {
        if (!solves.empty())
            solves += ", ";
        solves += std::to_string(nodes) + " nodes (" + Joined(iterations) + ")";
    }
    char total[32];
    std::snprintf(total, sizeof total, ", %.1f s", seconds);
    return "  field solve     " + solves + total + "\n";
}

// Both tables come from the one matrix: the first prints it as it is, the second what
// SpiceFromMaxwell derives from it. Row i takes its label from conductors[i], so there must be a
// name for each row.
std::string MatrixText(const MaxwellMatrix& maxwell)
{
    std::string text = "  Maxwell capacitance matrix (fF; row i: charge on i, column j at 1 V):\n";
    text += Header(maxwell.conductors);
    for (std::size_t i = 0; i < maxwell.matrix.size(); ++i)
        text += Row(maxwell.conductors[i], maxwell.matrix[i]);
    const SpiceCapacitances spice = SpiceFromMaxwell(maxwell);
    text += "  mutual (SPICE) capacitances (fF; between pairs, last column to the box):\n";
    // A copy, because "box" heads a column only; the rows below are still labelled from
    // spice.conductors.
    std::vector<std::string> columns = spice.conductors;
    columns.emplace_back("box");
    text += Header(columns);
    for (std::size_t i = 0; i < spice.mutual.size(); ++i) {
        std::vector<double> row = spice.mutual[i];
        row.push_back(spice.toBox[i]);
        text += Row(spice.conductors[i], row);
    }
    return text;
}

namespace {

Json LevelJson(const MeshLevelFigures& level)
{
    // nlohmann reads a list of pairs that start with a string as an object, and one that starts
    // with a number as an array. So cm_ff becomes a two-element array, with null holding the
    // second place when there is no cm1.
    return { { "density", level.density }, { "nodes", level.nodes },
        { "cm_ff", { level.cm0, NumberOrNull(level.cm1) } }, { "cp_ff", level.cp },
        { "iterations", level.iterations }, { "seconds", level.seconds } };
}

} // namespace

Json CapacitanceJson(const std::optional<CapacitanceFigures>& figures)
{
    if (!figures)
        return nullptr;
    const CapacitanceFigures& f = *figures;
    // Made an array explicitly, so that it is written as [] and not null when there are no levels.
    Json levels = Json::array();
    for (const MeshLevelFigures& level : f.levels)
        levels.push_back(LevelJson(level));
    // The warning is set only when the largest error is above the threshold; an error equal to it
    // gives false. round_mm is null unless the setting has a finger disc.
    Json json
        = { { "cm_ff", { f.cm0, NumberOrNull(f.cm1) } }, { "delta_ff", NumberOrNull(f.delta) },
              { "ratio", NumberOrNull(f.ratio) }, { "cp_ff", f.cp },
              { "error",
                  { { "cm", { ErrorJson(f.cm0Error), OptionalError(f.cm1Error) } },
                      { "delta", OptionalError(f.deltaError) }, { "cp", ErrorJson(f.cpError) },
                      { "warning", f.LargestError() > ErrorWarningThreshold } } },
              { "nodes", f.nodes }, { "iterations", f.iterations }, { "seconds", f.seconds },
              { "mesh", MeshJson(f.mesh) }, { "levels", levels },
              { "finger",
                  { { "model", FingerModelText(f.setting.fingerModel) },
                      { "round_mm",
                          f.setting.fingerDisc ? Json(f.setting.fingerDisc->diameterMm)
                                               : Json(nullptr) } } } };
    // Without a matrix these two keys are left out altogether, unlike the absent figures above,
    // which are written as null.
    if (f.maxwell) {
        json["maxwell_ff"]
            = { { "conductors", f.maxwell->conductors }, { "matrix", f.maxwell->matrix } };
        const SpiceCapacitances spice = SpiceFromMaxwell(*f.maxwell);
        json["spice_ff"] = { { "conductors", spice.conductors }, { "mutual", spice.mutual },
            { "to_box", spice.toBox } };
    }
    return json;
}

std::string CapacitanceText(const std::optional<CapacitanceFigures>& figures, bool showMesh)
{
    if (!figures)
        return "  capacitance     not solved: the layout needs Cin and Cdrv\n";
    const CapacitanceFigures& f = *figures;
    // SolvesText takes bare pairs of nodes and iterations, so it does not depend on the type of
    // the levels.
    std::vector<std::pair<std::size_t, std::vector<int>>> meshes;
    for (const MeshLevelFigures& level : f.levels)
        meshes.emplace_back(level.nodes, level.iterations);
    std::string text = "  capacitance     " + CapacitanceSummary(f) + "\n" + "  Cp              "
        + PicofaradText(f.cp) + " pF " + ErrorText(f.cpError.relative) + "\n"
        + SolvesText(meshes, f.seconds);
    // A layout solved without a finger has no cm1, and so gets no finger line.
    if (f.cm1)
        text += "  finger          " + FingerText(f) + "\n";
    if (showMesh)
        text += MeshText(f.mesh);
    if (f.maxwell)
        text += MatrixText(*f.maxwell);
    return text;
}
