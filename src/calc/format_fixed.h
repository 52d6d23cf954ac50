#pragma once
// Number to label text in fixed notation, the way every figure and the
// progress are shown.
//
// The exact decimal value of the double is rounded once, halves away from
// zero, at the coarser of two limits: `precision` significant digits and
// `digits` decimals. The result is written as an optional "-", the integer
// digits ("0" below 1) and, when digits > 0, "." and exactly `digits`
// decimals. When the rounded integer part has more than `precision` digits
// the number is written in scientific form instead: "1.234568E7", or "1E20"
// with a single significant digit. A value that rounds to zero has no sign.

#include <string>

std::string FormatFixed(double value, int precision, int digits);
