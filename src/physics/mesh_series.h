#pragma once
// The meshes of one single run, whatever its geometry (solve_geometry.h):
// the level's four meshes of mesh_levels.h solved coarsest first, each
// solve started from the best answer at hand, every solve counted in the
// study's progress. What is solved on each mesh is the caller's: it asks
// for the charges it needs (MeshSolves::Charges) and keeps its figures; the
// extrapolation of those figures across the meshes is ExtrapolateLevels'.
//
//     MeshSeries series = SolveMeshSeries(geometry, study,
//         [&](std::size_t l, MeshSolves& solves) { cp[l] = solves.Charges(false, 0).conductors[0];
//         });

#include "physics/layout_grid.h"
#include "physics/mesh_solve.h"
#include "physics/potential_interpolation.h"
#include "physics/solve_geometry.h"

#include <cstddef>
#include <functional>
#include <map>
#include <utility>
#include <vector>

// How far a study is: the solves of all its meshes, counted once each.
struct SolveProgress {
    int done = 0; // solves finished
    int total = 0; // solves of the whole study
    int iterations = 0; // conjugate-gradient iterations of the last one; 0 before the first
};

struct MeshStudy {
    int refinement = 1; // the level: its meshes are MeshDensities(refinement)
    int solvesPerMesh = 0; // distinct (geometry, driven conductor) solves on each mesh
    // Asked before each solve; true stops the study with SolveStopped.
    std::function<bool()> cancelled {};
    // Told before the first solve and after each, on the solving thread.
    std::function<void(const SolveProgress&)> progress {};
};

// A solve by (with the finger, driven conductor).
using SolveKey = std::pair<bool, int>;

// The potentials of one mesh's solves, kept to start the finer mesh's.
struct MeshAnswers {
    std::map<SolveKey, GridPotential> potentials;
    const GridPotential* Potential(const SolveKey& key) const;
};

// The solves of one mesh of a study, each (geometry, driven conductor) once:
// figures that share a solve share it.
class MeshSolves {
public:
    // coarser: the answers of the mesh solved before, or null; keepAnswers:
    // whether this mesh's will start a finer one's.
    MeshSolves(MeshSolve& mesh, const MeshStudy& study, bool hasFinger, SolveProgress& progress,
        const MeshAnswers* coarser, bool keepAnswers);

    // Charges on every conductor with `driven` at 1 V and the rest at 0 V
    // (their potential handed on or dropped). Throws SolveStopped when the
    // study is cancelled.
    const MeshCharges& Charges(bool withFinger, int driven);

    const std::vector<int>& Iterations() const { return iterations_; }
    // This mesh's potentials kept (keepAnswers); the solves are spent.
    MeshAnswers TakeAnswers() { return std::move(answers_); }

private:
    std::vector<double> Start(const SolveKey& key);

    MeshSolve& mesh_;
    const MeshStudy& study_;
    bool hasFinger_;
    SolveProgress& progress_;
    const MeshAnswers* coarser_;
    bool keepAnswers_;
    MeshAnswers answers_;
    std::map<SolveKey, MeshCharges> charges_;
    std::vector<int> iterations_;
};

// One mesh's run: its density, nodes, iterations and time.
struct MeshRun {
    double density = 1.0;
    std::size_t nodes = 0;
    std::vector<int> iterations;
    double seconds = 0.0;
};

struct MeshSeries {
    std::vector<MeshRun> runs; // as ErrorEstimateDensities lists them, the level's first
    LayoutMesh mesh; // the level's own mesh
};

// Tells the progress its total, asks for the level's mesh's memory
// (EnsureSolveMemory) before any solve, then solves the meshes coarsest
// first: figuresOf(l, solves) takes mesh l's figures (l in the order of
// ErrorEstimateDensities) from its solves. Throws SolveStopped when
// cancelled, std::bad_alloc without the memory.
MeshSeries SolveMeshSeries(const SolveGeometry& geometry, const MeshStudy& study,
    const std::function<void(std::size_t, MeshSolves&)>& figuresOf);
