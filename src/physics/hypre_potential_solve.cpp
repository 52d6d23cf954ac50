// The potential solve on hypre, in the field solve's module with hypre and
// Open MPI (hypre_solve_module.h).
//
// The graded mesh stretches cells up to tens of times longer than wide and
// in a different direction from place to place; hypre's structured
// multigrids either lose their grid-independent convergence on it (PFMG's
// point smoothers) or pay for robustness with plane solves (SMG). BoomerAMG
// coarsens along the strong couplings wherever they point, so conjugate
// gradients with one of its V-cycles converge in a steady 12-15 iterations.
//
// A grid that differs from the one the hierarchy was set up on only in which
// nodes are conductors (the finger's column on the finger-free mesh) is
// solved with that hierarchy: its matrix is assembled anew and BoomerAMG's
// solve takes it as the finest level (smoothing its rows as they are), while
// the coarser levels stay the first grid's. The finger's solves then cost
// some iterations more (27 instead of 17 from the finger-free answer on
// button_ring's level-1 mesh) and no set-up, which takes as long as 20.
//
// That the solve takes the matrix it is handed as its finest level is
// hypre's internal behaviour, not its documented interface: it was checked
// against the hypre named below, and a build against another one stops
// until it is checked again.

#include "modules/on_demand_module.h"
#include "physics/hypre_solve_module.h"
#include "physics/hypre_status.h"
#include "physics/mpi_session.h"
#include "physics/rank_agreement.h"
#include "physics/rank_planes.h"
#include "physics/rank_potential.h"

#include <HYPRE.h>
#include <HYPRE_IJ_mv.h>
#include <HYPRE_krylov.h>
#include <HYPRE_parcsr_ls.h>
#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

// SwitchGrid's reuse of the hierarchy was checked against hypre 2.26.0,
// Debian 12's libhypre-dev 2.26.0-3: hypre_BoomerAMGSolve (par_amg_solve.c)
// puts the matrix it is given in place of the finest level's (A_array[0] =
// A) before the cycle, which smooths that level with it and takes the
// interpolation and the coarser levels from the set-up as they are.
static_assert(HYPRE_RELEASE_NUMBER == 22600,
    "SwitchGrid was checked against hypre 2.26.0 only: against this hypre, check that "
    "hypre_BoomerAMGSolve still takes the matrix it is given as its finest level "
    "(A_array[0] = A in par_amg_solve.c) and that PotentialSolver."
    "SwitchedToAnotherGridAnswersAsASolverMadeForIt passes, then put its "
    "HYPRE_RELEASE_NUMBER here");

namespace {

constexpr int MaxIterations = 1000;
constexpr int StencilPoints = 7;

// hypre's numbers for the choices below, with hypre's own names for them
// (HYPRE_parcsr_ls.h, HYPRE_krylov.h).
namespace amg {
// HYPRE_BoomerAMGSetCoarsenType: HMIS coarsening (one pass of Ruge-Stueben
// on each process, then PMIS with its interior C-points as the first
// independent set).
constexpr HYPRE_Int HmisCoarsening = 10;
// HYPRE_BoomerAMGSetInterpType: extended+i interpolation.
constexpr HYPRE_Int ExtendedPlusIInterpolation = 6;
// HYPRE_BoomerAMGSetCycleRelaxType's smoothers: hybrid Gauss-Seidel (or
// SOR), forward solve and backward solve.
constexpr HYPRE_Int HybridGaussSeidelForward = 3;
constexpr HYPRE_Int HybridGaussSeidelBackward = 4;
// HYPRE_BoomerAMGSetCycleRelaxType's parts of the cycle.
constexpr HYPRE_Int DownCycle = 1;
constexpr HYPRE_Int UpCycle = 2;
// As a preconditioner: one V-cycle per application, no tolerance of its own
// (hypre's advice for BoomerAMG under a Krylov solver).
constexpr HYPRE_Int CyclesPerApplication = 1;
constexpr double NoTolerance = 0.0;
constexpr HYPRE_Int AggressiveCoarseningLevels = 1;
// HYPRE_BoomerAMGSetPMaxElmts: interpolation truncated to this many entries
// per row.
constexpr HYPRE_Int InterpolationEntriesPerRow = 4;
constexpr double StrengthThreshold = 0.6;
constexpr HYPRE_Int SweepsPerLevel = 1;
} // namespace amg

// hypre's on/off switches of conjugate gradients.
namespace pcg {
// HYPRE_PCGSetTwoNorm: converged when |r|_2 / |b|_2 < tolerance, the
// residual this file reports, rather than in the preconditioner's norm.
constexpr HYPRE_Int TwoNorm = 1;
// HYPRE_PCGSetRelChange: no test of the change between iterates.
constexpr HYPRE_Int NoRelativeChangeTest = 0;
// HYPRE_PCGSetLogging: keep the final relative residual, which Solve reads.
constexpr HYPRE_Int KeepFinalResidual = 1;
} // namespace pcg

// hypre keeps global state: one call at a time in this process.
std::mutex HypreMutex;

// Where the conductors' voltages enter the system: a conductor node's row is
// the identity, so its right-hand side (and its start value) is its voltage;
// a free node next to a conductor node moves that coupling times the voltage
// to its right-hand side.
struct FixedRow {
    HYPRE_Int row; // this rank's row index
    std::int8_t conductor;
};
struct VoltageTerm {
    HYPRE_Int row;
    std::int8_t conductor;
    double weight;
};

// The rows of one horizontal plane: a free node couples to its six
// neighbours by the dual cells' face weights (walls included in its
// diagonal); a coupling to a conductor node becomes a VoltageTerm, so the
// conductor's row is the identity and the matrix stays symmetric.
struct PlaneRows {
    std::vector<HYPRE_BigInt> rows, columns;
    std::vector<HYPRE_Int> counts;
    std::vector<double> values;
};

// Whether a coupling is an off-diagonal entry of the matrix: a neighbour
// that is a free node (a wall's coupling stays in the diagonal, a conductor
// node's goes to the right-hand side).
bool IsMatrixEntry(const FieldGrid& g, const NodeCoupling& to)
{
    return to.inside && g.conductor[g.Index(to.i, to.j, to.k)] == FreeNode;
}

// Keeps the multigrid hierarchy as it is when the solver is set up for a
// changed grid (see the top of this file).
HYPRE_Int KeepHierarchy(HYPRE_Solver, HYPRE_ParCSRMatrix, HYPRE_ParVector, HYPRE_ParVector)
{
    return 0;
}

int RankCount(MPI_Comm comm)
{
    int ranks = 1;
    MPI_Comm_size(comm, &ranks);
    return ranks;
}

template <typename T> std::uint64_t FingerprintOf(const std::vector<T>& values, std::uint64_t seed)
{
    return Fingerprint(std::as_bytes(std::span(values)), seed);
}

// Everything of a grid the operator depends on.
std::uint64_t FingerprintOf(const FieldGrid& g)
{
    const int dimensions[] = { g.nx, g.ny, g.nz };
    std::uint64_t hash = Fingerprint(std::as_bytes(std::span(dimensions)));
    for (const std::vector<double>* axis : { &g.x, &g.y, &g.z, &g.layerPermittivity })
        hash = FingerprintOf(*axis, hash);
    hash = FingerprintOf(g.conductor, hash);
    // Only grids with scaled links: the others' fingerprints stay as they were.
    for (const std::vector<double>* scale : { &g.plusXScale, &g.plusYScale })
        if (!scale->empty())
            hash = FingerprintOf(*scale, hash);
    return hash;
}

// One collective step of the solve (`body`). Under a launcher the ranks
// first agree that each has come to it with the same input (rank_agreement.h);
// once they have, the others may be inside a collective call, so a failure
// in `body` ends the whole job with its message. A process on its own just
// runs `body`.
template <typename Body>
auto CollectiveStep(MPI_Comm comm, RankStep step, std::uint64_t fingerprint, Body&& body)
{
    if (RankCount(comm) == 1)
        return body();
    if (const auto problem = AgreeOnStep(comm, step, fingerprint))
        throw std::runtime_error(*problem);
    try {
        return body();
    } catch (const std::bad_alloc&) {
        AbortRanks(comm, "out of memory");
    } catch (const std::exception& error) {
        AbortRanks(comm, error.what());
    }
}

} // namespace

// One grid's assembled operator with its preconditioner set up, and the
// vectors each solve fills; owns the hypre objects and releases them
// however it ends.
struct HypreSolverState {
    HYPRE_IJMatrix matrix = nullptr;
    HYPRE_IJVector rhs = nullptr;
    HYPRE_IJVector solution = nullptr;
    HYPRE_Solver cg = nullptr;
    HYPRE_Solver multigrid = nullptr;

    MPI_Comm comm = MPI_COMM_NULL;
    std::size_t nodeCount = 0, planeNodes = 0, firstRow = 0;
    int planes = 0;
    PlaneRange own; // this rank's planes
    std::vector<HYPRE_BigInt> owned; // this rank's rows, in order
    std::vector<FixedRow> fixed;
    std::vector<VoltageTerm> terms;

    HypreSolverState() = default;
    HypreSolverState(const HypreSolverState&) = delete;
    HypreSolverState& operator=(const HypreSolverState&) = delete;
    // The statuses of the releases go unread: a destructor has no one to
    // tell, and each release frees what it can.
    ~HypreSolverState()
    {
        if (multigrid)
            HYPRE_BoomerAMGDestroy(multigrid);
        if (cg)
            HYPRE_ParCSRPCGDestroy(cg);
        if (solution)
            HYPRE_IJVectorDestroy(solution);
        if (rhs)
            HYPRE_IJVectorDestroy(rhs);
        if (matrix)
            HYPRE_IJMatrixDestroy(matrix);
    }
};

namespace {

PlaneRows AssemblePlane(const FieldGrid& g, int k, HypreSolverState& s)
{
    const std::size_t planeNodes = static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny);
    PlaneRows plane;
    plane.rows.reserve(planeNodes);
    plane.counts.reserve(planeNodes);
    plane.columns.reserve(planeNodes * StencilPoints);
    plane.values.reserve(planeNodes * StencilPoints);
    for (int j = 0; j < g.ny; ++j) {
        for (int i = 0; i < g.nx; ++i) {
            const std::size_t n = g.Index(i, j, k);
            const auto local = static_cast<HYPRE_Int>(n - s.firstRow);
            plane.rows.push_back(static_cast<HYPRE_BigInt>(n));
            plane.columns.push_back(static_cast<HYPRE_BigInt>(n));
            const std::int8_t self = g.conductor[n];
            if (self != FreeNode) {
                plane.counts.push_back(1);
                plane.values.push_back(1.0);
                s.fixed.push_back({ local, self });
                continue;
            }
            const std::size_t diagonal = plane.values.size();
            plane.values.push_back(0.0);
            HYPRE_Int count = 1;
            for (const NodeCoupling& to : g.Couplings(i, j, k)) {
                plane.values[diagonal] += to.weight;
                if (!to.inside)
                    continue;
                const std::size_t m = g.Index(to.i, to.j, to.k);
                if (!IsMatrixEntry(g, to)) {
                    s.terms.push_back({ local, g.conductor[m], to.weight });
                    continue;
                }
                plane.columns.push_back(static_cast<HYPRE_BigInt>(m));
                plane.values.push_back(-to.weight);
                ++count;
            }
            plane.counts.push_back(count);
        }
    }
    return plane;
}

// Each of this rank's rows' entries among its own columns and among other
// ranks' (the planes next to its first and last), which hypre takes to lay
// the matrix out before the values arrive.
void RowSizes(const FieldGrid& g, const PlaneRange& own, std::vector<HYPRE_Int>& diagonalBlock,
    std::vector<HYPRE_Int>& otherRanks)
{
    std::size_t row = 0;
    for (int k = own.first; k < own.first + own.count; ++k)
        for (int j = 0; j < g.ny; ++j)
            for (int i = 0; i < g.nx; ++i, ++row) {
                diagonalBlock[row] = 1;
                otherRanks[row] = 0;
                if (g.conductor[g.Index(i, j, k)] != FreeNode)
                    continue;
                for (const NodeCoupling& to : g.Couplings(i, j, k))
                    if (IsMatrixEntry(g, to))
                        ++(to.k < own.first || to.k >= own.first + own.count ? otherRanks[row]
                                                                             : diagonalBlock[row]);
            }
}

// The grid's matrix for this rank's rows, with the voltages' places in the
// right-hand side (s.fixed, s.terms).
void AssembleMatrix(const FieldGrid& g, HypreSolverState& s)
{
    s.fixed.clear();
    s.terms.clear();
    const std::size_t rows = s.owned.size();
    // A rank may own no plane (more ranks than a coarse mesh has planes):
    // its range is then empty, last one below first, as hypre takes it.
    const auto first = static_cast<HYPRE_BigInt>(s.firstRow);
    const HYPRE_BigInt last = first + static_cast<HYPRE_BigInt>(rows) - 1;
    CheckHypre(HYPRE_IJMatrixCreate(s.comm, first, last, first, last, &s.matrix), "matrix");
    CheckHypre(HYPRE_IJMatrixSetObjectType(s.matrix, HYPRE_PARCSR), "matrix");
    CheckHypre(HYPRE_IJMatrixSetMaxOffProcElmts(s.matrix, 0), "matrix");
    // With every row's size known hypre writes the values in place, instead
    // of collecting each row on its own first. It keeps the sizes as row
    // offsets of its own: ours go before the matrix is laid out.
    {
        std::vector<HYPRE_Int> diagonalBlock(rows), otherRanks(rows);
        RowSizes(g, s.own, diagonalBlock, otherRanks);
        CheckHypre(
            HYPRE_IJMatrixSetDiagOffdSizes(s.matrix, diagonalBlock.data(), otherRanks.data()),
            "matrix");
    }
    CheckHypre(HYPRE_IJMatrixInitialize(s.matrix), "matrix");
    for (int k = s.own.first; k < s.own.first + s.own.count; ++k) {
        const PlaneRows plane = AssemblePlane(g, k, s);
        const auto count = static_cast<HYPRE_Int>(plane.rows.size());
        CheckHypre(
            HYPRE_IJMatrixSetValues(s.matrix, count, const_cast<HYPRE_Int*>(plane.counts.data()),
                plane.rows.data(), plane.columns.data(), plane.values.data()),
            "matrix");
    }
    CheckHypre(HYPRE_IJMatrixAssemble(s.matrix), "matrix");
}

// The state's matrix and vectors as the solvers take them.
struct ParObjects {
    HYPRE_ParCSRMatrix matrix = nullptr;
    HYPRE_ParVector rhs = nullptr, solution = nullptr;
};

ParObjects Objects(const HypreSolverState& s)
{
    ParObjects o;
    CheckHypre(HYPRE_IJMatrixGetObject(s.matrix, reinterpret_cast<void**>(&o.matrix)), "matrix");
    CheckHypre(HYPRE_IJVectorGetObject(s.rhs, reinterpret_cast<void**>(&o.rhs)), "vector");
    CheckHypre(
        HYPRE_IJVectorGetObject(s.solution, reinterpret_cast<void**>(&o.solution)), "vector");
    return o;
}

// Sets conjugate gradients up on the state's matrix, and with them the
// preconditioner's set-up function on it.
void SetUpConjugateGradients(HypreSolverState& s)
{
    const ParObjects o = Objects(s);
    CheckHypre(HYPRE_ParCSRPCGSetup(s.cg, o.matrix, o.rhs, o.solution), "solver setup");
    // A convergence flag, which CheckHypre lets pass, would stay in hypre's
    // flag and come back from every later call.
    HYPRE_ClearAllErrors();
}

// This rank's share of the grid's rows, before anything is exchanged.
void SharePlanes(const FieldGrid& g, HypreSolverState& s)
{
    int ranks = 1, rank = 0;
    MPI_Comm_size(s.comm, &ranks);
    MPI_Comm_rank(s.comm, &rank);
    s.own = RankPlanes(g.nz, ranks, rank);
    s.nodeCount = g.NodeCount();
    s.planes = g.nz;
    s.planeNodes = g.Index(0, 0, 1);
    s.firstRow = static_cast<std::size_t>(s.own.first) * s.planeNodes;
    const std::size_t rows = static_cast<std::size_t>(s.own.count) * s.planeNodes;
    s.owned.resize(rows);
    for (std::size_t n = 0; n < rows; ++n)
        s.owned[n] = static_cast<HYPRE_BigInt>(s.firstRow + n);
}

// The matrix, vectors, conjugate gradients and multigrid of this rank's
// rows: collective calls all.
void SetUpSolver(const FieldGrid& g, HypreSolverState* s)
{
    const std::size_t rows = s->owned.size();
    const auto first = static_cast<HYPRE_BigInt>(s->firstRow);
    const HYPRE_BigInt last = first + static_cast<HYPRE_BigInt>(rows) - 1;
    AssembleMatrix(g, *s);
    // The set-up only reads the vectors' layout: zero will do.
    const std::vector<double> zero(rows, 0.0);
    for (HYPRE_IJVector* v : { &s->rhs, &s->solution }) {
        CheckHypre(HYPRE_IJVectorCreate(s->comm, first, last, v), "vector");
        CheckHypre(HYPRE_IJVectorSetObjectType(*v, HYPRE_PARCSR), "vector");
        CheckHypre(HYPRE_IJVectorInitialize(*v), "vector");
        CheckHypre(
            HYPRE_IJVectorSetValues(*v, static_cast<HYPRE_Int>(rows), s->owned.data(), zero.data()),
            "vector");
        CheckHypre(HYPRE_IJVectorAssemble(*v), "vector");
    }

    const char* const solver = "solver setup";
    CheckHypre(HYPRE_ParCSRPCGCreate(s->comm, &s->cg), solver);
    CheckHypre(HYPRE_PCGSetMaxIter(s->cg, MaxIterations), solver);
    CheckHypre(HYPRE_PCGSetTol(s->cg, SolveTolerance), solver);
    CheckHypre(HYPRE_PCGSetTwoNorm(s->cg, pcg::TwoNorm), solver);
    CheckHypre(HYPRE_PCGSetRelChange(s->cg, pcg::NoRelativeChangeTest), solver);
    CheckHypre(HYPRE_PCGSetLogging(s->cg, pcg::KeepFinalResidual), solver);
    // One V-cycle per iteration, symmetric so that CG sees an SPD
    // preconditioner: a forward Gauss-Seidel sweep on the way down, a
    // backward one on the way up (hybrid across ranks). That is half the
    // smoothing of a symmetric sweep each way, for a few iterations more:
    // button_ring's level-1 mesh (152,075 nodes then) took 16 and 24
    // iterations where symmetric sweeps took 13 and 17, in 14 % less time.
    // HMIS coarsening with one level of aggressive coarsening and truncated
    // interpolation keeps the hierarchy small (15 iterations where PMIS
    // takes 20, for a set-up about 10 % dearer). A strength threshold of 0.6
    // rather than 0.25 suits the graded mesh's stretched cells: a set-up a
    // third cheaper for no more iterations (the default study 8 % faster on
    // the examples). Gauss-Seidel keeps nothing of the matrix it was set up
    // on, so a changed grid's rows are smoothed as they are (SwitchGrid).
    // The coarsening, interpolation and truncation are hypre's defaults as
    // well; they are set so that a change of default cannot change the solve.
    HYPRE_Solver& multigrid = s->multigrid;
    CheckHypre(HYPRE_BoomerAMGCreate(&multigrid), solver);
    CheckHypre(HYPRE_BoomerAMGSetMaxIter(multigrid, amg::CyclesPerApplication), solver);
    CheckHypre(HYPRE_BoomerAMGSetTol(multigrid, amg::NoTolerance), solver);
    CheckHypre(HYPRE_BoomerAMGSetCoarsenType(multigrid, amg::HmisCoarsening), solver);
    CheckHypre(HYPRE_BoomerAMGSetAggNumLevels(multigrid, amg::AggressiveCoarseningLevels), solver);
    CheckHypre(HYPRE_BoomerAMGSetInterpType(multigrid, amg::ExtendedPlusIInterpolation), solver);
    CheckHypre(HYPRE_BoomerAMGSetPMaxElmts(multigrid, amg::InterpolationEntriesPerRow), solver);
    CheckHypre(HYPRE_BoomerAMGSetStrongThreshold(multigrid, amg::StrengthThreshold), solver);
    CheckHypre(
        HYPRE_BoomerAMGSetCycleRelaxType(multigrid, amg::HybridGaussSeidelForward, amg::DownCycle),
        solver);
    CheckHypre(
        HYPRE_BoomerAMGSetCycleRelaxType(multigrid, amg::HybridGaussSeidelBackward, amg::UpCycle),
        solver);
    CheckHypre(HYPRE_BoomerAMGSetNumSweeps(multigrid, amg::SweepsPerLevel), solver);
    CheckHypre(
        HYPRE_PCGSetPrecond(s->cg, reinterpret_cast<HYPRE_PtrToSolverFcn>(HYPRE_BoomerAMGSolve),
            reinterpret_cast<HYPRE_PtrToSolverFcn>(HYPRE_BoomerAMGSetup), multigrid),
        solver);
    SetUpConjugateGradients(*s);
}

HypreSolverState* CreateSolver(const FieldGrid& g)
{
    EnsureMpiStarted();
    const std::lock_guard lock(HypreMutex);
    auto s = std::make_unique<HypreSolverState>();
    // Under mpirun each rank assembles and solves the rows of its own planes;
    // hypre couples the ranks. A process on its own owns them all.
    s->comm = MPI_COMM_WORLD;
    SharePlanes(g, *s);
    const std::uint64_t fingerprint = RankCount(s->comm) > 1 ? FingerprintOf(g) : 0;
    CollectiveStep(s->comm, RankStep::SetUp, fingerprint, [&] { SetUpSolver(g, s.get()); });
    return s.release();
}

void SwitchGrid(HypreSolverState& s, const FieldGrid& g)
{
    const std::lock_guard lock(HypreMutex);
    const std::uint64_t fingerprint = RankCount(s.comm) > 1 ? FingerprintOf(g) : 0;
    CollectiveStep(s.comm, RankStep::SwitchGrid, fingerprint, [&] {
        // The old matrix goes first: the memory of one matrix, not two. The
        // hierarchy's finest level points at it until the next solve hands
        // BoomerAMG the new one.
        CheckHypre(HYPRE_IJMatrixDestroy(std::exchange(s.matrix, nullptr)), "matrix");
        AssembleMatrix(g, s);
        CheckHypre(
            HYPRE_PCGSetPrecond(s.cg, reinterpret_cast<HYPRE_PtrToSolverFcn>(HYPRE_BoomerAMGSolve),
                reinterpret_cast<HYPRE_PtrToSolverFcn>(KeepHierarchy), s.multigrid),
            "solver setup");
        SetUpConjugateGradients(s);
    });
}

PotentialSolution Solve(
    HypreSolverState& s, std::span<const double> volts, std::span<const double> initialGuess)
{
    const std::lock_guard lock(HypreMutex);
    const std::size_t rows = s.owned.size();
    std::vector<double> rhs(rows, 0.0);
    std::vector<double> guess(rows, 0.0);
    if (!initialGuess.empty())
        std::copy_n(
            initialGuess.begin() + static_cast<std::ptrdiff_t>(s.firstRow), rows, guess.begin());
    for (const VoltageTerm& t : s.terms)
        rhs[static_cast<std::size_t>(t.row)]
            += t.weight * volts[static_cast<std::size_t>(t.conductor)];
    for (const FixedRow& f : s.fixed) {
        const std::size_t row = static_cast<std::size_t>(f.row);
        rhs[row] = guess[row] = volts[static_cast<std::size_t>(f.conductor)];
    }
    PotentialSolution result;
    result.potential.assign(s.nodeCount, 0.0);
    const std::uint64_t fingerprint = RankCount(s.comm) > 1
        ? Fingerprint(std::as_bytes(volts), initialGuess.empty() ? 0 : 1)
        : 0;
    CollectiveStep(s.comm, RankStep::Solve, fingerprint, [&] {
        const auto count = static_cast<HYPRE_Int>(rows);
        CheckHypre(HYPRE_IJVectorSetValues(s.rhs, count, s.owned.data(), rhs.data()), "vector");
        CheckHypre(
            HYPRE_IJVectorSetValues(s.solution, count, s.owned.data(), guess.data()), "vector");
        const ParObjects o = Objects(s);
        CheckHypre(HYPRE_ParCSRPCGSolve(s.cg, o.matrix, o.rhs, o.solution), "solve");
        HYPRE_Int iterations = 0;
        CheckHypre(HYPRE_PCGGetNumIterations(s.cg, &iterations), "solve");
        CheckHypre(HYPRE_PCGGetFinalRelativeResidualNorm(s.cg, &result.relativeResidual), "solve");
        result.iterations = iterations;
        CheckHypre(HYPRE_IJVectorGetValues(
                       s.solution, count, s.owned.data(), result.potential.data() + s.firstRow),
            "vector");
        ShareRankPotentials(result.potential, s.planeNodes, s.planes, s.comm);
        HYPRE_ClearAllErrors();
    });
    // Every rank has the same residual: they all stop here alike.
    if (!(result.relativeResidual <= SolveTolerance))
        throw std::runtime_error("the field solve did not converge");
    return result;
}

void DestroySolver(HypreSolverState* state)
{
    const std::lock_guard lock(HypreMutex);
    delete state;
}

void DeclineSharedSolves(const std::string& reason)
{
    EnsureMpiStarted();
    const std::lock_guard lock(HypreMutex);
    if (RankCount(MPI_COMM_WORLD) > 1 && !RanksStopped())
        AgreeOnStep(MPI_COMM_WORLD, RankStep::Decline, 0, reason);
}

std::optional<std::string> FinishSharedSolves()
{
    EnsureMpiStarted();
    const std::lock_guard lock(HypreMutex);
    if (RankCount(MPI_COMM_WORLD) == 1)
        return std::nullopt;
    return AgreeOnStep(MPI_COMM_WORLD, RankStep::Finish, 0);
}

} // namespace

QUORVANE_MODULE_ENTRY const HypreSolveEntries* quorvane_hypre_solve_entries()
{
    static constexpr HypreSolveEntries entries { &CreateSolver, &SwitchGrid, &Solve, &DestroySolver,
        &DeclineSharedSolves, &FinishSharedSolves };
    return &entries;
}
