/*
 * Turns the grid into point charges and weighs each Cin charge against each counter charge by
 * inverse distance. One scan fills the coordinate lists, the matrix rows are computed from those
 * lists, and the column sums come last, so each step needs the one before it. The census sizes the
 * arrays and has to come from the same grid and finger kind as the model.
 */
#include "calc/charge_model.h"

#include <cmath>
#include <new>

namespace {

// One flag for the whole process: it is set and cleared by ChargeModelAllocationFailure and read
// at the start of BuildChargeModel.
bool allocationFails = false;

bool IsCin(const PatternGridData& grid, int column, int row)
{
    // A neighbour outside the grid counts as not Cin, so an edge on the grid's border is never
    // masked.
    if (column < 0 || column >= GridColumns || row < 0 || row >= GridRows)
        return false;
    return grid.At(column, row) == Cin;
}

std::uint8_t EdgeMaskOf(const PatternGridData& grid, int column, int row)
{
    // Each bit is added at most once, so the sum is a plain bit set: Cin to the right and below
    // gives 8 + 2 = 10.
    std::uint8_t mask = 0;
    if (IsCin(grid, column + 1, row))
        mask += EdgeRight;
    if (IsCin(grid, column - 1, row))
        mask += EdgeLeft;
    if (IsCin(grid, column, row + 1))
        mask += EdgeBelow;
    if (IsCin(grid, column, row - 1))
        mask += EdgeAbove;
    return mask;
}

void Place(std::vector<double>& xs, std::vector<double>& ys, int column, int row)
{
    xs.push_back(CellCentre(column));
    ys.push_back(CellCentre(row));
}

// 1/distance from (x, y) to every charge of one kind, appended to the row and
// added to the row's weight in order.
void AddCoefficients(double x, double y, const std::vector<double>& xs,
    const std::vector<double>& ys, std::vector<double>& row, double& weight)
{
    for (std::size_t j = 0; j < xs.size(); ++j) {
        const double dx = x - xs[j];
        const double dy = y - ys[j];
        // A Cin cell and a counter cell are different cells, so their centres never coincide and
        // the root is not zero. Offsets of 30 and 40 give a distance of 50 and a coefficient of
        // 0.02.
        const double coefficient = 1.0 / std::sqrt(dx * dx + dy * dy);
        row.push_back(coefficient);
        weight = weight + coefficient;
    }
}

} // namespace

ChargeModel BuildChargeModel(const PatternGridData& grid, CellKind fingerKind,
    const ConductorCensus& census, double& driveCoupling)
{
    if (allocationFails)
        throw std::bad_alloc();

    // Also the bound of the column loop below, so it must equal the number of counters placed; a
    // larger value would read past the end of each row.
    const auto counters = static_cast<std::size_t>(census.Counters());
    ChargeModel model;
    model.EdgeMask.reserve(static_cast<std::size_t>(census.cin));
    model.CinX.reserve(static_cast<std::size_t>(census.cin));
    model.CinY.reserve(static_cast<std::size_t>(census.cin));
    model.CdrvX.reserve(static_cast<std::size_t>(census.cdrv));
    model.CdrvY.reserve(static_cast<std::size_t>(census.cdrv));
    model.GndX.reserve(static_cast<std::size_t>(census.gnd));
    model.GndY.reserve(static_cast<std::size_t>(census.gnd));
    model.FingerX.reserve(static_cast<std::size_t>(census.finger));
    model.FingerY.reserve(static_cast<std::size_t>(census.finger));
    model.CinWeight.assign(static_cast<std::size_t>(census.cin), 0.0);
    model.CounterWeight.assign(counters, 0.0);
    model.CoefficientMatrix.resize(static_cast<std::size_t>(census.cin));
    for (auto& row : model.CoefficientMatrix)
        row.reserve(counters);

    // Placement: Cin, GND, Cdrv and the finger kind are distinct values, so
    // the order of the comparisons only mirrors how the cells are sorted.
    for (int column = 0; column < GridColumns; ++column) {
        for (int row = 0; row < GridRows; ++row) {
            const CellKind kind = grid.At(column, row);
            if (kind == Cin) {
                Place(model.CinX, model.CinY, column, row);
                // Pushed together with the coordinates, so that EdgeMask[i] belongs to the charge
                // at CinX[i], CinY[i].
                model.EdgeMask.push_back(EdgeMaskOf(grid, column, row));
            } else if (kind == GND) {
                Place(model.GndX, model.GndY, column, row);
            } else if (kind == Cdrv) {
                Place(model.CdrvX, model.CdrvY, column, row);
            } else if (kind == fingerKind) {
                Place(model.FingerX, model.FingerY, column, row);
            }
        }
    }

    for (std::size_t i = 0; i < model.CinCount(); ++i) {
        auto& row = model.CoefficientMatrix[i];
        double weight = 0.0;
        // These three calls fix the column order. With 3 Cdrv, 2 GND and 1 finger charge, columns
        // 0-2 are Cdrv, 3-4 GND and 5 the finger.
        AddCoefficients(model.CinX[i], model.CinY[i], model.CdrvX, model.CdrvY, row, weight);
        AddCoefficients(model.CinX[i], model.CinY[i], model.GndX, model.GndY, row, weight);
        AddCoefficients(model.CinX[i], model.CinY[i], model.FingerX, model.FingerY, row, weight);
        model.CinWeight[i] = weight;
    }

    for (std::size_t col = 0; col < counters; ++col) {
        double weight = 0.0;
        for (const auto& row : model.CoefficientMatrix)
            weight = weight + row[col];
        model.CounterWeight[col] = weight;
    }

    // The Cdrv columns come first, so the leading CdrvCount() column sums cover all Cin/Cdrv
    // pairs. A single pair 100 pixels apart gives s = 0.01 and a drive coupling of 10.
    double s = 0.0;
    for (std::size_t col = 0; col < model.CdrvCount(); ++col)
        s = s + model.CounterWeight[col];
    driveCoupling = std::sqrt(s * 100.0) * 10.0;
    return model;
}

void ReleaseChargeModel(ChargeModel& model)
{
    // Assigning an empty model gives up the buffers themselves, whereas clearing the vectors would
    // keep their capacity.
    model = ChargeModel {};
}

ChargeModelAllocationFailure::ChargeModelAllocationFailure()
{
    allocationFails = true;
}

ChargeModelAllocationFailure::~ChargeModelAllocationFailure()
{
    allocationFails = false;
}
