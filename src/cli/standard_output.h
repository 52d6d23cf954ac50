#pragma once
// Standard output, checked as well-kept command-line tools check it: a write
// that fails (a full disk, a closed pipe, /dev/full) is remembered, and at
// the end the stream is flushed and closed, so that a failure there is seen
// too. Either makes the program end with a message and a failure status,
// never with success.

#include <string_view>

// Writes and flushes, so that the text is out before the next file runs.
// False when the write failed.
bool WriteStandardOutput(std::string_view text);

// Flushes and closes standard output; returns status, or ExitFailed with a
// message when anything written to it was lost. main returns through this.
int CloseStandardOutput(int status);
