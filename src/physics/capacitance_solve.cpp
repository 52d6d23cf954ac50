#include "physics/capacitance_solve.h"

#include "physics/layout_grid.h"
#include "physics/mesh_solve.h"
#include "physics/potential_interpolation.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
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

// Whether the finger model needs the finger's own column (finger_model.h).
bool NeedsFingerColumn(bool hasFinger, const CapacitanceRequest& request)
{
    return hasFinger && request.setting.fingerModel.kind != FingerModel::Kind::Grounded;
}

// A solve by (with the finger, driven conductor).
using SolveKey = std::pair<bool, int>;

// The potentials of one mesh's solves, kept to start the finer mesh's.
struct MeshAnswers {
    std::map<SolveKey, GridPotential> potentials;

    const GridPotential* Potential(const SolveKey& key) const
    {
        const auto found = potentials.find(key);
        return found == potentials.end() ? nullptr : &found->second;
    }
};

// The solves of one mesh of a single run, each (geometry, driven conductor)
// once: the figures and the Maxwell matrix share solves. Each starts from
// the best answer at hand (Start) and is counted in the study's progress.
class LevelSolves {
public:
    // coarser: the answers of the mesh solved before, or null; keepAnswers:
    // whether this mesh's will start a finer one's.
    // keepField: whether this mesh's field is kept (SolvedField).
    LevelSolves(MeshSolve& mesh, const CapacitanceRequest& request, bool hasFinger,
        SolveProgress& progress, const MeshAnswers* coarser, bool keepAnswers, bool keepField)
        : mesh_(mesh)
        , request_(request)
        , hasFinger_(hasFinger)
        , progress_(progress)
        , coarser_(coarser)
        , keepAnswers_(keepAnswers)
        , keepField_(keepField)
    { }

    // Charges on every conductor with `driven` at 1 V and the rest at 0 V
    // (their potential handed on or dropped). Throws SolveStopped when the
    // study is cancelled.
    const MeshCharges& Charges(bool withFinger, int driven)
    {
        const SolveKey key { withFinger, driven };
        if (auto found = charges_.find(key); found != charges_.end())
            return found->second;
        MeshCharges solved = mesh_.SolveDriven(withFinger, driven, Start(key));
        iterations_.push_back(solved.iterations);
        ++progress_.done;
        progress_.iterations = solved.iterations;
        if (request_.progress)
            request_.progress(progress_);
        if (keepField_ && (driven == CinConductor || driven == FingerConductor))
            fieldPotentials_[key] = solved.potential;
        if (keepAnswers_ || (!withFinger && hasFinger_)) {
            const FieldGrid& grid = mesh_.Grid(withFinger);
            answers_.potentials[key] = { grid.x, grid.y, grid.z, std::move(solved.potential) };
        }
        solved.potential.clear();
        return charges_[key] = std::move(solved);
    }

    const std::vector<int>& Iterations() const { return iterations_; }
    // This mesh's potentials kept (keepAnswers); the solves are spent.
    MeshAnswers TakeAnswers() { return std::move(answers_); }

    // The field of the Cin-at-1-V solves (keepField, after SolveFigures):
    // with the finger, under the finger model through its own column, as
    // UnderFingerModel gives the figures: the grounded finger's potential
    // plus the finger's at the model's volts.
    SolvedField TakeField()
    {
        SolvedField field;
        field.untouched
            = { mesh_.Grid(false), std::move(fieldPotentials_.at({ false, CinConductor })) };
        if (!hasFinger_)
            return field;
        std::vector<double> touched = std::move(fieldPotentials_.at({ true, CinConductor }));
        if (NeedsFingerColumn(hasFinger_, request_)) {
            const std::vector<double>& column = fieldPotentials_.at({ true, FingerConductor });
            const double volts = FingerVolts(request_.setting.fingerModel,
                charges_.at({ true, CinConductor }).conductors[FingerConductor],
                charges_.at({ true, FingerConductor }).conductors[FingerConductor]);
            for (std::size_t n = 0; n < touched.size(); ++n)
                touched[n] += volts * column[n];
        }
        field.touched = FieldSolution { mesh_.Grid(true), std::move(touched) };
        return field;
    }

private:
    // Where a solve begins (empty: from 0 V). Without the finger, from the
    // coarser mesh's answer to the same solve carried to this mesh. With
    // the finger, from this mesh's finger-free answer with the same
    // conductor driven (the finger's nodes then start at its 0 V), plus the
    // change the finger made on the coarser mesh, where the finger-free
    // hierarchy corrects least well: on button_ring's level-1 mesh 16
    // iterations instead of 18 without the finger, 24 instead of 27 with.
    std::vector<double> Start(const SolveKey& key)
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

    MeshSolve& mesh_;
    const CapacitanceRequest& request_;
    bool hasFinger_;
    SolveProgress& progress_;
    const MeshAnswers* coarser_;
    bool keepAnswers_;
    bool keepField_;
    std::map<SolveKey, std::vector<double>> fieldPotentials_;
    MeshAnswers answers_;
    std::map<SolveKey, MeshCharges> charges_;
    std::vector<int> iterations_;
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

// Column j of the Maxwell matrix is the charges with conductor j at 1 V.
MaxwellMatrix SolveMaxwell(LevelSolves& solves, const std::vector<int>& present, bool withFinger)
{
    MaxwellMatrix maxwell;
    const std::size_t n = present.size();
    maxwell.matrix.assign(n, std::vector<double>(n, 0.0));
    for (std::size_t j = 0; j < n; ++j) {
        const std::vector<double>& q = solves.Charges(withFinger, present[j]).conductors;
        for (std::size_t i = 0; i < n; ++i)
            maxwell.matrix[i][j] = q[static_cast<std::size_t>(present[i])];
    }
    for (int c : present)
        maxwell.conductors.emplace_back(LayoutConductorNames[static_cast<std::size_t>(c)]);
    return maxwell;
}

// The solves of one mesh, each (geometry, driven conductor) once, as
// SolveLevel asks for them.
int SolvesPerLevel(const FingerPlacement& placement, const CapacitanceRequest& request)
{
    std::set<std::pair<bool, int>> solves { { false, CinConductor } };
    if (placement.hasFinger)
        solves.insert({ true, CinConductor });
    if (NeedsFingerColumn(placement.hasFinger, request))
        solves.insert({ true, FingerConductor });
    if (request.maxwellMatrix)
        for (int c : MatrixConductors(placement))
            solves.insert({ placement.hasFinger, c });
    return static_cast<int>(solves.size());
}

// Cm0 and Cp, and Cm1 with a finger, on one mesh. Cin at 1 V gives Cp, its
// own charge, and Cm, the charge on Cdrv: the operator is symmetric, so
// that charge equals the one Cin takes with Cdrv at 1 V (reciprocity) to
// the solves' tolerance, and one solve serves both figures.
void SolveFigures(LevelSolves& solves, const FingerPlacement& placement,
    const CapacitanceRequest& request, MeshLevelFigures& f)
{
    const std::vector<double>& sensed = solves.Charges(false, CinConductor).conductors;
    f.cp = sensed[CinConductor];
    f.cm0 = -sensed[CdrvConductor];
    if (!placement.hasFinger)
        return;
    const MeshCharges& touched = solves.Charges(true, CinConductor);
    f.cm1 = -touched.conductors[CdrvConductor];
    if (NeedsFingerColumn(placement.hasFinger, request)) {
        // The finger's own column turns the grounded finger into the
        // model's (finger_model.h); the model's matrix is symmetric too.
        const MeshCharges& column = solves.Charges(true, FingerConductor);
        f.cm1 = -UnderFingerModel(request.setting.fingerModel, touched, column)
                     .conductors[CdrvConductor];
    }
}

struct LevelSolve {
    MeshLevelFigures figures;
    std::optional<MaxwellMatrix> maxwell;
    std::optional<MeshAnswers> answers; // when kept for a finer mesh
    std::optional<SolvedField> field; // when kept for a picture
};

// The figures of one mesh, its solves started from the coarser mesh's
// answers when given, and its own answers and field kept when asked.
LevelSolve SolveLevel(const FingerPlacement& placement, const CapacitanceRequest& request,
    double density, SolveProgress& progress, const MeshAnswers* coarser, bool keepAnswers,
    bool keepField)
{
    const auto start = std::chrono::steady_clock::now();
    MeshSolve mesh(placement, request.setting.stackUp, density, {}, request.cancelled);
    LevelSolves solves(
        mesh, request, placement.hasFinger, progress, coarser, keepAnswers, keepField);
    LevelSolve level;
    level.figures.density = density;
    level.figures.nodes = mesh.NodeCount();
    SolveFigures(solves, placement, request, level.figures);
    if (request.maxwellMatrix)
        level.maxwell = SolveMaxwell(solves, MatrixConductors(placement), placement.hasFinger);
    level.figures.iterations = solves.Iterations();
    if (keepAnswers)
        level.answers = solves.TakeAnswers();
    if (keepField)
        level.field = solves.TakeField();
    level.figures.seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return level;
}

// The study's solves counted, told before the first.
SolveProgress StartProgress(const FingerPlacement& placement, const CapacitanceRequest& request)
{
    SolveProgress progress;
    progress.total
        = static_cast<int>(ErrorEstimateDensities.size()) * SolvesPerLevel(placement, request);
    if (request.progress)
        request.progress(progress);
    return progress;
}

// The request's stack-up and finger model. The hosts check first and say
// why; this keeps a stack-up that slipped past them from building a grid it
// cannot hold.
void CheckRequest(const PatternGridData& pattern, const CapacitanceRequest& request)
{
    if (const std::string problem
        = ValidateStackUp(request.setting.stackUp, SolveMemoryBudget(), pattern);
        !problem.empty())
        throw std::invalid_argument(problem);
    if (const std::string problem = FingerModelProblem(request.setting.fingerModel);
        !problem.empty())
        throw std::invalid_argument(problem);
}

// Where the finger stands. A round finger's edges add mesh planes: memory is
// judged again with it.
FingerPlacement PlaceRequestedFinger(
    const PatternGridData& pattern, const CapacitanceRequest& request)
{
    FingerPlacement placement
        = PlaceFinger(pattern, request.setting.fingerDisc, request.setting.stackUp);
    if (request.setting.fingerDisc)
        if (const std::string problem = ValidateStackUp(request.setting.stackUp,
                SolveMemoryBudget(), placement.layout, placement.fingerCells);
            !problem.empty())
            throw std::invalid_argument(problem);
    return placement;
}

// The level's own mesh, the largest, with its memory asked for before any
// solve: a study without room for it fails before a coarser mesh has taken
// any (its solver's own request would come after).
LayoutMesh ReserveLevelMemory(const FingerPlacement& placement, const StackUp& stackUp)
{
    LayoutMesh mesh
        = BuildLayoutMesh(placement.layout, stackUp, stackUp.refinement, placement.fingerCells);
    EnsureSolveMemory(static_cast<double>(mesh.NodeCount()));
    return mesh;
}

// Every mesh's figures, in the order of ErrorEstimateDensities. The coarsest
// is solved first: its answers start the next finer mesh's solves.
std::vector<LevelSolve> SolveLevels(
    const FingerPlacement& placement, const CapacitanceRequest& request, SolveProgress& progress)
{
    const std::vector<double> densities = MeshDensities(request.setting.stackUp.refinement);
    std::vector<LevelSolve> levels(densities.size());
    for (std::size_t l = levels.size(); l-- > 0;) {
        const MeshAnswers* coarser = l + 1 < levels.size() ? &*levels[l + 1].answers : nullptr;
        levels[l] = SolveLevel(placement, request, densities[l], progress, coarser, l > 0,
            request.keepField && l == 0);
        if (coarser)
            levels[l + 1].answers.reset();
    }
    return levels;
}

FigureError ErrorOf(const Extrapolated& e)
{
    return { e.relativeError, e.order, e.observedOrder };
}

// Each entry of the Maxwell matrix extrapolated on its own.
MaxwellMatrix ExtrapolateMaxwell(const std::vector<LevelSolve>& levels, int refinement)
{
    MaxwellMatrix maxwell = *levels[0].maxwell;
    for (std::size_t i = 0; i < maxwell.matrix.size(); ++i)
        for (std::size_t j = 0; j < maxwell.matrix.size(); ++j)
            maxwell.matrix[i][j] = ExtrapolateAcross(levels, refinement, [&](const LevelSolve& l) {
                return l.maxwell->matrix[i][j];
            }).value;
    return maxwell;
}

// What the level above the request's takes, for the warning: its memory,
// and its time from this level's, the work growing as the level's cube.
std::optional<LevelCost> NextLevelCost(
    const FingerPlacement& placement, const StackUp& stackUp, double seconds)
{
    if (stackUp.refinement >= MaxRefinement)
        return std::nullopt;
    StackUp next = stackUp;
    ++next.refinement;
    const double growth = std::pow(static_cast<double>(next.refinement) / stackUp.refinement, 3);
    return LevelCost { next.refinement,
        EstimatedSolveBytes(next, placement.layout, placement.fingerCells), seconds * growth };
}

// The figures from every mesh's own: each extrapolated (ΔC on its own for
// its error), with the level's mesh's counts and what the next level takes.
CapacitanceFigures ExtrapolateFigures(std::vector<LevelSolve> levels, const LayoutMesh& mesh,
    const FingerPlacement& placement, const CapacitanceRequest& request)
{
    const int refinement = request.setting.stackUp.refinement;
    const auto limit = [&](auto value) { return ExtrapolateAcross(levels, refinement, value); };
    CapacitanceFigures figures;
    const Extrapolated cm0 = limit([](const LevelSolve& l) { return l.figures.cm0; });
    const Extrapolated cp = limit([](const LevelSolve& l) { return l.figures.cp; });
    figures.cm0 = cm0.value;
    figures.cm0Error = ErrorOf(cm0);
    figures.cp = cp.value;
    figures.cpError = ErrorOf(cp);
    if (placement.hasFinger) {
        const Extrapolated cm1 = limit([](const LevelSolve& l) { return *l.figures.cm1; });
        const Extrapolated delta
            = limit([](const LevelSolve& l) { return *l.figures.cm1 - l.figures.cm0; });
        figures.cm1 = cm1.value;
        figures.cm1Error = ErrorOf(cm1);
        figures.delta = *figures.cm1 - figures.cm0;
        figures.deltaError = ErrorOf(delta);
        figures.ratio = *figures.delta / figures.cm0;
    }
    if (request.maxwellMatrix)
        figures.maxwell = ExtrapolateMaxwell(levels, refinement);
    figures.nodes = levels[0].figures.nodes;
    figures.iterations = levels[0].figures.iterations;
    for (LevelSolve& level : levels) {
        figures.seconds += level.figures.seconds;
        figures.levels.push_back(std::move(level.figures));
    }
    figures.mesh = SummariseMesh(mesh);
    figures.nextLevel = NextLevelCost(placement, request.setting.stackUp, figures.seconds);
    figures.setting = request.setting;
    figures.field = std::move(levels[0].field);
    return figures;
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
    CheckRequest(pattern, request);
    if (!HasSenseAndDrive(pattern))
        return std::nullopt;
    const FingerPlacement placement = PlaceRequestedFinger(pattern, request);
    SolveProgress progress = StartProgress(placement, request);
    const LayoutMesh mesh = ReserveLevelMemory(placement, request.setting.stackUp);
    try {
        return ExtrapolateFigures(
            SolveLevels(placement, request, progress), mesh, placement, request);
    } catch (const SolveStopped&) {
        return std::nullopt;
    }
}
