#pragma once
// The window's command line: quorvane [--help] [--version] [FILE.pat]

#include <QString>
#include <QStringList>

struct WindowArguments {
    QString patternFile; // empty when none was given
};

// Parses the arguments (the program name first). --help and --version print
// their text and end the process with status 0; a wrong command line prints
// what is wrong and ends it with status 1, before any window is shown.
WindowArguments ParseWindowArguments(const QStringList& arguments);

// Answers --help and --version before the window's application exists: it
// needs a display, which a terminal asking for help may not have. Returns
// when the command line asks for neither; other arguments wait for
// ParseWindowArguments, after the application has taken its own options.
void AnswerHelpOrVersion(int& argc, char** argv);
