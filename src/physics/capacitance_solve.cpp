#include "physics/capacitance_solve.h"

#include "physics/layout_grid.h"
#include "physics/mesh_series.h"
#include "physics/mesh_solve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Looks at rows 0-63 only: a kind found just in the rows below counts as absent.
bool HasKind(const PatternGridData& pattern, CellKind kind)
{
    for (int column = 0; column < GridColumns; ++column)
        for (int row = 0; row < VisibleRows; ++row)
            if (pattern.At(column, row) == kind)
                return true;
    return false;
}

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
MaxwellMatrix SolveMaxwell(MeshSolves& solves, const std::vector<int>& present, bool withFinger)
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

// Whether the finger model needs the finger's own column (finger_model.h).
bool NeedsFingerColumn(const FingerPlacement& placement, const CapacitanceRequest& request)
{
    return placement.hasFinger && request.setting.fingerModel.kind != FingerModel::Kind::Grounded;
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

// Cm0 and Cp, and Cm1 with a finger, on one mesh. Cin at 1 V gives Cp, its
// own charge, and Cm, the charge on Cdrv: the operator is symmetric, so
// that charge equals the one Cin takes with Cdrv at 1 V (reciprocity) to
// the solves' tolerance, and one solve serves both figures.
void SolveFigures(MeshSolves& solves, const FingerPlacement& placement,
    const CapacitanceRequest& request, MeshLevelFigures& f)
{
    const std::vector<double>& sensed = solves.Charges(false, CinConductor).conductors;
    f.cp = sensed[CinConductor];
    f.cm0 = -sensed[CdrvConductor];
    if (!placement.hasFinger)
        return;
    const MeshCharges& touched = solves.Charges(true, CinConductor);
    f.cm1 = -touched.conductors[CdrvConductor];
    if (NeedsFingerColumn(placement, request)) {
        // The finger's own column turns the grounded finger into the
        // model's (finger_model.h); the model's matrix is symmetric too.
        const MeshCharges& column = solves.Charges(true, FingerConductor);
        f.cm1 = -UnderFingerModel(request.setting.fingerModel, touched, column)
                     .conductors[CdrvConductor];
    }
}

// The matrix stays empty unless the request asks for it.
struct LevelSolve {
    MeshLevelFigures figures;
    std::optional<MaxwellMatrix> maxwell;
};

// The study's solves counted, for its progress.
MeshStudy StudyOf(const FingerPlacement& placement, const CapacitanceRequest& request)
{
    return { request.setting.stackUp.refinement, SolvesPerLevel(placement, request),
        request.cancelled, request.progress };
}

// Every mesh's figures, in the order of ErrorEstimateDensities, with the
// level's mesh.
std::pair<std::vector<LevelSolve>, LayoutMesh> SolveLevels(
    const FingerPlacement& placement, const CapacitanceRequest& request)
{
    const PatternGeometry geometry(placement, request.setting.stackUp);
    std::vector<LevelSolve> levels(ErrorEstimateDensities.size());
    MeshSeries series = SolveMeshSeries(
        geometry, StudyOf(placement, request), [&](std::size_t l, MeshSolves& solves) {
            SolveFigures(solves, placement, request, levels[l].figures);
            if (request.maxwellMatrix)
                levels[l].maxwell
                    = SolveMaxwell(solves, MatrixConductors(placement), placement.hasFinger);
        });
    for (std::size_t l = 0; l < levels.size(); ++l) {
        MeshLevelFigures& f = levels[l].figures;
        MeshRun& run = series.runs[l];
        f.density = run.density;
        f.nodes = run.nodes;
        f.iterations = std::move(run.iterations);
        f.seconds = run.seconds;
    }
    return { std::move(levels), std::move(series.mesh) };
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
        = PlaceFinger(pattern, request.setting.fingerDisc, request.setting.stackUp.pitchMm);
    if (request.setting.fingerDisc)
        if (const std::string problem = ValidateStackUp(request.setting.stackUp,
                SolveMemoryBudget(), placement.layout, placement.fingerCells);
            !problem.empty())
            throw std::invalid_argument(problem);
    return placement;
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
    // The errors of cm1 and delta take part only when they exist, that is, when there is a finger.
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
    try {
        auto [levels, mesh] = SolveLevels(placement, request);
        return ExtrapolateFigures(std::move(levels), mesh, placement, request);
    } catch (const SolveStopped&) {
        return std::nullopt;
    }
}
