// The field solve's validation tables, printed as Markdown for the README:
// the square plate extrapolated in grid and box, the plate on a dielectric
// interface, the Maxwell matrix's physics, the proxy's ranking beside the
// solve's and the finger on covers of several thicknesses (mesh convergence
// and the error estimate's efficiency: bench/mesh-convergence). The quick
// versions are unit tests.

#include "calc/calculation_run.h"
#include "cli/headless_host.h"
#include "pattern/pattern_file.h"
#include "physics/capacitance_solve.h"
#include "physics/mpi_environment.h"
#include "physics_validation/convergence.h"
#include "physics_validation/square_plate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Bare names: Load adds the folder and the extension. The list must keep to patterns that solve,
// but a finger is optional, since Ranking has a row for a layout without one.
const char* const Examples[]
    = { "button_ring", "button_no_finger", "slider", "comb", "heavy_comb" };

PatternGridData Load(const std::string& name)
{
    PatternGridData grid;
    LoadPatternFile(std::string(QUORVANE_EXAMPLES_DIR) + "/" + name + ".pat", grid);
    return grid;
}

// The bold NO stands out in the rendered table. A verdict is only printed and does not change the
// exit status.
const char* Verdict(bool inside)
{
    return inside ? "yes" : "**NO**";
}

// Removes two errors in turn: for each margin the grid error, from three values of N, and then the
// error of the finite box, from the two grid limits.
void SquarePlate()
{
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
            // Progress goes to standard error, so that standard output holds nothing but Markdown.
            std::fprintf(stderr, "plate N=%d margin %.0f: %.6f, %d iterations, %zu nodes\n",
                8 << level, margins[m], r.normalised, r.iterations, r.nodes);
        }
        // N doubles from level to level, so the ratio of successive differences gives the order.
        // By Richardson's rule 0.380, 0.370 and 0.365 differ by 0.010 and 0.005, which is order 1
        // and a limit of 0.360.
        const double order = ObservedOrder(c[0], c[1], c[2]);
        limits[m] = RichardsonLimit(c[1], c[2], order);
        std::printf("| %.0f | %.4f | %.4f | %.4f | %.2f | %.4f |\n", margins[m], c[0], c[1], c[2],
            order, limits[m]);
    }
    // The half side added to each margin makes it the distance from the plate's centre to the
    // wall, 2.5 and 3.5 sides. With 1/C linear in 1/distance, the limit's 1/C is 3.5 / limits[1] -
    // 2.5 / limits[0], in which the wall's term cancels.
    const double limit = BoxLimit(limits[0], margins[0] + 0.5, limits[1], margins[1] + 0.5);
    const double deviation = limit / SquarePlateNormalisedCapacitance - 1.0;
    // The arguments solve two more plates at N = 16, with margins of 2 and 1, for the last
    // percentage. The 2 % in the text and the 0.02 in the verdict are separate and must be changed
    // together.
    std::printf("\nBox limit (1/C linear in 1/distance): **%.4f**, %+.2f %% from 0.3608 "
                "(tolerance 2 %%): %s. Doubling the margin from 1 to 2 sides at N = 16 moves C by "
                "%+.1f %%.\n\n",
        limit, 100.0 * deviation, Verdict(std::abs(deviation) <= 0.02),
        100.0
            * (SolveSquarePlate({ 16, 2.0, 1.0 }).normalised
                    / SolveSquarePlate({ 16, 1.0, 1.0 }).normalised
                - 1.0));
}

// Both solves of a ratio share N and margin, so the errors of grid and box they have in common
// divide out. That is why a coarse N = 16 can be held to 1e-7, far below the error of either
// capacitance. For er = 4.4 the expected ratio is 2.7.
void DielectricInterface()
{
    std::puts("### Plate on a dielectric interface, C(er) / C(1) = (1 + er) / 2\n");
    std::puts("| er | C(er) / C(1) | (1 + er) / 2 | relative difference | within 1e-7 |");
    std::puts("|---|---|---|---|---|");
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
              "stack-up and level, extrapolated)\n");
    std::puts("| example | conductors | max asymmetry / diagonal | largest off-diagonal (fF) | "
              "smallest row sum (fF) "
              "| inside |");
    std::puts("|---|---|---|---|---|---|");
    for (const char* name : Examples) {
        CapacitanceRequest request;
        request.maxwellMatrix = true;
        const auto figures = SolveCapacitance(Load(name), request);
        const auto& c = figures->maxwell->matrix;
        // The extremes start far outside any real capacitance, so the first entry compared
        // replaces them.
        double asymmetry = 0.0, largestOff = -1e300, smallestRow = 1e300;
        for (std::size_t i = 0; i < c.size(); ++i) {
            double row = 0.0;
            for (std::size_t j = 0; j < c.size(); ++j) {
                // A row's sum is the charge on conductor i with every conductor at 1 V, what it
                // holds against the grounded surroundings: 10, -6 and -3 leave 1. A sum of zero or
                // less would be unphysical.
                row += c[i][j];
                if (i != j) {
                    largestOff = std::max(largestOff, c[i][j]);
                    // Each pair is met twice, once over either diagonal, so the maximum keeps the
                    // stricter figure: a difference of 0.001 over diagonals of 10 and 20 counts as
                    // 1e-4.
                    asymmetry = std::max(asymmetry, std::abs(c[i][j] - c[j][i]) / c[i][i]);
                }
            }
            smallestRow = std::min(smallestRow, row);
        }
        std::printf("| %s | %zu | %.1e | %.3f | %.3f | %s |\n", name, c.size(), asymmetry,
            largestOff, smallestRow,
            Verdict(asymmetry <= 1e-6 && largestOff < 0.0 && smallestRow > 0.0));
    }
    std::puts("");
}

// A minus sign, not a hyphen, as the README writes numbers; plus shows "+".
const char* Signed(double value, char* text, bool plus = false)
{
    // The format supplies the sign, hence the absolute value. Asking for the plus also drops to
    // one decimal: -0.347 gives −0.35, while 2.31 with plus gives +2.3. The buffer must hold 32
    // bytes, and the minus sign alone takes three in UTF-8.
    std::snprintf(
        text, 32, value < 0.0 ? "−%.*f" : (plus ? "+%.*f" : "%.*f"), plus ? 1 : 2, std::abs(value));
    return text;
}

// Runs the proxy calculation and the field solve on the same pattern. The proxy's figure is
// printed as the text the run reports, while the solve's relative errors and ratio are fractions,
// turned into percent here.
void Ranking()
{
    std::puts("### The finger lowers Cm; proxy and solve side by side (default stack-up and "
              "level, extrapolated)\n");
    std::puts("| example | proxy rate of change | Cm0 (fF) | Cm1 (fF) | dCm (fF) | dC/C | finger "
              "lowers Cm |");
    std::puts("|---|---|---|---|---|---|---|");
    for (const char* name : Examples) {
        const PatternGridData grid = Load(name);
        HeadlessHost host(grid, 2, name, false, false);
        const RunReport report = RunCalculation(host, {});
        const auto f = SolveCapacitance(grid, {});
        // Without a finger there is no Cm1, and the change, its error and the ratio are
        // dereferenced only below this test.
        if (!f->cm1) {
            std::printf("| %s | %s | %.2f ± %.1f %% | - | - | - | (no finger) |\n", name,
                report.figures.label17.c_str(), f->cm0, 100.0 * f->cm0Error.relative);
            continue;
        }
        std::printf("| %s | %s | %.2f ± %.1f %% | %.2f ± %.1f %% | %.2f ± %.1f %% | %.1f "
                    "%% | %s |\n",
            name, report.figures.label17.c_str(), f->cm0, 100.0 * f->cm0Error.relative, *f->cm1,
            100.0 * f->cm1Error->relative, *f->delta, 100.0 * f->deltaError->relative,
            100.0 * *f->ratio, Verdict(*f->delta < 0.0));
    }
    std::puts("");
}

// The finger on covers of 0.9 to 1.2 mm (button_ring, default level): Cm1
// and ΔC as a plain run reports them and the second difference of Cm1, which
// a finger lifted to the next node plane would make jump by a few percent.
void FingerOnTheCover()
{
    std::puts(
        "### The finger stands on the cover: Cm1 smooth in the cover's thickness (button_ring, "
        "default level, extrapolated)\n");
    std::puts("| cover (mm) | Cm0 (fF) | Cm1 (fF) | ΔC (fF) | second difference of Cm1 | below 1 % "
              "of Cm1 |");
    std::puts("|---|---|---|---|---|---|");
    // The steps must stay equal, because the second difference below has no weights for uneven
    // ones.
    const double covers[] = { 0.9, 1.0, 1.1, 1.2 };
    constexpr std::size_t count = std::size(covers);
    std::array<CapacitanceFigures, count> f;
    // All the covers are solved before any row is printed, since a row needs the Cm1 of the cover
    // after it as well as the one before.
    for (std::size_t n = 0; n < count; ++n) {
        CapacitanceRequest request;
        request.setting.stackUp.cover.thicknessMm = covers[n];
        f[n] = *SolveCapacitance(Load("button_ring"), request);
    }
    for (std::size_t n = 0; n < count; ++n) {
        // Signed returns the buffer it is given and printf reads all three strings at once, so
        // each needs its own.
        char t[3][32];
        std::printf("| %.1f | %s ± %.1f %% | %s ± %.1f %% | %s ± %.1f %% |", covers[n],
            Signed(f[n].cm0, t[0]), 100.0 * f[n].cm0Error.relative, Signed(*f[n].cm1, t[1]),
            100.0 * f[n].cm1Error->relative, Signed(*f[n].delta, t[2]),
            100.0 * f[n].deltaError->relative);
        // The first and last covers lack a neighbour on one side, so they have no second
        // difference.
        if (n == 0 || n + 1 == count) {
            std::puts(" - | - |");
            continue;
        }
        // Zero when Cm1 changes by equal steps. Values of 10.0, 9.0 and 8.05 give 0.05, or 0.56 %
        // of the middle one, and pass; with 8.1 at the end it is 0.1, or 1.1 %, and fails.
        const double curvature = *f[n - 1].cm1 - 2.0 * *f[n].cm1 + *f[n + 1].cm1;
        char c[2][32];
        std::printf(" %s fF (%s %%) | %s |\n", Signed(curvature, c[0]),
            Signed(100.0 * curvature / *f[n].cm1, c[1]),
            Verdict(std::abs(curvature) < 0.01 * *f[n].cm1));
    }
    std::puts("");
}

} // namespace

// Every table, or only those named: plate, interface, maxwell, ranking,
// cover. Mesh convergence is bench/mesh-convergence's.
int main(int argc, char** argv)
{
    PrepareMpiEnvironment();
    const std::pair<const char*, void (*)()> tables[] = { { "plate", SquarePlate },
        { "interface", DielectricInterface }, { "maxwell", MaxwellPhysics }, { "ranking", Ranking },
        { "cover", FingerOnTheCover } };
    std::vector<std::string> named(argv + 1, argv + argc);
    // Tables come out in the array's order, whatever the order of the arguments, and each at most
    // once. A name that matches no table prints nothing.
    for (const auto& [name, print] : tables)
        if (named.empty() || std::find(named.begin(), named.end(), name) != named.end())
            print();
}
