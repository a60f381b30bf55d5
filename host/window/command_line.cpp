/*
 * Gives the application its name and answers the informational options with a short-lived
 * QCoreApplication, which needs no display. The name and version are set before the parser prints,
 * since its version text is taken from the application. A command line without such an option
 * comes back with no value.
 */
#include "window/command_line.h"

#include <QCoreApplication>
#include <QStringList>

void NameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("brindlecombe"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
}

void DescribeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Brindlecombe, the desktop test host of the Fennimarch script engine: a script box,\n"
                       "Run, and the output of every run."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The script to open in the script box."),
                                 QStringLiteral("[FILE]"));
}

std::optional<int> AnswerWithoutWindow(int argc, char** argv) {
    int count = argc;
    QCoreApplication core(count, argv);
    NameApplication();
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    // parse() only records options it does not know, where process() would end the program with an
    // error; -style and the like get through.
    parser.parse(QCoreApplication::arguments());
    const QStringList answered{QStringLiteral("help"), QStringLiteral("help-all"), QStringLiteral("version")};
    for (const QString& option : answered) {
        // process() prints the answer and ends the program.
        if (parser.isSet(option)) parser.process(core);
    }
    return std::nullopt;
}
