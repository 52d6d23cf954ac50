/*
 * Handles the command line in two stages: a raw scan of argv that answers help and version, then
 * the full parse once the window's application has taken its own options. Both end in
 * ParseWindowArguments, so they share one set of options and texts.
 */
#include "app/shell/command_line.h"

#include "quorvane_version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string_view>

WindowArguments ParseWindowArguments(const QStringList& arguments)
{
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Paints electrode layouts of a capacitive touch sensor and "
                       "traces their field lines."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE.pat"),
        QStringLiteral("A pattern file to load at start, as \"Load Pat\" loads it."),
        QStringLiteral("[FILE.pat]"));
    // Ends the process itself for help, version or an unknown option, so the lines below see only
    // positional arguments.
    parser.process(arguments);

    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fputs("quorvane: give at most one pattern file\n", stderr);
        std::exit(EXIT_FAILURE);
    }
    // value(0) gives an empty string for an empty list, which stands for no file.
    return { files.value(0) };
}

void AnswerHelpOrVersion(int& argc, char** argv)
{
    for (int k = 1; k < argc; ++k) {
        const std::string_view argument = argv[k];
        // Everything after "--" is positional: in "-- -v" the -v is a file name.
        if (argument == "--")
            return;
        for (const std::string_view asks :
            { "-h", "--help", "-?", "--help-all", "-v", "--version" })
            if (argument == asks) {
                // Only a core application: it parses and prints without a display.
                const QCoreApplication application(argc, argv);
                ParseWindowArguments(QCoreApplication::arguments());
                return;
            }
    }
}
