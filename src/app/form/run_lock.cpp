#include "app/form/run_lock.h"

#include "app/form/window_calculation_host.h"
#include "calc/run_locking.h"

void LockLikeRun(TForm1& form, bool locked)
{
    // Through the same host and the same steps as the run itself; a study
    // offers "Skip Cal" from the start.
    WindowCalculationHost host(form);
    if (locked) {
        LockRunControls(host);
        host.SetCaption(RunControl::Button5, "Skip Cal");
    } else {
        UnlockRunControls(host);
    }
}
