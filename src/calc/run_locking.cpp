/*
 * Drives the host's controls at both ends of a run; neither function remembers earlier states, so
 * unlocking enables all three buttons even if one was disabled beforehand.
 */
#include "calc/run_locking.h"

void LockRunControls(CalculationHost& host)
{
    host.SetEnabled(RunControl::Button2, false);
    host.SetEnabled(RunControl::Button3, false);
    host.SetEnabled(RunControl::Button4, false);
    host.SetCalculating(true);
}

void UnlockRunControls(CalculationHost& host)
{
    host.SetCaption(RunControl::Button5, "Clear EF");
    host.SetCalculating(false);
    host.SetEnabled(RunControl::Button2, true);
    host.SetEnabled(RunControl::Button3, true);
    host.SetEnabled(RunControl::Button4, true);
}
