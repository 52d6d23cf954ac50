#include "physics/capacitance_summary.h"

#include <algorithm>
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

std::string ErrorText(double relative)
{
    char text[32];
    std::snprintf(text, sizeof text, "\u00b1 %.1f %%", 100.0 * relative);
    return text;
}

std::string ErrorWarning(const CapacitanceFigures& f)
{
    if (!(f.LargestError() > ErrorWarningThreshold))
        return {};
    return "error above " + Fixed(100.0 * ErrorWarningThreshold, 0)
        + " %: refine the mesh for a trustworthy figure";
}

namespace {

// The summary's figures with tail inside their closing parenthesis.
std::string SummaryEndingIn(const CapacitanceFigures& f, const std::string& tail)
{
    if (!f.cm1)
        return "Cm " + PicoFarads(f.cm0) + " pF " + ErrorText(f.cm0Error.relative) + " (no finger"
            + tail + ")";
    const double cmError = std::max(f.cm0Error.relative, f.cm1Error->relative);
    return "Cm " + PicoFarads(f.cm0) + " \u2192 " + PicoFarads(*f.cm1) + " pF " + ErrorText(cmError)
        + " (\u0394C " + PicoFarads(*f.delta) + " pF " + ErrorText(f.deltaError->relative) + ", "
        + Fixed(100.0 * *f.ratio, 1) + " %" + tail + ")";
}

} // namespace

std::string CapacitanceSummary(const CapacitanceFigures& f)
{
    const std::string warning = ErrorWarning(f);
    return SummaryEndingIn(f, warning.empty() ? "" : "; " + warning);
}

std::string CapacitanceStatusLine(const CapacitanceFigures& f)
{
    // The warning last and short: the results list says it whole.
    return SummaryEndingIn(f, "") + " \u00b7 Cp " + PicoFarads(f.cp) + " pF "
        + ErrorText(f.cpError.relative)
        + (ErrorWarning(f).empty()
                ? ""
                : " \u00b7 error above " + Fixed(100.0 * ErrorWarningThreshold, 0) + " %");
}

std::vector<NamedFigure> CapacitanceFigureList(const CapacitanceFigures& f)
{
    std::vector<NamedFigure> list;
    list.push_back(
        { "Cm without the finger", PicoFarads(f.cm0), "pF", ErrorText(f.cm0Error.relative) });
    if (f.cm1) {
        list.push_back(
            { "Cm with the finger", PicoFarads(*f.cm1), "pF", ErrorText(f.cm1Error->relative) });
        list.push_back({ "\u0394C (with \u2212 without)", PicoFarads(*f.delta), "pF",
            ErrorText(f.deltaError->relative) });
        // A quotient's relative error is at most the sum of its parts'.
        list.push_back({ "\u0394C/C", Fixed(100.0 * *f.ratio, 1), "%",
            ErrorText(f.deltaError->relative + f.cm0Error.relative) });
    }
    list.push_back(
        { "Cp (Cin to everything else)", PicoFarads(f.cp), "pF", ErrorText(f.cpError.relative) });
    list.push_back({ "mesh nodes of one solve", std::to_string(f.nodes), "", "" });
    list.push_back({ "solving time", Fixed(f.seconds, 2), "s", "" });
    return list;
}
