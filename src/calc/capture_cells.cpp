#include "calc/capture_cells.h"

#include <cmath>

namespace {

// Grid index (column or row) of the cell centre c = 10 * index + 5 - 400.
int CellIndexOf(double centre)
{
    return (static_cast<int>(centre) + 400 - CellPixels / 2) / CellPixels;
}

// The column (or row) among cellCount whose centre c passes abs(c - p) < 5, or -1. The
// estimate from p may be one off where rounding meets a cell border, so its
// neighbours are tried with the exact comparison as well.
int CapturingIndex(double p, int cellCount)
{
    const double half = 5.0 * StepSize;
    if (!(p > -400.0 && p < 400.0)) // also false for NaN
        return -1;
    const int estimate = static_cast<int>(std::floor((p + 400.0) / CellPixels));
    for (int index = estimate - 1; index <= estimate + 1; ++index) {
        if (index >= 0 && index < cellCount && std::fabs(CellCentre(index) - p) < half)
            return index;
    }
    return -1;
}

} // namespace

CaptureCells::CaptureCells(const ChargeModel& model)
{
    kinds_.fill(LineEnd::Exhausted);
    const auto mark = [this](const std::vector<double>& xs, const std::vector<double>& ys,
                          LineEnd kind) {
        for (std::size_t j = 0; j < xs.size(); ++j)
            kinds_[static_cast<std::size_t>(CellIndex(CellIndexOf(xs[j]), CellIndexOf(ys[j])))]
                = kind;
    };
    mark(model.CdrvX, model.CdrvY, LineEnd::AtCdrv);
    mark(model.GndX, model.GndY, LineEnd::AtGnd);
    mark(model.FingerX, model.FingerY, LineEnd::AtFinger);
}

LineEnd CaptureCells::At(double px, double py) const
{
    const int column = CapturingIndex(px, GridColumns);
    if (column < 0)
        return LineEnd::Exhausted;
    const int row = CapturingIndex(py, GridRows);
    if (row < 0)
        return LineEnd::Exhausted;
    return kinds_[static_cast<std::size_t>(CellIndex(column, row))];
}
