#include "physics/capacitance_solve.h"

#include "physics/extrapolation.h"
#include "physics/layout_grid.h"
#include "physics/potential_interpolation.h"
#include "physics/potential_solve.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <stdexcept>
#include <utility>

namespace {

bool HasKind(const PatternGridData& pattern, CellKind kind)
{
    for (int column = 0; column < GridColumns; ++column)
        for (int row = 0; row < VisibleRows; ++row)
            if (pattern.At(column, row) == kind)
                return true;
    return false;
}

// A solve by (with the finger, driven conductor).
using SolveKey = std::pair<bool, int>;

// One mesh's grids (without and with the finger) and the potentials of its
// solves: a coarser mesh's, kept to start the finer mesh's solves.
struct MeshAnswers {
    std::array<std::optional<FieldGrid>, 2> grids;
    std::map<SolveKey, std::vector<double>> potentials;

    const std::vector<double>* Potential(const SolveKey& key) const
    {
        const auto found = potentials.find(key);
        return found == potentials.end() ? nullptr : &found->second;
    }
};

// Runs each (geometry, driven conductor) solve on one mesh once and keeps
// its charges: the figures and the Maxwell matrix share solves. One solver
// serves the mesh: made on the finger-free grid (its matrix and multigrid
// set-up) and switched to the finger's grid, which has the same mesh, for
// the solves with the finger, keeping the finger-free hierarchy
// (PotentialSolver::SwitchGrid). Each solve starts from the best answer at
// hand (Start).
class SolveCache {
public:
    // coarser: the answers of the mesh solved before, or null; keepAnswers:
    // whether this mesh's will start a finer one's.
    SolveCache(const FingerPlacement& placement, const CapacitanceRequest& request, double density,
        SolveProgress& progress, const MeshAnswers* coarser, bool keepAnswers)
        : placement_(placement)
        , request_(request)
        , density_(density)
        , progress_(progress)
        , coarser_(coarser)
        , keepAnswers_(keepAnswers)
    { }

    // Charges on every conductor with `driven` at 1 V and the rest at 0 V;
    // empty when cancelled.
    const std::vector<double>* Charges(bool withFinger, int driven)
    {
        const SolveKey key { withFinger, driven };
        if (auto found = charges_.find(key); found != charges_.end())
            return &found->second;
        if (request_.cancelled && request_.cancelled())
            return nullptr;
        const FieldGrid& grid = Grid(withFinger);
        // The finger-free grid's hierarchy serves both grids; the finger's
        // serves the finger-free grid less well (44 iterations instead of 18
        // on button_ring's level-1 mesh).
        if (!solver_)
            solver_.emplace(Grid(false));
        if (solverWithFinger_ != withFinger) {
            solver_->SwitchGrid(grid);
            solverWithFinger_ = withFinger;
        }
        std::array<double, LayoutConductorCount> volts {};
        volts[static_cast<std::size_t>(driven)] = 1.0;
        PotentialSolution solution = solver_->Solve(volts, Start(key, grid));
        iterations_.push_back(solution.iterations);
        ++progress_.done;
        progress_.iterations = solution.iterations;
        if (request_.progress)
            request_.progress(progress_);
        std::vector<double>& charges = charges_[key]
            = ConductorCharges(grid, solution.potential, LayoutConductorCount);
        if (keepAnswers_ || (!withFinger && HasFinger()))
            answers_.potentials[key] = std::move(solution.potential);
        return &charges;
    }

    const FieldGrid& Grid(bool withFinger)
    {
        std::optional<FieldGrid>& grid = answers_.grids[withFinger ? 1 : 0];
        if (!grid)
            grid = BuildLayoutGrid(
                placement_.layout, request_.stackUp, withFinger, density_, placement_.fingerCells);
        return *grid;
    }
    const std::vector<int>& Iterations() const { return iterations_; }
    // This mesh's grids and the potentials kept (keepAnswers); the cache is
    // spent.
    MeshAnswers TakeAnswers() { return std::move(answers_); }

private:
    bool HasFinger() const { return placement_.hasFinger; }

    // Where a solve begins (empty: from 0 V). Without the finger, from the
    // coarser mesh's answer to the same solve carried to this mesh. With
    // the finger, from this mesh's finger-free answer with the same
    // conductor driven (the finger's nodes then start at its 0 V), plus the
    // change the finger made on the coarser mesh, where the finger-free
    // hierarchy corrects least well: on button_ring's level-1 mesh 16
    // iterations instead of 18 without the finger, 24 instead of 27 with.
    std::vector<double> Start(const SolveKey& key, const FieldGrid& grid) const
    {
        const auto [withFinger, driven] = key;
        const std::vector<double>* coarse = coarser_ ? coarser_->Potential(key) : nullptr;
        const std::vector<double>* fingerFree = answers_.Potential({ false, driven });
        const FieldGrid* coarseGrid = coarser_ && coarser_->grids[withFinger ? 1 : 0]
            ? &*coarser_->grids[withFinger ? 1 : 0]
            : nullptr;
        if (!withFinger || !fingerFree)
            return coarse && coarseGrid ? InterpolatePotential(*coarseGrid, *coarse, grid)
                                        : std::vector<double> {};
        std::vector<double> start = *fingerFree;
        const std::vector<double>* coarseFingerFree
            = coarser_ ? coarser_->Potential({ false, driven }) : nullptr;
        if (coarse && coarseGrid && coarseFingerFree) {
            std::vector<double> change = *coarse;
            for (std::size_t n = 0; n < change.size(); ++n)
                change[n] -= (*coarseFingerFree)[n];
            const std::vector<double> carried = InterpolatePotential(*coarseGrid, change, grid);
            for (std::size_t n = 0; n < start.size(); ++n)
                start[n] += carried[n];
        }
        return start;
    }

    const FingerPlacement& placement_;
    const CapacitanceRequest& request_;
    double density_;
    SolveProgress& progress_;
    const MeshAnswers* coarser_;
    bool keepAnswers_;
    MeshAnswers answers_;
    std::optional<PotentialSolver> solver_;
    bool solverWithFinger_ = false;
    std::map<SolveKey, std::vector<double>> charges_;
    std::vector<int> iterations_;
};

// Column j of the Maxwell matrix is the charges with conductor j at 1 V.
std::optional<MaxwellMatrix> SolveMaxwell(
    SolveCache& cache, const std::vector<int>& present, bool withFinger)
{
    MaxwellMatrix maxwell;
    const std::size_t n = present.size();
    maxwell.matrix.assign(n, std::vector<double>(n, 0.0));
    for (std::size_t j = 0; j < n; ++j) {
        const std::vector<double>* q = cache.Charges(withFinger, present[j]);
        if (!q)
            return std::nullopt;
        for (std::size_t i = 0; i < n; ++i)
            maxwell.matrix[i][j] = (*q)[static_cast<std::size_t>(present[i])];
    }
    for (int c : present)
        maxwell.conductors.emplace_back(LayoutConductorNames[static_cast<std::size_t>(c)]);
    return maxwell;
}

struct LevelSolve {
    MeshLevelFigures figures;
    std::optional<MaxwellMatrix> maxwell;
    std::optional<MeshAnswers> answers; // when kept for a finer mesh
};

// The conductors of the Maxwell matrix: those the layout has.
std::vector<int> MatrixConductors(const FingerPlacement& placement)
{
    std::vector<int> present { CinConductor, CdrvConductor };
    if (HasKind(placement.layout, GND))
        present.push_back(GndConductor);
    if (placement.hasFinger)
        present.push_back(FingerConductor);
    return present;
}

// Whether the finger model needs the finger's own column (finger_model.h).
bool NeedsFingerColumn(const FingerPlacement& placement, const CapacitanceRequest& request)
{
    return placement.hasFinger && request.fingerModel.kind != FingerModel::Kind::Grounded;
}

// The solves of one mesh, each (geometry, driven conductor) once, as
// SolveLevel asks for them.
int SolvesPerLevel(const FingerPlacement& placement, const CapacitanceRequest& request)
{
    std::set<std::pair<bool, int>> solves { { false, CinConductor } };
    if (placement.hasFinger)
        solves.insert({ true, CinConductor });
    if (NeedsFingerColumn(placement, request))
        solves.insert({ true, FingerConductor });
    if (request.maxwellMatrix)
        for (int c : MatrixConductors(placement))
            solves.insert({ placement.hasFinger, c });
    return static_cast<int>(solves.size());
}

// The figures of one mesh, its solves started from the coarser mesh's
// answers when given, and its own answers kept when asked; empty when
// cancelled.
std::optional<LevelSolve> SolveLevel(const FingerPlacement& placement,
    const CapacitanceRequest& request, double density, SolveProgress& progress,
    const MeshAnswers* coarser, bool keepAnswers)
{
    const auto start = std::chrono::steady_clock::now();
    const bool hasFinger = placement.hasFinger;
    SolveCache cache(placement, request, density, progress, coarser, keepAnswers);
    LevelSolve level;
    MeshLevelFigures& f = level.figures;
    f.density = density;
    f.nodes = cache.Grid(false).NodeCount();
    // Cin at 1 V gives Cp, its own charge, and Cm, the charge on Cdrv: the
    // operator is symmetric, so that charge equals the one Cin takes with
    // Cdrv at 1 V (reciprocity) to the solves' tolerance, and one solve
    // serves both figures.
    const std::vector<double>* sensed = cache.Charges(false, CinConductor);
    if (!sensed)
        return std::nullopt;
    f.cp = (*sensed)[CinConductor];
    f.cm0 = -(*sensed)[CdrvConductor];
    if (hasFinger) {
        const std::vector<double>* touched = cache.Charges(true, CinConductor);
        if (!touched)
            return std::nullopt;
        f.cm1 = -(*touched)[CdrvConductor];
        if (NeedsFingerColumn(placement, request)) {
            // The finger's own column turns the grounded finger into the
            // model's (finger_model.h); the model's matrix is symmetric too.
            const std::vector<double>* column = cache.Charges(true, FingerConductor);
            if (!column)
                return std::nullopt;
            f.cm1 = -ChargesUnderFingerModel(
                request.fingerModel, *touched, *column, FingerConductor)[CdrvConductor];
        }
    }

    if (request.maxwellMatrix) {
        level.maxwell = SolveMaxwell(cache, MatrixConductors(placement), hasFinger);
        if (!level.maxwell)
            return std::nullopt;
    }
    f.iterations = cache.Iterations();
    if (keepAnswers)
        level.answers = cache.TakeAnswers();
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return level;
}

} // namespace

MeshSummary SummariseMesh(const LayoutMesh& mesh)
{
    MeshSummary summary;
    summary.smallestStepMm = std::numeric_limits<double>::infinity();
    const std::array<const std::vector<double>*, 3> axes { &mesh.x, &mesh.y, &mesh.z };
    for (std::size_t a = 0; a < axes.size(); ++a) {
        const std::vector<double>& axis = *axes[a];
        summary.nodes[a] = static_cast<int>(axis.size()) - 2;
        for (std::size_t n = 1; n < axis.size(); ++n) {
            summary.smallestStepMm = std::min(summary.smallestStepMm, axis[n] - axis[n - 1]);
            summary.largestStepMm = std::max(summary.largestStepMm, axis[n] - axis[n - 1]);
        }
    }
    return summary;
}

Extrapolated ExtrapolateLevels(const LevelValues& values, int level)
{
    return ExtrapolateSeries(values, LevelDensities(level));
}

namespace {

FigureError ErrorOf(const Extrapolated& e)
{
    return { e.relativeError, e.order, e.observedOrder };
}

template <typename Field> LevelValues Across(const std::vector<LevelSolve>& levels, Field field)
{
    LevelValues values {};
    for (std::size_t l = 0; l < values.size(); ++l)
        values[l] = field(levels[l]);
    return values;
}

} // namespace

double CapacitanceFigures::LargestError() const
{
    double largest = std::max(cm0Error.relative, cpError.relative);
    for (const auto& e : { cm1Error, deltaError })
        if (e)
            largest = std::max(largest, e->relative);
    return largest;
}

bool HasSenseAndDrive(const PatternGridData& pattern)
{
    return HasKind(pattern, Cin) && HasKind(pattern, Cdrv);
}

std::optional<CapacitanceFigures> SolveCapacitance(
    const PatternGridData& pattern, const CapacitanceRequest& request)
{
    // The hosts check first and say why; this keeps a stack-up that slipped
    // past them from building a grid it cannot hold.
    if (const std::string problem = ValidateStackUp(request.stackUp, SolveMemoryBudget(), pattern);
        !problem.empty())
        throw std::invalid_argument(problem);
    if (const std::string problem = FingerModelProblem(request.fingerModel); !problem.empty())
        throw std::invalid_argument(problem);
    if (!HasSenseAndDrive(pattern))
        return std::nullopt;
    const FingerPlacement placement
        = PlaceFinger(pattern, request.fingerDisc, request.stackUp.pitchMm);
    // A round finger's edges add mesh planes: memory is judged again with it.
    if (request.fingerDisc)
        if (const std::string problem = ValidateStackUp(
                request.stackUp, SolveMemoryBudget(), placement.layout, placement.fingerCells);
            !problem.empty())
            throw std::invalid_argument(problem);
    const bool hasFinger = placement.hasFinger;
    const int refinement = request.stackUp.refinement;
    const auto densities = LevelDensities(refinement);
    const auto limit
        = [refinement](const LevelValues& values) { return ExtrapolateLevels(values, refinement); };
    std::vector<LevelSolve> levels;
    SolveProgress progress;
    progress.total
        = static_cast<int>(ErrorEstimateDensities.size()) * SolvesPerLevel(placement, request);
    if (request.progress)
        request.progress(progress);
    // The coarser mesh first: its answers start the finer mesh's solves. The
    // level's own mesh is the larger, and its memory is asked for first, so
    // that a solve without room for it fails before the coarser mesh has
    // taken any (its solver's own request would come after).
    const LayoutMesh mesh = BuildLayoutMesh(
        placement.layout, request.stackUp, request.stackUp.refinement, placement.fingerCells);
    EnsureSolveMemory(static_cast<double>(mesh.NodeCount()));
    levels.resize(ErrorEstimateDensities.size());
    for (std::size_t l = levels.size(); l-- > 0;) {
        const MeshAnswers* coarser = l + 1 < levels.size() ? &*levels[l + 1].answers : nullptr;
        auto level = SolveLevel(placement, request, densities[l], progress, coarser, l > 0);
        if (!level)
            return std::nullopt;
        levels[l] = std::move(*level);
        if (coarser)
            levels[l + 1].answers.reset();
    }
    CapacitanceFigures figures;
    const Extrapolated cm0
        = limit(Across(levels, [](const LevelSolve& l) { return l.figures.cm0; }));
    const Extrapolated cp = limit(Across(levels, [](const LevelSolve& l) { return l.figures.cp; }));
    figures.cm0 = cm0.value;
    figures.cm0Error = ErrorOf(cm0);
    figures.cp = cp.value;
    figures.cpError = ErrorOf(cp);
    if (hasFinger) {
        const Extrapolated cm1
            = limit(Across(levels, [](const LevelSolve& l) { return *l.figures.cm1; }));
        const Extrapolated delta = limit(
            Across(levels, [](const LevelSolve& l) { return *l.figures.cm1 - l.figures.cm0; }));
        figures.cm1 = cm1.value;
        figures.cm1Error = ErrorOf(cm1);
        figures.delta = *figures.cm1 - figures.cm0;
        figures.deltaError = ErrorOf(delta);
        figures.ratio = *figures.delta / figures.cm0;
    }
    if (request.maxwellMatrix) {
        MaxwellMatrix maxwell = *levels[0].maxwell;
        for (std::size_t i = 0; i < maxwell.matrix.size(); ++i)
            for (std::size_t j = 0; j < maxwell.matrix.size(); ++j)
                maxwell.matrix[i][j] = limit(Across(levels, [&](const LevelSolve& l) {
                    return l.maxwell->matrix[i][j];
                })).value;
        figures.maxwell = std::move(maxwell);
    }
    figures.nodes = levels[0].figures.nodes;
    figures.iterations = levels[0].figures.iterations;
    for (LevelSolve& level : levels) {
        figures.seconds += level.figures.seconds;
        figures.levels.push_back(std::move(level.figures));
    }
    figures.mesh = SummariseMesh(mesh);
    if (refinement < MaxRefinement) {
        StackUp next = request.stackUp;
        ++next.refinement;
        const double growth = std::pow(static_cast<double>(next.refinement) / refinement, 3);
        figures.nextLevel = LevelCost { next.refinement,
            EstimatedSolveBytes(next, placement.layout, placement.fingerCells),
            figures.seconds * growth };
    }
    figures.fingerModel = request.fingerModel;
    figures.fingerDisc = request.fingerDisc;
    return figures;
}
