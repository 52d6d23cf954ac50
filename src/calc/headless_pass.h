#pragma once
// One pass traced without a host: nothing drawn, no progress, nothing to stop
// it. For studies that run many passes side by side, one per thread. The
// lines are traced in vector lanes on the calling thread and committed in
// candidate order, each adding to the flux sum exactly as TraceFieldLines
// adds it, so the result is the same bits as the run's slot.

#include "calc/charge_model.h"
#include "calc/field_kernel.h"
#include "calc/field_line_tracer.h"

#include <functional>

// The flux sum after a line: 1 / L added for a line captured by Cdrv.
inline double AddLineFlux(double fluxSum, const LineResult& line)
{
    return line.end == LineEnd::AtCdrv ? 1.0 / line.length + fluxSum : fluxSum;
}

// Sees every candidate line in candidate order, with the index of its Cin
// charge.
using LineVisitor = std::function<void(int cin, const LineResult& line)>;

// Traces every candidate of the model and returns FluxSum x 100. The
// Reference kernel tries every counter charge for capture; Auto uses the
// vector kernel and the constant-time capture test, and stops lines found
// circling (lane_tracer.h).
double TracePassHeadless(
    const ChargeModel& model, FieldKernel kernel, const LineVisitor& visit = nullptr);
