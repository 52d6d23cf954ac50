#pragma once
// The figures shown after every run: the rate of change of the Cin-Cdrv
// capacitance caused by the finger, the sensitivity and the drive coupling.

#include "calc/calculation_host.h"

#include <string>

struct Figures {
    double rateOfChange = 0.0;
    double sensitivity = 0.0;
    double driveCoupling = 0.0;
    std::string label17; // rate of change with "%"
    std::string label28; // sensitivity
    std::string label29; // drive coupling
};

// (passResult0 / passResult1 - 1) x 100, or 0 when passResult1 is 0.
double RateOfChange(double passResult0, double passResult1);

// passResult0 is the pass without the finger, passResult1 the one with it.
Figures ComputeFigures(double passResult0, double passResult1, double driveCoupling);

// Computes the figures and writes Label17, Label28 and Label29, in this order.
Figures ShowFigures(
    CalculationHost& host, double passResult0, double passResult1, double driveCoupling);
