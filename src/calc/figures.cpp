/*
 * Turns the results of two passes and the drive coupling into three figures with their label
 * texts, and hands those texts to the host.
 */
#include "calc/figures.h"

#include "calc/format_fixed.h"

namespace {

std::string FigureText(double value)
{
    // The limit of seven significant digits can bind before the two decimals: 123456.78 reads
    // 123456.80.
    return FormatFixed(value, 7, 2);
}

} // namespace

double RateOfChange(double passResult0, double passResult1)
{
    // Pass 1 without a single line on Cdrv (or stopped before one) leaves
    // nothing to compare with.
    return passResult1 == 0.0 ? 0.0 : (passResult0 / passResult1 - 1.0) * 100.0;
}

Figures ComputeFigures(double passResult0, double passResult1, double driveCoupling)
{
    Figures f;
    f.rateOfChange = RateOfChange(passResult0, passResult1);
    // The factor 0.01 undoes the percent: pass results 3 and 2 give a rate of 50, and with
    // coupling 4 a sensitivity of 2.
    f.sensitivity = (f.rateOfChange * driveCoupling) * 0.01;
    f.driveCoupling = driveCoupling;
    f.label17 = FigureText(f.rateOfChange) + "%";
    f.label28 = FigureText(f.sensitivity);
    f.label29 = FigureText(driveCoupling);
    return f;
}

Figures ShowFigures(
    CalculationHost& host, double passResult0, double passResult1, double driveCoupling)
{
    Figures f = ComputeFigures(passResult0, passResult1, driveCoupling);
    host.SetCaption(RunControl::Label17, f.label17);
    host.SetCaption(RunControl::Label28, f.label28);
    host.SetCaption(RunControl::Label29, f.label29);
    return f;
}
