#pragma once
// The locking of a run: "Save Pat", "Load Pat" and "Start Cal" disabled and
// the Calculating flag set while it goes on; after it "Clear EF" reads
// "Clear EF" again, the flag is cleared and the buttons come back, in that
// order. The calculation run and the window's studies lock alike through
// these.

#include "calc/calculation_host.h"

void LockRunControls(CalculationHost& host);
void UnlockRunControls(CalculationHost& host);
