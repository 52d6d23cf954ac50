#pragma once
// Where the committing loop gets its traced lines from. It asks for every
// candidate in order (Cin charge by Cin charge, n = 0..255) and may stop
// asking at any point; a source is free to trace ahead of the requests as
// long as every result is exactly that of tracing the line alone.

#include "calc/field_line_tracer.h"

#include <memory>

struct LineSourceOptions {
    FieldKernel kernel = FieldKernel::Reference;
    int threads = 1;
};

class LineSource {
public:
    virtual ~LineSource() = default;
    // The traced line of candidate n of Cin charge cin; drawn when n is a
    // multiple of the line density.
    virtual LineResult Get(int cin, int n) = 0;
};

// Traces each line when it is asked for, on the calling thread.
class SequentialLineSource final : public LineSource {
public:
    SequentialLineSource(const TraceSetup& setup, int lineDensity);
    LineResult Get(int cin, int n) override;

private:
    TraceSetup setup_;
    int lineDensity_;
};

// The source a pass uses for these options. setup must outlive it.
std::unique_ptr<LineSource> MakeLineSource(
    const TraceSetup& setup, int lineDensity, const LineSourceOptions& options);
