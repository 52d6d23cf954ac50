#pragma once
// The two ways capacitances of several conductors are written down, kept
// apart on purpose because they are easily confused:
// - the Maxwell matrix C: Q_i = sum_j C_ij V_j. Diagonal entries positive,
//   off-diagonal entries negative, symmetric;
// - the mutual (SPICE) capacitances: one capacitor between each pair,
//   C_mutual(i, j) = -C_ij, and one from each conductor to the grounded box,
//   C_box(i) = sum_j C_ij (the row sum).

#include <string>
#include <vector>

struct MaxwellMatrix {
    std::vector<std::string> conductors;
    std::vector<std::vector<double>> matrix; // femtofarads, row i = charges on conductor i
};

struct SpiceCapacitances {
    std::vector<std::string> conductors;
    std::vector<std::vector<double>> mutual; // femtofarads between pairs, 0 on the diagonal
    std::vector<double> toBox; // femtofarads from each conductor to the box
};

SpiceCapacitances SpiceFromMaxwell(const MaxwellMatrix& maxwell);
