#pragma once
// The figures of a field solve in one line of text, as the window's status
// bar and quorvane-calc's text output show them, each with its estimated
// error:
//   "Cm 0.412 → 0.298 pF ± 0.6 % (ΔC −0.114 pF ± 1.2 %, −27.7 %)"
// and, for a layout without a finger, "Cm 0.412 pF ± 0.6 % (no finger)".
// A finger other than the layout's grounded Finger cells is named before
// the warning: "…, −27.7 %; floating finger, round 9 mm)".
// A finger other than the layout's grounded Finger cells is named at the
// end: "…, −27.7 %; floating finger, round 9 mm)".
// The Cm error is the larger of the two. When an estimate exceeds
// ErrorWarningThreshold the line ends with a warning. Negative numbers
// carry the typographic minus sign (U+2212). UTF-8.

#include "physics/capacitance_solve.h"

#include <string>
#include <vector>

std::string CapacitanceSummary(const CapacitanceFigures& figures);

// The finger the figures are for: "grounded finger", "floating finger" or
// "finger on a body of 100 pF", then ", round 9 mm" for a round finger or
// ", the layout's Finger cells".
std::string FingerText(const CapacitanceFigures& figures);

// "± 0.6 %": a relative error as the summary shows it.
std::string ErrorText(double relative);

// Femtofarads in picofarads as the summary shows them, three decimals:
// "0.412", "−0.114" (no sign for a value that rounds to zero).
std::string PicofaradText(double femtoFarads);

// A fraction in percent as the summary shows it: "−27.7 %".
std::string PercentText(double fraction);

// Empty when every estimate is within ErrorWarningThreshold; otherwise the
// warning the summary ends with.
std::string ErrorWarning(const CapacitanceFigures& figures);

// The summary followed by the sense electrode's own capacitance, as the
// window's status bar shows it: "… · Cp 0.950 pF ± 0.4 %", then, when an
// estimate exceeds ErrorWarningThreshold, a short warning.
std::string CapacitanceStatusLine(const CapacitanceFigures& figures);

// One figure of a solve as a table shows it: the value in its unit and its
// estimated error ("± 0.6 %"; empty for a figure without one).
struct NamedFigure {
    std::string name;
    std::string value;
    std::string unit;
    std::string error;
    bool operator==(const NamedFigure&) const = default;
};

// Every figure of a solve: Cm without and with the finger, ΔC, ΔC/C, Cp,
// then the mesh's nodes and the solving time, and the finger when the
// summary names it.
std::vector<NamedFigure> CapacitanceFigureList(const CapacitanceFigures& figures);

// Each figure of CapacitanceFigureList as shown and as copied for a
// spreadsheet or a script: the copy's numbers plain ASCII at full precision
// (quorvane::ShownNumber, as quorvane-calc's CSV writes them) in fF, ΔC/C
// as a fraction ("relative"), errors relative; text that is no number as
// shown.
struct ShownAndCopied {
    NamedFigure shown;
    NamedFigure copied;
};
std::vector<ShownAndCopied> CapacitanceFigureTable(const CapacitanceFigures& figures);
