// Each mesh's own figures, before any extrapolation: Cm0, Cm1 (the grounded
// finger) and Cp of one layout at the densities given, each solved on its
// own from zero. The raw series the field solve's extrapolation and error
// estimate are chosen and checked on (bench/mesh-convergence).
//
//     mesh_levels FILE.pat [--pitch MM] [--substrate MM:ER] [--cover MM:ER] DENSITY...
//
// One line per density: density, nodes, Cm0, Cm1 (nan without a finger),
// Cp in fF, and the seconds of its solves.

#include "pattern/pattern_file.h"
#include "physics/layout_grid.h"
#include "physics/potential_solve.h"
#include "physics/stack_up.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool HasFinger(const PatternGridData& pattern)
{
    for (int column = 0; column < GridColumns; ++column)
        for (int row = 0; row < VisibleRows; ++row)
            if (pattern.At(column, row) == Finger)
                return true;
    return false;
}

// The charges with Cin at 1 V and the rest at 0 V.
std::vector<double> SenseCharges(const FieldGrid& grid)
{
    std::array<double, LayoutConductorCount> volts {};
    volts[CinConductor] = 1.0;
    return ConductorCharges(grid, SolvePotential(grid, volts).potential, LayoutConductorCount);
}

int Usage()
{
    std::fputs("usage: mesh_levels FILE.pat [--pitch MM] [--substrate MM:ER] [--cover MM:ER] "
               "DENSITY...\n",
        stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    PatternGridData pattern;
    if (!LoadPatternFile(argv[1], pattern)) {
        std::fprintf(stderr, "mesh_levels: cannot read %s\n", argv[1]);
        return 1;
    }
    StackUp stackUp;
    std::vector<double> densities;
    for (int a = 2; a < argc; ++a) {
        const std::string arg = argv[a];
        if (a + 1 < argc && (arg == "--substrate" || arg == "--cover")) {
            const auto layer = ParseLayer(argv[++a]);
            if (!layer)
                return Usage();
            (arg == "--cover" ? stackUp.cover : stackUp.substrate) = *layer;
        } else if (a + 1 < argc && arg == "--pitch") {
            const auto pitch = ParseNumber(argv[++a]);
            if (!pitch)
                return Usage();
            stackUp.pitchMm = *pitch;
        } else if (const auto density = ParseNumber(arg); density && *density > 0.0) {
            densities.push_back(*density);
        } else {
            return Usage();
        }
    }
    const bool finger = HasFinger(pattern);
    for (double density : densities) {
        const auto start = std::chrono::steady_clock::now();
        const FieldGrid free = BuildLayoutGrid(pattern, stackUp, false, density);
        const std::vector<double> q = SenseCharges(free);
        double cm1 = std::nan("");
        if (finger)
            cm1 = -SenseCharges(BuildLayoutGrid(pattern, stackUp, true, density))[CdrvConductor];
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (std::printf("%.6f %zu %.9g %.9g %.9g %.2f\n", density, free.NodeCount(),
                -q[CdrvConductor], cm1, q[CinConductor], seconds)
                < 0
            || std::fflush(stdout) != 0)
            return 1;
    }
    return 0;
}
