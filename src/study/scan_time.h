#pragma once
// How long a scan will take, as said before it starts: the seconds of one
// position measured on this machine (a field solve or a point-charge run
// that has run), for the base layout and then the positions in rounds of
// the ones solved side by side.

#include <optional>
#include <string>

// A field solve that has run: its wall time and the bytes its grid took by
// ScanSolveBytes (scan_workers.h), which grow with its nodes.
struct MeasuredSolve {
    double seconds = 0.0;
    double bytes = 0.0;
};

// The seconds of one position of a grid of bytes, at the measured solve's
// rate per byte (so per node): a solve time grows about in proportion with
// its nodes. None when the measured grid is empty.
std::optional<double> SecondsEachPosition(const MeasuredSolve& measured, double bytes);

// The scan's wall time: the base layout's solve (or run), which comes
// before any position, then the positions in rounds of sideBySide (at
// least 1), each round a position's seconds.
double ScanSeconds(double secondsEach, int positions, int sideBySide);

// "about 1 min 50 s", "about 45 s", "under 1 s": whole seconds rounded to
// the nearest, as a stall's length is written (DurationText).
std::string AboutDurationText(double seconds);
