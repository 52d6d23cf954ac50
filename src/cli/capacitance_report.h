#pragma once
// quorvane-calc's output of the field solve: the "capacitance" member of a
// file's JSON line (null when the layout has no Cin or no Cdrv) and its
// lines of text.

#include "physics/capacitance_solve.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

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
