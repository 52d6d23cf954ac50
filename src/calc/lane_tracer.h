#pragma once
// Lines traced side by side, one lane per line: every round evaluates the
// field of all charges at the points of all busy lanes with one kernel call,
// then moves each lane on by itself. A lane whose line has ended takes the
// next line at once, so the lanes stay full while there are lines to trace.
// Each lane performs exactly the arithmetic of tracing its line alone.
//
// The next point of a line depends on its current point alone. A line that
// comes back to a point it has been at, bit for bit, therefore repeats the
// same points until its steps run out: it ends out of steps, adds nothing,
// and the rest of its segments retrace pixels it has already drawn. With
// Circling::Stop a lane finds such a repetition exactly (Brent: the point is
// compared with a checkpoint saved at power-of-two step counts) and ends the
// line there with the result of tracing it out.

#include "calc/capture_cells.h"
#include "calc/field_line_tracer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Where a LaneTracer gets its lines and hands them back.
class LineFeed {
public:
    virtual ~LineFeed() = default;
    // The next line to trace and the result to write it into; false when
    // there is none to start now.
    virtual bool Next(LineRequest& request, LineResult*& result) = 0;
    // The line written into result has ended; result is complete.
    virtual void Ended(LineResult& result) = 0;
};

// Hands a fixed list of requests to a LaneTracer, results in the same order.
class RequestListFeed final : public LineFeed {
public:
    RequestListFeed(std::span<const LineRequest> requests, std::span<LineResult> results)
        : requests_(requests)
        , results_(results)
    { }
    bool Next(LineRequest& request, LineResult*& result) override;
    void Ended(LineResult& /*result*/) override { }

private:
    std::span<const LineRequest> requests_;
    std::span<LineResult> results_;
    std::size_t next_ = 0;
};

enum class Circling : std::uint8_t {
    TraceOut, // every step is made: the plain reference
    Stop, // a line found circling ends at once, with the same result
};

class LaneTracer {
public:
    // width lanes; cells gives the constant-time capture test, or null to
    // try every counter charge in list order. setup and cells must outlive
    // the tracer. All memory is taken here, none while tracing (apart from
    // the growth of drawn lines' pixel paths).
    LaneTracer(const TraceSetup& setup, std::size_t width, const CaptureCells* cells,
        Circling circling = Circling::TraceOut);

    // Traces the feed's lines until every lane is idle and the feed has no
    // line to start. Returns early, leaving the lines in flight unfinished,
    // once stop (if given) is set.
    void Run(LineFeed& feed, const std::atomic<bool>* stop = nullptr);

    // Lines ended early because they were found circling, since construction.
    std::int64_t CirclingLinesStopped() const { return circlingStopped_; }

private:
    bool Start(const LineRequest& request, LineResult& result);
    bool Step(std::size_t lane);
    LineEnd CaptureAt(double px, double py) const;
    bool FoundCircling(std::size_t lane);
    void Retire(std::size_t lane);

    const TraceSetup& setup_;
    const CaptureCells* cells_;
    std::size_t width_;
    Circling circling_;
    std::int64_t circlingStopped_ = 0;
    std::size_t active_ = 0; // lanes [0, active_) are busy
    // One entry per lane.
    std::vector<double> px_, py_, qx_, qy_, length_, ex_, ey_;
    std::vector<std::int32_t> t_;
    // The checkpoint of the circling test: the bits of the point saved at
    // the last power-of-two step count, and the step of the next one.
    std::vector<std::uint64_t> checkX_, checkY_;
    std::vector<std::int32_t> nextCheckpoint_;
    std::vector<std::uint8_t> drawn_;
    std::vector<LineResult*> result_;
};
