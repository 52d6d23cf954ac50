/*
 * Turns a solve's figures into display text and table rows. The small formatters at the top fix
 * the rounding, unit scale and minus sign, and the summary, status line and table are assembled
 * from them, so a figure reads the same wherever it is shown. ErrorWarning and FingerText supply
 * optional endings, which are left out when no estimate is too large or the finger is the default
 * one. CapacitanceFigureTable pairs each shown row with a copy for other programs, and
 * CapacitanceFigureList keeps just the shown half.
 */
#include "physics/capacitance_summary.h"

#include "base/shown_number.h"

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
    // Compares the rounded text, not the number: -0.0004 at three decimals prints as "0.000",
    // equal to the zero text, and so gets no sign. The digits come from the absolute value, so
    // printf's own ASCII hyphen never appears.
    const bool negative = value < 0.0 && std::string(text) != zero;
    return (negative ? "\u2212" : "") + std::string(text);
}

} // namespace

std::string PicofaradText(double femtoFarads)
{
    return Fixed(femtoFarads / 1000.0, 3);
}

std::string PercentText(double fraction)
{
    return Fixed(100.0 * fraction, 1) + " %";
}

std::string ErrorText(double relative)
{
    char text[32];
    std::snprintf(text, sizeof text, "\u00b1 %.1f %%", 100.0 * relative);
    return text;
}

namespace {

// "340 MB", "1.2 GB".
std::string Memory(double bytes)
{
    const double megabytes = bytes / double(1u << 20);
    // Megabytes here are 2^20 bytes. Anything under half a megabyte still reads "1 MB" rather than
    // "0 MB"; from 1000 up the text changes to gigabytes, so 1229 becomes "1.2 GB".
    return megabytes < 1000.0 ? Fixed(std::max(1.0, std::round(megabytes)), 0) + " MB"
                              : Fixed(megabytes / 1024.0, 1) + " GB";
}

// "8 s", "3 min".
std::string Duration(double seconds)
{
    // Seconds are kept up to two minutes, where whole minutes would be too coarse: 100 gives "100
    // s", 170 gives "3 min". The lower bound of 1 keeps a very quick solve from reading "0 s".
    return seconds < 120.0 ? Fixed(std::max(1.0, std::round(seconds)), 0) + " s"
                           : Fixed(std::round(seconds / 60.0), 0) + " min";
}

} // namespace

std::string ErrorWarning(const CapacitanceFigures& f)
{
    // An estimate exactly at the threshold still counts as within it.
    if (!(f.LargestError() > ErrorWarningThreshold))
        return {};
    const std::string above = "error above " + Fixed(100.0 * ErrorWarningThreshold, 0) + " %";
    // nextLevel is absent at the highest level, so there is no finer mesh to suggest and no cost
    // to quote.
    if (!f.nextLevel)
        return above + " at the highest refinement";
    return above + ": refinement " + std::to_string(f.nextLevel->level) + " lowers it (about "
        + Memory(f.nextLevel->bytes) + ", " + Duration(f.nextLevel->seconds) + ")";
}

std::string FingerText(const CapacitanceFigures& f)
{
    char text[96];
    switch (f.setting.fingerModel.kind) {
    case FingerModel::Kind::Grounded:
        std::snprintf(text, sizeof text, "grounded finger");
        break;
    case FingerModel::Kind::Floating:
        std::snprintf(text, sizeof text, "floating finger");
        break;
    case FingerModel::Kind::Body:
        std::snprintf(
            text, sizeof text, "finger on a body of %g pF", f.setting.fingerModel.bodyPicofarads);
        break;
    }
    // The default wording, replaced below when a round finger stands in for the cells.
    std::string shape = ", the layout's Finger cells";
    if (f.setting.fingerDisc) {
        const FingerDisc& disc = *f.setting.fingerDisc;
        char round[96];
        // The centre is optional and is named only when the setting gives one. %g drops trailing
        // zeros, so 9.0 reads "9".
        if (disc.centreMm)
            std::snprintf(round, sizeof round, ", round %g mm at (%g, %g) mm", disc.diameterMm,
                (*disc.centreMm)[0], (*disc.centreMm)[1]);
        else
            std::snprintf(round, sizeof round, ", round %g mm", disc.diameterMm);
        shape = round;
    }
    return text + shape;
}

namespace {

// Whether the figures are for a finger other than the layout's grounded
// Finger cells, which the summary then names.
bool NamesFinger(const CapacitanceFigures& f)
{
    // The cm1 test comes first because a setting can hold a finger model or disc even when the
    // layout was solved without a finger; naming it then would contradict "(no finger)".
    return f.cm1 && (f.setting.fingerModel != FingerModel {} || f.setting.fingerDisc);
}

std::string FingerTail(const CapacitanceFigures& f)
{
    return NamesFinger(f) ? "; " + FingerText(f) : "";
}

// The summary's figures with tail inside their closing parenthesis.
std::string SummaryEndingIn(const CapacitanceFigures& f, const std::string& tail)
{
    // cm1 decides the form of the line. When it is set, delta, ratio and the errors of cm1 and
    // delta are dereferenced below without a further test, so whoever fills the figures must set
    // them together.
    if (!f.cm1)
        return "Cm " + PicofaradText(f.cm0) + " pF " + ErrorText(f.cm0Error.relative)
            + " (no finger" + tail + ")";
    const double cmError = std::max(f.cm0Error.relative, f.cm1Error->relative);
    return "Cm " + PicofaradText(f.cm0) + " \u2192 " + PicofaradText(*f.cm1) + " pF "
        + ErrorText(cmError) + " (\u0394C " + PicofaradText(*f.delta) + " pF "
        + ErrorText(f.deltaError->relative) + ", " + PercentText(*f.ratio) + tail + ")";
}

} // namespace

std::string CapacitanceSummary(const CapacitanceFigures& f)
{
    const std::string warning = ErrorWarning(f);
    // Each part of the tail brings its own leading "; ", so either, both or neither can follow the
    // figures inside the parenthesis.
    return SummaryEndingIn(f, FingerTail(f) + (warning.empty() ? "" : "; " + warning));
}

std::string CapacitanceStatusLine(const CapacitanceFigures& f)
{
    // The warning last and short: the results list says it whole.
    return SummaryEndingIn(f, FingerTail(f)) + " \u00b7 Cp " + PicofaradText(f.cp) + " pF "
        + ErrorText(f.cpError.relative)
        + (ErrorWarning(f).empty()
                ? ""
                : " \u00b7 error above " + Fixed(100.0 * ErrorWarningThreshold, 0) + " %");
}

std::vector<ShownAndCopied> CapacitanceFigureTable(const CapacitanceFigures& f)
{
    using quorvane::ShownNumber;
    std::vector<ShownAndCopied> table;
    // Adds one capacitance in both forms: 412 fF with error 0.006 is shown as "0.412", "pF", "±
    // 0.6 %" and copied as "412", "fF", "0.006".
    const auto capacitance = [&](const char* name, double femtoFarads, double relative) {
        table.push_back({ { name, PicofaradText(femtoFarads), "pF", ErrorText(relative) },
            { name, ShownNumber(femtoFarads), "fF", ShownNumber(relative) } });
    };
    capacitance("Cm without the finger", f.cm0, f.cm0Error.relative);
    if (f.cm1) {
        capacitance("Cm with the finger", *f.cm1, f.cm1Error->relative);
        capacitance("\u0394C (with \u2212 without)", *f.delta, f.deltaError->relative);
        // A quotient's relative error is at most the sum of its parts'.
        const double ratioError = f.deltaError->relative + f.cm0Error.relative;
        // The shown row is in percent and the copy stays a fraction: -0.277 is shown as "−27.7"
        // with unit "%", while the copy keeps -0.277.
        table.push_back({ { "\u0394C/C", Fixed(100.0 * *f.ratio, 1), "%", ErrorText(ratioError) },
            { "\u0394C/C", ShownNumber(*f.ratio), "relative", ShownNumber(ratioError) } });
    }
    capacitance("Cp (Cin to everything else)", f.cp, f.cpError.relative);
    const NamedFigure nodes { "mesh nodes of one solve", std::to_string(f.nodes), "", "" };
    table.push_back({ nodes, nodes });
    table.push_back({ { "solving time", Fixed(f.seconds, 2), "s", "" },
        { "solving time", ShownNumber(f.seconds), "s", "" } });
    if (NamesFinger(f)) {
        const NamedFigure finger { "finger", FingerText(f), "", "" };
        table.push_back({ finger, finger });
    }
    return table;
}

std::vector<NamedFigure> CapacitanceFigureList(const CapacitanceFigures& f)
{
    std::vector<NamedFigure> list;
    // The temporary table lives until the loop ends, so its shown rows can be moved out instead of
    // copied.
    for (ShownAndCopied& figure : CapacitanceFigureTable(f))
        list.push_back(std::move(figure.shown));
    return list;
}
