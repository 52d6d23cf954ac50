#pragma once
// A vertical cross-section of a solved field, for its picture: the
// potential sampled on a raster over a window of the section, its
// equipotentials, the field lines of the solved field traced in the section
// on the interpolated potential's gradient, and the layers and conductors
// the section cuts. Pure C++; the picture is drawn elsewhere.
//
// The section stands on a line of the layout plane (mm from the layout's
// corner, as FingerDisc's centre): s runs along it from its start, z up from
// the layout plane, as the grid's z.

#include "pattern/pattern_grid.h"
#include "physics/field_grid.h"
#include "physics/field_solve_setting.h"
#include "physics/finger_disc.h"

#include <array>
#include <span>
#include <string>
#include <vector>

struct SectionLine {
    PlanePointMm from {};
    PlanePointMm to {};
    double LengthMm() const;
    // The layout plane's point s mm along the line from its start.
    PlanePointMm At(double s) const;
    bool operator==(const SectionLine&) const = default;
};

// The default section: through the finger's axis (the round finger's
// centre, else the centre of the Finger cells; the centre of the Cin cells
// when the layout has no finger), along the columns (along the rows where
// only that line meets Cin), across the layout's electrodes and the finger
// with a little room either side, inside the box.
SectionLine DefaultSectionLine(const PatternGridData& layout, const FieldSolveSetting& setting);

// Empty when the line lies inside the grounded box of this layout's grid
// (the layout and the margin around it) and is longer than a micrometre;
// otherwise the sentence saying why not.
std::string SectionLineProblem(const SectionLine& line, const StackUp& stackUp);

// The potential at (s, z) of the section and its gradient in the section
// (V/mm along s and along z), from the grid's trilinear blend: at a node the
// node's own value, to the bit.
struct SectionSample {
    double value = 0.0;
    double alongS = 0.0;
    double alongZ = 0.0;
};
SectionSample SampleSection(const FieldGrid& grid, std::span<const double> potential,
    const SectionLine& line, double s, double z);
// The same at a point of the layout plane (on the line).
SectionSample SampleSectionAt(const FieldGrid& grid, std::span<const double> potential,
    const SectionLine& line, const PlanePointMm& point, double z);

using SectionPoint = std::array<double, 2>; // (s, z) mm
using SectionPolyline = std::vector<SectionPoint>;

// A horizontal layer the section cuts, between two heights (mm).
struct SectionLayer {
    std::string name; // "substrate", "cover", "air"
    double zLow = 0.0;
    double zHigh = 0.0;
    double relativePermittivity = 1.0;
};

// A conductor's cut: from sLow to sHigh, a sheet in the layout plane
// (zLow = zHigh = 0) or the finger's column from the cover up.
struct SectionConductor {
    int conductor = 0; // LayoutConductor
    double sLow = 0.0;
    double sHigh = 0.0;
    double zLow = 0.0;
    double zHigh = 0.0;
};

struct Equipotential {
    double volts = 0.0;
    std::vector<SectionPolyline> pieces;
};

struct FieldSection {
    SectionLine line;
    // The window shown: s along the whole line, z over the stack with room
    // above and below, inside the box.
    double zLow = 0.0;
    double zHigh = 0.0;
    // The potential at the centres of columns x rows cells of the window,
    // row 0 at the top (zHigh), in volts.
    int columns = 0;
    int rows = 0;
    std::vector<double> potential;
    std::vector<Equipotential> equipotentials;
    std::vector<SectionPolyline> fieldLines;
    std::vector<SectionLayer> layers; // bottom up
    std::vector<SectionConductor> conductors;
    double fluxPerLine = 0.0; // the electric flux each field line stands for (eps0 V)

    double LengthMm() const { return line.LengthMm(); }
    double Value(int column, int row) const
    {
        return potential[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns)
            + static_cast<std::size_t>(column)];
    }
};

// The equipotentials drawn: every tenth of a volt, and 0.05 V, where the
// field spreads far.
inline constexpr std::array<double, 10> EquipotentialVolts { 0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6,
    0.7, 0.8, 0.9 };
// Field lines leaving Cin without a finger; with the finger the same flux a
// line, so that more lines show more flux.
inline constexpr int FieldLinesWithoutFinger = 40;
// Samples along the window's longer side.
inline constexpr int SectionSamples = 640;

// The section of one solved field (grid and potential of one solve, Cin at
// 1 V) along line. fluxPerLine 0: the flux of Cin in the section over
// FieldLinesWithoutFinger.
FieldSection MakeFieldSection(const FieldGrid& grid, std::span<const double> potential,
    const SectionLine& line, const StackUp& stackUp, double fluxPerLine = 0.0);
