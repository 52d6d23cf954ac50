#include "app/form/run_lock.h"

#include "app/form/window_calculation_host.h"

void LockLikeRun(TForm1& form, bool locked)
{
    // Through the same host the run itself uses.
    WindowCalculationHost host(form);
    if (locked) {
        host.SetEnabled(RunControl::Button2, false);
        host.SetEnabled(RunControl::Button3, false);
        host.SetEnabled(RunControl::Button4, false);
        host.SetCalculating(true);
        host.SetCaption(RunControl::Button5, "Skip Cal");
    } else {
        host.SetCaption(RunControl::Button5, "Clear EF");
        host.SetCalculating(false);
        host.SetEnabled(RunControl::Button2, true);
        host.SetEnabled(RunControl::Button3, true);
        host.SetEnabled(RunControl::Button4, true);
    }
}
