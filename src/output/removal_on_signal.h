#pragma once
// Files this process removes when SIGTERM, SIGINT or SIGHUP ends it: the
// atomic writer's temporaries and a rows file a scan made empty to lock, so
// that an interrupted run leaves nothing behind. The names sit in a fixed
// table that the signal handler reads without a lock or an allocation; the
// handler removes them and the signal then ends the process as it would
// have (the shell's status 128 + N; a parent sees which signal it was).
//
// The first name registered installs the handler. A signal that is ignored
// (nohup, a background job's SIGINT) stays ignored; a handler installed
// before is called after the removal. That is also how the copies of this
// code in the program's modules (each linked with its own table) chain
// their handlers to the program's.
//
// A process forked from this one (a scan's worker) inherits the table but
// not its files: a name is removed only by the process that registered it.

// Removes path if a signal ends the process; false when the table is full
// (the file is then left, as before).
bool RemoveOnSignal(const char* path);
// Removes path only if it still names the file open as fd and that file is
// still empty: a file made to be written, whose name may by then lead to
// its finished replacement.
bool RemoveOnSignalIfEmpty(const char* path, int fd);
// Forgets path again: once it is renamed, removed, or is to be kept.
void KeepOnSignal(const char* path);
