// Start-up: the application object, the one window, the message loop.
#include "app/main_window.h"
#include "toolkit/application.h"

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    return RunGuarded([] {
        MainWindow window;
        window.show();
        QApplication::exec();
    });
}
