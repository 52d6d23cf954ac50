/*
 * Runs a whole calculation on a FakeHost, keeps what it showed, and describes how two such runs
 * differ. While the run is going, RunStartCal acts only through the host's pump hook, which counts
 * captions, copies the first drawing and can stop the run; the rest is collected once
 * RunCalculation returns. Differences then compares two outcomes part by part and returns a text
 * for each part that differs, so an empty list means they match.
 */
#include "run_outcome.h"

#include "fake_host.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace {

std::vector<std::uint32_t> PixelsOf(const Canvas& canvas)
{
    // The pixels are copied out, as the run goes on drawing on the same canvas after the first
    // picture is taken.
    const std::uint32_t* bits = canvas.Bits();
    return { bits, bits + canvas.Width() * canvas.Height() };
}

std::uint64_t Bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

std::string Text(double v)
{
    // The longest %.17g text has 24 characters, and the bracketed hex adds 21, so 46 bytes with
    // the terminator fit.
    char text[48];
    std::snprintf(
        text, sizeof text, "%.17g (0x%016llx)", v, static_cast<unsigned long long>(Bits(v)));
    return text;
}

std::string Text(std::int32_t v)
{
    return std::to_string(v);
}

std::string Text(const std::optional<PassLineCounts>& c)
{
    if (!c)
        return "not traced";
    return "live " + std::to_string(c->live) + ", cdrv " + std::to_string(c->cdrv) + ", gnd "
        + std::to_string(c->gnd) + ", finger " + std::to_string(c->finger) + ", exhausted "
        + std::to_string(c->exhausted) + ", steps " + std::to_string(c->steps);
}

std::string Text(const std::vector<std::string>& texts)
{
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "\"" : ", \"") + text + "\"";
    return "[" + joined + "]";
}

constexpr std::size_t NoMismatch = static_cast<std::size_t>(-1);

// The first index at which two sequences differ (one ending early counts),
// or NoMismatch.
template <typename T> std::size_t FirstMismatch(const std::vector<T>& e, const std::vector<T>& a)
{
    const std::size_t common = std::min(e.size(), a.size());
    for (std::size_t i = 0; i < common; ++i)
        if (!(e[i] == a[i]))
            return i;
    // When one sequence is the start of the other, the shorter length is the first index that only
    // one has: sizes 3 and 5 give 3.
    return e.size() == a.size() ? NoMismatch : common;
}

std::string CaptionText(
    const std::vector<std::pair<RunControl, std::string>>& captions, std::size_t i)
{
    // A mismatch caused by length alone lies just past the end of the shorter list.
    if (i >= captions.size())
        return "(none)";
    return "control " + std::to_string(static_cast<int>(captions[i].first)) + " \""
        + captions[i].second + "\"";
}

} // namespace

RunOutcome RunStartCal(const PatternGridData& grid, int densityIndex,
    const LineSourceOptions& options, std::optional<std::size_t> stopAfter)
{
    FakeHost host;
    host.grid = grid;
    host.densityIndex = densityIndex;
    RunOutcome outcome;
    // These outlive each pump call, so seen lets every caption be counted once, however many
    // arrive between two pumps.
    std::size_t seen = 0, progressTexts = 0, skipCaptions = 0;
    host.onPump = [&](FakeHost& h) {
        for (; seen < h.captions.size(); ++seen) {
            progressTexts += h.captions[seen].first == RunControl::Label25;
            skipCaptions += h.captions[seen].first == RunControl::Button5;
        }
        // The first pump after pass 1 has put up "Skip Cal" comes before
        // pass 1 draws anything, whichever way the lines are traced.
        if (outcome.pass0Pixels.empty() && skipCaptions == 2)
            outcome.pass0Pixels = PixelsOf(h.canvas);
        // The stop takes effect at a pump, so more texts than stopAfter may have appeared by then;
        // a value of 0 stops at the first pump that finds the run calculating.
        if (stopAfter && h.calculating && progressTexts >= *stopAfter)
            h.calculating = false;
    };
    outcome.report = RunCalculation(host, options);
    // The hook reads host.captions by index, so they can be moved out only after the run has
    // ended.
    outcome.captions = std::move(host.captions);
    outcome.pixels = PixelsOf(host.canvas);
    outcome.canvasWidth = host.canvas.Width();
    return outcome;
}

std::vector<std::string> Differences(const RunOutcome& expected, const RunOutcome& actual)
{
    std::vector<std::string> found;
    const auto compare = [&found](const std::string& what, const auto& e, const auto& a) {
        if (!(a == e))
            found.push_back(what + ": expected " + Text(e) + ", got " + Text(a));
    };
    const auto compareBits = [&found](const std::string& what, double e, double a) {
        if (Bits(a) != Bits(e))
            found.push_back(what + ": expected " + Text(e) + ", got " + Text(a));
    };
    const RunReport& e = expected.report;
    const RunReport& a = actual.report;
    compare("messages", e.messages, a.messages);
    for (std::size_t k = 0; k < 2; ++k) {
        const std::string pass = " of pass " + std::to_string(k);
        compare("point count" + pass, e.pointCount[k], a.pointCount[k]);
        compareBits("result" + pass, e.passResult[k], a.passResult[k]);
        compare("line counts" + pass, e.passes[k], a.passes[k]);
    }
    compareBits("drive coupling", e.driveCoupling, a.driveCoupling);
    compareBits("rate of change", e.figures.rateOfChange, a.figures.rateOfChange);
    compareBits("sensitivity", e.figures.sensitivity, a.figures.sensitivity);
    // Only the first mismatch is reported, since one extra or lost caption shifts all that follow.
    const std::size_t caption = FirstMismatch(expected.captions, actual.captions);
    if (caption != NoMismatch)
        found.push_back("captions differ from number " + std::to_string(caption)
            + " on: " + CaptionText(expected.captions, caption) + " expected, "
            + CaptionText(actual.captions, caption) + " got");
    // The lower bound of 1 keeps the division and remainder below defined for a width of zero.
    const auto width = static_cast<std::size_t>(std::max(1, expected.canvasWidth));
    const auto comparePixels
        = [&found, width](const std::string& what, const auto& want, const auto& got) {
              // Pixels are numbered row by row: at width 800, index 1605 is reported as (5, 2).
              const std::size_t pixel = FirstMismatch(want, got);
              if (pixel != NoMismatch)
                  found.push_back(what + " differ from pixel (" + std::to_string(pixel % width)
                      + ", " + std::to_string(pixel / width) + ") on");
          };
    // The first drawing stays empty if the run ends before the hook takes it; if that happens in
    // one run only, the difference is reported at (0, 0).
    comparePixels("drawings of pass 0", expected.pass0Pixels, actual.pass0Pixels);
    comparePixels("drawings", expected.pixels, actual.pixels);
    return found;
}
