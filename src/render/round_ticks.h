#pragma once
// Tick marks at round values (1, 2 or 5 times a power of ten) for the axes
// and colour bars of the study pictures. Pure C++.

#include <vector>

// The smallest round step that cuts span into at most intervals pieces.
double RoundStep(double span, int intervals);

// The multiples of RoundStep(high - low, intervals) from low to high, a
// value within a millionth of a step of 0 given as exactly 0; one tick at
// low when the range is empty.
std::vector<double> RoundTicks(double low, double high, int intervals);
