#pragma once
// quorvane-calc's output of the field solve: the "capacitance" member of a
// file's JSON line (null when the layout has no Cin or no Cdrv) and its
// lines of text.

#include "physics/capacitance_solve.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// {"cm_ff": [Cm0, Cm1], "delta_ff", "ratio", "cp_ff", "error" {"cm": [two],
// "delta", "cp": {"relative", "order", "observed_order"}, "warning"},
// "nodes", "iterations", "seconds", "mesh" {"nodes_per_axis",
// "smallest_step_mm", "largest_step_mm"}, "levels" [each mesh's own figures,
// the level's first]} with, when the matrix was asked for, "maxwell_ff" {"conductors",
// "matrix"} and the mutual capacitances derived from it, "spice_ff"
// {"conductors", "mutual", "to_box"}. Figures a layout without a finger has
// not are null.
nlohmann::ordered_json CapacitanceJson(const std::optional<CapacitanceFigures>& figures);

// The figures with their errors, the meshes' nodes and iterations and, with
// showMesh, the level's mesh.
std::string CapacitanceText(const std::optional<CapacitanceFigures>& figures, bool showMesh);

// The pieces both the layout's and a sensor's output are made of.
nlohmann::ordered_json NumberOrNull(const std::optional<double>& value);
// {"relative", "order", "observed_order"}; null for an absent one.
nlohmann::ordered_json ErrorJson(const FigureError& error);
nlohmann::ordered_json OptionalError(const std::optional<FigureError>& error);
// {"nodes_per_axis", "smallest_step_mm", "largest_step_mm"}.
nlohmann::ordered_json MeshJson(const MeshSummary& mesh);
// "  mesh            N x N x N nodes, steps ... to ... mm".
std::string MeshText(const MeshSummary& mesh);
// "  field solve     381951 nodes (14 22), 158447 nodes (14 21), 1.9 s": each
// mesh's nodes and its solves' iterations, and the seconds of them all.
std::string SolvesText(
    const std::vector<std::pair<std::size_t, std::vector<int>>>& meshes, double seconds);
// The Maxwell matrix and the mutual (SPICE) capacitances made of it, as
// tables with the conductors' names.
std::string MatrixText(const MaxwellMatrix& maxwell);

// A line's label in the text output, "  Cp              ": two spaces, then
// the label in a column of 16 characters, or itself and a space where it is
// longer.
std::string TextLabel(const std::string& label);
