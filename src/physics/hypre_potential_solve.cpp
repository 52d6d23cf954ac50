// The potential solve on hypre, in the field solve's module with hypre and
// Open MPI (hypre_solve_module.h).
//
// The graded mesh stretches cells up to tens of times longer than wide and
// in a different direction from place to place; hypre's structured
// multigrids either lose their grid-independent convergence on it (PFMG's
// point smoothers) or pay for robustness with plane solves (SMG). BoomerAMG
// coarsens along the strong couplings wherever they point, so conjugate
// gradients with one of its V-cycles converge in a steady 15-20 iterations.

#include "modules/on_demand_module.h"
#include "physics/hypre_solve_module.h"
#include "physics/mpi_session.h"
#include "physics/rank_planes.h"
#include "physics/rank_potential.h"

#include <HYPRE.h>
#include <HYPRE_IJ_mv.h>
#include <HYPRE_krylov.h>
#include <HYPRE_parcsr_ls.h>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {

constexpr int MaxIterations = 1000;
constexpr int StencilPoints = 7;

// hypre keeps global state: one solve at a time in this process.
std::mutex HypreMutex;

// Owns the hypre objects of one solve and releases them however it ends.
struct HypreProblem {
    HYPRE_IJMatrix matrix = nullptr;
    HYPRE_IJVector rhs = nullptr;
    HYPRE_IJVector solution = nullptr;
    HYPRE_Solver cg = nullptr;
    HYPRE_Solver multigrid = nullptr;

    HypreProblem() = default;
    HypreProblem(const HypreProblem&) = delete;
    HypreProblem& operator=(const HypreProblem&) = delete;
    ~HypreProblem()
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

void Check(HYPRE_Int status, const char* what)
{
    if (status != 0 && !HYPRE_CheckError(status, HYPRE_ERROR_CONV))
        throw std::runtime_error(std::string("hypre failed in ") + what);
}

// The rows of one horizontal plane: a free node couples to its six
// neighbours by the dual cells' face weights (walls included in its
// diagonal); a coupling to a conductor node moves to the right-hand side,
// so the conductor's row is the identity and the matrix stays symmetric.
struct PlaneRows {
    std::vector<HYPRE_BigInt> rows, columns;
    std::vector<HYPRE_Int> counts;
    std::vector<double> values, rhs, guess;
};

PlaneRows AssemblePlane(const FieldGrid& g, int k, std::span<const double> volts)
{
    const std::size_t planeNodes = static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny);
    PlaneRows plane;
    plane.rows.reserve(planeNodes);
    plane.counts.reserve(planeNodes);
    plane.columns.reserve(planeNodes * StencilPoints);
    plane.values.reserve(planeNodes * StencilPoints);
    plane.rhs.assign(planeNodes, 0.0);
    plane.guess.assign(planeNodes, 0.0);
    std::size_t p = 0;
    for (int j = 0; j < g.ny; ++j) {
        for (int i = 0; i < g.nx; ++i, ++p) {
            const std::size_t n = g.Index(i, j, k);
            plane.rows.push_back(static_cast<HYPRE_BigInt>(n));
            plane.columns.push_back(static_cast<HYPRE_BigInt>(n));
            const std::int8_t self = g.conductor[n];
            if (self != FreeNode) {
                plane.counts.push_back(1);
                plane.values.push_back(1.0);
                plane.rhs[p] = plane.guess[p] = volts[static_cast<std::size_t>(self)];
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
                const std::int8_t other = g.conductor[m];
                if (other != FreeNode) {
                    plane.rhs[p] += to.weight * volts[static_cast<std::size_t>(other)];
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

PotentialSolution SolveWithHypre(const FieldGrid& g, std::span<const double> volts)
{
    EnsureMpiStarted();
    const std::lock_guard lock(HypreMutex);
    HypreProblem p;
    // Under mpirun each rank assembles and solves the rows of its own planes;
    // hypre couples the ranks. A process on its own owns them all.
    const MPI_Comm comm = MPI_COMM_WORLD;
    int ranks = 1, rank = 0;
    MPI_Comm_size(comm, &ranks);
    MPI_Comm_rank(comm, &rank);
    const PlaneRange own = RankPlanes(g.nz, ranks, rank);
    const std::size_t planeNodes = g.Index(0, 0, 1);
    const std::size_t firstRow = static_cast<std::size_t>(own.first) * planeNodes;
    const auto rows = static_cast<HYPRE_Int>(static_cast<std::size_t>(own.count) * planeNodes);
    const auto first = static_cast<HYPRE_BigInt>(firstRow);
    const HYPRE_BigInt last = first + rows - 1;

    Check(HYPRE_IJMatrixCreate(comm, first, last, first, last, &p.matrix), "matrix");
    HYPRE_IJMatrixSetObjectType(p.matrix, HYPRE_PARCSR);
    Check(HYPRE_IJMatrixSetMaxOffProcElmts(p.matrix, 0), "matrix");
    const std::vector<HYPRE_Int> rowSizes(static_cast<std::size_t>(rows), StencilPoints);
    HYPRE_IJMatrixSetRowSizes(p.matrix, rowSizes.data());
    Check(HYPRE_IJMatrixInitialize(p.matrix), "matrix");
    for (HYPRE_IJVector* v : { &p.rhs, &p.solution }) {
        Check(HYPRE_IJVectorCreate(comm, first, last, v), "vector");
        HYPRE_IJVectorSetObjectType(*v, HYPRE_PARCSR);
        Check(HYPRE_IJVectorInitialize(*v), "vector");
    }
    for (int k = own.first; k < own.first + own.count; ++k) {
        const PlaneRows plane = AssemblePlane(g, k, volts);
        const auto count = static_cast<HYPRE_Int>(plane.rows.size());
        Check(HYPRE_IJMatrixSetValues(p.matrix, count, const_cast<HYPRE_Int*>(plane.counts.data()),
                  plane.rows.data(), plane.columns.data(), plane.values.data()),
            "matrix");
        HYPRE_IJVectorSetValues(p.rhs, count, plane.rows.data(), plane.rhs.data());
        HYPRE_IJVectorSetValues(p.solution, count, plane.rows.data(), plane.guess.data());
    }
    Check(HYPRE_IJMatrixAssemble(p.matrix), "matrix");
    HYPRE_IJVectorAssemble(p.rhs);
    HYPRE_IJVectorAssemble(p.solution);
    HYPRE_ParCSRMatrix matrix = nullptr;
    HYPRE_ParVector rhs = nullptr, solution = nullptr;
    HYPRE_IJMatrixGetObject(p.matrix, reinterpret_cast<void**>(&matrix));
    HYPRE_IJVectorGetObject(p.rhs, reinterpret_cast<void**>(&rhs));
    HYPRE_IJVectorGetObject(p.solution, reinterpret_cast<void**>(&solution));

    HYPRE_ParCSRPCGCreate(comm, &p.cg);
    HYPRE_PCGSetMaxIter(p.cg, MaxIterations);
    HYPRE_PCGSetTol(p.cg, SolveTolerance);
    HYPRE_PCGSetTwoNorm(p.cg, 1);
    HYPRE_PCGSetRelChange(p.cg, 0);
    HYPRE_PCGSetLogging(p.cg, 1);
    // One V-cycle per iteration with a symmetric smoother, so that CG sees
    // an SPD preconditioner; HMIS coarsening with one level of aggressive
    // coarsening and truncated interpolation keeps the hierarchy small.
    HYPRE_BoomerAMGCreate(&p.multigrid);
    HYPRE_BoomerAMGSetMaxIter(p.multigrid, 1);
    HYPRE_BoomerAMGSetTol(p.multigrid, 0.0);
    HYPRE_BoomerAMGSetCoarsenType(p.multigrid, 8);
    HYPRE_BoomerAMGSetAggNumLevels(p.multigrid, 1);
    HYPRE_BoomerAMGSetInterpType(p.multigrid, 6);
    HYPRE_BoomerAMGSetPMaxElmts(p.multigrid, 4);
    HYPRE_BoomerAMGSetStrongThreshold(p.multigrid, 0.25);
    HYPRE_BoomerAMGSetRelaxType(p.multigrid, 6);
    HYPRE_BoomerAMGSetNumSweeps(p.multigrid, 1);
    HYPRE_PCGSetPrecond(p.cg, reinterpret_cast<HYPRE_PtrToSolverFcn>(HYPRE_BoomerAMGSolve),
        reinterpret_cast<HYPRE_PtrToSolverFcn>(HYPRE_BoomerAMGSetup), p.multigrid);
    Check(HYPRE_ParCSRPCGSetup(p.cg, matrix, rhs, solution), "solver setup");
    Check(HYPRE_ParCSRPCGSolve(p.cg, matrix, rhs, solution), "solve");

    PotentialSolution result;
    HYPRE_Int iterations = 0;
    HYPRE_PCGGetNumIterations(p.cg, &iterations);
    HYPRE_PCGGetFinalRelativeResidualNorm(p.cg, &result.relativeResidual);
    result.iterations = iterations;
    result.potential.assign(g.NodeCount(), 0.0);
    std::vector<HYPRE_BigInt> owned(static_cast<std::size_t>(rows));
    for (std::size_t n = 0; n < owned.size(); ++n)
        owned[n] = first + static_cast<HYPRE_BigInt>(n);
    HYPRE_IJVectorGetValues(p.solution, rows, owned.data(), result.potential.data() + firstRow);
    ShareRankPotentials(result.potential, planeNodes, g.nz, comm);
    HYPRE_ClearAllErrors();
    if (!(result.relativeResidual <= SolveTolerance))
        throw std::runtime_error("the field solve did not converge");
    return result;
}

} // namespace

QUORVANE_MODULE_ENTRY const HypreSolveEntries* quorvane_hypre_solve_entries()
{
    static constexpr HypreSolveEntries entries { &SolveWithHypre };
    return &entries;
}
