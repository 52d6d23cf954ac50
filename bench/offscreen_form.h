#pragma once
// The window's benchmarks run the real form offscreen (unless a platform is
// asked for), with messages on standard error, on the examples named on the
// command line or on a default pair.

#include "app/form/main_form.h"
#include "toolkit/application.h"
#include "toolkit/message_box.h"

#include <cstdio>
#include <string>
#include <vector>

// Chooses the platform; a member ahead of the application, so that it acts
// before the application starts.
struct OffscreenUnlessAsked {
    OffscreenUnlessAsked()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
};

struct OffscreenForm {
    OffscreenForm(int& argc, char** argv, std::vector<std::string> defaults)
        : app(argc, argv)
        , examples(argv + 1, argv + argc)
    {
        SetMessageBoxHandler(
            [](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
        form.show();
        if (examples.empty())
            examples = std::move(defaults);
    }

    OffscreenUnlessAsked platform;
    TApplication app;
    TForm1 form;
    std::vector<std::string> examples;
};
