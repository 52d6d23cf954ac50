#pragma once
// Keyboard focus around a calculation run. The run disables the file buttons
// and "Start Cal"; Qt would pass the focus of a disabled button on to the
// next control, "Skip Cal", where a Space stops the run, and one after the
// run clears the lines. So the focus waits on the palette during the run and
// goes back where it was once the run is over (to the palette when that
// control can no longer take it).

#include <QPointer>
#include <QWidget>

class TForm1;

class RunFocus {
public:
    explicit RunFocus(TForm1& form);
    ~RunFocus();
    RunFocus(const RunFocus&) = delete;
    RunFocus& operator=(const RunFocus&) = delete;

private:
    // Guarded: a study's run may outlast the form when the window goes.
    QPointer<TForm1> form_;
    QPointer<QWidget> before_;
};
