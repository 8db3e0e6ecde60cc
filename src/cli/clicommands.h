#pragma once

#include <QStringList>

// The exit statuses of voldex-cli.
enum CliStatus : int { CliDone = 0, CliFailed = 1, CliUsage = 2 };

// The program's arguments in the text form of nameFromNative: a path given with bytes that are
// not UTF-8 keeps them (QCoreApplication::arguments() would turn them into U+FFFD).
QStringList cliArguments(int argc, char *argv[]);

// Runs one voldex-cli command line (arguments[0] the program, as cliArguments gives them) on the
// catalog of the home folder, or the one --catalog names, and returns its exit status. Needs a
// QCoreApplication.
int runCli(const QStringList &arguments);
