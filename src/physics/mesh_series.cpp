#include "physics/mesh_series.h"

#include "physics/mesh_levels.h"
#include "physics/stack_up.h"

#include <chrono>
#include <optional>

const GridPotential* MeshAnswers::Potential(const SolveKey& key) const
{
    const auto found = potentials.find(key);
    return found == potentials.end() ? nullptr : &found->second;
}

MeshSolves::MeshSolves(MeshSolve& mesh, const MeshStudy& study, bool hasFinger,
    SolveProgress& progress, const MeshAnswers* coarser, bool keepAnswers)
    : mesh_(mesh)
    , study_(study)
    , hasFinger_(hasFinger)
    , progress_(progress)
    , coarser_(coarser)
    , keepAnswers_(keepAnswers)
{ }

const MeshCharges& MeshSolves::Charges(bool withFinger, int driven)
{
    const SolveKey key { withFinger, driven };
    if (auto found = charges_.find(key); found != charges_.end())
        return found->second;
    MeshCharges solved = mesh_.SolveDriven(withFinger, driven, Start(key));
    iterations_.push_back(solved.iterations);
    ++progress_.done;
    progress_.iterations = solved.iterations;
    if (study_.progress)
        study_.progress(progress_);
    if (keepAnswers_ || (!withFinger && hasFinger_)) {
        const FieldGrid& grid = mesh_.Grid(withFinger);
        answers_.potentials[key] = { grid.x, grid.y, grid.z, std::move(solved.potential) };
    }
    solved.potential.clear();
    return charges_[key] = std::move(solved);
}

// Where a solve begins (empty: from 0 V). Without the finger, from the
// coarser mesh's answer to the same solve carried to this mesh. With the
// finger, from this mesh's finger-free answer with the same conductor driven
// (the finger's nodes then start at its 0 V), plus the change the finger
// made on the coarser mesh, where the finger-free hierarchy corrects least
// well: on button_ring's level-1 mesh 16 iterations instead of 18 without
// the finger, 24 instead of 27 with.
std::vector<double> MeshSolves::Start(const SolveKey& key)
{
    const auto [withFinger, driven] = key;
    const FieldGrid& grid = mesh_.Grid(withFinger);
    const GridPotential* coarse = coarser_ ? coarser_->Potential(key) : nullptr;
    const GridPotential* fingerFree = answers_.Potential({ false, driven });
    if (!withFinger || !fingerFree)
        return coarse ? InterpolatePotential(*coarse, grid) : std::vector<double> {};
    std::vector<double> start = fingerFree->potential;
    const GridPotential* coarseFingerFree
        = coarser_ ? coarser_->Potential({ false, driven }) : nullptr;
    if (coarse && coarseFingerFree) {
        GridPotential change = *coarse;
        for (std::size_t n = 0; n < change.potential.size(); ++n)
            change.potential[n] -= coarseFingerFree->potential[n];
        const std::vector<double> carried = InterpolatePotential(change, grid);
        for (std::size_t n = 0; n < start.size(); ++n)
            start[n] += carried[n];
    }
    return start;
}

MeshSeries SolveMeshSeries(const SolveGeometry& geometry, const MeshStudy& study,
    const std::function<void(std::size_t, MeshSolves&)>& figuresOf)
{
    const std::vector<double> densities = MeshDensities(study.refinement);
    SolveProgress progress;
    progress.total = static_cast<int>(densities.size()) * study.solvesPerMesh;
    if (study.progress)
        study.progress(progress);
    // The level's own mesh is the largest: a study without room for it
    // fails before a coarser mesh has taken any (its solver's own request
    // would come after).
    MeshSeries series;
    series.mesh = geometry.Mesh(study.refinement);
    EnsureSolveMemory(static_cast<double>(series.mesh.NodeCount()));
    series.runs.resize(densities.size());
    // The coarsest first: its answers start the next finer mesh's solves.
    std::optional<MeshAnswers> coarser;
    for (std::size_t l = densities.size(); l-- > 0;) {
        const auto start = std::chrono::steady_clock::now();
        MeshSolve mesh(geometry, densities[l], study.cancelled);
        MeshSolves solves(
            mesh, study, geometry.HasFinger(), progress, coarser ? &*coarser : nullptr, l > 0);
        MeshRun& run = series.runs[l];
        run.density = densities[l];
        run.nodes = mesh.NodeCount();
        figuresOf(l, solves);
        run.iterations = solves.Iterations();
        coarser.reset();
        if (l > 0)
            coarser = solves.TakeAnswers();
        run.seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return series;
}
