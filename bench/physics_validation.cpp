// The field solve's validation table, printed as Markdown for the README:
// the square plate extrapolated in grid and box, the plate on a dielectric
// interface, the Maxwell matrix's physics, grid convergence of the examples
// and the proxy's ranking beside the solve's. Runs for several minutes and
// needs a few GB for the finest grid; the quick versions are unit tests.

#include "calc/calculation_run.h"
#include "cli/headless_host.h"
#include "pattern/pattern_file.h"
#include "physics/capacitance_solve.h"
#include "physics/extrapolation.h"
#include "physics/square_plate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Solves known and example geometries and prints each comparison as a Markdown table on standard
// output, while progress goes to standard error so that redirected output holds only the tables.
// The plate sections test the solver against known results, the others test the example layouts
// for physical signs, convergence and agreement with the traced proxy. The sections share only
// this list and the two helpers below, and each does its own solves. A failed check appears as a
// bold NO in the text and does not alter the exit status.
const char* const Examples[]
    = { "button_ring", "button_no_finger", "slider", "comb", "heavy_comb" };

PatternGridData Load(const std::string& name)
{
    PatternGridData grid;
    LoadPatternFile(std::string(QUORVANE_EXAMPLES_DIR) + "/" + name + ".pat", grid);
    return grid;
}

const char* Verdict(bool inside)
{
    return inside ? "yes" : "**NO**";
}

// Removes two errors in turn: for each margin, three grids are extrapolated to zero spacing, then
// the two grid limits are extrapolated to an infinitely distant box.
void SquarePlate()
{
    // puts adds a newline of its own, so the one in the string gives the blank line between
    // heading and table.
    std::puts("### Isolated square plate, C / (4 pi eps0 L) -> 0.3608\n");
    std::puts("| margin (sides) | N = 8 | N = 16 | N = 32 | observed order | grid limit |");
    std::puts("|---|---|---|---|---|---|");
    const double margins[2] = { 2.0, 3.0 };
    double limits[2] = {};
    for (int m = 0; m < 2; ++m) {
        double c[3];
        for (int level = 0; level < 3; ++level) {
            const SquarePlateResult r = SolveSquarePlate({ 8 << level, margins[m], 1.0 });
            c[level] = r.normalised;
            std::fprintf(stderr, "plate N=%d margin %.0f: %.6f, %d iterations, %zu nodes\n",
                8 << level, margins[m], r.normalised, r.iterations, r.nodes);
        }
        // Each level halves the spacing, which the order estimate relies on. With 0.400, 0.380 and
        // 0.370 the differences halve, so the order is 1 and the limit is 0.370 - 0.010 = 0.360.
        const double order = ObservedOrder(c[0], c[1], c[2]);
        limits[m] = RichardsonLimit(c[1], c[2], order);
        std::printf("| %.0f | %.4f | %.4f | %.4f | %.2f | %.4f |\n", margins[m], c[0], c[1], c[2],
            order, limits[m]);
    }
    // The added half side turns a margin from the plate's edge into a distance from its centre,
    // 2.5 and 3.5 sides. If 1/C were 2.4 and 2.5 there, the line through them would reach 3.5 *
    // 2.5 - 2.5 * 2.4 = 2.75 at infinity, so C = 0.364.
    const double limit = BoxLimit(limits[0], margins[0] + 0.5, limits[1], margins[1] + 0.5);
    const double deviation = limit / SquarePlateNormalisedCapacitance - 1.0;
    std::printf("\nBox limit (1/C linear in 1/distance): **%.4f**, %+.2f %% from 0.3608 "
                "(tolerance 2 %%): %s. Doubling the margin from 1 to 2 sides at N = 16 moves C by "
                "%+.1f %%.\n\n",
        limit, 100.0 * deviation, Verdict(std::abs(deviation) <= 0.02),
        100.0
            * (SolveSquarePlate({ 16, 2.0, 1.0 }).normalised
                    / SolveSquarePlate({ 16, 1.0, 1.0 }).normalised
                - 1.0));
}

void DielectricInterface()
{
    std::puts("### Plate on a dielectric interface, C(er) / C(1) = (1 + er) / 2\n");
    std::puts("| er | C(er) / C(1) | (1 + er) / 2 | relative difference | within 1e-7 |");
    std::puts("|---|---|---|---|---|");
    // Same grid and margin as the solves below, so errors common to both divide out of the ratio.
    // That is why a coarse grid can be held to 1e-7; for er = 4.4 the ratio must be 2.7.
    const double vacuum = SolveSquarePlate({ 16, 1.0, 1.0 }).normalised;
    for (double er : { 2.0, 4.4, 11.7 }) {
        const double ratio = SolveSquarePlate({ 16, 1.0, er }).normalised / vacuum;
        const double difference = ratio / ((1.0 + er) / 2.0) - 1.0;
        std::printf("| %.1f | %.9f | %.9f | %.1e | %s |\n", er, ratio, (1.0 + er) / 2.0, difference,
            Verdict(std::abs(difference) <= 1e-7));
    }
    std::puts("");
}

void MaxwellPhysics()
{
    std::puts("### Maxwell matrix: symmetric, negative couplings, positive row sums (default "
              "stack-up, r = 1)\n");
    std::puts("| example | conductors | max asymmetry / diagonal | largest off-diagonal (fF) | "
              "smallest row sum (fF) "
              "| inside |");
    std::puts("|---|---|---|---|---|---|");
    for (const char* name : Examples) {
        CapacitanceRequest request;
        // The matrix has to be requested, since maxwell is dereferenced below without a test.
        request.maxwellMatrix = true;
        const auto figures = SolveCapacitance(Load(name), request);
        const auto& c = figures->maxwell->matrix;
        // The extreme starting values give way to the first entry compared. With a single
        // conductor there is no off-diagonal entry, so largestOff stays at -1e300 and still counts
        // as negative.
        double asymmetry = 0.0, largestOff = -1e300, smallestRow = 1e300;
        for (std::size_t i = 0; i < c.size(); ++i) {
            double row = 0.0;
            for (std::size_t j = 0; j < c.size(); ++j) {
                row += c[i][j];
                if (i != j) {
                    largestOff = std::max(largestOff, c[i][j]);
                    // Both (i, j) and (j, i) are visited, so a difference is measured against each
                    // of the two diagonals and the larger ratio is kept.
                    asymmetry = std::max(asymmetry, std::abs(c[i][j] - c[j][i]) / c[i][i]);
                }
            }
            // A row sum is the charge on one conductor when all are at 1 V, its capacitance to the
            // grounded surroundings, hence the demand that it be positive.
            smallestRow = std::min(smallestRow, row);
        }
        std::printf("| %s | %zu | %.1e | %.3f | %.3f | %s |\n", name, c.size(), asymmetry,
            largestOff, smallestRow,
            Verdict(asymmetry <= 1e-6 && largestOff < 0.0 && smallestRow > 0.0));
    }
    std::puts("");
}

void GridConvergence()
{
    std::puts("### Grid convergence of Cm (fF; margin 5 mm so that r = 4 fits in memory)\n");
    std::puts("| example | figure | r = 1 | r = 2 | r = 4 | observed order | extrapolated |");
    std::puts("|---|---|---|---|---|---|---|");
    // An example listed here needs a finger, because cm1 is dereferenced below without the test
    // that Ranking makes.
    for (const char* name : { "button_ring" }) {
        double cm[2][3];
        for (int level = 0; level < 3; ++level) {
            CapacitanceRequest request;
            request.stackUp.marginMm = 5.0;
            // Gives refinements 1, 2 and 4, the constant factor of two that the extrapolation
            // needs.
            request.stackUp.refinement = 1 << level;
            const auto f = SolveCapacitance(Load(name), request);
            cm[0][level] = f->cm0;
            cm[1][level] = *f->cm1;
            std::fprintf(
                stderr, "%s r=%d: %zu nodes, %.1f s\n", name, 1 << level, f->nodes, f->seconds);
        }
        for (int which = 0; which < 2; ++which) {
            const double* v = cm[which];
            const double order = ObservedOrder(v[0], v[1], v[2]);
            std::printf("| %s | %s | %.2f | %.2f | %.2f | %.2f | %.2f |\n", name,
                which ? "Cm1" : "Cm0", v[0], v[1], v[2], order, RichardsonLimit(v[1], v[2], order));
        }
    }
    std::puts("");
}

void Ranking()
{
    std::puts("### The finger lowers Cm; proxy and solve side by side (default stack-up, r = 1)\n");
    std::puts("| example | proxy rate of change | Cm0 (fF) | Cm1 (fF) | dCm (fF) | dC/C | finger "
              "lowers Cm |");
    std::puts("|---|---|---|---|---|---|---|");
    for (const char* name : Examples) {
        const PatternGridData grid = Load(name);
        HeadlessHost host(grid, 2, name, false, false);
        const RunReport report = RunCalculation(host, {});
        const auto f = SolveCapacitance(grid, {});
        // Without a finger there is no second capacitance, so the row gets dashes and no verdict,
        // and delta and ratio are not touched.
        if (!f->cm1) {
            std::printf("| %s | %s | %.2f | - | - | - | (no finger) |\n", name,
                report.figures.label17.c_str(), f->cm0);
            continue;
        }
        std::printf("| %s | %s | %.2f | %.2f | %.2f | %.1f %% | %s |\n", name,
            report.figures.label17.c_str(), f->cm0, *f->cm1, *f->delta, 100.0 * *f->ratio,
            Verdict(*f->delta < 0.0));
    }
    std::puts("");
}

} // namespace

int main()
{
    SquarePlate();
    DielectricInterface();
    MaxwellPhysics();
    Ranking();
    GridConvergence();
}
