// brindlecombe's command line, as Qt's command-line parser reads it:
// [FILE], -h/--help, -v/--version.
#pragma once

#include <QCommandLineParser>

#include <optional>

// The application's name and version, for the parser and the window.
void NameApplication();

// The description, the options and the FILE argument.
void DescribeCommandLine(QCommandLineParser& parser);

// Answers --help, --help-all and --version on standard output before any
// window or display is needed, and returns the exit status; nothing for a
// command line that starts the dialog. Qt's own options (-style and the
// like) are left for the application to read.
std::optional<int> AnswerWithoutWindow(int argc, char** argv);
