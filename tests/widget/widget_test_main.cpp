// Runs the widget tests inside the real application object, on the
// offscreen platform unless another one was asked for.
#include "physics/mpi_environment.h"
#include "toolkit/application.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Under AddressSanitizer, leak checking stays on for the unit tests but not
// here: an exception thrown through Qt's event delivery (on purpose, to test
// the exception box) strands the event being delivered, and "Memory Error"
// ends the process without freeing the charge model, as it must. Without the
// sanitizer nothing calls this.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char* argv[])
{
    // Before the application starts Qt's threads (mpi_environment.h).
    PrepareMpiEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    // Settings the window keeps (recent files) go to a scratch directory,
    // never to the user's.
    const QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    return RUN_ALL_TESTS();
}
