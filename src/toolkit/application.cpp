#include "toolkit/application.h"

#include "base/failure_text.h"
#include "toolkit/message_box.h"

#include <exception>

TApplication* Application = nullptr;

namespace {
int PumpDepth = 0;
}

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    Application = this;
}

TApplication::~TApplication()
{
    if (Application == this)
        Application = nullptr;
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    ++dispatchDepth_;
    bool result = false;
    try {
        result = QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // The rest of the handler is skipped and nothing it did is undone;
        // the loop goes on. Out of memory is said as quorvane-calc says it.
        ShowExceptionBox(QString::fromStdString(FailureText(e)));
    }
    --dispatchDepth_;
    ExitIfTerminated();
    return result;
}

void TApplication::Terminate()
{
    terminated_ = true;
    ExitIfTerminated();
}

void TApplication::ExitIfTerminated()
{
    if (!terminated_ || dispatchDepth_ != 0 || PumpDepth != 0)
        return;
    if (terminateQuery_) {
        // Cleared while asking: the question's own events come back here.
        terminated_ = false;
        // A refusal leaves terminated_ cleared, so nothing asks again until the next Terminate.
        if (!terminateQuery_())
            return;
        terminated_ = true;
    }
    QCoreApplication::exit(0);
}

void ProcessMessages()
{
    // The destructor lowers the count even when an exception leaves processEvents; otherwise the
    // application could never exit.
    struct DepthGuard {
        DepthGuard() { ++PumpDepth; }
        ~DepthGuard() { --PumpDepth; }
    } guard;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool InsideMessagePump()
{
    return PumpDepth > 0;
}

int RunGuarded(const std::function<void()>& startUp)
{
    try {
        startUp();
    } catch (const std::exception& e) {
        ShowExceptionBox(QString::fromStdString(FailureText(e)));
    }
    return 0;
}
