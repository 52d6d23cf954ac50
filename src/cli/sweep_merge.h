#pragma once
// The shards of a sweep merged, as `quorvane-calc map` does for a scan's:
// rows files of one sweep and build, their rows in the order of the cases
// under the header of the whole sweep, the bytes one run of every case
// writes.

#include "scan_options.h"

#include <string>

// Whether the file's first line is a sweep's header (not a scan's).
bool IsSweepRowsFile(const std::string& path);

// map over sweep rows files: says how many of the cases are there, and
// writes command.out when none is missing. The exit status as map's.
int MapSweepRows(const MapCommand& command);
