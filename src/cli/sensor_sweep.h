#pragma once
// The sweep of a sensor file (FILE.toml): its cases vary the file's own keys
// (its stack-up, margin and finger: study/sensor_sweep_keys.h), its named
// parameters (parameters.NAME keys, sensor/sensor_file.h) and the mesh
// level. Every case's sensor is read with its values and checked before
// anything is solved, as a pattern file's cases are; a case whose values
// make no sensor is refused with status 2, naming the case, the file's line
// and why. Each case is then a full SolveSensor of its sensor, solved by the
// sweep's workers as a pattern file's cases are (sweep_run.h); its row holds
// the "setting" and "capacitance" of a single --capacitance --json run of
// that sensor, and the decisions and the CSV take each drive-sense pair of
// a case as a case of its own.

#include "sweep_options.h"

// Runs the sweep of command.file, a sensor file; the exit status.
int RunSensorSweep(const SweepCommand& command, const SweepCases& cases);
