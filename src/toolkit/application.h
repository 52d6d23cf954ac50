#pragma once
// The application object: runs the message loop, shows an exception that
// escapes an event handler in the exception box and carries on, and ends the
// process only once control is back in the message loop when the window was
// closed while a handler was pumping messages.

#include <QApplication>
#include <functional>

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Marks the application as ending; the message loop ends as soon as the
    // event being handled now returns to it.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Asked once the application is about to end after Terminate (the
    // pumping handler has returned): false keeps it running. None: it ends.
    void SetTerminateQuery(std::function<bool()> query) { terminateQuery_ = std::move(query); }

private:
    void ExitIfTerminated();

    int dispatchDepth_ = 0;
    bool terminated_ = false;
    std::function<bool()> terminateQuery_;
};

// The one application object while it exists.
extern TApplication* Application;

// Handles every pending event, then returns. Handlers run nested inside.
void ProcessMessages();
// True while some handler is inside ProcessMessages.
bool InsideMessagePump();

// Runs the start-up steps under the exception box: an exception that escapes
// them is shown, and the process is still to end normally. Returns the exit
// code, always 0.
int RunGuarded(const std::function<void()>& startUp);
