// The constant-time capture lookup must decide exactly as trying every
// counter charge in list order does, also for points on a cell's border,
// one rounding step either side of it, at the grid's edges and outside it.

#include "calc/capture_cells.h"
#include "calc/conductor_census.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// The capture test as written: Cdrv, then GND, then finger charges, each in
// model order; the first whose cell holds P strictly inside decides.
LineEnd CaptureByTryingEveryCharge(const ChargeModel& model, double px, double py)
{
    const auto hits = [&](const std::vector<double>& xs, const std::vector<double>& ys) {
        for (std::size_t j = 0; j < xs.size(); ++j)
            if (std::fabs(xs[j] - px) < 5.0 && std::fabs(ys[j] - py) < 5.0)
                return true;
        return false;
    };
    if (hits(model.CdrvX, model.CdrvY))
        return LineEnd::AtCdrv;
    if (hits(model.GndX, model.GndY))
        return LineEnd::AtGnd;
    if (hits(model.FingerX, model.FingerY))
        return LineEnd::AtFinger;
    return LineEnd::Exhausted;
}

// Counter cells of every kind scattered over the grid, its corners and
// edges included, around a single Cin cell.
ChargeModel ScatteredModel()
{
    PatternGridData grid;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> cell(0, GridColumns - 1);
    const CellKind kinds[] = { Cdrv, GND, Finger };
    for (int k = 0; k < 900; ++k)
        grid.At(cell(rng), cell(rng)) = kinds[k % 3];
    for (const auto& [c, r] : { std::pair { 0, 0 }, { 79, 0 }, { 0, 79 }, { 79, 79 } })
        grid.At(c, r) = Cdrv;
    grid.At(40, 40) = Cin;
    double driveCoupling = 0.0;
    return BuildChargeModel(grid, Finger, TakeCensus(grid, Finger), driveCoupling);
}

// Coordinates along one axis that probe every border between cells and the
// outer edges: each border, the next doubles either side of it, and points
// well inside the cells, plus values off the grid.
std::vector<double> ProbeCoordinates()
{
    std::vector<double> values { -1e9, -400.5, 400.5, 1e9, std::nan("") };
    for (int border = -400; border <= 400; border += CellPixels) {
        const double b = border;
        for (const double v :
            { b, std::nextafter(b, -1e9), std::nextafter(b, 1e9), b + 0.5, b + 5.0, b + 9.999999 })
            values.push_back(v);
    }
    return values;
}

TEST(CaptureCells, AgreesWithTryingEveryChargeOnBordersAndBeyond)
{
    const ChargeModel model = ScatteredModel();
    const CaptureCells cells(model);
    const std::vector<double> probes = ProbeCoordinates();
    int captured = 0;
    for (const double px : probes) {
        for (const double py : probes) {
            const LineEnd expected = CaptureByTryingEveryCharge(model, px, py);
            ASSERT_EQ(cells.At(px, py), expected) << "at (" << px << ", " << py << ")";
            captured += expected != LineEnd::Exhausted;
        }
    }
    EXPECT_GT(captured, 1000); // the probes do reach counter cells
}

TEST(CaptureCells, AgreesWithTryingEveryChargeAtRandomPoints)
{
    const ChargeModel model = ScatteredModel();
    const CaptureCells cells(model);
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> coordinate(-420.0, 420.0);
    for (int k = 0; k < 200000; ++k) {
        const double px = coordinate(rng), py = coordinate(rng);
        ASSERT_EQ(cells.At(px, py), CaptureByTryingEveryCharge(model, px, py))
            << "at (" << px << ", " << py << ")";
    }
}

} // namespace
