#include "physics/capacitance_summary.h"

#include <cmath>
#include <cstdio>

namespace {

// printf's "%.*f" with U+2212 for the sign, and no sign for a value that
// rounds to zero.
std::string Fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, std::abs(value));
    char zero[64];
    std::snprintf(zero, sizeof zero, "%.*f", decimals, 0.0);
    const bool negative = value < 0.0 && std::string(text) != zero;
    return (negative ? "\u2212" : "") + std::string(text);
}

std::string PicoFarads(double femtoFarads)
{
    return Fixed(femtoFarads / 1000.0, 3);
}

} // namespace

std::string CapacitanceSummary(const CapacitanceFigures& f)
{
    if (!f.cm1)
        return "Cm " + PicoFarads(f.cm0) + " pF (no finger)";
    return "Cm " + PicoFarads(f.cm0) + " \u2192 " + PicoFarads(*f.cm1) + " pF (\u0394C "
        + PicoFarads(*f.delta) + " pF, " + Fixed(100.0 * *f.ratio, 1) + " %)";
}
