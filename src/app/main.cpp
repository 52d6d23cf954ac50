// Start-up: the application object, the one window, the message loop.
#include "app/main_form.h"
#include "toolkit/application.h"

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    return RunGuarded([] {
        TForm1 form;
        form.show();
        QApplication::exec();
    });
}
