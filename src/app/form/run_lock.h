#pragma once
// The locking of a calculation run, for the studies that run after or
// instead of one: "Save Pat", "Load Pat" and "Start Cal" disabled, the
// Calculating flag set and "Clear EF" reading "Skip Cal"; undone in the
// reverse order.

class TForm1;

void LockLikeRun(TForm1& form, bool locked);
