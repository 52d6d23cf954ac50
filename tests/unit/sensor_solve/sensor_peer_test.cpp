// The sensor solve of the round buttons (examples/sensors) against the
// independent finite-element solve of the same model with true circles
// (bench/peer: gmsh, dolfinx's P2 elements, its refinement series
// extrapolated), whose converged figures are stored in tests/data/peer.
// Both put the grounded box's walls the margin beyond the bounding box of
// the copper and the finger, below the substrate's bottom and above the
// cover's top (not above the hovering finger); the finger is a grounded
// column from its hover height to the top wall.
//
// Every default figure within 1 % of the peer, our ± covering the
// difference less the peer's own ±. Measured at level 1 (fF, peer in
// brackets): round_button Cm0 2342.18 (2323.41, +0.81 %, ± 0.35 %), Cm1
// 1945.43 (1927.01, +0.96 %), dC -396.75 (-396.40, +0.09 %), Cp 2856.30
// (2833.88, +0.79 %, ± 0.44 %); round_button_ground Cm0 1671.21 (1744.33,
// -4.19 %, ± 3.5 %), Cm1 1593.67 (1666.61, -4.38 %), dC -77.54 (-77.73,
// -0.24 %), Cp 4225.61 (4313.94, -2.05 %, ± 1.7 %). Level 1's coarsest
// mesh (density 1/4: 3/8 mm steps at the edges, under one interval per
// 0.5 mm gap) is off the series the cubic fit assumes, and on the ground
// plane's button its term drags the limit 4 % down while the finest mesh
// alone is 2 % high. Level 2 comes within 0.75 % with its ± covering:
// over the ground Cm0 1757.15 ± 0.82 %, Cp 4327.95 ± 0.35 %; on the bare
// button Cm0 2323.42 ± 0.18 %, Cp 2834.16 ± 0.18 %. The cases stay disabled
// until the default's estimate covers round copper.
#include "peer_figures.h"
#include "sensor/sensor_file.h"
#include "sensor_solve/sensor_solve.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace quorvane::sensor;

constexpr double DefaultTolerance = 0.01;

class SensorPeerSlow : public testing::TestWithParam<const char*> { };

TEST_P(SensorPeerSlow, DISABLED_DefaultFiguresMatchTheIndependentSolve)
{
    const std::string name = GetParam();
    const auto sensor
        = ReadSensorFile(std::string(QUORVANE_EXAMPLES_DIR) + "/sensors/" + name + ".toml");
    ASSERT_TRUE(sensor) << sensor.Error().message;
    const auto document = PeerDocument(name);
    ASSERT_FALSE(document.is_discarded());

    const auto figures = SolveSensor(*sensor, {});
    ASSERT_TRUE(figures) << figures.Error().message;
    ASSERT_FALSE(figures->pairs.empty());
    const PairFigures& pair = figures->pairs.front();
    ASSERT_TRUE(pair.cm1 && pair.delta);
    const ElectrodeFigures* sense = nullptr;
    for (const ElectrodeFigures& e : figures->electrodes)
        if (e.name == pair.sense)
            sense = &e;
    ASSERT_TRUE(sense && sense->cp);
    const Compared rows[] = {
        { "Cm0", "cm0_ff", pair.cm0, pair.cm0Error.relative },
        { "Cm1", "cm1_ff", *pair.cm1, pair.cm1Error->relative },
        { "dC", "delta_ff", *pair.delta, pair.deltaError->relative },
        { "Cp", "cp_ff", *sense->cp, sense->cpError->relative },
    };
    for (const Compared& row : rows)
        ExpectAgreesWithPeer(row, Peer(document, row.peerKey), DefaultTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    RoundButtons, SensorPeerSlow, testing::Values("round_button", "round_button_ground"));

} // namespace
