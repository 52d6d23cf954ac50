// The default field solve of button_ring.pat against an independent
// finite-element solve of the same model (bench/peer: gmsh's tetrahedra over
// the cells as rectangles, dolfinx's P2 elements, its refinement series
// extrapolated), whose converged figures are stored with their provenance in
// tests/data/peer/button_ring.json. The peer is not run here.
#include "pattern/pattern_file.h"
#include "peer_figures.h"
#include "physics/capacitance_solve.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Every default figure within this of the peer's converged one: the README's
// claim for the default's distance from the converged answer.
constexpr double DefaultTolerance = 0.0085;

TEST(PeerAgreementSlow, ButtonRingDefaultFiguresMatchTheIndependentSolve)
{
    PatternGridData pattern;
    ASSERT_TRUE(LoadPatternFile(std::string(QUORVANE_EXAMPLES_DIR) + "/button_ring.pat", pattern));
    const auto document = PeerDocument("button_ring");
    ASSERT_FALSE(document.is_discarded());
    // The peer solved the command line's defaults: check that they still are.
    const StackUp defaults;
    ASSERT_EQ(defaults.pitchMm, 0.5);
    ASSERT_EQ(defaults.substrate, (DielectricLayer { 1.6, 4.4 }));
    ASSERT_EQ(defaults.cover, (DielectricLayer { 1.0, 3.0 }));
    ASSERT_EQ(defaults.marginMm, 10.0);

    const auto figures = SolveCapacitance(pattern, CapacitanceRequest {});
    ASSERT_TRUE(figures && figures->cm1 && figures->delta);
    const Compared rows[] = {
        { "Cm0", "cm0_ff", figures->cm0, figures->cm0Error.relative },
        { "Cm1", "cm1_ff", *figures->cm1, figures->cm1Error->relative },
        { "dC", "delta_ff", *figures->delta, figures->deltaError->relative },
        { "Cp", "cp_ff", figures->cp, figures->cpError.relative },
    };
    for (const Compared& row : rows) {
        ExpectAgreesWithPeer(row, Peer(document, row.peerKey), DefaultTolerance);
    }
}

} // namespace
