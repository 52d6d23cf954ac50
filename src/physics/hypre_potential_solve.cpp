// The potential solve on hypre, in the field solve's module with hypre and
// Open MPI (hypre_solve_module.h).

#include "modules/on_demand_module.h"
#include "physics/hypre_solve_module.h"
#include "physics/mpi_session.h"

#include <HYPRE_struct_ls.h>
#include <array>
#include <mutex>
#include <stdexcept>

namespace {

// Symmetric storage: the centre and the three lower neighbours; hypre mirrors
// each lower coupling to the upper one.
constexpr int StencilSize = 4;
constexpr std::array<std::array<HYPRE_Int, 3>, StencilSize> StencilOffsets { { { 0, 0, 0 },
    { -1, 0, 0 }, { 0, -1, 0 }, { 0, 0, -1 } } };
constexpr int MaxIterations = 1000;

// hypre keeps global state: one solve at a time in this process.
std::mutex HypreMutex;

// Owns the hypre objects of one solve and releases them however it ends.
struct HypreProblem {
    HYPRE_StructGrid grid = nullptr;
    HYPRE_StructStencil stencil = nullptr;
    HYPRE_StructMatrix matrix = nullptr;
    HYPRE_StructVector rhs = nullptr;
    HYPRE_StructVector solution = nullptr;
    HYPRE_StructSolver cg = nullptr;
    HYPRE_StructSolver multigrid = nullptr;

    HypreProblem() = default;
    HypreProblem(const HypreProblem&) = delete;
    HypreProblem& operator=(const HypreProblem&) = delete;
    ~HypreProblem()
    {
        if (multigrid)
            HYPRE_StructPFMGDestroy(multigrid);
        if (cg)
            HYPRE_StructPCGDestroy(cg);
        if (solution)
            HYPRE_StructVectorDestroy(solution);
        if (rhs)
            HYPRE_StructVectorDestroy(rhs);
        if (matrix)
            HYPRE_StructMatrixDestroy(matrix);
        if (stencil)
            HYPRE_StructStencilDestroy(stencil);
        if (grid)
            HYPRE_StructGridDestroy(grid);
    }
};

struct PlaneValues {
    std::vector<double> stencil; // StencilSize values per node
    std::vector<double> rhs;
    std::vector<double> guess;
};

// One horizontal plane of the operator: a free node couples to its six
// neighbours by the edge permittivities (walls included in its diagonal);
// a coupling to a conductor node moves to the right-hand side, so the
// conductor's row is the identity and the matrix stays symmetric.
PlaneValues AssemblePlane(const FieldGrid& g, int k, std::span<const double> volts)
{
    const std::size_t planeNodes = static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny);
    PlaneValues plane { std::vector<double>(planeNodes * StencilSize, 0.0),
        std::vector<double>(planeNodes, 0.0), std::vector<double>(planeNodes, 0.0) };
    const double side = g.HorizontalEdge(k);
    const double below = g.VerticalEdgeBelow(k);
    const double above = g.VerticalEdgeBelow(k + 1);
    const auto conductorAt = [&](int i, int j, int kk) { return g.conductor[g.Index(i, j, kk)]; };
    std::size_t n = 0;
    for (int j = 0; j < g.ny; ++j) {
        for (int i = 0; i < g.nx; ++i, ++n) {
            double* entry = &plane.stencil[n * StencilSize];
            const std::int8_t self = conductorAt(i, j, k);
            if (self != FreeNode) {
                entry[0] = 1.0;
                plane.rhs[n] = volts[static_cast<std::size_t>(self)];
                plane.guess[n] = plane.rhs[n];
                continue;
            }
            entry[0] = 4.0 * side + below + above;
            double& rhs = plane.rhs[n];
            // Lower neighbours: stored couplings. Upper neighbours: only
            // their conductor voltages reach this row.
            const auto couple
                = [&](bool inside, int ni, int nj, int nk, double weight, double* stored) {
                      if (!inside)
                          return;
                      const std::int8_t other = conductorAt(ni, nj, nk);
                      if (other != FreeNode)
                          rhs += weight * volts[static_cast<std::size_t>(other)];
                      else if (stored)
                          *stored = -weight;
                  };
            couple(i > 0, i - 1, j, k, side, &entry[1]);
            couple(j > 0, i, j - 1, k, side, &entry[2]);
            couple(k > 0, i, j, k - 1, below, &entry[3]);
            couple(i + 1 < g.nx, i + 1, j, k, side, nullptr);
            couple(j + 1 < g.ny, i, j + 1, k, side, nullptr);
            couple(k + 1 < g.nz, i, j, k + 1, above, nullptr);
        }
    }
    return plane;
}

void Check(HYPRE_Int status, const char* what)
{
    if (status != 0 && !HYPRE_CheckError(status, HYPRE_ERROR_CONV))
        throw std::runtime_error(std::string("hypre failed in ") + what);
}

PotentialSolution SolveWithHypre(const FieldGrid& g, std::span<const double> volts)
{
    EnsureMpiStarted();
    const std::lock_guard lock(HypreMutex);
    HypreProblem p;
    const MPI_Comm comm = MPI_COMM_SELF;
    std::array<HYPRE_Int, 3> lower { 0, 0, 0 };
    std::array<HYPRE_Int, 3> upper { g.nx - 1, g.ny - 1, g.nz - 1 };

    Check(HYPRE_StructGridCreate(comm, 3, &p.grid), "grid");
    HYPRE_StructGridSetExtents(p.grid, lower.data(), upper.data());
    Check(HYPRE_StructGridAssemble(p.grid), "grid");
    HYPRE_StructStencilCreate(3, StencilSize, &p.stencil);
    for (int e = 0; e < StencilSize; ++e) {
        auto offset = StencilOffsets[static_cast<std::size_t>(e)];
        HYPRE_StructStencilSetElement(p.stencil, e, offset.data());
    }
    HYPRE_StructMatrixCreate(comm, p.grid, p.stencil, &p.matrix);
    HYPRE_StructMatrixSetSymmetric(p.matrix, 1);
    Check(HYPRE_StructMatrixInitialize(p.matrix), "matrix");
    HYPRE_StructVectorCreate(comm, p.grid, &p.rhs);
    HYPRE_StructVectorCreate(comm, p.grid, &p.solution);
    HYPRE_StructVectorInitialize(p.rhs);
    HYPRE_StructVectorInitialize(p.solution);

    std::array<HYPRE_Int, StencilSize> entries { 0, 1, 2, 3 };
    for (int k = 0; k < g.nz; ++k) {
        PlaneValues plane = AssemblePlane(g, k, volts);
        std::array<HYPRE_Int, 3> planeLower { 0, 0, k };
        std::array<HYPRE_Int, 3> planeUpper { g.nx - 1, g.ny - 1, k };
        HYPRE_StructMatrixSetBoxValues(p.matrix, planeLower.data(), planeUpper.data(), StencilSize,
            entries.data(), plane.stencil.data());
        HYPRE_StructVectorSetBoxValues(
            p.rhs, planeLower.data(), planeUpper.data(), plane.rhs.data());
        HYPRE_StructVectorSetBoxValues(
            p.solution, planeLower.data(), planeUpper.data(), plane.guess.data());
    }
    Check(HYPRE_StructMatrixAssemble(p.matrix), "matrix");
    HYPRE_StructVectorAssemble(p.rhs);
    HYPRE_StructVectorAssemble(p.solution);

    HYPRE_StructPCGCreate(comm, &p.cg);
    HYPRE_StructPCGSetMaxIter(p.cg, MaxIterations);
    HYPRE_StructPCGSetTol(p.cg, SolveTolerance);
    HYPRE_StructPCGSetTwoNorm(p.cg, 1);
    HYPRE_StructPCGSetRelChange(p.cg, 0);
    HYPRE_StructPCGSetLogging(p.cg, 1);
    // One V-cycle per iteration, symmetric so that CG sees an SPD preconditioner.
    HYPRE_StructPFMGCreate(comm, &p.multigrid);
    HYPRE_StructPFMGSetMaxIter(p.multigrid, 1);
    HYPRE_StructPFMGSetTol(p.multigrid, 0.0);
    HYPRE_StructPFMGSetZeroGuess(p.multigrid);
    HYPRE_StructPFMGSetRelaxType(p.multigrid, 1);
    HYPRE_StructPFMGSetNumPreRelax(p.multigrid, 1);
    HYPRE_StructPFMGSetNumPostRelax(p.multigrid, 1);
    HYPRE_StructPCGSetPrecond(p.cg, HYPRE_StructPFMGSolve, HYPRE_StructPFMGSetup, p.multigrid);
    Check(HYPRE_StructPCGSetup(p.cg, p.matrix, p.rhs, p.solution), "solver setup");
    Check(HYPRE_StructPCGSolve(p.cg, p.matrix, p.rhs, p.solution), "solve");

    PotentialSolution result;
    HYPRE_Int iterations = 0;
    HYPRE_StructPCGGetNumIterations(p.cg, &iterations);
    HYPRE_StructPCGGetFinalRelativeResidualNorm(p.cg, &result.relativeResidual);
    result.iterations = iterations;
    result.potential.assign(g.NodeCount(), 0.0);
    HYPRE_StructVectorGetBoxValues(p.solution, lower.data(), upper.data(), result.potential.data());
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
