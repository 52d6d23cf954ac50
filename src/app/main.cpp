// Start-up: the application object, the command line, the one window with
// its studies and the pattern named on the command line, the message loop.
#include "app/shell/command_line.h"
#include "app/shell/main_window.h"
#include "app/studies/studies.h"
#include "physics/mpi_environment.h"
#include "toolkit/application.h"

int main(int argc, char* argv[])
{
    // Before Qt starts its threads: the studies' first field solve starts
    // MPI, which reads the environment (mpi_environment.h).
    PrepareMpiEnvironment();
    AnswerHelpOrVersion(argc, argv);
    TApplication application(argc, argv);
    const WindowArguments arguments = ParseWindowArguments(QApplication::arguments());
    return RunGuarded([&arguments] {
        MainWindow window(AddStudies);
        window.show();
        if (!arguments.patternFile.isEmpty())
            window.OpenFile(arguments.patternFile);
        QApplication::exec();
    });
}
