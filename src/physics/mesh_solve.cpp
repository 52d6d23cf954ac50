/*
 * Turns one mesh's field solves into charges. The grids and the solver are made when first needed
 * and then kept, so a solve passes from the stop check through assembly and a possible grid switch
 * to the solver, and its potential is then summed into conductor and group charges. Both grids
 * share one solver and one node-to-group map, which works because they have the same mesh. The
 * closing function works on finished charges alone and combines two solves without a third.
 */
#include "physics/mesh_solve.h"

#include "physics/layout_grid.h"

#include <cstdint>
#include <utility>

namespace {

// The grid with each group its own conductor, LayoutConductorCount + group.
FieldGrid WithGroupConductors(FieldGrid grid, const std::vector<int>& groupOfNode)
{
    // Nodes with group -1 keep the conductor they had. The number is stored in eight signed bits,
    // so LayoutConductorCount + group must stay within 127.
    for (std::size_t n = 0; n < grid.NodeCount(); ++n)
        if (groupOfNode[n] >= 0)
            grid.conductor[n] = static_cast<std::int8_t>(LayoutConductorCount + groupOfNode[n]);
    return grid;
}

} // namespace

std::vector<int> GroupOfNodes(
    const FieldGrid& grid, const std::array<int, GridCells>& groupOfCell, double pitchMm)
{
    std::vector<int> groupOf(grid.NodeCount(), -1);
    for (int k = 0; k < grid.nz; ++k)
        for (int j = 0; j < grid.ny; ++j)
            for (int i = 0; i < grid.nx; ++i) {
                const std::size_t n = grid.Index(i, j, k);
                // The map is read off nodes still numbered CinConductor, so it has to be made
                // before the groups get conductor numbers of their own.
                if (grid.conductor[n] != CinConductor)
                    continue;
                // The axes include the walls, so node i lies on plane i + 1. A node on a cell
                // border has two candidate columns or rows; a candidate off the pattern or in
                // group -1 leaves the search open, so candidates with groups -1 then 2 give the
                // node 2.
                const auto columns = CellsAt(grid.x[static_cast<std::size_t>(i) + 1], pitchMm);
                const auto rows = CellsAt(grid.y[static_cast<std::size_t>(j) + 1], pitchMm);
                // Reading order: the upper row first, then the left column.
                for (int r : { rows.first, rows.second })
                    for (int c : { columns.first, columns.second })
                        if (groupOf[n] < 0 && c >= 0 && c < GridColumns && r >= 0 && r < GridRows)
                            groupOf[n] = groupOfCell[CellIndex(c, r)];
            }
    return groupOf;
}

SolveStopped::SolveStopped()
    : std::runtime_error("the solve was stopped")
{ }

MeshSolve::MeshSolve(
    const SolveGeometry& geometry, double density, std::function<bool()> stopRequested)
    : geometry_(&geometry)
    , density_(density)
    , stopRequested_(std::move(stopRequested))
{ }

// ownGeometry_ is declared before geometry_ and so is built first, which makes its address valid
// here.
MeshSolve::MeshSolve(const FingerPlacement& placement, const StackUp& stackUp, double density,
    const NodeGrouping& grouping, std::function<bool()> stopRequested)
    : ownGeometry_(std::in_place, placement, stackUp)
    , geometry_(&*ownGeometry_)
    , groupPitchMm_(stackUp.pitchMm)
    , density_(density)
    , grouping_(grouping)
    , stopRequested_(std::move(stopRequested))
{ }

const FieldGrid& MeshSolve::Grid(bool withFinger)
{
    std::optional<FieldGrid>& grid = grids_[withFinger ? 1 : 0];
    if (grid)
        return *grid;
    FieldGrid built = geometry_->Grid(withFinger, density_);
    if (grouping_.groups > 0) {
        // The finger stands on the cover, above every Cin node: one map
        // serves both grids.
        if (groupOfNode_.empty())
            groupOfNode_ = GroupOfNodes(built, grouping_.groupOfCell, groupPitchMm_);
        // Renumbering comes after the map is made; the second grid reuses that map.
        if (grouping_.ownConductors)
            built = WithGroupConductors(std::move(built), groupOfNode_);
    }
    grid = std::move(built);
    return *grid;
}

std::size_t MeshSolve::NodeCount()
{
    // Takes whichever grid exists, so that counting nodes does not build a second one.
    return (grids_[1] ? *grids_[1] : Grid(false)).NodeCount();
}

int MeshSolve::ConductorCount() const
{
    return geometry_->ConductorCount() + (grouping_.ownConductors ? grouping_.groups : 0);
}

void MeshSolve::Assemble()
{
    // Made on the finger-free grid even when the first solve has the finger, which matches
    // solverWithFinger_ starting as false.
    if (!solver_)
        solver_.emplace(Grid(false));
}

MeshCharges MeshSolve::Solve(
    bool withFinger, std::span<const double> volts, std::span<const double> start)
{
    // Asked before any grid or matrix is built, so a stopped run does not pay for them; a solve
    // already under way is not interrupted.
    if (stopRequested_ && stopRequested_())
        throw SolveStopped();
    Assemble();
    const FieldGrid& grid = Grid(withFinger);
    // Switches in either direction, and the flag changes once the switch has succeeded.
    if (solverWithFinger_ != withFinger) {
        solver_->SwitchGrid(grid);
        solverWithFinger_ = withFinger;
    }
    return Process(grid, solver_->Solve(volts, start));
}

MeshCharges MeshSolve::SolveDriven(bool withFinger, int conductor, std::span<const double> start)
{
    std::vector<double> volts(static_cast<std::size_t>(ConductorCount()));
    volts[static_cast<std::size_t>(conductor)] = 1.0;
    return Solve(withFinger, volts, start);
}

MeshCharges MeshSolve::Process(const FieldGrid& grid, PotentialSolution solution) const
{
    MeshCharges charges;
    // The charges are summed before the potential is moved out below.
    charges.conductors = ConductorCharges(grid, solution.potential, ConductorCount());
    if (grouping_.groups > 0)
        charges.groups = NodeGroupCharges(grid, solution.potential, groupOfNode_, grouping_.groups);
    charges.potential = std::move(solution.potential);
    charges.iterations = solution.iterations;
    return charges;
}

MeshCharges UnderFingerModel(const FingerModel& model, MeshCharges grounded,
    const MeshCharges& fingerColumn, int fingerConductor)
{
    const auto f = static_cast<std::size_t>(fingerConductor);
    // The charges are linear in the voltages, so the finger's column scaled by its voltage adds to
    // the grounded solve. With 0.25 V, a grounded charge of 10 and a column entry of -4 give 9.
    // The voltage is worked out before the loop overwrites the finger's own charge. The potential
    // and iterations returned remain those of the grounded solve.
    const double volts = FingerVolts(model, grounded.conductors[f], fingerColumn.conductors[f]);
    for (std::size_t c = 0; c < grounded.conductors.size(); ++c)
        grounded.conductors[c] += volts * fingerColumn.conductors[c];
    for (std::size_t g = 0; g < grounded.groups.size(); ++g)
        grounded.groups[g] += volts * fingerColumn.groups[g];
    return grounded;
}
